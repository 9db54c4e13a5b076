#pragma once
// A vehicle's run-out computed backwards along a path: seven rows from the
// rest position (row 0) through up to five intermediate positions (rows 5
// down to 1, passed first to last) to the start position (row 6), and the six
// intervals between them. Every vehicle carries one; the path dialog edits a
// working copy.
#include <cstdint>

extern double g_dDefMue;

struct CKinPathBackwardsParams {
    struct Row {
        double x = 0, y = 0; // [m]
        double yaw = 0;      // [rad]
        double course = 0;   // direction of travel [rad]; computed
        double speed = 0;    // [m/s]; an input at the rest, computed elsewhere
        int32_t active = 0;  // the row takes part
        double time = 0;     // from the start position [s]; computed
    };
    static constexpr int kRows = 7;
    static constexpr int kIntervals = kRows - 1;
    static constexpr int kRestRow = 0;
    static constexpr int kStartRow = kRows - 1;
    Row rows[kRows];
    // Interval k lies between rows k and k + 1.
    double mue[kIntervals] = {};
    double brakeFactor[kIntervals] = {}; // 0..1
    double way[kIntervals] = {};         // from the rest position to row k + 1 [m]
    double decel[kIntervals] = {};       // mean deceleration [m/s²]
    double omega[kIntervals] = {};       // mean yaw rate [rad/s]; omega[5] the one at the start
    int32_t takeCarPos = 1;              // the positions come from the vehicle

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
    }
    // The yaw rate forwards in time at the start [rad/s].
    double StartYawRate() const { return omega[kIntervals - 1]; }
};
