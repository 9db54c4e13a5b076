/*
 * Draws with DrawContextDX through the OpenGL-backed Direct3D device and checks single pixels of
 * the result. A helper builds the device, managers, camera and target, runs the caller's drawing
 * between BeginDraw and EndDraw, copies the target into system memory and takes the setup down in
 * a fixed order. The mapping makes one unit one pixel, and the tests draw in window coordinates.
 */
#include "platform/d3d/GLDevice.h"
#include "platform/fw/MessageService.h"
#include "program/scene/AdapterList.h"
#include "program/scene/Camera.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/HardwareBuffer.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/PixelBuffer.h"
#include "program/scene/RenderBuffer.h"
#include "program/scene/RenderSystem.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/SceneManager.h"
#include "program/scene/SurfaceLock.h"
#include "program/scene/Tessellator.h"
#include "program/scene/Viewport.h"
#include "program/windows/view3d/DrawContextDX.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int kSize = 64;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Draws into a 64 x 64 target cleared white on the EGL device and gives
// back its pixels (A8R8G8B8), row by row from the top.
std::vector<uint32_t> DrawOnOpenGL(const std::function<void(DrawContextDX&)>& draw)
{
    std::vector<uint32_t> pixels;
    const d3d::ScopedGLDirect3D gl;
    fw::ScopedRecordingMessages messages;
    dx::AdapterList list;
    if (!dx::InitDirect3D(list, nullptr, 0, D3DDEVTYPE_HAL)) {
        // The empty result stops a caller at its size check, before it indexes into the pixels.
        ADD_FAILURE() << "no EGL device";
        return pixels;
    }
    {
        dx::HardwareBufferManager registry;
        // The global points at a local object, so it is set before the target is made and cleared
        // before the block ends.
        dx::g_pHardwareBuffers = &registry;
        dx::RenderSystem rs;
        dx::ResourceGroupManager groups;
        dx::MaterialManager materials;
        dx::Tessellator tessellator;
        dx::SceneManager manager;
        util::ref_ptr<dx::Camera> camera = new dx::Camera;
        camera->SetSceneManager(&manager);
        dx::RenderBuffer target(kSize, kSize, D3DFMT_A8R8G8B8, D3DFMT_D24S8, 0);
        auto* viewport = new dx::Viewport(camera.get());
        target.AddViewport(viewport);
        viewport->UpdateDimensions();
        {
            // The context has a block of its own so that it is gone before the camera and the
            // managers are.
            DrawContextDX context;
            context.SetCamera(camera.get(), -1000.0f, 200.0f);
            context.SetMapping(Zeichna::fRect(0, kSize, kSize, 0), RECT{0, 0, kSize, kSize},
                               Zeichna::WVT::ScaleMode(0));
            rs.SetRenderTarget(&target);
            rs.SetViewport(viewport);
            rs.BeginScene();
            rs.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kWhite, 1.0f, 0);
            context.BeginDraw(nullptr);
            draw(context);
            context.EndDraw();
            rs.EndScene();
        }
        util::ref_ptr<dx::PixelBuffer2D> copy =
            new dx::PixelBuffer2D(kSize, kSize, D3DFMT_A8R8G8B8, 0, D3DPOOL_SYSTEMMEM);
        copy->BlitFrom(target.GetPixelBuffer(), 0);
        auto lock = copy->Lock(D3DLOCK_READONLY);
        pixels.resize(size_t(kSize) * kSize);
        // The pitch is in bytes and may exceed the 64 x 4 = 256 bytes of pixels in a row, so it is
        // divided by 4 to step in whole pixels.
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                pixels[size_t(y) * kSize + x] =
                    static_cast<const uint32_t*>(lock->GetBits())[y * lock->GetPitch() / 4 + x];
        // Unlock first, then drop the camera and run the pending passes while the render system
        // and the buffer registry still exist.
        lock.reset();
        camera = nullptr;
        dx::ProcessPendingPasses();
        dx::g_pHardwareBuffers = nullptr;
    }
    // Direct3D goes only after the block has destroyed the objects built on it.
    dx::ReleaseDirect3D(list);
    return pixels;
}

// In A8R8G8B8 a shift of 16 gives red, 8 green and 0 blue.
int Channel(uint32_t argb, int shift)
{
    return int(argb >> shift & 0xFF);
}

// The colour's high byte: 0 draws opaque, any other value is an alpha that
// blends, 0xFF covering fully. Red lies in the low byte of the colour.
TEST(DrawContextDXOnOpenGL, FilledTriangleAlphaAsTheColoursHighByte)
{
    // Over white, alpha 0x80 leaves 255 x (1 - 128 / 255) = 127 of green and blue, while red is
    // 255 on both sides of the blend.
    struct Case {
        uint32_t colour;
        int green; // expected green and blue at the centre; red stays 255
    } cases[] = {{0x000000FF, 0}, {0x800000FF, 127}, {0xFF0000FF, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.colour);
        const std::vector<uint32_t> pixels = DrawOnOpenGL([&](DrawContextDX& dc) {
            dc.SetPen({0, 0, c.colour});
            dc.SetBrush({0, 0, c.colour});
            const POINT triangle[3] = {{8, 56}, {32, 8}, {56, 56}};
            dc.DrawPolygonT(3, triangle);
        });
        ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
        // At y = 40 the triangle reaches from x = 16 to 48, so the pixel at x = 32 lies well away
        // from its edges.
        const uint32_t centre = pixels[size_t(40) * kSize + 32];
        EXPECT_EQ(Channel(centre, 16), 255);
        EXPECT_NEAR(Channel(centre, 8), c.green, 2);
        EXPECT_NEAR(Channel(centre, 0), c.green, 2);
        EXPECT_EQ(pixels[size_t(2) * kSize + 2], kWhite) << "outside the triangle";
    }
}

// Window vertices keep the device's pixel rules: a line lights one row of
// 20 pixels from x = 10 (the row above its y after the half-pixel shift),
// and the rows around it stay white.
TEST(DrawContextDXOnOpenGL, WindowLineLightsOneRowOfTwentyPixels)
{
    const std::vector<uint32_t> pixels = DrawOnOpenGL([](DrawContextDX& dc) {
        dc.SetPen({0, 0, 0x000000});
        dc.DrawLineT(10, 20, 30, 20);
    });
    ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
    std::vector<int> lit;
    // Rows 16 to 24 take in y = 20 with four rows on each side; the count at index 3 belongs to
    // row 19.
    for (int y = 16; y <= 24; ++y) {
        int n = 0;
        for (int x = 0; x < kSize; ++x) n += pixels[size_t(y) * kSize + x] != kWhite;
        lit.push_back(n);
    }
    EXPECT_EQ(lit, (std::vector<int>{0, 0, 0, 20, 0, 0, 0, 0, 0}));
    int first = -1;
    for (int x = 0; x < kSize; ++x)
        if (pixels[size_t(19) * kSize + x] != kWhite) {
            first = x;
            break;
        }
    // An unbroken run of 20 from x = 10 ends at 29, short of the line's end point at 30.
    EXPECT_EQ(first, 10);
}

} // namespace
