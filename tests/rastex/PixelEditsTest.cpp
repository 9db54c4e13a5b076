/*
 * Checks the pixel and palette operations on tiny bitmaps whose results can be worked out by hand.
 * Most tests compare raw bytes, so blue-green-red order, row padding and the fourth byte of table
 * entries count as part of the result. The recorders for messages and progress show which refusals
 * speak and which stay silent.
 */
#include "platform/fw/MessageService.h"
#include "rastex/PixelEdits.h"
#include "rastex/WholeBitmap.h"
#include "tests/rastex/DibBuilders.h"

#include <gtest/gtest.h>

using namespace rastex_test;

namespace {

// One row of 24-bit pixels given as red, green, blue.
HDIB Row24(std::initializer_list<std::array<int, 3>> rgb)
{
    std::string row;
    for (const auto& p : rgb) row += Bytes({p[2], p[1], p[0]});
    // Bitmap rows are padded to multiples of four: three pixels take 9 bytes and are stored in 12.
    row.resize((row.size() + 3) / 4 * 4, '\0');
    return DibOf(InfoHeader(int32_t(rgb.size()), 1, 24, 0, 0, uint32_t(row.size())) + row);
}

TEST(PixelEdits, GreyLevelsOfPixelsAndOfColourTables)
{
    fw::ScopedRecordingMessages messages;
    fw::ScopedRecordingProgress progress;
    Dib colours(Row24({{255, 0, 0}, {0, 0, 255}, {255, 255, 255}}));
    Dib grey(GrayDIB(colours.get()));
    ASSERT_NE(grey, nullptr);
    // Weights of 77, 151 and 28 over 256 fit these values: red gives 77 * 255 / 256 = 76.7, cut to
    // 76, and blue 27.9, cut to 27. The three zeros at the end are row padding.
    EXPECT_EQ(PixelsOf(grey.get()), Bytes({76, 76, 76, 27, 27, 27, 255, 255, 255, 0, 0, 0}));
    ASSERT_EQ(progress.service.windows.size(), 1u);
    EXPECT_EQ(progress.service.windows[0].captions, (std::vector<std::wstring>{L"Conversion", L"Progress: "}));
    EXPECT_EQ(progress.service.windows[0].positions, (std::vector<int>{0, 0}));
    EXPECT_TRUE(progress.service.windows[0].destroyed);

    const std::string pixels = Bytes({0, 1, 0, 0});
    Dib eight(DibOf(InfoHeader(2, 1, 8, 2) + Bytes({0, 0, 255, 7, 255, 0, 0, 9}) + pixels));
    Dib eightGrey(GrayDIB(eight.get()));
    // Only the table turns grey. The pixel indices stay, and so do the fourth bytes 7 and 9.
    EXPECT_EQ(BytesOf(eightGrey.get()).substr(40), Bytes({76, 76, 76, 7, 27, 27, 27, 9}) + pixels);
    EXPECT_EQ(progress.service.windows.size(), 1u); // tables need no progress
    EXPECT_TRUE(messages.service.shown.empty());

    EXPECT_EQ(GrayDIB(nullptr), nullptr);
    EXPECT_EQ(InvertDIB(nullptr), nullptr);
    EXPECT_EQ(ModColors(nullptr), nullptr);
    // Of the three calls with null only GrayDIB shows a message; the refusal of the RLE bitmap
    // below adds none, so the count stays at one.
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, L"GrayDIB: No DIB!");
    Dib rle(DibOf(InfoHeader(1, 1, 8, 1, BI_RLE8) + Bytes({0, 0, 0, 0, 0, 1})));
    EXPECT_EQ(GrayDIB(rle.get()), nullptr);
    EXPECT_EQ(messages.service.shown.size(), 1u);
}

TEST(PixelEdits, InversionTwiceGivesThePictureBack)
{
    fw::ScopedRecordingMessages messages;
    Dib picture(Row24({{1, 2, 3}, {200, 100, 0}}));
    Dib inverted(InvertDIB(picture.get()));
    // Padding is not inverted: the six colour bytes become 255 minus their value, the last two
    // remain 0.
    EXPECT_EQ(PixelsOf(inverted.get()), Bytes({252, 253, 254, 255, 155, 55, 0, 0}));
    Dib back(InvertDIB(inverted.get()));
    EXPECT_EQ(BytesOf(back.get()), BytesOf(picture.get()));

    Dib eight(DibOf(InfoHeader(1, 1, 8, 1) + Bytes({0, 10, 255, 7}) + Bytes({0, 0, 0, 0})));
    // The temporary Dib lives until the end of the full expression, so the inverted bitmap still
    // exists while its bytes are read.
    EXPECT_EQ(BytesOf(Dib(InvertDIB(eight.get())).get()).substr(40, 4), Bytes({255, 245, 0, 7}));
}

TEST(PixelEdits, FalseColoursRunFromGreenThroughYellowToRed)
{
    fw::ScopedRecordingMessages messages;
    std::string table;
    for (int i = 0; i < 256; ++i) table += Bytes({i, i, i, 0});
    Dib grey(DibOf(InfoHeader(4, 1, 8, 256) + table + Bytes({0, 127, 128, 255})));
    Dib colours(ModColors(grey.get()));
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(HeaderOf(colours.get()).biBitCount, 24);
    // Up to 127 green stays at 255 and red is twice the grey value, 254 at the end; from 128 red
    // stays at 255 and green falls by two a step, from 255 down to 255 - 2 * 127 = 1.
    EXPECT_EQ(PixelsOf(colours.get()), Bytes({0, 255, 0, 0, 255, 254, 0, 255, 255, 0, 1, 255}));

    Dib four(DibOf(InfoHeader(2, 1, 4, 2) + Bytes({0, 0, 0, 0, 1, 1, 1, 0}) + Bytes({0x01, 0, 0, 0})));
    EXPECT_EQ(ModColors(four.get()), nullptr);
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST(PixelEdits, SetPixelValChangesOnlyPixelsInside)
{
    Dib dib(CreateEmptyDIB_RGB(3, 2));
    const std::string before = BytesOf(dib.get());
    // Each pair lies just outside one edge of the 3 x 2 bitmap.
    for (const auto& [x, y] : {std::pair{3, 0}, {0, -1}, {-1, 0}, {0, 2}}) SetPixelVal(dib.get(), x, y, 1, 2, 3);
    EXPECT_EQ(BytesOf(dib.get()), before);
    SetPixelVal(dib.get(), 2, 1, 1, 2, 3);
    EXPECT_EQ(Bgr(dib.get(), 2, 1), Bytes({3, 2, 1}));
    // The same column in the other row is still white, the colour an empty bitmap starts with.
    EXPECT_EQ(Bgr(dib.get(), 2, 0), Bytes({255, 255, 255}));

    Dib eight(DibOf(InfoHeader(1, 1, 8, 1) + Bytes({0, 0, 0, 0, 5, 0, 0, 0})));
    const std::string eightBefore = BytesOf(eight.get());
    SetPixelVal(eight.get(), 0, 0, 1, 2, 3);
    SetPixelVal(nullptr, 0, 0, 1, 2, 3);
    EXPECT_EQ(BytesOf(eight.get()), eightBefore);
}

TEST(PixelEdits, PaletteCopiesTakeNewFlagsUnless0xFF)
{
    const PALETTEENTRY entries[] = {{1, 2, 3, 0}, {4, 5, 6, 1}, {7, 8, 9, 2}};
    HPALETTE palette = CreatePalette(entries, 3);
    // Only the low byte counts: 0x1FF acts like 0xFF and keeps the old flags, 0x104 acts like 4.
    for (const int flags : {0xFF, 0x1FF, 4, 0x104}) {
        SCOPED_TRACE(flags);
        HPALETTE copy = CopyPaletteWithChangingFlags(palette, flags);
        ASSERT_EQ(GetPaletteEntryCount(copy), 3u);
        for (unsigned i = 0; i < 3; ++i) {
            EXPECT_EQ(copy->entries[i].peRed, entries[i].peRed);
            EXPECT_EQ(copy->entries[i].peFlags, (flags & 0xFF) == 0xFF ? entries[i].peFlags : 4);
        }
        DeletePalette(copy);
    }
    EXPECT_EQ(CopyPaletteWithChangingFlags(nullptr, 4), nullptr);
    EXPECT_EQ(GetPaletteEntryCount(nullptr), 0u);
    DeletePalette(palette);
}

} // namespace
