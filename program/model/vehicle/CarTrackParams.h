#pragma once
// Which body point follows the vehicle's path and when, and the PID
// controller that steers the PID driver back onto it.
#include <cstdint>

struct CarTrackParams {
    // Codes of the body point the user chose.
    enum Point : int32_t {
        CentreOfGravity = 1,
        FrontLeftTyre = 2,
        FrontRightTyre = 4,
        RearLeftTyre = 8,
        RearRightTyre = 16,
        RearAxleCentre = 32,
    };

    double x = 0;            // follow-point offset along the heading [m]
    double y = 0;            // follow-point offset to the left [m]
    double tStart = -1000.0; // path following in force from this local time [s]
    double tEnd = 1000.0;    // ... up to this one [s]
    bool endAtCollision = false;
    int32_t point = CentreOfGravity;

    void Reset() { *this = CarTrackParams(); }
    void SetPoint(int code) { point = code; }
    // True while path following is in force at local time t.
    bool IsActive(double t) const;
};

class CPIDCtrl {
public:
    virtual ~CPIDCtrl() = default;

    // Clears the memory; the gains stay.
    void Reset()
    {
        lastTime = 0.0;
        integral = 0.0;
        lastError = 0.0;
    }
    // The output for error e at time t [s].
    double Step(double e, double t);

    double coeff[3] = {1.0, 0.0, 0.0}; // Kp, Ki, Kd
    double lastTime = 0.0;
    double integral = 0.0;
    double lastError = 0.0;
};
