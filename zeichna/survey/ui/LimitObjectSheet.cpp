#include "zeichna/survey/ui/LimitObjectSheet.h"

#include "platform/ui/ControlLookup.h"
#include "platform/ui/DataExchange.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/propui/ui/DrawColorPicker.h"
#include "zeichna/propui/ui/LayerComboBox.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <numbers>

namespace Zeichna {

namespace {

constexpr double kRadToDeg = 57.29577951308232;
constexpr int kColorChosen = 10028;
using V = LimitMethodValues;

wxString LibString(uint32_t id)
{
    std::wstring text;
    g_LibSettings.LoadStringId(id, &text);
    return wxString(text);
}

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
    return wxString();
}

LimitField D(int id, const char* label, double V::*m, LimitField::Unit u, double lo, double hi, int dec,
             bool neg = false)
{
    return {id, label, m, nullptr, u, lo, hi, dec, neg};
}

LimitField F(int id, const char* label, float V::*m, LimitField::Unit u, double lo, double hi, int dec)
{
    return {id, label, nullptr, m, u, lo, hi, dec, false};
}

} // namespace

CLimitObjectPage::CLimitObjectPage(wxWindow* parent, CDxfDraw* draw, uint32_t title, std::vector<LimitField> fields,
                                   std::vector<LimitFlag> flags)
    : DDXDialogBase<ui::PropertyPage>(parent, LibString(title)), m_pDraw(draw), m_fields(std::move(fields)),
      m_flags(std::move(flags))
{
    auto* grid = new wxFlexGridSizer(3, 4, 6);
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
    m_pColumn = new wxBoxSizer(wxVERTICAL);
    m_pColumn->Add(checks, 0, wxALL, 8);
    m_pColumn->Add(grid, 0, wxALL, 8);
    SetSizer(m_pColumn);
    for (auto& e : m_edits) AddControl(e.get());
    for (auto& c : m_checks) AddControl(c.get());
}

CLimitObjectPage::~CLimitObjectPage() = default;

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
    KZVLib::SetupWindowTexts(this);
    m_pColumn->SetSizeHints(this);
    const int result = DDXDialogBase<ui::PropertyPage>::OnInitDialog();
    UpdateEnabling();
    return result;
}

void CLimitObjectPage::UpdateEnabling()
{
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
    if (Check(event.GetId())) UpdateEnabling();
    if (!adjusting) SetModified(true);
}

void CLimitObjectPage::PreTranslateData(ui::DataExchange*)
{
    if (!m_pObject) return;
    const V& v = m_pObject->GetValues();
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const LimitField& f = m_fields[i];
        if (!f.dmember && !f.fmember) continue; // the page's own
        const double value = f.dmember ? v.*f.dmember : v.*f.fmember;
        m_edits[i]->m_value = f.negated ? -value : value;
    }
    for (size_t i = 0; i < m_flags.size(); ++i) m_checks[i]->m_value = (v.m_nFlags & m_flags[i].flag) ? 1 : 0;
    LoadExtra();
}

void CLimitObjectPage::PostTranslateData(ui::DataExchange*)
{
    if (!m_pObject) return;
    V v = m_pObject->GetValues();
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const LimitField& f = m_fields[i];
        if (!f.dmember && !f.fmember) continue;
        const double value = f.negated ? -m_edits[i]->m_value : m_edits[i]->m_value;
        if (f.dmember) v.*f.dmember = value;
        else v.*f.fmember = static_cast<float>(value);
    }
    for (size_t i = 0; i < m_flags.size(); ++i) {
        if (m_checks[i]->m_value) v.m_nFlags |= m_flags[i].flag;
        else v.m_nFlags &= ~m_flags[i].flag;
    }
    m_pObject->SetValues(v);
    StoreExtra();
}

CLimitObjectPageSetting::CLimitObjectPageSetting(wxWindow* parent, CDxfDraw* draw)
    : CLimitObjectPage(parent, draw, 48000,
                       {D(1139, "x:", &V::m_dPedRestX, LimitField::Length, -1000, 1000, 1, true),
                        D(1008, "y:", &V::m_dPedRestY, LimitField::Length, -1000, 1000, 1),
                        D(1011, "a min:", &V::m_dAMin, LimitField::Accel, 0, 20, 2),
                        D(1012, "a max:", &V::m_dAMax, LimitField::Accel, 0, 20, 2),
                        F(1013, "v min:", &V::m_fTolBeforeLower, LimitField::Speed, -100, 100, 1),
                        F(1014, "v max:", &V::m_fTolBeforeUpper, LimitField::Speed, -100, 100, 1),
                        F(1017, "v min:", &V::m_fTolAfterLower, LimitField::Speed, -100, 100, 1),
                        F(1018, "v max:", &V::m_fTolAfterUpper, LimitField::Speed, -100, 100, 1),
                        D(1019, "ID_8025", &V::m_dFirstSplinters, LimitField::Length, -1000, 1000, 1, true),
                        D(1020, "ID_8026", &V::m_dLastSplinters, LimitField::Length, -1000, 1000, 1, true)},
                       {{1154, "ID_8013", 0x01, {1013, 1014}},
                        {1155, "ID_8016", 0x02, {1017, 1018}},
                        {1156, "ID_8024", 0x04, {1019, 1020}}})
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, "ID_485"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    m_pColor = new CXTPDrawColorPicker(this, ui::ToWindowId(IDC_COLOR));
    m_pColor->ModifyCPStyle(0, 0x80);
    row->Add(m_pColor);
    m_pColumn->Add(row, 0, wxALL, 8);
}

void CLimitObjectPageSetting::LoadExtra() { m_pColor->SetColor(m_pObject->GetValues().m_crCurve); }

void CLimitObjectPageSetting::StoreExtra()
{
    V v = m_pObject->GetValues();
    v.m_crCurve = m_pColor->GetColor();
    m_pObject->SetValues(v);
}

CLimitObjectPageLimits::CLimitObjectPageLimits(wxWindow* parent, CDxfDraw* draw)
    : CLimitObjectPage(parent, draw, 48027,
                       {D(1009, "x1:", &V::m_dDist1X1, LimitField::Length, -1000, 1000, 1),
                        D(1010, "x2:", &V::m_dDist1X2, LimitField::Length, -1000, 1000, 1),
                        D(1015, "x1:", &V::m_dDist2X1, LimitField::Length, -1000, 1000, 1),
                        D(1016, "x2:", &V::m_dDist2X2, LimitField::Length, -1000, 1000, 1),
                        D(1011, "v1:", &V::m_dVel1V1, LimitField::Speed, 0, 200, 1),
                        D(1012, "v2:", &V::m_dVel1V2, LimitField::Speed, 0, 200, 1),
                        D(1017, "v1:", &V::m_dVel2V1, LimitField::Speed, 0, 200, 1),
                        D(1166, "v2:", &V::m_dVel2V2, LimitField::Speed, 0, 200, 1)},
                       {{1152, "ID_8002", 0x20, {1009, 1010}},
                        {1153, "ID_8015", 0x40, {1015, 1016}},
                        {1154, "ID_8028", 0x08, {1011, 1012}},
                        {1155, "ID_8029", 0x10, {1017, 1166}}})
{
}

CLimitObjectPageDiag::CLimitObjectPageDiag(wxWindow* parent, CDxfDraw* draw)
    : CLimitObjectPage(parent, draw, 48011,
                       {D(1141, "ID_8005", &V::m_dSMax, LimitField::Length, 0.1, 1000, 1),
                        D(1008, "ID_8006", &V::m_dVMax, LimitField::Speed, 0.1, 200, 1),
                        D(1009, "ID_8007", &V::m_dVScaling, LimitField::Length, 0.1, 100, 1),
                        F(1010, "ID_8008", &V::m_fDistGridMajor, LimitField::Length, 0.1, 1000, 1),
                        F(1013, "", &V::m_fDistGridMinor, LimitField::Length, 0.1, 1000, 1),
                        F(1011, "ID_8009", &V::m_fVelGridMajor, LimitField::Speed, 0.1, 100, 1),
                        F(1014, "", &V::m_fVelGridMinor, LimitField::Speed, 0.1, 100, 1),
                        F(1012, "ID_8010", &V::m_fTextHeight, LimitField::Length, 0.01, 100, 2),
                        D(1015, "ID_8018", nullptr, LimitField::Length, -1000, 1000, 2),
                        D(1016, "ID_8019", nullptr, LimitField::Length, -1000, 1000, 2),
                        D(1017, "ID_8020", &V::m_dRotation, LimitField::Degrees, -2 * std::numbers::pi,
                          2 * std::numbers::pi, 1)},
                       {{IDC_MIRROR_X, "ID_8035", 0, {0, 0}}, {IDC_MIRROR_Y, "ID_8036", 0, {0, 0}}})
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, "ID_8041"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    m_pLayers = new CLayerComboBox(this, ui::ToWindowId(IDC_LAYER), wxDefaultPosition, wxSize(160, -1));
    row->Add(m_pLayers);
    m_pColumn->Insert(0, row, 0, wxALL, 8);
}

int CLimitObjectPageDiag::OnInitDialog()
{
    m_pLayers->Reset(m_pDraw);
    return CLimitObjectPage::OnInitDialog();
}

void CLimitObjectPageDiag::LoadExtra()
{
    const V& v = m_pObject->GetValues();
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
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const LimitField& f = m_fields[i];
        if (f.fmember) v.*f.fmember = static_cast<float>(m_edits[i]->m_value);
    }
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
    if (Layer* layer = m_pLayers->GetCurLayer()) m_pObject->SetLayer(layer);
}

CLimitObjectSheet::CLimitObjectSheet(CDxfDraw* draw, const wxString& caption, wxWindow* parent, int startPage)
    : ui::PropertySheet(caption, parent, startPage), m_pCopy(new CLimitMethodObject()),
      m_pSetting(new CLimitObjectPageSetting(GetBookCtrl(), draw)),
      m_pLimits(new CLimitObjectPageLimits(GetBookCtrl(), draw)), m_pDiag(new CLimitObjectPageDiag(GetBookCtrl(), draw))
{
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
    for (CLimitObjectPage* p : std::initializer_list<CLimitObjectPage*>{m_pSetting, m_pLimits, m_pDiag})
        p->m_pObject = m_pCopy.get();
    return ui::PropertySheet::DoModal();
}

void CLimitObjectSheet::OnPageModified(int index, bool changed)
{
    if (index < 0 || index >= 32) return;
    const uint32_t bit = 1u << index;
    if (changed) {
        m_nModifiedPages |= bit;
        return;
    }
    if (m_nModifiedPages == 0) return;
    m_nModifiedPages &= ~bit;
    if (m_nModifiedPages == 0 && m_pTarget) {
        *m_pTarget = *m_pCopy;
        m_pTarget->Redraw(true);
    }
}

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
