#pragma once
// The object coordinates of a planar entity's normal, shared by arcs and
// circles: world = A·object by the arbitrary-axis rule, object = Aᵀ·world; a
// normal within 1e-5 of (0, 0, 1) in each component counts as none, and then
// both coordinates are the same.
#include "platform/tensa/Matrix3.h"
#include "platform/tensa/Vector3.h"
#include "platform/tensa/gp/Ax.h"

#include <cmath>

namespace Zeichna {

inline bool IsOwnNormal(const Tensa::Vector3f& n)
{
    return std::fabs(n.x) > 1e-5f || std::fabs(n.y) > 1e-5f || std::fabs(n.z - 1.0f) > 1e-5f;
}

inline Tensa::Matrix3f ObjectToWorld(const Tensa::Vector3f& n)
{
    Tensa::Matrix3f a;
    if (IsOwnNormal(n)) a.ArbAxis(n);
    return a;
}

// Moves a world point along the world z axis onto the plane through the
// centre (object coordinates) and answers it in object coordinates; without
// a normal only its z becomes the centre's. False, leaving it, for a plane
// that a vertical line does not cross once (|n.z| below 1e-5).
inline bool DropOntoPlane(const Tensa::Vector3f& n, const Tensa::Vector3f& centre, Tensa::Vector3f& p)
{
    if (!IsOwnNormal(n)) {
        p.z = centre.z;
        return true;
    }
    if (std::fabs(n.z) < 1e-5f) return false;
    const Tensa::Matrix3f a = ObjectToWorld(n);
    const Tensa::Vector3f w = a * centre;
    const float z = (w.Dot(n) - (p.x * n.x + p.y * n.y)) / n.z;
    p = a.TransposeTimes(Tensa::Vector3f(p.x, p.y, z));
    return true;
}

// The world centre, in double precision, with the normal as direction; false
// for a normal of no length (a damaged record), which gives no plane.
inline bool PlaneAxisOf(const Tensa::Vector3f& n, const Tensa::Vector3f& centre, gp::Ax1& axis)
{
    if (!(n.Length() > 0.0f)) return false;
    Tensa::Matrix3d d;
    if (IsOwnNormal(n)) d.ArbAxis(Tensa::Vector3d(n));
    const Tensa::Vector3d p = d * Tensa::Vector3d(centre);
    axis = gp::Ax1(gp::Pnt(p.x, p.y, p.z), gp::Dir(n.x, n.y, n.z));
    return true;
}

} // namespace Zeichna
