/*
 * Works out a wheel's outer diameter from the tyre's width, aspect ratio and rim, and hands the
 * result back in metres. AskTireDimensions runs the dialog modally on start values that already
 * fit together. Each control notification recomputes the diameter before the base class handles
 * the event, and the caller's variables are written on OK alone.
 */
#include "program/windows/vehicledata/TireDimDlg.h"

#include "platform/ui/ControlLookup.h"
#include "platform/ui/Modal.h"
#include "program/model/vehicledata/TyreSheetData.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CTireDimDlg::CTireDimDlg(wxWindow* parent) : DDXDialogBase(IDD, parent)
{
    SetTitle("ID_2500 Raddurchmesser Berechnung");
    const struct {
        Tavlin::DDXDouble* field;
        double max, start;
        int flags;
    } fields[] = {
        {&m_width, 1000, 185, 0}, {&m_aspect, 100, 65, 0}, {&m_rim, 1000, 16, 1}, {&m_diameter, 10000, 646.9, 0}};
    // The start values agree with each other: 16 inches are 406.4 mm, twice 65 % of 185 mm is
    // 240.5 mm, together the 646.9 mm set for the diameter.
    for (const auto& f : fields) {
        f.field->SetRange(0, f.max);
        f.field->SetFormat(f.flags, 6, 15);
        f.field->m_value = f.start;
        AddControl(f.field);
    }

    auto* column = new wxBoxSizer(wxVERTICAL);
    const wxBitmap marking = KZVLib::LoadLibraryBitmap(IDC_PICTURE);
    if (marking.IsOk()) column->Add(new wxStaticBitmap(this, ui::ToWindowId(IDC_PICTURE), marking), 0, wxALL, 6);
    auto* grid = new wxFlexGridSizer(3, 4, 6);
    const struct {
        const char* label;
        int id;
        const char* unit;
    } rows[] = {{"ID_585 Breite:", IDC_WIDTH, "mm"},
                {"H/B:", IDC_ASPECT, "%"},
                {"ID_2015 Felgendurchmesser:", IDC_RIM, "\""},
                {"ID_2014 Raddurchmesser:", IDC_DIAMETER, "mm"}};
    for (const auto& r : rows) {
        grid->Add(new wxStaticText(this, wxID_ANY, r.label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxTextCtrl(this, ui::ToWindowId(r.id), wxString(), wxDefaultPosition, wxSize(90, -1),
                                 r.id == IDC_DIAMETER ? wxTE_READONLY : 0),
                  0);
        grid->Add(new wxStaticText(this, wxID_ANY, r.unit), 0, wxALIGN_CENTER_VERTICAL);
    }
    column->Add(grid, 0, wxALL, 6);
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);
}

void CTireDimDlg::ControlNotify(Tavlin::ControlEvent& event, bool adjusting)
{
    m_diameter.m_value = WheelDiameterMm(m_width.m_value, m_aspect.m_value, m_rim.m_value);
    // Pushes just the computed field to its read-only edit; the three inputs are not written back.
    m_diameter.UpdateData(false);
    DDXDialogBase::ControlNotify(event, adjusting);
}

int AskTireDimensions(double* diameter, double* width, double* rim, wxWindow* parent)
{
    CTireDimDlg dlg(parent);
    // Fields hold mm and inches, callers get metres: 646.9 becomes 0.6469, 185 becomes 0.185, a 16
    // inch rim 0.4064.
    if (ui::FromWindowId(ui::RunModal(dlg)) != ui::IDOK) return 0;
    *diameter = dlg.m_diameter.m_value / 1000;
    *width = dlg.m_width.m_value / 1000;
    *rim = dlg.m_rim.m_value * 0.0254;
    return 1;
}
