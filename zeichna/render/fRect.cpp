/*
 * Fills, tests and resizes a rectangle of four floats in place; the tests and size changes take
 * top as the larger y, so a rectangle with swapped sides needs AdjustRect first.
 */
#include "zeichna/render/fRect.h"

#include <algorithm>
#include <utility>

namespace Zeichna {

void fRect::SetRect(const RECT& r)
{
    left = static_cast<float>(r.left);
    top = static_cast<float>(r.top);
    right = static_cast<float>(r.right);
    bottom = static_cast<float>(r.bottom);
}

void fRect::SetRect(const Tensa::Vector2f& a, const Tensa::Vector2f& b)
{
    left = std::min(a.x, b.x);
    right = std::max(a.x, b.x);
    top = std::max(a.y, b.y);
    bottom = std::min(a.y, b.y);
}

bool fRect::IsInsideRect(const Tensa::Vector3d& p) const
{
    return left <= p.x && p.x <= right && bottom <= p.y && p.y <= top;
}

void fRect::AdjustRect()
{
    if (left > right) std::swap(left, right);
    if (bottom > top) std::swap(top, bottom);
}

void fRect::Scale(float f)
{
    // Centre and half sizes are read before a side is written, since they derive from the sides.
    // Factor 2 turns 0 to 10 into -5 to 15.
    const float cx = CenterX();
    const float cy = CenterY();
    const float hw = Width() * f * 0.5f;
    const float hh = SizeY() * f * 0.5f;
    left = cx - hw;
    right = cx + hw;
    top = cy + hh;
    bottom = cy - hh;
}

// Scales about the origin, so the centre moves as well: at factor 2, 2 to 4 becomes 4 to 8.
void fRect::ScaleLin(float f)
{
    left *= f;
    top *= f;
    right *= f;
    bottom *= f;
}

void fRect::Offset(float dx, float dy)
{
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
}

void fRect::IncrSize(float d)
{
    left -= d;
    right += d;
    top += d;
    bottom -= d;
}

} // namespace Zeichna
