/*
 * Checks palettes, drawing, stretching and the conversion between packed bitmaps (DIB) and device
 * bitmaps (DDB). Pictures come from Indexed, whose pixels follow a formula, or from the shared
 * builders. They are drawn on a RasterDevice, whose pixels are read back, or on a RecordingDevice,
 * whose calls are counted. The expected colours come from the formula, from the source bitmap or
 * from a second route to the same picture, such as one whole stretch against a banded one.
 * Messages are recorded and compared too, so an unexpected warning fails a test.
 */
#include "platform/fw/MessageService.h"
#include "platform/gdi/RasterDevice.h"
#include "platform/gdi/RecordingDevice.h"
#include "rastex/Display.h"
#include "rastex/Geometry.h"
#include "tests/rastex/DibBuilders.h"

#include <gtest/gtest.h>

using namespace rastex_test;

namespace {

// Lets a unique_ptr own a palette and release it with DeletePalette. unique_ptr skips the deleter
// for null, so a refused palette needs no special case.
struct PaletteFree {
    void operator()(HPALETTE p) const { DeletePalette(p); }
};
using Palette = std::unique_ptr<LogicalPalette, PaletteFree>;

// The same ownership for device bitmaps: the caller of DIBtoDDB has to delete the result.
struct BitmapFree {
    void operator()(gdi::HBITMAP b) const { gdi::DeleteObject(b); }
};
using Bitmap = std::unique_ptr<gdi::Bitmap, BitmapFree>;

// An 8-bit picture of w x h whose pixel (x, y) is (x + 3 y) mod 256, with a
// table that tells the indices apart.
HDIB Indexed(int32_t w, int32_t h)
{
    std::string table;
    for (int i = 0; i < 256; ++i) table += Bytes({i, 255 - i, (i * 7) & 255, 0});
    // Rows are padded to a multiple of four bytes: width 13 gives (13 + 3) / 4 * 4 = 16, width 3
    // gives 4. The padding stays zero.
    const size_t stride = (size_t(w) + 3) / 4 * 4;
    std::string pixels(stride * size_t(h), '\0');
    // Row 0 is stored first and, as the height is positive, is the bottom row when drawn.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) pixels[stride * size_t(y) + size_t(x)] = char((x + 3 * y) & 255);
    return DibOf(InfoHeader(w, h, 8, 256) + table + pixels);
}

std::vector<gdi::COLORREF> Screen(const gdi::RasterDevice& dc, int32_t w, int32_t h)
{
    // Collected row by row from the top, so one == compares two devices of the same size,
    // including the pixels a drawing should have left alone.
    std::vector<gdi::COLORREF> all;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) all.push_back(dc.GetPixel(x, y));
    return all;
}

TEST(Display, PalettesFollowTheTableOrTheFixed24BitSteps)
{
    fw::ScopedRecordingMessages messages;
    Dib rgb(Uniform24(2, 2, 1, 2, 3));
    Palette fixed(CreateDIBPalette(rgb.get()));
    ASSERT_NE(fixed, nullptr);
    ASSERT_EQ(fixed->entries.size(), 256u);
    struct Entry {
        int index, r, g, b;
    };
    // These entries fit red = (i & 7) * 32, green = (i >> 3 & 7) * 32 and blue = (i >> 6) * 64.
    // Index 8 gives green 32 alone, and index 255 gives 7 * 32 = 224 twice and 3 * 64 = 192.
    for (const Entry e : {Entry{0, 0, 0, 0}, Entry{7, 224, 0, 0}, Entry{8, 0, 32, 0}, Entry{255, 224, 224, 192}}) {
        const PALETTEENTRY& p = fixed->entries[size_t(e.index)];
        EXPECT_EQ((std::vector<int>{p.peRed, p.peGreen, p.peBlue, p.peFlags}), (std::vector<int>{e.r, e.g, e.b, 0}))
            << e.index;
    }
    Dib indexed(Indexed(2, 2));
    Palette table(CreateDIBPalette(indexed.get()));
    ASSERT_EQ(table->entries.size(), 256u);
    // The table in the bitmap stores blue before green and red, while a palette entry starts with
    // red: entry 5 is stored as 5, 250, 35 and must come out as 35, 250, 5.
    EXPECT_EQ((std::vector<int>{table->entries[5].peRed, table->entries[5].peGreen, table->entries[5].peBlue}),
              (std::vector<int>{(5 * 7) & 255, 250, 5}));
    // The palette size follows the colour count: one entry at 32 bits, none at 16. No entries
    // means a null palette without a message, which is why the messages are read before the null
    // bitmap is tried.
    Dib quads(RandomDib(2, 2, 32, 1));
    EXPECT_EQ(Palette(CreateDIBPalette(quads.get()))->entries.size(), 1u);
    Dib words(RandomDib(2, 2, 16, 1));
    EXPECT_EQ(CreateDIBPalette(words.get()), nullptr);
    EXPECT_EQ(Messages(messages), "");
    EXPECT_EQ(CreateDIBPalette(nullptr), nullptr);
    EXPECT_EQ(Messages(messages), "CreateDIBPalette: No DIB!;");
}

TEST(Display, MissingBitmapsAreReportedAndDrawNothing)
{
    fw::ScopedRecordingMessages messages;
    gdi::RecordingDevice dc;
    EXPECT_EQ(DrawDIB(&dc, nullptr, nullptr, 0, 0, 0), 0);
    EXPECT_EQ(StretchDIB(&dc, nullptr, nullptr, 0, 0, 4, 4, 1), 0);
    EXPECT_EQ(DrawDDB(&dc, nullptr, nullptr, 0, 0, 0), 0);
    EXPECT_EQ(StretchDDB(&dc, nullptr, nullptr, 0, 0, 4, 4, 0), 0);
    EXPECT_EQ(DIBtoDDB(nullptr, nullptr), nullptr);
    EXPECT_EQ(DDBtoDIB(nullptr, nullptr, 0, 0), nullptr);
    // The texts stand in call order; the second one belongs to the StretchDIB call and carries the
    // DrawDIB prefix.
    EXPECT_EQ(Messages(messages), "DrawDIB: Keine DIB vorhanden!;DrawDIB: Keine DIB vorhanden!;DrawDDB: No DDB!;"
                                  "StretchDDB: Keine DDB vorhanden!;DIBtoDDB: No DIB!;DDBtoDIB: No DDB!;");
    EXPECT_TRUE(dc.Calls("Blit").empty());
}

TEST(Display, DeviceBitmapsHold32BitPixelsAndComeBackAsPackedBitmaps)
{
    fw::ScopedRecordingMessages messages;
    Dib source(RandomDib(5, 3, 24, 4));
    Bitmap ddb(DIBtoDDB(source.get(), nullptr));
    ASSERT_NE(ddb, nullptr);
    EXPECT_EQ(ddb->BitsPerPixel(), 32);
    Dib back(DDBtoDIB(ddb.get(), nullptr, 0, 0));
    ASSERT_NE(back, nullptr);
    const BITMAPINFOHEADER h = HeaderOf(back.get());
    EXPECT_EQ(h.biBitCount, 32);
    EXPECT_EQ(h.biClrUsed, 1u);
    EXPECT_EQ(h.biSizeImage, 5u * 3u * 4u);
    const std::string bytes = BytesOf(back.get());
    ASSERT_EQ(bytes.size(), 44u + 60u); // the pixels lie at byte 44
    // Header and one colour entry take 44 bytes and a row takes 5 * 4 = 20, so pixel (2, 1) starts
    // at 44 + 20 + 8 = 72. The fourth byte of a pixel is not compared.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(bytes.substr(44 + size_t(20 * y + 4 * x), 3), Bgr(source.get(), x, y)) << x << "," << y;
    // The bit count 0 above kept the device's 32 bits; 24 asks for a conversion.
    Dib wide(DDBtoDIB(ddb.get(), nullptr, 24, 0));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(Bgr(wide.get(), x, y), Bgr(source.get(), x, y));
    EXPECT_EQ(Messages(messages), "");

    // 1 and 2 are BI_RLE8 and BI_RLE4. The recorder made inside the loop starts empty, so each
    // refusal must give exactly one message.
    for (const uint32_t compression : {1u, 2u}) {
        fw::ScopedRecordingMessages refused;
        EXPECT_EQ(DDBtoDIB(ddb.get(), nullptr, 0, compression), nullptr);
        EXPECT_EQ(Messages(refused), "DDBtoDIB: Error in GetDIBits at RLE-DIBs!;");
    }
}

TEST(Display, DrawingPutsThePixelsOnTheDevice)
{
    fw::ScopedRecordingMessages messages;
    Dib picture(Indexed(3, 2));
    Bitmap ddb(DIBtoDDB(picture.get(), nullptr));
    gdi::RasterDevice direct(8, 8), stretched(8, 8), fromDdb(8, 8), stretchedDdb(8, 8);
    EXPECT_EQ(DrawDIB(&direct, picture.get(), nullptr, 1, 2, 1), 1);
    EXPECT_EQ(StretchDIB(&stretched, picture.get(), nullptr, 1, 2, 6, 4, 0), 1);
    EXPECT_EQ(stretched.GetStretchBltMode(), gdi::COLORONCOLOR);
    EXPECT_EQ(DrawDDB(&fromDdb, ddb.get(), nullptr, 1, 2, 0), 1);
    EXPECT_EQ(StretchDDB(&stretchedDdb, ddb.get(), nullptr, 1, 2, 6, 4, 0), 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // The top row on the device is the last stored row.
            const int i = x + 3 * (1 - y);
            // For the top left device pixel i is 0 + 3 * (1 - 0) = 3, which gives red 21, green
            // 252 and blue 3.
            const gdi::COLORREF c = gdi::RGB(uint8_t((i * 7) & 255), uint8_t(255 - i), uint8_t(i));
            EXPECT_EQ(direct.GetPixel(1 + x, 2 + y), c);
            EXPECT_EQ(fromDdb.GetPixel(1 + x, 2 + y), c);
            // Stretching 3 x 2 to 6 x 4 turns each source pixel into a 2 x 2 block.
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    EXPECT_EQ(stretched.GetPixel(1 + 2 * x + dx, 2 + 2 * y + dy), c);
                    EXPECT_EQ(stretchedDdb.GetPixel(1 + 2 * x + dx, 2 + 2 * y + dy), c);
                }
        }
    // The picture covers columns 1 to 3, so column 4 must still show the white background.
    EXPECT_EQ(direct.GetPixel(4, 2), gdi::RGB(255, 255, 255));
    EXPECT_EQ(Messages(messages), "");
}

TEST(Display, StretchesBelowOneMebibyteTakeOneCallAndLargerOnesOneRowEach)
{
    fw::ScopedRecordingMessages messages;
    struct Case {
        int32_t height;
        int32_t destHeight;
        int result;
        size_t calls;
    };
    // At one byte a pixel, 1024 x 1023 is 1047552 bytes, just under 1048576, and goes out in one
    // Blit with an expected result of 0. 1024 x 1024 reaches the limit, so 1024 calls follow and
    // the result is the row count. A destination height of 0 makes no call even at that size.
    for (const Case c : {Case{1023, 1023, 0, 1}, Case{1024, 1024, 1024, 1024}, Case{1024, 0, 0, 0}}) {
        SCOPED_TRACE(c.height);
        Dib picture(Indexed(1024, c.height));
        gdi::RecordingDevice dc;
        // NewStretchDIBits gets pointers into the picture's own block, so header, table and pixels
        // are compared afterwards to show that the call left no change in them.
        const std::string before = BytesOf(picture.get());
        fw::GlobalLockScope lock(picture.get());
        const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(lock.bytes());
        EXPECT_EQ(NewStretchDIBits(&dc, 0, 0, 1024, c.destHeight, 0, 0, 1024, c.height, lock.bytes() + 40 + 1024,
                                   header, 0, gdi::SRCCOPY),
                  c.result);
        const std::vector<gdi::DeviceCall> blits = dc.Calls("Blit");
        ASSERT_EQ(blits.size(), c.calls);
        if (c.calls == 1024) {
            EXPECT_EQ(blits[5].rect.top, 5);
            EXPECT_EQ(blits[5].rect.bottom, 6);
        }
        EXPECT_EQ(BytesOf(picture.get()), before);
    }
    EXPECT_EQ(Messages(messages), "");
}

TEST(Display, BandedStretchesGiveTheSingleCallsPixels)
{
    fw::ScopedRecordingMessages messages;
    // 1024 x 1024 bytes is the size at which the previous test sees one call a row.
    Dib picture(Indexed(1024, 1024));
    fw::GlobalLockScope lock(picture.get());
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(lock.bytes());
    const auto* colors = reinterpret_cast<const RGBQUAD*>(lock.bytes() + 40);
    const uint8_t* bits = lock.bytes() + 40 + 1024;
    struct Case {
        const char* name;
        int32_t y, width, height, sy, sh;
    };
    // The cases vary the ratio of source to destination rows, where rounding row by row could
    // drift from a single stretch. The negative height mirrors the picture upwards from y = 1100
    // and still has to return 1024, hence the abs below. The last case takes 900 source rows from
    // row 100 on and squeezes them into 777.
    for (const Case c :
         {Case{"1:1", 0, 1024, 1024, 0, 1024}, Case{"1:2", 0, 512, 512, 0, 1024}, Case{"2:1", 0, 300, 2048, 0, 1024},
          Case{"upside down", 1100, 600, -1024, 0, 1024}, Case{"part, uneven", 5, 700, 777, 100, 900}}) {
        SCOPED_TRACE(c.name);
        // The 1:1 picture is wider than the 700 columns, so clipping at the right edge is compared
        // as well.
        gdi::RasterDevice banded(700, 2100), single(700, 2100);
        EXPECT_EQ(
            NewStretchDIBits(&banded, 3, c.y, c.width, c.height, 0, c.sy, 1024, c.sh, bits, header, 0, gdi::SRCCOPY),
            std::abs(c.height));
        single.StretchDIBits(3, c.y, c.width, c.height, 0, c.sy, 1024, c.sh, header, colors, 256, bits, 1024 * 1024,
                             gdi::SRCCOPY);
        EXPECT_TRUE(Screen(banded, 700, 2100) == Screen(single, 700, 2100));
    }
    EXPECT_EQ(Messages(messages), "");
}

TEST(Display, NearestPixelStretchesOfIndexedPicturesPickTheDevicesPixels)
{
    fw::ScopedRecordingMessages messages;
    struct Case {
        int32_t w, h;
        unsigned tw, th;
    };
    // Shrinking, enlarging and squeezing to a single row. SmallerDIB resamples the picture itself
    // and the device stretches the original; both must pick the same source pixels.
    for (const Case c : {Case{13, 9, 5, 4}, Case{3, 2, 7, 5}, Case{6, 6, 6, 1}}) {
        SCOPED_TRACE(c.tw);
        Dib picture(Indexed(c.w, c.h));
        Dib small(SmallerDIB(picture.get(), c.tw, c.th, 0));
        ASSERT_NE(small, nullptr);
        gdi::RasterDevice dc(16, 16);
        StretchDIB(&dc, picture.get(), nullptr, 0, 0, int(c.tw), int(c.th), 0);
        gdi::RasterDevice drawn(16, 16);
        DrawDIB(&drawn, small.get(), nullptr, 0, 0, 0);
        EXPECT_TRUE(Screen(dc, 16, 16) == Screen(drawn, 16, 16));
        EXPECT_EQ(HeaderOf(small.get()).biBitCount, 8);
    }
    // Four bits enlarged, through the same choice.
    Dib nibbles(RandomDib(3, 2, 4, 9));
    Dib big(EnlargeDIB(nibbles.get(), 7, 5, 0));
    gdi::RasterDevice dc(8, 8), drawn(8, 8);
    StretchDIB(&dc, nibbles.get(), nullptr, 0, 0, 7, 5, 0);
    DrawDIB(&drawn, big.get(), nullptr, 0, 0, 0);
    EXPECT_TRUE(Screen(dc, 8, 8) == Screen(drawn, 8, 8));
    EXPECT_EQ(Messages(messages), "");
}

} // namespace
