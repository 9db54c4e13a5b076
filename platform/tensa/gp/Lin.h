#pragma once
// An infinite line: a point and a unit direction. The point at parameter w
// is Location + w·Direction.
#include "platform/tensa/gp/Ax.h"

namespace gp {

class Lin {
public:
    Lin() : m_pos(OZ()) {}
    explicit Lin(const Ax1& a) : m_pos(a) {}
    Lin(const Pnt& p, const Dir& d) : m_pos(p, d) {}

    const Pnt& Location() const { return m_pos.Location(); }
    const Dir& Direction() const { return m_pos.Direction(); }
    const Ax1& Position() const { return m_pos; }
    void SetLocation(const Pnt& p) { m_pos.SetLocation(p); }
    void SetDirection(const Dir& d) { m_pos.SetDirection(d); }
    void SetPosition(const Ax1& a) { m_pos = a; }

    Pnt Value(double w) const { return Pnt(Location().XYZ() + Direction().XYZ() * w); }
    // The parameter of the foot of p on the line.
    double Parameter(const Pnt& p) const { return (p.XYZ() - Location().XYZ()).Dot(Direction().XYZ()); }

private:
    Ax1 m_pos;
};

} // namespace gp
