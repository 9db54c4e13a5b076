#pragma once
// A vehicle's wind coefficients and its table of wind forces over time.
#include "platform/tensa/Vector3.h"

#include <cstdint>
#include <vector>

// One wind force: time (s, the vehicle's local time), force and point of
// application in the vehicle frame (N, m).
struct CWindForceEntry {
    double t = 0;
    double fx = 0, fy = 0, fz = 0;
    double px = 0, py = 0, pz = 0;
};

CWindForceEntry WindEntryAdd(const CWindForceEntry& a, const CWindForceEntry& b);
CWindForceEntry WindEntrySub(const CWindForceEntry& a, const CWindForceEntry& b);
CWindForceEntry WindEntryScale(const CWindForceEntry& a, double factor);
// The entry at time t, interpolated between the two that bracket it (ascending
// times); all zero for an empty table.
CWindForceEntry InterpolateWindEntry(const std::vector<CWindForceEntry>& entries, double t);

struct CarWindParams {
    double cf = 0.5; // front drag coefficient × frontal area [m²]
    double cs = 1.0; // side force coefficient [m²]
    double cr = 0.5; // rear drag coefficient [m²]
    double cl = 0.5; // lift coefficient [m²]
    // Points of application as fractions: lateral 0.5 on the centre line,
    // longitudinal 1 at the front end, heights of the body height.
    double kfy = 0.5, ksx = 0.5, kry = 0.5, klx = 0.5;
    double kfz = 0.5, ksz = 0.5, krz = 0.5;
    std::vector<CWindForceEntry> entries;
};

// Wind switched on, the durations of blowing and calm (s), the wind velocity in world axes.
extern int32_t g_bAirDrag;
extern double g_dWindTStart;
extern double g_dWindTEnd;
extern Tensa::Vector3d g_vWindVel;
