/*
 * Checks the values an impact starts from: the point and contact plane found from the overlap of
 * two vehicle outlines, or the values a vehicle holds fixed. The functions under test read g_Cars
 * and write globals such as g_ImpactPoint and g_ContactPlaneDir, so a test sets its inputs there,
 * makes the call and reads the globals back. The base fixture resets the impact globals before and
 * after a test and drops the controller opener afterwards, so results do not carry over.
 */
#include "program/model/collision/DefaultImpact.h"

#include "tests/program/model/collision/CollisionTestSupport.h"

#include <cmath>

namespace {

using collision_test::ImpactTest;

class DefaultImpact : public ImpactTest {
protected:
    // Car 0 at the origin heading along x: its body spans x -2.385..2.115,
    // y -0.9..0.9. Car 1 likewise, moved by (4, 0.5): x 1.615..6.115,
    // y -0.4..1.4. The overlap is the box x 1.615..2.115, y -0.4..0.9.
    DefaultImpact()
    {
        PlaceCar(0, 0.0, 0.0, 0.0, 10.0);
        PlaceCar(1, 4.0, 0.5, 0.0, 0.0);
        g_nSimModel = 0;
    }
    // The middle of the overlap box, (1.865, 0.25).
    static constexpr double kCentreX = (1.615 + 2.115) / 2, kCentreY = (-0.4 + 0.9) / 2;
};

TEST_F(DefaultImpact, PointAtTheOverlapCentroidPlaneAlongTheCrossings)
{
    // Neither a unit vector nor parallel to the crossing line, so the checks below fail if the old
    // direction is left in place.
    g_ContactPlaneDir = Tensa::Vector2d(100, 0);
    SetDefaultImpactValues(0, 1);
    EXPECT_NEAR(g_ImpactPoint.x, kCentreX, 1e-5);
    EXPECT_NEAR(g_ImpactPoint.y, kCentreY, 1e-5);
    // The outlines cross at (2.115, -0.4) and (1.615, 0.9): the plane runs
    // along that line, in either sense, as a unit vector.
    const double dx = 1.615 - 2.115, dy = 0.9 - -0.4, len = std::hypot(dx, dy);
    const Tensa::Vector2d& d = g_ContactPlaneDir;
    EXPECT_NEAR(std::hypot(d.x, d.y), 1.0, 1e-9);
    // The dot product of parallel unit vectors is 1 or -1, and fabs accepts both senses. The line
    // here is (-0.5, 1.3) divided by its length of about 1.393.
    EXPECT_NEAR(std::fabs(d.x * dx / len + d.y * dy / len), 1.0, 1e-6);
}

TEST_F(DefaultImpact, VehicleOneDecidesWhatBothFix)
{
    CCar& car0 = g_Cars[0];
    CCar& car1 = g_Cars[1];
    // Two different headings, neither of them 0, expose an angle used without its heading or with
    // the other vehicle's: 0.3 + 0.2 = 0.5 rad in the first case, 1.0 - 0.1 = 0.9 rad in the
    // second.
    car0.GetDynParams().SetPhiZ(0.2);
    car1.GetDynParams().SetPhiZ(-0.1);
    struct Case {
        const char* name;
        bool fix0, fix1;
        double angle, psi, height, mu, k;
    } const cases[] = {
        {"both fix: vehicle 1's values, its angle plus its heading", true, true, 0.3 + 0.2, 0.05, 0.4, 0.3, 0.2},
        {"only vehicle 2 fixes: its angle plus its heading", false, true, 1.0 - 0.1, 0.07, 0.6, 0.5, 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        car0.m_bFixedContactPlane = car0.m_bFixedContSlopeAngle = car0.m_bFixedPOIHeight = c.fix0;
        car0.m_bFixedFriction = car0.m_bFixedRestitution = c.fix0;
        car1.m_bFixedContactPlane = car1.m_bFixedContSlopeAngle = car1.m_bFixedPOIHeight = c.fix1;
        car1.m_bFixedFriction = car1.m_bFixedRestitution = c.fix1;
        // The vehicles differ in each of the five values, so one taken from the wrong vehicle
        // cannot pass.
        car0.m_dContPlaneAngle = 0.3;
        car1.m_dContPlaneAngle = 1.0;
        car0.m_dContSlopeAngle = 0.05;
        car1.m_dContSlopeAngle = 0.07;
        car0.m_dPOIHeight = 0.4;
        car1.m_dPOIHeight = 0.6;
        car0.m_dContFriction = 0.3;
        car1.m_dContFriction = 0.5;
        car0.m_dRestitution = 0.2;
        car1.m_dRestitution = 0.4;
        SetDefaultImpactValues(0, 1);
        EXPECT_NEAR(g_ContactPlaneDir.x, std::cos(c.angle), 1e-12);
        EXPECT_NEAR(g_ContactPlaneDir.y, std::sin(c.angle), 1e-12);
        // These must arrive unchanged, hence the exact comparison; only the direction, which goes
        // through cos and sin, gets a tolerance.
        EXPECT_EQ(g_ContactPlanePsi, c.psi);
        EXPECT_EQ(g_ImpactPoint.z, c.height);
        EXPECT_EQ(g_CoeffFriction, c.mu);
        EXPECT_EQ(g_CoeffRest, c.k);
    }
}

TEST_F(DefaultImpact, NothingFixedLeavesTheValuesAlone)
{
    // The point's x and y and the plane direction are not checked here, because the overlap sets
    // them even when nothing is fixed.
    g_ContactPlanePsi = 0.01;
    g_ImpactPoint.z = 0.3;
    g_CoeffFriction = 0.7;
    g_CoeffRest = 0.15;
    SetDefaultImpactValues(0, 1);
    EXPECT_EQ(g_ContactPlanePsi, 0.01);
    EXPECT_EQ(g_ImpactPoint.z, 0.3);
    EXPECT_EQ(g_CoeffFriction, 0.7);
    EXPECT_EQ(g_CoeffRest, 0.15);
}

TEST_F(DefaultImpact, TrainModelTurnsThePlaneWithALooseTrailer)
{
    g_Cars[1].m_nType = 5; // a trailer that nothing tows
    ASSERT_TRUE(g_Cars[1].IsTrailer());
    g_Cars[1].GetDynParams().SetPhiZ(0.25);
    // Car 0 heads along x and fixes its plane, which alone would give (1, 0). The trailer's 0.25
    // rad must win instead, giving about (0.969, 0.247).
    g_Cars[0].m_bFixedContactPlane = 1;
    g_nMabaMode = 1;
    SetDefaultImpactValues(0, 1);
    EXPECT_NEAR(g_ContactPlaneDir.x, std::cos(0.25), 1e-12);
    EXPECT_NEAR(g_ContactPlaneDir.y, std::sin(0.25), 1e-12);
    // Only the mode changes between the two calls, so the turn is shown to come from it and not
    // from the trailer alone.
    g_nMabaMode = 0;
    SetDefaultImpactValues(0, 1);
    EXPECT_NEAR(g_ContactPlaneDir.x, 1.0, 1e-12);
}

TEST_F(DefaultImpact, ContactNeedsAVisibleControllerAndAutomaticCollisions)
{
    // No window layer to open the controller: only the pair is taken.
    g_ImpactPoint = Tensa::Vector3d(9, 9, 0);
    EXPECT_FALSE(SetDefaultImpactFromContact(1, 0));
    EXPECT_EQ(g_RurovCar1, 1);
    EXPECT_EQ(g_RurovCar2, 0);
    EXPECT_EQ(g_bCollisionFound, 1);
    EXPECT_EQ(g_ImpactPoint.x, 9.0);

    // The opener shows a controller, which loads the pair's start states.
    CRurovForwardsDlg dlg;
    int opened = 0;
    // The lambda refers to locals of this test and must not run after the body ends; the fixture's
    // destructor removes it.
    SetRurovForwardsOpener([&] {
        ++opened;
        EXPECT_EQ(g_bImpactDlgFromSim, 1);
        dlg.Show(true);
    });
    // Car 0 is second in the pair (1, 0), so its start motion must land in the values of vehicle
    // 2: 0.5 rad/s as it is, and 10 m/s as 10 · 3.6 = 36.
    g_Cars[0].m_AxleData.startAVel.z = 0.5;
    // With automatic collisions off the controller still opens and loads the pair, but the call
    // returns false and the point keeps its 9.
    g_bAutoSecondaryCollisions = 0;
    EXPECT_FALSE(SetDefaultImpactFromContact(1, 0));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(g_bImpactDlgFromSim, 0);
    EXPECT_NEAR(g_PostImpactSpeed2, 36.0, 1e-9);
    EXPECT_EQ(g_PostImpactAVel2[2], 0.5);
    EXPECT_EQ(g_ImpactPoint.x, 9.0);

    g_bAutoSecondaryCollisions = 1;
    EXPECT_TRUE(SetDefaultImpactFromContact(0, 1));
    // The controller is still visible from the previous call, so the opener does not run a second
    // time.
    EXPECT_EQ(opened, 1);
    EXPECT_NEAR(g_ImpactPoint.x, kCentreX, 1e-5);
    EXPECT_NEAR(g_ImpactPoint.y, kCentreY, 1e-5);
}

} // namespace
