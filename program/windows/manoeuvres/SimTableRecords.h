#pragma once
// The records in which the table dialog edits one row of a vehicle's steering
// or braking time table: item 0 the time (with the button that deletes the
// row), item 1 the driving value, then one item per wheel.
#include "platform/ui/ReportControl.h"

#include <vector>

class CSimSteeringData;
class CSimBrakingData;

// The common part: the wheel count fixed at construction and the items.
class CSimTableRecord : public ui::ReportRecord {
public:
    int GetWheelCount() const { return m_nWheels; }
    // The item's number; 0 when the record has no number item there.
    double GetItemValue(int item) const;
    void SetItemValue(int item, double value);

protected:
    explicit CSimTableRecord(int wheels) : m_nWheels(wheels) {}
    // Builds the items: the time, the driving value in driveFormat and a
    // wheel item in wheelFormat for each wheel.
    void BuildItems(const wchar_t* driveFormat, const wchar_t* wheelFormat);

    int m_nWheels;
    // The number items in item order, so a long table reaches them without a cast.
    std::vector<ui::ReportRecordItemNumber*> m_numbers;
};

class CSteeringDataRecord : public CSimTableRecord {
public:
    // Made by name, as the framework's dynamic creation does: no items.
    CSteeringDataRecord() : CSimTableRecord(0) {}
    explicit CSteeringDataRecord(int wheels);
    virtual void CreateItems();
};

class CBrakingDataRecord : public CSimTableRecord {
public:
    CBrakingDataRecord() : CSimTableRecord(0) {}
    explicit CBrakingDataRecord(int wheels);
    virtual void CreateItems();
};

// Kind 0 a steering record, 1 a braking record for `wheels` wheels, added to
// the report; null (nothing added) for any other kind.
ui::ReportRecord* AddSimTableRecord(ui::ReportControl& report, int kind, int wheels);

// A row shown in a record: the time, the driving value and the wheels the
// record has room for, in degrees or per cent.
void SteeringRowToRecord(CSimTableRecord& record, const CSimSteeringData& row);
void BrakingRowToRecord(CSimTableRecord& record, const CSimBrakingData& row);
// A row read from a record: its values become one per item after the second.
void SteeringRecordToRow(const ui::ReportRecord& record, CSimSteeringData& row);
void BrakingRecordToRow(const ui::ReportRecord& record, CSimBrakingData& row);

// The record's numbers as the headless rules take them, and back.
struct SimTableRecordItems;
SimTableRecordItems RecordItems(const CSimTableRecord& record);
void SetRecordItems(CSimTableRecord& record, const SimTableRecordItems& items);
