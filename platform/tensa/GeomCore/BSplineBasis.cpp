/*
 * Checks B-spline knots, expands them and evaluates the basis functions with their derivatives.
 * Knots should pass KnotError first, because FindSpan and the kernel index the flat sequence and
 * divide by knot differences without checks of their own. FindSpan picks a span of positive length
 * for u, and BasisDerivs works out the degree + 1 functions that can be non-zero there.
 */
#include "platform/tensa/GeomCore/BSplineBasis.h"

#include <algorithm>
#include <cmath>

namespace Tensa::BSplineBasis {

std::string KnotError(const std::vector<double>& knots, const std::vector<int>& mults, int degree, int nbPoles)
{
    if (degree < 1 || degree > kMaxDegree) return "degree out of range";
    if (knots.size() < 2) return "fewer than two knots";
    if (knots.size() != mults.size()) return "knot and multiplicity counts differ";
    if (nbPoles < 2) return "fewer than two poles";
    long long sum = 0;
    const size_t last = knots.size() - 1;
    for (size_t i = 0; i <= last; ++i) {
        if (!std::isfinite(knots[i])) return "knot not finite";
        if (i > 0 && !(knots[i] > knots[i - 1])) return "knots not strictly increasing";
        // An end knot may repeat once more than an inner one, which lets the curve start and end
        // on its outer poles.
        const int limit = (i == 0 || i == last) ? degree + 1 : degree;
        if (mults[i] < 1 || mults[i] > limit) return "multiplicity out of range";
        sum += mults[i];
    }
    // A cubic with 5 poles needs 9 flat knots, for instance multiplicities 4, 1 and 4.
    if (sum != static_cast<long long>(nbPoles) + degree + 1) return "knot count is not poles + degree + 1";
    // The domain [flat[degree], flat[nbPoles]] must not be empty.
    const std::vector<double> flat = FlatKnots(knots, mults);
    if (!(flat[size_t(degree)] < flat[size_t(nbPoles)])) return "empty parameter domain";
    return {};
}

std::vector<double> FlatKnots(const std::vector<double>& knots, const std::vector<int>& mults)
{
    std::vector<double> flat;
    for (size_t i = 0; i < knots.size() && i < mults.size(); ++i)
        flat.insert(flat.end(), size_t(std::max(mults[i], 0)), knots[i]);
    return flat;
}

int FindSpan(const std::vector<double>& flat, int degree, int nbPoles, double u)
{
    const double start = flat[size_t(degree)];
    const double end = flat[size_t(nbPoles)];
    // The negation also catches NaN, which would never leave the search below. Stepping back skips
    // empty spans made by repeated end knots.
    if (!(u < end)) {
        int i = nbPoles - 1;
        while (i > degree && !(flat[size_t(i)] < end)) --i;
        return i;
    }
    if (!(u > start)) {
        int i = degree;
        while (i < nbPoles - 1 && !(flat[size_t(i) + 1] > start)) ++i;
        return i;
    }
    // Here start < u < end, and flat[low] <= u < flat[high] holds throughout. For degree 2, knots
    // 0 0 0 1 2 2 2 and u = 1.5, mid starts at 3 and is the answer.
    int low = degree;
    int high = nbPoles;
    int mid = (low + high) / 2;
    while (u < flat[size_t(mid)] || u >= flat[size_t(mid) + 1]) {
        if (u < flat[size_t(mid)])
            high = mid;
        else
            low = mid;
        mid = (low + high) / 2;
    }
    return mid;
}

void BasisDerivs(const std::vector<double>& flat, int span, int degree, double u, int nDer, BasisTable& ders)
{
    // The table has kMaxDerivative + 1 rows, so higher orders are cut off and not written.
    BasisDerivs(flat.data(), span, degree, u, std::min(nDer, kMaxDerivative), &ders[0][0], kMaxDegree + 1);
}

void BasisDerivs(const double* flat, int span, int degree, double u, int nDer, double* ders, size_t stride)
{
    const int p = degree;
    const int n = std::min(nDer, p);
    auto row = [ders, stride](int k) { return ders + size_t(k) * stride; };
    // ndu holds the basis functions (upper triangle and diagonal) and the
    // knot differences (lower triangle) of the triangular scheme.
    double ndu[kMaxKernelDegree + 1][kMaxKernelDegree + 1];
    double left[kMaxKernelDegree + 1];
    double right[kMaxKernelDegree + 1];
    ndu[0][0] = 1.0;
    // Each pass raises the degree by one, with saved carrying a share to the next function. For
    // degree 1 on a span from 0 to 1, u = 0.25 gives 0.75 and 0.25.
    for (int j = 1; j <= p; ++j) {
        left[j] = u - flat[span + 1 - j];
        right[j] = flat[span + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            ndu[j][r] = right[r + 1] + left[j - r];
            const double temp = ndu[r][j - 1] / ndu[j][r];
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
    for (int j = 0; j <= p; ++j) row(0)[j] = ndu[j][p];

    double a[2][kMaxKernelDegree + 1];
    for (int r = 0; r <= p; ++r) {
        // Each order needs just the coefficients of the order before, so two rows swap roles.
        int s1 = 0;
        int s2 = 1;
        a[0][0] = 1.0;
        for (int k = 1; k <= n; ++k) {
            double d = 0.0;
            const int rk = r - k;
            const int pk = p - k;
            if (r >= k) {
                a[s2][0] = a[s1][0] / ndu[pk + 1][rk];
                d = a[s2][0] * ndu[rk][pk];
            }
            // These bounds skip terms whose lower-degree function is not among those in ndu.
            const int j1 = rk >= -1 ? 1 : -rk;
            const int j2 = (r - 1 <= pk) ? k - 1 : p - r;
            for (int j = j1; j <= j2; ++j) {
                a[s2][j] = (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j];
                d += a[s2][j] * ndu[rk + j][pk];
            }
            if (r <= pk) {
                a[s2][k] = -a[s1][k - 1] / ndu[pk + 1][r];
                d += a[s2][k] * ndu[r][pk];
            }
            row(k)[r] = d;
            std::swap(s1, s2);
        }
    }
    // The factors are p! / (p - k)!, which for a cubic are 3, 6 and 6.
    double factor = p;
    for (int k = 1; k <= n; ++k) {
        for (int j = 0; j <= p; ++j) row(k)[j] *= factor;
        factor *= (p - k);
    }
    for (int k = n + 1; k <= nDer; ++k) std::fill(row(k), row(k) + p + 1, 0.0);
}

} // namespace Tensa::BSplineBasis
