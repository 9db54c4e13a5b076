/*
 * Moves the values of check boxes, radio groups, combo boxes and list boxes between a dialog and
 * its bindings through the exchange's DDX functions. A click or a changed selection updates the
 * bound value first under the Immediate policy, then goes on to the owner and is consumed.
 */
#include "tavlin/DDXButtons.h"

#include "platform/ui/ControlLookup.h"

#include <wx/ctrlsub.h>
#include <wx/window.h>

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
    ui::DDX_Check(pDX, GetCtrlId(), m_value);
}

int DDXRadio::Show(int show)
{
    int result = 0;
    // The group's ids must be consecutive; the result is nonzero when the call for at least one
    // button returned nonzero.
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
    for (int id = GetFirstCtrlId(); id <= m_lastId; ++id) GetOwner()->GetControlListeners().Connect(id, this, -1);
}

void DDXRadio::TransferData(ui::DataExchange* pDX)
{
    ui::DDX_Radio(pDX, GetCtrlId(), m_value);
}

void DDXCBIndex::TransferData(ui::DataExchange* pDX)
{
    ui::DDX_CBIndex(pDX, GetCtrlId(), m_value);
}

void DDXLBIndex::TransferData(ui::DataExchange* pDX)
{
    ui::DDX_LBIndex(pDX, GetCtrlId(), m_value);
}

void DDXCBItemData::TransferData(ui::DataExchange* pDX)
{
    auto* box = dynamic_cast<wxItemContainer*>(ui::FindControl(pDX->m_pDlgWnd, GetCtrlId()));
    if (box && !box->HasClientUntypedData()) box = nullptr;
    // Loading turns the item data into an index: with data 10, 20, 30 and m_itemData 20, m_value
    // becomes 1. Among duplicates the first wins.
    if (!pDX->m_bSaveAndValidate && box) {
        for (unsigned i = 0; i < box->GetCount(); ++i)
            if (reinterpret_cast<intptr_t>(box->GetClientData(i)) == m_itemData) {
                m_value = static_cast<int>(i);
                break;
            }
    }
    ui::DDX_CBIndex(pDX, GetCtrlId(), m_value);
    if (pDX->m_bSaveAndValidate) {
        // Stays -1 without a selection or untyped item data.
        m_itemData = -1;
        if (box && m_value >= 0 && m_value < static_cast<int>(box->GetCount()))
            m_itemData = reinterpret_cast<intptr_t>(box->GetClientData(m_value));
    }
}

} // namespace Tavlin
