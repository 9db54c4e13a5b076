#pragma once
// Short one-line texts turned by their font's escapement, put together from
// their glyphs to the cover the whole layout gives when shown turned on a
// clear mask: the pen positions cairo reckons for that layout, each glyph
// on its whole pixel, covers added up where glyphs meet, and cut where
// cairo cuts them. A site plan shows tens of thousands of marks at one turn,
// each laid out and rasterised whole in far more time.
#include "platform/gdi/Gdi.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace gdi {

// The cover of the text on a clear mask over box (device pixels about the
// reference point, which the turn goes about), the layout's top-left
// corner at (ox, oy) before the turn: rows of the box's width, from its
// top; drawn: the part of the box, in the same pixels, outside which it is
// all 0. False when only the whole layout can make it.
bool ComposeTurnedText(const LOGFONTW& lf, bool smooth, std::wstring_view text, const RECT& box, double ox, double oy,
                       std::vector<uint8_t>& cover, RECT& drawn);

} // namespace gdi
