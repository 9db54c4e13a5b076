/*
 * Checks rounding and cutting corners, both between two picked lines and at the vertices of a
 * polyline. For two lines the test clicks each of them and then types a radius or two distances;
 * for vertices it starts from FilletPoint or ChamferPoint with a vertex index, and the option 'a'
 * extends the work to all corners. The results are read back as points, bulges and added entities.
 * The radius and the distances are kept in the handler, where entering a value for one kind sets
 * the other kind to zero.
 */
#include "tests/zeichna/tools/SnapTestSupport.h"

#include "zeichna/entities/DxfArc.h"
#include "zeichna/tools/ChamferAction.h"
#include "zeichna/tools/ChamferPointAction.h"
#include "zeichna/tools/FilletAction.h"
#include "zeichna/tools/FilletPointAction.h"

#include <cmath>
#include <numbers>

using namespace Zeichna;
using tool_test::SnapScene;

namespace {

constexpr double kPi = std::numbers::pi;

// Two lines crossing at the origin, already picked, so that only the radius or the distances are
// missing. The clicks at (5, 0) and (0, 5) matter: with trimming on, the clicked halves are the
// ones that stay.
struct Corner {
    explicit Corner(int32_t command, bool trim = true)
    {
        s.handler.SetTrimMode(trim);
        first = s.Line(-10, 0, 10, 0);
        second = s.Line(0, -10, 0, 10);
        s.handler.SetCurrDrawAction(command);
        s.Click(5, 0);
        s.Click(0, 5);
    }
    SnapScene s;
    CDxfLine* first;
    CDxfLine* second;
};

void ExpectPoints(const CDxfLine& line, std::vector<Tensa::Vector2f> pts)
{
    // A different count ends this helper before the loop could read past the line's points. It
    // does not end the calling test.
    ASSERT_EQ(size_t(line.GetNumPoints()), pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        EXPECT_NEAR(line.GetPoint(i).x, pts[i].x, 1e-5) << i;
        EXPECT_NEAR(line.GetPoint(i).y, pts[i].y, 1e-5) << i;
    }
}

void ExpectBulges(const CDxfLine& line, std::vector<float> bulges)
{
    // Only as many bulges as given are compared, so the list must not be longer than the line's
    // points.
    for (size_t i = 0; i < bulges.size(); ++i) EXPECT_NEAR(line.GetBulge(i), bulges[i], 1e-6) << i;
}

// The two picked lines are entities 0 and 1, so an added arc is entity 2. Gives null if the count
// is not three or the third entity is no arc.
const CDxfArc* OnlyArc(const CDxfDraw& draw)
{
    if (draw.GetNumEntities() != 3) return nullptr;
    return dynamic_cast<const CDxfArc*>(draw.GetEntity(2));
}

} // namespace

TEST(FilletTool, TypedRadiusCutsBothLinesAndAddsTheArc)
{
    Corner c(FilletAction::kCommand);
    EXPECT_EQ(c.s.handler.GetAction()->GetStage(), 2);
    // A value other than zero, so that the check below can show that the radius clears the chamfer
    // distances.
    c.s.handler.SetChamferDist1(4);
    c.s.Type(L"2");
    EXPECT_EQ(c.s.handler.GetAction(), nullptr);
    ExpectPoints(*c.first, {{2, 0}, {10, 0}});
    ExpectPoints(*c.second, {{0, 2}, {0, 10}});
    const CDxfArc* arc = OnlyArc(c.s.draw);
    ASSERT_NE(arc, nullptr);
    // A circle of radius 2 touching both axes has its centre at (2, 2). It touches the second line
    // at (0, 2), the angle pi, and the first at (2, 0), the angle 1.5 pi, so the arc runs between
    // the two cut ends.
    EXPECT_NEAR(arc->GetCenter().x, 2, 1e-5);
    EXPECT_NEAR(arc->GetCenter().y, 2, 1e-5);
    EXPECT_NEAR(arc->GetRadius(), 2, 1e-6);
    EXPECT_NEAR(arc->GetStartAngle(), kPi, 1e-5);
    EXPECT_NEAR(arc->GetEndAngle(), 1.5 * kPi, 1e-5);
    EXPECT_FALSE(arc->IsSelected());
    EXPECT_FALSE(c.first->IsSelected());
    EXPECT_EQ(c.s.handler.GetFilletRadius(), 2.0f);
    EXPECT_EQ(c.s.handler.GetChamferDist1(), 0.0f);
    EXPECT_EQ(c.s.handler.GetChamferDist2(), 0.0f);
}

TEST(FilletTool, WithoutTrimModeOnlyTheArcIsAdded)
{
    Corner c(FilletAction::kCommand, false);
    c.s.Type(L"2");
    ExpectPoints(*c.first, {{-10, 0}, {10, 0}});
    ExpectPoints(*c.second, {{0, -10}, {0, 10}});
    const CDxfArc* arc = OnlyArc(c.s.draw);
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->GetCenter().x, 2, 1e-5);
    EXPECT_NEAR(arc->GetCenter().y, 2, 1e-5);
}

TEST(FilletTool, RadiusZeroOrBelowMakesASharpCorner)
{
    for (const wchar_t* typed : {L"0", L"-3"}) {
        SCOPED_TRACE(std::string(typed, typed + std::wcslen(typed)));
        Corner c(FilletAction::kCommand);
        c.s.Type(typed);
        // A negative radius is stored as 0. The clicked halves then meet at the origin, and no arc
        // is added.
        EXPECT_EQ(c.s.handler.GetFilletRadius(), 0.0f);
        ExpectPoints(*c.first, {{0, 0}, {10, 0}});
        ExpectPoints(*c.second, {{0, 0}, {0, 10}});
        EXPECT_EQ(c.s.draw.GetNumEntities(), 2u);
    }
}

TEST(FilletTool, ParallelLinesChangeNothing)
{
    SnapScene s;
    CDxfLine* a = s.Line(-10, 0, 10, 0);
    CDxfLine* b = s.Line(-10, 8, 10, 8);
    s.handler.SetCurrDrawAction(FilletAction::kCommand);
    s.Click(5, 0);
    s.Click(5, 8);
    s.Type(L"2");
    // Without an intersection there is nothing to round, but the tool still ends after the radius.
    EXPECT_EQ(s.handler.GetAction(), nullptr);
    ExpectPoints(*a, {{-10, 0}, {10, 0}});
    ExpectPoints(*b, {{-10, 8}, {10, 8}});
    EXPECT_EQ(s.draw.GetNumEntities(), 2u);
}

TEST(CornerTools, DistanceMeasuredInSpaceBetweenTwoPoints)
{
    for (const int32_t command : {FilletAction::kCommand, ChamferAction::kCommand}) {
        SCOPED_TRACE(command);
        Corner c(command, false);
        c.s.Click(0, 0);
        // The click gave the first point (0, 0), and this entry is relative to it: the root of 9 +
        // 16 + 144 is 13.
        c.s.Type(L"@3;4;12");
        if (command == FilletAction::kCommand) {
            EXPECT_NEAR(c.s.handler.GetFilletRadius(), 13.0f, 1e-5);
        } else {
            // The plane distance would be 5.
            EXPECT_NEAR(c.s.handler.GetChamferDist1(), 13.0f, 1e-5);
            EXPECT_EQ(c.s.handler.GetFilletRadius(), 0.0f);
        }
        EXPECT_NEAR(DrawAction::s_lastPoint.z, 12.0f, 1e-5);
    }
}

TEST(ChamferTool, TwoDistancesCutTheCornerWithANewSelectedLine)
{
    Corner c(ChamferAction::kCommand);
    c.s.handler.SetActColor(0x0000FF);
    // Set beforehand so that the first typed distance can be seen to clear it.
    c.s.handler.SetFilletRadius(3);
    c.s.Type(L"1");
    EXPECT_EQ(c.s.handler.GetFilletRadius(), 0.0f);
    c.s.Type(L"2");
    EXPECT_EQ(c.s.handler.GetAction(), nullptr);
    // The first distance belongs to the line picked first, the second to the other: 1 along x and
    // 2 along y from the crossing.
    ExpectPoints(*c.first, {{1, 0}, {10, 0}});
    ExpectPoints(*c.second, {{0, 2}, {0, 10}});
    ASSERT_EQ(c.s.draw.GetNumEntities(), 3u);
    const auto* chamfer = dynamic_cast<const CDxfLine*>(c.s.draw.GetEntity(2));
    ASSERT_NE(chamfer, nullptr);
    ExpectPoints(*chamfer, {{1, 0}, {0, 2}});
    EXPECT_TRUE(chamfer->IsSelected());
    EXPECT_FALSE(c.first->IsSelected());
    // The drawing's defaults, not the handler's current colour.
    EXPECT_NE(chamfer->GetColor(), 0x0000FFu);
    EXPECT_EQ(chamfer->GetLayer(), c.s.draw.GetCurrentLayer());
}

TEST(ChamferTool, DistancesZeroMeetAtTheCorner)
{
    Corner c(ChamferAction::kCommand);
    c.s.Type(L"0");
    c.s.Type(L"0");
    ExpectPoints(*c.first, {{0, 0}, {10, 0}});
    ExpectPoints(*c.second, {{0, 0}, {0, 10}});
    // With both distances zero the lines are only trimmed to the crossing; no line of length zero
    // is added.
    EXPECT_EQ(c.s.draw.GetNumEntities(), 2u);
}

TEST(ChamferTool, RightButtonAfterTheFirstPickEndsWithoutChange)
{
    SnapScene s;
    CDxfLine* a = s.Line(-10, 0, 10, 0);
    s.Line(0, -10, 0, 10);
    s.handler.SetCurrDrawAction(ChamferAction::kCommand);
    s.Click(5, 0);
    ASSERT_NE(s.handler.GetAction(), nullptr);
    s.view.RightButtonPressed(SnapScene::Px(5, 5), SnapScene::At(5, 5));
    s.view.RightButtonReleased();
    EXPECT_EQ(s.handler.GetAction(), nullptr);
    ExpectPoints(*a, {{-10, 0}, {10, 0}});
    EXPECT_EQ(s.draw.GetNumEntities(), 2u);
}

TEST(ChamferTool, ClosedPolylineIsNeverTrimmed)
{
    SnapScene s;
    CDxfLine* square = s.Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    s.Line(-10, 5, -2, 5);
    s.handler.SetCurrDrawAction(ChamferAction::kCommand);
    s.Click(0, 3);
    s.Click(-5, 5);
    s.Type(L"1");
    s.Type(L"1");
    ExpectPoints(*square, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // The square, the line and the new chamfer: the cut is still added although the square keeps
    // its four points.
    EXPECT_EQ(s.draw.GetNumEntities(), 3u);
}

TEST(VertexFillet, AllVerticesOfAnOpenPolyline)
{
    SnapScene s;
    CDxfLine* line = s.Polyline({{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}}, false, true);
    s.handler.FilletPoint(line, 2);
    ASSERT_NE(s.handler.GetAction(), nullptr);
    EXPECT_TRUE(s.handler.GetAction()->HandleOptionChar('a'));
    s.Type(L"1");
    EXPECT_EQ(s.handler.GetAction(), nullptr);
    // Each of the three inner vertices becomes two points, 5 + 3 = 8. The ends have no corner and
    // stay, and with 'a' the index 2 given above no longer limits the work.
    ExpectPoints(*line, {{0, 0}, {9, 0}, {10, 1}, {10, 9}, {11, 10}, {19, 10}, {20, 11}, {20, 20}});
    // The bulge is the tangent of a quarter of the arc's angle, for 90 degrees tan(22.5°) =
    // 0.41421357. It sits on the arc's first point, positive for a left turn and negative for a
    // right turn.
    ExpectBulges(*line, {0, 0.41421357f, 0, -0.41421357f, 0, 0.41421357f, 0, 0});
}

TEST(VertexFillet, OneVertex)
{
    SnapScene s;
    CDxfLine* line = s.Polyline({{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}}, false, true);
    s.handler.FilletPoint(line, 1);
    s.Type(L"1");
    ExpectPoints(*line, {{0, 0}, {9, 0}, {10, 1}, {10, 10}, {20, 10}, {20, 20}});
}

TEST(VertexFillet, RepeatedVertexIsLeftAlone)
{
    SnapScene s;
    CDxfLine* line = s.Polyline({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {20, 10}}, false, true);
    s.handler.FilletPoint(line, 1);
    s.handler.GetAction()->HandleOptionChar('a');
    s.Type(L"1");
    // An edge of length zero has no direction, so neither of the two points at (10, 0) is rounded.
    // The proper corner at (10, 10) still is, which gives 5 + 1 = 6 points.
    ExpectPoints(*line, {{0, 0}, {10, 0}, {10, 0}, {10, 9}, {11, 10}, {20, 10}});
    ExpectBulges(*line, {0, 0, 0, -0.41421357f, 0, 0});
    for (const Tensa::Vector3f& p : line->GetPoints()) {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
    // Edges leaving the same way have no corner either.
    CDxfLine* back = s.Polyline({{0, 0}, {10, 0}, {5, 0}}, false, true);
    s.handler.FilletPoint(back, 1);
    s.Type(L"1");
    ExpectPoints(*back, {{0, 0}, {10, 0}, {5, 0}});
}

TEST(VertexChamfer, OneVertexAndTheLastOne)
{
    SnapScene s;
    CDxfLine* line = s.Polyline({{0, 0}, {10, 0}, {10, 10}}, false, true);
    s.handler.ChamferPoint(line, 1);
    s.Type(L"0");
    s.Type(L"1");
    EXPECT_EQ(s.handler.GetAction(), nullptr);
    // The first distance lies on the edge to the previous vertex and the second on the edge to the
    // next. With 0 the first cut point stays at (10, 0), and with 1 the second lies at (10, 1).
    ExpectPoints(*line, {{0, 0}, {10, 0}, {10, 1}, {10, 10}});

    // Index 3 is now the last point of an open polyline. It has no following edge, so nothing is
    // cut.
    s.handler.ChamferPoint(line, 3);
    s.Type(L"1");
    s.Type(L"1");
    ExpectPoints(*line, {{0, 0}, {10, 0}, {10, 1}, {10, 10}});
}

TEST(VertexChamfer, AllOnAClosedSquareGivesAnOctagon)
{
    SnapScene s;
    CDxfLine* square = s.Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, true);
    s.handler.ChamferPoint(square, 0);
    s.handler.GetAction()->HandleOptionChar('a');
    // Choosing all corners also checks entry 26 in the bar, which the scene records in its log.
    EXPECT_NE(std::find(s.log.begin(), s.log.end(), "bar.Check 26 on"), s.log.end());
    s.Type(L"1");
    s.Type(L"1");
    EXPECT_TRUE(square->IsClosed());
    // Vertex 0 has a corner too because the polyline is closed. Its first point (0, 1) lies on the
    // closing edge from (0, 10), so the list begins there, and four corners give eight points.
    ExpectPoints(*square, {{0, 1}, {1, 0}, {9, 0}, {10, 1}, {10, 9}, {9, 10}, {1, 10}, {0, 9}});
}
