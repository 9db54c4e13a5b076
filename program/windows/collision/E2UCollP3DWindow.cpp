/*
 * Passes the camera chosen on the page to the 3D window and starts the video there. The choice
 * lives in m_nCamVehicle and m_bDriversView, which follow the controls only when UpdateData(true)
 * runs. The 3D window is fetched anew for each use and may be null, in which case the step is
 * skipped.
 */
#include "program/windows/collision/E2UCollP3DWindow.h"

#include "platform/fw/NotifyCodes.h"
#include "platform/ui/DataExchange.h"
#include "program/model/vehicle/Car.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dc.h>
#include <wx/odcombo.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

// The choices: no vehicle, then every vehicle; a vehicle's entry (and the
// shown text when it is chosen) in its front colour.
class CameraVehicleCombo : public wxOwnerDrawnComboBox {
public:
    // wxCB_READONLY leaves no edit field, so OnDrawItem paints the closed control as well as the
    // list.
    CameraVehicleCombo(wxWindow* parent, int id)
        : wxOwnerDrawnComboBox(parent, id, wxEmptyString, wxDefaultPosition, wxSize(220, -1), 0, nullptr, wxCB_READONLY)
    {}

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override
    {
        // wxNOT_FOUND comes when the closed control is painted with nothing chosen.
        if (item == wxNOT_FOUND) return;
        // Entry 0 is the choice without a vehicle, so entry 3 is g_Cars[2]. A selected row keeps
        // the text colour already set for the highlight.
        const int vehicle = item - 1;
        if (vehicle >= 0 && vehicle < g_nCars && !(flags & wxODCB_PAINTING_SELECTED)) {
            // Red is the lowest byte: 0x00204080 gives red 0x80, green 0x40, blue 0x20.
            const uint32_t c = g_Cars[vehicle].m_Colors[0];
            dc.SetTextForeground(wxColour(static_cast<unsigned char>(c & 0xff),
                                          static_cast<unsigned char>((c >> 8) & 0xff),
                                          static_cast<unsigned char>((c >> 16) & 0xff)));
        }
        dc.DrawText(GetString(static_cast<unsigned>(item)), rect.x + 3,
                    rect.y + (rect.height - dc.GetCharHeight()) / 2);
    }
};

} // namespace

CE2UCollP3DWindow::CE2UCollP3DWindow(wxWindow* parent, WizardSheet& sheet)
    : WizardPage(parent, sheet, kDialogId, 40024),
      m_pVehicles(new CameraVehicleCombo(this, ui::ToWindowId(IDC_WIZARD_CAMERA_VEHICLE)))
{
    auto* controls = new wxBoxSizer(wxVERTICAL);
    auto* second = new wxStaticText(this, wxID_ANY, WizardText(40377));
    second->Wrap(320);
    controls->Add(second, 0, wxBOTTOM, 8);
    controls->Add(m_pVehicles, 0, wxBOTTOM, 6);
    controls->Add(new wxCheckBox(this, ui::ToWindowId(IDC_WIZARD_DRIVERS_VIEW), "ID_379"), 0, wxBOTTOM, 6);
    controls->Add(new wxButton(this, ui::ToWindowId(IDC_WIZARD_ANIMATION), "ID_365"), 0);
    FinishLayout(WizardText(40732), controls);
}

int CE2UCollP3DWindow::OnInitDialog()
{
    // The entries go in before the index is set, in vehicle order, so that m_nCamVehicle is the
    // combo index without conversion.
    m_pVehicles->Clear();
    m_pVehicles->Append(WizardText(6106));
    const std::wstring relative = WizardText(6105);
    for (int i = 0; i < g_nCars; ++i) m_pVehicles->Append(relative + g_Cars[i].GetBoxName());
    WizardView3D* window = GetWizardView3D();
    m_nCamVehicle = window ? window->GetRelativeVehicle() : 0;
    return WizardPage::OnInitDialog();
}

void CE2UCollP3DWindow::DoDataExchange(ui::DataExchange* pDX)
{
    WizardPage::DoDataExchange(pDX);
    ui::DDX_CBIndex(pDX, IDC_WIZARD_CAMERA_VEHICLE, m_nCamVehicle);
    ui::DDX_Check(pDX, IDC_WIZARD_DRIVERS_VIEW, m_bDriversView);
}

bool CE2UCollP3DWindow::OnCommand(int code, int id, wxWindow* control)
{
    if (code == ui::BN_CLICKED && id == IDC_WIZARD_ANIMATION) {
        OnAnimation();
        return true;
    }
    return WizardPage::OnCommand(code, id, control);
}

// Reads the controls first, then sets the camera before the video is posted. The driver's view
// needs a vehicle, so with entry 0 its tick has no effect.
void CE2UCollP3DWindow::OnAnimation()
{
    UpdateData(true);
    WizardView3D* window = GetWizardView3D();
    if (!window) return;
    if (m_nCamVehicle != window->GetRelativeVehicle()) window->SetRelativeVehicle(m_nCamVehicle);
    if (m_nCamVehicle >= 1 && m_bDriversView) window->SetCameraRelativeTo(m_nCamVehicle, true);
    window->SetConstantRotation(false);
    window->PostCreateVideo();
}

void CE2UCollP3DWindow::OnSetActive()
{
    if (WizardView3D* window = GetWizardView3D()) window->Show(true);
    UpdateWizardButtons(this);
}

bool CE2UCollP3DWindow::OnKillActive()
{
    // If the base class refuses to let the page go, the 3D window must stay shown.
    if (!WizardPage::OnKillActive()) return false;
    if (WizardView3D* window = GetWizardView3D()) window->Show(false);
    return true;
}
