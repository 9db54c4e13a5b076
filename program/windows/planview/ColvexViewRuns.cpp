// Runs, resets, backward steps and replay, and the project saves of the plan view.
#include "program/windows/planview/ColvexView.h"

#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "program/model/coupling/FEData.h"
#include "program/app/AppDocuments.h"
#include "program/app/AppRunCouplings.h"
#include "program/core/AppHelpers.h"
#include "program/app/ColvexApp.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/core/ServerCardata.h"
#include "program/core/UnitTexts.h"
#include "program/model/collision/CollDetector.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/collision/Optimizer.h"
#include "program/model/collision/RurovForwards.h"
#include "program/model/collision/RurovList.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/manoeuvres/VehicleChecks.h"
#include "program/windows/planview/PlanViewLinks.h"
#include "program/windows/planview/SceneLinks.h"
#include "program/windows/planview/ViewRunLinks.h"
#include "program/windows/planview/ViewWindowLinks.h"
#include "program/project/ProjectFileOp.h"
#include "program/project/ProjectSupport.h"
#include "program/project/UndoRedo.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/model/vehicle/CarDrawingUtils.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicle/SimHelpers.h"
#include "program/model/multibody/MBSystem.h"
#include "program/model/vehicle/RunCouplings.h"
#include "zeichna/document/GeometryHelpers.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

namespace {

// Question 1149: the stored results go; reset to the start positions?
constexpr uint32_t kStrResetQuestion = 1149;
// Bits of g_nMessageLevel: ask before a reset to the start, and before the
// backward command resets changed vehicles.
constexpr int32_t kAskResetToStart = 0x1;
constexpr int32_t kAskBackwardReset = 0x20;
// Bits of CRefreshParams::m_nWhen2Save and of g_nMabaMode used here.
constexpr int16_t kRedrawSideView = 0x100;
constexpr int32_t kMabaOntoSlopes = 0x2;
constexpr int32_t kMabaRemoveSlopes = 0x10;
// The undo step a run started from the menu saves first.
constexpr int32_t kUndoRun = 52;
// Backward steps and stored results advance in units of this [s].
constexpr double kStorageUnit = 0.005;
// The messages pumped after the first backward pass [ms].
constexpr uint32_t kFirstPassPump = 250;
// A save version picked in the save-as dialog holds for one save: SaveProject puts this one back
// afterwards.
constexpr int32_t kDefaultSaveVersion = 0x13131442;
// The save-as dialog of projects: filter and title strings, and its flags
// (overwrite prompt, hide read-only, resizable).
constexpr uint32_t kStrProjectFilter = 1198;
constexpr uint32_t kStrSaveProjectTitle = 1189;
constexpr uint32_t kSaveProjectFlags = 0x800006;
// Wheel-force variant words for the kinetic-model check.
constexpr int32_t kForceWordKinematicPath = 0x8402;
constexpr int32_t kForceWordDefault = 0x8001;

// FrameTimeLink returns this object while no link is set, so callers get a valid reference and
// need no null test.
ViewFrameTimeLink s_noFrame;
ViewFrameTimeLink* s_pFrameTime = nullptr;
// Set from another file's static initialiser: constructed on first use.
ProjectSaveDialog& SaveDialog()
{
    static ProjectSaveDialog dialog;
    return dialog;
}

bool CarDrawingEdited()
{
    return SceneLink::Get().EditedCarDrawing() != nullptr;
}

void SetBusyZero()
{
    g_ServerCardata.SetValue("BUSY", "0");
}

void UpdateToolWindow(ToolSlot slot)
{
    if (ToolWindow* window = ToolWindows().Get(slot)) window->Update();
}

// Two switches can hold back a repaint: the optimizer's and the one in the refresh settings.
// Without refresh settings the optimizer's switch decides alone.
bool ScreenUpdatesAllowed()
{
    return !g_Optimizer.g_bNoScreenUpdate && !(g_pRefreshParams && g_pRefreshParams->m_bNoRedraw);
}

void RebuildVisibleDiagrams()
{
    RebuildVisibleDiagramWindows();
}

void UpdateValuesWindow()
{
    if (CColvexApp* app = AppIfAny())
        app->UpdateValuesWnd();
    else
        UpdateToolWindow(ToolSlot::ValuesWnd);
}

// A vehicle's stored history reaches beyond its start state.
bool HasHistoryBeyondStart(const CCar& car)
{
    // A single data set is the start state itself, so the history counts from the second one on.
    return car.GetInitialPos() && car.GetDataSetCount() > 1;
}

// The project path contains "RECOVER" in any case.
bool IsRecoveryPath(const std::wstring& path)
{
    std::wstring upper = path;
    // Folding a to z by hand is enough because the word searched for is plain ASCII, and it
    // doesn't depend on the user's locale.
    for (wchar_t& c : upper)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    return upper.find(L"RECOVER") != std::wstring::npos;
}

// Takes either kind of separator and drops the last one: "C:/work/a.pro" gives "C:/work", and a
// bare file name gives an empty string.
std::wstring FolderOf(const std::wstring& path)
{
    const size_t cut = path.find_last_of(L"/\\");
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

// Backward steps per stored data set: the 5 ms storage unit in steps of dt,
// at least one, times the refresh steps (as the forward run counts them).
int64_t BackwardStepsPerDataSet()
{
    // With a step of 1 ms and g_nRefreshSteps at 2 this is 5 * 2 = 10 steps. The product is formed
    // in 64 bits so that large refresh counts can't overflow an int.
    return int64_t{StepsPer5ms(g_dCurTimeStep)} * std::max(g_nRefreshSteps, 1);
}

// The earliest stored time of the vehicles' histories on the global time axis [s].
double FirstStoredTime()
{
    // With no stored history this huge value is returned, so the replay's test against it succeeds
    // at once and stops the run.
    double earliest = 3.4e38;
    for (int i = 0; i < ListedCarCount(); ++i)
        if (const CCar* car = ListedCar(i); car && car->GetFirstPos())
            earliest = std::min(earliest, car->GetFirstPos()->time + car->m_dTimeOffset);
    return earliest;
}

// The backward command leaves the run direction forward however it ends.
class ForwardDirectionAtEnd {
public:
    ForwardDirectionAtEnd() = default;
    // A destructor, so that the early return of SimulateBackward for a Uds car restores the
    // direction as well.
    ~ForwardDirectionAtEnd() { g_dSimDirection = 1.0; }
    ForwardDirectionAtEnd(const ForwardDirectionAtEnd&) = delete;
    ForwardDirectionAtEnd& operator=(const ForwardDirectionAtEnd&) = delete;
};

} // namespace

ViewFrameTimeLink& FrameTimeLink()
{
    return s_pFrameTime ? *s_pFrameTime : s_noFrame;
}
// Keeps the pointer and takes no copy, so the link must live until another one is set. Null brings
// back the link without a frame.
void SetFrameTimeLink(ViewFrameTimeLink* link)
{
    s_pFrameTime = link;
}
// Setting an empty dialog makes RunSaveFileDialog fall back to ShowFileDialog.
void SetProjectSaveDialog(ProjectSaveDialog dialog)
{
    SaveDialog() = std::move(dialog);
}

// The fallback to ShowFileDialog leaves filterIndex as the caller set it. SaveProjectAs starts
// with 1, so the default version is then saved.
bool RunSaveFileDialog(void* owner, const FileDialogSetup& setup, std::wstring& path, int& filterIndex)
{
    const ProjectSaveDialog& dialog = SaveDialog();
    return dialog ? dialog(owner, setup, path, filterIndex) : ShowFileDialog(owner, setup, path);
}

// The index is the position of the chosen row in the dialog's filter list, so these cases must
// keep step with the order of the string kStrProjectFilter. Index 3 gives 0x13131412, while 1, 2
// and numbers above 11 give the default version.
int32_t SaveVersionForFilter(int filterIndex)
{
    switch (filterIndex) {
    case 3: return 0x13131412;
    case 4: return 0x1313140F;
    case 5: return 0x131313F9;
    case 6: return 0x131313E9;
    case 7: return 0x131313D4;
    case 8: return 0x131313C1;
    case 9: return 0x131313AF;
    case 10: return 0x131313AC;
    case 11: return 0x131313A7;
    default: return kDefaultSaveVersion;
    }
}

// Goes back to the first data sets, lets ResetToStart convert the start pose, then rebuilds
// bodies, meshes, sequences and wheel states from it. ResetToStart may ask a question and call
// this method again on a Yes. That inner call doesn't ask a second time, so the nesting ends
// there.
void CColvexView::ResetSimulation()
{
    g_bModified = 1;
    g_bContactEvenStep = 1;
    OnGotoFirstDataSets();
    // The bodies follow the vehicles back to their first stored state, so the
    // conversion in ResetToStart takes the start pose and not the end pose.
    g_pMBSystem->RestoreStoredState(false);
    ResetToStart();
    RenewAllNormalCars();
    CMBSystem& mb = *g_pMBSystem;
    // Kept forward results still refer to the existing bodies, so these are just put back to their
    // stored state. Otherwise the joints, the simulation and the ODE world are set up anew, and so
    // are the contact meshes in the loop below.
    if (g_bKeepForwardResults) {
        mb.RestoreStoredState(false);
    } else {
        mb.AssembleJoints(true);
        mb.InitSimulation(0);
        mb.BuildODEWorld();
    }
    for (int i = 0; i < g_nCars; ++i) {
        CCar& car = g_Cars[i];
        car.m_Rollover.CreateEllipsoids();
        if (!g_bKeepForwardResults) car.m_ContactMesh.BuildFromCarDrawing(car.m_pDxfCar.get());
    }
    UpdateValuesWindow();
    RebuildVisibleDiagrams();
    g_CollDetector.Reset();

    for (int i = 0; i < g_nCars; ++i) {
        CCar& car = g_Cars[i];
        if (car.IsActive()) {
            car.InitStartPosNewSim();
            car.InitActSeqPtr();
            car.SetSeqDuration(1);
            car.InitSeqLines();
        }
        for (double& v : car.m_dSix) v = 0.0;
        for (double& v : car.m_dKeptPair) v = 0.0;
    }
    // Follows ResetToStart, which has removed the slope polygons by now if kMabaRemoveSlopes is
    // set.
    if (g_nMabaMode & kMabaOntoSlopes)
        for (int i = 0; i < g_nCars; ++i) g_Cars[i].PositionOntoSlopePolygon(1);
    for (int i = 0; i < g_nCars; ++i) {
        CCar& car = g_Cars[i];
        for (int w = 0; w < kMaxWheels; ++w) {
            // The loop covers the full wheel table and not just the wheels a vehicle has, so no
            // entry keeps a value from the last run. Friction goes back to the program's default.
            car.m_Sim.mu[w] = g_dDefMue;
            car.m_WheelState[w] = CarWheelState();
        }
    }
    CheckStaticDeflection();
    UpdateToolWindow(ToolSlot::View3DWnd);
    SetBusyZero();
    if (g_pFEData) g_pFEData->ResetSimulation();
}

// Puts the vehicles back to their start, with the stored results as the point of decision: Yes
// runs the full ResetSimulation, No converts the present model state back to user values, Cancel
// leaves. The history and collision list are then started afresh unless one of the keep flags is
// set.
void CColvexView::ResetToStart()
{
    // The full reset that a Yes starts enters this command again: one command asks once.
    const bool reentered = m_nResetDepth > 0;
    ++m_nResetDepth;
    // Lowers the depth on the way out, on Cancel too. A depth left above zero would silence the
    // question for good.
    struct Leave {
        int32_t& depth;
        ~Leave() { --depth; }
    } leave{m_nResetDepth};

    // Saved ahead of the changes this method makes, so the undo step holds the state they alter.
    g_UndoRedo.SaveUndoStep(1, 15);
    for (int i = 0; i < g_nCars; ++i) {
        g_Cars[i].m_PID[0].Reset();
        g_Cars[i].m_PID[1].Reset();
    }
    ShowAppMessage(L"", false);
    UncoupleAllTrailers();

    bool history = false;
    for (int i = 0; i < g_nCars && !history; ++i) history = g_Cars[i].IsActive() && HasHistoryBeyondStart(g_Cars[i]);
    // No is the answer when nothing is asked: without a history, with the message bit cleared, or
    // in the nested entry from ResetSimulation.
    int answer = fw::IDNO;
    if (history && (g_nMessageLevel & kAskResetToStart) && !reentered)
        answer = fw::ShowMessage(LoadAppString(kStrResetQuestion), fw::MB_YESNOCANCEL | fw::MB_ICONWARNING, L"Colvex",
                                 g_hwndView);
    // Leaves ahead of the block that clears the collision list and its counters.
    if (answer == fw::IDCANCEL) return;
    if (answer == fw::IDYES) {
        ResetSimulation();
    } else {
        // The stored value each vehicle takes over here has no known meaning; it is left alone.
        for (int i = 0; i < g_nCars; ++i)
            if (g_Cars[i].IsActive()) g_Cars[i].ModelToUser();
        g_pMBSystem->ModelToUser();
    }

    // Either keep flag protects what this block would discard: the collisions, their counters and
    // the sequence end values.
    if (!g_bKeepForwardResults && !g_bKeepBackwardResults) {
        bool allActive = true;
        for (int i = 0; i < g_nCars; ++i) allActive = allActive && g_Cars[i].IsActive();
        // The common data set is written when no vehicle is inactive. One inactive vehicle is
        // enough to skip it for the whole table.
        if (allActive) WriteDataSetAllCars();
        ResetOccupantCars();
        for (int i = 0; i < g_nCars; ++i) {
            CCar& car = g_Cars[i];
            if (!car.IsActive()) continue;
            car.SetSeqDuration(0);
            car.m_nEndValues[0] = 0;
            UpdateCoupledTrain(i);
        }
        g_RurovList.RemoveAll();
        g_LastRurovNo = 0;
        g_bCarMoved = 1;
        // Collision numbers count from 0, so -1 stands for none calculated. The scene painting
        // compares its counter with this number and then draws no collision.
        g_LastCalcRurovNo = -1;
        g_CurRurovNo = 0;
    }

    if (ScreenUpdatesAllowed()) Invalidate(false);
    for (int i = 0; i < g_nCars; ++i)
        if (g_Cars[i].IsActive()) g_Cars[i].InitActSeqPtr();
    UpdateToolWindow(ToolSlot::ValuesWnd);
    if (g_nMabaMode & kMabaRemoveSlopes) g_SlopePolygons.RemoveAll();
    SetBusyZero();
}

// Steps the vehicles back in time or, with g_bKeepBackwardResults, replays stored states by moving
// the frame's time back. Statuses and g_nSimModel are changed for the run and restored after the
// loop. The caller sets the length through m_bStop: if it is set, one pass runs, and more while
// mouse button 1 is down. If it is clear, passes follow until an abort, the first stored time of a
// replay, or a pass without an active vehicle.
void CColvexView::SimulateBackward()
{
    g_bModified = 1;
    g_bSimStarted = 1;
    ForwardDirectionAtEnd forwardAtEnd;
    g_dSimDirection = -1.0;
    // One Uds car in the table is enough to refuse the command for all vehicles.
    for (int i = 0; i < g_nCars; ++i)
        if (g_Cars[i].IsUdsCar()) return;

    SimStatusBackup statuses;
    statuses.Save();
    CheckStaticDeflection();

    if (!g_bKeepBackwardResults) {
        // At most one reset per command; a No asks again for the next changed vehicle.
        bool resetDone = false;
        for (int i = 0; i < g_nCars && !resetDone; ++i) {
            CCar& car = g_Cars[i];
            if (!car.IsActive() || !car.GetInitialPos()) continue;
            // Both times are local to the vehicle, so m_dTimeOffset stays out of this comparison.
            // A changed structure matters just here at the start, while the two change flags count
            // at any time.
            const bool atOrBeforeStart = car.GetLocalTime() <= car.GetInitialPos()->time;
            const bool changed = g_bCarChanged[i] || g_bDataModified || (atOrBeforeStart && car.StructHasChanged());
            if (!changed) continue;
            if (!(g_nMessageLevel & kAskBackwardReset) ||
                fw::ShowMessage(LoadAppString(kStrResetQuestion), fw::MB_YESNO | fw::MB_ICONWARNING, L"Colvex",
                                g_hwndView) == fw::IDYES) {
                ResetSimulation();
                resetDone = true;
            }
        }
        // Set again because a reset may have run since the first assignment, and the steps below
        // need the backward direction.
        g_dSimDirection = -1.0;
        for (int i = 0; i < g_nCars; ++i) {
            // Carries the user's inputs into the model before the steps. ModelToUser in the loop
            // below is the way back.
            if (g_Cars[i].IsActive()) g_Cars[i].UserToModel();
            g_bCarChanged[i] = 0;
        }
        // Cleared along with the flags of the vehicles, so that the next backward command doesn't
        // offer a reset for changes already taken over.
        g_bDataModified = 0;
    }

    // Remembered because the profile entry, taken as 1 when it is absent, switches the run to
    // model 1. The user's choice comes back at the end.
    const int32_t model = g_nSimModel;
    if (fw::AppProfile().GetInt(L"PARAMETERS", L"BACKWARDSSIMKINEMATIC", 1) != 0) g_nSimModel = 1;
    g_NewImpactCalculated = 0;

    RunCouplings& couplings = GetRunCouplings();
    ViewFrameTimeLink& frame = FrameTimeLink();
    for (bool first = true;; first = false) {
        bool noneActive = false;
        if (g_bKeepBackwardResults) {
            if (frame.HasFrame()) {
                // One pass moves the shown time by refresh steps * time step * save interval: 2 *
                // 0.005 s * 10 = 0.1 s.
                const double t = frame.GetTimeShown() - g_nRefreshSteps * g_dCurTimeStep * g_SaveInter;
                // The pass that reaches the first stored time is still shown; the loop ends after
                // it.
                if (t <= FirstStoredTime()) m_bStop = 1;
                frame.SetTimeSlider(t);
                frame.GotoTime();
            } else {
                // Without the frame's time nothing moves back: the replay would never end.
                m_bStop = 1;
            }
            Invalidate(true);
        } else {
            const int64_t multibodySteps = int64_t{g_SaveInter} * std::max(g_nRefreshSteps, 1);
            for (int64_t i = 0; i < multibodySteps; ++i) {
                couplings.MultibodyStep(kStorageUnit, true);
                couplings.MultibodyStoreTimeStep();
            }
            const int64_t k = BackwardStepsPerDataSet();
            // Vehicles and multibody system cover the same span per pass. With a step of 1 ms, 2
            // refresh steps and g_SaveInter at 4, k is 10 and a vehicle makes 40 steps of 1 ms,
            // while the multibody system makes 4 * 2 = 8 steps of 5 ms: 40 ms both. A negative
            // g_SaveInter gives no steps in either.
            const int64_t steps = k * std::max(g_SaveInter, 0);
            bool anyActive = false;
            for (int c = 0; c < g_nCars; ++c) {
                CCar& car = g_Cars[c];
                if (!car.IsActive()) continue;
                anyActive = true;
                for (int64_t s = 0; s < steps; ++s) {
                    car.m_ContactMesh.ClearContacts();
                    car.ResetSimParams();
                    car.GoBackModel(g_dCurTimeStep, 1);
                    // With k = 10 and 40 steps this stores after steps 1, 11, 21 and 31. The call
                    // after the loop adds the state at the end of the span.
                    if (s % k == 0) car.WriteDataSet(-1, true);
                }
                car.WriteDataSet(-1, true);
                // The slider shows global time, hence the vehicle's offset. The last active
                // vehicle in the table sets the final position.
                if (frame.HasFrame()) frame.SetTimeSlider(car.GetLocalTime() + car.m_dTimeOffset);
                car.ModelToUser();
            }
            UpdateToolWindow(ToolSlot::BaseValuesDlg);
            if (g_bShowSimProgress) Invalidate(true);
            // Without an active vehicle nothing can move, so the loop ends even while the mouse
            // button is held.
            if (!anyActive) {
                m_bStop = 1;
                noneActive = true;
            }
        }
        if (ToolWindows().IsShown(ToolSlot::ValuesWnd)) UpdateToolWindow(ToolSlot::ValuesWnd);
        UpdateToolWindow(ToolSlot::SequenceEditor);
        if (IsRurovForwardsDlgVisible()) {
            g_pRurovForwardsDlg->LoadCarStates();
            g_pRurovForwardsDlg->UpdateResults(1);
        }
        if (CheckUserAbort()) m_bStop = 1;
        if (first) PumpMessages(kFirstPassPump);
        // A set m_bStop doesn't end the loop while mouse button 1 is down, so holding it keeps
        // stepping and letting go stops the run.
        if (noneActive || (m_bStop && !IsMouseButtonDown(1))) break;
    }

    RebuildVisibleDiagrams();
    // Left set, so that a following command which doesn't clear it makes a single pass.
    m_bStop = 1;
    statuses.Restore();
    UpdateToolWindow(ToolSlot::View3DWnd);
    if (g_pRefreshParams && (g_pRefreshParams->m_nWhen2Save & kRedrawSideView)) UpdateToolWindow(ToolSlot::SideViewWnd);
    g_nSimModel = model;
}

// Clears m_bStop first, where command 32789 calls SimulateForward with the flag as it stands.
void CColvexView::RunForward()
{
    m_bStop = 0;
    SimulateForward();
}

// Looks for a pair of touching vehicles and opens or refreshes the forward impact dialog for it.
// This needs a run that wasn't stopped, collision detection switched on, both vehicles still in
// their start position, and an impact point inside the overlap of the two bodies.
void CColvexView::DetectFirstContact()
{
    // These are read before Detect runs, so the decision below rests on the state at entry. The
    // trailer switch is turned off for the detection and restored right after it.
    const int32_t stopped = m_bStop;
    const int32_t detection = g_bCollisionDetection;
    const int32_t trailers = g_bRurovDetectTrailer;
    g_bRurovDetectTrailer = 0;
    int car1 = 0, car2 = 0;
    PointVector2f overlap;
    bool counts = false;
    if (g_CollDetector.Detect(car1, car2, overlap, 0.0, 1) == 1 && IsCarIndex(car1) && IsCarIndex(car2) &&
        car1 != car2) {
        util::PodVector<Tensa::Vector2f> body1, body2;
        g_Cars[car1].MyCalcCarBody(body1);
        g_Cars[car2].MyCalcCarBody(body2);
        ClipPolygonConvex(body1, body2, overlap);
        counts = stopped == 0 && detection != 0;
    }
    g_bRurovDetectTrailer = trailers;

    // Fewer than three corners enclose no area, so such an overlap can't contain the impact point.
    if (!counts || !g_Cars[car1].CarInStartPos() || !g_Cars[car2].CarInStartPos() || overlap.Size() < 3) return;
    const Tensa::Vector2f impact(static_cast<float>(g_ImpactPoint.x), static_cast<float>(g_ImpactPoint.y));
    if (!PtIsInsideConvexPoly(overlap, impact)) return;
    if (!IsRurovForwardsDlgVisible()) {
        // Set just around the call, so that OnCalcImpactForwards can tell this opening from one by
        // the user.
        g_bImpactDlgFromSim = 1;
        OnCalcImpactForwards();
        g_bImpactDlgFromSim = 0;
    }
    // Set after the dialog may have been opened and before LoadCarStates, so that the pair found
    // here is the one in force when the dialog loads.
    g_RurovCar1 = car1;
    g_RurovCar2 = car2;
    if (IsRurovForwardsDlgVisible()) {
        CRurovForwardsDlg& dlg = *g_pRurovForwardsDlg;
        dlg.LoadCarStates();
        dlg.UpdateResults(1);
        dlg.UpdatePreImpactSpeeds();
        dlg.Calculate();
    }
}

// A project without a path, or with a recovery path, goes to SaveProjectAs, which sets the path
// and calls back here. A chosen name that contains "RECOVER" therefore brings up the dialog again.
void CColvexView::SaveProject()
{
    if (g_strDocPath.empty() || IsRecoveryPath(g_strDocPath)) {
        SaveProjectAs();
        return;
    }
    SaveChangedPictures();
    TheFileOpeners().ProjectFileOp(nullptr, PROJ_SAVEAS, g_strDocPath, 0, m_nSaveVersion);
    // Without this the version picked for one save would carry over to later plain saves.
    m_nSaveVersion = kDefaultSaveVersion;
}

// Cancelling the dialog, or an empty path, leaves the document path, save version and profile as
// they were.
void CColvexView::SaveProjectAs()
{
    fw::Profile& profile = fw::AppProfile();
    FileDialogSetup setup;
    setup.open = false;
    setup.defaultExtension = L"pro";
    setup.filters = SplitFileFilter(LoadAppString(kStrProjectFilter));
    setup.title = LoadAppString(kStrSaveProjectTitle);
    setup.flags = kSaveProjectFlags;
    // The remembered folder is for a project that has no path yet. Otherwise the dialog starts
    // from the present path.
    if (g_strDocPath.empty()) setup.initialFolder = profile.GetString(L"DIRECTORIES", L"PROJPATH", L"");
    std::wstring path = g_strDocPath;
    int filterIndex = 1;
    if (!RunSaveFileDialog(g_hwndView, setup, path, filterIndex) || path.empty()) return;
    if (profile.GetInt(L"DIRECTORIES", L"AUTOUPDATE_PROJPATH", 1) != 0)
        profile.WriteString(L"DIRECTORIES", L"PROJPATH", FolderOf(path));
    // Version and path must both be set before SaveProject, which reads them to write the file.
    m_nSaveVersion = SaveVersionForFilter(filterIndex);
    g_strDocPath = path;
    SaveProject();
    UpdateValuesWindow();
    Invalidate(false);
}

void CColvexView::RemoveLastCar()
{
    g_UndoRedo.SaveUndoStep(1, 51);
    if (g_nCars < 1) return;
    const int last = g_nCars - 1;
    // With a car list the removal is left to it. Without one the vehicle is freed and the count
    // lowered here.
    if (g_pCarList)
        g_pCarList->RemoveCar(last, true);
    else {
        g_Cars[last].FreeAll();
        g_nCars = static_cast<int16_t>(last);
    }
    g_bCarChanged[last] = 1;
    ResetSimulation();
    // The sequence editor's start phases come with the sequence editor.
    Invalidate(false);
}

// Changes state as well as the menu item: while a forward or backward impact window is open it
// forces model 0 and disables the command. The wheel-force word is set here too when the current
// vehicle has track points, and the check mark stands for model 0.
void CColvexView::UpdateKineticModel(ViewCmdUI& ui)
{
    const bool impactOpen = IsRurovForwardsDlgVisible() || GetViewWindow(ViewWindowKind::BackwardImpact).Exists();
    if (impactOpen) g_nSimModel = 0;
    ui.enabled = !impactOpen;
    const int current = g_pCarList ? g_pCarList->GetCurrentIndex() : -1;
    if (IsCarIndex(current) && g_Cars[current].HasTrackPoints(1))
        g_nWheelForceFlags = g_nSimModel != 0 ? kForceWordKinematicPath : kForceWordDefault;
    ui.checked = g_nSimModel == 0;
}

// A run from the menu saves its undo step first, with the results, so that
// Undo brings back the state before the run.
static std::function<void(CColvexView&, int32_t)> AfterUndoStep(void (*run)(CColvexView&))
{
    // The run is passed as a plain function pointer, so the rows below can hand in lambdas as long
    // as these capture nothing.
    return [run](CColvexView& view, int32_t) {
        g_UndoRedo.SaveUndoStep(1, kUndoRun);
        run(view);
    };
}

ViewCommandRows RunCommandRows()
{
    // Enabled with no body drawing edited alone and at least one vehicle.
    const auto asSyncTimes = [](CColvexView&, int32_t, ViewCmdUI& ui) {
        ui.enabled = !CarDrawingEdited() && g_nCars >= 1;
    };
    const auto always = [](CColvexView&, int32_t, ViewCmdUI& ui) { ui.enabled = true; };
    return {
        {32776, 32776, [](CColvexView&, int32_t) {}, asSyncTimes},
        {32788, 32788, [](CColvexView& v, int32_t) { v.ResetSimulation(); }, asSyncTimes},
        {32789, 32789, AfterUndoStep([](CColvexView& v) { v.SimulateForward(); }), asSyncTimes},
        {32790, 32790, AfterUndoStep([](CColvexView& v) { v.RunForward(); }), asSyncTimes},
        {32791, 32791, AfterUndoStep([](CColvexView& v) { v.SimulateBackward(); }), asSyncTimes},
        {32792, 32792, AfterUndoStep([](CColvexView& v) {
             // Clearing the flag turns the single pass of command 32791 into a continuous run.
             v.m_bStop = 0;
             v.SimulateBackward();
         }),
         asSyncTimes},
        {32803, 32803, [](CColvexView& v, int32_t) { v.ResetToStart(); },
         [](CColvexView&, int32_t, ViewCmdUI& ui) {
             ui.enabled = !CarDrawingEdited() && g_nCars >= 1 && !g_bKeepForwardResults && !g_bKeepBackwardResults;
         }},
        {127, 127, [](CColvexView& v, int32_t) { v.RemoveLastCar(); },
         [](CColvexView&, int32_t, ViewCmdUI& ui) { ui.enabled = g_nCars >= 2; }},
        {32804, 32804, [](CColvexView&, int32_t) { g_nSimModel = g_nSimModel == 0 ? 1 : 0; },
         [](CColvexView& v, int32_t, ViewCmdUI& ui) { v.UpdateKineticModel(ui); }},
        {32858, 32858, [](CColvexView& v, int32_t) { v.SaveProject(); }, always},
        {6969, 6969, [](CColvexView& v, int32_t) { v.SaveProjectAs(); }, always},
    };
}
