/*
 * Offers the names found in the templates folder in a list and leaves the chosen one in
 * m_strTemplate for the caller. The list is filled when the dialog is initialized, and a double
 * click takes the same way out as the OK button.
 */
#include "program/windows/frame/ui/ProjectTemplatesDlg.h"

#include "program/windows/frame/ProjectTemplates.h"

#include <wx/listbox.h>
#include <wx/sizer.h>

CTemplatesDlg::CTemplatesDlg(wxWindow* parent) : KZVLib::CKZVDialog(IDD, parent)
{
    SetTitle("ID_684 Projektvorlagen");
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* list = new wxListBox(this, IDC_TEMPLATES, wxDefaultPosition, wxSize(260, 220));
    column->Add(list, 1, wxEXPAND | wxALL, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ui::ToWindowId(ui::IDOK), "ID_685 Laden"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, ui::ToWindowId(ui::IDCANCEL), "ID_7 Abbrechen"));
    column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizerAndFit(column);
    // A double click loads the template as OK does.
    list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { OnOK(); });
}

int CTemplatesDlg::OnInitDialog()
{
    KZVLib::CKZVDialog::OnInitDialog();
    auto* list = dynamic_cast<wxListBox*>(GetDlgItem(IDC_TEMPLATES));
    if (!list) return 1;
    list->Clear();
    const std::vector<std::wstring> names = ListProjectTemplates(ProjectTemplatesFolder());
    if (names.empty()) {
        // The dialog is being shown: it ends once its showing is complete.
        CallAfter([this] { EndDialog(ui::IDCANCEL); });
        return 1;
    }
    for (const std::wstring& name : names) list->Append(name);
    // Preselects the first entry, so OK without a click still yields a template.
    list->SetSelection(0);
    return 1;
}

// The name is cleared first, so without a selection the dialog still ends with OK but leaves an
// empty name; the caller has to check for that.
void CTemplatesDlg::OnOK()
{
    const auto* list = dynamic_cast<wxListBox*>(GetDlgItem(IDC_TEMPLATES));
    m_strTemplate.clear();
    if (list && list->GetSelection() != wxNOT_FOUND)
        m_strTemplate = list->GetString(list->GetSelection()).ToStdWstring();
    EndDialog(ui::IDOK);
}
