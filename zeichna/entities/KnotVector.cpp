#include "zeichna/entities/KnotVector.h"

#include "platform/fw/FwException.h"

#include <algorithm>
#include <cstring>

namespace Zeichna {

KnotVector::KnotVector(int n)
{
    if (n > 0) Resize(static_cast<size_t>(n));
}

KnotVector::KnotVector(const double* values, int n)
{
    if (n > 0) Append(values, static_cast<size_t>(n));
}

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
    const double* U = Data();
    const int i = FindSpan(p, u);
    double left[kMaxNurbDegree + 1];
    double right[kMaxNurbDegree + 1];
    N[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = u - U[i + 1 - j];
        right[j] = U[i + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double temp = N[r] / (right[r + 1] + left[j - r]);
            N[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        N[j] = saved;
    }
    return i;
}

int KnotVector::DersBasisFuns(int p, const double& u, int d, double* ders) const
{
    if (d < 0 || !IsValidNurbLayout(p, GetCount())) throw fw::InvalidArgException();
    const double* U = Data();
    const int i = FindSpan(p, u);
    const int n = std::min(d, p);
    const int w = p + 1;

    double ndu[kMaxNurbDegree + 1][kMaxNurbDegree + 1];
    double a[2][kMaxNurbDegree + 1];
    double left[kMaxNurbDegree + 1];
    double right[kMaxNurbDegree + 1];

    ndu[0][0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = u - U[i + 1 - j];
        right[j] = U[i + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            ndu[j][r] = right[r + 1] + left[j - r];
            const double temp = ndu[r][j - 1] / ndu[j][r];
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
    for (int j = 0; j <= p; ++j) ders[j] = ndu[j][p];

    for (int r = 0; r <= p; ++r) {
        int s1 = 0;
        int s2 = 1;
        a[0][0] = 1.0;
        for (int k = 1; k <= n; ++k) {
            double dk = 0.0;
            const int rk = r - k;
            const int pk = p - k;
            if (r >= k) {
                a[s2][0] = a[s1][0] / ndu[pk + 1][rk];
                dk = a[s2][0] * ndu[rk][pk];
            }
            const int j1 = rk >= -1 ? 1 : -rk;
            const int j2 = (r - 1 <= pk) ? k - 1 : p - r;
            for (int j = j1; j <= j2; ++j) {
                a[s2][j] = (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j];
                dk += a[s2][j] * ndu[rk + j][pk];
            }
            if (r <= pk) {
                a[s2][k] = -a[s1][k - 1] / ndu[pk + 1][r];
                dk += a[s2][k] * ndu[r][pk];
            }
            ders[k * w + r] = dk;
            std::swap(s1, s2);
        }
    }
    double factor = p;
    for (int k = 1; k <= n; ++k) {
        for (int j = 0; j <= p; ++j) ders[k * w + j] *= factor;
        factor *= p - k;
    }
    for (int k = n + 1; k <= d; ++k) std::fill(ders + k * w, ders + (k + 1) * w, 0.0);
    return i;
}

} // namespace Zeichna
