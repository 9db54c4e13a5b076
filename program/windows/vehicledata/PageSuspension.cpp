/*
 * Shows springs, dampers and roll stiffness for up to five axles, with a hard, medium or soft
 * class that fills in values for the car. The edits are created from the ids held in the bindings,
 * so the table and m_Bind must agree in order. Choosing a class changes the sheet data first and
 * then redisplays the page from it. The picture follows the vehicle type, which belongs to the
 * geometry record and is looked up whenever the controls are enabled anew.
 */
#include "platform/ui/ControlLookup.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/core/UnitTexts.h"
#include "program/windows/vehicledata/VehiclePages.h"
#include "program/windows/vehicledata/VehiclePictures.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// wxTE_PROCESS_ENTER makes the Return key arrive as an event of the edit instead of going to the
// default button.
wxTextCtrl* Edit(wxWindow* parent, int id)
{
    return new wxTextCtrl(parent, ui::ToWindowId(id), wxString(), wxDefaultPosition, wxSize(80, -1),
                          wxTE_PROCESS_ENTER);
}

} // namespace

CPageSuspension::CPageSuspension(CVehiclePropertySheet& sheet) : CBoundVehiclePage(sheet, "ID_230", sheet.m_Data)
{
    wxFlexGridSizer* top = BeginLayout(4);
    top->Add(new wxRadioButton(this, ui::ToWindowId(1234), "Hard", wxDefaultPosition, wxDefaultSize, wxRB_GROUP));
    top->Add(new wxRadioButton(this, ui::ToWindowId(1235), "Medium"));
    top->Add(new wxRadioButton(this, ui::ToWindowId(1236), "Soft"));
    // Starts with an empty bitmap, since the picture depends on the car's type; EnableControls
    // sets it.
    m_pPicture = new wxStaticBitmap(this, ui::ToWindowId(1158), wxBitmap());
    top->Add(m_pPicture, 0, wxALIGN_RIGHT);

    // Seven columns: the axle name, five edits and the unit. The heading row matches that with a
    // filler, five headings and another filler.
    auto* axles = new wxFlexGridSizer(7, 4, 6);
    axles->AddSpacer(0);
    auto* springUnit = new wxStaticText(this, ui::ToWindowId(1232), "N/m");
    auto* dampUnit = new wxStaticText(this, ui::ToWindowId(1233), "Ns/m");
    for (const char* head : {"E left", "E right", "D left", "D right", "Roll"})
        axles->Add(new wxStaticText(this, wxID_ANY, head));
    axles->AddSpacer(0);
    for (size_t a = 0; a < 5; ++a) {
        axles->Add(new wxStaticText(this, wxID_ANY, wxString::Format("Axle %d", int(a) + 1)), 0,
                   wxALIGN_CENTER_VERTICAL);
        // The order of these lists must match the headings above, or values would stand under the
        // wrong title. Each edit takes its id from its binding, so registering the bindings later
        // finds it.
        for (auto* list : {&m_Bind.springLeft, &m_Bind.springRight, &m_Bind.dampLeft, &m_Bind.dampRight, &m_Bind.roll})
            axles->Add(Edit(this, (*list)[a]->GetCtrlId()), 0, wxEXPAND);
        // The unit labels get ids 1809 to 1813 for axles 1 to 5, the same range that OnInitDialog
        // walks through. Another axle would need both places changed.
        axles->Add(new wxStaticText(this, ui::ToWindowId(1809 + int(a)), "N/m"), 0, wxALIGN_CENTER_VERTICAL);
    }
    auto* legend = new wxBoxSizer(wxHORIZONTAL);
    legend->Add(new wxStaticText(this, wxID_ANY, "E:"), 0, wxRIGHT, 2);
    legend->Add(springUnit, 0, wxRIGHT, 12);
    legend->Add(new wxStaticText(this, wxID_ANY, "D:"), 0, wxRIGHT, 2);
    legend->Add(dampUnit, 0, wxRIGHT, 12);
    auto* travel = new wxBoxSizer(wxHORIZONTAL);
    travel->Add(new wxCheckBox(this, ui::ToWindowId(1649), "Stabiliser"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
    travel->Add(new wxStaticText(this, wxID_ANY, "Maximum spring travel"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    travel->Add(Edit(this, 1069), 0);
    travel->Add(new wxStaticText(this, ui::ToWindowId(1549), "m"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);

    auto* body = new wxBoxSizer(wxVERTICAL);
    body->Add(top, 0, wxEXPAND);
    body->Add(axles, 0, wxTOP, 8);
    body->Add(legend, 0, wxTOP, 6);
    body->Add(travel, 0, wxTOP, 6);
    FinishLayout(body);
    RegisterControls(m_Bind.Controls());
}

int CPageSuspension::OnInitDialog()
{
    // The base class runs first and its result is returned at the end; the lines between change
    // just the unit labels.
    const int result = CVehiclePropertyPage::OnInitDialog();
    WxDialogItemTexts texts(this);
    for (int id = 1809; id <= 1813; ++id) ReplaceStiffUnitDlgItem(texts, id);
    ReplaceStiffUnitDlgItem(texts, 1232);
    ReplaceDampUnitDlgItem(texts, 1233);
    ReplaceWayUnitDlgItemIn(texts, 1549);
    return result;
}

// Gives access to the mark byte inside the current car's suspension record, or null if the number
// is not a vehicle. Testing first keeps an invalid number from being used as an index.
uint8_t* CPageSuspension::Mark()
{
    return Data().IsVehicle(m_nCar) ? &Data().suspension[size_t(m_nCar)].mark : nullptr;
}

void CPageSuspension::EnableControls()
{
    ApplyRules(SuspensionRules(Data(), m_nCar));
    // The type is read from the geometry record each time, so a type changed on the geometry page
    // shows up here at the next call. Without a valid vehicle the old picture stays.
    if (m_pPicture && Data().IsVehicle(m_nCar))
        m_pPicture->SetBitmap(VehiclePicture(SuspensionPicture(Data().geometry[size_t(m_nCar)].type)));
}

void CPageSuspension::OnControl(Tavlin::ControlEvent& event)
{
    // Only the three class buttons, 1234 to 1236, need action here. Events from the edits and the
    // stabiliser box leave through this return.
    if (event.GetId() < 1234 || event.GetId() > 1236) return;
    Data().ApplyClass(m_nCar, m_Bind.cls.m_value);
    UpdateData(false);
}
