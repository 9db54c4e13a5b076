/*
 * Drives the plan view through its command handler, update handler and timer, and checks what each
 * call leaves behind: stored data sets, local time, slider requests, project saves, command states
 * and the recovery file. The fixture puts the program's globals into a known state, and a coasting
 * vehicle gives positions that can be worked out by hand. A second fixture scripts the save dialog
 * and records the saves, so no project file is written. Much of the state is global, so tests set
 * what they depend on, and hooks that point to test objects are taken out before those objects
 * die.
 */
#include "platform/fw/Clock.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "program/app/AppDocuments.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/app/RecoverFile.h"
#include "program/core/ServerCardata.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/collision/RurovForwards.h"
#include "program/model/collision/RurovList.h"
#include "program/windows/planview/SimCommands.h"
#include "program/windows/planview/ViewRunLinks.h"
#include "program/project/ProjectFileOp.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicle/ForwardRun.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"
#include "tests/program/model/vehicle/ModelTestSupport.h"
#include "tests/support/TempFolder.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace model_test;

class ViewRuns : public CarTest, public ColvexViewFixture {
protected:
    ViewRuns()
    {
        // The step and data-set counts expected by the tests are worked out with these settings in
        // force.
        g_SaveInter = 4;
        g_bSaveEveryStep = 0;
        g_bSilentRun = 0;
        g_nMessageLevel = 0;
        g_bDataModified = 0;
        // The reference matters: a copy would leave the global flags as they were, and the removal
        // test could then find a flag set by an earlier test.
        for (int32_t& changed : g_bCarChanged) changed = 0;
        g_ServerCardata.Clear();
        g_ServerCardata.Init();
        // BUSY starts at "1" so that a later "0" proves that a command wrote it; a cancelled reset
        // is expected to leave the "1".
        g_ServerCardata.SetValue("BUSY", "1");
        // Called last, so whatever it builds already finds the values above.
        Create();
    }
    ~ViewRuns() override
    {
        // Collisions refer to the data sets of vehicles the next test replaces.
        g_RurovList.RemoveAll();
        g_nMessageLevel = 0;
        // The backward test ends with a step of 0.001 s, which would otherwise carry over into
        // later tests.
        g_dCurTimeStep = 0.005;
    }

    // A vehicle at its start, 10 m/s along x, that coasts before and after it.
    CCar& Coaster(int slot, double x = 0.0)
    {
        // Level 0 on both sides of the start keeps the speed at 10 m/s, so the position follows
        // from the time alone: 0.06 s back is 0.6 m back.
        CCar& car = RunCar(slot, 10.0, {LevelPhase(0.0, 1000.0), StartPhase(), LevelPhase(0.0, 1000.0)});
        // The position must be entered before UserToModel, because the model does not hold an
        // entered value until then. The data sets are replaced last, once the start state is in
        // place.
        car.m_AxleData.startPos = {x, 0, 0};
        car.UserToModel();
        car.InitStartPosNewSim();
        car.ReplaceDataSets();
        car.Activate();
        return car;
    }

    // Stores a history of n steps beyond the start, then stands at the start again.
    static void AddHistoryAndGoBackToStart(CCar& car, int n)
    {
        // Every step is followed by a write, which is what makes the history grow beyond the start
        // data set.
        for (int i = 0; i < n; ++i) {
            car.ResetSimParams();
            car.GoForwModel(kDt, 1);
            car.WriteDataSet(1, true);
        }
        // Reading the initial data set moves the vehicle back but drops nothing, so it stands at
        // its start while later results are still stored.
        car.ReadDataSet(car.GetInitialPos());
    }
};

TEST_F(ViewRuns, ResetToStartAsksOnceAndActsOnTheAnswer)
{
    // Yes runs the full reset (which enters the command again without asking);
    // No takes the state as the entered start; with every vehicle active both
    // then rewrite the start data sets. Cancel stops after the uncoupling.
    struct Case {
        const char* label;
        int32_t messageLevel;
        int answer;
        size_t asked;
        // Seen through g_bContactEvenStep, which turns 1 in the Yes case alone; the other results
        // are the same for Yes and No.
        bool fullReset;
        bool startTaken;
        const char* busy;
    } const cases[] = {
        {"Yes", 0x1, fw::IDYES, 1, true, true, "0"},
        {"No", 0x1, fw::IDNO, 1, false, true, "0"},
        {"Cancel", 0x1, fw::IDCANCEL, 1, false, false, "1"},
        {"bit clear: not asked", 0x0, fw::IDYES, 0, false, true, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CarTest::Reset();
        CCar& car = Coaster(0);
        CCar& second = Coaster(1, -10.0);
        // The coupling is entered on both vehicles: slot 1 is towed by slot 0. The value -1
        // expected later means no towing vehicle.
        second.m_nTowingVehicle = 0;
        car.m_nTowedTrailer = 1;
        AddHistoryAndGoBackToStart(car, 20);
        const uint32_t sets = car.GetDataSetCount();
        // With a single data set, a rewritten start could not be told from an untouched history.
        ASSERT_GT(sets, 1u);
        // An entered start value the model does not hold yet.
        car.m_AxleData.startPos.x = 99.0;
        // The previous case may have changed these globals, so each case starts from its own known
        // values.
        g_ServerCardata.SetValue("BUSY", "1");
        g_bContactEvenStep = 0;
        g_nMessageLevel = c.messageLevel;

        fw::ScopedRecordingMessages messages;
        // The second answer is a spare. Yes enters the command again, and a repeated question
        // would then be answered and show up in the count.
        messages.service.answers = {c.answer, c.answer};
        view->OnCommand(32803);

        // Must be an ASSERT, since the first recorded box is read next.
        ASSERT_EQ(messages.service.shown.size(), c.asked);
        if (c.asked) {
            // The mask leaves only the button set, so icon or default-button bits do not matter.
            EXPECT_EQ(messages.service.shown[0].type & fw::MB_TYPEMASK, fw::MB_YESNOCANCEL);
        }
        EXPECT_EQ(second.m_nTowingVehicle, -1) << "uncoupled before the question";
        EXPECT_EQ(g_bContactEvenStep == 1, c.fullReset);
        EXPECT_EQ(car.m_AxleData.startPos.x == 0.0, c.startTaken);
        EXPECT_EQ(car.GetDataSetCount(), c.startTaken ? 1u : sets);
        EXPECT_EQ(g_ServerCardata.GetValue("BUSY"), c.busy);
        EXPECT_TRUE(car.CarInStartPos());
    }
}

TEST_F(ViewRuns, OneBackwardStepRunsTheStoragePassAndRestoresTheRun)
{
    // Steps per data set: max(1, floor(0.005 / dt)) × 3 refresh steps, four
    // data sets per pass; the 0.01 s step no longer makes zero steps.
    struct Case {
        double dt;
        // At 0.001 s the factor is 5, so a pass makes 5 × 3 × 4 = 60 steps. At 0.01 s the floor
        // gives 0, which is raised to 1, so it makes 12 steps and goes back 0.12 s.
        double timeBack;
    } const cases[] = {{0.005, 12 * 0.005}, {0.01, 12 * 0.01}, {0.001, 60 * 0.001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        CarTest::Reset();
        g_nRefreshSteps = 3;
        CCar& car = Coaster(0);
        g_dCurTimeStep = c.dt;
        const uint32_t sets = car.GetDataSetCount();
        // The model and the stop flag are set here so that the checks after the command can tell
        // that both still hold these values.
        g_nSimModel = 0;
        view->m_bStop = 1;

        view->OnCommand(32791);

        EXPECT_NEAR(car.GetLocalTime(), -c.timeBack, 1e-9);
        // After the first step of each data-set interval, and one after the pass.
        EXPECT_EQ(car.GetDataSetCount(), sets + 5);
        // The first stored time is the time reached, so the backward results lie in front of the
        // start in the history.
        EXPECT_NEAR(car.GetFirstPos()->time, -c.timeBack, 1e-9);
        EXPECT_EQ(view->m_bStop, 1);
        EXPECT_EQ(g_nSimModel, 0);
        EXPECT_TRUE(car.IsActive());
        EXPECT_EQ(g_dSimDirection, 1.0);
        // Kinematic backwards: the speed stays, the vehicle came from behind.
        EXPECT_NEAR(car.GetCOGPos().x, -10.0 * c.timeBack, 1e-6);
    }
}

TEST_F(ViewRuns, RecorderDrivenVehicleStopsTheBackwardCommand)
{
    CCar& car = Coaster(0);
    // The direction is checked as well as the time, because a command that gave up halfway could
    // leave it reversed.
    car.SetUdsCar(1);
    view->OnCommand(32792);
    EXPECT_EQ(car.GetLocalTime(), 0.0);
    EXPECT_EQ(g_dSimDirection, 1.0);
}

// The main frame's slider: limited to the stored results, as the frame does.
class StandInSlider : public ViewFrameTimeLink {
public:
    StandInSlider(double shown, double tmin, double tmax) : m_shown(shown), m_min(tmin), m_max(tmax) {}
    bool HasFrame() override { return true; }
    double GetTimeShown() override { return m_shown; }
    void SetTimeSlider(double t) override
    {
        // The request is noted before it is limited, so a time below the stored range stays
        // visible to the test although the slider does not go there.
        asked.push_back(t);
        m_shown = std::min(std::max(t, m_min), m_max);
    }
    void GotoTime() override { ++gotos; }

    std::vector<double> asked;
    int gotos = 0;
    double m_shown, m_min, m_max;
};

TEST_F(ViewRuns, ReplayOfBackwardResultsStepsTheSliderBackToTheFirstStoredTime)
{
    CCar& car = Coaster(0);
    car.m_dTimeOffset = 0.3; // the history starts at 0.3 s
    // With this set the command replays stored results instead of calculating: the slider moves,
    // and the vehicle's own time stays at 0.
    g_bKeepBackwardResults = 1;
    g_nRefreshSteps = 3;
    g_dCurTimeStep = 0.005;
    StandInSlider slider(0.5, 0.3, 1.0);
    SetFrameTimeLink(&slider);
    // Only the difference counts, since the window may have been redrawn before.
    const int paints = window.m_nRedrawsNow;

    view->OnCommand(32792);
    // Unlinked before the first ASSERT, which could leave the test early with the link still
    // pointing to a local object.
    SetFrameTimeLink(nullptr);

    // Each pass goes back 3 × 0.005 × 4 = 0.06 s.
    const double expected[] = {0.44, 0.38, 0.32, 0.26};
    ASSERT_EQ(slider.asked.size(), std::size(expected));
    // From 0.5 the requests go down by 0.06 each. The fourth, 0.26, lies below the first stored
    // time, so the slider stops at 0.3 and the replay ends.
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_NEAR(slider.asked[i], expected[i], 1e-9);
    EXPECT_DOUBLE_EQ(slider.m_shown, 0.3);
    EXPECT_EQ(slider.gotos, 4);
    EXPECT_EQ(window.m_nRedrawsNow - paints, 4);
    EXPECT_EQ(view->m_bStop, 1);
    EXPECT_EQ(g_dSimDirection, 1.0);
    EXPECT_EQ(car.GetLocalTime(), 0.0);
}

TEST_F(ViewRuns, FirstContactCountsOnlyInARunWithTheImpactPointInTheOverlap)
{
    // Two 4 m cars 3 m apart along x overlap from x = 1 to 2.
    Coaster(0);
    Coaster(1, 3.0);
    g_bCollisionDetection = 1;
    // The first car covers x = -2 to 2 and the second 1 to 5, so 1.5 lies in both while 5.0 is
    // outside the first.
    struct Case {
        const char* label;
        int32_t stop;
        double impactX;
        bool paired;
    } const cases[] = {
        {"run, point inside", 0, 1.5, true},
        {"single step", 1, 1.5, false},
        {"run, point outside", 0, 5.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The value -1 means no vehicle chosen. Without this reset the pair found in the first
        // case would make the later ones look paired.
        g_RurovCar1 = g_RurovCar2 = -1;
        g_ImpactPoint = {c.impactX, 0.0, 0.0};
        // Set so that the check below can tell that the detection leaves it at 1.
        g_bRurovDetectTrailer = 1;
        view->m_bStop = c.stop;
        // As the forward run calls it before its first cycle.
        view->RunHost().DetectFirstContact();
        EXPECT_EQ(g_RurovCar1 >= 0, c.paired);
        // The pair opens the forward impact window, as command 106 does.
        EXPECT_EQ(IsRurovForwardsDlgVisible() == 1, c.paired);
        // The window must go before the next case, which would otherwise find it still visible.
        DestroyOwnedForwardImpact();
        if (c.paired) {
            // With two vehicles the sum 1 means slots 0 and 1 in either order.
            EXPECT_EQ(g_RurovCar1 + g_RurovCar2, 1);
        }
        EXPECT_EQ(g_bRurovDetectTrailer, 1);
        EXPECT_EQ(g_bImpactDlgFromSim, 0);
    }
}

// Records the project saves instead of writing files.
class RecordingOpeners : public FileOpeners {
public:
    struct Save {
        int16_t op;
        std::wstring path;
        int32_t version;
    };
    int ProjectFileOp(void*, int16_t op, const std::wstring& path, int32_t, int32_t version) override
    {
        saves.push_back({op, path, version});
        return 1;
    }
    std::vector<Save> saves;
};

// The path is saved as the fixture is built and put back at the end, because the tests overwrite
// the global project path.
class ViewSaves : public ViewRuns {
protected:
    ViewSaves() : m_savedPath(g_strDocPath) { SetFileOpeners(&openers); }
    ~ViewSaves() override
    {
        // Both hooks refer to this object, one to its opener and the other through the captured
        // this, so they are removed before the members are destroyed.
        SetFileOpeners(nullptr);
        SetProjectSaveDialog(nullptr);
        g_strDocPath = m_savedPath;
    }

    // The dialog answers from the script, front first; an empty path cancels.
    void Script(std::vector<std::pair<std::wstring, int>> answers)
    {
        m_answers = std::move(answers);
        // Counts the dialog and keeps its setup before answering, so cancelled dialogs are
        // recorded too.
        SetProjectSaveDialog([this](void*, const FileDialogSetup& setup, std::wstring& path, int& filter) {
            ++shown;
            lastSetup = setup;
            // A used-up script also cancels, so a save that keeps asking comes to an end. An empty
            // path is not removed and cancels every later dialog until a new script is set.
            if (m_answers.empty() || m_answers.front().first.empty()) return false;
            path = m_answers.front().first;
            filter = m_answers.front().second;
            m_answers.erase(m_answers.begin());
            return true;
        });
    }

    RecordingOpeners openers;
    int shown = 0;
    FileDialogSetup lastSetup;

private:
    std::wstring m_savedPath;
    std::vector<std::pair<std::wstring, int>> m_answers;
};

TEST_F(ViewSaves, RecoveryPathMakesSaveAskUntilAnotherNameIsChosen)
{
    // This name and recover2.pro differ in case and ending, yet both count as recovery names. The
    // first answer is therefore refused, and the dialog is shown twice for one save.
    g_strDocPath = L"a/RECOVER_V100.PRO";
    Script({{L"a/recover2.pro", 1}, {L"a/b.pro", 1}});
    view->OnCommand(32858);
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(openers.saves.size(), 1u);
    EXPECT_EQ(openers.saves[0].op, 102);
    EXPECT_EQ(openers.saves[0].path, L"a/b.pro");
    EXPECT_EQ(openers.saves[0].version, 0x13131442);
    EXPECT_FALSE(lastSetup.open);
    EXPECT_EQ(lastSetup.defaultExtension, L"pro");
    EXPECT_EQ(lastSetup.flags, 0x800006u);

    // A cancelled Save As writes nothing.
    Script({{L"", 1}});
    view->OnCommand(6969);
    EXPECT_EQ(openers.saves.size(), 1u);
}

TEST_F(ViewSaves, OlderVersionIsWrittenOnceThenTheCurrentOneAgain)
{
    g_strDocPath = L"a/b.pro";
    // Filter 3 selects the older version for this save alone. The plain save that follows keeps
    // the new path but writes the current version.
    Script({{L"a/old.pro", 3}});
    view->OnCommand(6969);
    view->OnCommand(32858);
    ASSERT_EQ(openers.saves.size(), 2u);
    EXPECT_EQ(openers.saves[0].version, 0x13131412);
    EXPECT_EQ(openers.saves[1].path, L"a/old.pro");
    EXPECT_EQ(openers.saves[1].version, 0x13131442);

    // Filter indices count from 1; unknown ones write the current version.
    const std::pair<int, int32_t> table[] = {{0, 0x13131442}, {1, 0x13131442}, {2, 0x13131442},  {3, 0x13131412},
                                             {4, 0x1313140F}, {5, 0x131313F9}, {6, 0x131313E9},  {7, 0x131313D4},
                                             {8, 0x131313C1}, {9, 0x131313AF}, {10, 0x131313AC}, {11, 0x131313A7},
                                             {12, 0x13131442}};
    for (const auto& [index, version] : table) EXPECT_EQ(SaveVersionForFilter(index), version) << index;
}

TEST_F(ViewSaves, ProjectFolderFollowsOnlyWhileAutoUpdateIsOn)
{
    for (int autoUpdate : {1, 0}) {
        SCOPED_TRACE(autoUpdate);
        // The first round's save sets the project path. It has to be empty again, or the dialog's
        // folder would not come from the profile.
        g_strDocPath.clear();
        profile->WriteString(L"DIRECTORIES", L"PROJPATH", L"/start");
        profile->WriteInt(L"DIRECTORIES", L"AUTOUPDATE_PROJPATH", autoUpdate);
        Script({{L"/work/x/p.pro", 1}});
        view->OnCommand(6969);
        EXPECT_EQ(lastSetup.initialFolder, L"/start") << "the folder is used without a project path";
        // With auto-update on, the folder of the chosen file is stored: /work/x/p.pro gives
        // /work/x.
        EXPECT_EQ(profile->GetString(L"DIRECTORIES", L"PROJPATH", L""), autoUpdate ? L"/work/x" : L"/start");
    }
}

TEST_F(ViewRuns, UpdateRulesOfTheRunCommands)
{
    struct Case {
        const char* label;
        int cars;
        int32_t keepForward;
        int32_t id;
        bool enabled;
    } const cases[] = {
        {"reset, no vehicle", 0, 0, 32788, false},      {"reset, one vehicle", 1, 0, 32788, true},
        {"run, one vehicle", 1, 0, 32790, true},        {"back, no vehicle", 0, 0, 32791, false},
        {"to start, kept results", 1, 1, 32803, false}, {"to start", 1, 0, 32803, true},
        {"remove last, one", 1, 0, 127, false},         {"remove last, two", 2, 0, 127, true},
        {"save, no vehicle", 0, 0, 32858, true},        {"save as, no vehicle", 0, 0, 6969, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The rules are tested on the bare count; no vehicle is built for these cases.
        g_nCars = static_cast<int16_t>(c.cars);
        g_bKeepForwardResults = c.keepForward;
        ViewCmdUI ui;
        // Starts as the opposite of the expected state, so a handler that claims the command
        // without setting the state fails.
        ui.enabled = !c.enabled;
        ASSERT_TRUE(view->OnUpdateCommand(c.id, ui));
        EXPECT_EQ(ui.enabled, c.enabled);
    }
    g_bKeepForwardResults = 0;
}

TEST_F(ViewRuns, RemovingTheLastVehicleResetsTheRest)
{
    CarList list;
    for (int i = 0; i < 3; ++i) {
        // AddCar raises the vehicle count, and Coaster then fills the slot. At 10 m apart the 4 m
        // cars do not overlap.
        list.AddCar(false);
        Coaster(i, 10.0 * i);
    }
    ASSERT_EQ(g_nCars, 3);
    view->OnCommand(127);
    EXPECT_EQ(g_nCars, 2);
    EXPECT_EQ(g_ServerCardata.GetValue("BUSY"), "0") << "the full reset ran";
    // Slot 2 held the removed vehicle, and it is marked as changed although it is no longer
    // counted.
    EXPECT_EQ(g_bCarChanged[2], 1);
}

TEST_F(ViewRuns, KineticModelCheckFollowsTheImpactWindowsAndThePath)
{
    CarList list;
    list.AddCar(true);
    CCar& car = Coaster(0);
    ViewCmdUI ui;

    g_nSimModel = 1;
    g_nWheelForceFlags = 0;
    // Asking for the command state also has a side effect: it sets the wheel-force flags, but only
    // for a vehicle that has a path.
    ASSERT_TRUE(view->OnUpdateCommand(32804, ui));
    EXPECT_TRUE(ui.enabled);
    EXPECT_FALSE(ui.checked);
    EXPECT_EQ(g_nWheelForceFlags, 0) << "no path";

    car.AddTrackPoint({0, 0});
    car.AddTrackPoint({20, 0});
    view->OnUpdateCommand(32804, ui);
    EXPECT_EQ(g_nWheelForceFlags, 0x8402);

    // The command switches the model from 1 to 0, and the check mark stands for model 0.
    view->OnCommand(32804);
    EXPECT_EQ(g_nSimModel, 0);
    view->OnUpdateCommand(32804, ui);
    EXPECT_EQ(g_nWheelForceFlags, 0x8001);
    EXPECT_TRUE(ui.checked);

    // The forward calculation forces the kinetic model.
    g_nSimModel = 1;
    {
        // The state is asked while the window is shown; the block then closes it, before the
        // results are compared.
        CRurovForwardsDlg dlg;
        dlg.Show(true);
        view->OnUpdateCommand(32804, ui);
    }
    EXPECT_EQ(g_nSimModel, 0);
    EXPECT_FALSE(ui.enabled);
    EXPECT_TRUE(ui.checked);
}

TEST_F(ViewRuns, TimerWritesTheRecoveryFileOnceInMinuteFiveAndCountsSeconds)
{
    test_support::TempFolder state;
    const std::string stateText = state.Path().string();
    // Set before the recovery path is asked for, so that the file lands in the temporary folder.
    // The text it points to must live as long as this object.
    test_support::ScopedEnv env("XDG_STATE_HOME", stateText.c_str());
    fw::ScopedManualClock clock;
    // The clock stands still for all 60 calls, so a second write would mean that the minute
    // already served was not remembered.
    clock.clock.now.minute = 5;
    const int16_t interval = g_nAutoSaveInter;
    g_nAutoSaveInter = 2;
    g_nLastAutoSaveMinute = 0;
    g_bRecoverPending = 0;
    const std::filesystem::path copy(fw::ToUtf8(RecoveryFilePath()));
    ASSERT_FALSE(copy.empty());
    const int32_t seconds = view->m_nSeconds;

    int writes = 0;
    for (int i = 0; i < 60; ++i) {
        view->OnTimer();
        // The file is removed as soon as it is seen, so each further write would be counted
        // separately.
        if (std::filesystem::exists(copy)) {
            ++writes;
            std::filesystem::remove(copy);
        }
    }
    // Put back before the checks, because the interval is a global that other tests share.
    g_nAutoSaveInter = interval;
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(view->m_nSeconds - seconds, 60);
}

} // namespace
