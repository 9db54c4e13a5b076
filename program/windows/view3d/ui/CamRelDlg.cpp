/*
 * Lets the user choose what the 3D camera moves with and looks at. OnInitDialog copies the camera
 * record into members, DoDataExchange carries them to and from the controls, and OnOK writes them
 * back. List positions are stored directly as mode numbers, so the order in which the lists are
 * filled must not change. CamRelDialogLink runs the same dialog for a caller that wants the chosen
 * number back.
 */
#include "program/windows/view3d/ui/CamRelDlg.h"

#include "platform/ui/DataExchange.h"
#include "platform/ui/Notify.h"
#include "program/core/AppHelpers.h"
#include "program/model/vehicle/Car.h"
#include "program/windows/view3d/View3DRecord.h"
#include "program/windows/view3d/ui/3DWindow.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

namespace GUI {

namespace {

constexpr uint32_t kStrNone = 6106;
constexpr uint32_t kStrVehicle = 6105;

} // namespace

CCamRelDlg::CCamRelDlg(wxWindow* parent) : CKZVDialog(IDD, parent)
{
    SetTitle("Camera position during the animation");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto add = [&](wxWindow* w, int flags = wxEXPAND) { sizer->Add(w, 0, flags | wxLEFT | wxRIGHT | wxTOP, 6); };
    add(new wxStaticText(this, wxID_ANY,
                         "Position during the animation (relative to the start positions of the vehicles):"));
    auto* relative = new wxChoice(this, ui::ToWindowId(IDC_RELATIVE));
    relative->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) {
        CtlColor();
        e.Skip();
    });
    add(relative);
    add(new wxCheckBox(this, ui::ToWindowId(IDC_DRIVERS_VIEW), "ID_379 Driver's view"));
    add(new wxCheckBox(this, ui::ToWindowId(IDC_CONST_ROTATION), "ID_406 constant camera rotation"));
    add(new wxCheckBox(this, ui::ToWindowId(IDC_PITCH_ROLL), "ID_366 Follow pitch and roll"));
    add(new wxStaticText(this, wxID_ANY, "ID_476 Viewing direction of the camera (constant or at another vehicle)"));
    add(new wxChoice(this, ui::ToWindowId(IDC_TARGET)));
    sizer->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 6);
    SetSizerAndFit(sizer);
}

// Without a 3D window the stored view record is edited instead, so the choice is there for later.
C3DCameraParams& CCamRelDlg::Camera() const
{
    return g_p3DWindow ? g_p3DWindow->Record().m_Camera : The3DViewRecord().m_Camera;
}

int CCamRelDlg::OnInitDialog()
{
    CKZVDialog::OnInitDialog();
    auto* relative = dynamic_cast<wxChoice*>(GetDlgItem(IDC_RELATIVE));
    auto* target = dynamic_cast<wxChoice*>(GetDlgItem(IDC_TARGET));
    const wxString none = LoadAppString(kStrNone), vehicle = LoadAppString(kStrVehicle);
    relative->Clear();
    target->Clear();
    relative->Append(none);
    target->Append(none);
    for (int i = 0; i < g_nCars; ++i) {
        relative->Append(vehicle + g_Cars[i].GetBoxName());
        target->Append(vehicle + g_Cars[i].GetBoxName());
    }
    relative->Append("Multibody");
    const C3DCameraParams& camera = Camera();
    // Numbers beyond the lists show as the multibody entry or none.
    m_nRelative = std::clamp(camera.m_nRelMode, 0, int32_t(g_nCars) + 1);
    m_nTarget = camera.m_nTargetMode >= 0 && camera.m_nTargetMode <= g_nCars ? camera.m_nTargetMode : 0;
    m_bConstRotation = camera.m_bConstRotation ? 1 : 0;
    m_bPitchRoll = camera.m_bPitchRoll ? 1 : 0;
    // The driver's view is an action done on OK, not a stored state, so the box starts empty.
    m_bDriversView = 0;
    UpdateData(false);
    // Comes after UpdateData because it reads the selection from the control.
    CtlColor();
    return 1;
}

void CCamRelDlg::DoDataExchange(ui::DataExchange* pDX)
{
    ui::DDX_CBIndex(pDX, IDC_RELATIVE, m_nRelative);
    ui::DDX_Check(pDX, IDC_CONST_ROTATION, m_bConstRotation);
    ui::DDX_Check(pDX, IDC_PITCH_ROLL, m_bPitchRoll);
    ui::DDX_Check(pDX, IDC_DRIVERS_VIEW, m_bDriversView);
    ui::DDX_CBIndex(pDX, IDC_TARGET, m_nTarget);
}

void CCamRelDlg::OnOK()
{
    if (!UpdateData(true)) return;
    C3DCameraParams& camera = Camera();
    // m_bChanged is set for a real change of either mode; the two rotation options are written
    // without it.
    if (m_nRelative != camera.m_nRelMode) {
        camera.m_nRelMode = m_nRelative;
        camera.m_bChanged = true;
    }
    if (m_nTarget != camera.m_nTargetMode) {
        camera.m_nTargetMode = m_nTarget;
        camera.m_bChanged = true;
    }
    // The range leaves out none and the multibody entry, which have no driver.
    if (m_nRelative >= 1 && m_nRelative <= g_nCars && m_bDriversView && g_p3DWindow)
        g_p3DWindow->SetCameraRelativeTo(m_nRelative, true);
    camera.m_bConstRotation = m_bConstRotation != 0;
    camera.m_bPitchRoll = m_bPitchRoll != 0;
    EndDialog(ui::IDOK);
}

void CCamRelDlg::CtlColor()
{
    auto* relative = dynamic_cast<wxChoice*>(GetDlgItem(IDC_RELATIVE));
    if (!relative) return;
    const int item = relative->GetSelection();
    if (item >= 1 && item <= g_nCars) {
        // Position 1 is the first vehicle, hence item - 1. The lowest byte is red: 0x0000FF gives
        // pure red and 0xFF0000 pure blue.
        const uint32_t c = g_Cars[item - 1].m_Colors[0];
        relative->SetForegroundColour(wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    } else {
        relative->SetForegroundColour(wxNullColour);
    }
    relative->SetBackgroundColour(*wxWHITE);
}

bool CamRelDialogLink::Run(void* parent)
{
    CCamRelDlg dialog(static_cast<wxWindow*>(parent));
    // The caller's number is written after OK alone; a cancelled dialog leaves it as it was.
    if (dialog.DoModal() != ui::IDOK) return false;
    m_cameraVehicle = dialog.m_nRelative;
    return true;
}

} // namespace GUI
