#pragma once
// The v-s-t table of one vehicle: up to eight phases of constant acceleration
// written backwards in time from the rest position (boundary 0). Every cell is
// a text, empty when unknown, else "%.2lf" in the C locale; distances in m,
// accelerations in m/s², times in s and speeds in km/h.
#include <string>

struct CarKinParams;

// A cell the user may mark as an input; the solver only fills result cells.
struct VstCell {
    std::wstring text;
    bool input = false;
};

struct VstTable {
    static constexpr int kPhases = 8;
    static constexpr int kBoundaries = 9;

    VstCell ds[kPhases];
    VstCell a[kPhases];
    VstCell dt[kPhases];
    VstCell vPrime[kBoundaries]; // speed after the event at the boundary
    VstCell dv[kBoundaries];     // speed lost in that event
    std::wstring v[kBoundaries]; // speed before the event
    std::wstring siE[kPhases];   // distance from boundary j+1 to the rest position
    std::wstring tiE[kPhases];   // time from boundary j+1 to the rest position

    int timeOrigin = 0;        // boundary at t = 0 (the collision)
    int reaction = 0;          // boundary where the driver reacts
    double permittedSpeed = 0; // m/s
    double avoidDecel = 0;     // m/s², kept negative
    double escapeTime = 0;     // s
    std::wstring comment;
    VstCell reactionTime;
    VstCell thresholdTime;
};

// The record's table as the page holds it; boundary indices out of 0..8 and
// values that are no finite numbers are brought into range.
VstTable LoadVstTable(const CarKinParams& kin);
void StoreVstTable(const VstTable& table, CarKinParams& kin);

// The number a cell's text stands for; false for an empty or unreadable text
// and for a value that is not finite, so such a cell counts as unknown.
bool ParseVstNumber(const std::wstring& text, double& value);
std::wstring FormatVstNumber(double value);

// The passes the profile asks for (VST/IKMAX, default 1; none below 1).
int VstPassesFromProfile();

// Empties the result cells, runs the passes over the phases, closes boundary 8
// and adds up the distances and times to the rest position.
void SolveVstTable(VstTable& table, int passes);

// Empties every table cell and makes every toggle cell a result cell; the
// avoidability fields keep their values.
void ClearVstTable(VstTable& table);
// Moves phases k..6 one place earlier in time and empties phase k (k = 1..6).
void InsertVstPhase(VstTable& table, int k);
// Removes phase k (0..7); the earlier phases move up one place.
void DeleteVstPhase(VstTable& table, int k);
