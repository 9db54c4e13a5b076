/*
 * Keeps the drawing state shared by the device kinds and reduces the many output calls to a few
 * virtual ones. Lines end in PolyPolyline, polygons and rectangles in PolyPolygon, and block
 * transfers in Blit, which derived devices implement. Points stay logical on the way there, while
 * the clip is stored in device pixels. Setters return the value they replace, and many of them
 * notify a derived device through OnStateChanged. Selected objects are counted but not owned.
 */
#include "platform/gdi/Device.h"

#include "platform/fw/BitmapInfo.h"
#include "platform/gdi/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace gdi {

ColorMatrix ColorMatrix::Identity()
{
    ColorMatrix m;
    // The other elements are already zero from the member's initialiser.
    for (int i = 0; i < 5; ++i) m.m[i][i] = 1.0f;
    return m;
}

bool ColorMatrix::IsIdentity() const
{
    return *this == Identity();
}

uint32_t ImageAttributes::Apply(uint32_t argb) const
{
    const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF, a = argb >> 24;
    // The key is tested on the original colour, before the matrix, and ignores alpha. Channels are
    // compared one by one because a COLORREF keeps red in its low byte while argb keeps blue
    // there. Both limits are included, and a match becomes fully transparent.
    if (useColorKey && r >= GetRValue(keyLow) && r <= GetRValue(keyHigh) && g >= GetGValue(keyLow) &&
        g <= GetGValue(keyHigh) && b >= GetBValue(keyLow) && b <= GetBValue(keyHigh))
        return 0;
    if (!useMatrix) return argb;
    const float in[5] = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f, 1.0f};
    uint32_t out[4];
    for (int c = 0; c < 4; ++c) {
        float v = 0;
        // Column c of the matrix produces output channel c, and row 4 adds a constant because
        // in[4] is 1. Red 51 is 0.2; with an identity matrix plus 0.2 in m[4][0] it becomes 0.4,
        // which is stored as 102.
        for (int k = 0; k < 5; ++k) v += in[k] * matrix.m[k][c];
        // Without the clamp a sum above 1 would spill into the neighbouring channel when the pixel
        // is packed.
        v = std::clamp(v, 0.0f, 1.0f);
        out[c] = static_cast<uint32_t>(v * 255.0f + 0.5f);
    }
    return (out[3] << 24) | (out[0] << 16) | (out[1] << 8) | out[2];
}

uint32_t ApplyRop2(int32_t rop, uint32_t pen, uint32_t pixel)
{
    // Bit i of (rop - 1) is the result for pen bit (i >> 1) and pixel bit (i & 1).
    const uint32_t table = static_cast<uint32_t>(rop - 1) & 0xF;
    uint32_t out = 0;
    // Each table bit adds one of the four pen and pixel combinations. R2_COPYPEN is 13, giving
    // table 12: the two terms containing pen, which together are the pen itself. R2_XORPEN is 7,
    // giving 6: the bits where pen and pixel differ.
    if (table & 1) out |= ~pen & ~pixel;
    if (table & 2) out |= ~pen & pixel;
    if (table & 4) out |= pen & ~pixel;
    if (table & 8) out |= pen & pixel;
    // The inverted operands set the top byte, so it is cut off here.
    return out & 0xFFFFFF;
}

uint32_t ApplyRop3(uint32_t rop, uint32_t pattern, uint32_t source, uint32_t pixel)
{
    // Bit i of the operation's code byte is the result for pattern bit (i >> 2),
    // source bit ((i >> 1) & 1) and pixel bit (i & 1).
    const uint32_t table = (rop >> 16) & 0xFF;
    uint32_t out = 0;
    // SRCCOPY has code byte 0xCC, bits 2, 3, 6 and 7. Those are the four cases with a set source
    // bit, so their union is the source whatever the pattern and pixel hold.
    for (uint32_t i = 0; i < 8; ++i) {
        if (!((table >> i) & 1)) continue;
        out |= ((i & 4) ? pattern : ~pattern) & ((i & 2) ? source : ~source) & ((i & 1) ? pixel : ~pixel);
    }
    return out & 0xFFFFFF;
}

Device::Device(const fw::DeviceCaps& caps, int32_t technology, bool printing)
    : m_caps(caps), m_technology(technology), m_printing(printing)
{
    m_pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    m_brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    m_font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    // The stock objects are counted like any other selection, which balances the decrement in
    // SelectObject or the destructor. No bitmap is selected at first.
    for (Object* o : {static_cast<Object*>(m_pen), static_cast<Object*>(m_brush), static_cast<Object*>(m_font)})
        ++o->m_selected;
}

Device::~Device()
{
    // Only the counts go down; the objects are not deleted. They must still exist at this point,
    // so a selected object has to outlive the device.
    for (Object* o : {static_cast<Object*>(m_pen), static_cast<Object*>(m_brush), static_cast<Object*>(m_font),
                      static_cast<Object*>(m_bitmap)})
        if (o) --o->m_selected;
}

HGDIOBJ Device::SelectObject(HGDIOBJ object)
{
    if (!object) return nullptr;
    Object* previous = nullptr;
    switch (object->GetKind()) {
    case Object::Kind::Pen: previous = std::exchange(m_pen, static_cast<HPEN>(object)); break;
    case Object::Kind::Brush: previous = std::exchange(m_brush, static_cast<HBRUSH>(object)); break;
    case Object::Kind::Font: previous = std::exchange(m_font, static_cast<HFONT>(object)); break;
    case Object::Kind::Bitmap:
        // A bitmap is selected into one device at a time.
        if (object != m_bitmap && object->SelectionCount() > 0) return nullptr;
        previous = std::exchange(m_bitmap, static_cast<HBITMAP>(object));
        break;
    }
    // Reselecting the same object leaves its count alone but still reports the call.
    if (previous == object) {
        OnStateChanged("SelectObject");
        return previous;
    }
    ++object->m_selected;
    if (previous) --previous->m_selected;
    // The hook runs after m_bitmap and the counts are updated, so an override sees the new bitmap.
    if (object->GetKind() == Object::Kind::Bitmap) OnBitmapSelected();
    OnStateChanged("SelectObject");
    return previous;
}

COLORREF Device::SetDCPenColor(COLORREF c)
{
    OnStateChanged("SetDCPenColor");
    // The top byte is dropped, keeping stored colours to 24 bits. The hook has already run, so an
    // override reading the member there sees the old value.
    return std::exchange(m_dcPenColor, c & 0xFFFFFF);
}

COLORREF Device::SetDCBrushColor(COLORREF c)
{
    OnStateChanged("SetDCBrushColor");
    return std::exchange(m_dcBrushColor, c & 0xFFFFFF);
}

COLORREF Device::SetTextColor(COLORREF c)
{
    OnStateChanged("SetTextColor");
    return std::exchange(m_textColor, c & 0xFFFFFF);
}

COLORREF Device::SetBkColor(COLORREF c)
{
    OnStateChanged("SetBkColor");
    return std::exchange(m_bkColor, c & 0xFFFFFF);
}

int32_t Device::SetBkMode(int32_t mode)
{
    // A bad mode returns 0 and changes nothing; the hook is not called either.
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    OnStateChanged("SetBkMode");
    return std::exchange(m_bkMode, mode);
}

int32_t Device::SetPolyFillMode(int32_t mode)
{
    if (mode != ALTERNATE && mode != WINDING) return 0;
    OnStateChanged("SetPolyFillMode");
    return std::exchange(m_fillMode, mode);
}

int32_t Device::SetROP2(int32_t rop)
{
    // The accepted range is 1 to 16, which ApplyRop2 turns into a table of 0 to 15.
    if (rop < R2_BLACK || rop > R2_WHITE) return 0;
    OnStateChanged("SetROP2");
    return std::exchange(m_rop2, rop);
}

uint32_t Device::SetTextAlign(uint32_t align)
{
    OnStateChanged("SetTextAlign");
    return std::exchange(m_textAlign, align);
}

int32_t Device::SetStretchBltMode(int32_t mode)
{
    if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
    return std::exchange(m_stretchMode, mode);
}

int32_t Device::SetMapMode(int32_t mode)
{
    // The mode is only remembered: ToDevice and ToLogical use nothing but the origins.
    if (mode < 1 || mode > 8) return 0;
    return std::exchange(m_mapMode, mode);
}

SIZE Device::SetWindowExt(int32_t cx, int32_t cy)
{
    return std::exchange(m_windowExt, SIZE{cx, cy});
}

SIZE Device::SetViewportExt(int32_t cx, int32_t cy)
{
    return std::exchange(m_viewportExt, SIZE{cx, cy});
}

POINT Device::SetWindowOrg(int32_t x, int32_t y)
{
    // With window origin 100 and viewport origin 10, logical x 120 maps to 120 - 100 + 10 = 30. A
    // clip set earlier stays where it was on the surface, because it is held in device pixels.
    return std::exchange(m_windowOrg, POINT{x, y});
}

POINT Device::SetViewportOrg(int32_t x, int32_t y)
{
    return std::exchange(m_viewportOrg, POINT{x, y});
}

RECT Device::DeviceClip() const
{
    const RECT s = SurfaceRect();
    if (!m_clipped) return s;
    // The surface is applied again on each call, since selecting a bitmap may switch surfaces
    // after m_clip was stored.
    return {std::max(s.left, m_clip.left), std::max(s.top, m_clip.top), std::min(s.right, m_clip.right),
            std::min(s.bottom, m_clip.bottom)};
}

RECT Device::GetClipBox() const
{
    const RECT c = DeviceClip();
    // The mapping only shifts points, so the corners keep their order.
    const POINT a = ToLogical({c.left, c.top});
    const POINT b = ToLogical({c.right, c.bottom});
    return {a.x, a.y, b.x, b.y};
}

void Device::IntersectClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const POINT a = ToDevice({left, top});
    const POINT b = ToDevice({right, bottom});
    const RECT c = DeviceClip();
    // Built from the clip in force, so repeated calls can only narrow it; ResetClip is the way
    // back to the whole surface.
    m_clip = {std::max(c.left, a.x), std::max(c.top, a.y), std::min(c.right, b.x), std::min(c.bottom, b.y)};
    // Rectangles that do not meet give an empty clip instead of a reversed one: 0..50 cut with
    // 80..100 gives left 80 and right 50, and right is then raised to 80.
    if (m_clip.right < m_clip.left) m_clip.right = m_clip.left;
    if (m_clip.bottom < m_clip.top) m_clip.bottom = m_clip.top;
    m_clipped = true;
}

void Device::ResetClip()
{
    m_clipped = false;
}

int32_t Device::GetDeviceCaps(int32_t index) const
{
    switch (index) {
    case TECHNOLOGY: return m_technology;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    // The platform's answer for devices with more than 8 bits per pixel.
    case NUMCOLORS: return -1;
    default: return m_caps.Get(index);
    }
}

POINT Device::MoveTo(int32_t x, int32_t y)
{
    return std::exchange(m_position, POINT{x, y});
}

bool Device::LineTo(int32_t x, int32_t y)
{
    // The old position is copied before it is overwritten, and the new one stays even if drawing
    // fails. As a line leaves out its last pixel, the next LineTo draws that pixel as its first.
    const POINT pts[2] = {m_position, {x, y}};
    m_position = {x, y};
    const uint32_t count = 2;
    return PolyPolyline(pts, &count, 1);
}

bool Device::Polyline(const POINT* pts, int32_t count)
{
    // Takes all its points from the caller and neither reads nor moves the current position.
    if (!pts || count < 2) return false;
    const uint32_t n = static_cast<uint32_t>(count);
    return PolyPolyline(pts, &n, 1);
}

bool Device::Polygon(const POINT* pts, int32_t count)
{
    if (!pts || count < 2) return false;
    return PolyPolygon(pts, &count, 1);
}

bool Device::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // The outline runs through the last column and row inside the rectangle.
    const POINT pts[4] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}};
    return Polygon(pts, 4);
}

COLORREF Device::GetPixel(int32_t, int32_t) const
{
    // The answer of a device without readable pixels; one that has them overrides this.
    return 0xFFFFFFFF;
}

bool Device::GetTextExtentPoint32W(const wchar_t* text, int32_t length, SIZE* size) const
{
    // A negative length would become a huge size in the string view. Null text is accepted only
    // with length 0.
    if (!size || length < 0 || (!text && length > 0)) return false;
    const TextMetrics m = MeasureText(m_font ? m_font->logFont : LOGFONTW{}, std::wstring_view(text, length));
    size->cx = m.width;
    size->cy = m.height;
    return true;
}

bool Device::GetTextExtentPoint32W(const wchar_t* text, int32_t length, SIZE* size, KeptTextRef& ref) const
{
    if (!size || length < 0 || (!text && length > 0)) return false;
    const TextMetrics m = MeasureText(m_font ? m_font->logFont : LOGFONTW{}, std::wstring_view(text, length), ref);
    size->cx = m.width;
    size->cy = m.height;
    return true;
}

bool Device::BeginPath()
{
    // Starting a path throws away any earlier one, finished or not.
    m_path.clear();
    m_inPath = true;
    OnStateChanged("BeginPath");
    return true;
}

bool Device::EndPath()
{
    // Only closes the path; the collected texts stay in m_path for StrokeAndFillPath.
    if (!m_inPath) return false;
    m_inPath = false;
    OnStateChanged("EndPath");
    return true;
}

bool Device::StrokeAndFillPath()
{
    // The path must be closed first. This version only discards it, leaving the drawing to
    // overrides.
    if (m_inPath) return false;
    m_path.clear();
    return true;
}

bool Device::AddTextToPath(int32_t x, int32_t y, const wchar_t* text, int32_t length)
{
    if (!m_inPath) return false;
    PathText t;
    t.at = {x, y};
    if (text && length > 0) t.text.assign(text, static_cast<size_t>(length));
    // Font and alignment are copied because the selection may change before the path is drawn. The
    // point stays logical.
    t.font = m_font ? m_font->logFont : LOGFONTW{};
    t.align = m_textAlign;
    m_path.push_back(std::move(t));
    return true;
}

bool Device::GetTextMetricsW(TEXTMETRICW* metrics) const
{
    if (!metrics) return false;
    const TextMetrics m = MeasureText(m_font ? m_font->logFont : LOGFONTW{}, L"X");
    metrics->tmHeight = m.height;
    metrics->tmAscent = m.ascent;
    // Taken as the difference, so that ascent and descent always add up to the height.
    metrics->tmDescent = m.height - m.ascent;
    metrics->tmExternalLeading = m.externalLeading;
    return true;
}

bool Device::PatBlt(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rop)
{
    return Blit(x, y, w, h, nullptr, 0, 0, 0, 0, rop);
}

bool Device::BitBlt(int32_t x, int32_t y, int32_t w, int32_t h, HDC source, int32_t sx, int32_t sy, uint32_t rop)
{
    return StretchBlt(x, y, w, h, source, sx, sy, w, h, rop);
}

bool Device::StretchBlt(int32_t x, int32_t y, int32_t w, int32_t h, HDC source, int32_t sx, int32_t sy, int32_t sw,
                        int32_t sh, uint32_t rop)
{
    const Bitmap* pixels = nullptr;
    if (source) {
        pixels = source->GetPixels();
        // The source point is mapped with the source's own origins, as Blit expects source pixels,
        // while the destination stays logical. The sizes need no mapping because it only shifts.
        const POINT s = source->ToDevice({sx, sy});
        sx = s.x;
        sy = s.y;
    }
    return Blit(x, y, w, h, pixels, sx, sy, sw, sh, rop);
}

int32_t Device::StretchDIBits(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw,
                              int32_t sh, const BITMAPINFOHEADER* header, const RGBQUAD* colors, uint32_t colorCount,
                              const uint8_t* bits, size_t bitsBytes, uint32_t rop)
{
    std::unique_ptr<Bitmap> image(BitmapFromDib(header, colors, colorCount, bits, bitsBytes));
    if (!image) return 0;
    // Source coordinates count from the bitmap's lower-left corner for
    // bottom-up bitmaps.
    if (header->biHeight > 0) sy = image->Height() - sy - sh;
    if (!Blit(x, y, w, h, image.get(), sx, sy, sw, sh, rop)) return 0;
    // A mirrored source has a negative height, but the result is a row count.
    return std::abs(sh);
}

COLORREF Device::PenColor() const
{
    if (!m_pen) return 0;
    // The device-context pen is resolved at drawing time, so SetDCPenColor takes effect without
    // selecting the pen again.
    return m_pen->dcPen ? m_dcPenColor : m_pen->color;
}

COLORREF Device::BrushColor(const Brush& brush) const
{
    return brush.dcBrush ? m_dcBrushColor : brush.color;
}

} // namespace gdi
