/*
 * Converts a vehicle's steering and braking time tables to and from the records of a report
 * control. Filling adds the columns, then one record per row, with angles turned from radians into
 * degrees and braking values multiplied by 100. Storing applies the inverse factors to each record
 * and leaves the rows sorted by time. Columns, record items and the conversions share one order,
 * so a change to it has to be made in all of them.
 */
#include "program/windows/manoeuvres/SimTableRecords.h"

#include "program/core/AppHelpers.h"
#include "program/model/vehicle/SimTableData.h"
#include "platform/tensa/Units.h"

#include <algorithm>
#include <memory>
#include <numbers>

namespace {

using Tensa::kRadToDeg;
constexpr int kDeleteButtonWidth = 22;
constexpr uint32_t kStrTimeColumn = 402;
constexpr uint32_t kStrSteeringWheelColumn = 362;
constexpr uint32_t kStrAccelerationColumn = 1301;
constexpr uint32_t kStrFirstWheelColumn = 5128;
// Texts 5136 on name report headings and diagram curves, so the wheels from
// the fifth axle on take their names from a range of their own.
constexpr uint32_t kStrFifthAxleWheelColumn = 40970;

// Wheels 0 to 7 give texts 5128 to 5135, the last number before the occupied 5136; wheel 8
// continues at 40970.
uint32_t WheelColumnText(int wheel)
{
    return wheel < 8 ? kStrFirstWheelColumn + static_cast<uint32_t>(wheel)
                     : kStrFifthAxleWheelColumn + static_cast<uint32_t>(wheel - 8);
}

double ItemValue(const ui::ReportRecord& record, int item)
{
    const ui::ReportRecordItemNumber* number = record.GetNumberItem(item);
    return number ? number->GetValue() : 0.0;
}

// Time and values from the record, the values scaled by factor.
void ReadRecord(const ui::ReportRecord& record, CSimBaseData& row, double factor)
{
    // Records of this module are read through their own pointer list; a record of another class
    // goes through the slower item lookup.
    const auto* own = dynamic_cast<const CSimTableRecord*>(&record);
    auto value = [&](int item) { return own ? own->GetItemValue(item) : ItemValue(record, item); };
    row.m_dTime = value(0);
    // Two items come before the wheels, so a record with 6 items gives 4 values. Without the lower
    // bound, a record with fewer than two items would turn a negative count into a huge size.
    row.m_Values.assign(static_cast<size_t>(std::max(record.GetItemCount() - 2, 0)), 0.0);
    for (size_t i = 0; i < row.m_Values.size(); ++i) row.m_Values[i] = value(static_cast<int>(i) + 2) * factor;
}

// The driving value arrives already converted by the caller; factor applies to the wheel values
// alone.
void WriteRecord(CSimTableRecord& record, const CSimBaseData& row, double driving, double factor)
{
    record.SetItemValue(0, row.m_dTime);
    record.SetItemValue(1, driving);
    // Values beyond the record's wheels are dropped. Wheels for which the row has no value keep
    // what their item holds, which is 0.0 in a newly built record.
    const int n = std::min(static_cast<int>(row.m_Values.size()), record.GetWheelCount());
    for (int i = 0; i < n; ++i) record.SetItemValue(2 + i, row.m_Values[static_cast<size_t>(i)] * factor);
}

void AddColumns(ui::ReportControl& report, uint32_t drivingCaption, int wheels)
{
    auto add = [&](uint32_t caption) {
        // The new column's index is the count before it is added, so in an empty report columns 0,
        // 1 and 2 onwards line up with the record items of the same numbers.
        auto column = std::make_unique<ui::ReportColumn>(report.GetColumnCount(), LoadAppString(caption), 100, true);
        column->SetSortable(true);
        column->SetVisible(true);
        column->SetHeaderAlignment(ui::ReportAlign::Center);
        column->SetSpinEdit(true);
        report.AddColumn(std::move(column));
    };
    add(kStrTimeColumn);
    add(drivingCaption);
    for (int i = 0; i < wheels; ++i) add(WheelColumnText(i));
}

} // namespace

double CSimTableRecord::GetItemValue(int item) const
{
    if (item >= 0 && item < static_cast<int>(m_numbers.size())) return m_numbers[static_cast<size_t>(item)]->GetValue();
    return ItemValue(*this, item);
}

void CSimTableRecord::SetItemValue(int item, double value)
{
    if (item >= 0 && item < static_cast<int>(m_numbers.size()))
        m_numbers[static_cast<size_t>(item)]->SetValue(value);
    else if (ui::ReportRecordItemNumber* number = GetNumberItem(item))
        number->SetValue(value);
}

void CSimTableRecord::BuildItems(const wchar_t* driveFormat, const wchar_t* wheelFormat)
{
    // Appends to m_numbers, so a second call on the same record would add a second set of numbers
    // behind the first.
    const std::wstring drive(driveFormat), wheel(wheelFormat);
    m_numbers.reserve(static_cast<size_t>(m_nWheels) + 2);
    auto add = [this](const std::wstring& format) {
        auto item = std::make_unique<ui::ReportRecordItemNumber>(0.0, format);
        item->SetAlignment(ui::ReportAlign::Right);
        // The plain pointer has to be taken before the move, which leaves the unique_ptr empty.
        // The record owns the item; m_numbers merely refers to it.
        m_numbers.push_back(item.get());
        AddItem(std::move(item));
        return m_numbers.back();
    };
    add(L"%.3lf s")->AddButton(kDeleteButtonWidth, 0, 0);
    add(drive);
    for (int i = 0; i < m_nWheels; ++i) add(wheel);
}

CSteeringDataRecord::CSteeringDataRecord(int wheels) : CSimTableRecord(wheels)
{
    // In a constructor the virtual call reaches this class's own version, so a class derived from
    // this one cannot replace the items here.
    CreateItems();
}

void CSteeringDataRecord::CreateItems()
{
    BuildItems(L"%.1lf \u00b0", L"%.1lf \u00b0");
}

CBrakingDataRecord::CBrakingDataRecord(int wheels) : CSimTableRecord(wheels)
{
    CreateItems();
}

void CBrakingDataRecord::CreateItems()
{
    BuildItems(L"%.1lf m/s\u00b2", L"%.1lf %%");
}

ui::ReportRecord* AddSimTableRecord(ui::ReportControl& report, int kind, int wheels)
{
    // The report takes ownership of the record; the pointer returned is for filling it in, not for
    // deleting it.
    if (kind == 0) return report.AddRecord(std::make_unique<CSteeringDataRecord>(wheels));
    if (kind == 1) return report.AddRecord(std::make_unique<CBrakingDataRecord>(wheels));
    return nullptr;
}

void SteeringRowToRecord(CSimTableRecord& record, const CSimSteeringData& row)
{
    // Both the driving value and the wheel angles are radians in the row: 0.5 is shown as about
    // 28.6 degrees.
    WriteRecord(record, row, row.m_dSteeringWheelAngle * kRadToDeg, kRadToDeg);
}

void BrakingRowToRecord(CSimTableRecord& record, const CSimBrakingData& row)
{
    // A wheel value of 0.25 in the row becomes 25.0 in its per cent item.
    WriteRecord(record, row, row.m_dAcceleration * 100.0, 100.0);
}

void SteeringRecordToRow(const ui::ReportRecord& record, CSimSteeringData& row)
{
    ReadRecord(record, row, 1.0 / kRadToDeg);
    // ReadRecord takes item 0 and the items from 2 on, so the driving value in item 1 is converted
    // separately.
    row.m_dSteeringWheelAngle = ItemValue(record, 1) / kRadToDeg;
}

void BrakingRecordToRow(const ui::ReportRecord& record, CSimBrakingData& row)
{
    ReadRecord(record, row, 1.0 / 100.0);
    row.m_dAcceleration = ItemValue(record, 1) / 100.0;
}

SimTableRecordItems RecordItems(const CSimTableRecord& record)
{
    SimTableRecordItems items;
    items.wheels = record.GetWheelCount();
    // The numbers stay in the units shown, so rules working on these items see degrees or per
    // cent, not the row's units.
    for (int i = 0; i < record.GetItemCount(); ++i) items.items.push_back(record.GetItemValue(i));
    return items;
}

void SetRecordItems(CSimTableRecord& record, const SimTableRecordItems& items)
{
    for (size_t i = 0; i < items.items.size(); ++i) record.SetItemValue(static_cast<int>(i), items.items[i]);
}

void CSimSteeringData::UpdateRecordAngles(CSteeringDataRecord& record, int vehicle)
{
    // The rule itself is the overload that works on plain items; this one copies the numbers out,
    // applies it and writes them back.
    SimTableRecordItems items = RecordItems(record);
    UpdateRecordAngles(items, vehicle);
    SetRecordItems(record, items);
}

void CSimBrakingData::UpdateRecordLevels(CBrakingDataRecord& record, int vehicle)
{
    SimTableRecordItems items = RecordItems(record);
    UpdateRecordLevels(items, vehicle);
    SetRecordItems(record, items);
}

void CSimTableData::FillReport(ui::ReportControl& report, int kind, int wheels) const
{
    // A kind other than 0 or 1 leaves the report without new columns or records.
    if (kind == 0)
        FillSteeringReport(report, wheels);
    else if (kind == 1)
        FillBrakingReport(report, wheels);
}

void CSimTableData::StoreReport(const ui::ReportControl& report, int kind)
{
    // Any other kind leaves both stored tables as they were.
    if (kind == 0)
        StoreSteeringRows(report);
    else if (kind == 1)
        StoreBrakingRows(report);
}

void CSimTableData::FillSteeringReport(ui::ReportControl& report, int wheels) const
{
    AddColumns(report, kStrSteeringWheelColumn, wheels);
    for (const CSimSteeringData& row : m_Steering) {
        // The cast relies on AddRecord returning the very record passed to it.
        auto* record = static_cast<CSimTableRecord*>(report.AddRecord(std::make_unique<CSteeringDataRecord>(wheels)));
        SteeringRowToRecord(*record, row);
    }
}

void CSimTableData::FillBrakingReport(ui::ReportControl& report, int wheels) const
{
    AddColumns(report, kStrAccelerationColumn, wheels);
    for (const CSimBrakingData& row : m_Braking) {
        auto* record = static_cast<CSimTableRecord*>(report.AddRecord(std::make_unique<CBrakingDataRecord>(wheels)));
        BrakingRowToRecord(*record, row);
    }
}

// Inserting each row in time order, after the rows of equal time, is a
// stable sort by time; sorting once keeps a long table from moving its rows
// again for every record.
template <class Row, class Read>
void StoreRows(const ui::ReportControl& report, std::vector<Row>& rows, Read read)
{
    // Clearing before the resize makes every row a fresh one, so no member that the reader does
    // not set keeps a value from the old table.
    rows.clear();
    rows.resize(static_cast<size_t>(report.GetRecordCount()));
    for (int i = 0; i < report.GetRecordCount(); ++i) read(*report.GetRecord(i), rows[static_cast<size_t>(i)]);
    // Time alone is compared: records at 2, 1 and 1 s end up as second, third, first.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.m_dTime < b.m_dTime; });
}

void CSimTableData::StoreSteeringRows(const ui::ReportControl& report)
{
    StoreRows(report, m_Steering, SteeringRecordToRow);
}

void CSimTableData::StoreBrakingRows(const ui::ReportControl& report)
{
    StoreRows(report, m_Braking, BrakingRecordToRow);
}
