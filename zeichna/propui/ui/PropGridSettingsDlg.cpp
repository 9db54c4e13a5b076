/*
 * Builds the dialog that picks the decimals of lengths and angles. The constructor makes two
 * choice boxes and ties each to a member through its control ID; OnInitDialog then fills both with
 * the same entries before the base class initialises, so an index handed over there finds its
 * entry.
 */
#include "zeichna/propui/ui/PropGridSettingsDlg.h"

#include "kzvlib/WindowTexts.h"
#include "zeichna/propui/PropGridTheme.h"

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace Zeichna {

CPropGridSettingsDlg::CPropGridSettingsDlg(wxWindow* parent) : DDXDialogBase<KZVLib::CKZVDialog>(kTemplateId, parent)
{
    SetTitle("ID_2751");
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, "ID_2752");
    auto* rows = new wxFlexGridSizer(2, 2, 6, 12);
    for (auto [label, id] : {std::pair<const char*, int>{"ID_384", IDC_LINEAR}, {"ID_5004", IDC_ANGULAR}}) {
        rows->Add(new wxStaticText(group->GetStaticBox(), wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        // The boxes are children of the static box, not of the dialog; FindWindow in OnInitDialog
        // still reaches them because it searches nested children.
        rows->Add(new wxChoice(group->GetStaticBox(), id, wxDefaultPosition, wxSize(110, -1)));
    }
    group->Add(rows, 0, wxALL, 6);
    column->Add(group, 0, wxEXPAND | wxALL, 8);
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);
    AddControl(&m_nLinearPrecision);
    AddControl(&m_nAngularPrecision);
}

int CPropGridSettingsDlg::OnInitDialog()
{
    KZVLib::SetupWindowTexts(this);
    // Sorted, these stay in order: an entry's index is its decimals.
    for (int id : {IDC_LINEAR, IDC_ANGULAR})
        if (auto* box = dynamic_cast<wxChoice*>(FindWindow(id))) {
            // Emptied first, so a second initialisation does not double the entries and shift the
            // indexes.
            box->Clear();
            for (const std::wstring& entry : PrecisionEntries()) box->Append(entry);
        }
    return DDXDialogBase<KZVLib::CKZVDialog>::OnInitDialog();
}

} // namespace Zeichna
