/*
 * Sends the plan view's simulation commands by id to a real view and checks what they do to the
 * vehicles, the undo counter, the profile and the windows around the view. The frame, the tool
 * windows and the simulation link are replaced by doubles that log their calls, and dialogs are
 * replaced by callbacks that return OK or cancel. The fixture connects these doubles before a test
 * body and disconnects them afterwards; a test then issues an id with Run and asks for its enabled
 * and checked state with Update. Much of the state is global (vehicle array, pick mode, draw
 * action, undo counter), so tests set what they depend on first. Update is not a pure query:
 * several rules also end a mode or close a window, and tests rely on that.
 */
#include "platform/fw/MessageService.h"
#include "program/core/AppFrameLink.h"
#include "program/core/AppHelpers.h"
#include "program/core/MessageBoxes.h"
#include "program/core/SceneDrawing.h"
#include "program/core/ServerCardata.h"
#include "program/model/collision/ImpactModel.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/collision/RurovForwards.h"
#include "program/model/manoeuvres/DriverModelEdit.h"
#include "program/windows/planview/DrawActionCodes.h"
#include "program/windows/planview/SceneLinks.h"
#include "program/windows/planview/SimCommands.h"
#include "program/windows/planview/ViewWindowLinks.h"
#include "program/project/ProjectSupport.h"
#include "program/project/UndoRedo.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicle/DataSet.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"
#include "tests/program/windows/planview/PlanViewTestSupport.h"
#include "tests/program/model/vehicle/ModelTestSupport.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// The main frame as the commands see it: its time slider, its bars, its calls.
class RecordingFrame : public AppFrameLink {
public:
    bool HasMainFrame() override { return true; }
    // A bar that no test has set reads as hidden, because operator[] inserts false for a new id.
    bool IsToolBarVisible(int barId) override { return bars[barId]; }
    void ShowToolBar(int barId, bool show) override
    {
        bars[barId] = show;
        calls.push_back(show ? "show bar" : "hide bar");
    }
    double GetTimeEdit(bool) override { return time; }
    // Keeps each value in order and also moves the time that GetTimeEdit returns, so a command
    // that sets the slider twice shows both steps and leaves the last one in force.
    void SetTimeSlider(double t) override
    {
        slider.push_back(t);
        time = t;
    }
    // The text is matched literally later: code 8 with a redraw gives "goto 8 redraw", without one
    // "goto 8".
    void GotoTime(int scrollCode, bool redraw) override
    {
        calls.push_back("goto " + std::to_string(scrollCode) + (redraw ? " redraw" : ""));
    }
    void UpdateSimButton() override { calls.push_back("sim button"); }
    void Invalidate() override { calls.push_back("frame repaint"); }

    std::map<int, bool> bars;
    std::vector<double> slider;
    std::vector<std::string> calls;
    double time = 0;
};

// A modeless window the plan view only links to: what was asked of it.
class RecordingWindow : public ViewWindowLink {
public:
    bool Exists() override { return exists; }
    // Depends on existence as well, so a visible flag left over after Destroy or CloseRequest does
    // not count.
    bool IsVisible() override { return exists && visible; }
    // A new window starts hidden, so a command that wants it seen must call Show too. With
    // canCreate false the attempt is still logged, but no window exists afterwards.
    bool Create(CColvexView&) override
    {
        calls.push_back("create");
        exists = canCreate;
        visible = false;
        return canCreate;
    }
    void Show(bool show) override
    {
        calls.push_back(show ? "show" : "hide");
        visible = show;
    }
    // Ends the window just as Destroy does but under another log entry, so a test can tell which
    // of the two ways a command took.
    void CloseRequest() override
    {
        calls.push_back("close request");
        exists = false;
    }
    void Destroy() override
    {
        calls.push_back("destroy");
        exists = false;
    }

    bool exists = false, visible = false, canCreate = true;
    std::vector<std::string> calls;
};

// Keeps the arguments of each call in call order; an empty vector therefore proves that the
// command did not make that call.
class RecordingSimLink : public PlanViewSimLink {
public:
    void AddCustomVehPos(double t) override { added.push_back(t); }
    void ShiftCustomVehPosTimes(double dt) override { shifts.push_back(dt); }
    void RestoreMultibodyState(bool last) override { restored.push_back(last); }
    std::vector<double> added, shifts;
    std::vector<bool> restored;
};

// Connects the doubles to the view and the globals for one test. The view is created first, then
// the frame, the windows and the starting mode are set.
class SimCommands : public PlanViewTest, public ColvexViewFixture {
protected:
    SimCommands() : m_simLink(&sim)
    {
        Create();
        SetFrameLink(&frame);
        for (int k = 0; k < static_cast<int>(ViewWindowKind::Count); ++k)
            SetViewWindow(static_cast<ViewWindowKind>(k), &windows[k]);
        // Pick mode and draw action are global and would carry over from an earlier test; the
        // toggling commands give other results when a mode is already on.
        g_nMBPickState = 0;
        g_DrawHandler.SetCurrDrawAction(kCodeSelectCars);
    }
    // Runs before the members are destroyed, so the global links are cleared while the doubles
    // still exist. The dialog callbacks are dropped as well, since they capture locals of the test
    // body by reference and those are gone by now.
    ~SimCommands() override
    {
        for (int k = 0; k < static_cast<int>(ViewWindowKind::Count); ++k)
            SetViewWindow(static_cast<ViewWindowKind>(k), nullptr);
        SetFrameLink(nullptr);
        TheSimCommandDialogs() = SimCommandDialogs();
        SetDriverModelDialog(nullptr);
        DestroyOwnedForwardImpact();
        g_nMBPickState = 0;
    }

    RecordingWindow& Window(ViewWindowKind kind) { return windows[static_cast<int>(kind)]; }
    // Enabled starts as false, so a true result must have been set by the update rule. The id must
    // also be one the view handles.
    ViewCmdUI Update(int32_t id)
    {
        ViewCmdUI ui;
        ui.enabled = false;
        EXPECT_TRUE(view->OnUpdateCommand(id, ui)) << id;
        return ui;
    }
    // Checks only that the view handled the id, not that anything changed: a command whose
    // conditions are not met still counts as handled, as 109 shows.
    void Run(int32_t id) { EXPECT_TRUE(view->OnCommand(id)) << id; }

    RecordingFrame frame;
    RecordingWindow windows[static_cast<int>(ViewWindowKind::Count)];
    RecordingSimLink sim;
    // Declared after sim because it is given its address: members are built in order and destroyed
    // in reverse, so the link ends before the object it points to.
    ScopedPlanViewLink<PlanViewSimLink> m_simLink;
};

TEST_F(SimCommands, SimulateAndReturnRunsTheWholeSimulationAndComesBack)
{
    using namespace model_test;
    const int32_t autoSecondary = g_bAutoSecondaryCollisions;
    for (const int32_t automatic : {0, 1}) {
        SCOPED_TRACE(automatic);
        CarTest::Reset();
        CCar& car = RunCar(0, 10.0, {StartPhase(), LevelPhase(100.0, 100.0)});
        car.Activate();
        g_bAutoSecondaryCollisions = automatic;
        // The count runs on through both passes, so each pass compares with its own starting
        // value.
        const int redraws = window.m_nRedraws;
        Run(110);
        // 10 m/s braked at about 0.8 g comes to rest after more than a second.
        EXPECT_GT(car.GetLastPos()->time, 1.0);
        // The computed end position stays in the results in both cases. The flag decides only
        // where the vehicle is left: at the end of the run, or back at local time 0.
        if (automatic)
            EXPECT_GT(car.GetLocalTime(), 1.0);
        else
            EXPECT_DOUBLE_EQ(car.GetLocalTime(), 0.0);
        EXPECT_GT(window.m_nRedraws, redraws);
    }
    g_bAutoSecondaryCollisions = autoSecondary;
}

TEST_F(SimCommands, VehicleTimesFollowVehicleOneOrBecomeZero)
{
    const double local[3] = {1.0, 2.0, 3.5}, offset[3] = {0.0, 0.0, 0.5};
    for (int i = 0; i < 3; ++i) {
        CCar& car = WorkedExample(i);
        car.m_dLocalTime = local[i];
        car.m_dTimeOffset = offset[i];
    }
    Run(7182);
    const double synced[3] = {0.0, -1.0, -2.5};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(g_Cars[i].m_dTimeOffset, synced[i]) << i;
        EXPECT_DOUBLE_EQ(g_Cars[i].m_dLocalTime + g_Cars[i].m_dTimeOffset, 1.0) << i;
    }
    // Vehicle one keeps its display time when synchronising, so the user positions stay where they
    // are. Zeroing moves it from 1.0 to 0, and they are shifted by the same -1.0.
    EXPECT_TRUE(sim.shifts.empty());

    Run(7183);
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(g_Cars[i].m_dTimeOffset, -local[i]) << i;
    // User positions at 2.0 and 5.0 s move to 1.0 and 4.0 s.
    EXPECT_EQ(sim.shifts, std::vector<double>{-1.0});

    // One vehicle: synchronising changes nothing.
    g_nCars = 1;
    // Not zero, so that an offset wrongly recomputed or reset would show.
    g_Cars[0].m_dTimeOffset = 0.25;
    Run(7182);
    EXPECT_DOUBLE_EQ(g_Cars[0].m_dTimeOffset, 0.25);
}

TEST_F(SimCommands, PositionEditModesToggleAndSwitchThePositionLayersOn)
{
    WorkedExample(0);
    // Both layer bits start cleared, so finding them set after the steps proves that the commands
    // switched them on.
    Refresh().m_RefreshMode = 0;
    const int32_t undoOn = g_bUndoOn;
    g_bUndoOn = 1;
    // Fixes the counter at a known value, from which the loop counts one step for each command,
    // including those that switch a mode off.
    g_UndoRedo.m_nCounter = CUndoRedo::kFirstSnapshot;
    struct Step {
        int32_t id;
        int32_t mode, code;
    };
    // 6004 twice: mode 6, then 0; 6001 is intermediate position 1 (mode 2);
    // 32832 toggles the rest positions; another mode replaces the one in force.
    const Step steps[] = {{6004, 6, kCodeMoveCars},  {6004, 0, kCodeSelectCars}, {6001, 2, kCodeMoveCars},
                          {6010, 12, kCodeMoveCars}, {32832, 1, kCodeMoveCars},  {32832, 0, kCodeSelectCars}};
    int32_t counter = CUndoRedo::kFirstSnapshot;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.id);
        Run(s.id);
        EXPECT_EQ(g_nMBPickState, s.mode);
        EXPECT_EQ(g_DrawHandler.GetCurrDrawAction(), s.code);
        EXPECT_EQ(g_UndoRedo.m_nCounter, ++counter); // an undo step each
        EXPECT_TRUE(Update(s.id).checked == (s.mode != 0));
    }
    EXPECT_EQ(Refresh().m_RefreshMode & 0x18000000u, 0x18000000u);
    g_bUndoOn = undoOn;
    g_UndoRedo.m_nCounter = CUndoRedo::kFirstSnapshot;

    // The rest-position command switches the layers on only when the rest
    // positions are off; the intermediate ones when either is off.
    struct Layers {
        int32_t id;
        uint32_t before, after;
    };
    // The rest-position command looks only at bit 0x08000000: with 0x10000000 alone it adds the
    // other bit and gives 0x18000000, but with 0x08000000 alone it changes nothing. 6002 wants
    // both bits, so from 0x08000000 it also ends at 0x18000000.
    const Layers layers[] = {{32832, 0x10000000u, 0x18000000u},
                             {32832, 0x08000000u, 0x08000000u},
                             {6002, 0x08000000u, 0x18000000u},
                             {6002, 0x18000000u, 0x18000000u}};
    for (const Layers& l : layers) {
        // Without this reset the second row for the same id would find its mode in force and
        // switch it off instead of on.
        g_nMBPickState = 0;
        Refresh().m_RefreshMode = l.before;
        Run(l.id);
        EXPECT_EQ(Refresh().m_RefreshMode, l.after) << l.id << " " << l.before;
    }

    // Without vehicles the items are disabled and the mode goes back to 0.
    g_nCars = 0;
    // A mode left over from when there were vehicles; it is the update rule that clears it, with
    // no command run.
    g_nMBPickState = 5;
    const ViewCmdUI ui = Update(6003);
    EXPECT_FALSE(ui.enabled);
    EXPECT_EQ(g_nMBPickState, 0);
}

TEST_F(SimCommands, PositioningToolNeedsAVehicleInItsStartPosition)
{
    CCar& car = WorkedExample(0);
    car.ReplaceDataSets();
    // Writing a data set at local time 1.0 makes a later position current, so the vehicle no
    // longer stands at its start.
    car.m_dLocalTime = 1.0;
    car.WriteDataSetFw(false);
    ASSERT_FALSE(car.CarInStartPos());
    EXPECT_FALSE(Update(109).enabled);
    // The command tests the condition itself and leaves the arrow in force, even when it is run
    // while its item is disabled.
    Run(109);
    EXPECT_EQ(g_DrawHandler.GetCurrDrawAction(), kCodeSelectCars);

    car.SetCurrentPos(car.GetInitialPos());
    ASSERT_TRUE(car.CarInStartPos());
    EXPECT_TRUE(Update(109).enabled);
    Run(109);
    EXPECT_EQ(g_DrawHandler.GetCurrDrawAction(), kCodeMoveCars);
    EXPECT_TRUE(Update(109).checked);
    Run(109);
    EXPECT_EQ(g_DrawHandler.GetCurrDrawAction(), kCodeSelectCars);

    // The tool on while no vehicle stands at its start: the update puts the
    // arrow back, and ends the tool in mode 0 but not in another mode.
    Run(109);
    car.SetCurrentPos(car.GetLastPos());
    g_nMBPickState = 1;
    // A value the view would not set by itself here, so the 0 found below shows that the update
    // set the cursor.
    window.m_cursorId = -1;
    EXPECT_FALSE(Update(109).enabled);
    EXPECT_EQ(g_DrawHandler.GetCurrDrawAction(), kCodeMoveCars);
    EXPECT_EQ(window.m_cursorId, 0);
    // The same update in mode 0 now changes the draw action too, while in mode 1 it had only reset
    // the cursor.
    g_nMBPickState = 0;
    Update(109);
    EXPECT_EQ(g_DrawHandler.GetCurrDrawAction(), kCodeSelectCars);
}

TEST_F(SimCommands, FirstDataSetsPutActiveVehiclesBackAndTheSliderToZero)
{
    CCar& moved = WorkedExample(0);
    moved.ReplaceDataSets();
    CDataSet* initial = moved.GetInitialPos();
    ASSERT_NE(initial, nullptr);
    // Moves the vehicle and stores that as a later data set, so the command has to go back to the
    // initial one. The offset of 0.5 set below is kept and shows up in the first slider value.
    moved.GetDynParams().SetPos(30.0, 0.0, 0.5);
    moved.m_dLocalTime = 2.0;
    moved.WriteDataSetFw(false);
    moved.m_dTimeOffset = 0.5;
    ASSERT_NE(moved.GetCurrentPos(), initial);

    CCar& atStart = WorkedExample(1);
    atStart.ReplaceDataSets();
    atStart.GetDynParams().SetPos(5.0, 0.0, 0.5); // not read again: stays here
    // The vehicle already stands at its initial data set, so its position is not read back, but
    // its acceleration must still be cleared.
    atStart.GetDynParams().SetAcc(Tensa::Vector3d(1.0, 2.0, 3.0));
    CCar& inactive = WorkedExample(2);
    inactive.ReplaceDataSets();
    inactive.m_dLocalTime = 1.0;
    inactive.WriteDataSetFw(false);
    // Deactivated only after the later position was written, so there is something the command
    // could wrongly undo.
    inactive.Deactivate();
    CDataSet* inactiveCurrent = inactive.GetCurrentPos();

    // Leftovers of an earlier collision and a busy flag, both of which the command must reset.
    g_bCollisionFound = 1;
    g_ServerCardata.Clear();
    g_ServerCardata.Init();
    g_ServerCardata.SetValue("BUSY", "1");
    Run(32802);

    EXPECT_EQ(moved.GetCurrentPos(), initial);
    EXPECT_NEAR(moved.GetCOGPos().x, 0.0, 1e-9);
    EXPECT_DOUBLE_EQ(moved.m_dLocalTime, 0.0);
    EXPECT_DOUBLE_EQ(atStart.GetCOGPos().x, 5.0);
    EXPECT_EQ(atStart.GetDynParams().GetAcc(), Tensa::Vector3d(0.0, 0.0, 0.0));
    EXPECT_EQ(inactive.GetCurrentPos(), inactiveCurrent);
    EXPECT_EQ(g_bCollisionFound, 0);
    EXPECT_EQ(g_ServerCardata.GetValue("BUSY"), "0");
    // The read vehicle's time (local time 0 plus offset 0.5), then 0.
    EXPECT_EQ(frame.slider, (std::vector<double>{0.5, 0.0}));
}

TEST_F(SimCommands, ForwardImpactNeedsTwoActiveVehiclesAndReplacesAVisibleDialog)
{
    WorkedExample(0);
    // Two vehicles exist but only one is active, so the command shows a message and makes no
    // dialog.
    WorkedExample(1).Deactivate();
    fw::ScopedRecordingMessages messages;
    Run(106);
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, LoadAppString(1164));
    EXPECT_EQ(g_pRurovForwardsDlg, nullptr);

    g_Cars[1].Activate();
    g_nMBPickState = 3;
    Run(106);
    EXPECT_EQ(g_nMBPickState, 0); // picks ended
    ASSERT_NE(g_pRurovForwardsDlg, nullptr);
    EXPECT_EQ(IsRurovForwardsDlgVisible(), 1);
    EXPECT_TRUE(Update(106).checked);

    // A visible dialog with a window gets the close request, which destroys
    // it, and a new one is made.
    struct ForwardWindow : ToolWindow {
        bool IsOpen() const override { return true; }
        bool IsVisible() const override { return true; }
        int32_t Show(int32_t) override { return 1; }
        bool Enable(bool) override { return true; }
        // Plays the part of the real window, whose closing deletes the dialog; the command must
        // therefore not go on using the old dialog after the close request.
        void Close() override
        {
            ++closes;
            delete g_pRurovForwardsDlg;
        }
        void Destroy() override {}
        int closes = 0;
    } forward;
    auto* shown = new CRurovForwardsDlg();
    shown->Show(true);
    int made = 0;
    // Keeps no pointer to the new dialog; the test reaches it through g_pRurovForwardsDlg.
    TheSimCommandDialogs().createForwardImpact = [&](CColvexView&) {
        ++made;
        (new CRurovForwardsDlg())->Show(true);
    };
    {
        // Limited to this block, so the slot is released before the local window object goes out
        // of scope.
        ToolWindowRegistration registration(ToolSlot::ForwardImpactDlg, &forward);
        Run(106);
    }
    EXPECT_EQ(forward.closes, 1);
    EXPECT_EQ(made, 1);
    ASSERT_NE(g_pRurovForwardsDlg, nullptr);
    EXPECT_NE(g_pRurovForwardsDlg, shown);
    delete g_pRurovForwardsDlg;
}

TEST_F(SimCommands, SimulationParametersAreKeptOnlyOnOk)
{
    WorkedExample(0);
    g_bSimStopCriterion = 0;
    g_dMaxSimTime = 5.0;
    g_bSaveEveryStep = 0;
    SimParameterValues seen;
    bool ok = false;
    // Writes the same new values in both runs and varies only the return value, so the first run
    // proves that edits are dropped on cancel, from the globals and the profile alike.
    TheSimCommandDialogs().simulationParameters = [&](SimParameterValues& v) {
        seen = v;
        v.stopCriterion = 1;
        v.maxSimTime = 12.5;
        v.saveEveryStep = 1;
        v.showInactiveCars = 0;
        v.updateInactiveCars = 1;
        return ok;
    };
    Refresh().m_bShowInactiveCars = 1;
    Refresh().m_bUpdateInactiveCars = 0;

    Run(32807);
    EXPECT_DOUBLE_EQ(seen.maxSimTime, 5.0);
    EXPECT_EQ(seen.showInactiveCars, 1);
    EXPECT_FALSE(profile->HasKey(L"PARAMETERS", L"SAVEINTEGRSTEP"));
    EXPECT_FALSE(profile->HasKey(L"PARAMETERS", L"SIMSTOPKRIT"));
    EXPECT_FALSE(profile->HasKey(L"PARAMETERS", L"MAXSIMTIME"));
    EXPECT_DOUBLE_EQ(g_dMaxSimTime, 5.0);

    ok = true;
    Run(32807);
    EXPECT_EQ(g_bSimStopCriterion, 1);
    EXPECT_DOUBLE_EQ(g_dMaxSimTime, 12.5);
    EXPECT_EQ(g_bSaveEveryStep, 1);
    EXPECT_EQ(Refresh().m_bShowInactiveCars, 0);
    EXPECT_EQ(Refresh().m_bUpdateInactiveCars, 1);
    // The default of -1 differs from the expected 1, so a missing key cannot pass for a stored
    // value.
    EXPECT_EQ(profile->GetInt(L"PARAMETERS", L"SAVEINTEGRSTEP", -1), 1);
    EXPECT_EQ(profile->GetInt(L"PARAMETERS", L"SIMSTOPKRIT", -1), 1);
    // The time is stored as text with six decimals: 12.5 becomes "12.500000".
    EXPECT_EQ(profile->GetString(L"PARAMETERS", L"MAXSIMTIME", L""), L"12.500000");

    // The rule lets the frame show the activation first.
    frame.calls.clear();
    EXPECT_TRUE(Update(32807).enabled);
    EXPECT_EQ(frame.calls, std::vector<std::string>{"sim button"});
}

TEST_F(SimCommands, DriverModelGoesIntoEverySlotOnOk)
{
    WorkedExample(0);
    // The dialog works with a choice one lower than the stored model: 2 is shown as choice 1, and
    // choice 1 on OK is stored as 2, in the vehicles and in the profile.
    g_Cars[0].m_nDriverModel = 2;
    g_Cars[0].m_dLookAhead = 0.8;
    g_Cars[5].m_dSteeringRatio = 16.0;
    g_Cars[kExchangeSlot].m_dLookAhead = 9.0;
    DriverModelValues seen;
    bool ok = false;
    SetDriverModelDialog([&](DriverModelValues& v) {
        seen = v;
        v = DriverModelValues{1.2, 0.5, 0.7, 3.0, 0.1, 0.2, 99.0, ok ? 1 : 0};
        return ok;
    });
    Run(7069);
    EXPECT_EQ(seen.modelChoice, 1);
    EXPECT_DOUBLE_EQ(seen.lookAhead, 0.8);
    EXPECT_DOUBLE_EQ(g_Cars[3].m_dLookAhead, 0.5); // the record's default: cancelled
    EXPECT_FALSE(profile->HasKey(L"DRIVERMODEL", L"DRIVERMODEL"));

    ok = true;
    Run(7069);
    // Covers the whole array, including slots that hold no vehicle yet, so vehicles added later
    // start with the chosen driver model.
    for (int slot = 0; slot < kMaxCars; ++slot) {
        SCOPED_TRACE(slot);
        const CCar& car = g_Cars[slot];
        EXPECT_DOUBLE_EQ(car.m_dLookAhead, 1.2);
        EXPECT_DOUBLE_EQ(car.m_dMaxSteerAngle, 0.5);
        EXPECT_DOUBLE_EQ(car.m_dMaxSteerRate, 0.7);
        EXPECT_DOUBLE_EQ(car.m_PID[1].coeff[0], 3.0);
        EXPECT_DOUBLE_EQ(car.m_PID[1].coeff[1], 0.1);
        EXPECT_DOUBLE_EQ(car.m_PID[1].coeff[2], 0.2);
        EXPECT_EQ(car.m_nDriverModel, 2);
    }
    // Values outside the copy stay as they were: slot 5 keeps its own steering ratio, and the
    // exchange slot, which lies beyond the kMaxCars range, keeps its look-ahead of 9.0.
    EXPECT_DOUBLE_EQ(g_Cars[5].m_dSteeringRatio, 16.0);
    EXPECT_DOUBLE_EQ(g_Cars[kExchangeSlot].m_dLookAhead, 9.0);
    EXPECT_EQ(profile->GetInt(L"DRIVERMODEL", L"DRIVERMODEL", -1), 2);
}

TEST_F(SimCommands, OptimiserFrameTogglesAndFollowsTheKeptResults)
{
    WorkedExample(0);
    // The forward calculation that opens together with the optimiser needs two active vehicles.
    WorkedExample(1);
    RecordingWindow& optimiser = Window(ViewWindowKind::Optimizer);
    Run(32833);
    EXPECT_EQ(optimiser.calls, (std::vector<std::string>{"create", "show"}));
    // The forward calculation opens beside it.
    EXPECT_EQ(IsRurovForwardsDlgVisible(), 1);
    EXPECT_TRUE(Update(32833).checked);

    Run(32833);
    EXPECT_EQ(optimiser.calls.back(), "destroy");
    EXPECT_FALSE(Update(32833).checked);

    // A failed creation leaves none; kept forward results disable it and end an open one.
    optimiser.canCreate = false;
    Run(32833);
    EXPECT_FALSE(optimiser.Exists());
    // Set directly, since creation is blocked, to give the update rule an open window to end.
    optimiser.exists = true;
    g_bKeepForwardResults = 1;
    const ViewCmdUI ui = Update(32833);
    EXPECT_FALSE(ui.enabled);
    EXPECT_FALSE(optimiser.Exists());
}

TEST_F(SimCommands, KinematicsFrameAndBarExcludeEachOther)
{
    WorkedExample(0);
    RecordingWindow& kin = Window(ViewWindowKind::Kinematics);
    // Starts with the bar showing, so opening the frame has something to hide. The two commands
    // mirror each other: 369 opens the frame and hides the bar, 7029 shows the bar and asks the
    // frame to close.
    frame.bars[kKinematicsBar] = true;
    Run(369);
    EXPECT_FALSE(frame.bars[kKinematicsBar]);
    EXPECT_EQ(kin.calls, (std::vector<std::string>{"create", "show"}));
    EXPECT_TRUE(Update(369).checked);
    EXPECT_EQ(profile->GetInt(L"PARAMETERS", L"USEKINTOOLBAR", -1), 1);

    Run(7029);
    EXPECT_EQ(kin.calls.back(), "close request");
    EXPECT_TRUE(frame.bars[kKinematicsBar]);
    EXPECT_TRUE(Update(7029).checked);
    Run(7029);
    EXPECT_FALSE(frame.bars[kKinematicsBar]);
    EXPECT_FALSE(Update(7029).checked);

    // The frame open: 369 closes it and makes none.
    kin.exists = true;
    kin.calls.clear();
    Run(369);
    EXPECT_EQ(kin.calls, std::vector<std::string>{"close request"});
}

TEST_F(SimCommands, CatalogueAndAvoidanceWindowsToggle)
{
    WorkedExample(0);
    RecordingWindow& ees = Window(ViewWindowKind::EESCatalogue);
    Run(7046);
    Run(7046);
    // The catalogue is hidden, not destroyed, on the second call, so its check mark must follow
    // visibility and not existence.
    EXPECT_EQ(ees.calls, (std::vector<std::string>{"create", "show", "hide"}));
    EXPECT_FALSE(Update(7046).checked);
    Run(7046);
    EXPECT_TRUE(Update(7046).checked);

    RecordingWindow& avoidance = Window(ViewWindowKind::KineticAvoidance);
    Run(7090);
    // This window gets no Show call and stays invisible in the double, so its check mark follows
    // existence, and switching it off is a close request.
    EXPECT_TRUE(Update(7090).checked);
    Run(7090);
    EXPECT_EQ(avoidance.calls, (std::vector<std::string>{"create", "close request"}));
}

TEST_F(SimCommands, ResultsStartAndEndMoveTheDisplayTime)
{
    CCar& car = WorkedExample(0);
    car.ReplaceDataSets();
    car.m_dLocalTime = 1.5;
    car.WriteDataSetFw(false);
    car.m_dTimeOffset = -0.5;
    double earliest = 0, latest = 0;
    // The expected limits come from the same vehicles before the commands run, so the test does
    // not depend on the example's times.
    GetResultTimeRange(earliest, latest);
    // The end comes first, then the start. The flag passed on for the multibody state is true for
    // the end and false for the start, in the order checked below.
    Run(32794);
    Run(32793);
    EXPECT_EQ(frame.slider, (std::vector<double>{latest, earliest}));
    EXPECT_EQ(std::count(frame.calls.begin(), frame.calls.end(), "goto 8 redraw"), 2);
    EXPECT_EQ(sim.restored, (std::vector<bool>{true, false}));
    // No occupant replay and no multibody bodies: the frame is not repainted.
    EXPECT_EQ(std::count(frame.calls.begin(), frame.calls.end(), "frame repaint"), 0);
}

TEST_F(SimCommands, UserPositionsAndDialogsOfOtherIssues)
{
    WorkedExample(0);
    frame.time = 2.25;
    Run(7462);
    EXPECT_EQ(sim.added, std::vector<double>{2.25});

    const int redraws = window.m_nRedraws;
    Run(7463); // no dialog: cancelled
    EXPECT_EQ(window.m_nRedraws, redraws);
    TheSimCommandDialogs().customVehPositions = [] { return true; };
    Run(7463);
    EXPECT_EQ(window.m_nRedraws, redraws + 1);

    // Different numbers show whose curve is whose when they come back.
    g_Cars[0].m_StiffnessCurve.testNo = 4;
    WorkedExample(1).m_StiffnessCurve.testNo = 5;
    bool ok = false;
    // Receives one curve per vehicle, in vehicle order, as a copy: the edit to the second one
    // reaches vehicle 1 only when the dialog returns OK.
    TheSimCommandDialogs().stiffness = [&](std::vector<CarStiffnessCurve>& curves) {
        EXPECT_EQ(curves.size(), 2u);
        curves[1].testNo = 9;
        return ok;
    };
    Run(7083);
    EXPECT_EQ(g_Cars[1].m_StiffnessCurve.testNo, 5);
    ok = true;
    Run(7083);
    EXPECT_EQ(g_Cars[0].m_StiffnessCurve.testNo, 4);
    EXPECT_EQ(g_Cars[1].m_StiffnessCurve.testNo, 9);
}

TEST_F(SimCommands, UpdateRulesFollowTheVehiclesAndTheWindows)
{
    struct Rule {
        int32_t id;
        bool withoutCars, withOneCar;
    };
    // Four ids work without vehicles: 110, 7068, 7046 and 7029. The others need one, except 106,
    // which is false in both columns because it needs two.
    const Rule rules[] = {{110, true, true},   {32807, false, true}, {7069, false, true},  {7182, false, true},
                          {7183, false, true}, {32794, false, true}, {32793, false, true}, {32802, false, true},
                          {106, false, false}, {32833, false, true}, {7068, true, true},   {7083, false, true},
                          {7046, true, true},  {369, false, true},   {7029, true, true},   {7066, false, true},
                          {7090, false, true}, {32832, false, true}, {6005, false, true},  {7462, false, true},
                          {7463, false, true}};
    // All ids are checked on the empty project first, because adding a vehicle for one of them
    // would change the result for the rest.
    for (const Rule& r : rules) EXPECT_EQ(Update(r.id).enabled, r.withoutCars) << r.id;
    WorkedExample(0);
    for (const Rule& r : rules) EXPECT_EQ(Update(r.id).enabled, r.withOneCar) << r.id;

    // 106: two vehicles and no backward impact window.
    WorkedExample(1);
    EXPECT_TRUE(Update(106).enabled);
    Window(ViewWindowKind::BackwardImpact).exists = true;
    EXPECT_FALSE(Update(106).enabled);

    // A body drawing edited alone greys what moves vehicles or times, not the driver model.
    struct EditedDrawing : PlanViewSceneLink {
        // A non-null drawing is what tells the view that a body drawing is being edited.
        Zeichna::CDxfDraw* EditedCarDrawing() override { return &drawing; }
        Zeichna::CDxfDraw drawing;
    } edited;
    // Declared after the object it points to, so the link is undone first when the test ends.
    ScopedPlanViewLink<PlanViewSceneLink> link(&edited);
    for (const int32_t id : {32807, 7182, 7183, 32794, 32793, 32802}) EXPECT_FALSE(Update(id).enabled) << id;
    EXPECT_TRUE(Update(7069).enabled);
}

} // namespace
