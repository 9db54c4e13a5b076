#include "platform/tensa/Geom/TrimmedCurve.h"

#include "platform/tensa/Geom2d/TrimmedCurve.h"
#include "platform/tensa/geom/TrimRange.h"

#include <stdexcept>

namespace Geom {

TrimmedCurve::TrimmedCurve(const util::ref_ptr<Curve>& basis, double u1, double u2, bool sense)
{
    if (!basis) throw std::invalid_argument("Geom::TrimmedCurve without basis curve");
    util::ref_ptr<Curve> b = basis;
    if (auto* trimmed = dynamic_cast<const TrimmedCurve*>(b.get())) b = trimmed->BasisCurve();
    const Tensa::TrimRange::Range r = Tensa::TrimRange::Settle(*b, u1, u2, sense);
    m_basis = r.reverse ? b->Reversed() : b;
    m_first = r.first;
    m_last = r.last;
}

util::ref_ptr<Curve> TrimmedCurve::Reversed() const
{
    return new TrimmedCurve(m_basis->Reversed(), m_basis->ReversedParameter(m_last), m_basis->ReversedParameter(m_first));
}

util::ref_ptr<Curve> TrimmedCurve::AffineImage(const Tensa::AffineTransformation3d& t, double& scale,
                                               double& shift) const
{
    util::ref_ptr<Curve> image = m_basis->AffineImage(t, scale, shift);
    if (!image) return nullptr;
    return new TrimmedCurve(image, scale * m_first + shift, scale * m_last + shift);
}

util::ref_ptr<Geom2d::Curve> TrimmedCurve::PlanImage(double& scale, double& shift) const
{
    util::ref_ptr<Geom2d::Curve> image = m_basis->PlanImage(scale, shift);
    if (!image) return nullptr;
    return new Geom2d::TrimmedCurve(image, scale * m_first + shift, scale * m_last + shift);
}

} // namespace Geom
