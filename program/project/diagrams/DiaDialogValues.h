#pragma once
// What the diagram option, offset and export dialogs edit, without their
// windows: a vehicle's diagram offsets as the offset dialog shows them, the
// export step in the unit shown, the filter classes and the curve colours.
#include <cstdint>

class CCar;

// The six offsets the offset dialog edits, in its order.
struct DiaOffsetValues {
    double speedWayOffset = 0; // [6] [m]
    double wayWayOffset = 0;   // [4] [m]
    double wayTimeOffset = 0;  // [5] [s]
    int32_t wayMirrored = 0;   // [0] is -1
    int32_t timeMirrored = 0;  // [1] is -1
    int32_t speedMirrored = 0; // [2] is -1
};
// A mirror shows as set only for a factor of exactly -1.
DiaOffsetValues GetDiaOffsetValues(const CCar& car);
// Mirrors go in as -1 or 1.
void SetDiaOffsetValues(CCar& car, const DiaOffsetValues& values);

// The export step as the export dialog shows it: seconds unchanged, a
// distance in the length unit rounded to 2 decimals.
double DiaExportStepShown(double step, int32_t timeStep);
double DiaExportStepFromShown(double shown, int32_t timeStep);
constexpr double kDiaExportStepMin = 1e-4;
constexpr double kDiaExportStepMax = 1000.0;
// The options dialog's range of the export step.
constexpr double kDiaOptionsStepMax = 100000.0;

// The CFC filter classes offered, 0 for none.
constexpr int kDiaFilterCount = 9;
struct DiaFilterEntry {
    const wchar_t* text;
    int32_t cfcClass;
};
extern const DiaFilterEntry kDiaFilterEntries[kDiaFilterCount];

constexpr int kDiaCurveColorCount = 200;
// The colour slot of a listed curve.
inline int DiaCurveColorIndex(int curve)
{
    return curve % kDiaCurveColorCount;
}
// Colour j becomes the front colour of vehicle slot j mod 32.
void TakeVehicleColors(uint32_t colors[kDiaCurveColorCount]);

// The diagrams' grid (g_bDiaGrid), which the options dialog switches.
int32_t& DiaGridFlag();
