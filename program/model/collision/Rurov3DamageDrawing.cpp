/*
 * Draws the damage picture of a vehicle front, with grid, contour and crush profile, and finds the
 * profile point at a screen position. Rurov3DamageView fixes scale and origin once, from the area,
 * the vehicle width and the picture height. Drawing and picking both place points through its
 * ToScreen, so a point is picked exactly where it is drawn. DrawRurov3DragFeedback adds only the
 * lines and marker that move with one point, in a mode where a second equal call removes them.
 */
#include "program/model/collision/Rurov3DamageDrawing.h"

#include "platform/gdi/Device.h"
#include "platform/gdi/ScopedSelection.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <vector>

namespace {

constexpr gdi::COLORREF kBackground = gdi::RGB(214, 227, 238);
constexpr gdi::COLORREF kRed = gdi::RGB(255, 0, 0);
constexpr int kContourSteps = 48;
constexpr int kMarker = 4; // [pixels]
constexpr int kPick = 4;   // [pixels]

int32_t Pixel(double v)
{
    // NaN and infinity become 0, and the clamp keeps the rounded value within int32_t.
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::lround(std::clamp(v, -1e8, 1e8)));
}

void Line(gdi::Device& dc, POINT a, POINT b)
{
    dc.MoveTo(a.x, a.y);
    dc.LineTo(b.x, b.y);
}

POINT FrontPoint(const Rurov3DamageView& v, const Rurov3Profile& p, int i)
{
    return v.ToScreen(p.L[i], Rurov3Contour(p.L[i], v.w, v.b));
}

void Marker(gdi::Device& dc, POINT p)
{
    dc.Rectangle(p.x - kMarker / 2, p.y - kMarker / 2, p.x + kMarker / 2, p.y + kMarker / 2);
}

void DrawGrid(gdi::Device& dc, const Rurov3DamageView& v, bool imperial)
{
    gdi::ScopedSelection pen(dc, gdi::CreatePen(gdi::PS_DOT, 1, gdi::RGB(0, 0, 0)), true);
    const double e = imperial ? 0.3048 : 0.5;
    const int32_t top = v.area.top;
    const int32_t bottom = v.area.bottom;
    for (double x = 0; x < v.w; x += e) Line(dc, {v.ToScreen(x, 0).x, top}, {v.ToScreen(x, 0).x, bottom});
    // The right edge needs its own line because the width is seldom a multiple of the step: with w
    // 1.8 and step 0.5 the loop stops at 1.5.
    Line(dc, {v.ToScreen(v.w, 0).x, top}, {v.ToScreen(v.w, 0).x, bottom});
    if (!(v.w > 0) || !(e > 0)) return;
    // Copies of the front at every grid step, each kept inside its own band.
    int copies = 0;
    // Starting at a whole multiple of the step makes one copy pass through y = 0. With d 1.2 and
    // step 0.5 the first is at -1.0. The count limits the work when the step is tiny against the
    // height.
    for (double yy = -std::floor(v.d / e) * e; yy < v.top - v.b && copies < 1000; yy += e, ++copies) {
        std::vector<POINT> pts;
        for (int k = 0; k <= kContourSteps; ++k) {
            const double x = v.w * k / kContourSteps;
            pts.push_back(v.ToScreen(x, yy + std::min(Rurov3Contour(x, v.w, v.b), v.b)));
        }
        dc.Polyline(pts.data(), static_cast<int32_t>(pts.size()));
    }
}

} // namespace

Rurov3DamageView::Rurov3DamageView(const RECT& a, double width, int pictureHeight) : area(a), w(width)
{
    const double areaWidth = area.right - area.left;
    const double areaHeight = area.bottom - area.top;
    // The vehicle width always fills kWidthPixels, whatever the size of the area; a width of zero
    // falls back to 1 to avoid the division.
    m_scale = w > 0 ? kWidthPixels / w : 1.0;
    const double c = (areaWidth / 250.0 - 0.5) * w;
    m_left = -c;
    // The picture sits on the bottom edge when it fits, else in the middle.
    const int pictureBottom = pictureHeight <= areaHeight
                                  ? static_cast<int>(area.bottom)
                                  : static_cast<int>(area.top + (areaHeight + pictureHeight) / 2);
    m_pictureTop = pictureBottom - pictureHeight;
    // World y = 0 lies kWidthPixels above the picture's bottom edge. The distances d and top, down
    // and up from there to the area's edges, need this and the scale first.
    m_zeroY = pictureBottom - kWidthPixels;
    d = (area.bottom - m_zeroY) / m_scale;
    b = static_cast<double>(0.152f) * d;
    top = (m_zeroY - area.top) / m_scale;
}

POINT Rurov3DamageView::ToScreen(double x, double y) const
{
    // Screen y grows downwards and world y upwards, hence the subtraction; ToWorld reverses both
    // formulas apart from the rounding.
    return {Pixel(area.left + (x - m_left) * m_scale), Pixel(m_zeroY - y * m_scale)};
}

void Rurov3DamageView::ToWorld(POINT p, double& x, double& y) const
{
    x = (p.x - area.left) / m_scale + m_left;
    y = (m_zeroY - p.y) / m_scale;
}

POINT Rurov3ProfilePoint(const Rurov3DamageView& v, const Rurov3Profile& p, int i)
{
    // Crush is taken off the contour, so a deeper point appears lower on the screen.
    return v.ToScreen(p.L[i], Rurov3Contour(p.L[i], v.w, v.b) - p.C[i]);
}

int PickRurov3Point(const Rurov3DamageView& v, const Rurov3Profile& p, POINT at)
{
    for (int i = 0; i < p.count && i < CRurov3Data::kMaxPoints; ++i) {
        const POINT q = Rurov3ProfilePoint(v, p, i);
        // The point is hit within a square reaching 4 pixels each way. Where points lie close
        // together, the lowest index wins.
        if (std::abs(q.x - at.x) <= kPick && std::abs(q.y - at.y) <= kPick) return i;
    }
    return -1;
}

void DrawRurov3Damage(gdi::Device& dc, const Rurov3DamageView& v, const Rurov3Profile& p, bool imperial,
                      const gdi::Bitmap* picture)
{
    {
        gdi::HBRUSH fill = gdi::CreateSolidBrush(kBackground);
        gdi::ScopedSelection brush(dc, fill, true);
        dc.Rectangle(v.area.left, v.area.top, v.area.right, v.area.bottom);
    }
    // One pixel smaller on each side, so that neither picture nor grid paints over the frame just
    // drawn.
    const RECT inner{v.area.left + 1, v.area.top + 1, v.area.right - 1, v.area.bottom - 1};
    gdi::ScopedClip clip(dc, inner);
    if (picture) {
        const float x = static_cast<float>(v.area.left + (v.area.right - v.area.left - picture->Width()) / 2);
        const float y = static_cast<float>(v.PictureTop());
        const gdi::PointF dest[3] = {
            {x, y}, {x + static_cast<float>(picture->Width()), y}, {x, y + static_cast<float>(picture->Height())}};
        dc.DrawImage(*picture, dest, nullptr);
    }
    DrawGrid(dc, v, imperial);

    // Keeps the loops below inside the profile arrays even when the count is negative or too
    // large.
    const int count = std::clamp<int>(p.count, 0, CRurov3Data::kMaxPoints);
    gdi::ScopedSelection pen(dc, gdi::CreatePen(gdi::PS_SOLID, 2, kRed), true);
    gdi::LOGFONTW lf;
    lf.lfHeight = 12;
    std::wcsncpy(lf.lfFaceName, L"Arial", 31);
    gdi::ScopedSelection font(dc, gdi::CreateFontIndirectW(&lf), true);
    dc.SetTextColor(kRed);
    dc.SetBkMode(gdi::TRANSPARENT);
    for (int i = 0; i < count; ++i) {
        const POINT front = FrontPoint(v, p, i);
        Line(dc, front, Rurov3ProfilePoint(v, p, i));
        wchar_t label[8];
        std::swprintf(label, 8, L"C%d", i + 1);
        dc.TextOutW(front.x - 7, front.y - 17, label, static_cast<int32_t>(std::wcslen(label)));
    }
    for (int i = 0; i + 1 < count; ++i) Line(dc, Rurov3ProfilePoint(v, p, i), Rurov3ProfilePoint(v, p, i + 1));
    gdi::ScopedSelection noPen(dc, gdi::GetStockObject(gdi::NULL_PEN), false);
    gdi::ScopedSelection black(dc, gdi::GetStockObject(gdi::BLACK_BRUSH), false);
    // Markers come last so that they lie on top of the profile lines; the null pen leaves them
    // without an outline.
    for (int i = 0; i < count; ++i) Marker(dc, Rurov3ProfilePoint(v, p, i));
}

void DrawRurov3DragFeedback(gdi::Device& dc, const Rurov3DamageView& v, const Rurov3Profile& p, int i)
{
    // Also turns away the -1 that PickRurov3Point returns when nothing was hit.
    if (i < 0 || i >= p.count || i >= CRurov3Data::kMaxPoints) return;
    const RECT inner{v.area.left + 1, v.area.top + 1, v.area.right - 1, v.area.bottom - 1};
    gdi::ScopedClip clip(dc, inner);
    // Drawing the same thing twice in this mode restores the pixels. To erase the feedback, call
    // again with the same view and profile before the point is moved.
    const int32_t old = dc.SetROP2(gdi::R2_NOTXORPEN);
    {
        gdi::ScopedSelection pen(dc, gdi::CreatePen(gdi::PS_DOT, 1, kRed), true);
        gdi::ScopedSelection hollow(dc, gdi::GetStockObject(gdi::NULL_BRUSH), false);
        const POINT at = Rurov3ProfilePoint(v, p, i);
        // The first and last points have a neighbour on one side only, so just one line is drawn
        // for them.
        if (i > 0) Line(dc, Rurov3ProfilePoint(v, p, i - 1), at);
        if (i + 1 < p.count) Line(dc, at, Rurov3ProfilePoint(v, p, i + 1));
        Marker(dc, at);
    }
    dc.SetROP2(old);
}
