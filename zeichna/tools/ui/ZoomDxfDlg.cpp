/*
 * Scales the selection by one factor about the corner of its rectangle and then shifts it in x and
 * y, with an optional live preview. The factor can be typed or set with a scroll bar that counts
 * in thousandths, and each route updates the other. The embedded tool reads factor and shifts from
 * the dialog whenever it transforms an entity. DoModal keeps it installed as the handler's action
 * during the run, and OnOK removes the preview before applying.
 */
#include "zeichna/tools/ui/ZoomDxfDlg.h"

#include "platform/ui/ControlLookup.h"
#include "platform/ui/Modal.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/Entity.h"
#include "zeichna/render/fRect.h"
#include "zeichna/tools/DrawHandler.h"

#include <wx/checkbox.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>

namespace Zeichna {

namespace {

constexpr int kKillFocus = 512;
constexpr int kSpinStep = -722;
constexpr float kLineStep = 0.001f;
constexpr float kPageStep = 0.09f;
// Serves twice: as the lower stop for line and page steps of the bar, and as the magnitude below
// which TransformEntity does nothing.
constexpr float kSmallest = 0.01f;
constexpr float kLargest = 5.0f;

} // namespace

// Selection and corner are taken once, when the dialog is built, so repeated previews scale about
// the same point. Without a drawing the corner stays at the values the class gives it.
CZoomDxfDlg::MyAction::MyAction(DrawHandler* handler, CZoomDxfDlg* dialog)
    : ModifyAction(handler, false), m_pDlg(dialog)
{
    m_bAutoDelete = false;
    GatherSelection();
    if (CDxfDraw* draw = handler->GetDxfPointer()) {
        fRect rect;
        draw->GetSelEnclosingRect(&rect);
        m_fLeft = rect.left;
        m_fTop = rect.top;
    }
}

CZoomDxfDlg::MyAction::~MyAction() = default;

// Scaling comes first, so the shift is not multiplied by the factor. With the corner at (2, 5),
// factor 2 and shift (1, 0), the point (3, 5) goes to (4, 5) and then to (5, 5).
void CZoomDxfDlg::MyAction::TransformEntity(Entity* entity, size_t)
{
    const float f = m_pDlg->m_factor.m_value;
    // A factor this small cancels the shift as well, since the return comes before both steps.
    if (std::fabs(f) < kSmallest) return;
    entity->Scale3D_(f, f, f, Tensa::Vector3f(m_fLeft, m_fTop, 0.0f));
    entity->Translate(Tensa::Vector3f(m_pDlg->m_x.m_value, m_pDlg->m_y.m_value, 0.0f));
}

CZoomDxfDlg::CZoomDxfDlg(DrawHandler* handler, wxWindow* parent)
    : DDXDialogBase<KZVLib::CKZVDialog>(kTemplateId, parent), m_factor(IDC_FACTOR, Tavlin::DDXControl::OnKillFocus),
      m_x(IDC_X, IDC_SPIN_X, Tavlin::DDXControl::OnKillFocus), m_y(IDC_Y, IDC_SPIN_Y, Tavlin::DDXControl::OnKillFocus),
      m_preview(IDC_PREVIEW, Tavlin::DDXControl::Immediate), m_pHandler(handler), m_tool(handler, this)
{
    SetTitle("ID_601");
    auto* factorRow = new wxBoxSizer(wxHORIZONTAL);
    factorRow->Add(new wxStaticText(this, wxID_ANY, "ID_23"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    factorRow->Add(new wxTextCtrl(this, IDC_FACTOR, wxString(), wxDefaultPosition, wxSize(80, -1)), 0);
    auto* bar = new wxScrollBar(this, IDC_BAR, wxDefaultPosition, wxSize(220, -1), wxSB_HORIZONTAL);
    auto* shifts = new wxFlexGridSizer(4, 4, 6);
    const int rows[2][4] = {{171, IDC_X, IDC_SPIN_X, IDC_UNIT_X}, {172, IDC_Y, IDC_SPIN_Y, IDC_UNIT_Y}};
    for (const auto& r : rows) {
        shifts->Add(new wxStaticText(this, wxID_ANY, "ID_" + std::to_string(r[0])), 0, wxALIGN_CENTER_VERTICAL);
        shifts->Add(new wxTextCtrl(this, r[1], wxString(), wxDefaultPosition, wxSize(80, -1)), 1, wxEXPAND);
        shifts->Add(new wxSpinButton(this, r[2], wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL), 0,
                    wxALIGN_CENTER_VERTICAL);
        shifts->Add(new wxStaticText(this, r[3], "m"), 0, wxALIGN_CENTER_VERTICAL);
    }
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, "ID_595");
    group->Add(shifts, 0, wxALL, 4);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(factorRow, 0, wxALL, 8);
    column->Add(bar, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    column->Add(group, 0, wxEXPAND | wxALL, 8);
    column->Add(new wxCheckBox(this, IDC_PREVIEW, "ID_332"), 0, wxLEFT | wxRIGHT, 8);
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);
    // These are the eight event types OnScroll tells apart; thumb tracking is its default case.
    for (const wxEventTypeTag<wxScrollEvent>& type :
         {wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN,
          wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM})
        bar->Bind(type, &CZoomDxfDlg::OnScroll, this);

    m_factor.m_value = 1.0f;
    // The edit accepts far more than the bar can show, including negative factors; the bar's own
    // steps stay between 0.01 and 5.
    m_factor.SetRange(-1000.0f, 1000.0f);
    m_factor.SetFFormat(3, 8);
    const float scale = g_LibSettings.m_nUnitSystem == 1 ? 10.0f : 100.0f;
    for (Tavlin::DDXFloatSpin* spin : {&m_x, &m_y}) {
        spin->m_value = 0.0f;
        spin->SetRange(-1000.0f, 1000.0f);
        spin->SetFFormat(2, 8);
        spin->SetScale(scale);
        spin->SetConvFactor(float(g_LibSettings.GetLengthFactor()));
    }
    AddControl(&m_factor);
    AddControl(&m_x);
    AddControl(&m_y);
    AddControl(&m_preview);
    // The same stored setting serves the move and scale dialog, so a choice made in one is the
    // starting state of the other.
    m_preview.m_value = g_LibSettings.GetProfileInt(L"SETTINGS", L"ScaleMovePreview", 1) != 0 ? 1 : 0;
}

// The tool is a member, so the handler has to let go of it before the dialog is destroyed.
CZoomDxfDlg::~CZoomDxfDlg()
{
    if (m_pHandler->GetAction() == &m_tool) m_pHandler->SetAction(nullptr, 0);
}

// Turns a bar movement into a new factor. A page step to the right takes 1.0 to 1.091, and from
// 4.95 it stops at 5. A typed factor outside the bar's range jumps to a limit on the next step:
// 100 becomes 5 on a step to the right.
float CZoomDxfDlg::ScrollFactor(int code, float f, int position)
{
    switch (code) {
    case LineLeft: return std::max(f - kLineStep, kSmallest);
    case LineRight: return std::min(f + kLineStep, kLargest);
    case PageLeft: return std::max(f - kPageStep - kLineStep, kSmallest);
    case PageRight: return std::min(f + kPageStep + kLineStep, kLargest);
    case ThumbPosition:
    // The position is in thousandths, so 1234 gives 1.234. Position 0 gives 0, which
    // TransformEntity skips.
    case ThumbTrack: return float(position) / 1000.0f;
    // Home gives the largest factor and End the smallest, as the bar always did.
    case LeftEnd: return kLargest;
    case RightEnd: return 0.001f;
    default: return f;
    }
}

int CZoomDxfDlg::DoModal()
{
    m_pHandler->SetAction(&m_tool, -1);
    // Through the one place that window tests answer modal dialogs at.
    const int result = ui::FromWindowId(ui::RunModal(*this));
    if (m_pHandler->GetAction() == &m_tool) m_pHandler->SetAction(nullptr, 0);
    return result;
}

int CZoomDxfDlg::OnInitDialog()
{
    // With a thumb of 1 in a range of 5001, positions run from 0 to 5000, that is factors 0 to 5
    // in thousandths. The thumb starts at 1000, factor 1.
    if (auto* bar = ui::FindControlAs<wxScrollBar>(this, IDC_BAR)) bar->SetScrollbar(1000, 1, 5001, 100);
    const std::wstring unit = g_LibSettings.GetLengthUnitName();
    for (int id : {IDC_UNIT_X, IDC_UNIT_Y})
        if (wxWindow* label = GetDlgItem(id)) label->SetLabel(unit);
    return DDXDialogBase<KZVLib::CKZVDialog>::OnInitDialog();
}

// A missing bar reads as position 0.
int CZoomDxfDlg::GetBarPosition() const
{
    auto* bar = ui::FindControlAs<wxScrollBar>(this, IDC_BAR);
    return bar ? bar->GetThumbPosition() : 0;
}

// Rounding matters because the factor is a float: 2.3 is held slightly below its value, and
// truncation would give 2299 instead of 2300.
void CZoomDxfDlg::SetBarPosition()
{
    if (auto* bar = ui::FindControlAs<wxScrollBar>(this, IDC_BAR))
        bar->SetThumbPosition(int(std::lround(double(m_factor.m_value) * 1000.0)));
}

void CZoomDxfDlg::PreTranslateData(ui::DataExchange*)
{
    SetBarPosition();
}

void CZoomDxfDlg::ShowPreview()
{
    if (m_bPreviewShown) return;
    m_tool.MakePreview();
    m_tool.Show();
    m_bPreviewShown = true;
}

void CZoomDxfDlg::HidePreview()
{
    if (!m_bPreviewShown) return;
    m_tool.Hide();
    m_tool.ClearPreview();
    m_bPreviewShown = false;
}

void CZoomDxfDlg::OnScroll(wxScrollEvent& event)
{
    const wxEventType type = event.GetEventType();
    int code = ThumbTrack;
    if (type == wxEVT_SCROLL_LINEUP)
        code = LineLeft;
    else if (type == wxEVT_SCROLL_LINEDOWN)
        code = LineRight;
    else if (type == wxEVT_SCROLL_PAGEUP)
        code = PageLeft;
    else if (type == wxEVT_SCROLL_PAGEDOWN)
        code = PageRight;
    else if (type == wxEVT_SCROLL_THUMBRELEASE)
        code = ThumbPosition;
    else if (type == wxEVT_SCROLL_TOP)
        code = LeftEnd;
    else if (type == wxEVT_SCROLL_BOTTOM)
        code = RightEnd;
    OnHScroll(code, event.GetPosition());
}

// The old preview goes while the factor still has its old value, then the new one is built. The
// thumb is set from the resulting factor, so a limited step shows at its limit, and
// UpdateData(false) writes the factor into the edit.
void CZoomDxfDlg::OnHScroll(int code, int position)
{
    if (m_preview.m_value) HidePreview();
    m_factor.m_value = ScrollFactor(code, m_factor.m_value, position);
    if (m_preview.m_value) ShowPreview();
    SetBarPosition();
    UpdateData(false);
}

void CZoomDxfDlg::ControlNotify(Tavlin::ControlEvent& event, bool adjusting)
{
    if (adjusting) return;
    const int id = event.GetId();
    const int code = event.GetType();
    if (id == IDC_PREVIEW) {
        if (m_preview.m_value) {
            // Refused input leaves the box ticked without a preview.
            if (UpdateData(true)) ShowPreview();
        } else {
            HidePreview();
        }
        return;
    }
    // Done ahead of the preview test, so the bar follows a typed factor even with the preview off.
    if (id == IDC_FACTOR && code == kKillFocus) SetBarPosition();
    const bool ours = id == IDC_FACTOR || id == IDC_X || id == IDC_Y || id == IDC_SPIN_X || id == IDC_SPIN_Y;
    if (!ours || (code != kKillFocus && code != kSpinStep) || !m_preview.m_value) return;
    // Hidden before the new input is read, so refused input does not leave a preview of the old
    // values.
    HidePreview();
    if (UpdateData(true)) ShowPreview();
}

// Refused input returns before anything is hidden, applied or stored, and the dialog stays open.
void CZoomDxfDlg::OnOK()
{
    if (!UpdateData(true)) return;
    HidePreview();
    m_tool.ApplyModification(0);
    g_LibSettings.WriteProfileInt(L"SETTINGS", L"ScaleMovePreview", m_preview.m_value);
    EndDialog(ui::IDOK);
}

// Nothing has been applied at this point, so removing the preview is all the dialog's own
// clean-up; the preview choice is not stored.
void CZoomDxfDlg::OnCancel()
{
    HidePreview();
    DDXDialogBase<KZVLib::CKZVDialog>::OnCancel();
}

} // namespace Zeichna
