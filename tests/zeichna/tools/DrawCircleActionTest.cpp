/*
 * Draws circles and ellipses with the mouse and with typed values, and checks the entity as well
 * as what the tool proposes for the next one. Both kinds are stored as CDxfCircle, and an ellipse
 * is told by its GetEllipse data. The circle tools share the last size, which one tool offers as a
 * radius and another as a diameter. Relative input such as @2;0 counts from
 * DrawAction::s_lastPoint, so the order of the clicks matters to the typed values after them.
 */
#include "tests/zeichna/tools/DrawToolScene.h"

#include "zeichna/entities/DxfCircle.h"
#include "zeichna/tools/DrawCircleAction.h"
#include "zeichna/tools/DrawEllipseAction.h"

using namespace Zeichna;
using tool_test::DrawScene;
using tool_test::ExpectPoint;

namespace {

// An ellipse with equal semi-axes would look the same, so the entity must also not be one.
void ExpectCircle(const CDxfCircle* c, float x, float y, float r)
{
    ASSERT_NE(c, nullptr);
    ASSERT_FALSE(c->IsEllipse());
    ExpectPoint(c->GetCenter(), x, y);
    EXPECT_NEAR(c->GetRadius(), r, 1e-5f);
}

// a belongs to the axis (ux, uy) and b to the one across it. a is not necessarily the longer: an
// ellipse below has 2 and 5.
void ExpectEllipse(const CDxfCircle* c, float x, float y, float a, float b, float ux = 1, float uy = 0)
{
    ASSERT_NE(c, nullptr);
    const Tensa::Ellipse2f* e = c->GetEllipse();
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(e->center.x, x, 1e-5f);
    EXPECT_NEAR(e->center.y, y, 1e-5f);
    EXPECT_NEAR(e->radius[0], a, 1e-5f);
    EXPECT_NEAR(e->radius[1], b, 1e-5f);
    EXPECT_NEAR(e->axis[0].x, ux, 1e-5f);
    EXPECT_NEAR(e->axis[0].y, uy, 1e-5f);
}

} // namespace

TEST(DrawCircleAction, SizesAreProposedFromTheLastCircle)
{
    DrawScene s;
    // Before the first circle the proposal is radius 1, which the diameter tool offers as 2.
    EXPECT_FLOAT_EQ(s.Start<DrawCircleCRAction>(40)->GetSize(), 1.0f);
    EXPECT_FLOAT_EQ(s.Start<DrawCircleCDAction>(41)->GetSize(), 2.0f);
    s.Start<DrawCircleCRAction>(40);
    s.Click(0, 0);
    s.Move(3, 0);
    s.Click(3, 0);
    ExpectCircle(s.LastAs<CDxfCircle>(), 0, 0, 3);
    // The circle of radius 3 comes back as diameter 6, and further down the one through two points
    // 8 apart as diameter 8.
    EXPECT_FLOAT_EQ(s.Start<DrawCircleCDAction>(41)->GetSize(), 6.0f);
    EXPECT_FLOAT_EQ(s.Start<DrawCircleCRAction>(40)->GetSize(), 3.0f);
    s.Start<DrawCircle2PAction>(42);
    s.Click(0, 0);
    s.Click(8, 0);
    ExpectCircle(s.LastAs<CDxfCircle>(), 4, 0, 4);
    ExpectPoint(DrawAction::s_lastPoint, 8, 0);
    EXPECT_FLOAT_EQ(s.Start<DrawCircleCDAction>(41)->GetSize(), 8.0f);
}

TEST(DrawCircleAction, DiameterFromThePointerAndTypedSizes)
{
    DrawScene s;
    auto* cd = s.Start<DrawCircleCDAction>(41);
    s.Click(1, 1);
    s.Click(11, 1);
    // The pointer is 10 from the centre, and this tool takes that as the diameter, so the radius
    // is 5.
    ExpectCircle(s.LastAs<CDxfCircle>(), 1, 1, 5);
    EXPECT_FLOAT_EQ(cd->GetSize(), 10.0f);
    ExpectPoint(DrawAction::s_lastPoint, 1, 1);
    // A centre typed relative to the last point, then a diameter.
    s.Type(L"@2;0");
    // The last point is still the centre (1, 1), so @2;0 gave (3, 1). The diameter 4 makes the
    // radius 2.
    s.Type(L"4");
    ExpectCircle(s.LastAs<CDxfCircle>(), 3, 1, 2);
    // A negative size is refused and nothing changes.
    s.Type(L"0;0");
    s.Type(L"-4");
    EXPECT_EQ(s.bar.refused.size(), 1u);
    // The centre is kept and the tool goes on waiting for a size.
    EXPECT_EQ(cd->GetStage(), 1);
    EXPECT_EQ(s.Count(), 2u);
}

TEST(DrawCircleAction, RightClickTakesTheBarsRadiusAfterTheCentre)
{
    DrawScene s;
    s.Start<DrawCircleCRAction>(40);
    s.RightClick(0, 0);
    EXPECT_EQ(s.Tool(), nullptr) << "before the centre the right button ends the tool";
    s.Start<DrawCircleCRAction>(40);
    s.Click(0, 0);
    s.Move(7, 0);
    s.RightClick(7, 0);
    // The pointer is 7 away, but the right button takes the proposed radius 1 and leaves the tool
    // running.
    ExpectCircle(s.LastAs<CDxfCircle>(), 0, 0, 1);
    EXPECT_NE(s.Tool(), nullptr);
}

TEST(DrawCircleAction, ThreePoints)
{
    DrawScene s;
    s.handler.SetActStyle(0x0324);
    s.handler.SetActDimTextHeight(0.3f);
    auto* tool = s.Start<DrawCircle3PAction>(43);
    s.Click(0, 0);
    s.Click(10, 0);
    s.Move(5, 5);
    s.Click(5, 5);
    ExpectCircle(s.LastAs<CDxfCircle>(), 5, 0, 5);
    // The arc tools do copy these bits from the same current style.
    EXPECT_EQ(s.LastAs<CDxfCircle>()->GetStyle() & 0x178, 0) << "circles take no style bits";
    EXPECT_NE(s.LastAs<CDxfCircle>()->GetDimTextHeight(), 0.3f) << "nor dimension values";
    ExpectPoint(DrawAction::s_lastPoint, 5, 5);
    // Collinear points make nothing, though a moment before the feedback showed a circle.
    s.Click(0, 0);
    s.Click(10, 0);
    s.Move(5, 5);
    s.Move(20, 0);
    s.Click(20, 0);
    EXPECT_EQ(s.Count(), 1u);
    EXPECT_EQ(tool->GetStage(), 0);
}

TEST(DrawEllipseAction, TheBoxGivesTheEllipse)
{
    struct Case {
        float x, y;
        uint32_t modifiers;
        float cx, cy, a, b;
    };
    // The box from (0, 0) to (10, 4) has its centre at (5, 2) and semi-axes 5 and 2. With Shift
    // the 10 is cut to 4, leaving centre (2, 2) and semi-axes of 2.
    const Case cases[] = {
        {10, 4, 0, 5, 2, 5, 2},
        // Shift cuts the longer side to the shorter one.
        {10, 4, DrawScene::kShift, 2, 2, 2, 2},
        // No width: a degenerate ellipse that is still made.
        {0, 4, 0, 0, 2, 1e-5f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.modifiers);
        DrawScene s;
        s.Start<DrawEllipse2PAction>(46);
        s.Click(0, 0);
        s.Move(c.x, c.y, c.modifiers);
        s.Click(c.x, c.y, DrawScene::kLeft | c.modifiers);
        ExpectEllipse(s.LastAs<CDxfCircle>(), c.cx, c.cy, c.a, c.b);
        // The last point is the corner as clicked, (10, 4), even where Shift has cut the box.
        ExpectPoint(DrawAction::s_lastPoint, c.x, c.y);
    }
}

TEST(DrawEllipseAction, ShiftPressAndReleaseSquareTheShownBox)
{
    DrawScene s;
    auto* tool = s.Start<DrawEllipse2PAction>(46);
    s.Click(0, 0);
    s.Move(10, 4);
    const std::vector<uint32_t> free = s.Pixels();
    // No pointer move follows the key, so the tool has to redraw the box itself. The pixels must
    // match again after the release, which also proves that the square box was erased completely.
    s.Key(16);
    EXPECT_TRUE(tool->IsSquare());
    EXPECT_NE(s.Pixels(), free);
    tool->KeyReleased(16, 0);
    EXPECT_FALSE(tool->IsSquare());
    EXPECT_EQ(s.Pixels(), free);
}

TEST(DrawEllipseAction, AxisToolsAndTheirStatus)
{
    DrawScene s;
    auto* ac = s.Start<DrawEllipseACAction>(45);
    s.Click(0, 0);
    s.Click(2, 0);
    s.Move(1, 5);
    std::wstring text;
    ASSERT_TRUE(ac->GetStatusText(text));
    // The text names the longer semi-axis first, and the ratio is 2 / 5 = 0.40.
    EXPECT_EQ(text, L"a = 5.00 b = 2.00 (0.40)");
    s.Click(1, 5);
    // The stored ellipse keeps the order of input instead: 2 along x, then the pointer's distance
    // 5 from that axis.
    ExpectEllipse(s.LastAs<CDxfCircle>(), 0, 0, 2, 5);
    EXPECT_FLOAT_EQ(ac->GetSize(), 5.0f) << "the next ellipse proposes the same semi-axis";

    auto* ae = s.Start<DrawEllipseAEAction>(44);
    s.Click(0, 0);
    // Shift holds the axis straight.
    s.Click(10, 1, DrawScene::kLeft | DrawScene::kShift);
    s.Move(3, 2);
    s.Click(3, 2);
    // Shift turned the click at (10, 1) into (10, 0), so the axis has its centre at (5, 0) and
    // half length 5. The pointer at (3, 2) is 2 away from it.
    ExpectEllipse(s.LastAs<CDxfCircle>(), 5, 0, 5, 2);
    ExpectPoint(DrawAction::s_lastPoint, 10, 0);
    // The next first axis end proposes the previous second one; the typed
    // size gives the other semi-axis.
    s.Confirm();
    Tensa::Vector3f first;
    ASSERT_TRUE(ae->CanSnapLine(first));
    ExpectPoint(first, 10, 0);
    // Counted from (10, 0) this is (10, 6). The axis now points up, with centre (10, 3) and half
    // length 3.
    s.Type(L"@0;6");
    s.Type(L"1.5");
    ExpectEllipse(s.LastAs<CDxfCircle>(), 10, 3, 3, 1.5f, 0, 1);
}
