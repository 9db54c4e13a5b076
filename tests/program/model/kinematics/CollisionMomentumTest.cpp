/*
 * Checks the collision analysis that works back from the run-out of two vehicles to their speeds
 * before impact. Each test starts from one hand-calculated collision, changes a few inputs and
 * passes them to AnalyseCollision. Its result is then compared with figures worked out separately,
 * and in several tests goes on to CollisionReport for the text or StoreCollision for the vehicle's
 * record. The last test covers the step before the analysis, where ReadCollisionVehicle fills the
 * input from a project vehicle.
 */
#include "program/model/kinematics/CollisionMomentum.h"

#include "program/model/collision/CarTargetPos.h"
#include "program/model/kinematics/CarKinParams.h"
#include "program/model/vehicle/Car.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

// Both centres of gravity and the impact point at the origin, so no rotation.
// m1 = 1500 kg along +x runs out towards (1, 1), 10 m at 7 m/s²; m2 = 1000 kg
// along +y towards (1, 2), 8 m at 6 m/s². v1' = √140, v2' = √96; the balance
// 1500·v1 = 1500·√140/√2 + 1000·√96/√5 and 1000·v2 = 1500·√140/√2 +
// 2000·√96/√5 gives v1 ≈ 11.288, v2 ≈ 21.314; the loss ½·1500·(v1² − 140) +
// ½·1000·(v2² − 96) ≈ 169692 J.
CollisionInput WorkedExample()
{
    // Vehicle 1 gets its direction after impact from an intermediate target and vehicle 2 from a
    // rest target, so both sources are used. The deceleration of vehicle 2 is entered as −6, since
    // the sign must not matter to the result.
    CollisionInput in;
    CollisionVehicle& a = in.car[0];
    a.mass = 1500, a.inertia = 2500, a.startVel = {10, 0};
    a.hasIntermediate = true, a.intermediate = {1, 1};
    a.s = 10, a.a = 7;
    CollisionVehicle& b = in.car[1];
    b.mass = 1000, b.inertia = 1500, b.startVel = {0, 5};
    b.hasRest = true, b.rest = {1, 2};
    b.s = 8, b.a = -6;
    return in;
}

TEST(CollisionMomentum, WorkedExample)
{
    const CollisionAnalysis r = AnalyseCollision(WorkedExample());
    ASSERT_TRUE(r.solved);
    const double tol = 2e-3;
    EXPECT_NEAR(r.car[0].vp, 11.832, tol);
    EXPECT_NEAR(r.car[1].vp, 9.798, tol);
    EXPECT_NEAR(r.car[0].v, 11.288, tol);
    EXPECT_NEAR(r.car[1].v, 21.314, tol);
    EXPECT_NEAR(r.energyLoss, 169692, 5);
    // With no EES given the loss is shared equally, 84846 J to each vehicle. The lighter one
    // therefore gets the higher speed: √(2·84846/1500) = 10.636 and √(2·84846/1000) = 13.027.
    EXPECT_NEAR(r.car[0].ees, 10.636, tol);
    EXPECT_NEAR(r.car[1].ees, 13.027, tol);
    // Both vehicles receive the same impulse, so each speed change is that impulse over the mass:
    // 13293/1500 = 8.862 and 13293/1000 = 13.293.
    EXPECT_NEAR(r.car[0].dv, 8.862, tol);
    EXPECT_NEAR(r.car[1].dv, 13.293, tol);
    EXPECT_NEAR(r.k, -0.166, tol);
    EXPECT_NEAR(r.impulse, 13293, 2);
    // The impulse on vehicle 1 is 1500·(8.367 − 11.288, 8.367) ≈ (−4382, 12550), which points into
    // the second quadrant. An arctangent of the plain quotient would lose the 180 degrees.
    EXPECT_NEAR(r.impulseAngle * 180 / M_PI, 109.25, 0.01);
    EXPECT_NEAR(r.car[0].nup, M_PI / 4, 1e-6);
    EXPECT_NEAR(r.car[1].nu, M_PI / 2, 1e-6);
    EXPECT_EQ(r.car[0].omegaP, 0);
    EXPECT_EQ(r.car[1].a, 6); // its magnitude

    const std::wstring text = CollisionReport(r);
    // Counting starts at one because the last line has no line break after it, so ten lines hold
    // nine breaks.
    size_t lines = 1;
    for (size_t p = 0; (p = text.find(L"\r\n", p)) != std::wstring::npos; p += 2) ++lines;
    EXPECT_EQ(lines, 10u);
    EXPECT_EQ(text.substr(0, text.find(L"\r\n")), L"s1, s2: \t10.00 \t8.00 \t\t\tm");
    EXPECT_NE(text.find(L"\r\nv1, v1', dv1, EES1: \t40.6 \t42.6 \t31.9 \t38.3 \tkm/h\r\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"\r\nS, phi SImp1': \t13292.9 \t109.2\t\tkg*m/s, Grad\r\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"\r\nOmega1', Omega2': \t0.00 \t0.00 \t\t\trad/s\r\n"), std::wstring::npos);
    EXPECT_EQ(text.substr(text.rfind(L"\r\n") + 2), L"k: \t-0.17");

    CarKinParams k1, k2;
    // The last argument selects the vehicle, so one analysis fills two records. Values that belong
    // to the collision as a whole, such as the one at index 8, must be the same in both.
    StoreCollision(k1, WorkedExample(), r, 0);
    StoreCollision(k2, WorkedExample(), r, 1);
    EXPECT_EQ(k1.collValues[0], 10);
    EXPECT_EQ(k2.collValues[1], 6);
    EXPECT_NEAR(k1.collValues[2], 11.288, tol);
    EXPECT_NEAR(k2.collValues[3], 9.798, tol);
    EXPECT_NEAR(k2.collValues[4], 13.293, tol);
    EXPECT_NEAR(k1.collValues[6], M_PI / 4, 1e-6);
    EXPECT_NEAR(k2.collValues[7], 13.027, tol);
    EXPECT_EQ(k1.collValues[8], k2.collValues[8]);
    EXPECT_EQ(k1.collFlags[1], 0);
}

// A lever arm (0, 1) from the centre of gravity to the impact point turns
// vehicle 1 at (r × S1)/J1 = 4382/2500 rad/s, and the rotation takes its
// share of the energy.
TEST(CollisionMomentum, LeverArmTurnsTheVehicle)
{
    CollisionInput in = WorkedExample();
    // The impact point stays at the origin, so r = (0, 1) and r × S1 reduces to −S1x. That gives
    // about 1.753 rad/s, and ½·2500·1.753² ≈ 3841 J goes into rotation instead of into the loss.
    in.car[0].cog = {0, -1};
    const CollisionAnalysis r = AnalyseCollision(in);
    ASSERT_TRUE(r.solved);
    const double w = 1500 * 11.28827 - 1500 * std::sqrt(70.0); // −S1x
    EXPECT_NEAR(r.car[0].omegaP, w / 2500, 2e-3);
    EXPECT_NEAR(r.energyLoss, 169692 - 0.5 * 2500 * (w / 2500) * (w / 2500), 10);

    // a moment of inertia not above 0.001 divides by 0.001 but adds no energy
    in.car[0].inertia = 0;
    const CollisionAnalysis z = AnalyseCollision(in);
    // Dividing by 0.001 magnifies a rounding error in the impulse a thousandfold, hence the wide
    // tolerance on a value of about 4.4 million.
    EXPECT_NEAR(z.car[0].omegaP, w / 0.001, 5e3);
    EXPECT_NEAR(z.energyLoss, 169692, 5);
}

TEST(CollisionMomentum, FallsBackToTheRunOutSpeeds)
{
    struct Case {
        const char* name;
        void (*change)(CollisionInput&);
        double vp2;
    };
    const Case cases[] = {
        // a rear-end impact: both directions before and after parallel
        {"parallel",
         [](CollisionInput& in) {
             // Vehicle 1 already moves along +x and leaves towards (1, 1), so these two values
             // make both pairs of directions parallel. The momentum balance then cannot separate
             // v1 from v2.
             in.car[1].startVel = {5, 0};
             in.car[1].rest = {2, 2};
         },
         std::sqrt(96.0)},
        {"no targets", [](CollisionInput& in) { in.car[1].hasRest = false; }, std::sqrt(96.0)},
        {"no targets, taken from the plan view",
         [](CollisionInput& in) {
             // Without a rest position the plan view yields no run-out distance, and the entered 8
             // m must not be used in its place. The speed after impact is then 0 and not √96.
             in.car[1].hasRest = false;
             in.takeFromPlanView = true;
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollisionInput in = WorkedExample();
        c.change(in);
        const CollisionAnalysis r = AnalyseCollision(in);
        ASSERT_TRUE(r.solved);
        EXPECT_NEAR(r.car[1].vp, c.vp2, 1e-9);
        // Exact equality holds because the fallback takes the speed after impact over unchanged as
        // the speed before it.
        for (int i = 0; i < 2; ++i) EXPECT_EQ(r.car[i].v, r.car[i].vp) << i;
    }
}

TEST(CollisionMomentum, RunOutFromThePlanView)
{
    // a = 5 m/s² over 10 m give 10 m/s
    CollisionInput in = WorkedExample();
    in.car[0].a = 5;
    EXPECT_NEAR(AnalyseCollision(in).car[0].vp, 10, 1e-12);
    // taken from the plan view: start (0, 0) to rest (6, 8)
    in.car[0].hasRest = true, in.car[0].rest = {6, 8};
    // The entered distance must lose to the one measured in the plan view. That one is the
    // straight line from start to rest, √(6² + 8²) = 10, without a detour through the intermediate
    // target at (1, 1).
    in.car[0].s = 99;
    in.takeFromPlanView = true;
    const CollisionAnalysis r = AnalyseCollision(in);
    EXPECT_EQ(r.car[0].s, 10);
    EXPECT_NEAR(r.car[0].vp, 10, 1e-12);
    CarKinParams k;
    StoreCollision(k, in, r, 0);
    // The record keeps the distance the analysis used, 10, and not the 99 still standing in the
    // input.
    EXPECT_EQ(k.collValues[0], 10);
    EXPECT_EQ(k.collFlags[1], 1);
}

TEST(CollisionMomentum, GivenEnergyEquivalentSpeed)
{
    const double loss = 169692;
    // EES1 = 10 m/s takes 75000 J; the rest is vehicle 2's
    CollisionInput in = WorkedExample();
    // The sign of a given EES is dropped as well. Vehicle 2 is left with 169692 − 75000 = 94692 J,
    // which makes about 13.76 m/s.
    in.car[0].eesGiven = true, in.car[0].ees = -10;
    CollisionAnalysis r = AnalyseCollision(in);
    EXPECT_EQ(r.car[0].ees, 10);
    EXPECT_NEAR(r.car[1].ees, std::sqrt(2 * (loss - 75000) / 1000), 2e-3);
    // more than the whole loss: vehicle 1 takes all of it
    in.car[0].ees = 20;
    // At 20 m/s vehicle 1 would need 300000 J. It is cut back to the whole loss, about 15.04 m/s,
    // so that the energy of vehicle 2 cannot become negative.
    r = AnalyseCollision(in);
    EXPECT_EQ(r.car[1].ees, 0);
    EXPECT_NEAR(r.car[0].ees, std::sqrt(2 * loss / 1500), 2e-3);
    // the same from the other side
    in = WorkedExample();
    in.car[1].eesGiven = true, in.car[1].ees = 30;
    r = AnalyseCollision(in);
    EXPECT_EQ(r.car[0].ees, 0);
    EXPECT_NEAR(r.car[1].ees, std::sqrt(2 * loss / 1000), 2e-3);
    CarKinParams k;
    StoreCollision(k, in, r, 1);
    EXPECT_EQ(k.collFlags[0], 1);
}

TEST(CollisionMomentum, DamagedValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {nan, inf, -inf, 1e308, -1e308, -1500.0, 0.0}) {
        // The field number packs two choices: its parity picks the vehicle and its half picks the
        // value, so 7 is the deceleration of vehicle 2. An EES that is not finite must stop the
        // solution even though it is not marked as given.
        for (int field = 0; field < 10; ++field) {
            CollisionInput in = WorkedExample();
            CollisionVehicle& c = in.car[field % 2];
            double* values[] = {&c.mass, &c.inertia, &c.s, &c.a, &c.ees};
            if (field < 10) *values[field / 2] = bad;
            const CollisionAnalysis r = AnalyseCollision(in);
            if (!std::isfinite(bad)) {
                EXPECT_FALSE(r.solved);
            }
            CarKinParams k;
            StoreCollision(k, in, r, field % 2);
            // Finite but extreme input may or may not be solved. Either way the record must stay
            // finite, including for 1e308, whose products overflow.
            for (double x : k.collValues) ASSERT_TRUE(std::isfinite(x)) << bad << " " << field;
        }
        CollisionInput in = WorkedExample();
        in.car[1].rest.x = bad;
        in.impactPoint.y = bad;
        const CollisionAnalysis r = AnalyseCollision(in);
        if (!std::isfinite(bad)) {
            EXPECT_FALSE(r.solved);
        }
    }
}

TEST(CollisionMomentum, ReadsTheProjectVehicle)
{
    auto car = std::make_unique<CCar>();
    car->m_dMass = 1234;
    // The moment of inertia comes from the third entry, the one about the vertical axis, because
    // the analysis works in the plane. Positions and velocities lose their z for the same reason.
    car->m_dInertia[2] = 2100;
    car->m_AxleData.startPos = {3, 4, 0};
    car->m_AxleData.startVel = {0, -7, 0};
    car->SetTargetPos({9, 12, 0}, {}, kTargetRest, 0);
    CollisionVehicle v;
    ReadCollisionVehicle(*car, v);
    EXPECT_EQ(v.mass, 1234);
    EXPECT_EQ(v.inertia, 2100);
    EXPECT_EQ(v.start, Tensa::Vector2d(3, 4));
    EXPECT_EQ(v.startVel, Tensa::Vector2d(0, -7));
    EXPECT_FALSE(v.hasIntermediate);
    ASSERT_TRUE(v.hasRest);
    EXPECT_EQ(v.rest, Tensa::Vector2d(9, 12));
    car->SetTargetPos({5, 4, 0}, {}, kTargetIntermediate, 0);
    // Reading again into the same structure must pick up a target that was set after the first
    // read.
    ReadCollisionVehicle(*car, v);
    ASSERT_TRUE(v.hasIntermediate);
    EXPECT_EQ(v.intermediate, Tensa::Vector2d(5, 4));
}

} // namespace
