/*
 * Checks cameras and viewports through the matrices, planes and flags they produce, without a
 * device. A viewport joins a camera to a render target: UpdateDimensions takes the size from the
 * target, then Update hands the aspect ratio to the camera and calls the scene manager. Matrices
 * and frustum are worked out when asked for and dropped when something they depend on changes, so
 * several tests first read a matrix to make it valid and then look for the flag to fall. Cameras
 * look along -z, and points are row vectors.
 */
#include "program/scene/Camera.h"
#include "program/scene/RenderTarget.h"
#include "program/scene/SceneManager.h"
#include "program/scene/SceneNode.h"
#include "program/scene/Viewport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A target without device objects, only its size.
struct SizedTarget : dx::RenderTarget {
    SizedTarget(int32_t w, int32_t h) : dx::RenderTarget(0, w, h) {}
    void CreateDeviceObjects() override {}
    void ReleaseDeviceObjects() override {}
};

class RenderCountingManager : public dx::SceneManager {
public:
    // Only counts, so a test can tell whether a viewport's update got as far as the manager.
    void RenderScene(dx::Camera&, dx::Viewport&) override { ++renders; }
    int renders = 0;
};

// The depth a point on the view axis at z gets through the device projection.
float DeviceDepth(const D3DXMATRIX& d, float z)
{
    // For the point (0, 0, z, 1) only rows 2 and 3 of the matrix contribute.
    const float clipZ = z * d.m[2][2] + d.m[3][2];
    const float clipW = z * d.m[2][3] + d.m[3][3];
    return clipZ / clipW;
}

TEST(Cameras, DefaultsAndTheViewportsAspect)
{
    RenderCountingManager manager;
    util::ref_ptr<dx::Camera> camera = new dx::Camera;
    EXPECT_EQ(camera->GetProjectionType(), dx::Camera::PROJECTION_PERSPECTIVE);
    EXPECT_EQ(camera->GetFieldOfView(), 45.0f);
    EXPECT_EQ(camera->GetNearDistance(), 10.0f);
    EXPECT_EQ(camera->GetFarDistance(), 10000.0f);
    EXPECT_EQ(camera->GetAspectRatio(), 4.0f / 3.0f);

    SizedTarget target(200, 100);
    auto* viewport = new dx::Viewport(camera.get());
    target.AddViewport(viewport);
    // The size must be taken before Update, which works out the aspect from it: 200 / 100 = 2.
    viewport->UpdateDimensions();
    viewport->Update(); // no manager: nothing
    EXPECT_EQ(camera->GetAspectRatio(), 4.0f / 3.0f);
    camera->SetSceneManager(&manager);
    EXPECT_EQ(manager.GetCameraCount(), 1);
    // Makes the projection valid, so that the flag found down below was lowered by Update.
    camera->GetProjectionMatrix();
    // Cleared for the same reason: the mark found below must come from Update.
    target.SetDirty(false);
    viewport->Update();
    EXPECT_EQ(manager.renders, 1);
    EXPECT_EQ(camera->GetAspectRatio(), 2.0f);
    // The projection was invalidated and the target marked.
    EXPECT_FALSE(camera->GetMatrixFlags() & dx::Camera::PROJECTION_VALID);
    EXPECT_TRUE(target.IsDirty());
    camera->SetSceneManager(nullptr);
    EXPECT_EQ(manager.GetCameraCount(), 0);
}

// With 90 degrees and aspect 1, both scales are cot(45) = 1. For near 1 and far 3 the depth terms
// are -(3 + 1) / 2 = -2 and -2 * 3 * 1 / 2 = -3, which map depth to -1 to 1. The device matrix
// maps it to 0 to 1 instead, with -3 / 2 = -1.5 in both places.
TEST(Cameras, PerspectiveProjection)
{
    dx::Camera camera;
    camera.SetFieldOfView(90);
    camera.SetNearDistance(1);
    camera.SetFarDistance(3);
    SizedTarget target(100, 100);
    dx::Viewport* v = new dx::Viewport(&camera);
    target.AddViewport(v);
    v->UpdateDimensions();
    RenderCountingManager manager;
    camera.SetSceneManager(&manager);
    // The camera takes its aspect from the viewport only here, and only with a manager set; until
    // then it would keep 4 / 3.
    v->Update();
    ASSERT_EQ(camera.GetAspectRatio(), 1.0f);
    const D3DXMATRIX& p = camera.GetProjectionMatrix();
    EXPECT_NEAR(p.m[0][0], 1, 1e-6f);
    EXPECT_NEAR(p.m[1][1], 1, 1e-6f);
    EXPECT_NEAR(p.m[2][2], -2, 1e-6f);
    EXPECT_NEAR(p.m[3][2], -3, 1e-6f);
    EXPECT_EQ(p.m[2][3], -1.0f);
    EXPECT_EQ(p.m[3][3], 0.0f);
    const D3DXMATRIX& d = camera.GetDeviceProjectionMatrix();
    EXPECT_NEAR(d.m[2][2], -1.5f, 1e-6f);
    EXPECT_NEAR(d.m[3][2], -1.5f, 1e-6f);
    EXPECT_NEAR(DeviceDepth(d, -1), 0, 1e-6f);
    // At z = -3 the clip z is 4.5 - 1.5 = 3 and w is 3, so the far plane gets depth 1.
    EXPECT_NEAR(DeviceDepth(d, -3), 1, 1e-6f);
    EXPECT_EQ(camera.GetFrustum().GetPlaneCount(), 6u);

    // No far plane: five planes and the constants of an endless frustum.
    camera.SetFarDistance(0);
    // A new far distance must drop the frustum, or the six old planes would be handed out again.
    EXPECT_FALSE(camera.IsFrustumValid());
    EXPECT_EQ(camera.GetFrustum().GetPlaneCount(), 5u);
    // As the far distance grows, the two terms tend to -1 and -2 * near; here each factor is moved
    // towards zero by 0.00001.
    EXPECT_EQ(camera.GetProjectionMatrix().m[2][2], -0.99999f);
    EXPECT_EQ(camera.GetProjectionMatrix().m[3][2], -1.99999f * 1.0f);
    camera.SetNearDistance(2);
    EXPECT_EQ(camera.GetProjectionMatrix().m[3][2], -1.99999f * 2.0f);
    // The manager is declared after the camera and is destroyed first, so the camera has to let go
    // of it here.
    camera.SetSceneManager(nullptr);
}

// Unit normals make the value of a plane equation a true distance, which a test against a sphere's
// radius needs. The default camera stands at the origin with near 10 and far 10000, so z = -100
// lies between the two planes.
TEST(Cameras, FrustumPlanesAreNormalisedAndFaceInwards)
{
    dx::Camera camera;
    dx::PlaneSet& frustum = camera.GetFrustum();
    ASSERT_EQ(frustum.GetPlaneCount(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        const D3DXPLANE& p = frustum.GetPlane(i).plane;
        EXPECT_NEAR(p.a * p.a + p.b * p.b + p.c * p.c, 1, 1e-5f);
        // A point straight ahead inside the frustum is on the inner side of each.
        EXPECT_GT(p.c * -100 + p.d, 0) << i;
    }
    // The near plane lies at z = -10.
    const D3DXPLANE& nearPlane = frustum.GetPlane(4).plane;
    EXPECT_NEAR(nearPlane.c * -10 + nearPlane.d, 0, 1e-3f);
    // The near plane faces -z, so its positive corner has minimum z and maximum x and y: bits 1 +
    // 2 = 3.
    EXPECT_EQ(frustum.GetPlane(4).positive, 3u);
}

TEST(Cameras, ExplicitExtentsMakeAnOrthographicCamera)
{
    dx::Camera camera;
    // Values equal to those held are no change, so the call must not switch the projection type.
    camera.SetFrustumExtents(0, 0, 0, 0, 10, 10000); // what it holds already
    EXPECT_EQ(camera.GetProjectionType(), dx::Camera::PROJECTION_PERSPECTIVE);
    // Width 4 and height 2 give the scales 2 / 4 = 0.5 and 2 / 2 = 1. The depth range of 10 gives
    // -2 / 10 = -0.2 and -(10.5 + 0.5) / 10 = -1.1.
    camera.SetFrustumExtents(-2, 2, -1, 1, 0.5f, 10.5f);
    EXPECT_EQ(camera.GetProjectionType(), dx::Camera::PROJECTION_ORTHOGRAPHIC);
    EXPECT_EQ(camera.GetFieldOfView(), 0.0f);
    const D3DXMATRIX& p = camera.GetProjectionMatrix();
    EXPECT_NEAR(p.m[0][0], 0.5f, 1e-6f);
    EXPECT_NEAR(p.m[1][1], 1, 1e-6f);
    EXPECT_NEAR(p.m[2][2], -0.2f, 1e-6f);
    EXPECT_NEAR(p.m[3][2], -1.1f, 1e-6f);
    EXPECT_EQ(p.m[3][3], 1.0f);
    // With this 0 and the 1 above, w stays 1 and size does not shrink with distance.
    EXPECT_EQ(p.m[2][3], 0.0f);
    camera.SetFarDistance(0);
    EXPECT_NEAR(camera.GetProjectionMatrix().m[2][2], -0.00001f / 0.5f, 1e-9f);
    EXPECT_EQ(camera.GetProjectionMatrix().m[3][2], -1.00001f);
}

TEST(Cameras, SetDirection)
{
    dx::Camera camera;
    // Makes the view valid first, so that its flag can be seen to fall after the turn.
    camera.GetViewMatrix();
    // Straight back is the special case: many axes turn -z into +z, so one has to be chosen.
    camera.SetDirection(D3DXVECTOR3(0, 0, 1), dx::Camera::SPACE_WORLD);
    // Reversed: half a turn about its own Y axis.
    const D3DXQUATERNION& q = camera.GetOrientation();
    EXPECT_NEAR(q.x, 0, 1e-6f);
    // The sign is left open because q and -q are the same rotation.
    EXPECT_NEAR(std::fabs(q.y), 1, 1e-6f);
    EXPECT_NEAR(q.z, 0, 1e-6f);
    EXPECT_NEAR(q.w, 0, 1e-6f);
    EXPECT_FALSE(camera.GetMatrixFlags() & dx::Camera::VIEW_VALID);
    const D3DXVECTOR3 d = camera.GetWorldDirection();
    EXPECT_NEAR(d.x, 0, 1e-6f);
    EXPECT_NEAR(d.y, 0, 1e-6f);
    EXPECT_NEAR(d.z, 1, 1e-6f);

    // A short vector changes nothing.
    const D3DXQUATERNION before = camera.GetOrientation();
    // A vector this short has no usable direction, and normalising it would blow up rounding
    // errors.
    camera.SetDirection(D3DXVECTOR3(1e-6f, 0, 0), dx::Camera::SPACE_WORLD);
    EXPECT_EQ(camera.GetOrientation(), before);

    // In its own axes: looking along its own +X turns it to world -X now.
    camera.SetDirection(D3DXVECTOR3(1, 0, 0), dx::Camera::SPACE_LOCAL);
    const D3DXVECTOR3 local = camera.GetWorldDirection();
    EXPECT_NEAR(local.x, -1, 1e-5f);
    EXPECT_NEAR(local.z, 0, 1e-5f);
}

TEST(Cameras, FixedYawNeverRolls)
{
    dx::Camera camera;
    camera.SetFixedYaw(true, D3DXVECTOR3(0, 0, 1));
    const D3DXVECTOR3 directions[] = {{1, 1, -0.5f}, {-3, 0.2f, 2}, {0, -1, 0}};
    for (const D3DXVECTOR3& dir : directions) {
        camera.SetDirection(dir, dx::Camera::SPACE_WORLD);
        const D3DXMATRIX& w = camera.GetWorldMatrix();
        // Row 0 is the camera's right axis in the world. No z part means it lies level to the yaw
        // axis, hence no roll.
        EXPECT_NEAR(w.m[0][2], 0, 1e-6f);
        D3DXVECTOR3 expected;
        D3DXVec3Normalize(&expected, &dir);
        const D3DXVECTOR3 got = camera.GetWorldDirection();
        EXPECT_NEAR(got.x, expected.x, 1e-5f);
        EXPECT_NEAR(got.y, expected.y, 1e-5f);
        EXPECT_NEAR(got.z, expected.z, 1e-5f);
    }
    // Along the yaw axis: no change.
    const D3DXQUATERNION before = camera.GetOrientation();
    // Parallel to the yaw axis there is no level right axis to derive, so the orientation is kept.
    camera.SetDirection(D3DXVECTOR3(0, 0, 5), dx::Camera::SPACE_WORLD);
    EXPECT_EQ(camera.GetOrientation(), before);
}

TEST(Cameras, FollowTheirNodeAndTellTheirTargets)
{
    util::ref_ptr<dx::SceneNode> node = new dx::SceneNode;
    node->SetPosition(0, 0, 100);
    auto* camera = new dx::Camera;
    node->AttachObject(camera);
    camera->SetPosition(1, 2, 3);
    EXPECT_EQ(camera->GetWorldPosition(), D3DXVECTOR3(1, 2, 103));
    // Validates the world and view matrices, so the node's move below has flags to clear.
    camera->GetViewMatrix();
    SizedTarget target(64, 32);
    auto* viewport = new dx::Viewport(camera);
    target.AddViewport(viewport);
    target.SetDirty(false);
    node->SetPosition(0, 0, 200);
    EXPECT_FALSE(camera->GetMatrixFlags() & (dx::Camera::WORLD_VALID | dx::Camera::VIEW_VALID));
    EXPECT_TRUE(target.IsDirty());
    EXPECT_EQ(camera->GetWorldPosition(), D3DXVECTOR3(1, 2, 203));
    // The view undoes the camera's world matrix.
    D3DXVECTOR3 eye;
    const D3DXVECTOR3 at(1, 2, 203);
    // The camera's own position must land on the origin of view space.
    D3DXVec3TransformCoord(&eye, &at, &camera->GetViewMatrix());
    EXPECT_NEAR(D3DXVec3Length(&eye), 0, 1e-4f);

    // Tracking turns the camera to a point of the target node.
    util::ref_ptr<dx::SceneNode> car = new dx::SceneNode;
    // The node stands 10 units along +x from the camera at (1, 2, 203), so the expected direction
    // is (1, 0, 0).
    car->SetPosition(11, 2, 203);
    camera->SetTrackingTarget(car.get(), D3DXVECTOR3(0, 0, 0));
    camera->UpdateTracking();
    const D3DXVECTOR3 d = camera->GetWorldDirection();
    EXPECT_NEAR(d.x, 1, 1e-5f);
    EXPECT_NEAR(d.y, 0, 1e-5f);

    // A destroyed camera leaves its viewports without one.
    node->DetachAllObjects();
    // The raw camera pointer is dead by now, so only the viewport may be asked.
    EXPECT_EQ(viewport->GetCamera(), nullptr);
}

// The scales are the sides divided by the shorter one: 200 by 100 gives 2 and 1, and 1 by 50 gives
// 1 and 50. A width that comes out below one pixel is raised to 1.
TEST(Viewports, Dimensions)
{
    struct Case {
        int32_t w, h;
        float relWidth;
        int32_t width;
        float scaleX, scaleY;
    } cases[] = {
        {200, 100, 1, 200, 2, 1},
        {100, 200, 1, 100, 1, 2},
        {80, 80, 1, 80, 1, 1},
        {1, 50, 0.5f, 1, 1, 50}, // half a pixel still gives one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        SizedTarget target(c.w, c.h);
        auto* v = new dx::Viewport;
        v->SetRelativeRect(0, 0, c.relWidth, 1);
        v->UpdateDimensions(); // no target: nothing
        EXPECT_EQ(v->GetWidth(), 0);
        target.AddViewport(v);
        v->UpdateDimensions();
        EXPECT_EQ(v->GetWidth(), c.width);
        EXPECT_EQ(v->GetScaleX(), c.scaleX);
        EXPECT_EQ(v->GetScaleY(), c.scaleY);
    }
}

TEST(Viewports, ResizeHooksForgetTheViewport)
{
    struct Hooks : dx::ViewportResizeHooks {
        void ForgetCurrentViewport(dx::Viewport& v) override { forgotten = &v; }
        void DetachViewportFromOverlays(dx::Viewport& v) override { detached = &v; }
        dx::Viewport* forgotten = nullptr;
        dx::Viewport* detached = nullptr;
    } hooks;
    dx::SetViewportResizeHooks(&hooks);
    SizedTarget target(10, 10);
    auto* v = new dx::Viewport;
    v->SetRelativeRect(0.25f, 0.5f, 0.5f, 0.5f);
    target.AddViewport(v);
    v->UpdateDimensions();
    // The hooks are a local object, so the global pointer to them is taken back before they go out
    // of scope.
    dx::SetViewportResizeHooks(nullptr);
    EXPECT_EQ(hooks.forgotten, v);
    EXPECT_EQ(hooks.detached, v);
    // 0.25 * 10 = 2.5 comes down to the whole pixel 2.
    EXPECT_EQ(v->GetLeft(), 2);
    EXPECT_EQ(v->GetTop(), 5);
    // Leaving the target on destruction.
    delete v;
    EXPECT_EQ(target.GetFirstViewport(), nullptr);
}

} // namespace
