#include "program/app/ProgramState.h"
#include "program/terrain/SlopePolygonList.h"
#include "program/vehicle/Car.h"
#include "program/vehicle/CarWindParams.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Every heap allocation of the program is counted, so that the benchmark can
// show that a model step makes none.
static std::atomic<long> g_allocations{0};

// The replacements pair malloc with free themselves.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n)
{
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

constexpr double kDt = 0.001;

// A four-wheel car at 30 m/s that brakes gently with the default tyres and
// steers onto a straight path 0.5 m to its right with the PID driver.
CCar& BenchCar()
{
    g_nCars = 1;
    g_dCurTimeStep = kDt;
    g_bAirDrag = 0;
    g_dDefMue = 0.8;
    CCar& car = g_Cars[0];
    // A fresh record for every run of the benchmark.
    car.~CCar();
    new (&car) CCar();
    car.SetDefaultValues();
    // Springs and dampers from the static loads (15 cm deflection).
    for (CarWheelData& wheel : car.m_WheelData) wheel.stiffness = wheel.damping = 0.0;
    car.m_AxleData.axles = 2;
    car.m_AxleData.axleDist[0] = 2.7;
    car.m_AxleData.track[0] = car.m_AxleData.track[1] = 1.5;
    car.m_AxleData.emptyMass = 1300.0;
    car.m_AxleData.cogHeight = 0.55;
    car.m_AxleData.cogPos = 45.0;
    car.m_dLength = 4.5;
    car.m_dWidth = 1.8;
    car.m_dHeight = 1.4;
    car.m_dFrontOverhang = 0.9;
    car.m_nTyreModel = 0;
    car.m_AxleData.startVel = {30.0, 0.0, 0.0};
    car.m_AxleData.startPos = {0.0, 0.5, 0.55};
    car.UserToModel();
    car.InitStartPosNewSim();
    CNewSeq50 start;
    start.type = SeqType::StartPoint;
    CNewSeq50 braking;
    braking.type = SeqType::Braking;
    for (int i = 0; i < kSeqWheels; ++i) braking.values[i] = 10.0;
    braking.values[28] = 100000.0;
    car.AddSequence(0, start);
    car.AddSequence(1, braking);
    car.SetSeqDuration(0);
    car.RemoveAllTrackPoints();
    car.AddTrackPoint({-100.0, 0.0});
    car.AddTrackPoint({0.0, 0.0});
    car.AddTrackPoint({2000.0, 0.0});
    car.GetNumFollowPathPoints();
    car.m_nDriverModel = 2;
    car.m_PID[1].coeff[0] = 2.0;
    car.ReplaceDataSets();
    return car;
}

// state.range(0): 1 steers along the path, 0 only brakes.
void BM_DynamicModelStep(benchmark::State& state)
{
    TerrainLists terrain;
    CCar& car = BenchCar();
    if (!state.range(0)) car.RemoveAllTrackPoints();
    // The phase switch at the start stores its marks; the steps after it allocate nothing.
    for (int k = 0; k < 10; ++k) {
        car.ResetSimParams();
        car.model(kDt, 1);
    }
    long steps = 0;
    const long before = g_allocations.load();
    for (auto _ : state) {
        car.ResetSimParams();
        benchmark::DoNotOptimize(car.model(kDt, 1));
        ++steps;
    }
    state.counters["allocations_per_step"] =
        benchmark::Counter(static_cast<double>(g_allocations.load() - before) / static_cast<double>(steps));
    state.counters["speed_at_end"] = car.GetDynParams().GetVel().Length();
    state.counters["lateral_offset_at_end"] = car.GetCOGPos().y;
}
BENCHMARK(BM_DynamicModelStep)->Arg(1)->Arg(0)->Iterations(20000);

} // namespace
