// The vehicle sheet's edit buffers for a full table of 32 vehicles: filling
// every page's records, and the apply pass writing them back, unmarked (only
// the coupling links travel) and with every record marked. Beside them a
// plain loop that copies the same vehicle fields into flat arrays.
#include "program/model/vehicledata/VehicleSheetData.h"

#include "bench/BenchCars.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

void MakeTable()
{
    g_nCars = kMaxCars;
    for (int i = 0; i < kMaxCars; ++i) {
        CCar& car = bench_cars::MakeCar(i, 0.0, 4.0 * i, false, 0.0, 0.0);
        car.m_AxleData.startPos = {0.0, 4.0 * i, 0.0};
    }
}

void MarkAll(VehicleSheetData& data)
{
    for (int v = 0; v < data.Count(); ++v) {
        const auto i = size_t(v);
        data.geometry[i].mark = data.suspension[i].mark = data.load[i].mark = data.brakeDist[i].mark = 1;
        data.coupling[i].mark = data.shape[i].mark = data.impact[i].mark = data.stabCtrl[i].mark = 1;
    }
}

void StoreAll(VehicleSheetData& data)
{
    data.StoreBrakeDist();
    data.StoreGeometry();
    data.StoreLoad();
    data.StoreSuspension();
    data.StoreCoupling();
    data.StoreShape();
    data.StoreImpact();
    data.StoreStabCtrl();
}

void BM_LoadRecords32(benchmark::State& state)
{
    MakeTable();
    VehicleSheetData data(kMaxCars);
    for (auto _ : state) {
        data.LoadRecords();
        benchmark::DoNotOptimize(data.geometry.data());
    }
    state.SetItemsProcessed(state.iterations() * kMaxCars);
}
BENCHMARK(BM_LoadRecords32)->Unit(benchmark::kMicrosecond);

void BM_StoreRecords32Unmarked(benchmark::State& state)
{
    MakeTable();
    VehicleSheetData data(kMaxCars);
    data.LoadRecords();
    for (auto _ : state) {
        StoreAll(data);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMaxCars);
}
BENCHMARK(BM_StoreRecords32Unmarked)->Unit(benchmark::kMicrosecond);

// Every record marked: each vehicle's model is brought up to date and its
// default body rebuilt, as after editing every vehicle on every page.
void BM_StoreRecords32AllMarked(benchmark::State& state)
{
    MakeTable();
    VehicleSheetData data(kMaxCars);
    data.LoadRecords();
    for (auto _ : state) {
        MarkAll(data);
        StoreAll(data);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMaxCars);
}
BENCHMARK(BM_StoreRecords32AllMarked)->Unit(benchmark::kMicrosecond);

// One page's records, all marked: range(0) is the page's sheet index.
void BM_StorePage32AllMarked(benchmark::State& state)
{
    MakeTable();
    VehicleSheetData data(kMaxCars);
    data.LoadRecords();
    const auto page = static_cast<int>(state.range(0));
    for (auto _ : state) {
        MarkAll(data);
        switch (page) {
        case kPageGeometry: data.StoreGeometry(); break;
        case kPageSuspension: data.StoreSuspension(); break;
        case kPageLoad: data.StoreLoad(); break;
        case kPageBForceDist: data.StoreBrakeDist(); break;
        case kPageTrailer: data.StoreCoupling(); break;
        case kPageVehShape: data.StoreShape(); break;
        case kPageImpact: data.StoreImpact(); break;
        default: data.StoreStabCtrl(); break;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMaxCars);
}
BENCHMARK(BM_StorePage32AllMarked)->DenseRange(0, kVehiclePageCount - 1)->Unit(benchmark::kMicrosecond);

// The plain loop: the same vehicle fields copied into flat arrays.
void BM_PlainCopy32(benchmark::State& state)
{
    MakeTable();
    std::vector<double> values(size_t(kMaxCars) * 256);
    for (auto _ : state) {
        double* out = values.data();
        for (int i = 0; i < kMaxCars; ++i) {
            const CCar& car = g_Cars[i];
            out = std::copy(car.m_AxleData.axleDist, car.m_AxleData.axleDist + 4, out);
            out = std::copy(car.m_AxleData.track, car.m_AxleData.track + 5, out);
            for (int w = 0; w < 10; ++w) {
                *out++ = car.m_WheelData[w].stiffness;
                *out++ = car.m_WheelData[w].damping;
            }
            out = std::copy(car.m_dRollStiffness, car.m_dRollStiffness + kMaxAxles, out);
            out = std::copy(car.m_Shape.dist, car.m_Shape.dist + 7, out);
            out = std::copy(car.m_Shape.height, car.m_Shape.height + 8, out);
            out = std::copy(car.m_dEspLevel, car.m_dEspLevel + kMaxWheels, out);
            for (const auto& limit : car.m_HitchLimits) {
                *out++ = limit.neutral;
                *out++ = limit.stiffness;
            }
            for (double x : {car.m_dLength, car.m_dWidth, car.m_dHeight, car.m_dFrontOverhang, car.m_AxleData.emptyMass,
                             car.m_AxleData.cogPos, car.m_AxleData.cogHeight, car.m_dDrawbarLength, car.m_dHitchHeight,
                             car.m_dContPlaneAngle, car.m_BrakeDist.k1, car.m_BrakeDist.k2, car.m_BrakeDist.z0})
                *out++ = x;
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * kMaxCars);
}
BENCHMARK(BM_PlainCopy32)->Unit(benchmark::kMicrosecond);

} // namespace
