#include "zeichna/render/RecordingDrawContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

using Tensa::Vector2f;
using Tensa::Vector3f;
using Zeichna::DrawContext;
using Zeichna::RecordingDrawContext;

namespace {

constexpr double Pi = std::numbers::pi;

// A window of 1000 x 1000 pixels showing model x and y from 0 to 1000 / scale.
struct View : ::testing::Test {
    void Map(float pixelsPerUnit)
    {
        const float extent = 1000 / pixelsPerUnit;
        dc.SetMapping(Zeichna::fRect(0, extent, extent, 0), RECT{0, 0, 1000, 1000}, 0);
    }
    RecordingDrawContext dc;
};

} // namespace

TEST_F(View, CircleSegmentsFollowTheSizeOnScreen)
{
    Map(1);
    // k = 0.005 r px x 100 and n = 2 pi / acos(k / (k + 1)), rounded:
    // r 1000: k 500, acos(500/501) = 0.06317, n 99.5 -> 99 (floor of n + 0.5);
    // r 2: k 1, acos(1/2) = pi/3, n 6; r 0.4: k 0.2, acos(1/6) = 1.4033, n 4.48 -> 4.
    // r 100: k 50, n 31.6 -> 32.
    struct Case {
        float r;
        size_t segments;
    };
    for (const Case& c : {Case{1000, 99}, Case{2, 6}, Case{0.4f, 4}, Case{100, 32}, Case{1e6f, 355}}) {
        dc.Clear();
        Zeichna::DrawLogicCircle(dc, Vector3f(500, 500, 0), c.r, false);
        ASSERT_EQ(dc.calls.size(), 1u) << c.r;
        const auto& call = dc.calls[0];
        EXPECT_EQ(call.op, "DrawPolyline");
        EXPECT_EQ(call.count, c.segments + 1) << c.r;
        EXPECT_FALSE(call.closed);
        EXPECT_EQ(call.model.front(), call.model.back());
        EXPECT_EQ(call.model.front(), Tensa::Vector3d(500 + c.r, 500, 0));
    }
    dc.Clear();
    Zeichna::DrawLogicCircle(dc, Vector3f(500, 500, 0), 2, true);
    ASSERT_EQ(dc.calls.size(), 1u);
    EXPECT_EQ(dc.calls[0].op, "DrawPolygon");
    EXPECT_EQ(dc.calls[0].count, 6u);
    dc.Clear();
    Zeichna::DrawLogicCircle(dc, Vector3f(500, 500, 0), 0, false);
    Zeichna::DrawLogicArc(dc, Vector3f(500, 500, 0), -1, 0, 1);
    EXPECT_TRUE(dc.calls.empty());
}

TEST_F(View, CircleZoomLimits)
{
    Map(1);
    EXPECT_EQ(dc.GetCircleZoom(0, 0, 0, 0.0005f), 1.0);
    dc.SetViewRes(0);
    EXPECT_DOUBLE_EQ(dc.GetCircleZoom(0, 0, 0, 0.001f), Pi / 2);
    EXPECT_DOUBLE_EQ(dc.GetCircleZoom(0, 0, 0, 50000), Pi / 2);
}

TEST_F(View, PerspectiveCircleFollowsItsDistance)
{
    // Looking down -z from 10 units away with a 90 degree view into 100 x 100
    // pixels: 50 px per unit at the eye's distance 1, so a radius of 4 at
    // distance 10 shows 20 px; k = 20 / 2 = 10 and 2 pi / acos(10/11) = 14.62.
    dc.SetClipRect(RECT{0, 0, 100, 100});
    D3DXMATRIX view, proj;
    const D3DXVECTOR3 eye(0, 0, 10), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtRH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovRH(&proj, static_cast<float>(Pi / 2), 1.0f, 1.0f, 100.0f);
    dc.SetViewMatrix(view);
    dc.SetProjectionMatrix(proj);
    Zeichna::DrawLogicCircle(dc, Vector3f(0, 0, 0), 4, true);
    ASSERT_EQ(dc.calls.size(), 1u);
    EXPECT_EQ(dc.calls[0].count, 15u);
}

TEST_F(View, PickingKeepsTheTessellationOfTheView)
{
    Map(1);
    const double drawn = dc.GetCircleZoom(500, 500, 0, 100);
    dc.BeginSelect(RECT{498, 498, 503, 503});
    EXPECT_EQ(dc.GetCircleZoom(500, 500, 0, 100), drawn);
    dc.EndSelect();
}

TEST_F(View, ArcSweepsCounterClockwise)
{
    Map(1);
    Zeichna::DrawLogicArc(dc, Vector3f(500, 500, 0), 100, 3 * Pi / 2, Pi / 2);
    ASSERT_EQ(dc.calls.size(), 1u);
    const auto& pts = dc.calls[0].model;
    // Half of the 32 segments of the full circle.
    EXPECT_EQ(pts.size(), 17u);
    EXPECT_NEAR(pts.front().x, 500, 1e-3);
    EXPECT_NEAR(pts.front().y, 400, 1e-3);
    EXPECT_NEAR(pts[8].x, 600, 1e-3); // through angle 0
    EXPECT_NEAR(pts[8].y, 500, 1e-3);
    EXPECT_NEAR(pts.back().x, 500, 1e-3);
    EXPECT_NEAR(pts.back().y, 600, 1e-3);
}

TEST_F(View, ArcsKeepTheirPointsWhateverWasDrawnBefore)
{
    // Neighbours share a size, a start or a sweep.
    struct Arc {
        float scale;
        float r;
        double start, end;
    };
    const Arc arcs[] = {{1, 100, 0.2, 2.1},          {1, 100, 0.2, 2.1}, {1, 2, 0.2, 2.1},
                        {1, 100, 0.7, 2.6},          {1, 100, 0.0, 1},   {4, 100, 0.2, 2.1},
                        {1, 100, 3 * Pi / 2, Pi / 2}};
    auto draw = [&](const Arc& a) {
        Map(a.scale);
        dc.Clear();
        Zeichna::DrawLogicArc(dc, Vector3f(0, 0, 0), a.r, a.start, a.end);
        EXPECT_EQ(dc.calls.size(), 1u);
        return dc.calls.empty() ? std::vector<Tensa::Vector3d>() : dc.calls[0].model;
    };
    std::vector<std::vector<Tensa::Vector3d>> forward;
    for (const Arc& a : arcs) forward.push_back(draw(a));
    // 1.9 rad in steps of acos(k / (k + 1)): k 50, 0.1987 rad, 10 steps; k 1 (r 2),
    // the least 2 steps; k 200 (4 px a unit), 0.0998 rad, 19 steps.
    EXPECT_EQ(forward[0].size(), 11u);
    EXPECT_EQ(forward[2].size(), 3u);
    EXPECT_EQ(forward[5].size(), 20u);
    for (size_t i = std::size(arcs); i-- > 0;) {
        SCOPED_TRACE(i);
        const std::vector<Tensa::Vector3d> again = draw(arcs[i]);
        ASSERT_EQ(again.size(), forward[i].size());
        EXPECT_EQ(std::memcmp(again.data(), forward[i].data(), again.size() * sizeof(again[0])), 0);
    }
}

TEST_F(View, EllipseIsDrawnInItsOwnFrame)
{
    Map(1);
    // Axes turned by 90 degrees: the first radius runs along model y.
    const Tensa::Ellipse2f e(Vector2f(300, 400), Vector2f(0, 1), Vector2f(-1, 0), 200, 50);
    Zeichna::DrawLogicEllipse(dc, e, 5, 0, 2 * Pi, false);
    ASSERT_EQ(dc.calls.size(), 1u);
    const auto& w = dc.calls[0].window;
    // Parameter 0 lies at the centre plus 200 along y: window (300, 1000 - 600).
    EXPECT_NEAR(w.front().x, 300, 1e-3);
    EXPECT_NEAR(w.front().y, 400, 1e-3);
    EXPECT_EQ(dc.GetMatrixStackDepth(), 0u);
    EXPECT_EQ(dc.GetWorldMatrix()._43, 0);

    // Five units inside the tip of the long axis. The outline has 45
    // segments (k = 100, 2 pi / acos(100/101) = 44.65); the chord from the
    // tip to parameter 2 pi / 45 runs by (-6.958, -1.946), whose line lies
    // 5 x 6.958 / 7.225 = 4.815 from the pick point.
    float d = 1e9f;
    const Vector2f pick(300, 595);
    dc.BeginSelect(RECT{297, 397, 303, 403}); // around window (300, 400)
    EXPECT_TRUE(Zeichna::PickLogicEllipse(dc, e, 5, 0, 2 * Pi, &pick, d));
    dc.EndSelect();
    EXPECT_NEAR(d, 4.815, 0.002);
}

TEST_F(View, PickCircle)
{
    Map(1);
    float d = 1e9f;
    const Vector2f cursor(600, 500);
    dc.BeginSelect(RECT{597, 497, 603, 503});
    // The cursor one unit inside the outline: the chord lines next to it lie
    // cos(pi / 32) from it.
    EXPECT_TRUE(Zeichna::PickLogicCircle(dc, Vector3f(500, 500, 0), 101, &cursor, d));
    EXPECT_NEAR(d, std::cos(Pi / 32), 1e-3);
    // Around the pick box, never touching it.
    float far = 1e9f;
    EXPECT_FALSE(Zeichna::PickLogicCircle(dc, Vector3f(600, 500, 0), 50, &cursor, far));
    EXPECT_EQ(far, 1e9f);
    EXPECT_FALSE(Zeichna::PickLogicCircle(dc, Vector3f(600, 500, 0), 0, &cursor, far));
    dc.EndSelect();
}

TEST_F(View, FlatArrowHeadsAndTicks)
{
    Map(1);
    const Vector3f line[2] = {{0, 0, 0}, {10, 0, 0}};
    dc.DrawArrows3D(line, 1, DrawContext::ArrowAtStart);
    ASSERT_EQ(dc.calls.size(), 1u);
    EXPECT_EQ(dc.calls[0].op, "DrawTriangles");
    const auto& t = dc.calls[0].model;
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0], Tensa::Vector3d(0, 0, 0));
    EXPECT_NEAR(t[1].x, 1, 1e-6);
    EXPECT_NEAR(t[1].y, 0.268, 1e-6);
    EXPECT_NEAR(t[2].x, 1, 1e-6);
    EXPECT_NEAR(t[2].y, -0.268, 1e-6);

    dc.Clear();
    dc.DrawArrows3D(Vector3f(0, 0, 0), Vector3f(10, 0, 0), 2, DrawContext::ArrowAtEnd | DrawContext::TickAtStart);
    ASSERT_EQ(dc.calls.size(), 2u);
    EXPECT_EQ(dc.calls[0].model[0], Tensa::Vector3d(10, 0, 0));
    EXPECT_NEAR(dc.calls[0].model[1].x, 8, 1e-6);
    EXPECT_EQ(dc.calls[1].op, "DrawLines");
    EXPECT_NEAR(dc.calls[1].model[0].y, 1, 1e-6);
    EXPECT_NEAR(dc.calls[1].model[1].y, -1, 1e-6);

    dc.Clear();
    dc.DrawArrows3D(Vector3f(0, 0, 0), Vector3f(0.005f, 0, 0), 1, DrawContext::ArrowAtStart);
    EXPECT_TRUE(dc.calls.empty());
}

TEST_F(View, ConeArrowHeads)
{
    Map(100);
    const D3DXMATRIX before = dc.GetWorldMatrix();
    dc.DrawArrows3D(Vector3f(0, 5, 0), Vector3f(10, 5, 0), 1, DrawContext::ArrowAtStart | DrawContext::ArrowCones);
    ASSERT_EQ(dc.calls.size(), 1u);
    const auto& fan = dc.calls[0];
    EXPECT_EQ(fan.op, "DrawTriangleFan");
    EXPECT_EQ(fan.count, 12u);
    ASSERT_EQ(fan.window.size(), 14u);
    // Apex at the start point, window (0, 500); rim one unit on, 100 px.
    EXPECT_NEAR(fan.window[0].x, 0, 1e-3);
    EXPECT_NEAR(fan.window[0].y, 500, 1e-3);
    float reach = 0;
    for (size_t k = 1; k < 14; ++k) {
        EXPECT_NEAR(fan.window[k].x, 100, 1e-3);
        EXPECT_LE(std::fabs(fan.window[k].y - 500), 26.8f + 1e-3f);
        reach = std::max(reach, std::fabs(fan.window[k].y - 500));
    }
    EXPECT_GE(reach, 26.8f * std::cos(static_cast<float>(Pi / 12)) - 1e-3f);
    EXPECT_EQ(fan.window[13], fan.window[1]);
    EXPECT_EQ(std::memcmp(&before, &dc.GetWorldMatrix(), sizeof before), 0);
}

TEST_F(View, TwoDimensionalArrowsHandTheWindowPointsOn)
{
    Map(1);
    dc.DrawArrows(Vector2f(100, 100), Vector2f(103, 104), 0.5f,
                  DrawContext::ArrowAtEnd | DrawContext::ArrowSizeInUnits);
    ASSERT_EQ(dc.calls.size(), 1u);
    const auto& c = dc.calls[0];
    EXPECT_EQ(c.op, "DrawArrowsCV");
    EXPECT_FLOAT_EQ(c.length, 5);
    EXPECT_FLOAT_EQ(c.fsize, 0.5f);
    EXPECT_FLOAT_EQ(c.window[0].x, 100);
    EXPECT_FLOAT_EQ(c.window[0].y, 900);
    EXPECT_FLOAT_EQ(c.window[1].y, 896);

    dc.Clear();
    dc.DrawArrows(Vector2f(100, 100), Vector2f(103, 104), 0.5f, DrawContext::ArrowAtEnd);
    EXPECT_FLOAT_EQ(dc.calls.at(0).length, 1);

    dc.Clear();
    dc.DrawArrows(Tensa::Vector2d(-5, 100), Tensa::Vector2d(-3, 104), 0.5f, DrawContext::ArrowAtEnd);
    EXPECT_TRUE(dc.calls.empty()); // both beyond the left edge

    D3DXMATRIX p;
    D3DXMatrixPerspectiveFovLH(&p, 1.0f, 1.0f, 1.0f, 100.0f);
    dc.SetProjectionMatrix(p);
    dc.DrawArrows(Vector2f(100, 100), Vector2f(103, 104), 0.5f, DrawContext::ArrowAtEnd);
    EXPECT_TRUE(dc.calls.empty());
}

TEST_F(View, NurbsCurvesGoThroughTheRenderer)
{
    Map(1);
    // Degree 1 with clamped knots: the control polygon itself.
    const Zeichna::H3POINT cps[3] = {{100, 100, 0, 1}, {200, 300, 0, 1}, {400, 100, 0, 1}};
    const double knots[5] = {0, 0, 1, 2, 2};
    dc.DrawNurbCurve(cps, 3, knots, 1, 2, false);
    // One polyline per knot span, meeting at the middle control point.
    ASSERT_EQ(dc.calls.size(), 2u);
    const auto& first = dc.calls[0].model;
    const auto& second = dc.calls[1].model;
    EXPECT_EQ(first.front(), Tensa::Vector3d(100, 100, 0));
    EXPECT_EQ(first.back(), Tensa::Vector3d(200, 300, 0));
    EXPECT_EQ(second.front(), Tensa::Vector3d(200, 300, 0));
    EXPECT_EQ(second.back(), Tensa::Vector3d(400, 100, 0));

    dc.BeginSelect(RECT{198, 698, 203, 703}); // window of (200, 300)
    EXPECT_TRUE(dc.ClipNurbCurve(cps, 3, knots, 1, 2, false));
    dc.EndSelect();
    dc.BeginSelect(RECT{698, 698, 703, 703});
    EXPECT_FALSE(dc.ClipNurbCurve(cps, 3, knots, 1, 2, false));
    dc.EndSelect();
    EXPECT_FALSE(dc.ClipNurbCurve(cps, 1, knots, 1, 2, false));
}
