/*
 * Does the arithmetic and the products that points, vectors and directions are built on. Values
 * are stored unchecked and start at 0. Lengths come from the dot product of a value with itself,
 * and the angle from the cross and dot products together. Nothing here divides by a length;
 * normalising is left to the direction types.
 */
#pragma once
// Coordinate pairs and triples of the geometry types, double precision.
#include <cmath>

namespace gp {

class XY {
public:
    constexpr XY() = default;
    constexpr XY(double x, double y) : m_x(x), m_y(y) {}

    double X() const { return m_x; }
    double Y() const { return m_y; }
    void SetX(double x) { m_x = x; }
    void SetY(double y) { m_y = y; }
    void SetCoord(double x, double y)
    {
        m_x = x;
        m_y = y;
    }

    double Dot(const XY& o) const { return m_x * o.m_x + m_y * o.m_y; }
    // The z component of the 3D cross product.
    double Crossed(const XY& o) const { return m_x * o.m_y - m_y * o.m_x; }
    double SquareModulus() const { return Dot(*this); }
    // The squares are formed before the root, so components beyond about 1e154 overflow and give
    // infinity.
    double Modulus() const { return std::sqrt(SquareModulus()); }

    friend XY operator+(const XY& a, const XY& b) { return {a.m_x + b.m_x, a.m_y + b.m_y}; }
    friend XY operator-(const XY& a, const XY& b) { return {a.m_x - b.m_x, a.m_y - b.m_y}; }
    friend XY operator*(const XY& a, double s) { return {a.m_x * s, a.m_y * s}; }
    friend XY operator*(double s, const XY& a) { return a * s; }
    XY operator-() const { return {-m_x, -m_y}; }

private:
    double m_x = 0;
    double m_y = 0;
};

class XYZ {
public:
    constexpr XYZ() = default;
    constexpr XYZ(double x, double y, double z) : m_x(x), m_y(y), m_z(z) {}

    double X() const { return m_x; }
    double Y() const { return m_y; }
    double Z() const { return m_z; }
    void SetX(double x) { m_x = x; }
    void SetY(double y) { m_y = y; }
    void SetZ(double z) { m_z = z; }
    void SetCoord(double x, double y, double z)
    {
        m_x = x;
        m_y = y;
        m_z = z;
    }
    // Component 1, 2 or 3.
    double Coord(int i) const { return i == 1 ? m_x : (i == 2 ? m_y : m_z); }

    double Dot(const XYZ& o) const { return m_x * o.m_x + m_y * o.m_y + m_z * o.m_z; }
    XYZ Crossed(const XYZ& o) const
    {
        // The components follow the cycle y z, z x, x y: (1, 2, 3) with (4, 5, 6) gives (12 - 15,
        // 12 - 6, 5 - 8) = (-3, 6, -3).
        return {m_y * o.m_z - m_z * o.m_y, m_z * o.m_x - m_x * o.m_z, m_x * o.m_y - m_y * o.m_x};
    }
    double SquareModulus() const { return Dot(*this); }
    double Modulus() const { return std::sqrt(SquareModulus()); }
    // The angle to o in [0, pi]; 0 when either has no length.
    double Angle(const XYZ& o) const
    {
        // c is the product of both lengths with the sine of the angle and d the same with the
        // cosine, so the lengths cancel in atan2 and need not be 1.
        const double c = Crossed(o).Modulus();
        const double d = Dot(o);
        // Perpendicular vectors have only d = 0 and parallel ones only c = 0, so both go on to
        // atan2.
        if (c == 0 && d == 0) return 0;
        // c is not negative, which keeps the result out of the lower half turn: (1, 0, 0) and (0,
        // 2, 0) give atan2(2, 0) = pi/2, opposite vectors pi. Near 0 and pi this is more accurate
        // than the arc cosine.
        return std::atan2(c, d);
    }

    friend XYZ operator+(const XYZ& a, const XYZ& b) { return {a.m_x + b.m_x, a.m_y + b.m_y, a.m_z + b.m_z}; }
    friend XYZ operator-(const XYZ& a, const XYZ& b) { return {a.m_x - b.m_x, a.m_y - b.m_y, a.m_z - b.m_z}; }
    friend XYZ operator*(const XYZ& a, double s) { return {a.m_x * s, a.m_y * s, a.m_z * s}; }
    friend XYZ operator*(double s, const XYZ& a) { return a * s; }
    XYZ operator-() const { return {-m_x, -m_y, -m_z}; }

private:
    double m_x = 0;
    double m_y = 0;
    double m_z = 0;
};

} // namespace gp
