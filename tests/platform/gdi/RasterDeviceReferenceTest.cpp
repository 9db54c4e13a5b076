// The back buffer's fast loops against the plain forms they replace: a line
// stepped pixel by pixel with an exact division per step, a dash lookup and a
// clip test per pixel, and brushes applied one pixel at a time. Both write the
// same buffers, bit for bit.
#include "platform/gdi/RasterDevice.h"

#include "platform/gdi/Clipping.h"
#include "platform/gdi/GdiPatterns.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace gdi;

namespace {

// The size shared by the devices, the reference buffers and the coverage masks. Indices are worked
// out as y * kW + x, so a device of another width would not line up with them.
constexpr int32_t kW = 61, kH = 47;

// A COLORREF keeps red in the lowest byte, a pixel keeps blue there: RGB(200, 30, 90) is
// 0x005A1EC8 and becomes 0x00C81E5A. The top byte stays 0, so the reference forms add the opaque
// alpha themselves.
uint32_t ToPixel(COLORREF c)
{
    return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

// Pixels as a flat copy, rows from the top.
struct Buffer {
    std::vector<uint32_t> px;
    // at() throws on an index outside the buffer, but an x beyond the width would quietly land in
    // the next row. Callers therefore clip both coordinates first.
    uint32_t& At(int64_t x, int64_t y) { return px.at(static_cast<size_t>(y * kW + x)); }
};

Buffer Snapshot(const RasterDevice& dev)
{
    const Bitmap* b = dev.Target();
    // Completes drawing still pending in cairo before the pixels are read from memory.
    b->Flush();
    Buffer out;
    // Copies Width() pixels from each row pointer, so any padding between rows stays out of the
    // flat copy.
    for (int32_t y = 0; y < b->Height(); ++y) out.px.insert(out.px.end(), b->Row(y), b->Row(y) + b->Width());
    return out;
}

// The pixels the coverage mask of a polygon fill covers: cairo fills the
// device polygons, cut to the clip box and two pixels around it, without
// smoothing into a mask over the box.
std::vector<uint8_t> MaskCoverage(const std::vector<std::vector<POINT>>& polygons, bool winding, const RECT& clip)
{
    // One byte per surface pixel, 0 for uncovered, in the same order as Buffer, so one index
    // serves both.
    std::vector<uint8_t> out(static_cast<size_t>(kW) * kH);
    // The bounds are 64 bits wide so that p.x + 1 cannot overflow. The + 1 makes right and bottom
    // exclusive: points from 2 to 12 give a box from 2 to 13.
    int64_t l = INT64_MAX, t = INT64_MAX, r = INT64_MIN, b = INT64_MIN;
    for (const auto& poly : polygons)
        for (const POINT& p : poly) {
            l = std::min<int64_t>(l, p.x);
            t = std::min<int64_t>(t, p.y);
            r = std::max<int64_t>(r, p.x + 1);
            b = std::max<int64_t>(b, p.y + 1);
        }
    const RECT box{static_cast<int32_t>(std::max<int64_t>(l, clip.left)),
                   static_cast<int32_t>(std::max<int64_t>(t, clip.top)),
                   static_cast<int32_t>(std::min<int64_t>(r, clip.right)),
                   static_cast<int32_t>(std::min<int64_t>(b, clip.bottom))};
    // The figure lies wholly outside the clip, so nothing is covered and no surface is needed.
    if (box.right <= box.left || box.bottom <= box.top) return out;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, box.right - box.left, box.bottom - box.top);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // The margin keeps the edges made by the cutting outside the box, where they cannot change
    // which of its pixels are covered.
    const RectD safe = Expand(box, 2.0);
    for (const auto& poly : polygons) {
        // Fewer than three points enclose no area.
        if (poly.size() < 3) continue;
        const std::vector<PointD> cut = ClipPolygon(poly.data(), poly.size(), safe);
        // Points are moved so that the corner of the box becomes (0, 0) of the mask.
        for (size_t k = 0; k < cut.size(); ++k) {
            if (k == 0)
                cairo_move_to(cr, cut[k].x - box.left, cut[k].y - box.top);
            else
                cairo_line_to(cr, cut[k].x - box.left, cut[k].y - box.top);
        }
        if (!cut.empty()) cairo_close_path(cr);
    }
    // All polygons are in one path, so they act on each other. For a square inside a larger one
    // running the same way, the even-odd rule leaves a hole and the winding rule fills it.
    cairo_set_fill_rule(cr, winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
    cairo_surface_flush(surface);
    // Points into the surface, so it has to be read before the surface is destroyed. Without
    // smoothing a byte is either 0 or 255, and 128 parts the two.
    const uint8_t* data = cairo_image_surface_get_data(surface);
    for (int32_t y = box.top; y < box.bottom; ++y)
        for (int32_t x = box.left; x < box.right; ++x)
            out[static_cast<size_t>(y) * kW + x] =
                data[(y - box.top) * cairo_image_surface_get_stride(surface) + (x - box.left)] >= 128;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return out;
}

// Every pixel different, so that every raster operation shows.
void Scribble(RasterDevice& dev)
{
    // The casts keep the low eight bits: at (60, 46) red is 466 - 256 = 210, green 603 - 512 = 91
    // and blue 18 * 3 = 54.
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
            dev.SetPixel(x, y,
                         RGB(static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(y * 13 + 5),
                             static_cast<uint8_t>((x ^ y) * 3)));
}

// The state the reference forms read.
struct State {
    // Prepare hands all of this to the device except the pen colour, which the line tests put into
    // the pen they create.
    int32_t rop = R2_COPYPEN;
    int32_t bkMode = OPAQUE;
    COLORREF pen = RGB(200, 30, 90);
    COLORREF bk = RGB(10, 120, 250);
    COLORREF text = RGB(0, 90, 0);
    POINT shift{}; // device = logical + shift
    // In device coordinates, with right and bottom exclusive.
    RECT clip{0, 0, kW, kH};
};

// The lengths alternate between dash and gap, starting with a dash. With lengths 3 and 2, pixel 8
// falls at 8 % 5 = 3, which is past the dash and at the start of the gap, so the result is false.
bool DashOn(const DashPattern& dash, int64_t pixel)
{
    // A pattern without lengths is a solid line; returning here also avoids a remainder by zero
    // below.
    if (dash.count == 0) return true;
    int total = 0;
    for (int i = 0; i < dash.count; ++i) total += dash.lengths[i];
    int64_t pos = pixel % total;
    for (int i = 0; i < dash.count; ++i) {
        if (pos < dash.lengths[i]) return (i & 1) == 0;
        pos -= dash.lengths[i];
    }
    return true;
}

// A one-pixel polyline the plain way: every step of the major axis inside the
// clip, its minor coordinate from an exact division, the clip and the dash
// tested per pixel.
void ReferencePolyline(Buffer& buf, const State& st, int32_t style, const std::vector<POINT>& pts, bool closed)
{
    const DashPattern& dash = GetDashPattern(style);
    const uint32_t color = ToPixel(st.pen), gap = ToPixel(st.bk);
    // Gaps are painted in the background colour when the mode is OPAQUE and left alone otherwise.
    // A solid style has no gaps.
    const bool fillGaps = dash.count > 0 && st.bkMode == OPAQUE;
    const RECT& clip = st.clip;
    // Counts major steps since the start of the polyline, so the dashes run on round corners
    // instead of starting afresh at each segment.
    int64_t phase = 0;
    const size_t count = pts.size();
    // An open line has count - 1 segments; a closed one has count, the last leading back to the
    // first point. pts must not be empty, since count - 1 would wrap round.
    for (size_t s = 0; s < (closed ? count : count - 1); ++s) {
        // The shift is added in 32 bits, so callers combine it with points near the ends of the
        // range only when it is zero.
        const POINT a{pts[s].x + st.shift.x, pts[s].y + st.shift.y};
        const POINT b{pts[(s + 1) % count].x + st.shift.x, pts[(s + 1) % count].y + st.shift.y};
        // The difference needs 64 bits: from kMin to kMax it is 2^32 - 1.
        const int64_t dx = static_cast<int64_t>(b.x) - a.x, dy = static_cast<int64_t>(b.y) - a.y;
        const int64_t adx = std::abs(dx), ady = std::abs(dy), n = std::max(adx, ady);
        // A segment without length draws nothing, not even a point, and leaves the phase as it is.
        // It would also give a zero divisor below.
        if (n == 0) continue;
        // Exact diagonals count as x-major; both axes then move one pixel a step, so either choice
        // gives the same points.
        const bool xMajor = adx >= ady;
        const int64_t major0 = xMajor ? a.x : a.y, minor0 = xMajor ? a.y : a.x;
        const int64_t smaj = (xMajor ? dx : dy) < 0 ? -1 : 1, smin = (xMajor ? dy : dx) < 0 ? -1 : 1;
        const int64_t amaj = xMajor ? adx : ady, amin = xMajor ? ady : adx;
        const int64_t lo = xMajor ? clip.left : clip.top, hi = (xMajor ? clip.right : clip.bottom) - 1;
        // Turns the clip range of the major axis into a range of steps. From x = -20 to 80 with
        // clip columns 0 to 60, first is 20 and last is min(80, 99) = 80. Without this a line
        // across the 32-bit range would take some four thousand million turns of the loop.
        const int64_t first = std::max<int64_t>(smaj > 0 ? lo - major0 : major0 - hi, 0);
        // Stops at n - 1 because the end point is not drawn. The next segment begins there, and
        // drawing it twice would undo itself under an XOR operation.
        const int64_t last = std::min<int64_t>(smaj > 0 ? hi - major0 : major0 - lo, n - 1);
        for (int64_t i = first; i <= last; ++i) {
            const __int128 num = static_cast<__int128>(2) * i * amin + amaj;
            const int64_t minor = minor0 + smin * static_cast<int64_t>(num / (2 * static_cast<__int128>(amaj)));
            const int64_t major = major0 + smaj * i;
            const int64_t x = xMajor ? major : minor, y = xMajor ? minor : major;
            // The step range has dealt with the major axis; this catches the minor coordinate.
            if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) continue;
            // i counts from the true start of the segment, so clipping does not shift the dashes.
            const bool on = DashOn(dash, phase + i);
            if (!on && !fillGaps) continue;
            uint32_t& p = buf.At(x, y);
            // The operation works on the colour without its alpha, and alpha is set again
            // afterwards because an operation such as R2_NOT may change the top byte.
            p = 0xFF000000u | ApplyRop2(st.rop, on ? color : gap, p & 0xFFFFFF);
        }
        // Adds the full length, including the steps the clip left out.
        phase += n;
    }
}

// A brush on every pixel of a device box the plain way.
void ReferenceBrush(Buffer& buf, const State& st, const Brush& brush, int32_t rop, const RECT& box)
{
    const uint32_t color = ToPixel(brush.color), bk = ToPixel(st.bk), text = ToPixel(st.text);
    // Stays null for other styles, so a null pointer also means "no hatch" below.
    const uint8_t* hatch = brush.style == BS_HATCHED ? GetHatchPattern(brush.hatch) : nullptr;
    for (int32_t y = box.top; y < box.bottom; ++y)
        for (int32_t x = box.left; x < box.right; ++x) {
            uint32_t c = color;
            // The hatch is looked up by device coordinates, so it does not move with the origin.
            // The pattern below subtracts the shift and does move with it.
            if (hatch && !HatchPixel(hatch, x, y)) {
                if (st.bkMode != OPAQUE) continue;
                c = bk;
            } else if (brush.style == BS_PATTERN) {
                const int32_t w = brush.patternWidth, h = brush.patternHeight;
                // The second remainder brings negative offsets into range: with x = 2, shift 5 and
                // width 2, -3 % 2 is -1, then (-1 + 2) % 2 = 1.
                const uint32_t p = brush.pattern[static_cast<size_t>(((y - st.shift.y) % h + h) % h) * w +
                                                 ((x - st.shift.x) % w + w) % w];
                c = p;
                // In a monochrome pattern 0 takes the text colour and anything else the background
                // colour, which a transparent mode leaves out.
                if (brush.patternMono) {
                    if (p != 0 && st.bkMode != OPAQUE) continue;
                    c = p == 0 ? text : bk;
                }
            }
            uint32_t& p = buf.At(x, y);
            p = 0xFF000000u | ApplyRop2(rop, c, p & 0xFFFFFF);
        }
}

RECT Clamp(const RECT& r, const RECT& to)
{
    RECT out{std::max(r.left, to.left), std::max(r.top, to.top), std::min(r.right, to.right),
             std::min(r.bottom, to.bottom)};
    // Keeps a result without overlap empty instead of inverted. Columns 64 to 75 against a clip
    // ending at 57 would give right = 57; it is raised to 64.
    out.right = std::max(out.right, out.left);
    out.bottom = std::max(out.bottom, out.top);
    return out;
}

// A device set up like the state, on the scribbled background.
void Prepare(RasterDevice& dev, const State& st)
{
    // Comes first, while origin, clip and raster operation are still those of a new device. Later
    // settings would move pixels, cut them off or combine them with what is there.
    Scribble(dev);
    dev.SetROP2(st.rop);
    dev.SetBkMode(st.bkMode);
    dev.SetBkColor(st.bk);
    dev.SetTextColor(st.text);
    dev.SetViewportOrg(st.shift.x, st.shift.y);
    // The rectangle is taken in logical coordinates and the origin is already set, so the shift is
    // subtracted: a device edge of 3 with shift -13 is passed as 16, and 16 - 13 = 3 again.
    dev.IntersectClipRect(st.clip.left - st.shift.x, st.clip.top - st.shift.y, st.clip.right - st.shift.x,
                          st.clip.bottom - st.shift.y);
}

size_t Differing(const Buffer& a, const Buffer& b)
{
    // Expects both buffers to be of the same size. A count tells more in a failure message than a
    // plain yes or no.
    size_t n = 0;
    for (size_t i = 0; i < a.px.size(); ++i) n += a.px[i] != b.px[i];
    return n;
}

// A small generator with a fixed seed, so that every run draws the same figures and a failing case
// can be repeated.
struct Lcg {
    uint64_t s = 12345;
    int32_t Next(int32_t lo, int32_t hi)
    {
        // The multiplication is meant to wrap at 2^64; unsigned arithmetic defines that.
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        // Both ends are included: Next(2, 7) gives one of 6 values. The width of the range is
        // worked out in 64 bits so that it cannot overflow.
        return lo + static_cast<int32_t>((s >> 33) % static_cast<uint64_t>(static_cast<int64_t>(hi) - lo + 1));
    }
};

constexpr int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();

// Figures that cross every edge of the clip, run along it, end on it, have
// no length, or run far beyond the 32-bit range of a step count.
std::vector<std::vector<POINT>> Figures()
{
    std::vector<std::vector<POINT>> figures = {
        {{-20, 10}, {80, 30}},                        // shallow, through left and right
        {{30, -15}, {12, 70}},                        // steep, through top and bottom
        {{-5, -5}, {70, 70}},                         // diagonal through two corners
        {{70, -3}, {-9, 52}},                         // the other diagonal, backwards
        {{0, 0}, {60, 0}, {60, 46}, {0, 46}, {0, 0}}, // along the surface edges
        {{5, 20}, {5, 20}, {40, 21}, {40, 21}},       // zero-length pieces
        {{kMin, 7}, {kMax, 33}},                      // across the whole 32-bit range
        {{kMax, kMin}, {kMin + 5, kMax}},             // steep, both ways at once
        {{-2000000000, -1999999990}, {2000000000, 2000000030}},
        {{17, kMax}, {18, kMin}}, // nearly vertical over 2^32 steps
        {{kMin, kMin}, {kMax, kMax}, {kMin, kMax}},
        {{-1073741000, 3}, {1000, 40}}, // just inside and just beyond 2^30 steps
        {{-1073742000, 44}, {1000, 2}},
        {{30, -1073741900}, {2, 1000}},
    };
    // Made anew in each call, so both line tests get the same list of figures.
    Lcg rng;
    for (int i = 0; i < 60; ++i) {
        std::vector<POINT> f(static_cast<size_t>(rng.Next(2, 7)));
        // Reaches 40 pixels beyond the surface on each side. Braces evaluate the two calls from
        // left to right, so x takes the earlier number whatever the compiler.
        for (POINT& p : f) p = {rng.Next(-40, kW + 40), rng.Next(-40, kH + 40)};
        figures.push_back(f);
    }
    // Long lines through the surface at every slope, up to 2^31 steps: their
    // minor steps must fall exactly where the short ones' do.
    for (int i = 0; i < 60; ++i) {
        // Between 16 and 2^30. As the line runs from c - d to c + d, it can take twice that many
        // steps, and its ends still fit in 32 bits.
        const int32_t reach = 1 << rng.Next(4, 30);
        const POINT c{rng.Next(0, kW), rng.Next(0, kH)};
        const POINT d{rng.Next(-reach, reach), rng.Next(-reach, reach)};
        figures.push_back({{c.x - d.x, c.y - d.y}, {c.x + d.x, c.y + d.y}});
    }
    return figures;
}

} // namespace

TEST(RasterDeviceReference, ThinLinesMatchThePlainSteppingBitForBit)
{
    const int32_t styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_INSIDEFRAME};
    const int32_t rops[] = {R2_COPYPEN, R2_XORPEN, R2_NOTXORPEN, R2_NOT, R2_MASKPEN, R2_MERGENOTPEN};
    const RECT clips[] = {{0, 0, kW, kH}, {7, 5, 50, 40}, {20, 20, 21, 30}};
    const auto figures = Figures();
    // Makes 6 * 6 * 3 * 2 = 216 combinations, each with a new device and all the figures.
    for (int32_t style : styles)
        for (int32_t rop : rops)
            for (const RECT& clip : clips)
                for (int32_t bkMode : {OPAQUE, TRANSPARENT}) {
                    State st;
                    st.rop = rop;
                    st.bkMode = bkMode;
                    st.clip = clip;
                    SCOPED_TRACE("style " + std::to_string(style) + " rop " + std::to_string(rop) + " clip " +
                                 std::to_string(clip.left) + " bk " + std::to_string(bkMode));
                    RasterDevice dev(kW, kH);
                    Prepare(dev, st);
                    HPEN pen = CreatePen(style, 1, st.pen);
                    dev.SelectObject(pen);
                    // Starts from what the device really holds, so any difference found later
                    // comes from the lines alone.
                    Buffer expected = Snapshot(dev);
                    // One call per figure, and every figure in one poly-polyline
                    // with a closed one after it.
                    for (const auto& f : figures) {
                        // Device and reference draw the figures in the same order. The raster
                        // operations read the pixel already there, so another order could give
                        // another picture.
                        dev.Polyline(f.data(), static_cast<int32_t>(f.size()));
                        ReferencePolyline(expected, st, style, f, false);
                    }
                    std::vector<POINT> all;
                    std::vector<uint32_t> counts;
                    for (const auto& f : figures) {
                        all.insert(all.end(), f.begin(), f.end());
                        counts.push_back(static_cast<uint32_t>(f.size()));
                        // Called once per figure, so the dashes start again at each one;
                        // PolyPolyline has to do the same between its parts.
                        ReferencePolyline(expected, st, style, f, false);
                    }
                    dev.PolyPolyline(all.data(), counts.data(), counts.size());
                    // Leaves the outline as all that Polygon draws.
                    dev.SelectObject(GetStockObject(NULL_BRUSH));
                    // Every seventh figure will do for the closing segment. With two points the
                    // reference runs there and back again.
                    for (size_t i = 0; i < figures.size(); i += 7) {
                        if (figures[i].size() < 2) continue;
                        dev.Polygon(figures[i].data(), static_cast<int32_t>(figures[i].size()));
                        ReferencePolyline(expected, st, style, figures[i], true);
                    }
                    // Compares the whole surface, so a pixel changed outside the clip is counted
                    // as well.
                    EXPECT_EQ(Differing(Snapshot(dev), expected), 0u);
                    dev.SelectObject(GetStockObject(BLACK_PEN));
                    DeleteObject(pen);
                }
}

TEST(RasterDeviceReference, ShiftedOriginsMoveTheSamePixels)
{
    State st;
    st.shift = {-13, 9};
    st.clip = {3, 4, 58, 44};
    for (int32_t style : {PS_SOLID, PS_DASHDOT}) {
        RasterDevice dev(kW, kH);
        Prepare(dev, st);
        // Width 0 stands for a line one pixel wide, so the same reference applies.
        HPEN pen = CreatePen(style, 0, st.pen);
        dev.SelectObject(pen);
        Buffer expected = Snapshot(dev);
        for (const auto& f : Figures()) {
            // Far points would leave the 32-bit range once moved.
            if (std::any_of(f.begin(), f.end(), [](POINT p) {
                    // Widened first, because the absolute value of kMin does not fit in 32 bits.
                    return std::abs(static_cast<int64_t>(p.x)) + std::abs(static_cast<int64_t>(p.y)) > 1000000;
                }))
                continue;
            dev.Polyline(f.data(), static_cast<int32_t>(f.size()));
            ReferencePolyline(expected, st, style, f, false);
        }
        EXPECT_EQ(Differing(Snapshot(dev), expected), 0u) << style;
        dev.SelectObject(GetStockObject(BLACK_PEN));
        DeleteObject(pen);
    }
}

TEST(RasterDeviceReference, BrushesMatchThePlainFillBitForBit)
{
    // 2 x 3 pattern bitmaps: one monochrome, one in colour.
    const uint8_t monoBits[6] = {0x40, 0, 0x80, 0, 0x00, 0};
    // Each row of the monochrome bitmap takes two bytes, so three rows use all six.
    HBITMAP mono = CreateBitmap(2, 3, 1, 1, monoBits);
    const uint32_t colourBits[6] = {0x102030, 0xA0B0C0, 0x00FF00, 0x123456, 0xFEDCBA, 0x000001};
    HBITMAP colour = CreateBitmap(2, 3, 1, 32, colourBits);
    ASSERT_TRUE(mono && colour);
    std::vector<HBRUSH> brushes = {CreateSolidBrush(RGB(40, 50, 60)), CreatePatternBrush(mono),
                                   CreatePatternBrush(colour)};
    // Goes through the hatch styles by number. They follow the solid and the two pattern brushes,
    // so the brush number in the trace is the hatch style plus 3.
    for (int32_t hatch = HS_HORIZONTAL; hatch <= HS_DIAGCROSS; ++hatch)
        brushes.push_back(CreateHatchBrush(hatch, RGB(250, 5, 128)));
    // Rectangles inside, across every edge, upside down and empty.
    const RECT rects[] = {{3, 2, 40, 30}, {-10, -10, 100, 100}, {50, 40, 9, 3}, {20, 20, 20, 30}, {59, 45, 70, 60}};
    for (int32_t rop : {R2_COPYPEN, R2_XORPEN, R2_NOT, R2_MERGEPENNOT})
        for (int32_t bkMode : {OPAQUE, TRANSPARENT})
            for (size_t b = 0; b < brushes.size(); ++b) {
                SCOPED_TRACE("rop " + std::to_string(rop) + " bk " + std::to_string(bkMode) + " brush " +
                             std::to_string(b));
                State st;
                st.rop = rop;
                st.bkMode = bkMode;
                st.shift = {5, -3};
                st.clip = {2, 1, 57, 44};
                // The handle points to the brush itself, so the reference reads the very object
                // the device draws with.
                const Brush& brush = *brushes[b];

                // A fill ignores the raster operation.
                RasterDevice filled(kW, kH);
                Prepare(filled, st);
                Buffer expected = Snapshot(filled);
                for (const RECT& r : rects) {
                    filled.FillRect(r, brushes[b]);
                    // Puts the corners in order before moving them: {50, 40, 9, 3} with shift (5,
                    // -3) becomes {14, 0, 55, 37}, and the clip then raises the top to 1.
                    const RECT box{std::min(r.left, r.right) + st.shift.x, std::min(r.top, r.bottom) + st.shift.y,
                                   std::max(r.left, r.right) + st.shift.x, std::max(r.top, r.bottom) + st.shift.y};
                    // R2_COPYPEN whatever st.rop says; passing the operation on would make the XOR
                    // and NOT cases differ.
                    ReferenceBrush(expected, st, brush, R2_COPYPEN, Clamp(box, st.clip));
                }
                EXPECT_EQ(Differing(Snapshot(filled), expected), 0u) << "fill";

                // A polygon fill applies it; an upright square covers exactly
                // the pixels from its top-left corner up to its far edges.
                RasterDevice painted(kW, kH);
                Prepare(painted, st);
                // Without this the outline would be drawn too and cover pixels on the edge that do
                // not belong to the fill.
                painted.SelectObject(GetStockObject(NULL_PEN));
                painted.SelectObject(brushes[b]);
                // Taken again from the second device, because expected still holds the fills of
                // the first.
                expected = Snapshot(painted);
                for (const RECT& r : rects) {
                    const POINT square[4] = {
                        {r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
                    painted.Polygon(square, 4);
                    const RECT box{std::min(r.left, r.right) + st.shift.x, std::min(r.top, r.bottom) + st.shift.y,
                                   std::max(r.left, r.right) + st.shift.x, std::max(r.top, r.bottom) + st.shift.y};
                    ReferenceBrush(expected, st, brush, rop, Clamp(box, st.clip));
                }
                EXPECT_EQ(Differing(Snapshot(painted), expected), 0u) << "polygon";
                // Frees the brush from the device, since all brushes are deleted after the loops.
                painted.SelectObject(GetStockObject(WHITE_BRUSH));
            }
    for (HBRUSH b : brushes) DeleteObject(b);
    DeleteObject(mono);
    DeleteObject(colour);
}

TEST(RasterDeviceReference, PatternBlocksMatchThePlainTransferBitForBit)
{
    HBRUSH solid = CreateSolidBrush(RGB(40, 50, 60));
    HBRUSH hatched = CreateHatchBrush(HS_DIAGCROSS, RGB(250, 5, 128));
    // The last two: pattern and pixel, not pattern and pixel.
    const uint32_t rops[] = {PATCOPY, PATINVERT, DSTINVERT, BLACKNESS, WHITENESS, 0x00A000C9, 0x000A0329};
    for (HBRUSH brush : {solid, hatched})
        for (uint32_t rop : rops) {
            SCOPED_TRACE(rop);
            State st;
            st.shift = {-4, 6};
            st.clip = {1, 2, 55, 40};
            RasterDevice dev(kW, kH);
            Prepare(dev, st);
            dev.SelectObject(brush);
            Buffer expected = Snapshot(dev);
            dev.PatBlt(-3, -8, 50, 60, rop);
            const uint8_t* hatch = brush == hatched ? GetHatchPattern(HS_DIAGCROSS) : nullptr;
            // The block from (-3, -8), 50 wide and 60 high, moved by (-4, 6) is {-7, -2, 43, 58};
            // the clip cuts it to {1, 2, 43, 40}.
            const RECT box = Clamp({-7, -2, 43, 58}, st.clip);
            for (int32_t y = box.top; y < box.bottom; ++y)
                for (int32_t x = box.left; x < box.right; ++x) {
                    // Gaps in the hatch take the background colour without a look at the mode, as
                    // State starts out OPAQUE and this test leaves it so.
                    const uint32_t p = hatch && !HatchPixel(hatch, x, y) ? ToPixel(st.bk) : ToPixel(brush->color);
                    uint32_t& d = expected.At(x, y);
                    // The source is passed as 0 because none of these operations uses one.
                    d = 0xFF000000u | ApplyRop3(rop, p, 0, d & 0xFFFFFF);
                }
            EXPECT_EQ(Differing(Snapshot(dev), expected), 0u);
            dev.SelectObject(GetStockObject(WHITE_BRUSH));
        }
    DeleteObject(solid);
    DeleteObject(hatched);
}

TEST(RasterDeviceReference, PolygonFillsCoverTheSamePixelsAsTheMask)
{
    // Small figures with many edges through pixel centres (slopes 1, 1/2,
    // 1/3), figures that cross themselves, several figures in one call, long
    // edges, figures across the clip and beyond the surface; under both fill
    // modes.
    std::vector<std::vector<std::vector<POINT>>> cases = {
        {{{2, 2}, {12, 2}, {12, 12}, {2, 12}}},
        {{{0, 0}, {4, 2}, {0, 4}}},
        {{{5, 1}, {1, 3}, {7, 4}}},
        {{{3, 3}, {9, 6}, {3, 9}, {9, 0}}},
        {{{0, 0}, {kW, 0}, {kW, kH}, {0, kH}}, {{10, 10}, {20, 10}, {20, 20}, {10, 20}}},
        {{{10, 2}, {14, 14}, {2, 6}, {18, 6}, {6, 14}}},
        {{{30, 5}, {30, 5}, {40, 5}, {35, 5}}},
        {{{10, 41}, {18, 47}, {16, 46}, {17, 40}, {15, 43}}},        // spans one pixel apart
        {{{1, 0}, {60, 46}, {0, 46}}, {{60, 0}, {0, 45}, {59, 46}}}, // long edges
        {{{-30, 20}, {90, 3}, {30, 80}}},                            // beyond every side
    };
    Lcg rng;
    for (int i = 0; i < 600; ++i) {
        std::vector<std::vector<POINT>> figure(static_cast<size_t>(rng.Next(1, 3)));
        // Takes turns between tiny figures, middling ones and ones that can be larger than the
        // surface.
        const int32_t spread = i % 3 == 0 ? 6 : i % 3 == 1 ? 25 : 70;
        for (auto& poly : figure) {
            poly.resize(static_cast<size_t>(rng.Next(3, 8)));
            const POINT c{rng.Next(-5, kW + 5), rng.Next(-5, kH + 5)};
            // Points scatter round a common centre near the surface, so sides cross often and
            // polygons of one figure may overlap.
            for (POINT& p : poly) p = {c.x + rng.Next(-spread, spread), c.y + rng.Next(-spread, spread)};
        }
        cases.push_back(figure);
    }
    const RECT clips[] = {{0, 0, kW, kH}, {6, 4, 50, 39}, {13, 9, 20, 41}};
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    // The 10 figures written out and the 600 random ones, each under 3 clips and 2 fill modes,
    // make 3660 comparisons.
    for (size_t i = 0; i < cases.size(); ++i)
        for (const RECT& clip : clips)
            for (int32_t mode : {ALTERNATE, WINDING}) {
                SCOPED_TRACE("case " + std::to_string(i) + " clip " + std::to_string(clip.left) + " mode " +
                             std::to_string(mode));
                State st;
                st.clip = clip;
                RasterDevice dev(kW, kH);
                Prepare(dev, st);
                dev.SetPolyFillMode(mode);
                dev.SelectObject(GetStockObject(NULL_PEN));
                dev.SelectObject(brush);
                Buffer expected = Snapshot(dev);
                // PolyPolygon takes one flat list of points and the number belonging to each
                // polygon, in the same order.
                std::vector<POINT> all;
                std::vector<int32_t> counts;
                for (const auto& poly : cases[i]) {
                    all.insert(all.end(), poly.begin(), poly.end());
                    counts.push_back(static_cast<int32_t>(poly.size()));
                }
                dev.PolyPolygon(all.data(), counts.data(), counts.size());
                // Gets the polygons as they are, since the shift in this test is zero and logical
                // and device coordinates agree.
                const std::vector<uint8_t> cover = MaskCoverage(cases[i], mode == WINDING, clip);
                // The colour is that of the solid brush, RGB(1, 2, 3), with full alpha. It simply
                // replaces the pixel because the operation stays at R2_COPYPEN.
                for (size_t k = 0; k < cover.size(); ++k)
                    if (cover[k]) expected.px[k] = 0xFF010203u;
                EXPECT_EQ(Differing(Snapshot(dev), expected), 0u);
                dev.SelectObject(GetStockObject(WHITE_BRUSH));
            }
    DeleteObject(brush);
}
