/*
 * Copies the steering and braking table rows for the current local time into the simulation state;
 * outside a table's rows the state keeps its values.
 */
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"

#include <algorithm>

void CCar::UseSimTableSettings()
{
    const double t = m_dLocalTime;
    if (CSimTableData::RowsCover(m_SimTables.m_Steering, t)) {
        const CSimSteeringData row = m_SimTables.GetSteeringAt(t);
        // Six values on four wheels write four; two values leave the other wheels as they were.
        const int n = std::min<int>(static_cast<int>(row.m_Values.size()), WheelCount());
        for (int i = 0; i < n; ++i) m_Sim.steer[i] = row.m_Values[i];
    }
    if (CSimTableData::RowsCover(m_SimTables.m_Braking, t)) {
        const CSimBrakingData row = m_SimTables.GetBrakingAt(t);
        const int n = std::min<int>(static_cast<int>(row.m_Values.size()), WheelCount());
        for (int i = 0; i < n; ++i) m_Sim.level[i] = row.m_Values[i];
    }
}
