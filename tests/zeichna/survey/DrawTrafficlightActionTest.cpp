/*
 * Drives the tool that places a traffic light through simulated clicks, typed input and keys, and
 * checks the light that results. The first point fixes the position and the second the direction;
 * after that the tool returns to stage 0 for the next light. A cancelled light must leave neither
 * an entity nor changed pixels.
 */
#include "zeichna/survey/DrawTrafficlightAction.h"

#include "tests/zeichna/tools/DrawShapeScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Zeichna;
using tool_test::DrawToolScene;

namespace {

// The plan table is static and outlives a scene, so it is emptied on both ends to keep one test's
// plans out of the next.
struct LightScene : DrawToolScene {
    LightScene()
    {
        CDxfTrafficLight::GetGlobTrafficLights().clear();
        handler.SetCurrDrawAction(DrawTrafficlightAction::kCommand);
    }
    ~LightScene() { CDxfTrafficLight::GetGlobTrafficLights().clear(); }
};

} // namespace

TEST(DrawTrafficlightAction, TwoClicksPlaceAFilledLightFacingTheSecond)
{
    LightScene s;
    auto* tool = s.Tool<DrawTrafficlightAction>();
    ASSERT_NE(tool, nullptr);
    s.Click(10, 10);
    EXPECT_EQ(tool->GetStage(), 1);
    s.Move(10, 20);
    EXPECT_NEAR(tool->GetLight()->GetDirection(), std::numbers::pi / 2, 1e-6);
    s.Click(10, 20);

    const auto lights = s.All<CDxfTrafficLight>();
    ASSERT_EQ(lights.size(), 1u);
    const CDxfTrafficLight& l = *lights[0];
    EXPECT_EQ(l.GetPosition(), Tensa::Vector3f(10, 10, 0));
    EXPECT_NEAR(l.GetDirection(), std::numbers::pi / 2, 1e-6);
    EXPECT_EQ(l.GetPointSize(), 0.2f);
    EXPECT_TRUE(l.IsFilled());
    EXPECT_EQ(l.GetFillColor(), 12632256u);
    EXPECT_FALSE(l.IsTMinMaxDirty()); // the default plan was set
    // The scene began with an empty table; placing the light brought in the two default plans.
    EXPECT_EQ(CDxfTrafficLight::GetGlobTrafficLights().size(), 2u);
    EXPECT_EQ(tool->GetStage(), 0);

    // The next light offers that angle.
    s.Click(0, 0);
    EXPECT_EQ(s.bar.editText, L"90");
}

TEST(DrawTrafficlightAction, TypedAnglesWrapAndShiftRestrictsThePointer)
{
    LightScene s;
    s.Type(L"5;5");
    s.Type(L"270");
    s.Click(10, 10);
    s.keys.keys.Press(fw::VK_LSHIFT);
    s.Click(20, 11);
    s.keys.keys.Release(fw::VK_LSHIFT);
    const auto lights = s.All<CDxfTrafficLight>();
    ASSERT_EQ(lights.size(), 2u);
    EXPECT_EQ(lights[0]->GetPosition(), Tensa::Vector3f(5, 5, 0));
    // 270 degrees is stored as -90.
    EXPECT_NEAR(lights[0]->GetDirection(), -std::numbers::pi / 2, 1e-6);
    // The pointer lies about 5.7 degrees above the x axis as seen from (10, 10); with Shift held
    // the direction snaps to 0.
    EXPECT_NEAR(lights[1]->GetDirection(), 0.0, 1e-6);
}

TEST(DrawTrafficlightAction, EscInTheSecondStageLeavesNothingBehind)
{
    LightScene s;
    const auto before = s.window.Pixels();
    s.Click(10, 10);
    s.Move(15, 20);
    EXPECT_NE(s.window.Pixels(), before); // the feedback shows
    s.handler.GetAction()->KeyPressed(27, 0);
    EXPECT_EQ(s.handler.GetAction(), nullptr);
    EXPECT_TRUE(s.All<CDxfTrafficLight>().empty());
    EXPECT_EQ(s.window.Pixels(), before);

    // A right click in the first stage ends the tool.
    LightScene t;
    t.RightClick();
    EXPECT_EQ(t.handler.GetAction(), nullptr);
}
