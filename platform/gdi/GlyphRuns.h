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
    // Turned glyphs: the whole pixels cairo reckons the glyph's outline to
    // reach, relative to the pen; a blank glyph's is a point or a line.
    RECT reach{};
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

// A glyph of a turned text: its pen in pango units along the line from the
// layout's origin, offsets included.
struct TurnedGlyph {
    const GlyphCover* cover = nullptr;
    int32_t x = 0;
    int32_t yOffset = 0;
};

// What cairo takes from the font of a turned text beyond its glyphs.
struct TurnedFont {
    // The layout's baseline, pango units.
    int32_t baseline = 0;
    // The font matrix's offset, added to every glyph before the turn.
    double x0 = 0;
    double y0 = 0;
    // The largest stretch of the turned font (glyph positions this far
    // beyond the surface, ten times over, are left out) and the margin
    // around the positions beyond which nothing is drawn; none when the
    // font's extents say nothing.
    double maxScale = 0;
    bool padded = false;
    double pad = 0;
};

// The glyphs of a short text as laid out on a context turned by the font's
// escapement for the rendering (not Measured), as ShapeShortText takes them
// apart; false when the text must be laid out whole, and for the first few
// texts of a font and turn, which would not pay for taking its glyphs
// apart. The covers stay valid until the next call on the same thread.
bool ShapeTurnedText(const LOGFONTW& lf, GlyphRendering rendering, std::wstring_view text,
                     std::vector<TurnedGlyph>* glyphs, TurnedFont* font);

// A width in pixels that the whole layout of a one-line text of plain
// characters and spaces does not pass, from the advances of its characters
// laid out alone and of its neighbour pairs, with room to spare for what
// shaping may do beyond pairs; false for any other text. Far cheaper than a
// layout once the font's characters are known: for boxes that only need to
// hold the text.
bool TextWidthBound(const LOGFONTW& lf, std::wstring_view text, int32_t* width);

} // namespace gdi
