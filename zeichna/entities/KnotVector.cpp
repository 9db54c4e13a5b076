/*
 * Finds the knot span holding a parameter and evaluates the B-spline basis functions there. Both
 * evaluators check the layout first, then pass FindSpan's result to the shared kernel and return
 * it, so the caller knows which control points the values belong to.
 */
#include "zeichna/entities/KnotVector.h"

#include "platform/fw/FwException.h"
#include "platform/tensa/GeomCore/BSplineBasis.h"

namespace Zeichna {

static_assert(kMaxNurbDegree <= Tensa::BSplineBasis::kMaxKernelDegree);

KnotVector::KnotVector(int n)
{
    if (n > 0) Resize(static_cast<size_t>(n));
}

KnotVector::KnotVector(const double* values, int n)
{
    if (n > 0) Append(values, static_cast<size_t>(n));
}

// Binary search over U[p] to U[c], clamped at both ends. With p = 2 and knots 0 0 0 1 2 2 2, c is
// 4: u = 0.5 gives 2, u = 2 gives 3.
int KnotVector::FindSpan(int p, const double& u) const
{
    const double* U = Data();
    const int c = GetCount() - p - 1;
    if (c <= p) return p;
    if (u >= U[c - 1]) return c - 1;
    int low = p;
    int high = c;
    while (high - low != 1) {
        const int mid = (low + high) / 2;
        if (u >= U[mid])
            low = mid;
        else
            high = mid;
    }
    return low;
}

int KnotVector::BasisFuns(int p, const double& u, double* N) const
{
    if (!IsValidNurbLayout(p, GetCount())) throw fw::InvalidArgException();
    const int i = FindSpan(p, u);
    Tensa::BSplineBasis::BasisDerivs(Data(), i, p, u, 0, N, size_t(p) + 1);
    return i;
}

int KnotVector::DersBasisFuns(int p, const double& u, int d, double* ders) const
{
    if (d < 0 || !IsValidNurbLayout(p, GetCount())) throw fw::InvalidArgException();
    const int i = FindSpan(p, u);
    Tensa::BSplineBasis::BasisDerivs(Data(), i, p, u, d, ders, size_t(p) + 1);
    return i;
}

} // namespace Zeichna
