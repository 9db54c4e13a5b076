/*
 * Builds one of two dialog layouts for a slope polygon, moves values between the polygon and the
 * fields, and keeps linked fields in step during editing. The constructor sets ranges and units,
 * then creates the windows and registers the fields of the chosen layout. PreTranslateData loads
 * the fields, ControlNotify recomputes the partner of an edited field, and PostTranslateData
 * stores them. Angles are held in radians and gradients as plain ratios; degrees and percent exist
 * only in the display. EditFrictionPolygon picks the layout or passes a road's polygon on to the
 * road editor.
 */
#include "program/windows/terrain/ReibPolyDlg.h"

#include "kzvlib/KZVResourceHandler.h"
#include "platform/tensa/Units.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Notify.h"
#include "program/app/ColvexApp.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/core/UnitTexts.h"
#include "program/core/ValueRanges.h"
#include "program/model/terrain/SlopePolygon.h"
#include "tavlin/Event.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <cmath>
#include <numbers>

namespace {

using Tensa::kRadToDeg;
// Group numbers from here on belong to roads.
constexpr uint16_t kFirstRoadGroup = 32000;
// The surface classes' texts in the language file.
constexpr uint32_t kFirstSurfaceText = 275;
// Has to match the length of kSurfaceMue and the results 0 to 4 of SurfaceOf, because the combo
// index is used for both.
constexpr int kSurfaceCount = 5;
// Slopes are limited to ±89° and the gradients to ±5729 %, tan(89°).
constexpr double kMaxAngleDegrees = value_ranges::kMaxSlopeAngleDegrees;
constexpr double kMaxGradientPercent = 5729.0;

wxTextCtrl* NumberEdit(wxWindow* parent, int id)
{
    return new wxTextCtrl(parent, ui::ToWindowId(id), wxString(), wxDefaultPosition, wxSize(90, -1));
}

wxStaticText* Label(wxWindow* parent, const wxString& text, int id = wxID_ANY)
{
    return new wxStaticText(parent, id == wxID_ANY ? wxID_ANY : ui::ToWindowId(id), text);
}

} // namespace

// The limits are exclusive and lie so that each coefficient in kSurfaceMue finds its own index
// again: 0.8 gives 0, 0.5 gives 1, 0.4 is not above 0.4 and gives 2, 0.3 gives 3 and 0.1 gives 4.
// Values in between fall into the class whose limit they exceed first, so 0.45 gives 1.
int CReibPolyDlg::SurfaceOf(double mue)
{
    if (mue > 0.6) return 0;
    if (mue > 0.4) return 1;
    if (mue > 0.3) return 2;
    if (mue > 0.2) return 3;
    return 4;
}

// The layout follows from the dialog id alone, not from whether there is a polygon. Ranges and
// formats are set for the fields of both layouts, but only those of the built layout are
// registered as controls.
CReibPolyDlg::CReibPolyDlg(SlopePolygon* polygon, int dialogId, wxWindow* parent)
    : DDXDialogBase<KZVLib::CKZVDialog>(dialogId, parent), m_pPolygon(polygon), m_bFriction(dialogId == kFrictionDialog)
{
    m_mue.SetRange(0.01, 100.0);
    m_mue.SetFFormat(3, 15);
    // A start value; PreTranslateData replaces it with the polygon's coefficient or, in the
    // friction layout without a polygon, with the default.
    m_mue.m_value = 0.8;
    m_decel.SetRange(0.0, 1000.0);
    m_decel.SetConvFactor(g_m2Ft);
    m_decel.SetFFormat(2, 15);

    m_zRef.SetRange(value_ranges::kSlopeRefHeight.lo, value_ranges::kSlopeRefHeight.hi);
    m_zRef.SetConvFactor(g_m2Ft);
    m_zRef.SetFFormat(3, 15);
    // With these styles the limits count in the displayed unit. The angle limits are therefore
    // given in degrees and the gradient limits in percent, although the stored values are radians
    // and ratios.
    constexpr uint32_t kClampInDisplayUnits =
        Tavlin::DDXEdit::Clamp | Tavlin::DDXEdit::MinInDisplayUnits | Tavlin::DDXEdit::MaxInDisplayUnits;
    for (Tavlin::DDXDouble* angle : {&m_angleX, &m_angleY}) {
        angle->SetRange(-kMaxAngleDegrees, kMaxAngleDegrees);
        angle->SetStyle(kClampInDisplayUnits);
        angle->SetConvFactor(kRadToDeg);
        angle->SetFFormat(2, 15);
    }
    for (Tavlin::DDXDouble* gradient : {&m_gradientX, &m_gradientY}) {
        gradient->SetRange(-kMaxGradientPercent, kMaxGradientPercent);
        gradient->SetStyle(kClampInDisplayUnits);
        // The stored gradient is the tangent itself: 45 degrees is about 0.785 rad, its tangent is
        // 1.0, and the field shows 100.
        gradient->SetConvFactor(100.0);
        gradient->SetFFormat(2, 15);
    }
    for (Tavlin::DDXDouble* soil : {&m_k, &m_n, &m_z0})
        soil->SetRange(value_ranges::kSoilParameter.lo, value_ranges::kSoilParameter.hi);
    for (Tavlin::DDXDouble* soil : {&m_mueMin, &m_mueMax, &m_frictionLength})
        soil->SetRange(value_ranges::kSoilFriction.lo, value_ranges::kSoilFriction.hi);

    if (m_bFriction) {
        SetTitle("ID_344 ReibungsKoeffizient");
        BuildFrictionLayout();
        // The windows have been created by now, and the registered fields are exactly those for
        // which BuildFrictionLayout made a control.
        for (Tavlin::DDXControl* c : std::initializer_list<Tavlin::DDXControl*>{&m_surface, &m_mue, &m_decel})
            AddControl(c);
    } else {
        SetTitle("ID_271");
        BuildSlopeLayout();
        for (Tavlin::DDXControl* c : std::initializer_list<Tavlin::DDXControl*>{
                 &m_zRef, &m_angleX, &m_gradientX, &m_angleY, &m_gradientY, &m_softSoil, &m_k, &m_n, &m_z0, &m_mueMin,
                 &m_mueMax, &m_frictionLength})
            AddControl(c);
    }
}

void CReibPolyDlg::BuildFrictionLayout()
{
    // Three columns: label, number field, and a third cell that holds the surface list in the
    // first row and the unit in the second.
    auto* grid = new wxFlexGridSizer(3, 4, 6);
    grid->Add(Label(this, "ID_344"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(NumberEdit(this, IDC_MUE), 0, wxEXPAND);
    grid->Add(new wxChoice(this, ui::ToWindowId(IDC_SURFACE)), 0, wxEXPAND);
    grid->Add(Label(this, wxString::FromUTF8("ID_725 erreichbare Verz\u00F6gerung:")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(NumberEdit(this, IDC_DECEL), 0, wxEXPAND);
    grid->Add(Label(this, wxString::FromUTF8("m/s\u00B2"), IDC_DECEL_UNIT), 0, wxALIGN_CENTER_VERTICAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxALL, 8);
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);
}

void CReibPolyDlg::BuildSlopeLayout()
{
    auto* slopes = new wxFlexGridSizer(5, 4, 6);
    slopes->Add(Label(this, "ZRef [m]", IDC_ZREF_LABEL), 0, wxALIGN_CENTER_VERTICAL);
    slopes->Add(NumberEdit(this, IDC_ZREF), 0, wxEXPAND);
    // The reference height needs two of the five columns. The three empty cells fill up its row,
    // so that the next label starts a new one; a cell added above must take one of them away.
    slopes->AddSpacer(0);
    slopes->AddSpacer(0);
    slopes->AddSpacer(0);
    const struct {
        const char* label;
        int angle, gradient;
    } rows[] = {{"ID_345", IDC_ANGLE_X, IDC_GRADIENT_X}, {"ID_346", IDC_ANGLE_Y, IDC_GRADIENT_Y}};
    for (const auto& r : rows) {
        slopes->Add(Label(this, r.label), 0, wxALIGN_CENTER_VERTICAL);
        slopes->Add(NumberEdit(this, r.angle), 0, wxEXPAND);
        slopes->Add(Label(this, "ID_347"), 0, wxALIGN_CENTER_VERTICAL);
        slopes->Add(NumberEdit(this, r.gradient), 0, wxEXPAND);
        slopes->Add(Label(this, "%"), 0, wxALIGN_CENTER_VERTICAL);
    }

    auto* soil = new wxStaticBoxSizer(wxVERTICAL, this, "ID_348");
    // The controls inside a static box are made children of the box itself, as wx recommends for
    // wxStaticBoxSizer. The two inner groups below follow the same rule.
    wxWindow* soilBox = soil->GetStaticBox();
    soil->Add(new wxCheckBox(soilBox, ui::ToWindowId(IDC_SOFT_SOIL), "ID_349"), 0, wxALL, 4);
    auto* groups = new wxBoxSizer(wxHORIZONTAL);
    const struct {
        const char* caption;
        const char* labels[3];
        int ids[3];
    } boxes[] = {{"ID_337", {"k:", "n:", "z0:"}, {IDC_K, IDC_N, IDC_Z0}},
                 {"ID_338", {"\u00B5 min:", "\u00B5 max:", "k:"}, {IDC_MUE_MIN, IDC_MUE_MAX, IDC_FRICTION_LENGTH}}};
    for (const auto& b : boxes) {
        auto* group = new wxStaticBoxSizer(wxVERTICAL, soilBox, b.caption);
        auto* grid = new wxFlexGridSizer(2, 4, 6);
        for (int i = 0; i < 3; ++i) {
            grid->Add(Label(group->GetStaticBox(), wxString::FromUTF8(b.labels[i])), 0, wxALIGN_CENTER_VERTICAL);
            grid->Add(NumberEdit(group->GetStaticBox(), b.ids[i]), 0, wxEXPAND);
        }
        group->Add(grid, 0, wxALL, 4);
        groups->Add(group, 0, wxALL, 4);
    }
    soil->Add(groups, 0);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(slopes, 0, wxALL, 8);
    column->Add(soil, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);
}

int CReibPolyDlg::OnInitDialog()
{
    // The dialog borrows the main window's icons; without an application or a top-level main
    // window it keeps its own.
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr))
        SetIcons(top->GetIcons());
    WxDialogItemTexts texts(this);
    if (m_bFriction) {
        ReplaceWayUnitDlgItem(texts, IDC_DECEL_UNIT);
        // The list gets its entries before the base class initializes the dialog, since an index
        // can only select an entry that exists. Without language strings the entries are empty but
        // still five, so the indexes keep matching kSurfaceMue.
        if (auto* surfaces = ui::FindControlAs<wxChoice>(this, IDC_SURFACE)) {
            surfaces->Clear();
            const auto* strings = KZVLib::KZVResourceHandler::pKZVResourceHandler;
            for (int i = 0; i < kSurfaceCount; ++i)
                surfaces->Append(strings ? strings->LoadStringW(kFirstSurfaceText + i) : std::wstring());
        }
    }
    const int result = DDXDialogBase<KZVLib::CKZVDialog>::OnInitDialog();
    ReplaceWayUnitDlgItemBr(texts, IDC_ZREF_LABEL);
    // The unit texts may have changed the width of the labels, so the sizes are computed again
    // before the dialog is centred.
    Layout();
    Fit();
    CentreOnParent();
    return result;
}

int CReibPolyDlg::DoModal()
{
    // Through the one place that window tests answer modal dialogs at.
    return ui::FromWindowId(ui::RunModal(*this));
}

// Loads the fields of both layouts, including those not on show. PostTranslateData stores them all
// again, so a field it stores must also be loaded here, or OK would overwrite the polygon with a
// start value.
void CReibPolyDlg::PreTranslateData(ui::DataExchange*)
{
    if (m_pPolygon) {
        const SlopePolygon& p = *m_pPolygon;
        m_mue.m_value = p.m_dMue;
        m_angleX.m_value = p.GetSlopeAngleX();
        m_angleY.m_value = p.GetSlopeAngleY();
        m_gradientX.m_value = std::tan(m_angleX.m_value);
        m_gradientY.m_value = std::tan(m_angleY.m_value);
        const std::vector<Tensa::Vector2d>& outline = p.GetOutline();
        // The reference height is the height of the slope plane at the first outline point; a
        // polygon without an outline shows 0.
        m_zRef.m_value = outline.empty() ? 0.0 : p.HeightAt(outline[0].x, outline[0].y);
        m_softSoil.m_value = p.m_bSoftSoil;
        m_k.m_value = p.m_dK;
        m_n.m_value = p.m_dN;
        m_z0.m_value = p.m_dZ0;
        m_mueMin.m_value = p.m_dMueMin;
        m_mueMax.m_value = p.m_dMueMax;
        m_frictionLength.m_value = p.m_dFrictionLength;
    } else if (m_bFriction) {
        m_mue.m_value = g_dDefMue;
    }
    // The deceleration is not stored anywhere but derived from the coefficient: 0.8 * 9.81 gives
    // 7.848 m/s².
    m_decel.m_value = m_mue.m_value * kGravity;
    if (m_bFriction) m_surface.m_value = SurfaceOf(m_mue.m_value);
    EnableSoilFields(m_softSoil.m_value != 0);
}

// Gradient, deceleration and surface class are left out because they are other views of the angles
// and the coefficient. Without a polygon the friction layout changes the global default g_dDefMue
// instead.
void CReibPolyDlg::PostTranslateData(ui::DataExchange*)
{
    if (m_pPolygon) {
        SlopePolygon& p = *m_pPolygon;
        p.m_dMue = m_mue.m_value;
        p.SetRefHeight(m_zRef.m_value);
        p.SetSlope(m_angleX.m_value, m_angleY.m_value);
        p.m_bSoftSoil = m_softSoil.m_value;
        p.m_dK = m_k.m_value;
        p.m_dN = m_n.m_value;
        p.m_dZ0 = m_z0.m_value;
        p.m_dMueMin = m_mueMin.m_value;
        p.m_dMueMax = m_mueMax.m_value;
        p.m_dFrictionLength = m_frictionLength.m_value;
    } else if (m_bFriction) {
        g_dDefMue = m_mue.m_value;
    }
}

void CReibPolyDlg::EnableSoilFields(bool enable)
{
    for (int id : {IDC_K, IDC_N, IDC_Z0, IDC_MUE_MIN, IDC_MUE_MAX, IDC_FRICTION_LENGTH})
        Tavlin::DDXControlList::EnableDlgItem(id, enable);
}

// Each case reads the field just edited, computes its partner and writes that one to its control
// with UpdateData(false). The edited field itself is not touched, so the user's entry is not
// rounded by a conversion there and back.
void CReibPolyDlg::ControlNotify(Tavlin::ControlEvent& event, bool adjusting)
{
    if (adjusting) return;
    const int id = event.GetId();
    switch (event.GetType()) {
    case ui::CBN_SELCHANGE:
        // The range check protects the index into kSurfaceMue, also from the -1 of a list without
        // a selection. Entry 2 sets the coefficient to 0.4 and the deceleration to 3.924.
        if (id != IDC_SURFACE || m_surface.m_value < 0 || m_surface.m_value >= kSurfaceCount) return;
        m_mue.m_value = kSurfaceMue[m_surface.m_value];
        m_mue.UpdateData(false);
        m_decel.m_value = m_mue.m_value * kGravity;
        m_decel.UpdateData(false);
        return;
    case ui::EN_KILLFOCUS:
        switch (id) {
        case IDC_MUE:
            m_decel.m_value = m_mue.m_value * kGravity;
            m_decel.UpdateData(false);
            return;
        case IDC_DECEL:
            // The reverse of the IDC_MUE case: 4.905 m/s² gives the coefficient 0.5.
            m_mue.m_value = m_decel.m_value / kGravity;
            m_mue.UpdateData(false);
            return;
        case IDC_ANGLE_X:
            m_gradientX.m_value = std::tan(m_angleX.m_value);
            m_gradientX.UpdateData(false);
            return;
        case IDC_ANGLE_Y:
            m_gradientY.m_value = std::tan(m_angleY.m_value);
            m_gradientY.UpdateData(false);
            return;
        case IDC_GRADIENT_X:
            // atan undoes the tangent of the angle cases: an entry of 100 % is stored as 1.0 and
            // gives about 0.785 rad, shown as 45 degrees.
            m_angleX.m_value = std::atan(m_gradientX.m_value);
            m_angleX.UpdateData(false);
            return;
        case IDC_GRADIENT_Y:
            m_angleY.m_value = std::atan(m_gradientY.m_value);
            m_angleY.UpdateData(false);
            return;
        default: return;
        }
    case ui::BN_CLICKED:
        if (id == IDC_SOFT_SOIL && !m_bFriction) EnableSoilFields(m_softSoil.m_value != 0);
        return;
    default: return;
    }
}

// The friction mode is tested first, so in that mode a road's polygon gets the friction dialog as
// well. Outside it, a group number from kFirstRoadGroup on ends here, whether or not a road was
// found to edit.
void EditFrictionPolygon(SlopePolygon* polygon, wxWindow* parent)
{
    if (!polygon) return;
    int dialogId = CReibPolyDlg::kSlopeDialog;
    if (g_bFrictionPolyMode) {
        dialogId = CReibPolyDlg::kFrictionDialog;
    } else if (polygon->GetGroupNr() >= kFirstRoadGroup) {
        // A road's triangles are edited through their road.
        if (CRoadParams* road = polygon->GetRoad())
            if (CColvexApp* app = AppIfAny()) app->EditRoad(road);
        return;
    }
    CReibPolyDlg dialog(polygon, dialogId, parent);
    if (dialog.DoModal() != ui::IDOK) return;
    // An explicit redraw is needed only when Update reports false.
    if (!polygon->Update()) polygon->Redraw(true);
}
