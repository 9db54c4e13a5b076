// A search with the forward impact window open, as the user runs it: the
// window's fields are read back before each trial's impact, and the workers,
// which have no window, still give the serial results to the last bit.
#include "tests/program/app/OptimizerScene.h"

#include "platform/fw/MessageService.h"
#include "platform/ui/UiApp.h"
#include "program/app/OptimizerWorkerPool.h"
#include "program/model/collision/RurovForwards.h"
#include "program/windows/collision/ImpactWindows.h"
#include "program/windows/planview/SimCommands.h"
#include "tests/support/SourcePaths.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

namespace {

TEST(OptimizerWorkersWindow, ASearchUnderTheForwardImpactWindowGivesTheSerialResultsOnWorkers)
{
    // The reset's question before each trial gets its default answer, as in
    // a worker; and the program has its main window, so that a run here goes
    // on over the window's pending events as it does in the program.
    fw::ScopedRecordingMessages messages;
    SetHasMainWindow(true);
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "frame");
    {
        optimizer_scene::Program program;
        // The scene's controller without a window makes way for the window's.
        DestroyOwnedForwardImpact();
        InstallImpactWindows(frame);
        program.Host().SendCommand(kCmdOpenForwardImpact);
        ui::RunPendingEvents();
        ASSERT_TRUE(IsRurovForwardsDlgVisible());
        program.progress.stopAt = 20;

        program.Search();
        const std::vector<double> serial = program.Results();
        OptimizerWorkerPool pool(test_support::BuiltProgram(), 2);
        SetOptimizerTrialPool(&pool);
        program.Search();
        SetOptimizerTrialPool(nullptr);
        EXPECT_TRUE(pool.LastRefusal().empty()) << pool.LastRefusal();
        EXPECT_GT(pool.Answered(), 4);
        EXPECT_EQ(g_Optimizer.GetResultCount(), 20);
        EXPECT_TRUE(optimizer_scene::SameBits(program.Results(), serial));
        RemoveImpactWindows();
    }
    frame->Destroy();
    ui::RunPendingEvents();
    SetHasMainWindow(false);
}

} // namespace
