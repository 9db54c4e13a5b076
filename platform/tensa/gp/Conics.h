/*
 * Pairs a placement, in the plane or in space, with one or two radii. The constructors that take a
 * single axis build the frame from it and delegate to the one taking a placement, so the radii are
 * checked in each case. There are no setters: an object built with radii keeps major >= minor >=
 * 0, while a default one has radii of 0.
 */
#pragma once
// Circles and ellipses as placements with radii; the curve classes are built
// on them. Ellipses take the major radius first; a negative radius or a major
// radius below the minor one throws std::invalid_argument.
#include "platform/tensa/gp/Ax.h"

namespace gp {

namespace detail {
inline void CheckRadii(double major, double minor)
{
    // Both tests are negated so that a NaN radius fails too. Radii 5 and 3 pass, 3 and 5 fail the
    // second test, and equal radii or a minor radius of 0 pass.
    if (!(minor >= 0) || !(major >= minor)) throw std::invalid_argument("gp: invalid conic radii");
}
} // namespace detail

class Circ2d {
public:
    Circ2d() = default;
    // With 0 as the minor radius both tests come down to radius >= 0, so a circle of radius 0 is
    // accepted.
    Circ2d(const Ax22d& pos, double radius) : m_pos(pos), m_radius(radius) { detail::CheckRadii(radius, 0); }
    Circ2d(const Ax12d& xAxis, double radius, bool sense = true) : Circ2d(Ax22d(xAxis, sense), radius) {}

    const Ax22d& Position() const { return m_pos; }
    const Pnt2d& Location() const { return m_pos.Location(); }
    double Radius() const { return m_radius; }

private:
    Ax22d m_pos;
    double m_radius = 0;
};

class Elips2d {
public:
    Elips2d() = default;
    Elips2d(const Ax22d& pos, double major, double minor) : m_pos(pos), m_major(major), m_minor(minor)
    {
        detail::CheckRadii(major, minor);
    }
    // The sense picks the side of the y direction: for a major axis along (1, 0), true gives (0,
    // 1) and false (0, -1).
    Elips2d(const Ax12d& majorAxis, double major, double minor, bool sense = true)
        : Elips2d(Ax22d(majorAxis, sense), major, minor)
    {}

    const Ax22d& Position() const { return m_pos; }
    const Pnt2d& Location() const { return m_pos.Location(); }
    double MajorRadius() const { return m_major; }
    double MinorRadius() const { return m_minor; }

private:
    Ax22d m_pos;
    double m_major = 0;
    double m_minor = 0;
};

class Circ {
public:
    Circ() = default;
    Circ(const Ax2& pos, double radius) : m_pos(pos), m_radius(radius) { detail::CheckRadii(radius, 0); }

    const Ax2& Position() const { return m_pos; }
    const Pnt& Location() const { return m_pos.Location(); }
    double Radius() const { return m_radius; }

private:
    Ax2 m_pos;
    double m_radius = 0;
};

class Elips {
public:
    Elips() = default;
    Elips(const Ax2& pos, double major, double minor) : m_pos(pos), m_major(major), m_minor(minor)
    {
        detail::CheckRadii(major, minor);
    }

    const Ax2& Position() const { return m_pos; }
    const Pnt& Location() const { return m_pos.Location(); }
    double MajorRadius() const { return m_major; }
    double MinorRadius() const { return m_minor; }

private:
    Ax2 m_pos;
    double m_major = 0;
    double m_minor = 0;
};

} // namespace gp
