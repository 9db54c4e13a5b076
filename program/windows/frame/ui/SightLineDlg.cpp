/*
 * Edits a list of sight lines, showing one line at a time with a group of controls for each end.
 * m_nShown ties the controls to an entry of m_Lines: SaveLine carries the controls into that
 * entry, and LoadLine carries the entry back through the m_Coords bindings. The handlers that add,
 * delete, switch lines or set a point save first and reload afterwards, so typed values survive
 * and a refused value stops the action. A pick spans two events: StartPick captures the mouse and
 * EndPick runs at the release.
 */
#include "program/windows/frame/ui/SightLineDlg.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/NotifyCodes.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Modal.h"
#include "kzvlib/KZVWinApp.h"
#include "program/windows/app/FzCombo.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/windows/frame/ui/PlanViewPick.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/PlanViewWindow.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>

namespace {

constexpr int kBitmapAdd = 2008;
constexpr int kBitmapDelete = 2007;
constexpr int kBitmapPick = 2010;
// First of four consecutive string numbers, 190 to 193, that OnInitDialog loads into both corner
// lists. Their order must match the corner index given to GetVehEdgePoint.
constexpr uint32_t kStrFirstCorner = 190;
constexpr double kLimit = 100.0; // [m] either way from the centre of gravity

// The listed vehicle of a list's selection; null for none.
const CCar* SelectedCar(const CFzCombo* combo)
{
    return ListedCar(combo->GetSelCar());
}

} // namespace

CSightLineDlg::~CSightLineDlg()
{
    // wxWidgets asserts when a window is destroyed while it still holds the mouse, so a pick that
    // is still running gives it up here.
    if (HasCapture()) ReleaseMouse();
}

CSightLineDlg::CSightLineDlg(wxWindow* parent) : DDXDialogBase(IDD, parent)
{
    SetTitle("ID_5100 Sichtlinien");
    for (Tavlin::DDXDouble& coord : m_Coords) {
        coord.SetRange(-kLimit, kLimit);
        coord.SetConvFactor(g_m2Ft);
        coord.SetFFormat(3, 8);
        AddControl(&coord);
    }

    auto button = [this](int id, const char* text) {
        return new wxButton(this, ui::ToWindowId(id), text, wxDefaultPosition, wxSize(32, -1), wxBU_EXACTFIT);
    };
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new wxStaticText(this, wxID_ANY, "ID_5102 Sichtlinie:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    m_pLineList = new wxChoice(this, ui::ToWindowId(IDC_LINES), wxDefaultPosition, wxSize(110, -1));
    top->Add(m_pLineList, 0, wxRIGHT, 6);
    top->Add(button(IDC_ADD, "a"), 0, wxRIGHT, 2);
    top->Add(button(IDC_DELETE, "d"), 0);

    auto* groups = new wxBoxSizer(wxHORIZONTAL);
    const char* titles[2] = {"ID_2101 Fahrzeug 1:", "ID_2102 Fahrzeug 2:"};
    const int cars[2] = {IDC_CAR1, IDC_CAR2};
    const int corners[2] = {IDC_CORNER1, IDC_CORNER2};
    const int picks[2] = {IDC_PICK1, IDC_PICK2};
    const int edits[2][3] = {{IDC_X1, IDC_Y1, IDC_Z1}, {IDC_X2, IDC_Y2, IDC_Z2}};
    // Group 0 holds the controls of point 1 and group 1 those of point 2; the handlers rely on
    // this when they index with which - 1.
    for (int k = 0; k < 2; ++k) {
        auto* group = new wxStaticBoxSizer(wxVERTICAL, this, titles[k]);
        wxWindow* box = group->GetStaticBox();
        m_pCars[k] = new CFzCombo(box, cars[k]);
        group->Add(m_pCars[k], 0, wxEXPAND | wxALL, 2);
        auto* corner = new wxBoxSizer(wxHORIZONTAL);
        m_pCorners[k] = new wxChoice(box, ui::ToWindowId(corners[k]));
        corner->Add(m_pCorners[k], 1, wxRIGHT, 4);
        corner->Add(
            new wxButton(box, ui::ToWindowId(picks[k]), "Pick", wxDefaultPosition, wxSize(40, -1), wxBU_EXACTFIT), 0);
        group->Add(corner, 0, wxEXPAND | wxALL, 2);
        auto* grid = new wxFlexGridSizer(3, 4, 4);
        const char* axes[3] = {"x", "y", "z"};
        for (int a = 0; a < 3; ++a) {
            grid->Add(new wxStaticText(box, wxID_ANY, axes[a]), 0, wxALIGN_CENTER_VERTICAL);
            grid->Add(
                new wxTextCtrl(box, ui::ToWindowId(edits[k][a]), wxEmptyString, wxDefaultPosition, wxSize(80, -1)), 0);
            // Unit labels are numbered on from IDC_UNIT1, three per group: the z label of the
            // second group is 1001 + 3 * 1 + 2 = 1006. OnInitDialog walks this unbroken range to
            // set the units.
            grid->Add(new wxStaticText(box, ui::ToWindowId(IDC_UNIT1 + 3 * k + a), "m"), 0, wxALIGN_CENTER_VERTICAL);
        }
        group->Add(grid, 0, wxALL, 2);
        groups->Add(group, 1, wxEXPAND | wxALL, 4);
    }

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(top, 0, wxALL, 6);
    column->Add(groups, 0, wxEXPAND);
    column->Add(new wxStaticText(this, wxID_ANY, "ID_5101 Positionen relativ zum Schwerpunkt des jeweiligen Fahrzeugs"),
                0, wxALL, 6);
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);

    Bind(wxEVT_LEFT_UP, &CSightLineDlg::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CSightLineDlg::OnCaptureLost, this);
}

int CSightLineDlg::OnInitDialog()
{
    for (CFzCombo* combo : m_pCars) combo->FillCarList(-1);
    const struct {
        int id, bitmap;
    } buttons[] = {
        {IDC_ADD, kBitmapAdd}, {IDC_DELETE, kBitmapDelete}, {IDC_PICK1, kBitmapPick}, {IDC_PICK2, kBitmapPick}};
    for (const auto& b : buttons) {
        KZVLib::CKZVBmpButton picture;
        picture.SubclassDlgItem(b.id, this, b.bitmap, -1);
    }
    FillLineList();
    m_nShown = m_Lines.empty() ? -1 : 0;
    if (m_nShown >= 0) m_pLineList->SetSelection(0);
    LoadLine();
    const int result = DDXDialogBase::OnInitDialog();
    WxDialogItemTexts texts(this);
    for (int id = IDC_UNIT1; id < IDC_UNIT1 + 6; ++id) ReplaceWayUnitDlgItem(texts, id);
    for (wxChoice* list : m_pCorners) {
        list->Clear();
        for (uint32_t n = kStrFirstCorner; n < kStrFirstCorner + 4; ++n) list->Append(LoadAppString(n));
    }
    UpdateEnableStates();
    return result;
}

// Rebuilds the entries from m_Lines, counting lines and vehicles from 1: a first line between
// vehicles 0 and 1 reads 01: 1-2. Clearing the list also drops its selection, so callers set it
// again afterwards.
void CSightLineDlg::FillLineList()
{
    m_pLineList->Clear();
    for (size_t k = 0; k < m_Lines.size(); ++k) {
        const CSightLine& line = m_Lines[k];
        m_pLineList->Append(KZVLib::FormatC("%02d: %d-%d", static_cast<int>(k) + 1, line.car1 + 1, line.car2 + 1));
    }
}

void CSightLineDlg::UpdateEnableStates()
{
    const bool lines = !m_Lines.empty();
    for (int id : {static_cast<int>(IDC_LINES), static_cast<int>(IDC_CAR1), static_cast<int>(IDC_CAR2),
                   static_cast<int>(IDC_CORNER1), static_cast<int>(IDC_CORNER2), static_cast<int>(IDC_X1),
                   static_cast<int>(IDC_Y1), static_cast<int>(IDC_Z1), static_cast<int>(IDC_X2),
                   static_cast<int>(IDC_Y2), static_cast<int>(IDC_Z2), static_cast<int>(IDC_DELETE)})
        if (wxWindow* w = ui::FindControl(this, id)) w->Enable(lines);
    // Add must work on an empty list to make the first line. The pick buttons stay on too, as
    // EndPick ignores a pick while no line is shown.
    for (int id : {IDC_ADD, IDC_PICK1, IDC_PICK2})
        if (wxWindow* w = ui::FindControl(this, id)) w->Enable(true);
}

// An m_nShown outside the list changes nothing, so after the last line is deleted the edits keep
// their old text and are merely disabled.
void CSightLineDlg::LoadLine()
{
    if (m_nShown < 0 || static_cast<size_t>(m_nShown) >= m_Lines.size()) return;
    const CSightLine& line = m_Lines[static_cast<size_t>(m_nShown)];
    // A vehicle the table lacks leaves its list without a selection.
    m_pCars[0]->SelectCar(line.car1);
    m_pCars[1]->SelectCar(line.car2);
    // The order must match m_Coords: point 1's x, y, z at 0 to 2, then point 2's at 3 to 5.
    // SaveLine unpacks them by the same indices.
    const double values[6] = {line.point1.x, line.point1.y, line.point1.z, line.point2.x, line.point2.y, line.point2.z};
    for (size_t k = 0; k < m_Coords.size(); ++k) m_Coords[k].m_value = values[k];
    UpdateData(false);
}

// Having no line to save counts as success, so callers can go on with an empty list. A refused
// edit returns before the entry is touched.
bool CSightLineDlg::SaveLine()
{
    if (m_nShown < 0 || static_cast<size_t>(m_nShown) >= m_Lines.size()) return true;
    if (!UpdateData(true)) return false;
    CSightLine& line = m_Lines[static_cast<size_t>(m_nShown)];
    // A list without a selection keeps the record's vehicle.
    if (const int car = m_pCars[0]->GetSelCar(); car >= 0) line.car1 = car;
    if (const int car = m_pCars[1]->GetSelCar(); car >= 0) line.car2 = car;
    line.point1 = {m_Coords[0].m_value, m_Coords[1].m_value, m_Coords[2].m_value};
    line.point2 = {m_Coords[3].m_value, m_Coords[4].m_value, m_Coords[5].m_value};
    return true;
}

// A new line starts as a copy of the shown one, which is saved first so that the copy carries what
// was just typed. With no line shown it joins vehicles 0 and 1.
void CSightLineDlg::OnAdd()
{
    if (!SaveLine()) return;
    CSightLine line;
    if (m_nShown >= 0 && static_cast<size_t>(m_nShown) < m_Lines.size()) {
        line = m_Lines[static_cast<size_t>(m_nShown)];
    } else {
        line.car1 = 0;
        line.car2 = 1;
    }
    m_Lines.Insert(line);
    FillLineList();
    m_nShown = static_cast<int>(m_Lines.size()) - 1;
    m_pLineList->SetSelection(m_nShown);
    LoadLine();
    UpdateEnableStates();
}

// A refused edit stops the deletion as well. Afterwards the last remaining line is shown,
// whichever was removed: deleting one of four sets m_nShown to 2, and deleting the only one sets
// it to -1.
void CSightLineDlg::OnDelete()
{
    if (!SaveLine()) return;
    const int chosen = m_pLineList->GetSelection();
    if (chosen >= 0) m_Lines.Erase(static_cast<size_t>(chosen));
    FillLineList();
    m_nShown = static_cast<int>(m_Lines.size()) - 1;
    if (m_nShown >= 0) m_pLineList->SetSelection(m_nShown);
    LoadLine();
    UpdateEnableStates();
}

void CSightLineDlg::OnLineChosen()
{
    // The choice is read before FillLineList, which clears the list and its selection.
    const int chosen = m_pLineList->GetSelection();
    // The shown index is still the previous line: its values are kept first.
    if (!SaveLine()) {
        if (m_nShown >= 0) m_pLineList->SetSelection(m_nShown);
        return;
    }
    // The saved line's vehicles may have changed its entry.
    FillLineList();
    m_nShown = chosen >= 0 && static_cast<size_t>(chosen) < m_Lines.size() ? chosen : m_nShown;
    if (m_nShown >= 0) m_pLineList->SetSelection(m_nShown);
    LoadLine();
}

void CSightLineDlg::OnCornerChosen(int which)
{
    const CCar* car = SelectedCar(m_pCars[which - 1]);
    const int corner = m_pCorners[which - 1]->GetSelection();
    // Without a vehicle there is no corner to take.
    if (!car || corner < 0 || m_nShown < 0) return;
    // Saving has to come before the point is replaced: it keeps the other typed values, which
    // LoadLine would overwrite, and done later it would put the old edits back over the corner.
    if (!SaveLine()) return;
    CSightLine& line = m_Lines[static_cast<size_t>(m_nShown)];
    (which == 1 ? line.point1 : line.point2) = car->GetVehEdgePoint(corner);
    LoadLine();
}

// A second press during a pick does not capture again, since EndPick releases just once; it only
// changes which point will be set.
void CSightLineDlg::StartPick(int which)
{
    // A window not shown cannot hold the mouse; the next release still ends the pick.
    if (IsShown() && !HasCapture()) CaptureMouse();
    SetCursor(PlanViewPickCursor());
    m_nPickMode = which;
}

void CSightLineDlg::OnLeftUp(wxMouseEvent& event)
{
    CColvexView* view = ThePlanView();
    const wxPoint screen = ClientToScreen(event.GetPosition());
    auto* window = view ? dynamic_cast<wxWindow*>(view->Window()) : nullptr;
    // The rectangle alone is not enough: another window may cover the plan view there, so the
    // window found under the mouse must be the plan view itself.
    const bool over = window && window->GetScreenRect().Contains(screen) && wxFindWindowAtPoint(screen) == window;
    const wxPoint client = over ? window->ScreenToClient(screen) : wxPoint();
    EndPick(over ? view : nullptr, POINT{client.x, client.y});
}

// The capture is already gone here, so the cursor and the mode are reset without calling
// ReleaseMouse.
void CSightLineDlg::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    SetCursor(wxNullCursor);
    m_nPickMode = 0;
}

void CSightLineDlg::EndPick(CColvexView* view, POINT client)
{
    if (HasCapture()) ReleaseMouse();
    SetCursor(wxNullCursor);
    const int mode = m_nPickMode;
    // The mode is cleared before the checks below, so every release ends the pick, whether or not
    // it yields a point.
    m_nPickMode = 0;
    if (mode == 0 || !view || m_nShown < 0) return;
    const CCar* car = SelectedCar(m_pCars[mode - 1]);
    if (!car || !SaveLine()) return;
    view->SetupViewMapping();
    const Tensa::Vector2d world = view->DevToWorld(client);
    CSightLine& line = m_Lines[static_cast<size_t>(m_nShown)];
    Tensa::Vector3d& point = mode == 1 ? line.point1 : line.point2;
    // The plan view supplies only x and y, so the point's present height goes in with them.
    // SaveLine above has already stored a height typed just now.
    point = SightPointUnder(*car, world.x, world.y, point.z);
    LoadLine();
}

// Choosing a vehicle has no case here: the next SaveLine reads both vehicle lists, and the line's
// entry text follows at the next FillLineList.
bool CSightLineDlg::OnCommand(int code, int id, wxWindow* control)
{
    if (code == ui::BN_CLICKED) {
        switch (id) {
        case IDC_ADD: OnAdd(); return true;
        case IDC_DELETE: OnDelete(); return true;
        case IDC_PICK1: StartPick(1); return true;
        case IDC_PICK2: StartPick(2); return true;
        default: break;
        }
    }
    if (code == ui::CBN_SELCHANGE) {
        switch (id) {
        case IDC_LINES: OnLineChosen(); return true;
        case IDC_CORNER1: OnCornerChosen(1); return true;
        case IDC_CORNER2: OnCornerChosen(2); return true;
        default: break;
        }
    }
    return DDXDialogBase::OnCommand(code, id, control);
}

void CSightLineDlg::OnOK()
{
    if (!SaveLine()) return;
    EndDialog(ui::IDOK);
}

bool EditSightLinesDlg(wxWindow* parent, CSightLineVector& lines)
{
    CSightLineDlg dialog(parent);
    // The copy goes in before DoModal because OnInitDialog builds the list from m_Lines and picks
    // the first line to show.
    dialog.m_Lines = lines;
    if (dialog.DoModal() != ui::IDOK) return false;
    lines = dialog.m_Lines;
    return true;
}
