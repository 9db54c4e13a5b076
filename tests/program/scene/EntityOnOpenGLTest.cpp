/*
 * Renders a skinned strip through the whole engine on an OpenGL-backed device and compares which
 * pixels it covers at two animation times. The mesh, its node and its animation are loaded from a
 * file written to a temporary folder, and the camera is centred on the strip's joint. The scene is
 * drawn, read back, moved on in time and drawn again into the same target. Objects are torn down
 * in nested blocks, so that what holds device resources goes before the device.
 */
#include "platform/d3d/GLDevice.h"
#include "platform/fw/MessageService.h"
#include "program/scene/AdapterList.h"
#include "program/scene/AnimationController.h"
#include "program/scene/Camera.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/Entity.h"
#include "program/scene/HardwareBuffer.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/MeshManager.h"
#include "program/scene/Pass.h"
#include "program/scene/PixelBuffer.h"
#include "program/scene/RenderBuffer.h"
#include "program/scene/RenderQueue.h"
#include "program/scene/RenderSystem.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/SceneManager.h"
#include "program/scene/SceneNode.h"
#include "program/scene/SurfaceLock.h"
#include "program/scene/TextureManager.h"
#include "program/scene/Viewport.h"
#include "tests/program/scene/StripModel.h"
#include "tests/program/scene/TargetPixels.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using util::ref_ptr;

// The pixels of a target that differ from the background, row by row.
std::vector<bool> Covered(dx::RenderBuffer& target, int w, int h, uint32_t background)
{
    // The comparison takes the whole 32-bit pixel, alpha included, so the background must be a
    // colour that the strip itself never produces.
    const std::vector<uint32_t> pixels = test_scene::ReadBack(target, w, h);
    std::vector<bool> covered(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) covered[i] = pixels[i] != background;
    return covered;
}

// EGL: the skinned strip drawn at two animation times; its turned half shows elsewhere.
TEST(EntityOnOpenGL, ASkinnedStripShowsItsTurnedPartInOtherPixels)
{
    const d3d::ScopedGLDirect3D gl;
    fw::ScopedRecordingMessages messages;
    dx::AdapterList list;
    ASSERT_TRUE(dx::InitDirect3D(list, nullptr, 0, D3DDEVTYPE_HAL));
    {
        // These objects live in a block of their own, so they are destroyed before the device is
        // released at the end.
        dx::HardwareBufferManager registry;
        dx::g_pHardwareBuffers = &registry;
        dx::RenderSystem rs;
        dx::RenderQueue queue;
        dx::ResourceGroupManager groups;
        dx::MaterialManager materials;
        dx::TextureManager textures;
        dx::MeshManager meshes;
        test_support::TempFolder folder;
        folder.Write("strip.x", test_scene::kStrip);
        {
            // The target, camera and scene form an inner block, so they are gone before the group
            // is cleared and the pending passes are processed.
            constexpr int W = 80, H = 80;
            constexpr uint32_t kBackground = 0xFF0000FF;
            dx::RenderBuffer target(W, H, D3DFMT_A8R8G8B8, D3DFMT_D24S8, 0);
            dx::Camera camera;
            // At x = 1 the joint projects onto the middle column of the image, which is what lets
            // the halves be told apart by column.
            camera.SetPosition(1, 0.5f, 6); // looking down -z at the strip
            camera.SetNearDistance(1);
            auto* viewport = new dx::Viewport(&camera);
            target.AddViewport(viewport);
            viewport->UpdateDimensions();
            viewport->m_nBackground = kBackground;

            dx::SceneManager manager;
            ref_ptr<dx::SceneNode> model = new dx::SceneNode;
            manager.GetRootNode()->AddChild(model.get());
            ref_ptr<dx::AnimationController> animation;
            meshes.LoadHierarchy(model.get(), "strip", groups.GetDefaultGroup(), folder.Wide("strip.x"), L"",
                                 &animation, 0);
            ASSERT_NE(animation, nullptr);
            // The file's frame is looked up by name below the model node, and its first attached
            // object is the entity showing the mesh.
            dx::SceneNode* stripNode = static_cast<dx::SceneNode*>(model->FindChild(dx::NameKey("strip"), 1));
            ASSERT_NE(stripNode, nullptr);
            auto* entity = static_cast<dx::Entity*>(stripNode->GetFirstObject());
            ASSERT_NE(entity, nullptr);
            // A skinned vertex buffer shows that the entity deforms its vertices itself; without
            // one the animation time could not change the picture's shape.
            ASSERT_NE(entity->GetSkinnedVertexBuffer(), nullptr);
            entity->SetAnimation(animation.get());

            rs.SetRenderTarget(&target);
            entity->SetAnimationTime(0.0);
            manager.RenderScene(camera, *viewport);
            // Must be read before the next frame, since both are drawn into the same target.
            const std::vector<bool> straight = Covered(target, W, H, kBackground);
            entity->SetAnimationTime(1.0);
            manager.RenderScene(camera, *viewport);
            const std::vector<bool> turned = Covered(target, W, H, kBackground);

            // The lower square leaves the right half and folds onto the left one.
            int straightRight = 0, turnedRight = 0, straightAll = 0, turnedAll = 0;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    const size_t i = size_t(y) * W + x;
                    straightAll += straight[i], turnedAll += turned[i];
                    // Starts at column 43 rather than 40, so that rounding of the joint's own edge
                    // does not count as a right-hand pixel.
                    if (x > W / 2 + 2) straightRight += straight[i], turnedRight += turned[i];
                }
            EXPECT_GT(straightRight, 20) << "the straight strip reaches right of the camera";
            EXPECT_EQ(turnedRight, 0) << "turned, nothing is right of the joint";
            EXPECT_GT(turnedAll, 20);
            // The folded half lies over the other one, so fewer pixels are covered in all although
            // the same triangles are drawn.
            EXPECT_LT(turnedAll, straightAll);
            // The model is emptied and unhooked from the root while the scene manager still
            // exists.
            model->RemoveAllChildren();
            model->DetachAllObjects();
            model->Detach();
        }
        // Clearing the group lets its materials go, which queues their passes; those are then
        // deleted while the hardware buffer registry is still set.
        groups.GetDefaultGroup()->Clear();
        dx::ProcessPendingPasses();
        dx::g_pHardwareBuffers = nullptr;
    }
    dx::ReleaseDirect3D(list);
}

} // namespace
