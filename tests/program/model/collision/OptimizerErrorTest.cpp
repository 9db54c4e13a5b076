#include "program/model/collision/Optimizer.h"

#include "program/model/collision/RurovList.h"

#include "tests/program/model/collision/CollisionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

using V3d = Tensa::Vector3d;

namespace {

constexpr double kPi = std::numbers::pi;
// sqrt((2/4)² / 2): a rest position 2 m from a target 4 m from the start.
constexpr double kHalfOverRootTwo = 0.3535533905932738;

class OptimizerError : public collision_test::ImpactTest {
protected:
    OptimizerError() { g_RurovList.RemoveAll(); }
    ~OptimizerError() override { g_RurovList.RemoveAll(); }

    // Vehicle 0 started at the origin; its rest target lies at (4, 0)
    // (or at distance from the start) and it came to rest 2 m beside it.
    CCar& RestCase(double distance = 4.0, double targetYaw = 0.0, double endYaw = 0.0)
    {
        CCar& car = PlaceCar(0, 0, 0, 0, 0);
        car.SetTargetPos({distance, 0, 0}, {0, 0, targetYaw}, kTargetRest, 0);
        o.m_StartPos[0] = {0, 0, 0};
        o.m_EndState[0].Pos = {distance, 2, 0};
        o.m_EndState[0].Phi = {0, 0, endYaw};
        return car;
    }

    // Vehicle 0 stored along x from 0 to 10 m, heading 0, with four wheels
    // whose wheel 0 sits on the centre line (1 m ahead) and carries a
    // utilisation of 0.5 and a slip of 0.25 in every record.
    CCar& DrivenCar()
    {
        CCar& car = PlaceCar(0, 0, 0, 0, 0);
        car.m_nWheels = 4;
        car.m_dWheelX[0] = 1.0;
        car.m_dWheelY[0] = 0.0;
        for (int x = 0; x <= 10; ++x) {
            CDataSet* set = car.CreateDataSet();
            set->pos = {static_cast<double>(x), 0, 0.5};
            set->wheelState[0].fx = 1.0;
            set->wheelState[0].fz = 2.0;
            set->wheelState[0].slip = 0.25;
            car.AddDataSetAtEnd(set);
        }
        return car;
    }

    util::ref_ptr<Zeichna::COptTireMarkInfo> AddMark(CCar& car, float x, float y, int wheel = 0)
    {
        util::ref_ptr<Zeichna::COptTireMarkInfo> m(new Zeichna::COptTireMarkInfo(Tensa::Vector3f(x, y, 3)));
        m->SetWheelIndex(wheel);
        car.GetOptTireMarks().PushBack(m);
        return m;
    }

    std::unique_ptr<COptimizer> holder = std::make_unique<COptimizer>();
    COptimizer& o = *holder;
};

TEST_F(OptimizerError, NothingToCompareGivesZero)
{
    EXPECT_EQ(o.EvaluateSolution(), 0.0);
    EXPECT_EQ(o.EvaluateSolutionFullRotation(), 0.0);
    PlaceCar(0, 0, 0, 0, 0);
    EXPECT_EQ(o.EvaluateSolution(), 0.0);
    EXPECT_EQ(o.EvaluateSolutionFullRotation(), 0.0);
}

TEST_F(OptimizerError, RestPositionDistanceAndHeading)
{
    struct Case {
        const char* name;
        double distance, targetYaw, endYaw;
        int flags;
        double evaluate, fullRotation;
    };
    const double twoTurns = 4 * kPi;
    const Case cases[] = {
        {"equal yaw", 4, 0, 0, 4, kHalfOverRootTwo, kHalfOverRootTwo},
        // The distance counts against at least 1 m: sqrt(2² / 2).
        {"target near the start", 0.5, 0, 0, 4, std::sqrt(2.0), std::sqrt(2.0)},
        // One more turn: no error folded, 2 half turns unfolded (F = 0.25 + 4).
        {"a whole turn", 4, 0.3, 0.3 + 2 * kPi, 4, kHalfOverRootTwo, std::sqrt(4.25 / 2)},
        // Two turns wrapped: (4 + pi) mod 2 pi - pi = 4 - 2 pi.
        {"two turns wrapped", 4, 0, twoTurns, 36, kHalfOverRootTwo,
         std::sqrt((0.25 + (4 - 2 * kPi) * (4 - 2 * kPi)) / 2)},
        // A quarter turn: (1/2)² in both.
        {"a quarter turn", 4, 0, kPi / 2, 4, std::sqrt((0.25 + 0.25) / 2), std::sqrt((0.25 + 0.25) / 2)},
        // Rounding lifts sin·sin + cos·cos of these equal angles above 1.
        {"equal angles past one", 4, -3.8630145176413917, -3.8630145176413917, 4, kHalfOverRootTwo, kHalfOverRootTwo},
        // Roll and pitch alone: the yaw is not compared.
        {"roll and pitch only", 4, 0, 1.0, 3, std::sqrt((0.25 + std::pow(1.0 / kPi, 2)) / 2), std::sqrt(0.25 / 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestCase(c.distance, c.targetYaw, c.endYaw);
        o.m_nRestAngleFlags[0] = c.flags;
        EXPECT_NEAR(o.EvaluateSolution(), c.evaluate, 1e-7);
        EXPECT_NEAR(o.EvaluateSolutionFullRotation(), c.fullRotation, 1e-7);
    }
    EXPECT_NEAR(kHalfOverRootTwo, 0.3535534, 1e-7);
}

TEST_F(OptimizerError, WeightsScaleTheTerms)
{
    RestCase(4, 0, kPi / 2);
    o.m_dRestDistWeight[0] = 2;
    o.m_dRestAngleWeight[0] = 3;
    // F = 4·(1/2)² + 9·(1/2)², W = 4 + 9.
    EXPECT_NEAR(o.EvaluateSolution(), std::sqrt((1.0 + 2.25) / 13), 1e-12);
    o.m_dRestDistWeight[0] = 0;
    o.m_dRestAngleWeight[0] = 0;
    EXPECT_EQ(o.EvaluateSolution(), 0.0);
}

TEST_F(OptimizerError, EESTargetCountsRelativeToItself)
{
    PlaceCar(0, 0, 0, 0, 0);
    PlaceCar(1, 9, 0, 0, 0);
    CRurovData r;
    r.car1 = 0;
    r.car2 = 1;
    r.ees1 = 3;
    g_RurovList.SetRurov(0, &r, 0);
    r.car1 = 1;
    r.car2 = 0;
    r.ees2 = 4;
    g_RurovList.SetRurov(1, &r, 0);
    g_LastRurovNo = 1;
    o.m_dEESWeight[0] = 1;
    struct Case {
        double target, error;
    };
    // EES 5 m/s against 36 km/h = 10 m/s: (5 - 10) / 10.
    for (const Case& c : {Case{36, 0.5}, Case{-36, 1.5}, Case{0.1, 0.0}, Case{-0.1, 0.0}}) {
        SCOPED_TRACE(c.target);
        o.m_dEESTarget[0] = c.target;
        EXPECT_NEAR(o.EvaluateSolution(), c.error, 1e-12);
        EXPECT_NEAR(o.EvaluateSolutionFullRotation(), c.error, 1e-12);
    }
}

TEST_F(OptimizerError, TyreMarksPullTheWheelPath)
{
    CCar& car = DrivenCar();
    struct Case {
        const char* name;
        float y;
        double threshold, penalty;
        int tyreModel;
        double error;
    };
    const Case cases[] = {
        {"wheel passes over the mark", 0.0f, 0.95, 1.0, 0, 0.0},
        {"mark 0.5 m beside", 0.5f, 0.95, 1.0, 0, kHalfOverRootTwo},
        // Utilisation 0.5 below 0.95: weight 2, F = 0.25·4, W = 1 + 4.
        {"penalty where the wheel grips", 0.5f, 0.95, 2.0, 0, std::sqrt(1.0 / 5)},
        {"penalty not due", 0.5f, 0.4, 2.0, 0, kHalfOverRootTwo},
        // A non-positive penalty applies above the threshold: weight 0.
        {"zero penalty where the wheel slides", 0.5f, 0.4, 0.0, 0, 0.0},
        // Slip 0.25 below |-0.5| with the second tyre model.
        {"slip threshold", 0.5f, -0.5, 2.0, 1, std::sqrt(1.0 / 5)},
        // Without it the utilisation 0.5 is compared with -0.5.
        {"slip threshold, first tyre model", 0.5f, -0.5, 2.0, 0, kHalfOverRootTwo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        car.GetOptTireMarks().Clear();
        car.m_nTyreModel = c.tyreModel;
        const auto m = AddMark(car, 5.0f, c.y);
        m->SetThreshold(c.threshold);
        m->SetPenalty(c.penalty);
        EXPECT_NEAR(o.EvaluateSolution(), c.error, 1e-12);
        EXPECT_NEAR(o.EvaluateSolutionFullRotation(), c.error, 1e-12);
    }

    // A mark over the wheel: F gains 0 and W 2.
    car.GetOptTireMarks().Clear();
    AddMark(car, 6.0f, 0.0f);
    double f = 0, w = 0;
    o.AddTireMarkErrors(0, &f, &w);
    EXPECT_EQ(f, 0.0);
    EXPECT_EQ(w, 2.0);

    // A wheel the vehicle does not have adds nothing.
    for (const int wheel : {-1, 4, 40}) {
        car.GetOptTireMarks().Clear();
        AddMark(car, 6.0f, 1.0f, wheel);
        f = w = 0;
        o.AddTireMarkErrors(0, &f, &w);
        EXPECT_EQ(f, 0.0) << wheel;
        EXPECT_EQ(w, 0.0) << wheel;
    }
}

TEST_F(OptimizerError, IntermediateTargetsAndTheHeightsLeftAtZero)
{
    CCar& car = DrivenCar();
    // The closest record to target 5 at (6, 1, 2) is the one at x = 6.
    car.SetTargetPos({6, 1, 2}, {0, 0, 0}, kTargetIntermediate, 5);
    o.m_StartPos[0] = {0, 0, 1.5};
    const double r = 1 / std::hypot(6.0, 1.0);
    EXPECT_NEAR(o.EvaluateSolution(), std::sqrt(r * r / 2), 1e-12);
    EXPECT_EQ(car.m_Targets[5].Pos.z, 0);
    EXPECT_EQ(o.m_StartPos[0].z, 0);
    // Only targets 0 and 1 count in the full-rotation error.
    EXPECT_EQ(o.EvaluateSolutionFullRotation(), 0.0);

    // Target 1 half a turn off: F = r² + 1 in both, W = 2 for the folded
    // error and 2 for the yaw compared alone.
    car.SetTargetPos({6, 1, 2}, {0, 0, kPi}, kTargetIntermediate, 1);
    o.m_StartPos[0].z = 1.5;
    EXPECT_NEAR(o.EvaluateSolutionFullRotation(), std::sqrt((r * r + 1) / 2), 1e-12);
    EXPECT_EQ(car.m_Targets[1].Pos.z, 0);
    EXPECT_EQ(o.m_StartPos[0].z, 0);

    // The rest target, its start and its end state lose their heights too.
    car.SetTargetPos({4, 0, 0.7}, {0, 0, 0}, kTargetRest, 0);
    o.m_EndState[0].Pos = {4, 2, 0.6};
    o.m_StartPos[0].z = 1.5;
    o.EvaluateSolution();
    EXPECT_EQ(car.m_RestTarget.Pos.z, 0);
    EXPECT_EQ(o.m_EndState[0].Pos.z, 0);
    EXPECT_EQ(o.m_StartPos[0].z, 0);
}

} // namespace
