#include "program/core/ProgramState.h"
#include "program/model/collision/CollDetector.h"
#include "program/model/vehicle/Car.h"

#include "bench/BenchCars.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kCars = 10;
constexpr double kDt = 0.005;

// Ten 4.5 m × 1.8 m cars side by side in pairs on two lanes, 3 m apart
// along each lane; in the first `overlapping` pairs the upper car is pushed
// 1 m into the lower one. With 10 all cars stand on one spot, each turned by
// 0.05 rad more: every pair overlaps (the worst case).
void PlaceCars(int overlapping)
{
    g_nCars = kCars;
    for (int i = 0; i < kCars; ++i) {
        CCar& car = g_Cars[i];
        car.~CCar();
        new (&car) CCar();
        car.m_dLength = 4.5;
        car.m_dWidth = 1.8;
        car.m_dFrontOverhang = 0.9;
        car.m_dWheelX[0] = 1.2;
        const int lane = i % 2;
        const double y = lane == 0 ? 0.0 : i / 2 < overlapping ? 0.8 : 4.0;
        if (overlapping >= kCars)
            car.GetDynParams().SetPos(0.1 * i, 0.0, 0.5);
        else
            car.GetDynParams().SetPos(7.5 * (i / 2), y, 0.5);
        car.GetDynParams().SetPhi(0.0, 0.0, 0.05 * i);
    }
}

// state.range(0): overlapping pairs in the scene (their overlap stays the
// same, so the timers start and stop but nothing is reported).
void BM_DetectTenVehicles(benchmark::State& state)
{
    PlaceCars(static_cast<int>(state.range(0)));
    g_bCollisionDetection = 1;
    g_dCurTimeStep = kDt;
    g_dPenetrationDepth = 0.045;
    CCollDetector& detector = g_CollDetector;
    detector.Reset();
    int car1 = 0, car2 = 0;
    PointVector2f overlap;
    double t = 0.0;
    // The first steps size the outline and clipping vectors.
    for (int k = 0; k < 10; ++k) detector.Detect(car1, car2, overlap, t += kDt, 0);
    long steps = 0;
    int reports = 0;
    const long before = g_allocations.load();
    for (auto _ : state) {
        t += kDt;
        reports += detector.Detect(car1, car2, overlap, t, 0);
        benchmark::DoNotOptimize(overlap.Data());
        ++steps;
    }
    state.counters["allocations_per_step"] =
        benchmark::Counter(static_cast<double>(g_allocations.load() - before) / static_cast<double>(steps));
    state.counters["reports"] = reports;
    state.counters["last_pair"] = car1 * 100 + car2;
    g_bCollisionDetection = 0;
}
BENCHMARK(BM_DetectTenVehicles)->Arg(0)->Arg(2)->Arg(5)->Arg(10)->Unit(benchmark::kMicrosecond);

} // namespace
