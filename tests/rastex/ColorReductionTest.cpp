/*
 * Checks the reduction of 24-bit pictures to 8-bit ones with a colour table: by the commonest
 * colours, by median cut, with error diffusion, and to grey levels. Small pictures are built with
 * Row24, reduced, and then judged by their table entries through Entry and by their pixel indices
 * through PixelsOf. The expected colours are multiples of 8 because matching works on the top five
 * bits of a channel. The diffusion is compared with a second, plain version of the algorithm
 * written out in the test.
 */
#include "platform/fw/MessageService.h"
#include "rastex/ColorReduction.h"
#include "rastex/DepthConversion.h"
#include "tests/rastex/DibBuilders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

using namespace rastex_test;

namespace {

using Rgb = std::array<int, 3>;

// One row of 24-bit pixels.
HDIB Row24(const std::vector<Rgb>& rgb, int32_t rows = 1)
{
    std::string row;
    // Pixels are stored blue, green, red, the reverse of the order in Rgb.
    for (const Rgb& p : rgb) row += Bytes({p[2], p[1], p[0]});
    // Rows end on a multiple of 4 bytes: 14 pixels are 42 bytes and are padded to 44. The padding
    // is zero, so it cannot pass for a colour.
    row.resize((row.size() + 3) / 4 * 4, '\0');
    std::string pixels;
    for (int32_t y = 0; y < rows; ++y) pixels += row;
    return DibOf(InfoHeader(int32_t(rgb.size()), rows, 24, 0, 0, uint32_t(pixels.size())) + pixels);
}

// Table entries are stored blue, green, red, unused, and come back here as red, green, blue. The
// offset holds only for a 40-byte header. The casts to uint8_t keep values such as 248 from
// turning negative where char is signed.
Rgb Entry(HDIB dib, int i)
{
    const std::string e = BytesOf(dib).substr(40 + 4 * size_t(i), 4);
    return {uint8_t(e[2]), uint8_t(e[1]), uint8_t(e[0])};
}

TEST(ColorReduction, PopularityTakesTheCommonestCellsLowestFirst)
{
    fw::ScopedRecordingMessages messages;
    // Red five times, green four, blue three, a dark colour twice.
    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, dark{10, 20, 30};
    Dib picture(Row24({red, green, red, blue, green, red, dark, green, blue, red, dark, green, blue, red}));
    const std::string before = BytesOf(picture.get());
    // 2 bits allow 1 << 2 = 4 colours, exactly as many as the picture has, so the order of the
    // entries shows the order by frequency: 5, 4, 3, 2.
    Dib two(ReduceColors(picture.get(), 2, kReduceNoProgress));
    ASSERT_NE(two, nullptr);
    const BITMAPINFOHEADER h = HeaderOf(two.get());
    EXPECT_EQ(h.biBitCount, 8);
    // The result has 8 bits a pixel and a table of 256 whatever number of colours was asked for;
    // the entries beyond the 4 are black.
    EXPECT_EQ(h.biClrUsed, 256u);
    EXPECT_EQ(h.biSizeImage, 16u);
    // The lowest three bits are dropped: 255 becomes 248, and the dark colour 10, 20, 30 becomes
    // 8, 16, 24 in entry 3.
    EXPECT_EQ(Entry(two.get(), 0), (Rgb{248, 0, 0}));
    EXPECT_EQ(Entry(two.get(), 1), (Rgb{0, 248, 0}));
    EXPECT_EQ(Entry(two.get(), 2), (Rgb{0, 0, 248}));
    EXPECT_EQ(Entry(two.get(), 3), (Rgb{8, 16, 24}));
    EXPECT_EQ(Entry(two.get(), 4), (Rgb{0, 0, 0}));
    // Fourteen indices in the order of the picture, then two zero bytes that fill the row up to
    // 16.
    EXPECT_EQ(PixelsOf(two.get()), Bytes({0, 1, 0, 2, 1, 0, 3, 1, 2, 0, 3, 1, 2, 0, 0, 0}));

    // With 256 entries the fifth on repeat the lowest cell left at 1: blue's (31).
    // (A fourth colour seen once would itself lose to blue's lower cell.)
    Dib all(ReduceColors(picture.get(), 8, kReduceNoProgress));
    for (int i = 4; i < 256; ++i) EXPECT_EQ(Entry(all.get(), i), (Rgb{0, 0, 248})) << i;
    EXPECT_EQ(BytesOf(picture.get()), before);
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST(ColorReduction, MedianCutSplitsAtTheMedianPlane)
{
    fw::ScopedRecordingMessages messages;
    fw::ScopedRecordingProgress progress;
    Dib one(Row24({{100, 150, 200}}, 3));
    Dib single(ReduceColors(one.get(), 8, kReduceMedianCut));
    ASSERT_NE(single, nullptr);
    // 100, 150, 200 rounded down to multiples of 8 give 96, 144, 200.
    EXPECT_EQ(Entry(single.get(), 0), (Rgb{96, 144, 200}));
    for (int i = 1; i < 256; ++i) EXPECT_EQ(Entry(single.get(), i), (Rgb{0, 0, 0})) << i;
    // A single colour cannot be split, so one entry is made although 256 were allowed. The total
    // is that of a full tree of splits with 256 leaves, 2 * 256 - 1 = 511, and does not shrink
    // with the picture.
    EXPECT_EQ(g_nPaletteEntries, 1u);
    EXPECT_EQ(g_nMedianCutTotal, 511u);

    // Half black, half red: split along red at plane 0.
    Dib halves(Row24({{0, 0, 0}, {255, 0, 0}, {0, 0, 0}, {255, 0, 0}}));
    Dib two(ReduceColors(halves.get(), 1, kReduceMedianCut));
    EXPECT_EQ(Entry(two.get(), 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(Entry(two.get(), 1), (Rgb{248, 0, 0}));
    EXPECT_EQ(Entry(two.get(), 2), (Rgb{0, 0, 0}));
    EXPECT_EQ(PixelsOf(two.get()), Bytes({0, 1, 0, 1}));
    // One call for the whole and one for each half: 2 * 2 - 1 = 3 for a table of two.
    EXPECT_EQ(g_nMedianCutCalls, 3u);
    EXPECT_TRUE(messages.service.shown.empty());

    // Each reduction showed its steps in one progress window, then closed it.
    ASSERT_EQ(progress.service.windows.size(), 2u);
    const auto& window = progress.service.windows[1];
    EXPECT_EQ(window.captions, (std::vector<std::wstring>{L"Conversion", L"2/4 finding Colortable",
                                                          L"3/4 Colormatching", L"4/4 adjusting DIB"}));
    EXPECT_TRUE(window.destroyed);
    // The global keeps its value after the window is gone, so it can be compared but does not show
    // that a window is open.
    EXPECT_EQ(g_hProgressDlg, window.handle);
    // Looked for anywhere in the list and not at its end, because one window serves several steps;
    // the check after it only bounds the positions to 0 to 100.
    EXPECT_NE(std::find(window.positions.begin(), window.positions.end(), 100), window.positions.end());
    EXPECT_TRUE(
        std::all_of(window.positions.begin(), window.positions.end(), [](int p) { return p >= 0 && p <= 100; }));

    // The count stays at the two windows from before, so the flag keeps a new one from being
    // opened.
    Dib quiet(ReduceColors(halves.get(), 1, kReduceMedianCut | kReduceNoProgress));
    EXPECT_EQ(progress.service.windows.size(), 2u);
}

// The diffusion against a plain loop written from the rules: each cell is
// matched to the nearest entry (entry 0 first, strictly smaller wins), and
// each channel's error spreads 3/8 right, 3/8 down and 1/4 diagonally.
TEST(ColorReduction, DiffusionSpreadsTheErrorAsTheRulesSay)
{
    fw::ScopedRecordingMessages messages;
    // The generator's sequence is fixed by the C++ standard for a given seed, and a braced list is
    // evaluated from left to right, so the picture is the same on every run.
    std::mt19937 random(7);
    const int w = 13, rows = 9;
    std::string pixels;
    for (int y = 0; y < rows; ++y) {
        std::string r;
        for (int x = 0; x < w; ++x) r += Bytes({int(random() % 256), int(random() % 256), int(random() % 256)});
        r.resize((r.size() + 3) / 4 * 4, '\0');
        pixels += r;
    }
    const std::string block = InfoHeader(w, rows, 24, 0, 0, uint32_t(pixels.size())) + pixels;
    Dib picture(DibOf(block));
    // Diffusion is tried with both ways of choosing the colours; without kReduceMedianCut the
    // commonest cells are taken.
    for (const int flags : {kReduceDiffuse | kReduceMedianCut, int(kReduceDiffuse)}) {
        SCOPED_TRACE(flags);
        Dib reduced(ReduceColors(picture.get(), 3, flags | kReduceNoProgress));
        ASSERT_NE(reduced, nullptr);
        EXPECT_EQ(BytesOf(picture.get()), block);
        std::vector<Rgb> table;
        // The table is taken from the result itself, so this test judges only matching and
        // diffusion. The choice of the colours is covered by the two tests above.
        for (int i = 0; i < 8; ++i) table.push_back(Entry(reduced.get(), i));
        std::vector<int> work(pixels.begin(), pixels.end());
        // Where char is signed, bytes from 128 up arrive as negative numbers; the mask brings them
        // back to 0 to 255.
        for (int& v : work) v &= 0xFF;
        const size_t stride = (size_t(w) * 3 + 3) / 4 * 4;
        std::string expected;
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < w; ++x) {
                int* p = &work[stride * size_t(y) + 3 * size_t(x)];
                // The pixel is read with the errors already added by its neighbours, which is why
                // rows and columns must be visited in rising order.
                const int r5 = p[2] >> 3, g5 = p[1] >> 3, b5 = p[0] >> 3;
                int best = 0, bestD = 1 << 30;
                for (int i = 0; i < 8; ++i) {
                    const int dr = table[i][0] - r5 * 8, dg = table[i][1] - g5 * 8, db = table[i][2] - b5 * 8;
                    if (dr * dr + dg * dg + db * db < bestD) {
                        bestD = dr * dr + dg * dg + db * db;
                        best = i;
                    }
                }
                expected += char(best);
                // The match uses values cut to five bits, but the error is taken from the full
                // value. With 100 against an entry of 96 the error is 4, which gives 4 * 3 / 8 = 1
                // to the right and below and 4 / 4 = 1 diagonally.
                const int e[3] = {p[0] - table[best][2], p[1] - table[best][1], p[2] - table[best][0]};
                // Clamped after each addition and not once at the end, so the order of the
                // additions can change the result. Integer division drops the fraction towards
                // zero: an error of -10 spreads as -3, -3 and -2.
                auto add = [](int* q, int v) { *q = std::clamp(*q + v, 0, 255); };
                for (int c = 0; c < 3; ++c) {
                    // The test on x keeps the error out of the row padding and the one on y keeps
                    // it inside the buffer; at the edges that share of the error is lost.
                    if (x + 1 < w) add(p + 3 + c, e[c] * 3 / 8);
                    if (y + 1 < rows) {
                        add(p + stride + c, e[c] * 3 / 8);
                        if (x + 1 < w) add(p + stride + 3 + c, e[c] / 4);
                    }
                }
            }
            expected.resize((expected.size() + 3) / 4 * 4, '\0');
        }
        EXPECT_EQ(PixelsOf(reduced.get()), expected);
    }
}

TEST(ColorReduction, GreyLevelsAndRefusals)
{
    fw::ScopedRecordingMessages messages;
    Dib picture(Row24({{255, 0, 0}, {255, 255, 255}}));
    Dib grey(DIB24To8(picture.get(), 1));
    ASSERT_NE(grey, nullptr);
    // Pure red counts for about three tenths of the brightness, 76 of 255, and white stays 255.
    // The index is the grey level itself, since entry 200 of the table is 200, 200, 200.
    EXPECT_EQ(PixelsOf(grey.get()), Bytes({76, 255, 0, 0}));
    EXPECT_EQ(Entry(grey.get(), 200), (Rgb{200, 200, 200}));
    EXPECT_EQ(HeaderOf(grey.get()).biClrImportant, 0u);
    // With 0 as the second argument the same function reduces to colours: entry 0 is the red of
    // the picture, cut to 248.
    Dib reduced(DIB24To8(picture.get(), 0));
    EXPECT_EQ(Entry(reduced.get(), 0), (Rgb{248, 0, 0}));
    EXPECT_TRUE(messages.service.shown.empty());

    Dib eight(DibOf(InfoHeader(1, 1, 8, 1) + Bytes({0, 0, 0, 0, 0, 0, 0, 0})));
    // A header size of 12 marks the older header. The 60 zero bytes after it make the block 64
    // bytes long, so reading fields at the places of the 40-byte header stays inside it.
    Dib os2(DibOf(Le32(12) + std::string(60, '\0')));
    Dib rle(DibOf(InfoHeader(1, 1, 24, 0, BI_RLE8) + Bytes({0, 1})));
    // Nine refused calls, each with one text, in the order of the list below. ReduceColors and
    // DIB24To8 check for themselves and report under their own names.
    EXPECT_EQ(ReduceColors(picture.get(), 9, 0), nullptr);
    EXPECT_EQ(ReduceColors(eight.get(), 8, 0), nullptr);
    EXPECT_EQ(ReduceColors(nullptr, 8, 0), nullptr);
    EXPECT_EQ(ReduceColors(os2.get(), 8, 0), nullptr);
    EXPECT_EQ(ReduceColors(rle.get(), 8, 0), nullptr);
    EXPECT_EQ(DIB24To8(nullptr, 1), nullptr);
    EXPECT_EQ(DIB24To8(eight.get(), 1), nullptr);
    EXPECT_EQ(DIB24To8(os2.get(), 1), nullptr);
    EXPECT_EQ(DIB24To8(rle.get(), 1), nullptr);
    std::vector<std::wstring> texts;
    for (const auto& m : messages.service.shown) texts.push_back(m.text);
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"ReduceColors: nBPP > 8!", L"ReduceColors: Bitmap is already reduced!",
                                                L"ReduceColors: No DIB!", L"ReduceColors: OS/2-Bitmaps not supported!",
                                                L"ReduceColors: Keine Unterstützung für RLE-Bitmaps!",
                                                L"DIB24to8: No DIB!", L"DIB24to8: Bitmap is already reduced!",
                                                L"DIB24to8: OS/2-Bitmaps not supported!",
                                                L"DIB24to8: RLE-Bitmaps not supported!"}));
}

} // namespace
