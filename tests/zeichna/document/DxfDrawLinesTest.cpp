/*
 * Checks how a drawing builds polylines from single segments, how it finds lines and reads their
 * vertices, and how it turns arcs and circles into polylines. AddSegment feeds AppendToLine as a
 * reader would: a segment with the new bit starts a polyline, and later ones extend the last line
 * in the drawing. The order of calls therefore decides which line grows. The conversion tests
 * count vertices exactly, so a change of step or of the doubled start point shows at once. They
 * depend on the curve access, which all drawings share; the test that clears it must put it back.
 */
#include "zeichna/document/DxfDraw.h"

#include "zeichna/document/Layer.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfPoint.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zeichna;
using V3 = Tensa::Vector3f;

namespace {

// The style bit that starts a new polyline. It is an instruction for AppendToLine and is not
// stored with the line's style.
constexpr uint16_t kNew = 0x80;

CDxfArc* NewArc(V3 centre, float radius, double start, double end)
{
    return new CDxfArc(centre, radius, start, end, V3(0, 0, 1), 0);
}

// The circle or axis-parallel ellipse in the box of two corners.
CDxfCircle* NewCircle(V3 p1, V3 p2)
{
    auto* circle = new CDxfCircle;
    circle->Set2P(p1, p2);
    return circle;
}

// A segment with the defaults the readers use: no bulge, widths or fill.
void AddSegment(CDxfDraw& draw, V3 a, V3 b, uint16_t style, const wchar_t* layer = nullptr, uint32_t color = 7,
                uint16_t group = 0, int checkClosed = 0)
{
    // The arguments go by position. The five zeros are the bulge, the two widths, the fill colour
    // and the fill style; a fill colour of 0 leaves the line's own colour as the fill.
    draw.AppendToLine(a.x, a.y, a.z, b.x, b.y, b.z, color, style, group, 0, 0, 0, 0, 0, layer, 1, checkClosed);
}

CDxfLine* LineAt(const CDxfDraw& draw, size_t i)
{
    // Null for an entity of another kind, so it also shows whether a conversion has put a line in
    // place of a curve.
    return dynamic_cast<CDxfLine*>(draw.GetEntity(i));
}

void ExpectNear(const V3& p, double x, double y, double z = 0.0)
{
    EXPECT_NEAR(p.x, x, 1e-5);
    EXPECT_NEAR(p.y, y, 1e-5);
    EXPECT_NEAR(p.z, z, 1e-6);
}

} // namespace

TEST(DxfDrawLines, SegmentsBuildOnePolylineUntilTheNewBit)
{
    CDxfDraw draw;
    AddSegment(draw, {0, 0, 0}, {1, 0, 0}, kNew | 0x0100, L"Kerb", 0x0000FF, 4);
    // A point between the segments does not stop them: the last line is searched.
    draw.AddEntityImpl(new CDxfPoint(V3(9, 9, 0), 0.1f, CDxfPoint::StyleCross), false);
    // A further segment adds only its end point, so three segments make four vertices. It passes
    // colour 7 and no layer, yet the line keeps what its first segment gave it.
    AddSegment(draw, {1, 0, 0}, {1, 1, 0}, 0);
    AddSegment(draw, {1, 1, 0}, {0, 1, 0}, 0);
    ASSERT_EQ(draw.GetNumEntities(), 2u);
    const CDxfLine* line = LineAt(draw, 0);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->GetNumPoints(), 4);
    ExpectNear(line->GetPoint(0), 0, 0);
    ExpectNear(line->GetPoint(1), 1, 0);
    ExpectNear(line->GetPoint(2), 1, 1);
    ExpectNear(line->GetPoint(3), 0, 1);
    EXPECT_EQ(line->GetStyle(), 0x0100); // the new bit is not kept
    EXPECT_EQ(line->GetColor(), 0x0000FFu);
    EXPECT_EQ(line->GetFillColor(), 0x0000FFu); // filled with the line colour
    EXPECT_EQ(line->GetGroupNr(), 4);
    EXPECT_EQ(line->GetLayer(), draw.GetLayer(L"Kerb"));

    // The new bit starts a second polyline.
    AddSegment(draw, {5, 5, 0}, {6, 5, 0}, kNew);
    EXPECT_EQ(draw.GetNumEntities(), 3u);
    EXPECT_EQ(LineAt(draw, 2)->GetNumPoints(), 2);
    EXPECT_EQ(LineAt(draw, 2)->GetLayer(), draw.GetDefaultLayer());
}

TEST(DxfDrawLines, FirstSegmentWithoutNewBitStartsALineAndTakesItsProperties)
{
    CDxfDraw draw;
    // There is no line to extend, so one is started even without the new bit. The empty layer name
    // leads to the default layer, as null does.
    draw.AppendToLine(0, 0, 0, 2, 0, 0, 0x112233, 0, 9, 0, 0.2f, 0, 0x445566, 0x08, L"", 0, 0);
    ASSERT_EQ(draw.GetNumEntities(), 1u);
    const CDxfLine* line = LineAt(draw, 0);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetNumPoints(), 2);
    EXPECT_EQ(line->GetFillColor(), 0x445566u);
    EXPECT_EQ(line->GetFillStyle(), 2); // old fill bit 0x08 is style 2
    EXPECT_FLOAT_EQ(line->GetLeftWidth(), 0.2f);
    EXPECT_FALSE(line->IsPolyline3D());
    EXPECT_EQ(line->GetLayer(), draw.GetDefaultLayer());
    EXPECT_EQ(line->GetLinetype(), draw.GetCurrentLinetype());
}

TEST(DxfDrawLines, ClosingAndOlderLineStyles)
{
    CDxfDraw draw;
    AddSegment(draw, {0, 0, 0}, {1, 0, 0}, kNew | 1);
    // Asks for closing, but (1, 1) is far from the start, so the point is simply appended.
    AddSegment(draw, {1, 0, 0}, {1, 1, 0}, 0, nullptr, 7, 0, 1);
    // Ends 0.0005 from the start, which is near enough to close the line. The end point is not
    // stored, which leaves three vertices instead of four.
    AddSegment(draw, {1, 1, 0}, {0.0005f, 0, 0}, 0, nullptr, 7, 0, 1);
    const CDxfLine* line = LineAt(draw, 0);
    EXPECT_TRUE(line->IsClosed());
    EXPECT_EQ(line->GetNumPoints(), 3);
    // No linetype "Dot" in a new drawing: the style bits change nothing.
    EXPECT_EQ(line->GetLinetype(), draw.GetCurrentLinetype());

    // The name is in capitals on purpose: the lookup for style bit 1 must find it whatever the
    // case.
    util::ref_ptr<Linetype> dot(new Linetype(L"DOT"));
    draw.AddLinetype(dot.get());
    AddSegment(draw, {0, 0, 0}, {1, 0, 0}, kNew | 1);
    EXPECT_EQ(LineAt(draw, 1)->GetLinetype(), dot.get());
    EXPECT_EQ(LineAt(draw, 1)->GetStyle() & 3, 1);
}

TEST(DxfDrawLines, LineObjectsCountOnlyLinesInDrawingOrder)
{
    CDxfDraw draw;
    AddSegment(draw, {0, 0, 0}, {1, 0, 0}, kNew);
    draw.AddEntityImpl(new CDxfPoint(V3(9, 9, 0), 0.1f, CDxfPoint::StyleCross), true);
    AddSegment(draw, {2, 0, 0}, {3, 0, 0}, kNew);
    AddSegment(draw, {4, 0, 0}, {5, 0, 0}, kNew);
    // The lines are entities 0, 2 and 3. Only the last is selected, so it has index 2 among all
    // lines and index 0 among the selected ones.
    draw.Select(draw.GetEntity(3), 0);

    EXPECT_EQ(draw.GetLineObj(0, false), draw.GetEntity(0));
    EXPECT_EQ(draw.GetLineObj(1, false), draw.GetEntity(2));
    EXPECT_EQ(draw.GetLineObj(2, false), draw.GetEntity(3));
    EXPECT_EQ(draw.GetLineObj(3, false), nullptr);
    EXPECT_EQ(draw.GetLineObj(-1, false), nullptr);
    // The point was added as selected, but it is no line and does not shift the index.
    EXPECT_EQ(draw.GetLineObj(0, true), draw.GetEntity(3));
    EXPECT_EQ(draw.GetLineObj(1, true), nullptr);
    EXPECT_EQ(draw.GetLineCount(false), 3);
}

TEST(DxfDrawLines, LineEndStylesGoOnlyFromLinesOfMoreThanTwoVertices)
{
    CDxfDraw draw;
    const uint16_t styled = 0x0100 | 0x78 | 0x4;
    AddSegment(draw, {0, 0, 0}, {1, 0, 0}, kNew | styled); // two points
    AddSegment(draw, {0, 5, 0}, {1, 5, 0}, kNew | styled); // closed triangle
    AddSegment(draw, {1, 5, 0}, {1, 6, 0}, 0);
    AddSegment(draw, {1, 6, 0}, {0, 5, 0}, 0, nullptr, 7, 0, 1);
    const V3 closedPair[2] = {{0, 9, 0}, {1, 9, 0}};
    auto* pair = new CDxfLine(closedPair, 2, true); // two points and their closing copy
    pair->SetStyle(styled);
    draw.AddEntityImpl(pair, false);

    ASSERT_TRUE(LineAt(draw, 1)->IsClosed());
    ASSERT_EQ(LineAt(draw, 1)->GetNumPoints(), 3);
    draw.ClearAllLineEndStyles();
    EXPECT_EQ(LineAt(draw, 0)->GetStyle(), styled);
    // Only the bits 0x78 go: 0x017C becomes 0x0104, and 0x0100 and 0x4 stay.
    EXPECT_EQ(LineAt(draw, 1)->GetStyle(), 0x0104);
    EXPECT_EQ(LineAt(draw, 2)->GetStyle(), styled);
}

TEST(DxfDrawLines, PolyArrayOfTheFirstLineOnALayer)
{
    CDxfDraw draw;
    AddSegment(draw, {0, 0, 0}, {1, 0, 0}, kNew, L"Other");
    AddSegment(draw, {5, 0, 0}, {6, 0, 0}, kNew, L"Axis");
    AddSegment(draw, {6, 0, 0}, {7, 1, 0}, 0);
    AddSegment(draw, {8, 0, 0}, {9, 0, 0}, kNew, L"Axis");
    draw.GetOrCreateLayer(std::wstring(L"Empty"));

    util::PodVector<V3> points;
    // A marker: a null name, an unknown layer and a layer without lines must each leave the array
    // untouched.
    points.PushBack(V3(42, 0, 0));
    draw.GetPolyArr(nullptr, points);
    draw.GetPolyArr(L"Missing", points);
    draw.GetPolyArr(L"Empty", points);
    ASSERT_EQ(points.Size(), 1u);
    EXPECT_EQ(points[0].x, 42.0f);

    draw.GetPolyArr(L"axis", points);
    // The case of the name does not matter. The marker is replaced, not added to, and of the two
    // lines on the layer only the first is read.
    ASSERT_EQ(points.Size(), 3u);
    ExpectNear(points[0], 5, 0);
    ExpectNear(points[2], 7, 1);
}

TEST(DxfDrawLines, ArcsBecomePolylinesInStepsOfNineHundredths)
{
    CDxfDraw draw;
    Layer* marks = draw.GetOrCreateLayer(std::wstring(L"Marks"));
    auto* quarter = NewArc(V3(1, 1, 0.5f), 2.0f, 0.0, M_PI / 2);
    quarter->SetLayer(marks);
    quarter->SetColor(0x00FF00);
    quarter->SetGroupNr(3);
    quarter->SetStyle(0x0100);
    draw.AddEntityImpl(quarter, true);
    // The end lies below the start, so the arc runs through angle 0 and needs a turn added to its
    // end.
    draw.AddEntityImpl(NewArc(V3(0, 0, 0), 1.0f, 5.0, 1.0), false);

    draw.ConvertArcs2Polys();
    ASSERT_EQ(draw.GetNumEntities(), 2u);
    // The first arc was selected; its polyline does not take over the selection.
    EXPECT_FALSE(draw.HasSelection());

    // 0 to π/2: the start point twice, 0.09 to 1.53 (17 points), then π/2.
    const CDxfLine* first = LineAt(draw, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->GetNumPoints(), 20);
    ExpectNear(first->GetPoint(0), 3, 1);
    ExpectNear(first->GetPoint(1), 3, 1);
    ExpectNear(first->GetPoint(2), 1 + 2 * std::cos(0.09), 1 + 2 * std::sin(0.09));
    ExpectNear(first->GetPoint(18), 1 + 2 * std::cos(1.53), 1 + 2 * std::sin(1.53));
    ExpectNear(first->GetPoint(19), 1, 3);
    EXPECT_EQ(first->GetLayer(), marks);
    EXPECT_EQ(first->GetColor(), 0x00FF00u);
    EXPECT_EQ(first->GetGroupNr(), 3);
    EXPECT_EQ(first->GetStyle(), 0x0100);

    // 5 to 1 runs to 1 + 6.283184: 25 steps lie below it.
    const CDxfLine* second = LineAt(draw, 1);
    // The start twice, 25 points from 5.09 to 7.25, and the end at 7.283184 make 28.
    ASSERT_EQ(second->GetNumPoints(), 28);
    ExpectNear(second->GetPoint(27), std::cos(1 + 6.283184), std::sin(1 + 6.283184));
}

TEST(DxfDrawLines, CirclesBecomeSixtyEightPointPolylinesOnLayerZero)
{
    CDxfDraw draw;
    Layer* marks = draw.GetOrCreateLayer(std::wstring(L"Marks"));
    auto* unit = NewCircle(V3(-1, 1, 0), V3(1, -1, 0));
    unit->SetLayer(marks);
    draw.AddEntityImpl(unit, true);
    draw.AddEntityImpl(new CDxfPoint(V3(9, 9, 0), 0.1f, CDxfPoint::StyleCross), false);
    draw.AddEntityImpl(NewCircle(V3(8, 1, 0), V3(12, -1, 0)), false); // rx 2, ry 1 about (10, 0)

    draw.ConvertCircles2Polys();
    ASSERT_EQ(draw.GetNumEntities(), 3u);
    // The point moves from index 1 to 0: the circles leave the list, and their polylines are added
    // behind what remains, in the order of the circles.
    EXPECT_NE(dynamic_cast<CDxfPoint*>(draw.GetEntity(0)), nullptr);
    EXPECT_FALSE(draw.HasSelection());

    const CDxfLine* circle = LineAt(draw, 1);
    ASSERT_NE(circle, nullptr);
    // The start point twice, 65 points of the loop (the first of them the
    // start again), the start point at the end.
    ASSERT_EQ(circle->GetNumPoints(), 68);
    EXPECT_FALSE(circle->IsClosed());
    EXPECT_EQ(circle->GetLayer(), draw.GetDefaultLayer());
    for (size_t i : {0u, 1u, 2u, 67u}) ExpectNear(circle->GetPoint(i), 1, 0);
    // The loop begins at index 2, so index 18 is 16 steps on. As 64 steps make almost a full turn,
    // that is a quarter: the top of the circle.
    ExpectNear(circle->GetPoint(18), 0, 1);
    // The 65th point of the loop lies just short of the start.
    const V3 lastOfLoop = circle->GetPoint(66);
    EXPECT_LT(lastOfLoop.y, 0.0f);
    EXPECT_GT(lastOfLoop.y, -1e-3f);

    const CDxfLine* ellipse = LineAt(draw, 2);
    ASSERT_EQ(ellipse->GetNumPoints(), 68);
    ExpectNear(ellipse->GetPoint(0), 12, 0);
    // A quarter turn again, now with ry 1 about (10, 0).
    ExpectNear(ellipse->GetPoint(18), 10, 1);
}

TEST(DxfDrawLines, WithoutArcOrCircleKindsNothingIsConverted)
{
    const CDxfDraw::CurveAccess builtIn = CDxfDraw::GetCurveAccess();
    // An access without classes means that no entity counts as an arc or a circle, so both
    // conversions pass over them.
    CDxfDraw::SetCurveAccess(CDxfDraw::CurveAccess());
    CDxfDraw draw;
    draw.AddEntityImpl(NewArc(V3(0, 0, 0), 1.0f, 0.0, 1.0), false);
    draw.AddEntityImpl(NewCircle(V3(-1, 1, 0), V3(1, -1, 0)), false);
    draw.ConvertArcs2Polys();
    draw.ConvertCircles2Polys();
    // Put back before the checks, as the setting would otherwise reach the tests that follow.
    CDxfDraw::SetCurveAccess(builtIn);
    EXPECT_EQ(draw.GetNumEntities(), 2u);
    EXPECT_EQ(draw.GetLineCount(false), 0);
}

TEST(DxfDrawLines, ArcsOfAnglesFarOutOrApartConvertIntoAtMostOneTurn)
{
    CDxfDraw draw;
    draw.AddEntityImpl(NewArc(V3(0, 0, 0), 1.0f, 0.0, 100.0), false);
    // Doubles near 1e20 lie 16384 apart, so adding 0.09 leaves the angle unchanged. A loop that
    // waited for the angle to reach the end would not finish.
    draw.AddEntityImpl(NewArc(V3(0, 0, 0), 1.0f, 1e20, 2e20), false);
    draw.AddEntityImpl(NewArc(V3(0, 0, 0), 1.0f, 0.0, std::nan("")), false);
    draw.ConvertArcs2Polys();
    // Three arcs go in and two entities remain, so one arc is removed without a polyline in its
    // place.
    ASSERT_EQ(draw.GetNumEntities(), 2u);
    // One turn: the start twice, 0.09 to 6.21 (69 points), the end.
    EXPECT_EQ(LineAt(draw, 0)->GetNumPoints(), 72);
    ExpectNear(LineAt(draw, 0)->GetPoint(71), 1, 0);
    EXPECT_LE(LineAt(draw, 1)->GetNumPoints(), 72);
}
