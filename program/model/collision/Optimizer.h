#pragma once
// The collision optimiser: it varies the parameters of one collision between
// two vehicles (speeds, impact point, contact plane, headings, positions,
// restitution, contact friction) until the simulated motion after the
// impact matches the targets of the scene as closely as it can: rest
// positions, up to ten intermediate positions, tyre marks and
// energy-equivalent speeds. Speeds inside are km/h, headings degrees, the
// contact plane angle radians, lengths metres.
#include "platform/tensa/Units.h"
#include "platform/tensa/Vector3.h"
#include "program/model/vehicle/PolygonClip.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Zeichna {
class CBinInputFile;
class CBinOutputFile;
class DrawContext;
} // namespace Zeichna
struct CKinPathBackwardsParams;
class OptimizerRandom;
class OptimizerPipeline;
struct OptTrialJob;

constexpr int kOptCars = 32;
constexpr int kOptInterTargets = 10;
using Tensa::kDegToRad;
using Tensa::kKmhToMs;
using Tensa::kRadToDeg;
// The error of a set not yet evaluated.
constexpr double kOptNoError = 1e30;

// One set of the parameters a search varies; copied whole. Only the entries
// of the optimised pair are varied, the others are carried along.
struct COptParamSet {
    double dSpeed[kOptCars] = {};       // before the impact [km/h]
    Tensa::Vector3d ImpactPoint;        // [m]
    double dContactAngle = 0;           // contact plane in the ground plane [rad]
    double dHeading[kOptCars] = {};     // at the impact [degrees]
    Tensa::Vector3d Position[kOptCars]; // at the impact [m]; x and y are applied
    double dRestitution = 0;
    double dFriction = 0;
};

// One evaluated trial, a node of the optimiser's result list.
struct COptResult {
    COptParamSet Params;
    double dError = kOptNoError;
    COptResult* pNext = nullptr;
};

// Each vehicle's position and roll, pitch, yaw at the end of the last
// simulated trial.
struct COptEndState {
    Tensa::Vector3d Pos; // [m]
    Tensa::Vector3d Phi; // [rad]
};

// Angle flag word of the full-rotation error: which angles it compares, and
// which of their normalised differences it wraps into one turn.
enum OptAngleFlags : int {
    kOptCompareRoll = 1,
    kOptComparePitch = 2,
    kOptCompareYaw = 4,
    kOptWrapRoll = 8,
    kOptWrapPitch = 16,
    kOptWrapYaw = 32,
};

// Search methods.
enum OptMethod : int {
    kOptMethodLineSearch = 0,
    kOptMethodPattern = 1,
    kOptMethodRandom = 2,
};

class COptimizer {
public:
    COptimizer();
    ~COptimizer();
    COptimizer(const COptimizer&) = delete;
    COptimizer& operator=(const COptimizer&) = delete;

    // The defaults of a new project: weights, limits, options, both sets and
    // every vehicle's rest target. The intermediate targets, m_dVMin, the
    // result list, the start and end states, the pair and the counters stay.
    void ResetSettings();
    // Deletes every result record.
    void ClearResults();
    // Appends a copy of the set with its error at the tail of the list.
    void AddResult(const COptParamSet& set, double error);
    // 1 with the error of the first stored record equal to the set, else 0
    // with kOptNoError.
    int FindResult(const COptParamSet& set, double* error) const;
    // The result block of the project file; nothing for a null file. A block
    // the file cannot hold fails the open with message 1117 before any
    // record is made.
    void WriteResults(Zeichna::CBinOutputFile* file) const;
    void ReadResults(Zeichna::CBinInputFile* file, int32_t version);
    int GetResultCount() const;
    // The ranges of the parameters over the stored results whose error is not
    // above the limit (a fraction), as the protocol page shows them; lines end
    // in "\r\n". Empty without results.
    void BuildProtocol(double limit, std::wstring& text) const;

    // The vehicle's total energy-equivalent speed over the stored collisions [m/s].
    double GetCarEES(int car) const;
    // The vehicle's valid intermediate targets moved down over invalid ones.
    void CompactTargetPositions(int car);
    // The rows of the backward path kinematics from the vehicle's start
    // state (row 6) and targets (rest in row 0, intermediate from row 5 down).
    void GetPathBackwardsPositions(int car, CKinPathBackwardsParams* rows) const;
    // The path from the vehicle's start through its valid targets, as lines
    // or as a spline.
    void DrawTargetPositions(Zeichna::DrawContext& dc, int car, int asSpline) const;

    // The error of the last simulated motion against the targets: a weighted
    // root mean square, 0 when nothing counts. Both set to 0 the heights of
    // the targets, start positions and end states they compare.
    double EvaluateSolution();
    // The same with chosen angles compared without folding whole turns away;
    // intermediate targets 0 and 1 only.
    double EvaluateSolutionFullRotation();
    // The vehicle's tyre-mark targets added to the sums F and W.
    void AddTireMarkErrors(int car, double* f, double* w) const;

    // Options addressed by position 0 to 7 (m_bVarySpeeds to m_bVaryFriction);
    // null for any other position.
    int* VaryOption(int i);

    // Trials: a parameter set written into the vehicles' start values and the
    // current impact, simulated to the end and judged.
    int ResetToStart(int);
    void ApplyParameterSet(int useBest, int applyHeadings, int applyPositions);
    void UpdateImpactDialog(int);
    void SimulateToEnd(int);
    double RunTrial(int applyHeadings, int applyPositions);
    // ApplyParameterSet without its StartNewRun: the vehicles' start values and the impact.
    void PrepareParameterSet(int useBest, int applyHeadings, int applyPositions);
    // The impact of the set made the program's: point, contact plane, k and mu.
    void TakeImpactOfSet(const COptParamSet& set);
    // The pair's trains follow their vehicles, and the start values begin a new run.
    void StartNewRun();
    // A trial prepared elsewhere (OptimizerTrialPool.h): the vehicles take the
    // start values the job gives, with its set's impact, as applying the set
    // left them there; then simulated to the end and judged.
    double RunPreparedTrial(const OptTrialJob& job);
    // Every vehicle's tyre-mark targets from the scene.
    void CollectTireMarkTargets();
    // Whether two sets count as one trial for the result cache.
    static bool SameTrial(const COptParamSet& a, const COptParamSet& b);
    // One evaluation of the current state, for automation; changes no set,
    // result or counter.
    double CalculateSolution();
    void SetCarNewStart(int vehicle);

    // The run: the search method over the parameters switched on, then the
    // best set replayed. The steps are used by method 1 when both are given.
    void Optimize(int manualAbort, const double* largeSpeedStep, const double* smallSpeedStep);
    void OptimizeSpeedLine(int vehicle, double step);
    void OptimizeSpeedsPattern(double step);
    void OptimizeImpactPointGrid(double spacing);
    void OptimizeImpactPointPattern(double step);
    void OptimizeContactAngle(double step);
    void OptimizeHeadingsPattern(double step);
    void OptimizePositionPattern(int vehicle, double step);
    void OptimizeRestitution(double step);
    void OptimizeFriction(double step);
    void OptimizeRandom(int manualAbort);

    COptEndState m_EndState[kOptCars];
    int m_bPairFound = 0;
    // Set while a run or a single evaluation is in progress: the plan view
    // does not paint and the run loops skip their per-step refresh.
    int g_bNoScreenUpdate = 0;
    // The stop request is the program's one flag g_bUserAbort (SimHelpers.h).
    int m_nCacheHits = 0;
    int m_nEvaluations = 0;
    double m_dRestDistWeight[kOptCars];
    double m_dRestAngleWeight[kOptCars];
    double m_dInterDistWeight[kOptCars][kOptInterTargets];
    double m_dInterAngleWeight[kOptCars][kOptInterTargets];
    double m_dEESWeight[kOptCars];
    double m_dVMin[kOptCars] = {};        // [km/h]
    double m_dVMax[kOptCars];             // [km/h]
    double m_dEESTarget[kOptCars];        // [km/h]; counts above 0.1 in magnitude
    Tensa::Vector3d m_StartPos[kOptCars]; // when the run or evaluation started [m]
    int m_nMethod = kOptMethodPattern;
    // The eight options, consecutive.
    int m_bVarySpeeds = 1;
    int m_bVaryImpactXY = 1;
    int m_bVaryImpactZ = 0;
    int m_bVaryContactAngle = 0;
    int m_bVaryHeadings = 0;
    int m_bVaryPositions = 0;
    int m_bVaryRestitution = 0;
    int m_bVaryFriction = 0;
    // Head of the result list; the records belong to the optimiser.
    COptResult* g_OptResults = nullptr;
    int m_nCar2 = 0;
    int m_nCar1 = 0;
    COptParamSet m_Best;
    COptParamSet m_Trial;
    double m_dBestError = kOptNoError;
    int m_nRestAngleFlags[kOptCars];
    int m_nInterAngleFlags[kOptCars][kOptInterTargets];
    int m_bShowSingleResults = 0;

private:
    // The search's trials, through the pipeline of the run when there is one.
    bool PipelinedTrial(int applyHeadings, int applyPositions, std::function<bool(double)> then);
    bool PipelinedStep(std::function<bool()> step);
    bool DrainTrials();
    OptimizerPipeline* m_pPipeline = nullptr;

    // ResetSettings without the vehicles' rest targets.
    void ResetOwnSettings();
    // The vehicle's relative EES error added to the sums, when its target counts.
    void AddEESError(int car, double& f, double& w) const;

    using CarOutlines = std::array<PointVector2f, 2>;
    using SearchPoint = std::vector<double>;
    void FindTouchingPair(int32_t savedDetection);
    void RecordStartPositions();
    void TakeStartingSet();
    bool RunSystematicSearch(const double* largeStep, const double* smallStep);
    void StartMethod();
    // ResetToStart and a trial, counted; its error reaches error when it is back.
    bool EvaluateCandidate(int applyHeadings, int applyPositions, double& error);
    void CountCandidate(double error);
    void PatternSearch(SearchPoint centre, const std::function<std::vector<SearchPoint>(const SearchPoint&)>& stencil,
                       const std::function<bool(const SearchPoint&, double&)>& evaluate);
    CarOutlines PairOutlines() const;
    CarOutlines PairOutlines(const COptParamSet& set) const;
    bool InsideBothOutlines(const Tensa::Vector3d& point, const CarOutlines& outlines) const;
    void DrawRandomTrial(OptimizerRandom& random, const COptParamSet& reference);
};

extern COptimizer g_Optimizer;
