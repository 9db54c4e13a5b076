#include "program/model/collision/ImpactSequence.h"
#include "program/model/vehicle/CarDynamics.h"

#include "program/model/collision/ImpactModel.h"
#include "program/model/collision/RurovList.h"
#include "tests/program/model/collision/CollisionTestSupport.h"

#include <cmath>

namespace {

using collision_test::ImpactTest;
using Tensa::Vector3d;

// The head-on set-up: 1000 kg and Iz 1500 kg m² each, centres of gravity at
// (-2, 0) and (2, 0), 10 and -10 m/s along x, impact point at the origin,
// contact plane along y; planar (centre-of-gravity heights 0).
class ImpactSequence : public ImpactTest {
protected:
    ImpactSequence()
    {
        PlaceHeadOn();
        g_bRurovToolActive = 1;
        g_RurovList.RemoveAll();
    }
    ~ImpactSequence() override { g_RurovList.RemoveAll(); }

    static Vector3d Momentum(int from, int to, bool after)
    {
        Vector3d p(0, 0, 0);
        for (int i = from; i <= to; ++i) {
            CCar& car = g_Cars[i];
            p += (after ? car.m_ImpactVel : car.GetVel()) * car.m_dMass;
        }
        return p;
    }
};

TEST_F(ImpactSequence, RefusesAPairThatIsNoPair)
{
    struct Case {
        const char* name;
        int car1, car2;
    } const cases[] = {{"negative index", -1, 1}, {"index not in use", 0, 2}, {"the same vehicle", 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_RurovCar1 = c.car1;
        g_RurovCar2 = c.car2;
        g_ImpactImpulse[0] = 123.0;
        g_Cars[0].m_ImpactVel = Vector3d(7, 7, 7);
        EXPECT_EQ(CalcRurov(1), 0);
        EXPECT_EQ(g_ImpactImpulse[0], 123.0);
        EXPECT_EQ(g_Cars[0].m_ImpactVel.x, 7.0);
        EXPECT_EQ(g_RurovList.GetCount(), 0);
        EXPECT_EQ(g_RurovCar1, c.car1);
    }
}

TEST_F(ImpactSequence, HeadOnLeavesTheVehiclesAndKeepsTheResultBeside)
{
    // Equal masses meeting centrally: the common velocity is 0; k gives the
    // velocities back as -k times the approach; the impulse on vehicle 1 is
    // -(1 + k) · 10000 N s and the loss (1 - k²) · 100 kJ.
    for (const double k : {0.0, 0.5, 1.0}) {
        SCOPED_TRACE(k);
        g_CoeffRest = k;
        ClearAllPostImpactStates();
        EXPECT_EQ(CalcRurov(1), 0);
        EXPECT_NEAR(g_Cars[0].m_ImpactVel.x, -10.0 * k, 1e-9);
        EXPECT_NEAR(g_Cars[1].m_ImpactVel.x, 10.0 * k, 1e-9);
        EXPECT_NEAR(g_PostImpactVel1[0], -10.0 * k, 1e-9);
        EXPECT_NEAR(g_ImpactImpulse[0], -(1 + k) * 10000.0, 1e-6);
        EXPECT_NEAR(g_DeformationEnergy, (1 - k * k) * 100000.0, 1e-4);
        EXPECT_NEAR(g_DeltaV1, (1 + k) * 10.0, 1e-9);
        EXPECT_NEAR(g_PostImpactSpeed1, 36.0 * k, 1e-9);
        // The vehicles themselves keep their motion.
        EXPECT_EQ(g_Cars[0].GetVel().x, 10.0);
        EXPECT_EQ(g_Cars[1].GetVel().x, -10.0);
        EXPECT_EQ(g_PreImpactVel1[0], 10.0);
        // Inputs as they were, the collision stored under its number.
        EXPECT_EQ(g_CoeffRest, k);
        EXPECT_EQ(g_ContactPlaneDir.y, 1.0);
        CRurovData record;
        ASSERT_EQ(g_RurovList.GetRurov(g_CurRurovNo, &record), 1);
        EXPECT_NEAR(record.impulse[0], -(1 + k) * 10000.0, 1e-6);
        // The pose 0.2 s on, from the post-impact motion.
        EXPECT_EQ(g_Cars[0].m_PostImpact.valid, 1);
        EXPECT_NEAR(g_Cars[0].m_PostImpact.x, -2.0 - 0.2 * 10.0 * k, 1e-9);
        EXPECT_NEAR(g_Cars[1].m_PostImpact.vx, 10.0 * k, 1e-9);
    }
}

TEST_F(ImpactSequence, PosesOnlyWhenApplied)
{
    g_CoeffRest = 0.5;
    g_Cars[0].m_PostImpact.valid = 1;
    CalcRurov(0);
    EXPECT_EQ(g_Cars[0].m_PostImpact.valid, 0);
    EXPECT_EQ(g_Cars[1].m_PostImpact.valid, 0);
    // Later collisions of a run with automatic secondary collisions set none either.
    g_CurRurovNo = 1;
    g_bAutoSecondaryCollisions = 1;
    CalcRurov(1);
    EXPECT_EQ(g_Cars[0].m_PostImpact.valid, 0);
    g_bAutoSecondaryCollisions = 0;
    CalcRurov(1);
    EXPECT_EQ(g_Cars[0].m_PostImpact.valid, 1);
}

TEST_F(ImpactSequence, SpatialImpactAtTheHeightGivenAboveTheGround)
{
    // Centres of gravity 0.5 m high, the impact 0.5 m above the flat ground:
    // the impulse passes through both centres, so nothing pitches.
    PlaceCar(0, -2.0, 0.0, 0.0, 10.0, 0.5);
    PlaceCar(1, 2.0, 0.0, 0.0, -10.0, 0.5);
    g_ImpactPoint = Vector3d(0, 0, 0.5);
    g_CoeffRest = 0.0;
    CalcRurov(0);
    EXPECT_NEAR(g_Cars[0].m_ImpactVel.x, 0.0, 1e-9);
    EXPECT_NEAR(g_Cars[0].m_ImpactAVel.y, 0.0, 1e-9);
    EXPECT_NEAR(g_Cars[1].m_ImpactAVel.y, 0.0, 1e-9);
    EXPECT_EQ(g_ImpactPoint.z, 0.5);
}

TEST_F(ImpactSequence, BodyDrawingOfTheNextCollisionFromNow)
{
    CDxfTime& drawings = g_Cars[0].m_DxfTime;
    for (int i = 0; i < 3; ++i) drawings.AddDrawing();
    g_Cars[0].m_dLocalTime = 1.25;
    g_CurRurovNo = 1;
    drawings.SetDrawMode(0);
    CalcRurov(0);
    EXPECT_DOUBLE_EQ(drawings.GetDrawingTime(2), -998.8); // drawing mode 0: not time-dependent
    drawings.SetDrawMode(1);
    CalcRurov(0);
    ASSERT_EQ(drawings.DrawingCount(), 3);
    EXPECT_EQ(drawings.GetDrawingTime(2), 1.25);
    g_CurRurovNo = 2; // no drawing 3
    g_Cars[0].m_dLocalTime = 2.0;
    CalcRurov(0);
    EXPECT_EQ(drawings.GetDrawingTime(2), 1.25);
}

TEST_F(ImpactSequence, DeclinedImpactAppliesNothing)
{
    // No impact work going on: the model declines, so nothing is applied,
    // not the post-impact values some earlier calculation left behind.
    g_bRurovToolActive = 0;
    g_PostImpactVel1[0] = 55.0;
    g_ImpactImpulse[0] = 99.0;
    CalcRurov(1);
    EXPECT_EQ(g_Cars[0].m_ImpactVel.x, 10.0);
    EXPECT_EQ(g_Cars[1].m_ImpactVel.x, -10.0);
    EXPECT_EQ(g_PostImpactVel1[0], 10.0);
    EXPECT_EQ(g_ImpactImpulse[0], 0.0);
    EXPECT_EQ(g_DeformationEnergy, 0.0);
}

// Vehicle 0 tows vehicle 1 by a rigid coupling 1 m behind its rear end;
// vehicle 2 runs into vehicle 0's front at 10 m/s.
class TrainImpact : public ImpactSequence {
protected:
    TrainImpact()
    {
        PlaceCar(0, 0.0, 0.0, 0.0, 0.0, 0.0, 2000.0, 4000.0);
        PlaceCar(1, -6.6, 0.0, 0.0, 0.0, 0.0, 1500.0, 3000.0);
        PlaceCar(2, 4.2, 0.0, 3.14159265358979323846, 10.0);
        g_Cars[0].m_nTowedTrailer = 1;
        g_Cars[1].m_nTowingVehicle = 0;
        g_Cars[1].m_nType = 5;
        g_Cars[1].m_dHitchOverhang = 1.0;
        g_RurovCar1 = 2;
        g_RurovCar2 = 0;
        g_ImpactPoint = Vector3d(2.1, 0, 0);
    }
};

TEST_F(TrainImpact, ImpulsePassesThroughTheCouplingAndMomentumStays)
{
    for (const double k : {0.0, 0.3}) {
        SCOPED_TRACE(k);
        g_CoeffRest = k;
        const Vector3d before = Momentum(0, 2, false);
        CalcRurov(0);
        const Vector3d after = Momentum(0, 2, true);
        EXPECT_NEAR(after.x, before.x, 1e-6);
        EXPECT_NEAR(after.y, before.y, 1e-6);
        // The trailer is pushed too, as fast as its tractor when nothing rebounds.
        EXPECT_LT(g_Cars[1].m_ImpactVel.x, -0.1);
        if (k == 0.0) {
            EXPECT_NEAR(g_Cars[1].m_ImpactVel.x, g_Cars[0].m_ImpactVel.x, 0.01);
        }
        // The impulse on vehicle 2 is its whole momentum change.
        EXPECT_NEAR(g_ImpactImpulse[0], g_Cars[2].m_dMass * (g_Cars[2].m_ImpactVel.x - -10.0), 1e-6);
        EXPECT_EQ(g_Cars[1].GetVel().x, 0.0);
        EXPECT_EQ(m_messages.service.shown.size(), 0u);
    }
}

TEST_F(TrainImpact, PullingImpulseOnlyWhenAskedFor)
{
    // Vehicle 2 backs away from the tractor it still overlaps: the impulse would pull.
    g_Cars[2].GetVel().x = 10.0;
    g_CoeffRest = 0.0;
    struct Case {
        const char* name;
        int showDialog;
        int answer;
        bool applied;
    } const cases[] = {
        {"not asked: nothing applied", 0, fw::IDYES, false},
        {"asked, no", 1, fw::IDNO, false},
        {"asked, yes", 1, fw::IDYES, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_profile.WriteInt(L"MABA", L"SHOWDIALOG", c.showDialog);
        m_messages.service.shown.clear();
        m_messages.service.answers.assign(200, c.answer);
        CalcRurov(0);
        EXPECT_EQ(m_messages.service.shown.empty(), c.showDialog == 0);
        if (!m_messages.service.shown.empty()) {
            EXPECT_EQ(m_messages.service.shown[0].text, kPullingImpulseQuestion);
        }
        EXPECT_EQ(g_ImpactImpulse[0] != 0.0, c.applied);
        if (!c.applied) {
            EXPECT_EQ(g_Cars[2].m_ImpactVel.x, 10.0);
            EXPECT_EQ(g_Cars[0].m_ImpactVel.x, 0.0);
            EXPECT_EQ(g_DeformationEnergy, 0.0);
        }
    }
}

TEST_F(TrainImpact, ReleasedCouplingStopsTheSweep)
{
    g_Cars[1].m_bDecoupled = 1;
    g_CoeffRest = 0.0;
    CalcRurov(0);
    EXPECT_EQ(g_Cars[1].m_ImpactVel.x, 0.0);
    // Vehicles 2 and 0 alone: 1000 kg at -10 m/s onto 2000 kg at rest.
    EXPECT_NEAR(g_Cars[0].m_ImpactVel.x, -10000.0 / 3000.0, 1e-9);
}

TEST_F(TrainImpact, TrainModelAddsTheMeanCouplingForce)
{
    g_nMabaMode = 1;
    g_CoeffRest = 0.0;
    g_Cars[0].m_Sim.hitchScaleTowing = 1000.0;
    g_Cars[1].m_Sim.hitchScaleTrailer = 1000.0;
    const Vector3d towing = g_Cars[0].m_Sim.hitchForceTowing, trailer = g_Cars[1].m_Sim.hitchForceTrailer;
    CalcRurov(0);
    // The trailer's momentum came through the coupling in g_RurovDuration.
    const double impulse = g_Cars[1].m_dMass * g_Cars[1].m_ImpactVel.x;
    EXPECT_NEAR(g_Cars[0].m_Sim.hitchForceTowing.x - towing.x, -impulse / 0.05 / 1000.0, 1e-6);
    EXPECT_NEAR(g_Cars[1].m_Sim.hitchForceTrailer.x - trailer.x, impulse / 0.05 / 1000.0, 1e-6);
}

} // namespace
