/*
 * Turns 24-bit pictures into 8-bit ones. ReduceColors counts the pixels in a histogram of colour
 * cells, has Popularity or MedianCut fill the colour table from it, overwrites the same histogram
 * with the nearest entry of each cell it needs, and then sends the pixels through that lookup,
 * spreading the error on a copy if asked. The grey path of DIB24To8 needs no histogram, as its
 * palette is a plain ramp. MedianCut keeps its counts in globals that ReduceColors resets, so two
 * median cut reductions must not run at once.
 */
#include "rastex/ColorReduction.h"

#include "rastex/DepthConversion.h"
#include "rastex/DibAccess.h"
#include "rastex/WholeBitmap.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

using rastex::OwnedDib;
using rastex::Warn;

// Goes on counting past 256 when the table is full, so it is the number of entries wanted, not a
// bound for indexing the table.
uint32_t g_nPaletteEntries = 0;
uint32_t g_nMedianCutCalls = 0;
uint32_t g_nMedianCutTotal = 0;

namespace {

constexpr uint32_t kCells = 32768;
constexpr unsigned kTableSize = 256;

// Keeps the top five bits of each channel: red 200, green 100, blue 50 become 25, 12 and 6, cell
// 25 * 1024 + 12 * 32 + 6 = 25990. At must use the same order.
inline uint32_t Cell(const uint8_t* bgr)
{
    return uint32_t(bgr[2] >> 3) << 10 | uint32_t(bgr[1] >> 3) << 5 | uint32_t(bgr[0] >> 3);
}

inline uint32_t& At(uint32_t* histogram, int r, int g, int b)
{
    return histogram[uint32_t(r) << 10 | uint32_t(g) << 5 | uint32_t(b)];
}

BITMAPINFOHEADER Header8(const BITMAPINFOHEADER& src)
{
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = src.biWidth;
    h.biHeight = src.biHeight;
    h.biPlanes = 1;
    h.biBitCount = 8;
    h.biSizeImage = uint32_t(rastex::Stride(rastex::Magnitude(src.biWidth), 8) * rastex::Magnitude(src.biHeight));
    h.biXPelsPerMeter = h.biYPelsPerMeter = rastex::kDefaultPelsPerMeter;
    // The full table is announced even for a smaller nBPP, so the pixels start at 40 + 4 * 256 =
    // 1064, where both reductions write them.
    h.biClrUsed = kTableSize;
    return h;
}

// Closes the reduction's progress window on every way out.
class ProgressScope {
public:
    explicit ProgressScope(bool show)
    {
        // Without a window m_open stays false and the other methods do nothing, so callers need
        // not test the flag again.
        if (!show) return;
        g_hProgressDlg = OpenConversionDialog(kDlgConversion);
        m_open = true;
    }
    ~ProgressScope()
    {
        if (m_open) fw::Progress().Destroy(g_hProgressDlg);
    }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
    void Caption(const wchar_t* text) const
    {
        if (m_open) fw::Progress().SetCaption(g_hProgressDlg, text);
    }
    void Position(int percent) const
    {
        if (m_open) SetConversionProgress(g_hProgressDlg, kDlgConversion.progressId, percent);
    }

private:
    bool m_open = false;
};

void Popularity(std::vector<uint32_t>& histogram, RGBQUAD* table, uint32_t entries, const ProgressScope& progress)
{
    for (uint32_t j = 0; j < entries; ++j) {
        progress.Position(int(j * 100 / entries));
        // Each round takes the fullest cell, the lowest-numbered among equals, and stores its
        // lower corner: channel value 31 becomes 248. Once no count exceeds 1 the first such cell
        // is taken again, so a picture of one colour repeats that colour in all entries.
        uint32_t best = 0;
        for (uint32_t cell = 1; cell < kCells; ++cell)
            if (histogram[cell] > histogram[best]) best = cell;
        table[j] = RGBQUAD{uint8_t((best & 31) * 8), uint8_t(((best >> 5) & 31) * 8), uint8_t((best >> 10) * 8), 0};
        // The cell stays non-empty for the matching.
        histogram[best] = 1;
    }
}

// Multiplies before dividing, and the division rounds toward zero: an error of -10 at 3/8 gives
// -3. The clamp keeps 250 + 9 at 255 instead of wrapping to 3.
inline void Spread(uint8_t* p, int e, int numerator, int denominator)
{
    *p = uint8_t(std::clamp(int(*p) + e * numerator / denominator, 0, 255));
}

} // namespace

// Halves the box along its longest side until a part has one colour to spend, one pixel or one
// cell. The bounds are inclusive, and pixels must be the sum of the box's counts, since the split
// point and the means are worked out from it.
void MedianCut(uint32_t* histogram, RGBQUAD* table, int r0, int r1, int g0, int g1, int b0, int b1, uint32_t colours,
               uint64_t pixels)
{
    ++g_nMedianCutCalls;
    if (g_nMedianCutTotal != 0)
        SetConversionProgress(g_hProgressDlg, kDlgConversion.progressId,
                              int(g_nMedianCutCalls * 100 / g_nMedianCutTotal));
    // An empty part appends nothing, so fewer entries than asked for may be filled.
    if (pixels == 0) return;
    auto append = [&](int r, int g, int b) {
        if (g_nPaletteEntries < kTableSize)
            table[g_nPaletteEntries] = RGBQUAD{uint8_t(b * 8), uint8_t(g * 8), uint8_t(r * 8), 0};
        ++g_nPaletteEntries;
    };
    if (r0 == r1 && g0 == g1 && b0 == b1) {
        if (At(histogram, r0, g0, b0) != 0)
            append(r0, g0, b0);
        else
            Warn(L"MedianCut: Programmfehler: lPixels != 0");
        return;
    }
    // The entry is the mean cell weighted by the counts: three pixels at red 10 and one at red 14
    // give 44 / 4 = 11, stored as 88.
    if (colours == 1 || pixels == 1) {
        uint64_t sr = 0, sg = 0, sb = 0;
        for (int r = r0; r <= r1; ++r)
            for (int g = g0; g <= g1; ++g)
                for (int b = b0; b <= b1; ++b) {
                    const uint64_t c = At(histogram, r, g, b);
                    sr += uint64_t(r) * c;
                    sg += uint64_t(g) * c;
                    sb += uint64_t(b) * c;
                }
        append(int(sr / pixels), int(sg / pixels), int(sb / pixels));
        return;
    }
    const int dr = r1 - r0, dg = g1 - g0, db = b1 - b0;
    // Equal sides go to red before green before blue, so the full cube is first split along red.
    const int axis = db > dg && db > dr ? 2 : dg > dr ? 1 : 0;
    int lo[3] = {r0, g0, b0}, hi[3] = {r1, g1, b1};
    const int a0 = lo[axis], a1 = hi[axis];
    uint64_t sum = 0, before = 0;
    int k = a0;
    for (; k <= a1; ++k) {
        int box[3][2] = {{r0, r1}, {g0, g1}, {b0, b1}};
        box[axis][0] = box[axis][1] = k;
        uint64_t plane = 0;
        for (int r = box[0][0]; r <= box[0][1]; ++r)
            for (int g = box[1][0]; g <= box[1][1]; ++g)
                for (int b = box[2][0]; b <= box[2][1]; ++b) plane += At(histogram, r, g, b);
        before = sum;
        sum += plane;
        if (sum >= pixels / 2) break;
    }
    if (k > a1) k = a1;
    uint64_t lowerPixels = sum;
    int lowerEnd = k;
    // The upper part must keep at least one plane. With planes of 10, 20 and 70 pixels, half of
    // 100 is reached in the last one; the lower part then ends a plane earlier with 30 and the
    // upper gets 70.
    if (k == a1) {
        lowerPixels = before;
        lowerEnd = k - 1;
    }
    // The minimum keeps the unsigned difference from wrapping.
    const uint64_t upperPixels = pixels - std::min(pixels, lowerPixels);
    int lowerHi[3] = {r1, g1, b1}, upperLo[3] = {r0, g0, b0};
    lowerHi[axis] = lowerEnd;
    upperLo[axis] = lowerEnd + 1;
    MedianCut(histogram, table, r0, lowerHi[0], g0, lowerHi[1], b0, lowerHi[2], colours / 2, lowerPixels);
    MedianCut(histogram, table, upperLo[0], r1, upperLo[1], g1, upperLo[2], b1, colours / 2, upperPixels);
}

HDIB ReduceColors(HDIB dib, unsigned nBPP, int flags)
{
    BITMAPINFOHEADER h;
    if (!dib || !rastex::ReadHeader(dib, h)) {
        Warn(L"ReduceColors: No DIB!");
        return nullptr;
    }
    if (nBPP > 8) {
        Warn(L"ReduceColors: nBPP > 8!");
        return nullptr;
    }
    if (h.biSize != 40) {
        Warn(L"ReduceColors: OS/2-Bitmaps not supported!");
        return nullptr;
    }
    if (rastex::IsCompressed(h)) {
        Warn(L"ReduceColors: Keine Unterstützung für RLE-Bitmaps!");
        return nullptr;
    }
    if (h.biBitCount != 24) {
        Warn(L"ReduceColors: Bitmap is already reduced!");
        return nullptr;
    }
    const uint32_t entries = 1u << nBPP;
    const bool diffuse = flags & kReduceDiffuse;
    OwnedDib copy;
    // Diffusion writes errors into pixels not yet visited, so it works on a copy and the caller's
    // bitmap stays as it was.
    if (diffuse) {
        copy.reset(CopyDIB(dib));
        if (!copy) return nullptr;
    }
    HDIB work = diffuse ? copy.get() : dib;
    const ProgressScope progress(!(flags & kReduceNoProgress));
    const rastex::Layout l = rastex::LayoutOf(h);
    std::vector<uint32_t> histogram;
    try {
        if (rastex::BlockHolds(work, l)) histogram.resize(kCells);
    } catch (const std::bad_alloc&) {}
    if (histogram.empty()) {
        Warn(L"ReduceColors: Out of memory!");
        return nullptr;
    }
    fw::GlobalLockScope src(work);
    uint8_t* pixels = src.bytes() + l.pixelOffset;
    for (uint64_t y = 0; y < l.rows; ++y) {
        progress.Position(int(double(y) * 100.0 / double(l.rows)));
        const uint8_t* p = pixels + l.stride * y;
        for (uint64_t x = 0; x < l.width; ++x, p += 3) ++histogram[Cell(p)];
    }
    OwnedDib out(rastex::NewDib(Header8(h), kTableSize));
    if (!out) {
        Warn(L"ReduceColors: Out of memory!");
        return nullptr;
    }
    fw::GlobalLockScope dst(out.get());
    auto* table = reinterpret_cast<RGBQUAD*>(dst.bytes() + 40);
    progress.Caption(L"2/4 finding Colortable");
    if (flags & kReduceMedianCut) {
        g_nPaletteEntries = 0;
        g_nMedianCutCalls = 0;
        // Halving 256 colours down to 1 makes a tree of at most 2 * 256 - 1 = 511 calls, the 100
        // percent of the progress.
        g_nMedianCutTotal = 2 * entries - 1;
        MedianCut(histogram.data(), table, 0, 31, 0, 31, 0, 31, entries, l.width * l.rows);
    } else {
        Popularity(histogram, table, entries, progress);
    }
    progress.Caption(L"3/4 Colormatching");
    for (uint32_t j = 0; j < kCells; ++j) {
        if (j % 163 == 0) progress.Position(int(j / 327));
        // From here on a cell's count gives way to its palette index. Without diffusion an empty
        // cell is not looked up later; with it, altered pixels can land in any cell, so all are
        // matched.
        if (!diffuse && histogram[j] == 0) continue;
        const int r = int(j >> 10) * 8, g = int((j >> 5) & 31) * 8, b = int(j & 31) * 8;
        uint32_t best = 0;
        int32_t bestDistance = rastex::ColorDistance2(table[0].rgbRed - r, table[0].rgbGreen - g, table[0].rgbBlue - b);
        for (uint32_t i = 1; i < entries; ++i) {
            const int32_t d = rastex::ColorDistance2(table[i].rgbRed - r, table[i].rgbGreen - g, table[i].rgbBlue - b);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        histogram[j] = best;
    }
    progress.Caption(L"4/4 adjusting DIB");
    const uint64_t outStride = rastex::Stride(l.width, 8);
    uint8_t* indices = dst.bytes() + 40 + 4 * kTableSize;
    for (uint64_t y = 0; y < l.rows; ++y) {
        progress.Position(int(double(y) * 100.0 / double(l.rows)));
        uint8_t* row = pixels + l.stride * y;
        uint8_t* out8 = indices + outStride * y;
        const bool lastRow = y + 1 == l.rows;
        // On the last row this is a placeholder that the loop does not write through.
        uint8_t* below = lastRow ? row : row + l.stride;
        for (uint64_t x = 0; x < l.width; ++x) {
            uint8_t* p = row + 3 * x;
            const uint32_t index = histogram[Cell(p)];
            out8[x] = uint8_t(index);
            if (!diffuse) continue;
            const RGBQUAD& e = table[index];
            const int error[3] = {int(p[0]) - e.rgbBlue, int(p[1]) - e.rgbGreen, int(p[2]) - e.rgbRed};
            const bool lastInRow = x + 1 == l.width;
            // An error of 16 gives 6 to the right, 6 below and 4 below right. Shares that would
            // leave the picture are dropped.
            for (int c = 0; c < 3; ++c) {
                if (!lastInRow) Spread(p + 3 + c, error[c], 3, 8);
                if (!lastRow) {
                    Spread(below + 3 * x + c, error[c], 3, 8);
                    if (!lastInRow) Spread(below + 3 * x + 3 + c, error[c], 1, 4);
                }
            }
        }
    }
    return out.release();
}

HDIB DIB24To8(HDIB dib, int grey)
{
    if (!dib) {
        Warn(L"DIB24to8: No DIB!");
        return nullptr;
    }
    if (grey == 0) return ReduceColors(dib, 8, 0);
    BITMAPINFOHEADER h;
    if (!rastex::ReadHeader(dib, h)) return nullptr;
    if (h.biSize != 40) {
        Warn(L"DIB24to8: OS/2-Bitmaps not supported!");
        return nullptr;
    }
    if (rastex::IsCompressed(h)) {
        Warn(L"DIB24to8: RLE-Bitmaps not supported!");
        return nullptr;
    }
    if (h.biBitCount != 24) {
        Warn(L"DIB24to8: Bitmap is already reduced!");
        return nullptr;
    }
    const rastex::Layout l = rastex::LayoutOf(h);
    HDIB out = rastex::BlockHolds(dib, l) ? rastex::NewDib(Header8(h), kTableSize) : nullptr;
    if (!out) {
        Warn(L"DIB24to8: Out of memory!");
        return nullptr;
    }
    fw::GlobalLockScope src(dib), dst(out);
    auto* table = reinterpret_cast<RGBQUAD*>(dst.bytes() + 40);
    // Entry i is grey i, so the brightness computed below serves directly as the index.
    for (unsigned i = 0; i < kTableSize; ++i) table[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    const uint64_t outStride = rastex::Stride(l.width, 8);
    for (uint64_t y = 0; y < l.rows; ++y) {
        const uint8_t* p = src.bytes() + l.pixelOffset + l.stride * y;
        uint8_t* d = dst.bytes() + 40 + 4 * kTableSize + outStride * y;
        // The weights add up to 256, so white stays 255 after the shift; pure red gives 77 * 255
        // >> 8 = 76.
        for (uint64_t x = 0; x < l.width; ++x, p += 3) d[x] = uint8_t((77 * p[2] + 151 * p[1] + 28 * p[0]) >> 8);
    }
    return out;
}
