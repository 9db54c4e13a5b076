#pragma once
// A vehicle's two time tables: steering rows and braking rows, each in
// ascending time.
#include "program/model/vehicle/SimBaseData.h"

#include <vector>

namespace ui {
class ReportControl;
}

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

    // The table dialog's report: kind 0 the steering rows, 1 the braking rows,
    // any other kind nothing. Filling adds the columns and one record per row
    // for `wheels` wheels; storing replaces the rows by the records' rows in
    // time order. They live with the report records in the window layer.
    void FillReport(ui::ReportControl& report, int kind, int wheels) const;
    void StoreReport(const ui::ReportControl& report, int kind);
    void FillSteeringReport(ui::ReportControl& report, int wheels) const;
    void FillBrakingReport(ui::ReportControl& report, int wheels) const;
    void StoreSteeringRows(const ui::ReportControl& report);
    void StoreBrakingRows(const ui::ReportControl& report);

    std::vector<CSimSteeringData> m_Steering;
    std::vector<CSimBrakingData> m_Braking;
};
