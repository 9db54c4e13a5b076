/*
 * Converts between the steering angles of a phase, the vehicle's copy in radians and the numbers
 * shown in the dialog. LoadSteering brings a phase's angles into the vehicle and fills the view;
 * the functions for an entered circle, wheel angle or scroll position then change the vehicle's
 * array and the view together. StoreSteeringAngles writes all ten angles back to the phase.
 */
#include "program/model/vehicledata/SteeringGeometry.h"

#include "program/model/manoeuvres/NewSeq50.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "platform/tensa/Units.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Left and right values do not alternate evenly, so a wheel's phase value has to be looked up
// here, not counted up from 30.
const int kSteerPhaseValue[kSteerWheels] = {30, 34, 31, 35, 32, 36, 37, 39, 38, 40};

namespace {

using Tensa::kRadToDeg;

// The wheel of the axle that steers the way its angle points: the left one
// when it steers right (negative), else the right one.
double OuterAngle(const double* steer, int axle)
{
    return steer[2 * axle] < 0 ? steer[2 * axle] : steer[2 * axle + 1];
}

// Tenths of a degree as the scroll value; a damaged angle gives the middle.
int ScrollValue(double degrees)
{
    // Cuts towards zero, so 12.37 degrees gives 123. The clamp comes before the cast because
    // converting a double outside the range of int is undefined.
    const double tenths = std::trunc(10.0 * degrees);
    if (!std::isfinite(tenths)) return 0;
    return static_cast<int>(std::clamp(tenths, -1e6, 1e6));
}

double SafeRatio(const CCar& car)
{
    return car.m_dSteeringRatio > 0.01 ? car.m_dSteeringRatio : 0.01;
}

} // namespace

// Steering angle in radians for a turning circle, from sin = 2 * length / diameter: 2.5 m and 10 m
// give 0.5, or 30 degrees. The length runs to the second axle or, with more than two, to the
// midpoint of the second and third. The sign of the diameter carries over. A circle tighter than
// twice the length gives 0.
double CCar::CalcEinschlag(double diameter) const
{
    const int axles = m_AxleData.axles;
    if (axles < 2 || !(std::fabs(diameter) > 1e-6)) return 0.0;
    const double length = axles == 2 ? m_dWheelX[0] - m_dWheelX[2] : m_dWheelX[0] - (m_dWheelX[2] + m_dWheelX[4]) / 2.0;
    const double s = 2.0 * length / diameter;
    return std::fabs(s) <= 1.0 ? std::asin(s) : 0.0;
}

int NewScrollPosition(ScrollRequest request, int position, int reported)
{
    // 900 - 9 = 891, which holds for the line step only; page steps and the right end reach 900.
    const int limit = kSteerScrollMax - (kSteerScrollPage - 1);
    switch (request) {
    case ScrollRequest::LineLeft: return std::max(position - 1, kSteerScrollMin);
    case ScrollRequest::LineRight: return std::min(position + 1, limit);
    case ScrollRequest::PageLeft: return std::max(position - kSteerScrollPage, kSteerScrollMin);
    case ScrollRequest::PageRight: return std::min(position + kSteerScrollPage, kSteerScrollMax);
    case ScrollRequest::Thumb: return reported;
    case ScrollRequest::Left: return kSteerScrollMin;
    case ScrollRequest::Right: return kSteerScrollMax;
    }
    return position;
}

void StoreSteeringAngles(const CCar& car, CNewSeq50& phase)
{
    for (int i = 0; i < kSteerWheels; ++i) phase.SetLocalWerte(kSteerPhaseValue[i], car.m_Sim.steer[i] * kRadToDeg);
}

void UpdateTurningCircle(CCar& car)
{
    const double* d = car.m_Sim.steer;
    const double front = OuterAngle(d, 0);
    double rear = 0;
    // Beyond two axles the mean of axles 2 and 3 counts, with the side chosen by the second axle's
    // left wheel.
    if (car.m_AxleData.axles > 2)
        rear = d[2] < 0 ? (d[2] + d[4]) / 2.0 : (d[3] + d[5]) / 2.0;
    else
        rear = OuterAngle(d, 1);
    car.m_dTurningCircle = car.CalcWendekreis(front, rear);
}

int SteeringAxleRows(const CCar& car)
{
    int rows = 1;
    for (int a = 2; a <= kSteerAxles; ++a)
        if (car.m_nWheels > 2 * a - 2) rows = a;
    return rows;
}

void LoadSteering(CCar& car, const CNewSeq50* phase, SteeringView& view)
{
    double* d = car.m_Sim.steer;
    if (phase)
        for (int i = 0; i < kSteerWheels; ++i) d[i] = phase->GetLocalWerte(kSteerPhaseValue[i]) / kRadToDeg;
    UpdateTurningCircle(car);
    const double front = OuterAngle(d, 0) * kRadToDeg;
    view.scroll[0] = ScrollValue(front);
    view.wheelAngle = front * car.m_dSteeringRatio;
    for (int a = 2; a <= kSteerAxles; ++a)
        if (car.m_nWheels > 2 * a - 2) view.scroll[a - 1] = ScrollValue(OuterAngle(d, a - 1) * kRadToDeg);
}

bool EnterTurningCircle(CCar& car, CNewSeq50& phase, SteeringView& view, double diameter)
{
    double* d = car.m_Sim.steer;
    // Kept in the vehicle even when the steered rear axles make the function return false.
    car.m_dTurningCircle = diameter;
    // A circle says nothing about the rear axles: while they steer it is ignored.
    if (d[2] != 0 || d[3] != 0 || d[4] != 0 || d[5] != 0) return false;
    const double lock = car.CalcEinschlag(diameter);
    phase.SetLocalWerte(kSteerPhaseValue[0], lock * kRadToDeg);
    d[0] = d[1] = lock;
    std::fill(d + 2, d + kSteerWheels, 0.0);
    view.scroll[0] = ScrollValue(lock * kRadToDeg);
    view.scroll[1] = view.scroll[2] = 0;
    car.UpdateLenkungAcker(d);
    view.wheelAngle = lock * kRadToDeg * car.m_dSteeringRatio;
    return true;
}

void EnterSteeringWheel(CCar& car, SteeringView& view, double wheelAngle)
{
    double* d = car.m_Sim.steer;
    view.wheelAngle = wheelAngle;
    // A wheel angle of 160 degrees at a ratio of 16 steers 10 degrees. SafeRatio prevents a
    // division by zero.
    d[0] = d[1] = wheelAngle / SafeRatio(car) / kRadToDeg;
    car.UpdateLenkungAcker(d);
    UpdateTurningCircle(car);
}

void ScrollSteeringAxle(CCar& car, SteeringView& view, int axle, int position)
{
    if (axle < 0 || axle >= kSteerAxles) return;
    double* d = car.m_Sim.steer;
    view.scroll[axle] = -position;
    const double degrees = -position / 10.0;
    d[2 * axle] = d[2 * axle + 1] = degrees / kRadToDeg;
    if (axle == 0) view.wheelAngle = degrees * car.m_dSteeringRatio;
    car.UpdateLenkungAcker(d);
    // Runs after UpdateLenkungAcker, so that the circle comes from the angles that call leaves in
    // the array.
    UpdateTurningCircle(car);
}
