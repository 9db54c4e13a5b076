/*
 * Shows a camera record in a modeless dialog and passes edits on to the 3D window. m_Values is the
 * record in the middle: PreTranslateData copies it into the field objects, PostTranslateData
 * copies them back. A committed field goes out alone through ControlNotify, the Draw button sends
 * the whole record, and UpdateFromCamera brings in changes made elsewhere. The sketch is drawn
 * from m_Values, so code that changes the angle or focal length there also refreshes the panel.
 * The dialog is constructed, shown with Create and ended with Close, which also destroys it.
 */
#include "program/windows/view3d/ui/KameraDlg.h"

#include "kzvlib/ui/KZVDialog.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Notify.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/windows/app/WxToolWindow.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/windows/view3d/CameraNavigation.h"
#include "program/windows/view3d/ui/3DWindow.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// Does not own the dialog. Close clears it ahead of the destruction, so a dialog on its way out
// can no longer be found here.
CKameraDlg* g_pKameraDlg = nullptr;

namespace {

constexpr uint32_t kStrCaption = 10;
constexpr uint32_t kStrLoadCamera = 460;
constexpr uint32_t kStrSaveCamera = 461;
constexpr uint32_t kStrCameraFilter = 346;
constexpr uint32_t kFileFlags = KZVLib::OFN_HIDEREADONLY | KZVLib::OFN_OVERWRITEPROMPT | KZVLib::OFN_ENABLESIZING;

std::wstring Text(uint32_t id, const wchar_t* fallback)
{
    std::wstring text = LoadAppString(id);
    return text.empty() ? fallback : text;
}

void SetUp(Tavlin::DDXDoubleSpin& field, double minimum, double maximum, double factor, double scale)
{
    field.SetRange(minimum, maximum);
    field.SetConvFactor(factor);
    field.SetScale(scale);
}

} // namespace

CKameraDlg::CKameraDlg(C3DWindow* window, C3DCameraParams& camera)
    : DDXDialogBase(window, wxString(Text(kStrCaption, L"Camera")), wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU),
      m_pWindow(window)
{
    // The values are copied and the camera itself is not kept; later changes have to come in
    // through UpdateFromCamera.
    camera.GetValues(m_Values);
    for (Tavlin::DDXDoubleSpin* eye : {&m_eyeX, &m_eyeY, &m_eyeZ}) {
        SetUp(*eye, -10000, 10000, g_m2Ft, 100);
        eye->SetFFormat(2, 8);
        // An entry out of range is refused with the range message.
        eye->SetStyle(0);
    }
    // The record's focal length is a thousandth of the number under the "[mm]" label: 0.035 stands
    // for 35, and the limits 0.001 and 1.0 for 1 and 1000.
    SetUp(m_focal, 0.001, 1.0, 1000, 1);
    m_focal.SetGFormat(5);
    m_focal.SetStyle(Tavlin::DDXEdit::Clamp);
    SetUp(m_phiX, -180, 180, 1, 2);
    m_phiX.SetFFormat(1, 8);
    // The horizontal angle may wrap, because -180 and 180 are the same direction. The vertical one
    // below is held at its ends, one degree short of straight up or down.
    m_phiX.SetStyle(Tavlin::DDXEdit::Periodic);
    m_phiX.SetReversed(true);
    SetUp(m_phiY, -89, 89, 1, 10);
    m_phiY.SetFFormat(1, 8);
    m_phiY.SetStyle(Tavlin::DDXEdit::Clamp);
    for (Tavlin::DDXDoubleSpin* f : {&m_eyeX, &m_eyeY, &m_eyeZ, &m_phiX, &m_phiY, &m_focal}) AddControl(f);
    BuildLayout();
    m_tool = std::make_unique<WxToolWindow>(ToolSlot::CameraDlg, *this);
    // Comes last, so a constructor that throws part-way leaves no pointer to a half-built dialog.
    g_pKameraDlg = this;
}

CKameraDlg::~CKameraDlg()
{
    // Close has normally cleared the pointer already. Since the toolkit deletes a closed dialog
    // later, a new one may have registered by now, and its entry must stay.
    if (g_pKameraDlg == this) g_pKameraDlg = nullptr;
}

void CKameraDlg::BuildLayout()
{
    // Builds one row of label, edit and spin button. The two ids must be the pair that the
    // matching DDXDoubleSpin member was constructed with, as the field finds its controls by them.
    auto spinRow = [this](wxSizer* sizer, const wxString& label, int edit, int spin) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticText(this, wxID_ANY, label, wxDefaultPosition, wxSize(40, -1)), 0,
                 wxALIGN_CENTER_VERTICAL);
        row->Add(new wxTextCtrl(this, ui::ToWindowId(edit), wxEmptyString, wxDefaultPosition, wxSize(90, -1)));
        row->Add(new wxSpinButton(this, ui::ToWindowId(spin), wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL));
        sizer->Add(row, 0, wxALL, 2);
    };
    auto* position = new wxStaticBoxSizer(
        new wxStaticBox(this, ui::ToWindowId(IDC_POSITION_GROUP), "ID_11 Camera position [m]"), wxVERTICAL);
    spinRow(position, "x", IDC_EYE_X, IDC_EYE_X_SPIN);
    spinRow(position, "y", IDC_EYE_Y, IDC_EYE_Y_SPIN);
    spinRow(position, "z", IDC_EYE_Z, IDC_EYE_Z_SPIN);
    auto* focal = new wxStaticBoxSizer(wxVERTICAL, this, "ID_13 Focal length [mm]");
    spinRow(focal, "", IDC_FOCAL, IDC_FOCAL_SPIN);
    auto* angles = new wxStaticBoxSizer(wxVERTICAL, this, "ID_12 Camera tilt");
    spinRow(angles, "ID_10104 vert.", IDC_VERTICAL, IDC_VERTICAL_SPIN);
    spinRow(angles, "ID_10105 hor.", IDC_HORIZONTAL, IDC_HORIZONTAL_SPIN);

    m_pSketch = new wxPanel(this, ui::ToWindowId(IDC_SKETCH), wxDefaultPosition, wxSize(80, 80));
    // The event is bound on the panel, not on the dialog, which is why PaintSketch makes its paint
    // context for m_pSketch.
    m_pSketch->Bind(wxEVT_PAINT, [this](wxPaintEvent&) { PaintSketch(); });
    auto* sketch = new wxFlexGridSizer(2, 2, 2);
    sketch->Add(new wxStaticText(this, wxID_ANY, "y"), 0, wxALIGN_CENTER_HORIZONTAL);
    // Fills the cell beside the "y" label, so that the sketch and the "x" label land in the second
    // row of the two-column grid.
    sketch->AddSpacer(1);
    sketch->Add(m_pSketch);
    sketch->Add(new wxStaticText(this, wxID_ANY, "x"), 0, wxALIGN_CENTER_VERTICAL);

    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(position, 0, wxEXPAND | wxALL, 4);
    left->Add(focal, 0, wxEXPAND | wxALL, 4);
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(angles, 0, wxEXPAND | wxALL, 4);
    right->Add(sketch, 0, wxALL, 4);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    auto* apply = new wxButton(this, ui::ToWindowId(IDC_APPLY), "ID_14 Draw");
    apply->SetDefault();
    buttons->Add(apply, 0, wxALL, 4);
    buttons->Add(new wxButton(this, ui::ToWindowId(ui::IDCANCEL), "ID_15 Close"), 0, wxALL, 4);
    auto* outer = new wxBoxSizer(wxHORIZONTAL);
    outer->Add(left);
    outer->Add(right);
    outer->Add(buttons);
    SetSizerAndFit(outer);
    // The event is not skipped, so the toolkit's own close handling does not run. Close() is this
    // class's method, which hides wxWindow::Close; the toolkit's version would send the close
    // event again.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Close(); });
    // The toolkit gives no window menu of our own: its two camera-file
    // entries open from the dialog's context menu.
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) {
        wxMenu menu;
        menu.Append(ui::ToWindowId(ID_LOAD_CAMERA), Text(kStrLoadCamera, L"Load camera..."));
        menu.Append(ui::ToWindowId(ID_SAVE_CAMERA), Text(kStrSaveCamera, L"Save camera..."));
        const int chosen = GetPopupMenuSelectionFromUser(menu);
        // wxID_NONE means the menu was dismissed without a choice. Other results are mapped back
        // to the dialog's own ids, the reverse of the mapping used when the entries were appended.
        if (chosen != wxID_NONE) OnSysCommand(ui::FromWindowId(chosen));
    });
}

bool CKameraDlg::OnSysCommand(int id)
{
    switch (id) {
    case ID_LOAD_CAMERA: LoadCameraFile(); return true;
    case ID_SAVE_CAMERA: SaveCameraFile(); return true;
    default: return false;
    }
}

void CKameraDlg::LoadCameraFile()
{
    KZVLib::CKZVFileDialog dialog(1, L"xml", std::wstring(), kFileFlags,
                                  Text(kStrCameraFilter, L"Camera (*.xml)|*.xml|All files (*.*)|*.*||"), this);
    if (ui::RunModal(dialog) != wxID_OK) return;
    const std::wstring path = ui::ChosenPath(dialog);
    // The view follows only through the fields' notifications or apply.
    if (path.empty() || !m_Values.ReadXml(path)) return;
    UpdateData(false);
    if (m_pSketch) m_pSketch->Refresh();
}

void CKameraDlg::SaveCameraFile()
{
    KZVLib::CKZVFileDialog dialog(0, L"xml", std::wstring(), kFileFlags,
                                  Text(kStrCameraFilter, L"Camera (*.xml)|*.xml|All files (*.*)|*.*||"), this);
    if (ui::RunModal(dialog) != wxID_OK) return;
    const std::wstring path = ui::ChosenPath(dialog);
    // Reads the fields first, so text still being edited gets into the file. A refused entry ends
    // the save before a file is written.
    if (path.empty() || !UpdateData(true)) return;
    m_Values.WriteXml(path);
}

bool CKameraDlg::Create()
{
    // On failure the dialog is neither initialised nor destroyed here, so the object remains the
    // caller's concern.
    if (!Show(true)) return false;
    InitDialog();
    Update();
    return true;
}

int CKameraDlg::OnInitDialog()
{
    const int result = DDXDialogBase::OnInitDialog();
    WxDialogItemTexts texts(this);
    // The position group box was given an id of its own so that this call can reach its caption,
    // which contains the unit "[m]".
    ReplaceWayUnitDlgItemBr(texts, IDC_POSITION_GROUP);
    return result;
}

void CKameraDlg::PreTranslateData(ui::DataExchange*)
{
    m_eyeX.m_value = m_Values.m_EyeX;
    m_eyeY.m_value = m_Values.m_EyeY;
    m_eyeZ.m_value = m_Values.m_EyeZ;
    // The sign is turned here and turned back in PostTranslateData: a record angle of 30 shows as
    // -30 and returns as 30. Changing one side alone would flip the camera at each exchange.
    m_phiX.m_value = -m_Values.m_PhiX;
    m_phiY.m_value = -m_Values.m_PhiY;
    m_focal.m_value = m_Values.m_FocalLength;
}

void CKameraDlg::PostTranslateData(ui::DataExchange*)
{
    // The fields work in double and the record in float, so digits beyond float precision are lost
    // here.
    m_Values.m_EyeX = float(m_eyeX.m_value);
    m_Values.m_EyeY = float(m_eyeY.m_value);
    m_Values.m_EyeZ = float(m_eyeZ.m_value);
    m_Values.m_PhiX = float(-m_phiX.m_value);
    m_Values.m_PhiY = float(-m_phiY.m_value);
    m_Values.m_FocalLength = float(m_focal.m_value);
}

void CKameraDlg::UpdateFromCamera(const C3DCameraParams& camera)
{
    C3DCameraValues now;
    camera.GetValues(now);
    // The exact comparison stops echoes. ControlNotify writes m_Values before it calls the window,
    // so if the window reports the same camera back, nothing differs and the fields, perhaps in
    // the middle of an edit, are not rewritten.
    const bool differs = now.m_EyeX != m_Values.m_EyeX || now.m_EyeY != m_Values.m_EyeY ||
                         now.m_EyeZ != m_Values.m_EyeZ || now.m_PhiX != m_Values.m_PhiX ||
                         now.m_PhiY != m_Values.m_PhiY || now.m_FocalLength != m_Values.m_FocalLength;
    if (!differs) return;
    m_Values = now;
    UpdateData(false);
    if (m_pSketch) m_pSketch->Refresh();
}

void CKameraDlg::ControlNotify(Tavlin::ControlEvent& event, bool adjusting)
{
    // Intermediate values are ignored while an adjustment is still going on; the camera moves when
    // a notification arrives without the flag.
    if (adjusting) return;
    switch (event.GetId()) {
    case IDC_EYE_X:
    case IDC_EYE_X_SPIN:
    case IDC_EYE_Y:
    case IDC_EYE_Y_SPIN:
    case IDC_EYE_Z:
    case IDC_EYE_Z_SPIN:
        // The three coordinates are taken together because SetEyePosition wants the full point,
        // whichever of the six controls sent the event.
        m_Values.m_EyeX = float(m_eyeX.m_value);
        m_Values.m_EyeY = float(m_eyeY.m_value);
        m_Values.m_EyeZ = float(m_eyeZ.m_value);
        if (m_pWindow) m_pWindow->SetEyePosition(m_Values.m_EyeX, m_Values.m_EyeY, m_Values.m_EyeZ);
        break;
    case IDC_FOCAL:
    case IDC_FOCAL_SPIN:
        m_Values.m_FocalLength = float(m_focal.m_value);
        if (m_pWindow) m_pWindow->SetFocalLength(m_Values.m_FocalLength);
        // The sketch depends on the horizontal angle and the focal length, so the eye and vertical
        // angle cases leave it alone.
        if (m_pSketch) m_pSketch->Refresh();
        break;
    case IDC_HORIZONTAL:
    case IDC_HORIZONTAL_SPIN:
        m_Values.m_PhiX = float(-m_phiX.m_value);
        if (m_pWindow) m_pWindow->SetPhiX(m_Values.m_PhiX);
        if (m_pSketch) m_pSketch->Refresh();
        break;
    case IDC_VERTICAL:
    case IDC_VERTICAL_SPIN:
        m_Values.m_PhiY = float(-m_phiY.m_value);
        if (m_pWindow) m_pWindow->SetPhiY(m_Values.m_PhiY);
        break;
    default: break;
    }
}

bool CKameraDlg::OnCommand(int code, int id, wxWindow* control)
{
    if (code == ui::BN_CLICKED && id == IDC_APPLY) {
        // Sends the whole record, including values loaded from a file that no field has notified.
        // If a field refuses its entry the camera stays as it is, and the click still counts as
        // handled.
        if (UpdateData(true) && m_pWindow) m_pWindow->SetCamera(m_Values);
        return true;
    }
    return DDXDialogBase::OnCommand(code, id, control);
}

void CKameraDlg::OnCancel()
{
    // A modeless dialog has no modal loop to end, so cancelling takes the same path as the frame's
    // close box.
    Close();
}

void CKameraDlg::Close()
{
    if (g_pKameraDlg == this) g_pKameraDlg = nullptr;
    wxWindow* parent = GetParent();
    // Chosen before the window is torn down: the parent if it is visible, else the application's
    // top window, else nothing.
    wxWindow* focus = parent && parent->IsShown() ? parent : wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    // The tool window object was built on this dialog, so it is released while the dialog is still
    // whole.
    m_tool.reset();
    Destroy();
    // Destroy defers the deletion of a dialog, so this still runs on a live object. The test
    // against this covers the case where the top window is the dialog itself.
    if (focus && focus != this) focus->SetFocus();
}

void CKameraDlg::PaintSketch()
{
    wxPaintDC dc(m_pSketch);
    const wxSize size = m_pSketch->GetClientSize();
    const int w = size.x, h = size.y;
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(0, 0, w, h);
    dc.DrawLine(0, h / 2, w, h / 2);
    dc.DrawLine(w / 2, 0, w / 2, h);
    const FieldOfViewWedge wedge = FieldOfViewSketch(w, h, m_Values.m_PhiX, m_Values.m_FocalLength);
    wxPoint points[3];
    // Rounds to the nearest pixel, where a plain cast would cut off: 39.6 becomes 40, not 39.
    for (int i = 0; i < 3; ++i) points[i] = wxPoint(int(std::lround(wedge.x[i])), int(std::lround(wedge.y[i])));
    dc.SetBrush(wxBrush(wxColour(255, 0, 0)));
    dc.DrawPolygon(3, points);
}
