/*
 * Tests the stopping model, which for one approach works out the deceleration, reaction time and
 * speed that would have avoided the impact, the stopping distance, and the speed at the danger
 * point for a permitted speed. The figures are checked against worked numbers, by feeding answers
 * back in, and at the limits: no threshold time, no distance, no deceleration, no speed.
 */
#include "program/model/kinematics/StopKinematics.h"
#include "platform/tensa/Units.h"

#include <gtest/gtest.h>

namespace {

using Tensa::kKmhToMs;

// v0 = 50 km/h, tr = 1 s, ts = 0.2 s, A = 7.5 m/s², s = 40 m, v0' = 70 km/h.
StopKinematicsInput Approach()
{
    // Field order is ts, v0, tr, s, a, v0p, with both speeds converted to m/s: 13.889 and 19.444.
    return {0.2, 50 * kKmhToMs, 1, 40, 7.5, 70 * kKmhToMs};
}

TEST(StopKinematics, WorkedApproachGivesTheFiveAnswers)
{
    // The sign of the deceleration must not matter; both runs expect the same answers.
    for (double a : {7.5, -7.5}) {
        SCOPED_TRACE(a);
        // Starts at −1, which none of the expected answers equals, so an output left unwritten
        // fails.
        double av = -1, trv = -1, vv = -1, sv = -1, v1p = -1;
        const StopKinematicsInput in = Approach();
        EXPECT_EQ(CalcStopKinematics(in.ts, in.v0, in.tr, in.s, a, in.v0p, av, trv, vv, sv, v1p), 1);
        EXPECT_NEAR(av, 3.898, 1e-3);
        EXPECT_NEAR(trv, 1.857, 1e-3);
        EXPECT_NEAR(vv, 17.608, 1e-3);
        EXPECT_NEAR(vv / kKmhToMs, 63.39, 1e-2);
        EXPECT_NEAR(sv, 28.100, 1e-3);
        EXPECT_NEAR(v1p, 9.918, 1e-3);
        EXPECT_NEAR(v1p / kKmhToMs, 35.70, 1e-2);
    }
}

// Each answer replaces its own input while the rest stays the same. The stopping distance must
// then come out at the available 40 m, which ties the formulas to each other without hand-worked
// figures.
TEST(StopKinematics, AnswersStopExactlyWithinTheDistance)
{
    const StopKinematicsInput in = Approach();
    const StopKinematicsResult r = ComputeStopKinematics(in, true);

    StopKinematicsInput fromSpeed = in;
    fromSpeed.v0 = r.vv;
    EXPECT_NEAR(ComputeStopKinematics(fromSpeed, true).sv, 40, 1e-9);
    StopKinematicsInput withDecel = in;
    withDecel.a = r.av;
    EXPECT_NEAR(ComputeStopKinematics(withDecel, true).sv, 40, 1e-9);
    StopKinematicsInput withReaction = in;
    withReaction.tr = r.trv;
    EXPECT_NEAR(ComputeStopKinematics(withReaction, true).sv, 40, 1e-9);
}

TEST(StopKinematics, WithoutThresholdTime)
{
    StopKinematicsInput in = Approach();
    in.ts = 0;
    const StopKinematicsResult r = ComputeStopKinematics(in, true);
    // Without ts the formulas reduce to v0²/(2·(s − v0·tr)) = 192.9 / 52.22 = 3.694 and, for sv,
    // 13.889 + 12.860 = 26.749.
    EXPECT_NEAR(r.av, 3.6939, 1e-4);
    EXPECT_NEAR(r.trv, 1.9541, 1e-4);
    EXPECT_NEAR(r.vv, 18.1174, 1e-4);
    EXPECT_NEAR(r.sv, 26.7490, 1e-4);
}

// The second argument switches the guard. With true a distance of 0 gives deceleration 0; with
// false the formula runs on, and without threshold time it yields v0²/(2·(0 − v0·tr)) =
// −v0/(2·tr), a negative value that callers without the guard must expect.
TEST(StopKinematics, ZeroDistanceGuardOnlyInTheFreeFunction)
{
    StopKinematicsInput in = Approach();
    in.s = 0;
    EXPECT_EQ(ComputeStopKinematics(in, true).av, 0);
    EXPECT_NEAR(ComputeStopKinematics(in, false).av, 3061.86, 1e-2);
    in.ts = 0;
    EXPECT_EQ(ComputeStopKinematics(in, true).av, 0);
    EXPECT_NEAR(ComputeStopKinematics(in, false).av, -in.v0 / (2 * in.tr), 1e-12);
    EXPECT_NEAR(ComputeStopKinematics(in, false).av, -6.944, 1e-3);
}

TEST(StopKinematics, SpeedAtTheDangerPoint)
{
    struct Case {
        const char* name;
        StopKinematicsInput in;
        double v1p;
    };
    const StopKinematicsInput base = Approach();
    // At 70 km/h the reaction alone covers 19.44 m, so a point at 15 m is passed unbraked. From 50
    // km/h the car stops after 28.1 m, short of 40. In the last case reaction ends at 16.67 m,
    // which leaves 3.33 m of the threshold phase before the point.
    const Case cases[] = {
        {"no deceleration keeps the permitted speed", {0.2, base.v0, 1, 40, 0.001, 70 * kKmhToMs}, 70 * kKmhToMs},
        {"point within the reaction distance", {0.2, base.v0, 1, 15, 7.5, 70 * kKmhToMs}, 70 * kKmhToMs},
        {"stops before the point", {0.2, base.v0, 1, 40, 7.5, 50 * kKmhToMs}, 0},
        {"point inside the threshold phase", {0.5, base.v0, 1, 20, 7.5, 60 * kKmhToMs}, 15.899},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(ComputeStopKinematics(c.in, true).v1p, c.v1p, 1e-3);
    }
}

TEST(StopKinematics, NoDecelerationOrNoSpeedGivesZeros)
{
    StopKinematicsInput in = Approach();
    in.a = 0;
    StopKinematicsResult r = ComputeStopKinematics(in, true);
    EXPECT_EQ(r.vv, 0);
    EXPECT_EQ(r.trv, 0);
    EXPECT_EQ(r.sv, 0);
    // Without braking the car arrives at the permitted speed.
    EXPECT_EQ(r.v1p, in.v0p);

    in = Approach();
    in.v0 = 0;
    r = ComputeStopKinematics(in, true);
    EXPECT_EQ(r.trv, 0);
    // With v0 = 0 only the threshold term −a·ts²/8 is left, so the distance is slightly negative,
    // −0.0375 m, and is not clamped to 0.
    EXPECT_NEAR(r.sv, -7.5 * 0.04 / 8, 1e-12);
}

} // namespace
