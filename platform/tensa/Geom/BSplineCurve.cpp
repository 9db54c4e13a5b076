/*
 * Maps a space B-spline by mapping its poles alone. The basis functions sum to one, so an affine
 * map or dropping z acts on each pole separately; knots, degree and parameters stay, hence scale 1
 * and shift 0.
 */
#include "platform/tensa/Geom/BSplineCurve.h"

#include "platform/tensa/Geom2d/BSplineCurve.h"

namespace Geom {

util::ref_ptr<Curve> BSplineCurve::AffineImage(const Tensa::AffineTransformation3d& t, double& scale,
                                               double& shift) const
{
    scale = 1;
    shift = 0;
    Tensa::BSplineCurveData<gp::XYZ> data = m_data;
    for (gp::XYZ& p : data.poles) p = ToXYZ(t.Transform(ToVector(p)));
    return new BSplineCurve(std::move(data));
}

util::ref_ptr<Geom2d::Curve> BSplineCurve::PlanImage(double& scale, double& shift) const
{
    scale = 1;
    shift = 0;
    math::Array1<gp::Pnt2d> poles(1, NbPoles());
    // The stored poles count from 0, the array from 1.
    for (int i = 1; i <= NbPoles(); ++i)
        poles(i) = gp::Pnt2d(m_data.poles[size_t(i - 1)].X(), m_data.poles[size_t(i - 1)].Y());
    math::Array1<double> knots(1, NbKnots());
    math::Array1<int> mults(1, NbKnots());
    Knots(knots);
    Multiplicities(mults);
    return new Geom2d::BSplineCurve(poles, knots, mults, Degree());
}

} // namespace Geom
