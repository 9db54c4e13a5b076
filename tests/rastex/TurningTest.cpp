/*
 * Checks quarter turns, flip, mirror and the free-angle turn on small bitmaps whose stored bytes
 * are known or can be compared whole. A test builds a source block, passes it to a turn, and
 * compares the result with hand-written bytes, with the source after the reverse turn, or with
 * ImageMagick's output. The recording services are set up before the turns, so that messages and
 * progress windows can be examined afterwards. Expected pixels are in storage order, bottom row
 * first, with each row filled up to a multiple of four bytes.
 */
#include "platform/fw/MessageService.h"
#include "platform/tensa/Units.h"
#include "rastex/BmpFile.h"
#include "rastex/Turning.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/rastex/DibBuilders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <numbers>
#include <random>

using namespace rastex_test;

namespace {

using Tensa::kDegToRad;

// An 8-bit 3 x 2 bitmap, stored rows (0 1 2) and (3 4 5), with a grey table.
HDIB Counting(int32_t height = 2)
{
    // Entry i is (i, i, i, 0), so the table fills the 1024 bytes after the 40-byte header; the
    // colour table check below relies on that offset.
    std::string table;
    for (int i = 0; i < 256; ++i) table += Bytes({i, i, i, 0});
    // Three pixels and one zero byte make a row of 4. A negative height changes only the header:
    // the same bytes then have (0 1 2) as the displayed top row.
    return DibOf(InfoHeader(3, height, 8, 256, 0, 8) + table + Bytes({0, 1, 2, 0, 3, 4, 5, 0}));
}

TEST(Turning, PixelsGoWhereTheQuarterTurnsFlipAndMirrorPutThem)
{
    fw::ScopedRecordingMessages messages;
    struct Case {
        const char* name;
        HDIB (*turn)(HDIB);
        int32_t width, height;
        std::string pixels; // stored rows, bottom first, padding 255
    };
    // The source is displayed as 3 4 5 above 0 1 2. Clockwise, its left column read upwards
    // becomes the top row 0 3, then come 1 4 and 2 5; stored bottom first that is 2 5, 1 4, 0 3.
    // The flip expects the source's zero padding, the other three expect 255.
    const Case cases[] = {
        {"clockwise", RotateFastDIBminus90, 2, 3, Bytes({2, 5, 255, 255, 1, 4, 255, 255, 0, 3, 255, 255})},
        {"counterclockwise", RotateFastDIBplus90, 2, 3, Bytes({3, 0, 255, 255, 4, 1, 255, 255, 5, 2, 255, 255})},
        {"flip", FlipDIB, 3, 2, Bytes({3, 4, 5, 0, 0, 1, 2, 0})},
        {"mirror", MirrorDIB, 3, 2, Bytes({2, 1, 0, 255, 5, 4, 3, 255})},
    };
    Dib source(Counting());
    // Taken before any turn, to prove at the end that none of the four wrote to its source.
    const std::string before = BytesOf(source.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dib out(c.turn(source.get()));
        ASSERT_NE(out, nullptr);
        const BITMAPINFOHEADER h = HeaderOf(out.get());
        EXPECT_EQ(h.biWidth, c.width);
        EXPECT_EQ(h.biHeight, c.height);
        EXPECT_EQ(h.biBitCount, 8);
        // The 256 table entries must come through unchanged, since the pixels are still indexes
        // into them.
        EXPECT_EQ(BytesOf(out.get()).substr(40, 1024), before.substr(40, 1024));
        EXPECT_EQ(PixelsOf(out.get()), c.pixels);
    }
    EXPECT_EQ(BytesOf(source.get()), before);

    // A picture stored top row first still turns as displayed.
    Dib topDown(Counting(-2));
    // Displayed, this source is 0 1 2 above 3 4 5. Flipped, 0 1 2 is at the bottom and so comes
    // first in storage, which gives the very bytes the source had.
    EXPECT_EQ(PixelsOf(Dib(FlipDIB(topDown.get())).get()), Bytes({0, 1, 2, 0, 3, 4, 5, 0}));
    EXPECT_EQ(PixelsOf(Dib(RotateFastDIBminus90(topDown.get())).get()),
              Bytes({5, 2, 255, 255, 4, 1, 255, 255, 3, 0, 255, 255}));
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST(Turning, TurnsThereAndBackGiveThePixelsBackAtEveryDepth)
{
    fw::ScopedRecordingMessages messages;
    const uint16_t depths[] = {1, 4, 8, 16, 24, 32};
    for (const uint16_t bits : depths) {
        SCOPED_TRACE(bits);
        // 13 x 10 is not square, so a quarter turn must swap the sides, and 13 pixels end inside a
        // byte at 1 and 4 bits.
        Dib source(RandomDib(13, 10, bits, bits));
        const std::string bytes = BytesOf(source.get());
        Dib quarter(RotateFastDIBminus90(source.get()));
        EXPECT_EQ(HeaderOf(quarter.get()).biWidth, 10);
        // Without the inequality checks a turn that merely copied its source would pass the
        // there-and-back comparisons.
        EXPECT_NE(PixelsOf(quarter.get()), PixelsOf(source.get()));
        // The whole block is compared, so the way back must also restore the header, colour table
        // and row padding.
        EXPECT_EQ(BytesOf(Dib(RotateFastDIBplus90(quarter.get())).get()), bytes);
        Dib flipped(FlipDIB(source.get()));
        EXPECT_NE(PixelsOf(flipped.get()), PixelsOf(source.get()));
        EXPECT_EQ(BytesOf(Dib(FlipDIB(flipped.get())).get()), bytes);
        Dib mirrored(MirrorDIB(source.get()));
        EXPECT_NE(PixelsOf(mirrored.get()), PixelsOf(source.get()));
        EXPECT_EQ(BytesOf(Dib(MirrorDIB(mirrored.get())).get()), bytes);
        // Four quarter turns the same way come round to the start.
        Dib once(RotateFastDIBplus90(source.get())), twice(RotateFastDIBplus90(once.get())),
            thrice(RotateFastDIBplus90(twice.get())), round(RotateFastDIBplus90(thrice.get()));
        EXPECT_EQ(BytesOf(round.get()), bytes);
        EXPECT_EQ(BytesOf(source.get()), bytes);
    }
    EXPECT_TRUE(messages.service.shown.empty());
}

// ImageMagick turns and mirrors the same BMP files to the same pixels
// (it reads every depth here but 16 bits).
TEST(Turning, ImageMagickAgreesOnQuarterTurnsFlipAndMirror)
{
    // The shell returns nonzero if either tool is missing, and the skip leaves the test before any
    // file is written.
    if (std::system("command -v /usr/bin/convert >/dev/null 2>&1 && command -v compare >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    fw::ScopedRecordingMessages messages;
    test_support::TempFolder folder;
    struct Case {
        const char* option;
        HDIB (*turn)(HDIB);
    };
    // ImageMagick counts positive angles clockwise, so its 90 is paired with the minus90 function
    // and its -90 with plus90.
    const Case cases[] = {{"-rotate 90", RotateFastDIBminus90},
                          {"-rotate -90", RotateFastDIBplus90},
                          {"-flip", FlipDIB},
                          {"-flop", MirrorDIB}};
    const uint16_t depths[] = {1, 4, 8, 24, 32};
    for (const uint16_t bits : depths) {
        Dib source(RandomDib(21, 11, bits, 100 + bits));
        // An assertion, because the conversions below would otherwise read a missing file or one
        // left by the previous depth.
        ASSERT_EQ(WriteDIB(folder.Wide("in.bmp").c_str(), source.get()), 1);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(bits) + " bits " + c.option);
            Dib ours(c.turn(source.get()));
            ASSERT_EQ(WriteDIB(folder.Wide("ours.bmp").c_str(), ours.get()), 1);
            const std::string in = (folder / "in.bmp").string(), theirs = (folder / "theirs.bmp").string(),
                              mine = (folder / "ours.bmp").string(), out = (folder / "ae.txt").string();
            ASSERT_EQ(std::system(("/usr/bin/convert '" + in + "' " + c.option + " 'BMP:" + theirs + "'").c_str()), 0);
            // The AE metric is the number of differing pixels, and compare prints it on standard
            // error, hence the redirection into a file. The command's status is not examined; the
            // text "0" is what proves that the pictures agree.
            std::system(("compare -metric AE '" + mine + "' '" + theirs + "' null: 2>'" + out + "'").c_str());
            EXPECT_EQ(test_support::ReadFile(out), "0");
        }
    }
}

TEST(Turning, MirroringAOneBitRowLeavesThePaddingOut)
{
    fw::ScopedRecordingMessages messages;
    // Ten pixels: only pixel 0 black, padding bits 0.
    Dib row(DibOf(InfoHeader(10, 1, 1, 2) + Bytes({0, 0, 0, 0, 255, 255, 255, 0}) + Bytes({0x7F, 0xC0, 0, 0})));
    Dib mirrored(MirrorDIB(row.get()));
    // The row is 0 followed by nine ones; mirrored, it is nine ones followed by 0. That gives
    // 0xFF, then 0x80 for pixels 8 and 9, with the six unused bits set (0x3F). Reversing all 16
    // stored bits instead would give 0x03 0xFE and pull padding into the picture.
    EXPECT_EQ(PixelsOf(mirrored.get()), Bytes({0xFF, 0x80 | 0x3F, 0xFF, 0xFF}));
}

TEST(Turning, RefusalsGiveNull)
{
    fw::ScopedRecordingMessages messages;
    // Passed to the refused free-angle turns and compared afterwards: a refusal must leave the
    // caller's point alone.
    POINT p{1, 1};
    EXPECT_EQ(RotateDIBBmp(nullptr, 0.5, &p), nullptr);
    EXPECT_EQ(RotateFastDIBplus90(nullptr), nullptr);
    EXPECT_EQ(RotateFastDIBminus90(nullptr), nullptr);
    EXPECT_EQ(FlipDIB(nullptr), nullptr);
    EXPECT_EQ(MirrorDIB(nullptr), nullptr);
    // One colour entry, then the pair 0 1, which is the RLE8 end-of-bitmap code.
    Dib rle(DibOf(InfoHeader(1, 1, 8, 1, BI_RLE8) + Bytes({0, 0, 0, 0, 0, 1})));
    // The 12-byte core header form, with 16-bit width, height, planes and bit count.
    Dib os2(DibOf(Le32(12) + Le16(1) + Le16(1) + Le16(1) + Le16(8) + std::string(4, '\0')));
    Dib fine(Counting());
    EXPECT_EQ(RotateDIBBmp(rle.get(), 0.5, &p), nullptr);
    EXPECT_EQ(RotateDIBBmp(os2.get(), 0.5, &p), nullptr);
    EXPECT_EQ(RotateDIBBmp(fine.get(), 0.5, nullptr), nullptr);
    EXPECT_EQ(RotateDIBBmp(fine.get(), std::numeric_limits<double>::quiet_NaN(), &p), nullptr);
    EXPECT_EQ(p, (POINT{1, 1}));
    EXPECT_TRUE(messages.service.shown.empty());

    // The quarter turns make their result first, and that refuses with its own words.
    EXPECT_EQ(FlipDIB(rle.get()), nullptr);
    // Exactly one message in total: the refusals above stayed silent, including the free-angle
    // turn of this same RLE bitmap.
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, L"Empty: RLE-Bitmaps not supported!");

    // A block too short for its rows.
    const std::string cut = BytesOf(fine.get()).substr(0, 40 + 1024 + 4);
    Dib shortBlock(DibOf(cut));
    EXPECT_EQ(MirrorDIB(shortBlock.get()), nullptr);
    EXPECT_EQ(RotateDIBBmp(shortBlock.get(), 0.5, &p), nullptr);
}

TEST(Turning, NearQuarterTurnsTakeTheExactPath)
{
    fw::ScopedRecordingMessages messages;
    fw::ScopedRecordingProgress progress;
    Dib source(Counting());
    // The expected bytes come from the quarter-turn functions themselves, so this test checks
    // which path is chosen, not the pixels.
    const std::string plus = BytesOf(Dib(RotateFastDIBplus90(source.get())).get());
    const std::string minus = BytesOf(Dib(RotateFastDIBminus90(source.get())).get());
    struct Case {
        double degrees;
        const std::string* exact;
    };
    // 450 is 90 after a full turn and 270 is -90. A miss of 0.15 degrees (-89.85) still counts as
    // a quarter turn, while the 89.7 tried further down, 0.3 degrees off, does not.
    const Case cases[] = {{90, &plus}, {89.9, &plus}, {450, &plus}, {-90, &minus}, {-89.85, &minus}, {270, &minus}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        POINT p{7, -3};
        EXPECT_EQ(BytesOf(Dib(RotateDIBBmp(source.get(), c.degrees * kDegToRad, &p)).get()), *c.exact);
        // The exact path leaves the point as given, even one outside the picture.
        EXPECT_EQ(p, (POINT{7, -3}));
    }
    EXPECT_TRUE(progress.service.windows.empty());
    POINT p{0, 0};
    Dib general(RotateDIBBmp(source.get(), 89.7 * kDegToRad, &p));
    // The general path gives 3 x 4 where the exact turn gives 2 x 3: one more column and one more
    // row. It also opens a progress window, which the exact path never did.
    EXPECT_EQ(HeaderOf(general.get()).biWidth, 3);
    EXPECT_EQ(HeaderOf(general.get()).biHeight, 4);
    EXPECT_EQ(progress.service.windows.size(), 1u);
}

TEST(Turning, NoTurnAddsABackgroundColumnAndRowAtEveryDepth)
{
    fw::ScopedRecordingMessages messages;
    fw::ScopedRecordingProgress progress;
    struct Case {
        uint16_t bits;
        std::string pixels; // source pixels of 2 x 1, then the expected 3 x 2 result
        std::string turned;
    };
    // At 1 bit the source pixels 0 1 gain a background pixel 1, and with the padding bits set the
    // byte is 0111 1111, or 0x7F. White is 0x7FFF at 16 bits, and at 32 bits its fourth byte is 0.
    // Row padding is 255 at every depth that has any.
    const Case cases[] = {
        {1, Bytes({0x40, 0, 0, 0}), Bytes({0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        {4, Bytes({0x12, 0, 0, 0}), Bytes({0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        {16, Bytes({1, 2, 3, 4}),
         Bytes({1, 2, 3, 4, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0xFF})},
        {24, Bytes({1, 2, 3, 4, 5, 6, 0, 0}), Bytes({1,   2,   3,   4,   5,   6,   255, 255, 255, 0xFF, 0xFF, 0xFF,
                                                     255, 255, 255, 255, 255, 255, 255, 255, 255, 0xFF, 0xFF, 0xFF})},
        {32, Bytes({1, 2, 3, 4, 5, 6, 7, 8}),
         Bytes({1, 2, 3, 4, 5, 6, 7, 8, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        // Up to 8 bits the table is full, with 2 or 16 entries here. The 32-bit case has a single
        // entry, so its pixels start 4 bytes later than the header alone would suggest.
        const uint32_t colors = c.bits <= 8 ? 1u << c.bits : (c.bits == 32 ? 1 : 0);
        std::string table;
        for (uint32_t i = 0; i < colors; ++i) table += Bytes({int(i), int(i), int(i), 0});
        Dib source(DibOf(InfoHeader(2, 1, c.bits, colors, 0, uint32_t(c.pixels.size())) + table + c.pixels));
        // A point's y is the bitmap height less the stored row, so stored row 0 of this one-row
        // source has y = 1.
        POINT p{1, 1};
        Dib turned(RotateDIBBmp(source.get(), 0.0, &p));
        ASSERT_NE(turned, nullptr);
        EXPECT_EQ(HeaderOf(turned.get()).biWidth, 3);
        EXPECT_EQ(HeaderOf(turned.get()).biHeight, 2);
        EXPECT_EQ(PixelsOf(turned.get()), c.turned);
        // Column 1 of stored row 0 is shown at column 1 of row 0: y = 2 - 0.
        EXPECT_EQ(p, (POINT{1, 2}));
    }

    // 1 x 45: the gauge is set before rows 0, 20 and 40 of 46.
    std::string column;
    for (int i = 0; i < 45; ++i) column += Bytes({i, i, i, 0});
    Dib tall(DibOf(InfoHeader(1, 45, 24, 0, 0, uint32_t(column.size())) + column));
    POINT outside{100, 100};
    Dib turned(RotateDIBBmp(tall.get(), 0.0, &outside));
    // A point on no pixel keeps its x, and its y becomes the new height less the old y: 46 - 100 =
    // -54.
    EXPECT_EQ(outside, (POINT{100, 46 - 100}));
    const auto& window = progress.service.windows.back();
    EXPECT_EQ(window.captions, (std::vector<std::wstring>{L"Conversion", L"Progress: "}));
    // The last three positions are percentages rounded down: 0 * 100 / 46 = 0, 20 * 100 / 46 = 43
    // and 40 * 100 / 46 = 86.
    EXPECT_EQ(window.positions, (std::vector<int>{0, 0, 43, 86}));
    EXPECT_TRUE(window.destroyed);
    EXPECT_EQ(g_hProgressDlg, window.handle);
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST(Turning, EightBitBackgroundIsTheEntryNearestWhiteBesideEntryZero)
{
    fw::ScopedRecordingMessages messages;
    // Entry 0 is pure white, yet the expected background is entry 2, the lightest of the others.
    // The single source pixel uses entry 3, so it cannot be confused with the background.
    const std::string table = Bytes({255, 255, 255, 0, 0, 0, 0, 0, 200, 210, 190, 0, 10, 10, 10, 0});
    Dib source(DibOf(InfoHeader(1, 1, 8, 4, 0, 4) + table + Bytes({3, 0, 0, 0})));
    POINT p{0, 0};
    Dib turned(RotateDIBBmp(source.get(), 0.0, &p));
    EXPECT_EQ(PixelsOf(turned.get()), Bytes({3, 2, 255, 255, 2, 2, 255, 255}));
}

TEST(Turning, TheTrackedPointFollowsItsPixel)
{
    fw::ScopedRecordingMessages messages;
    // Every pixel its own colour: red = column, green = stored row, blue 1.
    const int w = 40, h = 30;
    // 40 pixels take exactly 120 bytes, so there is no padding here; the rounding matters only if
    // w is changed.
    const size_t stride = (w * 3 + 3) / 4 * 4;
    std::string pixels;
    for (int y = 0; y < h; ++y) {
        std::string row;
        // Bytes are stored blue, green, red. Blue 1 marks a source pixel, as the white background
        // has blue 255.
        for (int x = 0; x < w; ++x) row += Bytes({1, y, x});
        row.resize(stride, '\0');
        pixels += row;
    }
    Dib source(DibOf(InfoHeader(w, h, 24, 0, 0, uint32_t(pixels.size())) + pixels));
    // 30 must come first and 30 + 720 last: the final pass compares its bytes with those saved by
    // the first.
    const double angles[] = {30, -30, 120, -150, 179, 30 + 720};
    std::string thirty;
    int found = 0;
    for (const double degrees : angles) {
        SCOPED_TRACE(degrees);
        POINT p{12, h - 7}; // column 12 of stored row 7
        Dib turned(RotateDIBBmp(source.get(), degrees * kDegToRad, &p));
        ASSERT_NE(turned, nullptr);
        const BITMAPINFOHEADER t = HeaderOf(turned.get());
        // Most of the picture is in the result, nothing but it and white; the
        // point names the last place its pixel is shown, in storage order.
        POINT last{12, t.biHeight - (h - 7)};
        size_t shown = 0;
        for (int y = 0; y < t.biHeight; ++y)
            for (int x = 0; x < t.biWidth; ++x) {
                const std::string px = Bgr(turned.get(), x, y);
                if (px == Bytes({1, 7, 12})) {
                    // Rounding may show one source pixel at several places; each later match
                    // overwrites the earlier, leaving the last in storage order.
                    last = POINT{x, t.biHeight - y};
                    ++found;
                }
                if (px[0] == 1)
                    ++shown;
                else
                    EXPECT_EQ(px, Bytes({255, 255, 255}));
            }
        EXPECT_EQ(p, last);
        // More than 1080 of the 1200 source pixels' worth must appear.
        EXPECT_GT(shown, size_t(w * h) * 9 / 10);
        if (degrees == 30) thirty = BytesOf(turned.get());
        if (degrees > 360) {
            // Two whole turns more: the same result up to rounding of the angle.
            const std::string again = BytesOf(turned.get());
            ASSERT_EQ(again.size(), thirty.size());
            EXPECT_EQ(again.substr(0, 40), thirty.substr(0, 40));
            size_t differ = 0;
            for (size_t i = 0; i < again.size(); ++i) differ += again[i] != thirty[i];
            // Adding 720 degrees can shift the rounding of a few pixels, so up to about one byte
            // in a hundred may differ.
            EXPECT_LT(differ, again.size() / 100);
        }
    }
    // The fallback value of last would let a result without the pixel pass; this makes sure that
    // real matches were compared.
    EXPECT_GE(found, 4);
}

} // namespace
