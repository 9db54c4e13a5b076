#pragma once
// A point of a plane curve with its parameter.
#include "platform/tensa/gp/Pnt.h"

namespace Extrema {

class POnCurv2d {
public:
    POnCurv2d() = default;
    POnCurv2d(double u, const gp::Pnt2d& p) : m_u(u), m_p(p) {}
    double Parameter() const { return m_u; }
    const gp::Pnt2d& Value() const { return m_p; }

private:
    double m_u = 0;
    gp::Pnt2d m_p;
};

} // namespace Extrema
