/*
 * Applies a parameter set to the global vehicles and impact values, runs the simulation through
 * host commands and has the outcome judged by EvaluateSolution. RunTrial limits the speeds, asks
 * the result cache and works out the start positions itself; RunPreparedTrial gets finished start
 * states with its job and needs neither step. CalculateSolution scores the vehicles as they stand
 * and settles which two form the pair the other methods work on. All paths share g_Cars and the
 * impact globals, so the set must be in place before the run, and the run finished before judging.
 */
#include "program/model/collision/Optimizer.h"

#include "program/core/ProgramState.h"
#include "program/core/ServerCardata.h"
#include "program/model/collision/CollDetector.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/collision/OptimizerHost.h"
#include "program/model/collision/OptimizerTrialPool.h"
#include "program/model/collision/RurovForwards.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/ForwardRun.h"
#include "zeichna/document/GeometryHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

// The vehicles of the pair, each once: a lone vehicle is both m_nCar1 and
// m_nCar2, and turning it twice would undo its turn.
template <class F>
void ForPair(int car1, int car2, F&& f)
{
    if (IsCarIndex(car1)) f(car1);
    if (car2 != car1 && IsCarIndex(car2)) f(car2);
}

} // namespace

int COptimizer::ResetToStart(int)
{
    GetOptimizerHost().SendCommand(kCmdResetSimulation);
    if (m_bVaryRestitution && g_pRurovForwardsDlg) g_pRurovForwardsDlg->SetRestitution(1, g_CoeffRest, 0.0);
    return 1;
}

void COptimizer::ApplyParameterSet(int useBest, int applyHeadings, int applyPositions)
{
    PrepareParameterSet(useBest, applyHeadings, applyPositions);
    StartNewRun();
}

void COptimizer::PrepareParameterSet(int useBest, int applyHeadings, int applyPositions)
{
    COptParamSet& set = useBest ? m_Best : m_Trial;
    ForPair(m_nCar1, m_nCar2, [&](int v) {
        // The direction of travel stays; a vehicle at rest sets off along x.
        g_Cars[v].SetStartSpeedIn(set.dSpeed[v], 0.001, [](double kmh) { return kmh * kKmhToMs; });
    });

    // Must come before the headings: it sets g_ImpactPoint, the centre of the turn below.
    TakeImpactOfSet(set);

    if (applyHeadings) {
        ForPair(m_nCar1, m_nCar2, [&](int v) {
            CCar& car = g_Cars[v];
            CarAxleData& axle = car.m_AxleData;
            // The vehicle turns about the impact point by the change of its heading.
            if (!useBest || m_bPairFound) {
                const double delta = set.dHeading[v] - axle.startPhi.z * kRadToDeg;
                const Tensa::Vector3d& pos = car.GetCOGPos();
                const double dx = g_ImpactPoint.x - pos.x, dy = g_ImpactPoint.y - pos.y;
                const double r = std::sqrt(dx * dx + dy * dy);
                // The distance r stays and only the bearing changes. With the impact point at (2,
                // 0), the vehicle at (0, 0) and delta 90, r is 2, alpha is 90 degrees and the new
                // start is (2, -2).
                const double alpha = MyAtan2(dy, dx) + delta * kDegToRad;
                axle.startPos.x = g_ImpactPoint.x - r * std::cos(alpha);
                axle.startPos.y = g_ImpactPoint.y - r * std::sin(alpha);
                // The trial set takes over the turned position, so the position step below writes
                // the same values again. The best set is not altered.
                if (!useBest) {
                    set.Position[v].x = axle.startPos.x;
                    set.Position[v].y = axle.startPos.y;
                }
            }
            // Written last because delta needs the old heading. For the best set without a
            // touching pair this is the only change, and the start position stays.
            axle.startPhi.z = set.dHeading[v] * kDegToRad;
        });
    }
    // For the best set this comes after the turn, so its stored positions win over the turned
    // ones.
    if (applyPositions) {
        ForPair(m_nCar1, m_nCar2, [&](int v) {
            g_Cars[v].m_AxleData.startPos.x = set.Position[v].x;
            g_Cars[v].m_AxleData.startPos.y = set.Position[v].y;
        });
    }
}

void COptimizer::TakeImpactOfSet(const COptParamSet& set)
{
    g_ImpactPoint = set.ImpactPoint;
    // The contact angle is in radians, unlike the headings, which are in degrees; the result is a
    // unit vector.
    g_ContactPlaneDir = Tensa::Vector2d(std::cos(set.dContactAngle), std::sin(set.dContactAngle));
    g_CoeffRest = set.dRestitution;
    g_CoeffFriction = set.dFriction;
}

void COptimizer::StartNewRun()
{
    ForPair(m_nCar1, m_nCar2, [](int v) { UpdateCoupledTrain(v); });
    GetOptimizerHost().SendCommand(kCmdPlanViewNewSim);
}

double COptimizer::RunPreparedTrial(const OptTrialJob& job)
{
    // The reset comes first, so that the job's start values are laid over the reset state and not
    // the other way round.
    ResetToStart(0);
    TakeTrialStarts(job.starts);
    m_Trial = job.set;
    TakeImpactOfSet(job.set);
    StartNewRun();
    UpdateImpactDialog(0);
    SimulateToEnd(0);
    return EvaluateSolution();
}

void COptimizer::UpdateImpactDialog(int)
{
    // Without a touching pair the dialog's vehicle numbers and results stay as they are. With one,
    // the two numbers are set even when no dialog exists.
    if (!m_bPairFound) return;
    g_RurovCar1 = m_nCar1;
    g_RurovCar2 = m_nCar2;
    if (CRurovForwardsDlg* dlg = g_pRurovForwardsDlg) {
        dlg->LoadCarStates();
        dlg->UpdateResults(1);
        dlg->UpdatePreImpactSpeeds();
        dlg->Calculate();
    }
}

void COptimizer::SimulateToEnd(int)
{
    {
        // The inner block limits the hidden progress display to the forward run; the last step is
        // shown after it ends.
        SavedSwitch progress(g_bShowSimProgress);
        g_bShowSimProgress = 0;
        GetOptimizerHost().SendCommand(kCmdRunForward);
    }
    GetOptimizerHost().SendCommand(kCmdShowLastStep);
    const int n = std::min<int>(g_nCars, kMaxCars);
    for (int i = 0; i < n; ++i) {
        const DynParams& state = g_Cars[i].GetDynParams();
        m_EndState[i].Pos = state.GetPos();
        m_EndState[i].Phi = state.GetPhi();
    }
}

double COptimizer::RunTrial(int applyHeadings, int applyPositions)
{
    const int n = std::min<int>(g_nCars, kMaxCars);
    for (int i = 0; i < n; ++i) {
        double& speed = m_Trial.dSpeed[i];
        // The limits are written into m_Trial, so the cache lookup, the run and the stored result
        // all use the limited speed. With limits 50 and 80, 95 becomes 80 and 30 becomes 50.
        speed = std::min(m_dVMax[i], speed);
        // Not above the minimum: the minimum, also when it exceeds the maximum.
        if (!(speed > m_dVMin[i])) speed = m_dVMin[i];
    }
    double e = kOptNoError;
    // A hit returns before any vehicle is changed, so the program still stands where the last
    // simulated trial left it, and m_nEvaluations does not count it.
    if (FindResult(m_Trial, &e)) {
        ++m_nCacheHits;
        return e;
    }
    ApplyParameterSet(0, applyHeadings, applyPositions);
    UpdateImpactDialog(0);
    SimulateToEnd(0);
    e = EvaluateSolution();
    AddResult(m_Trial, e);
    OptimizerHost& host = GetOptimizerHost();
    if (m_bShowSingleResults && host.PlanViewActive()) {
        // Drawing is let through for this one redraw. The switch then goes to 1, not to its former
        // value, so the caller is expected to have updates off.
        g_bNoScreenUpdate = 0;
        host.RedrawPlanViewNow();
        g_bNoScreenUpdate = 1;
    }
    ++m_nEvaluations;
    return e;
}

// Whether two vehicles touch where they stand: the pair becomes m_nCar1 and
// m_nCar2. Without one, contact detection goes back to the user's setting.
void COptimizer::FindTouchingPair(int32_t savedDetection)
{
    int car1 = 0, car2 = 0;
    PointVector2f overlap;
    if (g_CollDetector.Detect(car1, car2, overlap, 0.0, 1)) {
        m_nCar1 = car1;
        m_nCar2 = car2;
        m_bPairFound = 1;
        return;
    }
    g_bCollisionDetection = savedDetection;
    m_bPairFound = 0;
    // Vehicles 0 and 1 stand in as the pair, so that a search can still vary them. With fewer than
    // two vehicles m_nCar2 keeps its value.
    m_nCar1 = 0;
    if (g_nCars >= 2) m_nCar2 = 1;
}

void COptimizer::RecordStartPositions()
{
    const int n = std::min<int>(g_nCars, kMaxCars);
    for (int i = 0; i < n; ++i) m_StartPos[i] = g_Cars[i].GetCOGPos();
}

double COptimizer::CalculateSolution()
{
    OptimizerOperation operation;
    SavedSwitch noScreenUpdate(g_bNoScreenUpdate);
    g_bNoScreenUpdate = 1;
    OptimizerHost& host = GetOptimizerHost();
    if (!IsRurovForwardsDlgVisible() && host.HasMainFrame()) host.SendCommand(kCmdOpenForwardImpact);
    ResetToStart(0);

    SavedSwitch detection(g_bCollisionDetection), endSim(g_EndSim), undo(g_bUndoOn);
    // Detection is forced on so that touching vehicles can be found. FindTouchingPair puts the
    // user's setting back when there is no pair; otherwise it stays on for the run.
    g_bCollisionDetection = 1;
    g_EndSim = 0;
    FindTouchingPair(detection.Saved());
    RecordStartPositions();
    g_ServerCardata.SetValue("BUSY", "1");
    UpdateImpactDialog(0);
    SimulateToEnd(0);
    return EvaluateSolution();
}

void COptimizer::SetCarNewStart(int vehicle)
{
    UpdateCoupledTrain(vehicle);
}
