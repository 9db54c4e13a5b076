#include "program/collision/ImpulseModels.h"
#include "platform/tensa/Matrix3.h"
#include "tests/program/collision/ImpactTestSupport.h"

#include <cmath>
#include <random>

using Tensa::Matrix3d;
using Tensa::Vector3d;

namespace {

Vector3d Stored(const double v[3]) { return {v[0], v[1], v[2]}; }

class ImpulseTest : public ImpactTest {
protected:
    ImpulseTest()
    {
        g_RurovCar1 = 0;
        g_RurovCar2 = 1;
    }

    // Head-on along x: centres (-2, 0) and (2, 0), impact point 0, the
    // contact plane along y, 10 and -10 m/s.
    static void HeadOn()
    {
        PlaceCar(0, -2, 0, 0, 1000, {500, 1500, 1500}).GetVel().Set(10, 0, 0);
        PlaceCar(1, 2, 0, M_PI, 1000, {500, 1500, 1500}).GetVel().Set(-10, 0, 0);
        g_ImpactPoint.Set(0, 0, 0);
        g_ContactPlaneDir = Tensa::Vector2d(0, 1);
    }
};

} // namespace

TEST_F(ImpulseTest, PlanarHeadOnStopsOrExchanges)
{
    struct Case {
        double k;
        double v1, v2, impulse, energy, energyTol;
    };
    // Momentum 0; k = 0 leaves both at rest and loses 2 * 1/2 * 1000 * 10^2;
    // k = 1 keeps the energy (a rounding loss below 0 becomes 0.1 J) and
    // exchanges the velocities.
    const Case cases[] = {{0.0, 0, 0, -10000, 100000, 1e-6}, {1.0, -10, 10, -20000, 0.05, 0.05 + 1e-9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        HeadOn();
        g_CoeffRest = c.k;
        g_ImpactPoint.z = 0.7;
        ASSERT_EQ(0, CalcImpulse2D(1));
        EXPECT_NEAR(c.impulse, g_ImpactImpulse[0], 1e-6);
        EXPECT_NEAR(0, g_ImpactImpulse[1], 1e-9);
        EXPECT_NEAR(c.v1, g_PostImpactVel1[0], 1e-9);
        EXPECT_NEAR(c.v2, g_PostImpactVel2[0], 1e-9);
        EXPECT_NEAR(0, g_PostImpactAVel1[2], 1e-12);
        EXPECT_NEAR(0, g_PostImpactAVel2[2], 1e-12);
        EXPECT_NEAR(c.energy, g_DeformationEnergy, c.energyTol);
        EXPECT_EQ(0.0, g_ImpactPoint.z);
        EXPECT_EQ(1, g_NewImpactCalculated);
        EXPECT_NEAR(std::fabs(c.v1 - 10), g_DeltaV1, 1e-9);
        EXPECT_NEAR(std::fabs(c.v1) * 3.6, g_PostImpactSpeed1, 1e-9);
    }
}

TEST_F(ImpulseTest, SpatialHeadOnMatchesThePlanarOne)
{
    HeadOn();
    g_CoeffRest = 0.0;
    ASSERT_EQ(0, CalcImpulse3D(1));
    EXPECT_NEAR(-10000, g_ImpactImpulse[0], 1e-6);
    EXPECT_NEAR(0, Stored(g_PostImpactVel1).Length(), 1e-9);
    EXPECT_NEAR(0, Stored(g_PostImpactVel2).Length(), 1e-9);
    EXPECT_NEAR(0, Stored(g_PostImpactAVel1).Length(), 1e-12);
    // The energy is split evenly between the equal depths: 50 kJ each.
    EXPECT_NEAR(10.0, g_EES1, 1e-9);
    EXPECT_NEAR(10.0, g_EES2, 1e-9);
}

TEST_F(ImpulseTest, ModelsDeclineWithoutPairWorkOrMotion)
{
    struct Case {
        const char* name;
        void (*setUp)();
    };
    const Case cases[] = {
        {"no pair", [] { g_RurovCar2 = -1; }},
        {"vehicle not in use", [] { g_RurovCar2 = 4; }},
        {"same vehicle twice", [] { g_RurovCar2 = 0; }},
        {"no impact work", [] { g_bRurovToolActive = 0; }},
        {"both at rest", [] {
             g_Cars[0].GetVel().Set(0, 0, 0);
             g_Cars[1].GetVel().Set(0, 0, 0);
         }},
        {"no mass", [] { g_Cars[1].m_dMass = 0; }},
    };
    for (int planar = 0; planar < 2; ++planar) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            HeadOn();
            g_RurovCar1 = 0;
            g_RurovCar2 = 1;
            g_bRurovToolActive = 1;
            c.setUp();
            g_ImpactImpulse[0] = 5;
            g_PostImpactVel1[0] = 7;
            g_NewImpactCalculated = 0;
            EXPECT_EQ(1, planar ? CalcImpulse2D(1) : CalcImpulse3D(1));
            // Only the spatial model clears the impulse first.
            EXPECT_EQ(planar ? 5.0 : 0.0, g_ImpactImpulse[0]);
            EXPECT_EQ(7.0, g_PostImpactVel1[0]);
            EXPECT_EQ(0, g_NewImpactCalculated);
        }
    }
}

TEST_F(ImpulseTest, PlanarSlidingWithoutTangentialMotionHasNoFriction)
{
    // Off the line of the centres the sticking impulse has a tangential part
    // above mu although nothing slides: the normal approach still stops.
    PlaceCar(0, -2, 0, 0).GetVel().Set(10, 0, 0);
    PlaceCar(1, 2, 0.5, 0).GetVel().Set(-10, 0, 0);
    g_ImpactPoint.Set(0, 1, 0);
    g_ContactPlaneDir = Tensa::Vector2d(0, 1);
    g_CoeffRest = 0.0;
    g_CoeffFriction = 0.05;
    ASSERT_EQ(0, CalcImpulse2D(1));
    EXPECT_NEAR(0.0, g_ImpactImpulse[1], 1e-9);
    // Separation along x at the impact point: v'x minus yaw rate times r.y.
    const double u1 = g_PostImpactVel1[0] - g_PostImpactAVel1[2] * 1.0;
    const double u2 = g_PostImpactVel2[0] - g_PostImpactAVel2[2] * 0.5;
    EXPECT_NEAR(0.0, u1 - u2, 1e-9);
}

namespace {

struct Body {
    double m;
    Vector3d inertia; // body axes
    Matrix3d r;       // local to world
    Vector3d c, v, w; // centre, velocity, body-frame angular velocity
};

Body BodyOf(int car, const Vector3d& w)
{
    const CCar& c = g_Cars[car];
    return {c.m_dMass,
            {c.m_dInertia[0], c.m_dInertia[1], c.m_dInertia[2]},
            c.GetDynParams().GetLocalToWorldTransform().matrix,
            c.GetCOGPos(),
            c.GetDynParams().GetVel(),
            w};
}

// Velocity of the body point at p, the body turning with the world-frame
// rate R w (planar: only about world z).
Vector3d PointVelocity(const Body& b, const Vector3d& p, bool planar)
{
    Vector3d w = b.r * b.w;
    if (planar) w = Vector3d(0, 0, w.z);
    Vector3d arm = p - b.c;
    if (planar) arm.z = 0;
    return b.v + w.Cross(arm);
}

// The change of the body point's velocity for an impulse j at p, from the
// world inertia tensor R diag(I) R^T (planar: yaw about world z only).
Vector3d PointResponse(const Body& b, const Vector3d& p, const Vector3d& j, bool planar)
{
    Vector3d arm = p - b.c;
    if (planar) arm.z = 0;
    const Vector3d l = arm.Cross(j);
    Vector3d dw;
    if (planar) {
        dw = Vector3d(0, 0, l.z / b.inertia.z);
    } else {
        const Vector3d local = b.r.TransposeTimes(l);
        dw = b.r * Vector3d(local.x / b.inertia.x, local.y / b.inertia.y, local.z / b.inertia.z);
    }
    return j / b.m + dw.Cross(arm);
}

// Checks one calculated impact against the rigid-body laws worked out here;
// returns 1 for sticking, 2 for sliding, 0 for a case left out.
int CheckImpact(const Body& b1, const Body& b2, bool planar, double k, double mu, const Vector3d& n,
                const Vector3d& p)
{
    const Vector3d du = PointVelocity(b1, p, planar) - PointVelocity(b2, p, planar);
    // The relative-velocity response to an impulse on vehicle 1 (its negative on 2).
    Matrix3d kk;
    for (int a = 0; a < 3; ++a) {
        Vector3d e;
        e[a] = 1;
        kk.SetColumn(a, PointResponse(b1, p, e, planar) + PointResponse(b2, p, e, planar));
    }
    if (planar) kk(2, 2) = 1; // no z impulse
    Matrix3d inv;
    if (!inv.Invert(kk)) return 0;
    Vector3d du3 = du;
    if (planar) du3.z = 0;
    const Vector3d stick = -(1 + k) * (inv * du3);
    const Vector3d j = Stored(g_ImpactImpulse);

    // Momentum.
    const Vector3d before = b1.m * b1.v + b2.m * b2.v;
    const Vector3d after = b1.m * Stored(g_PostImpactVel1) + b2.m * Stored(g_PostImpactVel2);
    const double scale = before.Length() + 1.0;
    if (planar) {
        EXPECT_NEAR(before.x, after.x, 1e-9 * scale);
        EXPECT_NEAR(before.y, after.y, 1e-9 * scale);
    } else {
        EXPECT_NEAR(0, (before - after).Length(), 1e-9 * scale);
    }

    Body a1 = b1, a2 = b2;
    a1.v = Stored(g_PostImpactVel1);
    a2.v = Stored(g_PostImpactVel2);
    a1.w = Stored(g_PostImpactAVel1);
    a2.w = Stored(g_PostImpactAVel2);
    Vector3d dAfter = PointVelocity(a1, p, planar) - PointVelocity(a2, p, planar);
    const double tol = 1e-7 * (du.Length() + 1.0);
    EXPECT_NEAR(-k * du.Dot(n), dAfter.Dot(n), tol);

    const double sn = stick.Dot(n);
    const double st = (stick - sn * n).Length();
    if (st < mu * std::fabs(sn) * (1 - 1e-6)) {
        EXPECT_NEAR(0, (j - stick).Length(), 1e-6 * (stick.Length() + 1.0));
        if (planar) du3.z = dAfter.z = 0;
        EXPECT_NEAR(0, (dAfter + k * du3).Length(), tol);
        return 1;
    }
    if (st < mu * std::fabs(sn) * (1 + 1e-6)) return 0;
    // Sliding: friction on vehicle 2 opposes its sliding against vehicle 1;
    // the normal impulse that stops the approach then needs a positive
    // denominator (n K n - s mu n K tau, s the sign of the approach).
    Vector3d slide = -du - (-du).Dot(n) * n;
    if (planar) slide.z = 0;
    if (slide.Length() == 0.0) return 0;
    const Vector3d tau = -slide / slide.Length();
    const double wn = -du.Dot(n);
    const double den = n.Dot(kk * n) - (wn > 0 ? 1.0 : -1.0) * mu * n.Dot(kk * tau);
    if (den <= 0) return 0;
    const double jn = j.Dot(n);
    const Vector3d jt = j - jn * n;
    EXPECT_NEAR(mu * std::fabs(jn), jt.Length(), 1e-7 * (j.Length() + 1.0));
    // The impulse on vehicle 1 opposes vehicle 1's sliding against 2.
    EXPECT_LE(jt.Dot(du), 1e-9 * (j.Length() + 1.0));
    return 2;
}

} // namespace

TEST_F(ImpulseTest, RandomEccentricImpactsObeyTheImpactLaws)
{
    std::mt19937 gen(20261214);
    auto uni = [&gen](double a, double b) { return std::uniform_real_distribution<double>(a, b)(gen); };
    for (int planar = 0; planar < 2; ++planar) {
        int counts[3] = {};
        for (int i = 0; i < 400; ++i) {
            SCOPED_TRACE(testing::Message() << (planar ? "planar " : "spatial ") << i);
            const double lean = planar ? 0.0 : 0.35;
            const double cogZ = planar ? 0.0 : 0.6;
            for (int car = 0; car < 2; ++car) {
                CCar& c = PlaceCar(car, (car ? 1 : -1) * uni(1.0, 3.0), uni(-1.5, 1.5), uni(-M_PI, M_PI),
                                   uni(800, 4000), {uni(300, 900), uni(1000, 4000), uni(1000, 5000)});
                c.GetDynParams().SetPos(c.GetCOGPos().x, c.GetCOGPos().y, cogZ);
                c.GetDynParams().SetPhi(uni(-lean, lean), uni(-lean, lean), uni(-M_PI, M_PI));
                c.GetVel().Set(uni(-20, 20), uni(-20, 20), planar ? 0.0 : uni(-1, 1));
                c.GetAVel().Set(planar ? 0.0 : uni(-1, 1), planar ? 0.0 : uni(-1, 1), uni(-1, 1));
            }
            const double k = uni(0.0, 0.8), mu = uni(0.1, 0.9);
            const double phi = uni(-M_PI, M_PI), psi = planar ? 0.0 : uni(-0.3, 0.3);
            g_CoeffRest = k;
            g_CoeffFriction = mu;
            g_ContactPlaneDir = Tensa::Vector2d(std::cos(phi), std::sin(phi));
            g_ContactPlanePsi = psi;
            g_ImpactPoint.Set(uni(-0.5, 0.5), uni(-0.5, 0.5), planar ? 0.0 : uni(0.3, 0.8));
            const Vector3d p = g_ImpactPoint;
            const Vector3d n = planar ? Vector3d(-std::sin(phi), std::cos(phi), 0)
                                      : Vector3d(-std::sin(phi) * std::cos(psi), std::cos(phi) * std::cos(psi),
                                                 std::sin(psi));
            const Body b1 = BodyOf(0, g_Cars[0].GetAVel());
            const Body b2 = BodyOf(1, g_Cars[1].GetAVel());
            ASSERT_EQ(0, planar ? CalcImpulse2D(1) : CalcImpulse3D(1));
            ++counts[CheckImpact(b1, b2, planar, k, mu, n, p)];
        }
        // Both laws are exercised often.
        EXPECT_GT(counts[1], 40) << planar;
        EXPECT_GT(counts[2], 40) << planar;
    }
}
