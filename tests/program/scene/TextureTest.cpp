/*
 * Checks how textures are created, loaded, refused and brought back after a device reset, using
 * the device that the fixture supplies. Image files are built as bytes, written to a temporary
 * folder and requested by path, so a test chooses the exact shape or damage it needs. Textures
 * come from the manager or are built directly, and the tests then read sizes, usage, level counts
 * and use counts. Failing loads are held to the same detail: they must throw and leave neither a
 * device object nor an entry in the manager.
 */
#include "platform/d3d/D3D9States.h"
#include "platform/d3d/D3DX9Tex.h"
#include "program/scene/CubeTexture.h"
#include "program/scene/Texture3D.h"
#include "program/scene/DxError.h"
#include "program/scene/PixelBuffer.h"
#include "program/scene/TextureManager.h"
#include "tests/program/scene/DeviceFixture.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/Files.h"
#include "tests/support/ImageBytes.h"
#include "tests/support/TempFolder.h"

namespace {

using util::ref_ptr;

struct Textures : test_scene::DeviceFixture {
    // A file in the test's folder with the bytes given.
    std::wstring File(const std::string& name, const std::string& bytes)
    {
        const auto path = folder.Path() / name;
        test_support::WriteFile(path, bytes);
        return path.wstring();
    }
    // Uses the full path as both name and file name, so two requests for one file ask for the same
    // texture whatever usage they carry.
    dx::TextureRequest Request(const std::wstring& file, DWORD usage = 0)
    {
        dx::TextureRequest r;
        r.m_strName = r.m_strFileName = file;
        r.m_nUsage = usage;
        return r;
    }
    // Ignores both arguments, because these tests look at the shape of an image and not at its
    // contents.
    static uint32_t Solid(uint32_t, uint32_t) { return 0xFF336699; }

    // Declared before the manager, so it is destroyed after it and the files outlast the textures
    // loaded from them.
    test_support::TempFolder folder;
    dx::TextureManager manager;
};

TEST_F(Textures, ManualTexturesFollowWhatTheDeviceCanDo)
{
    // The fields up to luminanceAsAlpha are what is asked for. The rest is what the texture must
    // report once it is created.
    struct Case {
        const char* name;
        UINT width, height;
        DWORD usage;
        D3DFORMAT format;
        bool luminanceAsAlpha;
        UINT createdWidth, createdHeight;
        DWORD keptUsage;
        UINT mipLevels;
        D3DFORMAT createdFormat;
    } cases[] = {
        {"generated mip-maps kept", 256, 256, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, false, 256, 256,
         D3DUSAGE_AUTOGENMIPMAP, 0, D3DFMT_A8R8G8B8},
        {"not a power of two", 300, 200, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, false, 300, 200, 0, 0,
         D3DFMT_A8R8G8B8},
        {"no size", 0, 0, 0, D3DFMT_A8R8G8B8, false, 1, 1, 0, 0, D3DFMT_A8R8G8B8},
        {"luminance as alpha", 4, 4, 0, D3DFMT_L8, true, 4, 4, 0, 0, D3DFMT_A8},
    };
    // A device that generates mip-maps.
    g_pDeviceInfo->m_Caps.Caps2 |= D3DCAPS2_CANAUTOGENMIPMAP;
    // Gives each case a name of its own, so that no case gets back the texture of an earlier one.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The level count of -1 is passed in each case and is expected to read back as 0.
        auto t = manager.CreateManual("manual" + std::to_string(n++), nullptr, c.width, c.height, -1, c.format, c.usage,
                                      D3DPOOL_MANAGED, nullptr);
        // Has to be set before EnsureCreated, which is where the format is settled: with the flag,
        // a request for D3DFMT_L8 ends as D3DFMT_A8.
        t->m_bLuminanceAsAlpha = c.luminanceAsAlpha;
        EXPECT_EQ(t->GetD3DTexture(), nullptr) << "not created before it is asked";
        EXPECT_EQ(t->GetWidth(), c.width) << "the size is known before";
        t->EnsureCreated();
        ASSERT_NE(t->GetD3DTexture(), nullptr);
        EXPECT_EQ(t->GetWidth(), c.createdWidth);
        EXPECT_EQ(t->GetHeight(), c.createdHeight);
        // The device can generate mip-maps in all these cases, so it is the size that decides: 256
        // by 256 keeps the flag and 300 by 200 loses it.
        EXPECT_EQ(t->GetUsage(), c.keptUsage);
        EXPECT_EQ(t->GetMipLevels(), c.mipLevels);
        EXPECT_EQ(t->GetFormat(), c.createdFormat);
        // Follows the created size and not the requested one: the case without a size gives 1/1,
        // not a division by 0.
        EXPECT_FLOAT_EQ(t->GetTexelWidth(), 1.0f / float(c.createdWidth));
        t->ReleaseDeviceObjects();
        EXPECT_EQ(t->GetWidth(), 0u);
        // With the size back at 0 the texel height falls to 1 instead of an infinite value.
        EXPECT_EQ(t->GetTexelHeight(), 1.0f);
        EXPECT_EQ(t->GetLevelCount(), 0u);
    }
}

TEST_F(Textures, FilesLoadWithTheirOwnLevelsAndTheWrongKindLoadsNothing)
{
    // An 8 by 4 image has unequal sides, so a swapped width and height would show.
    const std::wstring bmp = File("a.bmp", test_support::Bmp24(8, 4));
    bool created = false;
    ref_ptr<dx::Texture> t = manager.Load(Request(bmp, D3DUSAGE_AUTOGENMIPMAP), &created);
    EXPECT_TRUE(created);
    EXPECT_EQ(t->GetUseCount(), 1u);
    EXPECT_EQ(static_cast<dx::Texture2D*>(t.get())->GetWidth(), 8u);
    // This request has a different usage, yet the name alone finds the first texture. The flag
    // passed in is overwritten with false and no second use is taken.
    EXPECT_EQ(manager.Load(Request(bmp), &created), t);
    EXPECT_FALSE(created);
    EXPECT_EQ(t->GetUseCount(), 1u) << "an existing texture comes back unchanged";

    // Five levels are the whole chain of a 16 by 16 image: 16, 8, 4, 2, 1.
    test_support::DdsShape five;
    five.width = five.height = 16;
    five.mips = 5;
    ref_ptr<dx::Texture> chain = manager.Load(Request(File("chain.dds", test_support::Dds(five, Solid))));
    EXPECT_EQ(chain->GetLevelCount(), 5u);

    test_support::DdsShape cube, volume;
    cube.faces = 6;
    volume.depth = 4;
    for (const auto& [name, bytes] : {std::pair{"cube.dds", test_support::Dds(cube, Solid)},
                                      std::pair{"volume.dds", test_support::Dds(volume, Solid)}}) {
        SCOPED_TRACE(name);
        // Built without the manager, so that the object is still at hand after the failure and its
        // state can be read.
        ref_ptr<dx::Texture2D> direct = new dx::Texture2D(dx::NameKey(name), nullptr);
        try {
            direct->SetFileName(File(name, bytes));
            // Reached only if the wrong kind of file loads; without it a missing exception would
            // pass unnoticed.
            ADD_FAILURE() << "loaded";
        } catch (const dx::DxError& e) {
            EXPECT_EQ(e.GetErrorCode(), 0x88760818u);
        }
        // SetFileName threw part of the way through, so both the use and the device texture must
        // have been undone.
        EXPECT_EQ(direct->GetUseCount(), 0u);
        EXPECT_EQ(direct->GetD3DTexture(), nullptr);
        EXPECT_THROW(manager.Load(Request(File(name, bytes))), dx::DxError);
        EXPECT_EQ(manager.Find(name), nullptr) << "no texture of the name is left behind";
    }
    EXPECT_THROW(manager.Load(Request((folder.Path() / "missing.bmp").wstring())), dx::DxError);
}

TEST_F(Textures, DamagedFilesLoadNothingOfAnyKind)
{
    // Six faces make this a valid cube file, so LoadCube fails on the cut copy because of the
    // damage and not because of the kind.
    test_support::DdsShape cube;
    cube.faces = 6;
    const std::string bmp = test_support::Bmp24(8, 8), dds = test_support::Dds(cube, Solid);
    // The damage ranges from no bytes at all, through a BMP cut at 20 bytes, which is less than
    // its 54 bytes of headers, to a DDS file that lacks just its last 10 bytes.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty.bmp", ""},
        {"cut.bmp", bmp.substr(0, bmp.size() / 2)},
        {"header.bmp", bmp.substr(0, 20)},
        {"noise.dds", std::string(200, '\x5A')},
        {"cut.dds", dds.substr(0, dds.size() - 10)},
    };
    // Counted before the first case, so an object left behind by a single load shows in the
    // comparison at the end.
    const size_t live = Device()->LiveResources();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring file = File(c.name, c.bytes);
        // The three loaders share one signature, so a pointer to member can run each of them over
        // the same file.
        for (auto load : {&dx::TextureManager::Load, &dx::TextureManager::LoadCube, &dx::TextureManager::LoadVolume})
            EXPECT_THROW((manager.*load)(Request(file), nullptr), dx::DxError);
        EXPECT_EQ(manager.GetCount(), 0u);
    }
    EXPECT_EQ(Device()->LiveResources(), live) << "no device object left behind";
}

// Stands in for a file: a manual texture calls it when its contents are needed. The cast holds
// because it is given to textures only.
struct CountingLoader : dx::ResourceLoader {
    void LoadResource(dx::Resource* r, bool) override
    {
        ++loads;
        static_cast<dx::Texture*>(r)->EnsureCreated();
    }
    int loads = 0;
};

TEST_F(Textures, DefaultPoolTexturesComeBackAfterAReset)
{
    CountingLoader loader;
    auto used = manager.CreateManual("used", nullptr, 4, 4, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_DEFAULT, &loader);
    auto idle = manager.CreateManual("idle", nullptr, 4, 4, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_DEFAULT, &loader);
    auto managed = manager.CreateManual("managed", nullptr, 4, 4, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED, nullptr);
    // Load takes a use and goes through the loader. EnsureCreated on the next texture makes the
    // device object without either, which leaves the loader's count at 1.
    used->Load();
    idle->EnsureCreated();
    managed->EnsureCreated();
    IDirect3DBaseTexture9* kept = managed->GetD3DTexture();
    EXPECT_EQ(loader.loads, 1);

    D3DPRESENT_PARAMETERS pp{};
    Device()->LoseDevice();
    // This first reset drops the default-pool objects without bringing them back; the managed
    // texture keeps the very same pointer. Only the second reset restores the others.
    renderSystem->ResetDevice(pp);
    EXPECT_EQ(used->GetD3DTexture(), nullptr);
    EXPECT_EQ(idle->GetD3DTexture(), nullptr);
    EXPECT_EQ(managed->GetD3DTexture(), kept);

    renderSystem->ResetDevice(pp);
    // One load came from the first Load and one from the reset. The idle texture has the same
    // loader but no use, so it adds nothing.
    EXPECT_EQ(loader.loads, 2) << "the texture in use is loaded again";
    EXPECT_NE(used->GetD3DTexture(), nullptr);
    EXPECT_NE(idle->GetD3DTexture(), nullptr) << "the idle one is only made again";
    EXPECT_EQ(idle->GetUseCount(), 0u);
    EXPECT_EQ(managed->GetD3DTexture(), kept);
}

TEST_F(Textures, VolumeAndCubeFilesKeepTheirLevelsAndRefuseOtherKinds)
{
    test_support::DdsShape cube, volume, flat;
    cube.faces = 6;
    cube.width = cube.height = 8;
    cube.mips = 4;
    volume.width = volume.height = 8;
    volume.depth = 8;
    volume.mips = 4;
    // Asks for generated mip-maps although the file has its own four levels, 8, 4, 2 and 1. The
    // levels of the file win and the flag is dropped.
    auto cubeTexture = manager.LoadCube(Request(File("c.dds", test_support::Dds(cube, Solid)), D3DUSAGE_AUTOGENMIPMAP));
    EXPECT_EQ(cubeTexture->GetLevelCount(), 4u);
    EXPECT_EQ(cubeTexture->GetUsage() & D3DUSAGE_AUTOGENMIPMAP, 0u);
    EXPECT_EQ(cubeTexture->GetD3DTexture()->GetType(), D3DRTYPE_CUBETEXTURE);
    auto volumeTexture = manager.LoadVolume(Request(File("v.dds", test_support::Dds(volume, Solid))));
    EXPECT_EQ(volumeTexture->GetLevelCount(), 4u);
    EXPECT_EQ(static_cast<dx::Texture3D*>(volumeTexture.get())->GetDepth(), 8u);
    const std::wstring flatFile = File("f.dds", test_support::Dds(flat, Solid));
    for (auto load : {&dx::TextureManager::LoadCube, &dx::TextureManager::LoadVolume}) {
        try {
            (manager.*load)(Request(flatFile), nullptr);
            ADD_FAILURE() << "a 2D image was taken";
        } catch (const dx::DxError& e) {
            // The D3DERR code is a signed HRESULT, so it is cast to compare equal with the
            // unsigned error code.
            EXPECT_EQ(e.GetErrorCode(), uint32_t(D3DERR_INVALIDCALL));
        }
    }

    // Created empty: sizes of 0 become 1, an edge of 100 makes no mip-maps itself.
    ref_ptr<dx::Texture3D> empty = new dx::Texture3D(dx::NameKey("empty"), nullptr);
    empty->m_nRequestedFormat = D3DFMT_A8R8G8B8;
    empty->m_nRequestedWidth = 4;
    empty->EnsureCreated();
    EXPECT_EQ(empty->GetHeight(), 1u);
    EXPECT_EQ(empty->GetDepth(), 1u);
    ref_ptr<dx::CubeTexture> odd = new dx::CubeTexture(dx::NameKey("odd"), nullptr);
    odd->m_nRequestedFormat = D3DFMT_A8R8G8B8;
    odd->m_nRequestedEdge = 100;
    odd->m_nUsage = D3DUSAGE_AUTOGENMIPMAP;
    odd->EnsureCreated();
    EXPECT_EQ(odd->GetEdgeLength(), 100u);
    EXPECT_EQ(odd->GetUsage(), 0u);
    // Levels count from 0, so the level count itself is one past the last and gives null.
    EXPECT_EQ(odd->GetBuffer(0, odd->GetLevelCount()), nullptr);
    // Asking twice for the same face and level must give the same buffer, not a new one each time.
    EXPECT_EQ(odd->GetBuffer(2, 0), odd->GetBuffer(2, 0));
}

TEST_F(Textures, FaceImagesFillTheirFacesAndLeaveTheOthersAsCreated)
{
    // Each face has its own colour, so an image that lands on the wrong face is noticed.
    const uint32_t colours[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    auto faceImage = [&](uint32_t colour) {
        ref_ptr<dx::PixelBuffer2D> surface = new dx::PixelBuffer2D(8, 8, D3DFMT_A8R8G8B8, 0, D3DPOOL_SYSTEMMEM);
        auto lock = surface->Lock(0);
        // The pitch is in bytes and the pixels are 4 bytes wide, hence the division: with a pitch
        // of 32, row 1 starts at index 8.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) static_cast<uint32_t*>(lock->GetBits())[y * lock->GetPitch() / 4 + x] = colour;
        return ref_ptr<dx::CubeFaceImage>(new dx::CubeFaceImage(surface->GetSurface(), 8, 8, D3DFMT_A8R8G8B8));
    };
    // Reads pixel (4, 4) of the top level, using the pitch in the same way.
    auto centre = [](dx::CubeTexture& cube, uint32_t face) {
        auto lock = cube.GetBuffer(face, 0)->Lock(D3DLOCK_READONLY);
        return static_cast<const uint32_t*>(lock->GetBits())[4 * lock->GetPitch() / 4 + 4];
    };
    // With 2 images, faces 2 to 5 get none and must read 0, while the edge length still comes out
    // as 8.
    for (int faces : {6, 2}) {
        SCOPED_TRACE(faces);
        ref_ptr<dx::CubeTexture> cube = new dx::CubeTexture(dx::NameKey("faces"), nullptr);
        for (int f = 0; f < faces; ++f) cube->SetFaceImage(uint32_t(f), faceImage(colours[f]).get());
        cube->Load();
        EXPECT_EQ(cube->GetEdgeLength(), 8u);
        for (uint32_t f = 0; f < 6; ++f) EXPECT_EQ(centre(*cube, f), int(f) < faces ? colours[f] : 0u) << "face " << f;
    }
}

} // namespace
