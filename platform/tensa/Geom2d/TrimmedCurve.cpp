/*
 * Builds a piece of a curve by settling the wanted range on the basis and reversing the basis when
 * the settled range asks for it.
 */
#include "platform/tensa/Geom2d/TrimmedCurve.h"

#include "platform/tensa/geom/TrimRange.h"

#include <stdexcept>

namespace Geom2d {

TrimmedCurve::TrimmedCurve(const util::ref_ptr<Curve>& basis, double u1, double u2, bool sense)
{
    if (!basis) throw std::invalid_argument("Geom2d::TrimmedCurve without basis curve");
    util::ref_ptr<Curve> b = basis;
    // A trimmed basis gives way to its own basis, so trims do not nest.
    if (auto* trimmed = dynamic_cast<const TrimmedCurve*>(b.get())) b = trimmed->BasisCurve();
    const Tensa::TrimRange::Range r = Tensa::TrimRange::Settle(*b, u1, u2, sense);
    m_basis = r.reverse ? b->Reversed() : b;
    m_first = r.first;
    m_last = r.last;
}

util::ref_ptr<Curve> TrimmedCurve::Reversed() const
{
    // Reversal swaps the ends: on a line, 2 to 5 becomes -5 to -2.
    return new TrimmedCurve(m_basis->Reversed(), m_basis->ReversedParameter(m_last), m_basis->ReversedParameter(m_first));
}

} // namespace Geom2d
