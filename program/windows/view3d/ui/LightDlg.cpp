/*
 * Edits eight light sources through a single set of controls. The light on show lives in the
 * dialog's members: LoadLight fills them from m_Lights, UpdateData moves them to and from the
 * controls, and StoreLight writes them back. That store happens when another light is chosen and
 * on OK, so between those points m_Lights is behind the members for the light on show.
 * RunLightDialog gives the dialog a copy of the caller's lights and copies them back after OK.
 */
#include "program/windows/view3d/ui/LightDlg.h"

#include "kzvlib/ui/KZVNumEdit.h"
#include "platform/fw/NotifyCodes.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Notify.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/windows/manoeuvres/PhaseDialogSupport.h"
#include "program/windows/view3d/ui/3DWindow.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

constexpr uint32_t kStrCaption = 40020;

// The four tables run in the order x, y, z, like m_dPos and m_dDir. An index found in one of them
// therefore serves for the matching spin button and array element too.
constexpr int kPosEdits[3] = {CLightDlg::IDC_POS_X, CLightDlg::IDC_POS_Y, CLightDlg::IDC_POS_Z};
constexpr int kDirEdits[3] = {CLightDlg::IDC_DIR_X, CLightDlg::IDC_DIR_Y, CLightDlg::IDC_DIR_Z};
constexpr int kPosSpins[3] = {CLightDlg::IDC_SPIN_POS_X, CLightDlg::IDC_SPIN_POS_Y, CLightDlg::IDC_SPIN_POS_Z};
constexpr int kDirSpins[3] = {CLightDlg::IDC_SPIN_DIR_X, CLightDlg::IDC_SPIN_DIR_Y, CLightDlg::IDC_SPIN_DIR_Z};

// The controls that only mean something while the light is on.
constexpr int kValueControls[] = {
    CLightDlg::IDC_INTENSITY,  CLightDlg::IDC_CONE,       CLightDlg::IDC_POS_X,      CLightDlg::IDC_POS_Y,
    CLightDlg::IDC_POS_Z,      CLightDlg::IDC_SPIN_POS_X, CLightDlg::IDC_SPIN_POS_Y, CLightDlg::IDC_SPIN_POS_Z,
    CLightDlg::IDC_DIR_X,      CLightDlg::IDC_DIR_Y,      CLightDlg::IDC_DIR_Z,      CLightDlg::IDC_SPIN_DIR_X,
    CLightDlg::IDC_SPIN_DIR_Y, CLightDlg::IDC_SPIN_DIR_Z, CLightDlg::IDC_LINEAR,     CLightDlg::IDC_QUADRATIC};

// The result -1 tells callers that the id belongs to another group of controls.
int IndexIn(const int (&ids)[3], int id)
{
    for (int i = 0; i < 3; ++i)
        if (ids[i] == id) return i;
    return -1;
}

// Spin positions are 16-bit on the platform the files come from.
int SpinPosition(double value)
{
    // The fraction is cut off first, so 12.7 gives 12, and the result is then narrowed to 16 bits.
    // Entries that passed the limits in DoDataExchange fit: at most 1000 for a direction and 10000
    // for a position.
    return static_cast<int16_t>(static_cast<int>(value));
}

double RangeOfLinear(double linear)
{
    // The range is the reciprocal of the linear term: 0.01 gives 100. The lower bound avoids a
    // division by zero, and the cap then turns a linear term of 0 into 10000.
    const double range = std::min(1.0 / std::max(linear, 1e-6), 10000.0);
    return range > 0 ? range : 0;
}

} // namespace

CLightDlg::CLightDlg(wxWindow* parent) : CKZVDialog(IDD, parent)
{
    SetTitle(LoadAppString(kStrCaption));
    // The three columns are filled from left to right, so each row must add exactly three cells.
    // Spacers and the empty label stand in where a row has no control.
    auto* grid = new wxFlexGridSizer(3, 4, 6);
    auto label = [&](const wchar_t* text, int id = wxID_ANY) {
        // wxID_ANY is passed through unmapped. Only a label that is looked up later, such as the
        // location label, needs a real id.
        grid->Add(new wxStaticText(this, id == wxID_ANY ? wxID_ANY : ui::ToWindowId(id), text), 0,
                  wxALIGN_CENTER_VERTICAL);
    };
    auto edit = [&](int id, bool number) {
        wxTextCtrl* e =
            number ? new KZVLib::CKZVNumEdit(this, ui::ToWindowId(id), wxString(), wxDefaultPosition, wxSize(90, -1))
                   : new wxTextCtrl(this, ui::ToWindowId(id), wxString(), wxDefaultPosition, wxSize(90, -1));
        grid->Add(e);
    };
    auto spin = [&](int id) {
        auto* s = new wxSpinButton(this, ui::ToWindowId(id), wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
        grid->Add(s);
    };

    label(L"");
    m_pLight = new wxChoice(this, ui::ToWindowId(IDC_LIGHT));
    grid->Add(m_pLight);
    grid->Add(new wxCheckBox(this, ui::ToWindowId(IDC_ON), L"On"), 0, wxALIGN_CENTER_VERTICAL);
    label(L"ID_21", IDC_LOCATION_LABEL);
    grid->AddSpacer(0);
    grid->AddSpacer(0);
    for (int i = 0; i < 3; ++i) {
        label(i == 0 ? L"x" : i == 1 ? L"y" : L"z");
        edit(kPosEdits[i], true);
        spin(kPosSpins[i]);
    }
    label(L"Direction");
    grid->AddSpacer(0);
    grid->AddSpacer(0);
    for (int i = 0; i < 3; ++i) {
        label(i == 0 ? L"x" : i == 1 ? L"y" : L"z");
        edit(kDirEdits[i], true);
        spin(kDirSpins[i]);
    }
    const struct {
        const wchar_t* text;
        int id;
        bool number;
    } rows[] = {{L"Cone [°]", IDC_CONE, true},
                {L"Intensity [%]", IDC_INTENSITY, false},
                {L"Linear", IDC_LINEAR, true},
                {L"Range [m]", IDC_RANGE, false},
                {L"Quadratic", IDC_QUADRATIC, true}};
    for (const auto& r : rows) {
        label(r.text);
        edit(r.id, r.number);
        grid->AddSpacer(0);
    }
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxALL, 6);
    column->Add(new wxCheckBox(this, ui::ToWindowId(IDC_CAMERA), L"ID_886"), 0, wxLEFT | wxRIGHT, 6);
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 6);
    SetSizerAndFit(column);
}

int CLightDlg::OnInitDialog()
{
    CKZVDialog::OnInitDialog();
    m_pLight->Clear();
    // The items read 1 to 8 while their indexes, and so m_nLight and the entries of m_Lights, run
    // from 0 to 7.
    for (int i = 1; i <= 8; ++i) m_pLight->Append(std::to_wstring(i));
    m_nLight = 0;
    WxDialogItemTexts texts(this);
    ReplaceWayUnitDlgItemBr(texts, IDC_LOCATION_LABEL);
    // Reads m_Lights, which must therefore be filled before the dialog is run. The UpdateData call
    // after it brings the loaded members onto the controls.
    LoadLight(0);
    UpdateData(false);
    EnableControls();
    for (int i = 0; i < 3; ++i) {
        // Direction spin buttons count in tenths, so 1000 stands for 100, the limit that
        // DoDataExchange checks. The ranges are set ahead of the positions because a spin button
        // cannot hold a position outside its range.
        ui::FindControlAs<wxSpinButton>(this, kDirSpins[i])->SetRange(-1000, 1000);
        ui::FindControlAs<wxSpinButton>(this, kPosSpins[i])->SetRange(-10000, 10000);
    }
    SetSpinPositions();
    return 1;
}

void CLightDlg::SetSpinPositions()
{
    for (int i = 0; i < 3; ++i) {
        // A direction of 2.5 puts the button at 25. Positions are stored in one unit and shown in
        // another, so they are multiplied by g_m2Ft to match the text in the edit field.
        ui::FindControlAs<wxSpinButton>(this, kDirSpins[i])->SetValue(SpinPosition(m_dDir[i] * 10));
        ui::FindControlAs<wxSpinButton>(this, kPosSpins[i])->SetValue(SpinPosition(m_dPos[i] * g_m2Ft));
    }
}

void CLightDlg::DoDataExchange(ui::DataExchange* pDX)
{
    CKZVDialog::DoDataExchange(pDX);
    ui::DDX_Check(pDX, IDC_ON, m_bOn);
    // On saving, m_nLight already takes the newly chosen light while the fields still hold the
    // previous one. OnLightChanged relies on this order of events.
    ui::DDX_CBIndex(pDX, IDC_LIGHT, m_nLight);
    DDX_Double(pDX, IDC_CONE, m_dCone, 2);
    DDV_MinMaxDouble(pDX, m_dCone, 0, 180);
    for (int i = 0; i < 3; ++i) {
        DDX_Double(pDX, kDirEdits[i], m_dDir[i], 2);
        DDV_MinMaxDouble(pDX, m_dDir[i], -100, 100);
    }
    DDX_Double(pDX, IDC_LINEAR, m_dLinear, 4);
    DDV_MinMaxDouble(pDX, m_dLinear, 0, 1000);
    for (int i = 0; i < 3; ++i) {
        // The limits apply to the shown number, not the stored one. The value is converted back on
        // saving alone, so merely displaying a light does not alter its position through rounding.
        double shown = m_dPos[i] * g_m2Ft;
        DDX_Double(pDX, kPosEdits[i], shown, 2);
        DDV_MinMaxDouble(pDX, shown, -10000, 10000);
        if (pDX->m_bSaveAndValidate) m_dPos[i] = shown / g_m2Ft;
    }
    DDX_Double(pDX, IDC_QUADRATIC, m_dQuadratic, 4);
    DDV_MinMaxDouble(pDX, m_dQuadratic, 0, 100);
    // The stored intensity is a factor and the field a percentage: 0.8 shows as 80, and the upper
    // limit of 200 is stored as 2.
    double percent = m_dIntensity * 100;
    DDX_Double(pDX, IDC_INTENSITY, percent, 1);
    DDV_MinMaxDouble(pDX, percent, 0, 200);
    if (pDX->m_bSaveAndValidate) m_dIntensity = percent / 100;
    DDX_Double(pDX, IDC_RANGE, m_dRange);
    ui::DDX_Check(pDX, IDC_CAMERA, m_bCamera);
}

void CLightDlg::LoadLight(int index)
{
    // The index must be within 0 to 7, as it is not checked here. Only members change; the caller
    // must follow with UpdateData(false) to show them.
    const LightSourceParams& l = m_Lights[index];
    m_bOn = l.enabled;
    m_dCone = l.coneAngle;
    std::copy(std::begin(l.spotDirection), std::end(l.spotDirection), m_dDir);
    m_dLinear = l.lightParams[0];
    std::copy(std::begin(l.position), std::end(l.position), m_dPos);
    m_dQuadratic = l.lightParams[1];
    m_dIntensity = l.intensity;
    m_bCamera = l.cameraBound;
    // The range is not part of a light's record. It is derived anew from the linear term on each
    // load, and StoreLight leaves it out.
    m_dRange = RangeOfLinear(m_dLinear);
}

void CLightDlg::StoreLight(int index)
{
    LightSourceParams& l = m_Lights[index];
    l.enabled = m_bOn;
    l.coneAngle = static_cast<float>(m_dCone);
    for (int i = 0; i < 3; ++i) {
        l.spotDirection[i] = static_cast<float>(m_dDir[i]);
        l.position[i] = static_cast<float>(m_dPos[i]);
    }
    l.lightParams[0] = static_cast<float>(m_dLinear);
    l.lightParams[1] = static_cast<float>(m_dQuadratic);
    l.intensity = static_cast<float>(m_dIntensity);
    l.cameraBound = m_bCamera ? 1 : 0;
}

void CLightDlg::EnableControls()
{
    // The On box and the light choice are not in the list, so a light that is off can still be
    // switched on or left for another.
    for (const int id : kValueControls)
        if (wxWindow* w = ui::FindControl(this, id)) w->Enable(m_bOn != 0);
}

void CLightDlg::OnSwitch()
{
    // Must come first, since EnableControls goes by m_bOn. The On box is exchanged ahead of the
    // number fields, so it is read before one of them can be refused.
    UpdateData(true);
    EnableControls();
}

void CLightDlg::OnLightChanged()
{
    // Kept because UpdateData(true) overwrites m_nLight. Going from index 0 to index 2, the fields
    // still describe light 0: they are stored there, and only then is light 2 loaded.
    const int shown = m_nLight;
    if (!UpdateData(true)) {
        // A refused value keeps its light on show.
        m_nLight = shown;
        m_pLight->SetSelection(shown);
        return;
    }
    StoreLight(shown);
    // An empty selection arrives as -1 and becomes 0, which keeps the index inside m_Lights.
    LoadLight(std::clamp(m_nLight, 0, 7));
    UpdateData(false);
    SetSpinPositions();
    EnableControls();
}

bool CLightDlg::OnCommand(int code, int id, wxWindow* control)
{
    if (code == ui::BN_CLICKED && (id == IDC_ON || id == IDC_CAMERA)) {
        OnSwitch();
        return true;
    }
    if (code == ui::CBN_SELCHANGE && id == IDC_LIGHT) {
        OnLightChanged();
        return true;
    }
    // A focus loss that comes while this dialog is the lockout window goes to the base class, so
    // that no second exchange is started from here.
    if (code != ui::EN_KILLFOCUS || ui::GetLockoutNotifyWindow() == this)
        return CKZVDialog::OnCommand(code, id, control);
    const int pos = IndexIn(kPosEdits, id), dir = IndexIn(kDirEdits, id);
    // These fields have a spin button or a partner field to keep in step. The others need nothing
    // now and are read at the next full exchange.
    if (pos < 0 && dir < 0 && id != IDC_RANGE && id != IDC_LINEAR) return CKZVDialog::OnCommand(code, id, control);
    if (!UpdateData(true)) return true;
    // Brings the spin button to the typed number, so that the next step starts from there.
    if (dir >= 0) ui::FindControlAs<wxSpinButton>(this, kDirSpins[dir])->SetValue(SpinPosition(m_dDir[dir] * 10));
    if (pos >= 0) ui::FindControlAs<wxSpinButton>(this, kPosSpins[pos])->SetValue(SpinPosition(g_m2Ft * m_dPos[pos]));
    if (id == IDC_RANGE) {
        // The reverse of RangeOfLinear: a range of 50 gives 0.02. Entries below 0.1 count as 0.1,
        // which avoids a division by zero and keeps the linear term at 10 or less.
        const double linear = 1.0 / std::max(m_dRange, 0.1);
        m_dLinear = linear > 0 ? linear : 0;
        UpdateData(false);
    } else if (id == IDC_LINEAR) {
        m_dRange = RangeOfLinear(m_dLinear);
        UpdateData(false);
    }
    return true;
}

bool CLightDlg::OnNotify(ui::Notification& notification)
{
    if (notification.code != ui::UDN_DELTAPOS) return CKZVDialog::OnNotify(notification);
    const int pos = IndexIn(kPosSpins, notification.id), dir = IndexIn(kDirSpins, notification.id);
    if (pos < 0 && dir < 0) return CKZVDialog::OnNotify(notification);
    // Picks up typed text before the step is added; otherwise the UpdateData(false) below would
    // overwrite it with the old numbers.
    UpdateData(true);
    if (dir >= 0) m_dDir[dir] += notification.delta / 10.0;
    // A delta of 1 moves the shown position by 10, converted here to the stored unit; for a
    // direction it is 0.1. The sum is not limited here but checked at the next UpdateData(true).
    if (pos >= 0) m_dPos[pos] += notification.delta * 10.0 / g_m2Ft;
    UpdateData(false);
    return true;
}

void CLightDlg::OnOK()
{
    // A refused entry keeps the dialog open.
    if (!UpdateData(true)) return;
    // Edits to the other lights were stored when the user left them; those of the light on show
    // are still in the members.
    StoreLight(m_nLight);
    EndDialog(ui::IDOK);
}

bool RunLightDialog(wxWindow* parent, LightSourceParams (&lights)[8])
{
    CLightDlg dialog(parent);
    // Copied in before the dialog runs, because OnInitDialog loads the first light from there.
    // Without OK the caller's array stays untouched.
    for (int i = 0; i < 8; ++i) dialog.m_Lights[i] = lights[i];
    if (ui::FromWindowId(ui::RunModal(dialog)) != ui::IDOK) return false;
    for (int i = 0; i < 8; ++i) lights[i] = dialog.m_Lights[i];
    return true;
}

void InstallLightDialog()
{
    // Hands over a plain function, so code that opens the dialog through this hook does not need
    // to know CLightDlg.
    SetLightDialog(RunLightDialog);
}
