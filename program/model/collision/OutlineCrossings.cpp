/*
 * Filters an overlap polygon down to the points where two outlines cross, by comparing each point
 * with every corner of both.
 */
#include "program/model/collision/OutlineCrossings.h"

namespace {

bool Coincide(Tensa::Vector2f p, Tensa::Vector2f q)
{
    const float dx = p.x - q.x, dy = p.y - q.y;
    return dx * dx + dy * dy < 1e-8f;
}

bool IsCorner(const PointVector2f& outline, Tensa::Vector2f p)
{
    for (const Tensa::Vector2f& q : outline)
        if (Coincide(p, q)) return true;
    return false;
}

} // namespace

int FindOutlineCrossings(const PointVector2f& a, const PointVector2f& b, const PointVector2f& overlap,
                         Tensa::Vector2f out[2])
{
    int n = 0;
    for (const Tensa::Vector2f& p : overlap) {
        if (IsCorner(a, p) || IsCorner(b, p)) continue;
        // Checking out[0] is enough, since the loop ends as soon as a second point is taken.
        if (n == 1 && Coincide(p, out[0])) continue;
        out[n++] = p;
        if (n == 2) break;
    }
    return n;
}
