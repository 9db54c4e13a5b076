/*
 * Edits the brake-force distribution of one vehicle, either through three spin edits or by
 * dragging in a diagram. Both routes change the same brakeDist entry of the sheet's data: an edit
 * repaints the diagram, and a drag writes its values back into the edits. A drag starts at a
 * successful hit test, follows the captured mouse and ends on button-up or loss of capture. The
 * vehicle index is checked before mouse handling uses it on the arrays.
 */
#include "platform/gdi/DC.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DrawingSurface.h"
#include "program/app/ToolWindows.h"
#include "program/model/vehicledata/BrakeDiagram.h"
#include "program/windows/vehicledata/VehiclePages.h"

#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

constexpr int kDiagramWidth = 240;
constexpr int kDiagramHeight = 160;

RECT ClientRect(const wxWindow* w)
{
    const wxSize size = w->GetClientSize();
    // The origin is 0, so right and bottom are also the width and height, and the drag code uses
    // them that way.
    return {0, 0, size.GetWidth(), size.GetHeight()};
}

} // namespace

CPageBForceDist::CPageBForceDist(CVehiclePropertySheet& sheet) : CBoundVehiclePage(sheet, "ID_330", sheet.m_Data)
{
    wxFlexGridSizer* grid = BeginLayout(3);
    const struct {
        const char* label;
        int edit, spin;
    } rows[] = {{"phi", 1800, 1801}, {"z1", 1802, 1803}, {"m", 1804, 1805}};
    for (const auto& r : rows) {
        grid->Add(new wxStaticText(this, wxID_ANY, r.label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxTextCtrl(this, ui::ToWindowId(r.edit), wxString(), wxDefaultPosition, wxSize(90, -1),
                                 wxTE_PROCESS_ENTER),
                  0, wxEXPAND);
        grid->Add(new wxSpinButton(this, ui::ToWindowId(r.spin), wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL));
    }
    auto* surface = new ui::DrawingSurface(this, kDiagram, wxSize(kDiagramWidth, kDiagramHeight));
    surface->SetMinSize(wxSize(kDiagramWidth, kDiagramHeight));
    surface->SetRedraw([this](CDC& dc, const RECT& client) {
        // The index goes straight into the arrays below, so nothing is drawn unless it names a
        // vehicle.
        if (!Data().IsVehicle(m_nCar)) return;
        const CCar* car = Data().Car(m_nCar);
        BrakeDiagram::Draw(*dc.GetSafeHdc(), client, Data().geometry[size_t(m_nCar)], Data().brakeDist[size_t(m_nCar)],
                           car ? car->m_Colors[0] : 0);
    });
    surface->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) { OnDown(e.GetX(), e.GetY()); });
    surface->Bind(wxEVT_MOTION, [this](wxMouseEvent& e) { OnMove(e.GetX(), e.GetY()); });
    surface->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) { OnUp(); });
    surface->SetCaptureLost([this] {
        m_bDragging = false;
        m_nDrag = BrakeDiagram::kNone;
    });
    m_pDiagram = surface;
    auto* axes = new wxBoxSizer(wxVERTICAL);
    axes->Add(new wxStaticText(this, wxID_ANY, "qh"));
    axes->Add(surface, 1, wxEXPAND);
    axes->Add(new wxStaticText(this, wxID_ANY, "0            0.5            1   z"));
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(grid, 0);
    body->Add(axes, 1, wxEXPAND | wxLEFT, 12);
    FinishLayout(body);
    RegisterControls(m_Bind.Controls());
}

int CPageBForceDist::OnInitDialog()
{
    // The manoeuvre editor's braking-forces window edits the same data.
    for (ToolWindow* window : ToolWindows().All(ToolSlot::BrakingForcesDlg))
        if (window->IsOpen() && window->IsVisible()) window->Close();
    return CVehiclePropertyPage::OnInitDialog();
}

uint8_t* CPageBForceDist::Mark()
{
    // The result is null when the index names no vehicle, so callers have to test it.
    return Data().IsVehicle(m_nCar) ? &Data().brakeDist[size_t(m_nCar)].mark : nullptr;
}

void CPageBForceDist::EnableControls()
{
    ApplyRules(BrakeDistRules(Data(), m_nCar));
}

void CPageBForceDist::OnCarChanged()
{
    PaintDiagram();
}

void CPageBForceDist::PaintDiagram()
{
    if (auto* surface = dynamic_cast<ui::DrawingSurface*>(m_pDiagram)) surface->Surface().Invalidate();
}

void CPageBForceDist::InitFromGeometry(int car)
{
    // If the data reports no result, nothing is marked or redrawn. For a vehicle other than the
    // one shown the sheet is just marked modified, as the controls hold other values.
    if (!Data().InitFromGeometry(car)) return;
    SetModified(true);
    if (IsInitialized() && car == m_nCar) {
        UpdateData(false);
        PaintDiagram();
    }
}

void CPageBForceDist::OnControl(Tavlin::ControlEvent& event)
{
    // Half-typed text is skipped; the value is taken from a later notification.
    if (event.GetType() == ui::EN_CHANGE) return;
    const int id = event.GetId();
    double* field = m_Bind.Field(m_nCar, id);
    if (!field) return;
    // An edit and its spin button share one value: 1800 and 1801 give phi, 1802 and 1803 give z1,
    // and the remaining pair gives m. Ids without a field have already returned.
    const Tavlin::DDXDoubleSpin* spin = id <= 1801 ? &m_Bind.phi : id <= 1803 ? &m_Bind.z1 : &m_Bind.m;
    *field = spin->m_value;
    PaintDiagram();
}

void CPageBForceDist::DrawBand()
{
    auto* surface = dynamic_cast<ui::DrawingSurface*>(m_pDiagram);
    if (!surface) return;
    CDC* dc = surface->Surface().AcquireDC();
    if (!dc) return;
    // The band is placed from the current data, so the same call gives a different position before
    // and after a change.
    BrakeDiagram::DrawRubberBand(*dc->GetSafeHdc(), ClientRect(m_pDiagram), Data().brakeDist[size_t(m_nCar)]);
    surface->Surface().ReleaseDC(dc);
}

void CPageBForceDist::OnDown(int x, int y)
{
    if (!Data().IsVehicle(m_nCar) || !m_pDiagram->IsEnabled()) return;
    const RECT rc = ClientRect(m_pDiagram);
    // The hit test decides which part the drag moves, and that choice holds until the button is
    // released. A miss returns before the mouse is captured.
    m_nDrag = BrakeDiagram::HitTest(Data().brakeDist[size_t(m_nCar)], x, rc.right);
    if (m_nDrag == BrakeDiagram::kNone) return;
    m_pDiagram->CaptureMouse();
    m_bDragging = true;
    // The pressed position is applied at once, so a click without movement already counts.
    OnMove(x, y);
}

void CPageBForceDist::OnMove(int x, int y)
{
    if (!m_bDragging || !Data().IsVehicle(m_nCar)) return;
    const RECT rc = ClientRect(m_pDiagram);
    // The point stays inside the diagram while the button is down.
    x = std::clamp(x, 0, std::max(rc.right - 1, 0));
    // A height of 160 allows 0 to 159; the inner maximum keeps the bound valid when the height is
    // 0.
    y = std::clamp(y, 0, std::max(rc.bottom - 1, 0));
    // The two band calls must enclose the change: this one uses the old values, the one after
    // ApplyPoint the new ones.
    DrawBand();
    if (BrakeDiagram::ApplyPoint(Data().brakeDist[size_t(m_nCar)], m_nDrag, x, y, rc.right, rc.bottom))
        SetModified(true);
    DrawBand();
    UpdateData(false);
}

void CPageBForceDist::OnUp()
{
    if (!m_bDragging) return;
    // wxWidgets does not allow releasing a capture the window does not hold, hence the test. After
    // a lost capture m_bDragging is already false and the method has returned.
    if (m_pDiagram->HasCapture()) m_pDiagram->ReleaseMouse();
    m_bDragging = false;
    m_nDrag = BrakeDiagram::kNone;
    // The drag drew just the band, so the whole diagram is painted again with the final values.
    PaintDiagram();
    UpdateData(false);
}
