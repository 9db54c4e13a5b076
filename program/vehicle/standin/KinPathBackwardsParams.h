#pragma once
// Stand-in for the backwards path kinematics of the kinematics subsystem: the
// rows of a vehicle's run-out from the rest position (row 0) to the start
// position (row 6), the intervals between them, and the yaw rate at the start
// of the run-out.
#include <cstdint>

extern double g_dDefMue;

struct CKinPathBackwardsParams {
    struct Row {
        double x = 0, y = 0;    // [m]
        double yaw = 0;         // [rad]
        double course = 0;      // direction of the velocity [rad]
        double speed = 0;       // [m/s]
        int32_t active = 0;     // the row takes part
        double time = 0;        // from the start position [s]
    };
    static constexpr int kRows = 7;
    static constexpr int kIntervals = kRows - 1;
    static constexpr int kStartRow = kRows - 1;
    Row rows[kRows];
    // Interval k lies between rows k and k + 1.
    double mue[kIntervals] = {};
    double brakeFactor[kIntervals] = {};  // 0..1
    double way[kIntervals] = {};          // from the rest position to row k + 1 [m]
    double decel[kIntervals] = {};        // [m/s²]
    double omega[kIntervals] = {};        // mean yaw rate [rad/s]
    int32_t takeCarPos = 1;               // the positions come from the vehicle
    double startYawRate = 0;    // [rad/s]

    CKinPathBackwardsParams() { Reset(); }
    void Reset()
    {
        for (Row& r : rows) r = Row();
        for (int k = 0; k < kIntervals; ++k) {
            mue[k] = g_dDefMue;
            brakeFactor[k] = 1.0;
            way[k] = decel[k] = omega[k] = 0;
        }
        takeCarPos = 1;
        startYawRate = 0;
    }
};
