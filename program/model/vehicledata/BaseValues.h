#pragma once
// The start state of one vehicle, or of the multibody system, as the
// base-values dialog shows and stores it: display-ready values in internal
// units, the rules for showing and storing them, and the state mask that
// decides which controls apply.
#include "platform/tensa/Vector3.h"

class CCar;

// The twelve values and the copy check, in the dialog's order.
struct BaseValues {
    double x = 0, y = 0, z = 0;          // centre of gravity [m]
    double v = 0;                        // speed [m/s]
    double nu = 0;                       // direction of the velocity [deg]
    double vz = 0;                       // [m/s]
    double roll = 0, pitch = 0, yaw = 0; // [deg]
    double wx = 0, wy = 0, wz = 0;       // angular velocities [rad/s]
    int copy = 0;                        // heading follows the velocity direction
};

// The multibody system's reference state as the dialog sees it.
struct MultibodyStart {
    Tensa::Vector3d position; // of the reference body [m]
    Tensa::Vector3d velocity; // of all subsystems [m/s]
    Tensa::Vector3d phi;      // ZYX angles [rad]
};

// State mask bits.
enum BaseValuesState : int {
    kBaseHas3D = 0x1,   // centre of gravity above ground: the 3D values apply
    kBaseAtStart = 0x2, // in its start position (the multibody system: time 0 and active)
    kBaseVehicle = 0x4, // a vehicle, not the multibody system, is selected
    kBaseNotTowed = 0x8,
};

// Degrees into [-180, 180).
double WrapDegrees(double degrees);

BaseValues ShowBaseValues(const CCar& car);
BaseValues ShowBaseValues(const MultibodyStart& mbs);
// The groups of the store rule.
void StoreBasePosition(CCar& car, const BaseValues& values);
void StoreBaseVelocity(CCar& car, const BaseValues& values);
void StoreBaseAngles(CCar& car, const BaseValues& values);
Tensa::Vector3d BaseVelocityVector(const BaseValues& values);

// The controls whose commit the store rule tells apart.
enum class BaseValuesGroup { PlanePosition, Height, Copy, Velocity, Angles };
// One committed change on the vehicle of list index selection: stores the
// group, follows the copy rule, and puts the vehicle to its new start.
void CommitBaseValue(CCar& car, int selection, BaseValuesGroup group, BaseValues& values, int mask);
// The same for the multibody system: what it stores there.
struct MultibodyCommit {
    bool position = false, velocity = false, orientation = false;
};
MultibodyCommit CommitMultibodyValue(BaseValuesGroup group, BaseValues& values, int mask);

int VehicleBaseState(const CCar& car);
int MultibodyBaseState(double time, bool active);
