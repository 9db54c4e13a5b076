/*
 * Finds a column's choice by number or caption, going through the list in the order of addition;
 * the pointer returned holds only until AddConstraint is called again.
 */
#include "platform/ui/ReportRecord.h"

namespace ui {

const ReportConstraint* ReportEditOptions::FindConstraint(int32_t data) const
{
    for (const ReportConstraint& c : m_constraints)
        if (c.data == data) return &c;
    return nullptr;
}

const ReportConstraint* ReportEditOptions::FindConstraint(const std::wstring& caption) const
{
    for (const ReportConstraint& c : m_constraints)
        if (c.caption == caption) return &c;
    return nullptr;
}

} // namespace ui
