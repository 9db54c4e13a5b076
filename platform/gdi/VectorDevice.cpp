/*
 * Turns GDI-style drawing calls into vector content on a cairo PDF or SVG surface. Create opens
 * the surface, and the constructor scales the context so that one unit is a device pixel; logical
 * points go through ToDevice before they reach cairo. Strokes, fills and text sit between Begin
 * and End, which save the context, clip it to the device clip and restore it, so source, clip and
 * turn do not leak into the next call. Blits that use a source end in DrawImage, which passes the
 * clip on to the painter instead. Finish closes the output for good, and the drawing calls refuse
 * from then on.
 */
#include "platform/gdi/VectorDevice.h"

#include "platform/gdi/Clipping.h"
#include "platform/gdi/GdiPatterns.h"
#include "platform/gdi/ImageSurface.h"
#include "platform/gdi/TextLayout.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace gdi {

// The size is kept in two units: points for the surface, pixels at dpi for the caps. A width of
// 210 mm at 600 dpi gives 595.28 points and 4961 pixels, and the scale 72 / 600 = 0.12 takes
// pixels to points.
std::unique_ptr<VectorDevice> VectorDevice::Create(Format format, const std::filesystem::path& file, double widthMm,
                                                   double heightMm, int32_t dpi)
{
    if (widthMm <= 0 || heightMm <= 0 || dpi <= 0) return nullptr;
    const double wPt = widthMm / 25.4 * 72.0, hPt = heightMm / 25.4 * 72.0;
    cairo_surface_t* surface = format == Format::Pdf ? cairo_pdf_surface_create(file.c_str(), wPt, hPt)
                                                     : cairo_svg_surface_create(file.c_str(), wPt, hPt);
    // Cairo reports failure through an error surface, not a null pointer, so the status is tested,
    // and the error surface is still destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    fw::DeviceCaps caps;
    caps.horzRes = static_cast<int32_t>(std::lround(widthMm / 25.4 * dpi));
    caps.vertRes = static_cast<int32_t>(std::lround(heightMm / 25.4 * dpi));
    caps.horzSize = static_cast<int32_t>(std::lround(widthMm));
    caps.vertSize = static_cast<int32_t>(std::lround(heightMm));
    caps.logPixelsX = caps.logPixelsY = dpi;
    return std::unique_ptr<VectorDevice>(new VectorDevice(caps, format == Format::Pdf, surface, 72.0 / dpi));
}

// Takes over the caller's reference to the surface, which Finish releases. The scale is set
// outside any save, so the restore in End never undoes it.
VectorDevice::VectorDevice(const fw::DeviceCaps& caps, bool printing, cairo_surface_t* surface, double scale)
    : Device(caps, printing ? DT_RASPRINTER : DT_RASDISPLAY, printing), m_surface(surface), m_cr(cairo_create(surface)),
      m_scale(scale)
{
    cairo_scale(m_cr, scale, scale);
}

// A device dropped without Finish still completes its output, but the result of the writing is
// lost.
VectorDevice::~VectorDevice()
{
    Finish();
}

// Only the first call reports whether the writing succeeded; later ones return true at once. The
// context goes first because it refers to the surface, and the status is read after finishing,
// when the last output has been written, but before the surface is destroyed.
bool VectorDevice::Finish()
{
    if (m_finished) return true;
    m_finished = true;
    cairo_destroy(m_cr);
    m_cr = nullptr;
    cairo_surface_finish(m_surface);
    const bool ok = cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(m_surface);
    m_surface = nullptr;
    return ok;
}

void VectorDevice::NextPage()
{
    if (!m_finished) cairo_show_page(m_cr);
}

// In device pixels, not in the points the surface was created with.
RECT VectorDevice::SurfaceRect() const
{
    return {0, 0, m_caps.horzRes, m_caps.vertRes};
}

// A cairo clip can only shrink, so the save must come before it for End to widen it again. Each
// Begin needs its End on every way out of the caller.
void VectorDevice::Begin()
{
    cairo_save(m_cr);
    const RECT c = DeviceClip();
    cairo_rectangle(m_cr, c.left, c.top, c.right - c.left, c.bottom - c.top);
    cairo_clip(m_cr);
}

void VectorDevice::End()
{
    cairo_restore(m_cr);
}

void VectorDevice::SetSourceColor(COLORREF c)
{
    cairo_set_source_rgb(m_cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// False means there is nothing to paint with (a null brush or an empty pattern), and the callers
// then skip the fill. The source is set on the context, so call it between Begin and End.
bool VectorDevice::SetBrushSource(const Brush& brush)
{
    if (brush.style == BS_NULL) return false;
    if (brush.style == BS_SOLID) {
        SetSourceColor(BrushColor(brush));
        return true;
    }
    // Hatches and patterns as repeated images anchored at the device origin.
    const bool hatch = brush.style == BS_HATCHED;
    const int32_t w = hatch ? 8 : brush.patternWidth, h = hatch ? 8 : brush.patternHeight;
    if (w <= 0 || h <= 0) return false;
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_flush(tile);
    unsigned char* data = cairo_image_surface_get_data(tile);
    const int stride = cairo_image_surface_get_stride(tile);
    const bool opaque = m_bkMode == OPAQUE;
    // A COLORREF has red in its low byte, the tile has blue there: 0x0000FF (red) becomes
    // 0xFFFF0000. Alpha is full, so premultiplying changes nothing.
    auto pixel = [](COLORREF c) {
        return 0xFF000000u | (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) |
               GetBValue(c);
    };
    const uint8_t* pattern = hatch ? GetHatchPattern(brush.hatch) : nullptr;
    for (int32_t y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int32_t x = 0; x < w; ++x) {
            uint32_t p = 0;
            if (hatch) {
                // Gaps between hatch lines take the background colour in OPAQUE mode; otherwise
                // they stay 0, fully transparent, and the paper shows through.
                p = HatchPixel(pattern, x, y) ? pixel(BrushColor(brush)) : opaque ? pixel(m_bkColor) : 0;
            } else {
                // Colour patterns already have the tile's channel order and only gain full alpha.
                // In mono patterns 0 stands for the text colour, anything else for the background.
                const uint32_t v = brush.pattern[static_cast<size_t>(y) * w + x];
                if (!brush.patternMono)
                    p = 0xFF000000u | v;
                else
                    p = v == 0 ? pixel(m_textColor) : opaque ? pixel(m_bkColor) : 0;
            }
            row[x] = p;
        }
    }
    // Cairo must be told of pixels written behind its back, or it may use stale contents.
    cairo_surface_mark_dirty(tile);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(tile);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
    const POINT origin = ToDevice({0, 0});
    cairo_matrix_t m;
    // A pattern matrix leads from user space to the tile, hence the minus: with the origin at
    // (100, 50), that point reads tile pixel (0, 0).
    cairo_matrix_init_translate(&m, -origin.x, -origin.y);
    cairo_pattern_set_matrix(p, &m);
    cairo_set_source(m_cr, p);
    // The context keeps its own reference to the pattern, and the pattern one to the tile, so both
    // can be released here.
    cairo_pattern_destroy(p);
    cairo_surface_destroy(tile);
    return true;
}

// Strokes with the current pen; the caller holds Begin and End around it. Segments are clipped one
// by one, so far-off coordinates never reach cairo.
void VectorDevice::StrokeOutline(const POINT* pts, size_t count, bool closed)
{
    if (!m_pen || m_pen->style == PS_NULL || count < 2) return;
    const double width = std::max(m_pen->width, 1);
    const DashPattern& dash = GetDashPattern(m_pen->style);
    // Only pens up to one pixel wide are dashed; wider ones are drawn solid, with round caps and
    // joins.
    if (dash.count > 0 && m_pen->width <= 1) {
        double lengths[6];
        for (int i = 0; i < dash.count; ++i) lengths[i] = dash.lengths[i];
        cairo_set_dash(m_cr, lengths, dash.count, 0);
    } else {
        cairo_set_dash(m_cr, nullptr, 0, 0);
    }
    cairo_set_line_width(m_cr, width);
    cairo_set_line_cap(m_cr, m_pen->width <= 1 ? CAIRO_LINE_CAP_BUTT : CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(m_cr, m_pen->width <= 1 ? CAIRO_LINE_JOIN_MITER : CAIRO_LINE_JOIN_ROUND);
    SetSourceColor(PenColor());
    // The margin exceeds the pen width, so ends made by the cutting, with their caps, fall outside
    // the visible clip.
    const RectD safe = Expand(DeviceClip(), width + 2.0);
    const size_t segments = closed ? count : count - 1;
    // NaN equals nothing, so the first visible segment always starts with a move.
    PointD lastEnd{std::nan(""), std::nan("")};
    for (size_t s = 0; s < segments; ++s) {
        // The modulo leads the last segment of a closed outline back to its start: with four
        // points, segment 3 runs from point 3 to point 0.
        const POINT a0 = ToDevice(pts[s]), b0 = ToDevice(pts[(s + 1) % count]);
        PointD a{double(a0.x), double(a0.y)}, b{double(b0.x), double(b0.y)};
        if (!ClipSegment(a, b, safe)) continue;
        // A new subpath starts only where clipping broke the line; elsewhere the segments stay
        // connected, which keeps joins and dashes running. The half pixel puts the line on pixel
        // centres, so a one-pixel line at x = 10 covers 10 to 11.
        if (a.x != lastEnd.x || a.y != lastEnd.y) cairo_move_to(m_cr, a.x + 0.5, a.y + 0.5);
        cairo_line_to(m_cr, b.x + 0.5, b.y + 0.5);
        lastEnd = b;
    }
    if (closed && count > 2) cairo_close_path(m_cr);
    cairo_stroke(m_cr);
}

bool VectorDevice::PolyPolyline(const POINT* pts, const uint32_t* counts, size_t polylines)
{
    if (m_finished || !pts || !counts) return false;
    Begin();
    size_t offset = 0;
    for (size_t i = 0; i < polylines; ++i) {
        StrokeOutline(pts + offset, counts[i], false);
        offset += counts[i];
    }
    End();
    return true;
}

// All polygons go into one path and are filled together, so the fill rule also decides where they
// overlap, as with a hole inside a ring. Outlines follow in a second pass and lie on top of the
// fill.
bool VectorDevice::PolyPolygon(const POINT* pts, const int32_t* counts, size_t polygons)
{
    if (m_finished || !pts || !counts) return false;
    Begin();
    const RectD safe = Expand(DeviceClip(), 2.0);
    if (m_brush && SetBrushSource(*m_brush)) {
        size_t offset = 0;
        std::vector<POINT> device;
        for (size_t i = 0; i < polygons; ++i) {
            // A negative count is taken as 0 and uses up no points.
            const size_t n = static_cast<size_t>(std::max(counts[i], 0));
            device.resize(n);
            for (size_t k = 0; k < n; ++k) device[k] = ToDevice(pts[offset + k]);
            // Fewer than three points enclose no area, but they still go to the outline pass.
            if (n >= 3) {
                const std::vector<PointD> poly = ClipPolygon(device.data(), n, safe);
                for (size_t k = 0; k < poly.size(); ++k) {
                    if (k == 0)
                        cairo_move_to(m_cr, poly[k].x, poly[k].y);
                    else
                        cairo_line_to(m_cr, poly[k].x, poly[k].y);
                }
                if (!poly.empty()) cairo_close_path(m_cr);
            }
            offset += n;
        }
        cairo_set_fill_rule(m_cr, m_fillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill(m_cr);
    }
    size_t offset = 0;
    for (size_t i = 0; i < polygons; ++i) {
        const size_t n = static_cast<size_t>(std::max(counts[i], 0));
        StrokeOutline(pts + offset, n, true);
        offset += n;
    }
    End();
    return true;
}

bool VectorDevice::FillRect(const RECT& rect, HBRUSH brush)
{
    if (m_finished || !brush) return false;
    Begin();
    if (SetBrushSource(*brush)) {
        const POINT a = ToDevice({rect.left, rect.top}), b = ToDevice({rect.right, rect.bottom});
        const RECT c = DeviceClip();
        // Min and max order the corners in case the mapping flips an axis. Clamping to one pixel
        // beyond the clip keeps huge values from cairo without changing what is seen: with a clip
        // of 0 to 1000, a right edge at 2000000 becomes 1001.
        const double l = std::clamp<double>(std::min(a.x, b.x), c.left - 1, c.right + 1);
        const double r = std::clamp<double>(std::max(a.x, b.x), c.left - 1, c.right + 1);
        const double t = std::clamp<double>(std::min(a.y, b.y), c.top - 1, c.bottom + 1);
        const double bt = std::clamp<double>(std::max(a.y, b.y), c.top - 1, c.bottom + 1);
        cairo_rectangle(m_cr, l, t, r - l, bt - t);
        cairo_fill(m_cr);
    }
    End();
    return true;
}

// Gives 0xFFFFFFFF when nothing is drawn, otherwise the colour without its top byte. The pixel is
// a filled square one device pixel wide.
COLORREF VectorDevice::SetPixel(int32_t x, int32_t y, COLORREF color)
{
    if (m_finished) return 0xFFFFFFFF;
    const POINT p = ToDevice({x, y});
    const RECT c = DeviceClip();
    if (p.x < c.left || p.x >= c.right || p.y < c.top || p.y >= c.bottom) return 0xFFFFFFFF;
    Begin();
    SetSourceColor(color);
    cairo_rectangle(m_cr, p.x, p.y, 1, 1);
    cairo_fill(m_cr);
    End();
    return color & 0xFFFFFF;
}

bool VectorDevice::TextOutW(int32_t x, int32_t y, const wchar_t* text, int32_t length)
{
    if (m_finished || !text || length < 0) return false;
    if (m_textAlign & TA_UPDATECP) {
        x = m_position.x;
        y = m_position.y;
    }
    // Pages are not drawn in feedback: a path's text is dropped.
    if (AddTextToPath(x, y, text, length)) return true;
    if (length == 0) return true;
    const LOGFONTW lf = m_font ? m_font->logFont : LOGFONTW{};
    const POINT p = ToDevice({x, y});
    const RECT c = DeviceClip();
    // Text starting this far from the clip is skipped but counts as drawn. The subtraction is done
    // in double because it could overflow in 32 bits.
    if (std::abs(static_cast<double>(p.x) - c.left) > 4e6 || std::abs(static_cast<double>(p.y) - c.top) > 4e6)
        return true;
    Begin();
    TextRun run(m_cr, lf, std::wstring_view(text, length));
    const TextMetrics& m = run.Metrics();
    // Each field is compared as a whole, since TA_CENTER (6) contains the bit of TA_RIGHT (2) and
    // TA_BASELINE (24) that of TA_BOTTOM (8).
    const uint32_t h = m_textAlign & 6, v = m_textAlign & 24;
    // Offsets from the reference point before the turn: centred text 80 wide starts at -40.
    const double ox = h == TA_CENTER ? -m.width / 2.0 : h == TA_RIGHT ? -m.width : 0.0;
    const double oy = v == TA_BASELINE ? -m.ascent : v == TA_BOTTOM ? -m.height : 0.0;
    cairo_translate(m_cr, p.x, p.y);
    // Escapement counts tenths of a degree counterclockwise, while cairo turns clockwise with y
    // pointing down, hence the minus: 900 makes the text run upwards. The turn goes about the
    // reference point because the translation comes first, and the background box turns with the
    // text.
    cairo_rotate(m_cr, -lf.lfEscapement * M_PI / 1800.0);
    if (m_bkMode == OPAQUE) {
        SetSourceColor(m_bkColor);
        cairo_rectangle(m_cr, ox, oy, m.width, m.height);
        cairo_fill(m_cr);
    }
    SetSourceColor(m_textColor);
    cairo_move_to(m_cr, ox, oy);
    run.Show(m_cr);
    End();
    if (m_textAlign & TA_UPDATECP) m_position.x += m.width;
    return true;
}

int32_t VectorDevice::DrawTextW(const wchar_t* text, int32_t length, RECT* rect, uint32_t format)
{
    if (!text || !rect) return 0;
    if (length < 0) length = static_cast<int32_t>(std::wcslen(text));
    const LOGFONTW lf = m_font ? m_font->logFont : LOGFONTW{};
    const TextMetrics measured = MeasureText(lf, std::wstring_view(text, length));
    // Measuring needs no context, so it still works after Finish.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + measured.width;
        rect->bottom = rect->top + measured.height;
        return measured.height;
    }
    if (m_finished) return 0;
    const POINT a = ToDevice({rect->left, rect->top}), b = ToDevice({rect->right, rect->bottom});
    Begin();
    if (!(format & DT_NOCLIP)) {
        cairo_rectangle(m_cr, a.x, a.y, b.x - a.x, b.y - a.y);
        cairo_clip(m_cr);
    }
    const int alignment = (format & DT_CENTER) ? 1 : (format & DT_RIGHT) ? 2 : 0;
    // Below 0 asks for a single line; DT_SINGLELINE overrides DT_WORDBREAK.
    const int32_t wrap = (!(format & DT_SINGLELINE) && (format & DT_WORDBREAK)) ? std::max(b.x - a.x, 0) : -1;
    TextRun run(m_cr, lf, std::wstring_view(text, length), wrap, alignment);
    const TextMetrics& m = run.Metrics();
    double ox = 0, oy = 0;
    // Wrapped text is aligned by the layout within its wrap width, so only a single line is
    // shifted here: 80 wide in a box of 200, it moves 60 for centre and 120 for right.
    if (wrap < 0 && alignment == 1) ox = ((b.x - a.x) - m.width) / 2.0;
    if (wrap < 0 && alignment == 2) ox = (b.x - a.x) - m.width;
    // Vertical alignment applies to DT_SINGLELINE only, and DT_BOTTOM wins over DT_VCENTER.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) oy = ((b.y - a.y) - m.height) / 2.0;
        if (format & DT_BOTTOM) oy = (b.y - a.y) - m.height;
    }
    SetSourceColor(m_textColor);
    cairo_move_to(m_cr, a.x + ox, a.y + oy);
    run.Show(m_cr);
    End();
    return measured.height;
}

bool VectorDevice::Blit(int32_t x, int32_t y, int32_t w, int32_t h, const Bitmap* source, int32_t sx, int32_t sy,
                        int32_t sw, int32_t sh, uint32_t rop)
{
    if (m_finished || w == 0 || h == 0) return false;
    const uint32_t table = (rop >> 16) & 0xFF;
    // Bit 1 of an index into the table is the source, so the source matters if entries 2, 3, 6, 7
    // differ from 0, 1, 4, 5. SRCCOPY (0xCC) compares 0x33 with 0 and needs it; PATCOPY (0xF0)
    // compares 0x30 with 0x30 and does not.
    const bool needsSource = ((table >> 2) & 0x33) != (table & 0x33);
    const POINT p = ToDevice({x, y});
    if (!needsSource) {
        // Pattern and constant operations as fills; what would invert or
        // combine with the paper is left out.
        Begin();
        bool fill = true;
        if (table == 0x00)
            SetSourceColor(0);
        else if (table == 0xFF)
            SetSourceColor(0xFFFFFF);
        else if (table == 0xF0 && m_brush)
            fill = SetBrushSource(*m_brush);
        else
            fill = false;
        if (fill) {
            cairo_rectangle(m_cr, p.x, p.y, w, h);
            cairo_fill(m_cr);
        }
        End();
        return true;
    }
    if (!source || sw == 0 || sh == 0) return false;
    // The source rectangle cut out, then painted like an image.
    const int32_t sl = sw < 0 ? sx + sw + 1 : sx, st = sh < 0 ? sy + sh + 1 : sy;
    // A negative extent runs back from the start pixel, which is included: sx 9 with sw -10 covers
    // columns 0 to 9.
    const int32_t aw = std::abs(sw), ah = std::abs(sh);
    std::unique_ptr<Bitmap> part = std::make_unique<Bitmap>(aw, ah, 32);
    source->Flush();
    for (int32_t r = 0; r < ah; ++r)
        for (int32_t c = 0; c < aw; ++c) {
            const int32_t X = sl + c, Y = st + r;
            // Pixels beyond the source's edges come out opaque white.
            uint32_t v = 0xFFFFFFFFu;
            if (X >= 0 && Y >= 0 && X < source->Width() && Y < source->Height()) {
                v = source->Pixel(X, Y);
                // Mono sources are coloured on the way: set pixels take the background colour,
                // clear ones the text colour.
                if (source->IsMono()) {
                    const COLORREF m = (v & 0xFFFFFF) ? m_bkColor : m_textColor;
                    v = 0xFF000000u | (static_cast<uint32_t>(GetRValue(m)) << 16) |
                        (static_cast<uint32_t>(GetGValue(m)) << 8) | GetBValue(m);
                }
            }
            part->Row(r)[c] = v;
        }
    part->MarkDirty();
    // The image is mirrored only if exactly one of the two extents is negative; two negatives
    // cancel out.
    const bool mirrorX = (w < 0) != (sw < 0), mirrorY = (h < 0) != (sh < 0);
    const double l = w < 0 ? p.x + w + 1 : p.x, t = h < 0 ? p.y + h + 1 : p.y;
    const double dw = std::abs(w), dh = std::abs(h);
    PointF dest[3];
    // Top-left, top-right and bottom-left of the image; mirroring swaps ends: from 10 with width
    // 20, dest[0].x is 30 and dest[1].x is 10.
    dest[0] = {float(mirrorX ? l + dw : l), float(mirrorY ? t + dh : t)};
    dest[1] = {float(mirrorX ? l : l + dw), dest[0].y};
    dest[2] = {dest[0].x, float(mirrorY ? t : t + dh)};
    // DrawImage adds the device origin to its corners, so it is taken off here first.
    const POINT o = ToDevice({0, 0});
    for (PointF& d : dest) {
        d.x -= o.x;
        d.y -= o.y;
    }
    return DrawImage(*part, dest, nullptr);
}

// The corners are device pixels counted from the device origin, shifted but not scaled. The
// prepared surface belongs to this call and is destroyed after painting.
bool VectorDevice::DrawImage(const Bitmap& image, const PointF dest[3], const ImageAttributes* attributes)
{
    if (m_finished) return false;
    cairo_surface_t* src = PrepareImage(image, attributes);
    if (!src) return false;
    const POINT o = ToDevice({0, 0});
    const PointF moved[3] = {
        {dest[0].x + o.x, dest[0].y + o.y}, {dest[1].x + o.x, dest[1].y + o.y}, {dest[2].x + o.x, dest[2].y + o.y}};
    PaintImage(m_cr, src, image.Width(), image.Height(), moved, DeviceClip());
    cairo_surface_destroy(src);
    return true;
}

} // namespace gdi
