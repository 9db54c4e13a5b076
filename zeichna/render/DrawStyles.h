#pragma once
// The style records handed to a drawing context's SetPen, SetBrush and SetFont.
#include <cstddef>
#include <cstdint>

#include "platform/tensa/Vector3.h"

namespace Zeichna {

class DrawContext;

struct PenStyle {
    uint32_t style = 0; // 0 solid, 5 no line, others dashed and dotted
    int32_t width = 0;  // device pixels
    uint32_t color = 0; // RGB in the low 24 bits

    bool operator==(const PenStyle&) const = default;
};

struct BrushStyle {
    uint32_t style = 0; // 0 solid, 1 no fill, others hatched
    int32_t hatch = 0;  // 0..5 the platform hatches, 6 and above pattern bitmaps
    uint32_t color = 0;

    // The 58 fill patterns of 32 x 32 pixels (HatchPatterns.cpp).
    static const uint8_t s_patterns[58][128];

    bool operator==(const BrushStyle&) const = default;
};

// A logical font with a cached hash code. The first 28 bytes (height to
// pitch and family) are hashed as they lie in memory, so the layout is fixed.
class FontStyle {
public:
    int32_t height = 0;
    int32_t width = 0;
    int32_t escapement = 0; // tenths of a degree
    int32_t orientation = 0;
    int32_t weight = 0;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 0;
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 0;
    wchar_t faceName[32] = {};
    // 0 while not computed.
    mutable uint32_t hashCode = 0;

    // A pixel height from a model height along dir (orthographic views), or
    // a cell height in thousandths (perspective views).
    FontStyle& Height(const DrawContext& dc, float h, const Tensa::Vector3f& dir);
    // Escapement and orientation in tenths of a degree; in orthographic views
    // relative to the window direction of dir.
    FontStyle& Angle(const DrawContext& dc, float angle, const Tensa::Vector3f& dir);
    // Copies at most 31 characters.
    FontStyle& SetFaceName(const wchar_t* name);

    uint32_t UpdateHashCode() const;
    uint32_t GetHashCode() const { return hashCode ? hashCode : UpdateHashCode(); }

    // The hash code takes no part.
    bool operator==(const FontStyle& o) const;
    bool operator!=(const FontStyle& o) const { return !(*this == o); }
};

static_assert(offsetof(FontStyle, pitchAndFamily) == 27, "the hashed part of the font record is 28 bytes");

} // namespace Zeichna
