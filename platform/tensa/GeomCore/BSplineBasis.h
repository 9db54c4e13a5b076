#pragma once
// The B-spline arithmetic under the curve and surface classes: knot checks,
// the flat knot sequence, the span search, basis functions with their
// derivatives and evaluation of a curve (or of one surface direction).
#include <cstddef>
#include <string>
#include <vector>

namespace Tensa::BSplineBasis {

constexpr int kMaxDegree = 25;
constexpr int kMaxDerivative = 3;

// Why distinct knots, multiplicities, degree and pole count cannot make a
// non-periodic B-spline, or an empty string when they can: degree 1 to
// kMaxDegree, at least two finite strictly increasing knots, multiplicities of
// at least 1 (interior at most the degree, ends at most degree + 1) that sum
// to poles + degree + 1.
std::string KnotError(const std::vector<double>& knots, const std::vector<int>& mults, int degree, int nbPoles);

// Each distinct knot repeated by its multiplicity.
std::vector<double> FlatKnots(const std::vector<double>& knots, const std::vector<int>& mults);

// The span i (0-based, degree <= i < nbPoles) with flat[i] <= u < flat[i + 1],
// the last non-empty span at the end of the domain and the nearest one
// outside it.
int FindSpan(const std::vector<double>& flat, int degree, int nbPoles, double u);

// ders[k][j]: the k-th derivative of basis function span - degree + j at u,
// for k = 0 .. nDer (at most kMaxDerivative) and j = 0 .. degree.
using BasisTable = double[kMaxDerivative + 1][kMaxDegree + 1];
void BasisDerivs(const std::vector<double>& flat, int span, int degree, double u, int nDer, BasisTable& ders);

// The highest degree the kernel below evaluates; the drawing library's
// splines go beyond the curves' kMaxDegree.
constexpr int kMaxKernelDegree = 32;

// The kernel under every basis evaluation: flat knots from flat[0], degree 0
// to kMaxKernelDegree, any nDer >= 0. ders[k * stride + j] is the k-th
// derivative of basis function span - degree + j, k = 0 .. nDer; rows above
// the degree are zero.
void BasisDerivs(const double* flat, int span, int degree, double u, int nDer, double* ders, size_t stride);

// out[k] = k-th derivative of the curve of the poles at u, k = 0 .. nDer.
// V is a coordinate type with +, - and scaling by a double.
template <class V>
void CurveDerivs(const std::vector<V>& poles, const std::vector<double>& flat, int degree, double u, int nDer, V* out)
{
    const int n = static_cast<int>(poles.size());
    const int span = FindSpan(flat, degree, n, u);
    BasisTable ders;
    BasisDerivs(flat, span, degree, u, nDer, ders);
    for (int k = 0; k <= nDer; ++k) {
        V sum{};
        for (int j = 0; j <= degree; ++j) sum = sum + poles[span - degree + j] * ders[k][j];
        out[k] = sum;
    }
}

} // namespace Tensa::BSplineBasis
