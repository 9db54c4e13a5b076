/*
 * Checks the geometry of super-ellipsoid contacts from the bottom up. A direction is turned into
 * the two surface angles omega and eta, and these give the surface point whose outward normal is
 * that direction. The pair distance uses this twice: it takes a point of A from the angles in the
 * record and the point of B that faces it, and fills in points, normals and gap. The search then
 * varies the angles, starting from those in the record, until the gap is least. Expected values
 * come from shapes whose answer can be worked out by hand.
 */
#include "program/model/multibody/SuperEllipsoidGeometry.h"

#include "program/model/multibody/MultiBodyElement.h"
#include "zeichna/document/GeometryHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// Sets m_Pos and m_R directly, so the pose holds without a simulation step. The components of zyx
// are the angles about x, y and z, in that order.
CMultiBodyElement Body(double a, double b, double c, double n, const Tensa::Vector3d& pos = {},
                       const Tensa::Vector3d& zyx = {})
{
    CMultiBodyElement body;
    body.SetShape(a, b, c, n);
    body.m_Pos = pos;
    body.m_R.RotZYX(zyx.x, zyx.y, zyx.z);
    return body;
}

void ExpectNear(const Tensa::Vector3d& got, const Tensa::Vector3d& want, double tol)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

} // namespace

TEST(SuperEllipsoidGeometry, AnglesOfTheAxisNormals)
{
    // Along z omega has no meaning of its own, and pi/2 is expected. On the negative x axis omega
    // is pi, but a y of -1e-3 makes it nearly -pi, so it jumps there by almost a full turn.
    const struct {
        double n;
        Tensa::Vector3d d;
        double omega, eta;
    } cases[] = {
        {2, {0, 0, -1}, kPi / 2, -kPi / 2},
        {2, {-1, 0, 0}, kPi, 0},
        {2, {0, -1, 0}, -kPi / 2, 0},
        {2, {0, 1, 0}, kPi / 2, 0},
        {2, {-1, -1e-3, 0}, -kPi + 1e-3, 0},
        // n = 1 uses e = 5: tan(omega) = 0.5^5.
        {1, {0.8, 0.4, 0}, std::atan(1.0 / 32), 0},
        {1, {0, 0.6, 0.6}, kPi / 2, kPi / 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " (" << c.d.x << ", " << c.d.y << ", " << c.d.z << ")");
        // 9 lies outside the range of both angles, so an output left unwritten fails the checks.
        double eta = 9, omega = 9;
        // EXPECT_EQ takes eta by reference, so it is compared after the call has filled it.
        EXPECT_EQ(SuperEllipsoidAngles(c.n, c.d, eta, omega), eta);
        EXPECT_NEAR(omega, c.omega, 1e-6);
        EXPECT_NEAR(eta, c.eta, 1e-12);
    }
}

TEST(SuperEllipsoidGeometry, AnglesGiveThePointWhoseNormalIsTheDirection)
{
    const Tensa::Vector3d dirs[] = {{0.3, 0.5, -0.8}, {-0.7, 0.2, 0.4}, {-0.2, -0.9, -0.1}, {0.6, -0.1, 0.7}};
    for (const double n : {2.0, 3.0, 6.0}) {
        for (Tensa::Vector3d d : dirs) {
            d.Normalize();
            SCOPED_TRACE(testing::Message() << n << " (" << d.x << ", " << d.y << ", " << d.z << ")");
            double eta = 0, omega = 0;
            SuperEllipsoidAngles(n, d, eta, omega);
            Tensa::Vector3d normal;
            // Takes omega before eta, the reverse of SuperEllipsoidAngles. Both are doubles, so a
            // mix-up would still compile.
            CalcEllNormal(omega, eta, n, normal);
            normal.Normalize();
            ExpectNear(normal, d, 1e-9);
        }
    }
}

TEST(SuperEllipsoidGeometry, DeepestPointTowardsADirection)
{
    const Tensa::Vector3d down(0, 0, -1);
    for (const Tensa::Vector3d zyx :
         {Tensa::Vector3d{}, Tensa::Vector3d{0.3, -1.1, 2.5}, Tensa::Vector3d{kPi, 0.2, 0}}) {
        SCOPED_TRACE(zyx.x);
        // The centre (5, 6, 7) must not show in the result: the point is relative to the centre,
        // in world axes. On a unit sphere it equals the direction, however the body is turned.
        ExpectNear(SuperEllipsoidDeepestPoint(Body(1, 1, 1, 2, {5, 6, 7}, zyx), down), down, 1e-12);
    }
    ExpectNear(SuperEllipsoidDeepestPoint(Body(2, 1, 0.5, 6), down), {0, 0, -0.5}, 1e-12);

    // An ellipsoid turned 90 degrees about z reaches 2 m along world y, and
    // towards a slanted direction its point's normal is that direction.
    const CMultiBodyElement turned = Body(2, 1, 0.5, 2, {}, {0, 0, kPi / 2});
    ExpectNear(SuperEllipsoidDeepestPoint(turned, {0, 1, 0}), {0, 2, 0}, 1e-12);
    Tensa::Vector3d u(1, 1, -1);
    u.Normalize();
    // In the world the half axes are 1, 2 and 0.5, so the point is (1, 4, -0.25) / sqrt(5.25),
    // about (0.436, 1.746, -0.109). It leans towards the long axis and is not parallel to u.
    const Tensa::Vector3d p = SuperEllipsoidDeepestPoint(turned, u);
    Tensa::Vector3d local;
    turned.WorldToLocal(p, local);
    EXPECT_NEAR(local.x * local.x / 4 + local.y * local.y + local.z * local.z / 0.25, 1, 1e-12);
    // Half the gradient of x²/4 + y² + z²/0.25, which is the surface normal in body axes.
    Tensa::Vector3d normal(local.x / 4, local.y, local.z / 0.25);
    turned.LocalToWorld(normal);
    normal.Normalize();
    ExpectNear(normal, u, 1e-12);
}

TEST(SuperEllipsoidGeometry, PointInsideAPlanePolygon)
{
    const Tensa::Vector3d square[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const Tensa::Vector3d clockwise[] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    // A doubled corner adds an edge too short to count.
    const Tensa::Vector3d doubled[] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const Tensa::Vector3d twoPoints[] = {{0, 0, 0}, {1, 0, 0}};
    const Tensa::Vector3d up(0, 0, 1);
    // The point is judged along the normal, so heights of 3 and -2 still count as inside. Either
    // winding works, a point on an edge is outside, and fewer than three corners enclose nothing.
    const struct {
        const char* name;
        const Tensa::Vector3d* points;
        int count;
        Tensa::Vector3d p;
        int inside;
    } cases[] = {
        {"above the square", square, 4, {0.5, 0.5, 3}, 1}, {"beside the square", square, 4, {1.5, 0.5, 0}, 0},
        {"clockwise", clockwise, 4, {0.5, 0.5, -2}, 1},    {"clockwise, beside", clockwise, 4, {0.5, -0.5, 0}, 0},
        {"doubled corner", doubled, 5, {0.2, 0.7, 0}, 1},  {"on an edge line", square, 4, {0.5, 0, 0}, 0},
        {"two points", twoPoints, 2, {0.5, 0, 0}, 0},      {"no points", square, 0, {0.5, 0.5, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PtIsInsidePolygon3d(c.points, c.count, up, c.p), c.inside);
    }
}

TEST(SuperEllipsoidGeometry, PairDistanceFillsTheRecord)
{
    // A box-like body under a sphere, both upright: the top of A faces the
    // bottom of B, 2 - 0.5 - 1 m apart.
    const CMultiBodyElement a = Body(2, 1, 0.5, 6);
    const CMultiBodyElement b = Body(1, 1, 1, 2, {0, 0, 2});
    SuperEllipsoidPair pair;
    // At eta = pi/2 the point is the pole of A, where omega has no effect; 0.7 is as good as
    // another value.
    pair.omega = 0.7;
    pair.eta = kPi / 2;
    EXPECT_NEAR(SuperEllipsoidPairDistance(a, b, pair), 0.5, 1e-12);
    EXPECT_EQ(pair.distance, pair.D.Length());
    // PA and PB count from their own centres. D leads from A's point to B's: 2 + (-1) - 0.5 = 0.5
    // along z.
    ExpectNear(pair.PA, {0, 0, 0.5}, 1e-12);
    ExpectNear(pair.PB, {0, 0, -1}, 1e-12);
    ExpectNear(pair.NA, {0, 0, 1}, 1e-12);
    ExpectNear(pair.NB, {0, 0, -1}, 1e-12);
    ExpectNear(pair.D, {0, 0, 0.5}, 1e-12);
}

TEST(SuperEllipsoidGeometry, SearchFindsTheClosestPair)
{
    const CMultiBodyElement a = Body(1, 1, 1, 2);
    const CMultiBodyElement b = Body(1, 1, 1, 2, {1.5, 0, 0});
    SuperEllipsoidPair pair; // towards the other centre
    // The spheres overlap by 1 + 1 - 1.5 = 0.5, yet the distance comes out positive: it is the
    // length of D and does not tell overlap from gap. The start is already the minimum and the
    // search must not leave it, hence 1e-12.
    MinimizeSuperEllipsoidDistance(a, b, pair);
    EXPECT_NEAR(pair.distance, 0.5, 1e-12);
    ExpectNear(pair.PA, {1, 0, 0}, 1e-12);
    ExpectNear(pair.PB, {-1, 0, 0}, 1e-12);

    const struct {
        const char* name;
        CMultiBodyElement a, b;
        double omega, eta, distance;
        Tensa::Vector3d nA;
    } cases[] = {
        // |D| = |c - 2 P_A| is least where P_A points along c.
        {"spheres from aside", Body(1, 1, 1, 2), Body(1, 1, 1, 2, {1.5, 0, 0}), 0.6, -0.4, 0.5, {1, 0, 0}},
        {"spheres off the axes", Body(1, 1, 1, 2), Body(1, 1, 1, 2, {0, 1.2, 0.9}), 1.0, 0.2, 0.5, {0, 0.8, 0.6}},
        {"turned ellipsoid and a sphere",
         Body(0.5, 2, 1, 2, {}, {kPi / 2, 0, 0}),
         Body(0.3, 0.3, 0.3, 2, {1.5, 0, 0}),
         0.3,
         0.3,
         0.7,
         {1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SuperEllipsoidPair p;
        p.omega = c.omega;
        p.eta = c.eta;
        MinimizeSuperEllipsoidDistance(c.a, c.b, p);
        // From a start aside the search ends near the minimum, so the limits are wider; a cosine
        // within 1e-2 of 1 allows about 8 degrees. The last case is a true gap: 1.5 - 0.5 - 0.3 =
        // 0.7.
        EXPECT_NEAR(p.distance, c.distance, 2e-3);
        EXPECT_NEAR(p.NA.Dot(c.nA), 1, 1e-2);
        EXPECT_NEAR(p.NB.Dot(c.nA), -1, 1e-2);
    }
}
