#pragma once
// A piece of a basis curve between two of its parameters; the parameters
// are the basis's own.
#include "platform/tensa/Geom2d/Curve.h"

namespace Geom2d {

class TrimmedCurve : public BoundedCurve {
public:
    // On a periodic basis the piece runs from u1 forwards to u2 (backwards
    // when sense is false), wrapping round; on others from the smaller to the
    // larger parameter, which must lie on the basis (std::invalid_argument).
    // A trimmed basis is replaced by its own basis.
    TrimmedCurve(const util::ref_ptr<Curve>& basis, double u1, double u2, bool sense = true);

    const util::ref_ptr<Curve>& BasisCurve() const { return m_basis; }

    double FirstParameter() const override { return m_first; }
    double LastParameter() const override { return m_last; }
    GeomAbs_CurveType GetType() const override { return m_basis->GetType(); }
    void D0(double u, gp::Pnt2d& p) const override { m_basis->D0(u, p); }
    void D1(double u, gp::Pnt2d& p, gp::Vec2d& v1) const override { m_basis->D1(u, p, v1); }
    void D2(double u, gp::Pnt2d& p, gp::Vec2d& v1, gp::Vec2d& v2) const override { m_basis->D2(u, p, v1, v2); }
    util::ref_ptr<Curve> Reversed() const override;
    double ReversedParameter(double u) const override { return m_basis->ReversedParameter(u); }

private:
    util::ref_ptr<Curve> m_basis;
    double m_first = 0;
    double m_last = 0;
};

} // namespace Geom2d
