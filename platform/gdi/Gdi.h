#pragma once
// The drawing objects of the device layer: colours, pens, brushes, fonts and
// bitmaps, created and deleted through handles as the drawing code has always
// done. Objects are plain process-local records; a device reads them when they
// are selected. GUI thread only.
#include "platform/gdi/GdiTypes.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;
struct BITMAPINFOHEADER;
struct RGBQUAD;

namespace gdi {

using COLORREF = uint32_t; // red in the low byte, then green, then blue

constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b)
{
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr uint8_t GetRValue(COLORREF c)
{
    return static_cast<uint8_t>(c);
}
constexpr uint8_t GetGValue(COLORREF c)
{
    return static_cast<uint8_t>(c >> 8);
}
constexpr uint8_t GetBValue(COLORREF c)
{
    return static_cast<uint8_t>(c >> 16);
}

struct SIZE {
    int32_t cx = 0;
    int32_t cy = 0;
    bool operator==(const SIZE&) const = default;
};

enum : int32_t {
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
    PS_INSIDEFRAME = 6
};
enum : int32_t {
    HS_HORIZONTAL = 0,
    HS_VERTICAL = 1,
    HS_FDIAGONAL = 2,
    HS_BDIAGONAL = 3,
    HS_CROSS = 4,
    HS_DIAGCROSS = 5
};
enum : int32_t { BS_SOLID = 0, BS_NULL = 1, BS_HATCHED = 2, BS_PATTERN = 3 };
enum : int32_t { TRANSPARENT = 1, OPAQUE = 2 };
enum : int32_t { ALTERNATE = 1, WINDING = 2 };

// Binary raster operations: how a pen or brush colour P meets the pixel D.
enum : int32_t {
    R2_BLACK = 1,
    R2_NOTMERGEPEN,
    R2_MASKNOTPEN,
    R2_NOTCOPYPEN,
    R2_MASKPENNOT,
    R2_NOT,
    R2_XORPEN,
    R2_NOTMASKPEN,
    R2_MASKPEN,
    R2_NOTXORPEN,
    R2_NOP,
    R2_MERGENOTPEN,
    R2_COPYPEN,
    R2_MERGEPENNOT,
    R2_MERGEPEN,
    R2_WHITE
};

// Ternary raster operations of the block transfers (pattern, source, pixel).
enum : uint32_t {
    SRCCOPY = 0x00CC0020,
    SRCPAINT = 0x00EE0086,
    SRCAND = 0x008800C6,
    SRCINVERT = 0x00660046,
    SRCERASE = 0x00440328,
    NOTSRCCOPY = 0x00330008,
    NOTSRCERASE = 0x001100A6,
    MERGECOPY = 0x00C000CA,
    MERGEPAINT = 0x00BB0226,
    PATCOPY = 0x00F00021,
    PATPAINT = 0x00FB0A09,
    PATINVERT = 0x005A0049,
    DSTINVERT = 0x00550009,
    BLACKNESS = 0x00000042,
    WHITENESS = 0x00FF0062
};

enum : uint32_t {
    TA_NOUPDATECP = 0,
    TA_UPDATECP = 1,
    TA_LEFT = 0,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_TOP = 0,
    TA_BOTTOM = 8,
    TA_BASELINE = 24
};

enum : uint32_t {
    DT_TOP = 0,
    DT_LEFT = 0,
    DT_CENTER = 1,
    DT_RIGHT = 2,
    DT_VCENTER = 4,
    DT_BOTTOM = 8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_EXPANDTABS = 0x40,
    DT_NOCLIP = 0x100,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
    DT_END_ELLIPSIS = 0x8000
};

enum : int32_t { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4 };
enum : int32_t { MM_TEXT = 1 };

enum : int32_t {
    WHITE_BRUSH = 0,
    LTGRAY_BRUSH = 1,
    GRAY_BRUSH = 2,
    DKGRAY_BRUSH = 3,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    HOLLOW_BRUSH = NULL_BRUSH,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8,
    OEM_FIXED_FONT = 10,
    ANSI_FIXED_FONT = 11,
    ANSI_VAR_FONT = 12,
    SYSTEM_FONT = 13,
    DEFAULT_GUI_FONT = 17,
    DC_BRUSH = 18,
    DC_PEN = 19
};

constexpr uint8_t DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2;
constexpr uint8_t FF_DONTCARE = 0x00, FF_ROMAN = 0x10, FF_SWISS = 0x20, FF_MODERN = 0x30;
enum : int32_t { FW_NORMAL = 400, FW_BOLD = 700 };
enum : uint8_t { ANSI_CHARSET = 0, DEFAULT_CHARSET = 1 };

struct LOGFONTW {
    int32_t lfHeight = 0; // < 0: character height, > 0: cell height, in pixels
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0; // tenths of a degree, counter-clockwise
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    wchar_t lfFaceName[32] = {};
};

struct LOGFONTA {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    char lfFaceName[32] = {};
};

// The metrics of the font selected into a device, in pixels.
struct TEXTMETRICW {
    int32_t tmHeight = 0; // ascent + descent
    int32_t tmAscent = 0;
    int32_t tmDescent = 0;
    int32_t tmExternalLeading = 0;
};

class Device;
using HDC = Device*;

class Object {
public:
    enum class Kind { Pen, Brush, Font, Bitmap };

    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Kind GetKind() const { return m_kind; }
    bool IsStock() const { return m_stock; }
    // Devices that have it selected; a selected object cannot be deleted.
    int SelectionCount() const { return m_selected; }

protected:
    explicit Object(Kind kind);

private:
    friend class Device;
    friend Object* MakeStock(Object*);
    Kind m_kind;
    bool m_stock = false;
    int m_selected = 0;
};

class Pen final : public Object {
public:
    Pen(int32_t style, int32_t width, COLORREF color, bool dcPen = false)
        : Object(Kind::Pen), style(style), width(width), color(color & 0xFFFFFF), dcPen(dcPen)
    {}
    const int32_t style;
    const int32_t width;
    const COLORREF color;
    const bool dcPen; // takes the device's pen colour
};

class Bitmap;

class Brush final : public Object {
public:
    Brush(int32_t style, int32_t hatch, COLORREF color, bool dcBrush = false)
        : Object(Kind::Brush), style(style), hatch(hatch), color(color & 0xFFFFFF), dcBrush(dcBrush)
    {}
    const int32_t style;
    const int32_t hatch;
    const COLORREF color;
    const bool dcBrush; // takes the device's brush colour

    // Pattern brushes keep a copy of their bitmap's pixels (0x00RRGGBB rows
    // from the top), and whether it was monochrome.
    int32_t patternWidth = 0;
    int32_t patternHeight = 0;
    bool patternMono = false;
    std::vector<uint32_t> pattern;
};

class Font final : public Object {
public:
    explicit Font(const LOGFONTW& lf) : Object(Kind::Font), logFont(lf) {}
    const LOGFONTW logFont;
};

struct BITMAP {
    int32_t bmWidth = 0;
    int32_t bmHeight = 0;
    int32_t bmBitsPixel = 0;
};

// Pixels in a cairo image surface (premultiplied ARGB, rows from the top).
// Monochrome bitmaps hold black (0) and white (1) pixels only.
class Bitmap final : public Object {
public:
    // Width and height at least 1; bitsPerPixel 1 or 32. Throws std::bad_alloc
    // when the pixels cannot be had.
    Bitmap(int32_t width, int32_t height, int32_t bitsPerPixel);
    ~Bitmap() override;

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    int32_t BitsPerPixel() const { return m_bits; }
    bool IsMono() const { return m_bits == 1; }
    cairo_surface_t* Surface() const { return m_surface; }

    // Direct access: call Flush before reading and MarkDirty after writing.
    uint32_t* Row(int32_t y) const
    {
        return reinterpret_cast<uint32_t*>(m_data + static_cast<ptrdiff_t>(y) * m_stride);
    }
    uint32_t Pixel(int32_t x, int32_t y) const { return Row(y)[x]; }
    COLORREF GetColor(int32_t x, int32_t y) const;
    void Flush() const;
    void MarkDirty() const;
    void Fill(COLORREF color);

    // Whether the writing succeeded.
    bool WritePng(const std::filesystem::path& file) const;

    // A picture whose pixels change only through Row and MarkDirty (never by
    // drawing on it) may be drawn much smaller from a copy of half its size,
    // kept until the next MarkDirty.
    void SetReducible(bool reducible) { m_reducible = reducible; }
    bool IsReducible() const { return m_reducible; }
    // Half the width and height, each rounded up, every pixel the mean of the
    // (up to) four it covers; itself reducible. Null when memory is short.
    const Bitmap* Half() const;

private:
    int32_t m_width;
    int32_t m_height;
    int32_t m_bits;
    cairo_surface_t* m_surface = nullptr;
    class LargePixels;
    // Large buffers' pixels are ours (cairo owns those of small ones); they
    // go after the surface.
    std::unique_ptr<LargePixels> m_pixels;
    // The surface's pixels stay where they are for its whole life: rows are
    // found without asking cairo each time.
    unsigned char* m_data = nullptr;
    ptrdiff_t m_stride = 0;
    bool m_reducible = false;
    mutable std::unique_ptr<Bitmap> m_half;
};

using HGDIOBJ = Object*;
using HPEN = Pen*;
using HBRUSH = Brush*;
using HFONT = Font*;
using HBITMAP = Bitmap*;

HPEN CreatePen(int32_t style, int32_t width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
// Hatch styles outside 0 to 5 give a solid brush.
HBRUSH CreateHatchBrush(int32_t hatch, COLORREF color);
// A copy of the bitmap's pixels; null for a null bitmap.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HFONT CreateFontIndirectW(const LOGFONTW* lf);
// bits: rows from the top, each padded to 16 bits for 1 bit per pixel (as the
// platform's bitmap bits are) or 32-bit 0x00RRGGBB pixels; null leaves black.
HBITMAP CreateBitmap(int32_t width, int32_t height, uint32_t planes, uint32_t bitsPerPixel, const void* bits);
// A colour bitmap for the device; null for an empty size or no memory.
HBITMAP CreateCompatibleBitmap(HDC dc, int32_t width, int32_t height);
// False for null, stock objects and objects selected into a device.
bool DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int32_t index);
bool GetObject(HFONT font, LOGFONTW* out);
bool GetObject(HBITMAP bitmap, BITMAP* out);
// Non-stock objects alive in the process (leak checks in tests).
size_t LiveObjectCount();

// A device bitmap of a device-independent bitmap's pixels (1, 4, 8, 16, 24
// and 32 bits, uncompressed, rows from the bottom unless the height is
// negative), scaled to width x height by nearest pixels (0, 0: its own size).
// Null for an unsupported header, a colour table too short for the pixels or
// rows beyond the bytes given.
HBITMAP BitmapFromDib(const BITMAPINFOHEADER* header, const RGBQUAD* colors, uint32_t colorCount, const uint8_t* bits,
                      size_t bitsBytes, int32_t width = 0, int32_t height = 0);

} // namespace gdi
