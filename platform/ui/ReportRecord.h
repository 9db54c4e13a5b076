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

class ReportColumn {
public:
    explicit ReportColumn(int index = 0, std::wstring caption = std::wstring())
        : m_index(index), m_caption(std::move(caption)) {}
    int GetIndex() const { return m_index; }
    const std::wstring& GetCaption() const { return m_caption; }
    ReportEditOptions& GetEditOptions() { return m_editOptions; }
    const ReportEditOptions& GetEditOptions() const { return m_editOptions; }

private:
    int m_index;
    std::wstring m_caption;
    ReportEditOptions m_editOptions;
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

protected:
    std::wstring m_caption;
};

} // namespace ui
