#pragma once
// Stand-in for the backwards path kinematics of the kinematics subsystem: the
// rows of a vehicle's run-out from the rest position to the start position,
// and the yaw rate at the start of the run-out.
struct CKinPathBackwardsParams {
    struct Row {
        double x = 0, y = 0;    // [m]
        double yaw = 0;         // [rad]
        double course = 0;      // direction of the velocity [rad]
        double speed = 0;       // [m/s]
        int active = 0;         // the row takes part
    };
    static constexpr int kRows = 7;
    static constexpr int kStartRow = kRows - 1;
    Row rows[kRows];
    double startYawRate = 0;    // [rad/s]
    void Reset() { *this = CKinPathBackwardsParams(); }
};
