/*
 * Checks how picture entries load, scale, convert and share their data, and how a manager lists
 * them. A fake device supplies blank pictures by path and records the calls it gets, so the tests
 * can tell a cached result from a new request. An entry asks for its picture on first use, and
 * from it come the size, a device bitmap limited in pixels, and a texture that depends on a colour
 * matrix and a threshold. The last test leaves the entries aside and takes a PNG file through the
 * picture block to a bitmap.
 */
#include "zeichna/document/TextureEntry.h"

#include "platform/gdi/RasterDevice.h"
#include "zeichna/document/DXRenderDevice.h"
#include "zeichna/document/DXTexture.h"
#include "zeichna/document/PictureDib.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

using namespace Zeichna;

namespace {

// Remembers how it was asked for.
class TestTexture : public CDXTexture {
public:
    IDirect3DBaseTexture9* GetD3DTexture() override { return nullptr; }
    bool fromFile = false;
    bool texture = false;
    bool hadMatrix = false;
    int32_t threshold = 0;
};

// A monochrome packed bitmap: header, two colours, rows of zero bits.
HDIB MonoDib(int32_t w, int32_t h)
{
    // Rows are padded to whole 32-bit words: 40 pixels take (40 + 31) / 32 = 2 words, 8 bytes.
    const size_t stride = ((static_cast<size_t>(w) + 31) / 32) * 4;
    // GHND clears the block, so the pixel bits are zero and pick the first colour, black.
    HDIB dib = fw::GlobalAlloc(fw::GHND, 40 + 8 + stride * h);
    fw::GlobalLockScope lock(dib);
    BITMAPINFOHEADER header{40, w, h, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(lock.bytes(), &header, 40);
    const RGBQUAD colors[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    std::memcpy(lock.bytes() + 40, colors, 8);
    return dib;
}

// Stands in for the program's 3D device.
class FakeDevice : public CDXRenderDevice {
public:
    HDIB LoadPicture(std::wstring& path, bool silent) override
    {
        // Counted before the lookup, so failed requests show up in the count as well.
        ++loads;
        lastSilent = silent;
        const auto it = sizes.find(path);
        if (it == sizes.end()) return nullptr;
        return MonoDib(it->second.first, it->second.second);
    }
    CDXTexture* CreateTextureFromDIB(HDIB dib, bool texture, const gdi::ColorMatrix* matrix, int32_t threshold) override
    {
        if (!dib) return nullptr;
        // The device owns the texture and hands out a raw pointer. That stays valid when the
        // vector grows, since moving a unique_ptr does not move what it points to.
        auto& t = textures.emplace_back(std::make_unique<TestTexture>());
        t->texture = texture;
        t->hadMatrix = matrix != nullptr;
        t->threshold = threshold;
        return t.get();
    }
    // Pictures only: no model is ever asked for.
    CDXMesh* CreateMesh(const std::wstring&, const std::wstring&) override { return nullptr; }
    void ReleaseMesh(CDXMesh*) override {}
    CDXTexture* CreateTextureFromFile(const std::wstring&) override
    {
        auto& t = textures.emplace_back(std::make_unique<TestTexture>());
        t->fromFile = true;
        return t.get();
    }
    // Counts without deleting, so a released texture's address is not used again and comparing
    // addresses tells old from new.
    void ReleaseTexture(CDXTexture*) override { ++releases; }

    std::map<std::wstring, std::pair<int32_t, int32_t>> sizes;
    std::vector<std::unique_ptr<TestTexture>> textures;
    int loads = 0;
    int releases = 0;
    // Starts true, so a false seen later must have come from a call.
    bool lastSilent = true;
};

gdi::ColorMatrix Greyed()
{
    gdi::ColorMatrix m = gdi::ColorMatrix::Identity();
    m.m[0][0] = 0.5f;
    return m;
}

} // namespace

TEST(TextureManager, AddBitmapFindsPathsExactly)
{
    CTextureManager manager;
    EXPECT_EQ(manager.AddBitmap(L"", true), -1);
    EXPECT_EQ(manager.AddBitmap(L"road.png", true), 0);
    EXPECT_EQ(manager.AddBitmap(L"grass.jpg", false), 1);
    // A known path gives its existing index even with another flag; case counts, so ROAD.png
    // becomes a third entry.
    EXPECT_EQ(manager.AddBitmap(L"road.png", false), 0);
    EXPECT_EQ(manager.AddBitmap(L"ROAD.png", true), 2);
    EXPECT_EQ(manager.GetNrOfTextures(), 3u);
    EXPECT_EQ(manager.GetTextureEntry(3), nullptr);
    EXPECT_EQ(manager.GetTextureEntry(1)->GetFName(), L"grass.jpg");

    // Users hold the entries; the last reference gone, an entry leaves the
    // list and the last entry takes its place.
    std::vector<util::ref_ptr<CTextureEntry>> users;
    for (uint64_t i = 0; i < 3; ++i) users.emplace_back(manager.GetTextureEntry(i));
    // Entry 0 goes and ROAD.png moves there from index 2, so an index is not a lasting handle on
    // an entry.
    users[0] = nullptr;
    EXPECT_EQ(manager.GetNrOfTextures(), 2u);
    EXPECT_EQ(manager.GetTextureEntry(0)->GetFName(), L"ROAD.png");
    EXPECT_EQ(manager.GetTextureEntry(1)->GetFName(), L"grass.jpg");

    // Copies are new entries listed with the copying manager.
    CTextureManager other;
    other.Copy(manager);
    ASSERT_EQ(other.GetNrOfTextures(), 2u);
    EXPECT_NE(other.GetTextureEntry(0), manager.GetTextureEntry(0));
    EXPECT_EQ(other.GetTextureEntry(0)->GetManager(), &other);
    EXPECT_EQ(other.GetTextureEntry(0)->GetFName(), L"ROAD.png");
    // Held across FreeAll so that the copies outlive the list and can still be asked for their
    // manager.
    util::ref_ptr<CTextureEntry> copy0(other.GetTextureEntry(0)), copy1(other.GetTextureEntry(1));
    other.FreeAll();
    EXPECT_EQ(copy0->GetManager(), nullptr);
    EXPECT_EQ(manager.GetNrOfTextures(), 2u);
}

TEST(TextureEntry, LoadsLazilyAndRemembersFailures)
{
    // The entries are not handed the device, yet load through it. Declared first, it outlives
    // them.
    FakeDevice device;
    device.sizes[L"a.png"] = {40, 30};
    util::ref_ptr<CTextureEntry> entry(new CTextureEntry(L"a.png", false));
    EXPECT_EQ(device.loads, 0);
    EXPECT_EQ(entry->GetDibWidth(), 40);
    EXPECT_EQ(entry->GetDibHeight(), 30);
    EXPECT_EQ(device.loads, 1);
    EXPECT_FALSE(device.lastSilent);

    util::ref_ptr<CTextureEntry> missing(new CTextureEntry(L"missing.png", true));
    EXPECT_EQ(missing->GetDibWidth(), 0);
    EXPECT_EQ(missing->GetDibHeight(), 0);
    // One call for a.png and one for missing.png: the remembered failure stops the height query
    // from asking again.
    EXPECT_EQ(device.loads, 2); // not asked again
    // Without a picture the device makes the texture from the file itself.
    auto* fromFile = static_cast<TestTexture*>(missing->GetDXTexture());
    ASSERT_NE(fromFile, nullptr);
    EXPECT_TRUE(fromFile->fromFile);

    // Detach with the entry's own picture only clears the failure flag.
    EXPECT_TRUE(missing->GetFlags() & CTextureEntry::LoadFailed);
    // The load has failed, so GetHDib gives null, which is also what the entry holds: Detach is
    // passed the entry's own picture.
    EXPECT_EQ(missing->Detach(missing->GetHDib()), nullptr);
    EXPECT_FALSE(missing->GetFlags() & CTextureEntry::LoadFailed);
    EXPECT_EQ(missing->GetDXTexture(), fromFile);

    // A new picture hands the old one back to the caller.
    HDIB own = MonoDib(5, 6);
    // There was no earlier picture, so nothing comes back. The other entry below does return its
    // 40 x 30 picture, which the caller then has to free.
    EXPECT_EQ(missing->Detach(own), nullptr);
    EXPECT_EQ(missing->GetDibWidth(), 5);
    HDIB old = entry->Detach(MonoDib(7, 7));
    EXPECT_NE(old, nullptr);
    fw::GlobalFree(old);
    EXPECT_EQ(entry->GetDibWidth(), 7);

    // ReLoad asks the device again.
    entry->ReLoad();
    EXPECT_EQ(entry->GetDibWidth(), 40);
}

TEST(TextureEntry, DeviceBitmapsLimitedToTwoToTheTwentyFivePixels)
{
    FakeDevice device;
    // 8000 x 6000 = 48e6 pixels; s = sqrt(48e6 / 2^25) = 1.19604, and
    // 8000 / s = 6688.7, 6000 / s = 5016.6, truncated.
    device.sizes[L"big.png"] = {8000, 6000};
    device.sizes[L"mid.png"] = {4000, 3000};
    util::ref_ptr<CTextureEntry> big(new CTextureEntry(L"big.png", true));
    ASSERT_NE(big->GetHBitmap(), nullptr);
    EXPECT_EQ(big->GetBitmapWidth(), 6688);
    EXPECT_EQ(big->GetBitmapHeight(), 5016);
    big->FreeAll();
    util::ref_ptr<CTextureEntry> mid(new CTextureEntry(L"mid.png", true));
    ASSERT_NE(mid->GetHBitmap(), nullptr);
    EXPECT_EQ(mid->GetBitmapWidth(), 4000);
    EXPECT_EQ(mid->GetBitmapHeight(), 3000);
    ASSERT_NE(mid->GetBitmap(), nullptr);
    EXPECT_EQ(mid->GetBitmap()->Width(), 4000);
    mid->FreeBitmap();
    // Asking for the width does not make the bitmap anew; after FreeBitmap it is 0.
    EXPECT_EQ(mid->GetBitmapWidth(), 0);
}

TEST(TextureEntry, PictureWhoseRowsAreMissingGivesNoBitmap)
{
    // A top-down picture of the lowest height and a block of three rows.
    HDIB dib = MonoDib(8, 3);
    {
        fw::GlobalLockScope lock(dib);
        const int32_t lowest = INT32_MIN;
        // Offset 8 is biHeight, after the 4-byte size and width. INT32_MIN has no positive
        // counterpart in 32 bits, so plain negation cannot give the row count, and the block holds
        // just 3 rows of 4 bytes.
        std::memcpy(lock.bytes() + 8, &lowest, 4);
    }
    CTextureEntry entry(dib);
    EXPECT_EQ(entry.GetHBitmap(), nullptr);
    EXPECT_EQ(entry.GetBitmap(), nullptr);
    EXPECT_NE(entry.GetFlags() & CTextureEntry::BitmapFailed, 0u);
}

TEST(TextureEntry, PixelCountBeyondThirtyTwoBitsIsScaledToo)
{
    // 65536 x 65537 pixels wrap round to 65536 in 32 bits and would pass the
    // limit unscaled. s = sqrt(4295032832 / 2^25) = 11.3138: 5792 x 5792.
    const gdi::SIZE size = CTextureEntry::GetBitmapSizeFor(65536, 65537);
    EXPECT_EQ(size.cx, 5792);
    EXPECT_EQ(size.cy, 5792);
    EXPECT_EQ(CTextureEntry::GetBitmapSizeFor(8000, 6000), (gdi::SIZE{6688, 5016}));
    EXPECT_EQ(CTextureEntry::GetBitmapSizeFor(4096, 8192), (gdi::SIZE{4096, 8192})); // exactly 2^25
}

TEST(TextureEntry, ColourMatrixAndThresholdReachTheTexture)
{
    FakeDevice device;
    device.sizes[L"t.png"] = {8, 8};
    util::ref_ptr<CTextureEntry> entry(new CTextureEntry(L"t.png", true));
    auto* plain = static_cast<TestTexture*>(entry->GetDXTexture());
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->hadMatrix);
    EXPECT_TRUE(plain->texture);

    // The identity on an entry without a matrix changes nothing.
    entry->SetColorMatrix(gdi::ColorMatrix::Identity());
    EXPECT_FALSE(entry->GetUseColorMatrix());
    EXPECT_EQ(device.releases, 0);
    EXPECT_EQ(entry->GetDXTexture(), plain);

    entry->SetColorMatrix(Greyed());
    EXPECT_TRUE(entry->GetUseColorMatrix());
    // A changed matrix releases the old texture at once; the next GetDXTexture builds one with the
    // matrix and the threshold set in between.
    EXPECT_EQ(device.releases, 1);
    entry->SetWhiteColorThreshold(50);
    auto* adjusted = static_cast<TestTexture*>(entry->GetDXTexture());
    EXPECT_TRUE(adjusted->hadMatrix);
    EXPECT_EQ(adjusted->threshold, 50);
    entry->SetColorMatrix(Greyed()); // the same again: kept
    EXPECT_EQ(entry->GetDXTexture(), adjusted);

    // The identity on an entry with a matrix switches it off and drops the texture.
    const int before = device.releases;
    entry->SetColorMatrix(gdi::ColorMatrix::Identity());
    EXPECT_FALSE(entry->GetUseColorMatrix());
    EXPECT_EQ(device.releases, before + 1);

    // A copy keeps path, flag, matrix and threshold, nothing loaded.
    entry->SetColorMatrix(Greyed());
    util::ref_ptr<CTextureEntry> copy(new CTextureEntry(*entry));
    EXPECT_EQ(copy->GetFName(), L"t.png");
    EXPECT_TRUE(copy->GetUseColorMatrix());
    EXPECT_EQ(copy->GetWhiteColorThreshold(), 50);
    EXPECT_EQ(copy->GetManager(), nullptr);
}

TEST(TextureEntry, WithoutADeviceNothingLoads)
{
    // No FakeDevice exists in this test, so the getters must answer 0 or null instead of relying
    // on one.
    util::ref_ptr<CTextureEntry> entry(new CTextureEntry(L"a.png", true));
    EXPECT_EQ(entry->GetDibWidth(), 0);
    EXPECT_EQ(entry->GetDXTexture(), nullptr);
    EXPECT_EQ(entry->GetHBitmap(), nullptr);
}

TEST(PictureDib, LoadsPngIntoAPackedBitmap)
{
    gdi::RasterDevice dev(3, 2);
    // Red at the top left and blue at the bottom right reveal a flip in either direction as well
    // as swapped colour channels; the unpainted pixel (1, 0) must come back white.
    dev.SetPixel(0, 0, gdi::RGB(255, 0, 0));
    dev.SetPixel(2, 1, gdi::RGB(0, 0, 255));
    const test_support::TempFolder dir;
    const auto file = dir / "test.png";
    ASSERT_TRUE(dev.WritePng(file));
    HDIB dib = LoadPictureDib(file);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(GetDibWidth(dib), 3);
    EXPECT_EQ(GetDibHeight(dib), 2);
    // The bitmap is a separate object from the picture block, so both are freed at the end.
    gdi::HBITMAP bitmap = DibToBitmap(dib);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetColor(0, 0), gdi::RGB(255, 0, 0));
    EXPECT_EQ(bitmap->GetColor(2, 1), gdi::RGB(0, 0, 255));
    EXPECT_EQ(bitmap->GetColor(1, 0), gdi::RGB(255, 255, 255));
    gdi::DeleteObject(bitmap);
    fw::GlobalFree(dib);

    // Not a picture: nothing.
    dir.Write("junk.png", "not a picture");
    EXPECT_EQ(LoadPictureDib(dir / "junk.png"), nullptr);
    EXPECT_EQ(LoadPictureDib(dir / "missing.png"), nullptr);
    EXPECT_EQ(DibToBitmap(nullptr), nullptr);
}
