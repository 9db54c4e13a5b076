/*
 * Keeps coordinates at length 1 by dividing them by their length whenever they are set, so that
 * the dot product of two directions is the cosine of their angle. Reversed negates the stored
 * coordinates directly, as a change of sign keeps the length.
 */
#pragma once
// Unit directions. Building one from a zero vector throws std::domain_error.
#include "platform/tensa/gp/XYZ.h"

#include <stdexcept>

namespace gp {

class Dir2d {
public:
    Dir2d() = default; // (1, 0)
    Dir2d(double x, double y) { SetCoord(x, y); }
    explicit Dir2d(const gp::XY& xy) { SetCoord(xy.X(), xy.Y()); }

    void SetCoord(double x, double y)
    {
        // std::hypot does not overflow in the squares: (3e200, 4e200) still has length 5e200 and
        // is stored as (0.6, 0.8).
        const double len = std::hypot(x, y);
        if (!(len > 0)) throw std::domain_error("gp::Dir2d of a zero vector");
        m_xy.SetCoord(x / len, y / len);
    }
    double X() const { return m_xy.X(); }
    double Y() const { return m_xy.Y(); }
    const gp::XY& XY() const { return m_xy; }
    // Turned by +90 degrees, (1, 0) to (0, 1); the length stays 1, so nothing is normalised.
    gp::XY Perp() const { return {-m_xy.Y(), m_xy.X()}; }
    Dir2d Reversed() const
    {
        Dir2d d;
        d.m_xy = -m_xy;
        return d;
    }

private:
    gp::XY m_xy{1, 0};
};

class Dir {
public:
    Dir() = default; // (0, 0, 1)
    Dir(double x, double y, double z) { Set(x, y, z); }
    explicit Dir(const gp::XYZ& xyz) { Set(xyz.X(), xyz.Y(), xyz.Z()); }

    // Normalises unless told that the components are already of unit length.
    void Set(double x, double y, double z, bool normalize = true)
    {
        // The length is not checked on this path; the caller answers for it, and Dot as a cosine
        // depends on it.
        if (!normalize) {
            m_xyz.SetCoord(x, y, z);
            return;
        }
        const double len = std::sqrt(x * x + y * y + z * z);
        if (!(len > 0)) throw std::domain_error("gp::Dir of a zero vector");
        m_xyz.SetCoord(x / len, y / len, z / len);
    }
    void SetCoord(double x, double y, double z) { Set(x, y, z); }
    double X() const { return m_xyz.X(); }
    double Y() const { return m_xyz.Y(); }
    double Z() const { return m_xyz.Z(); }
    const gp::XYZ& XYZ() const { return m_xyz; }
    double Dot(const Dir& o) const { return m_xyz.Dot(o.m_xyz); }
    double Angle(const Dir& o) const { return m_xyz.Angle(o.m_xyz); }
    // The product of two unit vectors is as long as the sine of their angle, so it is normalised
    // again; a zero product throws std::domain_error.
    Dir Crossed(const Dir& o) const { return Dir(m_xyz.Crossed(o.m_xyz)); }
    Dir Reversed() const
    {
        Dir d;
        d.m_xyz = -m_xyz;
        return d;
    }

private:
    gp::XYZ m_xyz{0, 0, 1};
};

} // namespace gp
