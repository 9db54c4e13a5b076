/*
 * Builds a small dialog with a label, an edit and the two closing buttons, and fills in the
 * caller's texts. The label is set during initialisation; the initial text waits until the dialog
 * is shown and then goes into the first field the caller added.
 */
#include "zeichna/tools/ui/DrawInputDlg.h"

#include "kzvlib/WindowTexts.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/UiApp.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

namespace Zeichna {

CDrawInputDlg::CDrawInputDlg(int templateId) : DDXDialogBase<KZVLib::CKZVDialog>(templateId, nullptr)
{
    auto* label = new wxStaticText(this, kLabelId, wxString());
    auto* edit = new wxTextCtrl(this, kEditId, wxString(), wxDefaultPosition, wxSize(120, -1));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 6);
    row->Add(edit, 1, wxALIGN_CENTER_VERTICAL | wxALL, 6);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 0, wxEXPAND);
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);
    Bind(wxEVT_SHOW, &CDrawInputDlg::OnShowWindow, this);
}

int CDrawInputDlg::OnInitDialog()
{
    KZVLib::SetupWindowTexts(this);
    // Comes after SetupWindowTexts, so that the caller's label has the last word.
    if (!m_strLabel.empty())
        if (wxWindow* label = GetDlgItem(kLabelId)) label->SetLabel(m_strLabel);
    return DDXDialogBase<KZVLib::CKZVDialog>::OnInitDialog();
}

void CDrawInputDlg::OnShowWindow(wxShowEvent& event)
{
    event.Skip();
    if (!event.IsShown() || m_strInitText.empty()) return;
    const Tavlin::DDXControl* first = GetControl(0);
    if (!first) return;
    // After the dialog's own set-up, which writes the fields' values.
    wxWeakRef<wxTextCtrl> edit(ui::FindControlAs<wxTextCtrl>(this, first->GetCtrlId()));
    const std::wstring text = m_strInitText;
    ui::Post([edit, text] {
        if (!edit) return;
        edit->ChangeValue(text);
        edit->SetInsertionPointEnd();
        // ChangeValue leaves the edit unmodified, so the mark is what makes the text count as
        // typed.
        edit->MarkDirty();
    });
}

} // namespace Zeichna
