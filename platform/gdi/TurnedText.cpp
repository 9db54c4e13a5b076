#include "platform/gdi/TurnedText.h"

#include "platform/gdi/GlyphRuns.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gdi {

namespace {

// A point moved to cairo's grid of 1/256 pixel as its paths keep it:
// rounded to the nearest, halves to even.
double OnFixedGrid(double d)
{
    constexpr double kMagic = static_cast<double>(int64_t{1} << (52 - 8)) * 1.5;
    union {
        double d;
        int32_t i[2];
    } u;
    u.d = d + kMagic;
    return static_cast<double>(u.i[0]) / 256.0;
}

// Cairo's whole pixel for a position, halves up: floor(d + 0.5), the sum
// taken as cairo takes it, without a call for the floor.
double RoundHalfUp(double d)
{
    const double t = d + 0.5;
    if (!(std::fabs(t) < 4.5e15)) return std::floor(t);
    const double i = static_cast<double>(static_cast<int64_t>(t));
    return i > t ? i - 1.0 : i;
}

RECT Intersect(const RECT& a, const RECT& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

struct Placed {
    const GlyphCover* cover;
    double x;
    double y;
    int32_t px;
    int32_t py;
};

} // namespace

bool ComposeTurnedText(const LOGFONTW& lf, bool smooth, std::wstring_view text, const RECT& box, double ox, double oy,
                       std::vector<uint8_t>& cover, RECT& drawn)
{
    thread_local std::vector<TurnedGlyph> glyphs;
    thread_local std::vector<Placed> kept;
    TurnedFont font;
    if (!ShapeTurnedText(lf, smooth ? GlyphRendering::Smooth : GlyphRendering::Sharp, text, &glyphs, &font))
        return false;
    const int32_t w = std::max<int32_t>(box.right - box.left, 1), h = std::max<int32_t>(box.bottom - box.top, 1);
    // The turn and its inverse, for texts that come in runs of one turn.
    thread_local int32_t turned = 0;
    thread_local cairo_matrix_t turn, back;
    if (turned != lf.lfEscapement) {
        const double angle = lf.lfEscapement * M_PI / 1800.0;
        cairo_matrix_init_rotate(&turn, -angle);
        cairo_matrix_init_rotate(&back, angle);
        turned = lf.lfEscapement;
    }

    // The mask's matrix and its inverse as cairo keeps them: moved to the
    // reference point, then turned; every step through cairo's own sums.
    cairo_matrix_t ctm, inverse, step, identity;
    cairo_matrix_init_identity(&identity);
    cairo_matrix_init_identity(&ctm);
    cairo_matrix_init_identity(&inverse);
    const double tx = 0.0 - box.left, ty = 0.0 - box.top;
    cairo_matrix_init_translate(&step, tx, ty);
    cairo_matrix_multiply(&ctm, &step, &ctm);
    cairo_matrix_init_translate(&step, -tx, -ty);
    cairo_matrix_multiply(&inverse, &inverse, &step);
    cairo_matrix_multiply(&ctm, &turn, &ctm);
    cairo_matrix_multiply(&inverse, &inverse, &back);

    // The layout's origin is moved to, kept on the grid, and read back.
    double baseX = ox, baseY = oy;
    cairo_matrix_transform_point(&ctm, &baseX, &baseY);
    cairo_matrix_transform_point(&identity, &baseX, &baseY);
    baseX = OnFixedGrid(baseX);
    baseY = OnFixedGrid(baseY);
    cairo_matrix_transform_point(&identity, &baseX, &baseY);
    cairo_matrix_transform_point(&inverse, &baseX, &baseY);
    baseX += 0.0 / PANGO_SCALE;
    baseY += static_cast<double>(font.baseline) / PANGO_SCALE;

    // Glyphs go to the device by the font matrix's offset and the mask's
    // matrix; those far beyond the mask are left out.
    cairo_matrix_t toDevice;
    cairo_matrix_init_translate(&toDevice, font.x0, font.y0);
    cairo_matrix_multiply(&toDevice, &toDevice, &ctm);
    cairo_matrix_multiply(&toDevice, &toDevice, &identity);
    const double beyond = 10 * font.maxScale;
    const double x1 = 0 - beyond, y1 = 0 - beyond, x2 = 0 + w + beyond, y2 = 0 + h + beyond;
    kept.clear();
    bool inked = false;
    for (const TurnedGlyph& g : glyphs) {
        double x = baseX + static_cast<double>(g.x) / PANGO_SCALE;
        double y = g.yOffset == 0 ? baseY : baseY + static_cast<double>(g.yOffset) / PANGO_SCALE;
        cairo_matrix_transform_point(&toDevice, &x, &y);
        if (!(x1 <= x && x <= x2 && y1 <= y && y <= y2)) continue;
        const double px = RoundHalfUp(x), py = RoundHalfUp(y);
        if (!(std::fabs(px) < 1e8 && std::fabs(py) < 1e8)) return false;
        kept.push_back({g.cover, x, y, static_cast<int32_t>(px), static_cast<int32_t>(py)});
        inked = inked || !g.cover->cover.empty();
    }
    cover.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    drawn = RECT{box.left, box.top, box.left, box.top};
    if (!inked) return true;

    // Cairo draws only within a margin of the font's size around the
    // positions and within the glyphs' boxes on their whole pixels; it cuts
    // the covers to that only where the margin or the mask cut the boxes.
    RECT bounded{0, 0, w, h};
    if (font.padded) {
        double ax0 = kept[0].x, ax1 = ax0, ay0 = kept[0].y, ay1 = ay0;
        for (const Placed& p : kept) {
            if (p.x < ax0) ax0 = p.x;
            if (p.x > ax1) ax1 = p.x;
            if (p.y < ay0) ay0 = p.y;
            if (p.y > ay1) ay1 = p.y;
        }
        const RECT near{
            static_cast<int32_t>(std::floor(ax0 - font.pad)), static_cast<int32_t>(std::floor(ay0 - font.pad)),
            static_cast<int32_t>(std::ceil(ax1 + font.pad)), static_cast<int32_t>(std::ceil(ay1 + font.pad))};
        bounded = Intersect(bounded, near);
        if (IsEmpty(bounded)) return true;
    }
    RECT reach{kept[0].px + kept[0].cover->reach.left, kept[0].py + kept[0].cover->reach.top,
               kept[0].px + kept[0].cover->reach.right, kept[0].py + kept[0].cover->reach.bottom};
    for (const Placed& p : kept)
        reach = {std::min(reach.left, p.px + p.cover->reach.left), std::min(reach.top, p.py + p.cover->reach.top),
                 std::max(reach.right, p.px + p.cover->reach.right),
                 std::max(reach.bottom, p.py + p.cover->reach.bottom)};
    bounded = Intersect(bounded, reach);
    if (IsEmpty(bounded)) return true;
    const bool cut = reach.right - reach.left > bounded.right - bounded.left ||
                     reach.bottom - reach.top > bounded.bottom - bounded.top;
    const RECT clip = cut ? bounded : RECT{0, 0, w, h};

    // On a clear mask the glyphs' covers add up, held at full cover.
    RECT written{w, h, 0, 0};
    for (const Placed& p : kept) {
        const GlyphCover& c = *p.cover;
        if (c.cover.empty()) continue;
        const RECT at{p.px + c.left, p.py + c.top, p.px + c.left + c.width, p.py + c.top + c.height};
        const RECT area = Intersect(at, clip);
        if (IsEmpty(area)) continue;
        written = {std::min(written.left, area.left), std::min(written.top, area.top),
                   std::max(written.right, area.right), std::max(written.bottom, area.bottom)};
        for (int32_t y = area.top; y < area.bottom; ++y) {
            const uint8_t* from = c.cover.data() + static_cast<size_t>(y - at.top) * c.width + (area.left - at.left);
            uint8_t* to = cover.data() + static_cast<size_t>(y) * w + area.left;
            for (int32_t x = 0; x < area.right - area.left; ++x) {
                const uint32_t sum = uint32_t{to[x]} + from[x];
                to[x] = static_cast<uint8_t>(std::min<uint32_t>(sum, 255));
            }
        }
    }
    if (!IsEmpty(written))
        drawn = {box.left + written.left, box.top + written.top, box.left + written.right, box.top + written.bottom};
    return true;
}

} // namespace gdi
