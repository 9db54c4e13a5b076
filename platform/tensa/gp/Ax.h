#pragma once
// Axes and placements: a point with one direction (Ax1, Ax12d) or with a
// right- or left-handed frame (Ax2 in space, Ax22d in the plane), and the
// standard ones of the coordinate system.
#include "platform/tensa/gp/Dir.h"
#include "platform/tensa/gp/Pnt.h"

namespace gp {

class Ax1 {
public:
    Ax1() = default;
    Ax1(const Pnt& p, const Dir& d) : m_loc(p), m_dir(d) {}

    const Pnt& Location() const { return m_loc; }
    const Dir& Direction() const { return m_dir; }
    void SetLocation(const Pnt& p) { m_loc = p; }
    void SetDirection(const Dir& d) { m_dir = d; }

private:
    Pnt m_loc;
    Dir m_dir;
};

// A point with a main direction and an x direction; the x direction given is
// made perpendicular to the main one, and y = main × x.
class Ax2 {
public:
    Ax2() : m_x(1, 0, 0), m_y(0, 1, 0) {}
    // Throws std::domain_error when vx is parallel to n.
    Ax2(const Pnt& p, const Dir& n, const Dir& vx) : m_loc(p), m_dir(n)
    {
        const XYZ& nz = n.XYZ();
        const XYZ x = vx.XYZ() - nz * nz.Dot(vx.XYZ());
        if (!(x.Modulus() > 1e-12)) throw std::domain_error("gp::Ax2 with an x direction along its main direction");
        m_x = Dir(x);
        m_y = Dir(nz.Crossed(m_x.XYZ()));
    }

    const Pnt& Location() const { return m_loc; }
    const Dir& Direction() const { return m_dir; }
    const Dir& XDirection() const { return m_x; }
    const Dir& YDirection() const { return m_y; }
    Ax1 Axis() const { return {m_loc, m_dir}; }
    void SetLocation(const Pnt& p) { m_loc = p; }

private:
    Pnt m_loc;
    Dir m_dir;
    Dir m_x;
    Dir m_y;
};

class Ax12d {
public:
    Ax12d() = default;
    Ax12d(const Pnt2d& p, const Dir2d& d) : m_loc(p), m_dir(d) {}

    const Pnt2d& Location() const { return m_loc; }
    const Dir2d& Direction() const { return m_dir; }
    void SetLocation(const Pnt2d& p) { m_loc = p; }
    void SetDirection(const Dir2d& d) { m_dir = d; }

private:
    Pnt2d m_loc;
    Dir2d m_dir;
};

// A point with an x direction and a y direction perpendicular to it: turned
// by +90 degrees when the sense is true (counter-clockwise), by -90 otherwise.
class Ax22d {
public:
    Ax22d() : m_y(0, 1) {}
    Ax22d(const Pnt2d& p, const Dir2d& vx, bool sense = true) : m_loc(p), m_x(vx), m_y(vx.Perp() * (sense ? 1.0 : -1.0))
    {}
    Ax22d(const Ax12d& a, bool sense = true) : Ax22d(a.Location(), a.Direction(), sense) {}
    // The y direction is perpendicular to vx on the side of vy.
    Ax22d(const Pnt2d& p, const Dir2d& vx, const Dir2d& vy) : Ax22d(p, vx, vx.XY().Crossed(vy.XY()) >= 0) {}

    const Pnt2d& Location() const { return m_loc; }
    const Dir2d& XDirection() const { return m_x; }
    const Dir2d& YDirection() const { return m_y; }
    Ax12d XAxis() const { return {m_loc, m_x}; }
    bool IsDirect() const { return m_x.XY().Crossed(m_y.XY()) > 0; }
    void SetLocation(const Pnt2d& p) { m_loc = p; }

private:
    Pnt2d m_loc;
    Dir2d m_x;
    Dir2d m_y;
};

inline Pnt Origin()
{
    return {0, 0, 0};
}
inline Dir DX()
{
    return {1, 0, 0};
}
inline Dir DY()
{
    return {0, 1, 0};
}
inline Dir DZ()
{
    return {0, 0, 1};
}
inline Ax1 OX()
{
    return {Origin(), DX()};
}
inline Ax1 OY()
{
    return {Origin(), DY()};
}
inline Ax1 OZ()
{
    return {Origin(), DZ()};
}
inline Pnt2d Origin2d()
{
    return {0, 0};
}
inline Dir2d DX2d()
{
    return {1, 0};
}
inline Dir2d DY2d()
{
    return {0, 1};
}

} // namespace gp
