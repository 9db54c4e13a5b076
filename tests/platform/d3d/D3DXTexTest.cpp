/*
 * These tests run the texture helper functions against a recording device that needs no graphics
 * hardware and whose created resources can be counted afterwards. Sources are built in memory or
 * written as small image files into a temporary folder, loaded through the helpers, then read back
 * by locking the resulting surface. The expected values are exact pixels, apart from JPEG, where a
 * tolerance applies. Besides good input, damaged files are fed in to check the error code and that
 * the device was not asked to create anything. The fixture supplies the device, the folder and the
 * two surface helpers that most cases share.
 */
#include "platform/d3d/D3DX9Tex.h"
#include "platform/d3d/RecordingDevice.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/Bytes.h"
#include "tests/support/ImageBytes.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

using d3d::ComPtr;
using d3d::RecordingDevice;
using test_support::Le16;
using test_support::Le32;

// gtest builds a new fixture object for every TEST_F, so resource counts, changed caps and written
// files do not carry over from one test to the next.
struct D3DXFixture : ::testing::Test {
    ComPtr<RecordingDevice> device = ComPtr<RecordingDevice>::Adopt(RecordingDevice::Create());
    test_support::TempFolder folder;

    // Uses EXPECT and not ASSERT because gtest's fatal assertions return without a value and so do
    // not compile in a function that returns one. System memory lets the tests lock the surface
    // directly.
    ComPtr<IDirect3DSurface9> Surface(UINT w, UINT h, D3DFORMAT f)
    {
        ComPtr<IDirect3DSurface9> s;
        EXPECT_EQ(device->CreateOffscreenPlainSurface(w, h, f, D3DPOOL_SYSTEMMEM, s.Out(), nullptr), D3D_OK);
        return s;
    }
    // Returns the pixels tightly packed, row after row from the top, so pixel (x, y) is at y *
    // Width + x. The surface must have a format of 4 bytes per pixel, since the copy takes Width *
    // 4 bytes of each row.
    std::vector<uint32_t> Pixels32(IDirect3DSurface9* s)
    {
        D3DSURFACE_DESC desc;
        s->GetDesc(&desc);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(s->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        std::vector<uint32_t> out(desc.Width * desc.Height);
        // Rows are copied one at a time because Pitch is the distance between rows in bytes and
        // may be larger than Width * 4.
        for (UINT y = 0; y < desc.Height; ++y)
            std::memcpy(out.data() + y * desc.Width, static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch,
                        desc.Width * 4);
        s->UnlockRect();
        return out;
    }
};

TEST(D3DXDeclarator, BuildsTheElementsOfAVertexFormat)
{
    // The array has room for the largest declaration a vertex format can give, including the
    // closing element checked below.
    D3DVERTEXELEMENT9 e[MAX_FVF_DECL_SIZE];
    // Offsets are running sums of the element sizes: position 12 bytes, normal 12, colour 4, so
    // the elements start at 0, 12, 24 and 28.
    ASSERT_EQ(D3DXDeclaratorFromFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1, e), D3D_OK);
    const struct {
        WORD offset;
        BYTE type, usage;
    } expected[] = {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION},
                    {12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL},
                    {24, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR},
                    {28, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(e[i].Stream, 0);
        EXPECT_EQ(e[i].Offset, expected[i].offset);
        EXPECT_EQ(e[i].Type, expected[i].type);
        EXPECT_EQ(e[i].Usage, expected[i].usage);
    }
    // The element after the last real one is the end marker, with stream 0xFF. Code that walks a
    // declaration stops there.
    EXPECT_EQ(e[4].Stream, 0xFF);
    EXPECT_EQ(e[4].Type, D3DDECLTYPE_UNUSED);

    // Blend weights with the last one as indices, and a three-component second texture set.
    ASSERT_EQ(D3DXDeclaratorFromFVF(D3DFVF_XYZB3 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE3(1), e),
              D3D_OK);
    // Of the three blend values the last holds indices, which leaves two float weights. Position
    // takes bytes 0 to 11, the weights 12 to 19, the indices 20 to 23, the first texture set (two
    // floats) 24 to 31, so the second set starts at 32.
    EXPECT_EQ(e[1].Type, D3DDECLTYPE_FLOAT2);
    EXPECT_EQ(e[1].Usage, D3DDECLUSAGE_BLENDWEIGHT);
    EXPECT_EQ(e[2].Type, D3DDECLTYPE_UBYTE4);
    EXPECT_EQ(e[2].Offset, 20);
    EXPECT_EQ(e[4].Type, D3DDECLTYPE_FLOAT3);
    EXPECT_EQ(e[4].UsageIndex, 1);
    EXPECT_EQ(e[4].Offset, 32);

    // The lowest bit belongs to no vertex format flag, so it must be refused and not ignored.
    EXPECT_EQ(D3DXDeclaratorFromFVF(D3DFVF_XYZ | 0x1, e), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXDeclaratorFromFVF(D3DFVF_XYZ | 0x900, e), D3DERR_INVALIDCALL) << "nine texture sets";
}

TEST_F(D3DXFixture, ConvertsPixelsBetweenFormats)
{
    // Worked example: 0xFFFF8040 to 5-6-5 gives red 31, green 128 * 63 / 255 = 32 and blue 64 * 31
    // / 255 = 8, packed as 0xFC08. Going up, a 4-bit value repeats its digit, so 8 becomes 0x88.
    // One-bit alpha switches between 0x7F (0) and 0x80 (1), and sources without alpha come out
    // opaque.
    const struct {
        D3DFORMAT from;
        uint32_t source;
        D3DFORMAT to;
        uint32_t expected;
    } cases[] = {
        {D3DFMT_A8R8G8B8, 0xFFFF8040, D3DFMT_R5G6B5, 0xFC08},
        {D3DFMT_A4R4G4B4, 0xF84C, D3DFMT_A8R8G8B8, 0xFF8844CC},
        {D3DFMT_L8, 0x80, D3DFMT_X8R8G8B8, 0xFF808080},
        {D3DFMT_A8R8G8B8, 0x80FF0000, D3DFMT_A1R5G5B5, 0xFC00},
        {D3DFMT_A8R8G8B8, 0x7FFF0000, D3DFMT_A1R5G5B5, 0x7C00},
        {D3DFMT_A8R8G8B8, 0xFFFFFFFF, D3DFMT_A2R10G10B10, 0xFFFFFFFF},
        {D3DFMT_X1R5G5B5, 0x7FFF, D3DFMT_A8R8G8B8, 0xFFFFFFFF},
        {D3DFMT_A8R8G8B8, 0x40FFFFFF, D3DFMT_A8, 0x40},
        {D3DFMT_R8G8B8, 0x123456, D3DFMT_X8R8G8B8, 0xFF123456},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        auto dest = Surface(1, 1, c.to);
        const RECT r{0, 0, 1, 1};
        // The source is the low bytes of a 32-bit integer, which holds one pixel of any of these
        // formats on a little-endian machine. The pitch of 4 hardly matters with a single row.
        ASSERT_EQ(D3DXLoadSurfaceFromMemory(dest.get(), nullptr, nullptr, &c.source, c.from, 4, nullptr, &r,
                                            D3DX_FILTER_NONE, 0),
                  D3D_OK);
        D3DLOCKED_RECT locked;
        dest->LockRect(&locked, nullptr, 0);
        // Starts at zero because the copy below fills just 1, 2 or 4 bytes, and the comparison
        // looks at the full 32 bits.
        uint32_t value = 0;
        std::memcpy(&value, locked.pBits,
                    c.to == D3DFMT_A8R8G8B8 || c.to == D3DFMT_X8R8G8B8 || c.to == D3DFMT_A2R10G10B10 ? 4
                    : c.to == D3DFMT_A8                                                              ? 1
                                                                                                     : 2);
        dest->UnlockRect();
        EXPECT_EQ(value, c.expected);
    }
}

TEST_F(D3DXFixture, BoxFilterHalvesBySurfaceAverages)
{
    // Two black pixels above two of 0x10: the average is (0 + 0 + 16 + 16) / 4 = 8 in each colour
    // channel, while alpha stays 0xFF.
    const uint32_t two[4] = {0xFF000000, 0xFF000000, 0xFF101010, 0xFF101010};
    auto one = Surface(1, 1, D3DFMT_A8R8G8B8);
    const RECT r2{0, 0, 2, 2};
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(one.get(), nullptr, nullptr, two, D3DFMT_A8R8G8B8, 8, nullptr, &r2,
                                        D3DX_FILTER_BOX, 0),
              D3D_OK);
    EXPECT_EQ(Pixels32(one.get())[0], 0xFF080808u);

    // A white dot at (2, 1) on black: only the top-right quarter gets lighter.
    uint32_t four[16];
    std::fill(std::begin(four), std::end(four), 0xFF000000u);
    // Index is y * width + x, so this is row 1, column 2. It falls in the block of columns 2 to 3
    // and rows 0 to 1, whose average is 255 / 4 = 63.75, rounded to 0x40.
    four[1 * 4 + 2] = 0xFFFFFFFF;
    auto small = Surface(2, 2, D3DFMT_A8R8G8B8);
    auto source = Surface(4, 4, D3DFMT_A8R8G8B8);
    const RECT r4{0, 0, 4, 4};
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(source.get(), nullptr, nullptr, four, D3DFMT_A8R8G8B8, 16, nullptr, &r4,
                                        D3DX_FILTER_NONE, 0),
              D3D_OK);
    ASSERT_EQ(
        D3DXLoadSurfaceFromSurface(small.get(), nullptr, nullptr, source.get(), nullptr, nullptr, D3DX_FILTER_BOX, 0),
        D3D_OK);
    EXPECT_EQ(Pixels32(small.get()), (std::vector<uint32_t>{0xFF000000, 0xFF404040, 0xFF000000, 0xFF000000}));

    // The general path (through another format) agrees on the halving.
    auto small565 = Surface(2, 2, D3DFMT_R5G6B5);
    ASSERT_EQ(D3DXLoadSurfaceFromSurface(small565.get(), nullptr, nullptr, source.get(), nullptr, nullptr,
                                         D3DX_FILTER_BOX, 0),
              D3D_OK);
    D3DLOCKED_RECT locked;
    small565->LockRect(&locked, nullptr, 0);
    // The first row of the 2 x 2 result is two 16-bit pixels, 4 bytes. The second is the lightened
    // one: 0x40 becomes 8 of 31 in red and blue and 16 of 63 in green.
    uint16_t first[2];
    std::memcpy(first, locked.pBits, 4);
    small565->UnlockRect();
    EXPECT_EQ(first[0], 0);
    EXPECT_EQ(first[1], (8u << 11) | (16u << 5) | 8u);
}

TEST_F(D3DXFixture, ReadsImageInformationAndTexturesFromFiles)
{
    // Width and height differ, so a reader that swapped the two would be noticed.
    folder.Write("three.bmp", test_support::Bmp24(3, 2));
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXGetImageInfoFromFileW(folder.Wide("three.bmp").c_str(), &info), D3D_OK);
    EXPECT_EQ(info.Width, 3u);
    EXPECT_EQ(info.Height, 2u);
    EXPECT_EQ(info.ResourceType, D3DRTYPE_TEXTURE);
    EXPECT_EQ(info.MipLevels, 1u);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_BMP);

    test_support::DdsShape cube;
    cube.faces = 6;
    folder.Write("cube.dds", test_support::Dds(cube, [](uint32_t, uint32_t) { return 0xFF00FF00u; }));
    ASSERT_EQ(D3DXGetImageInfoFromFileW(folder.Wide("cube.dds").c_str(), &info), D3D_OK);
    EXPECT_EQ(info.ResourceType, D3DRTYPE_CUBETEXTURE);

    test_support::DdsShape chain;
    // 16 x 16 has a full chain of five levels: 16, 8, 4, 2 and 1.
    chain.width = chain.height = 16;
    chain.mips = 5;
    folder.Write("chain.dds", test_support::Dds(chain, [](uint32_t x, uint32_t) { return 0xFF000000u | x; }));
    ASSERT_EQ(D3DXGetImageInfoFromFileW(folder.Wide("chain.dds").c_str(), &info), D3D_OK);
    EXPECT_EQ(info.MipLevels, 5u);
    ComPtr<IDirect3DTexture9> texture;
    ASSERT_EQ(D3DXCreateTextureFromFileExW(device.get(), folder.Wide("chain.dds").c_str(), 0, 0, 0, 0, D3DFMT_UNKNOWN,
                                           D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                           texture.Out()),
              D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 5u);
    // Each level carries the file's own pixels: x in blue.
    ComPtr<IDirect3DSurface9> level;
    // Level 3 is 2 x 2. Its blue values are the x of that level, 0 and 1. Had the levels been
    // filtered down from the top one, they would be averages of larger x values instead.
    texture->GetSurfaceLevel(3, level.Out());
    EXPECT_EQ(Pixels32(level.get()), (std::vector<uint32_t>{0xFF000000, 0xFF000001, 0xFF000000, 0xFF000001}));

    ComPtr<IDirect3DCubeTexture9> cubeTexture;
    ASSERT_EQ(D3DXCreateCubeTextureFromFileExW(device.get(), folder.Wide("cube.dds").c_str(), 0, 0, 0, D3DFMT_UNKNOWN,
                                               D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                               cubeTexture.Out()),
              D3D_OK);
    // The faces are 4 x 4, so a full chain is 4, 2, 1. Asking for 0 levels means the full chain,
    // even though the file stores one.
    EXPECT_EQ(cubeTexture->GetLevelCount(), 3u) << "the chain made below the file's one level";

    test_support::DdsShape volume;
    volume.depth = 2;
    folder.Write("volume.dds", test_support::Dds(volume, [](uint32_t, uint32_t) { return 0xFF123456u; }));
    ComPtr<IDirect3DVolumeTexture9> volumeTexture;
    // The image information is filled by the same call that creates the texture, so the two checks
    // below read what the loader itself saw.
    ASSERT_EQ(D3DXCreateVolumeTextureFromFileExW(device.get(), folder.Wide("volume.dds").c_str(), 0, 0, 0, 1, 0,
                                                 D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info,
                                                 nullptr, volumeTexture.Out()),
              D3D_OK);
    EXPECT_EQ(info.ResourceType, D3DRTYPE_VOLUMETEXTURE);
    EXPECT_EQ(info.Depth, 2u);
}

TEST_F(D3DXFixture, DecodesEachImageKind)
{
    // Red grows with x and green with y, in steps of 40, and blue is constant. Flipped rows,
    // swapped axes or swapped channels therefore change some pixel.
    const auto pixel = [](uint32_t x, uint32_t y) { return 0xFF000000u | (x * 40) << 16 | (y * 40) << 8 | 0x20; };
    struct Case {
        const char* name;
        std::string bytes;
        // Largest difference accepted per 8-bit channel: 0 for the lossless kinds, 32 for JPEG,
        // which does not keep exact values.
        uint32_t tolerance;
    };
    const Case cases[] = {
        {"a.bmp", test_support::Bmp24(4, 4, [&](int32_t x, int32_t y) { return pixel(x, y) & 0xFFFFFF; }), 0},
        {"a.png", test_support::Png(4, 4, true, pixel), 0},
        {"b.png", test_support::Png(4, 4, false, pixel), 0},
        {"a.tga", test_support::Tga32(4, 4, pixel), 0},
        {"a.jpg", test_support::Jpeg(4, 4, pixel, 100), 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write(c.name, c.bytes);
        ComPtr<IDirect3DTexture9> texture;
        // The NONPOW2 sizes and the absent filter keep the image at its own 4 x 4 size, so the
        // decoded pixels arrive without resampling.
        ASSERT_EQ(D3DXCreateTextureFromFileExW(device.get(), folder.Wide(c.name).c_str(), D3DX_DEFAULT_NONPOW2,
                                               D3DX_DEFAULT_NONPOW2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                               D3DX_FILTER_NONE, D3DX_DEFAULT, 0, nullptr, nullptr, texture.Out()),
                  D3D_OK);
        ComPtr<IDirect3DSurface9> level;
        texture->GetSurfaceLevel(0, level.Out());
        const std::vector<uint32_t> got = Pixels32(level.get());
        for (uint32_t i = 0; i < 16; ++i) {
            const uint32_t want = pixel(i % 4, i / 4);
            // Channels are compared separately, alpha included, because a tolerance on the packed
            // 32-bit value would mix them. The signed conversion lets the difference go below zero
            // before abs.
            for (int shift = 0; shift < 32; shift += 8) {
                const int a = int((got[i] >> shift) & 0xFF), b = int((want >> shift) & 0xFF);
                EXPECT_LE(uint32_t(std::abs(a - b)), c.tolerance) << "pixel " << i << " channel " << shift;
            }
        }
    }
}

TEST_F(D3DXFixture, RefusesDamagedFilesWithoutMakingATexture)
{
    const auto grey = [](uint32_t, uint32_t) { return 0xFF808080u; };
    const std::string bmp = test_support::Bmp24(4, 4);
    // Overwrites bytes in place and keeps the length, so just the named header field changes. The
    // string is taken by value, which leaves the good file intact for the next case.
    auto withBytes = [](std::string s, size_t at, const std::string& b) { return s.replace(at, b.size(), b); };
    // A header of 54 bytes promising 60000 * 60000 * 3 = 10.8 billion bytes of pixels. That
    // product does not fit in 32 bits, so a size check done in 32-bit arithmetic would compare a
    // wrapped number.
    std::string huge = "BM" + Le32(100) + Le32(0) + Le32(54) + Le32(40) + Le32(60000) + Le32(60000) + Le16(1) +
                       Le16(24) + Le32(0) + Le32(0) + Le32(0) + Le32(0) + Le32(0) + Le32(0);
    huge.resize(100, '\0');
    // The irregular pattern keeps the compressed data long, so cutting the file in half removes
    // image data and not just a trailer.
    const std::string png =
        test_support::Png(32, 32, true, [](uint32_t x, uint32_t y) { return x * 7919u ^ y * 104729u; });
    const std::string jpeg = test_support::Jpeg(32, 32, [](uint32_t x, uint32_t y) { return x * 7919u ^ y * 104729u; });
    std::string tga = test_support::Tga32(2, 2, grey);
    // The colour map would need 200 * 3 = 600 bytes, while the file carries little more than its
    // header and 2 x 2 pixels of 4 bytes.
    tga[1] = 1; // colour mapped...
    tga[2] = 1;
    tga = withBytes(tga, 5, Le16(200)); // ...with 200 entries of 24 bits, past the end
    tga[7] = 24;
    tga[16] = 8;
    test_support::DdsShape chain;
    chain.width = chain.height = 16;
    chain.mips = 5;
    std::string dds = test_support::Dds(chain, grey);
    // The last 8 bytes hold the 1 x 1 level and one pixel of the 2 x 2 level, so the header and
    // the larger levels are still complete.
    dds.resize(dds.size() - 8);
    test_support::DdsShape fiveFaces;
    fiveFaces.faces = 6;
    // Five face bits are set while the data holds six faces, so the refusal has to come from the
    // header and not from missing bytes.
    fiveFaces.faceBits = 0x7C00;
    test_support::DdsShape lyingMips;
    lyingMips.mips = 5; // a 4 x 4 image has three levels at most

    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"bmp 60000 x 60000 in 100 bytes", huge},
        {"bmp data offset past its end", withBytes(bmp, 10, Le32(5000))},
        {"bmp width 0", withBytes(bmp, 18, Le32(0))},
        {"bmp height 0", withBytes(bmp, 22, Le32(0))},
        {"bmp 0 bits per pixel", withBytes(bmp, 28, Le16(0))},
        {"png cut in half", png.substr(0, png.size() / 2)},
        {"jpeg cut in half", jpeg.substr(0, jpeg.size() / 2)},
        {"tga colour map past the file", tga},
        {"dds mips need more than the file", dds},
        {"dds cube without six faces", test_support::Dds(fiveFaces, grey)},
        {"dds more mips than the size has", test_support::Dds(lyingMips, grey)},
        {"empty file", ""},
        {"unknown kind", std::string(64, 'x')},
    };
    // Taken before the first damaged file and compared after the last one, so a texture created
    // and then released again would still be counted.
    const uint64_t created = device->CreatedResources();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        folder.Write("damaged.img", c.bytes);
        D3DXIMAGE_INFO info{};
        ComPtr<IDirect3DTexture9> texture;
        const HRESULT hr =
            D3DXCreateTextureFromFileExW(device.get(), folder.Wide("damaged.img").c_str(), 0, 0, 0, 0, D3DFMT_UNKNOWN,
                                         D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr, texture.Out());
        // Every kind of damage gives the same code, which callers can tell apart from the
        // file-not-found result checked further down.
        EXPECT_EQ(hr, D3DXERR_INVALIDDATA);
        EXPECT_FALSE(texture);
        // Read without a texture too: the header alone must be refused where it lies.
        d3d::ComPtr<IDirect3DCubeTexture9> cube;
        // Any failure will do here, because most of these files would not be cube maps even if
        // they were whole.
        EXPECT_TRUE(FAILED(D3DXCreateCubeTextureFromFileExW(device.get(), folder.Wide("damaged.img").c_str(), 0, 0, 0,
                                                            D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                                            0, nullptr, nullptr, cube.Out())));
    }
    // A directory exists under the asked name but has no bytes to read, so it counts as bad data.
    // A name that does not exist at all gives the file-not-found code.
    std::filesystem::create_directory(folder / "x.bmp");
    ComPtr<IDirect3DTexture9> texture;
    EXPECT_EQ(D3DXCreateTextureFromFileExW(device.get(), folder.Wide("x.bmp").c_str(), 0, 0, 0, 0, D3DFMT_UNKNOWN,
                                           D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                           texture.Out()),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(D3DXCreateTextureFromFileExW(device.get(), folder.Wide("missing.bmp").c_str(), 0, 0, 0, 0, D3DFMT_UNKNOWN,
                                           D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                           texture.Out()),
              HRESULT_FILE_NOT_FOUND);
    EXPECT_EQ(device->CreatedResources(), created) << "the device saw no creation";
    EXPECT_EQ(device->CountOf("CreateTexture"), 0u);
}

TEST_F(D3DXFixture, TextureRequirementsFollowTheDevice)
{
    // The caps are changed before the call because the answer depends on them: 100 rounds up to
    // 128 and is then limited to 64, and 3 rounds up to 4. Zero levels asks for the full chain of
    // the larger side: 64, 32, 16, 8, 4, 2, 1, which is seven.
    device->Config().caps.TextureCaps |= D3DPTEXTURECAPS_POW2;
    device->Config().caps.MaxTextureWidth = 64;
    UINT w = 100, h = 3, levels = 0;
    D3DFORMAT f = D3DFMT_A8R8G8B8;
    ASSERT_EQ(D3DXCheckTextureRequirements(device.get(), &w, &h, &levels, 0, &f, D3DPOOL_MANAGED), D3D_OK);
    EXPECT_EQ(w, 64u);
    EXPECT_EQ(h, 4u);
    EXPECT_EQ(levels, 7u);
}

} // namespace
