/*
 * Keeps the list of shown moments and renumbers their vehicle masks when the vehicle table
 * changes.
 */
#include "program/model/vehicledata/CustomVehPositions.h"

namespace {
CCustomVehPosList g_positions;
}

CCustomVehPosList* const g_pCustomVehPositions = &g_positions;

void CCustomVehPosList::Add(double t)
{
    CCustomVehPos pos;
    pos.time = t;
    m_positions.push_back(pos);
}

void CCustomVehPosList::ShiftTimes(double dt)
{
    for (CCustomVehPos& pos : m_positions) pos.time += dt;
}

void CCustomVehPosList::VehicleDeleted(int i)
{
    if (i < 0 || i > 31) return;
    // Bits under i stay and those over it drop by one: deleting vehicle 2 turns 10110 into 1010.
    // Shifting by 32 is undefined, hence the special cases for 0 and 31.
    const uint32_t below = i == 0 ? 0u : (~0u >> (32 - i));
    for (CCustomVehPos& pos : m_positions) {
        const uint32_t above = i == 31 ? 0u : pos.mask >> (i + 1);
        pos.mask = (pos.mask & below) | (above << i);
    }
}

void CCustomVehPosList::VehiclesExchanged(int a, int b)
{
    for (CCustomVehPos& pos : m_positions) {
        const bool atA = pos.IsCarIncluded(a), atB = pos.IsCarIncluded(b);
        pos.SetCarIncluded(a, atB);
        pos.SetCarIncluded(b, atA);
    }
}
