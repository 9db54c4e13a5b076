#include "program/model/collision/Optimizer.h"

#include "program/core/ProgramState.h"
#include "program/core/SceneDrawing.h"
#include "program/model/collision/OptimizerProgressView.h"
#include "program/model/collision/OptimizerTrialPool.h"
#include "tests/program/model/collision/CollisionTestSupport.h"
#include "tests/program/model/collision/OptimizerHosts.h"
#include "tests/program/model/vehicle/ModelTestSupport.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/OptTireMarkInfo.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

using collision_test::ImpactTest;
using optimizer_test::RunLoopHost;
using namespace model_test;

// Every bit of a run's outcome folded into one number (FNV-1a over the
// doubles' bytes), so that a run that differs in any digit shows.
class Digest {
public:
    void Add(double x)
    {
        unsigned char bytes[sizeof x];
        std::memcpy(bytes, &x, sizeof x);
        for (const unsigned char b : bytes) m_hash = (m_hash ^ b) * 1099511628211ull;
    }
    void Add(const Tensa::Vector3d& v)
    {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
    void Add(const COptParamSet& s)
    {
        for (const int v : {0, 1}) {
            Add(s.dSpeed[v]);
            Add(s.dHeading[v]);
            Add(s.Position[v]);
        }
        Add(s.ImpactPoint);
        Add(s.dContactAngle);
        Add(s.dRestitution);
        Add(s.dFriction);
    }
    uint64_t Value() const { return m_hash; }

private:
    uint64_t m_hash = 14695981039346656037ull;
};

// What a random search leaves: each stored trial with its error in order,
// the best set, every progress shown and where the vehicles end after the
// best set is replayed.
struct Outcome {
    std::vector<double> errors;
    uint64_t trials = 0;
    uint64_t best = 0;
    double bestError = 0;
    uint64_t progress = 0;
    int progressShown = 0;
    uint64_t finalStates = 0;
    int evaluations = 0;
    int cacheHits = 0;
};

// Two of the run tests' cars (1000 kg, 4 m long, braking at 60 %) nose to
// nose and 0.2 m into each other, the second 0.3 m to the side and turned by
// 10 degrees; rest targets for both and tyre marks for two wheels. The
// random search varies speeds, impact point, contact plane, restitution and
// contact friction over the real run loop.
class OptimizerRandomRun : public ImpactTest {
protected:
    OptimizerRandomRun()
    {
        PlaceRunCar(0, -1.9, 0.0, 0.0, 40 / 3.6);
        PlaceRunCar(1, 1.9, 0.3, std::numbers::pi + 10 * kDegToRad, 30 / 3.6);
        g_SaveInter = 4;
        g_bSilentRun = 1;
        g_dPenetrationDepth = 0.045;
        g_bAutoSecondaryCollisions = 0;
        g_ImpactPoint = Tensa::Vector3d(0.0, 0.1, 0.0);
        g_ContactPlaneDir = Tensa::Vector2d(0, 1);
        g_CoeffRest = 0.1;
        g_CoeffFriction = 0.5;
        g_RurovList.RemoveAll();
        m_opt.ResetSettings();
        m_opt.ClearResults();
        m_opt.m_nMethod = kOptMethodRandom;
        m_opt.m_bVarySpeeds = m_opt.m_bVaryImpactXY = m_opt.m_bVaryContactAngle = 1;
        m_opt.m_bVaryRestitution = m_opt.m_bVaryFriction = 1;
        m_opt.m_dVMax[0] = m_opt.m_dVMax[1] = 80.0;
        optimizer_test::SetRestTarget(0, -3.0, 1.5, 0.3);
        optimizer_test::SetRestTarget(1, 4.0, -0.5, std::numbers::pi - 0.2);
        const int wheels[2][2] = {{0, 1}, {1, 3}};
        const float marks[2][2] = {{-2.5f, 1.0f}, {3.0f, -0.2f}};
        for (int k = 0; k < 2; ++k)
            m_marks.push_back(optimizer_test::AddTireMark(wheels[k][0], wheels[k][1], marks[k][0], marks[k][1]));
        SetOptimizerSeedSource(optimizer_test::FixedSeed);
        g_bUserAbort = 0;
        m_host.SendCommand(kCmdOpenForwardImpact);
        g_pOptimizerFrame = &m_progress;
    }
    ~OptimizerRandomRun() override
    {
        g_pOptimizerFrame = nullptr;
        for (const auto& mark : m_marks) SceneDrawing().RemoveEntity(mark.get());
        m_opt.ClearResults();
        m_opt.ResetSettings();
        SetOptimizerSeedSource(nullptr);
        g_bUserAbort = 0;
        g_RurovList.RemoveAll();
        g_CollDetector.Reset();
        g_bCollisionDetection = 0;
    }

    static void PlaceRunCar(int slot, double x, double y, double yaw, double v)
    {
        CCar& car = RunCar(slot, v, {StartPhase(), LevelPhase(60.0, 100.0)});
        car.m_AxleData.startPos = {x, y, 0.0};
        car.m_AxleData.startPhi = {0.0, 0.0, yaw};
        car.m_AxleData.startVel = {v * std::cos(yaw), v * std::sin(yaw), 0.0};
        car.UserToModel();
        car.InitStartPosNewSim();
        car.ReplaceDataSets();
        car.Activate();
    }

    Outcome Run(int manualAbort)
    {
        m_progress.shown.clear();
        m_opt.Optimize(manualAbort, nullptr, nullptr);
        Outcome out;
        Digest trials;
        for (const COptResult* r = m_opt.g_OptResults; r; r = r->pNext) {
            out.errors.push_back(r->dError);
            trials.Add(r->Params);
            trials.Add(r->dError);
        }
        out.trials = trials.Value();
        Digest best;
        best.Add(m_opt.m_Best);
        out.best = best.Value();
        out.bestError = m_opt.m_dBestError;
        Digest progress;
        for (const auto& p : m_progress.shown) {
            for (const double x : p) progress.Add(x);
        }
        out.progress = progress.Value();
        out.progressShown = static_cast<int>(m_progress.shown.size());
        Digest states;
        for (const int i : {0, 1}) {
            const DynParams& state = g_Cars[i].GetDynParams();
            states.Add(state.GetPos());
            states.Add(state.GetPhi());
            states.Add(m_opt.m_EndState[i].Pos);
            states.Add(m_opt.m_EndState[i].Phi);
            states.Add(g_Cars[i].m_AxleData.startPos);
            states.Add(g_Cars[i].m_AxleData.startVel);
        }
        out.finalStates = states.Value();
        out.evaluations = m_opt.m_nEvaluations;
        out.cacheHits = m_opt.m_nCacheHits;
        return out;
    }

    struct Progress : OptimizerProgressView {
        void ShowProgress(double e, double best, int n) override { shown.push_back({e, best, double(n)}); }
        std::vector<std::vector<double>> shown;
    };

    COptimizer& m_opt = g_Optimizer;
    RunLoopHost m_host;
    Progress m_progress;
    std::vector<util::ref_ptr<Zeichna::COptTireMarkInfo>> m_marks;
};

// The serial search's outcome as the code gave it when these figures were
// taken (since a new start and a stored record take their angles exactly);
// a faster run has to give it in every digit.
TEST_F(OptimizerRandomRun, SerialOutcomeIsPinned)
{
    const Outcome out = Run(0);
    EXPECT_EQ(out.evaluations + out.cacheHits, 100);
    ASSERT_EQ(static_cast<int>(out.errors.size()), out.evaluations);
    EXPECT_EQ(out.trials, 3276240659187080797u);
    EXPECT_EQ(out.best, 11878392698381389881u);
    EXPECT_EQ(std::bit_cast<uint64_t>(out.bestError), 4604760053297463395u) << out.bestError;
    EXPECT_EQ(out.progress, 12530200875982132495u);
    EXPECT_EQ(out.progressShown, 389);
    EXPECT_EQ(out.finalStates, 1751112953368818310u);
    EXPECT_EQ(out.evaluations, 100);
    EXPECT_EQ(out.cacheHits, 0);
}

// A trial's error follows from its set alone, not from the trials run before
// it: each stored set run again by itself, last first, from the start state
// the search began with, gives its error. (The search leaves the best set's
// start behind, whose heading has been through degrees and back.)
TEST_F(OptimizerRandomRun, TrialErrorDependsOnItsSetAlone)
{
    const std::vector<OptTrialStart> starts = CaptureTrialStarts();
    Run(0);
    std::vector<COptResult> stored;
    for (const COptResult* r = m_opt.g_OptResults; r; r = r->pNext) stored.push_back(*r);
    ASSERT_GT(stored.size(), 10u);
    m_opt.ClearResults();
    // As the run has them.
    g_bCollisionDetection = 1;
    g_EndSim = 0;
    for (size_t k = stored.size(); k-- > 0;) {
        SCOPED_TRACE(k);
        m_opt.ResetToStart(0);
        TakeTrialStarts(starts);
        m_opt.m_Trial = stored[k].Params;
        const double e = m_opt.RunTrial(0, 0);
        EXPECT_EQ(std::bit_cast<uint64_t>(e), std::bit_cast<uint64_t>(stored[k].dError))
            << e << " " << stored[k].dError;
    }
}

} // namespace
