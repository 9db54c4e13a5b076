#include "platform/gdi/RasterDevice.h"

#include "platform/gdi/Clipping.h"
#include "platform/gdi/GdiPatterns.h"
#include "platform/gdi/GlyphRuns.h"
#include "platform/gdi/ImageSurface.h"
#include "platform/gdi/TextLayout.h"
#include "platform/gdi/TurnedText.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace gdi {

namespace {

// Pixels are 0xAARRGGBB, always opaque.
constexpr uint32_t ToPixel(COLORREF c)
{
    return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}
constexpr COLORREF FromPixel(uint32_t p)
{
    return RGB(static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p));
}

RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

bool IsEmpty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

RECT BoundsOf(const POINT* pts, size_t count, int64_t margin)
{
    int64_t l = std::numeric_limits<int64_t>::max(), t = l, r = std::numeric_limits<int64_t>::min(), b = r;
    for (size_t i = 0; i < count; ++i) {
        l = std::min<int64_t>(l, pts[i].x);
        r = std::max<int64_t>(r, pts[i].x);
        t = std::min<int64_t>(t, pts[i].y);
        b = std::max<int64_t>(b, pts[i].y);
    }
    auto clamp32 = [](int64_t v) {
        return static_cast<int32_t>(
            std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    };
    return {clamp32(l - margin), clamp32(t - margin), clamp32(r + margin + 1), clamp32(b + margin + 1)};
}

// What a brush does along one row: its patterns repeat every 8 pixels, a
// solid brush is the same op 8 times.
struct RowTile {
    uint32_t keep[8];
    uint32_t flip[8];
    bool fill = false; // one colour written over every pixel

    void Set(int j, const PixelOp& op)
    {
        keep[j] = op.keep;
        flip[j] = op.flip;
    }
    void Finish()
    {
        fill = true;
        for (int j = 0; j < 8; ++j) fill = fill && keep[j] == 0 && flip[j] == flip[0];
    }
    // Pixels x0 to x1 - 1 of the row; x counts from the device's left edge.
    void Apply(uint32_t* row, int32_t x0, int32_t x1) const
    {
        if (fill) {
            std::fill(row + x0, row + x1, flip[0]);
            return;
        }
        int32_t x = x0;
        for (; x < x1 && (x & 7); ++x) row[x] = (row[x] & keep[x & 7]) ^ flip[x & 7];
        for (; x + 8 <= x1; x += 8)
            for (int j = 0; j < 8; ++j) row[x + j] = (row[x + j] & keep[j]) ^ flip[j];
        for (; x < x1; ++x) row[x] = (row[x] & keep[x & 7]) ^ flip[x & 7];
    }
};

// The rows of a bitmap's pixels for loops that step through them.
struct PixelRows {
    explicit PixelRows(const Bitmap& b)
        : base(b.Row(0)), stride(cairo_image_surface_get_stride(b.Surface()) / static_cast<ptrdiff_t>(4))
    {}
    uint32_t* Row(int32_t y) const { return base + y * stride; }
    uint32_t* base;
    ptrdiff_t stride; // in pixels
};

// Ascending runs of covered pixels (coverage of at least a half) in a row of
// a mask that starts at device column left.
template <class Paint>
void ForEachCoveredRun(const uint8_t* cover, int32_t left, int32_t width, Paint&& paint)
{
    int32_t i = 0;
    while (i < width) {
        while (i < width && cover[i] < 128) ++i;
        const int32_t start = i;
        while (i < width && cover[i] >= 128) ++i;
        if (i > start) paint(left + start, left + i);
    }
}

constexpr int64_t kNarrowSteps = int64_t{1} << 30;

// Positive numerators and denominators.
int64_t CeilDiv64(int64_t num, int64_t den)
{
    return (num + den - 1) / den;
}

int64_t CeilDiv(__int128 num, int64_t den)
{
    // Positive numerators only; the result may exceed 64 bits, so it is held
    // at the bound of any step count.
    const __int128 q = (num + den - 1) / den;
    return q > std::numeric_limits<int64_t>::max() ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(q);
}

// The pixels of one clipped thin segment from offset at on: advance() moves
// at to the next step's pixel.
template <class Advance>
void WalkThinSegment(uint32_t* base, ptrdiff_t& at, int64_t steps, Advance&& advance, const DashPattern& dash,
                     PixelOp on, PixelOp gap, bool fillGaps, int64_t phase, int64_t period)
{
    if (dash.count == 0 && on.Overwrites()) {
        for (; steps > 0; --steps) {
            base[at] = on.flip;
            advance();
        }
    } else if (dash.count == 0) {
        for (; steps > 0; --steps) {
            base[at] = on(base[at]);
            advance();
        }
    } else {
        // Where in the dash pattern the first step falls.
        int64_t pos = phase % period;
        int k = 0;
        while (pos >= dash.lengths[k]) pos -= dash.lengths[k++];
        int64_t left = dash.lengths[k] - pos;
        for (; steps > 0; --steps) {
            if ((k & 1) == 0)
                base[at] = on(base[at]);
            else if (fillGaps)
                base[at] = gap(base[at]);
            advance();
            if (--left == 0) {
                k = k + 1 == dash.count ? 0 : k + 1;
                left = dash.lengths[k];
            }
        }
    }
}

// Segments and spans below this many steps take the minor steps from a
// 64-bit fraction.
constexpr int64_t kFixedStepLimit = int64_t{1} << 31;
// Below this many pixels the fraction's divisions cost more than they save.
constexpr int64_t kFractionMinSteps = 8;

} // namespace

// A coverage mask over a box of device pixels: cairo draws into it without
// smoothing, at coordinates relative to the box.
class RasterDevice::Mask {
public:
    explicit Mask(const RECT& box) : box(box)
    {
        surface = cairo_image_surface_create(CAIRO_FORMAT_A8, std::max<int32_t>(box.right - box.left, 1),
                                             std::max<int32_t>(box.bottom - box.top, 1));
        Prepare();
    }
    // The same mask in memory the caller keeps from call to call: small fills
    // come by the thousand.
    Mask(const RECT& box, std::vector<uint8_t>& memory) : box(box)
    {
        const int32_t w = std::max<int32_t>(box.right - box.left, 1), h = std::max<int32_t>(box.bottom - box.top, 1);
        const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, w);
        const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(h);
        if (memory.size() < bytes) memory.resize(bytes);
        std::fill_n(memory.data(), bytes, uint8_t{0});
        surface = cairo_image_surface_create_for_data(memory.data(), CAIRO_FORMAT_A8, w, h, stride);
        Prepare();
    }
    ~Mask()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    Mask(const Mask&) = delete;
    Mask& operator=(const Mask&) = delete;

    void Prepare()
    {
        cr = cairo_create(surface);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
    }

    bool Ok() const { return cairo_status(cr) == CAIRO_STATUS_SUCCESS; }
    double X(double x) const { return x - box.left; }
    double Y(double y) const { return y - box.top; }
    // Call after drawing.
    void Finish() const { cairo_surface_flush(surface); }
    uint8_t At(int32_t x, int32_t y) const { return CoverRow(y)[x - box.left]; }
    // The coverage of device row y, from the box's left column.
    const uint8_t* CoverRow(int32_t y) const
    {
        return cairo_image_surface_get_data(surface) +
               static_cast<ptrdiff_t>(y - box.top) * cairo_image_surface_get_stride(surface);
    }

    RECT box;
    cairo_surface_t* surface;
    cairo_t* cr;
};

// A text's cover as drawn once, from the reference point: only the pixels it
// covers at all are kept (small texts on a plan cover a few pixels of one row),
// those of small texts beside the rest of the image.
class RasterDevice::TextImage {
public:
    TextMetrics measured;
    TextMetrics drawn;
    // The font's turn, as the reach takes it.
    double cosine = 1.0;
    double sine = 0.0;
    // Unturned, the reach is this box (whole pixels, before the clamp and the
    // margin) moved to the reference point.
    bool unturned = false;
    int64_t reach[4] = {};
    // Empty when the text covers nothing.
    RECT box{};

    // Rows of the box's width, from its top.
    const uint8_t* Cover() const { return m_large.empty() ? m_small : m_large.data(); }
    uint8_t* MakeCover(size_t bytes)
    {
        if (bytes <= sizeof m_small) return m_small;
        m_large.resize(bytes);
        return m_large.data();
    }
    size_t Bytes() const { return sizeof(TextImage) + m_large.size(); }
    // As made anew, its memory kept.
    void Reset()
    {
        measured = drawn = TextMetrics{};
        cosine = 1.0;
        sine = 0.0;
        unturned = false;
        std::fill_n(reach, 4, int64_t{0});
        box = RECT{};
        m_large.clear();
    }

private:
    uint8_t m_small[48] = {};
    std::vector<uint8_t> m_large;
};

RasterDevice::RasterDevice() : Device(fw::DeviceMetrics().Screen(), DT_RASDISPLAY, false) {}

RasterDevice::RasterDevice(int32_t width, int32_t height) : RasterDevice()
{
    m_buffer = std::make_unique<Bitmap>(width, height, 32);
    m_buffer->Fill(RGB(255, 255, 255));
}

std::unique_ptr<RasterDevice> RasterDevice::CreateCompatible(const Device*)
{
    return std::unique_ptr<RasterDevice>(new RasterDevice());
}

RasterDevice::~RasterDevice() = default;

Bitmap* RasterDevice::Target() const
{
    return m_bitmap ? m_bitmap : m_buffer.get();
}

bool RasterDevice::WritePng(const std::filesystem::path& file) const
{
    const Bitmap* t = Target();
    return t && t->WritePng(file);
}

RECT RasterDevice::SurfaceRect() const
{
    const Bitmap* t = Target();
    if (!t) return {};
    return {0, 0, t->Width(), t->Height()};
}

RasterDevice::ThinPen RasterDevice::PrepareThinPen() const
{
    ThinPen pen;
    pen.dash = &GetDashPattern(m_pen->style);
    pen.on = PixelOp::Rop2(m_rop2, ToPixel(PenColor()));
    pen.gap = PixelOp::Rop2(m_rop2, ToPixel(m_bkColor));
    pen.fillGaps = pen.dash->count > 0 && m_bkMode == OPAQUE;
    for (int k = 0; k < pen.dash->count; ++k) pen.period += pen.dash->lengths[k];
    const PixelRows rows(*Target());
    pen.base = rows.base;
    pen.stride = rows.stride;
    return pen;
}

void RasterDevice::ThinPolyline(const POINT* pts, size_t count, bool closed, const RECT& clip, const ThinPen& pen)
{
    const DashPattern& dash = *pen.dash;
    const PixelOp on = pen.on, gap = pen.gap;
    const bool fillGaps = pen.fillGaps;
    const int64_t period = pen.period;
    int64_t phase = 0;
    const size_t segments = closed ? count : count - 1;
    for (size_t s = 0; s < segments; ++s) {
        const POINT a = ToDevice(pts[s]);
        const POINT b = ToDevice(pts[(s + 1) % count]);
        const int64_t dx = static_cast<int64_t>(b.x) - a.x, dy = static_cast<int64_t>(b.y) - a.y;
        const int64_t adx = std::abs(dx), ady = std::abs(dy);
        const int64_t n = std::max(adx, ady);
        if (n == 0) continue;
        // Step i lies at major0 + smaj * i across the major axis and at
        // minor0 + smin * floor((2 i amin + amaj) / (2 amaj)) across the other.
        const bool xMajor = adx >= ady;
        const int64_t major0 = xMajor ? a.x : a.y;
        const int64_t minor0 = xMajor ? a.y : a.x;
        const int64_t smaj = (xMajor ? dx : dy) < 0 ? -1 : 1;
        const int64_t smin = (xMajor ? dy : dx) < 0 ? -1 : 1;
        const int64_t amaj = xMajor ? adx : ady, amin = xMajor ? ady : adx;
        const int64_t lo = xMajor ? clip.left : clip.top, hi = (xMajor ? clip.right : clip.bottom) - 1;
        const int64_t mlo = xMajor ? clip.top : clip.left, mhi = (xMajor ? clip.bottom : clip.right) - 1;
        // The steps inside the clip, solved once: the major coordinate gives
        // one range, the minor offset q another (q only grows with i).
        int64_t first = std::max<int64_t>(smaj > 0 ? lo - major0 : major0 - hi, 0);
        int64_t last = std::min<int64_t>(smaj > 0 ? hi - major0 : major0 - lo, n - 1);
        const int64_t qlo = smin > 0 ? mlo - minor0 : minor0 - mhi;
        const int64_t qhi = smin > 0 ? mhi - minor0 : minor0 - mlo;
        // Products of two step counts need 128 bits only for lines beyond
        // the 30-bit range.
        const bool narrow = n < kNarrowSteps && qlo > -kNarrowSteps && qhi < kNarrowSteps;
        const __int128 twoMaj = 2 * static_cast<__int128>(amaj);
        // Where every step lies inside the clip, the bounds stay as they are
        // and the first step has q = 0 with the error at amaj: no division.
        const bool whole = first == 0 && last == n - 1 && qlo <= 0 && qhi >= amin;
        if (!whole) {
            if (qhi < 0) first = last + 1;
            if (amin == 0) {
                if (qlo > 0) first = last + 1;
            } else if (first <= last && narrow) {
                if (qlo > 0) first = std::max(first, CeilDiv64(2 * amaj * qlo - amaj, 2 * amin));
                last = std::min(last, CeilDiv64(2 * amaj * (qhi + 1) - amaj, 2 * amin) - 1);
            } else if (first <= last) {
                // q >= qlo from the step ceil((2 amaj qlo - amaj) / 2 amin) on, q <= qhi
                // before the step where q reaches qhi + 1.
                if (qlo > 0) first = std::max(first, CeilDiv(twoMaj * qlo - amaj, 2 * amin));
                last = std::min(last, CeilDiv(twoMaj * (static_cast<__int128>(qhi) + 1) - amaj, 2 * amin) - 1);
            }
        }
        if (first <= last) {
            int64_t q, error;
            if (whole) {
                q = 0;
                error = amaj;
            } else if (narrow) {
                const int64_t num = 2 * first * amin + amaj;
                q = num / (2 * amaj);
                error = num % (2 * amaj);
            } else {
                const __int128 num = static_cast<__int128>(2) * first * amin + amaj;
                q = static_cast<int64_t>(num / twoMaj);
                error = static_cast<int64_t>(num % twoMaj);
            }
            const int64_t major = major0 + smaj * first, minor = minor0 + smin * q;
            const int64_t x = xMajor ? major : minor, y = xMajor ? minor : major;
            uint32_t* const base = pen.base;
            ptrdiff_t at = static_cast<ptrdiff_t>(y) * pen.stride + static_cast<ptrdiff_t>(x);
            const ptrdiff_t majorStep = xMajor ? smaj : smaj * pen.stride;
            const ptrdiff_t minorStep = xMajor ? smin * pen.stride : smin;
            const int64_t rise = 2 * amin, limit = 2 * amaj;
            int64_t steps = last - first + 1;
            if (steps >= kFractionMinSteps && amaj < kFixedStepLimit && steps < kFixedStepLimit) {
                // The minor step comes as the carry out of a 64-bit fraction
                // error / limit rounded up, which adds one cycle per pixel
                // where the error term's compare and subtract add four. Below
                // these bounds the rounding, at most one unit per step, stays
                // under the fraction's distance to the next whole, 2^64 / limit
                // units, so every carry falls on the same step as the error
                // term's.
                // Short segments need only its top 32 bits, which spares
                // them the 128-bit divisions.
                const uint64_t den = static_cast<uint64_t>(limit);
                auto ceilFraction = [den](int64_t num) {
                    if (den <= (uint64_t{1} << 16)) return ((static_cast<uint64_t>(num) << 32) + den - 1) / den << 32;
                    using U128 = unsigned __int128;
                    return static_cast<uint64_t>(((U128(static_cast<uint64_t>(num)) << 64) + den - 1) / den);
                };
                uint64_t fraction = ceilFraction(error);
                uint64_t increment = 0;
                ptrdiff_t straight = majorStep;
                if (rise == limit)
                    straight += minorStep; // a diagonal steps both ways every time
                else
                    increment = ceilFraction(rise);
                auto advance = [&] {
                    fraction += increment;
                    const ptrdiff_t carry = -static_cast<ptrdiff_t>(fraction < increment);
                    at += straight + (minorStep & carry);
                };
                WalkThinSegment(base, at, steps, advance, dash, on, gap, fillGaps, phase + first, period);
            } else {
                // Without a branch: the minor steps of a slanted line are too
                // irregular to predict.
                auto advance = [&] {
                    error += rise;
                    const int64_t carry = -static_cast<int64_t>(error >= limit);
                    error -= limit & carry;
                    at += majorStep + (minorStep & carry);
                };
                WalkThinSegment(base, at, steps, advance, dash, on, gap, fillGaps, phase + first, period);
            }
        }
        phase += n;
    }
}

void RasterDevice::WidePolyline(const POINT* pts, size_t count, bool closed, const RECT& clip)
{
    const int32_t width = m_pen->width;
    const RECT box = Intersect(clip, BoundsOf(pts, count, width));
    if (IsEmpty(box)) return;
    Mask mask(box);
    if (!mask.Ok()) return;
    cairo_set_line_width(mask.cr, width);
    cairo_set_line_cap(mask.cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(mask.cr, CAIRO_LINE_JOIN_ROUND);
    const RectD safe = Expand(box, width + 2.0);
    const size_t segments = closed ? count : count - 1;
    PointD lastEnd{std::nan(""), std::nan("")};
    for (size_t s = 0; s < segments; ++s) {
        const POINT a0 = ToDevice(pts[s]);
        const POINT b0 = ToDevice(pts[(s + 1) % count]);
        PointD a{double(a0.x), double(a0.y)}, b{double(b0.x), double(b0.y)};
        if (!ClipSegment(a, b, safe)) continue;
        if (a.x != lastEnd.x || a.y != lastEnd.y) cairo_move_to(mask.cr, mask.X(a.x + 0.5), mask.Y(a.y + 0.5));
        cairo_line_to(mask.cr, mask.X(b.x + 0.5), mask.Y(b.y + 0.5));
        lastEnd = b;
    }
    if (closed && count > 2) cairo_close_path(mask.cr);
    cairo_stroke(mask.cr);
    mask.Finish();
    ApplyPen(mask);
}

void RasterDevice::Outline(const POINT* pts, size_t count, bool closed)
{
    if (!m_pen || m_pen->style == PS_NULL || count < 2) return;
    const RECT clip = DeviceClip();
    if (IsEmpty(clip)) return;
    Target()->Flush();
    if (m_pen->width <= 1)
        ThinPolyline(pts, count, closed, clip, PrepareThinPen());
    else
        WidePolyline(pts, count, closed, clip);
    Target()->MarkDirty();
}

void RasterDevice::ApplyPen(const Mask& mask)
{
    const PixelRows rows(*Target());
    const PixelOp op = PixelOp::Rop2(m_rop2, ToPixel(PenColor()));
    const int32_t width = mask.box.right - mask.box.left;
    for (int32_t y = mask.box.top; y < mask.box.bottom; ++y) {
        uint32_t* row = rows.Row(y);
        ForEachCoveredRun(mask.CoverRow(y), mask.box.left, width, [&](int32_t x0, int32_t x1) {
            for (int32_t x = x0; x < x1; ++x) row[x] = op(row[x]);
        });
    }
}

// A brush over spans of rows: hatches and solid brushes go through a tile of
// eight pixel ops per row, pattern bitmaps pixel by pixel.
class RasterDevice::BrushSpans {
public:
    BrushSpans(const RasterDevice& dev, const Brush& brush, bool plainCopy)
        : m_brush(brush), m_rop(plainCopy ? R2_COPYPEN : dev.m_rop2), m_color(ToPixel(dev.BrushColor(brush))),
          m_bk(ToPixel(dev.m_bkColor)), m_text(ToPixel(dev.m_textColor)), m_opaque(dev.m_bkMode == OPAQUE),
          m_hatch(brush.style == BS_HATCHED ? GetHatchPattern(brush.hatch) : nullptr), m_origin(dev.ToDevice({0, 0}))
    {
        const PixelOp fg = PixelOp::Rop2(m_rop, m_color);
        const PixelOp bg = m_opaque ? PixelOp::Rop2(m_rop, m_bk) : PixelOp{};
        if (m_hatch) {
            for (int r = 0; r < 8; ++r) {
                for (int j = 0; j < 8; ++j) m_tiles[r].Set(j, HatchPixel(m_hatch, j, r) ? fg : bg);
                m_tiles[r].Finish();
            }
        } else {
            for (int j = 0; j < 8; ++j) m_tiles[0].Set(j, fg);
            m_tiles[0].Finish();
        }
    }

    void Paint(uint32_t* row, int32_t y, int32_t x0, int32_t x1) const
    {
        if (m_brush.style == BS_PATTERN)
            PaintPattern(row, y, x0, x1);
        else
            m_tiles[m_hatch ? (y & 7) : 0].Apply(row, x0, x1);
    }

private:
    void PaintPattern(uint32_t* row, int32_t y, int32_t x0, int32_t x1) const
    {
        const Brush& brush = m_brush;
        if (brush.pattern.empty()) return;
        const int32_t py = ((y - m_origin.y) % brush.patternHeight + brush.patternHeight) % brush.patternHeight;
        const uint32_t* line = brush.pattern.data() + static_cast<size_t>(py) * brush.patternWidth;
        for (int32_t x = x0; x < x1; ++x) {
            const int32_t px = ((x - m_origin.x) % brush.patternWidth + brush.patternWidth) % brush.patternWidth;
            const uint32_t p = line[px];
            uint32_t c = p;
            if (brush.patternMono) {
                // Black pattern pixels take the text colour, white ones the
                // background colour when the background is opaque.
                if (p == 0) {
                    c = m_text;
                } else {
                    if (!m_opaque) continue;
                    c = m_bk;
                }
            }
            row[x] = 0xFF000000u | ApplyRop2(m_rop, c, row[x] & 0xFFFFFF);
        }
    }

    const Brush& m_brush;
    const int32_t m_rop;
    const uint32_t m_color, m_bk, m_text;
    const bool m_opaque;
    const uint8_t* m_hatch;
    const POINT m_origin;
    RowTile m_tiles[8];
};

void RasterDevice::ApplyBrush(const Mask& mask, const Brush& brush, bool plainCopy)
{
    const PixelRows rows(*Target());
    const BrushSpans spans(*this, brush, plainCopy);
    const int32_t width = mask.box.right - mask.box.left;
    for (int32_t y = mask.box.top; y < mask.box.bottom; ++y) {
        uint32_t* row = rows.Row(y);
        ForEachCoveredRun(mask.CoverRow(y), mask.box.left, width,
                          [&](int32_t x0, int32_t x1) { spans.Paint(row, y, x0, x1); });
    }
}

bool RasterDevice::PolyPolyline(const POINT* pts, const uint32_t* counts, size_t polylines)
{
    Bitmap* target = Target();
    if (!pts || !counts || !target) return false;
    const RECT clip = DeviceClip();
    if (!m_pen || m_pen->style == PS_NULL || IsEmpty(clip)) return true;
    // The surface and the pen are prepared once for the whole batch.
    target->Flush();
    const bool thin = m_pen->width <= 1;
    const ThinPen pen = thin ? PrepareThinPen() : ThinPen{};
    // Short lines lie scattered over the buffer: the first pixel of one some
    // lines ahead is asked for while this one is drawn.
    constexpr size_t kAhead = 8;
    size_t ahead = 0, aheadOffset = 0;
    size_t offset = 0;
    for (size_t i = 0; i < polylines; ++i) {
        if (thin) {
            for (; ahead < std::min(i + kAhead, polylines); aheadOffset += counts[ahead++]) {
                if (counts[ahead] == 0) continue;
                const POINT p = ToDevice(pts[aheadOffset]);
                if (p.x >= clip.left && p.x < clip.right && p.y >= clip.top && p.y < clip.bottom)
                    __builtin_prefetch(pen.base + static_cast<ptrdiff_t>(p.y) * pen.stride + p.x, 1);
            }
        }
        if (counts[i] >= 2) {
            if (thin)
                ThinPolyline(pts + offset, counts[i], false, clip, pen);
            else
                WidePolyline(pts + offset, counts[i], false, clip);
        }
        offset += counts[i];
    }
    target->MarkDirty();
    return true;
}

bool RasterDevice::PolyPolygon(const POINT* pts, const int32_t* counts, size_t polygons)
{
    if (!pts || !counts || !Target()) return false;
    size_t total = 0;
    for (size_t i = 0; i < polygons; ++i) total += static_cast<size_t>(std::max(counts[i], 0));
    if (m_brush && m_brush->style != BS_NULL && total > 0) FillPolygons(pts, counts, polygons, total);
    size_t offset = 0;
    for (size_t i = 0; i < polygons; ++i) {
        const size_t n = static_cast<size_t>(std::max(counts[i], 0));
        if (n >= 2) Outline(pts + offset, n, true);
        offset += n;
    }
    return true;
}

void RasterDevice::FillPolygons(const POINT* pts, const int32_t* counts, size_t polygons, size_t total)
{
    // Faces, markers and the pieces of wide lines come in thousands of a few
    // points each: their device points stay on the stack.
    POINT local[kSmallFigure];
    std::vector<POINT> heap;
    POINT* device = local;
    if (total > kSmallFigure) {
        heap.resize(total);
        device = heap.data();
    }
    for (size_t i = 0; i < total; ++i) device[i] = ToDevice(pts[i]);
    const RECT box = Intersect(DeviceClip(), BoundsOf(device, total, 0));
    if (IsEmpty(box)) return;
    const RectD safe = Expand(box, 2.0);
    Bitmap* target = Target();
    const bool inside = std::all_of(device, device + total, [&](const POINT& p) {
        return p.x >= safe.left && p.x <= safe.right && p.y >= safe.top && p.y <= safe.bottom;
    });
    if (total <= kSmallFigure && inside) {
        target->Flush();
        ScanFill(device, counts, polygons, box);
        target->MarkDirty();
        return;
    }
    // Up to a few thousand pixels the mask lives in memory kept for the next
    // fill; larger ones are rare and get their own.
    const int64_t area = static_cast<int64_t>(box.right - box.left) * (box.bottom - box.top);
    std::optional<Mask> own;
    if (area <= kKeptMaskArea)
        own.emplace(box, m_maskMemory);
    else
        own.emplace(box);
    Mask& mask = *own;
    if (!mask.Ok()) return;
    size_t offset = 0;
    for (size_t i = 0; i < polygons; ++i) {
        const size_t n = static_cast<size_t>(std::max(counts[i], 0));
        const POINT* poly = device + offset;
        offset += n;
        if (n < 3) continue;
        const bool inside = std::all_of(poly, poly + n, [&](const POINT& p) {
            return p.x >= safe.left && p.x <= safe.right && p.y >= safe.top && p.y <= safe.bottom;
        });
        if (inside) {
            cairo_move_to(mask.cr, mask.X(poly[0].x), mask.Y(poly[0].y));
            for (size_t k = 1; k < n; ++k) cairo_line_to(mask.cr, mask.X(poly[k].x), mask.Y(poly[k].y));
            cairo_close_path(mask.cr);
            continue;
        }
        const std::vector<PointD> cut = ClipPolygon(poly, n, safe);
        for (size_t k = 0; k < cut.size(); ++k) {
            if (k == 0)
                cairo_move_to(mask.cr, mask.X(cut[k].x), mask.Y(cut[k].y));
            else
                cairo_line_to(mask.cr, mask.X(cut[k].x), mask.Y(cut[k].y));
        }
        if (!cut.empty()) cairo_close_path(mask.cr);
    }
    cairo_set_fill_rule(mask.cr, m_fillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(mask.cr);
    mask.Finish();
    target->Flush();
    ApplyBrush(mask, *m_brush, false);
    target->MarkDirty();
}

void RasterDevice::ScanFill(const POINT* device, const int32_t* counts, size_t polygons, const RECT& box)
{
    // The pixels of cairo's unsmoothed fill, found row by row without a mask.
    // Each row is sampled 127/256 of a pixel below its top; an edge crossing
    // the sample line at x (in 1/256 pixel, rounded down) starts or ends the
    // spans at the first pixel whose centre is not left of it; and a gap of
    // at most one pixel between spans is filled.
    // Along an edge its crossing (x0 + dx (s - y0) / dy, in 1/256 pixel at
    // the sample line s) is stepped exactly: a quotient and a remainder over
    // dy, moved by 256 dx / dy from row to row.
    struct Edge {
        int64_t x0, y0, dx, dy;
        int32_t top, bottom; // the rows whose sample lines it crosses
        int dir;
        int64_t quo = 0, rem = 0, stepQuo = 0, stepRem = 0;
    };
    Edge edges[kSmallFigure];
    size_t edgeCount = 0;
    size_t offset = 0;
    for (size_t i = 0; i < polygons; ++i) {
        const size_t n = static_cast<size_t>(std::max(counts[i], 0));
        for (size_t k = 0; n >= 3 && k < n; ++k) {
            POINT a = device[offset + k], b = device[offset + (k + 1) % n];
            if (a.y == b.y) continue;
            const int dir = a.y < b.y ? 1 : -1;
            if (dir < 0) std::swap(a, b);
            edges[edgeCount++] = {a.x,
                                  a.y,
                                  static_cast<int64_t>(b.x) - a.x,
                                  static_cast<int64_t>(b.y) - a.y,
                                  std::max(a.y, box.top),
                                  std::min(b.y, box.bottom),
                                  dir};
        }
        offset += n;
    }
    auto floorDiv = [](int64_t num, int64_t den) { // den > 0
        const int64_t q = num / den;
        return num % den < 0 ? q - 1 : q;
    };
    for (size_t e = 0; e < edgeCount; ++e) {
        Edge& edge = edges[e];
        const int64_t num = ((edge.top - edge.y0) * 256 + 127) * edge.dx;
        edge.quo = floorDiv(num, edge.dy);
        edge.rem = num - edge.quo * edge.dy;
        edge.stepQuo = floorDiv(256 * edge.dx, edge.dy);
        edge.stepRem = 256 * edge.dx - edge.stepQuo * edge.dy;
    }
    const PixelRows rows(*Target());
    const BrushSpans spans(*this, *m_brush, false);
    struct Crossing {
        int64_t x; // the first pixel right of the edge
        int dir;
    };
    Crossing crossings[kSmallFigure];
    for (int32_t y = box.top; y < box.bottom; ++y) {
        size_t c = 0;
        for (size_t e = 0; e < edgeCount; ++e) {
            Edge& edge = edges[e];
            if (y < edge.top || y >= edge.bottom) continue;
            const int64_t x256 = 256 * edge.x0 + edge.quo;
            edge.quo += edge.stepQuo;
            edge.rem += edge.stepRem;
            if (edge.rem >= edge.dy) {
                edge.rem -= edge.dy;
                ++edge.quo;
            }
            // Held inside the box before spans are joined, as the mask's
            // own width holds them.
            const int64_t x = std::clamp<int64_t>(-floorDiv(128 - x256, 256), box.left, box.right);
            const Crossing cross{x, edge.dir};
            size_t at = c++;
            for (; at > 0 && crossings[at - 1].x > cross.x; --at) crossings[at] = crossings[at - 1];
            crossings[at] = cross;
        }
        uint32_t* row = rows.Row(y);
        int winding = 0;
        bool open = false;
        int64_t start = 0;
        auto in = [&] { return m_fillMode == WINDING ? winding != 0 : (winding & 1) != 0; };
        for (size_t i = 0; i < c; ++i) {
            const bool was = in();
            winding += crossings[i].dir;
            if (!was && in() && !open) {
                start = crossings[i].x;
                open = true;
            } else if (was && !in()) {
                if (i + 1 < c && crossings[i + 1].x <= crossings[i].x + 1) continue;
                if (start < crossings[i].x)
                    spans.Paint(row, y, static_cast<int32_t>(start), static_cast<int32_t>(crossings[i].x));
                open = false;
            }
        }
    }
}

bool RasterDevice::FillRect(const RECT& rect, HBRUSH brush)
{
    Bitmap* target = Target();
    if (!target || !brush) return false;
    if (brush->style == BS_NULL) return true;
    const POINT a = ToDevice({rect.left, rect.top});
    const POINT b = ToDevice({rect.right, rect.bottom});
    const RECT box =
        Intersect(DeviceClip(), {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
    if (IsEmpty(box)) return true;
    // Every pixel of the box is covered: no mask needed.
    target->Flush();
    const PixelRows rows(*target);
    const BrushSpans spans(*this, *brush, true);
    for (int32_t y = box.top; y < box.bottom; ++y) spans.Paint(rows.Row(y), y, box.left, box.right);
    target->MarkDirty();
    return true;
}

COLORREF RasterDevice::SetPixel(int32_t x, int32_t y, COLORREF color)
{
    Bitmap* target = Target();
    if (!target) return 0xFFFFFFFF;
    const POINT p = ToDevice({x, y});
    const RECT clip = DeviceClip();
    if (p.x < clip.left || p.x >= clip.right || p.y < clip.top || p.y >= clip.bottom) return 0xFFFFFFFF;
    target->Flush();
    target->Row(p.y)[p.x] = 0xFF000000u | ToPixel(color);
    target->MarkDirty();
    return color & 0xFFFFFF;
}

COLORREF RasterDevice::GetPixel(int32_t x, int32_t y) const
{
    const Bitmap* target = Target();
    if (!target) return 0xFFFFFFFF;
    const POINT p = ToDevice({x, y});
    if (p.x < 0 || p.y < 0 || p.x >= target->Width() || p.y >= target->Height()) return 0xFFFFFFFF;
    target->Flush();
    return FromPixel(target->Pixel(p.x, p.y));
}

namespace {

// A text laid out and rasterised once at the device origin: its measured
// metrics, the metrics of the layout drawn, and its coverage over a box
// relative to the reference point.
// Where the layout's top-left corner lies from the reference point.
void LayoutOrigin(const TextMetrics& m, uint32_t textAlign, double& ox, double& oy)
{
    const uint32_t h = textAlign & 6, v = textAlign & 24;
    ox = h == TA_CENTER ? -m.width / 2.0 : h == TA_RIGHT ? -m.width : 0.0;
    oy = v == TA_BASELINE ? -m.ascent : v == TA_BOTTOM ? -m.height : 0.0;
}

// The layout box TextReach turns, for a reference point at 0.
void LayoutBox(const TextMetrics& m, uint32_t textAlign, double box[4])
{
    double ox = 0, oy = 0;
    LayoutOrigin(m, textAlign, ox, oy);
    box[0] = ox - m.height;
    box[1] = oy - m.height;
    box[2] = box[0] + m.width + 2.0 * m.height;
    box[3] = box[1] + 3.0 * m.height;
}

// The box the text at a reference point may reach: the turned layout box
// with a margin of one line height for overhangs and italics.
RECT TextReach(const POINT& origin, const TextMetrics& m, uint32_t textAlign, double c, double s)
{
    double box[4];
    LayoutBox(m, textAlign, box);
    const double left = box[0], top = box[1], right = box[2], bottom = box[3];
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const auto& [cx, cy] :
         {std::pair{left, top}, std::pair{right, top}, std::pair{right, bottom}, std::pair{left, bottom}}) {
        // Turned counter-clockwise on a screen whose y runs down.
        const double px = origin.x + cx * c + cy * s, py = origin.y - cx * s + cy * c;
        x0 = std::min(x0, px);
        y0 = std::min(y0, py);
        x1 = std::max(x1, px);
        y1 = std::max(y1, py);
    }
    auto to32 = [](double v) { return static_cast<int32_t>(std::clamp(std::floor(v), -2e9, 2e9)); };
    return {to32(x0), to32(y0), to32(x1) + 2, to32(y1) + 2};
}

RECT TextReach(const POINT& origin, const TextMetrics& m, uint32_t textAlign, double angle)
{
    return TextReach(origin, m, textAlign, std::cos(angle), std::sin(angle));
}

// TextReach of an unturned text from its box: the same pixels, as the box's
// edges are halves and the reference point whole.
RECT ShiftedReach(const POINT& origin, const int64_t reach[4])
{
    auto to32 = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -2000000000, 2000000000)); };
    return {to32(origin.x + reach[0]), to32(origin.y + reach[1]), to32(origin.x + reach[2]) + 2,
            to32(origin.y + reach[3]) + 2};
}

// Pixels a kept image may hold; larger texts are laid out at each call.
constexpr int64_t kMaxImageArea = int64_t{1} << 18;

} // namespace

void RasterDevice::DrawTextRun(int32_t x, int32_t y, const wchar_t* text, int32_t length, const RECT* box,
                               uint32_t format)
{
    Bitmap* target = Target();
    const LOGFONTW lf = m_font ? m_font->logFont : LOGFONTW{};
    RECT clip = DeviceClip();
    int32_t wrap = -1;
    int alignment = 0;
    POINT origin = ToDevice({x, y});
    double angle = 0;
    double ox = 0, oy = 0;
    if (box) {
        const POINT a = ToDevice({box->left, box->top});
        const POINT b = ToDevice({box->right, box->bottom});
        if (!(format & DT_NOCLIP)) clip = Intersect(clip, {a.x, a.y, b.x, b.y});
        if (!(format & DT_SINGLELINE) && (format & DT_WORDBREAK)) wrap = std::max(b.x - a.x, 0);
        alignment = (format & DT_CENTER) ? 1 : (format & DT_RIGHT) ? 2 : 0;
        origin = a;
    } else {
        angle = lf.lfEscapement * M_PI / 1800.0;
        // Only the box the turned text can reach is rasterised.
        clip = Intersect(clip, TextReach(origin, MeasureText(lf, std::wstring_view(text, length)), m_textAlign, angle));
    }
    if (IsEmpty(clip)) return;

    Mask mask(clip);
    if (!mask.Ok()) return;
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, m_rop2 == R2_COPYPEN ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(mask.cr, options);
    cairo_font_options_destroy(options);
    TextRun run(mask.cr, lf, std::wstring_view(text, length), wrap, alignment);
    const TextMetrics& m = run.Metrics();
    if (box) {
        const int32_t w = box->right - box->left, h = box->bottom - box->top;
        if (wrap < 0 && alignment == 1) ox = (w - m.width) / 2.0;
        if (wrap < 0 && alignment == 2) ox = w - m.width;
        if (format & DT_SINGLELINE) {
            if (format & DT_VCENTER) oy = (h - m.height) / 2.0;
            if (format & DT_BOTTOM) oy = h - m.height;
        }
    } else {
        LayoutOrigin(m, m_textAlign, ox, oy);
    }
    // Far outside the surface nothing can show, and cairo's coordinates end.
    if (std::abs(static_cast<double>(origin.x) - clip.left) > 4e6 ||
        std::abs(static_cast<double>(origin.y) - clip.top) > 4e6)
        return;
    cairo_translate(mask.cr, mask.X(origin.x), mask.Y(origin.y));
    cairo_rotate(mask.cr, -angle);
    if (m_bkMode == OPAQUE && !box) {
        Mask back(clip);
        cairo_translate(back.cr, back.X(origin.x), back.Y(origin.y));
        cairo_rotate(back.cr, -angle);
        cairo_rectangle(back.cr, ox, oy, m.width, m.height);
        cairo_fill(back.cr);
        back.Finish();
        target->Flush();
        const uint32_t bk = ToPixel(m_bkColor);
        for (int32_t py = back.box.top; py < back.box.bottom; ++py)
            for (int32_t px = back.box.left; px < back.box.right; ++px)
                if (back.At(px, py) >= 128) target->Row(py)[px] = 0xFF000000u | bk;
        target->MarkDirty();
    }
    cairo_move_to(mask.cr, ox, oy);
    run.Show(mask.cr);
    mask.Finish();

    BlendText(mask.box, [&](int32_t py) { return mask.CoverRow(py); });
    if (!box && (m_textAlign & TA_UPDATECP)) m_position.x += m.width;
}

template <class CoverRow>
void RasterDevice::BlendText(const RECT& area, CoverRow&& coverRow)
{
    Bitmap* target = Target();
    target->Flush();
    const uint32_t color = ToPixel(m_textColor);
    // Full cover blends to the text colour itself.
    const uint32_t solid = 0xFF000000u | (color & 0xFFFFFFu);
    const int32_t width = area.right - area.left;
    // Small texts lie scattered over the buffer: ask for all their rows at once.
    if (area.bottom - area.top <= 64)
        for (int32_t py = area.top; py < area.bottom; ++py) __builtin_prefetch(target->Row(py) + area.left, 1);
    for (int32_t py = area.top; py < area.bottom; ++py) {
        uint32_t* row = target->Row(py) + area.left;
        const uint8_t* cover = coverRow(py);
        if (m_rop2 != R2_COPYPEN) {
            for (int32_t i = 0; i < width; ++i)
                if (cover[i] >= 128) row[i] = 0xFF000000u | ApplyRop2(m_rop2, color, row[i] & 0xFFFFFF);
            continue;
        }
        for (int32_t i = 0; i < width; ++i) {
            const uint32_t a = cover[i];
            if (!a) continue;
            if (a == 255) {
                row[i] = solid;
                continue;
            }
            const uint32_t d = row[i];
            uint32_t out = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t dc = (d >> shift) & 0xFF, sc = (color >> shift) & 0xFF;
                out |= ((dc * (255 - a) + sc * a + 127) / 255) << shift;
            }
            row[i] = out;
        }
    }
    target->MarkDirty();
}

namespace {

// What a device's kept image of a text depends on beside the font and text.
uint32_t TextVariant(bool smooth, uint32_t align)
{
    return (smooth ? 1u : 0u) | ((align & 30u) << 1);
}

// Threads that make queued texts; a site plan opened afresh brings a quarter
// of a million texts to one paint.
constexpr int kMaxTextThreads = 8;
std::atomic<int> g_textThreads{-1};

int TextThreads()
{
    const int set = g_textThreads.load(std::memory_order_relaxed);
    if (set >= 0) return set;
    return static_cast<int>(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1u, kMaxTextThreads));
}

// Queued texts taken in runs of this many; fewer than one run are made on
// the calling thread alone. They are looked up in the store in runs of
// kTextsLookedUp, the store's lock taken once for each.
constexpr size_t kTextsPerRun = 64;
constexpr size_t kTextsLookedUp = 2048;

} // namespace

int SetTextThreads(int threads)
{
    const int previous = TextThreads();
    g_textThreads.store(threads < 0 ? -1 : std::min(threads, kMaxTextThreads), std::memory_order_relaxed);
    return previous;
}

bool RasterDevice::DrawKeptText(int32_t x, int32_t y, std::wstring_view text, KeptTextRef* ref)
{
    if (!TextCaching() || !MeasuresWithPango() || m_bkMode == OPAQUE) return false;
    const bool smooth = m_rop2 == R2_COPYPEN;
    const uint32_t variant = TextVariant(smooth, m_textAlign);
    if (ref) {
        // A repaint: the image this text was drawn from last time, if still kept.
        std::unique_lock<std::mutex> guard;
        if (const auto* image = static_cast<const TextImage*>(HeldRendering(*ref, variant, guard))) {
            DrawTextImage(x, y, *image);
            return true;
        }
    }
    const LOGFONTW lf = m_font ? m_font->logFont : LOGFONTW{};
    const double angle = lf.lfEscapement * M_PI / 1800.0;
    // Put together again at each call, short texts cost less than a search
    // among all the texts kept; a caller holding a ref finds its image kept.
    if (!ref && angle == 0 && DrawShortText(x, y, lf, text, smooth)) return true;
    auto image = std::static_pointer_cast<const TextImage>(FindKeptRendering(lf, text, variant, ref));
    if (!image) image = MakeKeptImage(lf, text, smooth, m_textAlign, variant, ref);
    if (!image) return false;
    DrawTextImage(x, y, *image);
    return true;
}

std::shared_ptr<const RasterDevice::TextImage> RasterDevice::MakeKeptImage(const LOGFONTW& lf, std::wstring_view text,
                                                                           bool smooth, uint32_t align,
                                                                           uint32_t variant, KeptTextRef* ref) const
{
    auto made = MakeTextImage(lf, text, smooth, align, ref ? MeasureText(lf, text, *ref) : MeasureText(lf, text));
    if (!made) return nullptr;
    const size_t bytes = made->Bytes();
    KeepRendering(lf, text, variant, made, bytes, ref);
    return made;
}

std::shared_ptr<RasterDevice::TextImage> RasterDevice::MakeTextImage(const LOGFONTW& lf, std::wstring_view text,
                                                                     bool smooth, uint32_t align,
                                                                     const TextMetrics& measured) const
{
    const double angle = lf.lfEscapement * M_PI / 1800.0;
    auto made = std::make_shared<TextImage>();
    made->measured = measured;
    RECT reach;
    if (!PlaceTextImage(angle, align, *made, reach)) return nullptr;
    if (!(made->unturned && ComposeTextImage(lf, text, smooth, align, reach, *made)) &&
        !RasteriseTextImage(lf, text, smooth, angle, align, reach, *made))
        return nullptr;
    return made;
}

bool RasterDevice::MakesKeptTexts() const
{
    return Target() && !m_inPath && TextCaching() && MeasuresWithPango() && TextThreads() != 0;
}

bool RasterDevice::MakeKeptTexts(KeptTextJob* jobs, size_t count)
{
    if (!MakesKeptTexts()) return false;
    if (count == 0) return true;
    // Looked up and kept in a few takings of the store's lock, in between
    // each text measured and made as the drawing would: the store keeps the
    // first image made of a text, and every way of making it gives the same
    // pixels.
    for (size_t i = 0; i < count; ++i) jobs[i].text.variant = TextVariant(jobs[i].rop2 == R2_COPYPEN, jobs[i].align);
    // The calling thread looks them up a run at a time while the others make
    // those looked up so far.
    std::atomic<size_t> looked{0};
    const auto lookUp = [jobs, count, &looked] {
        for (size_t first = 0; first < count; first += kTextsLookedUp) {
            const size_t n = std::min(kTextsLookedUp, count - first);
            LookUpKeptTexts(n, [jobs, first](size_t i) -> KeptTextLookup& { return jobs[first + i].text; });
            looked.store(first + n, std::memory_order_release);
        }
    };
    const auto make = [this, jobs](size_t i) {
        const KeptTextJob& job = jobs[i];
        KeptTextLookup& t = jobs[i].text;
        if (!t.measured) t.metrics = MeasureUnkeptText(*t.font, t.text);
        if (t.rendering || t.text.empty()) {
            t.rendering.reset();
            return;
        }
        if (auto image = MakeTextImage(*t.font, t.text, job.rop2 == R2_COPYPEN, job.align, t.metrics)) {
            t.bytes = image->Bytes();
            t.rendering = std::move(image);
        }
    };
    const size_t runs = (count + kTextsPerRun - 1) / kTextsPerRun;
    const size_t threads = std::min<size_t>(static_cast<size_t>(std::max(TextThreads(), 1)), runs);
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr error;
    std::mutex errorLock;
    // In a handler: the first failure is thrown on once all threads ended.
    const auto fail = [&] {
        const std::lock_guard<std::mutex> guard(errorLock);
        if (!error) error = std::current_exception();
        failed = true;
    };
    const auto work = [&] {
        try {
            for (;;) {
                const size_t run = next.fetch_add(1, std::memory_order_relaxed);
                if (run >= runs || failed.load(std::memory_order_relaxed)) return;
                const size_t end = std::min(count, (run + 1) * kTextsPerRun);
                while (looked.load(std::memory_order_acquire) < end) {
                    if (failed.load(std::memory_order_relaxed)) return;
                    std::this_thread::yield();
                }
                for (size_t i = run * kTextsPerRun; i < end; ++i) make(i);
            }
        } catch (...) {
            fail();
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    try {
        for (size_t i = 1; i < threads; ++i) helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads make the same texts.
    }
    try {
        lookUp();
    } catch (...) {
        fail();
    }
    work();
    for (std::thread& t : helpers) t.join();
    if (error) std::rethrow_exception(error);
    KeepTexts(count, [jobs](size_t i) -> KeptTextLookup& { return jobs[i].text; });
    return true;
}

bool RasterDevice::DrawShortText(int32_t x, int32_t y, const LOGFONTW& lf, std::wstring_view text, bool smooth)
{
    TextMetrics measured;
    if (!ShapeShortText(lf, GlyphRendering::Measured, text, &measured, nullptr)) return false;
    thread_local TextImage image;
    image.Reset();
    image.measured = measured;
    RECT reach;
    if (!PlaceTextImage(0.0, m_textAlign, image, reach)) return false;
    if (!ComposeTextImage(lf, text, smooth, m_textAlign, reach, image)) return false;
    DrawTextImage(x, y, image);
    return true;
}

bool RasterDevice::PlaceTextImage(double angle, uint32_t align, TextImage& image, RECT& reach) const
{
    const TextMetrics& measured = image.measured;
    // Texts come in runs of one turn.
    thread_local double turn = 0, cosine = 1, sine = 0;
    if (angle != turn) {
        cosine = std::cos(angle);
        sine = std::sin(angle);
        turn = angle;
    }
    image.cosine = cosine;
    image.sine = sine;
    if (image.cosine == 1.0 && image.sine == 0.0) {
        double box[4];
        LayoutBox(measured, align, box);
        image.unturned = true;
        for (int i = 0; i < 4; ++i) image.reach[i] = static_cast<int64_t>(std::floor(box[i]));
    }
    reach = TextReach(POINT{0, 0}, measured, align, image.cosine, image.sine);
    // Room for a reference point that rounds the other way.
    reach = {reach.left - 2, reach.top - 2, reach.right + 2, reach.bottom + 2};
    return int64_t{reach.right - reach.left} * (reach.bottom - reach.top) <= kMaxImageArea;
}

bool RasterDevice::RasteriseTextImage(const LOGFONTW& lf, std::wstring_view text, bool smooth, double angle,
                                      uint32_t align, const RECT& reach, TextImage& image) const
{
    // Placed by its unturned layout, as laid out on the mask before the turn,
    // and laid out once more, turned, only to be drawn.
    const GlyphRendering rendering = smooth ? GlyphRendering::Smooth : GlyphRendering::Sharp;
    if (!ShapeShortText(lf, rendering, text, &image.drawn, nullptr))
        image.drawn = TextRun(RenderingContext(rendering), lf, text).Metrics();
    double ox = 0, oy = 0;
    LayoutOrigin(image.drawn, align, ox, oy);
    // Put together from its glyphs where they stand for the layout.
    thread_local std::vector<uint8_t> composed;
    RECT drawn{};
    if (angle == lf.lfEscapement * M_PI / 1800.0 &&
        ComposeTurnedText(lf, smooth, text, reach, ox, oy, composed, drawn)) {
        const size_t stride = static_cast<size_t>(reach.right - reach.left);
        KeepCovered(
            drawn,
            [&](int32_t py) {
                return composed.data() + static_cast<size_t>(py - reach.top) * stride + (drawn.left - reach.left);
            },
            image);
        return true;
    }
    Mask mask(reach);
    if (!mask.Ok()) return false;
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, smooth ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(mask.cr, options);
    cairo_font_options_destroy(options);
    cairo_translate(mask.cr, mask.X(0), mask.Y(0));
    cairo_rotate(mask.cr, -angle);
    const TextRun run(DrawingContext(mask.cr), lf, text, false);
    cairo_move_to(mask.cr, ox, oy);
    run.Show(mask.cr);
    mask.Finish();
    KeepCovered(
        reach, [&](int32_t py) { return mask.CoverRow(py); }, image);
    return true;
}

template <class CoverRow>
void RasterDevice::KeepCovered(const RECT& reach, CoverRow&& coverRow, TextImage& image)
{
    // Pixels without cover change nothing: only the box around the others is kept.
    RECT covered{reach.right, reach.bottom, reach.left, reach.top};
    for (int32_t py = reach.top; py < reach.bottom; ++py) {
        const uint8_t* row = coverRow(py);
        for (int32_t px = reach.left; px < reach.right; ++px) {
            if (!row[px - reach.left]) continue;
            covered = {std::min(covered.left, px), std::min(covered.top, py), std::max(covered.right, px + 1),
                       std::max(covered.bottom, py + 1)};
        }
    }
    if (IsEmpty(covered)) return;
    image.box = covered;
    const int32_t w = covered.right - covered.left;
    uint8_t* cover = image.MakeCover(static_cast<size_t>(w) * static_cast<size_t>(covered.bottom - covered.top));
    for (int32_t py = covered.top; py < covered.bottom; ++py)
        std::copy_n(coverRow(py) + (covered.left - reach.left), w, cover + static_cast<size_t>(py - covered.top) * w);
}

bool RasterDevice::ComposeTextImage(const LOGFONTW& lf, std::wstring_view text, bool smooth, uint32_t align,
                                    const RECT& reach, TextImage& image) const
{
    thread_local std::vector<PlacedGlyph> glyphs;
    thread_local std::vector<RECT> boxes;
    TextMetrics m;
    if (!ShapeShortText(lf, smooth ? GlyphRendering::Smooth : GlyphRendering::Sharp, text, &m, &glyphs)) return false;
    double ox = 0, oy = 0;
    LayoutOrigin(m, align, ox, oy);
    boxes.clear();
    RECT covered{reach.right, reach.bottom, reach.left, reach.top};
    for (const PlacedGlyph& g : glyphs) {
        const GlyphCover& c = *g.cover;
        if (c.cover.empty()) {
            boxes.push_back(RECT{});
            continue;
        }
        // Cairo puts a glyph on the nearest pixel, halves up.
        const int32_t px = static_cast<int32_t>(std::floor(ox + g.x + 0.5));
        const int32_t py = static_cast<int32_t>(std::floor(oy + g.y + 0.5));
        const RECT b{px + c.left, py + c.top, px + c.left + c.width, py + c.top + c.height};
        // The layout is drawn within the reach alone, and overlapping glyphs
        // blend: both are left to it.
        if (b.left < reach.left || b.top < reach.top || b.right > reach.right || b.bottom > reach.bottom) return false;
        for (const RECT& o : boxes)
            if (!IsEmpty(o) && !IsEmpty(Intersect(o, b))) return false;
        boxes.push_back(b);
        covered = {std::min(covered.left, b.left), std::min(covered.top, b.top), std::max(covered.right, b.right),
                   std::max(covered.bottom, b.bottom)};
    }
    image.drawn = m;
    if (IsEmpty(covered)) return true;
    image.box = covered;
    const int32_t w = covered.right - covered.left;
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(covered.bottom - covered.top);
    uint8_t* cover = image.MakeCover(bytes);
    std::fill_n(cover, bytes, uint8_t{0});
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const RECT& b = boxes[i];
        if (IsEmpty(b)) continue;
        const GlyphCover& c = *glyphs[i].cover;
        for (int32_t row = 0; row < c.height; ++row)
            std::copy_n(c.cover.data() + static_cast<size_t>(row) * c.width, c.width,
                        cover + static_cast<size_t>(b.top - covered.top + row) * w + (b.left - covered.left));
    }
    return true;
}

void RasterDevice::DrawTextImage(int32_t x, int32_t y, const TextImage& image)
{
    // What the laid-out path does, step by step.
    const POINT origin = ToDevice({x, y});
    const RECT reach = image.unturned ? ShiftedReach(origin, image.reach)
                                      : TextReach(origin, image.measured, m_textAlign, image.cosine, image.sine);
    const RECT clip = Intersect(DeviceClip(), reach);
    if (IsEmpty(clip)) return;
    if (std::abs(static_cast<double>(origin.x) - clip.left) > 4e6 ||
        std::abs(static_cast<double>(origin.y) - clip.top) > 4e6)
        return;
    // Outside its image the text covers nothing.
    const RECT& b = image.box;
    if (!IsEmpty(b)) {
        const RECT area =
            Intersect(clip, {origin.x + b.left, origin.y + b.top, origin.x + b.right, origin.y + b.bottom});
        if (!IsEmpty(area)) {
            // The area lies inside the image: its rows are read straight.
            const size_t stride = static_cast<size_t>(b.right - b.left);
            const size_t left = static_cast<size_t>(area.left - origin.x - b.left);
            const uint8_t* cover = image.Cover();
            BlendText(area,
                      [&](int32_t py) { return cover + static_cast<size_t>(py - origin.y - b.top) * stride + left; });
        }
    }
    if (m_textAlign & TA_UPDATECP) m_position.x += image.drawn.width;
}

bool RasterDevice::TextOutW(int32_t x, int32_t y, const wchar_t* text, int32_t length)
{
    return WriteText(x, y, text, length, nullptr);
}

bool RasterDevice::TextOutKept(int32_t x, int32_t y, const wchar_t* text, int32_t length, KeptTextRef& ref)
{
    return WriteText(x, y, text, length, &ref);
}

bool RasterDevice::WriteText(int32_t x, int32_t y, const wchar_t* text, int32_t length, KeptTextRef* ref)
{
    if (!Target() || !text || length < 0) return false;
    if (m_textAlign & TA_UPDATECP) {
        x = m_position.x;
        y = m_position.y;
    }
    if (AddTextToPath(x, y, text, length)) return true;
    if (length == 0) return true;
    if (!DrawKeptText(x, y, std::wstring_view(text, static_cast<size_t>(length)), ref))
        DrawTextRun(x, y, text, length, nullptr, 0);
    return true;
}

bool RasterDevice::StrokeAndFillPath()
{
    if (m_inPath) return false;
    Bitmap* target = Target();
    const RECT clip = DeviceClip();
    if (target && !IsEmpty(clip)) {
        Mask fill(clip);
        Mask stroke(clip);
        if (fill.Ok() && stroke.Ok()) {
            for (const PathText& t : m_path) {
                if (t.text.empty()) continue;
                const POINT origin = ToDevice(t.at);
                // Far outside the surface nothing can show, and cairo's coordinates end.
                if (std::abs(static_cast<double>(origin.x) - clip.left) > 4e6 ||
                    std::abs(static_cast<double>(origin.y) - clip.top) > 4e6)
                    continue;
                const TextMetrics m = MeasureText(t.font, t.text);
                double ox = 0, oy = 0;
                LayoutOrigin(m, t.align, ox, oy);
                for (Mask* mask : {&fill, &stroke}) {
                    cairo_save(mask->cr);
                    cairo_translate(mask->cr, mask->X(origin.x), mask->Y(origin.y));
                    cairo_rotate(mask->cr, -t.font.lfEscapement * M_PI / 1800.0);
                    cairo_move_to(mask->cr, ox, oy);
                    AppendTextPath(mask->cr, t.font, t.text);
                    cairo_restore(mask->cr);
                }
            }
            cairo_fill(fill.cr);
            cairo_set_line_width(stroke.cr, 1.0);
            cairo_stroke(stroke.cr);
            fill.Finish();
            stroke.Finish();
            target->Flush();
            if (m_brush && m_brush->style != BS_NULL) ApplyBrush(fill, *m_brush, false);
            if (m_pen && m_pen->style != PS_NULL) ApplyPen(stroke);
            target->MarkDirty();
        }
    }
    m_path.clear();
    return true;
}

int32_t RasterDevice::DrawTextW(const wchar_t* text, int32_t length, RECT* rect, uint32_t format)
{
    if (!text || !rect) return 0;
    if (length < 0) length = static_cast<int32_t>(std::wcslen(text));
    const LOGFONTW lf = m_font ? m_font->logFont : LOGFONTW{};
    if (format & DT_CALCRECT) {
        const TextMetrics m = MeasureText(lf, std::wstring_view(text, length));
        rect->right = rect->left + m.width;
        rect->bottom = rect->top + m.height;
        return m.height;
    }
    if (!Target()) return 0;
    DrawTextRun(0, 0, text, length, rect, format);
    return MeasureText(lf, std::wstring_view(text, length)).height;
}

bool RasterDevice::Blit(int32_t x, int32_t y, int32_t w, int32_t h, const Bitmap* source, int32_t sx, int32_t sy,
                        int32_t sw, int32_t sh, uint32_t rop)
{
    Bitmap* target = Target();
    if (!target || w == 0 || h == 0) return false;
    const uint32_t table = (rop >> 16) & 0xFF;
    const bool needsSource = ((table >> 2) & 0x33) != (table & 0x33);
    if (needsSource && (!source || sw == 0 || sh == 0)) return false;
    const bool mirrorX = (w < 0) != (sw < 0), mirrorY = (h < 0) != (sh < 0);
    const int64_t aw = std::abs(w), ah = std::abs(h), asw = std::abs(sw), ash = std::abs(sh);
    const POINT d0 = ToDevice({w < 0 ? x + w + 1 : x, h < 0 ? y + h + 1 : y});
    const int32_t sLeft = sw < 0 ? sx + sw + 1 : sx, sTop = sh < 0 ? sy + sh + 1 : sy;
    const RECT box = Intersect(DeviceClip(), {d0.x, d0.y, static_cast<int32_t>(std::min<int64_t>(d0.x + aw, INT32_MAX)),
                                              static_cast<int32_t>(std::min<int64_t>(d0.y + ah, INT32_MAX))});
    if (IsEmpty(box)) return true;
    const uint32_t text = ToPixel(m_textColor), bk = ToPixel(m_bkColor);
    const Brush* brush = m_brush;
    const uint32_t brushColor = brush ? ToPixel(BrushColor(*brush)) : 0;
    const uint8_t* hatch = brush && brush->style == BS_HATCHED ? GetHatchPattern(brush->hatch) : nullptr;
    if (source) source->Flush();
    target->Flush();
    if (!needsSource) {
        // The pattern alone: one row of ops per hatch row.
        const PixelRows rows(*target);
        RowTile tiles[8];
        for (int r = 0; r < 8; ++r) {
            for (int j = 0; j < 8; ++j)
                tiles[r].Set(j, PixelOp::Rop3(rop, hatch && !HatchPixel(hatch, j, r) ? bk : brushColor));
            tiles[r].Finish();
        }
        for (int32_t py = box.top; py < box.bottom; ++py) tiles[py & 7].Apply(rows.Row(py), box.left, box.right);
        target->MarkDirty();
        return true;
    }
    // A copy when source and target are one bitmap and the rectangles overlap.
    std::unique_ptr<Bitmap> copy;
    if (source == target && needsSource) {
        copy = std::make_unique<Bitmap>(target->Width(), target->Height(), 32);
        for (int32_t r = 0; r < target->Height(); ++r) std::copy_n(target->Row(r), target->Width(), copy->Row(r));
        source = copy.get();
    }
    // A plain copy at the same size, as a paint puts the back buffer on the
    // window: whole rows at once.
    if (rop == SRCCOPY && !mirrorX && !mirrorY && aw == asw && ah == ash && !source->IsMono()) {
        const int64_t shiftX = int64_t{sLeft} - d0.x, shiftY = int64_t{sTop} - d0.y;
        const int64_t left = std::max<int64_t>(box.left, -shiftX);
        const int64_t right = std::min<int64_t>(box.right, source->Width() - shiftX);
        for (int32_t py = box.top; py < box.bottom && left < right; ++py) {
            const int64_t srcY = py + shiftY;
            if (srcY < 0 || srcY >= source->Height()) continue;
            const uint32_t* from = source->Row(static_cast<int32_t>(srcY)) + (left + shiftX);
            uint32_t* row = target->Row(py);
            for (int64_t px = left; px < right; ++px) row[px] = 0xFF000000u | (*from++ & 0xFFFFFF);
        }
        target->MarkDirty();
        return true;
    }
    for (int32_t py = box.top; py < box.bottom; ++py) {
        int64_t srcY = 0;
        if (needsSource) {
            int64_t j = ((py - d0.y) * 2 + 1) * ash / (2 * ah);
            if (mirrorY) j = ash - 1 - j;
            srcY = sTop + j;
            if (srcY < 0 || srcY >= source->Height()) continue;
        }
        uint32_t* row = target->Row(py);
        for (int32_t px = box.left; px < box.right; ++px) {
            uint32_t s = 0;
            if (needsSource) {
                int64_t i = ((px - d0.x) * 2 + 1) * asw / (2 * aw);
                if (mirrorX) i = asw - 1 - i;
                const int64_t srcX = sLeft + i;
                if (srcX < 0 || srcX >= source->Width()) continue;
                s = source->Pixel(static_cast<int32_t>(srcX), static_cast<int32_t>(srcY)) & 0xFFFFFF;
                if (source->IsMono()) s = s ? bk : text;
            }
            uint32_t p = brushColor;
            if (hatch && !HatchPixel(hatch, px, py)) p = bk;
            row[px] = 0xFF000000u | ApplyRop3(rop, p, s, row[px] & 0xFFFFFF);
        }
    }
    target->MarkDirty();
    return true;
}

bool RasterDevice::DrawImage(const Bitmap& image, const PointF dest[3], const ImageAttributes* attributes)
{
    Bitmap* target = Target();
    if (!target) return false;
    const double ax = dest[1].x - dest[0].x, ay = dest[1].y - dest[0].y;
    const double bx = dest[2].x - dest[0].x, by = dest[2].y - dest[0].y;
    // Also refuses corners that are not numbers.
    if (!(std::abs(ax * by - ay * bx) >= 1e-9)) return false;
    const RECT clip = DeviceClip();
    if (IsEmpty(clip)) return true;

    // A picture shown at less than half its size is drawn from a reduced
    // copy: filtering the whole photograph down at every redraw costs many
    // times what the screen's pixels do.
    const Bitmap* drawn = &image;
    if (image.IsReducible() && !attributes && &image != target) {
        double shrink = std::min(image.Width() / std::hypot(ax, ay), image.Height() / std::hypot(bx, by));
        while (shrink >= 2 && drawn->Width() > 1 && drawn->Height() > 1) {
            const Bitmap* half = drawn->Half();
            if (!half) break;
            drawn = half;
            shrink /= 2;
        }
    }
    cairo_surface_t* src = PrepareImage(*drawn, attributes, target);
    if (!src) return false;
    const POINT origin = ToDevice({0, 0});
    const PointF moved[3] = {{dest[0].x + origin.x, dest[0].y + origin.y},
                             {dest[1].x + origin.x, dest[1].y + origin.y},
                             {dest[2].x + origin.x, dest[2].y + origin.y}};
    cairo_t* cr = cairo_create(target->Surface());
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    PaintImage(cr, src, drawn->Width(), drawn->Height(), moved, clip, drawn != &image);
    cairo_destroy(cr);
    cairo_surface_destroy(src);
    return true;
}

} // namespace gdi
