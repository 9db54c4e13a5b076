/*
 * Checks how a linetype's dashes, gaps and dots are laid along lines, polylines and arcs. A
 * pattern is a list of numbers: positive ones draw, negative ones skip and 0 sets a dot. The
 * calculations leave their result in two static arrays, dashes as pairs of start and end and dots
 * as single positions. The next calculation replaces it, so the arrays are compared before another
 * call is made.
 */
#include "zeichna/document/Linetype.h"
#include "zeichna/document/TravContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using Zeichna::Linetype;
using Zeichna::TravContext;

namespace {

std::vector<float> ToVector(const util::PodVector<float>& v)
{
    return {v.begin(), v.end()};
}

void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected)
{
    // Returns from this helper only: it keeps the loop inside both vectors, but the calling test
    // goes on after a size mismatch.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6) << "at " << i;
}

const double kDashDot[] = {0.5, -0.25, 0, -0.25}; // period 1

struct Case {
    const char* name;
    std::vector<double> pattern;
    double scale;
    double length;
    bool centred;
    std::vector<float> dashes;
    std::vector<float> dots;
};

} // namespace

TEST(LinetypePattern, LaysDashesAndDotsAlongALine)
{
    const std::vector<double> dd(std::begin(kDashDot), std::end(kDashDot));
    const std::vector<double> dotFirst = {0, -0.5, 0.25, -0.25};
    // In the centred case the 0.2 left after two periods joins the 0.5 dash, and each end gets
    // half of 0.7, which is 0.35. Where no walk is made the result is simple: 6000 periods or
    // scale 0 give one solid dash, a length of 1e-6 a dot at 0.
    const Case cases[] = {
        {"from the start", dd, 1, 2.2, false, {0, .5f, 1, 1.5f, 2, 2.2f}, {.75f, 1.75f}},
        // r = 0.2, n = 2: the first dash split over both ends.
        {"centred", dd, 1, 2.2, true, {0, .35f, .85f, 1.35f, 1.85f, 2.2f}, {.6f, 1.6f}},
        {"centred, shorter than one period", dd, 1, 0.5, true, {0, .5f}, {}},
        {"centred dot pattern, shorter than one period", dotFirst, 1, 0.5, true, {}, {0, .5f}},
        {"scaled", dd, 2, 2.2, false, {0, 1, 2, 2.2f}, {1.5f}},
        {"tiny length", dd, 1, 1e-6, false, {}, {0}},
        {"beyond 5000 periods", dd, 1, 6000, false, {0, 6000}, {}},
        {"zero scale", dd, 0, 3, false, {0, 3}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double p0 = 0;
        // Gaps are negative, hence the absolute values; the period is passed unscaled, 1 for
        // dash-dot even at scale 2.
        for (double e : c.pattern) p0 += std::fabs(e);
        TravContext::CalcLinePattern(c.pattern.data(), c.pattern.size(), p0, c.scale, c.length, c.centred);
        ExpectNear(ToVector(TravContext::s_patternDashes), c.dashes);
        ExpectNear(ToVector(TravContext::s_patternDots), c.dots);
    }
}

TEST(LinetypePattern, FiveThousandPeriodsAreStillLaid)
{
    TravContext::CalcLinePattern(kDashDot, 4, 1.0, 1.0, 5000.0, false);
    // The walk reaches the end exactly, where one more dash of length 0 starts.
    EXPECT_EQ(TravContext::s_patternDashes.Size(), 2u * 5001u);
    EXPECT_EQ(TravContext::s_patternDots.Size(), 5000u);
}

TEST(LinetypePattern, PatternsThatCannotEndTheirWalkStillGiveAFiniteResult)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Bad {
        const char* name;
        std::vector<double> pattern;
        double p0;
        double scale;
    };
    const Bad bad[] = {
        {"no gap", {0.5, 0}, 0.5, 1},        {"only dashes", {0.3}, 0.3, 1},
        {"nan element", {0.5, nan}, nan, 1}, {"infinite gap", {0.5, -inf}, inf, 1},
        {"nan scale", {0.5, -0.5}, 1, nan},  {"infinite scale", {0.5, -0.5}, 1, inf},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        TravContext::CalcLinePattern(b.pattern.data(), b.pattern.size(), b.p0, b.scale, 2.0, false);
        ASSERT_GE(TravContext::s_patternDashes.Size(), 2u);
        // The dashes must reach the end of the line; how they are divided on the way is left open
        // here.
        EXPECT_FLOAT_EQ(TravContext::s_patternDashes.Back(), 2.0f);
        for (float v : TravContext::s_patternDashes) EXPECT_TRUE(std::isfinite(v));
    }
    // A gap-less pattern is cut where its dash reaches the end.
    const double noGap[] = {0.5, 0};
    TravContext::CalcLinePattern(noGap, 2, 0.5, 1.0, 1.2, false);
    ExpectNear(ToVector(TravContext::s_patternDashes), {0, .5f, .5f, 1, 1, 1.2f});
    ExpectNear(ToVector(TravContext::s_patternDots), {.5f, 1});
}

TEST(LinetypePattern, ContinuousPatternRunsOnAcrossVertices)
{
    util::ref_ptr<Linetype> lt(new Linetype(L"DashDot"));
    lt->SetPattern(kDashDot, 4);
    // Has to run first: the segment calls take neither linetype nor scale and rely on what is set
    // up here for the whole 2.2.
    TravContext::CalcContinuousPatternTotal(lt.get(), 1.0, 2.2, false);
    double offset = 0;
    size_t dashIndex = 0;
    size_t dotIndex = 0;
    TravContext::CalcContinuousPatternForSegment(1.0, offset, dashIndex, dotIndex);
    // The next dash starts exactly at the vertex, so this segment closes with one of length 0.
    ExpectNear(ToVector(TravContext::s_patternDashes), {0, .5f, 1, 1});
    ExpectNear(ToVector(TravContext::s_patternDots), {.75f});
    TravContext::CalcContinuousPatternForSegment(1.2, offset, dashIndex, dotIndex);
    // Positions count from the segment's own start: 1 to 1.5, 1.75 and 2 to 2.2 overall, less the
    // 1.0 already covered.
    ExpectNear(ToVector(TravContext::s_patternDashes), {0, .5f, 1, 1.2f});
    ExpectNear(ToVector(TravContext::s_patternDots), {.75f});
    EXPECT_DOUBLE_EQ(offset, 2.2);
}

TEST(LinetypePattern, ArcPatternFollowsTheShortSweepAcrossZero)
{
    util::ref_ptr<Linetype> lt(new Linetype(L"Dash"));
    const double dash[] = {0.1, -0.1};
    lt->SetPattern(dash, 2);
    const double deg = 3.141592653589793 / 180.0;
    const double radius = 1.0;
    TravContext::CalcCircPattern(lt.get(), 1.0, radius, 350 * deg, 10 * deg, false);
    // 20 degrees of arc (0.349 units) hold two dashes; 340 degrees would hold 30.
    ASSERT_EQ(TravContext::s_patternDashes.Size(), 4u);
    // Positions are angles in radians and are not wrapped at a full turn: the last one is about
    // 6.41, above 2 pi.
    EXPECT_NEAR(TravContext::s_patternDashes[0], 350 * deg, 1e-5);
    EXPECT_NEAR(TravContext::s_patternDashes[1], 350 * deg + 0.1, 1e-5);
    EXPECT_NEAR(TravContext::s_patternDashes[2], 350 * deg + 0.2, 1e-5);
    EXPECT_NEAR(TravContext::s_patternDashes[3], 350 * deg + 0.3, 1e-5);
}
