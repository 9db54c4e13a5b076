/*
 * A triangle goes the whole way from a vertex buffer through the render system to pixels in system
 * memory, on the OpenGL-backed device. Setup runs from the device to the buffer registry, the
 * render system and the target, and teardown must go the other way. The inner block ends the
 * objects that use the device before Direct3D is released.
 */
#include "platform/d3d/D3D9States.h"
#include "platform/d3d/GLDevice.h"
#include "platform/fw/MessageService.h"
#include "program/scene/AdapterList.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/HardwareBuffer.h"
#include "program/scene/RenderSystem.h"
#include "program/scene/RenderBuffer.h"
#include "program/scene/Viewport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// EGL: a triangle drawn into an off-screen buffer through the render system and read back.
TEST(RenderBufferOnOpenGL, RendersATriangleThatReadsBack)
{
    // Declared first, so it is destroyed after everything else here.
    const d3d::ScopedGLDirect3D gl;
    fw::ScopedRecordingMessages messages;
    dx::AdapterList list;
    ASSERT_TRUE(dx::InitDirect3D(list, nullptr, 0, D3DDEVTYPE_HAL));
    {
        dx::HardwareBufferManager registry;
        // Set before the vertex buffer is made, and cleared while the registry still exists.
        dx::g_pHardwareBuffers = &registry;
        dx::RenderSystem rs;
        dx::RenderBuffer target(64, 48, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN, 0);
        auto* viewport = new dx::Viewport;
        target.AddViewport(viewport);
        viewport->UpdateDimensions();

        // The layout must match the declaration's format below: four floats, then a 32-bit colour,
        // 20 bytes in all.
        struct Vertex {
            float x, y, z, rhw;
            D3DCOLOR colour;
        };
        const D3DCOLOR green = 0xFF00FF00;
        // XYZRHW positions are already in pixels. At y = 24 the triangle spans about x = 18.7 to
        // 45.3, so (32, 24) is inside it and (0, 0) keeps the clear colour.
        const Vertex triangle[3] = {{8, 40, 0.5f, 1, green}, {32, 4, 0.5f, 1, green}, {56, 40, 0.5f, 1, green}};
        util::ref_ptr<dx::VertexBuffer> vertices = new dx::VertexBuffer(sizeof(Vertex), 3, 0, D3DPOOL_MANAGED);
        std::memcpy(vertices->Lock(0, sizeof triangle, 0), triangle, sizeof triangle);
        vertices->Unlock();
        dx::VertexDeclaration declaration(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
        declaration.ComputeHash();

        rs.SetRenderTarget(&target);
        rs.SetViewport(viewport);
        rs.BeginScene();
        rs.Clear(D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
        rs.DisableTextureUnitsFrom(0);
        // Without lighting and textures the vertex colour reaches the pixel unchanged, so an exact
        // comparison is possible.
        rs.SetRenderState(D3DRS_LIGHTING, 0);
        rs.SetRenderState(D3DRS_ZENABLE, 0);
        dx::RenderOperation op;
        op.m_nPrimitiveType = D3DPT_TRIANGLELIST;
        op.m_nVertexCount = 3;
        op.m_pVertexDeclaration = &declaration;
        op.m_nLastStream = 0;
        op.m_pVertexBuffers[0] = vertices->GetDeviceObject();
        op.m_nStrides[0] = sizeof(Vertex);
        rs.Render(op, true);
        rs.EndScene();
        EXPECT_EQ(viewport->m_nStatistics[0], 1u);

        util::ref_ptr<dx::PixelBuffer2D> copy = new dx::PixelBuffer2D(64, 48, D3DFMT_A8R8G8B8, 0, D3DPOOL_SYSTEMMEM);
        copy->BlitFrom(target.GetPixelBuffer(), 0);
        auto lock = copy->Lock(D3DLOCK_READONLY);
        auto pixel = [&](int x, int y) {
            // The pitch is in bytes and may exceed the row's own 256, so it is divided by 4 to
            // step in pixels.
            return static_cast<const uint32_t*>(lock->GetBits())[y * lock->GetPitch() / 4 + x];
        };
        EXPECT_EQ(pixel(32, 24), green);
        EXPECT_EQ(pixel(0, 0), 0xFF0000FFu);
        // The lock goes before its surface, and the vertex buffer goes while the global registry
        // pointer is still set.
        lock.reset();
        vertices = nullptr;
        dx::g_pHardwareBuffers = nullptr;
    }
    dx::ReleaseDirect3D(list);
}

} // namespace
