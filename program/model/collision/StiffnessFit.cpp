/*
 * Reduces a crash test's force over deflection to ten points and finds the world range that shows
 * both. FitCurve cuts the test at the end of loading, looks up the samples at ninths of that
 * deflection by binary search and averages the force between them. CalcGraphRange covers the
 * samples and the points, and MoveStiffnessPoint shifts one point between its neighbours. Nothing
 * is kept between calls.
 */
#include "program/model/collision/StiffnessFit.h"

#include "zeichna/document/LibraryEntryPoints.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {
constexpr double kSampleTolerance = 0.0025; // [m]

double Mean(const float* F, int from, int to)
{
    double sum = 0;
    for (int i = from; i < to; ++i) sum += F[i];
    return sum / (to - from);
}

// The mean as a float sample, infinite beyond the float range.
float MeanSample(const float* F, int from, int to)
{
    const double m = Mean(F, from, to);
    // Converting a double beyond the float range is undefined, so it becomes infinite here and
    // FitCurve's finite check rejects the fit.
    if (std::isfinite(m) && std::fabs(m) > FLT_MAX) return m > 0 ? HUGE_VALF : -HUGE_VALF;
    return static_cast<float>(m);
}
} // namespace

int FindSampleIndex(const float* v, int n, double x)
{
    // Without samples the search would call itself unchanged for ever.
    if (n <= 0) return 0;
    const int m = n / 2;
    if (v[m] == x || std::fabs(x - v[m]) < kSampleTolerance || n == 1) return m;
    // The right half starts behind m, hence the shift by m + 1. In {0, 0.1, 0.2, 0.3} a search for
    // 0.15 goes left of 0.2, then right of 0.1 into an empty half, and gives 2.
    if (x > v[m]) return m + 1 + FindSampleIndex(v + m + 1, n - m - 1, x);
    return FindSampleIndex(v, m, x);
}

int EndOfLoading(const float* w, int n)
{
    for (int k = 1; k + 1 < n; ++k)
        if (w[k] > w[k + 1]) return k;
    return n - 1;
}

bool FitCurve(const float* w, const float* F, int n, CarStiffnessCurve& curve)
{
    if (!w || !F || n < 2) return false;
    const int a = EndOfLoading(w, n);
    if (a / 9 == 0) return false;
    const double wa = w[a];
    float force[CarStiffnessCurve::kPoints];
    float deflection[CarStiffnessCurve::kPoints];
    deflection[0] = 0.0f;
    force[0] = F[0] < 0 ? 0.0f : F[0];
    for (int j = 1; j <= 8; ++j) {
        // Neighbouring windows overlap: with wa = 0.9, point 3 averages the force from 0.2 up to
        // 0.4 and sits at the sample found for 0.3. An empty window would make the mean divide by
        // zero.
        const int lo = FindSampleIndex(w, a, (j - 1) * wa / 9);
        const int mid = FindSampleIndex(w, a, j * wa / 9);
        const int hi = FindSampleIndex(w, a, (j + 1) * wa / 9);
        if (hi <= lo) return false;
        deflection[j] = w[mid];
        force[j] = MeanSample(F, lo, hi);
    }
    deflection[9] = w[a];
    // The last window counts samples, not deflection: a = 90 averages samples 80 to 89.
    force[9] = MeanSample(F, 8 * a / 9, 8 * a / 9 + a / 9);
    // Samples beyond every range would make the characteristic unusable.
    for (int i = 0; i < CarStiffnessCurve::kPoints; ++i)
        if (!std::isfinite(force[i]) || !std::isfinite(deflection[i])) return false;
    std::copy(std::begin(force), std::end(force), curve.force);
    std::copy(std::begin(deflection), std::end(deflection), curve.deflection);
    return true;
}

StiffnessGraphRange CalcGraphRange(const float* w, const float* F, int n, const CarStiffnessCurve* curve, double n2lbf,
                                   double m2in)
{
    // These minimums keep the range above zero even without samples or a curve, since the mapping
    // to pixels divides by it.
    double maxForce = 5000.0;
    double maxDeflection = 0.5;
    const auto cover = [](double& top, float value) {
        if (std::isfinite(value)) top = std::max(top, static_cast<double>(value));
    };
    for (int i = 0; i < n; ++i) {
        cover(maxForce, F[i]);
        cover(maxDeflection, w[i]);
    }
    if (curve)
        for (int i = 1; i < CarStiffnessCurve::kPoints; ++i) {
            cover(maxForce, curve->force[i]);
            cover(maxDeflection, curve->deflection[i]);
        }
    maxForce *= 1.03;
    maxDeflection *= 1.03;
    StiffnessGraphRange r;
    r.maxForce = Conv2even125(static_cast<float>(maxForce * n2lbf), 0.0f) / n2lbf;
    r.maxDeflection =
        std::min(static_cast<double>(Conv2even125(static_cast<float>(maxDeflection * m2in), 0.0f)), 2.0 * m2in) / m2in;
    return r;
}

void MoveStiffnessPoint(CarStiffnessCurve& curve, int index, double deflection, double force)
{
    if (index < 0 || index >= CarStiffnessCurve::kPoints) return;
    if (index == 0) {
        deflection = 0.0;
    } else {
        deflection = std::max(deflection, static_cast<double>(curve.deflection[index - 1]));
        if (index + 1 < CarStiffnessCurve::kPoints)
            deflection = std::min(deflection, static_cast<double>(curve.deflection[index + 1]));
    }
    curve.deflection[index] = static_cast<float>(deflection);
    curve.force[index] = static_cast<float>(std::clamp(force, -1e30, 1e30));
}

double UnloadingFoot(const CarStiffnessCurve& curve)
{
    const double d9 = curve.deflection[CarStiffnessCurve::kPoints - 1];
    // The hysteresis is a percentage: a last deflection of 0.6 with 20 gives 0.48.
    return d9 - curve.hysteresis * d9 / 100.0;
}
