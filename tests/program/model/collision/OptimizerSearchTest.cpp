#include "program/model/collision/Optimizer.h"

#include "program/core/ProgramState.h"
#include "program/core/SceneDrawing.h"
#include "program/model/collision/OptimizerProgressView.h"
#include "tests/program/model/collision/CollisionTestSupport.h"
#include "tests/program/model/collision/OptimizerHosts.h"
#include "zeichna/document/GeometryHelpers.h"
#include "zeichna/entities/OptTireMarkInfo.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace {

using collision_test::ImpactTest;
using optimizer_test::FakeHost;

// Vehicle 0 at (0, 0) heading along +x, vehicle 1 at (0, 10) heading along
// +y, both at 30 km/h; on the fake host they end 3 m further on. The rest
// targets (5, 0) and (0, 14) with the start yaws are met at 50 and 40 km/h:
// the error is sqrt(((s0/10 - 5)/5)^2 + ((s1/10 - 4)/4)^2) / 2).
class OptimizerSearch : public ImpactTest {
protected:
    OptimizerSearch()
    {
        PlaceCar(0, 0.0, 0.0, 0.0, 30 / 3.6);
        PlaceCar(1, 0.0, 10.0, std::numbers::pi / 2, 30 / 3.6);
        m_opt.ResetSettings();
        m_opt.ClearResults();
        SetOnlyOptions({});
        m_opt.m_bVarySpeeds = 1;
        optimizer_test::SetRestTarget(0, 5, 0, 0);
        optimizer_test::SetRestTarget(1, 0, 14, std::numbers::pi / 2);
        SetOptimizerSeedSource(optimizer_test::FixedSeed);
        g_bUserAbort = 0;
    }
    ~OptimizerSearch() override
    {
        m_opt.ClearResults();
        m_opt.ResetSettings();
        SetOptimizerSeedSource(nullptr);
        g_bUserAbort = 0;
        m_app.m_nUnitV = 0;
    }

    void SetOnlyOptions(std::initializer_list<int32_t COptimizer::*> options)
    {
        for (int32_t COptimizer::*o : kOptions) m_opt.*o = 0;
        for (int32_t COptimizer::*o : options) m_opt.*o = 1;
    }

    // The two vehicles overlapping by 1 m along and 0.4 m across, the impact
    // point in the middle of the overlap; the fake run leaves them standing.
    void PlaceTouching()
    {
        PlaceCar(0, 0.0, 0.0, 0.0, 0.0);
        PlaceCar(1, 3.5, 1.4, 0.0, 0.0);
        g_ImpactPoint = Tensa::Vector3d(1.8, 0.7, 0.3);
        g_ContactPlaneDir = Tensa::Vector2d(0, 1);
    }

    std::vector<COptParamSet> Results() const
    {
        std::vector<COptParamSet> sets;
        for (const COptResult* r = m_opt.g_OptResults; r; r = r->pNext) sets.push_back(r->Params);
        return sets;
    }

    static constexpr int32_t COptimizer::*kOptions[] = {
        &COptimizer::m_bVarySpeeds,       &COptimizer::m_bVaryImpactXY, &COptimizer::m_bVaryImpactZ,
        &COptimizer::m_bVaryContactAngle, &COptimizer::m_bVaryHeadings, &COptimizer::m_bVaryPositions,
        &COptimizer::m_bVaryRestitution,  &COptimizer::m_bVaryFriction};

    COptimizer& m_opt = g_Optimizer;
    FakeHost m_host;
};

TEST_F(OptimizerSearch, SpeedSearchesMeetTheRestTargets)
{
    // Counts worked out by walking the stencils and line searches by hand:
    // the speeds match the cache within 0.01 km/h.
    struct Case {
        const char* name;
        int method;
        double best0, best1;
        int simulated, cached;
    } const cases[] = {
        {"method 1: pattern search, steps 5 and 1", 1, 50.0002, 40.0002, 33, 21},
        {"method 0: eight line searches", 0, 50.0001, 40.0001, 16, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_host.commands.clear();
        m_host.runs = 0;
        PlaceCar(0, 0.0, 0.0, 0.0, 30 / 3.6);
        PlaceCar(1, 0.0, 10.0, std::numbers::pi / 2, 30 / 3.6);
        m_opt.m_nMethod = c.method;
        m_opt.Optimize(0, nullptr, nullptr);

        EXPECT_NEAR(m_opt.m_Best.dSpeed[0], c.best0, 1e-9);
        EXPECT_NEAR(m_opt.m_Best.dSpeed[1], c.best1, 1e-9);
        EXPECT_EQ(m_opt.m_nEvaluations, c.simulated);
        EXPECT_EQ(m_opt.m_nCacheHits, c.cached);
        const std::vector<COptParamSet> sets = Results();
        ASSERT_EQ(static_cast<int>(sets.size()), c.simulated);
        if (c.method == 1) {
            EXPECT_NEAR(sets[0].dSpeed[0], 30.0001, 1e-9) << "the first centre";
            EXPECT_NEAR(sets[0].dSpeed[1], 30.0001, 1e-9);
        } else {
            EXPECT_NEAR(sets[0].dSpeed[0], 35.0001, 1e-9) << "the first line starts one step on";
        }
        // Every simulated trial and the replay of the best set.
        EXPECT_EQ(m_host.runs, c.simulated + 1);
        EXPECT_EQ(m_host.Count(kCmdShowFirstStep), 1);
        EXPECT_NEAR(g_Cars[0].m_AxleData.startVel.Length() * 3.6, c.best0, 1e-9) << "the best set replayed";
        EXPECT_NEAR(m_opt.m_EndState[0].Pos.x, c.best0 / 10, 1e-9);
    }
}

TEST_F(OptimizerSearch, MphStepsAreThreeAndHalfMilesPerHour)
{
    m_app.m_nUnitV = 1;
    m_opt.m_nMethod = 1;
    m_opt.Optimize(0, nullptr, nullptr);
    const double large = 4.8279000000000005, small = 0.80465;
    const std::vector<COptParamSet> sets = Results();
    ASSERT_GE(sets.size(), 2u);
    EXPECT_NEAR(sets[1].dSpeed[0] - sets[0].dSpeed[0], large, 1e-12);
    // The separable error: vehicle 0 walks four large steps and one small
    // one towards 50, vehicle 1 two large steps towards 40; each search
    // starts 0.0001 above the best of the one before.
    EXPECT_NEAR(m_opt.m_Best.dSpeed[0], 30.0001 + 4 * large + 0.0001 + small, 1e-9);
    EXPECT_NEAR(m_opt.m_Best.dSpeed[1], 30.0001 + 2 * large + 0.0001, 1e-9);

    // Steps passed in take the place of the unit's.
    const double big = 10.0, tiny = 2.0;
    PlaceCar(0, 0.0, 0.0, 0.0, 30 / 3.6);
    PlaceCar(1, 0.0, 10.0, std::numbers::pi / 2, 30 / 3.6);
    m_opt.Optimize(0, &big, &tiny);
    EXPECT_NEAR(m_opt.m_Best.dSpeed[0], 50.0002, 1e-9);
    EXPECT_NEAR(m_opt.m_Best.dSpeed[1], 40.0002, 1e-9);
}

TEST_F(OptimizerSearch, ImpactPointSearchesWithATouchingPair)
{
    PlaceTouching();
    const Tensa::Vector3d c(1.8, 0.7, 0.3);

    // Method 0: two grids of 121 candidates, no outline test; the second
    // grid lies around the first grid's best (the last of equal errors).
    for (auto option : {&COptimizer::m_bVaryImpactXY, &COptimizer::m_bVaryImpactZ}) {
        SCOPED_TRACE(option == &COptimizer::m_bVaryImpactXY ? "x/y option" : "height option");
        SetOnlyOptions({option});
        m_opt.m_nMethod = 0;
        m_opt.Optimize(0, nullptr, nullptr);
        EXPECT_EQ(m_opt.m_bPairFound, 1);
        EXPECT_EQ(m_opt.m_nEvaluations + m_opt.m_nCacheHits, 242);
        const std::vector<COptParamSet> sets = Results();
        ASSERT_GE(sets.size(), 121u);
        for (int k = 0; k < 121; ++k) {
            EXPECT_NEAR(sets[k].ImpactPoint.x, c.x + (k / 11 - 5) * 0.05, 1e-12);
            EXPECT_NEAR(sets[k].ImpactPoint.y, c.y + (k % 11 - 5) * 0.05, 1e-12);
        }
        for (const COptParamSet& s : sets) EXPECT_EQ(s.ImpactPoint.z, c.z);
        // (1.55, 0.45) lies outside vehicle 1 and was simulated all the same.
        EXPECT_NEAR(sets[0].ImpactPoint.x, 1.55, 1e-12);
        g_ImpactPoint = c;
    }

    // Method 1, height only, vehicles without centre-of-gravity height: the
    // three-point stencil in height. Equal errors move no centre, but the
    // last of them is the best set, around which the second search lies.
    SetOnlyOptions({&COptimizer::m_bVaryImpactZ});
    m_opt.m_nMethod = 1;
    m_opt.Optimize(0, nullptr, nullptr);
    const std::vector<COptParamSet> sets = Results();
    ASSERT_EQ(sets.size(), 5u);
    const double z[] = {c.z, c.z + 0.05, c.z - 0.05, c.z - 0.04, c.z - 0.06};
    for (size_t k = 0; k < sets.size(); ++k) {
        EXPECT_EQ(sets[k].ImpactPoint.x, c.x);
        EXPECT_EQ(sets[k].ImpactPoint.y, c.y);
        EXPECT_NEAR(sets[k].ImpactPoint.z, z[k], 1e-12);
    }
}

TEST_F(OptimizerSearch, PositionSearchKeepsTheImpactPointInTheMovedVehicle)
{
    // Vehicle 1's target lies 12.6 m further along y, but 0.2 m up its
    // outline's lower edge passes the impact point (y 0.7): the candidates
    // beyond count no more, whether simulated or from the cache.
    PlaceTouching();
    SetOnlyOptions({&COptimizer::m_bVaryPositions});
    m_opt.m_nMethod = 1;
    m_opt.Optimize(0, nullptr, nullptr);
    const Tensa::Vector3d& p = m_opt.m_Best.Position[1];
    EXPECT_LE(p.y, 1.4 + 0.2 + 1e-9);
    EXPECT_GE(p.y, 1.4 + 0.15 - 1e-9);
    EXPECT_LT(p.x, 0.5) << "free to move along x";
    EXPECT_EQ(p.z, 0.0);
    util::PodVector<Tensa::Vector2f> body;
    g_Cars[1].MyCalcCarBody(body);
    EXPECT_TRUE(PtIsInsideConvexPoly(body, Tensa::Vector2f(1.8f, 0.7f))) << "the best set replayed there";
}

TEST_F(OptimizerSearch, RandomSearchCountsOnlyDrawsInsideBothOutlines)
{
    PlaceTouching();
    SetOnlyOptions({&COptimizer::m_bVarySpeeds, &COptimizer::m_bVaryImpactXY});
    m_opt.m_nMethod = 2;
    m_opt.m_dVMax[0] = 100.0;
    m_opt.m_dVMin[1] = 20.0;
    for (const int unit : {0, 1}) {
        SCOPED_TRACE(unit ? "mph" : "km/h");
        m_app.m_nUnitV = static_cast<int16_t>(unit);
        PlaceTouching();
        // A result stored before the run stays first in the list.
        COptParamSet stored{};
        stored.dSpeed[0] = 999.0;
        m_opt.ClearResults();
        m_opt.AddResult(stored, 0.5);
        util::PodVector<Tensa::Vector2f> body0, body1;
        g_Cars[0].MyCalcCarBody(body0);
        g_Cars[1].MyCalcCarBody(body1);

        m_opt.Optimize(0, nullptr, nullptr);
        EXPECT_EQ(m_opt.m_nEvaluations - 1 + m_opt.m_nCacheHits, 100);
        const std::vector<COptParamSet> sets = Results();
        ASSERT_EQ(static_cast<int>(sets.size()), m_opt.m_nEvaluations);
        EXPECT_EQ(sets[0].dSpeed[0], 999.0);
        for (size_t k = 1; k < sets.size(); ++k) {
            const COptParamSet& s = sets[k];
            for (const int v : {0, 1}) {
                if (unit == 0) {
                    EXPECT_EQ(s.dSpeed[v], std::floor(s.dSpeed[v]));
                } else if (s.dSpeed[v] != m_opt.m_dVMax[v] && s.dSpeed[v] != m_opt.m_dVMin[v]) {
                    const double halves = s.dSpeed[v] * 0.6213881811967936 * 2;
                    EXPECT_NEAR(halves, std::round(halves), 1e-9);
                }
                EXPECT_GE(s.dSpeed[v], m_opt.m_dVMin[v]);
                EXPECT_LE(s.dSpeed[v], m_opt.m_dVMax[v]);
            }
            EXPECT_GE(s.ImpactPoint.x, 1.8 - 0.25);
            EXPECT_LE(s.ImpactPoint.x, 1.8 + 0.75);
            EXPECT_GE(s.ImpactPoint.y, 0.7 - 0.25);
            EXPECT_LE(s.ImpactPoint.y, 0.7 + 0.75);
            const Tensa::Vector2f p(static_cast<float>(s.ImpactPoint.x), static_cast<float>(s.ImpactPoint.y));
            EXPECT_TRUE(PtIsInsideConvexPoly(body0, p) && PtIsInsideConvexPoly(body1, p));
        }
    }
}

TEST_F(OptimizerSearch, RandomSearchInWhichNoDrawCanCountEnds)
{
    // Not touching: no impact point lies in both outlines.
    m_opt.m_nMethod = 2;
    m_opt.Optimize(0, nullptr, nullptr);
    EXPECT_EQ(m_opt.m_nEvaluations, 0);
    EXPECT_GE(m_host.Count(kCmdResetSimulation), 1000);
    EXPECT_EQ(m_host.runs, 1) << "the starting set replayed";
    EXPECT_NEAR(g_Cars[0].m_AxleData.startVel.Length() * 3.6, 30.0, 1e-9);

    // Esc reaches it through the pump while it skips.
    fw::ScopedEventPump pump;
    pump.pump.queue.push_back({fw::PendingEvent::KeyDown, 27});
    m_host.commands.clear();
    m_opt.Optimize(1, nullptr, nullptr);
    EXPECT_EQ(g_bUserAbort, 1);
    EXPECT_LT(m_host.Count(kCmdResetSimulation), 10);
}

TEST_F(OptimizerSearch, StopRequestAndThrowEndTheRunWithSwitchesRestored)
{
    struct Progress : OptimizerProgressView {
        void ShowProgress(double e, double best, int n) override { shown.push_back({e, best, double(n)}); }
        std::vector<std::vector<double>> shown;
    } frame;
    g_pOptimizerFrame = &frame;
    g_bCollisionDetection = 0;
    g_EndSim = 1;
    g_bUndoOn = 1;
    m_opt.g_bNoScreenUpdate = 0;
    const int32_t progress = g_bShowSimProgress;

    m_opt.m_nMethod = 1;
    m_host.onRun = [](int run) {
        if (run == 5) g_bUserAbort = 1;
    };
    m_opt.Optimize(0, nullptr, nullptr);
    EXPECT_EQ(m_opt.m_nEvaluations, 5) << "no candidate after the stop request";
    EXPECT_EQ(m_host.runs, 6) << "one replay of the best set";
    EXPECT_EQ(m_host.Count(kCmdShowFirstStep), 1);
    // One progress per candidate; the speed search entered after the stop
    // began its own best, so the replay shows none.
    ASSERT_EQ(frame.shown.size(), 5u);
    EXPECT_EQ(frame.shown[4][2], 5.0);

    m_host.onRun = [](int run) {
        if (run == 8) throw std::runtime_error("run failed");
    };
    EXPECT_THROW(m_opt.Optimize(0, nullptr, nullptr), std::runtime_error);
    EXPECT_EQ(g_bCollisionDetection, 0);
    EXPECT_EQ(g_EndSim, 1);
    EXPECT_EQ(g_bUndoOn, 1);
    EXPECT_EQ(m_opt.g_bNoScreenUpdate, 0);
    EXPECT_EQ(g_bShowSimProgress, progress);
    EXPECT_EQ(m_host.operations, 0) << "the long-operation guard released";
    g_pOptimizerFrame = nullptr;

    // No option: nothing searched, nothing replayed.
    SetOnlyOptions({});
    m_host.onRun = nullptr;
    m_host.runs = 0;
    m_host.commands.clear();
    for (const int method : {0, 1}) {
        m_opt.m_nMethod = method;
        m_opt.Optimize(0, nullptr, nullptr);
    }
    EXPECT_EQ(m_host.runs, 0);
    EXPECT_EQ(m_host.Count(kCmdShowFirstStep), 0);
}

TEST_F(OptimizerSearch, RunTakesEachVehiclesTyreMarksFromTheScene)
{
    util::ref_ptr<Zeichna::COptTireMarkInfo> marks[3];
    const int vehicles[3] = {1, 0, 1};
    for (int k = 0; k < 3; ++k) {
        marks[k] = new Zeichna::COptTireMarkInfo(Tensa::Vector3f(static_cast<float>(k), 0, 0));
        marks[k]->SetVehicleIndex(vehicles[k]);
        SceneDrawing().AddEntityImpl(marks[k].get(), false);
    }
    m_opt.Optimize(0, nullptr, nullptr);
    for (const auto& mark : marks) SceneDrawing().RemoveEntity(mark.get());
    ASSERT_EQ(g_Cars[1].GetOptTireMarks().Size(), 2u);
    EXPECT_EQ(g_Cars[1].GetOptTireMarks()[0].get(), marks[0].get());
    EXPECT_EQ(g_Cars[1].GetOptTireMarks()[1].get(), marks[2].get());
    ASSERT_EQ(g_Cars[0].GetOptTireMarks().Size(), 1u);
    EXPECT_EQ(g_Cars[0].GetOptTireMarks()[0].get(), marks[1].get());
}

} // namespace
