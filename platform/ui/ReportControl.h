#pragma once
// The report control without its window: columns, and records of items in
// record order. A view shows it and hands the user's edits back to the items;
// the control runs and is tested without any window.
#include "platform/ui/ReportRecord.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// A push button drawn at the right of a cell; the images index the image
// list of the control's owner.
struct ReportItemButton {
    int width = 0;
    int imageNormal = -1;
    int imagePressed = -1;
};

// A number in a cell, shown through a printf-style format with one floating
// conversion ("%.3lf s"); "%%" shows a per-cent sign.
class ReportRecordItemNumber : public ReportRecordItem {
public:
    explicit ReportRecordItemNumber(double value = 0, const std::wstring& format = L"%g")
        : m_value(value), m_format(&InternFormat(format))
    {}

    double GetValue() const { return m_value; }
    void SetValue(double value) { m_value = value; }
    const std::wstring& GetFormatString() const { return *m_format; }
    void SetFormatString(const std::wstring& format) { m_format = &InternFormat(format); }
    ReportAlign GetAlignment() const { return m_align; }
    void SetAlignment(ReportAlign align) { m_align = align; }
    // Adds the item's push button (one at most; a second call replaces it).
    ReportItemButton& AddButton(int width, int imageNormal, int imagePressed);
    const std::optional<ReportItemButton>& GetButton() const { return m_button; }

    std::wstring GetCaption(const ReportColumn* column) const override;
    // The text's leading number (a comma reads as the point, a unit after it
    // is ignored); text without one leaves the value as it was.
    void OnEditChanged(ReportItemArgs& args, const std::wstring& text) override;

private:
    // The few formats a report uses are kept once, not once per cell.
    static const std::wstring& InternFormat(const std::wstring& format);

    double m_value;
    const std::wstring* m_format;
    ReportAlign m_align = ReportAlign::Left;
    std::optional<ReportItemButton> m_button;
};

// The value formatted as the format says, in the C locale. Only the first
// floating conversion (f, e or g with flags, width, precision and an optional
// l) takes the value; any other conversion is shown as text, so a wrong
// format never reads a missing argument.
std::wstring FormatReportNumber(const std::wstring& format, double value);
// The leading number of the text, as the cell edit takes it.
std::optional<double> ParseReportNumber(const std::wstring& text);

class ReportRecord {
public:
    ReportRecord() = default;
    virtual ~ReportRecord() = default;
    ReportRecord(const ReportRecord&) = delete;
    ReportRecord& operator=(const ReportRecord&) = delete;

    ReportRecordItem* AddItem(std::unique_ptr<ReportRecordItem> item);
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    // Null outside 0..count-1.
    ReportRecordItem* GetItem(int index) const;
    // The item as a number item; null when it is none.
    ReportRecordItemNumber* GetNumberItem(int index) const;

private:
    std::vector<std::unique_ptr<ReportRecordItem>> m_items;
};

class ReportControl {
public:
    ReportColumn* AddColumn(std::unique_ptr<ReportColumn> column);
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    ReportColumn* GetColumn(int index) const;

    // The control owns the record from now on; returns it.
    ReportRecord* AddRecord(std::unique_ptr<ReportRecord> record);
    int GetRecordCount() const { return static_cast<int>(m_records.size()); }
    ReportRecord* GetRecord(int index) const;
    void RemoveRecordAt(int index);
    // Removes every record; with columns too, every column.
    void ResetContent(bool columns = false);

    // Orders the records by the column's items, ascending or descending,
    // keeping the order among equal cells; number items by value, others by
    // caption. A column that is not sortable leaves the order.
    void SortBy(int column, bool ascending);

    // Tells the views that the columns or records changed: call it after a
    // batch of additions, as a view does not follow each one.
    void Populate();
    // A push button of a cell was clicked in a view.
    void ClickItemButton(int record, int item);
    // A view took an edit of a cell into its item.
    void ItemValueChanged(int record, int item);

    // The views' hooks; one view at a time.
    std::function<void()> onPopulate;
    std::function<void(ReportRecord* record, int item)> onItemButton;
    std::function<void(ReportRecord* record, int item)> onValueChanged;

private:
    std::vector<std::unique_ptr<ReportColumn>> m_columns;
    std::vector<std::unique_ptr<ReportRecord>> m_records;
};

} // namespace ui
