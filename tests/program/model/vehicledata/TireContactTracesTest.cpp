/*
 * Checks the marks a rotating tyre leaves on another vehicle, from the computed points to the
 * lines drawn. TraceDuration turns the angle range and wheel speeds into a time span, TracePoints
 * samples each trace over it in the frame of the grazed vehicle, and CalcTraces draws the result.
 * Drawing goes to a recording context, whose calls the tests take apart into single lines with
 * their pens. Other tests cover arrows, view fitting, the grid, limits for damaged stored values,
 * and resetting the global record.
 */
#include "program/model/vehicledata/TireContactTraces.h"

#include "tests/support/BmpBytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/render/RecordingDrawContext.h"
#include "platform/tensa/Units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using TireContact::TracePoint;

constexpr double kPi = std::numbers::pi;
using Tensa::kKmhToMs;

// One straight piece of the drawing, so that single lines and polylines can be counted and
// compared alike.
struct Line {
    Tensa::Vector3d a, b;
    Zeichna::PenStyle pen;
};

// The lines drawn, polylines taken apart, each with the pen in force.
std::vector<Line> Lines(const Zeichna::RecordingDrawContext& dc)
{
    std::vector<Line> lines;
    // Carried from call to call, as a SetPen stays in force until the next one. A polyline of n
    // points yields n - 1 lines.
    Zeichna::PenStyle pen;
    for (const auto& c : dc.calls) {
        if (c.op == "SetPen") pen = c.pen;
        if (c.op == "DrawLine" || c.op == "DrawPolyline")
            for (size_t k = 1; k < c.model.size(); ++k) lines.push_back({c.model[k - 1], c.model[k], pen});
    }
    return lines;
}

TEST(TireContactTraces, DefaultTracesAreCycloidsOverOneTurn)
{
    const TireContactParams t;
    // One turn at the default 30 km/h: 8.333 / 0.298 = 27.96 rad/s, so 2π takes 0.2247 s.
    EXPECT_NEAR(TireContact::TraceDuration(t), 2 * kPi / ((30 * kKmhToMs) / 0.298), 1e-12);
    EXPECT_NEAR(TireContact::TraceDuration(t), 0.22469, 1e-5);

    const std::vector<TracePoint> first = TireContact::TracePoints(t, 0);
    ASSERT_EQ(first.size(), 500u);
    EXPECT_NEAR(first[0].pos.x, 0, 1e-12);
    // The trace starts at the top of the wheel, twice the radius of 0.298 above the ground.
    EXPECT_NEAR(first[0].pos.y, 0.596, 1e-12);
    EXPECT_FALSE(first[0].onWheel);

    // Radial: trace i marks at 0.298 - 0.02 i from the grazing wheel's axle at the start.
    for (int i = 0; i < 5; ++i) {
        const TracePoint p = TireContact::TracePoints(t, i)[0];
        EXPECT_NEAR(p.pos.y - 0.298, 0.298 - 0.02 * i, 1e-12) << i;
    }
}

TEST(TireContactTraces, ArrangementsOffsetNeighbouringTraces)
{
    TireContactParams t;
    // Arrangement 0 places the traces side by side: trace 3 is shifted by 3 · 0.02 = 0.06 m at
    // equal height.
    t.traceDirection = 0;
    const TracePoint h = TireContact::TracePoints(t, 3)[0];
    EXPECT_NEAR(h.pos.x, 0.06, 1e-12);
    EXPECT_NEAR(h.pos.y, 0.596, 1e-12);

    t.traceDirection = 2;
    // Arrangement 2 spaces the traces along the circumference. An arc of 0.06 m on a radius of
    // 0.298 is about 0.2 rad, measured from the top of the wheel.
    const double dphi = 2 * 3 * 0.02 / 0.596;
    const TracePoint g = TireContact::TracePoints(t, 3)[0];
    EXPECT_NEAR(g.pos.x, 0.298 * std::cos(kPi / 2 - dphi), 1e-12);
    EXPECT_NEAR(g.pos.y, 0.298 + 0.298 * std::sin(kPi / 2 - dphi), 1e-12);
}

TEST(TireContactTraces, DurationFollowsTheFasterWheelAndIsCapped)
{
    struct Case {
        const char* name;
        double speed1, speed2, phiStart, phiEnd;
        double expected;
    } cases[] = {
        {"slow grazing wheel follows the grazed one", 0.05 * kKmhToMs, 10 * kKmhToMs, 0, 2 * kPi,
         2 * kPi / (10 * kKmhToMs / 0.298)},
        {"both at rest: capped at 10 s", 0, 0, 0, 2 * kPi, 10},
        {"no angle range", 30 * kKmhToMs, 0, 1, 1, 0},
        {"half a turn backwards", -30 * kKmhToMs, 0, kPi, 0, kPi / (30 * kKmhToMs / 0.298)},
        {"angle from a damaged file", 30 * kKmhToMs, 0, 0, std::nan(""), 0},
    };
    for (const Case& c : cases) {
        TireContactParams t;
        t.speed1 = c.speed1;
        t.speed2 = c.speed2;
        t.phiStart = c.phiStart;
        t.phiEnd = c.phiEnd;
        EXPECT_NEAR(TireContact::TraceDuration(t), c.expected, 1e-9) << c.name;
    }
}

TEST(TireContactTraces, NoAngleRangeDrawsNoTrace)
{
    TireContactParams t;
    t.phiEnd = t.phiStart;
    // With the wheel hidden its cross and circles are not drawn, so any line recorded would belong
    // to a trace.
    t.toolOptions[2] = 0; // grazing wheel hidden
    EXPECT_TRUE(TireContact::TracePoints(t, 0).empty());
    Zeichna::RecordingDrawContext dc;
    TireContact::CalcTraces(dc, t);
    EXPECT_TRUE(Lines(dc).empty());
}

TEST(TireContactTraces, EqualSpeedsGiveACircleAroundTheGrazingAxle)
{
    TireContactParams t;
    // At equal speeds the grazing axle rests relative to the grazed vehicle. Its rolling then
    // draws a circle about the axle at 0.4, and trace 1 has the radius 0.298 - 0.02 = 0.278.
    t.speed1 = t.speed2 = 30 * kKmhToMs;
    t.initialDistance = 0.4;
    for (const TracePoint& p : TireContact::TracePoints(t, 1)) {
        EXPECT_FALSE(p.onWheel);
        EXPECT_NEAR(std::hypot(p.pos.x - 0.4, p.pos.y - 0.298), 0.278, 1e-9);
    }
}

TEST(TireContactTraces, MarksOnTheGrazedWheelTurnWithItAndBreakTheLine)
{
    TireContactParams t;
    t.bodyTracesOnly = 0;
    t.initialDistance = -0.5;
    t.toolOptions[2] = 0;
    t.traceCount = 1;
    const std::vector<TracePoint> points = TireContact::TracePoints(t, 0);
    // A quarter turn after the start: (0.266, 0) from the grazed wheel's centre.
    const double quarter = TireContact::TraceDuration(t) / 4;
    ASSERT_TRUE(points[125].onWheel);
    EXPECT_NEAR(points[125].pos.x, 0.298 - 0.5 + 30 * kKmhToMs * quarter, 1e-9);
    EXPECT_NEAR(points[125].pos.x, 0.266, 1e-3);
    EXPECT_NEAR(points[125].pos.y, 0.298, 1e-9);

    Zeichna::RecordingDrawContext dc;
    TireContact::CalcTraces(dc, t);
    const std::vector<Line> lines = Lines(dc);
    int changes = 0, wheel = 0;
    for (size_t k = 1; k < points.size(); ++k) {
        // A segment between a point on the wheel and one off it is not drawn, so each change costs
        // one of the 499 lines.
        changes += points[k].onWheel != points[k - 1].onWheel;
        wheel += points[k].onWheel && points[k - 1].onWheel;
    }
    EXPECT_GT(changes, 0);
    EXPECT_GT(wheel, 0);
    EXPECT_EQ(lines.size(), points.size() - 1 - changes);
    int drawnOnWheel = 0;
    for (const Line& l : lines) {
        EXPECT_EQ(l.pen.width, 0);
        // Marks on the wheel use the second colour and marks on the body the trace colour; the
        // count must match the segments with both ends on the wheel.
        drawnOnWheel += l.pen.color == t.secondColor;
        EXPECT_TRUE(l.pen.color == t.secondColor || l.pen.color == t.traceColor);
    }
    EXPECT_EQ(drawnOnWheel, wheel);

    // The grazed wheel turns: with it moving the wheel marks are turned by w2 t.
    t.speed2 = 5 * kKmhToMs;
    const std::vector<TracePoint> turning = TireContact::TracePoints(t, 0);
    const double time = 125 * TireContact::TraceDuration(t) / 500;
    ASSERT_TRUE(turning[125].onWheel);
    {
        const double w2 = 5 * kKmhToMs / 0.298;
        // The position from the grazed wheel's centre before turning: the relative speed is now 30
        // - 5 = 25 km/h, while the grazing wheel still spins at 30. Turning it forward by w2 ·
        // time gives the mark's place on the rolling grazed wheel.
        const double px = 0.298 * std::cos(-30 * kKmhToMs / 0.298 * time + kPi / 2) - 0.5 + 25 * kKmhToMs * time;
        const double py = 0.298 * std::sin(-30 * kKmhToMs / 0.298 * time + kPi / 2);
        EXPECT_NEAR(turning[125].pos.x, std::cos(w2 * time) * px - std::sin(w2 * time) * py, 1e-9);
    }
}

TEST(TireContactTraces, BodyMarksStayOnTheGround)
{
    TireContactParams t;
    // A deflection of 0.05 lowers the axle but not the marking radius, so the lowest marks would
    // come out at -0.05 and have to be held at ground level.
    t.further[0] = 0.05;
    double lowest = 1;
    for (int i = 0; i < 5; ++i)
        for (const TracePoint& p : TireContact::TracePoints(t, i)) lowest = std::min(lowest, p.pos.y);
    EXPECT_EQ(lowest, 0.0);
}

TEST(TireContactTraces, DeflectionBeyondTheRadiusKeepsARollingRadius)
{
    TireContactParams t;
    t.further[0] = 0.4;
    // The radius less the deflection would be negative. The rolling radius is held at 0.01 to keep
    // the angular speed finite, while the axle height h1 is not limited: 0.298 - 0.4 = -0.102.
    EXPECT_NEAR(TireContact::WheelsOf(t).w1, 30 * kKmhToMs / 0.01, 1e-9);
    EXPECT_NEAR(TireContact::WheelsOf(t).h1, -0.102, 1e-12);
    t.traceCount = 1;
    // An empty angle range suppresses the trace, so the calls counted below belong to the wheel
    // alone.
    t.phiEnd = 0;
    Zeichna::RecordingDrawContext dc;
    TireContact::CalcTraces(dc, t);
    // The centre cross of the grazing wheel: arms of 5 % of its radius.
    const auto cross = dc.Find("DrawLine");
    ASSERT_EQ(cross.size(), 2u);
    EXPECT_NEAR(cross[0]->model[0].x, -0.0149, 1e-6);
    EXPECT_NEAR(cross[0]->model[0].y, -0.102, 1e-6);
    EXPECT_NEAR(cross[1]->model[1].y, -0.102 + 0.0149, 1e-6);
    EXPECT_EQ(dc.Find("DrawPolyline").size(), 2u); // tyre and rim circles
}

TEST(TireContactTraces, DirectionArrows)
{
    struct Case {
        const char* name;
        double speed1, speed2;
        // The grazing arrow is 0.5 long in its direction of travel. The other starts at 1.5 and
        // scales with the speed ratio: twice the speed gives 1.0, half gives 0.25, and backwards
        // the sign turns. A vehicle at rest gets no arrow.
        double tip1, tip2; // tip2 0: one arrow
    } cases[] = {
        {"grazing to the right", 30 * kKmhToMs, 0, 0.5, 0},
        {"grazing to the left", -30 * kKmhToMs, 0, -0.5, 0},
        {"slow grazed vehicle: shortest arrow", 30 * kKmhToMs, 15 * kKmhToMs, 0.5, 1.75},
        {"grazed twice as fast", 30 * kKmhToMs, 60 * kKmhToMs, 0.5, 2.5},
        {"grazed backwards", 30 * kKmhToMs, -60 * kKmhToMs, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        TireContactParams t;
        t.speed1 = c.speed1;
        t.speed2 = c.speed2;
        const std::vector<TireContact::Arrow> arrows = TireContact::DirectionArrows(t);
        ASSERT_EQ(arrows.size(), c.tip2 != 0 ? 2u : 1u) << c.name;
        EXPECT_EQ(arrows[0].tail, Tensa::Vector2d(0, -0.2)) << c.name;
        EXPECT_NEAR(arrows[0].tip.x, c.tip1, 1e-12) << c.name;
        EXPECT_EQ(arrows[0].color, t.colors[1]) << c.name;
        if (arrows.size() == 2) {
            EXPECT_EQ(arrows[1].tail, Tensa::Vector2d(1.5, -0.2)) << c.name;
            EXPECT_NEAR(arrows[1].tip.x, c.tip2, 1e-12) << c.name;
            EXPECT_EQ(arrows[1].color, 0xFF0000u) << c.name;
        }
    }
}

TEST(TireContactTraces, ViewKeepsWidthAndCentre)
{
    const TireContactParams t;
    const Zeichna::fRect view = TireContact::FitView(t, 600, 300);
    EXPECT_FLOAT_EQ(view.left, -3);
    EXPECT_FLOAT_EQ(view.right, 3);
    EXPECT_FLOAT_EQ(view.CenterY(), 0.75f);
    // The width of 6 m is kept and the height follows the window: 6 · 300 / 600 = 3, about the old
    // centre of 0.75. A window without height still gets 0.01, so the view never collapses.
    EXPECT_FLOAT_EQ(view.SizeY(), 3);
    EXPECT_NEAR(TireContact::FitView(t, 600, 0).SizeY(), 0.01, 1e-6);
}

// Counts and widths from a damaged project file: 20 traces at most, a grid
// of 0.01 at least, and the drawing always ends.
TEST(TireContactTraces, StoredCountsAreKeptToTheRecordsLimits)
{
    TireContactParams t;
    t.traceCount = 1000;
    t.toolOptions[2] = 0;
    Zeichna::RecordingDrawContext dc;
    TireContact::CalcTraces(dc, t);
    // The 1000 is cut to 20 traces, each of 500 points and so 499 unbroken lines.
    EXPECT_EQ(Lines(dc).size(), 20u * 499);
    t.traceCount = -7;
    EXPECT_EQ(TireContact::TraceCount(t), 1);

    // Not only small and negative widths but also NaN and infinity end up at 0.01, since a grid
    // stepping by zero or NaN might never finish.
    for (const float width : {0.0f, -1.0f, std::nanf(""), INFINITY, 0.001f}) {
        t.gridWidth = width;
        EXPECT_EQ(TireContact::GridWidth(t), 0.01f) << width;
    }
    t.gridWidth = 0;
    dc.Clear();
    TireContact::DrawGrid(dc, t);
    const std::vector<Line> grid = Lines(dc);
    // View -3 .. 3 by -0.5 .. 2 at 0.01: about 600 columns and 250 rows.
    EXPECT_NEAR(static_cast<double>(grid.size()), 600 + 250, 4);
    for (const Line& l : grid) {
        EXPECT_EQ(l.pen.style, 2u);
        EXPECT_EQ(l.pen.color, 0xC0C0C0u);
    }
}

TEST(TireContactTraces, GridLinesRunFromTheOrigin)
{
    TireContactParams t;
    t.values[0] = -0.6f;
    t.values[1] = 0.6f;
    t.values[2] = 0.6f;
    t.values[3] = -0.1f;
    Zeichna::RecordingDrawContext dc;
    TireContact::DrawGrid(dc, t);
    std::vector<double> xs, ys;
    // A line with equal x at both ends is vertical and is noted by its x, the others by their
    // height.
    for (const Line& l : Lines(dc)) (l.a.x == l.b.x ? xs : ys).push_back(l.a.x == l.b.x ? l.a.x : l.a.y);
    // The order counts too: from 0 upwards first, then downwards from -0.25. Nothing lies below 0
    // in height, because the view ends at -0.1 before the first line there.
    EXPECT_EQ(xs, (std::vector<double>{0, 0.25, 0.5, -0.25, -0.5}));
    EXPECT_EQ(ys, (std::vector<double>{0, 0.25, 0.5}));
}

TEST(TireContactRecord, ResetRestoresDefaultsAndKeepsThePhoto)
{
    test_support::TempFolder dir;
    const std::filesystem::path side = dir.Path() / "side.bmp";
    test_support::WriteFile(side, test_support::Bmp24(40, 20));
    // This is the program's global record, which outlives the test; hence the unlocking and
    // clearing of the photo at the end.
    CTireContactImage& t = g_TireContactParams;
    ASSERT_TRUE(t.LoadPhoto(side));
    t.speed1 = 1;
    t.traceCount = 9;
    t.imageName = L"side.bmp";
    t.photo.SetScale(3);
    const Tensa::Vector3f points[2] = {{0, 0, 0}, {1, 0, 0}};
    t.drawing.AddEntityImpl(new Zeichna::CDxfLine(points, 2, false), false);
    t.Reset();
    EXPECT_NEAR(t.speed1, 30 * kKmhToMs, 1e-12);
    EXPECT_EQ(t.traceCount, 5);
    EXPECT_EQ(t.traceDirection, 1);
    // Reset drops the stored name and the drawing, while the loaded picture, its path and its
    // scale of 3 remain.
    EXPECT_TRUE(t.imageName.empty());
    EXPECT_EQ(t.drawing.GetNumEntities(), 0u);
    EXPECT_EQ(t.LoadedPhoto(), side);
    EXPECT_EQ(t.photo.m_dScale, 3.0);

    // A file that gives no picture keeps the one there is.
    const std::filesystem::path junk = dir.Path() / "junk.bmp";
    // It starts with a bitmap's signature, so telling it from a picture takes more than a look at
    // the first two bytes.
    test_support::WriteFile(junk, "BM not a picture");
    EXPECT_FALSE(t.LoadPhoto(junk));
    EXPECT_FALSE(t.LoadPhoto(dir.Path() / "missing.bmp"));
    EXPECT_EQ(t.LoadedPhoto(), side);

    // A locked picture keeps its side.
    t.photo.m_bLocked = 1;
    t.photo.SetMirror(true);
    EXPECT_EQ(t.photo.m_bMirror, 0);
    t.photo.m_bLocked = 0;
    t.photo.Clear();
}

} // namespace
