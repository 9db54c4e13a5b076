// The plan view's simulation and analysis commands.
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/SimCommands.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/Profile.h"
#include "program/core/AppFrameLink.h"
#include "program/core/AppHelpers.h"
#include "program/app/ColvexApp.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/core/ServerCardata.h"
#include "program/model/collision/ImpactModel.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/collision/OptimizerTrialPool.h"
#include "program/model/collision/RurovForwards.h"
#include "program/model/collision/RurovList.h"
#include "program/model/manoeuvres/DriverModelEdit.h"
#include "program/model/multibody/MBSystem.h"
#include "program/windows/planview/CursorClip.h"
#include "program/windows/planview/DrawActionCodes.h"
#include "program/windows/planview/SceneLinks.h"
#include "program/windows/planview/ViewWindowLinks.h"
#include "program/project/ProjectSupport.h"
#include "program/project/UndoRedo.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicle/ForwardRun.h"
#include "zeichna/tools/DrawHandler.h"

#include <algorithm>
#include <string>
#include <memory>

namespace {

// SimCommandRows binds these ids to the functions below. Ids 6001 to 6010 share one row, and
// PositionEditMode computes with them and with a literal 6002, so the range cannot be renumbered
// here alone.
enum : int32_t {
    kCmdSimulateAndReturn = 110,
    kCmdSimulationParameters = 32807,
    kCmdDriverModel = 7069,
    kCmdSynchroniseTimes = 7182,
    kCmdTimeZero = 7183,
    kCmdGotoResultsEnd = 32794,
    kCmdGotoResultsStart = 32793,
    kCmdGotoFirstDataSets = 32802,
    kCmdImpactForwards = 106,
    kCmdOptimizer = 32833,
    kCmdRurov3Sheet = 7068,
    kCmdStiffness = 7083,
    kCmdEESCatalogue = 7046,
    kCmdKinematicsFrame = 369,
    kCmdKinematicsBar = 7029,
    kCmdKinSteering = 7066,
    kCmdKineticAvoidance = 7090,
    kCmdEditRestPositions = 32832,
    kCmdFirstInterPosition = 6001,
    kCmdLastInterPosition = 6010,
    kCmdPositioningTool = 109,
    kCmdAddCustomVehPos = 7462,
    kCmdCustomVehPositions = 7463,
};

// Text id of the message OnCalcImpactForwards shows when fewer than two listed cars are active.
constexpr uint32_t kStrTooFewActiveCars = 1164;
// Display bits the position-edit modes switch on: rest and intermediate positions.
constexpr uint32_t kBitRestPositions = 0x8000000, kBitInterPositions = 0x10000000;
// Position-edit mode of the rest positions.
constexpr int32_t kModeRestPositions = 1;
// Bit of CRefreshParams::m_nWhen2Save: the side view follows the display time.
constexpr int16_t kWhen2SaveSideView = 0x8;
// GotoTime's scroll code of a finished move.
constexpr int kScrollEnd = 8;

// The controller of the forward impact calculation while no window is made for it.
std::unique_ptr<CRurovForwardsDlg>& OwnedController()
{
    // Created on first use. Only CreateForwardImpact fills it, and only when no
    // createForwardImpact hook is set; CloseForwardImpact and DestroyOwnedForwardImpact empty it.
    static std::unique_ptr<CRurovForwardsDlg> owned;
    return owned;
}

bool EditingCarDrawing()
{
    return SceneLink::Get().EditedCarDrawing() != nullptr;
}

// Compares the raw count, without the clamp of CarCount. UpdateImpactForwards asks for 2, because
// an impact needs a pair.
bool HasCars(int atLeast = 1)
{
    return g_nCars >= atLeast;
}

// The rule most commands share: no body drawing edited alone and a vehicle.
void EnableWithCarsNotEditing(CColvexView&, int32_t, ViewCmdUI& ui)
{
    ui.enabled = !EditingCarDrawing() && HasCars();
}

// The weaker rule: the command stays available while a car's drawing is being edited.
void EnableWithCars(CColvexView&, int32_t, ViewCmdUI& ui)
{
    ui.enabled = HasCars();
}

void AlwaysEnabled(CColvexView&, int32_t, ViewCmdUI& ui)
{
    ui.enabled = true;
}

// Upper bound for the loops over g_Cars. The clamp keeps an index inside the array whatever
// g_nCars holds; a count of -1 gives 0 and the loops do nothing.
int CarCount()
{
    return std::clamp<int>(g_nCars, 0, kMaxCars);
}

// May be null, so the callers test the pointer before they use it.
CRefreshParams* Refresh()
{
    return g_pRefreshParams;
}

// "%f" in the C locale: 5 s is 5.000000.
std::wstring FormatFixed6(double value)
{
    // The formatted number is plain ASCII, so widening it character by character loses nothing.
    const std::string text = KZVLib::FormatC("%f", value);
    return std::wstring(text.begin(), text.end());
}

// Runs the forward simulation from the current positions. They are saved first so that the cars
// can be put back afterwards; with g_bAutoSecondaryCollisions set the restore is left out and the
// cars stay where the run left them.
void SimulateAndReturn(CColvexView& view)
{
    SaveAllCurrPos(1);
    RunForwardSimulation(1, 0);
    if (!g_bAutoSecondaryCollisions) RestoreAllCurrPos(1);
    view.Invalidate();
}

void SimulationParameters(CColvexView& view)
{
    if (EditSimulationParameters(TheSimCommandDialogs().simulationParameters)) view.Invalidate();
}

// Gives the cars one common display time, local time plus offset, taken from car 0. If car 0 has
// local time 2 and offset 1, the common time is 3, and a car with local time 5 gets the offset -2.
// Local times are not touched.
void SynchroniseTimes(CColvexView& view)
{
    if (CarCount() > 0) {
        const double t = g_Cars[0].m_dLocalTime + g_Cars[0].m_dTimeOffset;
        for (int i = 1; i < CarCount(); ++i) g_Cars[i].m_dTimeOffset = t - g_Cars[i].m_dLocalTime;
    }
    view.Invalidate();
}

// Makes the present state of each car display time 0: a local time of 4 gets the offset -4. The
// custom vehicle positions have no car of their own here and are shifted by car 0's local time.
void MakeTimeZero(CColvexView& view)
{
    for (int i = 0; i < CarCount(); ++i) g_Cars[i].m_dTimeOffset = -g_Cars[i].m_dLocalTime;
    SimLink::Get().ShiftCustomVehPosTimes(-g_Cars[0].m_dLocalTime);
    view.Invalidate();
}

// Moves the display to the latest result time for true and to the earliest for false. The range
// starts as 0 to 0 and is filled by GetResultTimeRange.
void GotoResultsEnd(bool end)
{
    double earliest = 0, latest = 0;
    GetResultTimeRange(earliest, latest);
    const double t = end ? latest : earliest;
    AppFrameLink& frame = FrameLink();
    if (frame.HasMainFrame()) {
        // GotoTime is handed a scroll code but no time, so the slider has to stand at t before the
        // call.
        frame.SetTimeSlider(t);
        frame.GotoTime(kScrollEnd, true);
    }
    ToolWindowTable& windows = ToolWindows();
    if (ToolWindow* w = windows.Get(ToolSlot::View3DWnd)) w->Update();
    // The side view is refreshed only if its bit is set in the user's update settings; the 3D view
    // above has no such condition.
    if (Refresh() && (Refresh()->m_nWhen2Save & kWhen2SaveSideView))
        if (ToolWindow* w = windows.Get(ToolSlot::SideViewWnd)) w->Update();
    // The null test must come first, because the right-hand side reads the body list through the
    // pointer.
    const bool multibody = g_pMBSystem && !g_pMBSystem->m_Bodies.empty();
    if (frame.HasMainFrame() && (SimLink::Get().HasOccupantReplay() || multibody)) frame.Invalidate();
    SimLink::Get().RestoreMultibodyState(end);
}

// Sends the visible forward impact window its close request; the window
// destroys itself. The controller made without a window goes at once.
void CloseForwardImpact()
{
    // A real window comes first and is only asked to close, so its object may outlive this call.
    // Without one, the owned controller is destroyed here.
    if (ToolWindow* w = ToolWindows().Get(ToolSlot::ForwardImpactDlg)) {
        w->Close();
        return;
    }
    // The reset is done only when the global pointer refers to the owned controller. A dialog that
    // somebody else owns is merely hidden, since deleting it is not this function's business.
    std::unique_ptr<CRurovForwardsDlg>& owned = OwnedController();
    if (owned && g_pRurovForwardsDlg == owned.get())
        owned.reset();
    else if (g_pRurovForwardsDlg)
        g_pRurovForwardsDlg->Show(false);
}

void CreateForwardImpact(CColvexView& view)
{
    // An installed hook builds the real window and takes over completely. The controller without a
    // window is the fallback that lets the calculation run with no dialog.
    if (const auto& create = TheSimCommandDialogs().createForwardImpact) {
        create(view);
        return;
    }
    std::unique_ptr<CRurovForwardsDlg>& owned = OwnedController();
    owned = std::make_unique<CRurovForwardsDlg>();
    owned->Show(true);
}

// Toggles the optimizer window. The undo step is saved before either branch, so closing the window
// records one as well.
void Optimizer(CColvexView& view)
{
    g_UndoRedo.SaveUndoStep(1, 16);
    ViewWindowLink& frame = GetViewWindow(ViewWindowKind::Optimizer);
    if (frame.Exists()) {
        frame.Destroy();
    } else if (frame.Create(view)) {
        if (!frame.IsVisible()) frame.Show(true);
        // The workers start while the user sets the search up.
        if (OptimizerTrialPool* pool = GetOptimizerTrialPool()) pool->StartAhead();
    }
    // Reached after closing as well as after opening. The visibility test is needed because
    // OnCalcImpactForwards closes a forward impact window that is already visible.
    if (!IsRurovForwardsDlgVisible()) view.OnCalcImpactForwards();
}

// This update has a side effect: once the command is no longer allowed, because the cars are gone
// or g_bKeepForwardResults is set, an open optimizer window is destroyed.
void UpdateOptimizer(CColvexView&, int32_t, ViewCmdUI& ui)
{
    ViewWindowLink& frame = GetViewWindow(ViewWindowKind::Optimizer);
    ui.enabled = HasCars() && !g_bKeepForwardResults;
    if (!ui.enabled && frame.Exists()) frame.Destroy();
    // Read after the possible Destroy, so the tick shows the state that results from it.
    ui.checked = frame.Exists();
}

// Lets the dialog work on copies of the curves, one per car in car order. Nothing reaches the cars
// unless the dialog returns true.
void Stiffness()
{
    const auto& dialog = TheSimCommandDialogs().stiffness;
    if (!dialog) return;
    std::vector<CarStiffnessCurve> curves;
    for (int i = 0; i < CarCount(); ++i) curves.push_back(g_Cars[i].m_StiffnessCurve);
    if (!dialog(curves)) return;
    // Bounded by both counts, because the dialog gets the vector itself and may return it with
    // another length. If it comes back shorter, the remaining cars keep their curves.
    for (int i = 0; i < CarCount() && i < static_cast<int>(curves.size()); ++i) g_Cars[i].m_StiffnessCurve = curves[i];
}

// Creates the window on first use and afterwards only switches its visibility. It is hidden, not
// destroyed, so the command's tick has to ask for both Exists and IsVisible.
void EESCatalogue(CColvexView& view)
{
    ViewWindowLink& frame = GetViewWindow(ViewWindowKind::EESCatalogue);
    if (!frame.Exists() && !frame.Create(view)) return;
    frame.Show(!frame.IsVisible());
}

// The kinematics bar's setting is read and written back, so that the key exists.
void TouchKinToolbarSetting()
{
    fw::Profile& profile = fw::AppProfile();
    // The default of 1 is what gets stored when the key is missing; an existing value is written
    // back as it was.
    profile.WriteInt(L"PARAMETERS", L"USEKINTOOLBAR", profile.GetInt(L"PARAMETERS", L"USEKINTOOLBAR", 1));
}

// Toggles the kinematics window. The kinematics toolbar is hidden first, and KinematicsBar closes
// this window in turn, so the two are not shown side by side.
void KinematicsFrame(CColvexView& view)
{
    TouchKinToolbarSetting();
    AppFrameLink& mainFrame = FrameLink();
    if (mainFrame.IsToolBarVisible(kKinematicsBar)) mainFrame.ShowToolBar(kKinematicsBar, false);
    ViewWindowLink& frame = GetViewWindow(ViewWindowKind::Kinematics);
    if (frame.Exists()) {
        frame.CloseRequest();
        return;
    }
    if (frame.Create(view) && !frame.IsVisible()) frame.Show(true);
}

// Counterpart of KinematicsFrame: an open kinematics window is asked to close, then the toolbar's
// visibility is reversed. Without a main frame there is no toolbar to switch and only the window
// is dealt with.
void KinematicsBar()
{
    TouchKinToolbarSetting();
    ViewWindowLink& frame = GetViewWindow(ViewWindowKind::Kinematics);
    if (frame.Exists()) frame.CloseRequest();
    AppFrameLink& mainFrame = FrameLink();
    if (mainFrame.HasMainFrame()) mainFrame.ShowToolBar(kKinematicsBar, !mainFrame.IsToolBarVisible(kKinematicsBar));
}

void KineticAvoidance(CColvexView& view)
{
    ViewWindowLink& dialog = GetViewWindow(ViewWindowKind::KineticAvoidance);
    if (dialog.Exists())
        dialog.CloseRequest();
    else
        dialog.Create(view);
}

// 6001 and any id of the range without its own mode: intermediate position 1.
int32_t PositionEditMode(int32_t id)
{
    if (id == kCmdEditRestPositions) return kModeRestPositions;
    // Catches 6001 itself as well as ids outside the range, so the line below sees only 6002 to
    // 6010.
    if (id <= kCmdFirstInterPosition || id > kCmdLastInterPosition) return 2;
    // 6002 gives 4 and 6010 gives 12. Mode 3 is not produced by a command id.
    return id - 6002 + 4;
}

// Toggles one position-edit mode: choosing the active mode again ends it, choosing another
// switches straight over. Handles the rest positions and the intermediate positions alike, told
// apart by the id.
void SetPositionEditMode(CColvexView& view, int32_t id)
{
    const int32_t mode = PositionEditMode(id);
    g_UndoRedo.SaveUndoStep(0, id == kCmdEditRestPositions ? 10 : 17);
    // Read before ResetPickStates, since the toggle below needs the mode that was active when the
    // command arrived.
    const int32_t old = g_nMBPickState;
    ResetPickStates();
    g_nMBPickState = old == mode ? 0 : mode;

    if (CRefreshParams* r = Refresh()) {
        const uint32_t both = kBitRestPositions | kBitInterPositions;
        // The two cases differ. For rest positions only the rest bit is tested; for intermediate
        // positions one missing bit of the two is enough. In either case nothing happens when the
        // command has just ended the mode.
        const bool switchOn = id == kCmdEditRestPositions
                                  ? !(r->m_RefreshMode & kBitRestPositions) && g_nMBPickState == kModeRestPositions
                                  : g_nMBPickState != 0 && (r->m_RefreshMode & both) != both;
        if (switchOn) {
            // Both bits are added together and the others are kept. Leaving the mode does not
            // clear them, so the positions remain displayed.
            r->SetRefreshMode(r->m_RefreshMode | both);
            view.Invalidate();
        }
    }
    // The draw action follows the mode: moving cars while it is on, selecting cars once it has
    // been toggled off.
    g_DrawHandler.SetCurrDrawAction(g_nMBPickState == mode ? kCodeMoveCars : kCodeSelectCars);
}

// Without cars the mode is ended here, during the update, so that no pick state outlives the
// vehicles it refers to. The tick compares with the mode of the row's own id, which lets the ids
// of the shared range be ticked one at a time.
void UpdatePositionEditMode(CColvexView&, int32_t id, ViewCmdUI& ui)
{
    ui.enabled = HasCars();
    if (!ui.enabled) g_nMBPickState = 0;
    ui.checked = g_nMBPickState == PositionEditMode(id);
}

bool AnyCarInStartPos()
{
    for (int i = 0; i < CarCount(); ++i)
        if (g_Cars[i].CarInStartPos()) return true;
    return false;
}

// Toggles moving the cars with the mouse. It can be switched on only while at least one car stands
// in its start position; otherwise the command falls back to selecting.
void PositioningTool()
{
    g_UndoRedo.SaveUndoStep(1, 48);
    if (!HasCars()) return;
    const bool inStart = AnyCarInStartPos();
    ResetPickStates();
    const bool on = g_DrawHandler.GetCurrDrawAction() != kCodeMoveCars && inStart;
    g_DrawHandler.SetCurrDrawAction(on ? kCodeMoveCars : kCodeSelectCars);
}

// Sets the button state and also ends the tool by itself once no car is left in its start
// position.
void UpdatePositioningTool(CColvexView& view, int32_t, ViewCmdUI& ui)
{
    const bool inStart = HasCars() && AnyCarInStartPos();
    const bool active = g_DrawHandler.GetCurrDrawAction() == kCodeMoveCars;
    ui.enabled = !EditingCarDrawing() && HasCars() && inStart;
    ui.checked = active;
    // The part below runs only when the tool is active without a car in its start position.
    if (inStart || !active) return;
    if (PlanViewWindow* window = view.Window()) SetWindowClassCursor(*window, kArrowCursor);
    // A position-edit mode uses the same draw action, so the action is taken away only when no
    // such mode is on. Without this test the update would end rest or intermediate position
    // editing.
    if (g_nMBPickState == 0) g_DrawHandler.SetCurrDrawAction(kCodeSelectCars);
}

// Needs two cars, no open backward impact window and a default pair. GetDefaultRurovPair is called
// for its result alone; the car numbers it delivers are dropped.
void UpdateImpactForwards(CColvexView&, int32_t, ViewCmdUI& ui)
{
    int car1 = -1, car2 = -1;
    ui.enabled =
        HasCars(2) && !GetViewWindow(ViewWindowKind::BackwardImpact).Exists() && GetDefaultRurovPair(car1, car2) != 0;
    ui.checked = IsRurovForwardsDlgVisible() != 0;
}

// A row for a single command: first and last id are the same. Ranges are built as a ViewCommandRow
// directly.
ViewCommandRow Row(int32_t id, std::function<void(CColvexView&, int32_t)> run,
                   std::function<void(CColvexView&, int32_t, ViewCmdUI&)> update)
{
    return ViewCommandRow{id, id, std::move(run), std::move(update)};
}

} // namespace

void PlanViewSimLink::RestoreMultibodyState(bool last)
{
    g_pMBSystem->RestoreStoredState(last);
}

// One shared set of dialog hooks, looked up when a command runs, so a hook may be installed after
// the command rows were built. The commands here test a hook before calling it; an empty one makes
// the command do nothing, except for createForwardImpact, which has a fallback.
SimCommandDialogs& TheSimCommandDialogs()
{
    static SimCommandDialogs dialogs;
    return dialogs;
}

// Collects the settings into a value struct, lets the dialog edit it and writes it back on
// acceptance. Returns false, with globals and profile unchanged, if there is no dialog or it
// returns false.
bool EditSimulationParameters(const std::function<bool(SimParameterValues& values)>& dialog)
{
    SimParameterValues values;
    values.stopCriterion = g_bSimStopCriterion;
    values.maxSimTime = g_dMaxSimTime;
    values.saveEveryStep = g_bSaveEveryStep;
    // Without refresh parameters the two display options keep the defaults of the struct, and the
    // write-back below leaves them out too.
    if (const CRefreshParams* r = Refresh()) {
        values.showInactiveCars = r->m_bShowInactiveCars;
        values.updateInactiveCars = r->m_bUpdateInactiveCars;
    }
    if (!dialog || !dialog(values)) return false;

    g_bSimStopCriterion = values.stopCriterion;
    g_dMaxSimTime = values.maxSimTime;
    g_bSaveEveryStep = values.saveEveryStep;
    if (CRefreshParams* r = Refresh()) {
        r->m_bShowInactiveCars = values.showInactiveCars;
        r->m_bUpdateInactiveCars = values.updateInactiveCars;
    }
    fw::Profile& profile = fw::AppProfile();
    profile.WriteInt(L"PARAMETERS", L"SAVEINTEGRSTEP", g_bSaveEveryStep);
    profile.WriteInt(L"PARAMETERS", L"SIMSTOPKRIT", g_bSimStopCriterion);
    // Stored as text with a decimal point whatever the user's locale, because FormatFixed6 formats
    // in the C locale.
    profile.WriteString(L"PARAMETERS", L"MAXSIMTIME", FormatFixed6(g_dMaxSimTime));
    return true;
}

// Releases the controller at a chosen moment instead of leaving it to the destruction of statics
// at program end. Harmless when none is owned.
void DestroyOwnedForwardImpact()
{
    OwnedController().reset();
}

// Puts the active cars back to their first data set, then brings the windows and the wheel and
// sequence state up to date. The cars are reset first because the windows refreshed afterwards
// read their values.
void CColvexView::OnGotoFirstDataSets()
{
    g_bCollisionFound = 0;
    ShowAppMessage(L"", false);
    const bool forwardVisible = IsRurovForwardsDlgVisible() != 0;
    // The window handle is passed only while the forward window is visible; otherwise RestoreRurov
    // gets null.
    RestoreRurov(forwardVisible ? g_hwndRurovFwdDlg : nullptr, 0, false);

    AppFrameLink& frame = FrameLink();
    for (int i = 0; i < CarCount(); ++i) {
        CCar& car = g_Cars[i];
        // Inactive cars and cars without an initial position are left as they are.
        if (!car.IsActive() || !car.GetInitialPos()) continue;
        // A car already at its initial data set is not read again, but its acceleration is still
        // cleared below.
        if (car.GetCurrentPos() != car.GetInitialPos()) {
            car.ReadDataSet(car.GetInitialPos());
            // Set once for each car that is read back, so the slider follows the last of them
            // until the end of the method sets it to 0.
            frame.SetTimeSlider(car.m_dLocalTime + car.m_dTimeOffset);
            car.ModelToUser();
        }
        // The Euler angles are brought up to date on reading; the coupling
        // keeps no position of the previous step here.
        (void)car.GetOrient();
        car.GetDynParams().SetAcc(Tensa::Vector3d(0.0, 0.0, 0.0));
    }

    Invalidate();
    if (CColvexApp* app = AppIfAny()) app->UpdateValuesWnd();
    if (ToolWindow* w = ToolWindows().Get(ToolSlot::BaseValuesDlg)) w->Update();

    if (IsRurovForwardsDlgVisible()) {
        g_CurRurovNo = 0;
        if (CRurovForwardsDlg* dlg = g_pRurovForwardsDlg) {
            // The car states are loaded before the results are updated, so that the dialog
            // computes from the positions just restored.
            dlg->LoadCarStates();
            dlg->UpdateResults(1);
            dlg->UpdatePreImpactSpeeds();
        }
    }
    if (ToolWindow* editor = ToolWindows().Get(ToolSlot::SequenceEditor); editor && editor->IsOpen()) editor->Update();

    // A separate pass over the active cars. Unlike the first loop it includes those without an
    // initial position.
    for (int i = 0; i < CarCount(); ++i) {
        CCar& car = g_Cars[i];
        if (!car.IsActive()) continue;
        car.InitActSeqPtr();
        car.InitPhiOmegaWheels();
    }
    frame.SetTimeSlider(0.0);
    g_ServerCardata.SetValue("BUSY", "0");
}

// Closes a visible forward impact window; when no forward impact object exists, creates one. The
// Optimizer command also comes through here to get one.
void CColvexView::OnCalcImpactForwards()
{
    ResetPickStates();
    if (IsRurovForwardsDlgVisible()) CloseForwardImpact();
    int active = 0;
    // Counts through the car list instead of g_Cars. Only active cars count, so three cars with
    // one active still bring up the message.
    for (int i = 0; i < ListedCarCount(); ++i) active += ListedCar(i)->IsActive() ? 1 : 0;
    if (active < 2) {
        InfoBox(g_hwndView, kStrTooFewActiveCars);
        return;
    }
    // A dialog object that still exists, even a hidden one, prevents a second one from being
    // created.
    if (!g_pRurovForwardsDlg) CreateForwardImpact(*this);
}

// Builds the table that ties each id to its action and its update rule. The lambdas capture
// nothing and fetch links, dialogs and windows when they run, so the table may be built before
// those exist.
ViewCommandRows SimCommandRows()
{
    using V = CColvexView;
    ViewCommandRows rows;
    rows.push_back(Row(
        kCmdSimulateAndReturn, [](V& v, int32_t) { SimulateAndReturn(v); }, AlwaysEnabled));
    rows.push_back(Row(
        kCmdSimulationParameters, [](V& v, int32_t) { SimulationParameters(v); },
        [](V& v, int32_t id, ViewCmdUI& ui) {
            // The simulation button of the main frame is refreshed along with this command's
            // state, whether or not the command is enabled.
            if (FrameLink().HasMainFrame()) FrameLink().UpdateSimButton();
            EnableWithCarsNotEditing(v, id, ui);
        }));
    rows.push_back(Row(
        kCmdDriverModel, [](V&, int32_t) { EditDriverModel(); }, EnableWithCars));
    rows.push_back(Row(
        kCmdSynchroniseTimes, [](V& v, int32_t) { SynchroniseTimes(v); }, EnableWithCarsNotEditing));
    rows.push_back(Row(
        kCmdTimeZero, [](V& v, int32_t) { MakeTimeZero(v); }, EnableWithCarsNotEditing));
    rows.push_back(Row(
        kCmdGotoResultsEnd, [](V&, int32_t) { GotoResultsEnd(true); }, EnableWithCarsNotEditing));
    rows.push_back(Row(
        kCmdGotoResultsStart, [](V&, int32_t) { GotoResultsEnd(false); }, EnableWithCarsNotEditing));
    rows.push_back(Row(
        kCmdGotoFirstDataSets, [](V& v, int32_t) { v.OnGotoFirstDataSets(); }, EnableWithCarsNotEditing));
    rows.push_back(Row(
        kCmdImpactForwards, [](V& v, int32_t) { v.OnCalcImpactForwards(); }, UpdateImpactForwards));
    rows.push_back(Row(
        kCmdOptimizer, [](V& v, int32_t) { Optimizer(v); }, UpdateOptimizer));
    rows.push_back(Row(
        kCmdRurov3Sheet,
        [](V&, int32_t) {
            if (const auto& sheet = TheSimCommandDialogs().rurov3Sheet) sheet();
        },
        AlwaysEnabled));
    rows.push_back(Row(
        kCmdStiffness, [](V&, int32_t) { Stiffness(); }, EnableWithCars));
    rows.push_back(Row(
        kCmdEESCatalogue, [](V& v, int32_t) { EESCatalogue(v); },
        [](V&, int32_t, ViewCmdUI& ui) {
            ViewWindowLink& frame = GetViewWindow(ViewWindowKind::EESCatalogue);
            ui.enabled = true;
            // Hiding keeps the window alive, so existence alone would leave the tick on.
            ui.checked = frame.Exists() && frame.IsVisible();
        }));
    rows.push_back(Row(
        kCmdKinematicsFrame, [](V& v, int32_t) { KinematicsFrame(v); },
        [](V&, int32_t, ViewCmdUI& ui) {
            ui.enabled = HasCars();
            ui.checked = GetViewWindow(ViewWindowKind::Kinematics).Exists();
        }));
    rows.push_back(Row(
        kCmdKinematicsBar, [](V&, int32_t) { KinematicsBar(); },
        [](V&, int32_t, ViewCmdUI& ui) {
            ui.enabled = true;
            ui.checked = FrameLink().IsToolBarVisible(kKinematicsBar);
        }));
    rows.push_back(Row(
        kCmdKinSteering,
        [](V&, int32_t) {
            if (const auto& dialog = TheSimCommandDialogs().kinSteering) dialog();
        },
        EnableWithCars));
    rows.push_back(Row(
        kCmdKineticAvoidance, [](V& v, int32_t) { KineticAvoidance(v); },
        [](V&, int32_t, ViewCmdUI& ui) {
            ui.enabled = HasCars();
            ui.checked = GetViewWindow(ViewWindowKind::KineticAvoidance).Exists();
        }));
    rows.push_back(Row(kCmdEditRestPositions, SetPositionEditMode, UpdatePositionEditMode));
    // One row for the ten ids 6001 to 6010. Both functions receive the actual id and derive the
    // mode from it.
    rows.push_back(
        ViewCommandRow{kCmdFirstInterPosition, kCmdLastInterPosition, SetPositionEditMode, UpdatePositionEditMode});
    rows.push_back(Row(
        kCmdPositioningTool, [](V&, int32_t) { PositioningTool(); }, UpdatePositioningTool));
    // The position is added at the time that stands in the frame's time field when the command is
    // chosen.
    rows.push_back(Row(
        kCmdAddCustomVehPos, [](V&, int32_t) { SimLink::Get().AddCustomVehPos(FrameLink().GetTimeEdit(false)); },
        EnableWithCars));
    rows.push_back(Row(
        kCmdCustomVehPositions,
        [](V& v, int32_t) {
            const auto& dialog = TheSimCommandDialogs().customVehPositions;
            if (dialog && dialog()) v.Invalidate();
        },
        EnableWithCars));
    return rows;
}
