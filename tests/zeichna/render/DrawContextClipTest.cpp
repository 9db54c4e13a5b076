#include "zeichna/render/RecordingDrawContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

using Tensa::Vector2f;
using Tensa::Vector3f;
using Zeichna::DrawContext;
using Zeichna::RecordingDrawContext;

namespace {

// One pixel per model unit on a 1000 x 1000 window; model y up, window y down.
struct PixelView : ::testing::Test {
    PixelView() { dc.SetMapping(Zeichna::fRect(0, 1000, 1000, 0), RECT{0, 0, 1000, 1000}, 0); }
    RecordingDrawContext dc;
};

} // namespace

TEST_F(PixelView, PolylinesAcceptedAndRejectedWhole)
{
    const Vector3f inside[3] = {{10, 10, 0}, {500, 20, 0}, {900, 900, 0}};
    EXPECT_TRUE(dc.ClipPolyline(3, inside, sizeof(Vector3f)));
    const Vector3f left[3] = {{-10, 10, 0}, {-500, 20, 0}, {-1, 900, 0}};
    EXPECT_FALSE(dc.ClipPolyline(3, left, sizeof(Vector3f)));
    EXPECT_FALSE(dc.ClipPolyline(1, inside, sizeof(Vector3f)));
}

TEST_F(PixelView, SegmentsThroughAndPastTheRectangle)
{
    EXPECT_TRUE(dc.ClipLine(Vector2f(-100, 500), Vector2f(1100, 520), 0.0f));
    // Both ends above the window.
    EXPECT_FALSE(dc.ClipLine(Vector3f(-100, 1050, 0), Vector3f(50, 1200, 0)));
    // From left of the window to above it, passing outside the corner (0, 1000).
    EXPECT_FALSE(dc.ClipLine(Vector3f(-100, 950, 0), Vector3f(50, 1100, 0)));
    // The same kind of line cutting the corner.
    EXPECT_TRUE(dc.ClipLine(Vector3f(-100, 890, 0), Vector3f(50, 1040, 0)));
    // Separate segments: only the second crosses.
    const Tensa::Vector2d pairs[4] = {{-5, -5}, {-1, 2000}, {-5, 400}, {2000, 300}};
    EXPECT_TRUE(dc.ClipLines(2, pairs, 0.0, sizeof(Tensa::Vector2d)));
    EXPECT_FALSE(dc.ClipLines(1, pairs, 0.0, sizeof(Tensa::Vector2d)));
    EXPECT_FALSE(dc.ClipLines(0, pairs, 0.0, sizeof(Tensa::Vector2d)));
}

TEST_F(PixelView, TrianglesAndPolygons)
{
    // Vertices beyond three different edges; the triangle covers the window.
    const Vector3f big[3] = {{-5000, -5000, 0}, {8000, -5000, 0}, {500, 8000, 0}};
    EXPECT_TRUE(dc.ClipTriangles(1, big, sizeof(Vector3f)));
    EXPECT_TRUE(dc.ClipPolygon(3, big, sizeof(Vector3f)));
    // Outside the corner (1000, 1000) without reaching it.
    const Vector3f corner[3] = {{1100, 950, 0}, {1100, 1100, 0}, {950, 1100, 0}};
    EXPECT_FALSE(dc.ClipTriangles(1, corner, sizeof(Vector3f)));
    EXPECT_FALSE(dc.ClipPolygon(2, big, sizeof(Vector3f)));
    // A strip whose second triangle reaches in.
    const Vector3f strip[4] = {{1100, 950, 0}, {1100, 1100, 0}, {950, 1100, 0}, {1200, 500, 0}};
    EXPECT_TRUE(dc.ClipTriangleStrip(2, strip, sizeof(Vector3f)));
    EXPECT_FALSE(dc.ClipTriangleStrip(1, strip, sizeof(Vector3f)));
}

TEST_F(PixelView, PolygonCountsEveryVertex)
{
    // 40 vertices: the first 32 all lie left of the window, the rest reach
    // deep into it. Judged by its first 32 vertices alone the polygon would
    // be culled.
    std::vector<Vector3f> pts;
    for (int i = 0; i < 32; ++i) pts.emplace_back(-100.0f, 10.0f * i, 0.0f);
    for (int i = 0; i < 8; ++i) pts.emplace_back(600.0f, 310.0f - 40.0f * i, 0.0f);
    ASSERT_EQ(pts.size(), 40u);
    EXPECT_TRUE(dc.ClipPolygon(pts.size(), pts.data(), sizeof(Vector3f)));
    EXPECT_FALSE(dc.ClipPolygon(32, pts.data(), sizeof(Vector3f)));

    // A large ring around the pick point.
    std::vector<Vector2f> ring;
    for (int i = 0; i < 100; ++i) {
        const double a = 2 * std::numbers::pi * i / 100;
        ring.emplace_back(static_cast<float>(500 + 3000 * std::cos(a)), static_cast<float>(500 + 3000 * std::sin(a)));
    }
    dc.BeginSelect(RECT{498, 498, 503, 503});
    EXPECT_TRUE(dc.ClipPolygon(ring.size(), ring.data(), 0.0f, sizeof(Vector2f)));
    EXPECT_FALSE(dc.ClipPolyline(ring.size(), ring.data(), 0.0f, sizeof(Vector2f)));
    dc.EndSelect();
}

TEST_F(PixelView, ClipPointsFindsTheFirstInside)
{
    const Vector3f pts[3] = {{-1, 5, 0}, {0, 5, 0}, {5, 5, 0}};
    EXPECT_EQ(dc.ClipPoints(3, pts, sizeof(Vector3f)), 1);
    EXPECT_EQ(dc.ClipPoints(2, pts + 1, sizeof(Vector3f)), 0); // on the left edge
    EXPECT_EQ(dc.ClipPoints(1, pts, sizeof(Vector3f)), -1);
    EXPECT_EQ(dc.ClipPoints(0, pts, sizeof(Vector3f)), -1);
}

TEST_F(PixelView, BoundingBoxCodes)
{
    EXPECT_EQ(dc.ClipBoundingBox(Tensa::AxisAlignedBox3f()), DrawContext::ClipAllOutside);
    EXPECT_EQ(dc.ClipBoundingBox(Tensa::AxisAlignedBox3f({10, 10, 0}, {20, 20, 5})), 0u);
    // Left of the window: union and common part both ClipLeft.
    EXPECT_EQ(dc.ClipBoundingBox(Tensa::AxisAlignedBox2d({-20, 10}, {-10, 20})), 0x0101u);
    // Straddling the left edge: in the union only.
    EXPECT_EQ(dc.ClipBoundingBox(Tensa::AxisAlignedBox2f({-20, 10}, {10, 20})), 0x0001u);
    EXPECT_EQ(dc.ClipBoundingBox(Tensa::AxisAlignedBox2f({5, 10}, {4, 20})), DrawContext::ClipAllOutside);
}

TEST_F(PixelView, MapPointsMarksOutsidePoints)
{
    const Vector3f pts[3] = {{10.4f, 20, 0}, {-50, 20, 0}, {999.5f, 0.5f, 0}};
    POINT out[3];
    ASSERT_TRUE(dc.MapPoints(3, pts, sizeof(Vector3f), out, sizeof(POINT)));
    EXPECT_EQ(out[0], (POINT{10, 980}));
    EXPECT_EQ(out[1], (POINT{DrawContext::OutsidePoint, DrawContext::OutsidePoint}));
    EXPECT_EQ(out[2], (POINT{1000, 1000})); // 999.5 rounds up, 999.5 window y too

    Vector2f f[3];
    ASSERT_TRUE(dc.MapPoints(3, pts, sizeof(Vector3f), f, sizeof(Vector2f)));
    EXPECT_FLOAT_EQ(f[1].x, -50);

    const Vector3f left[2] = {{-10, 1, 0}, {-20, 2, 0}};
    POINT untouched[2] = {{7, 7}, {7, 7}};
    EXPECT_FALSE(dc.MapPoints(2, left, sizeof(Vector3f), untouched, sizeof(POINT)));
    EXPECT_EQ(untouched[0], (POINT{7, 7}));

    POINT one;
    EXPECT_TRUE(dc.MapPoint(Tensa::Vector2d(3.5, 4), one));
    EXPECT_EQ(one, (POINT{4, 996}));
    EXPECT_FALSE(dc.MapPoint(Tensa::Vector2d(-3.5, 4), one));

    Vector3f depth;
    dc.TranslateZ(7);
    EXPECT_TRUE(dc.MapPointWithDepth(Vector3f(1, 1, 2), depth));
    EXPECT_FLOAT_EQ(depth.z, 9);
}

TEST_F(PixelView, PickRectangleDecidesHits)
{
    const D3DXMATRIX before = dc.GetProjectionMatrix();
    // The cursor at window (500, 500), a 5 x 5 pick box around it.
    dc.BeginSelect(RECT{498, 498, 503, 503});
    EXPECT_TRUE(dc.IsSelectMode());
    // Window y 502 is model y 498: two pixels off the cursor.
    EXPECT_TRUE(dc.ClipLine(Vector2f(0, 498), Vector2f(1000, 498), 0.0f));
    // Window y 510: ten pixels off.
    EXPECT_FALSE(dc.ClipLine(Vector2f(0, 490), Vector2f(1000, 490), 0.0f));
    EXPECT_FALSE(dc.ClipLine(Vector2f(0, 510), Vector2f(1000, 510), 0.0f));
    // A diagonal through the cursor.
    EXPECT_TRUE(dc.ClipLine(Vector2f(0, 0), Vector2f(1000, 1000), 0.0f));
    EXPECT_EQ(dc.ClipPoints(1, &Vector3f::ZERO, sizeof(Vector3f)), -1);
    const Vector3f cursor(500, 500, 0);
    EXPECT_EQ(dc.ClipPoints(1, &cursor, sizeof(Vector3f)), 0);
    // Sizes on screen are still measured with the projection of the view.
    const D3DXMATRIX& render = dc.GetModelToWindowMatrixForRender();
    EXPECT_FLOAT_EQ(render._11, 1);
    EXPECT_FLOAT_EQ(render._22, -1);
    dc.EndSelect();
    EXPECT_FALSE(dc.IsSelectMode());
    EXPECT_EQ(std::memcmp(&before, &dc.GetProjectionMatrix(), sizeof before), 0);
    EXPECT_TRUE(dc.HasOrthoProjection());
    EXPECT_TRUE(dc.ClipLine(Vector2f(0, 490), Vector2f(1000, 490), 0.0f));
}

TEST_F(PixelView, IndexedLines)
{
    const Vector3f v[4] = {{-10, -10, 0}, {-10, 2000, 0}, {2000, 500, 0}, {-20, 500, 0}};
    const short miss[2] = {0, 1};
    const short hit[4] = {0, 1, 2, 3};
    const short bad[2] = {0, 9};
    EXPECT_FALSE(dc.ClipIndexedLines(1, miss, 4, v));
    EXPECT_TRUE(dc.ClipIndexedLines(2, hit, 4, v));
    EXPECT_FALSE(dc.ClipIndexedLines(1, bad, 4, v));
}

TEST(DrawContextDistances, LowerTheRunningMinimumOnly)
{
    float d = 100;
    Zeichna::GetPointDist(Vector3f(3, 4, 9), Vector2f(0, 0), d);
    EXPECT_FLOAT_EQ(d, 5);
    Zeichna::GetPointDist(Vector3f(30, 40, 0), Vector2f(0, 0), d);
    EXPECT_FLOAT_EQ(d, 5);
    // The infinite line: a point beyond the end of the segment is on it.
    Zeichna::GetLineDist(Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector2f(7, 0), d);
    EXPECT_FLOAT_EQ(d, 0);

    d = 100;
    const Vector2f poly[3] = {{0, 0}, {10, 0}, {10, 10}};
    Zeichna::GetPolylineDist(1, poly, Vector2f(5, 5), d);
    EXPECT_FLOAT_EQ(d, 100);
    Zeichna::GetPolylineDist(3, poly, Vector2f(8, 3), d);
    EXPECT_FLOAT_EQ(d, 2);
    d = 100;
    Zeichna::GetLineListDist(1, poly + 1, Vector2f(13, 4), d);
    EXPECT_FLOAT_EQ(d, 3);
    d = 100;
    Zeichna::GetPointListDist(3, poly, Vector2f(10, 7), d);
    EXPECT_FLOAT_EQ(d, 3);
}

TEST(DrawContextPerspective, NearPlaneAndWeights)
{
    RecordingDrawContext dc;
    dc.SetClipRect(RECT{0, 0, 100, 100});
    D3DXMATRIX view, proj;
    const D3DXVECTOR3 eye(0, 0, -10), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&proj, static_cast<float>(std::numbers::pi / 2), 1.0f, 1.0f, 100.0f);
    dc.SetViewMatrix(view);
    dc.SetProjectionMatrix(proj);
    ASSERT_TRUE(dc.HasPerspectiveProjection());
    // The origin lies 10 in front of the eye, at the centre: homogeneous
    // window (50 w, 50 w) with w = 10.
    Vector2f w;
    EXPECT_TRUE(dc.MapPoint(Vector3f(0, 0, 0), w));
    EXPECT_NEAR(w.x, 500, 1e-3);
    EXPECT_NEAR(w.y, 500, 1e-3);
    // Behind the eye, beyond the near plane.
    const Vector3f behind(0, 0, -20);
    EXPECT_EQ(dc.ClipPoints(1, &behind, sizeof(Vector3f)), -1);
    // 45 degrees off the axis is the window's edge; beyond it, outside.
    const Vector3f edge[2] = {{9.9f, 0, 0}, {10.1f, 0, 0}};
    EXPECT_EQ(dc.ClipPoints(1, &edge[0], sizeof(Vector3f)), 0);
    EXPECT_EQ(dc.ClipPoints(1, &edge[1], sizeof(Vector3f)), -1);
}

namespace {

struct ClipperView : RecordingDrawContext {
    using DrawContext::ClipArray;
    using DrawContext::ClipPolygonCV;
    using DrawContext::ProcessVertices;
    ClipperView() { SetMapping(Zeichna::fRect(0, 1000, 1000, 0), RECT{0, 0, 1000, 1000}, 0); }
};

} // namespace

// Boxes are coded with shortcuts in parallel views: the codes must equal
// those of their eight corners mapped one by one, also where a corner lands
// a hair from an edge under a turned and tilted view.
TEST(DrawContextClipper, BoundingBoxCodesEqualTheirCorners)
{
    // Views turned by a quarter, a half and three quarters, and tilted: each
    // corner then sets a different edge of the box's window extent.
    const D3DXVECTOR3 ups[4] = {{0.3f, 1.0f, 0.2f}, {1.0f, -0.3f, 0.2f}, {-0.3f, -1.0f, 0.2f}, {-1.0f, 0.3f, 0.2f}};
    for (const D3DXVECTOR3& up : ups) {
        ClipperView dc;
        D3DXMATRIX view;
        const D3DXVECTOR3 eye(3.1f, -4.7f, 9.3f), at(0.2f, 0.4f, 0.0f);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        dc.SetViewMatrix(view);
        ASSERT_TRUE(dc.HasOrthoProjection());
        uint32_t seed = 12345;
        const auto next = [&seed](float lo, float hi) {
            seed = seed * 1664525u + 1013904223u;
            return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
        };
        int straddling = 0;
        for (int k = 0; k < 2000; ++k) {
            // Small boxes near the window's edges and corners, large ones across it.
            const float size = k % 4 == 0 ? next(0, 2000) : next(0, 3);
            const Vector3f a(next(-1200, 1200), next(-1200, 1200), next(-50, 50));
            // Every third box flat, as the boxes of plan drawings are.
            const float dz = k % 3 == 0 ? 0.0f : next(0, size);
            const Vector3f b(a.x + next(0, size), a.y + next(0, size), a.z + dz);
            const Tensa::AxisAlignedBox3f box(a, b);
            Vector3f c[8];
            box.GetCorners(c);
            Zeichna::ClipVert out[8];
            const uint32_t expected = dc.ClipArray(8, c, sizeof(Vector3f), out);
            ASSERT_EQ(dc.ClipBoundingBox(box), expected) << k;
            const Tensa::AxisAlignedBox3d boxD{Tensa::Vector3d(a), Tensa::Vector3d(b)};
            Tensa::Vector3d cd[8];
            boxD.GetCorners(cd);
            ASSERT_EQ(dc.ClipBoundingBox(boxD), dc.ClipArray(8, cd, sizeof(Tensa::Vector3d), out)) << k;
            if ((expected & 0x3f) && !(expected & 0xff00)) ++straddling;
        }
        EXPECT_GT(straddling, 100);
    }
}

TEST(DrawContextClipper, PolygonAgainstTheLeftEdge)
{
    // Window A(-100, 500), B(500, 100), C(500, 900): the left edge x = 0 cuts
    // A-B at t = 1/6 (y = 500 - 400/6) and C-A at y = 500 + 400/6.
    ClipperView dc;
    const Vector3f tri[3] = {{-100, 500, 0}, {500, 900, 0}, {500, 100, 0}};
    const uint32_t code = dc.ProcessVertices(3, tri, sizeof(Vector3f));
    EXPECT_EQ(code, DrawContext::ClipLeft);
    const Zeichna::ClipVert* out = nullptr;
    ASSERT_EQ(dc.ClipPolygonCV(code, 3, dc.VertexBuffer(), &out), 4u);
    const float expected[4][2] = {{0, 500 + 400.0f / 6}, {0, 500 - 400.0f / 6}, {500, 100}, {500, 900}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(out[i].x, expected[i][0], 1e-3) << i;
        EXPECT_NEAR(out[i].y, expected[i][1], 1e-3) << i;
        EXPECT_EQ(out[i].outcode, 0) << i;
    }
    // Beyond the left edge by all but a sliver: fewer than three remain.
    const Vector3f sliver[3] = {{-100, 500, 0}, {-50, 900, 0}, {-50, 100, 0}};
    dc.ProcessVertices(3, sliver, sizeof(Vector3f));
    EXPECT_EQ(dc.ClipPolygonCV(DrawContext::ClipLeft, 3, dc.VertexBuffer(), &out), 0u);
}
