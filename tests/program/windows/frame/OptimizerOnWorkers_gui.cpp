// The optimiser in the running program: opening its window starts the
// workers, and the search its Run button starts goes to them and gives the
// results the same search gives with every trial in the program, to the
// last bit, with the forward impact window of the crossing collision open.
#include "tests/program/app/OptimizerScene.h"
#include "tests/program/windows/app/WindowedProgram.h"

#include "platform/fw/MessageService.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "program/app/OptimizerWorkerPool.h"
#include "program/windows/collision/OptimizerFrame.h"

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/stattext.h>

#include <vector>

namespace {

enum : int {
    kCmdSampleCrossingCollision = 32991,
    kCmdOptimizer = 32833,
    kCmdNew = 133,
    kRun = 1111,
    kProgress = 1117,
};

// The search of the optimiser window's Run button over the crossing
// collision as it opens: the pattern search over the speeds and the impact
// point, which ends by itself. (The random search would draw no trial: the
// sample's vehicles stand apart at their start, where no impact point lies
// in both.)
std::vector<double> RunFromTheWindow(std::wstring& progress, int& workers)
{
    g_bModified = 0;
    ChooseMainMenu(kCmdSampleCrossingCollision);
    ChooseMainMenu(kCmdOptimizer);
    // Started while the window opened, before its search begins.
    if (auto* pool = dynamic_cast<OptimizerWorkerPool*>(GetOptimizerTrialPool())) workers = pool->Workers();
    COptimizerFrame* frame = OpenOptimizerFrame();
    if (!frame) return {};
    COptimizerPageGeneral* page = frame->GetSheet()->m_pGeneral;
    ui::drive::Select(page->m_pMethod, kOptMethodPattern);
    ui::drive::Click(ui::FindControl(page, kRun));
    if (auto* text = ui::FindControlAs<wxStaticText>(page, kProgress)) progress = text->GetLabel().ToStdWstring();
    std::vector<double> results;
    for (const COptResult* r = g_Optimizer.g_OptResults; r; r = r->pNext) {
        results.insert(results.end(), {r->dError, r->Params.dSpeed[0], r->Params.dSpeed[1], r->Params.ImpactPoint.x,
                                       r->Params.ImpactPoint.y, r->Params.dContactAngle});
    }
    results.insert(results.end(), {g_Optimizer.m_dBestError, static_cast<double>(g_Optimizer.m_nEvaluations)});
    for (int i = 0; i < g_nCars; ++i)
        results.insert(results.end(), {g_Cars[i].m_AxleData.startVel.x, g_Cars[i].m_AxleData.startVel.y,
                                       g_Cars[i].GetCOGPos().x, g_Cars[i].GetCOGPos().y});
    return results;
}

TEST(OptimizerOnWorkers, TheWindowStartsTheWorkersAndItsSearchOnThemGivesTheSerialResults)
{
    if (UsableProcessors() < 2) GTEST_SKIP() << "one processor: the search stays in the program";
    test_support::TempFolder config;
    fw::Profile profile(config / "KZV.ini");
    KeepStartQuiet(profile);

    int workers = 0, answered = 0, evaluations = 0;
    std::vector<double> pooled, serial;
    std::wstring progress;
    const int code = RunWindowedProgram(profile, [&] {
        // The reset's question before each trial takes its default answer, as in a worker.
        fw::ScopedRecordingMessages shown;
        SetOptimizerSeedSource(optimizer_scene::Seed);
        auto* pool = dynamic_cast<OptimizerWorkerPool*>(GetOptimizerTrialPool());
        if (!pool) return;
        pooled = RunFromTheWindow(progress, workers);
        answered = pool->Answered();
        evaluations = g_Optimizer.m_nEvaluations;
        SetOptimizerTrialPool(nullptr);
        std::wstring ignored;
        int none = 0;
        serial = RunFromTheWindow(ignored, none);
        SetOptimizerTrialPool(pool);
        SetOptimizerSeedSource(nullptr);
        g_Optimizer.ClearResults();
        g_bModified = 0;
        ChooseMainMenu(kCmdNew);
    });
    EXPECT_EQ(code, 0);
    EXPECT_GE(workers, 2);
    EXPECT_GT(evaluations, 4);
    // Every trial but the one that checks the workers ran on them.
    EXPECT_GE(answered, evaluations - 1);
    EXPECT_FALSE(progress.empty());
    ASSERT_FALSE(pooled.empty());
    EXPECT_TRUE(optimizer_scene::SameBits(pooled, serial));
}

} // namespace
