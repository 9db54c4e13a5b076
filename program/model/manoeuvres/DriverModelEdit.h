#pragma once
// The driver model's settings as its dialog edits them: taken from the first
// vehicle slot, and on OK given to every vehicle slot. The plan view's
// command and the manoeuvre windows open the dialog through this one caller.
#include <cstdint>
#include <functional>

struct DriverModelValues {
    double lookAhead = 0;       // aim point ahead on the path [s]
    double maxSteerAngle = 0;   // road wheels [rad]
    double maxSteerRate = 0;    // road wheels [rad/s]
    double p = 0, i = 0, d = 0; // gains of the lateral-offset controller
    double steeringRatio = 0;   // shown only, never written back
    int32_t modelChoice = 0;    // 0 fuzzy, 1 PID tangent steering
};

// The modal dialog: true on OK with the values changed in place. The window
// layer installs it; without one the dialog counts as cancelled.
using DriverModelDialog = std::function<bool(DriverModelValues& values)>;
void SetDriverModelDialog(DriverModelDialog dialog);

// Runs the dialog on slot 0's values. On OK every one of the 32 vehicle
// slots (used or not; not the exchange slot) takes the values and the model
// kind, and DRIVERMODEL/DRIVERMODEL takes slot 0's kind. True on OK.
bool EditDriverModel();
