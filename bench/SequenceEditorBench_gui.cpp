// The sequence editor's full refresh with four vehicles of 200 phases each,
// beside a plain loop that only names the same phases. Needs a display
// (xvfb-run).
#include "kzvlib/KZVWinApp.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "platform/tensa/Units.h"
#include "platform/ui/UiApp.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/windows/manoeuvres/SequenzDlg.h"
#include "program/model/vehicle/Car.h"

#include <benchmark/benchmark.h>
#include <wx/frame.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Times RefreshAll of the sequence dialog and, beside it, GetSeqTypeName alone for the same
// phases. Both benchmarks depend on the one Editor behind TheEditor, which fills the global cars
// and then opens the dialog on them; the plain loop calls it just for the filled cars. main must
// have started the UI before that, since Editor creates a frame.
constexpr int kCars = 4;
constexpr int kPhases = 200;

struct Editor {
    fw::Profile profile;
    KZVLib::CKZVWinApp app;
    wxFrame* frame = nullptr;
    CSequenzDlg* dlg = nullptr;

    Editor()
    {
        fw::SetAppProfile(&profile);
        const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe");
        // The language file is taken from the executable's directory; the slash is added because
        // parent_path ends without one.
        app.GetResourceHandler().SetLangDir(fw::FromUtf8(exe.parent_path().string() + "/"));
        app.GetResourceHandler().SetLangFile(L"eng64.dll");
        // The two factors are inverses and have to be set as a pair.
        g_Mps2Vel = Tensa::kMsToKmh;
        g_Vel2Mps = Tensa::kKmhToMs;
        const int16_t types[] = {SeqType::Reaction,      SeqType::Braking,     SeqType::Acceleration,
                                 SeqType::WheelFriction, SeqType::SpeedLimits, SeqType::EndOfMotion};
        for (int i = 0; i < kCars; ++i) {
            CCar& car = g_Cars[i];
            car.m_AxleData.axles = 2;
            car.m_strFileName = L"car" + std::to_wstring(i);
            // The cars are written straight into g_Cars, so the count has to be raised by hand to
            // match.
            ++g_nCars;
            for (int k = 0; k < kPhases; ++k) {
                CNewSeq50 p;
                // The six types take turns, except that phase 100 becomes the start point instead
                // of SpeedLimits (100 % 6 = 4), so each car has exactly one.
                SetSeqDefaults(p, k == kPhases / 2 ? SeqType::StartPoint : types[k % 6]);
                car.AddSequence(k, p);
            }
        }
        frame = new wxFrame(nullptr, wxID_ANY, "bench");
        frame->Show();
        // The toggle opens the dialog, as none is open yet; g_pSequenzDlg can be read only after
        // it.
        ToggleSequenzDlg(frame);
        dlg = g_pSequenzDlg;
    }
};

Editor& TheEditor()
{
    // Constructed on the first call, so after StartApp, and then shared by both benchmarks.
    static Editor editor;
    return editor;
}

void BM_EditorFullRefresh(benchmark::State& state)
{
    Editor& e = TheEditor();
    for (auto _ : state) e.dlg->RefreshAll();
    // Counted after the timing, to show how many list entries a refresh had to deal with.
    int items = 0;
    for (int c = 0; c < kCars; ++c) items += e.dlg->GetList(c)->GetItemCount();
    state.counters["items"] = items;
}
BENCHMARK(BM_EditorFullRefresh)->Unit(benchmark::kMillisecond);

// The same phases named in a plain loop, without any window.
void BM_PlainNamingLoop(benchmark::State& state)
{
    TheEditor();
    for (auto _ : state) {
        // Summing the lengths and passing on the total keeps the compiler from dropping the naming
        // calls.
        size_t chars = 0;
        for (int i = 0; i < kCars; ++i)
            for (SeqList* p = g_Cars[i].GetSeqs(); p; p = p->next) chars += GetSeqTypeName(p->seq.type, &p->seq).size();
        benchmark::DoNotOptimize(chars);
    }
}
BENCHMARK(BM_PlainNamingLoop)->Unit(benchmark::kMillisecond);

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
