/*
 * Renders small scenes through the OpenGL-backed Direct3D device into an off-screen buffer and
 * checks the pixels read back. One test draws a label on an overlay, the other a sky dome with a
 * ground grid. Each sets up the device, then the managers, then the scene in nested scopes, so
 * that everything is torn down in the opposite order before the device is released. Several engine
 * parts are reached through globals, which are set and cleared by hand around those scopes.
 */
#include "platform/d3d/GLDevice.h"
#include "platform/fw/MessageService.h"
#include "program/scene/AdapterList.h"
#include "program/scene/Camera.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/EngineTextFactory.h"
#include "program/scene/FontManager.h"
#include "program/scene/Grid.h"
#include "program/scene/Material.h"
#include "program/scene/SkyDome.h"
#include "program/scene/Technique.h"
#include "tests/support/ImageBytes.h"
#include "tests/support/TempFolder.h"
#include "tests/program/scene/TargetPixels.h"
#include "program/scene/HardwareBuffer.h"
#include "program/scene/Label.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/Overlay.h"
#include "program/scene/OverlayManager.h"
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

#include <gtest/gtest.h>

#include <vector>

namespace {

using util::ref_ptr;

using test_scene::ReadBack;

// EGL: a label of an overlay drawn over an empty scene.
TEST(OverlayOnOpenGL, ALabelsTextLiesInsideItsRectangle)
{
    const d3d::ScopedGLDirect3D gl;
    fw::ScopedRecordingMessages messages;
    dx::AdapterList list;
    ASSERT_TRUE(dx::InitDirect3D(list, nullptr, 0, D3DDEVTYPE_HAL));
    {
        dx::HardwareBufferManager registry;
        // The buffer registry is reached through this global, so it is set before the render
        // system and the other managers are made.
        dx::g_pHardwareBuffers = &registry;
        dx::RenderSystem rs;
        dx::RenderQueue queue;
        dx::ResourceGroupManager groups;
        dx::MaterialManager materials;
        dx::TextureManager textures;
        dx::FontManager fonts;
        dx::OverlayManager overlays;
        // Set before the overlay is created and cleared at the end, so the factory is in place for
        // as long as the label exists.
        dx::SetSceneTextFactory(&dx::TheEngineTextFactory());
        {
            constexpr int W = 200, H = 100;
            dx::RenderBuffer target(W, H, D3DFMT_A8R8G8B8, D3DFMT_D24S8, 0);
            dx::Camera camera;
            auto* viewport = new dx::Viewport(&camera);
            target.AddViewport(viewport);
            // Called after AddViewport, when the viewport belongs to a target.
            viewport->UpdateDimensions();
            // Opaque black, so any pixel with a colour must come from the text.
            viewport->m_nBackground = 0xFF000000;

            ref_ptr<dx::Overlay> overlay = static_cast<dx::Overlay*>(overlays.Create("status", nullptr).get());
            overlay->Load();
            auto* label = new dx::ui::Label(dx::ui::ANCHOR_LEFT);
            overlay->GetRoot().AddChild(label);
            // Left 40, top 30, width 60 and height 30 in pixels, which covers x 40 to 99 and y 30
            // to 59, the area tested below.
            label->SetBounds({0, 40}, {0, 30}, {0, 60}, {0, 30});
            label->SetText(L"WWWWWWWWWW"); // wider than the label: cut on the right
            label->m_Foreground = dx::ui::ColorSetting(1, 1, 1, 1);

            dx::SceneManager manager;
            manager.AttachOverlay(overlay.get());
            rs.SetRenderTarget(&target);
            manager.RenderScene(camera, *viewport);

            const std::vector<uint32_t> pixels = ReadBack(target, W, H);
            int inside = 0, outside = 0;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    // The mask removes alpha, which is 0xFF in the background as well and would
                    // make every pixel count as lit.
                    const bool lit = (pixels[size_t(y) * W + x] & 0xFFFFFF) != 0;
                    const bool in = x >= 40 && x < 100 && y >= 30 && y < 60;
                    (in ? inside : outside) += lit;
                }
            // A loose lower bound out of 60 x 30 = 1800 pixels, so the result does not hang on
            // exact glyph shapes or smoothing.
            EXPECT_GT(inside, 60) << "the text's strokes";
            EXPECT_EQ(outside, 0) << "nothing beyond the label";
            // Detached before it is unloaded, so the scene manager no longer refers to it by then.
            manager.DetachOverlay(overlay.get());
            overlay->Unload();
        }
        dx::SetSceneTextFactory(nullptr);
        // Cleared while the registry still exists, so the global never points to a destroyed
        // object.
        dx::g_pHardwareBuffers = nullptr;
    }
    dx::ReleaseDirect3D(list);
}

// Draws the grid after the sky, as the 3D view does.
struct GridAfterSky : dx::RenderQueueListener {
    bool OnRenderQueueStarted(const dx::RenderQueueEvent&) override { return true; }
    bool OnRenderQueueEnded(const dx::RenderQueueEvent& e) override
    {
        // Called as each queue group ends; the grid is drawn after one of them only, and the
        // others pass through.
        if (e.m_nGroupId != -900) return true;
        dx::Material& plain = *g_pMaterialManager->GetDefaultNoLightingMaterial();
        // The grid needs a pass set for it. An unlit one keeps the line colour unchanged, which
        // the exact comparison in the test depends on.
        e.m_pSceneManager->SetPass(*plain.GetFirstTechnique()->GetFirstPass());
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        // The world matrix may still be that of the object drawn last; identity puts the grid in
        // world coordinates.
        g_pRenderSystem->SetWorldMatrix(0, identity);
        grid->Render(*viewport);
        return true;
    }
    // Neither pointer has a default, so both must be set before the listener is added to a scene
    // manager.
    dx::Grid* grid;
    dx::Viewport* viewport;
};

// EGL: the sky above the horizon and grid lines on the ground.
TEST(OverlayOnOpenGL, TheSkyFillsTheTopAndTheGridLiesOnTheGround)
{
    const d3d::ScopedGLDirect3D gl;
    fw::ScopedRecordingMessages messages;
    test_support::TempFolder folder;
    const uint32_t skyColour = 0xFF3080C0, gridColour = 0xFFFF0000;
    // Every texel has the same colour, so the result is the same whatever filtering or texture
    // coordinates the dome uses.
    folder.Write("sky.png", test_support::Png(4, 4, false, [&](uint32_t, uint32_t) { return skyColour; }));
    dx::AdapterList list;
    ASSERT_TRUE(dx::InitDirect3D(list, nullptr, 0, D3DDEVTYPE_HAL));
    {
        dx::HardwareBufferManager registry;
        dx::g_pHardwareBuffers = &registry;
        dx::RenderSystem rs;
        dx::RenderQueue queue;
        dx::ResourceGroupManager groups;
        dx::MaterialManager materials;
        dx::TextureManager textures;
        {
            constexpr int W = 200, H = 100;
            dx::RenderBuffer target(W, H, D3DFMT_A8R8G8B8, D3DFMT_D24S8, 0);
            dx::SceneManager manager;
            ref_ptr<dx::Camera> camera = new dx::Camera;
            manager.GetRootNode()->AttachObject(camera.get());
            camera->SetPosition(0, 0, 2);
            camera->SetNearDistance(0.5f);
            camera->SetFixedYaw(true);
            // Z is up: from a height of 2 the camera looks along +y and slightly down, which
            // brings both sky and ground into view.
            camera->SetDirection(D3DXVECTOR3(0, 1, -0.3f), dx::Camera::SPACE_WORLD);
            auto* viewport = new dx::Viewport(camera.get());
            target.AddViewport(viewport);
            viewport->UpdateDimensions();
            viewport->m_nBackground = 0xFF000000;

            ref_ptr<dx::SkyDome> dome = new dx::SkyDome(folder.Wide("sky.png"), 500, 36, 12, groups.GetDefaultGroup());
            // Loaded by hand here and matched by the Unload at the end.
            dome->GetRenderable().GetMaterial()->Load();
            manager.SetSkyObject(dome.get());
            dx::Grid grid;
            grid.SetMode(dx::Grid::MODE_LINES);
            grid.m_nColour = gridColour;
            GridAfterSky listener;
            listener.grid = &grid;
            listener.viewport = viewport;
            manager.AddRenderQueueListener(&listener);

            rs.SetRenderTarget(&target);
            manager.RenderScene(*camera, *viewport);

            const std::vector<uint32_t> pixels = ReadBack(target, W, H);
            // Samples ten pixels, x 0 to 180, and expects the exact colour, so neither lighting
            // nor blending may touch the sky.
            for (int x = 0; x < W; x += 20) EXPECT_EQ(pixels[size_t(x)], skyColour) << "top row at " << x;
            int lines = 0;
            // The horizon lies at about a seventh of the height from the top.
            for (int y = H / 4; y < H; ++y)
                for (int x = 0; x < W; ++x) lines += pixels[size_t(y) * W + x] == gridColour;
            EXPECT_GT(lines, 50) << "grid lines on the ground";
            // The manager holds the address of a local object, so the listener is taken out before
            // either of them goes out of scope.
            manager.RemoveRenderQueueListener(&listener);
            manager.SetSkyObject(nullptr);
            dome->GetRenderable().GetMaterial()->Unload();
            // Releases the camera from the root node before the local objects are destroyed.
            manager.GetRootNode()->DetachAllObjects();
        }
        dx::g_pHardwareBuffers = nullptr;
    }
    // Comes after the inner scope, when the managers and the target that use the device are gone.
    dx::ReleaseDirect3D(list);
}

} // namespace
