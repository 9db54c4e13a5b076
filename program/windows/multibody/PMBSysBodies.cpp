/*
 * Builds the bodies page and moves one body's values between its fields and the system. m_nFilter
 * picks the subsystem listed, -1 meaning all, while m_nSelected is the body's index in the whole
 * system, or -1 for none. PreTranslateData copies the selected body into the field values and
 * PostTranslateData copies them back. Shape and mass edits also reach the body as soon as their
 * field loses focus, so that the inertia tensor can be recalculated from them if the user agrees.
 * Deleting shifts the indices behind the gap, so selection and combo are renewed before the fields
 * are loaded again.
 */
#include "program/windows/multibody/PMBSysBodies.h"

#include "platform/fw/MessageService.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DrawingSurface.h"
#include "platform/ui/Modal.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/core/AppHelpers.h"
#include "program/core/MessageBoxes.h"
#include "program/core/UnitTexts.h"
#include "program/model/multibody/MBSystem.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/colordlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

constexpr uint32_t kTitle = 6331;
// The page shows these two colours until a body is loaded and again whenever none is selected.
constexpr uint32_t kDefaultColour1 = MBRgb(100, 149, 237);
constexpr uint32_t kDefaultColour2 = MBRgb(220, 220, 220);

// Red sits in the low byte, green and blue in the next two: 0xED9564 gives red 100, green 149 and
// blue 237.
wxColour ToColour(uint32_t c)
{
    return wxColour(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
}

uint32_t FromColour(const wxColour& c)
{
    return MBRgb(c.Red(), c.Green(), c.Blue());
}

// With wxTE_PROCESS_ENTER the Enter key arrives as a text event of the field instead of pressing
// the dialog's default button.
wxTextCtrl* Edit(wxWindow* parent, int id, int width = 64)
{
    return new wxTextCtrl(parent, ui::ToWindowId(id), wxString(), wxDefaultPosition, wxSize(width, -1),
                          wxTE_PROCESS_ENTER);
}

// A negative id means the label is never looked up again; labels whose text changes later need an
// id of their own.
wxStaticText* Label(wxWindow* parent, const wxString& text, int id = -1)
{
    return new wxStaticText(parent, id < 0 ? wxID_ANY : ui::ToWindowId(id), text);
}

} // namespace

CPMBSysBodies::CPMBSysBodies(wxWindow* parent)
    : CMBPageBase(parent, kTitle, "Bodies", IDC_SUBSYSTEM, IDC_BODY, IDC_PREVIEW), m_Colour1(kDefaultColour1),
      m_Colour2(kDefaultColour2)
{
    m_name.SetMaxLength(256);
    m_system.SetRange(0, 1000000);
    for (Tavlin::DDXDouble* axis : {&m_a, &m_b, &m_c}) {
        axis->SetRange(0.01, 100);
        axis->SetConvFactor(g_m2Ft);
        axis->SetFFormat(3, 8);
    }
    m_n.SetRange(1, 10);
    m_n.SetGFormat(6);
    m_mass.SetRange(0.001, 1000000);
    m_mass.SetConvFactor(g_kg2Lb);
    m_mass.SetGFormat(8);
    // The diagonal terms must stay above zero, at least 1e-6, while the products of inertia off
    // the diagonal may take either sign.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            Tavlin::DDXDouble& f = m_inertia[size_t(r)][size_t(c)];
            f.SetRange(r == c ? 1e-6 : -1000000, 1000000);
            f.SetFFormat(3, 9);
        }
    m_stiffness.SetRange(1e-6, 1e12);
    m_stiffness.SetConvFactor(g_Npm2Lbpin);
    m_stiffness.SetGFormat(9);
    m_hysteresis.SetRange(1e-6, 1e12);
    m_hysteresis.SetGFormat(9);
    for (Tavlin::DDXDouble* friction : {&m_frictionCars, &m_frictionGround}) {
        friction->SetRange(0, 20);
        friction->SetGFormat(6);
    }
    // PreTranslateData leaves shape and mass alone while no body is selected, so their first
    // values have to come from here. Hysteresis and friction it resets to these same numbers, 0.1
    // and 0.6; keep both places alike.
    m_hysteresis.m_value = 0.1;
    m_frictionCars.m_value = m_frictionGround.m_value = 0.6;
    m_a.m_value = m_b.m_value = m_c.m_value = 1;
    m_n.m_value = 2;
    m_mass.m_value = 1;

    AddControl(&m_name);
    AddControl(&m_a);
    AddControl(&m_b);
    AddControl(&m_c);
    AddControl(&m_n);
    AddControl(&m_mass);
    for (auto& row : m_inertia)
        for (auto& f : row) AddControl(&f);
    AddControl(&m_stiffness);
    AddControl(&m_hysteresis);
    AddControl(&m_frictionCars);
    AddControl(&m_frictionGround);
    AddControl(&m_system);
    AddControl(&m_bothSides);

    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(MakeSubsystemCombo(), 0, wxEXPAND | wxBOTTOM, 3);
    left->Add(MakeElementCombo(), 0, wxEXPAND | wxBOTTOM, 3);
    left->Add(Edit(this, IDC_NAME, 200), 0, wxEXPAND | wxBOTTOM, 6);
    // The three labels given an id are those OnInitDialog passes to the unit helpers. The text
    // here is the metric one.
    left->Add(Label(this, "Semi-axes a, b, c [m] and exponent n", IDC_GEOMETRY_LABEL), 0, wxBOTTOM, 2);
    auto* geometry = new wxBoxSizer(wxHORIZONTAL);
    for (const int id : {IDC_A, IDC_B, IDC_C, IDC_N}) geometry->Add(Edit(this, id, 56), 0, wxRIGHT, 3);
    left->Add(geometry, 0, wxBOTTOM, 6);
    auto* mass = new wxBoxSizer(wxHORIZONTAL);
    mass->Add(Label(this, "Mass"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    mass->Add(Edit(this, IDC_MASS, 80), 0, wxRIGHT, 4);
    mass->Add(Label(this, "kg", IDC_MASS_LABEL), 0, wxALIGN_CENTER_VERTICAL);
    left->Add(mass, 0, wxBOTTOM, 6);
    left->Add(Label(this, "Inertia tensor [kg m\u00b2]"), 0, wxBOTTOM, 2);
    // The sizer fills row by row, as kInertiaIds is laid out, so the cell in row r and column c
    // belongs to m_inertia[r][c].
    auto* grid = new wxGridSizer(3, 3, 2, 3);
    for (const auto& row : kInertiaIds)
        for (const int id : row) grid->Add(Edit(this, id, 72));
    left->Add(grid, 0, wxBOTTOM, 6);
    auto* contact = new wxFlexGridSizer(2, 2, 4);
    contact->Add(Label(this, "Stiffness [N/m]", IDC_STIFFNESS_LABEL), 0, wxALIGN_CENTER_VERTICAL);
    contact->Add(Edit(this, IDC_STIFFNESS, 90));
    contact->Add(Label(this, "Restitution"), 0, wxALIGN_CENTER_VERTICAL);
    contact->Add(Edit(this, IDC_HYSTERESIS, 90));
    contact->Add(Label(this, "Friction to vehicles"), 0, wxALIGN_CENTER_VERTICAL);
    contact->Add(Edit(this, IDC_FRICTION_CARS, 90));
    contact->Add(Label(this, "Friction to ground"), 0, wxALIGN_CENTER_VERTICAL);
    contact->Add(Edit(this, IDC_FRICTION_GROUND, 90));
    left->Add(contact, 0, wxBOTTOM, 6);
    auto* swatches = new wxBoxSizer(wxHORIZONTAL);
    m_pSwatch1 = new wxPanel(this, ui::ToWindowId(IDC_COLOUR1), wxDefaultPosition, wxSize(40, 20), wxBORDER_SIMPLE);
    m_pSwatch2 = new wxPanel(this, ui::ToWindowId(IDC_COLOUR2), wxDefaultPosition, wxSize(40, 20), wxBORDER_SIMPLE);
    swatches->Add(Label(this, "Colours"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    swatches->Add(m_pSwatch1, 0, wxRIGHT, 4);
    swatches->Add(m_pSwatch2);
    left->Add(swatches);
    // A plain panel sends no button command, so the mouse press is bound here and does not pass
    // through OnCommand.
    m_pSwatch1->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { OnColour(1); });
    m_pSwatch2->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { OnColour(2); });

    auto* right = new wxBoxSizer(wxVERTICAL);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ui::ToWindowId(IDC_ADD), "Add"), 0, wxRIGHT, 3);
    buttons->Add(new wxButton(this, ui::ToWindowId(IDC_DELETE), "Delete"), 0, wxRIGHT, 3);
    buttons->Add(new wxButton(this, ui::ToWindowId(IDC_DELETE_ALL), "Delete all"), 0, wxRIGHT, 6);
    buttons->Add(Label(this, "System"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 3);
    buttons->Add(Edit(this, IDC_SYSTEM, 70));
    right->Add(buttons, 0, wxBOTTOM, 4);
    right->Add(new wxCheckBox(this, ui::ToWindowId(IDC_BOTH_SIDES), "Contact with both sides of vehicle drawings"), 0,
               wxBOTTOM, 4);
    right->Add(MakePreview(wxSize(260, 250)), 1, wxEXPAND | wxBOTTOM, 3);
    right->Add(MakeViewRadios());

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(left, 0, wxALL, 6);
    row->Add(right, 1, wxEXPAND | wxALL, 6);
    SetSizerAndFit(row);
    ShowSwatches();
}

// Selection and filter are cleared before the combos are filled, so the page does not start with
// an index left from an earlier use. The base call comes last, when labels, combos and enabling
// are in place.
int CPMBSysBodies::OnInitDialog()
{
    WxDialogItemTexts texts(this);
    ReplaceWayUnitDlgItemBr(texts, IDC_GEOMETRY_LABEL);
    ReplaceMassUnitDlgItem(texts, IDC_MASS_LABEL);
    ReplaceStiffUnitDlgItem(texts, IDC_STIFFNESS_LABEL);
    m_nSelected = -1;
    m_nFilter = -1;
    FillSubsystemCombo();
    FillElementCombo();
    ApplyEnabling();
    SetViewDirection(kViewTop);
    return CMBPageBase::OnInitDialog();
}

// Gives null without a system, without a selection and for an index past the end, so callers need
// just one test. Ask again after a body was added or removed, because the same index may then mean
// another body.
CMultiBodyElement* CPMBSysBodies::SelectedBody() const
{
    if (!m_pSystem || m_nSelected < 0 || size_t(m_nSelected) >= m_pSystem->BodyCount()) return nullptr;
    return &m_pSystem->Body(size_t(m_nSelected));
}

// The text counts from 1 and the item data from 0, both over the whole system and not within the
// filter. With filter 2 and a match at index 4 the entry reads "5 - " and the name, and carries 4.
// m_pSystem must be set.
void CPMBSysBodies::ListElements(std::vector<ElementItem>& items) const
{
    for (size_t i = 0; i < m_pSystem->BodyCount(); ++i) {
        const CMultiBodyElement& b = m_pSystem->Body(i);
        if (m_nFilter == -1 || b.System == m_nFilter)
            items.emplace_back(std::to_wstring(i + 1) + L" - " + b.m_strName, static_cast<int>(i));
    }
}

// What counts is whether the filter lists a body, not whether one is selected. Add is not in the
// list, so an empty system can still get its first body.
void CPMBSysBodies::ApplyEnabling()
{
    const bool any = m_pSystem && m_pSystem->GetBodyCount(m_nFilter) > 0;
    for (const int id :
         std::initializer_list<int>{IDC_A, IDC_B, IDC_C, IDC_N, IDC_MASS, IDC_BODY, IDC_DELETE, IDC_DELETE_ALL})
        EnableDlgItem(id, any);
    for (const auto& row : kInertiaIds)
        for (const int id : row) EnableDlgItem(id, any);
    // Only the Blank bit changes; the other style bits of the name field are kept. Before the page
    // is initialised the new style is just stored, without a transfer to the window.
    const uint32_t style = m_name.GetStyle();
    m_name.SetStyle(any ? (style & ~uint32_t(Tavlin::DDXEdit::Blank)) : (style | Tavlin::DDXEdit::Blank));
    if (IsInitialized()) m_name.UpdateData(false);
}

// Loads the page from the selected body. Under m_bCopy it stops after shape, mass and inertia, so
// name, friction, contact values, system and colours stay as the page has them and
// PostTranslateData can give them to the new body.
void CPMBSysBodies::PreTranslateData(ui::DataExchange*)
{
    CMultiBodyElement* body = SelectedBody();
    if (!body) {
        m_name.m_value.clear();
        m_hysteresis.m_value = 0.1;
        m_frictionCars.m_value = m_frictionGround.m_value = 0.6;
        m_stiffness.m_value = 0;
        m_bothSides.m_value = 0;
        m_Colour1 = kDefaultColour1;
        m_Colour2 = kDefaultColour2;
        ShowSwatches();
        return;
    }
    m_a.m_value = body->m_dA;
    m_b.m_value = body->m_dB;
    m_c.m_value = body->m_dC;
    m_n.m_value = body->m_dN;
    m_mass.m_value = body->m_dMass;
    // CalcInertia writes to the body itself and so has to run before the grid is read from it.
    // m_bRecalc is set only while AskRecalcInertia runs; an ordinary load shows the stored tensor,
    // even one typed by hand.
    if (m_bRecalc) body->CalcInertia();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m_inertia[size_t(r)][size_t(c)].m_value = body->m_Inertia(r, c);
    if (m_bCopy) return;
    m_name.m_value = body->m_strName;
    m_frictionCars.m_value = body->m_dFrictionCars;
    m_frictionGround.m_value = body->m_dFrictionGround;
    m_hysteresis.m_value = body->m_dHysteresis;
    m_stiffness.m_value = body->m_dStiffness;
    m_system.m_value = body->System;
    m_bothSides.m_value = body->bFrontAndBackCarContact;
    m_Colour1 = body->m_Colour1;
    m_Colour2 = body->m_Colour2;
    ShowSwatches();
}

// The counterpart of PreTranslateData: under m_bCopy the body keeps its own shape, mass and
// inertia and takes the rest from the page. Without a selected body nothing is stored.
void CPMBSysBodies::PostTranslateData(ui::DataExchange*)
{
    CMultiBodyElement* body = SelectedBody();
    if (!body) return;
    if (!m_bCopy) {
        body->SetSemiAxisA(m_a.m_value);
        body->SetSemiAxisB(m_b.m_value);
        body->SetSemiAxisC(m_c.m_value);
        body->SetExponent(m_n.m_value);
        body->m_dMass = m_mass.m_value;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) body->m_Inertia(r, c) = m_inertia[size_t(r)][size_t(c)].m_value;
    }
    body->m_strName = m_name.m_value;
    body->m_dFrictionCars = m_frictionCars.m_value;
    body->m_dFrictionGround = m_frictionGround.m_value;
    body->m_dHysteresis = m_hysteresis.m_value;
    body->m_dStiffness = m_stiffness.m_value;
    body->System = m_system.m_value;
    body->bFrontAndBackCarContact = m_bothSides.m_value;
    body->m_Colour1 = m_Colour1;
    body->m_Colour2 = m_Colour2;
}

// Handles edits of the selected body. For the four shape fields and the mass, the new value goes
// to the body first, because CalcInertia works on the body and not on the page.
void CPMBSysBodies::ControlNotify(Tavlin::ControlEvent& event, bool)
{
    // The question box takes the focus and can set off another kill-focus event; without this test
    // that event could ask a second time.
    if (m_bRecalc) return;
    CMultiBodyElement* body = SelectedBody();
    if (!body) return;
    if (event.GetType() == ui::EN_KILLFOCUS) {
        bool ask = true;
        switch (event.GetId()) {
        case IDC_A: body->SetSemiAxisA(m_a.m_value); break;
        case IDC_B: body->SetSemiAxisB(m_b.m_value); break;
        case IDC_C: body->SetSemiAxisC(m_c.m_value); break;
        case IDC_N: body->SetExponent(m_n.m_value); break;
        case IDC_MASS: body->m_dMass = m_mass.m_value; break;
        default: ask = false; break;
        }
        if (ask) {
            // The mass does not alter the outline, so only a shape change needs the preview
            // redrawn.
            if (event.GetId() != IDC_MASS) RepaintPage();
            AskRecalcInertia();
        }
    }
    SetModified(true);
}

// On yes, UpdateData(false) reaches PreTranslateData with m_bRecalc set, which recalculates the
// tensor and shows it. On any other answer the tensor stays as it is. The flag must be set before
// the box opens and cleared after the load.
void CPMBSysBodies::AskRecalcInertia()
{
    m_bRecalc = 1;
    const std::wstring question = MBPageText(kStrRecalcInertia, L"Recalculate the inertia tensor?");
    if (ConfirmTaskDialog(this, question, fw::MB_YESNO, kRecalcInertiaAnswer) == fw::IDYES) UpdateData(false);
    m_bRecalc = 0;
}

// Compares the five values that determine the inertia before and after the base call, to catch an
// edit that only this call brings in. ControlNotify has then not asked about it. If the base
// refuses to leave the page, nothing is asked.
bool CPMBSysBodies::OnKillActive()
{
    const double shown[5] = {m_a.m_value, m_b.m_value, m_c.m_value, m_n.m_value, m_mass.m_value};
    if (!CMBPageBase::OnKillActive()) return false;
    const double now[5] = {m_a.m_value, m_b.m_value, m_c.m_value, m_n.m_value, m_mass.m_value};
    bool changed = false;
    for (int i = 0; i < 5; ++i) changed = changed || now[i] != shown[i];
    if (SelectedBody() && changed) AskRecalcInertia();
    return true;
}

bool CPMBSysBodies::OnCommand(int code, int id, wxWindow* control)
{
    if (code == ui::BN_CLICKED) {
        switch (id) {
        case IDC_ADD: OnAdd(); return true;
        case IDC_DELETE: OnDelete(); return true;
        case IDC_DELETE_ALL: OnDeleteAll(); return true;
        default: break;
        }
    }
    return CMBPageBase::OnCommand(code, id, control);
}

void CPMBSysBodies::OnAdd()
{
    AddFromPage();
}

// Relies on AddBody appending: with two bodies present the new one gets index 2.
int32_t CPMBSysBodies::AddElement()
{
    m_pSystem->AddBody();
    return int32_t(m_pSystem->BodyCount()) - 1;
}

void CPMBSysBodies::RemoveElement(int32_t index)
{
    m_pSystem->RemoveBody(index);
}

// A body of another subsystem switches the filter to it.
void CPMBSysBodies::OnElementAdded()
{
    const int32_t system = m_pSystem->Body(size_t(m_nSelected)).System;
    // The filter for all subsystems is -1 and the page's range for a system starts at 0, so adding
    // a body also ends the view of all and lists just the new body's subsystem.
    if (system != m_nFilter) {
        m_nFilter = system;
        FillSubsystemCombo();
    }
}

// Deletes the selected body and selects its neighbour in the filtered list: the entry that moves
// into its place or, at the end of the list, the one before.
void CPMBSysBodies::OnDelete()
{
    if (!SelectedBody() || !m_pElementCombo) return;
    const int deleted = m_nSelected;
    m_pSystem->RemoveBody(deleted);
    // The combo still holds the old list with the old indices, which is what finds the neighbour.
    // It is refilled only after m_nSelected has been worked out.
    int at = m_pElementCombo->GetSelection();
    if (at >= 0) m_pElementCombo->Delete(static_cast<unsigned>(at));
    const int left = static_cast<int>(m_pElementCombo->GetCount());
    if (left == 0) {
        // The filtered subsystem has no bodies left, so the page goes back to showing all, with
        // nothing selected.
        m_nFilter = -1;
        FillSubsystemCombo();
        m_nSelected = -1;
    } else {
        if (at < 0 || at >= left) at = left - 1;
        const int data =
            static_cast<int>(reinterpret_cast<intptr_t>(m_pElementCombo->GetClientData(static_cast<unsigned>(at))));
        // The bodies behind the deleted one moved down by one.
        m_nSelected = data > deleted ? data - 1 : data;
    }
    FillElementCombo();
    UpdateData(false);
    SetModified(true);
    RepaintPage();
    ApplyEnabling();
}

void CPMBSysBodies::OnDeleteAll()
{
    if (!m_pSystem) return;
    std::vector<int> indices;
    m_pSystem->GetSubsystemBodyIndices(m_nFilter, indices);
    if (indices.empty()) return;
    // Goes from the back so that each removal shifts only bodies already dealt with. For indices
    // 1, 3, 4 it removes 4, 3, 1; from the front, removing 1 would turn 3 into 2 and hit the wrong
    // body. This needs the list in ascending order.
    for (auto it = indices.rbegin(); it != indices.rend(); ++it) m_pSystem->RemoveBody(*it);
    m_nFilter = -1;
    FillSubsystemCombo();
    m_nSelected = -1;
    FillElementCombo();
    SetModified(true);
    RepaintPage();
    UpdateData(false);
    ApplyEnabling();
}

// Changes the page's colour even without a selected body; the next body added takes it over
// through PostTranslateData. With a body selected the colour is stored at once, and the page
// counts as modified only if it differs.
void CPMBSysBodies::OnColour(int which)
{
    uint32_t& colour = which == 1 ? m_Colour1 : m_Colour2;
    wxColourData data;
    data.SetChooseFull(true);
    data.SetColour(ToColour(colour));
    wxColourDialog dialog(this, &data);
    if (ui::RunModal(dialog) == wxID_OK) {
        colour = FromColour(dialog.GetColourData().GetColour());
        if (CMultiBodyElement* body = SelectedBody()) {
            uint32_t& stored = which == 1 ? body->m_Colour1 : body->m_Colour2;
            if (stored != colour) {
                stored = colour;
                SetModified(true);
            }
        }
    }
    RepaintPage();
}

void CPMBSysBodies::ShowSwatches()
{
    if (m_pSwatch1) m_pSwatch1->SetBackgroundColour(ToColour(m_Colour1));
    if (m_pSwatch2) m_pSwatch2->SetBackgroundColour(ToColour(m_Colour2));
}

// Setting a background colour alone need not repaint a panel, hence the Refresh calls before the
// base redraws its part.
void CPMBSysBodies::RepaintPage()
{
    ShowSwatches();
    if (m_pSwatch1) m_pSwatch1->Refresh();
    if (m_pSwatch2) m_pSwatch2->Refresh();
    CMBPageBase::RepaintPage();
}

int CPMBSysBodies::PickElement(Zeichna::DrawContext& dc, int start)
{
    return PickBodyAt(dc, start);
}

// Draws the box as 12 separate lines, two points each. Corners 0 to 3 must run around one face and
// 4 to 7 around the opposite one, with corner i + 4 facing corner i; in another order the lines
// would cross the box.
void CPMBSysBodies::DrawPreviewMarks(Zeichna::DrawContext& dc)
{
    const Tensa::Vector3d* k = m_markCorners;
    // The first face, the opposite face and the four edges between them.
    const Tensa::Vector3d edges[24] = {k[0], k[1], k[1], k[2], k[2], k[3], k[3], k[0], k[4], k[5], k[5], k[6],
                                       k[6], k[7], k[7], k[4], k[0], k[4], k[1], k[5], k[2], k[6], k[3], k[7]};
    dc.DrawLines(12, edges);
}
