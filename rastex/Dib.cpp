/*
 * Answers questions about a packed bitmap from its header, reports version numbers, drives the
 * progress windows and builds 24-bit bitmaps from RGB rows. The size queries work on a copy of the
 * header, so they hold no lock when they return. OpenConversionDialog clears the shared
 * g_bConversionCancelled and ConversionCancelled sets it, so the reason for a stop can still be
 * read later.
 */
#include "rastex/Dib.h"

#include "rastex/AboutBox.h"
#include "rastex/DibAccess.h"

#include <cstring>

using rastex::Warn;

fw::ProgressHandle g_hProgressDlg = 0;

unsigned GetColorsInPalette(const BITMAPINFOHEADER* header)
{
    if (header->biClrUsed != 0) return header->biClrUsed;
    const unsigned bits = header->biBitCount;
    if (bits == 16 || bits == 24) return 0;
    // The modulo keeps the shift below the width of unsigned, as shifting by 32 would be
    // undefined: 8 bits give 256, 32 bits give 1.
    return 1u << (bits % 32);
}

int32_t GetDIBWidth(HDIB dib)
{
    if (!dib) {
        Warn(L"No DIB!");
        return 0;
    }
    BITMAPINFOHEADER h;
    return rastex::ReadHeader(dib, h) ? h.biWidth : 0;
}

int32_t GetDIBHeight(HDIB dib)
{
    if (!dib) {
        Warn(L"No DIB!");
        return 0;
    }
    BITMAPINFOHEADER h;
    return rastex::ReadHeader(dib, h) ? h.biHeight : 0;
}

unsigned GetDIBBitPerPixel(HDIB dib)
{
    if (!dib) {
        Warn(L"GetDIBBitPerPixel: Keine DIB vorhanden!");
        return 0;
    }
    BITMAPINFOHEADER h;
    return rastex::ReadHeader(dib, h) ? h.biBitCount : 0;
}

int DIBGetVersion()
{
    return 1025;
}
int ConvertEPSGetVersion()
{
    return 256;
}
int ConvertGIFGetVersion()
{
    return 256;
}
int ConvertJPGGetVersion()
{
    return 256;
}
int ConvertPCXGetVersion()
{
    return 256;
}
int ConvertTIFGetVersion()
{
    return 256;
}

int AboutConvert()
{
    return rastex::AboutBox().Show(rastex::AboutTexts());
}

void SetConversionProgress(fw::ProgressHandle window, int controlId, int percent)
{
    fw::ProgressService& progress = fw::Progress();
    if (window && progress.Exists(window)) progress.SetPosition(window, controlId, percent);
}

int g_bConversionCancelled = 0;

fw::ProgressHandle OpenConversionDialog(const ConversionDialog& dialog)
{
    // Without this, a cancel from an earlier conversion would be taken for one of this conversion.
    g_bConversionCancelled = 0;
    return fw::Progress().Create(dialog.caption, dialog.progressId);
}

bool ConversionCancelled(fw::ProgressHandle window)
{
    if (!window || !fw::Progress().IsCancelled(window)) return false;
    g_bConversionCancelled = 1;
    return true;
}

HDIB CreateDib24(int32_t width, int32_t height, const uint8_t* rgbTopDown)
{
    if (!rgbTopDown || width <= 0 || height <= 0) return nullptr;
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = 24;
    const uint64_t stride = rastex::Stride(uint64_t(width), 24);
    // The cast may drop high bits, but NewDib works the size out again in 64 bits and refuses one
    // that does not fit.
    h.biSizeImage = static_cast<uint32_t>(stride * uint64_t(height));
    HDIB dib = rastex::NewDib(h, 0);
    if (!dib) return nullptr;
    fw::GlobalLockScope lock(dib);
    uint8_t* out = lock.bytes() + sizeof h;
    for (int32_t y = 0; y < height; ++y) {
        // The bottom row is stored first: with height 3, output row 0 reads source row 2. Source
        // rows are unpadded, while a stored row of 5 pixels takes 16 bytes.
        const uint8_t* src = rgbTopDown + uint64_t(height - 1 - y) * uint64_t(width) * 3;
        uint8_t* dst = out + stride * uint64_t(y);
        for (int32_t x = 0; x < width; ++x, src += 3, dst += 3) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
        }
    }
    return dib;
}
