#pragma once
// What the solved v-s-t table says about avoiding the collision: in space
// (stopping before the collision point) and in time (arriving only after the
// other party has left), and the same figures side by side for the vehicle
// and its copies.
#include "program/model/kinematics/VstTable.h"

#include <string>
#include <vector>

// The result texts of the avoidability panel: SI or km/h, "%.2lf", empty
// where the value is not available.
struct VstAvoidance {
    std::wstring distance;                // l: reaction point to collision [m]
    std::wstring time;                    // f: reaction point to collision [s]
    std::wstring stopDistance;            // when driving at the permitted speed [m]
    std::wstring collisionSpeed;          // at the collision point from the permitted speed [km/h]
    std::wstring decelFromPermitted;      // needed to stop from the permitted speed [m/s²]
    std::wstring decelFromV0;             // needed to stop from the driven speed [m/s²]
    std::wstring highestStopSpeed;        // that still stops before the collision point [km/h]
    std::wstring timeAvoidSpeed;          // highest speed that avoids the collision in time [km/h]
    std::wstring timeAvoidCollisionSpeed; // its speed at the collision point [km/h]
};

// Also writes the reaction and threshold times into their cells.
VstAvoidance EvaluateVstAvoidability(VstTable& table);

// The approach figures of one table as the comparison reads them.
struct VstApproach {
    double v0 = 0;         // m/s
    double tr = 0, ts = 0; // s
    double s = 0;          // m
    double a = 0;          // m/s²
    double v0p = 0;        // m/s
};
VstApproach VstApproachOf(const VstTable& table);

// The vehicle and, in index order, the following vehicles whose name contains
// its name, up to five in all; the search stops at the first that does not.
std::vector<int> VstComparisonVehicles(int selected);

// The comparison text over those vehicles, from their stored tables.
std::wstring VstComparisonText(int selected);
