#include "program/model/terrain/SlopeCurve.h"

#include "platform/fw/Archive.h"
#include "platform/fw/File.h"
#include "platform/fw/FwException.h"
#include "tests/support/Bytes.h"

#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

using Tensa::Vector2f;
using Tensa::Vector3f;
using namespace test_support;

namespace {

util::PodVector<Vector3f> Points(std::initializer_list<std::pair<float, float>> xy)
{
    util::PodVector<Vector3f> list;
    for (const auto& [x, y] : xy) list.PushBack(Vector3f(x, y, 0.0f));
    return list;
}

using File = test_support::CFile;

std::string Contents(FILE* f)
{
    return test_support::StreamContents(f);
}
File FileOf(const std::string& text)
{
    return test_support::StreamOf(text);
}

std::string Store(SlopeCurve& curve)
{
    fw::CMemFile file;
    {
        fw::CArchive ar(&file, fw::CArchive::store);
        curve.Serialize(ar);
        ar.Close();
    }
    return file.GetData();
}

} // namespace

TEST(SlopeCurve, RadiusSteps)
{
    SlopeCurve radius(SlopeCurve::ProfileRadius);
    radius.SetPoints(Points({{0, 0}, {10, 50}}), SlopeCurve::ConvertNone);
    EXPECT_EQ(radius.Evaluate(4), 0.0f);
    EXPECT_EQ(radius.Evaluate(5), 50.0f); // a tie takes the right value
    EXPECT_EQ(radius.Evaluate(6), 50.0f);
    EXPECT_EQ(radius.Evaluate(-3), 0.0f);
    EXPECT_EQ(radius.Evaluate(12), 50.0f);

    // The rule: |y| < 2.5 is straight, at most ±10000.
    radius.SetPoints(Points({{0, 2}, {10, 20000}, {20, -3}}), SlopeCurve::ConvertNone);
    EXPECT_EQ(radius.GetPoint(0).y, 0.0f);
    EXPECT_EQ(radius.GetPoint(1).y, 10000.0f);
    EXPECT_EQ(radius.GetPoint(2).y, -3.0f);

    SlopeCurve plain;
    plain.SetPoints(Points({{0, 0}, {10, 50}}), SlopeCurve::ConvertNone);
    EXPECT_FLOAT_EQ(plain.Evaluate(4), 20.0f);
    EXPECT_EQ(SlopeCurve().Evaluate(3), 0.0f);
}

TEST(SlopeCurve, CurvatureRuleAndConversions)
{
    SlopeCurve curvature(SlopeCurve::ProfileCurvature);
    curvature.SetPoints(Points({{0, 0.7f}, {10, -0.05f}}), SlopeCurve::ConvertNone);
    EXPECT_EQ(curvature.GetPoint(0).y, 0.4f);

    SlopeCurve radius(SlopeCurve::ProfileRadius);
    radius.SetPoints(Points({{0, 0.7f}, {10, -0.05f}, {20, 0.00001f}}), SlopeCurve::ConvertCurvatureToRadius);
    EXPECT_EQ(radius.GetPoint(0).y, 2.5f);
    EXPECT_FLOAT_EQ(radius.GetPoint(1).y, -20.0f);
    EXPECT_EQ(radius.GetPoint(2).y, 0.0f);

    SlopeCurve back(SlopeCurve::ProfileCurvature);
    back.SetPoints(Points({{0, 20000}, {10, -20}, {20, 2}}), SlopeCurve::ConvertRadiusToCurvature);
    EXPECT_EQ(back.GetPoint(0).y, 0.0f);
    EXPECT_FLOAT_EQ(back.GetPoint(1).y, -0.05f);
    EXPECT_EQ(back.GetPoint(2).y, 0.0f);
}

TEST(SlopeCurve, ResampleExtendsWithTheDefault)
{
    struct Case {
        float step;
        size_t points;
        float spacing;
    };
    for (const Case& c : {Case{0.5f, 51, 2.0f}, Case{4.0f, 26, 4.0f}}) {
        SlopeCurve empty;
        empty.Resample(100, c.step, 3.5f);
        ASSERT_EQ(static_cast<size_t>(empty.GetNumPoints()), c.points);
        for (int i = 0; i < empty.GetNumPoints(); ++i) {
            EXPECT_FLOAT_EQ(empty.GetPoint(i).x, i * c.spacing);
            EXPECT_EQ(empty.GetPoint(i).y, 3.5f);
        }
    }
    // The old range keeps its shape, the rest takes the default.
    SlopeCurve ramp;
    ramp.SetPoints(Points({{0, 0}, {40, 4}}), SlopeCurve::ConvertNone);
    ramp.Resample(100, 10, 7);
    ASSERT_EQ(ramp.GetNumPoints(), 11);
    EXPECT_FLOAT_EQ(ramp.GetPoint(2).y, 2.0f);
    EXPECT_FLOAT_EQ(ramp.GetPoint(4).y, 4.0f);
    EXPECT_EQ(ramp.GetPoint(5).y, 7.0f);
    // A length that is no number leaves the first point alone.
    ramp.Resample(std::numeric_limits<float>::quiet_NaN(), 1, 0);
    EXPECT_EQ(ramp.GetNumPoints(), 1);
}

TEST(SlopeCurve, SampleSpacingAndNonPositiveSteps)
{
    SlopeCurve plain;
    plain.SetPoints(Points({{0, 0}, {10, 10}}), SlopeCurve::ConvertNone);
    std::vector<Vector2f> out;
    plain.Sample(out, 3.0f);
    // 0, 3, 6, 9 and the end point.
    ASSERT_EQ(out.size(), 5u);
    EXPECT_FLOAT_EQ(out[3].x, 9.0f);
    EXPECT_FLOAT_EQ(out[4].y, 10.0f);

    // Fitted: a step of 0 or less samples at length / 1000 at the finest.
    SlopeCurve fitted;
    fitted.SetPoints(Points({{0, 0}, {5, 2}, {10, 0}, {15, 2}}), SlopeCurve::ConvertNone);
    fitted.SetSplineMode(3);
    for (float step : {1.0f, 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(step);
        fitted.Sample(out, step);
        ASSERT_GE(out.size(), 2u);
        // Halving stops within (s / 2, s] of s >= length / 1000.
        EXPECT_LE(out.size(), 2000u + fitted.GetCurvePoints().Size());
        EXPECT_FLOAT_EQ(out.front().x, 0.0f);
        EXPECT_FLOAT_EQ(out.back().x, 15.0f);
    }
}

TEST(SlopeCurve, FitNeedsEnoughPoles)
{
    // Three points and no control points: no cubic, the polyline answers.
    SlopeCurve three;
    three.SetPoints(Points({{0, 0}, {10, 10}, {20, 0}}), SlopeCurve::ConvertNone);
    three.SetSplineMode(3);
    std::vector<Vector2f> out;
    three.Sample(out, 1.0f);
    EXPECT_FALSE(three.GetFittedCurve());
    EXPECT_FLOAT_EQ(three.Evaluate(15), 5.0f);

    // Quadratic: three poles, no inner knot, so the Bezier curve
    // x = 20u, y = 2u(1 − u)·10, that is the parabola y = x − x²/20.
    three.SetSplineMode(2);
    three.Sample(out, 1.0f);
    ASSERT_TRUE(three.GetFittedCurve());
    EXPECT_NEAR(three.Evaluate(10), 5.0f, 1e-3);
    for (float x : {2.5f, 7.5f, 13.0f}) EXPECT_NEAR(three.Evaluate(x), x - x * x / 20, 1e-3) << x;

    // Switching the spline off drops the fit at once.
    three.SetSplineMode(0);
    EXPECT_FALSE(three.GetFittedCurve());
    EXPECT_FLOAT_EQ(three.Evaluate(15), 5.0f);
}

TEST(SlopeCurve, ControlPointsTooCloseStayOut)
{
    // A control point 0.005 from a plain point never enters the fit, and
    // blocks the one after it: the poles are the three plain points.
    SlopeCurve curve;
    curve.SetPoints(Points({{0, 0}, {10, 10}, {20, 0}}), SlopeCurve::ConvertNone);
    curve.AddControlPoint(Vector2f(0.005f, 5));
    curve.AddControlPoint(Vector2f(15, 20));
    curve.SetSplineMode(2); // merges the control points into plain points
    EXPECT_TRUE(curve.GetControlPoints().empty());
    EXPECT_EQ(curve.GetNumPoints(), 4); // 0.005 lies within 0.01 of 0

    curve.AddControlPoint(Vector2f(0.005f, 5));
    curve.AddControlPoint(Vector2f(15, 20));
    curve.SetPoints(Points({{0, 0}, {10, 10}, {20, 0}}), SlopeCurve::ConvertNone);
    std::vector<Vector2f> out;
    curve.Sample(out, 1.0f);
    ASSERT_TRUE(curve.GetFittedCurve());
    EXPECT_EQ(curve.GetFittedCurve()->NbPoles(), 3);
}

TEST(SlopeCurve, TextBlockRoundTrip)
{
    SlopeCurve curve;
    curve.SetPoints(Points({{0, 1}, {20, 3}}), SlopeCurve::ConvertNone);
    curve.SetSplineMode(3);
    curve.AddControlPoint(Vector2f(10, 5));
    File f(std::tmpfile());
    curve.WriteText(f.get(), "x y");
    EXPECT_EQ(Contents(f.get()), "UseSpline 1\n3\nx y\n0.000000 \t1.000000 \tP\n10.000000 \t5.000000 \tC\n"
                                 "20.000000 \t3.000000 \tP\n");

    std::rewind(f.get());
    SlopeCurve back;
    back.ReadText(f.get(), 2.0f, 1.0f);
    EXPECT_EQ(back.GetSplineMode(), 3);
    ASSERT_EQ(back.GetNumPoints(), 2);
    EXPECT_EQ(back.GetPoint(1).x, 40.0f);
    ASSERT_EQ(back.GetControlPoints().size(), 1u);
    EXPECT_EQ(back.GetControlPoints()[0].x, 20.0f);

    // Without the spline the tags are lost: control points come back plain.
    curve.SetSplineMode(0); // merges as well
    curve.AddControlPoint(Vector2f(15, 9));
    File g(std::tmpfile());
    curve.WriteText(g.get(), "");
    std::rewind(g.get());
    back.ReadText(g.get(), 1.0f, 1.0f);
    EXPECT_EQ(back.GetSplineMode(), 0);
    EXPECT_EQ(back.GetNumPoints(), 4);
    EXPECT_TRUE(back.GetControlPoints().empty());
}

TEST(SlopeCurve, ShortOrOddTextBlocks)
{
    struct Case {
        const char* name;
        std::string text;
        int points;
    };
    const Case cases[] = {
        {"count beyond the file", "UseSpline 0\n2000000000\ncaption\n1 2\n3 4\n", 2},
        {"negative count", "UseSpline 0\n-5\ncaption\n1 2\n", 0},
        // The line reader cuts the line at 256 characters; the rest is the count line.
        {"long first word", std::string(400, 'W') + " 0\n1\nc\n1 2\n", 0},
        {"empty file", "", 0},
        {"no caption", "UseSpline 0\n3\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlopeCurve curve;
        curve.SetPoints(Points({{0, 9}}), SlopeCurve::ConvertNone);
        File f = FileOf(c.text);
        curve.ReadText(f.get(), 1.0f, 1.0f);
        EXPECT_EQ(curve.GetNumPoints(), c.points);
    }
}

TEST(SlopeCurve, ArchiveForm)
{
    SlopeCurve curve(SlopeCurve::ProfileRadius);
    curve.SetPoints(Points({{0, 0}, {10, 50}}), SlopeCurve::ConvertNone);
    Zeichna::CDxfLine line(curve);
    fw::CMemFile lineFile;
    {
        fw::CArchive ar(&lineFile, fw::CArchive::store);
        line.Serialize(ar);
        ar.Close();
    }
    const std::string base = lineFile.GetData();

    // The default tolerance is not written; type 2 is tag 3.
    EXPECT_EQ(Store(curve), base + Bytes({3, 0}));

    curve.AddControlPoint(Vector2f(5, 7));
    curve.SetTolerance(0.5);
    const std::string full =
        base + Bytes({1}) + Le32(1) + LeFloat(5) + LeFloat(7) + Bytes({2}) + LeDouble(0.5) + Bytes({3, 0});
    EXPECT_EQ(Store(curve), full);

    SlopeCurve back;
    {
        fw::CMemFile file(full);
        fw::CArchive ar(&file, fw::CArchive::load);
        back.Serialize(ar);
    }
    EXPECT_EQ(back.GetProfileType(), SlopeCurve::ProfileRadius);
    EXPECT_EQ(back.GetTolerance(), 0.5);
    ASSERT_EQ(back.GetControlPoints().size(), 1u);
    EXPECT_EQ(back.GetControlPoints()[0].y, 7.0f);

    // Damaged tails: an unknown tag, a count beyond the data.
    for (const std::string& tail : {Bytes({2}) + LeDouble(0.5) + Bytes({9, 0}), Bytes({1}) + Le32(100) + LeFloat(1)}) {
        SlopeCurve damaged;
        fw::CMemFile file(base + tail);
        fw::CArchive ar(&file, fw::CArchive::load);
        EXPECT_THROW(damaged.Serialize(ar), fw::ArchiveException);
        EXPECT_EQ(damaged.GetTolerance(), 0.01);
        EXPECT_TRUE(damaged.GetControlPoints().empty());
    }
}
