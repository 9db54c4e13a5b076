#pragma once
// The knot vector of one B-spline direction with the span search and the
// basis functions (values and derivatives) evaluated on it.
#include "platform/util/PodVector.h"

#include <cstddef>

namespace Zeichna {

// The highest degree any curve, surface or renderer call accepts. Degrees size
// scratch arrays on the stack, and DXF splines arrive as raw arrays, so every
// entry that sizes by the degree checks against it.
constexpr int kMaxNurbDegree = 32;

// True when degree p can be evaluated over `knots` knots: 0 <= p <= the cap and
// at least p + 1 control points (2p + 2 knots).
inline bool IsValidNurbLayout(int p, long long knots)
{
    return p >= 0 && p <= kMaxNurbDegree && knots >= 2LL * p + 2;
}

class KnotVector : public util::PodVector<double> {
public:
    KnotVector() = default;
    // n knots whose values the owner sets afterwards.
    explicit KnotVector(int n);
    KnotVector(const double* values, int n);
    KnotVector(const KnotVector&) = default;
    KnotVector(KnotVector&&) noexcept = default;
    KnotVector& operator=(const KnotVector&) = default;
    KnotVector& operator=(KnotVector&&) noexcept = default;

    int GetCount() const { return static_cast<int>(Size()); }

    // The span of u: the largest i with p <= i <= c - 1 and U[i] <= u (c the
    // control point count); a parameter below the domain, or NaN, gives p.
    // Fewer than p + 2 knots give p.
    int FindSpan(int p, const double& u) const;
    // N[0..p] = the non-zero basis functions at u; returns the span.
    // Throws fw::InvalidArgException when the degree does not fit the knots.
    int BasisFuns(int p, const double& u, double* N) const;
    // ders[k * (p + 1) + j] = k-th derivative of N(i - p + j) at u for
    // k = 0..d; rows above the degree are zero. Throws fw::InvalidArgException
    // for a negative d or a degree that does not fit the knots.
    int DersBasisFuns(int p, const double& u, int d, double* ders) const;
};

} // namespace Zeichna
