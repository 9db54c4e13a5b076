/*
 * Takes the cross product of two edge vectors from the first point, passing over points that
 * nearly coincide with it while others remain.
 */
#include "program/core/PolyNormal.h"

namespace {

// Squared distance below which a point counts as P0 again [m²].
constexpr double kMinSquared = 1e-6;

} // namespace

Tensa::Vector3d CalcPolyNormal(const Tensa::Vector3d* points, int count, const Tensa::Vector3d* eye)
{
    const Tensa::Vector3d up(0, 0, 1);
    if (count < 3) return up;
    int i = 1;
    Tensa::Vector3d e = points[i] - points[0];
    while (e.SquaredLength() < kMinSquared && i < count - 1) e = points[++i] - points[0];
    int j = i + 1;
    if (j >= count) return up;
    Tensa::Vector3d f = points[j] - points[0];
    while (f.SquaredLength() < kMinSquared && j < count - 1) f = points[++j] - points[0];
    Tensa::Vector3d n = e.Cross(f);
    const double length = n.Length();
    if (length == 0) return up;
    n /= length;
    if (eye) {
        // The eye test below still has the last word and can turn the normal down again.
        if (n.z < -0.99) n = -n;
        if (n.Dot(*eye - points[0]) < 0) n = -n;
    }
    return n;
}
