/*
 * Tests how the plan view's engine ties a camera to a scene manager, a viewport and a drawing
 * context. The engine borrows the context, viewport and listener from the fixture, and a test
 * makes the scene manager first and the camera second. The checks follow these links from both
 * ends, after creation, after remaking and after the engine is gone.
 */
#include "program/windows/planview/PlanViewEngine.h"

#include "program/scene/Camera.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/Pass.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/SceneManager.h"
#include "program/scene/Tessellator.h"
#include "program/scene/Viewport.h"
#include "program/windows/view3d/DrawContextDX.h"
#include "tests/program/scene/DeviceFixture.h"

#include <gtest/gtest.h>

namespace {

struct QueueListener : dx::RenderQueueListener {
    // Counting the starts is enough to show that the events arrive; true is returned to both
    // events.
    bool OnRenderQueueStarted(const dx::RenderQueueEvent&) override
    {
        ++started;
        return true;
    }
    bool OnRenderQueueEnded(const dx::RenderQueueEvent&) override { return true; }
    int started = 0;
};

struct PlanViewEngineTest : test_scene::DeviceFixture {
    dx::ResourceGroupManager groups;
    dx::MaterialManager materials;
    dx::Tessellator tessellator;
    DrawContextDX context;
    dx::Viewport viewport;
    QueueListener listener;
};

TEST_F(PlanViewEngineTest, CameraTakesTheWorldWindowBetweenThePlansDepthLimits)
{
    PlanViewEngine engine(context, &viewport, &listener);
    engine.CreateSceneManager();
    ASSERT_NE(engine.GetSceneManager(), nullptr);
    // Both are switched on first, so that finding them off later shows that CreateCamera did it.
    context.SetTwoSidedLighting(true);
    context.SetDepthCheck(true);
    engine.CreateCamera();
    dx::Camera* camera = engine.GetCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetSceneManager(), engine.GetSceneManager());
    EXPECT_EQ(viewport.GetCamera(), camera);
    EXPECT_EQ(context.GetCamera(), camera);
    EXPECT_FALSE(context.IsTwoSidedLighting());
    EXPECT_FALSE(context.GetDrawingPass()->m_bDepthCheck);

    // The mapping is set on the context alone; the camera follows because the context holds it.
    context.SetMapping(Zeichna::fRect(-10, 20, 30, -5), RECT{0, 0, 400, 250}, Zeichna::WVT::ScaleMode(0));
    EXPECT_EQ(camera->GetProjectionType(), dx::Camera::PROJECTION_ORTHOGRAPHIC);
    EXPECT_EQ(camera->GetNearDistance(), -1000.0f);
    EXPECT_EQ(camera->GetFarDistance(), 200.0f);

    // The render-queue events reach the view's listener.
    EXPECT_TRUE(engine.GetSceneManager()->FireRenderQueueStarted(50));
    EXPECT_EQ(listener.started, 1);
}

TEST_F(PlanViewEngineTest, RemakingKeepsOneCameraInTheNewManager)
{
    PlanViewEngine engine(context, &viewport, nullptr);
    engine.CreateSceneManager();
    engine.CreateCamera();
    // A second call must not leave two cameras on the viewport.
    engine.CreateCamera();
    dx::Camera* camera = engine.GetCamera();
    EXPECT_EQ(viewport.GetCamera(), camera);
    EXPECT_EQ(camera->GetFirstViewport(), &viewport);
    // The camera pointer was taken before the manager was replaced and is still used afterwards:
    // the camera has to survive the change.
    engine.CreateSceneManager();
    EXPECT_EQ(camera->GetSceneManager(), engine.GetSceneManager()) << "the camera moved over";
}

TEST_F(PlanViewEngineTest, GoingAwayLeavesNoCameraBehind)
{
    {
        PlanViewEngine engine(context, &viewport, nullptr);
        engine.CreateSceneManager();
        engine.CreateCamera();
    }
    // The viewport and context outlive the engine, so its destructor has to remove the camera from
    // both or they would keep a dangling pointer.
    EXPECT_EQ(viewport.GetCamera(), nullptr);
    EXPECT_EQ(context.GetCamera(), nullptr);
}

} // namespace
