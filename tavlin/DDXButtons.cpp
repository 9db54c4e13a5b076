/*
 * Ties check boxes, radio groups, combo boxes and list boxes to int members through the window
 * link. A click or selection change reaches ControlNotify, which under the Immediate policy stores
 * the control's state before the owning list hears of it. TransferData works both ways and reads
 * the control when m_bSaveAndValidate is set.
 */
#include "tavlin/DDXButtons.h"

#include "tavlin/DDXWindowLink.h"

namespace Tavlin {

void DDXButtonBase::ControlNotify(ControlEvent& event)
{
    if (event.GetType() != ui::BN_CLICKED) return;
    if (GetPolicy() == Immediate) UpdateData(true);
    GetOwner()->ControlNotify(event, false);
    event.Consume();
}

void DDXSelectionBase::ControlNotify(ControlEvent& event)
{
    if (event.GetType() != ui::CBN_SELCHANGE) return;
    if (GetPolicy() == Immediate) UpdateData(true);
    GetOwner()->ControlNotify(event, false);
    event.Consume();
}

void DDXCheck::TransferData(ui::DataExchange* pDX)
{
    TheDDXWindowLink().ExchangeCheck(pDX, GetCtrlId(), m_value);
}

int DDXRadio::Show(int show)
{
    // ORed over the group, so the result is nonzero when at least one button was visible before.
    int result = 0;
    for (int id = GetFirstCtrlId(); id <= m_lastId; ++id) result |= GetOwner()->ShowDlgItem(id, show);
    return result;
}

int DDXRadio::Enable(int enable)
{
    int result = 0;
    for (int id = GetFirstCtrlId(); id <= m_lastId; ++id) result |= GetOwner()->EnableDlgItem(id, enable);
    return result;
}

void DDXRadio::AddNotify()
{
    // The base would connect the first id alone, and clicks on the other buttons would not arrive.
    for (int id = GetFirstCtrlId(); id <= m_lastId; ++id) GetOwner()->GetControlListeners().Connect(id, this, -1);
}

void DDXRadio::TransferData(ui::DataExchange* pDX)
{
    TheDDXWindowLink().ExchangeRadio(pDX, GetCtrlId(), m_value);
}

void DDXCBIndex::TransferData(ui::DataExchange* pDX)
{
    TheDDXWindowLink().ExchangeCBIndex(pDX, GetCtrlId(), m_value);
}

void DDXLBIndex::TransferData(ui::DataExchange* pDX)
{
    TheDDXWindowLink().ExchangeLBIndex(pDX, GetCtrlId(), m_value);
}

void DDXCBItemData::TransferData(ui::DataExchange* pDX)
{
    DDXWindowLink& link = TheDDXWindowLink();
    const std::optional<std::vector<intptr_t>> data = link.ItemData(pDX->m_pDlgWnd, GetCtrlId());
    // The item data picks the index before loading, and the first match wins: with data 10, 20, 20
    // and m_itemData 20, m_value becomes 1. Without a match m_value keeps its old index.
    if (!pDX->m_bSaveAndValidate && data) {
        for (size_t i = 0; i < data->size(); ++i)
            if ((*data)[i] == m_itemData) {
                m_value = static_cast<int>(i);
                break;
            }
    }
    link.ExchangeCBIndex(pDX, GetCtrlId(), m_value);
    if (pDX->m_bSaveAndValidate) {
        // No selection, or an index outside the data, leaves -1.
        m_itemData = -1;
        if (data && m_value >= 0 && m_value < static_cast<int>(data->size())) m_itemData = (*data)[m_value];
    }
}

} // namespace Tavlin
