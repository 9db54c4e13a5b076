/*
 * Shows the seven display flags as check boxes in a one-category grid and converts them to and
 * from a bit mask. A caller sets the mask, runs the dialog and reads the mask back; the array
 * m_bFlags lies between the mask and the grid items.
 */
#include "program/windows/coupling/ui/FESettingsDlg.h"

#include "kzvlib/ui/KZVPropertyGrid.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DialogPlacement.h"
#include "platform/ui/Modal.h"
#include "program/core/AppHelpers.h"
#include "program/windows/coupling/ui/FEThicknessDlg.h"

namespace {
constexpr uint32_t kStrDisplay = 50390;
constexpr uint32_t kStrFirstFlag = 900;
constexpr int kFirstItem = 1000;
} // namespace

CFESettingsDlg::CFESettingsDlg(wxWindow* parent) : KZVLib::CKZVDialog(IDD, parent)
{
    SetTitle("ID_2751 Settings");
    wxPGProperty* root = nullptr;
    m_pGrid = MakeFEDialogGrid(this, kStrDisplay, &root);
    // The index ties everything together: flag 2 has text 902, item id 1002 and bit 4.
    for (int i = 0; i < kFlagCount; ++i) {
        auto* item = new wxBoolProperty(LoadAppString(kStrFirstFlag + i), wxString::Format("f%d", i), false);
        KZVLib::SetItemID(item, kFirstItem + i);
        m_pGrid->AppendIn(root, item);
        item->SetAttribute(wxPG_BOOL_USE_CHECKBOX, true);
    }
    m_pGrid->Bind(wxEVT_PG_CHANGED, [this](wxPropertyGridEvent& e) {
        const int i = KZVLib::GetItemID(e.GetProperty()) - kFirstItem;
        // A click lands in m_bFlags at once, before OK, so a caller has to look at DoModal's
        // result before using GetFlags.
        if (i >= 0 && i < kFlagCount) m_bFlags[i] = e.GetProperty()->GetValue().GetBool();
    });
    ui::KeepPlacement(this, "CFESettingsDlg");
}

int CFESettingsDlg::DoModal()
{
    return ui::FromWindowId(ui::RunModal(*this));
}

int CFESettingsDlg::OnInitDialog()
{
    KZVLib::CKZVDialog::OnInitDialog();
    for (int i = 0; i < kFlagCount; ++i)
        if (wxPGProperty* item = m_pGrid->FindItem(kFirstItem + i)) item->SetValue(wxVariant(m_bFlags[i]));
    return 1;
}

void CFESettingsDlg::SetFlags(int flags)
{
    // A mask of 5 ticks boxes 0 and 2. Bits above 64 are dropped and do not come back from
    // GetFlags.
    for (int i = 0; i < kFlagCount; ++i) m_bFlags[i] = (flags & (1 << i)) != 0;
}

int CFESettingsDlg::GetFlags() const
{
    int flags = 0;
    for (int i = 0; i < kFlagCount; ++i)
        if (m_bFlags[i]) flags |= 1 << i;
    return flags;
}
