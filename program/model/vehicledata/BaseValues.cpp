/*
 * Converts a start state between its stored form, a velocity vector and angles in radians, and the
 * dialog's form, speed with direction and angles in degrees. The Show functions fill a BaseValues,
 * and the commit functions take it back one group at a time. With the copy check set and no towing
 * vehicle, a change of heading or of velocity direction also changes the other, both in the
 * caller's values and in what is stored or flagged.
 */
#include "program/model/vehicledata/BaseValues.h"

#include "program/model/vehicle/Car.h"
#include "platform/tensa/Units.h"

#include <cmath>
#include <numbers>

namespace {

using Tensa::kRadToDeg;

double AngleDegrees(double radians)
{
    return WrapDegrees(radians * kRadToDeg);
}

// The copy rule couples heading and velocity direction only on a vehicle
// that moves by itself.
bool Copying(const BaseValues& values, int mask)
{
    return (mask & kBaseNotTowed) && values.copy;
}

} // namespace

double WrapDegrees(double degrees)
{
    // The shift by 180 makes the remainder count from the lower limit: 190 gives 370, then 10,
    // then -170. An input of 180 comes out as -180.
    double wrapped = std::fmod(degrees + 180.0, 360.0);
    // fmod keeps the sign of its dividend: -190 gives -10 here, is raised to 350 and ends as 170.
    if (wrapped < 0) wrapped += 360.0;
    return wrapped - 180.0;
}

BaseValues ShowBaseValues(const CCar& car)
{
    const CarAxleData& d = car.m_AxleData;
    BaseValues b;
    b.x = d.startPos.x;
    b.y = d.startPos.y;
    b.z = d.startPos.z;
    b.v = std::sqrt(d.startVel.x * d.startVel.x + d.startVel.y * d.startVel.y);
    // atan2 already stays within -180 to 180, so no wrapping is needed. At standstill the
    // direction reads 0, because a zero vector keeps none.
    b.nu = std::atan2(d.startVel.y, d.startVel.x) * kRadToDeg;
    b.vz = d.startVel.z;
    b.roll = AngleDegrees(d.startPhi.x);
    b.pitch = AngleDegrees(d.startPhi.y);
    b.yaw = AngleDegrees(d.startPhi.z);
    b.wx = d.startAVel.x;
    b.wy = d.startAVel.y;
    b.wz = d.startAVel.z;
    b.copy = car.m_bCopyBaseValues;
    return b;
}

BaseValues ShowBaseValues(const MultibodyStart& mbs)
{
    // Roll, pitch, the angular velocities and the copy check have no source here and keep their
    // zero defaults.
    BaseValues b;
    b.x = mbs.position.x;
    b.y = mbs.position.y;
    b.z = mbs.position.z;
    b.v = std::hypot(mbs.velocity.x, mbs.velocity.y);
    b.nu = std::atan2(mbs.velocity.y, mbs.velocity.x) * kRadToDeg;
    b.vz = mbs.velocity.z;
    b.yaw = AngleDegrees(mbs.phi.z);
    return b;
}

Tensa::Vector3d BaseVelocityVector(const BaseValues& values)
{
    const double nu = values.nu / kRadToDeg;
    return Tensa::Vector3d(values.v * std::cos(nu), values.v * std::sin(nu), values.vz);
}

void StoreBasePosition(CCar& car, const BaseValues& values)
{
    car.m_AxleData.startPos = Tensa::Vector3d(values.x, values.y, values.z);
}

void StoreBaseVelocity(CCar& car, const BaseValues& values)
{
    car.m_AxleData.startVel = BaseVelocityVector(values);
}

void StoreBaseAngles(CCar& car, const BaseValues& values)
{
    car.m_AxleData.startPhi =
        Tensa::Vector3d(values.roll / kRadToDeg, values.pitch / kRadToDeg, values.yaw / kRadToDeg);
    car.m_AxleData.startAVel = Tensa::Vector3d(values.wx, values.wy, values.wz);
}

// The values are in and out: under the copy rule the coupled angle is written back, so the caller
// has to show them again.
void CommitBaseValue(CCar& car, int selection, BaseValuesGroup group, BaseValues& values, int mask)
{
    switch (group) {
    case BaseValuesGroup::PlanePosition:
        StoreBasePosition(car, values);
        // The train and the new start are brought up to date before the car goes onto the slope
        // polygon; the same two calls after the switch then run again on the result.
        UpdateCoupledTrain(selection);
        car.SetNewStart();
        car.PositionOntoSlopePolygon(1);
        break;
    case BaseValuesGroup::Height: StoreBasePosition(car, values); break;
    // Falling through makes a newly set check act at once, turning the heading to the present
    // velocity direction.
    case BaseValuesGroup::Copy: car.m_bCopyBaseValues = values.copy; [[fallthrough]];
    case BaseValuesGroup::Velocity:
        StoreBaseVelocity(car, values);
        if (Copying(values, mask)) {
            values.yaw = values.nu;
            StoreBaseAngles(car, values);
        }
        break;
    case BaseValuesGroup::Angles:
        StoreBaseAngles(car, values);
        if (Copying(values, mask)) {
            // Here the heading leads: the speed stays and only its direction turns.
            values.nu = values.yaw;
            StoreBaseVelocity(car, values);
        }
        break;
    }
    UpdateCoupledTrain(selection);
    car.SetNewStart();
}

// Stores nothing itself; the flags tell the caller which parts of the changed values to store.
MultibodyCommit CommitMultibodyValue(BaseValuesGroup group, BaseValues& values, int mask)
{
    MultibodyCommit c;
    switch (group) {
    case BaseValuesGroup::PlanePosition:
    case BaseValuesGroup::Height: c.position = true; break;
    case BaseValuesGroup::Copy:
    case BaseValuesGroup::Velocity:
        c.velocity = true;
        if (Copying(values, mask)) values.yaw = values.nu, c.orientation = true;
        break;
    case BaseValuesGroup::Angles:
        c.orientation = true;
        if (Copying(values, mask)) values.nu = values.yaw, c.velocity = true;
        break;
    }
    return c;
}

int VehicleBaseState(const CCar& car)
{
    int mask = kBaseVehicle;
    if (car.GetCOGHeight() > 0) mask |= kBaseHas3D;
    if (car.CarInStartPos()) mask |= kBaseAtStart;
    // A negative index means that no vehicle tows this one.
    if (car.m_nTowingVehicle < 0) mask |= kBaseNotTowed;
    return mask;
}

int MultibodyBaseState(double time, bool active)
{
    // The multibody system has no c.o.g. height of its own: its 3D values always apply.
    int mask = kBaseHas3D | kBaseNotTowed;
    if (time == 0 && active) mask |= kBaseAtStart;
    return mask;
}
