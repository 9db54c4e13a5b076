/*
 * Works out, from vehicle dimensions and the front steering angle, the points of a trailer's
 * drawbar mark and of the hitch mark behind a towing vehicle; it draws nothing.
 */
#include "program/windows/view3d/VehicleMarks.h"

#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/DXCarParams.h"
#include "zeichna/document/GeometryHelpers.h"

#include <cmath>

namespace {

Tensa::Vector3f Point(double x, double y, double z)
{
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

} // namespace

bool DrawbarMarkOf(const CCar& trailer, const DXCarParams& pose, DrawbarMark& mark)
{
    if (!trailer.IsTrailer()) return false;
    const double x0 = trailer.m_dWheelX[0];
    const double s = pose.m_fSteer[0];
    const double f = 0.7 * trailer.m_dWheelY[0];
    const double o = trailer.m_dEyeLateral;
    const double h = trailer.m_dHitchHeight;
    const double sx = -std::sin(s), sy = std::cos(s);
    // The two ends lie on the steered axle, 0.7 of m_dWheelY[0] either side of the lateral offset;
    // at steering 0 both have x = x0.
    mark.p1 = Point(x0 + (o + f) * sx, (o + f) * sy, h);
    mark.p2 = Point(x0 + (o - f) * sx, (o - f) * sy, h);
    if (trailer.m_nType == 6) {
        // The turntable's drawbar stands on the axle line, from its middle.
        const double nx = mark.p1.y - mark.p2.y, ny = mark.p2.x - mark.p1.x;
        // At steering 0 the normal is (2f, 0), so the tip lies straight ahead; a length of 0
        // leaves it in the middle.
        const double n = std::hypot(nx, ny);
        const double l = n > 0 ? trailer.m_dDrawbarLength / n : 0.0;
        mark.tip = Point((mark.p1.x + mark.p2.x) / 2 + nx * l, (mark.p1.y + mark.p2.y) / 2 + ny * l, h);
    } else {
        mark.tip = Point(x0 + trailer.m_dDrawbarLength, o, h);
    }
    mark.triangle = trailer.m_nType != 7 && trailer.m_nType != 10;
    return true;
}

CouplingMark CouplingMarkOf(const CCar& towing, const CCar& trailer)
{
    const double v = trailer.m_dHitchOverhang, yT = trailer.m_dHitchLateral, hT = trailer.m_dHitchHeight;
    const double ax = towing.m_dWheelX[0] + towing.m_dFrontOverhang - towing.m_dLength;
    CouplingMark mark;
    mark.line[0] = Point(ax, yT, hT);
    // With v = 1 the bar crosses at ax - 1 and the line ends 0.15 m beyond it.
    mark.line[1] = Point(ax - (v + 0.15 * Signum(v)), yT, hT);
    mark.bar[0] = Point(ax - v, yT - 0.15, hT);
    mark.bar[1] = Point(ax - v, yT + 0.15, hT);
    return mark;
}
