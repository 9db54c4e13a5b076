#include "program/model/multibody/RolloverDetector.h"
#include "program/model/multibody/SuperEllipsoidGeometry.h"

#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicle/CarContactMesh.h"
#include "tests/program/model/multibody/RolloverTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kWeight = 1500 * 9.81; // of the worked car [N]

class RolloverContactsTest : public RolloverTest {
protected:
    // A detector holding one box of the worked car's lower body (k = 294300
    // N/m, c = 0.339286 m, hysteresis 0.01, friction 0.5), its centre at
    // height z and moving with v, upright.
    CROEllipsoid& LoneBox(double z, const Tensa::Vector3d& v = {})
    {
        CCar& car = WorkedCar(g_Cars[0]);
        car.m_Rollover.CreateEllipsoids();
        CROEllipsoid box = car.m_Rollover.GetAt(0);
        car.m_Rollover.DeleteEllipsoids();
        car.m_Rollover.AddEllipsoid(box);
        car.m_Rollover.m_bLoaded = 1;
        car.m_Rollover.ClearContactForces();
        CROEllipsoid& e = car.m_Rollover.GetAt(0);
        e.UpdateOrientation(nullptr);
        e.m_Pos = {0, 0, z};
        e.m_Vel = v;
        return e;
    }
    CRolloverDetector& Lone() { return g_Cars[0].m_Rollover; }

    // A level square of side 2 about (cx, cy) at height z.
    static void Square(double cx, double cy, double z)
    {
        SlopePolygon* p = g_SlopePolygons.AddPolygon(0.6, 0, 0, {0, 0, 1}, z);
        p->AddPoint(cx - 1, cy - 1);
        p->AddPoint(cx + 1, cy - 1);
        p->AddPoint(cx + 1, cy + 1);
        p->AddPoint(cx - 1, cy + 1);
    }

    // Vehicle i of 1000 kg with one body sphere (radius 1, k = 1e5 N/m) at x.
    static CCar& SphereCar(int i, double x, const Tensa::Vector3d& v = {})
    {
        CCar& car = g_Cars[i];
        car.m_dMass = 1000;
        car.m_dInertia[0] = car.m_dInertia[1] = car.m_dInertia[2] = 1000;
        CROEllipsoid s;
        s.SetShape(1, 1, 1, 2);
        s.m_dStiffness = 1e5;
        s.m_dHysteresis = 0.1;
        s.m_nWheelIndex = CROEllipsoid::kBodyEllipsoid;
        car.m_Rollover.DeleteEllipsoids();
        car.m_Rollover.AddEllipsoid(s);
        car.m_Rollover.m_bLoaded = 1;
        car.GetDynParams().SetPos(x, 0, 5);
        car.GetDynParams().SetVel(v);
        car.m_Rollover.UpdateEllipsoids(&car);
        return car;
    }
};

} // namespace

TEST_F(RolloverContactsTest, ACarOnItsWheelsTouchesNothing)
{
    CCar& car = WorkedCar(g_Cars[0]);
    car.m_Rollover.CreateEllipsoids();
    car.m_Rollover.UpdateEllipsoids(&car);
    EXPECT_FALSE(car.m_Rollover.DetectGroundContact());
    EXPECT_TRUE(car.m_Rollover.GetContacts().empty());
    EXPECT_EQ(car.m_Rollover.m_nBodyContact, 0);
}

// Upright and tilted, just above and just below the height at which its
// deepest point meets the ground, the box touches exactly when that point is
// below it: the quick test of its bounding box skips no body that reaches down.
TEST_F(RolloverContactsTest, ABoxTouchesTheGroundExactlyWhenItsDeepestPointIsBelowIt)
{
    const Tensa::Vector3d tilts[] = {{0, 0, 0}, {0.3, 0, 0}, {0, -0.7, 0.4}, {1.2, 0.5, 2.0}, {std::numbers::pi, 0, 0}};
    for (const Tensa::Vector3d& tilt : tilts) {
        for (const double scale : {0.999999, 1.000001, 0.5, 2.0}) {
            SCOPED_TRACE(testing::Message()
                         << "tilt " << tilt.x << " " << tilt.y << " " << tilt.z << ", scale " << scale);
            CROEllipsoid& e = LoneBox(0.0);
            e.UpdateOrientation(&tilt);
            const double lowest = -SuperEllipsoidDeepestPoint(e, {0, 0, -1}).z;
            e.m_Pos = {0, 0, lowest * scale};
            const bool below = e.m_Pos.z - lowest < 0;
            EXPECT_EQ(Lone().DetectGroundContact(), below);
            EXPECT_EQ(Lone().GetContacts().size(), below ? 1u : 0u);
        }
    }
}

TEST_F(RolloverContactsTest, BoxesCarryTheWeightAtTheReferenceDeflection)
{
    CCar& car = WorkedCar(g_Cars[0]);
    CRolloverDetector& r = car.m_Rollover;
    r.CreateEllipsoids();
    const double c = r.GetAt(0).m_dC;
    // The lower front box alone, 0.05 m into the ground.
    CROEllipsoid box = r.GetAt(0);
    r.DeleteEllipsoids();
    r.AddEllipsoid(box);
    car.GetDynParams().SetPos(0, 0, c - 0.05 - 0.075);
    r.UpdateEllipsoids(&car);
    EXPECT_TRUE(r.DetectGroundContact());
    ASSERT_EQ(r.GetContacts().size(), 1u);
    EXPECT_NEAR(r.GetContacts()[0].force.z, kWeight, 1e-6);
    EXPECT_EQ(r.GetContacts()[0].kind, CRolloverDetector::kGroundContact);
    EXPECT_EQ(r.m_nBodyContact, 1);
    EXPECT_EQ(r.GetAt(0).m_nContact, 1);
    // Lever: straight below the box's centre, in vehicle axes.
    EXPECT_NEAR(r.GetContacts()[0].point.x, 1.125, 1e-9);
    EXPECT_NEAR(r.GetContacts()[0].point.z, 0.075 - c + 0.05, 1e-9);

    // On its roof the two cabin boxes (k0 / 4 each) sink in by 0.1 m.
    r.m_bLoaded = 0;
    r.CreateEllipsoids();
    const double top = r.GetAt(2).m_InitPos.z + r.GetAt(2).m_dC;
    car.GetDynParams().SetPos(0, 0, top - 0.1);
    car.GetDynParams().SetPhi(std::numbers::pi, 0, 0);
    r.ClearContactForces();
    r.UpdateEllipsoids(&car);
    EXPECT_TRUE(r.DetectGroundContact());
    ASSERT_EQ(r.GetContacts().size(), 2u);
    double sum = 0;
    for (const ContactForceRecord& f : r.GetContacts()) sum += f.force.z;
    EXPECT_NEAR(sum, kWeight, 1e-6);
    EXPECT_EQ(r.GetAt(0).m_nContact, 0);
    EXPECT_EQ(r.GetAt(2).m_nContact, 1);
}

TEST_F(RolloverContactsTest, AnOpeningContactFallsToTheHysteresisShare)
{
    const struct {
        double vz, factor;
    } cases[] = {{-0.1, 1}, {0, 1}, {0.1, 0.505}, {0.2, 0.01}, {0.5, 0.01}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vz);
        CROEllipsoid& e = LoneBox(0.3, {0, 0, c.vz});
        const double depth = e.m_dC - 0.3;
        Lone().ContactGroundPlane(e);
        ASSERT_EQ(Lone().GetContacts().size(), 1u);
        EXPECT_NEAR(Lone().GetContacts()[0].force.z, e.m_dStiffness * depth * c.factor, 1e-6);
    }
}

TEST_F(RolloverContactsTest, FrictionRampsOnTheGroundAndIsFullOnSlopePolygons)
{
    // mu = min(0.5 of the box, 0.8 of the road).
    CROEllipsoid& e = LoneBox(0.3, {0.025, 0, 0});
    const double fn = e.m_dStiffness * (e.m_dC - 0.3);
    EXPECT_TRUE(Lone().DetectGroundContact());
    ASSERT_EQ(Lone().GetContacts().size(), 1u);
    EXPECT_NEAR(Lone().GetContacts()[0].force.x, -0.5 * fn * 0.5, 1e-6);

    // A friction polygon with less grip lowers it.
    SlopePolygon* area = g_FrictionPolygons.AddFlatPolygon(0.2);
    const double corners[4][2] = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}};
    for (const auto& p : corners) area->AddPoint(p[0], p[1]);
    g_FrictionPolygons.UpdateBounds();
    Lone().ClearContactForces();
    Lone().DetectGroundContact();
    ASSERT_EQ(Lone().GetContacts().size(), 1u);
    EXPECT_NEAR(Lone().GetContacts()[0].force.x, -0.2 * fn * 0.5, 1e-6);
    g_FrictionPolygons.RemoveAll();

    // On a slope polygon in the plane z = 0 the full friction acts, and the
    // ground plane is not asked.
    Square(0, 0, 0);
    g_SlopePolygons.UpdateBounds();
    Lone().ClearContactForces();
    Lone().DetectGroundContact();
    ASSERT_EQ(Lone().GetContacts().size(), 1u);
    EXPECT_NEAR(Lone().GetContacts()[0].force.z, fn, 1e-6);
    EXPECT_NEAR(Lone().GetContacts()[0].force.x, -0.5 * fn, 1e-6);

    // A polygon below the box stands for the ground there all the same.
    g_SlopePolygons.RemoveAll();
    Square(0, 0, -1);
    g_SlopePolygons.UpdateBounds();
    Lone().ClearContactForces();
    EXPECT_FALSE(Lone().DetectGroundContact());
    EXPECT_TRUE(Lone().GetContacts().empty());
}

TEST_F(RolloverContactsTest, WithTheSwitchOffNothingIsTested)
{
    CROEllipsoid& e = LoneBox(0.3);
    e.m_nContact = 1;
    g_bShowEllipsoids = 0;
    EXPECT_FALSE(Lone().DetectGroundContact());
    EXPECT_TRUE(Lone().GetContacts().empty());
    EXPECT_EQ(e.m_nContact, 1) << "flags are cleared only by a test";
}

TEST_F(RolloverContactsTest, TheMeshModelLeavesTheBodyToTheMeshButNotTheDiscs)
{
    CCar& car = WorkedCar(g_Cars[0]);
    car.m_Rollover.CreateEllipsoids();
    // Sunk 0.3 m: boxes and discs in the ground.
    car.GetDynParams().SetPos(0, 0, 0.25);
    car.m_Rollover.UpdateEllipsoids(&car);
    g_bMeshContact = 1;
    car.m_Rollover.DetectGroundContact();
    EXPECT_EQ(car.m_Rollover.m_nBodyContact, 1);
    ASSERT_EQ(car.m_Rollover.GetContacts().size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(car.m_Rollover.GetAt(i).m_nContact, 0) << i;
    for (size_t i = 4; i < 8; ++i) EXPECT_EQ(car.m_Rollover.GetAt(i).m_nContact, 1) << i;

    // Nor does one vehicle meet another.
    SphereCar(1, 0.1);
    car.m_Rollover.ClearContactForces();
    car.m_Rollover.DetectCarContacts(&g_Cars[1].m_Rollover);
    EXPECT_TRUE(car.m_Rollover.GetContacts().empty());
}

// Written out here: two 1000 kg vehicles, one sphere each (radius 1, n = 2,
// k = 1e5 N/m), centres 1.98 m apart. Springs in series of equal stiffness
// share the 0.02 m overlap: 0.01 m each, F = 1e5 x 0.01 = 1000 N, a = 1 m/s²;
// EES = sqrt(k d² / m) = sqrt(1e5 x 1e-4 / 1000) = 0.1 m/s.
TEST_F(RolloverContactsTest, TwoVehiclesPushEachOtherApartAndGainEnergyEquivalentSpeed)
{
    CCar& a = SphereCar(0, 0);
    CCar& b = SphereCar(1, 1.98);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        a.m_Rollover.ClearContactForces();
        b.m_Rollover.ClearContactForces();
        a.m_Rollover.DetectCarContacts(&b.m_Rollover);
        ASSERT_EQ(a.m_Rollover.GetContacts().size(), 1u);
        ASSERT_EQ(b.m_Rollover.GetContacts().size(), 1u);
        const ContactForceRecord& fa = a.m_Rollover.GetContacts()[0];
        const ContactForceRecord& fb = b.m_Rollover.GetContacts()[0];
        EXPECT_EQ(fa.kind, CRolloverDetector::kVehicleContact);
        EXPECT_NEAR(fa.force.x, -1000, 1e-6);
        EXPECT_NEAR(fb.force.x, 1000, 1e-6);
        EXPECT_NEAR(fa.point.x, 0.99, 1e-9);
        EXPECT_NEAR(fb.point.x, -0.99, 1e-9);
        EXPECT_NEAR(a.m_Rollover.GetAt(0).m_dPrevDeflection, 0.01, 1e-9);
        EXPECT_NEAR(b.m_Rollover.GetAt(0).m_dPrevDeflection, 0.01, 1e-9);
        EXPECT_NEAR(a.m_dEES, 0.1, 1e-9);
        EXPECT_NEAR(b.m_dEES, 0.1, 1e-9);
        EXPECT_EQ(b.m_Rollover.GetAt(0).m_nContact, 1);
        double acc[6] = {};
        a.m_Rollover.ApplyContactForces(&acc[0], &acc[1], &acc[2], &acc[3], &acc[4], &acc[5]);
        EXPECT_NEAR(acc[0], -1, 1e-9);
        // Along the line of centres: no turn.
        EXPECT_NEAR(acc[5], 0, 1e-9);
    }
}

TEST_F(RolloverContactsTest, OpeningAndSlidingPairsAndWheelDiscs)
{
    // Opening faster than 0.01 m/s both springs take the hysteresis share.
    CCar& a = SphereCar(0, 0);
    CCar& b = SphereCar(1, 1.98, {0.1, 0, 0});
    a.m_Rollover.DetectCarContacts(&b.m_Rollover);
    ASSERT_EQ(a.m_Rollover.GetContacts().size(), 1u);
    EXPECT_NEAR(a.m_Rollover.GetContacts()[0].force.x, -100, 1e-6);

    // Sliding across at 0.5 m/s: mu 0.5 of both, scaled by the speed.
    SphereCar(1, 1.98, {0, 0.5, 0});
    a.m_Rollover.ClearContactForces();
    a.m_Rollover.DetectCarContacts(&b.m_Rollover);
    ASSERT_EQ(a.m_Rollover.GetContacts().size(), 1u);
    EXPECT_NEAR(a.m_Rollover.GetContacts()[0].force.y, 0.5 * 1000 * 0.5, 1e-6);

    // A disc against another vehicle's box: no force.
    SphereCar(1, 1.98);
    a.m_Rollover.GetAt(0).m_nWheelIndex = 0;
    a.m_Rollover.ClearContactForces();
    b.m_Rollover.ClearContactForces();
    a.m_Rollover.DetectCarContacts(&b.m_Rollover);
    EXPECT_TRUE(a.m_Rollover.GetContacts().empty());
    EXPECT_TRUE(b.m_Rollover.GetContacts().empty());

    // Overlapping by less than 0.1 mm is no contact.
    SphereCar(0, 0);
    SphereCar(1, 1.99995);
    a.m_Rollover.DetectCarContacts(&b.m_Rollover);
    EXPECT_TRUE(a.m_Rollover.GetContacts().empty());
}

TEST_F(RolloverContactsTest, VehiclesOfOneTrainMeetOnlyWhenTrailersAreDetected)
{
    SphereCar(0, 0);
    SphereCar(1, 1.98);
    g_nCars = 2;
    g_Cars[0].m_nTowedTrailer = 1;
    g_Cars[1].m_nTowingVehicle = 0;
    g_bRolloverContact = 1;
    for (const int detect : {0, 1}) {
        SCOPED_TRACE(detect);
        g_bRurovDetectTrailer = detect;
        g_Cars[0].m_Rollover.ClearContactForces();
        g_Cars[0].RolloverContacts();
        EXPECT_EQ(g_Cars[0].m_Rollover.GetContacts().size(), size_t(detect));
    }
    // The higher index tests no pair: its partner did.
    g_Cars[1].m_Rollover.ClearContactForces();
    g_Cars[1].RolloverContacts();
    EXPECT_TRUE(g_Cars[1].m_Rollover.GetContacts().empty());
}

// The force summation places, tests and applies the set; the step's reset clears it.
TEST_F(RolloverContactsTest, TheVehicleStepAppliesTheContacts)
{
    CCar& car = WorkedCar(g_Cars[0]);
    car.m_nWheels = 0;
    g_nCars = 1;
    CRolloverDetector& r = car.m_Rollover;
    r.CreateEllipsoids();
    CROEllipsoid box = r.GetAt(0);
    r.DeleteEllipsoids();
    r.AddEllipsoid(box);
    r.m_bLoaded = 1;
    car.GetDynParams().SetPos(-1.125, 0, box.m_dC - 0.05 - 0.075);
    car.ResetSimParams();
    car.DiffParams();
    ASSERT_EQ(r.GetContacts().size(), 1u);
    EXPECT_NEAR(car.GetDynParams().GetAcc().z, 9.81, 1e-9);
    // The box is 1.125 m ahead of the centre: it pitches the nose up (-y).
    EXPECT_NEAR(car.GetDynParams().GetAAcc().y, -1.125 * kWeight / 2000, 1e-6);
    car.ResetSimParams();
    EXPECT_TRUE(r.GetContacts().empty());
}
