// The base-values window's idle update on an unchanged vehicle, as it runs
// on every idle of the program, beside a plain computation of the same state
// mask. Needs a display (xvfb-run).
#include "kzvlib/KZVWinApp.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "platform/ui/UiApp.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicledata/BaseValues.h"
#include "program/windows/vehicledata/BaseValuesDlg.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

namespace {

struct Window {
    fw::Profile profile;
    KZVLib::CKZVWinApp app;

    Window()
    {
        fw::SetAppProfile(&profile);
        const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe");
        app.GetResourceHandler().SetLangDir(fw::FromUtf8(exe.parent_path().string() + "/"));
        app.GetResourceHandler().SetLangFile(L"eng64.dll");
        g_nCars = 1;
        g_Cars[0].m_AxleData.axles = 2;
        g_Cars[0].m_AxleData.cogHeight = 0.5;
        g_Cars[0].SetBoxName(L"Car A");
        ToggleBaseValuesDlg(nullptr);
        ui::RunPendingEvents();
    }
};

Window& TheWindow()
{
    static Window window;
    return window;
}

void BM_BaseValuesIdleUpdate(benchmark::State& state)
{
    TheWindow();
    CBaseValuesDlg* dlg = g_pBaseValuesDlg;
    for (auto _ : state) dlg->UpdateState();
    state.counters["writes"] = dlg->StateWrites();
}
BENCHMARK(BM_BaseValuesIdleUpdate)->Unit(benchmark::kMicrosecond);

// The mask alone, as a plain call on the same vehicle.
void BM_PlainStateMask(benchmark::State& state)
{
    TheWindow();
    for (auto _ : state) benchmark::DoNotOptimize(VehicleBaseState(g_Cars[0]));
}
BENCHMARK(BM_PlainStateMask)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (!ui::StartApp()) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
