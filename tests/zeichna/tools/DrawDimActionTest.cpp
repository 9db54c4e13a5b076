/*
 * Drives the dimension tool through a scene that plays clicks, moves and typed input. The first
 * point takes the tool from stage 0 to stage 1, and the second adds a dimension line to the
 * drawing and returns it to stage 0. The tests read the last entity to check its points, text
 * height and arrow length.
 */
#include "tests/zeichna/tools/DrawToolScene.h"

#include "zeichna/tools/DrawDimAction.h"

#include <cmath>

using namespace Zeichna;
using tool_test::DrawScene;
using tool_test::ExpectPoint;

TEST(DrawDimAction, TwoPointsGiveADimensionLine)
{
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        DrawScene s;
        s.handler.SetActDimTextHeight(0.3f);
        s.handler.SetActDimArrowLengthMode(mode);
        s.Start<DrawDimAction>(2);
        s.Click(0, 0);
        s.Move(6, 8);
        s.Click(6, 8);
        auto* dim = s.LastAs<CDxfLine>();
        ASSERT_NE(dim, nullptr);
        ASSERT_EQ(dim->GetNumPoints(), 2);
        EXPECT_FALSE(dim->IsPolyline3D());
        EXPECT_EQ(dim->GetStyle(), 24952);
        EXPECT_EQ(dim->GetWorldPoint(1).z, 0.0f);
        ExpectPoint(dim->GetWorldPoint(1), 6, 8);
        EXPECT_FLOAT_EQ(dim->GetDimTextHeight(), 0.3f);
        // The current length 0.01 counts only in mode 1.
        EXPECT_FLOAT_EQ(dim->GetDimArrowLength(), mode == 1 ? 0.01f : 0.4f);
    }
}

TEST(DrawDimAction, ShiftHoldsTheDimensionStraightOrDiagonal)
{
    // The expected end for a pointer 10 units away with Shift held. At 20 degrees y drops to 0 and
    // x stays 9.397; at 30 degrees the pointer is at (8.66, 5) and the diagonal takes the smaller
    // value, giving (5, 5); at 70 degrees x drops to 0.
    struct Case {
        double degrees;
        float x, y;
    };
    // 10 units long at each angle.
    for (const Case& c :
         {Case{20, 9.396926f, 0}, Case{30, 5, 5}, Case{45, 7.071068f, 7.071068f}, Case{70, 0, 9.396926f}}) {
        SCOPED_TRACE(c.degrees);
        DrawScene s;
        s.Start<DrawDimAction>(2);
        s.Click(0, 0);
        const double a = c.degrees * 3.141592653589793 / 180;
        const float x = float(10 * std::cos(a)), y = float(10 * std::sin(a));
        s.Move(x, y, DrawScene::kShift);
        s.Click(x, y, DrawScene::kLeft | DrawScene::kShift);
        auto* dim = s.LastAs<CDxfLine>();
        ASSERT_NE(dim, nullptr);
        ExpectPoint(dim->GetWorldPoint(1), c.x, c.y, 1e-4f);
    }
}

TEST(DrawDimAction, TypedEndAndTooShortDimensions)
{
    DrawScene s;
    auto* tool = s.Start<DrawDimAction>(2);
    s.Click(1, 1);
    // The @ makes the entry relative to the first point: (1, 1) plus (5, 0) is (6, 1).
    s.Type(L"@5;0");
    auto* dim = s.LastAs<CDxfLine>();
    ASSERT_NE(dim, nullptr);
    ExpectPoint(dim->GetWorldPoint(0), 1, 1);
    ExpectPoint(dim->GetWorldPoint(1), 6, 1);
    // The first-point field proposes the end of the last dimension.
    s.Confirm();
    EXPECT_EQ(tool->GetStage(), 1);
    ExpectPoint(Tensa::Vector3f(tool->GetFirstPoint().x, tool->GetFirstPoint().y, 0), 6, 1);
    // The same position twice adds nothing.
    s.Click(6, 1);
    EXPECT_EQ(s.Count(), 1u);
    EXPECT_EQ(tool->GetStage(), 0);
    EXPECT_EQ(tool->GetPreview(), nullptr);
}
