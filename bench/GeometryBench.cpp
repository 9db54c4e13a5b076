/*
 * Times single Tensa operations: Euler angles to a matrix and back, transforming points and boxes,
 * bounding a point set, building an axis system, interpolating quaternions and adjusting angles.
 * Inputs are fixed or swept through a set range, and results are passed to the benchmark library
 * so that the work is not optimised away.
 */
#include "platform/tensa/AffineTransformation3.h"
#include "platform/tensa/Angle.h"
#include "platform/tensa/AxisAlignedBox3.h"
#include "platform/tensa/Quat4.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Tensa;

static void BM_RotZYXAndBack(benchmark::State& state)
{
    // Each pass feeds its angles into the next, so no pass can be computed ahead. The middle angle
    // stays far from a quarter turn, where the three angles are no longer unique.
    double x = 0.3, y = -0.2, z = 1.1;
    for (auto _ : state) {
        Matrix3d m;
        m.RotZYX(x, y, z);
        m.ToEulerAnglesZYX(x, y, z);
        benchmark::DoNotOptimize(x);
    }
}
BENCHMARK(BM_RotZYXAndBack);

static void BM_TransformPoints(benchmark::State& state)
{
    AffineTransformation3d a;
    a.RotateZ(0.7);
    a.Translate({10, 20, 0});
    std::vector<Vector3f> pts(static_cast<size_t>(state.range(0)));
    for (size_t i = 0; i < pts.size(); ++i) pts[i] = Vector3f(float(i), float(i % 17), 1.0f);
    for (auto _ : state) {
        // The points are changed in place and move on with each pass. Rotation about z with a
        // shift in the plane only carries them around a fixed point, so the values do not grow.
        for (auto& p : pts) p = Vector3f(a.Transform(Vector3d(p)));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TransformPoints)->Arg(1 << 12);

static void BM_BoxOfPoints(benchmark::State& state)
{
    std::vector<Vector3f> pts(static_cast<size_t>(state.range(0)));
    // The 16384 points run through every remainder, so the extremes are 0 to 100, 0 to 36 and 0 to
    // 6.
    for (size_t i = 0; i < pts.size(); ++i) pts[i] = Vector3f(float(i % 101), float(i % 37), float(i % 7));
    AxisAlignedBox3f box;
    for (auto _ : state) {
        box.Set(pts.data(), static_cast<int>(pts.size()));
        benchmark::DoNotOptimize(box);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BoxOfPoints)->Arg(1 << 14);

static void BM_TransformBox(benchmark::State& state)
{
    AffineTransformation3d a;
    a.RotateX(0.2);
    a.RotateZ(1.3);
    const AxisAlignedBox3f in({-1, -2, 0}, {3, 4, 5});
    AxisAlignedBox3f out;
    for (auto _ : state) {
        a.Transform(in, out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_TransformBox);

static void BM_ArbAxis(benchmark::State& state)
{
    const Vector3f n(0.3f, -0.4f, 0.5f);
    for (auto _ : state) {
        Matrix3f m;
        m.ArbAxis(n);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_ArbAxis);

static void BM_QuatInterpolate(benchmark::State& state)
{
    Matrix3d r;
    Quat4d a, b, q;
    a.Set(r.RotZYX(0.1, 0.2, 0.3));
    b.Set(r.RotZYX(-0.5, 0.4, 2.0));
    double t = 0;
    for (auto _ : state) {
        q.Interpolate(a, b, t);
        q.Normalize();
        // Sweeps t from 0 to about 1 and restarts, so the time is an average over the whole path.
        t = t < 1 ? t + 1e-3 : 0;
        benchmark::DoNotOptimize(q);
    }
}
BENCHMARK(BM_QuatInterpolate);

static void BM_AdjustAngle(benchmark::State& state)
{
    double a = -50;
    for (auto _ : state) {
        benchmark::DoNotOptimize(AdjustAngle(a));
        // Sweeps 271 values, from -50 to 49.9, before starting again.
        a += 0.37;
        if (a > 50) a = -50;
    }
}
BENCHMARK(BM_AdjustAngle);
