/*
 * Lets the user change the print scale, the grid switch and the grid spacing of a side view.
 * RunSideViewOptions copies the three values into the dialog and copies them back only after OK,
 * so a cancel leaves the view untouched. In between, the data exchange moves them between members
 * and fields, with the spacing held in metres and shown in the user's unit. The caller has to
 * redraw the view.
 */
#include "program/windows/planview/ui/SideViewOptions.h"

#include "kzvlib/WindowTexts.h"
#include "kzvlib/ui/KZVNumEdit.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Notify.h"
#include "program/core/AppHelpers.h"
#include "program/windows/manoeuvres/PhaseDialogSupport.h"
#include "program/windows/planview/SideViewWnd.h"
#include "zeichna/document/LibraryEntryPoints.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

constexpr uint32_t kStrMetres = 5203;
constexpr uint32_t kStrFeet = 5204;

} // namespace

CSideViewOptions::CSideViewOptions(wxWindow* parent)
    : ui::Dialog(parent, wxString("ID_5020 Einstellungen"), wxDEFAULT_DIALOG_STYLE)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_ANY,
                                 wxString::FromUTF8("ID_10010 Druckma\xC3\x9F"
                                                    "stab:")),
                0, wxALL, 6);
    auto* scale = new wxBoxSizer(wxHORIZONTAL);
    scale->Add(new wxStaticText(this, wxID_ANY, "1:"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    scale->Add(new KZVLib::CKZVNumEdit(this, ui::ToWindowId(IDC_SCALE), wxString(), wxDefaultPosition, wxSize(90, -1)),
               0, wxALL, 4);
    column->Add(scale, 0, wxLEFT, 6);
    auto* grid = new wxBoxSizer(wxHORIZONTAL);
    auto* check = new wxCheckBox(this, ui::ToWindowId(IDC_GRID), "ID_10392 Raster");
    grid->Add(check, 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    grid->Add(new KZVLib::CKZVNumEdit(this, ui::ToWindowId(IDC_SPACING), wxString(), wxDefaultPosition, wxSize(90, -1)),
              0, wxALL, 4);
    grid->Add(new wxStaticText(this, ui::ToWindowId(IDC_UNIT), "m  "), 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    column->Add(grid, 0, wxLEFT, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxALL, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "ID_7 Abbrechen"), 0, wxALL, 4);
    column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);
    // UpdateData brings the new tick into m_bGrid, which EnableSpacing then reads, so the order
    // matters.
    check->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        UpdateData(true);
        EnableSpacing();
    });
}

int CSideViewOptions::OnInitDialog()
{
    KZVLib::SetupWindowTexts(this);
    if (auto* unit = dynamic_cast<wxStaticText*>(GetDlgItem(IDC_UNIT)))
        unit->SetLabel(LoadAppString(AppUnitWay() == 1 ? kStrFeet : kStrMetres));
    ui::Dialog::OnInitDialog();
    // The checkbox event does not cover the opening state, so the spacing field is matched to the
    // initial m_bGrid here.
    EnableSpacing();
    return 1;
}

void CSideViewOptions::EnableSpacing()
{
    // The spacing can be edited only while the grid is switched on.
    if (wxWindow* spacing = GetDlgItem(IDC_SPACING)) spacing->Enable(m_bGrid != 0);
}

void CSideViewOptions::DoDataExchange(ui::DataExchange* pDX)
{
    DDX_Double(pDX, IDC_SCALE, m_dScaleNumber);
    // The scale number is the right side of 1:n, so the accepted scales run from 1:1 to 1:100000.
    DDV_MinMaxDouble(pDX, m_dScaleNumber, 1, 100000);
    ui::DDX_Check(pDX, IDC_GRID, m_bGrid);
    if (!pDX->m_bSaveAndValidate) {
        // Only the local copy is converted and rounded. The member keeps its exact value in metres
        // while the field is filled.
        double shown = Round(m_dGridSpacing * g_m2Ft, 2);
        DDX_Double(pDX, IDC_SPACING, shown, 2);
        return;
    }
    double entered = 0;
    DDX_Double(pDX, IDC_SPACING, entered, 2);
    // The limits apply to the number as typed, before the conversion. With a factor of 2, an entry
    // of 1000 is accepted and stored as 500 m. An entry of 0 lies below the lower limit.
    DDV_MinMaxDouble(pDX, entered, 0.001, 1000);
    m_dGridSpacing = entered / g_m2Ft;
}

bool RunSideViewOptions(wxWindow* parent, CSideViewWnd& view)
{
    CSideViewOptions dialog(parent);
    dialog.m_bGrid = view.m_bGrid;
    dialog.m_dGridSpacing = view.m_dGridSpacing;
    dialog.m_dScaleNumber = view.m_dScaleNumber;
    if (ui::RunModal(dialog) != wxID_OK) return false;
    view.m_bGrid = dialog.m_bGrid;
    view.m_dGridSpacing = dialog.m_dGridSpacing;
    view.m_dScaleNumber = dialog.m_dScaleNumber;
    return true;
}
