/*
 * Checks the report's data side without a window: how numbers are formatted, how typed text
 * becomes a value, and how the control sorts, removes and clears its records. Records hold items
 * by index, columns refer to those indices, and the callbacks are plain function members that the
 * test fills in and triggers through the control.
 */
#include "platform/ui/ReportControl.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace ui;

TEST(ReportNumbers, FormatsTakeOneFloatingConversion)
{
    // The first usable floating conversion takes the value and the rest is copied, with %% giving
    // a single percent sign. So 2.0 in "%.1f and %.1f" gives "2.0 and %.1f", while "%s %.0f" skips
    // the string conversion and gives "%s 7".
    struct Case {
        const wchar_t* format;
        double value;
        const wchar_t* shown;
    } cases[] = {
        {L"%.3lf s", 1.5, L"1.500 s"},
        {L"%.1lf \u00b0", 90.0, L"90.0 \u00b0"},
        {L"%.1lf m/s\u00b2", -6.0, L"-6.0 m/s\u00b2"},
        {L"%.1lf %%", 20.387, L"20.4 %"},
        {L"%+8.2f|", 3.14159, L"   +3.14|"},
        // A second conversion, a string conversion or a dangling % stays text.
        {L"%.1f and %.1f", 2.0, L"2.0 and %.1f"},
        {L"%s %.0f", 7.0, L"%s 7"},
        {L"%", 7.0, L"%"},
        {L"%123f", 7.0, L"%123f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << testing::PrintToString(std::wstring(c.format)));
        EXPECT_EQ(FormatReportNumber(c.format, c.value), c.shown);
    }
}

TEST(ReportNumbers, AnEditTakesTheLeadingNumberOrNothing)
{
    // One item goes through all cases in order, so a refused text shows the value left by the case
    // before. "-0,25" is taken with its decimal comma; "abc" and the empty text then leave -0.25.
    // "1e999" is too large for a double and leaves the 300 of "+3e2".
    ReportRecordItemNumber item(4.0, L"%.1lf %%");
    ReportItemArgs args;
    struct Case {
        const wchar_t* typed;
        double value;
    } cases[] = {{L" 12.5 %", 12.5}, {L"-0,25", -0.25}, {L"abc", -0.25},
                 {L"", -0.25},       {L"+3e2", 300.0},  {L"1e999", 300.0}};
    for (const Case& c : cases) {
        item.OnEditChanged(args, c.typed);
        EXPECT_EQ(item.GetValue(), c.value) << testing::PrintToString(std::wstring(c.typed));
    }
    EXPECT_EQ(item.GetCaption(nullptr), L"300.0 %");
}

// Item 0 is the number and item 1 the text, matching the columns the sorting test adds.
std::unique_ptr<ReportRecord> Record(double a, const wchar_t* b)
{
    auto record = std::make_unique<ReportRecord>();
    record->AddItem(std::make_unique<ReportRecordItemNumber>(a));
    auto text = std::make_unique<ReportRecordItem>();
    text->SetCaption(b);
    record->AddItem(std::move(text));
    return record;
}

TEST(ReportControlModel, SortsStablyOnlyBySortableColumns)
{
    ReportControl report;
    report.AddColumn(std::make_unique<ReportColumn>(0, L"t"))->SetSortable(true);
    report.AddColumn(std::make_unique<ReportColumn>(1, L"name"));
    report.AddRecord(Record(2, L"a"));
    report.AddRecord(Record(1, L"b"));
    report.AddRecord(Record(1, L"c"));
    auto names = [&] {
        std::wstring s;
        for (int i = 0; i < report.GetRecordCount(); ++i) s += report.GetRecord(i)->GetItem(1)->GetCaption(nullptr);
        return s;
    };
    // Column 1 was not made sortable, so the request leaves the order alone.
    report.SortBy(1, false);
    EXPECT_EQ(names(), L"abc");
    // Ascending: b and c tie at 1 and keep their order, then a with 2, giving "bca".
    report.SortBy(0, true);
    EXPECT_EQ(names(), L"bca");
    // Descending from "bca" puts a first and still leaves b before c. Merely reversing the
    // ascending order would give "acb".
    report.SortBy(0, false);
    EXPECT_EQ(names(), L"abc");

    // Out-of-range indices find nothing and remove nothing.
    EXPECT_EQ(report.GetRecord(3), nullptr);
    EXPECT_EQ(report.GetRecord(-1), nullptr);
    EXPECT_EQ(report.GetColumn(2), nullptr);
    EXPECT_EQ(report.GetRecord(0)->GetItem(2), nullptr);
    // Item 1 exists but holds text, so asking for it as a number gives null.
    EXPECT_EQ(report.GetRecord(0)->GetNumberItem(1), nullptr);
    report.RemoveRecordAt(3);
    EXPECT_EQ(report.GetRecordCount(), 3);
    report.RemoveRecordAt(0);
    EXPECT_EQ(names(), L"bc");

    int populated = 0;
    report.onPopulate = [&] { ++populated; };
    ReportRecord* clicked = nullptr;
    report.onItemButton = [&](ReportRecord* r, int item) { clicked = item == 0 ? r : nullptr; };
    report.Populate();
    report.ClickItemButton(1, 0);
    EXPECT_EQ(populated, 1);
    // After the removal row 1 is the record named c; the callback gets the record itself, not its
    // row.
    EXPECT_EQ(clicked, report.GetRecord(1));
    report.ResetContent();
    EXPECT_EQ(report.GetRecordCount(), 0);
    // Without an argument the columns survive the reset; passing true drops them as well.
    EXPECT_EQ(report.GetColumnCount(), 2);
    report.ResetContent(true);
    EXPECT_EQ(report.GetColumnCount(), 0);
}

} // namespace
