// The plane curve-curve intersection of two cubic B-splines of 50 poles that
// cross each other several times, beside a plain loop that only evaluates
// both curves at the same number of samples.
#include "platform/tensa/Geom2d/BSplineCurve.h"
#include "platform/tensa/Geom2dInt/Intersection.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kPoles = 50;

// A wave along x: poles at x = i, y = amplitude · sin(phase + i / 3).
Geom2d::BSplineCurve Wave(double amplitude, double phase)
{
    math::Array1<gp::Pnt2d> poles(1, kPoles);
    for (int i = 1; i <= kPoles; ++i) poles(i) = gp::Pnt2d(i, amplitude * std::sin(phase + i / 3.0));
    const int spans = kPoles - 3;
    math::Array1<double> knots(1, spans + 1);
    math::Array1<int> mults(1, spans + 1);
    for (int i = 1; i <= spans + 1; ++i) {
        knots(i) = i - 1;
        mults(i) = 1;
    }
    mults(1) = mults(spans + 1) = 4;
    return Geom2d::BSplineCurve(poles, knots, mults, 3);
}

void BM_IntersectBSplines(benchmark::State& state)
{
    const Geom2d::BSplineCurve a = Wave(3, 0);
    const Geom2d::BSplineCurve b = Wave(2, 1.5);
    int points = 0;
    for (auto _ : state) {
        const Geom2dInt::Intersection meet(a, b, 1e-7, 1e-5);
        points = meet.NbPoints();
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = points;
}
BENCHMARK(BM_IntersectBSplines)->Unit(benchmark::kMicrosecond);

void BM_EvaluateBSplinesPlainLoop(benchmark::State& state)
{
    const Geom2d::BSplineCurve a = Wave(3, 0);
    const Geom2d::BSplineCurve b = Wave(2, 1.5);
    const int samples = 3 * (kPoles - 3) + 1;
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < samples; ++i) {
            const double u = (kPoles - 3) * double(i) / (samples - 1);
            sum += a.Value(u).X() + b.Value(u).Y();
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_EvaluateBSplinesPlainLoop)->Unit(benchmark::kMicrosecond);

} // namespace
