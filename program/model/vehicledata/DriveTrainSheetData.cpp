/*
 * Computes what the drive-train sheet shows from the engine data and draws its torque graph. The
 * axis functions round the largest values up to even limits, and the scale functions turn those
 * limits into pixels per unit. TorqueGraphScalesOf gathers both for one client area, and
 * DrawTorqueGraph draws with these scales and returns them, so that later mouse handling can work
 * with the same numbers.
 */
#include "program/model/vehicledata/DriveTrainSheetData.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"
#include "program/model/vehicle/Car.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

namespace {
constexpr double kFrontShares[4] = {1.0, 0.0, 0.5, 0.3};
}

double FrontShareOfDriveType(int index)
{
    return kFrontShares[std::clamp(index, 0, 3)];
}

// 0.305 gives type 3, while 0.4 is near no entry and falls back to 0.
int DriveTypeOfFrontShare(double share)
{
    for (int i = 0; i < 4; ++i)
        if (std::fabs(share - kFrontShares[i]) < 0.01) return i;
    return 0;
}

double DrivenAxleRadius(const CCar& car, double frontShare)
{
    return car.m_dTireRadius[frontShare < 0.1 ? 1 : 0];
}

std::optional<double> GearTopSpeed(const CarEngineData& e, int gear, double radius)
{
    // The second limit keeps the index inside the ratio array when the gear count is larger.
    if (gear < 1 || gear > std::min(e.gearCount, kEngineRatios - 1)) return std::nullopt;
    if (std::fabs(e.ratio[0]) < 0.001 || std::fabs(e.ratio[gear]) <= 0.001) return std::nullopt;
    // ratio[0] is the final drive: 6000 1/min, final drive 4, gear ratio 1 and radius 0.3 m give
    // 25 turns a second and about 47.1 m/s.
    return e.maxRpm / e.ratio[0] / 60 * 2 * M_PI * radius / e.ratio[gear];
}

void ResetUnusedGears(CarEngineData& e)
{
    // Starts at 1 at the lowest, so that a negative count does not overwrite the final drive in
    // ratio[0].
    for (int g = std::max(e.gearCount + 1, 1); g < kEngineRatios; ++g) e.ratio[g] = 1.0;
}

int SpeedAxisTop(int maxRpm)
{
    // The - 1 keeps exact multiples where they are: 5000 stays 5000, 5001 becomes 7500.
    return (int(std::floor((maxRpm - 1) / 2500.0)) + 1) * 2500;
}

int TorqueAxisStep(double largestTorque, double nm2ftlb)
{
    // Five steps make up the axis: at factor 1, 200 gives a step of 40 and 201 one of 50. A flat
    // curve gives 0, which the last line raises to 10.
    const double e = largestTorque * nm2ftlb - 1;
    // Huge values stay in the int range; the graph then shows a flat line.
    const double step = (std::floor(std::clamp(e, -1.0, 1e8) / 50) + 1) * 50 / 5;
    return std::max(int(step), 10);
}

double RpmScale(int width, int maxRpm)
{
    // Needs maxRpm of at least 1, since the axis top for 0 is 0.
    return double(width) / SpeedAxisTop(maxRpm);
}

double TorqueScale(int height, double largestTorque, double nm2ftlb)
{
    // The axis top is converted back to N·m, as the curve is stored in that unit: height 200,
    // largest torque 200 and factor 1 give -1 pixel per N·m.
    return -double(height) / (5.0 * TorqueAxisStep(largestTorque, nm2ftlb) / nm2ftlb);
}

double LargestTorque(const CarEngineData& e)
{
    double m = 0;
    // An infinite point would otherwise set the scale for the whole curve.
    for (int i = 0; i < 40; ++i)
        if (std::isfinite(e.curve[i])) m = std::max(m, e.curve[i]);
    return m;
}

std::wstring EngineSpeedAxisLabel(const std::wstring& languageFile)
{
    std::wstring lower = languageFile;
    // The whole text is compared, so a name with a folder in front gets the rpm label.
    for (wchar_t& c : lower) c = c < 128 ? wchar_t(std::towlower(c)) : c;
    for (const wchar_t* name : {L"ger64.dll", L"slo64.dll", L"cze64.dll", L"hun64.dll"})
        if (lower == name) return L"n (U/min)";
    return L"n (rpm)";
}

TorqueGraphScales TorqueGraphScalesOf(const CarEngineData& e, const RECT& client, double nm2ftlb)
{
    TorqueGraphScales s;
    const double largest = LargestTorque(e);
    s.rpmTop = SpeedAxisTop(e.maxRpm);
    s.torqueStep = TorqueAxisStep(largest, nm2ftlb);
    s.perRpm = RpmScale(client.right - client.left, e.maxRpm);
    s.perNm = TorqueScale(client.bottom - client.top, largest, nm2ftlb);
    return s;
}

TorqueGraphScales DrawTorqueGraph(CDC& dc, const RECT& client, const CarEngineData& e, double nm2ftlb, uint32_t color)
{
    const TorqueGraphScales s = TorqueGraphScalesOf(e, client, nm2ftlb);
    const RECT inner{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    dc.FillRect(inner, static_cast<gdi::HBRUSH>(gdi::GetStockObject(gdi::WHITE_BRUSH)));
    const int32_t w = client.right - client.left, h = client.bottom - client.top;
    gdi::HPEN grid = gdi::CreatePen(gdi::PS_DOT, 1, gdi::RGB(0xC0, 0xC0, 0xC0));
    gdi::HGDIOBJ old = dc.SelectObject(grid);
    // Four lines split the area into fifths, so the horizontal ones lie one torque step apart.
    // Multiplying before dividing keeps the rounding below one pixel.
    for (int i = 1; i <= 4; ++i) {
        dc.MoveTo(client.left + w * i / 5, client.top);
        dc.LineTo(client.left + w * i / 5, client.bottom);
        dc.MoveTo(client.left, client.top + h * i / 5);
        dc.LineTo(client.right, client.top + h * i / 5);
    }
    gdi::HPEN torque = gdi::CreatePen(gdi::PS_SOLID, 1, color);
    dc.SelectObject(torque);
    CarEngineData::DrawTorqueCurve(&dc, client, e, s.perRpm, s.perNm);
    gdi::HPEN power = gdi::CreatePen(gdi::PS_DOT, 1, color);
    dc.SelectObject(power);
    CarEngineData::DrawPowerCurve(&dc, client, e, s.perRpm, s.perNm);
    // GDI does not delete a pen properly while it is selected, so the old object goes back in
    // before the pens are deleted.
    dc.SelectObject(old);
    // A null region removes the clipping, including any the caller had set.
    dc.SelectClipRgn(nullptr);
    for (gdi::HPEN pen : {grid, torque, power}) gdi::DeleteObject(pen);
    return s;
}
