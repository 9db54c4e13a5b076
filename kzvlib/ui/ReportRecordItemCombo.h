#pragma once
// A report cell that stores a number and shows the caption that its column's
// choice list gives for it.
#include "platform/ui/ReportRecord.h"

#include <cstdint>

namespace KZVLib {

class CKZVXTPReportRecordItemCombo : public ui::ReportRecordItem {
public:
    explicit CKZVXTPReportRecordItemCombo(int32_t value = 0) : m_value(value) {}

    // The caption of the column's choice with the value; empty when the
    // column offers none for it.
    std::wstring GetCaption(const ui::ReportColumn* column) const override;
    // The choice whose caption is the text gives the new value; a text that
    // matches no choice keeps the value.
    void OnEditChanged(ui::ReportItemArgs& args, const std::wstring& text) override;

    int32_t GetValue() const { return m_value; }
    void SetValue(int32_t value) { m_value = value; }

private:
    int32_t m_value;
};

} // namespace KZVLib
