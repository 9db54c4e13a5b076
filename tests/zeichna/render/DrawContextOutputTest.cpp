/*
 * Pins how drawing output is prepared: the hash of a font record, the conversion of world sizes
 * and angles into font units, the shorthand drawing calls and the culling of polygons. The tests
 * set a mapping from a y-up world to window pixels on a recording context, draw, and read the
 * stored calls back. The mapping has to be set before a font height is converted, because in plan
 * view the height is measured through it. Recorded calls pile up until Clear, so the tests clear
 * the list between groups of checks.
 */
#include "zeichna/render/RecordingDrawContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using Tensa::Vector2f;
using Tensa::Vector3f;
using Zeichna::DrawContext;
using Zeichna::FontStyle;
using Zeichna::RecordingDrawContext;

TEST(FontStyle, HashCode)
{
    FontStyle zero;
    EXPECT_EQ(zero.UpdateHashCode(), 11259375u);
    EXPECT_EQ(zero.hashCode, 11259375u);

    // Height -1 lies in memory as four bytes of -1 followed by 24 zero bytes:
    // four steps h = 65599 h - 1, then 24 steps h = 65599 h, all mod 2^32.
    FontStyle f;
    f.height = -1;
    uint64_t h = 0;
    // A byte 0xff counts as a signed -1, which is 0xffffffff modulo 2^32. The mask keeps h below
    // 2^32, so the product stays below 2^49 and cannot overflow 64 bits.
    for (int i = 0; i < 4; ++i) h = (h * 65599u + 0xffffffffu) & 0xffffffffu;
    for (int i = 0; i < 24; ++i) h = (h * 65599u) & 0xffffffffu;
    h ^= h >> 16;
    EXPECT_EQ(f.UpdateHashCode(), static_cast<uint32_t>(h));

    // The face name: g = ((('A' - 32) * 17) + 'b' - 32) for "Ab".
    FontStyle named;
    named.SetFaceName(L"Ab");
    // 33 * 17 + 66 = 627, and folding in the upper 16 bits leaves so small a value unchanged. The
    // zero bytes of the record add nothing to it.
    const uint32_t g = (65u - 32u) * 17u + 98u - 32u;
    EXPECT_EQ(named.UpdateHashCode(), g ^ (g >> 16));

    // Equality ignores the cached hash and compares face names.
    FontStyle a, b;
    a.UpdateHashCode();
    EXPECT_EQ(a, b);
    b.SetFaceName(L"Arial");
    EXPECT_NE(a, b);
    // Setting the face name does not touch the cached hash; it stays 0 until UpdateHashCode runs.
    EXPECT_EQ(b.hashCode, 0u);
}

TEST(FontStyle, HeightAndAngleFromTheView)
{
    RecordingDrawContext dc;
    dc.SetMapping(Zeichna::fRect(0, 100, 100, 0), RECT{0, 0, 1000, 1000}, 0); // 10 px per unit
    FontStyle f;
    // In plan view the height is stored as a negative pixel count of at least one: 1.4 rounds to
    // 1, while 0.2 would round to 0 and is raised to 1.
    EXPECT_EQ(f.Height(dc, 0.14f, Vector3f(0, 1, 0)).height, -1); // 1.4 px
    EXPECT_EQ(f.Height(dc, 0.02f, Vector3f(0, 1, 0)).height, -1); // 0.2 px
    EXPECT_EQ(f.Height(dc, 2.5f, Vector3f(0, 1, 0)).height, -25);
    // The vector is not normalized: its length 5 times 10 px per unit gives 50.
    EXPECT_EQ(f.Height(dc, 1.0f, Vector3f(3, 4, 0)).height, -50);

    // The height direction (1, 0) lies along window x; (0, 1) along -y.
    f.Angle(dc, 0.5f, Vector3f(1, 0, 0));
    EXPECT_EQ(f.escapement, 286); // 0.5 rad = 28.648 degrees
    EXPECT_EQ(f.orientation, 286);
    EXPECT_EQ(f.Height(dc, 1e30f, Vector3f(0, 1, 0)).height, -2147483647);
    EXPECT_EQ(f.Height(dc, std::nanf(""), Vector3f(0, 1, 0)).height, -1);
    EXPECT_EQ(f.Angle(dc, std::nanf(""), Vector3f(1, 0, 0)).escapement, 0);
    f.Angle(dc, 0.5f, Vector3f(1, 0, 0));

    D3DXMATRIX p;
    D3DXMatrixPerspectiveFovLH(&p, 1.0f, 1.0f, 1.0f, 100.0f);
    dc.SetProjectionMatrix(p);
    // With a perspective matrix the window mapping no longer counts: 0.25 becomes 250, a factor of
    // 1000 with a positive sign.
    EXPECT_EQ(f.Height(dc, 0.25f, Vector3f(0, 1, 0)).height, 250);
    EXPECT_EQ(f.Angle(dc, 0.5f, Vector3f(0, 1, 0)).escapement, 286);
    EXPECT_EQ(f.hashCode, 0u);

    // Sizes and angles from damaged files stay within the record's range.
    EXPECT_EQ(f.Height(dc, 1e30f, Vector3f(0, 1, 0)).height, 2147483647);
    EXPECT_EQ(f.Height(dc, -1e30f, Vector3f(0, 1, 0)).height, -2147483647);
    // NaN ends at 0 here, but at the one-pixel minimum -1 in plan view.
    EXPECT_EQ(f.Height(dc, std::nanf(""), Vector3f(0, 1, 0)).height, 0);
    EXPECT_EQ(f.Angle(dc, 1e30f, Vector3f(0, 1, 0)).escapement, 2147483647);
    EXPECT_EQ(f.Angle(dc, std::nanf(""), Vector3f(0, 1, 0)).escapement, 0);
}

TEST(DrawContextOutput, ConveniencesForwardToThePrimitives)
{
    RecordingDrawContext dc;
    dc.SetMapping(Zeichna::fRect(0, 100, 100, 0), RECT{0, 0, 100, 100}, 0);
    dc.DrawRect(0, 0, 10, 5);
    const Vector2f quad[4] = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
    dc.DrawPolygon(4, quad, 0.0f);
    ASSERT_EQ(dc.calls.size(), 2u);
    EXPECT_EQ(dc.calls[0].op, "DrawPolygon");
    EXPECT_EQ(dc.calls[0].model, dc.calls[1].model);

    dc.Clear();
    dc.DrawRectT(RECT{1, 2, 3, 4});
    ASSERT_EQ(dc.calls.size(), 1u);
    EXPECT_EQ(dc.calls[0].op, "DrawPolygonT");
    const std::vector<Vector2f> corners{{1, 2}, {3, 2}, {3, 4}, {1, 4}};
    EXPECT_EQ(dc.calls[0].window, corners);

    dc.Clear();
    dc.SetNullPen();
    dc.SetNullBrush();
    dc.SetFixedFont();
    dc.SetVariableFont();
    ASSERT_EQ(dc.calls.size(), 4u);
    EXPECT_EQ(dc.calls[0].pen, (Zeichna::PenStyle{5, 0, 0}));
    EXPECT_EQ(dc.calls[1].brush, (Zeichna::BrushStyle{1, 0, 0}));
    EXPECT_EQ(dc.calls[2].font.pitchAndFamily, 1);
    EXPECT_EQ(dc.calls[3].font.pitchAndFamily, 2);
    EXPECT_EQ(dc.calls[3].font.height, 0);
    EXPECT_EQ(dc.calls[3].font.hashCode, 0u);

    dc.Clear();
    dc.DrawTextW(Vector3f(1, 1, 0), std::wstring(L"abc"));
    dc.DrawTextW(Vector3f(1, 1, 0), std::wstring());
    ASSERT_EQ(dc.calls.size(), 1u);
    EXPECT_EQ(dc.calls[0].text, L"abc");
    EXPECT_EQ(dc.GetStrSize(std::wstring(L"abcd")).x, 32);

    dc.Clear();
    dc.MoveTo(Tensa::Vector2d(1, 1));
    dc.LineTo(Tensa::Vector2d(1.2, 1.1)); // the same pixel
    dc.LineTo(Tensa::Vector3d(5, 1, 0));
    ASSERT_EQ(dc.calls.size(), 1u);
    // At one pixel per unit (1, 1) and (1.2, 1.1) both round to window point (1, 99), so the first
    // segment is not recorded. The pen still moves, and the next line starts from the skipped
    // point.
    EXPECT_EQ(dc.calls[0].model[0], Tensa::Vector3d(1.2f, 1.1f, 0));
}

TEST(DrawContextOutput, CullingByWindowOrientation)
{
    RecordingDrawContext dc;
    dc.SetMapping(Zeichna::fRect(0, 100, 100, 0), RECT{0, 0, 100, 100}, 0);
    // Counter-clockwise in the model is clockwise on the screen (y flips):
    // the window cross product of the first is negative.
    const Vector3f ccw[3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    const Vector3f cw[3] = {{0, 0, 0}, {0, 10, 0}, {10, 0, 0}};
    struct Case {
        int cull;
        bool ccwDrawn;
        bool cwDrawn;
    };
    // The first triangle maps to (0, 100), (10, 100), (0, 90) with cross product 10 * -10 = -100.
    // Mode 1 drops negative products, mode -1 positive ones, and mode 0 keeps both.
    for (const Case& c : {Case{1, false, true}, Case{-1, true, false}, Case{0, true, true}}) {
        dc.Clear();
        dc.DrawPolygon(3, ccw, c.cull);
        EXPECT_EQ(dc.calls.size(), c.ccwDrawn ? 1u : 0u) << c.cull;
        dc.Clear();
        dc.DrawPolygon(3, cw, c.cull);
        EXPECT_EQ(dc.calls.size(), c.cwDrawn ? 1u : 0u) << c.cull;
    }
}
