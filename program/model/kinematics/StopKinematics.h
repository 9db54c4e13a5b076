#pragma once
// The closed-form avoidance figures of one vehicle approaching a danger point:
// it travels at v0 for the reaction time, brakes at half the deceleration for
// the threshold time, then at the full deceleration.

// The five answers; all SI units.
struct StopKinematicsResult {
    double av = 0;  // deceleration that stops from v0 exactly within s [m/s²]
    double trv = 0; // reaction time that still stops within s [s]
    double vv = 0;  // initial speed that stops exactly within s [m/s]
    double sv = 0;  // stopping distance from v0 [m]
    double v1p = 0; // speed at s when starting at the permitted speed; 0 when it stops before [m/s]
};

// The inputs of one approach; only the magnitude of a is used.
struct StopKinematicsInput {
    double ts = 0;  // threshold time [s]
    double v0 = 0;  // initial speed [m/s]
    double tr = 0;  // reaction time [s]
    double s = 0;   // reaction point to danger point [m]
    double a = 0;   // full deceleration [m/s²]
    double v0p = 0; // permitted speed [m/s]
};

// The one body of formulas. zeroDistanceGivesNoDeceleration selects the guard
// of the free function (av = 0 when s = 0); the dialog bar computes without it.
StopKinematicsResult ComputeStopKinematics(const StopKinematicsInput& in, bool zeroDistanceGivesNoDeceleration);

// The free entry point; always returns 1 and writes all five outputs.
int CalcStopKinematics(double ts, double v0, double tr, double s, double a, double v0p, double& av, double& trv,
                       double& vv, double& sv, double& v1p);
