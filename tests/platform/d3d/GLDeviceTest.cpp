// Pixel tests of the drawing device on the surfaceless EGL display. Each
// picture is drawn by one scene function that also runs on the recording
// device, to show that both devices receive the same calls.
#include "platform/d3d/GLDevice.h"
#include "platform/d3d/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

using d3d::ComPtr;
using d3d::RecordingDevice;

struct TLVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
};
constexpr DWORD kTLFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
};
constexpr DWORD kLitFVF = D3DFVF_XYZ | D3DFVF_NORMAL;

struct TexVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD kTexFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A picture read back from a render target: A8R8G8B8, rows top first.
struct Picture {
    UINT width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(UINT x, UINT y) const { return pixels[size_t(y) * width + x]; }
    int Red(UINT x, UINT y) const { return int((At(x, y) >> 16) & 0xFF); }
    int Green(UINT x, UINT y) const { return int((At(x, y) >> 8) & 0xFF); }
    int Blue(UINT x, UINT y) const { return int(At(x, y) & 0xFF); }
    // Pixels of the given colour (alpha ignored).
    int Count(uint32_t colour) const
    {
        int n = 0;
        for (uint32_t p : pixels) n += (p & 0xFFFFFF) == (colour & 0xFFFFFF);
        return n;
    }
};

Picture ReadTarget(IDirect3DDevice9* device)
{
    Picture picture;
    ComPtr<IDirect3DSurface9> target, copy;
    EXPECT_EQ(device->GetRenderTarget(0, target.Out()), D3D_OK);
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    EXPECT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, copy.Out(),
                                                  nullptr),
              D3D_OK);
    EXPECT_EQ(device->GetRenderTargetData(target.get(), copy.get()), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    picture.width = desc.Width;
    picture.height = desc.Height;
    picture.pixels.resize(size_t(desc.Width) * desc.Height);
    for (UINT y = 0; y < desc.Height; ++y)
        std::memcpy(&picture.pixels[size_t(y) * desc.Width], static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch,
                    desc.Width * 4);
    copy->UnlockRect();
    return picture;
}

D3DPRESENT_PARAMETERS Parameters(UINT w, UINT h)
{
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = w;
    pp.BackBufferHeight = h;
    pp.BackBufferFormat = D3DFMT_A8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    return pp;
}

class GLDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        d3d9 = ComPtr<IDirect3D9>::Adopt(d3d::CreateGLDirect3D(&error));
        ASSERT_TRUE(d3d9) << error;
        D3DPRESENT_PARAMETERS pp = Parameters(64, 48);
        ASSERT_EQ(d3d9->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, gl.Out()),
                  D3D_OK);
        pp = Parameters(64, 48);
        recording = ComPtr<RecordingDevice>::Adopt(RecordingDevice::Create({}, &pp));
    }

    // Runs the scene on the recording device, then on the drawing device, and
    // reads the drawing device's picture.
    Picture Both(const std::function<void(IDirect3DDevice9*)>& scene)
    {
        scene(recording.get());
        scene(gl.get());
        return ReadTarget(gl.get());
    }

    ComPtr<IDirect3D9> d3d9;
    ComPtr<IDirect3DDevice9> gl;
    ComPtr<RecordingDevice> recording;
    std::vector<ComPtr<IDirect3DSurface9>> kept;
};

void DrawTL(IDirect3DDevice9* d, D3DPRIMITIVETYPE type, UINT count, const std::vector<TLVertex>& v)
{
    d->SetFVF(kTLFVF);
    ASSERT_EQ(d->DrawPrimitiveUP(type, count, v.data(), sizeof(TLVertex)), D3D_OK);
}

std::vector<TLVertex> Quad(float x0, float y0, float x1, float y1, float z, D3DCOLOR c)
{
    return {{x0, y0, z, 1, c}, {x1, y0, z, 1, c}, {x0, y1, z, 1, c}, {x1, y1, z, 1, c}};
}

TEST_F(GLDeviceTest, OffScreenPictureHasRowsTopFirst)
{
    const std::vector<TLVertex> triangle{{32, 4, 0.5f, 1, 0xFF00FF00}, {60, 44, 0.5f, 1, 0xFF00FF00},
                                         {4, 44, 0.5f, 1, 0xFF00FF00}};
    const Picture p = Both([&, this](IDirect3DDevice9* d) {
        ComPtr<IDirect3DSurface9> target, depth;
        ASSERT_EQ(d->CreateRenderTarget(64, 48, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, target.Out(), nullptr),
                  D3D_OK);
        ASSERT_EQ(d->CreateDepthStencilSurface(64, 48, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, TRUE, depth.Out(),
                                               nullptr),
                  D3D_OK);
        d->SetRenderTarget(0, target.get());
        d->SetDepthStencilSurface(depth.get());
        // Bindings hold no reference: the test keeps the surfaces.
        kept.push_back(target);
        kept.push_back(depth);
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        d->BeginScene();
        DrawTL(d, D3DPT_TRIANGLELIST, 1, triangle);
        d->EndScene();
    });
    EXPECT_EQ(p.At(32, 24), 0xFF00FF00u);
    EXPECT_EQ(p.At(0, 0), 0xFF0000FFu);
    // The apex is at the top: row 1 is lit only near the middle, row 43 nearly across.
    EXPECT_EQ(p.At(8, 6), 0xFF0000FFu);
    EXPECT_EQ(p.At(8, 42), 0xFF00FF00u);

    ASSERT_EQ(recording->Draws().size(), 1u);
    const d3d::DrawSnapshot& draw = recording->Draws()[0];
    EXPECT_EQ(draw.primitive, D3DPT_TRIANGLELIST);
    EXPECT_EQ(draw.primitiveCount, 1u);
    ASSERT_EQ(draw.vertices.size(), sizeof(TLVertex) * 3);
    EXPECT_EQ(std::memcmp(draw.vertices.data(), triangle.data(), draw.vertices.size()), 0);
}

TEST_F(GLDeviceTest, TransformedVerticesFollowTheHalfPixelRule)
{
    const Picture p = Both([](IDirect3DDevice9* d) {
        d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        DrawTL(d, D3DPT_TRIANGLESTRIP, 2, Quad(10, 10, 20, 20, 0, 0xFFFFFFFF));
        DrawTL(d, D3DPT_LINELIST, 1, {{10, 30, 0, 1, 0xFFFF0000}, {30, 30, 0, 1, 0xFFFF0000}});
    });
    for (UINT y = 0; y < 24; ++y)
        for (UINT x = 0; x < 64; ++x) {
            const bool inside = x >= 10 && x <= 19 && y >= 10 && y <= 19;
            ASSERT_EQ(p.At(x, y) == 0xFFFFFFFF, inside) << "pixel " << x << ", " << y;
        }
    int lit = 0;
    for (UINT x = 0; x < 64; ++x) lit += p.At(x, 30) == 0xFFFF0000;
    EXPECT_EQ(lit, 20);
    for (UINT x = 0; x < 64; ++x) {
        EXPECT_EQ(p.At(x, 28), 0xFF000000u);
        EXPECT_EQ(p.At(x, 32), 0xFF000000u);
    }
    EXPECT_EQ(recording->Draws().size(), 2u);
}

TEST_F(GLDeviceTest, VertexColoursAreBgraBytes)
{
    const Picture p = Both([](IDirect3DDevice9* d) {
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        DrawTL(d, D3DPT_TRIANGLESTRIP, 2, Quad(0, 0, 64, 48, 0, 0xFF102030));
    });
    EXPECT_EQ(p.Red(5, 5), 0x10);
    EXPECT_EQ(p.Green(5, 5), 0x20);
    EXPECT_EQ(p.Blue(5, 5), 0x30);
    ASSERT_EQ(recording->Draws().size(), 1u);
    EXPECT_EQ(recording->Draws()[0].fvf, kTLFVF);
}

TEST_F(GLDeviceTest, DepthTestKeepsTheNearerTriangleInEitherOrder)
{
    for (bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst ? "near first" : "far first");
        const Picture p = Both([&](IDirect3DDevice9* d) {
            d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
            d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
            d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
            d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            const auto nearQuad = Quad(0, 0, 40, 48, 0.2f, 0xFFFF0000);
            const auto farQuad = Quad(20, 0, 64, 48, 0.6f, 0xFF0000FF);
            DrawTL(d, D3DPT_TRIANGLESTRIP, 2, nearFirst ? nearQuad : farQuad);
            DrawTL(d, D3DPT_TRIANGLESTRIP, 2, nearFirst ? farQuad : nearQuad);
        });
        EXPECT_EQ(p.At(30, 24), 0xFFFF0000u);
        EXPECT_EQ(p.At(50, 24), 0xFF0000FFu);
    }
}

TEST_F(GLDeviceTest, CullingFollowsTheScreenWinding)
{
    // Clockwise on screen (y down): top-left, top-right, bottom-left.
    const std::vector<TLVertex> clockwise{{8, 8, 0, 1, 0xFFFFFFFF}, {56, 8, 0, 1, 0xFFFFFFFF}, {8, 40, 0, 1, 0xFFFFFFFF}};
    const std::vector<TLVertex> counter{clockwise[0], clockwise[2], clockwise[1]};
    struct Case {
        DWORD cull;
        bool clockwiseShown, counterShown;
    };
    for (const Case& c : {Case{D3DCULL_CCW, true, false}, Case{D3DCULL_CW, false, true},
                          Case{D3DCULL_NONE, true, true}}) {
        SCOPED_TRACE(c.cull);
        for (bool cw : {true, false}) {
            const Picture p = Both([&](IDirect3DDevice9* d) {
                d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
                d->SetRenderState(D3DRS_CULLMODE, c.cull);
                DrawTL(d, D3DPT_TRIANGLELIST, 1, cw ? clockwise : counter);
            });
            EXPECT_EQ(p.At(16, 16) == 0xFFFFFFFF, cw ? c.clockwiseShown : c.counterShown) << (cw ? "cw" : "ccw");
        }
    }
}

TEST_F(GLDeviceTest, DepthBiasLetsACoplanarTriangleWin)
{
    // The scale: a bias of -1/2^20 is 16 steps of a 24-bit depth buffer.
    const float bias = -1.0f / 1048576.0f;
    DWORD bits;
    std::memcpy(&bits, &bias, 4);
    for (bool biased : {false, true}) {
        const Picture p = Both([&](IDirect3DDevice9* d) {
            d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
            d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
            d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
            d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            DrawTL(d, D3DPT_TRIANGLESTRIP, 2, Quad(0, 0, 64, 48, 0.5f, 0xFF0000FF));
            d->SetRenderState(D3DRS_DEPTHBIAS, biased ? bits : 0);
            DrawTL(d, D3DPT_TRIANGLESTRIP, 2, Quad(0, 0, 64, 48, 0.5f, 0xFFFF0000));
        });
        EXPECT_EQ(p.At(32, 24), biased ? 0xFFFF0000u : 0xFF0000FFu);
    }
}

} // namespace
