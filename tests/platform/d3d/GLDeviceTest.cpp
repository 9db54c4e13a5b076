// Pixel tests of the drawing device on the surfaceless EGL display. Each
// picture is drawn by one scene function that also runs on the recording
// device, to show that both devices receive the same calls.
#include "platform/d3d/D3DXMath.h"
#include "platform/d3d/GLDevice.h"
#include "platform/d3d/RecordingDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

using d3d::ComPtr;
using d3d::RecordingDevice;

// The member order must follow kTLFVF: position with rhw (16 bytes), then the colour (4 bytes).
// The draw calls pass sizeof as the stride, so a member added here without changing the format
// would shift what the device reads.
struct TLVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
};
constexpr DWORD kTLFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// Has no colour, so the colour of a lit quad comes from the material and the lights alone. The
// layout of 24 bytes must match kLitFVF.
struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
};
constexpr DWORD kLitFVF = D3DFVF_XYZ | D3DFVF_NORMAL;

// The format fixes the order: the colour comes before the texture coordinates. The layout of 28
// bytes must match kTexFVF.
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
    // Does no range check: x and y must lie inside the picture. Row 0 is the top row.
    uint32_t At(UINT x, UINT y) const { return pixels[size_t(y) * width + x]; }
    int Red(UINT x, UINT y) const { return int((At(x, y) >> 16) & 0xFF); }
    int Green(UINT x, UINT y) const { return int((At(x, y) >> 8) & 0xFF); }
    int Blue(UINT x, UINT y) const { return int(At(x, y) & 0xFF); }
    // Pixels of the given colour (alpha ignored).
    int Count(uint32_t colour) const
    {
        int n = 0;
        // Adds 1 for each match, as a comparison converts to 0 or 1. Masking both sides lets a
        // caller pass a colour with or without alpha.
        for (uint32_t p : pixels) n += (p & 0xFFFFFF) == (colour & 0xFFFFFF);
        return n;
    }
};

// Reads whatever is bound as render target 0 at the moment of the call, so a scene that binds its
// own target is read from that one and not from the back buffer. The target must have 4 bytes per
// pixel.
Picture ReadTarget(IDirect3DDevice9* device)
{
    Picture picture;
    ComPtr<IDirect3DSurface9> target, copy;
    EXPECT_EQ(device->GetRenderTarget(0, target.Out()), D3D_OK);
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    // The copy takes its size and format from the target, since GetRenderTargetData demands that
    // both match. A mismatch in size is refused, as the test of bad calls shows.
    EXPECT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, copy.Out(),
                                                  nullptr),
              D3D_OK);
    EXPECT_EQ(device->GetRenderTargetData(target.get(), copy.get()), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    picture.width = desc.Width;
    picture.height = desc.Height;
    // The width is widened before the multiplication so that the product is computed in size_t and
    // not in 32 bits.
    picture.pixels.resize(size_t(desc.Width) * desc.Height);
    for (UINT y = 0; y < desc.Height; ++y)
        std::memcpy(&picture.pixels[size_t(y) * desc.Width], static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch,
                    desc.Width * 4);
    copy->UnlockRect();
    return picture;
}

// Width and height of 0 are allowed for a windowed device: the size then comes from the client
// area of the window, which the PictureWindow tests rely on. The 32-bit format is what ReadTarget
// can read.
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

// Gives every test a drawing device and a recording device of the same 64 x 48 size. Render states
// set in one scene stay set for the next scene of the same test, on both devices, so later scenes
// must undo or override what they do not want.
class GLDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        d3d9 = ComPtr<IDirect3D9>::Adopt(d3d::CreateGLDirect3D(&error));
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the
        // devices without checking them again.
        ASSERT_TRUE(d3d9) << error;
        D3DPRESENT_PARAMETERS pp = Parameters(64, 48);
        ASSERT_EQ(d3d9->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, gl.Out()),
                  D3D_OK);
        // Filled again because CreateDevice may write into the structure, as it does with the back
        // buffer size when that is given as 0.
        pp = Parameters(64, 48);
        recording = ComPtr<RecordingDevice>::Adopt(RecordingDevice::Create({}, &pp));
    }

    // Runs the scene on the recording device, then on the drawing device, and
    // reads the drawing device's picture.
    Picture Both(const std::function<void(IDirect3DDevice9*)>& scene)
    {
        // The scene runs twice, once per device, so it must create its textures and surfaces from
        // the device it is handed. A resource of one device cannot be bound on the other.
        scene(recording.get());
        scene(gl.get());
        return ReadTarget(gl.get());
    }

    // Members are destroyed in reverse order: the kept surfaces go first, then the devices, and
    // the object that created the drawing device goes last.
    ComPtr<IDirect3D9> d3d9;
    ComPtr<IDirect3DDevice9> gl;
    ComPtr<RecordingDevice> recording;
    std::vector<ComPtr<IDirect3DSurface9>> kept;
};

// The vector must hold the vertices that type and count ask for: 3 per triangle in a list, count +
// 2 in a strip, 2 per line in a list. The call reads them without knowing the vector's length.
void DrawTL(IDirect3DDevice9* d, D3DPRIMITIVETYPE type, UINT count, const std::vector<TLVertex>& v)
{
    d->SetFVF(kTLFVF);
    // A fatal assertion leaves just this helper, not the calling test, so the test goes on to its
    // own checks after a failed draw.
    ASSERT_EQ(d->DrawPrimitiveUP(type, count, v.data(), sizeof(TLVertex)), D3D_OK);
}

// The corners run top-left, top-right, bottom-left, bottom-right, the order of a two-triangle
// strip whose first triangle is clockwise on screen. With rhw 1 the coordinates are pixels, and
// the right and bottom edges are not filled: x from 10 to 20 covers pixels 10 to 19.
std::vector<TLVertex> Quad(float x0, float y0, float x1, float y1, float z, D3DCOLOR c)
{
    return {{x0, y0, z, 1, c}, {x1, y0, z, 1, c}, {x0, y1, z, 1, c}, {x1, y1, z, 1, c}};
}

TEST_F(GLDeviceTest, OffScreenPictureHasRowsTopFirst)
{
    // One colour for the whole triangle makes each pixel either pure green or the blue of the
    // clear, so the checks can compare exact values.
    const std::vector<TLVertex> triangle{
        {32, 4, 0.5f, 1, 0xFF00FF00}, {60, 44, 0.5f, 1, 0xFF00FF00}, {4, 44, 0.5f, 1, 0xFF00FF00}};
    const Picture p = Both([&, this](IDirect3DDevice9* d) {
        ComPtr<IDirect3DSurface9> target, depth;
        ASSERT_EQ(d->CreateRenderTarget(64, 48, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, target.Out(), nullptr),
                  D3D_OK);
        ASSERT_EQ(
            d->CreateDepthStencilSurface(64, 48, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, TRUE, depth.Out(), nullptr),
            D3D_OK);
        // The scene binds its own target, so the picture comes from an off-screen surface and the
        // row order is tested apart from the back buffer.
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
    // (8, 6) and (8, 42) sit near the top and near the bottom in the same column. At row 42 the
    // left edge has moved out to about x = 5, so 8 is inside, and an upside-down picture would
    // swap the two results.
    EXPECT_EQ(p.At(8, 42), 0xFF00FF00u);

    // The recording device must have seen the one draw with the same vertices, byte for byte: 3 *
    // 20 = 60 bytes.
    ASSERT_EQ(recording->Draws().size(), 1u);
    const d3d::DrawSnapshot& draw = recording->Draws()[0];
    EXPECT_EQ(draw.primitive, D3DPT_TRIANGLELIST);
    EXPECT_EQ(draw.primitiveCount, 1u);
    ASSERT_EQ(draw.vertices.size(), sizeof(TLVertex) * 3);
    EXPECT_EQ(std::memcmp(draw.vertices.data(), triangle.data(), draw.vertices.size()), 0);
}

TEST_F(GLDeviceTest, TransformedVerticesFollowTheHalfPixelRule)
{
    // Direct3D 9 puts pixel centres at whole coordinates and OpenGL puts them at halves. Without
    // the half-pixel shift, edges on whole numbers would lie differently against the centres, and
    // pixels could be gained or lost along them.
    const Picture p = Both([](IDirect3DDevice9* d) {
        d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        DrawTL(d, D3DPT_TRIANGLESTRIP, 2, Quad(10, 10, 20, 20, 0, 0xFFFFFFFF));
        // A horizontal line from x = 10 to 30 lights 20 pixels, as one of its two end pixels is
        // left out. The count below does not say which one.
        DrawTL(d, D3DPT_LINELIST, 1, {{10, 30, 0, 1, 0xFFFF0000}, {30, 30, 0, 1, 0xFFFF0000}});
    });
    // Stops at row 24, above the line at row 30, so just the quad can be lit here. ASSERT ends the
    // test at the first wrong pixel instead of reporting up to 1536 of them.
    for (UINT y = 0; y < 24; ++y)
        for (UINT x = 0; x < 64; ++x) {
            const bool inside = x >= 10 && x <= 19 && y >= 10 && y <= 19;
            ASSERT_EQ(p.At(x, y) == 0xFFFFFFFF, inside) << "pixel " << x << ", " << y;
        }
    // Counts the lit pixels of row 30 alone. Finding the full 20 there also shows that the line
    // lies in one row and does not step into a neighbouring one.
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
    // No clear is needed, since the quad covers the full 64 x 48 target. The three channels
    // differ, so if the bytes, stored in memory as blue, green, red, alpha, were read as red
    // first, red would come out as 0x30.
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
    // The quads overlap in columns 20 to 39. With the near one first, the far one must be rejected
    // there; with the far one first, it must be overwritten. Pixel (30, 24) is in the overlap, and
    // (50, 24) belongs to the far quad alone.
    for (bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst ? "near first" : "far first");
        const Picture p = Both([&](IDirect3DDevice9* d) {
            // Depth is cleared to 1, the farthest value, so the first quad passes the test
            // wherever it is drawn.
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
    const std::vector<TLVertex> clockwise{
        {8, 8, 0, 1, 0xFFFFFFFF}, {56, 8, 0, 1, 0xFFFFFFFF}, {8, 40, 0, 1, 0xFFFFFFFF}};
    // Swapping the last two corners turns the winding round while covering the same pixels, so a
    // difference in the picture comes from culling alone.
    const std::vector<TLVertex> counter{clockwise[0], clockwise[2], clockwise[1]};
    // The cull mode names the winding that is removed, not the one that is kept: with D3DCULL_CCW
    // the clockwise triangle stays visible.
    struct Case {
        DWORD cull;
        bool clockwiseShown, counterShown;
    };
    for (const Case& c :
         {Case{D3DCULL_CCW, true, false}, Case{D3DCULL_CW, false, true}, Case{D3DCULL_NONE, true, true}}) {
        SCOPED_TRACE(c.cull);
        for (bool cw : {true, false}) {
            const Picture p = Both([&](IDirect3DDevice9* d) {
                d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
                d->SetRenderState(D3DRS_CULLMODE, c.cull);
                DrawTL(d, D3DPT_TRIANGLELIST, 1, cw ? clockwise : counter);
            });
            // (16, 16) is inside the triangle in either winding, so it is white exactly when the
            // triangle was not culled.
            EXPECT_EQ(p.At(16, 16) == 0xFFFFFFFF, cw ? c.clockwiseShown : c.counterShown) << (cw ? "cw" : "ccw");
        }
    }
}

TEST_F(GLDeviceTest, DepthBiasLetsACoplanarTriangleWin)
{
    // The scale: a bias of -1/2^20 is 16 steps of a 24-bit depth buffer.
    const float bias = -1.0f / 1048576.0f;
    // Render states are DWORDs, and this one takes the bit pattern of a float. A plain conversion
    // of so small a negative number would give 0.
    DWORD bits;
    std::memcpy(&bits, &bias, 4);
    // The unbiased pass comes first and leaves the bias at 0, so the blue quad of the second pass,
    // drawn before the state is set again, has no bias either.
    for (bool biased : {false, true}) {
        const Picture p = Both([&](IDirect3DDevice9* d) {
            d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
            d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
            // With LESS, a second quad at the same depth fails the test. Red therefore shows just
            // when the bias brings it 16 steps nearer than the blue already stored.
            d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
            d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            DrawTL(d, D3DPT_TRIANGLESTRIP, 2, Quad(0, 0, 64, 48, 0.5f, 0xFF0000FF));
            d->SetRenderState(D3DRS_DEPTHBIAS, biased ? bits : 0);
            DrawTL(d, D3DPT_TRIANGLESTRIP, 2, Quad(0, 0, 64, 48, 0.5f, 0xFFFF0000));
        });
        EXPECT_EQ(p.At(32, 24), biased ? 0xFFFF0000u : 0xFF0000FFu);
    }
}

// Gives the bit pattern of a float for the render states that take one in a DWORD. Passing the
// number itself would store an integer that the device reads back as a tiny float.
DWORD Bits(float f)
{
    DWORD d;
    std::memcpy(&d, &f, 4);
    return d;
}

// A quad of two triangles at depth z facing the camera at the origin (normal -z).
void DrawLitQuad(IDirect3DDevice9* d, float half, float z)
{
    // The same strip order as in Quad, but y points up here, so the upper corners have the
    // positive y. The normals point back at the camera, against a light that travels along +z.
    const LitVertex v[4] = {
        {-half, half, z, 0, 0, -1}, {half, half, z, 0, 0, -1}, {-half, -half, z, 0, 0, -1}, {half, -half, z, 0, 0, -1}};
    d->SetFVF(kLitFVF);
    ASSERT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(LitVertex)), D3D_OK);
}

// Sets a left-handed view of 90 degrees with the target's 4:3 shape. The world and view matrices
// are not set by these tests and stay the identity: the camera sits at the origin and looks along
// +z, and z in a vertex is its distance in view space.
void Perspective(IDirect3DDevice9* d)
{
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, 3.14159265f / 2, 64.0f / 48.0f, 1.0f, 100.0f);
    d->SetTransform(D3DTS_PROJECTION, &projection);
}

TEST_F(GLDeviceTest, DirectionalAndPointLightsLightAsTheInterfaceDefines)
{
    // Three lights on one quad: the expected red is 255 times the cosine between the normal and
    // the way to the light, or 0 beyond the light's range.
    struct Case {
        const char* name;
        D3DLIGHT9 light;
        int red; // expected, within one level
    };
    D3DLIGHT9 straight{};
    straight.Type = D3DLIGHT_DIRECTIONAL;
    straight.Diffuse = {1, 1, 1, 1};
    // The direction is the way the light travels. Against the normal (0, 0, -1) the cosine is 1,
    // which gives the full 255.
    straight.Direction = {0, 0, 1};
    D3DLIGHT9 slanted = straight;
    // 60 degrees from the normal: cos 60 = 1/2 of full red.
    slanted.Direction = {0, std::sin(3.14159265f / 3), std::cos(3.14159265f / 3)};
    D3DLIGHT9 point{};
    point.Type = D3DLIGHT_POINT;
    point.Diffuse = {1, 1, 1, 1};
    point.Position = {0, 0, -1}; // 6 from the quad's centre, more from its corners
    // The nearest point of the quad is 6 away and the range is 5, so the light contributes nothing
    // anywhere on it.
    point.Range = 5;
    // With the constant factor at 1 and the other two at 0, the light does not fade with distance,
    // so the range alone makes this case dark.
    point.Attenuation0 = 1;
    for (const Case& c :
         {Case{"straight", straight, 255}, Case{"sixty degrees", slanted, 128}, Case{"point out of range", point, 0}}) {
        SCOPED_TRACE(c.name);
        const Picture p = Both([&](IDirect3DDevice9* d) {
            d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
            Perspective(d);
            D3DMATERIAL9 material{};
            // A red material under white light: green and blue must stay 0, and any other light
            // source, such as ambient light, would show there or raise the red.
            material.Diffuse = {1, 0, 0, 1};
            d->SetMaterial(&material);
            d->SetRenderState(D3DRS_LIGHTING, TRUE);
            d->SetRenderState(D3DRS_AMBIENT, 0);
            d->SetLight(0, &c.light);
            d->LightEnable(0, TRUE);
            d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            // At distance 5 the view is 5 high to either side of the centre and about 6.7 wide, so
            // a half size of 20 fills the whole target.
            DrawLitQuad(d, 20, 5);
        });
        // Half of 255 is 127.5, so a tolerance of one level accepts either way of rounding the
        // middle case.
        EXPECT_NEAR(p.Red(32, 24), c.red, 1);
        EXPECT_EQ(p.Green(32, 24), 0);
        EXPECT_EQ(p.Blue(32, 24), 0);
        // The recording device keeps the draws of the earlier cases too, so the current one is the
        // last. The check before it protects back() from an empty list.
        ASSERT_FALSE(recording->Draws().empty());
        EXPECT_EQ(recording->Draws().back().lights.at(0).Type, c.light.Type);
    }
}

TEST_F(GLDeviceTest, LinearTableFogGivesHalfTheFogColourHalfWay)
{
    // Unlit vertices with their own colour, in the order of the format set below: position, then
    // colour, 16 bytes in all.
    struct ColourVertex {
        float x, y, z;
        D3DCOLOR colour;
    };
    const Picture p = Both([](IDirect3DDevice9* d) {
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        Perspective(d);
        d->SetRenderState(D3DRS_LIGHTING, FALSE);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        d->SetRenderState(D3DRS_FOGENABLE, TRUE);
        d->SetRenderState(D3DRS_FOGCOLOR, 0xFFFFFFFF);
        d->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
        // Linear fog keeps (end - distance) / (end - start) of the object's colour: (20 - 15) /
        // (20 - 10) = 0.5. Black under white fog therefore becomes 127.5. Start and end are view
        // distances passed as float bits, not depth-buffer values from 0 to 1.
        d->SetRenderState(D3DRS_FOGSTART, Bits(10));
        d->SetRenderState(D3DRS_FOGEND, Bits(20));
        const ColourVertex v[4] = {
            {-40, 40, 15, 0xFF000000}, {40, 40, 15, 0xFF000000}, {-40, -40, 15, 0xFF000000}, {40, -40, 15, 0xFF000000}};
        d->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ColourVertex));
    });
    EXPECT_NEAR(p.Red(32, 24), 128, 2);
    EXPECT_NEAR(p.Green(32, 24), 128, 2);
    EXPECT_NEAR(p.Blue(32, 24), 128, 2);
    EXPECT_EQ(recording->Draws().size(), 1u);
}

// A 2 x 2 texture of one colour, filled through a lock.
ComPtr<IDirect3DTexture9> SolidTexture(IDirect3DDevice9* d, D3DCOLOR colour, DWORD usage = 0, UINT size = 2)
{
    ComPtr<IDirect3DTexture9> t;
    // With automatic mip-maps the level count is 0, which leaves the chain to the device;
    // otherwise the texture has exactly one level. EXPECT is used because the function returns a
    // value.
    EXPECT_EQ(d->CreateTexture(size, size, usage & D3DUSAGE_AUTOGENMIPMAP ? 0 : 1, usage, D3DFMT_A8R8G8B8,
                               D3DPOOL_MANAGED, t.Out(), nullptr),
              D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Rows are found through the pitch in bytes, and the row address is then read as 32-bit
    // pixels.
    for (UINT y = 0; y < size; ++y)
        for (UINT x = 0; x < size; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = colour;
    t->UnlockRect(0);
    return t;
}

// Stretches the whole texture, 0 to 1 in both directions, over the rectangle, by default the full
// target. All corners share one diffuse colour, so the interpolated colour is constant and the
// result depends on the texture stages alone.
void DrawTexturedQuad(IDirect3DDevice9* d, D3DCOLOR diffuse, float x0 = 0, float y0 = 0, float x1 = 64, float y1 = 48)
{
    const TexVertex v[4] = {{x0, y0, 0, 1, diffuse, 0, 0},
                            {x1, y0, 0, 1, diffuse, 1, 0},
                            {x0, y1, 0, 1, diffuse, 0, 1},
                            {x1, y1, 0, 1, diffuse, 1, 1}};
    d->SetFVF(kTexFVF);
    ASSERT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TexVertex)), D3D_OK);
}

TEST_F(GLDeviceTest, TextureStagesModulateAlphaTestAndBlend)
{
    Picture p = Both([](IDirect3DDevice9* d) {
        // Grey 0x80 times the diffuse red 0xFF gives 128 / 255 * 1, which is 0x80 again. The
        // diffuse green and blue are 0 and cancel the grey there.
        auto t = SolidTexture(d, 0xFF808080);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        d->SetTexture(0, t.get());
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        DrawTexturedQuad(d, 0xFFFF0000);
    });
    EXPECT_NEAR(p.Red(10, 10), 0x80, 1);
    EXPECT_EQ(p.Green(10, 10), 0);
    EXPECT_EQ(p.Blue(10, 10), 0);
    // The recorded stage states are looked up by the pair of stage and state. back() is the draw
    // of the scene that has just run.
    EXPECT_EQ(recording->Draws().back().stageStates.at({0, D3DTSS_COLOROP}), DWORD(D3DTOP_MODULATE));

    p = Both([](IDirect3DDevice9* d) {
        d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
        // The alpha of 0x40 comes from the texture while the diffuse alpha is 0xFF, so the quad
        // vanishes just when the test looks at the texture's alpha. The blue of the clear then
        // stays.
        auto t = SolidTexture(d, 0x40FFFFFF);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        d->SetTexture(0, t.get());
        d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
        d->SetRenderState(D3DRS_ALPHAREF, 0x80);
        DrawTexturedQuad(d, 0xFFFFFFFF);
    });
    EXPECT_EQ(p.At(10, 10), 0xFF0000FFu) << "texels of alpha 0x40 fail GREATER 0x80";

    p = Both([](IDirect3DDevice9* d) {
        d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
        // The previous scene left the alpha test on. With GREATER 0x80 this quad, whose alpha is
        // exactly 0x80, would be thrown away before blending.
        d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        // Source alpha is 128 / 255, about 0.502. Red is full on both sides and stays 255; green
        // and blue are 255 * (1 - 0.502) = 127. The tolerance below accepts 127 and 128.
        DrawTL(d, D3DPT_TRIANGLESTRIP, 2, Quad(0, 0, 64, 48, 0, 0x80FF0000));
    });
    EXPECT_EQ(p.Red(10, 10), 255);
    EXPECT_NEAR(p.Green(10, 10), 127.5, 0.5);
    EXPECT_NEAR(p.Blue(10, 10), 127.5, 0.5);
}

TEST_F(GLDeviceTest, EveryReportedStageOperationComputesItsFormula)
{
    // Texture T, diffuse D and texture factor F as 0..1 channels; the
    // expected colours are the interface's formulas, written out here.
    const D3DCOLOR texel = 0x80663399, diffuse = 0xC0CC3380, factor = 0x402040E0;
    // Channel 0 is red, 1 green and 2 blue: the shift 16 - 8 * i gives 16, 8 and 0. The read-back
    // below uses the same shifts.
    auto channel = [](D3DCOLOR c, int i) { return float((c >> (16 - 8 * i)) & 0xFF) / 255.0f; };
    auto alpha = [](D3DCOLOR c) { return float(c >> 24) / 255.0f; };
    using Formula = std::function<float(float t, float d, float f, float ta, float da, float fa)>;
    // One operation and its formula for a single colour channel. The arguments are the channels of
    // texture, diffuse and factor, then their three alphas in the same order.
    struct Op {
        DWORD op;
        Formula f;
    };
    // The formulas leave out the clamp, which comes later. For red, MODULATE4X gives 4 * 0.4 * 0.8
    // = 1.28, shown as 1, SUBTRACT gives 0.4 - 0.8, shown as 0, and LERP gives 0.125 * 0.4 + 0.875
    // * 0.8 = 0.75.
    const std::vector<Op> ops{
        {D3DTOP_DISABLE, [](float, float d, float, float, float, float) { return d; }},
        {D3DTOP_SELECTARG1, [](float t, float, float, float, float, float) { return t; }},
        {D3DTOP_SELECTARG2, [](float, float d, float, float, float, float) { return d; }},
        {D3DTOP_MODULATE, [](float t, float d, float, float, float, float) { return t * d; }},
        {D3DTOP_MODULATE2X, [](float t, float d, float, float, float, float) { return 2 * t * d; }},
        {D3DTOP_MODULATE4X, [](float t, float d, float, float, float, float) { return 4 * t * d; }},
        {D3DTOP_ADD, [](float t, float d, float, float, float, float) { return t + d; }},
        {D3DTOP_ADDSIGNED, [](float t, float d, float, float, float, float) { return t + d - 0.5f; }},
        {D3DTOP_ADDSIGNED2X, [](float t, float d, float, float, float, float) { return 2 * (t + d - 0.5f); }},
        {D3DTOP_SUBTRACT, [](float t, float d, float, float, float, float) { return t - d; }},
        {D3DTOP_ADDSMOOTH, [](float t, float d, float, float, float, float) { return t + d - t * d; }},
        {D3DTOP_BLENDDIFFUSEALPHA,
         [](float t, float d, float, float, float da, float) { return t * da + d * (1 - da); }},
        {D3DTOP_BLENDTEXTUREALPHA,
         [](float t, float d, float, float ta, float, float) { return t * ta + d * (1 - ta); }},
        {D3DTOP_BLENDFACTORALPHA,
         [](float t, float d, float, float, float, float fa) { return t * fa + d * (1 - fa); }},
        {D3DTOP_BLENDTEXTUREALPHAPM, [](float t, float d, float, float ta, float, float) { return t + d * (1 - ta); }},
        // The current colour of stage 0 is the diffuse colour.
        {D3DTOP_BLENDCURRENTALPHA,
         [](float t, float d, float, float, float da, float) { return t * da + d * (1 - da); }},
        {D3DTOP_MODULATEALPHA_ADDCOLOR, [](float t, float d, float, float ta, float, float) { return t + ta * d; }},
        {D3DTOP_MODULATECOLOR_ADDALPHA, [](float t, float d, float, float ta, float, float) { return t * d + ta; }},
        {D3DTOP_MODULATEINVALPHA_ADDCOLOR,
         [](float t, float d, float, float ta, float, float) { return (1 - ta) * d + t; }},
        {D3DTOP_MODULATEINVCOLOR_ADDALPHA,
         [](float t, float d, float, float ta, float, float) { return (1 - t) * d + ta; }},
        {D3DTOP_MULTIPLYADD, [](float t, float d, float f, float, float, float) { return f + t * d; }},
        {D3DTOP_LERP, [](float t, float d, float f, float, float, float) { return f * t + (1 - f) * d; }},
    };
    D3DCAPS9 caps{};
    ASSERT_EQ(gl->GetDeviceCaps(&caps), D3D_OK);
    // Collects the caps bit of every operation tried. Together with the final comparison this ties
    // the two lists in both directions: a formula needs its caps bit, and a caps bit needs its
    // formula.
    DWORD tested = 0;
    for (const Op& o : ops) {
        SCOPED_TRACE(o.op);
        ASSERT_TRUE(caps.TextureOpCaps & TextureOpCap(o.op)) << "a formula without its caps bit";
        tested |= TextureOpCap(o.op);
        const Picture p = Both([&](IDirect3DDevice9* d) {
            auto t = SolidTexture(d, texel);
            d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            d->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
            d->SetTexture(0, t.get());
            // The arguments are the same for every operation: argument 1 is the texture, argument
            // 2 the diffuse colour, and argument 0, used by MULTIPLYADD and LERP, the texture
            // factor. An operation added to the list must be written with these roles.
            d->SetTextureStageState(0, D3DTSS_COLOROP, o.op);
            d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
            d->SetTextureStageState(0, D3DTSS_COLORARG0, D3DTA_TFACTOR);
            d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
            DrawTexturedQuad(d, diffuse);
        });
        for (int i = 0; i < 3; ++i) {
            const float v = o.f(channel(texel, i), channel(diffuse, i), channel(factor, i), alpha(texel),
                                alpha(diffuse), alpha(factor));
            // The device limits a stage's result to 0..1, so the formula's value is clamped before
            // it is scaled and rounded.
            const int expected = int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
            const int got = int((p.At(20, 20) >> (16 - 8 * i)) & 0xFF);
            EXPECT_NEAR(got, expected, 2) << "channel " << i;
        }
    }
    // The dot product: each channel gets the dot product of the signed colours.
    {
        // A channel c counts as 2 * c - 1 here: 0xFF is 1, 0x80 about 0 and 0xC0 about 0.5. The
        // dot product is 1 * 0.5 + 0 + 0 = 0.5, near 128 in the channels read. It has its own
        // scene because the result mixes the three channels, which the per-channel formulas cannot
        // express.
        const Picture p = Both([&](IDirect3DDevice9* d) {
            auto t = SolidTexture(d, 0xFFFF8080); // (1, 0, 0) signed
            d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            d->SetTexture(0, t.get());
            d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DOTPRODUCT3);
            d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
            DrawTexturedQuad(d, 0xFFC08080); // (0.5, 0, 0) signed
        });
        EXPECT_NEAR(p.Red(20, 20), 128, 2);
        EXPECT_NEAR(p.Blue(20, 20), 128, 2);
        tested |= TextureOpCap(D3DTOP_DOTPRODUCT3);
    }
    // Fails when the device reports an operation that nothing above has drawn, so a newly reported
    // operation needs a new entry in the list.
    EXPECT_EQ(caps.TextureOpCaps, tested) << "every reported operation has its test";
}

TEST_F(GLDeviceTest, CapsReportWhatTheDeviceDoes)
{
    D3DCAPS9 caps{};
    // Asks the creating object and not the device, as a program does before it has a device to
    // ask.
    ASSERT_EQ(d3d9->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.MaxVertexBlendMatrices, 0u);
    EXPECT_EQ(caps.MaxActiveLights, 8u);
    EXPECT_EQ(caps.MaxStreams, 16u);
    // The upper bound is the interface's limit of eight texture stages. The exact number is left
    // open because it may depend on the driver.
    EXPECT_GE(caps.MaxSimultaneousTextures, 2u);
    EXPECT_LE(caps.MaxSimultaneousTextures, 8u);
    EXPECT_TRUE(caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP);
    EXPECT_FALSE(caps.TextureCaps & (D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY));
    EXPECT_TRUE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_SEPARATEALPHABLEND);
    EXPECT_FALSE(caps.PrimitiveMiscCaps & (D3DPMISCCAPS_PERSTAGECONSTANT | D3DPMISCCAPS_TSSARGTEMP));
    EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    EXPECT_GE(caps.MaxTextureWidth, 2048u);

    struct Match {
        D3DFORMAT depth;
        HRESULT hr;
    };
    // The last two formats must be refused by the check. A program that picks its depth format
    // this way then goes on to one that works.
    for (const Match& m : {Match{D3DFMT_D16, D3D_OK}, Match{D3DFMT_D24X8, D3D_OK}, Match{D3DFMT_D24S8, D3D_OK},
                           Match{D3DFMT_D32, D3D_OK}, Match{D3DFMT_D15S1, D3DERR_NOTAVAILABLE},
                           Match{D3DFMT_D24X4S4, D3DERR_NOTAVAILABLE}}) {
        SCOPED_TRACE(m.depth);
        EXPECT_EQ(d3d9->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, m.depth), m.hr);
        // What the check answers, creation does.
        ComPtr<IDirect3DSurface9> s;
        // Compares success with success and not the codes themselves, since creation may refuse a
        // format with another error than the check does.
        EXPECT_EQ(gl->CreateDepthStencilSurface(8, 8, m.depth, D3DMULTISAMPLE_NONE, 0, TRUE, s.Out(), nullptr) ==
                      D3D_OK,
                  m.hr == D3D_OK);
    }
    for (D3DFORMAT f : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5})
        EXPECT_EQ(d3d9->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, f, TRUE), D3D_OK) << f;
    // Receives the number of quality levels, not the highest one. A value of 1 means that quality
    // 0 is the one valid choice.
    DWORD quality = 0;
    EXPECT_EQ(
        d3d9->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, TRUE, D3DMULTISAMPLE_TYPE(4), &quality),
        D3D_OK);
    EXPECT_EQ(quality, 1u);
    EXPECT_EQ(
        d3d9->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, TRUE, D3DMULTISAMPLE_TYPE(16), &quality),
        D3DERR_NOTAVAILABLE);
    D3DADAPTER_IDENTIFIER9 id{};
    ASSERT_EQ(d3d9->GetAdapterIdentifier(0, 0, &id), D3D_OK);
    EXPECT_NE(std::string(id.Description), "");
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(d3d9->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 1920u);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
}

TEST_F(GLDeviceTest, TexturesAndSurfacesKeepTheirLevelsFacesAndFilters)
{
    // Automatic mip-maps: a 256 x 256 checkerboard drawn into one pixel takes the 1 x 1 level, grey.
    const Picture small = Both([](IDirect3DDevice9* d) {
        ComPtr<IDirect3DTexture9> t;
        // 0 levels with automatic mip-maps stands for the full chain, 256 down to 1, nine levels.
        // The scene writes level 0 alone and leaves the others to the device.
        ASSERT_EQ(
            d->CreateTexture(256, 256, 0, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, t.Out(), nullptr),
            D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < 256; ++y)
            for (UINT x = 0; x < 256; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
                    (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000;
        t->UnlockRect(0);
        // The linear filter is what turns black and white into grey on the way down. Point
        // filtering would pick single texels and keep pure black or white.
        EXPECT_EQ(t->SetAutoGenFilterType(D3DTEXF_LINEAR), D3D_OK);
        // Cleared to red, so that a quad that missed the pixel would show as red 255 and green 0
        // and not pass as grey.
        d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        d->SetTexture(0, t.get());
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        // Point sampling takes one texel from one level, without mixing, so the grey must already
        // be stored in the small level.
        d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
        // The quad covers the single pixel (4, 4) with all 256 texels in each direction, so the
        // level is log2(256) = 8, the 1 x 1 one. Its value is the average of black and white,
        // 127.5.
        DrawTexturedQuad(d, 0xFFFFFFFF, 4, 4, 5, 5);
        // A texture without automatic mip-maps takes the call and changes nothing.
        auto plain = SolidTexture(d, 0xFF000000);
        EXPECT_EQ(plain->SetAutoGenFilterType(D3DTEXF_POINT), D3D_OK);
        EXPECT_EQ(plain->GetAutoGenFilterType(), D3DTEXF_LINEAR);
    });
    EXPECT_NEAR(small.Red(4, 4), 128, 2);
    EXPECT_NEAR(small.Green(4, 4), 128, 2);

    // StretchRect with the linear filter halves black and white into grey.
    auto stretch = [this](IDirect3DDevice9* d) {
        ComPtr<IDirect3DSurface9> source, target;
        EXPECT_EQ(d->CreateRenderTarget(2, 1, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, source.Out(), nullptr),
                  D3D_OK);
        EXPECT_EQ(d->CreateRenderTarget(1, 1, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, target.Out(), nullptr),
                  D3D_OK);
        // Right and bottom are exclusive, so each rectangle is one pixel of the 2 x 1 source.
        const RECT left{0, 0, 1, 1}, right{1, 0, 2, 1};
        EXPECT_EQ(d->ColorFill(source.get(), &left, 0xFF000000), D3D_OK);
        EXPECT_EQ(d->ColorFill(source.get(), &right, 0xFFFFFFFF), D3D_OK);
        // Null rectangles mean the whole surfaces. The centre of the single target pixel falls
        // midway between the two source pixels, so the linear filter weighs them equally: 255 / 2
        // = 127.5.
        EXPECT_EQ(d->StretchRect(source.get(), nullptr, target.get(), nullptr, D3DTEXF_LINEAR), D3D_OK);
        // Bound so that ReadTarget reads this surface afterwards, and kept in the fixture so that
        // it outlives the lambda's own pointers.
        d->SetRenderTarget(0, target.get());
        kept.push_back(target);
    };
    stretch(recording.get());
    stretch(gl.get());
    const Picture grey = ReadTarget(gl.get());
    EXPECT_NEAR(grey.Red(0, 0), 128, 1);
    EXPECT_NEAR(grey.Blue(0, 0), 128, 1);

    // A cube texture's faces in the interface's order.
    const D3DCOLOR colours[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    ComPtr<IDirect3DCubeTexture9> cube;
    // Six different colours, one per face, let two swapped faces be seen. The faces are written
    // through the cube texture and read through their own surfaces, so both ways must reach the
    // same storage.
    ASSERT_EQ(gl->CreateCubeTexture(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, cube.Out(), nullptr), D3D_OK);
    for (int f = 0; f < 6; ++f) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACES(f), 0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = colours[f];
        ASSERT_EQ(cube->UnlockRect(D3DCUBEMAP_FACES(f), 0), D3D_OK);
    }
    for (int f = 0; f < 6; ++f) {
        ComPtr<IDirect3DSurface9> face;
        ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACES(f), 0, face.Out()), D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(face->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        EXPECT_EQ(*static_cast<uint32_t*>(locked.pBits), colours[f]) << "face " << f;
        face->UnlockRect();
    }
}

// Returns the first four bytes, so the buffer must be at least that long. An offset and size of 0
// lock the whole buffer.
std::vector<uint8_t> ReadBuffer(IDirect3DVertexBuffer9* vb)
{
    void* p = nullptr;
    EXPECT_EQ(vb->Lock(0, 0, &p, D3DLOCK_READONLY), D3D_OK);
    std::vector<uint8_t> out(static_cast<uint8_t*>(p), static_cast<uint8_t*>(p) + 4);
    vb->Unlock();
    return out;
}

TEST_F(GLDeviceTest, ResetRebuildsTheDefaultPoolAndRecoversFromLoss)
{
    // This local kept hides the fixture's list of the same name. The two buffers differ in their
    // pool alone and get the same bytes, so what differs after Reset comes from the pool.
    ComPtr<IDirect3DVertexBuffer9> lost, kept;
    ASSERT_EQ(gl->CreateVertexBuffer(4, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, lost.Out(), nullptr), D3D_OK);
    ASSERT_EQ(gl->CreateVertexBuffer(4, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, kept.Out(), nullptr), D3D_OK);
    for (IDirect3DVertexBuffer9* vb : {lost.get(), kept.get()}) {
        void* p = nullptr;
        ASSERT_EQ(vb->Lock(0, 0, &p, D3DLOCK_DISCARD), D3D_OK);
        std::memcpy(p, "\1\2\3\4", 4);
        ASSERT_EQ(vb->Unlock(), D3D_OK);
    }
    // The new size differs from the 64 x 48 of SetUp, so the description read below can only come
    // from a rebuilt back buffer.
    D3DPRESENT_PARAMETERS pp = Parameters(32, 16);
    ASSERT_EQ(gl->Reset(&pp), D3D_OK);
    // The default-pool buffer is still a usable object after Reset, but its bytes are gone and
    // read as zero. The managed one has its contents restored.
    EXPECT_EQ(ReadBuffer(lost.get()), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(ReadBuffer(kept.get()), (std::vector<uint8_t>{1, 2, 3, 4}));
    ComPtr<IDirect3DSurface9> back;
    ASSERT_EQ(gl->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.Out()), D3D_OK);
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 32u);
    EXPECT_EQ(desc.Height, 16u);

    d3d::GLDeviceControl* control = d3d::GLControlOf(gl.get());
    ASSERT_NE(control, nullptr);
    // Brings about a loss on demand. From here the order of answers matters: Present reports the
    // loss, TestCooperativeLevel says that a reset is now possible, and Present goes on failing
    // until Reset has been called.
    control->LoseDevice();
    EXPECT_EQ(gl->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(gl->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(gl->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    ASSERT_EQ(gl->Reset(&pp), D3D_OK);
    EXPECT_EQ(gl->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(gl->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // The recording device has no such control, and asking for it gives null, so callers must
    // check the result before using it.
    EXPECT_EQ(d3d::GLControlOf(recording.get()), nullptr);
}

// A window that keeps what is presented into it.
struct PictureWindow : d3d::PresentWindow {
    // A size unlike the fixture's 64 x 48, so a back buffer that takes its size from this window
    // can be told from one that does not.
    void ClientSize(uint32_t& w, uint32_t& h) const override
    {
        w = 40;
        h = 30;
    }
    void ShowPicture(const uint8_t* p, uint32_t w, uint32_t h, uint32_t pitch) override
    {
        // Copies the picture into storage of its own, row by row, because the incoming rows are
        // pitch bytes apart. The result is packed, with pixel (x, y) at y * w + x.
        width = w;
        height = h;
        pixels.assign(size_t(w) * h, 0);
        for (uint32_t y = 0; y < h; ++y) std::memcpy(&pixels[size_t(y) * w], p + size_t(y) * pitch, w * 4);
    }
    // Zero until the first picture arrives. A test can set the width back to 0 to find out whether
    // another one came.
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

TEST_F(GLDeviceTest, BytesWrittenIntoALockableBackBufferArePresented)
{
    PictureWindow window;
    // Registered before the device is created, which asks the window for its client size. The
    // window is a local object, so it is unregistered before it goes out of scope.
    d3d::RegisterPresentWindow(&window);
    D3DPRESENT_PARAMETERS pp = Parameters(0, 0);
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    // A back buffer can be locked just when the device was created with this flag.
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    pp.hDeviceWindow = d3d::WindowHandleOf(&window);
    ComPtr<IDirect3DDevice9> device;
    ASSERT_EQ(d3d9->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, device.Out()),
              D3D_OK);
    // CreateDevice writes the size it chose back into the parameters, which went in as 0 x 0.
    EXPECT_EQ(pp.BackBufferWidth, 40u) << "the window's client size";
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0);
    ComPtr<IDirect3DSurface9> back;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.Out()), D3D_OK);
    D3DLOCKED_RECT locked{};
    // Row 2 alone, as the bottom of 3 is exclusive. The locked pointer starts at the first pixel
    // of that row and not of the surface, so x can index it directly.
    const RECT row{0, 2, 40, 3};
    ASSERT_EQ(back->LockRect(&locked, &row, 0), D3D_OK);
    // The alpha is masked off because the format has none and its top byte carries no meaning. The
    // value itself is the clear made by the device, so the lock must fetch what was drawn.
    EXPECT_EQ(static_cast<uint32_t*>(locked.pBits)[5] & 0xFFFFFF, 0x204060u) << "the lock reads the picture back";
    for (int x = 0; x < 40; ++x) static_cast<uint32_t*>(locked.pBits)[x] = 0xFFFFFFFF;
    ASSERT_EQ(back->UnlockRect(), D3D_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_EQ(window.width, 40u);
    ASSERT_EQ(window.height, 30u);
    // Row 2 shows the written white, while rows 3 and 0 keep the clear colour: the unlock carried
    // over the locked rows and nothing else.
    EXPECT_EQ(window.pixels[2 * 40 + 7], 0xFFFFFFFFu);
    EXPECT_EQ(window.pixels[3 * 40 + 7], 0xFF204060u);
    EXPECT_EQ(window.pixels[0], 0xFF204060u);
    d3d::UnregisterPresentWindow(&window);
    window.width = 0;
    // Presenting still succeeds after the window has been unregistered, but no picture is handed
    // over, so the width stays at the 0 set above.
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(window.width, 0u) << "nothing goes to a window that left";
}

TEST_F(GLDeviceTest, BadCallsAreRefusedAndChangeNothing)
{
    ComPtr<IDirect3DTexture9> t;
    // In order: a width of 0, four levels where 4 x 4 has three, a depth format in the managed
    // pool, and a render target outside the default pool. The pointer must still be empty after
    // all four.
    EXPECT_EQ(gl->CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, t.Out(), nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(gl->CreateTexture(4, 4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, t.Out(), nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(gl->CreateTexture(4, 4, 1, 0, D3DFMT_D24S8, D3DPOOL_MANAGED, t.Out(), nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(gl->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, t.Out(), nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_FALSE(t);
    ComPtr<IDirect3DSurface9> rt;
    ASSERT_EQ(gl->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, rt.Out(), nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(rt->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL) << "not lockable";
    ComPtr<IDirect3DSurface9> memory;
    ASSERT_EQ(gl->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, memory.Out(), nullptr), D3D_OK);
    // Reaches to 9 on a surface 8 wide and high. The lock is refused as a whole and not cut down
    // to the part inside.
    const RECT outside{4, 4, 9, 9};
    EXPECT_EQ(memory->LockRect(&locked, &outside, 0), D3DERR_INVALIDCALL);
    ComPtr<IDirect3DSurface9> wrongSize;
    ASSERT_EQ(gl->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, wrongSize.Out(), nullptr),
              D3D_OK);
    EXPECT_EQ(gl->GetRenderTargetData(rt.get(), wrongSize.get()), D3DERR_INVALIDCALL);
    // Target 0 must be a surface, and one that can be drawn to: neither null nor a system-memory
    // surface is taken. The description read below shows that both refusals left the 64 x 48 back
    // buffer in place.
    EXPECT_EQ(gl->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(gl->SetRenderTarget(0, memory.get()), D3DERR_INVALIDCALL);
    ComPtr<IDirect3DSurface9> current;
    ASSERT_EQ(gl->GetRenderTarget(0, current.Out()), D3D_OK);
    D3DSURFACE_DESC desc{};
    current->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 64u) << "the back buffer stays bound";
    EXPECT_EQ(gl->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1), D3DERR_INVALIDCALL) << "no indices";
    ComPtr<IDirect3DVertexBuffer9> vb;
    ASSERT_EQ(gl->CreateVertexBuffer(16, 0, 0, D3DPOOL_MANAGED, vb.Out(), nullptr), D3D_OK);
    void* p = nullptr;
    // 8 + 16 = 24 bytes, past the end of the 16-byte buffer.
    EXPECT_EQ(vb->Lock(8, 16, &p, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
    // The refused second lock does not disturb the first: one Unlock ends it, and a further one
    // has nothing left to end.
    EXPECT_EQ(vb->Lock(0, 0, &p, 0), D3DERR_INVALIDCALL) << "locked twice";
    EXPECT_EQ(vb->Unlock(), D3D_OK);
    EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);
}

// Runs handed over together: lists, strips and fans of lines and triangles,
// flat shaded from vertices of their own colours, culled by winding, the
// later ones over the earlier, must give the picture of one draw per run.
TEST_F(GLDeviceTest, RunsDrawnInOneCallMakeThePictureOfTheirDrawsOneByOne)
{
    std::vector<TLVertex> v;
    std::vector<D3DDRAWRUN> runs;
    const auto add = [&](D3DPRIMITIVETYPE type, UINT primitives, std::vector<TLVertex> points) {
        // The start is the number of vertices collected so far, so this must come before the
        // points are appended. All runs share one buffer.
        runs.push_back({type, UINT(v.size()), primitives});
        for (TLVertex& p : points) {
            // The colour follows from the vertex's position in the buffer, cut to 24 bits, with
            // the alpha forced opaque. Under flat shading a primitive shows the colour of one of
            // its vertices, so picking another vertex would change the picture.
            p.colour = 0xFF000000u | (uint32_t(v.size() + 1) * 0x1F3B57u & 0xFFFFFFu);
            v.push_back(p);
        }
    };
    const auto at = [](float x, float y) { return TLVertex{x, y, 0.5f, 1, 0}; };
    add(D3DPT_LINELIST, 2, {at(2, 2), at(60, 9), at(3, 40), at(30, 5)});
    add(D3DPT_LINESTRIP, 3, {at(5, 44), at(20, 3), at(40, 44), at(62, 6)});
    // An empty run between full ones: it must be accepted, draw nothing and leave the runs around
    // it in place.
    add(D3DPT_LINESTRIP, 0, {});
    add(D3DPT_TRIANGLELIST, 2, {at(0, 0), at(30, 0), at(0, 30), at(34, 47), at(34, 10), at(63, 47)});
    add(D3DPT_TRIANGLESTRIP, 3, {at(10, 20), at(25, 8), at(28, 30), at(45, 12), at(50, 40)});
    add(D3DPT_TRIANGLELIST, 1, {at(40, 2), at(62, 2), at(50, 30)});
    add(D3DPT_TRIANGLEFAN, 3, {at(32, 24), at(20, 40), at(44, 44), at(60, 24), at(44, 4)});
    add(D3DPT_LINELIST, 1, {at(0, 24), at(63, 26)});
    add(D3DPT_POINTLIST, 3, {at(7, 7), at(56, 40), at(12, 33)});
    ComPtr<IDirect3DVertexBuffer9> vb;
    ASSERT_EQ(gl->CreateVertexBuffer(UINT(v.size() * sizeof(TLVertex)), D3DUSAGE_WRITEONLY, kTLFVF, D3DPOOL_MANAGED,
                                     vb.Out(), nullptr),
              D3D_OK);
    void* bytes = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &bytes, 0), D3D_OK);
    std::memcpy(bytes, v.data(), v.size() * sizeof(TLVertex));
    vb->Unlock();
    // Sets every state the comparison depends on before each picture, so both ways of drawing
    // start alike. With depth testing off, later runs cover earlier ones and the order of the runs
    // shows in the result.
    const auto draw = [&](const std::function<void()>& runsOf) {
        gl->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        gl->SetRenderState(D3DRS_ZENABLE, FALSE);
        gl->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
        gl->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        gl->SetFVF(kTLFVF);
        gl->SetStreamSource(0, vb.get(), 0, sizeof(TLVertex));
        runsOf();
        return ReadTarget(gl.get());
    };
    const Picture apart = draw([&] {
        for (const D3DDRAWRUN& r : runs) ASSERT_EQ(gl->DrawPrimitive(r.Type, r.StartVertex, r.PrimitiveCount), D3D_OK);
    });
    const Picture together = draw([&] { ASSERT_EQ(gl->DrawPrimitives(runs.data(), UINT(runs.size())), D3D_OK); });
    // Guards the comparison below, which two empty pictures would pass as well: more than 600 of
    // the 3072 pixels must have a colour.
    EXPECT_LT(apart.Count(0), 64 * 48 - 600) << "most of the picture is drawn";
    EXPECT_EQ(together.pixels, apart.pixels);

    // A run of no known kind ends the call: what comes before it is drawn, nothing after it.
    const D3DDRAWRUN broken[] = {runs[7], {D3DPRIMITIVETYPE(9), 0, 1}, runs[3]};
    // runs[7] is the line across the picture and runs[3] the pair of triangles, with the unknown
    // kind between them. The call reports the error although the line has already been drawn.
    const Picture cut = draw([&] { EXPECT_EQ(gl->DrawPrimitives(broken, 3), D3DERR_INVALIDCALL); });
    // The line goes from x = 0 to 63 and drops just 2 rows, so it lights about one pixel per
    // column, which gives the bounds of 60 and 64.
    const int drawn = 64 * 48 - cut.Count(0);
    EXPECT_GE(drawn, 60) << "the line across";
    EXPECT_LE(drawn, 64);
    // (5, 5) lies inside the first triangle of runs[3] and would have a colour if the call had
    // gone on.
    EXPECT_EQ(cut.At(5, 5), 0xFF000000u) << "no triangle";
}

// A dynamic buffer refilled for every draw, discarded or written on beyond
// what was drawn, as the 3D view's batches do: each draw keeps the vertices
// it was given.
TEST_F(GLDeviceTest, DynamicBuffersKeepWhatEachDrawWasGiven)
{
    ComPtr<IDirect3DVertexBuffer9> vb;
    // Room for eight vertices, two squares of 4 * 20 = 80 bytes each.
    ASSERT_EQ(gl->CreateVertexBuffer(8 * sizeof(TLVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kTLFVF,
                                     D3DPOOL_DEFAULT, vb.Out(), nullptr),
              D3D_OK);
    gl->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    gl->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    gl->SetFVF(kTLFVF);
    gl->SetStreamSource(0, vb.get(), 0, sizeof(TLVertex));
    // Gives 0xFF203040 for k = 0. For k = 7 the product 0x1018200 runs past 24 bits, but the extra
    // bit falls into the alpha, which is already full, so the colour is 0xFF018200 and still
    // differs from the others.
    const auto colour = [](int k) { return 0xFF000000u | uint32_t(0x203040 * (k + 1)); };
    // Eight squares a row of 8 pixels each, two to a discard: the second behind the first.
    for (int k = 0; k < 8; ++k) {
        // Even squares discard the buffer and fill the first half. Odd ones write behind them,
        // from vertex 4 on, with the promise not to touch what was already drawn.
        const UINT first = k % 2 ? 4 : 0;
        void* p = nullptr;
        // A discard hands out memory whose old contents are given up, but draws already made must
        // still show their own vertices. If the device reused the storage too early, earlier
        // squares would appear in later places and colours.
        ASSERT_EQ(
            vb->Lock(first * sizeof(TLVertex), 4 * sizeof(TLVertex), &p, k % 2 ? D3DLOCK_NOOVERWRITE : D3DLOCK_DISCARD),
            D3D_OK);
        const std::vector<TLVertex> quad = Quad(float(8 * k), 0, float(8 * k + 8), 8, 0, colour(k));
        std::memcpy(p, quad.data(), 4 * sizeof(TLVertex));
        ASSERT_EQ(vb->Unlock(), D3D_OK);
        ASSERT_EQ(gl->DrawPrimitive(D3DPT_TRIANGLESTRIP, first, 2), D3D_OK);
    }
    // A plain lock hands out what the last draw read, and may change it for the next.
    void* p = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
    auto* v = static_cast<TLVertex*>(p);
    // Vertex 4 was last written by the square k = 7. A lock without flags has to show that content
    // and not an older or empty copy.
    EXPECT_EQ(v[4].colour, colour(7));
    // Moves the last square from rows 0 to 7 down to rows 20 to 27 and turns it white. The one
    // drawn before stays on the target at its old place.
    for (int i = 4; i < 8; ++i) v[i].y += 20, v[i].colour = 0xFFFFFFFFu;
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    ASSERT_EQ(gl->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2), D3D_OK);
    const Picture picture = ReadTarget(gl.get());
    // Looks at the centre of each square: column 8 * k + 4, row 4.
    for (int k = 0; k < 8; ++k) EXPECT_EQ(picture.At(UINT(8 * k + 4), 4), colour(k)) << "square " << k;
    EXPECT_EQ(picture.At(60, 24), 0xFFFFFFFFu);
    // Exactly one white square of 8 * 8 = 64 pixels: the changed vertices were used for the last
    // draw and for none before it.
    EXPECT_EQ(picture.Count(0xFFFFFF), 64) << "one square moved";
}

TEST_F(GLDeviceTest, AnAdditionalSwapChainPresentsIntoItsOwnWindow)
{
    PictureWindow window;
    d3d::RegisterPresentWindow(&window);
    D3DPRESENT_PARAMETERS pp = Parameters(0, 0);
    // The chain gets no depth buffer of its own, and the test clears colour alone.
    pp.EnableAutoDepthStencil = FALSE;
    pp.hDeviceWindow = d3d::WindowHandleOf(&window);
    ComPtr<IDirect3DSwapChain9> chain;
    ASSERT_EQ(gl->CreateAdditionalSwapChain(&pp, chain.Out()), D3D_OK);
    ComPtr<IDirect3DSurface9> back;
    ASSERT_EQ(chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, back.Out()), D3D_OK);
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 40u);
    EXPECT_EQ(desc.Height, 30u);
    // The chain does not bind its back buffer itself: the device draws into it once it is set as
    // the render target.
    ASSERT_EQ(gl->SetRenderTarget(0, back.get()), D3D_OK);
    // Unbinds the device's own depth buffer, which was made for the 64 x 48 back buffer and not
    // for this 40 x 30 one.
    ASSERT_EQ(gl->SetDepthStencilSurface(nullptr), D3D_OK);
    ASSERT_EQ(gl->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF804020, 1.0f, 0), D3D_OK);
    // Presents through the chain and not through the device, so the picture must go to the chain's
    // window. The pixel checked is in the middle, row 15, column 20.
    ASSERT_EQ(chain->Present(nullptr, nullptr, nullptr, 0), D3D_OK);
    ASSERT_EQ(window.width, 40u);
    EXPECT_EQ(window.pixels[15 * 40 + 20], 0xFF804020u);
    d3d::UnregisterPresentWindow(&window);
}

// Plain 32-bit buffers are read as they are, others through a converting
// copy: each kind shows the same picture twice in a row, opaque unless the
// buffer keeps alpha.
TEST_F(GLDeviceTest, EveryKindOfBackBufferPresentsTheSamePicture)
{
    PictureWindow window;
    d3d::RegisterPresentWindow(&window);
    // A back buffer format, its sample count and the pixel that the window should receive for the
    // clear colour 0x00804020.
    struct Kind {
        D3DFORMAT format;
        D3DMULTISAMPLE_TYPE samples;
        uint32_t expected;
    };
    // In the 5-6-5 case red 0x80 becomes 16 of 31 and widens to 0x84, green 0x40 becomes 16 of 63
    // and widens to 0x41, and blue 0x20 becomes 4 of 31 and widens to 0x21. The second case has
    // four samples per pixel, which must be merged into one before the picture can be shown.
    for (const Kind k : {Kind{D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0xFF804020u},
                         Kind{D3DFMT_A8R8G8B8, D3DMULTISAMPLE_TYPE(4), 0x00804020u},
                         Kind{D3DFMT_R5G6B5, D3DMULTISAMPLE_NONE, 0xFF844121u}}) {
        SCOPED_TRACE(k.format);
        // Filled anew for each kind, because the size has to go in as 0 for the window's size to
        // be used.
        D3DPRESENT_PARAMETERS pp = Parameters(0, 0);
        pp.EnableAutoDepthStencil = FALSE;
        pp.BackBufferFormat = k.format;
        pp.MultiSampleType = k.samples;
        pp.hDeviceWindow = d3d::WindowHandleOf(&window);
        ComPtr<IDirect3DSwapChain9> chain;
        ASSERT_EQ(gl->CreateAdditionalSwapChain(&pp, chain.Out()), D3D_OK);
        ComPtr<IDirect3DSurface9> back;
        ASSERT_EQ(chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, back.Out()), D3D_OK);
        ASSERT_EQ(gl->SetRenderTarget(0, back.get()), D3D_OK);
        ASSERT_EQ(gl->SetDepthStencilSurface(nullptr), D3D_OK);
        // The clear colour has alpha 0, so the top byte tells the kinds apart: formats without
        // alpha must arrive as 0xFF, the one with alpha as 0.
        ASSERT_EQ(gl->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00804020, 1.0f, 0), D3D_OK);
        for (int i = 0; i < 2; ++i) {
            // Emptied before each Present, so the size check proves that this call delivered a
            // picture and that the second round is not reading the first one's pixels.
            window.pixels.clear();
            ASSERT_EQ(chain->Present(nullptr, nullptr, nullptr, 0), D3D_OK);
            ASSERT_EQ(window.pixels.size(), 40u * 30u);
            const uint32_t p = window.pixels[15 * 40 + 20];
            // 5 and 6 bits widen to a neighbour of the colour.
            for (int shift : {0, 8, 16}) EXPECT_NEAR(int(p >> shift & 0xFF), int(k.expected >> shift & 0xFF), 4);
            EXPECT_EQ(p >> 24, k.expected >> 24);
        }
    }
    d3d::UnregisterPresentWindow(&window);
}

} // namespace
