#pragma once
// Rows of a vehicle's steering and braking time tables: a time and one value
// per wheel, with the arithmetic that interpolates between two rows.
#include <vector>

class CSteeringDataRecord;
class CBrakingDataRecord;

// The items of one row as the table dialog edits it: item 0 the time, item 1
// the driving value (steering-wheel angle [°] or acceleration [m/s²]), then one
// per wheel ([°] or [%]); the wheel count is fixed when the row is made.
struct SimTableRecordItems {
    int wheels = 0;
    std::vector<double> items;
};

class CSimBaseData {
public:
    CSimBaseData() = default;
    CSimBaseData(double time, std::vector<double> values) : m_dTime(time), m_Values(std::move(values)) {}
    CSimBaseData(const CSimBaseData&) = default;
    CSimBaseData& operator=(const CSimBaseData&) = default;
    virtual ~CSimBaseData() = default;

    // Element-wise over the smaller of both value counts: rows read from a
    // file may differ in length.
    virtual CSimBaseData Difference(const CSimBaseData& other) const;
    virtual CSimBaseData Sum(const CSimBaseData& other) const;
    virtual CSimBaseData Scale(double factor) const;
    // Time and values from the other row; the derived class's own value stays.
    virtual CSimBaseData& Assign(const CSimBaseData& other);

    double m_dTime = 0.0;
    std::vector<double> m_Values;
};

// A steering row: the values are the wheels' steering angles (rad).
class CSimSteeringData : public CSimBaseData {
public:
    CSimSteeringData() = default;
    CSimSteeringData(const CSimSteeringData&) = default;
    CSimSteeringData& operator=(const CSimSteeringData&) = default;
    // A row with the base's time and values and no steering-wheel angle.
    explicit CSimSteeringData(const CSimBaseData& row) : CSimBaseData(row) {}

    // The wheels' angles of the record from its steering-wheel angle, through
    // the steering ratio and the steering geometry of vehicle `vehicle`.
    static void UpdateRecordAngles(SimTableRecordItems& record, int vehicle);
    // The same on a record of the table dialog's report (window layer).
    static void UpdateRecordAngles(CSteeringDataRecord& record, int vehicle);

    double m_dSteeringWheelAngle = 0.0; // [rad]
};

// A braking row: the values are the wheels' braking levels, negative braking.
class CSimBrakingData : public CSimBaseData {
public:
    CSimBrakingData() = default;
    CSimBrakingData(const CSimBrakingData&) = default;
    CSimBrakingData& operator=(const CSimBrakingData&) = default;
    explicit CSimBrakingData(const CSimBaseData& row) : CSimBaseData(row) {}

    // The wheels' levels of the record from its acceleration, through the
    // braking-force distribution of vehicle `vehicle`.
    static void UpdateRecordLevels(SimTableRecordItems& record, int vehicle);
    static void UpdateRecordLevels(CBrakingDataRecord& record, int vehicle);

    double m_dAcceleration = 0.0; // [m/s²] / 100
};
