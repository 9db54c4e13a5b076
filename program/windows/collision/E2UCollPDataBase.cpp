/*
 * Keeps the chosen vehicle index, the two text members and the controls in step. A new choice is
 * read from the combo, the texts are looked up again in g_Cars, and everything is written back to
 * the controls. Loading from a file and from the database both act on ActingVehicle() and finish
 * in VehicleLoaded. The combo is filled at set-up in vehicle order, so its index is also the index
 * into g_Cars.
 */
#include "program/windows/collision/E2UCollPDataBase.h"

#include "platform/fw/NotifyCodes.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DataExchange.h"
#include "program/core/AppFrameLink.h"
#include "program/app/ColvexApp.h"
#include "program/model/collision/WizardPages.h"
#include "program/windows/manoeuvres/SequenzDlg.h"
#include "program/project/FileIO.h"
#include "program/project/UndoRedo.h"
#include "program/model/vehicle/Car.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/dc.h>
#include <wx/odcombo.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdio>

namespace {

// The undo action of a vehicle loaded from a file.
constexpr int32_t kUndoLoadVehicle = 22;

// The lowest byte is red, the next green, the third blue: 0x000000ff is pure red. The index is not
// checked, so callers must keep it from 0 to g_nCars - 1.
wxColour FrontColour(int vehicle)
{
    const uint32_t c = g_Cars[vehicle].m_Colors[0];
    return wxColour(static_cast<unsigned char>(c & 0xff), static_cast<unsigned char>((c >> 8) & 0xff),
                    static_cast<unsigned char>((c >> 16) & 0xff));
}

// The vehicle numbers, each in its vehicle's front colour.
class VehicleNumberCombo : public wxOwnerDrawnComboBox {
public:
    VehicleNumberCombo(wxWindow* parent, int id)
        : wxOwnerDrawnComboBox(parent, id, wxEmptyString, wxDefaultPosition, wxSize(80, -1), 0, nullptr, wxCB_READONLY)
    {}

protected:
    // The item number is used directly as the vehicle index, because this list has no leading
    // entry. The colour is read at each painting, so a changed vehicle shows its new colour as
    // soon as the combo is repainted.
    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override
    {
        if (item == wxNOT_FOUND) return;
        if (item < g_nCars && !(flags & wxODCB_PAINTING_SELECTED)) dc.SetTextForeground(FrontColour(item));
        dc.DrawText(GetString(static_cast<unsigned>(item)), rect.x + 3,
                    rect.y + (rect.height - dc.GetCharHeight()) / 2);
    }
};

} // namespace

CE2UCollPDataBase::CE2UCollPDataBase(wxWindow* parent, WizardSheet& sheet)
    : WizardPage(parent, sheet, kDialogId, 40650),
      m_pVehicles(new VehicleNumberCombo(this, ui::ToWindowId(IDC_WIZARD_VEHICLE)))
{
    CloseOnEscape();
    auto* grid = new wxFlexGridSizer(2, 6, 8);
    grid->AddGrowableCol(1);
    // Fills the label cell of the first row, so that the combo stands in the same column as the
    // edits.
    grid->AddSpacer(0);
    grid->Add(m_pVehicles, 0);
    grid->Add(new wxStaticText(this, wxID_ANY, "ID_653"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxTextCtrl(this, ui::ToWindowId(IDC_WIZARD_MANUFACTURER), wxEmptyString, wxDefaultPosition,
                             wxDefaultSize, wxTE_READONLY),
              1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, "ID_648"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxTextCtrl(this, ui::ToWindowId(IDC_WIZARD_TYPE), wxEmptyString, wxDefaultPosition, wxDefaultSize,
                             wxTE_READONLY),
              1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ui::ToWindowId(IDC_WIZARD_LOAD), "ID_715"), 0, wxRIGHT, 6);
    buttons->Add(new wxBitmapButton(this, ui::ToWindowId(IDC_WIZARD_DATABASE),
                                    wxArtProvider::GetBitmap(wxART_HARDDISK, wxART_BUTTON)),
                 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, ui::ToWindowId(IDC_WIZARD_GEOMETRY), "ID_564"), 0);
    auto* controls = new wxBoxSizer(wxVERTICAL);
    controls->Add(grid, 0, wxEXPAND | wxBOTTOM, 8);
    controls->Add(buttons, 0);
    FinishLayout(WizardText(40651), controls);
}

// With no vehicles m_nSelected is still 0, which is why ShowVehicleTexts tests the index against
// g_nCars before it looks anything up. That call follows the base class's set-up and also gives
// the edits their colour.
int CE2UCollPDataBase::OnInitDialog()
{
    FillVehicles();
    m_nSelected = 0;
    if (g_nCars > 0) {
        m_strManufacturer = VehicleManufacturerText(g_Cars[0]);
        m_strType = VehicleTypeText(g_Cars[0]);
    }
    const int result = WizardPage::OnInitDialog();
    ShowVehicleTexts();
    return result;
}

void CE2UCollPDataBase::FillVehicles()
{
    m_pVehicles->Clear();
    for (int i = 1; i <= g_nCars; ++i) {
        char number[16];
        // The shown number is one above the index, and the width of 2 pads single digits: index 0
        // reads " 1", index 11 reads "12".
        std::snprintf(number, sizeof number, "%2d", i);
        m_pVehicles->Append(number);
    }
    if (g_nCars > 0) m_pVehicles->SetSelection(0);
}

// The read-only edits take part in both directions, so UpdateData(true) also reads the old texts
// back into the members. Whoever changes the vehicle must therefore look the texts up after
// reading.
void CE2UCollPDataBase::DoDataExchange(ui::DataExchange* pDX)
{
    WizardPage::DoDataExchange(pDX);
    ui::DDX_CBIndex(pDX, IDC_WIZARD_VEHICLE, m_nSelected);
    ui::DDX_Text(pDX, IDC_WIZARD_MANUFACTURER, m_strManufacturer);
    ui::DDX_Text(pDX, IDC_WIZARD_TYPE, m_strType);
}

// Works from m_nSelected, which must be current. For an index outside 0 to g_nCars - 1, such as -1
// for no choice, the text members and the colours stay as they were.
void CE2UCollPDataBase::ShowVehicleTexts()
{
    const int vehicle = m_nSelected;
    if (vehicle >= 0 && vehicle < g_nCars) {
        m_strManufacturer = VehicleManufacturerText(g_Cars[vehicle]);
        m_strType = VehicleTypeText(g_Cars[vehicle]);
    }
    UpdateData(false);
    for (int id : {IDC_WIZARD_MANUFACTURER, IDC_WIZARD_TYPE})
        if (wxWindow* edit = ui::FindControl(this, id)) {
            if (vehicle >= 0 && vehicle < g_nCars) edit->SetForegroundColour(FrontColour(vehicle));
            // Setting a colour does not itself repaint the control.
            edit->Refresh();
        }
    // The chosen vehicle's colour may have changed through a load, and the combo picks it up only
    // when painted.
    m_pVehicles->Refresh();
}

bool CE2UCollPDataBase::OnCommand(int code, int id, wxWindow* control)
{
    if (code == ui::CBN_SELCHANGE && id == IDC_WIZARD_VEHICLE) {
        // Must come before ShowVehicleTexts, which writes m_nSelected back to the combo: with the
        // old index there, the user's choice would be undone.
        UpdateData(true);
        ShowVehicleTexts();
        return true;
    }
    if (code == ui::BN_CLICKED && id == IDC_WIZARD_LOAD) {
        OnLoad();
        return true;
    }
    if (code == ui::BN_CLICKED && id == IDC_WIZARD_DATABASE) {
        OnDatabase();
        return true;
    }
    if (code == ui::BN_CLICKED && id == IDC_WIZARD_GEOMETRY) {
        SendViewCommand(kWizardCmdVehicleSheet);
        return true;
    }
    return WizardPage::OnCommand(code, id, control);
}

void CE2UCollPDataBase::OnLoad()
{
    // Saved before the file dialog can change the vehicle, so that the step holds the earlier
    // state.
    g_UndoRedo.SaveUndoStep(1, kUndoLoadVehicle);
    // The dialog takes vehicle numbers from 1: index 2 is passed as 3.
    VehicleFileDlg(static_cast<wxWindow*>(this), 1, ActingVehicle() + 1, 1);
    if (g_pSequenzDlg) g_pSequenzDlg->AddStartSeqToAll();
    FrameLink().Invalidate();
    VehicleLoaded();
}

void CE2UCollPDataBase::OnDatabase()
{
    // On false nothing more is done, and the sequences, the page and the values window stay
    // untouched.
    if (!RunVehicleDatabaseDialog(this, ActingVehicle() + 1, true)) return;
    if (g_pSequenzDlg) g_pSequenzDlg->AddStartSeqToAll();
    VehicleLoaded();
}

void CE2UCollPDataBase::VehicleLoaded()
{
    ShowVehicleTexts();
    // There may be no application object; then only the page is refreshed.
    if (CColvexApp* app = AppIfAny()) app->UpdateValuesWnd();
}

void CE2UCollPDataBase::OnSetActive()
{
    UpdateWizardButtons(this);
}
