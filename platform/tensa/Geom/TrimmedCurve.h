#pragma once
// A piece of a basis curve of space between two of its parameters; see
// Geom2d::TrimmedCurve.
#include "platform/tensa/Geom/Curve.h"

namespace Geom {

class TrimmedCurve : public BoundedCurve {
public:
    TrimmedCurve(const util::ref_ptr<Curve>& basis, double u1, double u2, bool sense = true);

    const util::ref_ptr<Curve>& BasisCurve() const { return m_basis; }

    double FirstParameter() const override { return m_first; }
    double LastParameter() const override { return m_last; }
    GeomAbs_CurveType GetType() const override { return m_basis->GetType(); }
    void D0(double u, gp::Pnt& p) const override { m_basis->D0(u, p); }
    void D1(double u, gp::Pnt& p, gp::Vec& v1) const override { m_basis->D1(u, p, v1); }
    void D2(double u, gp::Pnt& p, gp::Vec& v1, gp::Vec& v2) const override { m_basis->D2(u, p, v1, v2); }
    util::ref_ptr<Curve> Reversed() const override;
    double ReversedParameter(double u) const override { return m_basis->ReversedParameter(u); }
    util::ref_ptr<Curve> AffineImage(const Tensa::AffineTransformation3d& t, double& scale, double& shift) const override;
    util::ref_ptr<Geom2d::Curve> PlanImage(double& scale, double& shift) const override;

private:
    util::ref_ptr<Curve> m_basis;
    double m_first = 0;
    double m_last = 0;
};

} // namespace Geom
