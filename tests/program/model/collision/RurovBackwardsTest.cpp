#include "program/model/collision/RurovBackwards.h"

#include "tests/program/model/collision/ImpactTestSupport.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

class BackwardTest : public ImpactTest {
protected:
    BackwardTest()
    {
        m_calc.m_bTakeData = 0;
        m_calc.m_bMirrorImpulseAngles = false;
    }

    // The post-impact motion of vehicle i (0 or 1) as speed and course from a velocity.
    void SetPost(int i, double vx, double vy, double yawRate = 0.0)
    {
        m_calc.m_dVPost[i] = std::hypot(vx, vy);
        m_calc.m_dCoursePost[i] = std::atan2(vy, vx);
        m_calc.m_dYawRatePost[i] = yawRate;
    }

    CRurovBackwardsDlg m_calc;
};

// 1500 kg along 0° and 1000 kg along 90° ending with the common velocity
// (9, 4) m/s: momentum 2500·(9, 4) = (1500 v1, 1000 v2) gives v1 = 15, v2 = 10
// and S = 1500·((9, 4) − (15, 0)) = (−9000, 6000) N·s. The centres lie on the
// impulse line through the impact point (0, 0), so no yaw rate changes.
class HeadOnBackwardTest : public BackwardTest {
protected:
    HeadOnBackwardTest()
    {
        PlaceCar(0, -0.75, 0.5, 0.0, 1000.0).m_AxleData.startVel = {0.0, 7.0, 0.0};
        PlaceCar(1, 5.0, 20.0, 0.0);
        PlaceCar(2, 0.75, -0.5, 0.0, 1500.0).m_AxleData.startVel = {3.0, 0.0, 0.0};
        g_ImpactPoint = {0.0, 0.0, 0.3};
        g_ContactPlaneDir = {1.0, 0.0};
        g_ContactPlanePsi = 0.1;
        m_calc.m_nCar[0] = 2;
        m_calc.m_nCar[1] = 0;
        SetPost(0, 9.0, 4.0);
        SetPost(1, 9.0, 4.0);
    }
};

TEST_F(HeadOnBackwardTest, MomentumModelGivesBothSpeedsAndTheImpulse)
{
    m_calc.SolveMomentumBackward();
    EXPECT_EQ(m_calc.m_nStatus, 0u);
    EXPECT_NEAR(m_calc.m_dV[0], 15.0, 1e-9);
    EXPECT_NEAR(m_calc.m_dV[1], 10.0, 1e-9);
    EXPECT_NEAR(m_calc.m_dCourse[1], kPi / 2, 1e-12);
    EXPECT_NEAR(m_calc.m_Impulse.x, -9000.0, 1e-6);
    EXPECT_NEAR(m_calc.m_Impulse.y, 6000.0, 1e-6);
    EXPECT_NEAR(m_calc.m_dDeltaV[0], std::sqrt(52.0), 1e-9);
    EXPECT_NEAR(m_calc.m_dDeltaV[1], std::sqrt(117.0), 1e-9);
    // ½·1500·15² + ½·1000·10² − ½·2500·97.
    EXPECT_NEAR(m_calc.m_dEnergy, 97500.0, 1e-6);
    // A common velocity and no rotation: nothing separates, k = 0.
    EXPECT_NEAR(m_calc.m_dSepSpeed, 0.0, 1e-9);
    EXPECT_NEAR(m_calc.m_dRestitution, 0.0, 1e-9);
    // The impulse (−3, 2) against the normal (0, 1): tangential / normal = 3 / 2.
    EXPECT_NEAR(m_calc.m_dFrictionRatio, 1.5, 1e-9);
    EXPECT_NEAR(m_calc.m_dImpulseDir[0], std::atan2(2.0, -3.0), 1e-12);
    EXPECT_NEAR(m_calc.m_dImpulseDir[1], std::atan2(-2.0, 3.0), 1e-12);
    EXPECT_NEAR(m_calc.m_dLeverArm[0], 0.0, 1e-9);

    // Both boxes end 0.5 m from the impact point across the line (−3, 2)/√13:
    // depth √13 / 4 each, so the energy is split evenly: EES² = E / m.
    const double depth = std::sqrt(13.0) / 4.0;
    EXPECT_NEAR(m_calc.m_dDeformation[0], depth, 1e-6);
    EXPECT_NEAR(m_calc.m_dDeformation[1], depth, 1e-6);
    EXPECT_NEAR(m_calc.m_dEES[0], std::sqrt(65.0), 1e-5);
    EXPECT_NEAR(m_calc.m_dEES[1], std::sqrt(97.5), 1e-5);
    // c = m EES² / s² = 97500 · 16 / 13; a = s c / 2 / m = 10 √13; t = Δv / a = 0.2 s.
    EXPECT_NEAR(m_calc.m_dStiffness[0], 120000.0, 0.5);
    EXPECT_NEAR(m_calc.m_dDecel[0], 10.0 * std::sqrt(13.0), 1e-4);
    EXPECT_NEAR(m_calc.m_dDuration[0], 0.2, 1e-6);

    // Stored as collision 0 (replacing the list) and made the current impact.
    CRurovData r;
    ASSERT_EQ(g_RurovList.GetCount(), 1);
    ASSERT_EQ(g_RurovList.GetRurov(0, &r), 1);
    EXPECT_EQ(r.car1, 2);
    EXPECT_EQ(r.car2, 0);
    EXPECT_EQ(r.origin, 0);
    EXPECT_NEAR(r.impulse[0], -9000.0, 1e-6);
    EXPECT_NEAR(r.preVel1[0], 15.0, 1e-9);
    EXPECT_NEAR(r.preVel2[1], 10.0, 1e-9);
    EXPECT_NEAR(r.postVel2[0], 9.0, 1e-12);
    EXPECT_EQ(r.impactPoint[2], 0.3);
    EXPECT_EQ(r.contactPlanePsi, 0.1);
    EXPECT_NEAR(r.coeffFriction, 1.5, 1e-9);
    EXPECT_NEAR(r.deformationEnergy, 97500.0, 1e-6);
    EXPECT_EQ(r.eesInput1, r.ees1);
    EXPECT_EQ(r.yawRate1, 0.0);
    EXPECT_NEAR(g_ImpactImpulse[1], 6000.0, 1e-6);
    EXPECT_NEAR(g_PreImpactVel1[0], 15.0, 1e-9);
    EXPECT_NEAR(g_PostImpactVel2[1], 4.0, 1e-12);
    EXPECT_NEAR(g_CoeffFriction, 1.5, 1e-9);
    EXPECT_EQ(g_NewImpactCalculated, 1);
    EXPECT_EQ(g_LastCalcRurovNo, 0);

    // The inputs kept per vehicle slot.
    EXPECT_EQ(g_ImpactParams.mode, 0);
    EXPECT_EQ(g_ImpactParams.fromPathBackwards, 0);
    EXPECT_NEAR(g_ImpactParams.postSpeed[2], std::sqrt(97.0), 1e-12);
    EXPECT_NEAR(g_ImpactParams.postCourse[0], std::atan2(4.0, 9.0), 1e-12);
    EXPECT_NEAR(g_ImpactParams.ees[2], std::sqrt(65.0), 1e-5);
    EXPECT_EQ(g_ImpactParams.ees[1], 0.0);
}

TEST_F(HeadOnBackwardTest, GivenEnergyEquivalentSpeeds)
{
    // A fixed EES of 20 m/s for vehicle 1 would take 300 kJ of 97.5 kJ: it
    // takes all of it and vehicle 2 none; the table keeps it negated.
    m_calc.m_bEESGiven[0] = 1;
    m_calc.m_dEES[0] = -20.0;
    m_calc.SolveMomentumBackward();
    EXPECT_NEAR(m_calc.m_dEES[0], std::sqrt(130.0), 1e-6);
    EXPECT_EQ(m_calc.m_dEES[1], 0.0);
    EXPECT_NEAR(g_ImpactParams.ees[2], -std::sqrt(130.0), 1e-6);

    // A fixed 5 m/s (18.75 kJ) leaves the rest to vehicle 2: √(2·78750/1000).
    m_calc.m_dEES[0] = 5.0;
    m_calc.SolveMomentumBackward();
    EXPECT_EQ(m_calc.m_dEES[0], 5.0);
    EXPECT_NEAR(m_calc.m_dEES[1], std::sqrt(157.5), 1e-6);

    // Only vehicle 2 fixed, at 10 m/s (50 kJ): vehicle 1 gets √(2·47500/1500).
    m_calc.m_bEESGiven[0] = 0;
    m_calc.m_bEESGiven[1] = 1;
    m_calc.m_dEES[1] = 10.0;
    m_calc.SolveMomentumBackward();
    EXPECT_NEAR(m_calc.m_dEES[0], std::sqrt(95000.0 / 1500.0), 1e-6);
    EXPECT_EQ(m_calc.m_dEES[1], 10.0);
}

TEST_F(HeadOnBackwardTest, EnergyModelFindsTheSpeedOfTheGivenCourse)
{
    // EES that carry the 97.5 kJ the impact dissipated: ½·1500·65 + ½·1000·97.5.
    m_calc.m_dEES[0] = std::sqrt(65.0);
    m_calc.m_dEES[1] = std::sqrt(97.5);
    m_calc.m_nModel = CRurovBackwardsDlg::MomentumEnergy;
    // Momentum and energy leave v1² − 18 v1 + 45 = 0: the larger root 15.
    m_calc.m_dCourse[0] = 0.0;
    m_calc.m_nGivenCourse = 0;
    m_calc.Solve();
    EXPECT_EQ(m_calc.m_nStatus, 0u);
    EXPECT_NEAR(m_calc.m_dV[0], 15.0, 1e-9);
    EXPECT_NEAR(m_calc.m_dV[1], 10.0, 1e-9);
    EXPECT_NEAR(m_calc.m_dCourse[1], kPi / 2, 1e-9);
    EXPECT_NEAR(m_calc.m_Impulse.x, -9000.0, 1e-6);
    EXPECT_NEAR(m_calc.m_Impulse.y, 6000.0, 1e-6);
    EXPECT_NEAR(m_calc.m_dEnergy, 97500.0, 1e-6);
    EXPECT_NEAR(m_calc.m_dEES[0], std::sqrt(65.0), 1e-12);
    EXPECT_EQ(g_ImpactParams.mode, 1);
    EXPECT_EQ(g_ImpactParams.preCourse[2], 0.0);
    EXPECT_NEAR(g_ImpactParams.preCourse[0], kPi / 2, 1e-9);

    // The course of vehicle 2 given instead: v2² − 8 v2 − 20 = 0, root 10.
    m_calc.m_dCourse[0] = 1.0;
    m_calc.m_dCourse[1] = kPi / 2;
    m_calc.m_nGivenCourse = 1;
    m_calc.Solve();
    EXPECT_EQ(m_calc.m_nStatus, 0u);
    EXPECT_NEAR(m_calc.m_dV[0], 15.0, 1e-9);
    EXPECT_NEAR(m_calc.m_dV[1], 10.0, 1e-9);
    EXPECT_NEAR(m_calc.m_dCourse[0], 0.0, 1e-9);

    // No energy for a common post-impact velocity that needs a turn: no
    // solution, v1 and the impulse 0.
    m_calc.m_dEES[0] = m_calc.m_dEES[1] = 0.0;
    m_calc.m_nGivenCourse = 0;
    m_calc.Solve();
    EXPECT_EQ(m_calc.m_nStatus, CRurovBackwardsDlg::kNoSolution);
    EXPECT_EQ(m_calc.m_dV[0], 0.0);
    EXPECT_EQ(m_calc.m_Impulse.Length(), 0.0);
    EXPECT_EQ(g_RurovList.GetCount(), 1);
}

TEST_F(BackwardTest, MomentumModelEnergyCountsTheYawRates)
{
    // 1000 kg and 1500 kg m² each; r1 = (0, 1), r2 = (0, −1); vehicle 1 at
    // 10 m/s along x turning at 1 rad/s, vehicle 2 at 5 m/s along y; S = (−5000, 0)
    // leaves (5, 0) and (5, 5) and turns both by 5000 / 1500 rad/s:
    // ½·1000·(100 − 25) + ½·1000·(25 − 50) + ½·1500·(1 − (13/3)²) + ½·1500·(0 − (10/3)²).
    PlaceCar(0, 0.0, -1.0, 0.0).m_AxleData.startVel = {10.0, 0.0, 0.0};
    PlaceCar(1, 0.0, 1.0, 0.0).m_AxleData.startVel = {0.0, 5.0, 0.0};
    g_ImpactPoint = {0.0, 0.0, 0.0};
    g_ContactPlaneDir = {1.0, 0.0};
    m_calc.m_nCar[0] = 0;
    m_calc.m_nCar[1] = 1;
    m_calc.m_dYawRate[0] = 1.0;
    SetPost(0, 5.0, 0.0, 13.0 / 3.0);
    SetPost(1, 5.0, 5.0, 10.0 / 3.0);
    m_calc.SolveMomentumBackward();
    EXPECT_NEAR(m_calc.m_dV[0], 10.0, 1e-9);
    EXPECT_NEAR(m_calc.m_dV[1], 5.0, 1e-9);
    EXPECT_NEAR(m_calc.m_Impulse.x, -5000.0, 1e-6);
    EXPECT_NEAR(m_calc.m_dEnergy, 10000.0 / 3.0, 1e-6);
    EXPECT_NEAR(m_calc.m_dYawRateInd[0], 10.0 / 3.0 - 1.0, 1e-9);
    EXPECT_NEAR(m_calc.m_dYawRateInd[1], 10.0 / 3.0, 1e-9);
    // The post-impact motion at the impact point: (5, 0) + ω'1 × (0, 1) and
    // (5, 5) + ω'2 × (0, −1); normal (0, 1).
    EXPECT_NEAR(m_calc.m_ImpactPointVel[0].x, 5.0 - 13.0 / 3.0, 1e-9);
    EXPECT_NEAR(m_calc.m_ImpactPointVel[1].x, 5.0 + 10.0 / 3.0, 1e-9);
    EXPECT_NEAR(m_calc.m_dSepSpeed, -5.0, 1e-9);
    // Before: (10, 0) + 1 × (0, 1) → (9, 0) against (0, 5): W·n = −5, k = −(−5)/(−5).
    EXPECT_NEAR(m_calc.m_dRestitution, -1.0, 1e-9);
    // The lever arms about the impulse line y = 0.
    EXPECT_NEAR(m_calc.m_dLeverArm[0], 1.0, 1e-9);
    EXPECT_NEAR(m_calc.m_dLeverArm[1], 1.0, 1e-9);
}

TEST_F(BackwardTest, SingularSystemsGiveNoSolutionButStoreAllTheSame)
{
    // Head-on along x: sin π is not exactly 0, yet the courses are parallel
    // and the speeds cannot be told apart.
    PlaceCar(0, -1.0, 0.0, 0.0).m_AxleData.startVel = {10.0, 0.0, 0.0};
    PlaceCar(1, 1.0, 0.0, 0.0).m_AxleData.startVel = {-5.0, 0.0, 0.0};
    m_calc.m_nCar[0] = 0;
    m_calc.m_nCar[1] = 1;
    SetPost(0, 2.0, 0.0);
    SetPost(1, 3.0, 0.0);
    m_calc.SolveMomentumBackward();
    EXPECT_EQ(m_calc.m_nStatus, CRurovBackwardsDlg::kNoSolution);
    EXPECT_EQ(m_calc.m_dV[0], 0.0);
    EXPECT_EQ(m_calc.m_dV[1], 0.0);
    EXPECT_EQ(g_RurovList.GetCount(), 1);
    g_Cars[1].m_AxleData.startVel = {5.0, 0.0, 0.0};
    m_calc.SolveMomentumBackward();
    EXPECT_EQ(m_calc.m_nStatus, CRurovBackwardsDlg::kNoSolution);
    EXPECT_EQ(m_calc.m_dV[1], 0.0);

    // Model 2 with both impact lever arms zero and equal masses is still
    // solvable; with a massless vehicle it is not.
    g_Cars[1].m_dMass = 0.0;
    g_Cars[1].m_dInertia[2] = 0.0;
    m_calc.m_nModel = CRurovBackwardsDlg::AngularMomentum;
    m_calc.m_dYawRate[0] = 0.4;
    m_calc.Solve();
    EXPECT_EQ(m_calc.m_nStatus, CRurovBackwardsDlg::kNoSolution);
    EXPECT_EQ(m_calc.m_Impulse.Length(), 0.0);
    EXPECT_EQ(m_calc.m_dYawRate[0], 0.0);
}

TEST_F(BackwardTest, AngularMomentumModelRecoversAnImpact)
{
    // Forward by hand: pre-impact (10, 0) at 0.5 rad/s and (0, 5) at −0.2
    // rad/s, S = (−4000, 1500) at P = (0.5, 0.3).
    const double m1 = 1200.0, m2 = 1600.0, J1 = 1800.0, J2 = 2500.0;
    PlaceCar(0, -1.5, 0.2, 0.0, m1, {500.0, 1500.0, J1});
    PlaceCar(1, 1.0, 2.0, 0.0, m2, {500.0, 1500.0, J2});
    g_ImpactPoint = {0.5, 0.3, 0.0};
    g_ContactPlaneDir = {0.0, 1.0};
    const double Sx = -4000.0, Sy = 1500.0;
    const double r1x = 2.0, r1y = 0.1, r2x = -0.5, r2y = -1.7;
    const double w1 = 10.0 + Sx / m1, w1y = Sy / m1;
    const double w2 = -Sx / m2, w2y = 5.0 - Sy / m2;
    const double om1 = 0.5 + (r1x * Sy - r1y * Sx) / J1;
    const double om2 = -0.2 + (r2x * -Sy - r2y * -Sx) / J2;
    m_calc.m_nCar[0] = 0;
    m_calc.m_nCar[1] = 1;
    m_calc.m_dYawRate[0] = 0.5;
    m_calc.m_dYawRate[1] = -0.2;
    SetPost(0, w1, w1y, om1);
    SetPost(1, w2, w2y, om2);
    m_calc.m_nModel = CRurovBackwardsDlg::AngularMomentum;
    m_calc.Solve();
    EXPECT_EQ(m_calc.m_nStatus, 0u);
    EXPECT_NEAR(m_calc.m_Vel[0].x, 10.0, 1e-9);
    EXPECT_NEAR(m_calc.m_Vel[0].y, 0.0, 1e-9);
    EXPECT_NEAR(m_calc.m_Vel[1].y, 5.0, 1e-9);
    EXPECT_NEAR(m_calc.m_Impulse.x, Sx, 1e-6);
    EXPECT_NEAR(m_calc.m_Impulse.y, Sy, 1e-6);
    EXPECT_NEAR(m_calc.m_dYawRateInd[0], om1 - 0.5, 1e-9);
    const double loss = 0.5 * m1 * (100.0 - (w1 * w1 + w1y * w1y)) + 0.5 * m2 * (25.0 - (w2 * w2 + w2y * w2y)) +
                        0.5 * J1 * (0.25 - om1 * om1) + 0.5 * J2 * (0.04 - om2 * om2);
    EXPECT_NEAR(m_calc.m_dEnergy, loss, 1e-6);

    // Unchanged yaw rates with lever arms that are not parallel: no impulse.
    SetPost(0, 3.0, 1.0, 0.5);
    SetPost(1, -2.0, 4.0, -0.2);
    m_calc.Solve();
    EXPECT_NEAR(m_calc.m_Impulse.Length(), 0.0, 1e-9);
    EXPECT_NEAR(m_calc.m_Vel[0].x, 3.0, 1e-12);
    EXPECT_NEAR(m_calc.m_Vel[1].y, 4.0, 1e-12);
    EXPECT_NEAR(m_calc.m_dEnergy, 0.0, 1e-9);
}

TEST_F(BackwardTest, MissingVehicleStopsBeforeAnything)
{
    PlaceCar(0, 0.0, 0.0, 0.0);
    m_calc.m_nCar[0] = 0;
    m_calc.m_nCar[1] = -1;
    m_calc.SolveMomentumBackward();
    EXPECT_EQ(m_calc.m_nStatus, CRurovBackwardsDlg::kNoSolution);
    EXPECT_EQ(g_RurovList.GetCount(), 0);
    EXPECT_EQ(g_NewImpactCalculated, 0);
    m_calc.m_nCar[1] = 1;
    m_calc.SolveAngularMomentumBackward();
    EXPECT_EQ(g_RurovList.GetCount(), 0);
}

TEST_F(BackwardTest, MirroredImpulseAngles)
{
    const struct {
        double in, mirrored;
    } cases[] = {{0.0, -kPi},        {kPi / 2, kPi / 2}, {-kPi / 2, -kPi / 2},
                 {0.25, kPi - 0.25}, {3.0, kPi - 3.0},   {-3.0, -kPi + 3.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        m_calc.m_dImpulseDir[0] = m_calc.m_dImpulseDir[1] = c.in;
        m_calc.m_bMirrorImpulseAngles = false;
        m_calc.MirrorImpulseAngles();
        EXPECT_EQ(m_calc.m_dImpulseDir[0], c.in);
        m_calc.m_bMirrorImpulseAngles = true;
        m_calc.MirrorImpulseAngles();
        EXPECT_NEAR(m_calc.m_dImpulseDir[0], c.mirrored, 1e-12);
        EXPECT_NEAR(m_calc.m_dImpulseDir[1], c.mirrored, 1e-12);
    }
}

TEST_F(BackwardTest, PostImpactMotionFromThePathBackwardCalculation)
{
    PlaceCar(0, 0.0, 0.0, 0.0);
    PlaceCar(1, 5.0, 0.0, 0.0);
    for (int i = 0; i < 2; ++i) {
        CKinPathBackwardsParams& path = g_Cars[i].m_KinBackwards;
        path.rows[0] = {1.0, 1.0, 9.0, 9.0, 9.0};
        path.rows[CKinPathBackwardsParams::kStartRow] = {0.0, 0.0, 0.3 + i, 0.2 + i, 12.0 + i};
        path.omega[CKinPathBackwardsParams::kIntervals - 1] = -0.4 - i;
    }
    m_calc.m_nCar[0] = 1;
    m_calc.m_nCar[1] = 0;
    m_calc.TakeFromPathBackwards();
    EXPECT_EQ(m_calc.m_dVPost[0], 13.0);
    EXPECT_EQ(m_calc.m_dCoursePost[0], 1.2);
    EXPECT_EQ(m_calc.m_dYawPost[0], 1.3);
    EXPECT_EQ(m_calc.m_dYawRatePost[0], -1.4);
    EXPECT_EQ(m_calc.m_dYaw[0], 1.3);
    EXPECT_EQ(m_calc.m_dCourse[0], 1.3);
    EXPECT_EQ(m_calc.m_dVPost[1], 12.0);
    EXPECT_EQ(m_calc.m_dCourse[1], 0.3);
}

} // namespace

namespace {

TEST_F(HeadOnBackwardTest, AStoredResultIsAnnouncedOnceNumbered)
{
    int calls = 0, numbered = -2;
    m_calc.m_ResultStored = [&] {
        ++calls;
        numbered = g_LastCalcRurovNo;
    };
    m_calc.SolveMomentumBackward();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(numbered, 0);
}

} // namespace
