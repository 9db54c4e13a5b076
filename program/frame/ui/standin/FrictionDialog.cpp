/*
 * Shows g_dDefMue with two decimals in a single edit and waits for the answer. Only OK writes the
 * number read from the edit back to the global; with any other answer it stays as it was. The
 * caller gets the answer in both cases.
 */
#include "program/frame/ui/standin/FrictionDialog.h"

#include "kzvlib/CLocaleText.h"
#include "platform/ui/Modal.h"
#include "program/core/ProgramState.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

int RunDefaultFrictionDialog(wxWindow* owner)
{
    wxDialog dialog(owner, 159, L"\u00B5");
    const std::string value = KZVLib::FormatC("%.2f", g_dDefMue);
    auto* edit = new wxTextCtrl(&dialog, 1000, wxString::FromUTF8(value.c_str()));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(edit, 0, wxALL | wxEXPAND, 8);
    sizer->Add(dialog.CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL, 8);
    dialog.SetSizerAndFit(sizer);
    const int answer = ui::RunModal(dialog);
    if (answer == wxID_OK) g_dDefMue = KZVLib::LeadingDouble(edit->GetValue().ToStdWstring());
    return answer;
}
