/*
 * Drives a Direct3D 9 implementation that logs its calls, and checks what it records, copies,
 * loses and refuses. The factory tests go through Direct3DCreate9, which depends on a factory
 * installed for the whole process, so the one they replace is put back or a scope object supplies
 * it. The other tests take a new device from the fixture and call it directly. Two helpers move
 * bytes through vertex buffer locks, so that contents can be compared before and after a reset.
 * Creations that later lines rely on use ASSERT, which ends the test before an unusable pointer is
 * touched.
 */
#include "platform/d3d/RecordingDevice.h"

#include "platform/d3d/CreationFailure.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using d3d::ComPtr;
using d3d::RecordingDevice;

// GoogleTest builds a new fixture for each test, so recorded calls, armed failures and resource
// counts do not carry over. The member outlives the locals of the test body, so resources held
// there are let go before the device pointer is.
struct DeviceFixture : ::testing::Test {
    ComPtr<RecordingDevice> device = ComPtr<RecordingDevice>::Adopt(RecordingDevice::Create());
};

// Fills the buffer from offset 0. It returns void because ASSERT needs that, and a failed ASSERT
// leaves this helper only: the calling test goes on.
void Write(IDirect3DVertexBuffer9* vb, const std::vector<uint8_t>& bytes)
{
    void* p = nullptr;
    ASSERT_EQ(vb->Lock(0, UINT(bytes.size()), &p, 0), D3D_OK);
    std::memcpy(p, bytes.data(), bytes.size());
    ASSERT_EQ(vb->Unlock(), D3D_OK);
}

// Returns a copy of the first bytes. A lock size of 0 means the whole buffer in Direct3D 9, so the
// size given here must not exceed the buffer's length. The copy is made before Unlock, as the
// pointer holds only while locked.
std::vector<uint8_t> Read(IDirect3DVertexBuffer9* vb, size_t size)
{
    void* p = nullptr;
    EXPECT_EQ(vb->Lock(0, 0, &p, D3DLOCK_READONLY), D3D_OK);
    std::vector<uint8_t> out(static_cast<uint8_t*>(p), static_cast<uint8_t*>(p) + size);
    vb->Unlock();
    return out;
}

// What could not be made says why, for the message of the program that runs on
// without it; a factory's own reason stands, one that gives none gets ours,
// and a success forgets the reason.
TEST(Direct3DFactory, KeepsTheReasonWhyNothingWasMade)
{
    // Needs a process in which no factory is installed; the fixed text is the answer for that
    // case.
    EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
    EXPECT_EQ(d3d::LastCreationFailure(), "the program has no 3D device");
    {
        // Installing returns the factory that was there before, kept here so that the end of the
        // block can put it back.
        const auto previous = d3d::InstallDirect3DFactory([]() -> IDirect3D9* {
            d3d::SetCreationFailure("no OpenGL 4.5 compatibility context (EGL_BAD_MATCH)");
            return nullptr;
        });
        EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
        EXPECT_EQ(d3d::LastCreationFailure(), "no OpenGL 4.5 compatibility context (EGL_BAD_MATCH)");
        // This factory gives no reason, and the general text must appear. If the reason of the
        // attempt before were not dropped, the EGL message would still stand here.
        d3d::InstallDirect3DFactory([]() -> IDirect3D9* { return nullptr; });
        EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
        EXPECT_EQ(d3d::LastCreationFailure(), "the 3D device could not be made");
        // Without this the null factory would stay installed for later tests, and the next one
        // begins by expecting none.
        d3d::InstallDirect3DFactory(previous);
    }
    d3d::ScopedRecordingDirect3D scope;
    // Direct3D 9 defines D3D_SDK_VERSION as 32, so 31 is refused even with a working factory. Only
    // the presence of a reason is checked, not its wording.
    EXPECT_EQ(Direct3DCreate9(31), nullptr);
    EXPECT_FALSE(d3d::LastCreationFailure().empty());
    // The refusal just above left a reason behind, so the empty string afterwards shows that
    // success clears it.
    auto made = ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
    ASSERT_TRUE(made);
    EXPECT_EQ(d3d::LastCreationFailure(), "");
}

TEST(Direct3DFactory, HandsOutTheInstalledDeviceAndAnswersChecksAsConfigured)
{
    // Also guards the order of tests: it fails if an earlier one left its factory installed.
    EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr) << "no factory installed";
    d3d::ScopedRecordingDirect3D scope;
    // Each pair is a sample type and its number of quality levels. Type 4 therefore reports 3
    // below, while type 2 has no entry and is not available.
    scope.Config().multisampleQualities = {{D3DMULTISAMPLE_NONE, 1}, {4, 3}};
    // Only the format being asked about decides; adapter format, usage and resource type are
    // ignored. R5G6B5 passes below and A8R8G8B8 is refused.
    scope.Config().checkDeviceFormat = [](D3DFORMAT, DWORD, D3DRESOURCETYPE, D3DFORMAT f) {
        return f == D3DFMT_R5G6B5 ? D3D_OK : D3DERR_NOTAVAILABLE;
    };
    EXPECT_EQ(Direct3DCreate9(31), nullptr) << "wrong interface version";
    auto d3d = ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
    ASSERT_TRUE(d3d);
    EXPECT_EQ(d3d->GetAdapterCount(), 1u);
    DWORD quality = 0;
    EXPECT_EQ(
        d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_TYPE(4), &quality),
        D3D_OK);
    EXPECT_EQ(quality, 3u);
    EXPECT_EQ(
        d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_TYPE(2), &quality),
        D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_R5G6B5), D3D_OK);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8),
              D3DERR_NOTAVAILABLE);
    D3DDISPLAYMODE mode{};
    // Two modes mean that the valid indices are 0 and 1, so index 2 is the first one past the end.
    EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8), 2u);
    EXPECT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 1, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 1920u);
    EXPECT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 2, &mode), D3DERR_INVALIDCALL);

    D3DPRESENT_PARAMETERS pp{};
    // The size differs from the 1920-wide mode above, so the back buffer can match it only by
    // following these parameters.
    pp.BackBufferWidth = 320;
    pp.BackBufferHeight = 200;
    pp.Windowed = TRUE;
    ComPtr<IDirect3DDevice9> device;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, device.Out()),
              D3D_OK);
    // The scope gives a test access to the same device object that the code under test received
    // through the plain interface.
    EXPECT_EQ(scope.Last()->LastDevice(), device.get());
    ComPtr<IDirect3DSurface9> back;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.Out()), D3D_OK);
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 320u);
    EXPECT_EQ(desc.Height, 200u);
}

TEST_F(DeviceFixture, RecordsCallsAndSnapshotsEachDrawWithTheDataItRead)
{
    ComPtr<IDirect3DVertexBuffer9> vb;
    // Room for four vertices of 12 bytes, the size of three floats as D3DFVF_XYZ lays them out.
    ASSERT_EQ(device->CreateVertexBuffer(48, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, vb.Out(), nullptr), D3D_OK);
    std::vector<uint8_t> bytes(48);
    // Every byte holds its own offset, so a snapshot taken from the wrong place or with the wrong
    // stride cannot compare equal.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i);
    Write(vb.get(), bytes);
    ComPtr<IDirect3DTexture9> texture;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.Out(), nullptr), D3D_OK);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_POINT;
    light.Range = 7;
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 1, 2, 3);

    // Drops the creation calls made so far, so that index 0 below is SetRenderState and index 4 is
    // SetTexture.
    device->ClearCalls();
    device->SetRenderState(D3DRS_LIGHTING, 1);
    device->SetLight(2, &light);
    device->LightEnable(2, TRUE);
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetTexture(0, texture.get());
    device->SetFVF(D3DFVF_XYZ);
    device->SetStreamSource(0, vb.get(), 0, 12);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_LINELIST, 1, 1), D3D_OK);

    // Seven state calls and the draw. Arguments are kept as doubles: D3DRS_LIGHTING appears as its
    // value 137, and a texture as the id the device gave it rather than as an address.
    ASSERT_EQ(device->Calls().size(), 8u);
    EXPECT_EQ(device->Calls()[0].method, "SetRenderState");
    EXPECT_EQ(device->Calls()[0].args, (std::vector<double>{137, 1}));
    EXPECT_EQ(device->Calls()[4].args, (std::vector<double>{0, double(device->IdOf(texture.get()))}));
    ASSERT_EQ(device->Draws().size(), 1u);
    // Refers into the device's own list, which ClearCalls empties, so it must not be used after
    // the next clear.
    const d3d::DrawSnapshot& draw = device->Draws()[0];
    EXPECT_EQ(draw.renderStates.at(D3DRS_LIGHTING), 1u);
    EXPECT_EQ(draw.lights.at(2).Range, 7.0f);
    EXPECT_EQ(draw.enabledLights, (std::set<DWORD>{2}));
    EXPECT_EQ(draw.transforms.at(D3DTS_WORLD), world);
    EXPECT_EQ(draw.textures.at(0), device->IdOf(texture.get()));
    EXPECT_EQ(draw.fvf, DWORD(D3DFVF_XYZ));
    // Two vertices from the second on: bytes 12 to 35.
    EXPECT_EQ(draw.vertices, std::vector<uint8_t>(bytes.begin() + 12, bytes.begin() + 36));

    // Counting only keeps neither calls nor snapshots, but counts.
    device->ClearCalls();
    device->SetCountOnly(true);
    device->DrawPrimitive(D3DPT_LINELIST, 0, 1);
    EXPECT_TRUE(device->Calls().empty());
    EXPECT_TRUE(device->Draws().empty());
    // The first draw still counts although ClearCalls ran in between: clearing drops calls and
    // snapshots but leaves the counters, giving 1 + 1 = 2.
    EXPECT_EQ(device->CountOf("DrawPrimitive"), 2u);

    // A destroyed texture is unbound.
    device->SetCountOnly(false);
    // Being bound to stage 0 does not keep the texture alive, so letting go of this pointer
    // destroys it. Recording had to be switched on again first, or the next draw would leave no
    // snapshot to look at.
    texture.Reset();
    device->DrawPrimitive(D3DPT_LINELIST, 0, 1);
    EXPECT_TRUE(device->Draws().back().textures.empty());
}

TEST_F(DeviceFixture, ResetLosesDefaultPoolContentAndKeepsManagedContent)
{
    ComPtr<IDirect3DVertexBuffer9> lost, kept, system;
    ASSERT_EQ(device->CreateVertexBuffer(4, 0, 0, D3DPOOL_DEFAULT, lost.Out(), nullptr), D3D_OK);
    ASSERT_EQ(device->CreateVertexBuffer(4, 0, 0, D3DPOOL_MANAGED, kept.Out(), nullptr), D3D_OK);
    ASSERT_EQ(device->CreateVertexBuffer(4, 0, 0, D3DPOOL_SYSTEMMEM, system.Out(), nullptr), D3D_OK);
    const std::vector<uint8_t> bytes{1, 2, 3, 4};
    // All three get the same bytes, so any difference after the reset comes from the pool alone.
    for (auto* vb : {lost.get(), kept.get(), system.get()}) Write(vb, bytes);

    D3DPRESENT_PARAMETERS pp{};
    // Arms a single failure, used up by the next call that reports a lost device. Present, Reset
    // and TestCooperativeLevel each consume one here, which is why it is armed anew before each.
    device->LoseDevice();
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK) << "the hook fires once";
    device->LoseDevice();
    EXPECT_EQ(device->Reset(&pp), D3DERR_DEVICELOST);
    EXPECT_EQ(Read(lost.get(), 4), bytes) << "a failed reset loses nothing";
    device->LoseDevice();
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);

    // TestCooperativeLevel used up the last armed loss, so this reset goes through. Real Direct3D
    // 9 refuses a reset while default-pool resources exist; here the buffer stays valid and reads
    // as zeros.
    ASSERT_EQ(device->Reset(&pp), D3D_OK);
    EXPECT_EQ(Read(lost.get(), 4), std::vector<uint8_t>(4, 0));
    EXPECT_EQ(Read(kept.get(), 4), bytes);
    EXPECT_EQ(Read(system.get(), 4), bytes);
}

TEST_F(DeviceFixture, FaultHooksFailTheChosenCall)
{
    // The number picks which call fails: the first and third CreateIndexBuffer succeed, the second
    // returns the given code.
    device->FailCall("CreateIndexBuffer", 2, E_OUTOFMEMORY);
    ComPtr<IDirect3DIndexBuffer9> first, second, third;
    EXPECT_EQ(device->CreateIndexBuffer(8, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, first.Out(), nullptr), D3D_OK);
    // Taken after the first buffer exists, so the failed creation must add nothing to it. The
    // failed call is still recorded, together with its result.
    const size_t live = device->LiveResources();
    EXPECT_EQ(device->CreateIndexBuffer(8, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, second.Out(), nullptr), E_OUTOFMEMORY);
    EXPECT_FALSE(second);
    EXPECT_EQ(device->LiveResources(), live);
    EXPECT_EQ(device->Calls().back().result, E_OUTOFMEMORY);
    EXPECT_EQ(device->CreateIndexBuffer(8, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, third.Out(), nullptr), D3D_OK);

    ComPtr<IDirect3DSurface9> surface;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, surface.Out(), nullptr),
              D3D_OK);
    D3DLOCKED_RECT locked;
    // Only a lock that refuses to wait sees this; the plain lock succeeds with the flag still on.
    // The refused attempt must not leave the surface locked, or the plain lock would fail too.
    device->SetStillDrawing(true);
    EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_DONOTWAIT), D3DERR_WASSTILLDRAWING);
    ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(surface->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL) << "locked twice";
    surface->UnlockRect();

    ComPtr<IDirect3DSurface9> target;
    ASSERT_EQ(device->CreateRenderTarget(4, 4, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, target.Out(), nullptr),
              D3D_OK);
    // The failure is spent after one call, so the same copy succeeds when repeated.
    device->FailCall("UpdateSurface", 1, D3DERR_INVALIDCALL);
    EXPECT_EQ(device->UpdateSurface(surface.get(), nullptr, target.get(), nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->UpdateSurface(surface.get(), nullptr, target.get(), nullptr), D3D_OK);
}

TEST_F(DeviceFixture, SurfaceCopiesMoveThePixels)
{
    ComPtr<IDirect3DSurface9> system, target, readBack, half;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(2, 2, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, system.Out(), nullptr),
              D3D_OK);
    ASSERT_EQ(device->CreateRenderTarget(2, 2, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, target.Out(), nullptr),
              D3D_OK);
    ASSERT_EQ(device->CreateOffscreenPlainSurface(2, 2, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, readBack.Out(), nullptr),
              D3D_OK);
    // Created as lockable, unlike the first target, because its pixel is read directly further
    // down.
    ASSERT_EQ(device->CreateRenderTarget(1, 1, D3DFMT_R5G6B5, D3DMULTISAMPLE_NONE, 0, TRUE, half.Out(), nullptr),
              D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(system->LockRect(&locked, nullptr, 0), D3D_OK);
    const uint32_t pixels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    // Copies row by row because Pitch may be larger than the 8 bytes that two pixels take. Row 1
    // starts at pixels + 2.
    for (int y = 0; y < 2; ++y) std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, pixels + 2 * y, 8);
    system->UnlockRect();

    ASSERT_EQ(device->UpdateSurface(system.get(), nullptr, target.get(), nullptr), D3D_OK);
    ASSERT_EQ(device->GetRenderTargetData(target.get(), readBack.get()), D3D_OK);
    ASSERT_EQ(readBack->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    uint32_t back[2];
    // Reads the second row, blue and white, which comes out right only if the copies kept the row
    // order and the pitch.
    std::memcpy(back, static_cast<uint8_t*>(locked.pBits) + locked.Pitch, 8);
    readBack->UnlockRect();
    EXPECT_EQ(back[0], 0xFF0000FFu);
    EXPECT_EQ(back[1], 0xFFFFFFFFu);
    EXPECT_EQ(device->GetRenderTargetData(target.get(), half.get()), D3DERR_INVALIDCALL) << "not system memory";

    // A point-sampled shrink into another format takes the top-left pixel: red.
    ASSERT_EQ(device->StretchRect(target.get(), nullptr, half.get(), nullptr, D3DTEXF_POINT), D3D_OK);
    ASSERT_EQ(half->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    uint16_t red;
    std::memcpy(&red, locked.pBits, 2);
    half->UnlockRect();
    // R5G6B5 keeps the top five bits of red: 0xFF >> 3 is 31, and 31 << 11 is 0xF800.
    EXPECT_EQ(red, 0xF800);
}

TEST_F(DeviceFixture, TexturesKeepTheirLevelsAndSurfacesKeepTheirTextureAlive)
{
    ComPtr<IDirect3DTexture9> texture;
    // Zero levels asks for the full chain: 16x4, 8x2, 4x1, 2x1 and 1x1, which makes five, as a
    // side stops shrinking at 1.
    ASSERT_EQ(device->CreateTexture(16, 4, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, texture.Out(), nullptr), D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 5u);
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(4, &desc);
    EXPECT_EQ(desc.Width, 1u);
    EXPECT_EQ(desc.Height, 1u);
    ComPtr<IDirect3DSurface9> level;
    ASSERT_EQ(texture->GetSurfaceLevel(2, level.Out()), D3D_OK);
    // Counted while texture and level are both held. The count falls by one only when both are
    // gone, so a level is not counted apart from its texture.
    const size_t live = device->LiveResources();
    texture.Reset();
    EXPECT_EQ(device->LiveResources(), live) << "the level holds its texture";
    level.Reset();
    EXPECT_EQ(device->LiveResources(), live - 1);

    ComPtr<IDirect3DCubeTexture9> cube;
    ASSERT_EQ(device->CreateCubeTexture(8, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, cube.Out(), nullptr), D3D_OK);
    EXPECT_EQ(cube->GetType(), D3DRTYPE_CUBETEXTURE);
    // Cube faces run from 0 to 5, so 6 is the first invalid one.
    EXPECT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACES(6), 0, level.Out()), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateTexture(0, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, texture.Out(), nullptr),
              D3DERR_INVALIDCALL);
}

} // namespace
