/*
 * Enlarges, reduces, crops and deinterlaces bitmaps, each time into a new block that the caller
 * receives. The bit depth decides the method: 24 and 32 bits are resampled by weighted area, 8-bit
 * enlargements put middle palette colours between the pixels, and the remaining depths copy the
 * nearest pixel. ResizeDIB converts lower depths to 24 bits first and may run a reduction and an
 * enlargement one after the other. Apart from CropDIB, which works in stored order, the code
 * reaches pixels through Rows, so source and target may differ in row direction. EnlargePaletteDIB
 * refills one shared table, so its calls must not overlap.
 */
#include "rastex/Geometry.h"

#include "rastex/DepthConversion.h"
#include "rastex/DibAccess.h"
#include "rastex/WholeBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using rastex::GetIndex;
using rastex::OwnedDib;
using rastex::SetIndex;
using rastex::Warn;

namespace {

// Rows counted from the bottom, whatever order the block stores them in.
struct Rows {
    // Points into the locked block, so a Rows is valid only while the lock it was made from is
    // held.
    uint8_t* base = nullptr;
    uint64_t stride = 0;
    uint64_t count = 0;
    bool topDown = false;
    // In a top-down block of 100 rows, row 0, the bottom one, is stored row 99.
    uint8_t* Row(uint64_t y) const { return base + stride * (topDown ? count - 1 - y : y); }
};

// The pixel rows of a locked block whose header was read as h.
Rows RowsOf(fw::GlobalLockScope& lock, const BITMAPINFOHEADER& h)
{
    const rastex::Layout l = rastex::LayoutOf(h);
    return Rows{lock.bytes() + l.pixelOffset, l.stride, l.rows, h.biHeight < 0};
}

// The source's header when the block holds all its rows; false otherwise.
bool Readable(HDIB dib, BITMAPINFOHEADER& h)
{
    return rastex::ReadHeader(dib, h) && rastex::BlockHolds(dib, rastex::LayoutOf(h));
}

// The progress window of a resampling, when asked for.
class ResampleProgress {
public:
    explicit ResampleProgress(bool show)
    {
        if (!show) return;
        m_window = OpenConversionDialog(kDlgConversion);
        fw::Progress().SetCaption(m_window, L"Progress: ");
    }
    ~ResampleProgress()
    {
        if (m_window) fw::Progress().Destroy(m_window);
    }
    ResampleProgress(const ResampleProgress&) = delete;
    ResampleProgress& operator=(const ResampleProgress&) = delete;

    void Row(uint64_t row, uint64_t rows) const
    {
        if (m_window && row % 20 == 0)
            SetConversionProgress(m_window, kDlgConversion.progressId, int(double(row) * 100.0 / double(rows)));
    }

private:
    fw::ProgressHandle m_window = 0;
};

// The source window of each target row or column and its weights, in
// single precision as the resampling sums them.
struct Axis {
    // Target position j draws on count[j] source positions from first[j] onwards; their weights
    // lie one after another in weights, starting at at[j].
    std::vector<uint32_t> first, count, at;
    std::vector<float> weights;
};

// Target position j covers the stretch from s * j to s * (j + 1) of the source, and each source
// position it touches gets a weight for its share. Reducing 5 to 2 gives s = 2.5: target 0 takes
// sources 0 to 2 and target 1 takes sources 2 to 4, so source 2 counts in both.
Axis WindowsOf(uint64_t from, uint64_t to, bool enlarge)
{
    Axis a;
    a.first.resize(to);
    a.count.resize(to);
    a.at.resize(to);
    const float s = float(from) / float(to);
    for (uint64_t j = 0; j < to; ++j) {
        const float lo = s * float(j), hi = s * float(j + 1);
        int64_t last = int64_t(hi);
        // A window that ends exactly on a border does not touch the next source position.
        if (float(last) == hi) --last;
        // Rounding in single precision can push the ends past the source; the clamps keep the
        // window inside it and at least one position long.
        last = std::clamp<int64_t>(last, 0, int64_t(from) - 1);
        const int64_t first = std::min(std::max<int64_t>(int64_t(lo), 0), last);
        a.first[j] = uint32_t(first);
        a.count[j] = uint32_t(last - first + 1);
        a.at[j] = uint32_t(a.weights.size());
        for (int64_t c = first; c <= last; ++c) {
            float w = 1.0f;
            if (enlarge) {
                // The two weights are shares of one target pixel and add up to 1. Enlarging 2 to 3
                // gives s = 0.667; target 1 spans sources 0 and 1 with 1.5 - 1 = 0.5 and 2 - 1.5 =
                // 0.5.
                if (first != last) w = c == first ? float(last) / s - float(j) : float(j + 1) - float(last) / s;
            } else if (c == first) {
                // Here weights are in source pixels and add up to s. Reducing 5 to 2, target 1
                // gets 3 - 2.5 = 0.5 for source 2, then 1 for source 3 and 5 - 4 = 1 for source 4,
                // together 2.5.
                w = float(first + 1) - s * float(j);
            } else if (c == last) {
                w = s * float(j + 1) - float(last);
            }
            a.weights.push_back(w);
        }
    }
    return a;
}

// Area-weighted resampling of 24- and 32-bit bitmaps.
// One target row; the pixel size is fixed so the loops carry no tests.
// The source values come from a table of each byte's value (divided by the
// scale when reducing), which gives the same floats as dividing each time.
template <unsigned Bytes>
void ResampleRow(const Rows& s, uint8_t* drow, uint64_t w, const Axis& cols, uint32_t r0, uint32_t rn, const float* rw,
                 const float* value)
{
    // Sums the window of each target pixel, each source byte weighted by its column share times
    // its row share.
    for (uint64_t j = 0; j < w; ++j) {
        const uint32_t c0 = cols.first[j], cn = cols.count[j];
        const float* cw = &cols.weights[cols.at[j]];
        float sum[3] = {0, 0, 0};
        for (uint32_t r = 0; r < rn; ++r) {
            const uint8_t* p = s.Row(r0 + r) + uint64_t(c0) * Bytes;
            const float wr = rw[r];
            for (uint32_t c = 0; c < cn; ++c, p += Bytes) {
                const float wc = cw[c];
                for (int k = 0; k < 3; ++k) sum[k] += value[p[k]] * wc * wr;
            }
        }
        uint8_t* q = drow + j * Bytes;
        // Half is added and the fraction cut to round; the clamp then catches sums that rounding
        // pushed past the byte's range.
        for (int k = 0; k < 3; ++k) q[k] = uint8_t(std::clamp(std::trunc(double(sum[k]) + 0.5), 0.0, 255.0));
        // The fourth byte is not averaged but copied from the last row and column of the window.
        if (Bytes == 4) q[3] = s.Row(r0 + rn - 1)[uint64_t(c0 + cn - 1) * 4 + 3];
    }
}

HDIB Resample(HDIB dib, const BITMAPINFOHEADER& h, unsigned w, unsigned ht, bool enlarge, bool showProgress)
{
    const ResampleProgress progress(showProgress);
    OwnedDib out(CreateEmptyDIB(dib, w, ht));
    if (!out || !rastex::BlockHolds(dib, rastex::LayoutOf(h))) return nullptr;
    const rastex::Layout src = rastex::LayoutOf(h);
    if (src.width == 0 || src.rows == 0) return nullptr;
    BITMAPINFOHEADER n;
    // The target's own header is read back because its rows may run the other way from the
    // source's.
    rastex::ReadHeader(out.get(), n);
    const unsigned bytes = h.biBitCount / 8u;
    const Axis cols = WindowsOf(src.width, w, enlarge), rows = WindowsOf(src.rows, ht, enlarge);
    // When reducing, the weights of a window add up to the source area one target pixel covers, so
    // each value is divided by that area. For 5 x 5 to 2 x 2 it is 2.5 * 2.5 = 6.25. Enlarging
    // weights already add up to 1.
    const float scale = enlarge ? 1.0f : float(src.width) / float(w) * (float(src.rows) / float(ht));
    fw::GlobalLockScope from(dib), to(out.get());
    const Rows s = RowsOf(from, h), d = RowsOf(to, n);
    float value[256];
    for (int b = 0; b < 256; ++b) value[b] = enlarge ? float(b) : float(b) / scale;
    // The callers pass only 24 or 32 bits, so bytes is 3 or 4.
    const auto row = bytes == 4 ? &ResampleRow<4> : &ResampleRow<3>;
    for (uint64_t i = 0; i < ht; ++i) {
        progress.Row(i, ht);
        row(s, d.Row(i), w, cols, rows.first[i], rows.count[i], &rows.weights[rows.at[i]], value);
    }
    return out.release();
}

// Entry [i][j] is the palette index nearest to the colour halfway between colours i and j.
// EnlargePaletteDIB fills the table anew for each bitmap, as it depends on the palette.
uint8_t g_midColour[256][256];

} // namespace

namespace rastex {

HDIB StretchDIBToDIB(HDIB dib, unsigned width, unsigned height)
{
    BITMAPINFOHEADER h;
    if (!ReadHeader(dib, h) || h.biSize != 40 || IsCompressed(h)) return nullptr;
    OwnedDib out(CreateEmptyDIB(dib, width, height));
    const Layout src = LayoutOf(h);
    if (!out || !BlockHolds(dib, src)) return nullptr;
    // A source without pixels has nothing to copy, so the target goes back as it was created.
    if (src.width == 0 || src.rows == 0) return out.release();
    BITMAPINFOHEADER n;
    ReadHeader(out.get(), n);
    const unsigned bits = h.biBitCount;
    // The pixel at the centre of each target pixel, counted from the top as
    // the device's stretch does.
    std::vector<uint64_t> column(width);
    // Reducing 10 columns to 4 takes columns 1, 3, 6 and 8. The result stays below src.width,
    // since 2 * x + 1 is less than 2 * width.
    for (uint64_t x = 0; x < width; ++x) column[x] = (2 * x + 1) * src.width / (2 * uint64_t(width));
    fw::GlobalLockScope from(dib), to(out.get());
    const Rows s = RowsOf(from, h), d = RowsOf(to, n);
    for (uint64_t i = 0; i < height; ++i) {
        // The direction of counting matters when a centre falls between two rows: reducing 2 rows
        // to 1 gives j = 1, the lower row, while counting from the bottom would pick the upper.
        const uint64_t top = height - 1 - i;
        const uint64_t j = (2 * top + 1) * src.rows / (2 * uint64_t(height));
        const uint8_t* srow = s.Row(src.rows - 1 - j);
        uint8_t* drow = d.Row(i);
        // Pixels under 8 bits share bytes and have to be moved as indices; from 8 bits on, each
        // pixel is whole bytes.
        if (bits < 8) {
            for (uint64_t x = 0; x < width; ++x) SetIndex(drow, x, bits, GetIndex(srow, column[x], bits));
        } else {
            const unsigned bytes = bits / 8;
            for (uint64_t x = 0; x < width; ++x) std::memcpy(drow + x * bytes, srow + column[x] * bytes, bytes);
        }
    }
    return out.release();
}

// Spreads the source pixels over the target and fills the gaps with middle colours from
// g_midColour. It reads one byte per pixel, so the source must have 8 bits; EnlargeDIB passes only
// such bitmaps.
HDIB EnlargePaletteDIB(HDIB dib, unsigned width, unsigned height)
{
    BITMAPINFOHEADER h;
    if (!ReadHeader(dib, h)) return nullptr;
    // The empty bitmap first: it refuses OS/2 and run-length sources with its warnings.
    OwnedDib out(CreateEmptyDIB(dib, width, height));
    const Layout src = LayoutOf(h);
    if (!out || !BlockHolds(dib, src)) return nullptr;
    if (src.width == 0 || src.rows == 0 || width == 0 || height == 0) return out.release();
    BITMAPINFOHEADER n;
    ReadHeader(out.get(), n);
    fw::GlobalLockScope from(dib), to(out.get());
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(from.bytes());
    const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(from.bytes() + h.biSize);
    // The pixel byte can name no more than 256 colours, and the table has no room for more.
    const int count = int(std::min<uint64_t>(src.colors, 256));
    // Indices beyond the table pair with nothing: they stand for themselves.
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j) g_midColour[i][j] = uint8_t(i);
    // Each pair is searched once and stored both ways, up to 32,640 searches for 256 colours; a
    // colour paired with itself stays as set above.
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j) {
            const uint8_t m = uint8_t(FindNearestPaletteIndex(
                (table[i].rgbRed + table[j].rgbRed) / 2, (table[i].rgbGreen + table[j].rgbGreen) / 2,
                (table[i].rgbBlue + table[j].rgbBlue) / 2, count, header));
            g_midColour[i][j] = g_midColour[j][i] = m;
        }
    const Rows s = RowsOf(from, h), d = RowsOf(to, n);
    // The small addition keeps the running sums from falling just short of a whole number, where
    // the cut to an integer would place a pixel one too low.
    const double fx = double(width) / double(src.width) + 1e-6, fy = double(height) / double(src.rows) + 1e-6;
    double y = 0;
    bool pending = false;
    int64_t placed = -1;
    for (uint64_t r = 0; r < src.rows; ++r) {
        const int64_t t = int64_t(y);
        if (t < int64_t(height)) {
            const uint8_t* srow = s.Row(r);
            uint8_t* drow = d.Row(uint64_t(t));
            double x = 0;
            for (uint64_t c = 0; c < src.width; ++c, x += fx) {
                const uint8_t v = srow[c];
                const uint64_t at = uint64_t(x);
                // With the sums slightly too large, or a target smaller than the source, later
                // pixels can land past the row's end.
                if (at >= width) break;
                drow[at] = v;
                // The last pixel of a row pairs with itself.
                const uint8_t m = g_midColour[v][c + 1 < src.width ? srow[c + 1] : v];
                // The run may reach one place too far, and the next source pixel then overwrites
                // it. Enlarging 2 columns to 6, the first pixel stands at 0 with the middle colour
                // at 1 to 3, and the second then takes 3.
                for (uint64_t k = 1; double(k) < fx && at + k < width; ++k) drow[at + k] = m;
            }
            // Fills the target rows between the last placed source row and this one, pairing the
            // two column by column.
            if (r > 0 && placed >= 0) {
                const uint8_t* upper = drow;
                const uint8_t* lower = d.Row(uint64_t(placed));
                // With fy = 2.5, source rows land on 0, 2 and 5. The gap after row 2 holds two
                // rows where the one before held one, so pending raises g from 2.5 to 3.5 and k
                // runs to 2.
                const double g = pending ? fy + 1 : fy;
                for (int64_t k = 1; k <= int64_t(g) - 1; ++k) {
                    const int64_t row = int64_t(y - fy + double(k));
                    // Only rows strictly between the two placed ones are filled, so source rows
                    // are not overwritten.
                    if (row <= placed || row >= t) continue;
                    uint8_t* fill = d.Row(uint64_t(row));
                    for (uint64_t c = 0; c < width; ++c) fill[c] = g_midColour[upper[c]][lower[c]];
                    pending = false;
                }
            }
            placed = t;
        }
        // True when the step to the next source row covers one target row more than the whole part
        // of fy, as from 2.5 to 5 with fy = 2.5: 5 - 2 - 2 = 1.
        if (int64_t(y + fy) - int64_t(y) - int64_t(fy) != 0) pending = true;
        y += fy;
    }
    // Rows above the last placed one repeat it.
    for (int64_t row = placed + 1; placed >= 0 && row < int64_t(height); ++row)
        std::memcpy(d.Row(uint64_t(row)), d.Row(uint64_t(placed)), width);
    return out.release();
}

} // namespace rastex

HDIB EnlargeDIB(HDIB dib, unsigned width, unsigned height, int showProgress)
{
    BITMAPINFOHEADER h;
    if (!dib || width == 0 || height == 0 || !rastex::ReadHeader(dib, h)) return nullptr;
    switch (h.biBitCount) {
    case 8: return rastex::EnlargePaletteDIB(dib, width, height);
    case 1:
    case 4:
    case 16: return rastex::StretchDIBToDIB(dib, width, height);
    case 24:
    case 32: return Resample(dib, h, width, height, true, showProgress != 0);
    default: return nullptr;
    }
}

// Palette bitmaps are thinned by picking pixels, because an average of two indices would name an
// unrelated colour.
HDIB SmallerDIB(HDIB dib, unsigned width, unsigned height, int showProgress)
{
    BITMAPINFOHEADER h;
    if (!dib || width == 0 || height == 0 || !rastex::ReadHeader(dib, h)) return nullptr;
    switch (h.biBitCount) {
    case 1:
    case 4:
    case 8:
    case 16: return rastex::StretchDIBToDIB(dib, width, height);
    case 24:
    case 32: return Resample(dib, h, width, height, false, showProgress != 0);
    default: return nullptr;
    }
}

HDIB ResizeDIB(HDIB dib, unsigned width, unsigned height, int showProgress)
{
    if (!dib) {
        Warn(L"No DIB!");
        return nullptr;
    }
    BITMAPINFOHEADER h;
    rastex::ReadHeader(dib, h);
    // Owns the 24-bit copy until the function returns; source is just a second name for it, or for
    // the caller's bitmap.
    OwnedDib converted;
    HDIB source = dib;
    // Resampling averages colour values, so bitmaps of fewer bits are converted first and the
    // header is read again from the copy.
    if (h.biBitCount < 24) {
        converted.reset(DIB8To24(dib, 0));
        if (!converted) {
            Warn(L"No DIB!");
            return nullptr;
        }
        source = converted.get();
        rastex::ReadHeader(source, h);
    }
    const uint64_t w = rastex::Magnitude(h.biWidth), ht = rastex::Magnitude(h.biHeight);
    if (width < w && height < ht) return SmallerDIB(source, width, height, showProgress);
    if (width >= w && height >= ht) return EnlargeDIB(source, width, height, showProgress);
    // One side does not shrink while the other does, so the reduction comes first and the
    // enlargement second. Going from 100 x 80 to 50 x 160 passes through 50 x 80.
    const OwnedDib smaller(SmallerDIB(source, unsigned(std::min<uint64_t>(width, w)),
                                      unsigned(std::min<uint64_t>(height, ht)), showProgress));
    if (!smaller) return nullptr;
    return EnlargeDIB(smaller.get(), width, height, showProgress);
}

HDIB CropDIB(HDIB dib, unsigned x, unsigned y, unsigned width, unsigned height)
{
    if (!dib) {
        Warn(L"CropDIB: No DIB!");
        return nullptr;
    }
    // The cut is made from a 24-bit copy, so the result has 24 bits whatever the source had.
    const OwnedDib copy(DIB8To24(dib, 0));
    BITMAPINFOHEADER c;
    if (!copy || !Readable(copy.get(), c) || c.biBitCount != 24) {
        Warn(L"CropDIB: No DIB!");
        return nullptr;
    }
    // The bounds below are added in 64 bits, so a large x plus width cannot wrap round to a small
    // number and pass.
    const rastex::Layout src = rastex::LayoutOf(c);
    // The callers keep the rectangle inside; one outside would read past the rows.
    if (uint64_t(x) + width > src.width || uint64_t(y) + height > src.rows) {
        Warn(L"CropDIB: No DIB!");
        return nullptr;
    }
    BITMAPINFOHEADER n{};
    n.biSize = 40;
    n.biWidth = int32_t(width);
    // Keeping the sign of the height lets the rows be copied in stored order without turning the
    // picture over.
    n.biHeight = c.biHeight < 0 ? -int32_t(height) : int32_t(height);
    n.biPlanes = 1;
    n.biBitCount = 24;
    const uint64_t stride = rastex::Stride(width, 24);
    n.biSizeImage = uint32_t(stride * height);
    n.biXPelsPerMeter = n.biYPelsPerMeter = rastex::kDefaultPelsPerMeter;
    n.biClrUsed = uint32_t(src.colors);
    // Both sizes must fit the header's signed fields; larger ones make no block and end in the
    // warning below.
    OwnedDib out(width <= INT32_MAX && height <= INT32_MAX ? rastex::NewDib(n, src.colors) : nullptr);
    if (!out) {
        Warn(L"CropDIB: Out of memory!");
        return nullptr;
    }
    fw::GlobalLockScope from(copy.get()), to(out.get());
    // The colour table is carried over even though 24-bit pixels do not use it as indices; the
    // pixels start behind it.
    std::memcpy(to.bytes() + 40, from.bytes() + c.biSize, 4 * src.colors);
    // Rows in the order they are stored, as the callers count them.
    const uint8_t* s = from.bytes() + src.pixelOffset;
    uint8_t* d = to.bytes() + 40 + 4 * src.colors;
    for (uint64_t r = 0; r < height; ++r)
        std::memcpy(d + stride * r, s + src.stride * (y + r) + 3 * uint64_t(x), 3 * uint64_t(width));
    return out.release();
}

// Keeps every second row and replaces the others with the mean of their neighbours. Rows count
// from the bottom: a nonzero keepEvenRows keeps 0, 2, 4 and so on, zero keeps 1, 3, 5.
HDIB ReduceVideoLines(HDIB dib, int keepEvenRows)
{
    BITMAPINFOHEADER h;
    if (!dib || !Readable(dib, h) || h.biBitCount != 24) return nullptr;
    const rastex::Layout src = rastex::LayoutOf(h);
    OwnedDib out(CreateEmptyDIB(dib, unsigned(src.width), unsigned(src.rows)));
    if (!out) return nullptr;
    BITMAPINFOHEADER n;
    rastex::ReadHeader(out.get(), n);
    fw::GlobalLockScope from(dib), to(out.get());
    const Rows s = RowsOf(from, h), d = RowsOf(to, n);
    const uint64_t kept = keepEvenRows ? 0 : 1, bytes = 3 * src.width, rows = src.rows;
    // All kept rows are copied before any mean is taken, because the second pass reads both
    // neighbours from the target.
    for (uint64_t r = 0; r < rows; ++r) {
        if (r % 2 == kept)
            std::memcpy(d.Row(r), s.Row(r), bytes);
        else
            std::memset(d.Row(r), 0, bytes);
    }
    for (uint64_t r = 0; r < rows; ++r) {
        if (r % 2 == kept) continue;
        // The bottom row has no neighbour below and the top row none above; each then uses its one
        // neighbour twice, which copies it.
        const uint64_t below = r == 0 ? 1 : r - 1;
        // In a picture of one row, r - 1 wraps to a huge unsigned number, which the range check
        // turns away.
        const uint64_t above = r + 1 < rows ? r + 1 : r - 1;
        // A single row has no kept neighbour and stays black.
        if (below >= rows || above >= rows) continue;
        const uint8_t *b = d.Row(below), *a = d.Row(above);
        uint8_t* row = d.Row(r);
        // The sum is formed as an int, so it cannot overflow a byte, and the shift rounds down: 10
        // and 13 give 11.
        for (uint64_t k = 0; k < bytes; ++k) row[k] = uint8_t((b[k] + a[k]) >> 1);
    }
    return out.release();
}
