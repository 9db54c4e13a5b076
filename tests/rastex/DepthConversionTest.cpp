/*
 * Checks the conversions between bitmap depths by building small packed bitmaps byte by byte and
 * comparing the converted bytes with values worked out by hand. Widening, lookup with a row
 * offset, error diffusion and the palette search are tested apart, and a last test covers the
 * refusals. Converters return a new bitmap and the tests own both it and the input, so each handle
 * goes into a Dib that frees it. Boxes are recorded while converters run, which lets the tests
 * demand silence on success and one exact text on refusal.
 */
#include "platform/fw/MessageService.h"
#include "rastex/DepthConversion.h"
#include "rastex/WholeBitmap.h"
#include "tests/rastex/DibBuilders.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace rastex_test;

namespace {

// Table entries are stored blue, green, red, zero. Index 0 is black and index 1 white, so a set
// bit in a 1-bit row is a white pixel.
const std::string kBlackWhite = Bytes({0, 0, 0, 0, 255, 255, 255, 0});

TEST(DepthConversion, WideningKeepsIndicesAndPadsTheTable)
{
    fw::ScopedRecordingMessages messages;
    // 10 pixels: 1011000110.
    Dib one(DibOf(InfoHeader(10, 1, 1, 2) + kBlackWhite + Bytes({0xB1, 0x80, 0, 0})));
    Dib four(DIB1To4(one.get()));
    ASSERT_NE(four, nullptr);
    const BITMAPINFOHEADER h = HeaderOf(four.get());
    EXPECT_EQ(h.biBitCount, 4);
    EXPECT_EQ(h.biClrUsed, 16u);
    // The table is widened to 16 entries, but the count of important colours keeps the 2 the
    // source had. The next step does the same with 16 out of 256.
    EXPECT_EQ(h.biClrImportant, 2u);
    EXPECT_EQ(h.biSizeImage, 8u);
    EXPECT_EQ(BytesOf(four.get()).substr(40, 64), kBlackWhite + std::string(56, '\0'));
    // Two pixels share a byte, the left one in the high half: 1, 0, 1, 1 become 0x10, 0x11. Ten
    // pixels fill 5 bytes, padded to 8.
    EXPECT_EQ(PixelsOf(four.get()), Bytes({0x10, 0x11, 0x00, 0x01, 0x10, 0, 0, 0}));

    Dib eight(DIB4To8(four.get()));
    ASSERT_NE(eight, nullptr);
    EXPECT_EQ(HeaderOf(eight.get()).biClrUsed, 256u);
    EXPECT_EQ(HeaderOf(eight.get()).biClrImportant, 16u);
    EXPECT_EQ(PixelsOf(eight.get()), Bytes({1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0}));
    // The direct call must match the two single steps byte for byte, header and table included.
    Dib chained(DIB1To8(one.get()));
    EXPECT_EQ(BytesOf(chained.get()), BytesOf(eight.get()));

    Dib wide(DIB1To24(one.get()));
    EXPECT_EQ(Bgr(wide.get(), 0, 0), Bytes({255, 255, 255}));
    EXPECT_EQ(Bgr(wide.get(), 1, 0), Bytes({0, 0, 0}));
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST(DepthConversion, LookingUpSixteenAndThirtyTwoBitsAndRowOffsets)
{
    fw::ScopedRecordingMessages messages;
    // The words are 0x7FFF and 0x001F, low byte first, with five bits per colour and blue lowest.
    Dib sixteen(DibOf(InfoHeader(2, 1, 16) + Bytes({0xFF, 0x7F, 0x1F, 0x00})));
    Dib wide(DIB8To24(sixteen.get(), 0));
    ASSERT_NE(wide, nullptr);
    // A full five-bit value becomes 31 x 8 = 248, not 255: the low three bits stay zero.
    EXPECT_EQ(Bgr(wide.get(), 0, 0), Bytes({248, 248, 248}));
    EXPECT_EQ(Bgr(wide.get(), 1, 0), Bytes({248, 0, 0}));
    EXPECT_EQ(HeaderOf(wide.get()).biClrUsed, 0u);

    // 32 bits: the pixels lie behind the one table entry; the fourth byte goes.
    Dib quads(DibOf(InfoHeader(1, 1, 32) + Bytes({9, 9, 9, 9}) + Bytes({1, 2, 3, 4})));
    Dib three(DIB8To24(quads.get(), 0));
    EXPECT_EQ(PixelsOf(three.get()), Bytes({1, 2, 3, 0}));

    // Height 5, row offset 2: rows 2, 3, 4, then black.
    std::string table, rows;
    // Entry i is the grey i + 1 and row y holds index y, so each output row shows which source row
    // it came from, and none of them can be mistaken for the black fill.
    for (int i = 0; i < 5; ++i) table += Bytes({i + 1, i + 1, i + 1, 0});
    for (int y = 0; y < 5; ++y) rows += Bytes({y, 0, 0, 0});
    Dib eight(DibOf(InfoHeader(1, 5, 8, 5) + table + rows));
    Dib shifted(DIB8To24(eight.get(), 2));
    EXPECT_EQ(PixelsOf(shifted.get()), Bytes({3, 3, 3, 0, 4, 4, 4, 0, 5, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // With a single row, an offset of 1 leaves nothing to copy, so the whole output is black: 6
    // bytes padded to 8.
    Dib sixteenShifted(DIB16To24(sixteen.get(), 1));
    EXPECT_EQ(PixelsOf(sixteenShifted.get()), std::string(8, '\0'));

    // 4 bits are not DIB8To24's: null and no box; DIB4To24 takes them.
    Dib four(DibOf(InfoHeader(2, 1, 4, 2) + kBlackWhite + Bytes({0x10, 0, 0, 0})));
    EXPECT_EQ(DIB8To24(four.get(), 0), nullptr);
    EXPECT_TRUE(messages.service.shown.empty());
    Dib fourWide(DIB4To24(four.get()));
    // The byte 0x10 holds index 1, then index 0: a white pixel, then a black one.
    EXPECT_EQ(PixelsOf(fourWide.get()), Bytes({255, 255, 255, 0, 0, 0, 0, 0}));

    // 24 bits are copied as they are.
    Dib copy(DIB8To24(fourWide.get(), 0));
    EXPECT_EQ(BytesOf(copy.get()), BytesOf(fourWide.get()));
}

TEST(DepthConversion, ErrorDiffusionToOneAndFourBits)
{
    fw::ScopedRecordingMessages messages;
    Dib grey(Uniform24(3, 2, 128, 128, 128));
    Dib one(DIB24To1(grey.get()));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(HeaderOf(one.get()).biClrUsed, 2u);
    EXPECT_EQ(BytesOf(one.get()).substr(40, 8), kBlackWhite);
    // (0, 0): 128 is white, error -127; (1, 0) gets -127 x 3 / 8 = -47: 81, black,
    // error 81; (2, 0) gets 128 + 81 x 3 / 8 = 158, white. Row 1 by the same rules:
    // (0, 1) 128 - 47 = 81 black; (1, 1) 128 - 31 + 30 + 30 = 157 white; (2, 1) 128 + 20 - 37 - 17 = 94 black.
    EXPECT_EQ(PixelsOf(one.get()), Bytes({0xA0, 0, 0, 0, 0x40, 0, 0, 0}));
    // White has no error to pass on, so it stays white throughout. Nine pixels put the last one in
    // the top bit of a second byte. The nested Dib temporaries live until the end of the whole
    // expression, so the input is still there while it is converted.
    EXPECT_EQ(PixelsOf(Dib(DIB24To1(Dib(Uniform24(9, 2, 255, 255, 255)).get())).get()),
              Bytes({0xFF, 0x80, 0, 0, 0xFF, 0x80, 0, 0}));
    EXPECT_EQ(PixelsOf(Dib(DIB24To1(Dib(Uniform24(9, 2, 0, 0, 0)).get())).get()), std::string(8, '\0'));

    Dib sixteen(DIB24To4(grey.get()));
    ASSERT_NE(sixteen, nullptr);
    EXPECT_EQ(HeaderOf(sixteen.get()).biClrImportant, 16u);
    EXPECT_EQ(BytesOf(sixteen.get()).substr(40 + 4 * 9, 4), Bytes({255, 0, 0, 0})); // entry 9 is blue
    // All six pixels take entry 7, so no error carried over moves one to another entry. The third
    // pixel of a row sits in a high half, with the low half left zero.
    EXPECT_EQ(PixelsOf(sixteen.get()), Bytes({0x77, 0x70, 0, 0, 0x77, 0x70, 0, 0}));
    // The input is left alone.
    EXPECT_EQ(BytesOf(grey.get()), BytesOf(Dib(Uniform24(3, 2, 128, 128, 128)).get()));

    // Through 8 bits: the grey's index.
    Dib eight(DibOf(InfoHeader(2, 1, 8, 1) + Bytes({128, 128, 128, 0}) + Bytes({0, 0, 0, 0})));
    EXPECT_EQ(PixelsOf(Dib(DIB8To4(eight.get())).get()), Bytes({0x77, 0, 0, 0}));
    // The same start as the grey row above: 128 turns white, and its neighbour drops to 81 and
    // turns black.
    EXPECT_EQ(PixelsOf(Dib(DIB8To1(eight.get())).get()), Bytes({0x80, 0, 0, 0}));
    EXPECT_TRUE(messages.service.shown.empty());

    // A 24-bit picture with a colour table is read from behind it.
    Dib tabled(DibOf(InfoHeader(1, 1, 24, 1) + Bytes({0, 0, 0, 0}) + Bytes({255, 255, 255, 0})));
    // The table entry is black and the pixel white. Taking the table for pixels would give 0
    // instead of 0x80.
    EXPECT_EQ(PixelsOf(Dib(DIB24To1(tabled.get())).get()), Bytes({0x80, 0, 0, 0}));
}

TEST(DepthConversion, NearestPaletteIndexNeverMeasuresEntryZero)
{
    const std::string header = InfoHeader(1, 1, 8, 3);
    const std::string table = Bytes({10, 10, 10, 0, 0, 0, 250, 0, 250, 0, 0, 0});
    const std::string block = header + table;
    // The function gets only the header's address and finds the table directly behind it, so both
    // must lie in one block, and that block must outlive the pointer.
    const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(block.data());
    // With one colour there is nothing to measure, and 0 is the answer left over.
    EXPECT_EQ(rastex::FindNearestPaletteIndex(10, 10, 10, 1, h), 0);
    // By squared differences, entries 1 and 2 are equally far away, 240 x 240 + 100 + 100 = 57800
    // each, and the first one found is kept.
    EXPECT_EQ(rastex::FindNearestPaletteIndex(10, 10, 10, 3, h), 1); // entry 0 is exact but not measured
    EXPECT_EQ(rastex::FindNearestPaletteIndex(0, 0, 255, 3, h), 2);
    // 506 is taken as 250, which is exactly the red of entry 1.
    EXPECT_EQ(rastex::FindNearestPaletteIndex(256 + 250, 0, 0, 3, h), 1); // modulo 256
    EXPECT_EQ(rastex::ColorDistance2(3, -4, 12), 169);
}

TEST(DepthConversion, RefusalsShowEachConvertersText)
{
    // A header size of 12 marks the old OS/2 layout, which the converters are expected to turn
    // down by name.
    Dib os2(DibOf(Le32(12) + std::string(60, '\0')));
    Dib rle4(DibOf(InfoHeader(1, 1, 4, 2, BI_RLE4) + kBlackWhite + Bytes({0, 1})));
    Dib rle8(DibOf(InfoHeader(1, 1, 8, 2, BI_RLE8) + kBlackWhite + Bytes({0, 1})));
    Dib rle16(DibOf(InfoHeader(1, 1, 16, 0, BI_RLE8) + Bytes({0, 1})));
    Dib rle32(DibOf(InfoHeader(1, 1, 32, 1, BI_RLE8) + Bytes({0, 0, 0, 0, 0, 1})));
    Dib eight(DibOf(InfoHeader(1, 1, 8, 2) + kBlackWhite + Bytes({0, 0, 0, 0})));
    // The header promises 4 rows of 12 bytes, but the block ends right behind it.
    Dib short24(DibOf(InfoHeader(4, 4, 24))); // no rows
    using Converter = std::function<HDIB(HDIB)>;
    // The texts are compared exactly, with their mix of German and English and spellings such as
    // "DIB4to8" kept as they are. Lambdas supply the row offset where a converter takes one. In
    // the last case the report carries the name of the inner step, not of the converter called.
    const struct {
        const char* name;
        Converter convert;
        HDIB input;
        std::wstring text;
    } cases[] = {
        {"1To4 null", DIB1To4, nullptr, L"DIB1To4: Keine DIB vorhanden!"},
        {"1To4 os2", DIB1To4, os2.get(), L"DIB1To4: OS/2-Bitmaps not supported!"},
        {"1To4 depth", DIB1To4, eight.get(), L"DIB1To4: No 1-Bit-DIB!"},
        {"4To8 null", DIB4To8, nullptr, L"DIB4To8: No DIB!"},
        {"4To8 os2", DIB4To8, os2.get(), L"DIB4To8: Keine Unterstützung für OS/2-Bitmaps!"},
        {"4To8 depth", DIB4To8, eight.get(), L"DIB4To8: No 4-Bit-DIB!"},
        {"4To8 rle", DIB4To8, rle4.get(), L"DIB4to8: No RLE-DIB!"},
        {"8To24 null", [](HDIB d) { return DIB8To24(d, 0); }, nullptr, L"DIB8To24: Keine DIB vorhanden!"},
        {"8To24 os2", [](HDIB d) { return DIB8To24(d, 0); }, os2.get(), L"DIB8To24: OS/2-Bitmaps not supported!"},
        {"8To24 rle", [](HDIB d) { return DIB8To24(d, 0); }, rle8.get(), L"DIB8To24: Es liegt eine RLE-DIB vor!"},
        {"16To24 null", [](HDIB d) { return DIB16To24(d, 0); }, nullptr, L"DIB16To24: Keine DIB vorhanden!"},
        {"16To24 depth", [](HDIB d) { return DIB16To24(d, 0); }, eight.get(), L"DIB16To24: No 16-Bit-DIB!"},
        {"16To24 rle", [](HDIB d) { return DIB16To24(d, 0); }, rle16.get(), L"DIB16To24: No RLE-DIB!"},
        {"32To24 os2", [](HDIB d) { return DIB32To24(d, 0); }, os2.get(), L"DIB32To24: OS/2-Bitmaps not supported!"},
        {"32To24 depth", [](HDIB d) { return DIB32To24(d, 0); }, eight.get(), L"DIB32To24: No 32-Bit-DIB!"},
        {"32To24 rle", [](HDIB d) { return DIB32To24(d, 0); }, rle32.get(), L"DIB32To24: No RLE-DIB!"},
        {"_24To1 null", rastex::_DIB24To1, nullptr, L"_DIB24To1: No DIB!"},
        {"_24To1 os2", rastex::_DIB24To1, os2.get(), L"_DIB24To1: OS/2-Bitmaps not supported!"},
        {"_24To1 depth", rastex::_DIB24To1, eight.get(), L"_DIB24To1: No 24-Bit-DIB!"},
        {"_24To1 rows", rastex::_DIB24To1, short24.get(), L"_DIB24To1: Out of memory!"},
        {"_24To4 os2", rastex::_DIB24To4, os2.get(), L"_DIB24To4: Keine Unterstützung für OS/2-Bitmaps!"},
        {"_24To4 depth", rastex::_DIB24To4, eight.get(), L"_DIB24To4: Es liegt keine 24-Bit-DIB vor!"},
        {"_24To4 rows", rastex::_DIB24To4, short24.get(), L"_DIB24to4: Out of memory!"},
        {"1To8 null", DIB1To8, nullptr, L"DIB1To8: No DIB!"},
        {"1To24 null", DIB1To24, nullptr, L"DIB1To24: No DIB!"},
        {"4To24 null", DIB4To24, nullptr, L"DIB4To24: No DIB!"},
        {"24To1 null", DIB24To1, nullptr, L"DIB24To1: No DIB!"},
        {"8To1 null", DIB8To1, nullptr, L"DIB8To1: Keine DIB vorhanden!"},
        {"4To1 null", DIB4To1, nullptr, L"DIB4To1: Keine DIB vorhanden!"},
        {"24To4 null", DIB24To4, nullptr, L"DIB24To4: Keine DIB vorhanden!"},
        {"8To4 null", DIB8To4, nullptr, L"DIB8To4: No DIB!"},
        {"chain step", DIB1To24, eight.get(), L"DIB1To4: No 1-Bit-DIB!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh recorder for each case, so the count of one box below belongs to this call
        // alone.
        fw::ScopedRecordingMessages messages;
        // A null input gives an empty string here, so the null cases run through the same
        // comparison as the others.
        const std::string before = BytesOf(c.input);
        EXPECT_EQ(c.convert(c.input), nullptr);
        // This must stop the test, as the next lines read the first box; it also skips the
        // remaining cases.
        ASSERT_EQ(messages.service.shown.size(), 1u);
        EXPECT_EQ(messages.service.shown[0].text, c.text);
        EXPECT_EQ(messages.service.shown[0].caption, L"Info");
        EXPECT_EQ(BytesOf(c.input), before);
    }
    // A bitfield picture whose block is shorter than its rows is refused, not read past.
    fw::ScopedRecordingMessages messages;
    // Two rows of 4 bytes need 8, while both the stated image size and the data behind the header
    // are 4.
    Dib shortBitfields(DibOf(InfoHeader(2, 2, 16, 0, BI_BITFIELDS, 4) + Bytes({1, 2, 3, 4})));
    EXPECT_EQ(DIB16To24(shortBitfields.get(), 0), nullptr);
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, L"DIB16To24: Out of memory!");
}

} // namespace
