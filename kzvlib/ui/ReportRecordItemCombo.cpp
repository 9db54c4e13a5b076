/*
 * Turns the cell's stored number into a caption, and edited text back into a number, both by a
 * lookup in the choice list of the column handed in.
 */
#include "kzvlib/ui/ReportRecordItemCombo.h"

namespace KZVLib {

std::wstring CKZVXTPReportRecordItemCombo::GetCaption(const ui::ReportColumn* column) const
{
    if (!column) return std::wstring();
    const ui::ReportConstraint* c = column->GetEditOptions().FindConstraint(m_value);
    return c ? c->caption : std::wstring();
}

void CKZVXTPReportRecordItemCombo::OnEditChanged(ui::ReportItemArgs& args, const std::wstring& text)
{
    if (!args.pColumn) return;
    if (const ui::ReportConstraint* c = args.pColumn->GetEditOptions().FindConstraint(text)) m_value = c->data;
}

} // namespace KZVLib
