/*
 * Checks the contact between two bodies, from the force of one pressed pair up to the choice of
 * pairs in a system. Ball() puts equal spheres at a chosen distance, so overlap and force can be
 * worked out by hand. The tests then call ContactBodies for one pair, or DetectContacts for the
 * whole system, and compare the force sums and contact counts left on the bodies.
 */
#include "program/model/multibody/MBSystem.h"
#include "tests/program/model/multibody/MBTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void ExpectNear(const Tensa::Vector3d& got, const Tensa::Vector3d& want, double tol)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// Spheres of radius 0.5 and k = 20000 N/m, high above the ground.
class MBBodyContacts : public MBTest {
protected:
    // The shape is set before CalcInertia runs. Tests keep the returned reference while they add
    // the next ball, so adding a body must not move the earlier ones.
    CMultiBodyElement& Ball(double x, double y, const Tensa::Vector3d& vel = {})
    {
        CMultiBodyElement& b = Add({x, y, 5}, 10);
        b.SetShape(0.5, 0.5, 0.5, 2);
        b.CalcInertia();
        b.m_dStiffness = 20000;
        b.m_Pos = {x, y, 5};
        b.m_Vel = vel;
        return b;
    }
};

} // namespace

TEST_F(MBBodyContacts, PressedSpheresShareTheOverlap)
{
    const struct {
        const char* name;
        double distance;
        Tensa::Vector3d velB;
        double normal, friction; // friction on A along +y
        double pointB;           // B's contact point, world x
    } cases[] = {
        // Series springs of 10000 N/m over 0.1 m; both points in the middle.
        {"at rest", 0.9, {}, 1000, 0, 0.45},
        // k h^2 = 200 N/m each while separating.
        {"separating", 0.9, {0.1, 0, 0}, 10, 0, 0.45},
        // The friction ramp is squared: (10 * 0.05)^2 = 0.25.
        {"sliding", 0.9, {0, 0.05, 0}, 1000, 0.25 * 0.6 * 1000, 0.45},
        {"sliding fast", 0.9, {0, 2, 0}, 1000, 0.6 * 1000, 0.45},
        {"overlap below 1e-4", 0.99995, {}, 0, 0, 0},
    };
    // Worked for "separating": 20000 * 0.1² = 200 N/m each, 100 N/m in series, times 0.1 m is 10
    // N. "sliding" gives 0.25 * 0.6 * 1000 = 150 N.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        system.Clear();
        CMultiBodyElement& a = Ball(0, 0);
        CMultiBodyElement& b = Ball(c.distance, 0, c.velB);
        a.m_dHysteresis = b.m_dHysteresis = 0.1;
        system.ContactBodies(a, b);
        EXPECT_EQ(a.m_nContact, c.normal > 0);
        EXPECT_EQ(b.m_nContact, c.normal > 0);
        // A lies at the origin and B at +x, so A is pushed towards -x and B gets the exact
        // opposite.
        ExpectNear(a.m_ContactForceSum, {-c.normal, c.friction, 0}, 1e-6);
        ExpectNear(b.m_ContactForceSum, {c.normal, -c.friction, 0}, 1e-6);
        if (c.normal == 0) continue;
        // The lever arms show where the loads act: both at the middle.
        const double torqueA = c.friction * 0.45;
        // Both torques have the same sign: force and lever arm are both reversed on B. For
        // "sliding fast" each is 600 N * 0.45 m = 270 Nm.
        EXPECT_NEAR(a.m_TorqueAcc.z, torqueA, 1e-6);
        EXPECT_NEAR(b.m_TorqueAcc.z, -c.friction * (c.pointB - c.distance), 1e-6);
    }
}

TEST_F(MBBodyContacts, ContactMatrixExcludesOnlyStoredZeros)
{
    // Three touching spheres in a triangle.
    const double d02 = std::hypot(0.45, 0.7);
    const Tensa::Vector3d from1(-1000, 0, 0);
    const Tensa::Vector3d from2 = Tensa::Vector3d(-0.45, -0.7, 0) * (10000 * (1 - d02) / d02);
    // Row i begins with the pair i, i+1, so in row 0 the first entry is pair 0-1 and the second is
    // pair 0-2. A missing row or entry means that the pair is tested.
    const struct {
        const char* name;
        std::vector<std::vector<uint8_t>> matrix;
        bool by1, by2;
    } cases[] = {
        {"no matrix", {}, true, true},
        {"pair 0-2 off, row 1 missing", {{1, 0}}, true, false},
        {"pair 0-1 off, 0-2 past the row's end", {{0}}, false, true},
        {"both off", {{0, 0}, {1}}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        system.Clear();
        Ball(0, 0);
        Ball(0.9, 0);
        Ball(0.45, 0.7);
        system.m_ContactMatrix = c.matrix;
        system.DetectContacts();
        // Pair 0-1 overlaps by 0.1 m and gives 1000 N. Pair 0-2 is about 0.832 m apart and gives
        // about 1678 N along the line between the centres.
        ExpectNear(system.Body(0).m_ContactForceSum,
                   (c.by1 ? from1 : Tensa::Vector3d()) + (c.by2 ? from2 : Tensa::Vector3d()), 1e-6);
        EXPECT_EQ(system.Body(2).m_nContact, 1) << "pair 1-2 has no row and is always tested";
    }
}

TEST_F(MBBodyContacts, DisabledBodiesNeverTouch)
{
    for (const int which : {0, 1}) {
        SCOPED_TRACE(which);
        system.Clear();
        CMultiBodyElement& a = Ball(0, 0);
        CMultiBodyElement& b = Ball(0.9, 0);
        (which == 0 ? a : b).m_nContactEnabled = 0;
        // One disabled partner is enough, whether it is passed first or second.
        system.ContactBodies(a, b);
        EXPECT_EQ(a.m_nContact, 0);
        EXPECT_EQ(b.m_nContact, 0);
    }
}
