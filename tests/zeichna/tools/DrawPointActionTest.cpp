/*
 * Checks the point tool, which places an entity with one click or entry, and the target tool,
 * which takes a position and then a direction. Input passes through the scene's viewport or bar to
 * the current tool, and the tests read the resulting entities back from the drawing by type. Both
 * tools stay current after placing, so several entities follow from one start until the right
 * button ends the tool.
 */
#include "tests/zeichna/tools/DrawShapeScene.h"

#include "zeichna/entities/DxfPoint.h"
#include "zeichna/entities/OptTireMarkInfo.h"
#include "zeichna/tools/DrawOptTireMarkAction.h"
#include "zeichna/tools/DrawPointAction.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace Zeichna;
using tool_test::DrawToolScene;

namespace {

constexpr int kPoint = 31;
constexpr int kTarget = 32;

} // namespace

TEST(DrawPointActionTest, EachClickOrEntryPlacesAPointWithTheCurrentSettings)
{
    DrawToolScene s;
    s.handler.SetCurrDrawAction(kPoint);
    ASSERT_NE(s.Tool<DrawPointAction>(), nullptr);
    s.Click(3, 4);
    s.Type(L"@1;1");

    const auto points = s.All<CDxfPoint>();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_FLOAT_EQ(points[0]->GetPosition().x, 3.0f);
    EXPECT_FLOAT_EQ(points[0]->GetPosition().y, 4.0f);
    // The test sets no point settings, so size, style and size mode are the ones a new handler
    // starts with.
    EXPECT_FLOAT_EQ(points[0]->GetPointSize(), 0.2f);
    EXPECT_EQ(points[0]->GetPointStyle(), CDxfPoint::StyleCross);
    EXPECT_EQ(points[0]->GetPointSizeMode(), 1);
    // The entry is relative to the last point, which the click set.
    EXPECT_FLOAT_EQ(points[1]->GetPosition().x, 4.0f);
    EXPECT_FLOAT_EQ(points[1]->GetPosition().y, 5.0f);
    // A typed point also becomes the last point, just as a clicked one does.
    EXPECT_FLOAT_EQ(DrawAction::s_lastPoint.x, 4.0f);

    s.RightClick();
    EXPECT_EQ(s.handler.GetAction(), nullptr);
}

TEST(DrawPointActionTest, TargetDirectionComesFromTheClickedPointOrTheTypedAngle)
{
    DrawToolScene s;
    s.handler.SetCurrDrawAction(kTarget);
    auto* tool = s.Tool<DrawOptTireMarkAction>();
    ASSERT_NE(tool, nullptr);
    s.Click(10, 10);
    EXPECT_EQ(tool->GetStage(), 1);
    EXPECT_FLOAT_EQ(DrawAction::s_lastPoint.y, 10.0f);
    s.Move(10, 20);
    s.Click(10, 20);

    auto targets = s.All<COptTireMarkInfo>();
    ASSERT_EQ(targets.size(), 1u);
    const COptTireMarkInfo& t = *targets[0];
    EXPECT_FLOAT_EQ(t.GetPosition().x, 10.0f);
    // From (10, 10) to (10, 20) is straight up, 90 degrees; the entity keeps the angle in radians.
    EXPECT_NEAR(t.GetDirection(), std::numbers::pi / 2, 1e-6);
    EXPECT_EQ(t.GetVehicleIndex(), 0);
    EXPECT_EQ(t.GetWheelIndex(), 0);
    EXPECT_DOUBLE_EQ(t.GetWeighting(), 1.0);
    EXPECT_DOUBLE_EQ(t.GetThreshold(), 0.95);
    EXPECT_DOUBLE_EQ(t.GetPenalty(), 1.0);
    EXPECT_EQ(tool->GetStage(), 0);

    // The next target proposes that direction; a typed angle is taken instead.
    s.Click(0, 0);
    // The bar shows the previous direction in degrees, so pi / 2 appears as 90.
    EXPECT_EQ(s.bar.editText, L"90");
    s.Type(L"45");
    targets = s.All<COptTireMarkInfo>();
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_NEAR(targets[1]->GetDirection(), std::numbers::pi / 4, 1e-6);

    // The right button takes the angle in the field, then ends the tool.
    s.Click(5, 5);
    s.RightClick();
    ASSERT_EQ(s.All<COptTireMarkInfo>().size(), 3u);
    // Nothing was typed for this target, so it takes the proposed 45 degrees left by the one
    // before.
    EXPECT_NEAR(s.All<COptTireMarkInfo>()[2]->GetDirection(), std::numbers::pi / 4, 1e-6);
    s.RightClick();
    EXPECT_EQ(s.handler.GetAction(), nullptr);
}

TEST(DrawPointActionTest, TargetDirectionIsNotSnappedButShiftRestrictsIt)
{
    DrawToolScene s;
    s.handler.EnableSnapGrid(true);
    s.handler.SetSnapUnit(5);
    s.handler.SetCurrDrawAction(kTarget);
    s.Click(11, 9);
    // The position (11, 9) snapped to (10, 10) on the grid of 5. This click must stay unsnapped:
    // the offset (2, 7) gives atan2(7, 2), while a snapped (10, 15) would give exactly 90 degrees.
    s.Click(12, 17);
    // Shift held: (20, 14) from (10, 10) lies nearer the horizontal.
    s.Click(10, 10);
    // The scene's Click passes no modifiers, so Shift has to come from the simulated keyboard.
    s.keys.keys.Press(fw::VK_LSHIFT);
    s.Click(20, 14);
    s.keys.keys.Release(fw::VK_LSHIFT);

    const auto targets = s.All<COptTireMarkInfo>();
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_FLOAT_EQ(targets[0]->GetPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(targets[0]->GetPosition().y, 10.0f);
    EXPECT_NEAR(targets[0]->GetDirection(), std::atan2(7.0, 2.0), 1e-6);
    EXPECT_NEAR(targets[1]->GetDirection(), 0.0, 1e-6);
}
