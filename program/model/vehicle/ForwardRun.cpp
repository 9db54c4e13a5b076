/*
 * Runs the vehicles forward in time from contact to contact. A run is a chain of cycles; each
 * cycle repeats passes of many time steps, or replays stored results, until the stop flag is set.
 * A contact found by the detector ends the passes, its impact is calculated and taken over into
 * the vehicles, and a further cycle goes on from there when secondary collisions are automatic.
 * Control passes between these stages through globals and the host's stop flag, so the order in
 * which they are set and cleared matters.
 */
#include "program/model/vehicle/ForwardRun.h"

#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/model/collision/CollDetector.h"
#include "program/model/collision/DefaultImpact.h"
#include "program/model/collision/ImpactSequence.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/collision/RurovBackwards.h"
#include "program/model/collision/RurovForwards.h"
#include "program/model/collision/RurovList.h"
#include "program/model/manoeuvres/VehicleChecks.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarContactMesh.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicle/RunResultsLink.h"
#include "program/model/vehicle/SimHelpers.h"
#include "program/model/vehicle/UserDynamics.h"
#include "program/model/vehicle/RunCouplings.h"

#include <algorithm>
#include <cmath>

double g_dTimeStep = 0.005;
int32_t g_bSaveEveryStep = 0;
int32_t g_bSimStarted = 0;
int32_t g_bDataModified = 0;
// At 1 an impact result waits to be taken over. It is cleared after an automatic take-over and at
// the start of the passes, so that no result is applied twice.
int32_t g_NewImpactCalculated = 0;
int32_t g_nLastDetectResult = 0;
// While set, passes neither repaint nor refresh the displays.
int32_t g_bSilentRun = 0;
int32_t g_bCollisionFound = 0;
int32_t g_bShowSimProgress = 1;

namespace {

// Every pass refreshes the displays after this much simulated time per storage interval unit.
constexpr double kStorageUnit = 0.005;
// Below this step width the pass length no longer shrinks.
constexpr double kMinPassStep = 1e-5;

// Not owned: whoever registers a host must keep it alive until another one or null is set.
ForwardRunHost* g_pActiveHost = nullptr;

// The step width, refresh steps and intervals per pass come back however the pass cycle ends.
class SavedRunSettings {
public:
    SavedRunSettings() : m_dt(g_dCurTimeStep), m_refresh(g_nRefreshSteps), m_saveInter(g_SaveInter) {}
    ~SavedRunSettings()
    {
        g_dCurTimeStep = m_dt;
        g_nRefreshSteps = m_refresh;
        g_SaveInter = m_saveInter;
    }
    SavedRunSettings(const SavedRunSettings&) = delete;
    SavedRunSettings& operator=(const SavedRunSettings&) = delete;

private:
    double m_dt;
    int32_t m_refresh;
    int32_t m_saveInter;
};

bool AnyActive()
{
    for (int i = 0; i < ListedCarCount(); ++i)
        if (ListedCar(i)->IsActive()) return true;
    return false;
}

void DeactivateAllListed()
{
    if (g_pCarList) {
        g_pCarList->DeactivateAll();
        return;
    }
    for (int i = 0; i < ListedCarCount(); ++i) ListedCar(i)->Deactivate();
}

void CallUserLibrary(ForwardRunHost& host, bool endOfRun)
{
    // The environment call comes before the commands. This pair runs ahead of each pass and once
    // more after the last cycle, then with endOfRun true.
    g_DynLib.CallEnvironment(endOfRun, g_bCollisionFound);
    g_DynLib.CallCommands(g_strDocPath, host.Document(),
                          [&host](const std::wstring& command) { host.RunCommand(command); });
}

// Results-kept mode: every vehicle one refresh interval further through the
// stored results; true at their end.
bool ReplayPass()
{
    RunResultsLink& results = RunResults();
    // With 2 refresh steps and 10 intervals a pass moves on by 2 * 0.005 * 10 = 0.1 s.
    const double interval = g_nRefreshSteps * kStorageUnit * g_SaveInter;
    // Without the frame's time, or with no time to step on, the replay would never end.
    if (!results.HasMainFrame() || !(interval > 0.0)) return true;
    const double t = results.DisplayTime() + interval;
    results.SetTimeSlider(t);
    results.GotoTime();
    return t >= results.LastResultTime();
}

// A vehicle of the pair keeps its own k for every impact it has.
bool PairFixesRestitution(const CollisionPair& contact)
{
    return (IsCarIndex(contact.car1) && g_Cars[contact.car1].m_bFixedRestitution) ||
           (IsCarIndex(contact.car2) && g_Cars[contact.car2].m_bFixedRestitution);
}

} // namespace

// How many steps of width dt fit into 5 ms, from 1 to 1000000. For 0.001 it is 5, for 0.002 it is
// 2 (2.5 rounded down), and for 0.01 it is 1; zero, negative and NaN widths also give 1.
int StepsPer5ms(double dt)
{
    if (!(dt > 0.0)) return 1;
    // The small allowance keeps 0.005 / 0.001 from rounding down to 4.
    const double n = std::floor(kStorageUnit / dt + 1e-9);
    return n < 1.0 ? 1 : n > 1e6 ? 1000000 : static_cast<int>(n);
}

bool SetSimTimeStep(double dt)
{
    // A rejected width leaves both the set and the current step width as they were.
    if (!std::isfinite(dt) || dt <= 0.0) return false;
    g_dTimeStep = dt;
    g_dCurTimeStep = dt;
    return true;
}

bool ForwardRunHost::CheckUserAbort()
{
    return ::CheckUserAbort();
}

void ForwardRun::StoreDataSets()
{
    for (int i = 0; i < ListedCarCount(); ++i) {
        CCar* car = ListedCar(i);
        // A towed vehicle is skipped here because the walk from the head of its train stores it.
        if (!car->IsActive() || LinkedCar(car, car->m_nTowingVehicle)) continue;
        car->WriteDataSet(1, true);
        // The trailers of its train, in train order; a broken chain ends the walk.
        const CCar* at = car;
        // The bound ends the walk even if the trailer links form a loop that does not lead back to
        // the head.
        for (int n = 0; n < kMaxCars; ++n) {
            CCar* next = LinkedCar(at, at->m_nTowedTrailer);
            if (!next || next == car) break;
            next->WriteDataSet(1, true);
            at = next;
        }
    }
}

bool ForwardRun::SimulatePass()
{
    RunCouplings& couplings = GetRunCouplings();
    g_dSimDirection = 1.0;
    const double dt = std::max(g_dCurTimeStep, kMinPassStep);
    // Counts from a project file may be large: the products stay in 64 bits.
    const int64_t S = int64_t{StepsPer5ms(dt)} * std::max(g_nRefreshSteps, 1);
    // P steps make a pass, S steps lie between stored data sets and K between stored multibody
    // states. With dt = 0.001, 2 refresh steps and 10 intervals, S is 10, P is 100 and K is 5.
    // With no intervals P is 0, nothing advances and the caller stops.
    const int64_t P = S * std::max(g_SaveInter, 0);
    const int64_t K = StepsPer5ms(g_dCurTimeStep);
    bool advanced = false;

    for (int64_t i = 0; i < P; ++i) {
        couplings.MultibodyStep(g_dCurTimeStep, false);
        couplings.FiniteElementsSimulateTo(g_dCurTimeStep);
        const int count = ListedCarCount();
        // Cleared in a loop of its own before any vehicle moves; done within the stepping loop, it
        // could wipe contacts that an earlier vehicle's step had entered.
        for (int c = 0; c < count; ++c) {
            CCar* car = ListedCar(c);
            car->m_ContactMesh.ClearContacts();
            car->m_ContactMesh.ClearShownContacts();
            car->ResetSimParams();
        }

        // Becomes the latest local time among the active vehicles that are not towed, and keeps
        // this low value when there are none.
        m_tMax = -1e30;
        // With mesh contact the vehicles are stepped in alternating order, so that the same one
        // does not go first in every step.
        const bool descending = g_bMeshContact && !g_bContactEvenStep;
        for (int n = 0; n < count; ++n) {
            CCar* car = ListedCar(descending ? count - 1 - n : n);
            if (!car->IsActive()) continue;
            car->GoForwModel(g_dCurTimeStep, 1);
            advanced = true;
            if (!LinkedCar(car, car->m_nTowingVehicle)) m_tMax = std::max(m_tMax, car->GetLocalTime());
        }
        g_bContactEvenStep = !g_bContactEvenStep;

        bool allStopped = true;
        for (int c = 0; c < count && allStopped; ++c) allStopped = ListedCar(c)->SimStopCriterion(1) != 0;
        // Vehicles are stopped together, once all of them and the multibody side meet their
        // criteria. The rest of the pass then moves none, and a pass that moves none from its
        // start ends the run.
        if (allStopped && couplings.MultibodyStopCriterion()) DeactivateAllListed();

        if (g_bSaveEveryStep || i % K == K - 1) couplings.MultibodyStoreTimeStep();
        if (g_bSaveEveryStep || i % S == S - 1) StoreDataSets();

        int car1 = 0, car2 = 0;
        g_nLastDetectResult = g_CollDetector.Detect(car1, car2, m_Overlap, m_tMax, 0);
        if (g_nLastDetectResult == 1) {
            // Leaves the pass at the step of the contact; the second flag keeps the caller from
            // asking the host whether to continue.
            m_Host.StopFlag() = 1;
            m_bStopAtContact = true;
            break;
        }
    }
    // Also reached after a contact, so the displays show the state at which the pass broke off.
    if (!g_bSilentRun) {
        if (AnyActive()) m_Host.RepaintAfterPass();
        couplings.RefreshDisplays(m_tMax);
    }
    return advanced;
}

void ForwardRun::RunPasses()
{
    RunCouplings& couplings = GetRunCouplings();
    SavedRunSettings saved;
    // RunCycle has taken over any waiting impact by now; clearing this earlier would lose it.
    g_NewImpactCalculated = 0;
    m_bStopAtContact = false;
    g_nLastSimRunKind = 0;
    g_nLastDetectResult = 0;
    int32_t& stop = m_Host.StopFlag();

    for (;;) {
        CallUserLibrary(m_Host, false);
        bool advanced = true;
        if (g_bKeepForwardResults) {
            // The end of the stored results is treated like a contact stop, so that a held
            // continue cannot prolong the replay.
            if (ReplayPass()) {
                stop = 1;
                m_bStopAtContact = true;
            }
            if (!g_bSilentRun) {
                m_Host.RepaintAfterPass();
                couplings.RefreshDisplays(m_tMax);
            }
        } else {
            advanced = SimulatePass();
        }
        ++m_nPasses;

        if (m_Host.CheckUserAbort()) m_bAbort = true;
        // A pass in which no vehicle moved would repeat forever, hence the stop.
        if (m_bAbort || !advanced) stop = 1;
        if (stop == 0) continue;
        // The stop flag stays set while the host holds the run going, so the host is asked again
        // after every pass. Once it lets go, the loop ends.
        if (!m_bStopAtContact && m_Host.ContinueHeld()) continue;
        break;
    }
    couplings.EndOfPasses(m_tMax);
    stop = 1;
}

bool ForwardRun::RunCycle(bool firstCycle)
{
    g_bModified = 1;
    g_bSimStarted = 1;
    g_dSimDirection = 1.0;
    // Has to be read here, since RunPasses leaves the flag at 1.
    const bool freshStart = m_Host.StopFlag() == 0;

    // The passes may deactivate vehicles; the statuses from before them come back once the passes
    // are over.
    SimStatusBackup statuses;
    statuses.Save();
    CheckStaticDeflection();
    if (!g_bKeepForwardResults) {
        for (int i = 0; i < ListedCarCount(); ++i) g_bCarChanged[i] = 0;
        g_bDataModified = 0;
        if (firstCycle) m_Host.DetectFirstContact();
        // An impact calculated in a dialog since the last run enters the vehicles before the first
        // step. Both checks must come ahead of RunPasses, which clears the flag.
        if (IsRurovForwardsDlgVisible() && g_NewImpactCalculated == 1) TakeOverForwardImpact();
        if (g_pRurovBackwardsDlg && g_NewImpactCalculated == 1) TakeOverBackwardImpact(*g_pRurovBackwardsDlg);
    }
    RunPasses();
    // Asked before the restore, so that it reflects the statuses the passes left behind.
    const bool anyActive = AnyActive();
    statuses.Restore();

    // HandleContacts stands last because it empties the detector's contacts; it must not run when
    // the other conditions already rule out a further cycle.
    if (g_nLastDetectResult == 1 && anyActive && !m_bAbort && !g_bKeepForwardResults && HandleContacts()) {
        // Without this the next cycle would end after its first pass.
        m_Host.StopFlag() = 0;
        return true;
    }
    CallUserLibrary(m_Host, true);
    if (freshStart && g_pRefreshParams && (g_pRefreshParams->m_nWhen2Save & 0x100)) m_Host.EraseAtEnd();
    return false;
}

// Works through all waiting contacts and tells whether the run may go on. After an abort the
// remaining contacts are still taken from the detector, but no impact is calculated for them.
bool ForwardRun::HandleContacts()
{
    CollisionPair contact;
    while (g_CollDetector.PopContact(&contact)) {
        g_bCollisionFound = 1;
        // The take-over finds its two vehicles through these globals, so they are set before any
        // dialog or calculation.
        g_RurovCar1 = contact.car1;
        g_RurovCar2 = contact.car2;
        if (!IsRurovForwardsDlgVisible() && g_nSimModel == 0) {
            g_bImpactDlgFromSim = 1;
            OpenRurovForwardsDlg();
            g_bImpactDlgFromSim = 0;
        }
        // Asked again, because the attempt to open the window may have been skipped or have
        // failed.
        if (!IsRurovForwardsDlgVisible()) {
            // No window to calculate in: with the dynamic model the run
            // calculates the collision itself, else it stops at the contact.
            if (g_nSimModel == 0 && g_bAutoSecondaryCollisions)
                CalcContactImpact(contact);
            else
                m_bAbort = true;
            continue;
        }
        CRurovForwardsDlg& dlg = *g_pRurovForwardsDlg;
        dlg.LoadCarStates();
        FillRurovCarCombos(&dlg);
        dlg.UpdateResults(1);
        dlg.UpdatePreImpactSpeeds();
        // Without automatic collisions the window is left filled for the user, and the false
        // result below ends the run.
        if (!g_bAutoSecondaryCollisions) continue;

        // The defaults may already recalculate: no post-impact run may start inside this run.
        const int32_t endSim = g_EndSim;
        g_EndSim = 0;
        SetDefaultImpactValues(contact.car1, contact.car2);
        dlg.UpdateControls();
        if (!m_bAbort) {
            if (!g_bSecCollAsPrimary && !PairFixesRestitution(contact))
                dlg.SetRestitution(g_bSecCollUseK, g_SecCollK, g_SecCollVSep);
            dlg.Calculate();
            TakeOverForwardImpact();
            // The result is already in the vehicles; left at 1, the next cycle would take it over
            // a second time.
            g_NewImpactCalculated = 0;
        }
        g_EndSim = endSim;
    }
    return !m_bAbort && g_bAutoSecondaryCollisions;
}

// Does for one contact what the dialog branch does, but without a window. g_EndSim is held at 0
// for the duration, as there, and put back at the end.
void ForwardRun::CalcContactImpact(const CollisionPair& contact)
{
    const int32_t endSim = g_EndSim;
    g_EndSim = 0;
    SetDefaultImpactValues(contact.car1, contact.car2);
    if (!m_bAbort) {
        // The run itself does the impact work the window would do.
        ScopedRurovToolActive impactWork;
        // The k from the defaults stands when secondary collisions count as primary or when a
        // vehicle of the pair fixes its own. Otherwise the preset k is used, or one derived from
        // the separation speed.
        if (!g_bSecCollAsPrimary && !PairFixesRestitution(contact)) {
            const double kBefore = g_CoeffRest;
            if (g_bSecCollUseK)
                g_CoeffRest = g_SecCollK;
            else if (!RestitutionForSeparationSpeed(g_SecCollVSep))
                g_CoeffRest = kBefore;
        }
        CalcRurov(1);
        FreeCurrentImpactPair();
        TakeOverForwardImpact();
        g_NewImpactCalculated = 0;
    }
    g_EndSim = endSim;
}

void ForwardRun::SimulateForward()
{
    m_bAbort = false;
    // Each automatically calculated collision continues the run in a further cycle.
    for (bool first = true; RunCycle(first); first = false) {}
}

void TakeOverForwardImpact()
{
    // Both indices are checked before anything is written, so an invalid pair leaves vehicles and
    // history untouched.
    if (!IsCarIndex(g_RurovCar1) || !IsCarIndex(g_RurovCar2)) return;
    CCar& car1 = g_Cars[g_RurovCar1];
    CCar& car2 = g_Cars[g_RurovCar2];
    // Stored while the vehicles still have their velocities from before the impact; the impact
    // record below is tied to these sets, which is why the new velocities come later.
    car1.WriteDataSet(1, true);
    car2.WriteDataSet(1, true);
    CRurovData record;
    if (g_RurovList.GetRurov(g_LastCalcRurovNo, &record)) {
        record.dataSet1 = car1.GetCurrentPos();
        record.dataSet2 = car2.GetCurrentPos();
        record.dataSetSerial1 = record.dataSet1 ? record.dataSet1->serial.Get() : 0;
        record.dataSetSerial2 = record.dataSet2 ? record.dataSet2->serial.Get() : 0;
        g_RurovList.SetRurov(g_LastCalcRurovNo, &record, record.origin);
    }
    // Applies to every listed vehicle, not just the pair, so m_ImpactVel and m_ImpactAVel must
    // hold usable values for all of them. A second set then stores the state after the impact.
    for (int i = 0; i < ListedCarCount(); ++i) {
        CCar* car = ListedCar(i);
        car->GetVel() = car->m_ImpactVel;
        car->GetAVel() = car->m_ImpactAVel;
        car->ModelToUser();
        car->WriteDataSet(1, false);
    }
    if (g_pRurovForwardsDlg)
        g_pRurovForwardsDlg->NewRurov();
    else
        StartNextRurov();
}

void TakeOverBackwardImpact(const CRurovBackwardsDlg& backward)
{
    CCar* cars[2] = {};
    // Both vehicles are resolved before the first write, so one invalid index means no change to
    // either.
    for (int i = 0; i < 2; ++i) {
        if (!IsCarIndex(backward.m_nCar[i])) return;
        cars[i] = &g_Cars[backward.m_nCar[i]];
    }
    for (CCar* car : cars) car->WriteDataSet(1, true);
    for (int i = 0; i < 2; ++i) {
        CCar& car = *cars[i];
        // Only the velocity in the plane and the yaw rate are replaced; vertical velocity, roll
        // rate and pitch rate stay as they were.
        car.GetVel().x = backward.m_VelPost[i].x;
        car.GetVel().y = backward.m_VelPost[i].y;
        car.GetAVel().z = backward.m_dYawRatePost[i];
        car.ModelToUser();
    }
    // The post-impact state goes to the front of the history and the run goes
    // on from it. The set the run started from holds the state before the
    // impact (the forward write above replaced it): read back, it would undo
    // the take-over.
    // A vehicle already past its start stores nothing backward and keeps the
    // state it was given.
    const CDataSet* fronts[2] = {cars[0]->GetFirstPos(), cars[1]->GetFirstPos()};
    // The direction is negative just for these backward writes and must be positive again before
    // the run continues.
    g_dSimDirection = -1.0;
    for (CCar* car : cars) car->WriteDataSet(-1, false);
    g_dSimDirection = 1.0;
    for (int i = 0; i < 2; ++i)
        if (cars[i]->GetFirstPos() != fronts[i]) cars[i]->ReadDataSet(cars[i]->GetFirstPos());
}

void SetActiveRunHost(ForwardRunHost* host)
{
    g_pActiveHost = host;
}

void RunForwardSimulation(int32_t, int32_t)
{
    // Both parameters are ignored. Without a registered host no run takes place, but collision
    // detection is still switched on.
    g_bCollisionDetection = 1;
    g_bSilentRun = 1;
    if (ForwardRunHost* host = g_pActiveHost) {
        g_EndSim = 0;
        host->ResetSimulation();
        // Cleared after the reset, so that the first cycle counts as a fresh start and its passes
        // do not stop at once.
        host->StopFlag() = 0;
        ForwardRun(*host).SimulateForward();
        host->UpdateValues();
        // Set to 1 whatever it was before the run.
        g_EndSim = 1;
    }
    g_bSilentRun = 0;
}

void SaveAllCurrPos(int slot)
{
    for (int i = 0; i < ListedCarCount(); ++i) ListedCar(i)->SaveCurrPos(slot);
}

void RestoreAllCurrPos(int slot)
{
    g_dSimDirection = 1.0;
    for (int i = 0; i < ListedCarCount(); ++i) {
        CCar* car = ListedCar(i);
        // Saving covers all listed vehicles, but an inactive one keeps its present state here.
        if (car->IsActive()) car->RestoreCurrPos(slot);
    }
    if (slot == 1 && IsRurovForwardsDlgVisible()) {
        RestoreRurov(g_hwndRurovFwdDlg, g_CurRurovNo, false);
        CRurovForwardsDlg& dlg = *g_pRurovForwardsDlg;
        dlg.LoadCarStates();
        // Repeated after the car states are loaded, so that the impact record has the last word
        // before the results are updated.
        RestoreRurov(g_hwndRurovFwdDlg, g_CurRurovNo, false);
        dlg.UpdateResults(1);
        dlg.UpdatePreImpactSpeeds();
    }
}
