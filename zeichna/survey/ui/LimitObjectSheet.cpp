/*
 * Edits a limit method object on three pages that are built from tables of fields and flags. The
 * pages work on the sheet's own copy: PreTranslateData reads it into the fields, and
 * PostTranslateData writes them back. DoModal hands the copy to the pages; before that they have
 * no object, and both transfers do nothing. The copy reaches the real object when the last
 * modified page is cleared, or at the end of ChangeSelObjAttributes after OK.
 */
#include "zeichna/survey/ui/LimitObjectSheet.h"

#include "platform/tensa/Units.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DataExchange.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/propui/ui/DrawColorPicker.h"
#include "zeichna/propui/ui/LayerComboBox.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace Zeichna {

namespace {

using Tensa::kRadToDeg;
constexpr int kColorChosen = 10028;
using V = LimitMethodValues;

wxString LibString(uint32_t id)
{
    std::wstring text;
    g_LibSettings.LoadStringId(id, &text);
    return wxString(text);
}

// Angles are held in radians and shown in degrees, so pi/2 appears as 90. A unit not listed is
// shown unscaled.
double UnitFactor(LimitField::Unit unit)
{
    switch (unit) {
    case LimitField::Length: return g_LibSettings.GetLengthFactor();
    case LimitField::Speed: return g_LibSettings.GetVelocityFactor();
    case LimitField::Accel: return g_LibSettings.GetAccelFactor();
    case LimitField::Degrees: return kRadToDeg;
    }
    return 1.0;
}

wxString UnitName(LimitField::Unit unit)
{
    switch (unit) {
    case LimitField::Length: return wxString(g_LibSettings.GetLengthUnitName());
    case LimitField::Speed: return wxString(g_LibSettings.GetVelocityUnitName());
    case LimitField::Accel: return wxString(g_LibSettings.GetAccelUnitName());
    case LimitField::Degrees: return wxString(L"°");
    }
    // An empty name still fills the third grid column, which keeps the rows aligned.
    return wxString();
}

} // namespace

CLimitObjectPage::CLimitObjectPage(wxWindow* parent, CDxfDraw* draw, uint32_t title, std::vector<LimitField> fields,
                                   std::vector<LimitFlag> flags)
    : DDXDialogBase<ui::PropertyPage>(parent, LibString(title)), m_pDraw(draw), m_fields(std::move(fields)),
      m_flags(std::move(flags))
{
    auto* grid = new wxFlexGridSizer(3, 4, 6);
    // One edit is appended per field, and below one check per flag, so the same index finds an
    // entry and its control. The transfers and UpdateEnabling rely on this.
    for (const LimitField& f : m_fields) {
        auto edit = std::make_unique<Tavlin::DDXDouble>(f.id, Tavlin::DDXControl::Manual);
        edit->SetRange(f.minimum, f.maximum);
        edit->SetConvFactor(UnitFactor(f.unit));
        edit->SetFFormat(f.decimals, 15);
        // An angle beyond a turn is brought back into it, not refused.
        if (f.unit == LimitField::Degrees) edit->SetStyle(Tavlin::DDXEdit::Periodic);
        grid->Add(new wxStaticText(this, wxID_ANY, f.label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxTextCtrl(this, ui::ToWindowId(f.id), wxString(), wxDefaultPosition, wxSize(80, -1)));
        grid->Add(new wxStaticText(this, wxID_ANY, UnitName(f.unit)), 0, wxALIGN_CENTER_VERTICAL);
        m_edits.push_back(std::move(edit));
    }
    auto* checks = new wxBoxSizer(wxVERTICAL);
    for (const LimitFlag& f : m_flags) {
        checks->Add(new wxCheckBox(this, ui::ToWindowId(f.id), f.label), 0, wxBOTTOM, 4);
        m_checks.push_back(std::make_unique<Tavlin::DDXCheck>(f.id, Tavlin::DDXControl::Immediate));
    }
    // Kept as a member because derived constructors add their own rows to it.
    m_pColumn = new wxBoxSizer(wxVERTICAL);
    m_pColumn->Add(checks, 0, wxALL, 8);
    m_pColumn->Add(grid, 0, wxALL, 8);
    SetSizer(m_pColumn);
    for (auto& e : m_edits) AddControl(e.get());
    for (auto& c : m_checks) AddControl(c.get());
}

CLimitObjectPage::~CLimitObjectPage() = default;

// Finds the edit by control ID, or gives null when the page has none with it.
Tavlin::DDXDouble* CLimitObjectPage::Field(int id) const
{
    for (const auto& e : m_edits)
        if (e->GetCtrlId() == id) return e.get();
    return nullptr;
}

Tavlin::DDXCheck* CLimitObjectPage::Check(int id) const
{
    for (const auto& c : m_checks)
        if (c->GetCtrlId() == id) return c.get();
    return nullptr;
}

int CLimitObjectPage::OnInitDialog()
{
    // The texts and the rows of the derived constructors are in place by now, so the smallest size
    // is taken from the finished column. The enabling comes last, as it reads the values of the
    // checks.
    KZVLib::SetupWindowTexts(this);
    m_pColumn->SetSizeHints(this);
    const int result = DDXDialogBase<ui::PropertyPage>::OnInitDialog();
    UpdateEnabling();
    return result;
}

void CLimitObjectPage::UpdateEnabling()
{
    // An ID of 0 fills an unused place in enables; Field finds no edit for it and it is skipped.
    // If two flags name the same field, the later flag decides.
    for (size_t i = 0; i < m_flags.size(); ++i)
        for (int id : m_flags[i].enables)
            if (Tavlin::DDXDouble* f = Field(id)) f->Enable(m_checks[i]->m_value ? 1 : 0);
}

bool CLimitObjectPage::OnApply()
{
    SetModified(false);
    return true;
}

void CLimitObjectPage::ControlNotify(Tavlin::ControlEvent& event, bool adjusting)
{
    // Only a flag can change what is enabled, so events from edits skip the update.
    if (Check(event.GetId())) UpdateEnabling();
    if (!adjusting) SetModified(true);
}

void CLimitObjectPage::PreTranslateData(ui::DataExchange*)
{
    if (!m_pObject) return;
    const V& v = m_pObject->GetValues();
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const LimitField& f = m_fields[i];
        // Fields tied to no member are left for LoadExtra to fill.
        if (f.dmember || f.fmember) m_edits[i]->m_value = LoadLimitField(v, f);
    }
    // A flag of 0 gives an unchecked box here, as for the mirror boxes. LoadExtra must therefore
    // run after this loop, or its values would be cleared again.
    for (size_t i = 0; i < m_flags.size(); ++i) m_checks[i]->m_value = (v.m_nFlags & m_flags[i].flag) ? 1 : 0;
    LoadExtra();
}

void CLimitObjectPage::PostTranslateData(ui::DataExchange*)
{
    if (!m_pObject) return;
    // Starts from the current values, so that those without a control on this page survive
    // SetValues.
    V v = m_pObject->GetValues();
    for (size_t i = 0; i < m_fields.size(); ++i) {
        StoreLimitField(v, m_fields[i], m_edits[i]->m_value);
    }
    for (size_t i = 0; i < m_flags.size(); ++i) StoreLimitFlag(v, m_flags[i], m_checks[i]->m_value != 0);
    m_pObject->SetValues(v);
    // Must follow SetValues: StoreExtra may change the object itself, and v, read earlier, would
    // put the old values back.
    StoreExtra();
}

CLimitObjectPageSetting::CLimitObjectPageSetting(wxWindow* parent, CDxfDraw* draw)
    : CLimitObjectPage(parent, draw, 48000, LimitSettingFields(), LimitSettingFlags())
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, "ID_485"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    m_pColor = new CXTPDrawColorPicker(this, ui::ToWindowId(IDC_COLOR));
    m_pColor->ModifyCPStyle(0, 0x80);
    row->Add(m_pColor);
    m_pColumn->Add(row, 0, wxALL, 8);
}

// The colour is neither a field nor a flag of the tables, so it is moved separately.
void CLimitObjectPageSetting::LoadExtra()
{
    m_pColor->SetColor(m_pObject->GetValues().m_crCurve);
}

void CLimitObjectPageSetting::StoreExtra()
{
    // Reads the values anew to keep what PostTranslateData has just stored.
    V v = m_pObject->GetValues();
    v.m_crCurve = m_pColor->GetColor();
    m_pObject->SetValues(v);
}

CLimitObjectPageLimits::CLimitObjectPageLimits(wxWindow* parent, CDxfDraw* draw)
    : CLimitObjectPage(parent, draw, 48027, LimitLimitsFields(), LimitLimitsFlags())
{}

// The mirror boxes carry flag 0 because they are not bits of m_nFlags; LoadExtra and StoreExtra
// move them.
CLimitObjectPageDiag::CLimitObjectPageDiag(wxWindow* parent, CDxfDraw* draw)
    : CLimitObjectPage(parent, draw, 48011, LimitDiagFields(),
                       {{IDC_MIRROR_X, "ID_8035", 0, {0, 0}}, {IDC_MIRROR_Y, "ID_8036", 0, {0, 0}}})
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, "ID_8041"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    m_pLayers = new CLayerComboBox(this, ui::ToWindowId(IDC_LAYER), wxDefaultPosition, wxSize(160, -1));
    row->Add(m_pLayers);
    // Position 0 puts the layer row above the checks and the grid.
    m_pColumn->Insert(0, row, 0, wxALL, 8);
}

int CLimitObjectPageDiag::OnInitDialog()
{
    // The list must hold the drawing's layers before LoadExtra selects the object's layer in it.
    m_pLayers->Reset(m_pDraw);
    return CLimitObjectPage::OnInitDialog();
}

// The numbers are control IDs from LimitDiagFields. They must stay in that table, since the
// results of Field are used without a test for null.
void CLimitObjectPageDiag::LoadExtra()
{
    const V& v = m_pObject->GetValues();
    Field(1141)->m_value = v.m_dSMax;
    Field(1008)->m_value = v.m_dVMax;
    Field(1009)->m_value = v.m_dVScaling;
    Field(1017)->m_value = v.m_dRotation;
    Field(1015)->m_value = v.m_Origin.x;
    Field(1016)->m_value = v.m_Origin.y;
    Check(IDC_MIRROR_X)->m_value = v.m_bMirrorX ? 1 : 0;
    Check(IDC_MIRROR_Y)->m_value = v.m_bMirrorY ? 1 : 0;
    m_pLayers->SetCurLayer(m_pObject->GetLayer());
}

void CLimitObjectPageDiag::PostTranslateData(ui::DataExchange*)
{
    if (!m_pObject) return;
    // The frame and placement go through the object's setters, which keep its bounds right.
    V v = m_pObject->GetValues();
    for (size_t i = 0; i < m_fields.size(); ++i) StoreLimitField(v, m_fields[i], m_edits[i]->m_value);
    // Comes before the setters, because v may still hold the old frame and would undo what they
    // set.
    m_pObject->SetValues(v);
    m_pObject->SetSMax(Field(1141)->m_value);
    m_pObject->SetVMax(Field(1008)->m_value);
    m_pObject->SetVScaling(Field(1009)->m_value);
    m_pObject->SetOffsetPoint({Field(1015)->m_value, Field(1016)->m_value});
    m_pObject->SetRotationAngle(Field(1017)->m_value);
    StoreExtra();
}

void CLimitObjectPageDiag::StoreExtra()
{
    m_pObject->SetMirrorX(Check(IDC_MIRROR_X)->m_value);
    m_pObject->SetMirrorY(Check(IDC_MIRROR_Y)->m_value);
    // Without a selected layer the object stays on its own.
    if (Layer* layer = m_pLayers->GetCurLayer()) m_pObject->SetLayer(layer);
}

CLimitObjectSheet::CLimitObjectSheet(CDxfDraw* draw, const wxString& caption, wxWindow* parent, int startPage)
    : ui::PropertySheet(caption, parent, startPage), m_pCopy(new CLimitMethodObject()),
      m_pSetting(new CLimitObjectPageSetting(GetBookCtrl(), draw)),
      m_pLimits(new CLimitObjectPageLimits(GetBookCtrl(), draw)), m_pDiag(new CLimitObjectPageDiag(GetBookCtrl(), draw))
{
    // The order of adding gives the pages the indexes 0, 1 and 2, which OnPageModified uses as bit
    // numbers.
    AddPage(m_pSetting);
    AddPage(m_pLimits);
    AddPage(m_pDiag);
    // The caption's question mark is the toolkit's.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_CONTEXTHELP);
    Fit();
}

CLimitObjectSheet::~CLimitObjectSheet() = default;

int CLimitObjectSheet::DoModal()
{
    // The pages borrow the copy, which the sheet owns. They need it before the dialog starts, or
    // their fields would not be loaded.
    for (CLimitObjectPage* p : std::initializer_list<CLimitObjectPage*>{m_pSetting, m_pLimits, m_pDiag})
        p->m_pObject = m_pCopy.get();
    return ui::PropertySheet::DoModal();
}

void CLimitObjectSheet::OnPageModified(int index, bool changed)
{
    // The mask has 32 bits, so a larger index has no place in it.
    if (index < 0 || index >= 32) return;
    const uint32_t bit = 1u << index;
    if (changed) {
        m_nModifiedPages |= bit;
        return;
    }
    // Clearing a page while nothing is marked must not write to the target.
    if (m_nModifiedPages == 0) return;
    m_nModifiedPages &= ~bit;
    // Waits for the last marked page. With pages 0 and 2 changed the mask is 5; clearing page 0
    // leaves 4, and only clearing page 2 gives 0 and passes the copy on.
    if (m_nModifiedPages == 0 && m_pTarget) {
        *m_pTarget = *m_pCopy;
        m_pTarget->Redraw(true);
    }
}

// Returns true only after OK. After a cancel the object keeps what was passed on while the sheet
// was open, because m_pTarget points straight at it.
bool ChangeSelObjAttributes(CLimitMethodObject& object, CDxfDraw* draw, wxWindow* parent)
{
    CLimitObjectSheet sheet(draw, LibString(48012), parent, 0);
    *sheet.m_pCopy = object;
    sheet.m_pTarget = &object;
    if (sheet.DoModal() != ui::IDOK) return false;
    object = *sheet.m_pCopy;
    return true;
}

} // namespace Zeichna
