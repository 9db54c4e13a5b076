/*
 * Tests the way from a picture to a texture, in two halves. The first builds packed pictures in
 * memory, turns them into textures on a test device and reads the texels back to check size, row
 * order, fill, alpha and names. The second loads picture files through the render device and
 * checks which reader is used, where a missing file is looked for and which messages appear. The
 * fixtures replace global state, such as device limits, message level and the file dialog, so each
 * test starts from known settings. Picture handles are freed by a small owner type, and a texture
 * only refers to the picture it was made from.
 */
#include "tests/program/scene/DeviceFixture.h"

#include "platform/fw/ProgressService.h"
#include "program/core/FileDialog.h"
#include "program/core/ProgramState.h"
#include "program/scene/PixelBuffer.h"
#include "program/scene/SurfaceLock.h"
#include "program/scene/Texture.h"
#include "program/scene/TextureManager.h"
#include "program/model/render3d/RenderDevice.h"
#include "program/model/render3d/Texture.h"
#include "rastex/Dib.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/ImageBytes.h"
#include "tests/support/SteppingClock.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/TextureEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// A 24-bit picture of the given colour function (0xRRGGBB, y = 0 the top row).
HDIB Picture24(int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& colour)
{
    // Filled as tightly packed R, G, B bytes from the top row down. Row padding and storage order
    // are left to CreateDib24.
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t c = colour(x, y);
            uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
            p[0] = uint8_t(c >> 16), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c);
        }
    return CreateDib24(w, h, rgb.data());
}

// A 32-bit picture in the conversion library's layout: one colour-table entry before the rows.
HDIB Picture32(int32_t w, int32_t h, uint32_t argb)
{
    // The extra 4 bytes are the colour-table entry, so the pixels start at offset 44 and not 40. A
    // 2 x 2 picture takes 40 + 4 + 16 = 60 bytes.
    const size_t bytes = sizeof(BITMAPINFOHEADER) + 4 + size_t(w) * h * 4;
    // GHND gives zeroed memory, so the table entry needs no writing. The caller owns the block
    // that is returned.
    HDIB dib = fw::GlobalAlloc(fw::GHND, bytes);
    fw::GlobalLockScope lock(dib);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = 32;
    std::memcpy(lock.bytes(), &header, sizeof header);
    auto* pixels = reinterpret_cast<uint32_t*>(lock.bytes() + sizeof header + 4);
    // Every pixel has the same value, so the bottom-up order of the rows does not matter here.
    for (int32_t i = 0; i < w * h; ++i) pixels[i] = argb;
    return dib;
}

// Lets a unique_ptr own a picture handle. Each handle may be wrapped once only, or the block would
// be freed twice.
struct DibFree {
    void operator()(fw::GlobalBlock* dib) const { fw::GlobalFree(dib); }
};
using Dib = std::unique_ptr<fw::GlobalBlock, DibFree>;

// Fixture with a device and a texture manager. The constructor resets the limits because
// SetMaximum writes to the global device information, where one test's values would otherwise
// reach the next.
struct PictureTextures : test_scene::DeviceFixture {
    PictureTextures() { SetMaximum(2048, false); }
    // Sets both maximum sides and switches the square-only bit on or off, leaving the other
    // capability bits alone. It has to be called before a texture is made to have an effect on its
    // size.
    static void SetMaximum(DWORD size, bool squareOnly)
    {
        D3DCAPS9& caps = g_pDeviceInfo->m_Caps;
        caps.MaxTextureWidth = caps.MaxTextureHeight = size;
        caps.TextureCaps = squareOnly ? (caps.TextureCaps | D3DPTEXTURECAPS_SQUAREONLY)
                                      : (caps.TextureCaps & ~DWORD(D3DPTEXTURECAPS_SQUAREONLY));
    }
    // Makes a texture and gives it back as the concrete class, whose fields the tests read; null
    // stays null. The caller keeps ownership of the picture and must keep it alive longer than the
    // texture, so the tests declare the Dib first.
    std::unique_ptr<refact::Texture> Make(HDIB dib, bool stretch = false, const float* matrix = nullptr,
                                          int32_t threshold = 0)
    {
        return std::unique_ptr<refact::Texture>(
            static_cast<refact::Texture*>(refact::CreateTextureFromDIB(dib, stretch, matrix, threshold)));
    }
    // The texels, row by row from the top, as 0xAARRGGBB.
    static std::vector<uint32_t> Texels(refact::Texture& texture)
    {
        const int32_t w = texture.m_nTextureWidth, h = texture.m_nTextureHeight;
        // The texture is copied into a system-memory buffer of its own size, with no filter, so
        // that the texels can be locked and come back unchanged.
        util::ref_ptr<dx::PixelBuffer2D> copy = new dx::PixelBuffer2D(w, h, D3DFMT_A8R8G8B8, 0, D3DPOOL_SYSTEMMEM);
        copy->BlitFrom(texture.m_pTexture->GetBuffer(0).get(), D3DTEXF_NONE);
        auto lock = copy->Lock(D3DLOCK_READONLY);
        std::vector<uint32_t> texels(size_t(w) * h);
        // The copy goes row by row because the pitch of a locked surface may be larger than width
        // * 4.
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(&texels[size_t(y) * w], static_cast<const uint8_t*>(lock->GetBits()) + y * lock->GetPitch(),
                        size_t(w) * 4);
        return texels;
    }

    dx::TextureManager manager;
};

TEST_F(PictureTextures, SizesFollowTheDevicesLimits)
{
    // Sides go up to a power of two: 300 x 200 gives 512 x 256, with the picture in the corner and
    // scales of 300/512 and 200/256. Where the size is limited, by the cap of 4096, the device
    // maximum or the square rule, the picture fills the texture instead and both scales are 1. 300
    // x 20 under a maximum of 256 thus becomes 256 x 32 in both directions, although the height
    // alone would have fitted. A single pixel shows that the smallest side is 2.
    struct Case {
        const char* name;
        int32_t width, height;
        DWORD maximum;
        bool squareOnly, stretch;
        int32_t textureWidth, textureHeight, imageWidth, imageHeight;
    } cases[] = {
        {"smaller picture in the first texels", 300, 200, 2048, false, false, 512, 256, 300, 200},
        {"stretched to the texture", 300, 200, 2048, false, true, 512, 256, 512, 256},
        {"wider than the cap of 4096", 5000, 100, 8192, false, false, 4096, 128, 4096, 128},
        {"square-only device", 300, 200, 2048, true, false, 256, 256, 256, 256},
        {"a single pixel", 1, 1, 2048, false, false, 2, 2, 1, 1},
        {"device maximum below the picture", 300, 20, 256, false, false, 256, 32, 256, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetMaximum(c.maximum, c.squareOnly);
        Dib dib(Picture24(c.width, c.height, [](int32_t, int32_t) { return 0x102030u; }));
        auto texture = Make(dib.get(), c.stretch);
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->m_nTextureWidth, c.textureWidth);
        EXPECT_EQ(texture->m_nTextureHeight, c.textureHeight);
        EXPECT_EQ(texture->m_nImageWidth, c.imageWidth);
        EXPECT_EQ(texture->m_nImageHeight, c.imageHeight);
        EXPECT_FLOAT_EQ(texture->m_fScaleU, float(c.imageWidth) / float(c.textureWidth));
        EXPECT_FLOAT_EQ(texture->m_fScaleV, float(c.imageHeight) / float(c.textureHeight));
        ASSERT_NE(texture->GetD3DTexture(), nullptr);
        EXPECT_EQ(texture->m_pTexture->GetWidth(), UINT(c.textureWidth));
        EXPECT_EQ(texture->m_pTexture->GetHeight(), UINT(c.textureHeight));
        // The texture remembers the handle it was given, not a copy of it.
        EXPECT_EQ(texture->m_hSource, dib.get());
    }
}

TEST_F(PictureTextures, RowsLieTopDownWithWhiteBeyondThePicture)
{
    // 3 x 2: top row red, green, blue; bottom row black, grey, white.
    Dib dib(Picture24(3, 2, [](int32_t x, int32_t y) {
        static const uint32_t c[2][3] = {{0xFF0000, 0x00FF00, 0x0000FF}, {0x000000, 0x808080, 0xFFFFFF}};
        return c[y][x];
    }));
    auto texture = Make(dib.get());
    ASSERT_TRUE(texture);
    ASSERT_EQ(texture->m_nTextureWidth, 4);
    ASSERT_EQ(texture->m_nTextureHeight, 2);
    EXPECT_EQ(Texels(*texture), (std::vector<uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, //
                                                       0xFF000000, 0xFF808080, 0xFFFFFFFF, 0xFFFFFFFF}));

    // A 1 x 1 picture gets a 2 x 2 texture, so three of its four texels lie outside the picture.
    Dib one(Picture24(1, 1, [](int32_t, int32_t) { return 0x000000u; }));
    auto single = Make(one.get());
    ASSERT_TRUE(single);
    EXPECT_EQ(Texels(*single), (std::vector<uint32_t>{0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}))
        << "the extra column and row opaque white";
}

TEST_F(PictureTextures, AlphaFromTheThresholdTheColourMatrixAndThePicture)
{
    // With a threshold of 10, a pixel turns transparent when each channel is at least 256 - 10 =
    // 246. 0xFA is 250 and 0xF6 is exactly 246, so the first two qualify; 0xF5 is 245, and that
    // one channel keeps the third opaque. The colour itself stays in the transparent texels.
    Dib dib(Picture24(3, 1, [](int32_t x, int32_t) {
        static const uint32_t c[3] = {0xFAFAFA, 0xF6FAFF, 0xF5FAFF};
        return c[x];
    }));
    auto texture = Make(dib.get(), false, nullptr, 10);
    ASSERT_TRUE(texture);
    const std::vector<uint32_t> texels = Texels(*texture);
    EXPECT_EQ(texels[0], 0x00FAFAFAu);
    EXPECT_EQ(texels[1], 0x00F6FAFFu);
    EXPECT_EQ(texels[2], 0xFFF5FAFFu) << "245 is below 256 - 10";
    EXPECT_EQ(texels[3], 0xFFFFFFFFu) << "the white fill outside the picture keeps its alpha";

    // Row vectors: red' = blue, green' = green / 2, blue' = red + 0.5 (clamped).
    float m[25] = {};
    // Entry row * 5 + column takes the input channel from the row and the output channel from the
    // column, in the order red, green, blue. Row 4 holds the constants that are added.
    m[0 * 5 + 2] = 1.0f;
    m[1 * 5 + 1] = 0.5f;
    m[2 * 5 + 0] = 1.0f;
    m[4 * 5 + 2] = 0.5f;
    Dib coloured(Picture24(2, 1, [](int32_t x, int32_t) { return x == 0 ? 0x336699u : 0x000000u; }));
    auto matrixed = Make(coloured.get(), false, m, 0);
    ASSERT_TRUE(matrixed);
    const std::vector<uint32_t> out = Texels(*matrixed);
    // 0x33 = 51: blue' = 51/255 + 0.5 -> 0.7 -> 179 (0xB3); green' = 102 / 2 = 51 (0x33); red' = 0x99.
    EXPECT_EQ(out[0], 0xFF9933B3u);
    // Black has only the constant left: 0.5 * 255 = 127.5, rounded up to 128 (0x80) in blue.
    EXPECT_EQ(out[1], 0xFF000080u);

    Dib alpha(Picture32(2, 2, 0x80112233));
    auto kept = Make(alpha.get());
    ASSERT_TRUE(kept);
    EXPECT_EQ(Texels(*kept)[0], 0x80112233u) << "a 32-bit picture keeps its alpha";
}

TEST_F(PictureTextures, PalettePicturesAreWidenedFirst)
{
    // 2 x 1 at 8 bits: index 1 then index 0, colour table blue-green-red-0.
    const size_t bytes = sizeof(BITMAPINFOHEADER) + 2 * 4 + 4;
    Dib dib(fw::GlobalAlloc(fw::GHND, bytes));
    {
        // The inner scope ends the lock before the picture is handed to the texture code.
        fw::GlobalLockScope lock(dib.get());
        BITMAPINFOHEADER h{};
        h.biSize = sizeof h;
        h.biWidth = 2;
        h.biHeight = 1;
        h.biPlanes = 1;
        h.biBitCount = 8;
        // States that the table has two entries. Zero would mean the full 256 at this depth, and
        // the pixels would then be looked for far beyond the block.
        h.biClrUsed = 2;
        std::memcpy(lock.bytes(), &h, sizeof h);
        const uint8_t table[8] = {0x00, 0x00, 0xFF, 0, 0x10, 0x20, 0x30, 0};
        std::memcpy(lock.bytes() + sizeof h, table, sizeof table);
        // Only the first index is written; the second is 0 from the zeroed block. Index 1 is the
        // entry 10 20 30 in blue, green, red order, hence 0xFF302010, and index 0 is red.
        lock.bytes()[sizeof h + 8] = 1;
    }
    auto texture = Make(dib.get());
    ASSERT_TRUE(texture);
    // The widened picture is kept in a field of its own, beside the source handle.
    ASSERT_NE(texture->m_hConverted, nullptr);
    EXPECT_EQ(Texels(*texture), (std::vector<uint32_t>{0xFF302010, 0xFFFF0000, 0xFFFFFFFF, 0xFFFFFFFF}));
}

TEST_F(PictureTextures, LiveTexturesNeverShareAName)
{
    Dib dib(Picture24(4, 4, [](int32_t, int32_t) { return 0u; }));
    auto a = Make(dib.get());
    auto b = Make(dib.get());
    ASSERT_TRUE(a && b);
    // $Dib, eight lower-case hexadecimal digits and the size in brackets.
    const std::regex form(R"(\$Dib[0-9a-f]{8}\(4x4\))");
    EXPECT_TRUE(std::regex_match(a->m_pTexture->GetName(), form)) << a->m_pTexture->GetName();
    const std::string nameB = b->m_pTexture->GetName();
    // Both textures are released before two more are made from the same picture. A name built from
    // something that can be used again, such as an address or the number of live textures, could
    // then repeat.
    a.reset();
    b.reset();
    auto c = Make(dib.get());
    auto d = Make(dib.get());
    ASSERT_TRUE(c && d);
    EXPECT_NE(c->m_pTexture->GetName(), d->m_pTexture->GetName());
    EXPECT_NE(c->m_pTexture->GetName(), nameB);
    // Different names alone are not enough: the second request must not be answered with the first
    // one's texture.
    EXPECT_NE(c->m_pTexture.get(), d->m_pTexture.get());
}

TEST_F(PictureTextures, EveryFailureGivesNull)
{
    // Three damaged pictures: a bit depth of 7, which no such picture has; a header that claims
    // 100000 rows over a block holding 64; and a block of 8 bytes, too short for the 40-byte
    // header.
    Dib wrongDepth(Picture24(2, 2, [](int32_t, int32_t) { return 0u; }));
    {
        fw::GlobalLockScope lock(wrongDepth.get());
        reinterpret_cast<BITMAPINFOHEADER*>(lock.bytes())->biBitCount = 7;
    }
    Dib cutShort(Picture24(64, 64, [](int32_t, int32_t) { return 0u; }));
    {
        fw::GlobalLockScope lock(cutShort.get());
        reinterpret_cast<BITMAPINFOHEADER*>(lock.bytes())->biHeight = 100000;
    }
    Dib tiny(fw::GlobalAlloc(fw::GHND, 8));
    EXPECT_EQ(refact::CreateTextureFromDIB(nullptr, false, nullptr, 0), nullptr);
    EXPECT_EQ(refact::CreateTextureFromDIB(wrongDepth.get(), false, nullptr, 0), nullptr);
    EXPECT_EQ(refact::CreateTextureFromDIB(cutShort.get(), false, nullptr, 0), nullptr) << "rows beyond the block";
    EXPECT_EQ(refact::CreateTextureFromDIB(tiny.get(), false, nullptr, 0), nullptr);
    EXPECT_EQ(refact::CreateTextureFromFile(L""), nullptr);
    EXPECT_EQ(refact::CreateTextureFromFile(L"/nonexistent/road.png"), nullptr);
    // These calls report failure by null alone, so telling the user is up to the caller.
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(PictureTextures, AFileBecomesATextureOfItsOwnSize)
{
    test_support::TempFolder folder;
    folder.Write("sign.png", test_support::Png(8, 4, false, [](uint32_t, uint32_t) { return 0xFF00FF00u; }));
    // Held through the public base class, as callers get it; the cast below is only for reading
    // the fields.
    std::unique_ptr<Zeichna::CDXTexture> texture(refact::CreateTextureFromFile(folder.Wide("sign.png")));
    ASSERT_TRUE(texture);
    auto& t = static_cast<refact::Texture&>(*texture);
    // A texture from a file is named after its full path, unlike the numbered names of textures
    // made from a picture in memory.
    EXPECT_EQ(t.m_pTexture->GetName(), "$Tex" + (folder.Path() / "sign.png").string());
    EXPECT_EQ(t.m_nImageWidth, 8);
    EXPECT_EQ(t.m_nTextureWidth, 8);
    EXPECT_EQ(t.m_nImageHeight, 4);
    // 8 x 4 is already a power of two in both directions, so the picture fills the texture.
    EXPECT_EQ(t.m_fScaleU, 1.0f);
    EXPECT_NE(t.GetD3DTexture(), nullptr);
}

// Picture files through the device: readers by extension, the program
// folder, the question and the file dialog.
struct PickedFile : FileDialogService {
    // Stands in for the file dialog. It notes the proposed name before deciding, so a test can see
    // it even when the answer is Cancel. An empty answer means Cancel and leaves the chosen path
    // untouched.
    bool Show(void*, const FileDialogSetup& setup, std::wstring& chosen) override
    {
        asked = setup.fileName;
        if (answer.empty()) return false;
        chosen = answer;
        return true;
    }
    std::wstring asked, answer;
};

// Fixture for reading files, which needs no graphics device. It turns on messages about image
// files and puts its own dialog in place of the real one.
struct PictureFiles : ::testing::Test {
    PictureFiles()
    {
        g_nMessageLevel = refact::kMessageImageFiles;
        SetFileDialogService(&dialog);
    }
    // The dialog is a member, so its registration is taken back before it is destroyed.
    ~PictureFiles() override
    {
        SetFileDialogService(nullptr);
        g_nMessageLevel = savedLevel;
    }
    static int32_t Width(HDIB dib) { return GetDIBWidth(dib); }

    // Member initialisers run before the constructor's body, so this keeps the level from before
    // it was changed.
    int32_t savedLevel = g_nMessageLevel;
    fw::ScopedRecordingMessages messages;
    PickedFile dialog;
    test_support::TempFolder folder, programFolder;
    // The callback is asked for the program folder when it is needed and reads a member declared
    // earlier, which therefore exists for as long as the device.
    refact::RenderDevice device{[this] { return programFolder.Wide(); }};
};

TEST_F(PictureFiles, ReadersFollowTheExtensionInAnyCase)
{
    const auto pixel = [](uint32_t x, uint32_t) { return x ? 0xFFFFFFFFu : 0xFF000000u; };
    folder.Write("a.bmp", test_support::Bmp24(3, 2));
    folder.Write("b.jpeg", test_support::Jpeg(5, 2, pixel));
    folder.Write("c.JPG", test_support::Jpeg(6, 2, pixel));
    folder.Write("d.Png", test_support::Png(7, 2, true, pixel));
    folder.Write("e.tga", test_support::Tga32(4, 2, pixel));
    folder.Write("f", test_support::Bmp24(3, 2));
    // The files e.tga and f hold well-formed pictures, f even the same bytes as a.bmp, yet neither
    // is loaded: the extension decides, not the content.
    struct Case {
        const char* file;
        int32_t width; // 0: no picture
    } cases[] = {{"a.bmp", 3}, {"b.jpeg", 5}, {"c.JPG", 6}, {"d.Png", 7}, {"e.tga", 0}, {"f", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A variable and not a temporary, because LoadPicture can write the path it really read
        // back into it.
        std::wstring path = folder.Wide(c.file);
        Dib dib(device.LoadPicture(path, false));
        EXPECT_EQ(dib != nullptr, c.width != 0);
        if (!dib) continue;
        EXPECT_EQ(Width(dib.get()), c.width);
        // The result has 24 bits for each of the readers, also for the PNG that was written with
        // an alpha channel.
        EXPECT_EQ(GetDIBBitPerPixel(dib.get()), 24u);
    }
    EXPECT_TRUE(messages.service.shown.empty()) << "an extension without a reader is never reported";
}

// The user's Cancel in a long read's progress window is no failure to report.
TEST_F(PictureFiles, ACancelledReadLoadsNothingAndShowsNoMessage)
{
    folder.Write("big.bmp", test_support::Bmp24(512, 2000));
    folder.Write("big.jpg", test_support::Jpeg(64, 2000, [](uint32_t x, uint32_t y) { return 0xFF000000u | (x * y); }));
    folder.Write("big.gif", "GIF89a, not a picture");
    const test_support::ScopedSteppingClock clock;
    fw::ScopedRecordingProgress progress;
    progress.service.cancelAt = 1;
    std::wstring path = folder.Wide("big.bmp");
    EXPECT_EQ(device.LoadPicture(path, false), nullptr);
    path = folder.Wide("big.jpg");
    EXPECT_EQ(device.LoadPicture(path, false), nullptr);
    // One window for each of the two reads shows that they had really started, so the null results
    // come from the cancelling and not from an earlier failure.
    EXPECT_EQ(progress.service.windows.size(), 2u);
    EXPECT_TRUE(messages.service.shown.empty());
    // A damaged file read after it is reported as before.
    path = folder.Wide("big.gif");
    EXPECT_EQ(device.LoadPicture(path, false), nullptr);
    EXPECT_FALSE(messages.service.shown.empty());
}

TEST_F(PictureFiles, TransparentPngPartsLieOnWhite)
{
    const auto pixel = [](uint32_t x, uint32_t) {
        static const uint32_t c[3] = {0x00000000, 0x80FF0000, 0xFF0000FF};
        return c[x];
    };
    folder.Write("sign.png", test_support::Png(3, 1, true, pixel));
    std::wstring path = folder.Wide("sign.png");
    Dib dib(device.LoadPicture(path, false));
    ASSERT_TRUE(dib);
    fw::GlobalLockScope lock(dib.get());
    // A 24-bit picture has no colour table, so the pixels follow the header directly. With a
    // single row its order does not matter, and the 9 bytes compared leave out the padding.
    const uint8_t* bgr = lock.bytes() + sizeof(BITMAPINFOHEADER);
    // Alpha 128 over white: 255 * 128/255 + 255 * 127/255 = 255 for red, 127 for the others.
    EXPECT_EQ(std::vector<uint8_t>(bgr, bgr + 9), (std::vector<uint8_t>{255, 255, 255, 127, 127, 255, 255, 0, 0}));
}

TEST_F(PictureFiles, AMissingFileIsLookedForInTheProgramFolderThenAsked)
{
    programFolder.Write("road.bmp", test_support::Bmp24(6, 1));
    // The folder does not exist, so only the last part of the path, road.bmp, can be found in the
    // program folder.
    std::wstring stored = L"C:\\gone\\road.bmp";
    Dib found(device.LoadPicture(stored, false));
    ASSERT_TRUE(found);
    EXPECT_EQ(stored, programFolder.Wide("road.bmp")) << "the path read replaces the stored one";
    EXPECT_TRUE(messages.service.shown.empty());

    // Not there either: No ends it, Yes opens the dialog, cancelling ends it.
    std::wstring missing = folder.Wide("lost.bmp");
    messages.service.answers = {fw::IDNO};
    EXPECT_EQ(device.LoadPicture(missing, false), nullptr);
    ASSERT_EQ(messages.service.shown.size(), 1u);
    // The question names the place in the program folder, the last one tried, and not the path
    // that was stored.
    EXPECT_NE(messages.service.shown[0].text.find(programFolder.Wide("lost.bmp")), std::wstring::npos);
    EXPECT_EQ(messages.service.shown[0].type, fw::MB_YESNO | fw::MB_ICONQUESTION);
    EXPECT_TRUE(dialog.asked.empty());
    messages.service.answers = {fw::IDYES};
    EXPECT_EQ(device.LoadPicture(missing, false), nullptr);
    // The dialog starts with the same program-folder path. Its answer is empty here, so it acts as
    // cancelled.
    EXPECT_EQ(dialog.asked, programFolder.Wide("lost.bmp"));
    EXPECT_EQ(missing, folder.Wide("lost.bmp")) << "nothing read, path unchanged";

    // Silent, or without the image-file bit: no question and no message.
    messages.service.shown.clear();
    EXPECT_EQ(device.LoadPicture(missing, true), nullptr);
    // Removes the image-file bit, which has the same effect on a missing file as the silent
    // argument.
    g_nMessageLevel = 0;
    EXPECT_EQ(device.LoadPicture(missing, false), nullptr);
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(PictureFiles, ATextureEntryKeepsTheFileTheUserPicked)
{
    folder.Write("other.bmp", test_support::Bmp24(5, 3));
    dialog.answer = folder.Wide("other.bmp");
    messages.service.answers = {fw::IDYES};
    Zeichna::CTextureEntry entry(folder.Wide("missing.bmp"), false);
    // Width 5 belongs to other.bmp, so the picked file was read. The entry's own name has changed
    // with it and no longer refers to the missing one.
    EXPECT_EQ(entry.GetDibWidth(), 5);
    EXPECT_EQ(entry.GetFName(), folder.Wide("other.bmp"));
}

TEST_F(PictureFiles, ADamagedPictureGivesNullAndOneMessage)
{
    // A size no memory holds; the reader's own warning may come before ours.
    std::string bmp = test_support::Bmp24(40, 40);
    // Offset 18 is behind the 14-byte file header and the 4-byte size field, where width and
    // height stand. Both become 0x7FFFFFFF, low byte first. The length is given explicitly so that
    // the string takes exactly these 8 bytes.
    bmp.replace(18, 8, std::string("\xFF\xFF\xFF\x7F\xFF\xFF\xFF\x7F", 8));
    folder.Write("broken.bmp", bmp);
    // Begins like a JPEG file and then breaks off, so the reader accepts the start and fails
    // later. The empty GIF fails at its first byte.
    folder.Write("broken.jpg", "\xFF\xD8\xFF garbage");
    folder.Write("empty.gif", "");
    for (const char* name : {"broken.bmp", "broken.jpg", "empty.gif"}) {
        SCOPED_TRACE(name);
        messages.service.shown.clear();
        std::wstring path = folder.Wide(name);
        Dib dib(device.LoadPicture(path, true));
        EXPECT_EQ(dib, nullptr);
        // Only messages that contain the path are counted, because a reader may add a warning of
        // its own without it.
        const auto naming =
            std::count_if(messages.service.shown.begin(), messages.service.shown.end(),
                          [&](const fw::MessageRecord& m) { return m.text.find(path) != std::wstring::npos; });
        EXPECT_EQ(naming, 1) << "the unreadable file is reported even when silent";
    }
}

TEST_F(PictureFiles, RunLengthPicturesAreExpanded)
{
    // A 4 x 1 8-bit picture as runs: 4 x index 1, end of picture.
    const uint8_t runs[] = {4, 1, 0, 1};
    // biClrUsed stays 0 in the header below, which means 256 entries at 8 bits. The runs therefore
    // start at 40 + 1024 = 1064.
    const size_t bytes = sizeof(BITMAPINFOHEADER) + 256 * 4 + sizeof runs;
    HDIB dib = fw::GlobalAlloc(fw::GHND, bytes);
    {
        fw::GlobalLockScope lock(dib);
        BITMAPINFOHEADER h{};
        h.biSize = sizeof h;
        h.biWidth = 4;
        h.biHeight = 1;
        h.biPlanes = 1;
        h.biBitCount = 8;
        h.biCompression = 1; // BI_RLE8
        h.biSizeImage = sizeof runs;
        std::memcpy(lock.bytes(), &h, sizeof h);
        std::memcpy(lock.bytes() + sizeof h + 256 * 4, runs, sizeof runs);
    }
    // The raw handle is given away and only the returned one is owned from here on, so the
    // function is responsible for the packed picture when it returns a new one.
    Dib expanded(refact::ExpandRLEBitmap(dib));
    ASSERT_TRUE(expanded);
    BITMAPINFOHEADER h{};
    {
        fw::GlobalLockScope lock(expanded.get());
        std::memcpy(&h, lock.bytes(), sizeof h);
    }
    EXPECT_EQ(h.biCompression, 0u);
    EXPECT_EQ(h.biWidth, 4);
    EXPECT_TRUE(messages.service.shown.empty());

    Dib plain(Picture24(2, 2, [](int32_t, int32_t) { return 0u; }));
    // The result is compared but not wrapped in a second Dib, since the same handle would then be
    // freed twice.
    EXPECT_EQ(refact::ExpandRLEBitmap(plain.get()), plain.get()) << "plain rows come back as they are";

    // A colour table longer than the block: the runs cannot be found, and the
    // picture comes back as it was, after the message.
    const uint8_t broken[] = {200, 1, 0, 1};
    HDIB bad = fw::GlobalAlloc(fw::GHND, bytes);
    {
        fw::GlobalLockScope lock(bad);
        BITMAPINFOHEADER h{};
        h.biSize = sizeof h;
        h.biWidth = 4;
        h.biHeight = 1;
        h.biPlanes = 1;
        h.biBitCount = 8;
        h.biCompression = 1;
        // 100000 entries of 4 bytes would put the runs 400000 bytes behind the header, while the
        // whole block has 1068.
        h.biClrUsed = 100000;
        h.biSizeImage = sizeof broken;
        std::memcpy(lock.bytes(), &h, sizeof h);
        std::memcpy(lock.bytes() + sizeof h + 256 * 4, broken, sizeof broken);
    }
    Dib kept(refact::ExpandRLEBitmap(bad));
    // The same handle comes back, so kept is its one owner and a failed expansion loses nothing.
    EXPECT_EQ(kept.get(), bad);
    ASSERT_FALSE(messages.service.shown.empty());
    EXPECT_EQ(messages.service.shown.back().text, L"Error in decompressing of RLE-Bitmap");
}

} // namespace
