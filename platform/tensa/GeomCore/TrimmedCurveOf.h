#pragma once
// The trimmed curve of either family; Self is the family's TrimmedCurve,
// Bounded its BoundedCurve.
#include "platform/tensa/GeomCore/CurveOf.h"
#include "platform/tensa/GeomCore/TrimRange.h"

#include <stdexcept>
#include <string>

namespace Tensa {

template <class Self, class Bounded>
class TrimmedCurveOf : public Bounded {
public:
    using Curve = typename Bounded::CurveType;
    using Pnt = typename Bounded::Pnt;
    using Vec = typename Bounded::Vec;

    // On a periodic basis the piece runs from u1 forwards to u2 (backwards
    // when sense is false), wrapping round; on others from the smaller to the
    // larger parameter, which must lie on the basis (std::invalid_argument).
    // A trimmed basis is replaced by its own basis.
    TrimmedCurveOf(const util::ref_ptr<Curve>& basis, double u1, double u2, bool sense = true)
    {
        if (!basis)
            throw std::invalid_argument(std::string(Bounded::Curves::kNamespace) +
                                        "::TrimmedCurve without basis curve");
        util::ref_ptr<Curve> b = basis;
        if (auto* trimmed = dynamic_cast<const Self*>(b.get())) b = trimmed->BasisCurve();
        const TrimRange::Range r = TrimRange::Settle(*b, u1, u2, sense);
        m_basis = r.reverse ? b->Reversed() : b;
        m_first = r.first;
        m_last = r.last;
    }

    const util::ref_ptr<Curve>& BasisCurve() const { return m_basis; }

    double FirstParameter() const override { return m_first; }
    double LastParameter() const override { return m_last; }
    GeomAbs_CurveType GetType() const override { return m_basis->GetType(); }
    void D0(double u, Pnt& p) const override { m_basis->D0(u, p); }
    void D1(double u, Pnt& p, Vec& v1) const override { m_basis->D1(u, p, v1); }
    void D2(double u, Pnt& p, Vec& v1, Vec& v2) const override { m_basis->D2(u, p, v1, v2); }
    util::ref_ptr<Curve> Reversed() const override
    {
        return new Self(m_basis->Reversed(), m_basis->ReversedParameter(m_last), m_basis->ReversedParameter(m_first));
    }
    double ReversedParameter(double u) const override { return m_basis->ReversedParameter(u); }

protected:
    util::ref_ptr<Curve> m_basis;
    double m_first = 0;
    double m_last = 0;
};

} // namespace Tensa
