/*
 * Converts between the values kept in vehicles and settings and those the diagram dialogs show.
 * Offsets and export steps have a function for each direction, which must stay inverse to each
 * other.
 */
#include "program/project/diagrams/DiaDialogValues.h"

#include "program/core/AppHelpers.h"
#include "program/model/vehicle/Car.h"
#include "zeichna/document/LibraryEntryPoints.h"

namespace {

// The vehicle table's slots that the curve colours repeat.
constexpr int kColorSlots = 32;

double Mirror(int32_t mirrored)
{
    return mirrored ? -1.0 : 1.0;
}

} // namespace

const DiaFilterEntry kDiaFilterEntries[kDiaFilterCount] = {
    {L"off", 0}, {L"5", 5},     {L"10", 10},   {L"15", 15},   {L"30", 30},
    {L"60", 60}, {L"120", 120}, {L"180", 180}, {L"600", 600},
};

DiaOffsetValues GetDiaOffsetValues(const CCar& car)
{
    DiaOffsetValues v;
    v.speedWayOffset = car.m_dDiaOffset2;
    v.wayWayOffset = car.m_dWayOffset;
    v.wayTimeOffset = car.m_dTimeOffset;
    // A factor such as -2 reads as not mirrored, so a Get followed by a Set turns it into 1.
    v.wayMirrored = car.m_dDiaMirror[0] == -1.0;
    v.timeMirrored = car.m_dDiaMirror[1] == -1.0;
    v.speedMirrored = car.m_dDiaMirror[2] == -1.0;
    return v;
}

void SetDiaOffsetValues(CCar& car, const DiaOffsetValues& v)
{
    car.m_dDiaOffset2 = v.speedWayOffset;
    car.m_dWayOffset = v.wayWayOffset;
    car.m_dTimeOffset = v.wayTimeOffset;
    car.m_dDiaMirror[0] = Mirror(v.wayMirrored);
    car.m_dDiaMirror[1] = Mirror(v.timeMirrored);
    car.m_dDiaMirror[2] = Mirror(v.speedMirrored);
}

double DiaExportStepShown(double step, int32_t timeStep)
{
    // Rounding can lose a little on the way back: with a factor of 3.28, 0.33 is shown as 1.08 and
    // returns as about 0.3293.
    return timeStep ? step : Round(step * g_m2Ft, 2);
}

double DiaExportStepFromShown(double shown, int32_t timeStep)
{
    return timeStep ? shown : shown / g_m2Ft;
}

void TakeVehicleColors(uint32_t colors[kDiaCurveColorCount])
{
    // Slots 0 to 31 are read whatever the number of vehicles; curves 0, 32 and so on up to 192
    // share slot 0's colour.
    for (int j = 0; j < kDiaCurveColorCount; ++j) colors[j] = g_Cars[j % kColorSlots].m_Colors[0];
}

int32_t& DiaGridFlag()
{
    static int32_t grid = 0;
    return grid;
}
