// Storing one record per simulation step, and playback searches that walk on
// from the record found for the previous frame.
#include "program/model/vehicle/Car.h"

#include <benchmark/benchmark.h>

namespace {

void BM_StoreEveryStep(benchmark::State& state)
{
    const int steps = static_cast<int>(state.range(0));
    CCar car;
    car.m_nWheels = 4;
    for (auto _ : state) {
        car.m_dLocalTime = 0.0;
        car.WriteDataSet(0, true);
        for (int i = 1; i <= steps; ++i) {
            car.m_dLocalTime = 0.005 * i;
            car.GetDynParams().SetPos(0.1 * i, 0, 0);
            car.WriteDataSetFw(true);
        }
        benchmark::DoNotOptimize(car.GetLastPos());
    }
    state.SetItemsProcessed(state.iterations() * steps);
}
BENCHMARK(BM_StoreEveryStep)->Arg(2000);

void BM_PlaybackWithHint(benchmark::State& state)
{
    CCar car;
    car.m_nWheels = 4;
    car.WriteDataSet(0, true);
    for (int i = 1; i <= 4000; ++i) {
        car.m_dLocalTime = 0.005 * i;
        car.GetDynParams().SetPhi(0, 0, 0.001 * i);
        car.WriteDataSetFw(true);
    }
    CDataSet out;
    for (auto _ : state) {
        const CDataSet* hint = car.GetFirstPos();
        // 25 frames per second over the 20 s history.
        for (double t = 0.0; t < 20.0; t += 0.04) car.GetCarDataForTime(t, &hint, out);
        benchmark::DoNotOptimize(out.pos);
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_PlaybackWithHint);

} // namespace
