#pragma once
// A vehicle's two time tables: steering rows and braking rows, each in
// ascending time.
#include "program/vehicle/SimBaseData.h"

#include <vector>

class CSimTableData {
public:
    // Copies the row in at its time position, after rows of the same time.
    void InsertSteeringRow(const CSimSteeringData& row);
    void InsertBrakingRow(const CSimBrakingData& row);
    // The row at time t, interpolated between the bracketing rows (extrapolated
    // from the end pairs); an empty table gives a row of time 0 without values.
    CSimSteeringData GetSteeringAt(double t) const;
    CSimBrakingData GetBrakingAt(double t) const;
    // True when the rows are not empty and first time <= t <= last time.
    static bool RowsCover(const std::vector<CSimSteeringData>& rows, double t);
    static bool RowsCover(const std::vector<CSimBrakingData>& rows, double t);

    std::vector<CSimSteeringData> m_Steering;
    std::vector<CSimBrakingData> m_Braking;
};
