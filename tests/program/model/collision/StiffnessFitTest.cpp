#include "program/model/collision/StiffnessFit.h"

#include "program/model/vehicle/Car.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

struct Samples {
    std::vector<float> w, F;
};

// n samples w = 0.1·i m, F = 1000·i N.
Samples Ramp(int n)
{
    Samples t;
    for (int i = 0; i < n; ++i) {
        t.w.push_back(0.1f * i);
        t.F.push_back(1000.0f * i);
    }
    return t;
}

struct Point {
    float d, f;
};

TEST(StiffnessFit, FitsTheTenPointsOrRefuses)
{
    const Samples ramp19 = Ramp(19);
    const Samples ramp11 = Ramp(11);
    // The deflection falls back only from sample 0 to 1: not the end of loading.
    Samples early = Ramp(19);
    early.w[0] = 0.05f;
    early.w[1] = 0.0f;
    // Loading ends at sample 18 of 25; the rest unloads.
    Samples unloading = Ramp(19);
    for (int i = 1; i <= 6; ++i) {
        unloading.w.push_back(1.8f - 0.1f * i);
        unloading.F.push_back(18000.0f - 3000.0f * i);
    }
    const float w = 0.1f;
    // Worked by hand from the algorithm: points 1..7 average three or four
    // samples around w[2j]; the last window's search stops at sample 17.
    std::vector<Point> hand19 = {{0, 0}};
    for (int j = 1; j <= 7; ++j) hand19.push_back({2 * j * w, 2000.0f * j - 500.0f});
    hand19.push_back({16 * w, 15000});
    hand19.push_back({18 * w, 16500});
    // Samples 0.1 m apart: searches that run out of samples end at once.
    const std::vector<Point> hand11 = {{0, 0},        {2 * w, 1000}, {3 * w, 2000}, {3 * w, 3500}, {5 * w, 4000},
                                       {6 * w, 5000}, {6 * w, 6500}, {8 * w, 7000}, {9 * w, 8000}, {10 * w, 8000}};

    const struct Case {
        const char* name;
        const Samples& test;
        bool fitted;
        std::vector<Point> points;
    } cases[] = {
        {"never decreasing", ramp19, true, hand19},
        {"decrease between samples 0 and 1 ignored", early, true, {}},
        {"unloading after the maximum", unloading, true, hand19},
        {"wide sample spacing", ramp11, true, hand11},
        {"five samples", Ramp(5), false, {}},
        {"one sample", Ramp(1), false, {}},
        {"no samples", Samples{}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CarStiffnessCurve curve;
        const CarStiffnessCurve before = curve;
        const int n = static_cast<int>(c.test.w.size());
        ASSERT_EQ(FitCurve(c.test.w.data(), c.test.F.data(), n, curve), c.fitted);
        if (!c.fitted) {
            for (int i = 0; i < 10; ++i) {
                EXPECT_EQ(curve.force[i], before.force[i]);
                EXPECT_EQ(curve.deflection[i], before.deflection[i]);
            }
            continue;
        }
        EXPECT_EQ(curve.deflection[0], 0.0f);
        EXPECT_EQ(curve.deflection[9], c.test.w[EndOfLoading(c.test.w.data(), n)]);
        for (size_t i = 0; i < c.points.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_FLOAT_EQ(curve.deflection[i], c.points[i].d);
            EXPECT_FLOAT_EQ(curve.force[i], c.points[i].f);
        }
    }
    EXPECT_EQ(EndOfLoading(ramp19.w.data(), 19), 18);
    EXPECT_EQ(EndOfLoading(early.w.data(), 19), 18);
    EXPECT_EQ(EndOfLoading(unloading.w.data(), 25), 18);
}

TEST(StiffnessFit, SampleSearchEndsForEveryTarget)
{
    const Samples t = Ramp(11);
    // Exact and near hits, then targets between and beyond the samples.
    EXPECT_EQ(FindSampleIndex(t.w.data(), 11, 0.5), 5);
    EXPECT_EQ(FindSampleIndex(t.w.data(), 11, 0.301), 3);
    // Between samples 1 and 2, nearer 1: the search ends past it.
    EXPECT_EQ(FindSampleIndex(t.w.data(), 10, 1.0 / 9), 2);
    EXPECT_EQ(FindSampleIndex(t.w.data(), 11, -5.0), 0);
    EXPECT_EQ(FindSampleIndex(t.w.data(), 11, 50.0), 11);
    EXPECT_EQ(FindSampleIndex(t.w.data(), 0, 1.0), 0);
    EXPECT_EQ(FindSampleIndex(nullptr, 0, 1.0), 0);
    const float nan[3] = {std::numeric_limits<float>::quiet_NaN(), 0.1f, 0.2f};
    EXPECT_LE(FindSampleIndex(nan, 3, 0.05), 3);
}

TEST(StiffnessFit, GraphRangeRoundsUpInTheDisplayUnit)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct Case {
        const char* name;
        std::vector<float> w, F;
        float pointForce; // given to point 5 of a flat curve
        double n2lbf, m2in;
        double maxForce, maxDeflection;
    } cases[] = {
        {"50 kN test", {0.1f, 0.2f}, {10000, 50000}, 0, 1, 1, 100000, 1},
        {"40 kN test", {0.1f, 0.2f}, {10000, 40000}, 0, 1, 1, 50000, 1},
        {"40 kN point", {0.1f}, {1000}, 40000, 1, 1, 50000, 1},
        {"small values", {0.01f}, {10}, 0, 1, 1, 10000, 1},
        {"deep test", {3.0f}, {100}, 0, 1, 1, 10000, 2},
        {"not finite skipped", {nan, inf, 0.3f}, {inf, nan, -inf}, 0, 1, 1, 10000, 1},
        // 0.515 m is 20.3 in: 50 in, at most 2 m (78.7 in) back in metres.
        {"imperial",
         {0.1f},
         {1000},
         0,
         0.2248089430997105,
         39.37007874015748,
         10000 / 0.2248089430997105 * 0.2 * 1,
         50 / 39.37007874015748},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CarStiffnessCurve curve;
        for (int i = 0; i < 10; ++i) curve.force[i] = curve.deflection[i] = 0.0f;
        curve.force[5] = c.pointForce;
        const StiffnessGraphRange r =
            CalcGraphRange(c.w.data(), c.F.data(), static_cast<int>(c.w.size()), &curve, c.n2lbf, c.m2in);
        EXPECT_EQ(r.minForce, 0.0);
        EXPECT_EQ(r.minDeflection, 0.0);
        EXPECT_NEAR(r.maxForce, c.maxForce, 1e-6 * c.maxForce);
        EXPECT_NEAR(r.maxDeflection, c.maxDeflection, 1e-6);
    }
}

TEST(StiffnessFit, DefaultCharacteristicAfterTheCrashDataReset)
{
    CCar car;
    car.m_StiffnessCurve.hysteresis = 55;
    car.m_StiffnessCurve.force[4] = 1;
    car.m_StiffnessCurve.valid = 1;
    car.InitRurov(0);
    const CarStiffnessCurve& s = car.m_StiffnessCurve;
    for (int i = 0; i < 10; ++i) {
        EXPECT_FLOAT_EQ(s.deflection[i], 0.1f * i);
        EXPECT_FLOAT_EQ(s.force[i], 50000.0f * i);
        // 500 kN/m
        if (i > 0) {
            EXPECT_NEAR(s.force[i] / s.deflection[i], 500000.0, 0.5);
        }
    }
    EXPECT_EQ(s.hysteresis, 10);
    EXPECT_EQ(s.valid, 0u);
}

TEST(StiffnessFit, DraggedPointsStayBetweenTheirNeighbours)
{
    CarStiffnessCurve c;
    // Point 3 dragged left of point 2 stops at point 2's deflection.
    MoveStiffnessPoint(c, 3, 0.05, 12345);
    EXPECT_EQ(c.deflection[3], c.deflection[2]);
    EXPECT_EQ(c.force[3], 12345.0f);
    MoveStiffnessPoint(c, 3, 0.7, 1);
    EXPECT_EQ(c.deflection[3], c.deflection[4]);
    // Point 0 changes only its force; point 9 has no right neighbour.
    MoveStiffnessPoint(c, 0, 0.3, -50);
    EXPECT_EQ(c.deflection[0], 0.0f);
    EXPECT_EQ(c.force[0], -50.0f);
    MoveStiffnessPoint(c, 9, 5.0, 9);
    EXPECT_EQ(c.deflection[9], 5.0f);
    const CarStiffnessCurve before = c;
    MoveStiffnessPoint(c, 10, 1, 1);
    EXPECT_EQ(c.force[9], before.force[9]);

    // The unloading line: 100 % ends at 0, 0 % stands at d9.
    CarStiffnessCurve u;
    u.hysteresis = 100;
    EXPECT_EQ(UnloadingFoot(u), 0.0);
    u.hysteresis = 0;
    EXPECT_DOUBLE_EQ(UnloadingFoot(u), u.deflection[9]);
    u.hysteresis = 10;
    EXPECT_NEAR(UnloadingFoot(u), 0.81, 1e-7);
}

} // namespace
