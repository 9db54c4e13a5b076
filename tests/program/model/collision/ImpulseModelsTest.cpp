#include "program/model/collision/ImpulseModels.h"
#include "platform/tensa/Matrix3.h"
#include "tests/program/model/collision/ImpactTestSupport.h"

#include <cmath>
#include <random>

using Tensa::Matrix3d;
using Tensa::Vector3d;

namespace {

Vector3d Stored(const double v[3])
{
    return {v[0], v[1], v[2]};
}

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
        {"both at rest",
         [] {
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

// The body's own angular momentum, body axes.
Vector3d Spin(const Body& b)
{
    return {b.inertia.x * b.w.x, b.inertia.y * b.w.y, b.inertia.z * b.w.z};
}

Vector3d AngularMomentum(const Body& b)
{
    return b.m * b.c.Cross(b.v) + b.r * Spin(b);
}

double KineticEnergy(const Body& b)
{
    return 0.5 * (b.m * b.v.SquaredLength() + b.w.Dot(Spin(b)));
}

// Checks one calculated impact against the rigid-body laws worked out here;
// returns 1 for sticking, 2 for sliding, 3 for sliding that friction alone
// would have reversed, 0 for a case left out.
int CheckImpact(const Body& b1, const Body& b2, bool planar, double k, double mu, const Vector3d& n, const Vector3d& p)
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

    Body a1 = b1, a2 = b2;
    a1.v = Stored(g_PostImpactVel1);
    a2.v = Stored(g_PostImpactVel2);
    a1.w = Stored(g_PostImpactAVel1);
    a2.w = Stored(g_PostImpactAVel2);

    // Momentum and angular momentum about the origin are kept; kinetic
    // energy is lost or kept, never gained.
    const Vector3d before = b1.m * b1.v + b2.m * b2.v;
    const Vector3d after = a1.m * a1.v + a2.m * a2.v;
    const double scale = b1.m * b1.v.Length() + b2.m * b2.v.Length() + 1.0;
    EXPECT_NEAR(0, (before - after).Length(), 1e-9 * scale);
    const Vector3d spinBefore = AngularMomentum(b1) + AngularMomentum(b2);
    const Vector3d spinAfter = AngularMomentum(a1) + AngularMomentum(a2);
    const double spinScale = b1.m * b1.c.Cross(b1.v).Length() + b2.m * b2.c.Cross(b2.v).Length() +
                             (b1.r * Spin(b1)).Length() + (b2.r * Spin(b2)).Length() + 1.0;
    EXPECT_NEAR(0, (spinBefore - spinAfter).Length(), 1e-9 * spinScale);
    const double energy = KineticEnergy(b1) + KineticEnergy(b2);
    EXPECT_LE(KineticEnergy(a1) + KineticEnergy(a2), energy * (1 + 1e-9));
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
    // Sliding: friction on vehicle 1 opposes its sliding against vehicle 2,
    // mu times the normal impulse unless that would reverse the sliding:
    // then less, so that the sliding just ends.
    Vector3d slide = du - du.Dot(n) * n;
    if (planar) slide.z = 0;
    if (slide.Length() == 0.0) return 0;
    const Vector3d along = slide / slide.Length();
    const double jn = j.Dot(n);
    const Vector3d jt = j - jn * n;
    const double tolJ = 1e-7 * (j.Length() + 1.0);
    EXPECT_LE(jt.Length(), mu * std::fabs(jn) + tolJ);
    EXPECT_NEAR(0, (jt + jt.Length() * along).Length(), tolJ);
    const double left = dAfter.Dot(along);
    if (jt.Length() > mu * std::fabs(jn) - tolJ) {
        if (jt.Length() > tolJ) {
            EXPECT_GE(left, -tol);
        }
        return 2;
    }
    // Inside the cone only where mu would have reversed the sliding: it ends
    // at exactly 0, or the normal impulse alone already stops it.
    if (jt.Length() > tolJ) {
        EXPECT_NEAR(0, left, tol);
    } else {
        EXPECT_LE(left, tol);
    }
    return 3;
}

} // namespace

TEST_F(ImpulseTest, RandomEccentricImpactsObeyTheImpactLaws)
{
    std::mt19937 gen(20261214);
    auto uni = [&gen](double a, double b) { return std::uniform_real_distribution<double>(a, b)(gen); };
    for (int planar = 0; planar < 2; ++planar) {
        int counts[4] = {};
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
            const Vector3d n =
                planar ? Vector3d(-std::sin(phi), std::cos(phi), 0)
                       : Vector3d(-std::sin(phi) * std::cos(psi), std::cos(phi) * std::cos(psi), std::sin(psi));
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

TEST_F(ImpulseTest, RandomImpactsOfAnyMakeUpNeverGainEnergy)
{
    // Planar, level spatial and tilted spatial impacts over wide masses,
    // inertias and speeds, up to fully elastic and past mu = 1.
    std::mt19937 gen(119);
    auto uni = [&gen](double a, double b) { return std::uniform_real_distribution<double>(a, b)(gen); };
    const char* const kinds[3] = {"planar", "level", "tilted"};
    int counts[3][4] = {};
    for (int i = 0; i < 10000; ++i) {
        const int kind = i % 3;
        const bool planar = kind == 0, tilted = kind == 2;
        SCOPED_TRACE(testing::Message() << kinds[kind] << " " << i);
        const double lean = tilted ? 0.5 : 0.0;
        for (int car = 0; car < 2; ++car) {
            CCar& c = PlaceCar(car, (car ? 1 : -1) * uni(0.5, 4.0), uni(-2, 2), uni(-M_PI, M_PI), uni(300, 20000),
                               {uni(100, 30000), uni(100, 30000), uni(100, 30000)});
            c.GetDynParams().SetPos(c.GetCOGPos().x, c.GetCOGPos().y, planar ? 0.0 : uni(0.3, 1.2));
            c.GetDynParams().SetPhi(uni(-lean, lean), uni(-lean, lean), uni(-M_PI, M_PI));
            c.GetVel().Set(uni(-30, 30), uni(-30, 30), planar ? 0.0 : uni(-3, 3));
            c.GetAVel().Set(planar ? 0.0 : uni(-2, 2), planar ? 0.0 : uni(-2, 2), uni(-2, 2));
        }
        const double k = uni(0.0, 1.0), mu = uni(0.0, 1.2);
        const double phi = uni(-M_PI, M_PI), psi = tilted ? uni(-0.6, 0.6) : 0.0;
        g_CoeffRest = k;
        g_CoeffFriction = mu;
        g_ContactPlaneDir = Tensa::Vector2d(std::cos(phi), std::sin(phi));
        g_ContactPlanePsi = psi;
        g_ImpactPoint.Set(uni(-1, 1), uni(-1, 1), planar ? 0.0 : uni(0.0, 1.5));
        const Vector3d p = g_ImpactPoint;
        const Vector3d n(-std::sin(phi) * std::cos(psi), std::cos(phi) * std::cos(psi), std::sin(psi));
        const Body b1 = BodyOf(0, g_Cars[0].GetAVel());
        const Body b2 = BodyOf(1, g_Cars[1].GetAVel());
        ASSERT_EQ(0, planar ? CalcImpulse2D(1) : CalcImpulse3D(1));
        ++counts[kind][CheckImpact(b1, b2, planar, k, mu, n, p)];
    }
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kinds[kind]);
        EXPECT_GT(counts[kind][1], 300);
        EXPECT_GT(counts[kind][2], 300);
        // Friction that would have reversed the sliding is met often.
        EXPECT_GT(counts[kind][3], 100);
    }
}

TEST_F(ImpulseTest, FrictionEndsTheSlidingItWouldReverse)
{
    // A central impact across the contact plane: centres (-2, 0) and (2, 0),
    // n = (-1, 0), t = (0, 1); m = 1000 kg, I = 4000 kg m^2 about every axis.
    // Normal approach 20 m/s, k = 0.5, mu = 0.5: the normal inverse mass is
    // 2/m = 0.002, the tangential one 2/m + 2 * 2^2/I = 0.004, and the two do
    // not couple. The normal impulse on vehicle 1 is -(1 + k) 20 / 0.002 =
    // -15000 N s along x; friction 0.5 * 10000 * 1.5 = 7500 N s changes the
    // sliding by 7500 * 0.004 = 30 m/s. From 35 m/s the sliding goes on at
    // 5 m/s; from 24 m/s it would run back at 6 m/s, so friction is held at
    // 24 / (1.5 * 0.004) = 6000 N s and the sliding ends.
    struct Case {
        double sliding, friction, slidingAfter;
    };
    const Case cases[] = {{35, 7500, 5}, {24, 6000, 0}};
    for (int planar = 0; planar < 2; ++planar) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (planar ? "planar " : "spatial ") << c.sliding);
            PlaceCar(0, -2, 0, 0, 1000, {4000, 4000, 4000}).GetVel().Set(10, c.sliding / 2, 0);
            PlaceCar(1, 2, 0, 0, 1000, {4000, 4000, 4000}).GetVel().Set(-10, -c.sliding / 2, 0);
            g_Cars[0].GetAVel().Set(0, 0, 0);
            g_Cars[1].GetAVel().Set(0, 0, 0);
            g_ImpactPoint.Set(0, 0, 0);
            g_ContactPlaneDir = Tensa::Vector2d(0, 1);
            g_ContactPlanePsi = 0;
            g_CoeffRest = 0.5;
            g_CoeffFriction = 0.5;
            ASSERT_EQ(0, planar ? CalcImpulse2D(1) : CalcImpulse3D(1));
            EXPECT_NEAR(-15000, g_ImpactImpulse[0], 1e-6);
            EXPECT_NEAR(-c.friction, g_ImpactImpulse[1], 1e-6);
            EXPECT_NEAR(0, g_ImpactImpulse[2], 1e-9);
            EXPECT_NEAR(-5, g_PostImpactVel1[0], 1e-9);
            EXPECT_NEAR(5, g_PostImpactVel2[0], 1e-9);
            EXPECT_NEAR(c.sliding / 2 - c.friction / 1000, g_PostImpactVel1[1], 1e-9);
            EXPECT_NEAR(-c.sliding / 2 + c.friction / 1000, g_PostImpactVel2[1], 1e-9);
            // Both turn clockwise by the friction's arm 2 m: -2 F / I.
            EXPECT_NEAR(-2 * c.friction / 4000, g_PostImpactAVel1[2], 1e-12);
            EXPECT_NEAR(-2 * c.friction / 4000, g_PostImpactAVel2[2], 1e-12);
            // The points' sliding: v1y + 2 w1 - (v2y - 2 w2).
            const double after =
                g_PostImpactVel1[1] + 2 * g_PostImpactAVel1[2] - (g_PostImpactVel2[1] - 2 * g_PostImpactAVel2[2]);
            EXPECT_NEAR(c.slidingAfter, after, 1e-9);
        }
    }
}

// The entry points take every input as an argument: the shared impact state
// may hold anything, and is left as it was.
TEST_F(ImpulseTest, TheEntryPointsTakeTheirInputsAndLeaveTheSharedStateAlone)
{
    // The sliding central impact of the test above, sliding 24 m/s: normal
    // impulse -15000 N s, friction held at 6000 N s so that the sliding ends.
    PlaceCar(0, -2, 0, 0, 1000, {4000, 4000, 4000}).GetVel().Set(10, 12, 0);
    PlaceCar(1, 2, 0, 0, 1000, {4000, 4000, 4000}).GetVel().Set(-10, -12, 0);
    g_Cars[0].GetAVel().Set(0, 0, 0);
    g_Cars[1].GetAVel().Set(0, 0, 0);
    ImpulseInputs in;
    in.car1 = &g_Cars[0];
    in.car2 = &g_Cars[1];
    in.point = Vector3d(0, 0, 0);
    in.planeDir = Tensa::Vector2d(0, 1);
    in.restitution = 0.5;
    in.friction = 0.5;

    g_RurovCar1 = g_RurovCar2 = -1;
    g_bRurovToolActive = 0;
    g_CoeffRest = 7;
    g_CoeffFriction = 9;
    g_ImpactPoint.Set(50, 50, 50);
    g_ContactPlaneDir = Tensa::Vector2d(1, 0);
    g_ImpactImpulse[0] = g_PostImpactVel1[0] = g_DeltaV1 = g_EES1 = 3;
    g_NewImpactCalculated = 0;
    for (int planar = 0; planar < 2; ++planar) {
        SCOPED_TRACE(planar ? "planar" : "spatial");
        const ImpulseResult r = planar ? SolveImpulse2D(in) : SolveImpulse3D(in);
        ASSERT_TRUE(r.calculated);
        EXPECT_NEAR(-15000, r.impulse.x, 1e-6);
        EXPECT_NEAR(-6000, r.impulse.y, 1e-6);
        EXPECT_NEAR(-5, r.postVel1.x, 1e-9);
        EXPECT_NEAR(12 - 6, r.postVel1.y, 1e-9);
        EXPECT_NEAR(-12 + 6, r.postVel2.y, 1e-9);
        EXPECT_NEAR(-2 * 6000.0 / 4000, r.postAVel1.z, 1e-12);
        EXPECT_EQ(Vector3d(10, 12, 0), r.preVel1);
    }
    EXPECT_EQ(g_ImpactImpulse[0], 3.0);
    EXPECT_EQ(g_PostImpactVel1[0], 3.0);
    EXPECT_EQ(g_DeltaV1, 3.0);
    EXPECT_EQ(g_EES1, 3.0);
    EXPECT_EQ(g_NewImpactCalculated, 0);
    EXPECT_EQ(g_ImpactPoint, Vector3d(50, 50, 50));
    EXPECT_EQ(g_CoeffFriction, 9.0);
    // The vehicles are read, not changed.
    EXPECT_EQ(g_Cars[0].GetVel(), Vector3d(10, 12, 0));

    struct Case {
        const char* name;
        void (*spoil)(ImpulseInputs&);
    } const declined[] = {
        {"no second vehicle", [](ImpulseInputs& i) { i.car2 = nullptr; }},
        {"the same vehicle twice", [](ImpulseInputs& i) { i.car2 = i.car1; }},
    };
    for (const Case& c : declined) {
        SCOPED_TRACE(c.name);
        ImpulseInputs spoilt = in;
        c.spoil(spoilt);
        EXPECT_FALSE(SolveImpulse3D(spoilt).calculated);
        EXPECT_FALSE(SolveImpulse2D(spoilt).calculated);
    }
}

// The current impact runs through the entry points: the same numbers, to the
// last bit, as the entry point given the current impact's values.
TEST_F(ImpulseTest, TheCurrentImpactIsTheEntryPointOnTheSharedValues)
{
    std::mt19937 gen(4711);
    auto uni = [&gen](double a, double b) { return std::uniform_real_distribution<double>(a, b)(gen); };
    for (int i = 0; i < 200; ++i) {
        const bool planar = i % 2 == 0;
        SCOPED_TRACE(testing::Message() << (planar ? "planar " : "spatial ") << i);
        for (int car = 0; car < 2; ++car) {
            CCar& c = PlaceCar(car, (car ? 1 : -1) * uni(1.0, 3.0), uni(-1.5, 1.5), uni(-M_PI, M_PI), uni(800, 4000),
                               {uni(300, 900), uni(1000, 4000), uni(1000, 5000)});
            c.GetDynParams().SetPos(c.GetCOGPos().x, c.GetCOGPos().y, planar ? 0.0 : 0.6);
            c.GetVel().Set(uni(-20, 20), uni(-20, 20), planar ? 0.0 : uni(-1, 1));
            c.GetAVel().Set(planar ? 0.0 : uni(-1, 1), planar ? 0.0 : uni(-1, 1), uni(-1, 1));
        }
        g_RurovCar1 = 0;
        g_RurovCar2 = 1;
        g_CoeffRest = uni(0.0, 0.8);
        g_CoeffFriction = uni(0.1, 0.9);
        const double phi = uni(-M_PI, M_PI);
        g_ContactPlaneDir = Tensa::Vector2d(std::cos(phi), std::sin(phi));
        g_ContactPlanePsi = planar ? 0.0 : uni(-0.3, 0.3);
        g_ImpactPoint.Set(uni(-0.5, 0.5), uni(-0.5, 0.5), planar ? 0.0 : uni(0.3, 0.8));
        ImpulseInputs in;
        in.car1 = &g_Cars[0];
        in.car2 = &g_Cars[1];
        in.point = g_ImpactPoint;
        in.planeDir = g_ContactPlaneDir;
        in.planePsi = g_ContactPlanePsi;
        in.restitution = g_CoeffRest;
        in.friction = g_CoeffFriction;
        const ImpulseResult r = planar ? SolveImpulse2D(in) : SolveImpulse3D(in);
        ASSERT_TRUE(r.calculated);
        ASSERT_EQ(0, planar ? CalcImpulse2D(1) : CalcImpulse3D(1));
        EXPECT_EQ(r.impulse, Stored(g_ImpactImpulse));
        EXPECT_EQ(r.postVel1, Stored(g_PostImpactVel1));
        EXPECT_EQ(r.postVel2, Stored(g_PostImpactVel2));
        EXPECT_EQ(r.postAVel1, Stored(g_PostImpactAVel1));
        EXPECT_EQ(r.postAVel2, Stored(g_PostImpactAVel2));
    }
}
