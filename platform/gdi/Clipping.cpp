/*
 * Cuts segments and polygons to a rectangle in double coordinates. ClipSegment narrows a parameter
 * range along the line, while ClipPolygon sends the whole outline through ClipEdge once per
 * rectangle side, each pass working on the result of the one before. Points on the border count as
 * inside, and no state is kept between calls.
 */
#include "platform/gdi/Clipping.h"

namespace gdi {

RectD Expand(const RECT& r, double margin)
{
    return {r.left - margin, r.top - margin, r.right + margin, r.bottom + margin};
}

bool ClipSegment(PointD& a, PointD& b, const RectD& r)
{
    // The kept part of the line is a + t * (b - a) for t from t0 to t1. From (-10, 5) to (10, 5)
    // against 0..10, the left side gives t = -10 / -20 = 0.5, so the segment starts at (0, 5).
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - r.left, r.right - a.x, a.y - r.top, r.bottom - a.y};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side: no crossing to divide for, so the segment is either wholly beyond
        // the side or unaffected by it.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) {
            if (t > t1) return false;
            if (t > t0) t0 = t;
        } else {
            if (t < t0) return false;
            if (t < t1) t1 = t;
        }
    }
    // Both ends are computed from the old a, so neither may be stored before the other is ready.
    const PointD start{a.x + t0 * dx, a.y + t0 * dy};
    const PointD end{a.x + t1 * dx, a.y + t1 * dy};
    a = start;
    b = end;
    return true;
}

namespace {

template <class Inside, class Cross>
std::vector<PointD> ClipEdge(const std::vector<PointD>& in, Inside inside, Cross cross)
{
    std::vector<PointD> out;
    if (in.empty()) return out;
    out.reserve(in.size() + 4);
    // Starting from the last point makes the closing edge the first one tested.
    PointD prev = in.back();
    bool prevIn = inside(prev);
    for (const PointD& cur : in) {
        const bool curIn = inside(cur);
        // cross runs only for points on opposite sides of the line, which keeps the divisors in
        // atX and atY from being zero.
        if (curIn != prevIn) out.push_back(cross(prev, cur));
        if (curIn) out.push_back(cur);
        prev = cur;
        prevIn = curIn;
    }
    return out;
}

} // namespace

std::vector<PointD> ClipPolygon(const POINT* pts, size_t count, const RectD& r)
{
    std::vector<PointD> poly;
    poly.reserve(count);
    bool inside = true;
    for (size_t i = 0; i < count; ++i) {
        poly.push_back({static_cast<double>(pts[i].x), static_cast<double>(pts[i].y)});
        if (pts[i].x < r.left || pts[i].x > r.right || pts[i].y < r.top || pts[i].y > r.bottom) inside = false;
    }
    // An outline wholly inside, or an empty one, comes back unchanged.
    if (inside) return poly;
    auto atX = [](const PointD& a, const PointD& b, double x) {
        return PointD{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)};
    };
    auto atY = [](const PointD& a, const PointD& b, double y) {
        return PointD{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y};
    };
    poly = ClipEdge(
        poly, [&](const PointD& p) { return p.x >= r.left; },
        [&](const PointD& a, const PointD& b) { return atX(a, b, r.left); });
    poly = ClipEdge(
        poly, [&](const PointD& p) { return p.x <= r.right; },
        [&](const PointD& a, const PointD& b) { return atX(a, b, r.right); });
    poly = ClipEdge(
        poly, [&](const PointD& p) { return p.y >= r.top; },
        [&](const PointD& a, const PointD& b) { return atY(a, b, r.top); });
    poly = ClipEdge(
        poly, [&](const PointD& p) { return p.y <= r.bottom; },
        [&](const PointD& a, const PointD& b) { return atY(a, b, r.bottom); });
    return poly;
}

} // namespace gdi
