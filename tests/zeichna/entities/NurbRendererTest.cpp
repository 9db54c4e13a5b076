#include "zeichna/entities/NurbCurve.h"
#include "zeichna/entities/NurbRenderer.h"
#include "zeichna/render/RecordingDrawContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Zeichna;

namespace {

using Points = util::PodVector<NurbEvaluator::CurvePoint>;

// A window of 1000 x 1000 pixels showing model x and y from 0 to 1000 / scale.
struct Render : ::testing::Test {
    void Map(float pixelsPerUnit, float originX = 0)
    {
        const float extent = 1000 / pixelsPerUnit;
        dc.SetMapping(fRect(originX, extent, originX + extent, 0), RECT{0, 0, 1000, 1000}, WVT::ScaleMode(0));
    }
    // The point counts of the polylines drawn.
    std::vector<size_t> Polylines() const
    {
        std::vector<size_t> counts;
        for (const auto& c : dc.calls) {
            EXPECT_EQ("DrawPolyline", c.op);
            counts.push_back(c.count);
        }
        return counts;
    }
    RecordingDrawContext dc;
    NurbRenderer r;
};

// A straight cubic from (0, 0.5) to (1, 0.5) at constant speed, over [0, L].
std::vector<H3POINT> StraightCubic()
{
    return {{0, .5, 0, 1}, {1. / 3, .5, 0, 1}, {2. / 3, .5, 0, 1}, {1, .5, 0, 1}};
}

TEST_F(Render, StepsPerUnitOnTwoSpans)
{
    const double knots[9] = {0, 0, 0, 0, 1, 2, 2, 2, 2};
    const std::vector<H3POINT> pts = {{0, 0, 0, 1}, {1, 2, 0, 1}, {2, -1, 0, 1}, {3, 3, 0, 1}, {4, 0, 0, 1}};
    r.SetSamplingMethod(NurbRenderer::StepsPerUnit);
    r.SetUStep(2);
    Points out;
    r.EvalCurve(out, nullptr, pts.data(), 5, knots, 3, 2, false);
    ASSERT_EQ(3u + 2u, out.Size()); // the shared span end once
    const NurbCurve c(pts.data(), 5, sizeof(H3POINT), knots, 3);
    const double params[5] = {0, 0.5, 1, 1.5, 2};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(params[i], out[i].u);
        E3POINT p;
        c.RPoint(params[i], p);
        EXPECT_NEAR(p.x, out[i].x, 1e-9);
        EXPECT_NEAR(p.y, out[i].y, 1e-9);
        EXPECT_EQ(0.0, out[i].z);
    }
}

TEST_F(Render, StepsPerUnitFollowsTheSpanLength)
{
    Map(1000);
    const std::vector<H3POINT> pts = StraightCubic();
    r.SetSamplingMethod(NurbRenderer::StepsPerUnit);
    r.SetUStep(100);
    const double half[8] = {0, 0, 0, 0, .5, .5, .5, .5};
    r.DrawCurve(dc, pts.data(), 4, half, 3, 2, false);
    const double tiny[8] = {0, 0, 0, 0, .004, .004, .004, .004};
    r.DrawCurve(dc, pts.data(), 4, tiny, 3, 2, false);
    EXPECT_EQ((std::vector<size_t>{51, 2}), Polylines());
}

TEST_F(Render, SegmentLengthFromTheFirstDerivative)
{
    // 1000 pixels per unit: the span runs at 1000 window units per parameter
    // unit, so tolerance 50 gives step 0.05 (20 segments); u step 100 allows
    // steps down to 0.01, u step 10 only to 0.1, which splits the span once.
    // A quadratic keeps every control point exact in single precision.
    Map(1000);
    const std::vector<H3POINT> pts = {{0, .5, 0, 1}, {.5, .5, 0, 1}, {1, .5, 0, 1}};
    const double knots[6] = {0, 0, 0, 1, 1, 1};
    r.SetSamplingMethod(NurbRenderer::SegmentLength);
    r.SetSamplingTolerance(50);
    r.SetCulling(false);
    r.SetUStep(100);
    r.DrawCurve(dc, pts.data(), 3, knots, 2, 2, false);
    EXPECT_EQ((std::vector<size_t>{21}), Polylines());
    dc.Clear();
    r.SetUStep(10);
    r.DrawCurve(dc, pts.data(), 3, knots, 2, 2, false);
    EXPECT_EQ((std::vector<size_t>{11, 11}), Polylines());
    EXPECT_NEAR(0.5, dc.calls[0].model.back().x, 1e-6);
    EXPECT_NEAR(0.5, dc.calls[1].model.front().x, 1e-6);
}

TEST_F(Render, ChordDeviationOfAStraightSpanIsOneSegment)
{
    Map(1000);
    const std::vector<H3POINT> pts = StraightCubic();
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    r.SetSamplingMethod(NurbRenderer::ChordDeviation);
    r.SetErrorTolerance(0.5);
    r.SetUStep(50);
    r.DrawCurve(dc, pts.data(), 4, knots, 3, 2, false);
    EXPECT_EQ((std::vector<size_t>{2}), Polylines());
}

TEST_F(Render, RationalCircleThroughTheContext)
{
    Map(100, -5);
    const double h = std::sqrt(0.5);
    const R2POINT ring[9] = {{1, 0, 1},   {1, 1, h},  {0, 1, 1},  {-1, 1, h}, {-1, 0, 1},
                             {-1, -1, h}, {0, -1, 1}, {1, -1, h}, {1, 0, 1}};
    const double knots[12] = {0, 0, 0, .25, .25, .5, .5, .75, .75, 1, 1, 1};
    const NurbCurve c(ring, 9, sizeof(R2POINT), knots, 2);
    // Through the context: its own renderer (chord deviation, culling on).
    dc.DrawNurbCurve(c.GetControlPoints().Data(), 9, knots, 2, 2, true);
    ASSERT_EQ(4u, dc.calls.size());
    size_t total = 0;
    for (const auto& call : dc.calls) {
        total += call.count;
        for (const auto& p : call.model) EXPECT_NEAR(1.0, std::hypot(p.x, p.y), 1e-6);
    }
    // A radius of 100 pixels within half a pixel needs about 22 chords:
    // step sqrt(8 e / v) with v the second-difference bound.
    EXPECT_GT(total, 16u);
    EXPECT_LT(total, 60u);
}

TEST_F(Render, CulledCurveDrawsAndHitsNothing)
{
    Map(1000);
    std::vector<H3POINT> pts = StraightCubic();
    for (H3POINT& p : pts) p.x -= 2; // all left of the view
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    r.SetSamplingMethod(NurbRenderer::ChordDeviation);
    r.SetCulling(true);
    r.DrawCurve(dc, pts.data(), 4, knots, 3, 2, false);
    EXPECT_TRUE(dc.calls.empty());
    EXPECT_FALSE(r.ClipCurve(dc, pts.data(), 4, knots, 3, 2, false));
    Points out;
    r.EvalCurve(out, &dc, pts.data(), 4, knots, 3, 2, false);
    EXPECT_EQ(0u, out.Size());
}

TEST_F(Render, PickingUsesTheVisibleStep)
{
    Map(1000);
    const std::vector<H3POINT> pts = StraightCubic();
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    r.SetSamplingMethod(NurbRenderer::SegmentLength);
    r.SetCulling(true);
    dc.BeginSelect(RECT{698, 498, 703, 503}); // around model (0.7, 0.5)
    EXPECT_TRUE(r.ClipCurve(dc, pts.data(), 4, knots, 3, 2, false));
    dc.EndSelect();
    dc.BeginSelect(RECT{698, 298, 703, 303}); // model (0.7, 0.7): beside it
    EXPECT_FALSE(r.ClipCurve(dc, pts.data(), 4, knots, 3, 2, false));
    dc.EndSelect();
}

TEST_F(Render, NearlyEqualKnotsMerge)
{
    const double knots[10] = {0, 0, 0, 0, 1, 1 + 5e-6, 2, 2, 2, 2};
    const std::vector<H3POINT> pts = {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1},
                                      {3, 1, 0, 1}, {4, 0, 0, 1}, {5, 1, 0, 1}};
    r.SetSamplingMethod(NurbRenderer::StepsPerUnit);
    r.SetUStep(1);
    Points out;
    r.EvalCurve(out, nullptr, pts.data(), 6, knots, 3, 2, false);
    ASSERT_EQ(3u, out.Size());
    EXPECT_EQ(1.0, out[1].u);
    EXPECT_EQ(2.0, out[2].u);
}

TEST_F(Render, InputThatFormsNoCurveDrawsNothing)
{
    Map(1000);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<H3POINT> pts(40, H3POINT{0.5, 0.5, 0, 1});
    std::vector<double> knots(80);
    for (size_t i = 0; i < knots.size(); ++i) knots[i] = double(i);
    // The surface shares the checks of degree, count and knots.
    struct Case {
        int count;
        int degree;
        int dim;
        double bad;
        bool surfaceToo;
    } cases[] = {
        {40, 33, 2, 0, true}, {3, 3, 2, 0, true},   {5, -1, 2, 0, true},
        {5, 2, 4, 0, false},  {5, 2, 2, nan, true}, {5, 2, 2, -1, true},
    };
    for (const Case& c : cases) {
        std::vector<double> k = knots;
        if (c.bad != 0) k[3] = c.bad;
        r.DrawCurve(dc, pts.data(), c.count, k.data(), c.degree, c.dim, false);
        EXPECT_FALSE(r.ClipCurve(dc, pts.data(), c.count, k.data(), c.degree, c.dim, false));
        if (c.surfaceToo) {
            EXPECT_FALSE(r.ClipSurface(dc, false, pts.data(), c.count, k.data(), c.degree, 1, k.data(), 0, false));
        }
    }
    r.DrawCurve(dc, nullptr, 4, knots.data(), 3, 2, false);
    EXPECT_TRUE(dc.calls.empty());
}

TEST_F(Render, EndlessSettingsAndBrokenPointsStillEnd)
{
    Map(1000);
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    const std::vector<H3POINT> bent = {{0, 0, 0, 1}, {0.3, 1, 0, 1}, {0.6, -1, 0, 1}, {1, 0, 0, 1}};
    r.SetSamplingMethod(NurbRenderer::ChordDeviation);
    r.SetErrorTolerance(0);
    r.DrawCurve(dc, bent.data(), 4, knots, 3, 2, false);
    EXPECT_FALSE(dc.calls.empty());
    dc.Clear();
    r.SetErrorTolerance(1e-300); // steps far below the minimum: split to the depth cap
    r.SetUStep(1);
    r.DrawCurve(dc, bent.data(), 4, knots, 3, 2, false);
    EXPECT_GT(dc.calls.size(), 1000u);
    EXPECT_LE(dc.calls.size(), size_t(1) << NurbRenderer::kMaxDepth);
    for (const auto& c : dc.calls) EXPECT_EQ(2u, c.count); // the smallest step: u step 1 per piece
    dc.Clear();
    std::vector<H3POINT> broken = bent;
    broken[1].y = std::numeric_limits<double>::infinity();
    r.SetErrorTolerance(0.5);
    r.SetUStep(50);
    r.DrawCurve(dc, broken.data(), 4, knots, 3, 2, false);
    r.SetSamplingMethod(NurbRenderer::SegmentLength);
    broken[2].x = std::numeric_limits<double>::quiet_NaN();
    r.DrawCurve(dc, broken.data(), 4, knots, 3, 2, false);
    SUCCEED();
}

TEST_F(Render, SurfacesAsWireAndShadedMeshes)
{
    Map(100);
    const double k[4] = {0, 0, 1, 1};
    const H3POINT pts[4] = {{1, 1, 0, 1}, {1, 5, 0, 1}, {5, 1, 0, 1}, {5, 5, 1, 1}};
    r.SetSamplingMethod(NurbRenderer::StepsPerUnit);
    r.SetUStep(2);
    r.SetVStep(4);
    r.DrawSurface(dc, false, pts, 2, k, 1, 2, k, 1, false);
    EXPECT_EQ((std::vector<size_t>{5, 10, 10, 5}), Polylines());
    dc.Clear();
    r.DrawSurface(dc, true, pts, 2, k, 1, 2, k, 1, false);
    ASSERT_EQ(2u, dc.calls.size());
    EXPECT_EQ("DrawTriangleStrip", dc.calls[0].op);

    // Adaptive: a planar bilinear patch needs no refinement at all.
    dc.Clear();
    r.SetSamplingMethod(NurbRenderer::ChordDeviation);
    r.SetCulling(true);
    r.DrawSurface(dc, false, pts, 2, k, 1, 2, k, 1, false);
    EXPECT_EQ((std::vector<size_t>{2, 4, 2}), Polylines());

    dc.BeginSelect(RECT{298, 698, 303, 703}); // model (3, 3) inside the patch
    EXPECT_TRUE(r.ClipSurface(dc, true, pts, 2, k, 1, 2, k, 1, false));
    EXPECT_FALSE(r.ClipSurface(dc, false, pts, 2, k, 1, 2, k, 1, false)); // between the wires
    dc.EndSelect();
    dc.BeginSelect(RECT{898, 98, 903, 103});
    EXPECT_FALSE(r.ClipSurface(dc, true, pts, 2, k, 1, 2, k, 1, false));
    dc.EndSelect();
}

TEST_F(Render, CurvedSurfaceRefinesBothDirections)
{
    Map(100);
    // A biquadratic dome over [1, 9] x [1, 9].
    H3POINT pts[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) pts[i * 3 + j] = {1.0 + 4 * i, 1.0 + 4 * j, (i == 1 && j == 1) ? 2.0 : 0.0, 1};
    pts[4] = {7, 7, 2, 1}; // pulls the middle in x and y: curved in the plan view
    const double k[6] = {0, 0, 0, 1, 1, 1};
    r.SetSamplingMethod(NurbRenderer::ChordDeviation);
    r.SetErrorTolerance(0.5);
    r.SetUStep(2);
    r.SetVStep(2);
    r.DrawSurface(dc, false, pts, 3, k, 2, 3, k, 2, false);
    // One patch drawn whole would be three polylines; with u and v steps of 2
    // it is split in both directions into several meshes.
    EXPECT_GE(dc.calls.size(), 4u * 3u);
    for (const auto& c : dc.calls)
        for (const auto& p : c.model) {
            EXPECT_GE(p.x, 1.0 - 1e-5);
            EXPECT_LE(p.x, 9.0 + 1e-5);
        }
}

} // namespace
