/*
 * Turns the loads and masses of a vehicle into labelled arrows and draws them for the whole
 * vehicle list. AxleLoadArrows only reads the car and works in its frame, and DrawAxleLoadArrows
 * carries each result into the world before drawing. Axle loads are forces and are divided by
 * gravity for their labels, while masses go in unchanged.
 */
#include "program/model/vehicledata/AxleLoadArrows.h"

#include "platform/gdi/Gdi.h"
#include "platform/tensa/AffineTransformation3.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"
#include "zeichna/entities/DxfArrow.h"
#include "zeichna/render/DrawContext.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Gravity the static loads are divided by to read as kilograms.
constexpr double kGravity = 9.81;
// Text height of the arrows; the mass arrows stand one and two of it higher.
constexpr double kTextHeight = 0.3;

Tensa::Vector3d At(double x, double y, double z)
{
    return Tensa::Vector3d(x, y, z);
}

// From 2.5 down to 1.5 m, lifted so that the mass labels stand clear of
// the load labels.
AxleLoadArrow DownArrow(double x, double lift, uint32_t color, double kg)
{
    return {At(x, 0.0, lift + 2.5), At(x, 0.0, lift + 1.5), color, AxleLoadText(kg)};
}

} // namespace

std::wstring AxleLoadText(double kg)
{
    // A finite double has at most 309 digits before the point, so the 397 characters offered hold
    // any value with its sign.
    char buf[400];
    // Fixed notation, no digits after the point, whatever the locale says.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 3, kg, std::chars_format::fixed, 0);
    if (ec != std::errc()) return L"? kg";
    return std::wstring(buf, end) + L" kg";
}

std::vector<AxleLoadArrow> AxleLoadArrows(const CCar& car)
{
    std::vector<AxleLoadArrow> arrows;
    const int wheels = std::max(car.WheelCount(), 0);

    double sum = 0.0;
    // Wheels are stored in pairs, axle i owning entries 2 * i and 2 * i + 1; an odd last wheel is
    // left out.
    for (int i = 0; i < wheels / 2; ++i) {
        const double kg = car.GetAxleLoad(i) / kGravity;
        sum += kg;
        // Up to the left wheel's contact point.
        const double x = car.m_dWheelX[2 * i], y = car.m_dWheelY[2 * i];
        arrows.push_back({At(x, y, -1.0), At(x, y, 0.0), gdi::RGB(255, 0, 0), AxleLoadText(kg)});
    }

    const double empty = car.m_AxleData.emptyMass;
    // The total mass stands at x = 0, so the empty mass is placed by the difference of the two
    // centre-of-gravity positions.
    const double emptyX = car.GetCOGPosition(1) - car.GetCOGPosition(0);
    arrows.push_back(DownArrow(emptyX, kTextHeight, gdi::RGB(0, 0, 255), empty));
    // A total within 1 kg of the empty mass gets no arrow of its own, as it would only repeat the
    // label.
    if (std::fabs(empty - car.m_dMass) > 1.0)
        arrows.push_back(DownArrow(0.0, 2.0 * kTextHeight, gdi::RGB(132, 112, 255), car.m_dMass));

    const double x0 = wheels > 0 ? car.m_dWheelX[0] : 0.0;
    const std::vector<CLoadObject>& loads = car.m_AxleData.loads;
    // Load positions count backwards from the first wheel: with x0 = 1.2 and load.x = 2.0 the
    // arrow stands at -0.8.
    for (const CLoadObject& load : loads) arrows.push_back(DownArrow(x0 - load.x, 0.0, gdi::RGB(0, 255, 0), load.mass));

    const int towed = car.m_nTowedTrailer;
    if (!car.IsTrailer() && towed >= 0 && towed < ListedCarCount()) {
        if (const CCar* trailer = ListedCar(towed)) {
            // From the first wheel forward to the front end, back by the length to the rear end,
            // then further by the trailer's overhang: 1.2 + 0.9 - 4.5 - 0.1 = -2.5.
            const double x = x0 + car.m_dFrontOverhang - car.m_dLength - trailer->m_dHitchOverhang;
            arrows.push_back(DownArrow(x, 0.0, gdi::RGB(255, 0, 0), sum - empty));
        }
    }
    return arrows;
}

void DrawAxleLoadArrows(CDC* device, Zeichna::DrawContext& dc)
{
    dc.BeginDraw(device);
    for (int i = 0; i < ListedCarCount(); ++i) {
        const CCar* car = ListedCar(i);
        if (!car) continue;
        Tensa::AffineTransformation3d toWorld;
        car->GetCarToWorldTransform(toWorld);
        for (const AxleLoadArrow& a : AxleLoadArrows(*car)) {
            Zeichna::CDxfArrow arrow;
            const Tensa::Vector3d tail = toWorld * a.tail, tip = toWorld * a.tip;
            // A direction, not a point, so it must not pick up the vehicle's position as tail and
            // tip do.
            const Tensa::Vector3d side = toWorld.TransformVector(At(1.0, 0.0, 0.0));
            arrow.m_tail = Tensa::Vector3f(float(tail.x), float(tail.y), float(tail.z));
            arrow.m_tip = Tensa::Vector3f(float(tip.x), float(tip.y), float(tip.z));
            arrow.m_side = Tensa::Vector3f(float(side.x), float(side.y), float(side.z));
            arrow.m_crColor = a.color;
            arrow.m_strText = a.text;
            arrow.Draw2D(device, dc);
        }
    }
    dc.EndDraw();
}
