#pragma once
// Short one-line texts put together from their glyphs. Laying out a text
// through pango costs far more than drawing it, and a model shows a number
// beside every node: each character of a font is laid out once alone, each
// pair of neighbours once together, and a text whose pairs all come out as
// their characters side by side is placed glyph by glyph, to the pixels the
// whole layout gives. Anything else (kerning, ligatures, marks, other
// scripts, fallback fonts, underlines) is left to the whole layout.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/TextLayout.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace gdi {

// The context a text is laid out on: the one measures are taken on, or a
// device's coverage mask drawn without or with smoothing.
enum class GlyphRendering { Measured = 0, Sharp = 1, Smooth = 2 };

// A glyph's cover as cairo draws it with the pen on a whole pixel: a box
// relative to the pen, rows of width bytes. Empty when it covers nothing.
struct GlyphCover {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> cover;
};

// A glyph of a text and its pen position in pixels from the layout's
// top-left corner; cairo puts its cover at the nearest whole pixel.
struct PlacedGlyph {
    const GlyphCover* cover = nullptr;
    double x = 0;
    double y = 0;
};

// The metrics of the text laid out on the context (as TextRun gives them) and,
// with glyphs, its glyphs; false when the text must be laid out whole. The
// covers stay valid until the next call on the same thread.
bool ShapeShortText(const LOGFONTW& lf, GlyphRendering rendering, std::wstring_view text, TextMetrics* metrics,
                    std::vector<PlacedGlyph>* glyphs);

// The context texts are laid out on for the rendering, unturned.
PangoContext* RenderingContext(GlyphRendering rendering);

// A width in pixels that the whole layout of a one-line text of plain
// characters and spaces does not pass, from the advances of its characters
// laid out alone and of its neighbour pairs, with room to spare for what
// shaping may do beyond pairs; false for any other text. Far cheaper than a
// layout once the font's characters are known: for boxes that only need to
// hold the text.
bool TextWidthBound(const LOGFONTW& lf, std::wstring_view text, int32_t* width);

} // namespace gdi
