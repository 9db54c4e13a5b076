/*
 * Picks the check-box picture and the colours a grid item is drawn with, and lists the texts for
 * zero to four decimals.
 */
#include "zeichna/propui/PropGridTheme.h"

namespace Zeichna {

int CPropertiesDlgTheme::CheckBoxState(const PropGridItem& item)
{
    int state = item.GetBool() ? 4 : 0;
    // An empty value of an unchanged item: the entities differ.
    if (item.IsEmpty() && !item.IsChanged()) state = 8;
    // Mixed has already replaced checked here, so a read-only mixed item gives 8 + 3 = 11, the
    // last picture.
    return item.IsReadOnly() ? state + 3 : state;
}

uint32_t CPropertiesDlgTheme::ItemTextColour(const PropGridItem* item, uint32_t readOnlyText, uint32_t base) const
{
    return !item || item->IsReadOnly() ? readOnlyText : base;
}

uint32_t CPropertiesDlgTheme::ItemBackColour(const PropGridItem* item, uint32_t gridBack, uint32_t base) const
{
    if (!item) return gridBack;
    return item->IsReadOnly() ? m_crReadOnlyBack : base;
}

std::vector<std::wstring> PrecisionEntries()
{
    std::vector<std::wstring> entries{L"0"};
    for (int i = 1; i <= 4; ++i) entries.push_back(i == 1 ? L"0.0" : entries.back() + L"0");
    return entries;
}

} // namespace Zeichna
