#pragma once
// The profile defaults of the kinematics records and the one program-wide
// record of the simple pedestrian accident page.
#include <cstdint>

struct KinPedData {
    double aFactor = 0;        // impact factor
    double am = 0;             // mean braking deceleration, m/s²
    double avoidDecel = 0;     // m/s²
    double sBE = 0;            // braking start to rest position, m
    double sF1 = 0;            // pedestrian's walk before the collision, m
    double sF2 = 0;            // walk still needed to clear the lane, m
    double sKE = 0;            // collision point to rest position, m
    double tr = 0;             // reaction time, s
    double ts = 0;             // threshold time, s
    double vE = 0;             // speed at the rest position, m/s
    double vF = 0;             // pedestrian speed, m/s
    double permittedSpeed = 0; // m/s
    int32_t carIndex = 0;
    int32_t pedIndex = 0;
    double results[20] = {};
};

extern KinPedData g_KinPedData;

// Fills the dialog-bar blocks of vehicle index's record and the whole of
// g_KinPedData from the profile; returns the pre-impact mode loaded. The
// v-s-t and throw-page parts stay as they are.
int LoadKinematicsSettings(int index);
