/*
 * Asks for one length in a modal dialog and hands it back in metres. RunScaleBmpDialog puts the
 * caller's value into the dialog, the data exchange converts it to the user's unit for the field
 * and back again, and the caller's variable is written only after OK.
 */
#include "program/windows/planview/ui/ScaleBmpDlg.h"

#include "kzvlib/WindowTexts.h"
#include "kzvlib/ui/KZVNumEdit.h"
#include "platform/ui/Modal.h"
#include "program/core/AppHelpers.h"
#include "program/windows/manoeuvres/PhaseDialogSupport.h"
#include "zeichna/document/LibraryEntryPoints.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

constexpr uint32_t kStrMetres = 5203;
constexpr uint32_t kStrFeet = 5204;

} // namespace

CScaleBmpDlg::CScaleBmpDlg(wxWindow* parent) : ui::Dialog(parent, wxString(), wxDEFAULT_DIALOG_STYLE)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, "ID_474 Streckenl\u00E4nge in der Bitmap:"), 0,
             wxALL | wxALIGN_CENTER_VERTICAL, 6);
    m_Edit = new KZVLib::CKZVNumEdit(this, ui::ToWindowId(IDC_SCALEBMP_LENGTH), wxString(), wxDefaultPosition,
                                     wxSize(90, -1));
    row->Add(m_Edit, 0, wxALL | wxALIGN_CENTER_VERTICAL, 6);
    row->Add(new wxStaticText(this, ui::ToWindowId(IDC_SCALEBMP_UNIT), "m  "), 0, wxALL | wxALIGN_CENTER_VERTICAL, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxALL, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "ID_7 Abbrechen"), 0, wxALL, 4);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 0, wxALL, 4);
    column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);
}

int CScaleBmpDlg::OnInitDialog()
{
    KZVLib::SetupWindowTexts(this);
    // The unit label is set after the general text pass, so that pass cannot overwrite it.
    if (auto* unit = dynamic_cast<wxStaticText*>(GetDlgItem(IDC_SCALEBMP_UNIT)))
        unit->SetLabel(LoadAppString(AppUnitWay() == 1 ? kStrFeet : kStrMetres));
    ui::Dialog::OnInitDialog();
    return 1;
}

void CScaleBmpDlg::DoDataExchange(ui::DataExchange* pDX)
{
    if (!pDX->m_bSaveAndValidate) {
        // The rounding works on a local copy, so filling the field leaves m_dLength at full
        // precision.
        double shown = Round(m_dLength * g_m2Ft, m_nDecimals);
        DDX_Double(pDX, IDC_SCALEBMP_LENGTH, shown, m_nDecimals);
        return;
    }
    double entered = 0;
    DDX_Double(pDX, IDC_SCALEBMP_LENGTH, entered, m_nDecimals);
    // Undoes the multiplication made for display. With a factor of 2, a length of 10 m is shown as
    // 20, and an entry of 30 is stored as 15 m.
    m_dLength = entered / g_m2Ft;
}

bool RunScaleBmpDialog(wxWindow* parent, double& length)
{
    CScaleBmpDlg dialog(parent);
    dialog.m_dLength = length;
    if (ui::RunModal(dialog) != wxID_OK) return false;
    length = dialog.m_dLength;
    return true;
}
