/*
 * Calls the document's control methods directly and checks what they hand to the windows, the file
 * openers and the global settings. In the DocControl tests the host only notes each request, so no
 * command is carried out. DocSimulate goes further: its host answers the run command by running
 * the plan view, so a simulation has finished when doc.Simulate returns. Hosts, openers and tool
 * windows are registered by address, and those local to a test are taken out again before it ends.
 */
#include "platform/fw/CodePage.h"
#include "program/app/AppDocuments.h"
#include "program/app/ColvexDoc.h"
#include "program/app/ToolWindows.h"
#include "program/model/collision/CollDetector.h"
#include "program/model/vehicle/ForwardRun.h"
#include "tests/program/app/AutomationTestSupport.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"
#include "tests/program/model/vehicle/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// What the document asked of the windows, in order.
struct RecordingHost : DdeHost {
    void PostCommand(Target t, int id) override { Log(t, "post ", id); }
    void SendCommand(Target t, int id) override
    {
        Log(t, "send ", id);
        // Called before SendCommand returns, so a test can carry out the command while the
        // document waits, as with a window that handles a sent message. Posted commands have no
        // such hook.
        if (onSend) onSend(id);
    }
    void PostMessage(uint32_t message) override { log.push_back("message " + std::to_string(message)); }
    void InvalidateMainFrame() override { log.push_back("invalidate frame"); }
    void CloseMainFrameAfter(uint32_t ms) override { log.push_back("close after " + std::to_string(ms)); }
    void Log(Target t, const char* how, int id)
    {
        // Gives entries such as "frame post 32790"; a target other than the main frame is written
        // as "view".
        log.push_back(std::string(t == Target::MainFrame ? "frame " : "view ") + how + std::to_string(id));
    }

    std::vector<std::string> log;
    std::function<void(int)> onSend;
};

class DocControl : public AutomationTest {
protected:
    DocControl() : doc(*app.Documents().OnFileNew()) { SetDdeHost(&windows); }

    RecordingHost windows;
    CColvexDoc& doc;
};

TEST_F(DocControl, CommandsAreSentOrPostedToTheMainFrame)
{
    struct Case {
        const char* call;
        std::function<void(CColvexDoc&)> run;
        const char* handed;
    };
    // A nonzero argument, 1 or -1, sends the command and so waits for it, while 0 posts the same
    // id. StartPos and NewSim go to the main frame here, whereas the DDE texts post these ids to
    // the view.
    const Case cases[] = {
        {"FileNew", [](CColvexDoc& d) { d.FileNew(); }, "frame send 133"},
        {"SimForward(1)", [](CColvexDoc& d) { d.SimForward(1); }, "frame send 32790"},
        {"SimForward(0)", [](CColvexDoc& d) { d.SimForward(0); }, "frame post 32790"},
        {"SimForward_1", [](CColvexDoc& d) { d.SimForward_1(); }, "frame post 32789"},
        {"SimBackward(-1)", [](CColvexDoc& d) { d.SimBackward(-1); }, "frame send 32792"},
        {"SimBackward(0)", [](CColvexDoc& d) { d.SimBackward(0); }, "frame post 32792"},
        {"SimBackward_1", [](CColvexDoc& d) { d.SimBackward_1(); }, "frame post 32791"},
        {"StartPosNewSim", [](CColvexDoc& d) { d.StartPosNewSim(); }, "frame post 32788"},
        {"StartPos", [](CColvexDoc& d) { d.StartPos(); }, "frame post 32802"},
        {"NewSim", [](CColvexDoc& d) { d.NewSim(); }, "frame post 32803"},
        {"CalculateSolution", [](CColvexDoc& d) { d.CalculateSolution(); }, "message 1036"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        windows.log.clear();
        c.run(doc);
        // Compares the whole log, so a second command or message would fail the case too.
        EXPECT_EQ(windows.log, std::vector<std::string>{c.handed});
    }
}

TEST_F(DocControl, CloseClearsEveryChangeFlagAndLeavesTheClosingToATimer)
{
    doc.SetModifiedFlag(true);
    g_bModified = 1;
    g_bDataModified = 1;
    // First and last vehicle of the table, so a loop that stops short is noticed.
    g_bCarChanged[0] = g_bCarChanged[31] = 1;
    doc.Close();
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(g_bModified, 0);
    EXPECT_EQ(g_bDataModified, 0);
    for (int car = 0; car < 32; ++car) EXPECT_EQ(g_bCarChanged[car], 0) << car;
    // The only request to the windows: closing is left to a timer of 5000 ms and does not happen
    // inside the call.
    EXPECT_EQ(windows.log, std::vector<std::string>{"close after 5000"});
}

struct RecordingOpeners : FileOpeners {
    int ProjectFileOp(void* owner, int16_t op, const std::wstring& path, int32_t, int32_t) override
    {
        // An owner would add " owned"; the entries expected below lack it, so the document passes
        // none.
        log.push_back("project " + std::to_string(op) + " " + fw::ToUtf8(path) + (owner ? " owned" : ""));
        return 0;
    }
    std::vector<std::string> log;
};

struct UpdateCounter : ToolWindow {
    // Reports itself open and visible, so that a refresh has no reason to pass it over.
    bool IsOpen() const override { return true; }
    bool IsVisible() const override { return true; }
    int32_t Show(int32_t) override { return 1; }
    bool Enable(bool) override { return true; }
    void Close() override {}
    void Destroy() override {}
    void Update() override { ++updates; }
    int updates = 0;
};

TEST_F(DocControl, OpenIsTrueAlsoWhenTheProjectCannotBeReadAndRefreshesTheWindows)
{
    RecordingOpeners openers;
    // The openers and both windows are locals, so they must be unregistered below before they go
    // out of scope. The checks in between are all EXPECT, which lets a failing test still reach
    // that part.
    SetFileOpeners(&openers);
    UpdateCounter view3d, sideView;
    ToolWindows().Add(ToolSlot::View3DWnd, &view3d);
    ToolWindows().Add(ToolSlot::SideViewWnd, &sideView);

    EXPECT_TRUE(doc.OpenDocument("/nowhere/a.pro"));
    EXPECT_TRUE(doc.OpenDocumentBmp("/nowhere/b.pro"));
    EXPECT_EQ(openers.log, (std::vector<std::string>{"project 100 /nowhere/a.pro", "project 100 /nowhere/b.pro"}));
    EXPECT_EQ(windows.log, (std::vector<std::string>{"invalidate frame", "invalidate frame"}));
    // One update for each of the two open calls.
    EXPECT_EQ(view3d.updates, 2);
    EXPECT_EQ(sideView.updates, 2);

    ToolWindows().Remove(ToolSlot::View3DWnd, &view3d);
    ToolWindows().Remove(ToolSlot::SideViewWnd, &sideView);
    SetFileOpeners(nullptr);
}

TEST_F(DocControl, DriverModelIndexIsClampedIntoTheTable)
{
    // 40 is brought down to 31 and -3 up to 0, while 7 is used as it is. Element 32 exists in the
    // array, but lies beyond the vehicles and must stay untouched.
    doc.SetDriverModelCar(40, 2);
    doc.SetDriverModelCar(-3, 5);
    doc.SetDriverModelCar(7, 1);
    EXPECT_EQ(g_Cars[31].m_nDriverModel, 2);
    EXPECT_EQ(g_Cars[0].m_nDriverModel, 5);
    EXPECT_EQ(g_Cars[7].m_nDriverModel, 1);
    EXPECT_EQ(g_Cars[32].m_nDriverModel, 0);
}

TEST_F(DocControl, WithoutTouchingVehiclesNoPairAndTrailerTestStaysOff)
{
    g_CollDetector.Reset();
    // Set to 1 so that the 0 below shows the call switching the trailer test off even when it
    // finds no pair. It is set again further down to check the same for the second method.
    g_bRurovDetectTrailer = 1;
    // Arbitrary start values: without a pair the two outputs must keep them.
    int16_t car1 = 7, car2 = 9;
    EXPECT_FALSE(doc.GetCollidedObjects(car1, car2));
    EXPECT_EQ(car1, 7);
    EXPECT_EQ(car2, 9);
    EXPECT_EQ(g_bRurovDetectTrailer, 0);
    g_bRurovDetectTrailer = 1;
    EXPECT_EQ(doc.GetCollidedObjects_1(0), -1);
    EXPECT_EQ(doc.GetCollidedObjects_1(1), -1);
    EXPECT_EQ(g_bRurovDetectTrailer, 0);
    EXPECT_FALSE(doc.SetDefaultImpactParameters());
}

TEST_F(DocControl, SettingsOfTheDocumentAndTheProgram)
{
    doc.SetTargetPos(1.5, -2.0, 0.25);
    EXPECT_EQ((std::vector<double>(doc.m_dTargetPos, doc.m_dTargetPos + 3)), (std::vector<double>{1.5, -2.0, 0.25}));
    doc.SetMessageLevel(0x54);
    EXPECT_EQ(g_nMessageLevel, 0x54);
    g_nCars = 3;
    EXPECT_EQ(doc.GetObjectsCount(), 3);
    // The vehicle count is global and g_Cars was not filled to match, so it goes back to 0.
    g_nCars = 0;
}

// One vehicle at 10 m/s without braking, run by the plan view as the main
// frame's run command does.
class DocSimulate : public CarTest, public ColvexViewFixture {
protected:
    DocSimulate()
    {
        // Global settings are fixed here so that earlier tests have no influence: a data set at
        // every fourth step, and not at every step.
        g_SaveInter = 4;
        g_bSaveEveryStep = 0;
        g_bSilentRun = 0;
        g_bMeshContact = 0;
        g_bContactEvenStep = 0;
        Create();
        // Runs the whole simulation inside the send. Other command ids are logged and otherwise
        // ignored.
        windows.onSend = [this](int id) {
            if (id == kCmdRunForward) view->RunForward();
        };
        SetDdeHost(&windows);
        // A phase without braking, longer than any run here.
        CCar& car = model_test::RunCar(0, 10.0, {model_test::StartPhase(), model_test::LevelPhase(0.0, 1000.0)});
        car.Activate();
    }
    // The host is a member and goes away with the fixture, so its address is withdrawn first.
    ~DocSimulate() override { SetDdeHost(nullptr); }

    RecordingHost windows;
    CColvexDoc doc;
};

TEST_F(DocSimulate, GivenTimeStopsTheRunAndTheProjectSettingsStay)
{
    // The project has its time limit switched off and set to 5 s, so a stop near 2.5 s can only
    // come from the argument. Both settings must read the same afterwards.
    g_bSimStopCriterion = 0;
    g_dMaxSimTime = 5.0;
    doc.Simulate(2.5);
    EXPECT_EQ(windows.log, std::vector<std::string>{"frame send 32790"});
    const double t = g_Cars[0].GetLocalTime();
    EXPECT_GT(t, 2.5);
    // The run ends with the first step past the limit, so it overshoots by one step at most: with
    // 5 ms, t lies above 2.5 and up to 2.505.
    EXPECT_LE(t, 2.5 + model_test::kDt + 1e-9);
    EXPECT_EQ(g_bSimStopCriterion, 0);
    EXPECT_EQ(g_dMaxSimTime, 5.0);
}

TEST_F(DocSimulate, GotoPosPutsTheVehicleAtItsStoredStateOfThatTime)
{
    doc.Simulate(2.5);
    const double end = g_Cars[0].GetLocalTime();
    doc.GotoPos(1.0);
    // Data sets are stored every fourth step of 5 ms.
    EXPECT_NEAR(g_Cars[0].GetLocalTime(), 1.0, 4 * model_test::kDt);
    EXPECT_LT(g_Cars[0].GetLocalTime(), end);
    // A time past the end of the run must not carry the vehicle beyond its last stored state.
    doc.GotoPos(end + 10.0);
    EXPECT_LE(g_Cars[0].GetLocalTime(), end);
}

TEST_F(DocSimulate, NegativeTimeRunsWithTheProjectSettings)
{
    g_bSimStopCriterion = 1;
    g_dMaxSimTime = 4.0;
    // A negative time means no limit from the caller, so the project's own 4 s apply, again with
    // an overshoot of at most one step.
    doc.Simulate(-1.0);
    const double t = g_Cars[0].GetLocalTime();
    EXPECT_GT(t, 4.0);
    EXPECT_LE(t, 4.0 + model_test::kDt + 1e-9);
    EXPECT_EQ(g_bSimStopCriterion, 1);
    EXPECT_EQ(g_dMaxSimTime, 4.0);
}

} // namespace
