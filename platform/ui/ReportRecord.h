#pragma once
// The cells of the report control: a record item shows a caption in a
// column and takes what the user typed into it; a column's edit options may
// offer a list of choices, each a caption with a number.
#include <cstdint>
#include <string>
#include <vector>

namespace ui {

struct ReportConstraint {
    std::wstring caption;
    int32_t data = 0;
};

class ReportEditOptions {
public:
    void AddConstraint(std::wstring caption, int32_t data) { m_constraints.push_back({std::move(caption), data}); }
    // The first choice with that number or caption; null when none has it.
    const ReportConstraint* FindConstraint(int32_t data) const;
    const ReportConstraint* FindConstraint(const std::wstring& caption) const;
    const std::vector<ReportConstraint>& Constraints() const { return m_constraints; }

private:
    std::vector<ReportConstraint> m_constraints;
};

enum class ReportAlign { Left, Center, Right };

class ReportColumn {
public:
    explicit ReportColumn(int index = 0, std::wstring caption = std::wstring(), int width = 100, bool autoSize = true)
        : m_index(index), m_caption(std::move(caption)), m_width(width), m_autoSize(autoSize)
    {}
    int GetIndex() const { return m_index; }
    const std::wstring& GetCaption() const { return m_caption; }
    ReportEditOptions& GetEditOptions() { return m_editOptions; }
    const ReportEditOptions& GetEditOptions() const { return m_editOptions; }

    // Width in pixels; an auto-sized column shares out the room the control has beyond the widths.
    int GetWidth() const { return m_width; }
    void SetWidth(int width) { m_width = width; }
    bool IsAutoSize() const { return m_autoSize; }
    void SetAutoSize(bool on) { m_autoSize = on; }
    bool IsSortable() const { return m_sortable; }
    void SetSortable(bool on) { m_sortable = on; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool on) { m_visible = on; }
    ReportAlign GetHeaderAlignment() const { return m_headerAlign; }
    void SetHeaderAlignment(ReportAlign align) { m_headerAlign = align; }
    // Cells of the column are edited with a spin button that steps the number.
    bool HasSpinEdit() const { return m_spinEdit; }
    void SetSpinEdit(bool on) { m_spinEdit = on; }

private:
    int m_index;
    std::wstring m_caption;
    ReportEditOptions m_editOptions;
    int m_width;
    bool m_autoSize;
    bool m_sortable = false;
    bool m_visible = true;
    bool m_spinEdit = false;
    ReportAlign m_headerAlign = ReportAlign::Left;
};

// Where an edit of a cell happened.
struct ReportItemArgs {
    ReportColumn* pColumn = nullptr;
    int row = -1;
};

class ReportRecordItem {
public:
    virtual ~ReportRecordItem() = default;
    // The text the cell shows in the column.
    virtual std::wstring GetCaption(const ReportColumn* column) const { return m_caption; }
    // The user finished typing text into the cell.
    virtual void OnEditChanged(ReportItemArgs& args, const std::wstring& text) { m_caption = text; }
    void SetCaption(std::wstring caption) { m_caption = std::move(caption); }
    // A cell the user types text into (a view opens a text field over it).
    bool IsEditable() const { return m_editable; }
    void SetEditable(bool editable) { m_editable = editable; }
    // The cell's background (RGB, red in the low byte); -1 for the view's own.
    int64_t GetBackgroundColor() const { return m_background; }
    void SetBackgroundColor(uint32_t rgb) { m_background = rgb; }

protected:
    std::wstring m_caption;
    bool m_editable = false;
    int64_t m_background = -1;
};

// A check box in a cell: a click of a view toggles it.
class ReportRecordItemCheck : public ReportRecordItem {
public:
    explicit ReportRecordItemCheck(bool checked = false) : m_checked(checked) {}
    bool IsChecked() const { return m_checked; }
    void SetChecked(bool checked) { m_checked = checked; }
    std::wstring GetCaption(const ReportColumn*) const override { return m_checked ? L"[x]" : L"[ ]"; }
    // Typing into a check box changes nothing.
    void OnEditChanged(ReportItemArgs&, const std::wstring&) override {}

private:
    bool m_checked;
};

} // namespace ui
