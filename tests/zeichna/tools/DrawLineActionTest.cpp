/*
 * Drives the line and polyline tools with clicks, pointer moves, typed entries and option buttons,
 * then checks what they leave in the drawing. A test builds its scene, starts a tool by command
 * number, feeds it input and reads back the tool's stage, the entities and the last point. In
 * these tests the stage starts at 0 and rises by one with a placed point, so it tells how far a
 * line, chain or polyline has come. The sequence setting and the last point are static members
 * that outlive a tool, so a test that needs a certain value sets it before starting the tool.
 */
#include "tests/zeichna/tools/DrawToolScene.h"

#include "zeichna/tools/DrawArcAction.h"
#include "zeichna/tools/DrawPolylineAction.h"

using namespace Zeichna;
using tool_test::DrawScene;
using tool_test::ExpectPoint;

namespace {

// A null entity or one of another type casts to null, and the assertion then leaves this helper
// before a point is read. It leaves only the helper: the calling test runs on after a failure
// here.
void ExpectLine(const Entity* e, float x0, float y0, float x1, float y1)
{
    auto* line = dynamic_cast<const CDxfLine*>(e);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->GetNumPoints(), 2);
    ExpectPoint(line->GetWorldPoint(0), x0, y0);
    ExpectPoint(line->GetWorldPoint(1), x1, y1);
}

// A chain of lines under way, with two other entities in the drawing first.
struct Chain : DrawScene {
    Chain()
    {
        // Must come before the tool starts, because a starting line tool takes its sequence
        // setting from this static.
        DrawLineAction::s_connect = true;
        // These two lines take indexes 0 and 1, so the chain's first line is entity 2. Chain
        // numbers and drawing indexes therefore differ, and mixing them up shows in the tests.
        AddLine(-40, -40, -30, -40);
        AddLine(-40, -30, -30, -30);
        tool = Start<DrawLineAction>(3);
    }
    DrawLineAction* tool = nullptr;
};

} // namespace

TEST(DrawLineAction, AChainAddsLinesThatShareTheirEnds)
{
    Chain s;
    s.Click(0, 0);
    s.Click(10, 0);
    s.Click(10, 5);
    // The first click only sets the start, so three clicks add two lines: 2 + 2 = 4.
    ASSERT_EQ(s.Count(), 4u);
    ExpectLine(s.draw.GetEntity(2), 0, 0, 10, 0);
    ExpectLine(s.draw.GetEntity(3), 10, 0, 10, 5);
    EXPECT_EQ(s.tool->GetStage(), 3);
    ExpectPoint(DrawAction::s_lastPoint, 10, 5);
    // Undo from stage 1, Finish and Close from stage 2.
    EXPECT_TRUE(s.Shown(26));
    EXPECT_TRUE(s.Shown(27));
    EXPECT_TRUE(s.Shown(28));
}

TEST(DrawLineAction, UndoRemovesThePreviousLineAndRestartsFromItsStart)
{
    for (const bool byLetter : {false, true}) {
        SCOPED_TRACE(byLetter ? "by letter" : "by button");
        Chain s;
        s.Click(0, 0);
        s.Click(10, 0);
        s.Click(10, 5);
        // The pointer goes somewhere that is neither the removed end (10, 5) nor the restart point
        // (10, 0), so the two ways of undoing give different ends below.
        s.Move(12, 3);
        if (byLetter) {
            s.Type(L"u");
        } else {
            ASSERT_TRUE(s.Option(DrawLineAction::OptionUndo));
        }
        // Undo takes the line from (10, 0) to (10, 5), leaving 4 - 1 = 3 entities, and the stage
        // falls from 3 to 2.
        ASSERT_EQ(s.Count(), 3u);
        ExpectLine(s.draw.GetEntity(2), 0, 0, 10, 0);
        EXPECT_EQ(s.tool->GetStage(), 2);
        ExpectPoint(DrawAction::s_lastPoint, 10, 0);
        ASSERT_NE(s.tool->GetLine(), nullptr);
        ExpectPoint(s.tool->GetLine()->GetWorldPoint(0), 10, 0);
        // The button puts the end back on the start, the letter at the pointer.
        ExpectPoint(s.tool->GetLine()->GetWorldPoint(1), byLetter ? 12 : 10, byLetter ? 3 : 0);
    }
}

TEST(DrawLineAction, CloseAddsTheLineBackToTheChainsFirstPoint)
{
    Chain s;
    s.Click(0, 0);
    s.Click(10, 0);
    EXPECT_FALSE(s.Option(DrawLineAction::OptionClose)) << "one line is no chain to close";
    // Two clicks gave one line, 2 + 1 = 3, and the refused option must not change that.
    EXPECT_EQ(s.Count(), 3u);
    s.Click(10, 10);
    s.Click(0, 10);
    ASSERT_TRUE(s.Option(DrawLineAction::OptionClose));
    // Four clicks gave three lines, 2 + 3 = 5; closing adds the sixth entity, from the last end
    // (0, 10) to the start (0, 0).
    ASSERT_EQ(s.Count(), 6u);
    ExpectLine(s.Last(), 0, 10, 0, 0);
    EXPECT_EQ(s.tool->GetStage(), 0);
    EXPECT_EQ(s.tool->GetLine(), nullptr);
    // Enter on the proposal starts the next line at the chain's first point.
    s.Confirm();
    EXPECT_EQ(s.tool->GetStage(), 1);
    ExpectPoint(s.tool->GetStartPoint(), 0, 0);
}

TEST(DrawLineAction, EnterEndsTheChainWithoutTheLineUnderWay)
{
    // Enter must act the same with and without the flag that marks it as coming from the bar.
    for (const uint32_t modifiers : {0u, uint32_t(DrawAction::ModFromBar)}) {
        Chain s;
        s.Click(0, 0);
        s.Click(10, 0);
        s.Move(20, 20);
        EXPECT_TRUE(s.tool->KeyPressed(13, modifiers));
        EXPECT_EQ(s.handler.GetAction(), s.tool) << "the tool stays";
        EXPECT_EQ(s.tool->GetStage(), 0);
        // The scene's two lines and the one finished line; the line still following the pointer to
        // (20, 20) is not added.
        EXPECT_EQ(s.Count(), 3u);
    }
}

// Another caller adds a line while the chain is under way: Undo and Close
// still take the chain's own lines.
TEST(DrawLineAction, UndoAndCloseTakeTheChainsLinesWhateverWasAddedMeanwhile)
{
    Chain s;
    s.Click(0, 0);
    s.Click(10, 0);
    // This line lands at index 3, between the chain's lines at 2, 4 and 5. When Close comes, the
    // chain again has three lines: counting three back from the end, 6 - 3 = 3, would find this
    // line and its start (30, 30) instead of the chain's first.
    CDxfLine* other = s.AddLine(30, 30, 40, 40);
    s.Click(10, 10);
    s.Click(0, 10);
    ASSERT_EQ(s.Count(), 6u);
    ASSERT_TRUE(s.Option(DrawLineAction::OptionUndo));
    // The chain's third line went, the other caller's line stayed.
    EXPECT_GE(s.draw.GetEntityIndex(other), 0);
    ASSERT_EQ(s.Count(), 5u);
    ExpectPoint(DrawAction::s_lastPoint, 10, 10);
    s.Click(0, 10);
    ASSERT_TRUE(s.Option(DrawLineAction::OptionClose));
    ExpectLine(s.Last(), 0, 10, 0, 0);
}

TEST(DrawLineAction, UndoAndCloseRefuseWhenTheChainsLineIsGone)
{
    Chain s;
    s.Click(0, 0);
    s.Click(10, 0);
    s.Click(10, 10);
    s.Click(0, 10);
    // Someone removed the chain's lines from the drawing.
    s.draw.RemoveEntity(size_t(2));
    // Index 2 was the chain's first line, where Close finds its target; the last entity is the
    // chain's third line, which Undo would take. The chain's second line remains, so neither
    // option may fall back on it.
    s.draw.RemoveEntity(s.draw.GetLastEntity());
    const size_t before = s.Count();
    EXPECT_FALSE(s.Option(DrawLineAction::OptionUndo));
    EXPECT_FALSE(s.Option(DrawLineAction::OptionClose));
    EXPECT_EQ(s.Count(), before);
    // Four clicks made stage 4; a refused Undo must not step the stage back either.
    EXPECT_EQ(s.tool->GetStage(), 4);
}

TEST(DrawLineAction, WithoutSequenceEachLineStandsAlone)
{
    DrawScene s;
    auto* tool = s.Start<DrawLineAction>(3);
    EXPECT_FALSE(tool->IsSequence());
    EXPECT_TRUE(s.Logged("bar.AddOption 29 check"));
    s.Click(0, 0);
    s.Click(10, 0);
    // Without sequence the second click finishes the line and returns to stage 0, where a chain
    // would go on at stage 2.
    EXPECT_EQ(tool->GetStage(), 0);
    EXPECT_EQ(s.Count(), 1u);
    EXPECT_FALSE(s.Shown(26));
    // A press with another button held places nothing.
    s.Click(5, 5, DrawScene::kLeft | DrawAction::ModRightButton);
    EXPECT_EQ(tool->GetStage(), 0);
    // Sequence toggled on is the next line tool's default.
    s.Click(0, 0);
    ASSERT_TRUE(s.Option(DrawLineAction::OptionSequence));
    EXPECT_TRUE(DrawLineAction::s_connect);
    EXPECT_TRUE(s.Logged("bar.Check 29 on"));
    EXPECT_EQ(tool->GetStage(), 1);
    // Command 0 ends the running tool, so the next start has to take its setting from the static
    // and not from this tool's state.
    s.handler.SetCurrDrawAction(0);
    EXPECT_TRUE(s.Start<DrawLineAction>(3)->IsSequence());
}

TEST(DrawLineAction, ShiftHoldsTheEndStraightOrDiagonal)
{
    DrawScene s;
    auto* tool = s.Start<DrawLineAction>(3);
    s.Click(0, 0);
    // From (0, 0) the pointer lies at about 17 degrees, nearer to 0 than to 45, so the end is held
    // on the horizontal at (10, 0).
    s.Move(10, 3, DrawScene::kShift);
    ExpectPoint(tool->GetLine()->GetWorldPoint(1), 10, 0);
    // The click again passes the unrestricted (10, 3), so the tool has to apply the restriction to
    // the placed point as well as to the preview.
    s.Click(10, 3, DrawScene::kLeft | DrawScene::kShift);
    ExpectLine(s.Last(), 0, 0, 10, 0);
}

TEST(DrawLineAction, AFinishedLineTakesTheCurrentStyleAndWidths)
{
    DrawScene s;
    s.handler.SetActStyle(0x0324);
    s.handler.SetActDimTextHeight(0.3f);
    s.handler.SetActDimArrowLengthMode(1);
    s.handler.SetActDimArrowLength(0.5f);
    s.Start<DrawLineAction>(3);
    s.Click(0, 0);
    s.Click(10, 0);
    auto* line = s.LastAs<CDxfLine>();
    ASSERT_NE(line, nullptr);
    // Only the bits under the mask 0x178 are compared: 0x0324 & 0x178 = 0x0120.
    EXPECT_EQ(line->GetStyle() & 0x178, 0x0120);
    EXPECT_FLOAT_EQ(line->GetDimTextHeight(), 0.3f);
    EXPECT_EQ(line->GetDimArrowLengthMode(), 1);
    EXPECT_FLOAT_EQ(line->GetDimArrowLength(), 0.5f);
    // A line made directly serves as the reference, so the test does not depend on what a new line
    // reports.
    const CDxfLine plain(DrawScene::At(0, 0), DrawScene::At(1, 0), Tensa::Vector3f(0, 0, 1), 0.0f);
    EXPECT_EQ(line->IsPolyline3D(), plain.IsPolyline3D()) << "no widths: the line stays as created";

    // Set while the tool is running, so the width has to reach the next line without a restart.
    // One width above zero is enough to change the line's kind; the right one stays 0.
    s.handler.SetActLeftWidth(0.2f);
    s.Click(0, 5);
    s.Click(10, 5);
    line = s.LastAs<CDxfLine>();
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->IsPolyline3D());
    EXPECT_FLOAT_EQ(line->GetLeftWidth(), 0.2f);
    EXPECT_FLOAT_EQ(line->GetRightWidth(), 0.0f);

    s.Start<DrawPolylineAction>(4);
    s.Click(0, 10);
    s.Click(10, 10);
    s.Key(13);
    // The handler still holds style 0x0324 here, so the zero shows that the polyline tool leaves
    // these bits out.
    EXPECT_EQ(s.LastAs<CDxfLine>()->GetStyle() & 0x178, 0) << "a polyline takes no style bits";
}

TEST(DrawLineAction, TypedPointsAreRelativeToTheLastPoint)
{
    DrawScene s;
    DrawAction::s_lastPoint = Tensa::Vector3f(1, 2, 0);
    auto* tool = s.Start<DrawLineAction>(3);
    // Added to the last point (1, 2), this gives the start (2, 3), which becomes the last point
    // for the next relative entry.
    s.Type(L"@1;1");
    EXPECT_EQ(tool->GetStage(), 1);
    ExpectPoint(tool->GetStartPoint(), 2, 3);
    // A refused entry changes nothing.
    s.Type(L"2e7;0");
    EXPECT_EQ(tool->GetStage(), 1);
    EXPECT_EQ(s.bar.refused.size(), 1u);
    // Measured from the start (2, 3), the end is (7, 3). Had the refused entry moved the last
    // point, the line would end elsewhere.
    s.Type(L"@5;0");
    ExpectLine(s.Last(), 2, 3, 7, 3);
}

TEST(DrawPolylineAction, AClosedPolylineFinishesOnEnter)
{
    DrawScene s;
    // Command 5 draws a closed polyline and has no option 28; command 4, used in the tests below,
    // draws an open one.
    auto* tool = s.Start<DrawPolylineAction>(5);
    EXPECT_FALSE(s.Logged("bar.AddOption 28"));
    s.Click(0, 0);
    EXPECT_FALSE(s.Option(DrawPolylineAction::OptionFinish)) << "one vertex is no polyline yet";
    s.Click(10, 0);
    EXPECT_TRUE(s.Shown(DrawPolylineAction::OptionArc));
    s.Click(10, 10);
    EXPECT_TRUE(s.Key(13));
    auto* poly = s.LastAs<CDxfLine>();
    ASSERT_NE(poly, nullptr);
    // Enter drops the point that follows the pointer, and closing is a flag, not a repeated first
    // vertex, so three clicks leave exactly three points.
    ASSERT_EQ(poly->GetNumPoints(), 3);
    EXPECT_TRUE(poly->IsClosed());
    ExpectPoint(poly->GetWorldPoint(2), 10, 10);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(poly->GetBulge(i), 0.0f);
    EXPECT_EQ(tool->GetStage(), 0);
    // The next polyline proposes the first vertex of the closed one.
    s.Confirm();
    ExpectPoint(tool->GetStartPoint(), 0, 0);
}

TEST(DrawPolylineAction, UndoGivesBackTheLastVertex)
{
    DrawScene s;
    auto* tool = s.Start<DrawPolylineAction>(4);
    s.Click(0, 0);
    s.Click(10, 0);
    s.Click(10, 10);
    s.Move(5, 5);
    ASSERT_TRUE(s.Option(DrawPolylineAction::OptionUndo));
    EXPECT_EQ(tool->GetStage(), 2);
    // Two placed vertices plus the point under way. After the button that point sits on the last
    // vertex (10, 0), not at the pointer.
    ASSERT_EQ(tool->GetLine()->GetNumPoints(), 3);
    ExpectPoint(tool->GetLine()->GetPoint(2), 10, 0);
    s.Type(L"u");
    EXPECT_EQ(tool->GetStage(), 1);
    // The letter puts the point under way at the pointer, (5, 5), now directly after the one
    // vertex left.
    ExpectPoint(tool->GetLine()->GetPoint(1), 5, 5);
    ASSERT_TRUE(s.Option(DrawPolylineAction::OptionUndo));
    EXPECT_EQ(tool->GetLine(), nullptr);
    // The Undo before this took the first vertex and with it the polyline, so there is nothing
    // left to take back.
    EXPECT_FALSE(s.Option(DrawPolylineAction::OptionUndo));
    EXPECT_EQ(s.Count(), 0u);
}

TEST(DrawPolylineAction, ArcModesPushTheirToolsAndShowTheirOptions)
{
    DrawScene s;
    auto* tool = s.Start<DrawPolylineAction>(4);
    EXPECT_FALSE(s.Option(DrawPolylineAction::OptionArc)) << "no arc before the first vertex";
    s.Click(-10, 0);
    // At the first vertex Arc gives a start-centre-end tool.
    ASSERT_TRUE(s.Option(DrawPolylineAction::OptionArc));
    EXPECT_NE(dynamic_cast<DrawArcSCEAction*>(s.Tool()), nullptr);
    ASSERT_TRUE(s.Option(DrawPolylineAction::OptionLine));
    EXPECT_EQ(s.Tool(), tool);
    s.Click(0, 0);
    ASSERT_TRUE(s.Option(DrawPolylineAction::OptionArc));
    ASSERT_NE(dynamic_cast<DrawArcTanAction*>(s.Tool()), nullptr);
    EXPECT_EQ(tool->GetMode(), DrawPolylineAction::ModeTangent);
    struct Expect {
        unsigned id;
        bool shown;
    };
    // The options while a tangent arc is under way. Option 36 is still hidden, since an angle
    // needs the centre that is clicked further down.
    for (const Expect& e : {Expect{29, false},
                            {30, true},
                            {31, true},
                            {32, true},
                            {33, true},
                            {34, false},
                            {35, false},
                            {36, false},
                            {26, true},
                            {27, true},
                            {28, true}}) {
        EXPECT_EQ(s.Shown(int(e.id)), e.shown) << "option " << e.id;
    }
    // Letters of hidden buttons do not act: 'r' (Radius) falls through.
    EXPECT_FALSE(s.Tool()->HandleOptionChar('r'));
    // Centre, then Angle: start-centre-angle.
    ASSERT_TRUE(s.Option(DrawPolylineAction::OptionCentre));
    EXPECT_NE(dynamic_cast<DrawArcSCEAction*>(s.Tool()), nullptr);
    s.Click(0, 10);
    EXPECT_TRUE(s.Shown(36));
    EXPECT_TRUE(s.Logged("bar.Check 32 on"));
    ASSERT_TRUE(s.Option(DrawPolylineAction::OptionAngle));
    EXPECT_NE(dynamic_cast<DrawArcSCAAction*>(s.Tool()), nullptr);
    // Start and centre are already known, so the angle tool begins at stage 2 and needs only the
    // angle.
    EXPECT_EQ(s.Tool()->GetStage(), 2) << "the centre carries over";
    ExpectPoint(dynamic_cast<DrawArcAction*>(s.Tool())->GetSecondPoint(), 0, 10);
}

// Two straight vertices, a clockwise three-point semicircle, then a tangent
// arc that leaves its end downwards along the semicircle's end tangent.
TEST(DrawPolylineAction, ArcSegmentsBecomeBulges)
{
    DrawScene s;
    auto* tool = s.Start<DrawPolylineAction>(4);
    s.Click(-10, 0);
    s.Click(0, 0);
    ASSERT_TRUE(s.Option(DrawPolylineAction::OptionArc));
    ASSERT_TRUE(s.Option(DrawPolylineAction::OptionSecondPoint));
    ASSERT_NE(dynamic_cast<DrawArc3PAction*>(s.Tool()), nullptr);
    // The three-point tool starts with its first point filled in from the polyline's last vertex
    // (0, 0), hence stage 1.
    EXPECT_EQ(s.Tool()->GetStage(), 1);
    s.Move(5, 5);
    // The points (0, 0), (5, 5) and (10, 0) lie on a circle round (5, 0) with radius 5. Passing
    // over the top runs clockwise through 180 degrees and so reaches (10, 0) heading straight
    // down, which is the direction checked below.
    s.Click(5, 5);
    s.Move(10, 0);
    s.Click(10, 0);
    auto* tangent = dynamic_cast<DrawArcTanAction*>(s.Tool());
    ASSERT_NE(tangent, nullptr) << "tangent arcs follow every other arc";
    ExpectPoint(tangent->GetFirstPoint(), 10, 0);
    EXPECT_NEAR(tangent->GetStartDirection().x, 0.0f, 1e-5f);
    EXPECT_NEAR(tangent->GetStartDirection().y, -1.0f, 1e-5f);
    s.Move(20, 0);
    // Leaving (10, 0) downwards and ending at (20, 0) gives a half circle round (15, 0) that runs
    // below the axis, counter-clockwise.
    s.Click(20, 0);
    EXPECT_EQ(s.Tool(), tangent) << "the tangent tool stays for the next arc";
    // Enter reaches the arc tool, yet it finishes the whole polyline and makes the polyline tool
    // current again.
    EXPECT_TRUE(s.Key(13));
    EXPECT_EQ(s.Tool(), tool);
    auto* poly = s.LastAs<CDxfLine>();
    ASSERT_NE(poly, nullptr);
    ASSERT_EQ(poly->GetNumPoints(), 4);
    // A bulge belongs to the vertex where its segment starts and is the tangent of a quarter of
    // the arc's angle: tan(180 / 4) = 1 for a half circle, negative when clockwise. The last
    // vertex of an open polyline starts no segment, so it has 0.
    const float x[4] = {-10, 0, 10, 20}, bulge[4] = {0, -1, 1, 0};
    for (size_t i = 0; i < 4; ++i) {
        ExpectPoint(poly->GetWorldPoint(i), x[i], 0);
        EXPECT_NEAR(poly->GetBulge(i), bulge[i], 1e-5f) << "vertex " << i;
    }
    EXPECT_FALSE(poly->IsClosed());
    EXPECT_EQ(tool->GetMode(), DrawPolylineAction::ModeLine);
}

TEST(DrawPolylineAction, AChordOfATenThousandthOrLessIsStraight)
{
    DrawScene s;
    auto* tool = s.Start<DrawPolylineAction>(4);
    s.Click(0, 0);
    s.Click(10, 0);
    ASSERT_TRUE(s.Option(DrawPolylineAction::OptionArc));
    // The chord is about 0.00007 long, under the limit. Its direction of 45 degrees would
    // otherwise give a 90 degree arc with bulge 0.414.
    s.Move(10.00005f, 0.00005f);
    EXPECT_EQ(tool->GetLine()->GetBulge(1), 0.0f);
    s.Move(20, 0);
    EXPECT_NEAR(tool->GetLine()->GetBulge(1), 0.0f, 1e-5f) << "straight on along the tangent";
    s.Move(10, 10);
    // The tangent at (10, 0) points along +x and the chord straight up, so the arc turns through
    // twice 90 degrees: bulge tan(45) = 1.
    EXPECT_NEAR(tool->GetLine()->GetBulge(1), 1.0f, 1e-5f);
    // Line: the segment under way straight again.
    ASSERT_TRUE(s.Option(DrawPolylineAction::OptionLine));
    EXPECT_EQ(tool->GetLine()->GetBulge(1), 0.0f);
    ExpectPoint(tool->GetLine()->GetPoint(2), 10, 10);
}
