/*
 * Checks the throw distance figures, their way through the vehicle's record and the speed curves.
 * CalcThrowDistance works in place on a page: it reads the input entries of values and writes the
 * speeds into the same array, so inputs are set before the call and results read after it.
 * StoreThrowPage and LoadThrowPage carry a calculated page into CarKinParams and back.
 * ThrowDistanceCurve needs no page and builds its segments from its four arguments alone.
 */
#include "program/model/kinematics/ThrowDistance.h"

#include "program/model/kinematics/CarKinParams.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Braking over 12 m gives √(2 · 6 · 12) = 12 m/s at the lower deceleration and √(2 · 8 · 12) =
// √192 m/s at the upper one.
ThrowPage Page()
{
    ThrowPage p;
    double* v = p.values;
    v[ThrowCarMass] = 1200, v[ThrowPedMass] = 80, v[ThrowImpactPercent] = 70;
    v[ThrowDistanceX] = 18, v[ThrowBrakingDistance] = 12, v[ThrowAMin] = 6, v[ThrowAMax] = 8;
    return p;
}

TEST(ThrowDistance, CollisionSpeedFromTheBrakingDistance)
{
    ThrowPage p = Page();
    CalcThrowDistance(p);
    const double* v = p.values;
    // 70 % of 80 / 1200 adds 0.0467, so k = 1.0467: 12 m/s becomes about 12.56 m/s, and the change
    // is the 0.56 m/s between them.
    const double k = 0.7 * 80 / 1200 + 1;
    EXPECT_DOUBLE_EQ(v[ThrowVPrimeMin], 12);
    EXPECT_NEAR(v[ThrowVPrimeMax], std::sqrt(192), 1e-12);
    EXPECT_NEAR(v[ThrowVkMin], 12 * k, 1e-12);
    EXPECT_NEAR(v[ThrowDvMin], 12 * (k - 1), 1e-12);
    EXPECT_NEAR(v[ThrowVkMax], std::sqrt(192) * k, 1e-12);
    EXPECT_NEAR(v[ThrowDvMax], std::sqrt(192) * (k - 1), 1e-12);

    // the factor is in percent, and a vehicle of 0.1 kg or less counts as 0.1 kg
    struct Case {
        double af, mass, k;
    } cases[] = {{0.7, 1200, 1 + 0.007 * 80 / 1200},
                 {70, 0.05, 1 + 0.7 * 80 / 0.1},
                 {70, 0, 1 + 0.7 * 80 / 0.1},
                 {70, -5, 1 + 0.7 * 80 / 0.1}};
    // With the mass held at 0.1 kg, k is 1 + 56 / 0.1 = 561, so a zero mass does not divide by
    // zero and a negative one does not turn the sign.
    for (const Case& c : cases) {
        ThrowPage q = Page();
        q.values[ThrowImpactPercent] = c.af, q.values[ThrowCarMass] = c.mass;
        CalcThrowDistance(q);
        EXPECT_NEAR(q.values[ThrowVkMin], 12 * c.k, 1e-9) << c.af << " " << c.mass;
    }
}

TEST(ThrowDistance, NoBrakingDistanceGivesNoSpeeds)
{
    ThrowPage p = Page();
    p.values[ThrowBrakingDistance] = 0;
    CalcThrowDistance(p);
    // The indices are walked as one run, so this depends on the order of the enumerators.
    for (int i = ThrowVPrimeMin; i <= ThrowVkMax; ++i) EXPECT_EQ(p.values[i], 0) << i;
}

TEST(ThrowDistance, DamagedValuesStayFinite)
{
    // 1e308 is finite but overflows once doubled, so testing the inputs alone for finiteness would
    // not catch it.
    for (double bad : {double(NAN), double(INFINITY), -double(INFINITY), 1e308}) {
        ThrowPage p = Page();
        p.values[ThrowAMax] = bad;
        p.values[ThrowPedMass] = bad;
        p.tolerance[1] = bad;
        CalcThrowDistance(p);
        for (double x : p.values) EXPECT_TRUE(std::isfinite(x)) << bad;
        for (const ThrowSegment& s : ThrowDistanceCurve(0, 6, bad, bad))
            EXPECT_TRUE(std::isfinite(s.x0) && std::isfinite(s.y1)) << bad;
    }
}

TEST(ThrowDistance, StoredInTheRecordWithTheSituation)
{
    ThrowPage p = Page();
    p.braked = 1;
    p.tolerance[0] = -1, p.tolerance[1] = 2;
    CalcThrowDistance(p);
    CarKinParams kin;
    StoreThrowPage(p, kin);
    EXPECT_EQ(kin.throwBrakedMode, 1);
    EXPECT_EQ(kin.throwValues[ThrowVkMin], p.values[ThrowVkMin]);
    EXPECT_EQ(kin.throwSpeedTolerances[1], 2);
    const ThrowPage back = LoadThrowPage(kin);
    EXPECT_EQ(back.braked, 1);
    EXPECT_EQ(back.values[ThrowAMax], 8);
    EXPECT_EQ(back.tolerance[0], -1);
    // a record never set shows zeros
    const ThrowPage fresh = LoadThrowPage(CarKinParams{});
    EXPECT_EQ(fresh.braked, 0);
    for (double x : fresh.values) EXPECT_EQ(x, 0);
}

TEST(ThrowDistance, CurvesFromTwentyToNinetyNine)
{
    const auto curve = ThrowDistanceCurve(1, 6, 8, 0);
    // One segment for each km/h from 20 to 99, with the speeds held in m/s.
    ASSERT_EQ(curve.size(), 79u);
    EXPECT_FLOAT_EQ(curve.front().y0, 20 / 3.6f);
    EXPECT_FLOAT_EQ(curve.back().y1, 99 / 3.6f);
    // situation 1 reaches 19.4 m at 50 km/h whatever the decelerations
    const auto other = ThrowDistanceCurve(1, 0, 0, 0);
    for (size_t i = 0; i < curve.size(); ++i) {
        EXPECT_EQ(curve[i].x0, other[i].x0);
        if (curve[i].y1 == 50 / 3.6f) {
            EXPECT_NEAR(curve[i].x1, 19.4, 0.05);
        }
    }
    for (size_t i = 1; i < curve.size(); ++i) {
        EXPECT_EQ(curve[i].x0, curve[i - 1].x1);
        EXPECT_GT(curve[i].x1, curve[i].x0);
    }

    // situation 0 with no decelerations divides by 0.01: far off to the right
    const auto flat = ThrowDistanceCurve(0, 0, 0, 0);
    ASSERT_EQ(flat.size(), 79u);
    // 400 is 20² with the speed in km/h, which puts the first point at 1084.
    EXPECT_FLOAT_EQ(flat.front().x0, 0.0271f * 400 / 0.01f);

    // a shift moves the curve along the speed axis and changes where it starts
    const auto up = ThrowDistanceCurve(1, 6, 8, 10);
    ASSERT_EQ(up.size(), 89u);
    EXPECT_FLOAT_EQ(up.front().y0, 20 / 3.6f);
    const auto down = ThrowDistanceCurve(1, 6, 8, -10);
    // Shifted by -10, the curve shows the unshifted speeds 30 to 99 as 20 to 89, hence 69
    // segments. Its first distance is the one the unshifted curve has at 30 km/h, the start of
    // segment 10.
    ASSERT_EQ(down.size(), 69u);
    EXPECT_FLOAT_EQ(down.front().y0, 20 / 3.6f);
    EXPECT_FLOAT_EQ(down.front().x0, curve[10].x0);
}

} // namespace
