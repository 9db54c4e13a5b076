/*
 * Checks how steering and braking rows of a simulation table become records of a report control
 * and are read back. Filling creates the columns and converts model units to display units;
 * storing converts back and sorts the rows by time. The kind is passed as a number, 0 for steering
 * and 1 for braking, and the wheel count sets the number of columns. In a record, item 0 is the
 * time, item 1 the driving value, and the wheels follow from item 2.
 */
#include "program/windows/manoeuvres/SimTableRecords.h"

#include "tests/program/app/AppTestSupport.h"

#include "program/model/vehicle/SimTableData.h"

#include <numbers>
#include <set>

namespace {

constexpr double kPi = std::numbers::pi;

class SimTableRecordsTest : public AppTest {
protected:
    // Formats an item with the column it stands in, as item and column share the same index.
    std::wstring Caption(const ui::ReportRecord* record, int item)
    {
        return record->GetItem(item)->GetCaption(report.GetColumn(item));
    }

    ui::ReportControl report;
    CSimTableData table;
};

TEST_F(SimTableRecordsTest, FillingAddsTheColumnsAndOneRecordPerRow)
{
    CSimSteeringData row;
    row.m_dTime = 1.5;
    row.m_dSteeringWheelAngle = kPi / 2;
    row.m_Values = {kPi / 4, 0, 0, 0};
    table.InsertSteeringRow(row);
    row.m_dTime = 2.0;
    // More values than the record has wheels: the rest are not shown.
    row.m_Values = {0, 0, 0, 0, kPi};
    table.InsertSteeringRow(row);
    // Four wheels give 2 + 4 = 6 columns. The second row has five values, yet its record must also
    // stop at six items.
    table.FillReport(report, 0, 4);

    ASSERT_EQ(report.GetColumnCount(), 6);
    const uint32_t captions[6] = {402, 362, 5128, 5129, 5130, 5131};
    for (int i = 0; i < 6; ++i) {
        const ui::ReportColumn* c = report.GetColumn(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(c->GetCaption(), Str(captions[i]));
        EXPECT_FALSE(c->GetCaption().empty());
        EXPECT_EQ(c->GetWidth(), 100);
        EXPECT_TRUE(c->IsAutoSize());
        EXPECT_TRUE(c->IsSortable());
        EXPECT_TRUE(c->IsVisible());
        EXPECT_TRUE(c->HasSpinEdit());
        EXPECT_EQ(c->GetHeaderAlignment(), ui::ReportAlign::Center);
    }
    ASSERT_EQ(report.GetRecordCount(), 2);
    const ui::ReportRecord* first = report.GetRecord(0);
    ASSERT_NE(dynamic_cast<const CSteeringDataRecord*>(first), nullptr);
    ASSERT_EQ(first->GetItemCount(), 6);
    EXPECT_EQ(Caption(first, 0), L"1.500 s");
    // Angles are held in radians and shown in degrees with one decimal: pi / 2 becomes 90.0 and pi
    // / 4 becomes 45.0.
    EXPECT_EQ(Caption(first, 1), L"90.0 \u00b0");
    EXPECT_EQ(Caption(first, 2), L"45.0 \u00b0");
    EXPECT_EQ(Caption(first, 5), L"0.0 \u00b0");
    for (int i = 0; i < 6; ++i) EXPECT_EQ(first->GetNumberItem(i)->GetAlignment(), ui::ReportAlign::Right);
    // Of the two items checked, the time carries a button and the driving value does not.
    const auto& button = first->GetNumberItem(0)->GetButton();
    ASSERT_TRUE(button.has_value());
    EXPECT_EQ(button->width, 22);
    EXPECT_EQ(button->imageNormal, 0);
    EXPECT_EQ(button->imagePressed, 0);
    EXPECT_FALSE(first->GetNumberItem(1)->GetButton().has_value());
    EXPECT_EQ(report.GetRecord(1)->GetItemCount(), 6);

    // Braking: the acceleration is held as a hundredth; levels show as per cent.
    ui::ReportControl braking;
    CSimBrakingData brake;
    brake.m_dAcceleration = -0.06;
    brake.m_Values = {-0.5, -0.5};
    table.InsertBrakingRow(brake);
    table.FillReport(braking, 1, 2);
    ASSERT_EQ(braking.GetColumnCount(), 4);
    EXPECT_EQ(braking.GetColumn(1)->GetCaption(), Str(1301));
    ASSERT_NE(dynamic_cast<const CBrakingDataRecord*>(braking.GetRecord(0)), nullptr);
    EXPECT_EQ(braking.GetRecord(0)->GetItem(1)->GetCaption(nullptr), L"-6.0 m/s\u00b2");
    EXPECT_EQ(braking.GetRecord(0)->GetItem(3)->GetCaption(nullptr), L"-50.0 %");

    // From the fifth axle on the wheels have names of their own, apart from
    // the report headings that share the old numbers.
    ui::ReportControl twelve;
    table.FillReport(twelve, 1, 12);
    ASSERT_EQ(twelve.GetColumnCount(), 14);
    // Column 9 is the eighth wheel, whose caption is 5128 + 7 = 5135. The ninth wheel jumps to
    // 40970, and the twelfth in column 13 is 40970 + 3 = 40973.
    EXPECT_EQ(twelve.GetColumn(9)->GetCaption(), Str(5135));
    EXPECT_EQ(twelve.GetColumn(10)->GetCaption(), Str(40970));
    EXPECT_EQ(twelve.GetColumn(13)->GetCaption(), Str(40973));
    std::set<std::wstring> names;
    for (int i = 2; i < 14; ++i) names.insert(twelve.GetColumn(i)->GetCaption());
    // A set drops duplicates, so a size of 12 proves that no two wheels share a caption.
    EXPECT_EQ(names.size(), 12u);
    EXPECT_FALSE(names.contains(Str(5136)));

    // Any other kind does nothing.
    ui::ReportControl other;
    table.FillReport(other, 2, 4);
    table.StoreReport(other, 2);
    EXPECT_EQ(other.GetColumnCount(), 0);
    EXPECT_EQ(table.m_Steering.size(), 2u);
    EXPECT_EQ(AddSimTableRecord(other, 2, 4), nullptr);
    EXPECT_EQ(AddSimTableRecord(other, -1, 4), nullptr);
    EXPECT_EQ(other.GetRecordCount(), 0);
}

TEST_F(SimTableRecordsTest, StoringSortsByTimeAndKeepsTheOrderOfEqualTimes)
{
    // Accelerations of 0, 10 and 20 tell the rows apart. The two rows at time 1 must come out as
    // 0.1 and then 0.2, the order in which they were added.
    const double times[3] = {2, 1, 1};
    for (int i = 0; i < 3; ++i) {
        auto* record = static_cast<CSimTableRecord*>(AddSimTableRecord(report, 1, 2));
        ASSERT_NE(dynamic_cast<CBrakingDataRecord*>(record), nullptr);
        record->SetItemValue(0, times[i]);
        record->SetItemValue(1, 10.0 * i);
        record->SetItemValue(2, -50.0);
    }
    // A record made by name has no items: a row without values.
    report.AddRecord(std::make_unique<CBrakingDataRecord>());
    // Leaves five old rows in the table, so the four found afterwards show that storing replaces
    // the contents instead of adding to them.
    table.m_Braking.resize(5);
    table.StoreReport(report, 1);

    ASSERT_EQ(table.m_Braking.size(), 4u);
    // The record without items keeps a time of 0 and so sorts to the front, with no wheel values.
    EXPECT_EQ(table.m_Braking[0].m_dTime, 0.0);
    EXPECT_TRUE(table.m_Braking[0].m_Values.empty());
    EXPECT_EQ(table.m_Braking[1].m_dTime, 1.0);
    EXPECT_DOUBLE_EQ(table.m_Braking[1].m_dAcceleration, 0.1);
    EXPECT_EQ(table.m_Braking[2].m_dTime, 1.0);
    EXPECT_DOUBLE_EQ(table.m_Braking[2].m_dAcceleration, 0.2);
    EXPECT_EQ(table.m_Braking[3].m_dTime, 2.0);
    // The -50 per cent of item 2 is stored as -0.5; item 3 was never set and reads as 0.
    EXPECT_EQ(table.m_Braking[3].m_Values, (std::vector<double>{-0.5, 0.0}));

    // Steering reads back in radians, resized to the record's wheel items.
    CSteeringDataRecord steering(3);
    steering.SetItemValue(1, 180.0);
    steering.SetItemValue(4, 90.0);
    CSimSteeringData row;
    row.m_Values = {1, 2, 3, 4, 5, 6};
    SteeringRecordToRow(steering, row);
    EXPECT_DOUBLE_EQ(row.m_dSteeringWheelAngle, kPi);
    ASSERT_EQ(row.m_Values.size(), 3u);
    EXPECT_EQ(row.m_Values[0], 0.0);
    EXPECT_DOUBLE_EQ(row.m_Values[2], kPi / 2);
}

TEST_F(SimTableRecordsTest, TheRulesWorkOnTheRecords)
{
    g_nCars = 1;
    CCar& car = g_Cars[0];
    car.m_nWheels = 4;
    car.m_nType = 5; // a trailer: no steering-geometry correction
    // With a ratio of 16, a steering wheel angle of 160 degrees gives 160 / 16 = 10 degrees on the
    // first two wheels. The 7.0 set on the third wheel must be reset to 0.
    car.m_dSteeringRatio = 16.0;
    CSteeringDataRecord steering(4);
    steering.SetItemValue(1, 160.0);
    steering.SetItemValue(4, 7.0);
    CSimSteeringData::UpdateRecordAngles(steering, 0);
    EXPECT_NEAR(steering.GetItemValue(2), 10.0, 1e-9);
    EXPECT_NEAR(steering.GetItemValue(3), 10.0, 1e-9);
    EXPECT_EQ(steering.GetItemValue(4), 0.0);
    EXPECT_EQ(steering.GetItemValue(1), 160.0);

    CBrakingDataRecord braking(4);
    braking.SetItemValue(1, 2.0);
    CSimBrakingData::UpdateRecordLevels(braking, 0);
    // An acceleration of 2.0 is divided by gravity and shown in per cent, about 20.4, the same on
    // all four wheels.
    for (int i = 2; i < 6; ++i) EXPECT_DOUBLE_EQ(braking.GetItemValue(i), 2.0 / 9.81 * 100);

    // A record without a driving value is left as it was.
    CBrakingDataRecord empty;
    CSimBrakingData::UpdateRecordLevels(empty, 0);
    EXPECT_EQ(empty.GetItemCount(), 0);
}

} // namespace
