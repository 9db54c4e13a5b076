#pragma once
// What a tyre model needs of one wheel in one step, gathered by the wheel-force
// loop so that each model only turns this record into forces.
#include <cmath>
#include <cstdint>

struct CarWheelData;

// How the longitudinal demand acts on a wheel.
enum class WheelForceMode : uint16_t { Drive = 1, Brake = 2, AntiLockBrake = 1024 };

struct TyreInput {
    double vx = 0, vy = 0; // contact-point velocity, vehicle frame [m/s]
    double steer = 0;      // wheel steering angle [rad]
    double fz = 0;         // vertical wheel load [N]
    double mu = 0;         // friction coefficient
    double demand = 0;     // longitudinal force demand, >= 0 [N]
    double dt = 0;         // step width [s]
    int absUpdate = 0;     // 1 when the anti-lock logic may change its decision
    WheelForceMode mode = WheelForceMode::Drive;
    int driveForwards = 1;  // 0 drives in reverse
    double direction = 1.0; // +1 forward run, -1 backward run
    double radius = 0;      // tyre radius of the wheel's axle [m]
    double mass = 0;        // vehicle mass [kg], sets the wheel-spin sub-steps
    const CarWheelData* data = nullptr;
};

// +1 for x >= 0, else -1.
inline double SignOf(double x)
{
    return x >= 0.0 ? 1.0 : -1.0;
}

// Velocity components along and across a wheel turned by steer.
inline double WheelLongVel(double vx, double vy, double steer)
{
    return std::cos(steer) * vx + std::sin(steer) * vy;
}
inline double WheelLatVel(double vx, double vy, double steer)
{
    return std::cos(steer) * vy - std::sin(steer) * vx;
}
