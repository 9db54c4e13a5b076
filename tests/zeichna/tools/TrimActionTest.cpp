/*
 * Runs the trim tool on small drawings and checks which pieces remain. The entities selected when
 * the tool starts are its cutting edges, and a click on another entity removes the part around the
 * clicked point up to the nearest cuts. The cases therefore place and select their entities first,
 * then call StartTrim, then click and read the drawing back. A trimmed open line keeps its object
 * and a second piece is appended to the drawing, whereas a circle or closed polyline gives way to
 * a new entity at the end.
 */
#include "tests/zeichna/tools/SnapTestSupport.h"

#include "zeichna/document/Layer.h"
#include "zeichna/entities/BlockRef.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/tools/TrimAction.h"

#include <cmath>
#include <numbers>

using namespace Zeichna;
using tool_test::SnapScene;

namespace {

constexpr double kPi = std::numbers::pi;

// A polyline kind of the program, with a run-time class of its own.
class SlopeLine : public CDxfLine {
    // Gives the class a run-time identity different from CDxfLine, so code that compares the exact
    // class can tell them apart, while a dynamic_cast to CDxfLine still succeeds.
    FW_DECLARE_DYNAMIC(SlopeLine)
public:
    using CDxfLine::CDxfLine;
};
FW_IMPLEMENT_DYNAMIC(SlopeLine, CDxfLine)

TrimAction* StartTrim(SnapScene& s)
{
    // Starts the tool on the present selection, so the edges must be in place and selected before
    // this. The result is null when the active tool is not a TrimAction.
    s.handler.SetCurrDrawAction(TrimAction::kCommand);
    return dynamic_cast<TrimAction*>(s.handler.GetAction());
}

void ExpectLine(const Entity* e, std::vector<Tensa::Vector2f> pts)
{
    // The assertions leave only this helper when they fail, and the calling test goes on. The
    // number of points is checked before the loop so that no index runs past the line.
    const auto* line = dynamic_cast<const CDxfLine*>(e);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(size_t(line->GetNumPoints()), pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        EXPECT_NEAR(line->GetPoint(i).x, pts[i].x, 1e-5) << i;
        EXPECT_NEAR(line->GetPoint(i).y, pts[i].y, 1e-5) << i;
    }
}

} // namespace

TEST(TrimTool, CutsTheLineBetweenTheNearestEdges)
{
    SnapScene s;
    CDxfLine* line = s.Line(0, 0, 10, 0);
    CDxfLine* e1 = s.Line(3, -10, 3, 10, true);
    CDxfLine* e2 = s.Line(7, -10, 7, 10, true);
    TrimAction* trim = StartTrim(s);
    ASSERT_NE(trim, nullptr);
    EXPECT_EQ(trim->GetStage(), 2);
    EXPECT_EQ(trim->GetSources().size(), 2u);

    // The cuts are at x = 3 and x = 7 and the click lies between them. The old object keeps
    // (0,0)-(3,0), and the rest (7,0)-(10,0) becomes a new entity at index 3, after the line and
    // the two edges.
    s.Click(5, 0);
    ASSERT_EQ(s.draw.GetNumEntities(), 4u);
    ExpectLine(line, {{0, 0}, {3, 0}});
    const Entity* added = s.draw.GetEntity(3);
    ExpectLine(added, {{7, 0}, {10, 0}});
    // The new piece must not be selected, while the edges stay selected and the tool stays at
    // stage 2, ready for another click.
    EXPECT_FALSE(added->IsSelected());
    EXPECT_TRUE(e1->IsSelected());
    EXPECT_TRUE(e2->IsSelected());
    EXPECT_EQ(s.handler.GetAction(), trim);
    EXPECT_EQ(trim->GetStage(), 2);

    // The added piece starts on an edge: clicked after it, it goes.
    s.Click(9, 0);
    EXPECT_EQ(s.draw.GetNumEntities(), 3u);
    ExpectLine(line, {{0, 0}, {3, 0}});
}

TEST(TrimTool, EndPieceAndWholeEntity)
{
    {
        SnapScene s;
        CDxfLine* line = s.Line(0, 0, 10, 0);
        s.Line(3, -10, 3, 10, true);
        s.Line(7, -10, 7, 10, true);
        StartTrim(s);
        // The click lies between the cut at 7 and the free end, so only the end goes. The cut at 3
        // is not the nearest and has no effect, and no second piece arises.
        s.Click(9, 0);
        ExpectLine(line, {{0, 0}, {7, 0}});
        EXPECT_EQ(s.draw.GetNumEntities(), 3u);
    }
    {
        // A cut at the very start with the click after it: the line goes.
        SnapScene s;
        CDxfLine* line = s.Line(0, 0, 10, 0);
        s.Line(0, -10, 0, 10, true);
        StartTrim(s);
        s.Click(5, 0);
        EXPECT_EQ(s.draw.GetNumEntities(), 1u);
        // The pointer serves only as a key for the lookup and is not read through, since the line
        // has left the drawing.
        EXPECT_EQ(s.draw.GetEntityIndex(line), -1);
    }
}

TEST(TrimTool, CircleBecomesAnArcWithAllItsAttributes)
{
    SnapScene s;
    Layer* marks = s.draw.GetOrCreateLayer(L"Marks");
    auto* circle = new CDxfCircle(Tensa::Vector3f(0, 0, 0), 5, Tensa::Vector3f::UNIT_Z, 0);
    // The arc is a new object, so every attribute set here has to be carried over to it from the
    // circle.
    circle->SetLayer(marks);
    circle->SetColor(0x0000FF);
    circle->SetGroupNr(5);
    circle->SetFillColor(0x123456);
    circle->SetLinetypeScale(2.5);
    circle->SetLeftWidth(0.25f);
    s.Add(circle);
    s.Line(0, -10, 0, 10, true);
    StartTrim(s);
    s.Click(5, 0);
    // The edge crosses the circle at (0,5) and (0,-5), and the click at (5,0) removes the right
    // half. The circle is gone, so the edge moves to index 0 and the arc follows at 1.
    ASSERT_EQ(s.draw.GetNumEntities(), 2u);
    const auto* arc = dynamic_cast<const CDxfArc*>(s.draw.GetEntity(1));
    ASSERT_NE(arc, nullptr);
    // The start angle may include whole turns, so it is reduced before the comparison. The arc
    // runs from 90 degrees over the left side for half a turn.
    EXPECT_NEAR(std::fmod(arc->GetStartAngle(), 2 * kPi), kPi / 2, 1e-5);
    EXPECT_NEAR(arc->GetTotalAngle(), kPi, 1e-5);
    EXPECT_EQ(arc->GetLayer(), marks);
    EXPECT_EQ(arc->GetColor(), 0x0000FFu);
    EXPECT_EQ(arc->GetGroupNr(), 5);
    EXPECT_EQ(arc->GetFillColor(), 0x123456u);
    EXPECT_EQ(arc->GetLinetypeScale(), 2.5);
    EXPECT_EQ(arc->GetLeftWidth(), 0.25f);
    EXPECT_FALSE(arc->IsSelected());
}

TEST(TrimTool, CircleWithOneCutIsOnlyOpened)
{
    SnapScene s;
    Layer* marks = s.draw.GetOrCreateLayer(L"Marks");
    auto* circle = new CDxfCircle(Tensa::Vector3f(0, 0, 0), 5, Tensa::Vector3f::UNIT_Z, 0);
    circle->SetLayer(marks);
    circle->SetColor(0x0000FF);
    circle->SetGroupNr(5);
    s.Add(circle);
    // This edge starts at the centre and meets the circle only at (0,5). One cut bounds no piece,
    // so nothing is removed: the arc starts there and runs a full turn, from pi / 2 to pi / 2 + 2
    // pi.
    s.Line(0, 0, 0, 10, true);
    StartTrim(s);
    s.Click(5, 0);
    ASSERT_EQ(s.draw.GetNumEntities(), 2u);
    const auto* arc = dynamic_cast<const CDxfArc*>(s.draw.GetEntity(1));
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->GetStartAngle(), kPi / 2, 1e-5);
    EXPECT_NEAR(arc->GetEndAngle(), kPi / 2 + 2 * kPi, 1e-5);
    EXPECT_EQ(arc->GetLayer(), marks);
    EXPECT_EQ(arc->GetColor(), 0x0000FFu);
    EXPECT_EQ(arc->GetGroupNr(), 5);
}

TEST(TrimTool, ClosedPolylineIsOpenedAndCut)
{
    SnapScene s;
    CDxfLine* square = s.Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    s.Line(5, -5, 5, 15, true);
    StartTrim(s);
    // The edge cuts the bottom at (5,0) and the top at (5,10), and the click on the right side
    // removes the part with the corners (10,0) and (10,10).
    s.Click(10, 5);
    ASSERT_EQ(s.draw.GetNumEntities(), 2u);
    EXPECT_EQ(s.draw.GetEntityIndex(square), -1);
    const auto* open = dynamic_cast<const CDxfLine*>(s.draw.GetEntity(1));
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(open->IsClosed());
    // The remainder runs across the old closing side from (0,10) to (0,0), so the former first
    // point now lies inside the open line.
    ExpectLine(open, {{5, 10}, {0, 10}, {0, 0}, {5, 0}});
}

TEST(TrimTool, BlockReferenceContentsServeAsEdges)
{
    SnapScene s;
    util::ref_ptr<Block> block(new Block(L"POST"));
    s.draw.AddBlock(block.get());
    const Tensa::Vector2f post[2] = {{0, -5}, {0, 5}};
    auto* inside = new CDxfLine(post, 2, 0.0f, false, Tensa::Vector3f::UNIT_Z, 0.0f);
    inside->SetLayer(s.draw.GetDefaultLayer());
    block->AddEntity(inside);
    CDxfLine* line = s.Line(0, 0, 10, 0);
    // The post is drawn around x = 0 in the block and inserted at (3,0), so it cuts at x = 3. The
    // reference is selected as a whole; its contents are not selected one by one.
    s.Add(new BlockRef(block.get(), Tensa::Vector3d(3, 0, 0), Tensa::Vector3d::UNIT_Z, 0, 1, 1, 1), true);
    s.Line(7, -10, 7, 10, true);
    StartTrim(s);
    s.Click(5, 0);
    ExpectLine(line, {{0, 0}, {3, 0}});
    // The new piece is looked up as the last entity, so the index does not depend on how many
    // edges the scene holds.
    ExpectLine(s.draw.GetEntity(s.draw.GetNumEntities() - 1), {{7, 0}, {10, 0}});
}

TEST(TrimTool, WhatIsNotTrimmed)
{
    {
        // A derived line kind is neither trimmed nor an edge.
        SnapScene s;
        const Tensa::Vector2f a[2] = {{0, 0}, {10, 0}};
        CDxfLine* slope = s.Add(new SlopeLine(a, 2, 0.0f, false, Tensa::Vector3f::UNIT_Z, 0.0f));
        const Tensa::Vector2f b[2] = {{3, -10}, {3, 10}};
        s.Add(new SlopeLine(b, 2, 0.0f, false, Tensa::Vector3f::UNIT_Z, 0.0f), true);
        // The plain pair gives the tool one edge it accepts. The selected SlopeLine is not
        // counted, which leaves one source, and the click on the other SlopeLine changes nothing.
        CDxfLine* plain = s.Line(20, 0, 30, 0);
        s.Line(25, -10, 25, 10, true);
        TrimAction* trim = StartTrim(s);
        ASSERT_NE(trim, nullptr);
        EXPECT_EQ(trim->GetSources().size(), 1u);
        s.Click(5, 0);
        ExpectLine(slope, {{0, 0}, {10, 0}});
        (void)plain;
    }
    {
        // A spline-fitted polyline cuts but is not cut.
        SnapScene s;
        CDxfLine* spline = s.Polyline({{0, 0}, {5, 1}, {10, 0}}, false);
        spline->SetSplineMode(1);
        CDxfLine* edge = s.Polyline({{3, -10}, {3, 0}, {3, 10}}, false, true);
        edge->SetSplineMode(1);
        CDxfLine* line = s.Line(0, -5, 10, -5);
        StartTrim(s);
        const size_t before = s.draw.GetNumEntities();
        // The edge crosses the spline at x = 3, yet neither the number of entities nor the
        // spline's three points may change.
        s.Click(5, 0.9f);
        EXPECT_EQ(s.draw.GetNumEntities(), before);
        EXPECT_EQ(spline->GetNumPoints(), 3);
        // The same edge, itself in spline mode, does cut a plain line: the click at x = 8 removes
        // everything beyond x = 3.
        s.Click(8, -5);
        ExpectLine(line, {{0, -5}, {3, -5}});
    }
    {
        // A release 8 pixels from the press is no click.
        SnapScene s;
        CDxfLine* line = s.Line(0, 0, 10, 0);
        s.Line(3, -10, 3, 10, true);
        StartTrim(s);
        // Press and release are sent separately so that they can differ in position. Taken as a
        // click, the press at (9,0) would have cut the line back to (3,0).
        s.view.LeftButtonDown(SnapScene::Px(9, 0), SnapScene::At(9, 0));
        s.view.LeftButtonUp(POINT{SnapScene::Px(9, 0).x + 8, SnapScene::Px(9, 0).y}, SnapScene::At(13, 0));
        ExpectLine(line, {{0, 0}, {10, 0}});
    }
}
