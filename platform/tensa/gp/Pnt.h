/*
 * Wraps a coordinate pair or triple as a position. The points have no arithmetic of their own:
 * callers take the coordinates, compute with those and wrap the result through the explicit
 * constructor. A default point lies at the origin.
 */
#pragma once
// Points of the plane and of space.
#include "platform/tensa/gp/XYZ.h"

namespace gp {

class Pnt2d {
public:
    constexpr Pnt2d() = default;
    constexpr Pnt2d(double x, double y) : m_xy(x, y) {}
    constexpr explicit Pnt2d(const gp::XY& xy) : m_xy(xy) {}

    double X() const { return m_xy.X(); }
    double Y() const { return m_xy.Y(); }
    void SetX(double x) { m_xy.SetX(x); }
    void SetY(double y) { m_xy.SetY(y); }
    void SetCoord(double x, double y) { m_xy.SetCoord(x, y); }
    const gp::XY& XY() const { return m_xy; }
    // Saves the square root where distances are only compared: from (0, 0) to (3, 4) this gives 25
    // and Distance gives 5.
    double SquareDistance(const Pnt2d& o) const { return (m_xy - o.m_xy).SquareModulus(); }
    double Distance(const Pnt2d& o) const { return (m_xy - o.m_xy).Modulus(); }

private:
    gp::XY m_xy;
};

class Pnt {
public:
    constexpr Pnt() = default;
    constexpr Pnt(double x, double y, double z) : m_xyz(x, y, z) {}
    constexpr explicit Pnt(const gp::XYZ& xyz) : m_xyz(xyz) {}

    double X() const { return m_xyz.X(); }
    double Y() const { return m_xyz.Y(); }
    double Z() const { return m_xyz.Z(); }
    void SetX(double x) { m_xyz.SetX(x); }
    void SetY(double y) { m_xyz.SetY(y); }
    void SetZ(double z) { m_xyz.SetZ(z); }
    void SetCoord(double x, double y, double z) { m_xyz.SetCoord(x, y, z); }
    // A reference into this point: it shows later changes by the setters and must not outlive the
    // point.
    const gp::XYZ& XYZ() const { return m_xyz; }
    double SquareDistance(const Pnt& o) const { return (m_xyz - o.m_xyz).SquareModulus(); }
    double Distance(const Pnt& o) const { return (m_xyz - o.m_xyz).Modulus(); }

private:
    gp::XYZ m_xyz;
};

} // namespace gp
