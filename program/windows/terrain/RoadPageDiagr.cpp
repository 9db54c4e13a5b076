/*
 * Shows a road's curves as an editable diagram on a property page, one kind of diagram at a time.
 * m_pRoad and m_nKind decide which drawing the handler edits, which curves are listened to and
 * which labels and controls appear. Mouse events are converted to world coordinates and passed to
 * the viewport; when a curve changes, its event arrives at CurLines, which brings the partner
 * curve into line and has the page repainted. Edits go straight into the road, so OnApply has
 * nothing to store. Without a road the handlers return early.
 */
#include "program/windows/terrain/RoadPageDiagr.h"

#include "kzvlib/KZVResourceHandler.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DrawingSurface.h"
#include "platform/ui/Notify.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/model/terrain/RoadDiagram.h"
#include "program/model/terrain/RoadParams.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/render/DrawStyles.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

using namespace road_diagram;
using Tensa::Vector2f;
using Tensa::Vector3f;
using Zeichna::BrushStyle;
using Zeichna::PenStyle;

namespace {

// While the grip tool drags, its feedback is on the screen: no repaint.
constexpr int32_t kGripTool = 39;
// Line-modify mode: the library's own flag, and whether grips may change x and y.
constexpr uint16_t kLineModifyBase = 8;
constexpr uint16_t kLineModifyX = 1;
constexpr uint16_t kLineModifyY = 2;
// Space for the y labels left of the diagram and the x labels below it [pixels].
constexpr int kYLabelWidth = 56;
constexpr int kXLabelWidth = 60;
constexpr int kLabelHeight = 18;
constexpr int kLabelGap = 4;

constexpr uint32_t kPageTitle = 40452;
constexpr uint32_t kStraightText = 1208;
constexpr int32_t kSplineCubic = 3;

constexpr uint32_t kWhite = gdi::RGB(255, 255, 255);
constexpr uint32_t kGrid = gdi::RGB(192, 192, 192);
constexpr uint32_t kNoCurveBand = gdi::RGB(240, 255, 255);
constexpr uint32_t kStraightBand = gdi::RGB(176, 226, 255);
constexpr uint32_t kLimitLine = gdi::RGB(193, 205, 205);

// Gives an empty string as long as there is no resource handler, so the page can be built without
// language strings.
std::wstring Text(uint32_t number)
{
    const auto* strings = KZVLib::KZVResourceHandler::pKZVResourceHandler;
    return strings ? strings->LoadStringW(number) : std::wstring();
}

// A band across the whole window between two heights.
void Band(Zeichna::DrawContext& dc, const Zeichna::fRect& w, float y0, float y1)
{
    const Vector2f corners[4] = {{w.left, y0}, {w.right, y0}, {w.right, y1}, {w.left, y1}};
    dc.DrawPolygon(4, corners, 0.0f);
}

void HLine(Zeichna::DrawContext& dc, const Zeichna::fRect& w, float y)
{
    dc.DrawLine(Vector2f(w.left, y), Vector2f(w.right, y), 0.0f);
}

} // namespace

// --- The curve listener ---

CRoadPageDiagr::CurLines::~CurLines()
{
    // Disconnects from both curves, because a curve that lives on must not report to a listener
    // that is gone.
    Attach(nullptr, nullptr);
}

// Moves one slot to another curve, or to none. An unchanged curve is left alone, which avoids
// connecting it twice. The old curve is disconnected before the slot is reassigned, since the
// slot's reference may be the last one that keeps it alive.
void CRoadPageDiagr::CurLines::Listen(util::ref_ptr<SlopeCurve>& slot, SlopeCurve* curve)
{
    if (slot.get() == curve) return;
    if (slot) slot->Disconnect(this);
    slot = curve;
    if (!curve) return;
    curve->Connect(SlopeCurve::PropVertices, this, 0);
    curve->Connect(SlopeCurve::PropSplineMode, this, 0);
}

void CRoadPageDiagr::CurLines::Attach(SlopeCurve* curve1, SlopeCurve* curve2)
{
    Listen(m_pCurve1, curve1);
    Listen(m_pCurve2, curve2);
}

// Finds out which of the two curves changed, brings the other into line, then tells the page. The
// page is told even when nothing had to be copied, because the changed curve itself needs a
// repaint.
void CRoadPageDiagr::CurLines::PropertyChange(const Tavlin::PropertyChangeEvent& event)
{
    const int id = event.GetSrcId();
    if (m_bBusy || (id != SlopeCurve::PropVertices && id != SlopeCurve::PropSplineMode)) return;
    SlopeCurve* changed = nullptr;
    SlopeCurve* other = nullptr;
    if (m_pCurve1 && event.GetSource() == static_cast<Zeichna::Entity*>(m_pCurve1.get())) {
        changed = m_pCurve1.get();
        other = m_pCurve2.get();
    } else if (m_pCurve2 && event.GetSource() == static_cast<Zeichna::Entity*>(m_pCurve2.get())) {
        changed = m_pCurve2.get();
        other = m_pCurve1.get();
    }
    if (!changed) return;
    // Writing to the other curve raises its own change event, which comes back to this method. The
    // flag ends that second call at once; without it the curves could keep updating each other.
    m_bBusy = true;
    const int32_t kind = m_owner.m_nKind;
    if (kind == KindRadius) {
        // While the radius is on show, the first curve leads and the second receives its points
        // converted to curvature. For the curvature kind the roles are reversed, so a conversion
        // runs only away from the curve being edited.
        if (changed == m_pCurve1.get() && other)
            other->SetPoints(changed->GetPoints(), SlopeCurve::ConvertRadiusToCurvature);
    } else if (kind == KindCurvature) {
        if (changed == m_pCurve2.get() && other)
            other->SetPoints(changed->GetPoints(), SlopeCurve::ConvertCurvatureToRadius);
    } else if (m_owner.m_pRoad && other) {
        const int32_t* same = LeftEqualsRight(*m_owner.m_pRoad, kind);
        // The remaining kinds copy without conversion, and only where the kind has a
        // left-equals-right flag and the flag is set.
        if (same && *same) other->CopyPoints(*changed);
    }
    m_bBusy = false;
    m_owner.CurveChanged();
}

// --- The page ---

CRoadPageDiagr::CRoadPageDiagr(wxWindow* parent) : DDXDialogBase<ui::PropertyPage>(parent)
{
    m_strTitle = Text(kPageTitle);
    SetLabel(m_strTitle);
    m_resolution.SetRange(0.01f, 1000.0f);
    m_resolution.SetConvFactor(static_cast<float>(g_m2Ft));
    m_resolution.SetFFormat(2, 15);
    // Both directions start out free, so grips can move points in x and y until a box is cleared.
    m_moveX.m_value = 1;
    m_moveY.m_value = 1;
    AddControl(&m_resolution);
    AddControl(&m_leftEqualsRight);
    AddControl(&m_moveX);
    AddControl(&m_moveY);
    BuildLayout();

    // The viewport draws on the diagram's surface, so it can be connected only after BuildLayout
    // has created m_pDiagram.
    m_pViewport = std::make_unique<Zeichna::Viewport>(m_dc, m_handler);
    m_pViewport->SetHWnd(&m_pDiagram->Surface());
    m_pViewport->SetMenuHost(this);
    m_pDiagram->SetRedraw([this](CDC& dc, const RECT& client) { Paint(dc, client); });
    // Another window took the mouse: that ends the drag as a release would.
    m_pDiagram->SetCaptureLost([this] {
        // A normal release clears m_bCaptured before it gives the mouse back, so this part runs
        // only when the capture was lost in mid-drag. The last position is kept in world
        // coordinates and has to be mapped back to pixels for the viewport.
        if (m_bCaptured) {
            POINT pt{0, 0};
            m_dc.MapPoint(m_lastMouse, pt);
            ButtonUp(pt, Vector3f(m_lastMouse.x, m_lastMouse.y, 0.0f));
        }
        m_pViewport->CaptureLost();
    });
    for (const wxEventTypeTag<wxMouseEvent>& type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_MOTION})
        m_pDiagram->Bind(type, &CRoadPageDiagr::OnMouse, this);
    m_pDiagram->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        // Skip lets wx go on with its own size handling; the labels outside the sizers then have
        // to follow the diagram by hand.
        e.Skip();
        PlaceLabels();
    });
}

// The diagram is a child window and is deleted only by the base class, after the members of this
// class are gone. Its callbacks hold this page's pointer, so they are removed first. The viewport
// is then detached from its window and menu host and destroyed while the handler and draw context
// it refers to still exist.
CRoadPageDiagr::~CRoadPageDiagr()
{
    m_pDiagram->SetRedraw(nullptr);
    m_pDiagram->SetCaptureLost(nullptr);
    m_pViewport->SetMenuHost(nullptr);
    m_pViewport->SetHWnd(nullptr);
    m_pViewport.reset();
    m_handler.SetDxfPointer(nullptr);
}

void CRoadPageDiagr::BuildLayout()
{
    auto label = [this](int id, const wxString& text, long style = 0) {
        return new wxStaticText(this, ui::ToWindowId(id), text, wxDefaultPosition, wxDefaultSize, style);
    };
    m_pKindList = new wxChoice(this, ui::ToWindowId(IDC_KIND));
    m_pDiagram = new ui::DrawingSurface(this, ui::ToWindowId(IDC_DIAGRAM), wxSize(360, 220));
    m_pDiagram->SetMinSize(wxSize(120, 80));
    for (int i = 0; i < 5; ++i) {
        // Five labels for each axis, one at each quarter of the diagram. Without automatic
        // resizing they keep their fixed size when DrawDiagram changes their texts.
        label(IDC_FIRST_Y_LABEL + i, wxString(), wxALIGN_RIGHT | wxST_NO_AUTORESIZE)
            ->SetSize(kYLabelWidth, kLabelHeight);
        label(IDC_FIRST_X_LABEL + i, wxString(), wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE)
            ->SetSize(kXLabelWidth, kLabelHeight);
    }

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(m_pKindList, 0, wxALIGN_CENTER_VERTICAL);
    top->AddSpacer(12);
    top->Add(label(IDC_Y_UNIT, "[m]"), 0, wxALIGN_CENTER_VERTICAL);

    auto* boxes = new wxBoxSizer(wxVERTICAL);
    boxes->Add(new wxCheckBox(this, ui::ToWindowId(IDC_MOVE_X), "&X"), 0, wxBOTTOM, 4);
    boxes->Add(new wxCheckBox(this, ui::ToWindowId(IDC_MOVE_Y), "&Y"), 0, wxBOTTOM, 12);
    boxes->Add(new wxCheckBox(this, ui::ToWindowId(IDC_LEFT_EQUALS_RIGHT), "ID_750"), 0);

    // The labels are placed by hand around the diagram, in these margins.
    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    middle->Add(m_pDiagram, 1, wxEXPAND);
    auto* diagram = new wxBoxSizer(wxVERTICAL);
    // Leaves 56 + 4 = 60 pixels on the left for the y labels, and the spacer below leaves 18 + 4 =
    // 22 for the x labels. PlaceLabels computes with the same constants.
    diagram->Add(middle, 1, wxEXPAND | wxLEFT, kYLabelWidth + kLabelGap);
    diagram->AddSpacer(kLabelHeight + kLabelGap);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(diagram, 1, wxEXPAND);
    row->Add(boxes, 0, wxLEFT, 8);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->AddStretchSpacer();
    bottom->Add(label(IDC_RESOLUTION_LABEL, "Spacing:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    bottom->Add(new wxTextCtrl(this, ui::ToWindowId(IDC_RESOLUTION), wxString(), wxDefaultPosition, wxSize(80, -1)), 0,
                wxALIGN_CENTER_VERTICAL);
    bottom->Add(label(IDC_LENGTH_UNIT, "m"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(top, 0, wxALL, 6);
    column->Add(row, 1, wxEXPAND | wxLEFT | wxRIGHT, 6);
    column->Add(bottom, 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(column);
}

int CRoadPageDiagr::OnInitDialog()
{
    WxDialogItemTexts texts(this);
    ReplaceWayUnitDlgItem(texts, IDC_LENGTH_UNIT);
    m_handler.SetActiveViewport(m_pViewport.get());
    UpdateLineModifyMode();
    const int result = DDXDialogBase<ui::PropertyPage>::OnInitDialog();
    Layout();
    // Comes after Layout because the labels are placed from the diagram's final rectangle.
    PlaceLabels();
    return result;
}

// Lists the kinds this road offers, sorted by their text. The kind number travels with each entry
// as client data, so the position in the list carries no meaning and may differ between languages.
void CRoadPageDiagr::FillKindList()
{
    std::vector<std::pair<std::wstring, int32_t>> items;
    for (const Offer& o : OfferedKinds(*m_pRoad)) items.emplace_back(Text(o.textId), o.kind);
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    m_pKindList->Clear();
    for (const auto& [text, kind] : items)
        m_pKindList->Append(text, reinterpret_cast<void*>(static_cast<intptr_t>(kind)));
    // A kind no longer offered falls back to the elevation.
    for (int pass = 0; pass < 2; ++pass) {
        for (unsigned i = 0; i < m_pKindList->GetCount(); ++i) {
            if (reinterpret_cast<intptr_t>(m_pKindList->GetClientData(i)) != m_nKind) continue;
            m_pKindList->SetSelection(static_cast<int>(i));
            return;
        }
        // The first pass looks for the current kind. If it is missing, the kind becomes the
        // elevation and the second pass selects that entry.
        m_nKind = KindElevation;
    }
}

// The list is filled first because this can change m_nKind, which all later steps read. Grips are
// cleared in the viewport and the handler before the handler gets the new drawing, since they
// belong to the old one.
void CRoadPageDiagr::OnSetActive()
{
    if (!m_pRoad) return;
    FillKindList();
    ShowCurves();
    m_pViewport->ClearGrips();
    m_handler.ClearGrips();
    m_handler.SetDxfPointer(&DrawingOf(*m_pRoad, m_nKind));
    m_handler.EndAction();
    UpdateData(false);
    m_pDiagram->Surface().Invalidate();
}

void CRoadPageDiagr::SelectKind(int32_t kind)
{
    if (!m_pRoad) return;
    // Has to be set before the calls below, which choose curves, spacing, flag and drawing by it.
    m_nKind = kind;
    ShowCurves();
    UpdateData(false);
    m_handler.SetDxfPointer(&DrawingOf(*m_pRoad, m_nKind));
    m_pDiagram->Surface().Invalidate();
}

void CRoadPageDiagr::ShowCurves()
{
    // The qualified name reaches the free function; a plain ShowCurves here would find this method
    // and call itself without end. m_pRoad must be set, which the callers check.
    road_diagram::ShowCurves(*m_pRoad, m_nKind);
    m_curLines.Attach(FirstCurve(*m_pRoad, m_nKind), SecondCurve(*m_pRoad, m_nKind));
    EnableControls();
}

void CRoadPageDiagr::EnableControls()
{
    // LeftEqualsRight returns the address of the road's flag, or null for a kind that has none. A
    // null therefore greys out the box.
    const bool paired = LeftEqualsRight(*m_pRoad, m_nKind) != nullptr;
    EnableDlgItem(IDC_LEFT_EQUALS_RIGHT, paired);
    const bool slopeProfile = m_nKind == KindSlopeProfile;
    // In the slope cross-section the box makes sense only when the road has a slope on both sides;
    // otherwise it is hidden, not just disabled.
    ShowDlgItem(IDC_LEFT_EQUALS_RIGHT, !slopeProfile || (m_pRoad->m_bBSLeft && m_pRoad->m_bBSRight));
    // The slope cross-section's spacing is set on the general page.
    for (int id : {IDC_RESOLUTION_LABEL, IDC_RESOLUTION, IDC_LENGTH_UNIT}) ShowDlgItem(id, !slopeProfile);
}

// The flags are combined as bits: both boxes give 8 + 1 + 2 = 11, X alone 9, Y alone 10 and
// neither 8.
void CRoadPageDiagr::UpdateLineModifyMode()
{
    uint16_t mode = kLineModifyBase;
    if (m_moveX.m_value) mode |= kLineModifyX;
    if (m_moveY.m_value) mode |= kLineModifyY;
    m_handler.SetLineModifyMode(mode);
}

// Both values belong to the current kind, so switching the kind needs an UpdateData(false) to show
// the new ones. A kind without the flag shows the box cleared.
void CRoadPageDiagr::PreTranslateData(ui::DataExchange*)
{
    if (!m_pRoad) return;
    m_resolution.m_value = PointSpacing(*m_pRoad, m_nKind);
    const int32_t* same = LeftEqualsRight(*m_pRoad, m_nKind);
    m_leftEqualsRight.m_value = same ? *same : 0;
}

// Stores under the kind that is current at the time of the call, so the fields must still show
// that kind's values.
void CRoadPageDiagr::PostTranslateData(ui::DataExchange*)
{
    if (!m_pRoad) return;
    SetPointSpacing(*m_pRoad, m_nKind, m_resolution.m_value);
    if (int32_t* same = LeftEqualsRight(*m_pRoad, m_nKind)) *same = m_leftEqualsRight.m_value;
}

// Spacing, flag and curve edits are already in the road by now, so only the page's modified mark
// is taken back.
bool CRoadPageDiagr::OnApply()
{
    SetModified(false);
    return true;
}

bool CRoadPageDiagr::OnCommand(int code, int id, wxWindow* control)
{
    // The kind list is not registered as a DDX control, so its selection change is handled here
    // and goes no further. Other commands are left to the base class.
    if (id == IDC_KIND && code == ui::CBN_SELCHANGE) {
        const int i = m_pKindList->GetSelection();
        if (i != wxNOT_FOUND) {
            void* data = m_pKindList->GetClientData(static_cast<unsigned>(i));
            SelectKind(static_cast<int32_t>(reinterpret_cast<intptr_t>(data)));
        }
        return true;
    }
    return DDXDialogBase<ui::PropertyPage>::OnCommand(code, id, control);
}

void CRoadPageDiagr::ControlNotify(Tavlin::ControlEvent& event, bool adjusting)
{
    if (adjusting || !m_pRoad) return;
    switch (event.GetId()) {
    case IDC_RESOLUTION:
        SetPointSpacing(*m_pRoad, m_nKind, m_resolution.m_value);
        m_pViewport->ClearGrips();
        m_pDiagram->Surface().Invalidate();
        break;
    case IDC_LEFT_EQUALS_RIGHT:
        if (int32_t* same = LeftEqualsRight(*m_pRoad, m_nKind)) *same = m_leftEqualsRight.m_value;
        // Run again after the flag has changed, so that the curves shown, the listener and the
        // controls are set up for the new state.
        ShowCurves();
        break;
    case IDC_MOVE_X:
    case IDC_MOVE_Y: UpdateLineModifyMode(); break;
    default: break;
    }
    SetModified(true);
}

void CRoadPageDiagr::CurveChanged()
{
    SetModified(true);
    m_pDiagram->Surface().Invalidate();
}

// --- Drawing ---

Zeichna::fRect CRoadPageDiagr::ComputeWorldWindow() const
{
    // Without a road the last window is kept.
    if (!m_pRoad) return m_world;
    return WorldWindow(DrawingOf(*m_pRoad, m_nKind).GetEnclosingRect(), m_nKind, g_m2Ft);
}

// Sets the mapping without painting, so that a mouse press is converted with the current size and
// curve range. The size is at least 1 by 1, which keeps the mapping from dividing by an empty
// client area.
void CRoadPageDiagr::UpdateMapping()
{
    const wxSize size = m_pDiagram->GetClientSize();
    const RECT client{0, 0, std::max(size.x, 1), std::max(size.y, 1)};
    m_world = ComputeWorldWindow();
    m_dc.SetIdentity();
    m_dc.SetMapping(m_world, client, 0);
}

void CRoadPageDiagr::Paint(CDC& dc, const RECT& client)
{
    if (!m_pRoad) return;
    m_dc.BeginDraw(&dc);
    DrawDiagram(m_dc, client);
    m_dc.EndDraw();
}

void CRoadPageDiagr::DrawDiagram(Zeichna::DrawContext& dc, const RECT& client)
{
    // Returning this early also keeps m_world and the mapping as they are, so the scale does not
    // shift under the mouse during a drag.
    if (!m_pRoad || m_handler.GetCurrDrawAction() == kGripTool) return;
    WxDialogItemTexts texts(this);
    std::wstring unit = UnitText(m_nKind);
    ReplaceWayUnitStringBr(unit);
    texts.SetItemText(IDC_Y_UNIT, unit);

    const Zeichna::fRect w = ComputeWorldWindow();
    m_world = w;
    dc.SetIdentity();
    dc.SetMapping(w, client, 0);

    const std::wstring straight = Text(kStraightText);
    for (int i = 0; i < 5; ++i) {
        texts.SetItemText(IDC_FIRST_Y_LABEL + i, YLabel(w, i, m_nKind, g_m2Ft, straight));
        texts.SetItemText(IDC_FIRST_X_LABEL + i, XLabel(w, i, g_m2Ft));
    }

    // The paper, a sunken edge and the grid.
    dc.SetNullPen();
    dc.SetBrush(BrushStyle{0, 0, kWhite});
    dc.DrawRectT(client);
    dc.SetPen(PenStyle{0, 0, gdi::RGB(128, 128, 128)});
    dc.DrawLineT(client.left, client.bottom - 1, client.left, client.top);
    dc.DrawLineT(client.left, client.top, client.right - 1, client.top);
    // A quarter of the height. In a window from 0 to 40 the horizontal lines lie at 10, 20 and 30,
    // level with the labels that PlaceLabels sets at the quarters.
    const float g = (w.top - w.bottom) / 4.0f;
    dc.SetPen(PenStyle{2, 0, kGrid});
    for (int i = 1; i <= 3; ++i) {
        const float x = w.left + i * (w.right - w.left) / 4.0f;
        dc.DrawLine(Vector2f(x, w.bottom), Vector2f(x, w.top), 0.0f);
        HLine(dc, w, w.bottom + i * g);
    }

    const float height = w.top - w.bottom;
    if (m_nKind == KindRadius) {
        dc.SetNullPen();
        dc.SetBrush(BrushStyle{0, 0, kNoCurveBand});
        Band(dc, w, -2.5f, 2.5f);
        // Where a dragged radius becomes straight.
        dc.SetBrush(BrushStyle{0, 0, kStraightBand});
        Band(dc, w, -0.5f, 0.5f);
        // The strips at the upper and lower edge each take 2 % of the height: in a window from -50
        // to 50 they reach from 48 to 50 and from -50 to -48.
        Band(dc, w, w.top - 0.02f * height, w.top);
        Band(dc, w, w.bottom, w.bottom + 0.02f * height);
        dc.SetPen(PenStyle{0, 2, kLimitLine});
        HLine(dc, w, 2.5f);
        HLine(dc, w, -2.5f);
        dc.SetPen(PenStyle{0, 0, 0});
        HLine(dc, w, 0.0f);
    } else if (m_nKind == KindCurvature) {
        dc.SetNullPen();
        dc.SetBrush(BrushStyle{0, 0, kNoCurveBand});
        // The limit 0.4 is the reciprocal of the radius limit 2.5 used above. If the window ends
        // below 0.4, max makes the band collapse to no height instead of running downwards from
        // the limit; min does the same at the lower end.
        Band(dc, w, 0.4f, std::max(w.top, 0.4f));
        Band(dc, w, std::min(w.bottom, -0.4f), -0.4f);
        dc.SetPen(PenStyle{0, 2, kLimitLine});
        HLine(dc, w, 0.4f);
        HLine(dc, w, -0.4f);
    }

    dc.SetPen(PenStyle{0, 0, 0});
    // Drawn after the bands, which would otherwise cover it. The right and bottom edges lie one
    // pixel inside because the client rectangle's own right and bottom are already outside.
    const POINT frame[4] = {{client.left, client.top},
                            {client.right - 1, client.top},
                            {client.right - 1, client.bottom - 1},
                            {client.left, client.bottom - 1}};
    dc.DrawPolylineT(4, frame, true);
    // Old grips are dropped before the curves are drawn from their present points.
    m_pViewport->ClearGrips();
    m_pViewport->Draw2D(dc, 0, nullptr);

    // Relies on the enum order: every kind from KindRotation to KindSlopeAngle gets the marks. The
    // letters stand at 10 % and 90 % of the width and 10 % above the lower edge, and their height
    // follows the window, so they look the same at any scale.
    if (m_nKind >= KindRotation && m_nKind <= KindSlopeAngle) {
        Zeichna::FontStyle font;
        font.Height(dc, height / 15.0f, Vector3f(0, 1, 0));
        font.SetFaceName(L"Arial");
        dc.SetFont(font);
        const float width = w.right - w.left;
        const float y = w.bottom + 0.1f * height;
        dc.SetTextColor(gdi::RGB(255, 0, 0));
        dc.DrawTextW(Vector3f(w.left + 0.1f * width, y, 0.0f), std::wstring(L"L"));
        dc.SetTextColor(gdi::RGB(0, 0, 255));
        dc.DrawTextW(Vector3f(w.left + 0.9f * width, y, 0.0f), std::wstring(L"R"));
    }
}

// Label 0 sits at the lower left corner and label 4 at the far end of each axis. With a height of
// 221 pixels the step is 220 / 4 = 55, so y label 1 is centred 55 pixels above the bottom. Height
// minus 1 is used because GetBottom is the last pixel inside the rectangle, which puts label 4
// exactly on the top row.
void CRoadPageDiagr::PlaceLabels()
{
    if (!m_pDiagram) return;
    const wxRect r = m_pDiagram->GetRect();
    for (int i = 0; i < 5; ++i) {
        if (wxWindow* y = ui::FindControl(this, IDC_FIRST_Y_LABEL + i)) {
            const int cy = r.GetBottom() - i * (r.height - 1) / 4;
            y->SetSize(r.GetLeft() - kLabelGap - kYLabelWidth, cy - kLabelHeight / 2, kYLabelWidth, kLabelHeight);
        }
        if (wxWindow* x = ui::FindControl(this, IDC_FIRST_X_LABEL + i)) {
            const int cx = r.GetLeft() + i * (r.width - 1) / 4;
            x->SetSize(cx - kXLabelWidth / 2, r.GetBottom() + kLabelGap, kXLabelWidth, kLabelHeight);
        }
    }
}

// --- Mouse and local menu ---

Vector3f CRoadPageDiagr::ToWorld(POINT pt)
{
    Vector2f p;
    m_dc.GetWVT().DevToLog(pt, p);
    // Kept for later use: the menu commands insert or remove a point here, and a lost capture ends
    // the drag here.
    m_lastMouse = p;
    return Vector3f(p.x, p.y, 0.0f);
}

// Presses refresh the mapping first, while motion and release use the one already set, so a whole
// drag is measured on the same scale.
void CRoadPageDiagr::OnMouse(wxMouseEvent& e)
{
    e.Skip();
    if (!m_pRoad) return;
    const POINT pt{e.GetX(), e.GetY()};
    const wxEventType type = e.GetEventType();
    if (type == wxEVT_LEFT_DOWN) {
        UpdateMapping();
        const Vector3f p = ToWorld(pt);
        m_pViewport->LeftButtonDown(pt, p);
        // With the mouse captured, motion and release still arrive when the pointer leaves the
        // diagram.
        m_pDiagram->Surface().SetCapture();
        m_bCaptured = true;
    } else if (type == wxEVT_MOTION) {
        m_pViewport->MouseMove(pt, ToWorld(pt));
    } else if (type == wxEVT_LEFT_UP) {
        ButtonUp(pt, ToWorld(pt));
    } else if (type == wxEVT_RIGHT_DOWN) {
        UpdateMapping();
        const Vector3f p = ToWorld(pt);
        if (m_pViewport->RightButtonPressed(pt, p)) return;
        // Our curve menus are built here, not in the language file: offer
        // them where the viewport would offer a language file's menu.
        Zeichna::CDxfDraw* draw = m_handler.GetDxfPointer();
        // No menu while an action or a drawing tool is running, or unless exactly one object is
        // selected. The object under the mouse must also be a selected curve, so a click beside it
        // opens nothing.
        if (m_handler.GetAction() || m_handler.GetCurrDrawAction() != 0 || !draw || !draw->HasSingleSelection()) return;
        Zeichna::CDxfObject* picked = m_pViewport->PickObjects(pt, Vector2f(p.x, p.y), true);
        if (auto* curve = dynamic_cast<SlopeCurve*>(picked); curve && curve->IsSelected())
            TrackPopupMenu(curve->GetLocalMenuID(), pt);
    } else if (type == wxEVT_RIGHT_UP) {
        m_pViewport->RightButtonReleased();
    } else if (type == wxEVT_LEFT_DCLICK) {
        m_pKindList->SetFocus();
        // The selection mode is a global setting, not one of this page. It is narrowed to what the
        // current kind permits for the double click and put back right after.
        const int32_t previous = ::GetChangeSelMode();
        ::SetChangeSelMode(ChangeSelectionMask(m_nKind));
        m_pViewport->LeftButtonDblClick(wxGetTopLevelParent(this));
        ::SetChangeSelMode(previous);
        m_pDiagram->Surface().Invalidate();
    }
}

void CRoadPageDiagr::ButtonUp(POINT pt, const Vector3f& p)
{
    m_pViewport->LeftButtonUp(pt, p);
    if (m_bCaptured) {
        // Cleared before the release, so that a capture-lost callback raised by ReleaseCapture
        // does not run this method a second time.
        m_bCaptured = false;
        m_pDiagram->Surface().ReleaseCapture();
    }
    // A drag can leave a point marked for removal, with -1 meaning none. It is removed only now,
    // after the viewport has finished the drag, and the grips are cleared because they were made
    // for the old points.
    if (SlopeCurve* curve = SelectedCurve(); curve && curve->GetPendingRemoval() != -1) {
        curve->RemovePoint(curve->GetPendingRemoval());
        m_pViewport->ClearGrips();
        m_pDiagram->Surface().Invalidate();
    }
}

// Null covers three cases: no drawing, no selection, or a first selected object that is not a
// slope curve.
SlopeCurve* CRoadPageDiagr::SelectedCurve() const
{
    const Zeichna::CDxfDraw* draw = m_handler.GetDxfPointer();
    return draw ? dynamic_cast<SlopeCurve*>(draw->GetFirstSelected()) : nullptr;
}

// Serves both the greying of menu entries and the check before a command runs, so the two cannot
// disagree.
bool CRoadPageDiagr::IsCommandEnabled(int id) const
{
    const SlopeCurve* curve = SelectedCurve();
    if (!curve) return false;
    const size_t plain = curve->GetPoints().Size();
    switch (id) {
    case ID_INSERT_POINT: return true;
    case ID_INSERT_CONTROL_POINT: return curve->GetSplineMode() != 0;
    // Plain and control points count together, and at least two must remain: 2 plain and 1 control
    // point allow a removal, 2 plain points alone do not.
    case ID_REMOVE_POINT: return plain + curve->GetControlPoints().size() > 2;
    case ID_SPLINE:
        if (m_nKind == KindRadius || m_nKind == KindCurvature) return false;
        // An existing spline can be switched off whatever the number of points; switching it on
        // takes at least four plain points.
        return curve->GetSplineMode() != 0 || plain > 3;
    default: return false;
    }
}

void CRoadPageDiagr::ExecuteCommand(int id)
{
    SlopeCurve* curve = SelectedCurve();
    // Checked again here, so a command that does not fit the selected curve changes nothing,
    // however it was called.
    if (!curve || !IsCommandEnabled(id)) return;
    switch (id) {
    case ID_INSERT_POINT: curve->InsertPoint(m_lastMouse, false); break;
    case ID_INSERT_CONTROL_POINT: curve->InsertPoint(m_lastMouse, true); break;
    case ID_REMOVE_POINT:
        // A negative index means that no point was found, and the curve then stays as it is.
        if (const int32_t i = curve->FindNearestPoint(m_lastMouse); i >= 0) curve->RemovePoint(i);
        break;
    // The command is a toggle: a curve in mode 0 becomes a cubic spline, and a curve in another
    // mode goes back to 0.
    case ID_SPLINE: curve->SetSplineMode(curve->GetSplineMode() == 0 ? kSplineCubic : 0); break;
    default: return;
    }
    m_pViewport->ClearGrips();
    m_pDiagram->Surface().Invalidate();
}

void CRoadPageDiagr::TrackPopupMenu(uint32_t menuId, POINT pt)
{
    if (menuId != kMenuPlain && menuId != kMenuSpline) return;
    wxMenu menu;
    for (int id : {ID_INSERT_POINT, ID_INSERT_CONTROL_POINT, ID_REMOVE_POINT, ID_SPLINE}) {
        if (id == ID_SPLINE) menu.AppendSeparator();
        // The command number is also the number of its text in the language file, so a new command
        // needs a text under the same number.
        menu.Append(ui::ToWindowId(id), Text(static_cast<uint32_t>(id)));
        menu.Enable(ui::ToWindowId(id), IsCommandEnabled(id));
    }
    // If m_chooser is set, it makes the choice in place of a menu on the screen. Both return a
    // window id, or wxID_NONE when the menu was closed without a choice.
    const int chosen = m_chooser ? m_chooser(menu, pt) : m_pDiagram->ChooseFromPopupMenu(menu, pt);
    if (chosen != wxID_NONE) ExecuteCommand(ui::FromWindowId(chosen));
}
