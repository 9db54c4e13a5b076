/*
 * Moves tyre data between a vehicle and the plain copies a dialog edits, and draws the force curve
 * for the edited values. Each Load function has a Store partner that must use the same index
 * layout. The single-wheel functions reach the parameter arrays through ArraysOf, which picks the
 * lateral or longitudinal set. TMEasyCurvePoints evaluates the vehicle's force function with the
 * edited parameters, and DrawTMEasyCurve plots the points it returns.
 */
#include "program/model/vehicledata/TyreSheetData.h"

#include "platform/gdi/Gdi.h"
#include "program/core/AppHelpers.h"
#include "zeichna/render/DrawContext.h"

#include <algorithm>
#include <cwchar>

TyreDimensions LoadTyreDimensions(const CCar& car)
{
    TyreDimensions d;
    for (int a = 0; a < kMaxAxles; ++a) {
        // Wheels are stored in pairs, left at 2a and right at 2a + 1; axle 2 has wheels 4 and 5.
        const CarWheelData& left = car.m_WheelData[2 * a];
        d.radius[a] = car.m_dTireRadius[a];
        d.width[a] = left.tireWidth * 1000;
        d.dual[a] = left.twinTires;
        d.spacing[a] = left.twinSpacing;
    }
    // Reduces whatever non-zero number the vehicle holds to 1, so the copy is 0 or 1.
    d.model = car.m_nTyreModel != 0 ? 1 : 0;
    return d;
}

void StoreTyreDimensions(CCar& car, const TyreDimensions& d)
{
    car.m_nTyreModel = d.model;
    // Loading copies kMaxAxles axles but storing stops at the fifth, so the axles behind it keep
    // their values.
    for (int a = 0; a < kTyreSheetAxles; ++a) {
        car.m_dTireRadius[a] = d.radius[a];
        // The right wheel takes the left one's width and dual-tyre data here, even if it differed
        // before.
        for (int side = 0; side < 2; ++side) {
            CarWheelData& wheel = car.m_WheelData[2 * a + side];
            wheel.twinTires = d.dual[a];
            wheel.twinSpacing = d.spacing[a];
            wheel.tireWidth = d.width[a] / 1000;
        }
    }
}

SlipAngles LoadSlipAngles(const CCar& car)
{
    SlipAngles angles{};
    for (int a = 0; a < kMaxAxles; ++a) {
        angles[size_t(a)] = car.m_WheelData[2 * a].maxSlipAngle;
        // The vehicle alternates left and right, while this array holds the left wheels first and
        // then the right ones: for axle 2, wheel 4 goes to entry 2 and wheel 5 to entry 22.
        angles[size_t(kMaxAxles + a)] = car.m_WheelData[2 * a + 1].maxSlipAngle;
    }
    return angles;
}

void StoreSlipAngles(CCar& car, const SlipAngles& angles)
{
    for (int a = 0; a < kTyreSheetAxles; ++a) {
        car.m_WheelData[2 * a].maxSlipAngle = angles[size_t(a)];
        car.m_WheelData[2 * a + 1].maxSlipAngle = angles[size_t(kMaxAxles + a)];
    }
}

TMEasyCopy LoadTMEasy(const CCar& car)
{
    TMEasyCopy c;
    TMEasyParams& p = c.params;
    for (int i = 0; i < kMaxWheels; ++i) {
        const CarWheelData& w = car.m_WheelData[i];
        p.fy0p[i] = w.fy0p;
        p.fyMax[i] = w.fyMax;
        p.fySlip[i] = w.fySlip;
        p.sySlip[i] = w.sySlip;
        p.syMax[i] = w.syMax;
        p.fx0p[i] = w.fx0p;
        p.fxMax[i] = w.fxMax;
        p.fxSlip[i] = w.fxSlip;
        p.sxSlip[i] = w.sxSlip;
        p.sxMax[i] = w.sxMax;
        p.inertia[i] = w.inertia;
    }
    c.equalWheels = car.m_nTyreValue;
    return c;
}

void StoreTMEasy(CCar& car, const TMEasyCopy& c)
{
    const TMEasyParams& p = c.params;
    for (int i = 0; i < kMaxWheels; ++i) {
        CarWheelData& w = car.m_WheelData[i];
        w.fy0p = p.fy0p[i];
        w.fyMax = p.fyMax[i];
        w.fySlip = p.fySlip[i];
        w.sySlip = p.sySlip[i];
        w.syMax = p.syMax[i];
        w.fx0p = p.fx0p[i];
        w.fxMax = p.fxMax[i];
        w.fxSlip = p.fxSlip[i];
        w.sxSlip = p.sxSlip[i];
        w.sxMax = p.sxMax[i];
        w.inertia = p.inertia[i];
    }
    car.m_nTyreValue = c.equalWheels;
}

namespace {

struct DirectionArrays {
    double *fmax, *fslide, *df0, *smax, *sslide;
};

// Returns pointers into p, valid as long as p lives. Directions other than 1 select the
// longitudinal set.
DirectionArrays ArraysOf(TMEasyParams& p, int direction)
{
    if (direction == 1) return {p.fyMax, p.fySlip, p.fy0p, p.syMax, p.sySlip};
    return {p.fxMax, p.fxSlip, p.fx0p, p.sxMax, p.sxSlip};
}

bool IsWheel(int wheel)
{
    return wheel >= 0 && wheel < kMaxWheels;
}

} // namespace

TMEasyWheelValues GetTMEasyValues(const TMEasyParams& p, int wheel, int direction)
{
    if (!IsWheel(wheel)) return {};
    // ArraysOf takes a non-const record; the cast is for reading, and nothing is written through
    // these pointers.
    const DirectionArrays a = ArraysOf(const_cast<TMEasyParams&>(p), direction);
    return {a.fmax[wheel], a.fslide[wheel], a.df0[wheel], a.smax[wheel], a.sslide[wheel], p.inertia[wheel]};
}

void SetTMEasyValues(TMEasyParams& p, int wheel, int direction, const TMEasyWheelValues& v)
{
    // A wheel index out of range is ignored here and reads as zeros in GetTMEasyValues.
    if (!IsWheel(wheel)) return;
    const DirectionArrays a = ArraysOf(p, direction);
    a.fmax[wheel] = v.fmax;
    a.fslide[wheel] = v.fslide;
    a.df0[wheel] = v.df0;
    a.smax[wheel] = v.smax;
    a.sslide[wheel] = v.sslide;
    p.inertia[wheel] = v.inertia;
}

void CopyToAllWheels(TMEasyCopy& copy, int wheel, int direction)
{
    if (!copy.equalWheels || !IsWheel(wheel)) return;
    // Taken by value before the loop, since the loop also writes to the source wheel.
    const TMEasyWheelValues v = GetTMEasyValues(copy.params, wheel, direction);
    for (int i = 0; i < kMaxWheels; ++i) SetTMEasyValues(copy.params, i, direction, v);
}

std::vector<Tensa::Vector2d> TMEasyCurvePoints(const CCar& car, const TMEasyParams& p, int wheel, int direction)
{
    std::vector<Tensa::Vector2d> points;
    if (!IsWheel(wheel)) return points;
    // Unit direction of the slip: (0, 1) for lateral, (1, 0) for longitudinal. The sum below then
    // picks the matching force component.
    const double ey = direction == 1 ? 1 : 0, ex = direction == 1 ? 0 : 1;
    points.reserve(51);
    // 51 points including both ends; computing s from i avoids adding up rounding errors.
    for (int i = 0; i <= 50; ++i) {
        const double s = 0.01 * i;
        double fx = 0, fy = 0;
        car.CalcLongLatForce(wheel, s, 1, 1, ey, ex, &fx, &fy, 0, 0, 0, 0, &p);
        points.emplace_back(s, fx * ex + fy * ey);
    }
    return points;
}

std::wstring TMEasyWheelName(int wheel)
{
    if (wheel < 10) return LoadAppString(uint32_t(190 + wheel));
    wchar_t name[32];
    // Wheel 10 is the left wheel of the sixth axle: 10 / 2 + 1 = 6 and an even index give "6 L".
    std::swprintf(name, 32, L"%d %ls", wheel / 2 + 1, wheel % 2 ? L"R" : L"L");
    return name;
}

double WheelDiameterMm(double width, double aspect, double rim)
{
    // Two sidewalls plus the rim: 195 mm, 65 % and 15 inches give 253.5 + 381 = 634.5 mm.
    return width * aspect / 100 * 2 + rim * 25.4;
}

void DrawTMEasyCurve(Zeichna::DrawContext& dc, const RECT& client, const std::vector<Tensa::Vector2d>& points,
                     uint32_t color)
{
    const RECT r{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    dc.SetMapping(Zeichna::fRect(0.0f, 1.25f, 0.5f, 0.0f), r, 0);
    Zeichna::BrushStyle white;
    white.color = 0xFFFFFF;
    dc.SetBrush(white);
    Zeichna::PenStyle pen;
    // No outline for the background; the same pen object is then restyled for the grid and the
    // curve.
    pen.style = gdi::PS_NULL;
    dc.SetPen(pen);
    dc.DrawRectT(r);
    pen.style = gdi::PS_DOT;
    pen.width = 0;
    pen.color = 0xC0C0C0;
    dc.SetPen(pen);
    // Inner lines at slip 0.1 to 0.4 and force 0.25 to 1.0.
    for (int i = 1; i <= 4; ++i) {
        dc.DrawLine({0.1 * i, 0.0}, {0.1 * i, 1.25}, 0.0);
        dc.DrawLine({0.0, 0.25 * i}, {0.5, 0.25 * i}, 0.0);
    }
    pen.style = gdi::PS_SOLID;
    pen.width = 1;
    pen.color = color;
    dc.SetPen(pen);
    // Starting at 1 draws nothing for an empty list or a single point.
    for (size_t i = 1; i < points.size(); ++i) dc.DrawLine(points[i - 1], points[i], 0.0);
    dc.Flush();
}
