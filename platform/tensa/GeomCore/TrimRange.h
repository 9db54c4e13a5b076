#pragma once
// How a trimmed curve settles its range on the basis curve, shared by the
// plane and space curves.
#include <cmath>
#include <stdexcept>

namespace Tensa::TrimRange {

struct Range {
    double first;
    double last;
    bool reverse; // run on the reversed basis (parameters already converted)
};

// Periodic basis: the range starts at u1 brought into [first, first + period)
// and runs forwards (or, without the sense, backwards to u2 on the reversed
// basis) for less than one period, a whole period when u1 and u2 meet.
// Other bases: the smaller parameter first, the sense turned when u1 > u2;
// both inside the basis's domain, else std::invalid_argument.
template <class C>
Range Settle(const C& basis, double u1, double u2, bool sense)
{
    if (!std::isfinite(u1) || !std::isfinite(u2)) throw std::invalid_argument("trimmed curve: parameter not finite");
    if (basis.IsPeriodic()) {
        if (!sense) {
            u1 = basis.ReversedParameter(u1);
            u2 = basis.ReversedParameter(u2);
        }
        const double period = basis.Period();
        const double first = basis.FirstParameter();
        double a = first + std::fmod(u1 - first, period);
        if (a < first) a += period;
        if (a >= first + period) a -= period;
        double d = std::fmod(u2 - u1, period);
        if (d < 0) d += period;
        if (d <= 1e-12 * period) d = (std::fabs(u2 - u1) <= 1e-12 * period) ? period : d + period;
        return {a, a + d, !sense};
    }
    if (u1 == u2) throw std::invalid_argument("trimmed curve: empty range");
    bool same = sense;
    if (u1 > u2) {
        std::swap(u1, u2);
        same = !sense;
    }
    const double tol = 1e-9 * (1 + std::fabs(u1) + std::fabs(u2));
    if (u1 < basis.FirstParameter() - tol || u2 > basis.LastParameter() + tol)
        throw std::invalid_argument("trimmed curve: range outside the basis curve");
    if (!same) return {basis.ReversedParameter(u2), basis.ReversedParameter(u1), true};
    return {u1, u2, false};
}

} // namespace Tensa::TrimRange
