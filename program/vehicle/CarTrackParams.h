#pragma once
// Path-following settings and the PID controllers of a vehicle; only what
// the record's defaults and copies need yet.
struct CPIDCtrl {
    double coeff[3] = {1.0, 0.0, 0.0};
    double integral = 0.0;
    double lastError = 0.0;
};

struct CarTrackParams {
    double values[8] = {};
};
