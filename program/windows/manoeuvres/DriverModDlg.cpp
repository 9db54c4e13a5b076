/*
 * Runs a modal editor for a driver model record whose steering limits appear twice, for the road
 * wheels and for the steering wheel. SetValues copies the record into the dialog before it runs,
 * OnInitDialog derives the steering-wheel figures, and GetValues copies the result back after OK.
 * In between, OnCommand reads all fields into the members when a coupled field loses the focus,
 * recalculates its counterpart and writes all fields out again. Angles and rates stay in radians
 * in the members and become degrees at the controls.
 */
#include "program/windows/manoeuvres/DriverModDlg.h"

#include "kzvlib/ui/KZVNumEdit.h"
#include "platform/tensa/Units.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DataExchange.h"
#include "program/core/AppHelpers.h"
#include "program/windows/manoeuvres/PhaseDialogSupport.h"

#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <cmath>
#include <numbers>

namespace {

using Tensa::kRadToDeg;
constexpr uint32_t kStrCaption = 41015;

// An angle or rate in degrees to the nearest hundredth, both ways: what the
// edit shows is what is stored.
void DDX_Degrees(ui::DataExchange* pDX, int id, double& radians, double max)
{
    // Rounding comes before the exchange and the conversion back comes after it in both
    // directions, so merely filling the fields also rounds the member. For example 0.5 rad is
    // 28.6479 degrees, shows as 28.65 and is kept as about 0.50004 rad.
    double shown = std::round(radians * kRadToDeg * 100.0) / 100.0;
    DDX_Double(pDX, id, shown, 2);
    DDV_MinMaxDouble(pDX, shown, 0.0, max);
    radians = shown / kRadToDeg;
}

KZVLib::CKZVNumEdit* Edit(wxWindow* parent, int id)
{
    return new KZVLib::CKZVNumEdit(parent, id, wxString(), wxDefaultPosition, wxSize(80, -1));
}

} // namespace

CDriverModDlg::CDriverModDlg(wxWindow* parent) : CKZVDialog(IDD_DRIVERMOD, parent)
{
    SetTitle(LoadAppString(kStrCaption));
    auto* limits = new wxFlexGridSizer(3, 4, 6);
    limits->Add(new wxStaticText(this, wxID_ANY, wxEmptyString));
    limits->Add(new wxStaticText(this, wxID_ANY, "ID_1024"));
    limits->Add(new wxStaticText(this, wxID_ANY, "ID_1025"));
    limits->Add(new wxStaticText(this, wxID_ANY, "ID_1016"), 0, wxALIGN_CENTER_VERTICAL);
    limits->Add(Edit(this, IDC_DRIVER_MAXANGLE));
    limits->Add(Edit(this, IDC_DRIVER_MAXWHEELANGLE));
    limits->Add(new wxStaticText(this, wxID_ANY, "ID_1017"), 0, wxALIGN_CENTER_VERTICAL);
    limits->Add(Edit(this, IDC_DRIVER_MAXRATE));
    limits->Add(Edit(this, IDC_DRIVER_MAXWHEELRATE));
    limits->Add(new wxStaticText(this, wxID_ANY, "ID_1018"), 0, wxALIGN_CENTER_VERTICAL);
    limits->Add(Edit(this, IDC_DRIVER_LOOKAHEAD));

    auto* model = new wxStaticBoxSizer(wxVERTICAL, this, "ID_1015");
    // wxRB_GROUP starts the group and the PID button must follow directly, because the radio
    // exchange numbers the buttons from this one: 0 here, 1 for PID.
    model->Add(new wxRadioButton(this, IDC_DRIVER_FUZZY, "ID_1019", wxDefaultPosition, wxDefaultSize, wxRB_GROUP), 0,
               wxALL, 3);
    model->Add(new wxRadioButton(this, IDC_DRIVER_PID, "ID_1020"), 0, wxALL, 3);
    auto* gains = new wxFlexGridSizer(2, 4, 6);
    const std::pair<const char*, int> rows[3] = {{"P:", IDC_DRIVER_P}, {"I:", IDC_DRIVER_I}, {"D:", IDC_DRIVER_D}};
    for (const auto& [label, id] : rows) {
        gains->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        gains->Add(Edit(this, id));
    }
    model->Add(gains, 0, wxLEFT, 20);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(limits, 0, wxALL, 8);
    column->Add(model, 0, wxALL | wxEXPAND, 8);
    column->Add(MakeOkCancel(), 0, wxALL | wxALIGN_RIGHT, 8);
    SetSizerAndFit(column);
}

void CDriverModDlg::SetValues(const DriverModelValues& values)
{
    m_dLookAhead = values.lookAhead;
    m_dMaxAngle = values.maxSteerAngle;
    m_dMaxRate = values.maxSteerRate;
    m_dP = values.p;
    m_dI = values.i;
    m_dD = values.d;
    m_dRatio = values.steeringRatio;
    m_nModel = values.modelChoice;
}

// The steering ratio is not copied back because the dialog merely uses it. The steering-wheel
// limits are left out too, as they follow from the road-wheel limits.
void CDriverModDlg::GetValues(DriverModelValues& values) const
{
    values.lookAhead = m_dLookAhead;
    values.maxSteerAngle = m_dMaxAngle;
    values.maxSteerRate = m_dMaxRate;
    values.p = m_dP;
    values.i = m_dI;
    values.d = m_dD;
    values.modelChoice = m_nModel;
}

int CDriverModDlg::OnInitDialog()
{
    CKZVDialog::OnInitDialog();
    // Needs m_nModel from SetValues, so the values must be handed over before the dialog runs.
    EnableGains();
    // The record holds road-wheel limits alone; the steering-wheel pair has to be worked out
    // before UpdateData(false) shows it.
    m_dMaxWheelAngle = m_dRatio * m_dMaxAngle;
    m_dMaxWheelRate = m_dRatio * m_dMaxRate;
    UpdateData(false);
    return 1;
}

void CDriverModDlg::DoDataExchange(ui::DataExchange* pDX)
{
    DDX_Double(pDX, IDC_DRIVER_LOOKAHEAD, m_dLookAhead);
    DDX_Degrees(pDX, IDC_DRIVER_MAXANGLE, m_dMaxAngle, 180.0);
    DDX_Degrees(pDX, IDC_DRIVER_MAXRATE, m_dMaxRate, 10000.0);
    // The steering-wheel maxima are 100 times the road-wheel ones, so derived values stay within
    // range for ratios up to 100.
    DDX_Degrees(pDX, IDC_DRIVER_MAXWHEELANGLE, m_dMaxWheelAngle, 18000.0);
    DDX_Degrees(pDX, IDC_DRIVER_MAXWHEELRATE, m_dMaxWheelRate, 1000000.0);
    DDX_Double(pDX, IDC_DRIVER_D, m_dD);
    DDX_Double(pDX, IDC_DRIVER_I, m_dI);
    DDX_Double(pDX, IDC_DRIVER_P, m_dP);
    ui::DDX_Radio(pDX, IDC_DRIVER_FUZZY, m_nModel);
}

void CDriverModDlg::EnableGains()
{
    // The gains are locked for model 0; an unset model of -1 leaves them open.
    for (int id : {IDC_DRIVER_P, IDC_DRIVER_I, IDC_DRIVER_D}) EnableDlgItem(id, m_nModel != 0);
}

bool CDriverModDlg::OnCommand(int code, int id, wxWindow* control)
{
    if ((id == IDC_DRIVER_FUZZY || id == IDC_DRIVER_PID) && code == ui::BN_CLICKED) {
        // The click has to reach m_nModel first, since EnableGains looks at the member and not at
        // the buttons.
        UpdateData(true);
        EnableGains();
        return true;
    }
    const bool coupled = id == IDC_DRIVER_MAXANGLE || id == IDC_DRIVER_MAXRATE || id == IDC_DRIVER_MAXWHEELANGLE ||
                         id == IDC_DRIVER_MAXWHEELRATE;
    if (coupled && code == ui::EN_KILLFOCUS) {
        UpdateData(true);
        // The floor of 0.01 keeps the two divisions below defined for a ratio of zero. With a
        // ratio of 16, a road-wheel angle of 30 degrees gives 480 at the steering wheel, and 360
        // entered there gives 22.5 at the road wheels.
        const double r = m_dRatio > 0.01 ? m_dRatio : 0.01;
        if (id == IDC_DRIVER_MAXANGLE)
            m_dMaxWheelAngle = m_dRatio * m_dMaxAngle;
        else if (id == IDC_DRIVER_MAXRATE)
            m_dMaxWheelRate = m_dRatio * m_dMaxRate;
        else if (id == IDC_DRIVER_MAXWHEELANGLE)
            m_dMaxAngle = m_dMaxWheelAngle / r;
        else
            m_dMaxRate = m_dMaxWheelRate / r;
        UpdateData(false);
        return true;
    }
    return CKZVDialog::OnCommand(code, id, control);
}

void InstallDriverModelDialog(wxWindow* parent)
{
    // The handler keeps the plain parent pointer, so that window must outlive the installed
    // handler. Each call builds a new dialog, and leaving it without OK returns false with the
    // caller's record untouched.
    SetDriverModelDialog([parent](DriverModelValues& values) {
        CDriverModDlg dlg(parent);
        dlg.SetValues(values);
        if (dlg.DoModal() != ui::IDOK) return false;
        dlg.GetValues(values);
        return true;
    });
}
