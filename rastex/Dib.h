#pragma once
// Packed device-independent bitmaps: one movable global block holding the
// information header, the colour table and the pixel rows. The library's
// functions are plain C functions under their own names; a returned bitmap
// is a new block that the caller owns and frees.
#include "platform/fw/BitmapInfo.h"
#include "platform/fw/GlobalMemory.h"
#include "platform/fw/ProgressService.h"

#include <cstdint>

using HDIB = fw::HGLOBAL;

extern "C" {

// The number of colour-table entries: biClrUsed when set; otherwise 0 for 16
// and 24 bits per pixel and 2 to the power of the bit count (modulo 32) for
// the rest, so 32 bits carry one entry. Reads the header only.
unsigned GetColorsInPalette(const BITMAPINFOHEADER* header);

// The header's width, height as stored and bits per pixel; a null handle
// shows a warning and gives 0, a block that cannot be locked gives 0.
int32_t GetDIBWidth(HDIB dib);
int32_t GetDIBHeight(HDIB dib);
unsigned GetDIBBitPerPixel(HDIB dib);

// The version of the library core (1025) and of each file format (256).
int DIBGetVersion();
int ConvertEPSGetVersion();
int ConvertGIFGetVersion();
int ConvertJPGGetVersion();
int ConvertPCXGetVersion();
int ConvertTIFGetVersion();

// Shows the about box; 0 after OK.
int AboutConvert();

} // extern "C"

// The progress window of the colour reduction, the turning and the GIF, PCX
// and TIFF writers; it keeps its value after the window went.
extern fw::ProgressHandle g_hProgressDlg;

// Sets the gauge of a progress window (0 to 100); nothing for a window that
// is gone or has no such control.
void SetConversionProgress(fw::ProgressHandle window, int controlId, int percent);

// The library's progress windows: the dialog id, its caption and gauge.
struct ConversionDialog {
    int id;
    const wchar_t* caption;
    int progressId;
};
constexpr ConversionDialog kDlgConversion{100, L"Conversion", 102};
constexpr ConversionDialog kDlgTIFConversion{300, L"TIFF-Conversion", 301};
constexpr ConversionDialog kDlgPCXConversion{500, L"PCX-Conversion", 501};
constexpr ConversionDialog kDlgGIFConversion{900, L"GIF-Conversion", 901};
constexpr ConversionDialog kDlgEpsConversion{1100, L"EPS-Conversion", 1101};

// Opens a progress window of the library, its gauge at 0.
fw::ProgressHandle OpenConversionDialog(const ConversionDialog& dialog);

// True once the user pressed the progress window's Cancel; the writers that
// ask stop there and fail without a message. g_bConversionCancelled tells the
// caller why: 1 when the last conversion opened, or the last BMP or GIF
// read, ended on Cancel.
bool ConversionCancelled(fw::ProgressHandle window);
extern int g_bConversionCancelled;

// A new 24-bit packed bitmap from rows of red, green and blue bytes, the top
// row first; null for an empty size or no memory. The caller frees it.
HDIB CreateDib24(int32_t width, int32_t height, const uint8_t* rgbTopDown);
