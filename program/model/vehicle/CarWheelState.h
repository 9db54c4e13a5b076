#pragma once
// Running state of one wheel; the vehicle record and its stored history both hold it.

struct CarWheelState {
    double travel = 0;   // suspension travel [m], positive when the wheel unloads
    double fy = 0;       // lateral tyre force [N]
    double fx = 0;       // longitudinal tyre force [N]
    double fz = 0;       // vertical wheel load [N]
    double slipVelX = 0; // [m/s]
    double slipVelY = 0; // filtered lateral slip velocity [m/s]
    double slip = 0;     // combined slip, 0 to 1
    double spin = 0;     // [rad/s]
    double phi = 0;      // rotation angle [rad]
};
