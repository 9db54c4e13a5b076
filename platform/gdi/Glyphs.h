#pragma once
// Single glyphs of a logical font, rendered or outlined one at a time, over
// the FreeType face that fontconfig picks for the mapped family. Formats and
// layouts are those the scene engine's fonts read: monochrome rows padded to
// 32 bits (most significant bit first), grey rows of levels 0 to 64 padded
// to 4 bytes, outlines as polygon and curve records in 16.16 fixed point.
#include "platform/gdi/Gdi.h"

#include <cstdint>

namespace gdi {

constexpr uint32_t GGO_BITMAP = 1;
constexpr uint32_t GGO_NATIVE = 2;
constexpr uint32_t GGO_GRAY8_BITMAP = 6;
constexpr uint32_t GDI_ERROR = 0xFFFFFFFFu;

constexpr uint32_t TT_POLYGON_TYPE = 24;
constexpr uint16_t TT_PRIM_LINE = 1;
constexpr uint16_t TT_PRIM_QSPLINE = 2;

struct GLYPHMETRICS {
    uint32_t gmBlackBoxX = 0;
    uint32_t gmBlackBoxY = 0;
    POINT gmptGlyphOrigin{}; // upper-left corner of the black box from the pen, y up
    int16_t gmCellIncX = 0;
    int16_t gmCellIncY = 0;
};

struct FIXED {
    uint16_t fract = 0;
    int16_t value = 0;
};

struct POINTFX {
    FIXED x;
    FIXED y;
};

// A contour: cb bytes in all, header included, then its curve records.
struct TTPOLYGONHEADER {
    uint32_t cb = 0;
    uint32_t dwType = TT_POLYGON_TYPE;
    POINTFX pfxStart;
};

// cpfx points follow the two words; apfx is the first of them.
struct TTPOLYCURVE {
    uint16_t wType = 0;
    uint16_t cpfx = 0;
    POINTFX apfx[1];
};

struct MAT2 {
    FIXED eM11{0, 1};
    FIXED eM12{0, 0};
    FIXED eM21{0, 0};
    FIXED eM22{0, 1};
};

inline double FixedToDouble(FIXED f)
{
    return f.value + f.fract / 65536.0;
}

// The font's metrics as its glyphs are measured here, in pixels.
struct GlyphFontMetrics {
    int32_t tmHeight = 0; // ascent + descent
    int32_t tmAscent = 0;
    int32_t tmDescent = 0;
    int32_t tmAveCharWidth = 0;
    int32_t tmMaxCharWidth = 0;
    wchar_t tmDefaultChar = L'?'; // drawn for characters the font lacks
};

bool GetGlyphFontMetrics(const LOGFONTW& lf, GlyphFontMetrics* metrics);

// With no buffer (or size 0): the bytes the glyph needs, metrics filled. With
// a buffer: the glyph written into it. GDI_ERROR when the font has no glyph
// for the character, the buffer is too small or the format is unknown. Only
// the identity transformation is served; others fail.
uint32_t GetGlyphOutlineW(const LOGFONTW& lf, wchar_t ch, uint32_t format, GLYPHMETRICS* metrics, uint32_t bufferSize,
                          void* buffer, const MAT2* transform);

// The device form: the font selected into hdc.
uint32_t GetGlyphOutlineW(HDC hdc, wchar_t ch, uint32_t format, GLYPHMETRICS* metrics, uint32_t bufferSize,
                          void* buffer, const MAT2* transform);

} // namespace gdi
