/*
 * Wraps coordinates as a displacement that, unlike a direction, can have any length, zero
 * included. Each operation is passed to the coordinate type beneath and its result wrapped again,
 * so the formulas stay in one place. The constructors from coordinates and directions are
 * explicit, which keeps the kinds from mixing unnoticed.
 */
#pragma once
// Free vectors of the plane and of space (derivatives, differences).
#include "platform/tensa/gp/Dir.h"
#include "platform/tensa/gp/Pnt.h"

namespace gp {

class Vec2d {
public:
    constexpr Vec2d() = default;
    constexpr Vec2d(double x, double y) : m_xy(x, y) {}
    constexpr explicit Vec2d(const gp::XY& xy) : m_xy(xy) {}
    // The result has length 1, so multiplying it by s gives a step of length |s| along d.
    explicit Vec2d(const Dir2d& d) : m_xy(d.XY()) {}
    // From a to b.
    Vec2d(const Pnt2d& a, const Pnt2d& b) : m_xy(b.XY() - a.XY()) {}

    double X() const { return m_xy.X(); }
    double Y() const { return m_xy.Y(); }
    void SetCoord(double x, double y) { m_xy.SetCoord(x, y); }
    const gp::XY& XY() const { return m_xy; }
    double Magnitude() const { return m_xy.Modulus(); }
    double SquareMagnitude() const { return m_xy.SquareModulus(); }
    double Dot(const Vec2d& o) const { return m_xy.Dot(o.m_xy); }
    // Signed, and twice the area of the triangle the two span: (2, 0) with (0, 3) gives 6, the
    // reverse order -6, and parallel vectors 0.
    double Crossed(const Vec2d& o) const { return m_xy.Crossed(o.m_xy); }

    friend Vec2d operator+(const Vec2d& a, const Vec2d& b) { return Vec2d(a.m_xy + b.m_xy); }
    friend Vec2d operator-(const Vec2d& a, const Vec2d& b) { return Vec2d(a.m_xy - b.m_xy); }
    friend Vec2d operator*(const Vec2d& a, double s) { return Vec2d(a.m_xy * s); }
    friend Vec2d operator*(double s, const Vec2d& a) { return Vec2d(a.m_xy * s); }
    Vec2d operator-() const { return Vec2d(-m_xy); }

private:
    gp::XY m_xy;
};

class Vec {
public:
    constexpr Vec() = default;
    constexpr Vec(double x, double y, double z) : m_xyz(x, y, z) {}
    constexpr explicit Vec(const gp::XYZ& xyz) : m_xyz(xyz) {}
    // The way back, Dir(v.XYZ()), drops the length and throws for a zero vector.
    explicit Vec(const Dir& d) : m_xyz(d.XYZ()) {}
    // From a to b.
    Vec(const Pnt& a, const Pnt& b) : m_xyz(b.XYZ() - a.XYZ()) {}

    double X() const { return m_xyz.X(); }
    double Y() const { return m_xyz.Y(); }
    double Z() const { return m_xyz.Z(); }
    void SetCoord(double x, double y, double z) { m_xyz.SetCoord(x, y, z); }
    const gp::XYZ& XYZ() const { return m_xyz; }
    double Magnitude() const { return m_xyz.Modulus(); }
    double SquareMagnitude() const { return m_xyz.SquareModulus(); }
    double Dot(const Vec& o) const { return m_xyz.Dot(o.m_xyz); }
    // Not normalised, unlike the product of two directions: (2, 0, 0) with (0, 3, 0) gives (0, 0,
    // 6), and a zero result is returned without a throw.
    Vec Crossed(const Vec& o) const { return Vec(m_xyz.Crossed(o.m_xyz)); }
    // Unsigned, so swapping the two vectors gives the same angle.
    double Angle(const Vec& o) const { return m_xyz.Angle(o.m_xyz); }

    friend Vec operator+(const Vec& a, const Vec& b) { return Vec(a.m_xyz + b.m_xyz); }
    friend Vec operator-(const Vec& a, const Vec& b) { return Vec(a.m_xyz - b.m_xyz); }
    friend Vec operator*(const Vec& a, double s) { return Vec(a.m_xyz * s); }
    friend Vec operator*(double s, const Vec& a) { return Vec(a.m_xyz * s); }
    Vec operator-() const { return Vec(-m_xyz); }

private:
    gp::XYZ m_xyz;
};

} // namespace gp
