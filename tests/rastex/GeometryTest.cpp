/*
 * Checks resizing, enlarging, reducing, video line repair and cropping on random and hand-made
 * bitmaps. Each test builds a source, calls one operation and compares the stored pixel bytes,
 * with rows numbered in the order they are stored. Messages shown to the user are recorded and
 * compared as one string in which a semicolon ends each message, so an empty string means a silent
 * call. Refused or damaged sources must give null.
 */
#include "platform/fw/MessageService.h"
#include "platform/fw/ProgressService.h"
#include "rastex/Geometry.h"
#include "tests/rastex/DibBuilders.h"

#include <gtest/gtest.h>

using namespace rastex_test;

namespace {

// The index of pixel (x, y) of a 1-, 4- or 8-bit bitmap, rows as stored.
unsigned IndexAt(HDIB dib, int x, int y)
{
    const BITMAPINFOHEADER h = HeaderOf(dib);
    // Rows are rounded up to whole 32-bit units: nine pixels of 4 bits are 36 bits, (36 + 31) / 32
    // = 2 units, so 8 bytes.
    const size_t stride = (size_t(h.biWidth) * h.biBitCount + 31) / 32 * 4;
    const std::string pixels = PixelsOf(dib);
    const uint8_t* r = reinterpret_cast<const uint8_t*>(pixels.data()) + stride * size_t(y);
    switch (h.biBitCount) {
    // The leftmost pixel sits in the highest bit: x = 2 shifts right by 5. The shift binds tighter
    // than the mask, so no brackets are needed.
    case 1: return r[x / 8] >> (7 - x % 8) & 1u;
    // The even pixel of each pair is in the upper half of the byte; the mask clears the other
    // half.
    case 4: return (x % 2 ? r[x / 2] : r[x / 2] >> 4) & 15u;
    default: return r[x];
    }
}

TEST(Geometry, ResizeKeepsOrWidensTheDepthAndRefusesFewerThan8Bits)
{
    struct Case {
        uint16_t bits;
        uint16_t resultBits; // 0: refused
    };
    for (const Case c : {Case{1, 0}, Case{4, 0}, Case{8, 24}, Case{16, 24}, Case{24, 24}, Case{32, 32}}) {
        SCOPED_TRACE(c.bits);
        fw::ScopedRecordingMessages messages;
        Dib source(RandomDib(7, 5, c.bits, c.bits));
        const std::string before = BytesOf(source.get());
        // Asking for the picture's own size separates the change of depth from any resampling.
        Dib out(ResizeDIB(source.get(), 7, 5, 0));
        EXPECT_EQ(BytesOf(source.get()), before);
        if (c.resultBits == 0) {
            EXPECT_EQ(out, nullptr);
            EXPECT_EQ(Messages(messages), "No DIB!;");
            continue;
        }
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(HeaderOf(out.get()).biBitCount, c.resultBits);
        EXPECT_EQ(Messages(messages), "");
        // Sources of 8 and 16 bits come out with 24, so their pixel bytes cannot be compared
        // directly.
        if (c.bits >= 24) {
            EXPECT_EQ(PixelsOf(out.get()), PixelsOf(source.get())); // own size: an exact copy
        }
    }
    fw::ScopedRecordingMessages messages;
    EXPECT_EQ(ResizeDIB(nullptr, 4, 4, 0), nullptr);
    EXPECT_EQ(Messages(messages), "No DIB!;");
    EXPECT_EQ(EnlargeDIB(nullptr, 4, 4, 0), nullptr);
    Dib source(RandomDib(4, 4, 24, 1));
    EXPECT_EQ(EnlargeDIB(source.get(), 0, 4, 0), nullptr);
    EXPECT_EQ(SmallerDIB(source.get(), 4, 0, 0), nullptr);
    // Only ResizeDIB reports a missing picture. The null and zero-size calls to the other two add
    // nothing, so its one message is still alone.
    EXPECT_EQ(Messages(messages), "No DIB!;");
}

TEST(Geometry, AreaResamplingHalvesByTheRoundedMeanAndDoublesByRepeating)
{
    fw::ScopedRecordingMessages messages;
    Dib source(RandomDib(8, 6, 24, 7));
    Dib half(ResizeDIB(source.get(), 4, 3, 0));
    ASSERT_NE(half, nullptr);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            for (int k = 0; k < 3; ++k) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) sum += uint8_t(Bgr(source.get(), 2 * x + dx, 2 * y + dy)[k]);
                // Adding 2 before dividing by 4 rounds half up: a sum of 10, mean 2.5, gives 3,
                // and a sum of 9 gives 2.
                EXPECT_EQ(uint8_t(Bgr(half.get(), x, y)[k]), (sum + 2) / 4) << x << "," << y << "," << k;
            }

    Dib wide(ResizeDIB(source.get(), 16, 6, 0));
    ASSERT_NE(wide, nullptr);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_EQ(Bgr(wide.get(), x, y), Bgr(source.get(), x / 2, y)) << x << "," << y;

    // Narrower and taller: smaller first, then larger.
    Dib flat(RandomDib(100, 50, 24, 3));
    Dib tall(ResizeDIB(flat.get(), 50, 100, 0));
    // The temporary Dib lives until the end of the whole expression, so EnlargeDIB still reads a
    // valid bitmap, which is released afterwards.
    Dib steps(EnlargeDIB(Dib(SmallerDIB(flat.get(), 50, 50, 0)).get(), 50, 100, 0));
    ASSERT_NE(tall, nullptr);
    EXPECT_EQ(BytesOf(tall.get()), BytesOf(steps.get()));

    // A picture stored top row first comes out upright, bottom row first.
    Dib topDown(DibOf(InfoHeader(1, -2, 24) + Bytes({1, 2, 3, 0, 4, 5, 6, 0})));
    // The padding byte is 0 in the source and 255 in the result, because the rows are written into
    // a newly made bitmap.
    EXPECT_EQ(PixelsOf(Dib(ResizeDIB(topDown.get(), 1, 2, 0)).get()), Bytes({4, 5, 6, 255, 1, 2, 3, 255}));
    EXPECT_EQ(Messages(messages), "");
}

TEST(Geometry, ResamplingShowsItsProgressEveryTwentyRows)
{
    fw::ScopedRecordingMessages messages;
    fw::ScopedRecordingProgress progress;
    Dib source(RandomDib(10, 90, 24, 2));
    Dib out(SmallerDIB(source.get(), 5, 45, 1));
    ASSERT_NE(out, nullptr);
    const auto& windows = progress.service.windows;
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].captions.back(), L"Progress: ");
    // After the initial 0 come rows 0, 20 and 40 of the 45 result rows: 2000 / 45 = 44 and 4000 /
    // 45 = 88, rounded down.
    EXPECT_EQ(windows[0].positions, (std::vector<int>{0, 0, 44, 88})); // made at 0
    EXPECT_TRUE(windows[0].destroyed);
    EXPECT_NE(Dib(ResizeDIB(source.get(), 5, 45, 0)), nullptr); // without the flag, no window
    EXPECT_EQ(windows.size(), 1u);
}

TEST(Geometry, EnlargingIndexedPicturesKeepsTheirDepthAndTable)
{
    fw::ScopedRecordingMessages messages;
    for (const uint16_t bits : {1, 4}) {
        SCOPED_TRACE(bits);
        Dib source(RandomDib(4, 4, bits, bits));
        Dib out(EnlargeDIB(source.get(), 8, 8, 0));
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(HeaderOf(out.get()).biBitCount, bits);
        // There are 2 to the power of bits entries of four bytes: 8 bytes for 1 bit, 64 for 4
        // bits. The table follows the 40-byte header.
        const size_t table = 4u << bits;
        EXPECT_EQ(BytesOf(out.get()).substr(40, table), BytesOf(source.get()).substr(40, table));
        // At these depths each source pixel becomes a 2 x 2 block of the same index; no mid colour
        // is looked up as in the 8-bit cases below.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) EXPECT_EQ(IndexAt(out.get(), x, y), IndexAt(source.get(), x / 2, y / 2));
    }

    // Black and white with grey between them: the added pixel takes grey; the
    // last pixel of the row pairs with itself.
    const std::string table = Bytes({0, 0, 0, 0, 255, 255, 255, 0, 128, 128, 128, 0});
    Dib row(DibOf(InfoHeader(2, 1, 8, 3) + table + Bytes({0, 1, 0, 0})));
    Dib wide(EnlargeDIB(row.get(), 4, 1, 0));
    ASSERT_NE(wide, nullptr);
    // Index 2, grey 128, is the table's closest colour to the middle of 0 and 255.
    EXPECT_EQ(PixelsOf(wide.get()), Bytes({0, 2, 1, 1}));

    // Rows between two placed rows take the mid colour; rows above the last
    // placed one repeat it.
    Dib column(DibOf(InfoHeader(1, 2, 8, 3) + table + Bytes({0, 0, 0, 0, 1, 0, 0, 0})));
    // Going from two rows to five places the source rows at 0 and 2. Row 1 lies between them, and
    // rows 3 and 4 have no placed row above them.
    Dib tall(EnlargeDIB(column.get(), 1, 5, 0));
    ASSERT_NE(tall, nullptr);
    std::string rows;
    for (int y = 0; y < 5; ++y) rows += char(IndexAt(tall.get(), 0, y));
    EXPECT_EQ(rows, Bytes({0, 2, 1, 1, 1}));
    EXPECT_EQ(Messages(messages), "");
}

TEST(Geometry, ReduceVideoLinesRebuildsTheOtherRowsFromTheirNeighbours)
{
    fw::ScopedRecordingMessages messages;
    const std::string pad = Bytes({0, 0});
    // The values 200 and 90 fill rows 0 and 2, which mode 0 has to replace, so neither may turn up
    // in its result.
    const std::string source = Bytes({200, 200, 200, 200, 200, 200}) + pad + Bytes({11, 12, 13, 14, 15, 16}) + pad +
                               Bytes({90, 90, 90, 90, 90, 90}) + pad + Bytes({20, 31, 42, 53, 64, 75}) + pad;
    Dib frame(DibOf(InfoHeader(2, 4, 24) + source));
    Dib odd(ReduceVideoLines(frame.get(), 0));
    ASSERT_NE(odd, nullptr);
    // Each row takes 8 bytes, six of pixels and two of padding, so row 1 starts at 8 and row 3 at
    // 24.
    const std::string row1 = source.substr(8, 8), row3 = source.substr(24, 8);
    // New bitmaps come with their padding set.
    const std::string set = Bytes({255, 255});
    const std::string kept1 = row1.substr(0, 6) + set, kept3 = row3.substr(0, 6) + set;
    // Row 0 has no row below it and repeats row 1. Row 2 is the mean of rows 1 and 3 rounded down:
    // (11 + 20) / 2 = 15.
    EXPECT_EQ(PixelsOf(odd.get()), kept1 + kept1 + Bytes({15, 21, 27, 33, 39, 45}) + set + kept3);

    Dib even(ReduceVideoLines(frame.get(), 1));
    // Mode 1 keeps rows 0 and 2 instead, so row 3 has a neighbour on one side only.
    EXPECT_EQ(PixelsOf(even.get()).substr(24, 6), source.substr(16, 6)); // last row repeats the one below

    Dib single(DibOf(InfoHeader(2, 1, 24) + source.substr(0, 8)));
    // The only row is one to be rebuilt and has no neighbours, so its pixels become 0.
    EXPECT_EQ(PixelsOf(Dib(ReduceVideoLines(single.get(), 0)).get()), std::string(6, '\0') + Bytes({255, 255}));
    EXPECT_EQ(ReduceVideoLines(nullptr, 0), nullptr);
    Dib indexed(RandomDib(2, 4, 8, 1));
    EXPECT_EQ(ReduceVideoLines(indexed.get(), 0), nullptr);
    EXPECT_EQ(Messages(messages), "");
}

TEST(Geometry, CropCutsTheRectangleIntoA24BitPicture)
{
    std::string table;
    for (int i = 0; i < 256; ++i) table += Bytes({i, i, i, 0});
    // Entry i of the table is grey i, so each cropped pixel shows which index it came from.
    Dib indexed(DibOf(InfoHeader(3, 2, 8, 256) + table + Bytes({0, 1, 2, 0, 3, 4, 5, 0})));
    {
        fw::ScopedRecordingMessages messages;
        Dib out(CropDIB(indexed.get(), 1, 1, 2, 1));
        ASSERT_NE(out, nullptr);
        const BITMAPINFOHEADER h = HeaderOf(out.get());
        EXPECT_EQ(h.biBitCount, 24);
        EXPECT_EQ(h.biWidth, 2);
        EXPECT_EQ(h.biHeight, 1);
        // Two pixels take 6 bytes, rounded up to 8 for the row.
        EXPECT_EQ(h.biSizeImage, 8u);
        EXPECT_EQ(h.biXPelsPerMeter, 2953);
        // y = 1 means the second stored row, 3, 4, 5, and x = 1 skips its first pixel. The padding
        // is 0 here, not 255 as in the resized pictures.
        EXPECT_EQ(PixelsOf(out.get()), Bytes({4, 4, 4, 5, 5, 5, 0, 0}));
        EXPECT_EQ(Messages(messages), "");
    }
    struct Refusal {
        const char* name;
        HDIB dib;
        unsigned x, y, w, h;
    };
    Dib four(RandomDib(4, 4, 4, 1));
    // In the last case x + w wraps round to 1 in 32 bits, so a plain check of the sum against the
    // width would let it pass.
    for (const Refusal r :
         {Refusal{"null", nullptr, 0, 0, 1, 1}, Refusal{"4 bits", four.get(), 0, 0, 1, 1},
          Refusal{"too wide", indexed.get(), 2, 0, 2, 1}, Refusal{"too high", indexed.get(), 0, 1, 1, 2},
          Refusal{"wraps", indexed.get(), 0xFFFFFFFFu, 0, 2, 1}}) {
        SCOPED_TRACE(r.name);
        fw::ScopedRecordingMessages messages;
        EXPECT_EQ(CropDIB(r.dib, r.x, r.y, r.w, r.h), nullptr);
        EXPECT_EQ(Messages(messages), "CropDIB: No DIB!;");
    }
}

TEST(Geometry, DamagedOrUnsupportedSourcesGiveNullAndStayAsTheyWere)
{
    std::string grey;
    for (int i = 0; i < 256; ++i) grey += Bytes({i, i, i, 0});
    // Compression 1 is run-length coding for 8 bits: the data is two pixels of index 7, then 0, 1
    // for the end of the bitmap. The 4-bit picture uses compression 2, where 0x12 holds two
    // pixels.
    const std::string rle8 = InfoHeader(2, 2, 8, 256, 1, 4) + grey + Bytes({2, 7, 0, 1});
    const std::string rle4 = InfoHeader(2, 2, 4, 16, 2, 4) + grey.substr(0, 64) + Bytes({2, 0x12, 0, 1});
    // Rows missing at the end of the block.
    const std::string short24 = InfoHeader(4, 4, 24) + std::string(20, '\x40');
    const std::string short8 = InfoHeader(4, 4, 8, 256) + grey + std::string(6, '\x01');
    struct Case {
        const char* name;
        std::string bytes;
        // Lambdas without captures convert to this plain function pointer, so each case can fix
        // its own operation and size.
        HDIB (*change)(HDIB);
        const char* messages;
    };
    const Case cases[] = {
        {"run-length 8 bits enlarged", rle8, [](HDIB d) { return EnlargeDIB(d, 4, 4, 0); },
         "Empty: RLE-Bitmaps not supported!;"},
        {"run-length 4 bits made smaller", rle4, [](HDIB d) { return SmallerDIB(d, 1, 1, 0); }, ""},
        {"short 24 bits made smaller", short24, [](HDIB d) { return SmallerDIB(d, 2, 2, 0); }, ""},
        {"short 24 bits resized", short24, [](HDIB d) { return ResizeDIB(d, 8, 8, 0); }, ""},
        {"short 8 bits enlarged", short8, [](HDIB d) { return EnlargeDIB(d, 8, 8, 0); }, ""},
        {"short 8 bits stretched", short8, [](HDIB d) { return SmallerDIB(d, 2, 2, 0); }, ""},
        {"short 24 bits video lines", short24, [](HDIB d) { return ReduceVideoLines(d, 0); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fw::ScopedRecordingMessages messages;
        // Each case gets a fresh bitmap, because the final check compares all its bytes with the
        // original string after the refused call.
        Dib source(DibOf(c.bytes));
        EXPECT_EQ(c.change(source.get()), nullptr);
        EXPECT_EQ(Messages(messages), c.messages);
        EXPECT_EQ(BytesOf(source.get()), c.bytes);
    }
}

} // namespace
