/*
 * Checks the contact of single bodies with level ground, slope polygons and friction areas. Each
 * case places a sphere slightly inside a surface, calls DetectContacts once and compares the
 * forces, levers and accelerations left in the body with hand-worked values. No time step is run,
 * so position and velocity are written directly. The polygon lists are global and are emptied
 * between cases, as is the system.
 */
#include "program/model/multibody/MBSystem.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "tests/program/model/multibody/MBTestSupport.h"

#include <gtest/gtest.h>

namespace {

void ExpectNear(const Tensa::Vector3d& got, const Tensa::Vector3d& want, double tol)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

class MBTerrainContacts : public MBTest {
protected:
    // A sphere of radius 0.5, k = 10000 N/m, 10 kg.
    CMultiBodyElement& Ball(const Tensa::Vector3d& pos, const Tensa::Vector3d& vel = {})
    {
        CMultiBodyElement& b = Add(pos, 10);
        b.SetShape(0.5, 0.5, 0.5, 2);
        // The inertia has to be worked out again here, because Add did so with the default shape.
        b.CalcInertia();
        b.m_dStiffness = 10000;
        b.m_dHysteresis = 0.1;
        b.m_Pos = pos;
        b.m_Vel = vel;
        return b;
    }

    // A level square of side 2 about (cx, cy) at height z.
    static SlopePolygon* Square(SlopePolygonList& list, double cx, double cy, double z, double mu = 0.6)
    {
        SlopePolygon* p = list.AddPolygon(mu, 0, 0, {0, 0, 1}, z);
        p->AddPoint(cx - 1, cy - 1);
        p->AddPoint(cx + 1, cy - 1);
        p->AddPoint(cx + 1, cy + 1);
        p->AddPoint(cx - 1, cy + 1);
        return p;
    }
};

} // namespace

TEST_F(MBTerrainContacts, GroundCarriesABodyResting)
{
    // The lowest point is 0.05 m deep, which gives 10000 * 0.05 = 500 N. The lever ends on the
    // ground plane, 0.45 m below the centre, not at the lowest point of the sphere.
    CMultiBodyElement& b = Ball({0, 0, 0.45});
    b.m_ForceAcc = {7, 7, 7}; // last step's loads are gone
    system.DetectContacts();
    EXPECT_EQ(b.m_nContact, 1);
    ExpectNear(b.m_ContactScratchForce, {0, 0, 500}, 1e-9);
    ExpectNear(b.m_ContactScratchLever, {0, 0, -0.45}, 1e-12);
    ExpectNear(b.m_ContactForceSum, {0, 0, 500}, 1e-9);
    ExpectNear(b.m_ForceAcc, {0, 0, 500}, 1e-9);
    ExpectNear(b.m_TorqueAcc, {}, 1e-12);
    ExpectNear(b.m_Acc, {0, 0, -9.81 + 50}, 1e-6);

    // The bounding test lets it through at 0.8 (radius 0.866); the lowest
    // point stays 0.3 m up.
    b.m_Pos = {0, 0, 0.8};
    // The counts and sums of the previous call must be gone as well.
    system.DetectContacts();
    EXPECT_EQ(b.m_nContact, 0);
    ExpectNear(b.m_ContactForceSum, {}, 0);

    b.m_Pos = {0, 0, 0.45};
    b.m_nContactEnabled = 0;
    system.DetectContacts();
    EXPECT_EQ(b.m_nContact, 0);
}

TEST_F(MBTerrainContacts, GroundForceWhileRisingAndSliding)
{
    // Rising lowers the normal force gradually to the hysteresis share 0.1, reached at 0.1 m/s: at
    // 0.05 m/s the factor is 0.55, so 275 N, and at 0.2 m/s it is 0.1, so 50 N. Friction grows
    // with the sliding speed up to 0.1 m/s and then stays at 0.6 * 500 = 300 N, against the
    // motion.
    const struct {
        const char* name;
        Tensa::Vector3d vel;
        double normal, friction; // friction as a share of mu F_n
    } cases[] = {
        {"sinking", {0, 0, -0.3}, 500, 0},   {"rising slowly", {0, 0, 0.05}, 275, 0},
        {"rising fast", {0, 0, 0.2}, 50, 0}, {"sliding slowly", {0.05, 0, 0}, 500, 0.5},
        {"sliding", {0.1, 0, 0}, 500, 1},    {"sliding fast", {-3, 0, 0}, 500, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        system.Clear();
        CMultiBodyElement& b = Ball({0, 0, 0.45}, c.vel);
        system.DetectContacts();
        const double ff = c.friction * 0.6 * c.normal;
        ExpectNear(b.m_ContactScratchForce, {-ff, 0, c.normal}, 1e-9);
        // Friction at the contact point turns the body about y.
        ExpectNear(b.m_TorqueAcc, {0, 0.45 * ff, 0}, 1e-9);
        ExpectNear(b.m_AngAcc, b.m_InvInertia * b.m_TorqueAcc, 1e-9);
    }
}

TEST_F(MBTerrainContacts, FrictionAreasLowerButNeverRaiseTheBodysFriction)
{
    for (const double mu : {0.2, 0.9}) {
        SCOPED_TRACE(mu);
        system.Clear();
        g_FrictionPolygons.RemoveAll();
        Square(g_FrictionPolygons, 0, 0, 0, mu);
        CMultiBodyElement& b = Ball({0, 0, 0.45}, {0.5, 0, 0});
        system.DetectContacts();
        // The smaller coefficient counts: 0.2 gives 100 N, while 0.9 is held at the body's 0.6 and
        // gives 300 N.
        EXPECT_NEAR(b.m_ContactScratchForce.x, -std::min(mu, 0.6) * 500, 1e-9);
    }
}

TEST_F(MBTerrainContacts, LightBodiesGetLoadsButNoAcceleration)
{
    CMultiBodyElement& b = Ball({0, 0, 0.45});
    // The full 500 N would accelerate 0.1 kg at 5000 m/s². The load is still recorded, but the
    // acceleration is gravity alone.
    b.m_dMass = 0.1;
    system.DetectContacts();
    ExpectNear(b.m_ForceAcc, {0, 0, 500}, 1e-9);
    ExpectNear(b.m_Acc, {0, 0, -9.81}, 1e-12);
}

TEST_F(MBTerrainContacts, SlopePolygonReplacesTheGroundOnlyWhereItActs)
{
    // The lowest point is at z = -0.05, so a polygon at 0.02 is entered by 0.07 m and gives 700 N.
    // Any upward speed cuts this at once to a tenth, without the gradual change used on the
    // ground. If the polygon is too low, off to the side or above the centre, the ground's 500 N
    // remains.
    const struct {
        const char* name;
        double cx, z; // square's centre x and height
        Tensa::Vector3d vel;
        double force; // the step's normal force
    } cases[] = {
        {"on the polygon", 0, 0.02, {}, 10000 * 0.07}, {"leaving it: h at once", 0, 0.02, {0, 0, 0.01}, 1000 * 0.07},
        {"polygon not reached", 0, -0.2, {}, 500},     {"beside the outline", 3, 0.02, {}, 500},
        {"centre below the plane", 0, 0.5, {}, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        system.Clear();
        g_SlopePolygons.RemoveAll();
        Square(g_SlopePolygons, c.cx, 0, c.z);
        CMultiBodyElement& b = Ball({0, 0, 0.45}, c.vel);
        system.DetectContacts();
        EXPECT_NEAR(b.m_ContactForceSum.z, c.force, 1e-9);
        // A single contact shows that polygon and ground do not both push.
        EXPECT_EQ(b.m_nContact, 1);
    }

    // A tilted face pushes along its normal, from the point straight below
    // the centre along it.
    system.Clear();
    g_SlopePolygons.RemoveAll();
    const double s = std::sqrt(0.5);
    SlopePolygon* tilted = g_SlopePolygons.AddPolygon(0.6, 0, 0, {s, 0, s}, 0);
    for (const auto& [x, y] : {std::pair{-1.0, -1.0}, {1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0}}) tilted->AddPoint(x, y);
    CMultiBodyElement& b = Ball({0.3, 0, 0.3});
    system.DetectContacts();
    // The plane passes through the origin, and the centre lies 0.6 * 0.7071 = 0.424 m from it.
    // With radius 0.5 the depth is -0.076, negative meaning inside, and the force about 757 N.
    const double depth = 0.6 * s - 0.5;
    ExpectNear(b.m_ContactScratchForce, Tensa::Vector3d(s, 0, s) * (10000 * -depth), 1e-9);
    ExpectNear(b.m_ContactScratchLever, Tensa::Vector3d(-s, 0, -s) * (0.6 * s), 1e-12);
}
