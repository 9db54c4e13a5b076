/*
 * Works out speeds, view rectangle, zoom steps and photo scale for the tyre-contact analysis. The
 * view lies in four values: left, top, right, bottom. Zooming by wheel goes through SetViewWidth
 * to ScaleView, which writes the rectangle, while ScrollView shifts it directly. The slider
 * functions only convert numbers and leave the view alone.
 */
#include "program/model/vehicledata/TireContactControl.h"

#include "platform/tensa/Vector2.h"

#include <algorithm>
#include <cmath>

namespace TireContact {

namespace {
constexpr double kSliderFactor = 40.0 / 3.0; // slider value per metre of view width
constexpr double kStoppedSpeed = 0.001;      // [m/s]
} // namespace

double SpeedRatio(const TireContactParams& t)
{
    return std::fabs(t.speed2) > kStoppedSpeed ? t.speed1 / t.speed2 : 0.0;
}

double Speed2FromRatio(double speed1, double z)
{
    const double sign = z > 0 ? 1.0 : z < 0 ? -1.0 : 0.0;
    // The divisor is held at 0.001 or more, so a tiny ratio does not overflow: speed 10 and ratio
    // -2 give -5.
    return sign * speed1 / std::max(std::fabs(z), 0.001);
}

double ViewWidth(const TireContactParams& t)
{
    return double(t.values[2]) - double(t.values[0]);
}

void ScaleView(TireContactParams& t, double factor)
{
    // Centre and half sizes are all taken before the first value is overwritten.
    const double cx = (double(t.values[0]) + t.values[2]) / 2, cy = (double(t.values[1]) + t.values[3]) / 2;
    const double hw = (double(t.values[2]) - t.values[0]) / 2 * factor;
    const double hh = (double(t.values[1]) - t.values[3]) / 2 * factor;
    t.values[0] = float(cx - hw);
    t.values[2] = float(cx + hw);
    t.values[1] = float(cy + hh);
    t.values[3] = float(cy - hh);
}

void SetViewWidth(TireContactParams& t, double width)
{
    const double present = ViewWidth(t);
    if (present > 0 && std::isfinite(width) && width > 0) ScaleView(t, width / present);
}

void WheelZoom(TireContactParams& t, int delta)
{
    const double w = ViewWidth(t);
    // A width of 7.5 m is slider value 100; one notch forward makes it 97, or 7.275 m.
    SetViewWidth(t, std::max(w * kSliderFactor * (1 - delta / 120.0 * 0.03), 1.0) / kSliderFactor);
}

int ZoomSliderPosition(const TireContactParams& t)
{
    // Limited before the cast to int, so a huge width stays at position -100.
    const double v = std::min(ViewWidth(t) * kSliderFactor, 100.0);
    return v < 2 ? -1 : -int(v);
}

int ZoomSliderValue(int present, SliderRequest request, int thumb)
{
    int c = present;
    switch (request) {
    case SliderRequest::LineLeft:
    case SliderRequest::PageLeft: c = present + 5; break;
    case SliderRequest::LineRight:
    case SliderRequest::PageRight: c = present <= 1 ? present - 1 : present - 5; break;
    case SliderRequest::Thumb: c = -thumb; break;
    case SliderRequest::LeftEnd: c = 1000; break;
    case SliderRequest::RightEnd: c = 1; break;
    }
    return std::clamp(c, 1, 1000);
}

int ScrollView(TireContactParams& t, bool horizontal, int from, int to)
{
    const float shift = float((to - from) / 100.0 * ViewWidth(t));
    if (horizontal) {
        t.values[0] += shift;
        t.values[2] += shift;
    } else {
        // The vertical axis grows upwards, so subtracting moves the view down.
        t.values[1] -= shift;
        t.values[3] -= shift;
    }
    return std::clamp(to, -100, 100);
}

void MirrorDrawing(Zeichna::CDxfDraw& drawing)
{
    // The rotation acts on selected objects only, so everything is selected first and released
    // afterwards.
    drawing.SelectAll(0, 0);
    drawing.Rotate3DSelected(0, M_PI, 0, Tensa::Vector3f(0, 0, 0));
    drawing.SelectNone();
}

void FitPhotoToView(CTireContactImage& t)
{
    C2DBitmap& photo = t.photo;
    if (!(photo.m_dScale > 0)) photo.m_dScale = 1.0;
    Tensa::Vector2f corners[4];
    for (Tensa::Vector2f& c : corners) c = Tensa::Vector2f(0, 0);
    photo.GetCorners(corners);
    float lo = corners[0].x, hi = corners[0].x;
    for (const Tensa::Vector2f& c : corners) {
        lo = std::min(lo, c.x);
        hi = std::max(hi, c.x);
    }
    // The extent at scale 1 (a pixel a hundredth of a metre) sets the scale.
    const double extent = double(hi - lo) / photo.m_dScale;
    // Corners 8 m apart at scale 2 mean 4 m at scale 1, so a view of 6 m needs scale 1.5.
    photo.SetScale(ViewWidth(t) / std::max(extent, 0.01));
    photo.SetPosition(t.values[0], t.values[1]);
}

double MeasuredScale(double scale, double dragged, double entered)
{
    // A drag of 2 m entered as 3 m enlarges the photo by 1.5.
    return scale * entered / std::max(dragged, 0.001);
}

} // namespace TireContact
