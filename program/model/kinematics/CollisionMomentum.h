#pragma once
// Both speeds before a collision from the run-outs after it: each vehicle
// slides to its target with a constant deceleration, which gives its speed
// after the impact; a planar momentum balance along the directions before and
// after the impact gives the speeds before it.
#include "platform/tensa/Vector2.h"

#include <string>

class CCar;
struct CarKinParams;

struct CollisionVehicle {
    double mass = 0;          // [kg]
    double inertia = 0;       // yaw moment of inertia [kg·m²]
    Tensa::Vector2d start;    // entered start position [m]
    Tensa::Vector2d startVel; // entered start velocity [m/s]
    Tensa::Vector2d cog;      // current centre of gravity [m]
    bool hasIntermediate = false;
    Tensa::Vector2d intermediate; // the first intermediate target [m]
    bool hasRest = false;
    Tensa::Vector2d rest; // the rest target [m]
    double s = 0;         // run-out distance [m]
    double a = 0;         // run-out deceleration [m/s²], its magnitude used
    double ees = 0;       // energy-equivalent speed [m/s], an input when given
    bool eesGiven = false;
};

struct CollisionInput {
    CollisionVehicle car[2];
    Tensa::Vector2d impactPoint;   // [m]
    bool takeFromPlanView = false; // s measured from start to rest position
};

struct CollisionVehicleResult {
    double s = 0, a = 0;      // as used [m], [m/s²]
    double v = 0, vp = 0;     // speeds before and after the impact [m/s]
    double dv = 0;            // velocity change [m/s]
    double ees = 0;           // [m/s]
    double nu = 0, nup = 0;   // directions of motion before and after [rad]
    double omegaP = 0;        // yaw rate after the impact [rad/s]
    double imp = 0, impP = 0; // momenta before and after [kg·m/s]
};

struct CollisionAnalysis {
    bool solved = false; // false for a value that is not finite
    CollisionVehicleResult car[2];
    double energyLoss = 0;   // [J]
    double k = 0;            // restitution, negative when the relative velocity keeps its sense
    double impulse = 0;      // |S1| [N·s]
    double impulseAngle = 0; // direction of S1 [rad]
};

CollisionAnalysis AnalyseCollision(const CollisionInput& in);
// The report lines in the display units; empty without a solution.
std::wstring CollisionReport(const CollisionAnalysis& analysis);

// The vehicle data of the analysis from the project's vehicle; run-out and
// EES stay as they are.
void ReadCollisionVehicle(const CCar& car, CollisionVehicle& out);

// Vehicle i's (0 or 1) results into the collision group of its record.
void StoreCollision(CarKinParams& record, const CollisionInput& in, const CollisionAnalysis& analysis, int i);
