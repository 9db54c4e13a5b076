/*
 * Runs white balance, 5 x 5 convolution and difference images on small bitmaps built in memory,
 * and compares the results byte by byte. Expected values come from hand-worked numbers or from the
 * same pixel function that built the source. Recorders for messages, progress windows and cursors
 * stand in while they are in scope, so a test creates or clears them before the calls it wants to
 * observe. Refused input has to give a null result and leave those recorders empty.
 */
#include "platform/fw/Cursor.h"
#include "platform/fw/MessageService.h"
#include "rastex/Filters.h"
#include "tests/rastex/DibBuilders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using namespace rastex_test;

namespace {

// A 24-bit picture whose byte at (x, y, channel) the function gives.
template <typename ByteAt>
HDIB Picture24(int32_t w, int32_t h, ByteAt byteAt)
{
    // A stored row is filled up to a multiple of four bytes: width 5 needs 15 bytes and takes 16.
    // The filler stays 0 here, which matters wherever whole bitmaps are compared.
    const size_t stride = (size_t(w) * 3 + 3) / 4 * 4;
    std::string pixels(stride * size_t(h), '\0');
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int ch = 0; ch < 3; ++ch)
                pixels[stride * size_t(y) + 3 * size_t(x) + size_t(ch)] = char(byteAt(x, y, ch));
    return DibOf(InfoHeader(w, h, 24, 0, 0, uint32_t(pixels.size())) + pixels);
}

// The cast comes before the widening to int; where char is signed, a byte of 200 would otherwise
// read as -56.
int ByteAt(HDIB dib, int x, int y, int ch)
{
    return uint8_t(Bgr(dib, x, y)[size_t(ch)]);
}

// Column, row and channel have different factors, and the x * y term bends the pattern, so shifted
// pixels or swapped channels show up. Mixed(1, 1, 0) is 67 + 29 + 13 = 109. Coordinates must not
// be negative, as the remainder could then be negative too; callers test the bounds first.
int Mixed(int x, int y, int ch)
{
    return (x * 67 + y * 29 + ch * 101 + x * y * 13) % 256;
}

std::array<float, 25> Kernel(std::initializer_list<std::pair<int, float>> weights)
{
    // Positions count row by row, row * 5 + column, so 12 is the centre. The braces set to 0 each
    // weight the caller leaves out.
    std::array<float, 25> k{};
    for (const auto& [at, w] : weights) k[size_t(at)] = w;
    return k;
}

TEST(Filters, WhiteBalanceScalesEachChannelToItsReference)
{
    fw::ScopedRecordingMessages messages;
    fw::ScopedRecordingProgress progress;
    // Eight pixels a row: no row padding, which the empty target fills with 0xFF.
    Dib picture(Picture24(8, 3, Mixed));
    // A reference of 255 scales by 255 / 255 = 1, so header and pixels must come back unchanged.
    Dib same(WhiteBallance(picture.get(), 255, 255, 255));
    EXPECT_EQ(BytesOf(same.get()), BytesOf(picture.get()));

    // Red reference 128: 127 x 255 / 128 = 253.0; 128 and above are full.
    // Green reference 0: every byte above 0 full, 0 stays 0.
    Dib row(Picture24(4, 1, [](int x, int, int ch) {
        // Bytes are stored blue, green, red, so channel 2 is red, while the call below passes its
        // references as red, green, blue. Green runs 0, 1, 2, 3 over the row, and blue stays 77
        // because its reference is 255.
        return ch == 2 ? std::array{127, 128, 200, 0}[size_t(x)] : ch == 1 ? x : 77;
    }));
    Dib balanced(WhiteBallance(row.get(), 128, 0, 255));
    EXPECT_EQ(PixelsOf(balanced.get()), Bytes({77, 0, 253, 77, 255, 255, 77, 255, 255, 77, 255, 0}));

    // A top-down picture stays top-down, its rows where they were.
    const std::string rows =
        Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24});
    // The negative height marks the first stored row as the top one. Four pixels take 12 bytes, so
    // no padding disturbs the comparison.
    Dib topDown(DibOf(InfoHeader(4, -2, 24, 0, 0, 24) + rows));
    Dib keptDown(WhiteBallance(topDown.get(), 255, 255, 255));
    const auto identity = Kernel({{12, 1.0f}});
    Dib filteredDown(ApplyFilter(topDown.get(), 1, identity.data(), 1));
    for (HDIB out : {keptDown.get(), filteredDown.get()}) {
        EXPECT_EQ(HeaderOf(out).biHeight, -2);
        EXPECT_EQ(PixelsOf(out), rows);
    }

    // The eight bytes are one colour table entry of four and one row of one pixel padded to four.
    Dib eight(DibOf(InfoHeader(1, 1, 8, 1) + Bytes({0, 0, 0, 0, 0, 0, 0, 0})));
    EXPECT_EQ(WhiteBallance(eight.get(), 255, 255, 255), nullptr);
    EXPECT_EQ(WhiteBallance(nullptr, 255, 255, 255), nullptr);
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST(Filters, ConvolutionOfInnerAndEdgePixels)
{
    fw::ScopedRecordingMessages messages;
    fw::ScopedRecordingProgress progress;
    Dib picture(Picture24(8, 6, Mixed));
    const auto identity = Kernel({{12, 1.0f}});
    Dib copy(ApplyFilter(picture.get(), 1, identity.data(), 1));
    EXPECT_EQ(BytesOf(copy.get()), BytesOf(picture.get()));

    // One weight moves the picture: kernel row r weighs stored row y - 2 + r,
    // column c column x - 2 + c; beyond the picture counts nothing.
    struct Shift {
        // The offsets follow from the position: 4 is row 0, column 4, so dx = 4 - 2 = 2 and dy = 0
        // - 2 = -2.
        int at, dx, dy;
    } shifts[] = {{7, 0, -1}, {13, 1, 0}, {0, -2, -2}, {24, 2, 2}, {4, 2, -2}};
    for (const Shift& s : shifts) {
        SCOPED_TRACE(s.at);
        // A weight of 2 with a divisor of 2 gives each byte back unchanged, which also proves that
        // the divisor is applied.
        const auto k = Kernel({{s.at, 2.0f}});
        Dib moved(ApplyFilter(picture.get(), 2, k.data(), 1));
        ASSERT_NE(moved, nullptr);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                for (int ch = 0; ch < 3; ++ch) {
                    const int sx = x + s.dx, sy = y + s.dy;
                    // The bounds are tested before Mixed is called. A source pixel outside the
                    // picture adds 0, and the divisor is not reduced to make up for it.
                    const int want = sx >= 0 && sx < 8 && sy >= 0 && sy < 6 ? Mixed(sx, sy, ch) : 0;
                    ASSERT_EQ(ByteAt(moved.get(), x, y, ch), want) << x << "," << y;
                }
    }

    // The 3 x 3 mean, rounded half up: 100 inside, 600 / 9 = 66.7 along the
    // edges, 400 / 9 = 44.4 at the corners.
    Dib grey(Picture24(5, 5, [](int, int, int) { return 100; }));
    // These positions are the middle three rows and columns; the outer ring of the 5 x 5 kernel
    // stays 0.
    const auto box = Kernel({{6, 1}, {7, 1}, {8, 1}, {11, 1}, {12, 1}, {13, 1}, {16, 1}, {17, 1}, {18, 1}});
    Dib mean(ApplyFilter(grey.get(), 9, box.data(), 1));
    ASSERT_NE(mean, nullptr);
    EXPECT_EQ(ByteAt(mean.get(), 2, 2, 0), 100);
    // The 5 x 5 window already reaches past the picture here, but only zero weights fall outside,
    // so the sum is still 900 / 9 = 100.
    EXPECT_EQ(ByteAt(mean.get(), 1, 1, 1), 100);
    EXPECT_EQ(ByteAt(mean.get(), 2, 0, 2), 67);
    EXPECT_EQ(ByteAt(mean.get(), 0, 0, 0), 44);
    EXPECT_EQ(ByteAt(mean.get(), 4, 4, 2), 44);
    Dib spot(Picture24(5, 5, [](int x, int y, int) { return x == 2 && y == 2 ? 255 : 0; }));
    Dib spread(ApplyFilter(spot.get(), 9, box.data(), 1));
    EXPECT_EQ(ByteAt(spread.get(), 1, 3, 0), 28); // 255 / 9 = 28.3
    // Two columns from the spot only the zero outer ring meets it, so nothing arrives.
    EXPECT_EQ(ByteAt(spread.get(), 0, 2, 0), 0);

    // Negative sums stop at 0, large ones at 255.
    const auto edgeKernel = Kernel({{12, 4.0f}, {13, -3.0f}});
    Dib edges(ApplyFilter(picture.get(), 1, edgeKernel.data(), 1));
    for (int x = 0; x < 6; ++x) {
        // Adding 0.5 before the floor rounds half up, and the clamp comes first. At x = 0 the sum
        // is 4 * 87 - 3 * 193 = -231, giving 0; at x = 1 it is 4 * 193 - 3 * 43 = 643, giving 255.
        const long want =
            std::lround(std::floor(std::clamp(4.0 * Mixed(x, 3, 0) - 3.0 * Mixed(x + 1, 3, 0) + 0.5, 0.0, 255.0)));
        EXPECT_EQ(ByteAt(edges.get(), x, 3, 0), want) << x;
    }
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST(Filters, ConvolutionRefusalsAndItsProgress)
{
    fw::ScopedRecordingMessages messages;
    const auto identity = Kernel({{12, 1.0f}});
    Dib picture(Picture24(3, 40, Mixed));
    Dib eight(DibOf(InfoHeader(1, 1, 8, 1) + Bytes({0, 0, 0, 0, 0, 0, 0, 0})));
    {
        fw::ScopedRecordingProgress progress;
        fw::ScopedRecordingCursors cursors;
        // A divisor this near zero is refused with either sign. These two calls pass 0 for the
        // last argument, the cursor way of showing progress, and the next three pass 1, the window
        // way; neither may leave a trace.
        EXPECT_EQ(ApplyFilter(picture.get(), 0.0005f, identity.data(), 0), nullptr);
        EXPECT_EQ(ApplyFilter(picture.get(), -0.0005f, identity.data(), 0), nullptr);
        EXPECT_EQ(ApplyFilter(eight.get(), 1, identity.data(), 1), nullptr);
        EXPECT_EQ(ApplyFilter(nullptr, 1, identity.data(), 1), nullptr);
        EXPECT_EQ(ApplyFilter(picture.get(), 1, nullptr, 1), nullptr);
        EXPECT_TRUE(progress.service.windows.empty());
        EXPECT_TRUE(cursors.service.cursors.empty());

        Dib shown(ApplyFilter(picture.get(), 1, identity.data(), 1));
        ASSERT_EQ(progress.service.windows.size(), 1u);
        EXPECT_EQ(progress.service.windows[0].captions.back(), L"Applying Filter: ");
        EXPECT_EQ(progress.service.windows[0].positions, (std::vector<int>{0, 50})); // rows 0 and 20 of 40
        EXPECT_TRUE(progress.service.windows[0].destroyed);
    }

    // Without the window the gauge cursors follow every 12 per cent or more.
    fw::ScopedRecordingCursors cursors;
    // The wait cursor is set first because the filter must put it back at the end; clearing the
    // record then leaves only the filter's own cursors.
    fw::ShowWaitCursor();
    cursors.service.cursors.clear();
    Dib tall(Picture24(1, 200, Mixed));
    Dib filtered(ApplyFilter(tall.get(), 1, identity.data(), 0));
    ASSERT_NE(filtered, nullptr);
    const fw::CursorShape arrow = fw::CursorShape::Arrow;
    // The values fit a report every 20 rows, 10 per cent apart: steps of at least 12 leave 0, 20,
    // 40, 60 and 80, and eight gauge pictures per hundred give 0, 1, 3, 4 and 6.
    EXPECT_EQ(cursors.service.cursors,
              (std::vector<fw::Cursor>{
                  {arrow, 100}, {arrow, 101}, {arrow, 103}, {arrow, 104}, {arrow, 106}, {fw::CursorShape::Wait, 0}}));
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST(Filters, DifferenceImageWhitensMatchesFromBothEnds)
{
    fw::ScopedRecordingMessages messages;
    fw::ScopedRecordingCursors cursors;
    Dib picture(Picture24(5, 3, Mixed));
    // A byte and its complement to 255 differ by an odd number, so no byte of the two pictures is
    // equal, and tolerance 0 must return a plain copy.
    Dib other(Picture24(5, 3, [](int x, int y, int ch) { return 255 - Mixed(x, y, ch); }));
    Dib copy(DifferenceImage(picture.get(), other.get(), 0));
    EXPECT_EQ(BytesOf(copy.get()), BytesOf(picture.get()));
    Dib white(Picture24(5, 3, [](int, int, int) { return 255; }));
    for (HDIB reference : {picture.get(), other.get()}) {
        // The picture against itself has distance 0. For the complement, 1.8 lies above the
        // largest possible distance, the square root of 3 or about 1.73, with each channel scaled
        // to 0..1.
        Dib all(DifferenceImage(picture.get(), reference, reference == picture.get() ? 0.01f : 1.8f));
        EXPECT_EQ(BytesOf(all.get()), BytesOf(white.get()));
    }

    // Matching ends go white; the scan stops at the first difference, so the
    // matching pixel in the middle stays.
    auto rowOf = [](std::array<int, 5> grey) {
        return Picture24(5, 1, [grey](int x, int, int) { return grey[size_t(x)]; });
    };
    // From the left 10 and 11 are within the tolerance and 200 stops the scan. From the right 13
    // is already too far off, so nothing there turns white.
    Dib seen(rowOf({10, 11, 200, 10, 13}));
    Dib ref(rowOf({10, 10, 10, 10, 10}));
    Dib diff(DifferenceImage(seen.get(), ref.get(), 0.02f)); // 1 apart: 0.0068, 3 apart: 0.0204
    EXPECT_EQ(PixelsOf(diff.get()), Bytes({255, 255, 255, 255, 255, 255, 200, 200, 200, 10, 10, 10, 13, 13, 13, 0}));

    Dib smaller(Picture24(4, 3, Mixed));
    Dib eight(DibOf(InfoHeader(1, 1, 8, 1) + Bytes({0, 0, 0, 0, 0, 0, 0, 0})));
    // The calls above may have set cursors; after clearing, the record shows only what the three
    // refusals do.
    cursors.service.cursors.clear();
    EXPECT_EQ(DifferenceImage(picture.get(), smaller.get(), 0.5f), nullptr);
    EXPECT_EQ(DifferenceImage(eight.get(), eight.get(), 0.5f), nullptr);
    EXPECT_EQ(DifferenceImage(nullptr, picture.get(), 0.5f), nullptr);
    EXPECT_TRUE(cursors.service.cursors.empty());
    EXPECT_TRUE(messages.service.shown.empty());
}

} // namespace
