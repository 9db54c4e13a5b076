/*
 * Builds new 24-bit bitmaps from existing ones and only reads the sources. Each public function
 * checks its input with Readable24, holds its target in an OwnedDib while it works, and passes the
 * handle to the caller with release once the pixels are done. ApplyFilter and DifferenceImage
 * report progress row by row through objects whose destructors close the window or bring back the
 * cursor, so early returns need no cleanup of their own. Rows are walked in stored order, which is
 * why EmptyLike has to reproduce the source's row direction.
 */
#include "rastex/Filters.h"

#include "platform/fw/Cursor.h"
#include "rastex/DibAccess.h"
#include "rastex/WholeBitmap.h"

#include <cmath>
#include <optional>
#include <vector>

namespace {

// A readable uncompressed 24-bit bitmap and where its pixels lie.
bool Readable24(HDIB dib, rastex::Layout& l)
{
    BITMAPINFOHEADER h;
    if (!dib || !rastex::ReadHeader(dib, h) || h.biSize != 40 || rastex::IsCompressed(h) || h.biBitCount != 24)
        return false;
    l = rastex::LayoutOf(h);
    return rastex::BlockHolds(dib, l);
}

// An empty target of the source's format; a top-down source gives a
// top-down target, so that its rows stand as the source's do.
HDIB EmptyLike(HDIB source, const rastex::Layout& l)
{
    HDIB out = CreateEmptyDIB(source, unsigned(l.width), unsigned(l.rows));
    if (!out) return nullptr;
    BITMAPINFOHEADER h;
    rastex::ReadHeader(source, h);
    if (h.biHeight < 0) {
        fw::GlobalLockScope lock(out);
        reinterpret_cast<BITMAPINFOHEADER*>(lock.get())->biHeight = h.biHeight;
    }
    return out;
}

// Called from inside row loops, so rows is at least 1 here and the division does not meet 0.
float Percent(uint64_t row, uint64_t rows)
{
    return float(row) * 100.0f / float(rows);
}

// The library's gauge cursors while a picture is worked through; the
// cursor shown before comes back on every way out.
class BusyCursor {
public:
    BusyCursor() : m_before(fw::SetCursor({fw::CursorShape::Arrow, fw::kFirstGaugeCursor})) {}
    ~BusyCursor() { fw::SetCursor(m_before); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    // Looks at every 20th row and changes the cursor only after 12 more percent. With 1000 rows,
    // row 120 gives 12 percent and gauge step 12 * 8 / 100 = 0, and row 240 gives 24 percent and
    // step 1.
    void Row(uint64_t row, uint64_t rows)
    {
        if (row % 20 != 0) return;
        const int percent = int(Percent(row, rows));
        if (percent < m_shown + 12) return;
        m_shown = percent;
        fw::SetCursor({fw::CursorShape::Arrow, fw::kFirstGaugeCursor + percent * 8 / 100});
    }

private:
    fw::Cursor m_before;
    int m_shown = 0;
};

// The progress window of the filter, or else the busy cursors.
class FilterProgress {
public:
    // Exactly one of the two displays is set up: m_cursor holds a value only when no window was
    // asked for, and Row uses that to choose between them.
    explicit FilterProgress(bool window)
    {
        if (!window) {
            m_cursor.emplace();
            return;
        }
        m_window = OpenConversionDialog(kDlgConversion);
        fw::Progress().SetCaption(m_window, L"Applying Filter: ");
    }
    ~FilterProgress()
    {
        if (m_window) fw::Progress().Destroy(m_window);
    }
    FilterProgress(const FilterProgress&) = delete;
    FilterProgress& operator=(const FilterProgress&) = delete;

    void Row(uint64_t row, uint64_t rows)
    {
        if (m_cursor) return m_cursor->Row(row, rows);
        if (row % 20 != 0) return;
        const int percent = int(Percent(row, rows));
        // The window is touched only when the whole percent changes; m_set starts at 0, so 0
        // percent is not sent.
        if (percent == m_set) return;
        m_set = percent;
        SetConversionProgress(m_window, kDlgConversion.progressId, percent);
    }

private:
    fw::ProgressHandle m_window = 0;
    int m_set = 0;
    std::optional<BusyCursor> m_cursor;
};

// Cuts off the fraction, so callers that want rounding add 0.5 first. The negated test also sends
// NaN to 0, and both limits are checked before the cast because converting a float outside the
// byte's range is undefined.
uint8_t ClampFloat(float x)
{
    if (!(x > 0)) return 0;
    if (x >= 255) return 255;
    return uint8_t(x);
}

} // namespace

// Works out the 256 results of each channel once and then only looks bytes up. With a reference of
// 200, a byte of 100 becomes 127.5, stored as 127, while 200 and everything above it become 255.
HDIB WhiteBallance(HDIB dib, float red, float green, float blue)
{
    rastex::Layout l;
    if (!Readable24(dib, l)) return nullptr;
    rastex::OwnedDib out(EmptyLike(dib, l));
    if (!out) return nullptr;
    // A reference of 0 makes every byte above 0 full and leaves 0 at 0.
    uint8_t curve[3][256];
    // Blue comes first because the pixels are stored as blue, green, red.
    const float reference[3] = {blue, green, red};
    for (int ch = 0; ch < 3; ++ch)
        for (int v = 0; v < 256; ++v) curve[ch][v] = ClampFloat(float(v) * 255.0f / reference[ch]);
    // The source's offset and stride are used for both blocks, so the target must have the same
    // header size, colour table and row length.
    fw::GlobalLockScope from(dib), to(out.get());
    const uint8_t* src = from.bytes() + l.pixelOffset;
    uint8_t* dst = to.bytes() + l.pixelOffset;
    for (uint64_t y = 0; y < l.rows; ++y) {
        const uint8_t* s = src + l.stride * y;
        uint8_t* d = dst + l.stride * y;
        for (uint64_t i = 0; i < 3 * l.width; i += 3) {
            d[i] = curve[0][s[i]];
            d[i + 1] = curve[1][s[i + 1]];
            d[i + 2] = curve[2][s[i + 2]];
        }
    }
    return out.release();
}

// Multiplies through a table of ready products and sums up to 25 of them for each byte. Bytes at
// least two pixels from every border go through the fast inner loop, the others through edge,
// which tests each position. The target is a separate block, so filtered values never feed into
// later sums.
HDIB ApplyFilter(HDIB dib, float divisor, const float* kernel, int showProgress)
{
    rastex::Layout l;
    // Written as a negated comparison so that a NaN divisor is refused along with those too close
    // to 0.
    if (!kernel || !(std::fabs(divisor) >= 0.001f) || !Readable24(dib, l)) return nullptr;
    // The kernel counts as small when its outer ring of 16 weights is zero; then only the 3 x 3
    // centre, weights 6 to 8, 11 to 13 and 16 to 18, needs summing.
    bool small = true;
    for (int i = 0; i < 25; ++i)
        if ((i < 5 || i >= 20 || i % 5 == 0 || i % 5 == 4) && kernel[i] != 0.0f) small = false;
    // Entry k * 256 + v is byte value v times weight k, already divided by the divisor.
    std::vector<float> table(25 * 256);
    for (int k = 0; k < 25; ++k)
        for (int v = 0; v < 256; ++v) table[size_t(k * 256 + v)] = float(v) * kernel[k] / divisor;

    FilterProgress progress(showProgress != 0);
    rastex::OwnedDib out(EmptyLike(dib, l));
    if (!out) return nullptr;
    fw::GlobalLockScope from(dib), to(out.get());
    const uint8_t* src = from.bytes() + l.pixelOffset;
    uint8_t* dst = to.bytes() + l.pixelOffset;
    const int64_t w = int64_t(l.width), rows = int64_t(l.rows);
    const float* t = table.data();

    // Every position of the kernel that lies inside the picture.
    auto edge = [&](int64_t x, int64_t y, int ch) {
        // The sum starts at 0.5 so that ClampFloat's cut rounds to the nearest value. Positions
        // outside the picture are left out without adjusting the divisor: with 25 ones and divisor
        // 25, a white corner sees 9 positions, 9 * 10.2 + 0.5 = 92.3, and becomes 92.
        float sum = 0.5f;
        for (int r = 0; r < 5; ++r) {
            const int64_t sy = y - 2 + r;
            if (sy < 0 || sy >= rows) continue;
            const uint8_t* row = src + l.stride * uint64_t(sy);
            for (int c = 0; c < 5; ++c) {
                const int64_t sx = x - 2 + c;
                if (sx < 0 || sx >= w) continue;
                sum += t[(r * 5 + c) * 256 + row[3 * sx + ch]];
            }
        }
        return ClampFloat(sum);
    };

    // Inner bytes: the kernel's positions inside the picture for certain, the
    // zero ring of a small kernel left out.
    const int first = small ? 1 : 0, last = small ? 4 : 5;
    auto inner = [&](int64_t y, uint8_t* d) {
        const uint8_t* rowsOf[5] = {};
        // Each pointer is set back 6 bytes, two pixels, so that index i + 3 * c reaches from two
        // pixels left of byte i for c = 0 to two pixels right for c = 4.
        for (int r = first; r < last; ++r) rowsOf[r] = src + l.stride * uint64_t(y - 2 + r) - 6;
        // The last inner pixel is w - 3, whose kernel just reaches column w - 1. With w = 10, i
        // runs from 6 to 23, pixels 2 to 7.
        const int64_t end = 3 * (w - 2);
        if (small) {
            // t1, t2 and t3 start at kernel rows 1 to 3, and the offsets 256, 512 and 768 choose
            // columns 1 to 3. The terms are added in the same order as in edge.
            const float* t1 = t + 5 * 256;
            const float* t2 = t + 10 * 256;
            const float* t3 = t + 15 * 256;
            const uint8_t *a = rowsOf[1], *b = rowsOf[2], *c = rowsOf[3];
            for (int64_t i = 6; i < end; ++i) {
                float sum = 0.5f;
                sum += t1[256 + a[i + 3]];
                sum += t1[512 + a[i + 6]];
                sum += t1[768 + a[i + 9]];
                sum += t2[256 + b[i + 3]];
                sum += t2[512 + b[i + 6]];
                sum += t2[768 + b[i + 9]];
                sum += t3[256 + c[i + 3]];
                sum += t3[512 + c[i + 6]];
                sum += t3[768 + c[i + 9]];
                d[i] = ClampFloat(sum);
            }
            return;
        }
        for (int64_t i = 6; i < end; ++i) {
            float sum = 0.5f;
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < 5; ++c) sum += t[(r * 5 + c) * 256 + rowsOf[r][i + 3 * c]];
            d[i] = ClampFloat(sum);
        }
    };

    for (int64_t y = 0; y < rows; ++y) {
        progress.Row(uint64_t(y), l.rows);
        uint8_t* d = dst + l.stride * uint64_t(y);
        // A width above 4 guarantees at least one inner pixel and makes the jump from x = 2 to w -
        // 2 below go forwards.
        const bool innerRow = y >= 2 && y < rows - 2 && w > 4;
        if (innerRow) inner(y, d);
        for (int64_t x = 0; x < w; ++x) {
            // inner has already filled columns 2 to w - 3, so edge only does two columns at each
            // end.
            if (innerRow && x == 2) x = w - 2;
            for (int ch = 0; ch < 3; ++ch) d[3 * x + ch] = edge(x, y, ch);
        }
    }
    return out.release();
}

HDIB DifferenceImage(HDIB picture, HDIB reference, float threshold)
{
    // Each picture keeps its own layout, since their pixel offsets may differ even when their
    // sizes agree.
    rastex::Layout lp, lr;
    if (!Readable24(picture, lp) || !Readable24(reference, lr)) return nullptr;
    // Pictures of different sizes have no pixels to compare.
    if (lp.width != lr.width || lp.rows != lr.rows) return nullptr;
    BusyCursor cursor;
    rastex::OwnedDib out(CopyDIB(picture));
    if (!out) return nullptr;
    fw::GlobalLockScope to(out.get()), ref(reference);
    uint8_t* dst = to.bytes() + lp.pixelOffset;
    const uint8_t* rs = ref.bytes() + lr.pixelOffset;
    const int64_t w = int64_t(lr.width);
    for (uint64_t y = 0; y < lr.rows; ++y) {
        cursor.Row(y, lr.rows);
        uint8_t* c = dst + lp.stride * y;
        const uint8_t* r = rs + lr.stride * y;
        // Measures the colour distance as the root of the squared differences over 255, from 0 to
        // about 1.73. Differences of 10, 20 and 20 give 30 / 255 = 0.118, which is whitened at a
        // threshold of 0.12 but not at 0.11. The comparison is strict, so a threshold of 0 whitens
        // nothing.
        auto whitened = [&](int64_t x) {
            uint8_t* p = c + 3 * x;
            const uint8_t* q = r + 3 * x;
            const float db = float(p[0]) - float(q[0]), dg = float(p[1]) - float(q[1]), dr = float(p[2]) - float(q[2]);
            const float d = std::sqrt(db * db + dg * dg + dr * dr) / 255.0f;
            if (!(threshold > d)) return false;
            p[0] = p[1] = p[2] = 255;
            return true;
        };
        // Each pass stops at the first pixel that differs enough, so matching pixels between two
        // differing ones keep their colour.
        for (int64_t x = 0; x < w && whitened(x); ++x) {}
        for (int64_t x = w - 1; x >= 0 && whitened(x); --x) {}
    }
    return out.release();
}
