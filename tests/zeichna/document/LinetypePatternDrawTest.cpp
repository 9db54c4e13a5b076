#include "zeichna/document/Linetype.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/Segment.h"
#include "zeichna/render/RecordingDrawContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

using namespace Zeichna;
using V2d = Tensa::Vector2d;
using V2f = Tensa::Vector2f;
using V3d = Tensa::Vector3d;

namespace {

constexpr double kPi = 3.14159265358979323846;

// World 0..100 on a 1000 x 1000 window: a world unit is 10 pixels, y upwards.
void Ortho(RecordingDrawContext& dc)
{
    dc.SetMapping(fRect(0, 100, 100, 0), RECT{0, 0, 1000, 1000}, 0);
}

// A pick box of 4 x 4 pixels around a world point.
RECT PickBox(double x, double y)
{
    const int px = static_cast<int>(std::lround(10 * x));
    const int py = static_cast<int>(std::lround(1000 - 10 * y));
    return RECT{px - 2, py - 2, px + 2, py + 2};
}

void SetPattern(std::initializer_list<float> dashes, std::initializer_list<float> dots)
{
    TravContext::s_patternDashes.Clear();
    TravContext::s_patternDots.Clear();
    for (float v : dashes) TravContext::s_patternDashes.PushBack(v);
    for (float v : dots) TravContext::s_patternDots.PushBack(v);
}

std::vector<std::string> Ops(const RecordingDrawContext& dc)
{
    std::vector<std::string> ops;
    for (const auto& c : dc.calls) ops.push_back(c.op);
    return ops;
}

// The x-y points of a call as given.
std::vector<V2f> Points(const RecordingDrawContext::Call& c)
{
    std::vector<V2f> pts;
    for (const V3d& p : c.model) pts.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
    return pts;
}

void ExpectPoints(const RecordingDrawContext::Call& c, const std::vector<V2f>& expected)
{
    const std::vector<V2f> pts = Points(c);
    ASSERT_EQ(pts.size(), expected.size()) << c.op;
    for (size_t i = 0; i < pts.size(); ++i) {
        EXPECT_NEAR(pts[i].x, expected[i].x, 1e-4) << c.op << " point " << i;
        EXPECT_NEAR(pts[i].y, expected[i].y, 1e-4) << c.op << " point " << i;
    }
}

// Chords of a dash of the given sweep on a circle, as the pattern engine counts them.
int Chords(const DrawContext& dc, double cx, double cy, double z, double r, double sweep)
{
    const double zoom =
        dc.GetCircleZoom(static_cast<float>(cx), static_cast<float>(cy), static_cast<float>(z), static_cast<float>(r));
    const double k = std::floor(2.5 / zoom * std::fabs(sweep) + 0.5);
    return static_cast<int>(k < 1 ? 1 : k > 720 ? 720 : k);
}

V2f OnCircle(double cx, double cy, double r, double a)
{
    return V2f(static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a)));
}

// A wide straight piece from (40, 50) to (50, 50), one unit to each side;
// after joining its edges end two units out.
Segment StraightPiece()
{
    Segment s;
    s.length = 10;
    s.direction = V2d(1, 0);
    s.flags = Segment::Wide;
    s.edge1Start = V2f(40, 51);
    s.edge1End = V2f(50, 51);
    s.edge2Start = V2f(40, 49);
    s.edge2End = V2f(50, 49);
    s.edge1JoinedEnd = V2f(50, 52);
    s.edge2JoinedEnd = V2f(50, 48);
    return s;
}

// The piece before it, whose joined edges hand on the starts (40, 53) and (40, 47).
Segment PreviousPiece(uint32_t flags)
{
    Segment s = StraightPiece();
    s.flags = Segment::Wide | flags;
    s.edge1NextStart = V2f(40, 53);
    s.edge2NextStart = V2f(40, 47);
    return s;
}

// A wide arc piece round (50, 50), radius 10, from 0 to 90 degrees; one unit
// inside, and outside from one unit at the start to three at the end.
Segment ArcPiece()
{
    Segment s;
    s.flags = Segment::Wide | Segment::Arc;
    s.centerX = 50;
    s.centerY = 50;
    s.radius = 10;
    s.startAngle = 0;
    s.endAngle = kPi / 2;
    s.length = 10 * kPi / 2;
    s.innerWidthStart = s.innerWidthEnd = 1;
    s.outerWidthStart = 1;
    s.outerWidthEnd = 3;
    return s;
}

double OuterRadius(double a)
{
    return 11 + 2 * a / (kPi / 2);
}

} // namespace

// Each dash is an open polyline of k + 1 points on the circle with
// k = floor(2.5 / zoom · sweep + 0.5), at most 720; dots are points on it.
TEST(LinetypePatternDraw, CircleDashesAreChordsAndDotsArePoints)
{
    RecordingDrawContext dc;
    Ortho(dc);
    SetPattern({0.25f, 1.25f, 2, 402}, {1.5f});
    TravContext::DrawCircPattern(dc, V2d(50, 50), 10.0, 2.0f);
    ASSERT_EQ(Ops(dc), (std::vector<std::string>{"DrawPolyline", "DrawPolyline", "DrawPoints"}));

    const auto polylines = dc.Find("DrawPolyline");
    const int k0 = Chords(dc, 50, 50, 2, 10, 1.0);
    ASSERT_GT(k0, 1);
    ASSERT_LT(k0, 720);
    EXPECT_EQ(polylines[0]->count, static_cast<size_t>(k0) + 1);
    EXPECT_EQ(polylines[1]->count, 721u) << "400 radians are cut into 720 chords";
    EXPECT_FALSE(polylines[0]->closed);
    for (const auto* p : polylines)
        for (const V3d& pt : p->model) {
            EXPECT_NEAR(std::hypot(pt.x - 50, pt.y - 50), 10, 1e-3);
            EXPECT_EQ(pt.z, 2);
        }
    const std::vector<V2f> first = Points(*polylines[0]);
    EXPECT_NEAR(first.front().x, OnCircle(50, 50, 10, 0.25).x, 1e-4);
    EXPECT_NEAR(first.front().y, OnCircle(50, 50, 10, 0.25).y, 1e-4);
    EXPECT_NEAR(first.back().x, OnCircle(50, 50, 10, 1.25).x, 1e-4);
    EXPECT_NEAR(first.back().y, OnCircle(50, 50, 10, 1.25).y, 1e-4);
    ExpectPoints(*dc.Find("DrawPoints")[0], {OnCircle(50, 50, 10, 1.5)});

    // The 3D form draws at the centre's height.
    dc.Clear();
    SetPattern({0.25f, 1.25f}, {});
    TravContext::DrawCircPattern(dc, V3d(50, 50, 7), 10.0);
    ASSERT_EQ(dc.Find("DrawPolyline").size(), 1u);
    EXPECT_EQ(dc.Find("DrawPolyline")[0]->model[0].z, 7);
}

// The corners of a dash follow the joined edges; caps close a dash where it
// does not run on into a neighbour; a dot is a cross line.
TEST(LinetypePatternDraw, WideStraightPieces)
{
    const Segment piece = StraightPiece();
    const Segment joined = PreviousPiece(0);
    const Segment notJoined = PreviousPiece(Segment::NotJoined);
    Segment capping = piece;
    capping.flags |= Segment::CapAtEnd;
    const Segment next = StraightPiece();
    struct Case {
        const char* name;
        const Segment* previous;
        const Segment* piece;
        const Segment* next;
        float t0, t1;
        int fillMode;
        std::vector<std::string> ops;
        std::vector<std::vector<V2f>> points;
    };
    const Case cases[] = {
        {"alone, filled and outlined",
         nullptr,
         &piece,
         nullptr,
         0,
         5,
         2,
         {"DrawTriangleStrip", "DrawLine", "DrawLine", "DrawLine", "DrawLine"},
         {{{40, 51}, {45, 51}, {40, 49}, {45, 49}},
          {{40, 51}, {45, 51}},
          {{40, 49}, {45, 49}},
          {{40, 51}, {40, 49}},
          {{45, 51}, {45, 49}}}},
        {"joined on both sides, the whole piece: no caps",
         &joined,
         &piece,
         &next,
         0,
         10,
         0,
         {"DrawLine", "DrawLine"},
         {{{40, 53}, {50, 52}}, {{40, 47}, {50, 48}}}},
        {"a dash inside the piece is capped at both ends",
         &joined,
         &piece,
         &next,
         2.5f,
         5,
         0,
         {"DrawLine", "DrawLine", "DrawLine", "DrawLine"},
         {{{42.5f, 52.75f}, {45, 52.5f}},
          {{42.5f, 47.25f}, {45, 47.5f}},
          {{42.5f, 52.75f}, {42.5f, 47.25f}},
          {{45, 52.5f}, {45, 47.5f}}}},
        {"not joined before, cap asked at the end",
         &notJoined,
         &capping,
         &next,
         0,
         10,
         0,
         {"DrawLine", "DrawLine", "DrawLine", "DrawLine"},
         {{{40, 51}, {50, 52}}, {{40, 49}, {50, 48}}, {{40, 51}, {40, 49}}, {{50, 52}, {50, 48}}}},
        {"fill only",
         nullptr,
         &piece,
         nullptr,
         0,
         5,
         1,
         {"DrawTriangleStrip"},
         {{{40, 51}, {45, 51}, {40, 49}, {45, 49}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDrawContext dc;
        Ortho(dc);
        SetPattern({c.t0, c.t1}, {});
        TravContext::DrawLinePattern(dc, c.previous, c.piece, c.next, 0.5f, c.fillMode);
        ASSERT_EQ(Ops(dc), c.ops);
        for (size_t i = 0; i < c.points.size(); ++i) ExpectPoints(dc.calls[i], c.points[i]);
        EXPECT_EQ(dc.calls[0].model[0].z, 0.5);
    }

    RecordingDrawContext dc;
    Ortho(dc);
    SetPattern({}, {5});
    TravContext::DrawLinePattern(dc, nullptr, &piece, nullptr, 0, 2);
    ASSERT_EQ(Ops(dc), (std::vector<std::string>{"DrawLines"}));
    ExpectPoints(dc.calls[0], {{45, 51}, {45, 49}});

    // A piece without length is its cross line only.
    dc.Clear();
    Segment empty = piece;
    empty.length = 0;
    SetPattern({0, 5}, {1});
    TravContext::DrawLinePattern(dc, nullptr, &empty, nullptr, 0, 2);
    ASSERT_EQ(Ops(dc), (std::vector<std::string>{"DrawLine"}));
    ExpectPoints(dc.calls[0], {{40, 51}, {40, 49}});
}

// Outer and inner points follow the widths, which change with the angle; the
// end cap is drawn only where the dash stops inside the piece.
TEST(LinetypePatternDraw, WideArcPieces)
{
    const Segment arc = ArcPiece();
    const Segment joined = PreviousPiece(0);
    const auto outer = [](double a) { return OnCircle(50, 50, OuterRadius(a), a); };
    const auto inner = [](double a) { return OnCircle(50, 50, 9, a); };

    RecordingDrawContext dc;
    Ortho(dc);
    const float end = static_cast<float>(kPi / 2);
    SetPattern({0, end}, {});
    TravContext::DrawCircPattern(dc, nullptr, &arc, nullptr, 0, 0);
    const int k = Chords(dc, 50, 50, 0, 10, kPi / 2);
    const auto lines = dc.Find("LineTo");
    // Start cap, k outer chords, no end cap (the dash reaches the end, and
    // having no next piece does not cap an arc), k inner chords back.
    ASSERT_EQ(lines.size(), 2u * static_cast<size_t>(k) + 1);
    ExpectPoints(*lines[0], {inner(0), outer(0)});
    for (int j = 1; j <= k; ++j) {
        const double a0 = kPi / 2 * (j - 1) / k, a1 = kPi / 2 * j / k;
        ExpectPoints(*lines[static_cast<size_t>(j)], {outer(a0), outer(a1)});
    }
    ExpectPoints(*lines[static_cast<size_t>(k) + 1], {inner(kPi / 2), inner(kPi / 2 * (k - 1) / k)});
    ExpectPoints(*lines.back(), {inner(kPi / 2 / k), inner(0)});

    // After a joined piece and stopping short: no start cap, an end cap.
    dc.Clear();
    SetPattern({0, 1}, {});
    TravContext::DrawCircPattern(dc, &joined, &arc, nullptr, 0, 0);
    const int k1 = Chords(dc, 50, 50, 0, 10, 1);
    const auto shortLines = dc.Find("LineTo");
    ASSERT_EQ(shortLines.size(), 2u * static_cast<size_t>(k1) + 1);
    ExpectPoints(*shortLines[0], {outer(0), outer(1.0 / k1)});
    ExpectPoints(*shortLines[static_cast<size_t>(k1)], {outer(1), inner(1)});

    // Filled: 2k triangles over the (outer, inner) pairs; a dot is a cross line.
    dc.Clear();
    SetPattern({0, 1}, {static_cast<float>(kPi / 4)});
    TravContext::DrawCircPattern(dc, nullptr, &arc, nullptr, 0, 1);
    ASSERT_EQ(Ops(dc), (std::vector<std::string>{"DrawTriangleStrip", "DrawLines"}));
    EXPECT_EQ(dc.calls[0].count, 2u * static_cast<size_t>(k1));
    const std::vector<V2f> strip = Points(dc.calls[0]);
    EXPECT_NEAR(strip[0].x, outer(0).x, 1e-4);
    EXPECT_NEAR(strip[1].x, inner(0).x, 1e-4);
    ExpectPoints(dc.calls[1], {outer(kPi / 4), inner(kPi / 4)});
}

// Every form stops at the first element hit and gives the distance to it; a
// pick in a gap of the pattern misses.
TEST(LinetypePatternDraw, PickingInTheSixForms)
{
    RecordingDrawContext dc;
    Ortho(dc);
    const Segment piece = StraightPiece();
    const Segment arc = ArcPiece();
    const float quarter = static_cast<float>(kPi / 4);
    struct Case {
        const char* name;
        std::vector<float> dashes, dots;
        double x, y;
        int fillMode; // for the wide forms
        bool hit;
        float distance; // -1: none written
    };
    // Plain lines run from (40, 50) along x; circles and arcs go round (50, 50), radius 10.
    const auto pick = [&](int form, const Case& c, float& distance) {
        TravContext::s_patternDashes.Clear();
        TravContext::s_patternDots.Clear();
        for (float v : c.dashes) TravContext::s_patternDashes.PushBack(v);
        for (float v : c.dots) TravContext::s_patternDots.PushBack(v);
        const V2f at(static_cast<float>(c.x), static_cast<float>(c.y));
        dc.BeginSelect(PickBox(c.x, c.y));
        bool hit = false;
        switch (form) {
        case 0: hit = TravContext::PickLinePattern(dc, V2d(40, 50), V2d(1, 0), 0.0f, &at, distance); break;
        case 1: hit = TravContext::PickLinePattern(dc, V3d(40, 50, 0), V3d(1, 0, 0), &at, distance); break;
        case 2:
            hit = TravContext::PickLinePattern(dc, nullptr, &piece, nullptr, 0.0f, c.fillMode, &at, distance);
            break;
        case 3: hit = TravContext::PickCircPattern(dc, V2d(50, 50), 10.0, 0.0f, &at, distance); break;
        case 4: hit = TravContext::PickCircPattern(dc, V3d(50, 50, 0), 10.0, &at, distance); break;
        default: hit = TravContext::PickCircPattern(dc, nullptr, &arc, nullptr, 0.0f, c.fillMode, &at, distance); break;
        }
        dc.EndSelect();
        return hit;
    };
    const V2f onCircle = OnCircle(50, 50, 10, kPi / 8);
    const V2f outerEdge = OnCircle(50, 50, OuterRadius(kPi / 8), kPi / 8);
    const V2f inGap = OnCircle(50, 50, 10, 3 * kPi / 8);
    const struct {
        int form;
        Case c;
    } cases[] = {
        {0, {"2D line, on a dash", {0, 5}, {7.5f}, 42, 50.1, 0, true, 0.1f}},
        {0, {"2D line, in the gap", {0, 5}, {7.5f}, 46.2, 50, 0, false, -1}},
        {0, {"2D line, on the dot", {0, 5}, {7.5f}, 47.6, 50, 0, true, 0.1f}},
        {1, {"3D line, on a dash", {0, 5}, {7.5f}, 42, 50.1, 0, true, 0.1f}},
        {1, {"3D line, in the gap", {0, 5}, {7.5f}, 46.2, 50, 0, false, -1}},
        {1, {"3D line, on the dot: no distance", {0, 5}, {7.5f}, 47.5, 50, 0, true, -1}},
        {2, {"wide line, on an edge", {0, 5}, {}, 42, 51, 0, true, 0}},
        {2, {"wide line, inside an outline", {0, 5}, {}, 42, 50, 0, false, -1}},
        {2, {"wide line, inside a fill", {0, 5}, {}, 42, 50, 1, true, -1}},
        {2, {"wide line, in the gap", {0, 5}, {}, 47.5, 51, 2, false, -1}},
        {2, {"wide line, on a dot's cross line", {0, 5}, {7.5f}, 47.5, 50, 0, true, 0}},
        {3, {"circle, on a dash", {0, quarter}, {}, onCircle.x, onCircle.y, 0, true, 0}},
        {3, {"circle, in the gap", {0, quarter}, {}, inGap.x, inGap.y, 0, false, -1}},
        {3, {"circle, on a dot", {0, quarter}, {3 * quarter / 2}, inGap.x, inGap.y, 0, true, 0}},
        {4, {"3D circle, on a dash", {0, quarter}, {}, onCircle.x, onCircle.y, 0, true, 0}},
        {4, {"3D circle, in the gap", {0, quarter}, {}, inGap.x, inGap.y, 0, false, -1}},
        {5, {"wide arc, on the outer edge", {0, quarter}, {}, outerEdge.x, outerEdge.y, 0, true, 0}},
        {5, {"wide arc, inside an outline", {0, quarter}, {}, onCircle.x, onCircle.y, 0, false, -1}},
        {5, {"wide arc, inside a fill", {0, quarter}, {}, onCircle.x, onCircle.y, 1, true, -1}},
        {5, {"wide arc, in the gap", {0, quarter}, {}, inGap.x, inGap.y, 2, false, -1}},
    };
    for (const auto& [form, c] : cases) {
        SCOPED_TRACE(c.name);
        float distance = 1e30f;
        EXPECT_EQ(pick(form, c, distance), c.hit);
        if (c.distance < 0)
            EXPECT_EQ(distance, 1e30f);
        else
            EXPECT_NEAR(distance, c.distance, 0.02);
    }
}

// A line whose linetype has a pattern is drawn as that pattern; with the
// pattern running on across vertices, a dash goes on round the corner.
TEST(LinetypePatternDraw, ALineDrawnWithALinetype)
{
    util::ref_ptr<Linetype> lt(new Linetype(L"DashDot"));
    const double dashDot[] = {0.5, -0.25, 0, -0.25};
    lt->SetPattern(dashDot, 4);
    TravContext ctx(nullptr, 0, nullptr, nullptr);
    ctx.m_pLinetype = lt.get();

    RecordingDrawContext dc;
    Ortho(dc);
    std::vector<Tensa::Vector2f> straight = {{10, 50}, {12.2f, 50}};
    util::ref_ptr<CDxfLine> line(new CDxfLine(straight.data(), straight.size(), 0, false, Tensa::Vector3f(0, 0, 1), 0));
    line->Draw2D(dc, ctx, TravState());
    ASSERT_EQ(dc.Find("DrawLines").size(), 1u);
    ExpectPoints(*dc.Find("DrawLines")[0], {{10, 50}, {10.5f, 50}, {11, 50}, {11.5f, 50}, {12, 50}, {12.2f, 50}});
    ASSERT_EQ(dc.Find("DrawPoints").size(), 1u);
    ExpectPoints(*dc.Find("DrawPoints")[0], {{10.75f, 50}, {11.75f, 50}});

    dc.Clear();
    std::vector<Tensa::Vector2f> corner = {{10, 50}, {11, 50}, {11, 51.2f}};
    util::ref_ptr<CDxfLine> bent(new CDxfLine(corner.data(), corner.size(), 0, false, Tensa::Vector3f(0, 0, 1), 0));
    bent->SetPLineGen(true);
    bent->Draw2D(dc, ctx, TravState());
    const auto dashes = dc.Find("DrawLines");
    ASSERT_EQ(dashes.size(), 2u);
    ExpectPoints(*dashes[0], {{10, 50}, {10.5f, 50}, {11, 50}, {11, 50}});
    ExpectPoints(*dashes[1], {{11, 50}, {11, 50.5f}, {11, 51}, {11, 51.2f}});
    const auto dots = dc.Find("DrawPoints");
    ASSERT_EQ(dots.size(), 2u);
    ExpectPoints(*dots[0], {{10.75f, 50}});
    ExpectPoints(*dots[1], {{11, 50.75f}});
}
