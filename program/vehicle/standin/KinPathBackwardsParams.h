#pragma once
// Stand-in for the backwards path kinematics of the kinematics subsystem.
struct CKinPathBackwardsParams {
    double values[4] = {};
    void Reset() { *this = CKinPathBackwardsParams(); }
};
