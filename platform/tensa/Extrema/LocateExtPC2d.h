#pragma once
// The nearest point of a plane curve to a point, searched within a range of
// parameters around a start parameter.
#include "platform/tensa/Extrema/POnCurv2d.h"
#include "platform/tensa/Geom2d/Curve.h"

namespace Extrema {

class LocateExtPC2d {
public:
    LocateExtPC2d() = default;
    // The curve must outlive the search. The range is cut to the curve's own;
    // tolF is the precision asked of the parameter.
    LocateExtPC2d(const gp::Pnt2d& p, const Geom2d::Curve& c, double u0, double uMin, double uSup, double tolF);

    void Initialize(const Geom2d::Curve& c, double uMin, double uSup, double tolF);
    void Perform(const gp::Pnt2d& p, double u0);

    bool IsDone() const { return m_done; }
    // Whether the point found is a minimum of the distance; always so when done.
    bool IsMin() const { return m_done; }
    double SquareDistance() const { return m_sqDist; }
    const POnCurv2d& Point() const { return m_point; }

private:
    const Geom2d::Curve* m_curve = nullptr;
    double m_uMin = 0;
    double m_uSup = 0;
    double m_tol = 0;
    bool m_done = false;
    double m_sqDist = 0;
    POnCurv2d m_point;
};

} // namespace Extrema
