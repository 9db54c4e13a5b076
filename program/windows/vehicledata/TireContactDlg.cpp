/*
 * Lets the user edit one tire contact record in a modal window and see the drawing change at once.
 * Edits, menu commands, mouse drags and the settings dialog write straight into the caller's
 * record, before OK is pressed, and the view is painted from that same record. DoDataExchange
 * carries values between controls and record in both directions, so a change made outside the
 * edits needs UpdateData(false), or the next read would bring back the old texts. Pan and zoom are
 * part of the record too, while the chosen tool, the drag points and the speed ratio live in the
 * window.
 */
#include "program/windows/vehicledata/TireContactDlg.h"

#include "kzvlib/KZVHelpers.h"
#include "kzvlib/KZVWinApp.h"
#include "kzvlib/WindowTexts.h"
#include "kzvlib/ui/KZVDialog.h"
#include "kzvlib/ui/KZVNumEdit.h"
#include "kzvlib/ui/KZVPropertyGrid.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"
#include "platform/tensa/Units.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DialogPlacement.h"
#include "platform/ui/DrawingSurface.h"
#include "platform/ui/Modal.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/core/AppHelpers.h"
#include "program/core/FileDialog.h"
#include "program/core/RefreshParams.h"
#include "program/core/UnitTexts.h"
#include "program/windows/manoeuvres/PhaseDialogSupport.h"
#include "program/windows/planview/ModelCommandHooks.h"
#include "program/windows/planview/ui/ScaleBmpDlg.h"
#include "program/project/FileIO.h"
#include "program/model/vehicledata/TireContactControl.h"
#include "program/model/vehicledata/TireContactTraces.h"
#include "program/windows/vehicledata/TireDimDlg.h"
#include "zeichna/document/FileHelpers.h"
#include "zeichna/render/DrawContextGDI.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/image.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/menu.h>
#include <wx/propgrid/advprops.h>
#include <wx/radiobut.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>

namespace {

constexpr uint32_t kStrPhotoTitle = 5117, kStrPhotoFilter = 5160, kStrDrawingTitle = 1186, kStrDrawingFilter = 1188;
constexpr uint32_t kStrBodyColorTip = 285, kStrWheelColorTip = 286;
constexpr int kPhotoDialog = 174;
using Tensa::kDegToRad;

// The order is the index into the record's toolOptions. The settings dialog relies on it as well,
// where property id 11 + n stands for entry n. The two rim entries have no menu command and are
// switched there.
enum Option { kPhoto, kDrawing, kWheel1, kWheel2, kGrid, kRim1, kRim2 };

// A value shown scaled and rounded; read back only when its text changed,
// so that the rounding never moves a value the user did not touch.
bool DDX_Shown(ui::DataExchange* pDX, int id, double& stored, double factor, int decimals)
{
    const double f = std::pow(10.0, decimals);
    // Rounding here to the same decimals as the text makes the exact comparison below work: the
    // text 28.6 and 286 / 10 give the same double. Negative decimals mean that the value is not
    // rounded.
    const double shown = decimals < 0 ? stored * factor : std::round(stored * factor * f) / f;
    double value = shown;
    DDX_Double(pDX, id, value, decimals);
    if (!pDX->m_bSaveAndValidate || value == shown) return false;
    stored = value / factor;
    return true;
}

ui::CommandBarControl Button(int id, const wchar_t* caption, bool group = false)
{
    ui::CommandBarControl c;
    c.id = id;
    c.caption = caption;
    c.tooltip = caption;
    c.beginGroup = group;
    return c;
}

// Callers accept a result above 0 as a tool, so the tool constants have to be positive; -1 means
// that the command chooses no tool.
int ToolOfCommand(int id)
{
    switch (id) {
    case CTireContactDlg::ID_TOOL_MOVE_PHOTO: return CTireContactDlg::kMovePhoto;
    case CTireContactDlg::ID_TOOL_SCALE_PHOTO: return CTireContactDlg::kScalePhoto;
    case CTireContactDlg::ID_TOOL_ROTATE_PHOTO: return CTireContactDlg::kRotatePhoto;
    case CTireContactDlg::ID_TOOL_MOVE_DRAWING: return CTireContactDlg::kMoveDrawing;
    case CTireContactDlg::ID_TOOL_MOVE_PHOTO_X: return CTireContactDlg::kMovePhotoX;
    case CTireContactDlg::ID_TOOL_MOVE_DRAWING_X: return CTireContactDlg::kMoveDrawingX;
    default: return -1;
    }
}

// Here 0 is a valid answer, since kPhoto is 0, so callers must test for >= 0 and not for > 0 as
// they do with ToolOfCommand.
int OptionOfCommand(int id)
{
    switch (id) {
    case CTireContactDlg::ID_SHOW_PHOTO: return kPhoto;
    case CTireContactDlg::ID_SHOW_DRAWING: return kDrawing;
    case CTireContactDlg::ID_SHOW_WHEEL1: return kWheel1;
    case CTireContactDlg::ID_SHOW_WHEEL2: return kWheel2;
    case CTireContactDlg::ID_SHOW_GRID: return kGrid;
    default: return -1;
    }
}

// OnNotify offers a spin message to these edits in turn. An edit that gets a spin step in the
// constructor must be listed here as well, or its arrows do not update the record.
const int kTrackedEdits[] = {CTireContactDlg::IDC_SPEED1,      CTireContactDlg::IDC_OFFSET,
                             CTireContactDlg::IDC_SPEED2,      CTireContactDlg::IDC_PHI_START,
                             CTireContactDlg::IDC_PHI_END,     CTireContactDlg::IDC_DISTANCE,
                             CTireContactDlg::IDC_PHOTO_ANGLE, CTireContactDlg::IDC_SPACING,
                             CTireContactDlg::IDC_RATIO,       CTireContactDlg::IDC_GRID};

} // namespace

// Builds and binds the controls without values; OnInitDialog fills them later. The window keeps
// the caller's pointer, so the record must outlive it.
CTireContactDlg::CTireContactDlg(CTireContactImage* params, wxWindow* parent)
    : CKZVXTPWindowBase(IDD, parent), m_pParams(params)
{
    SetTitle("ID_2000 Radkontaktspurenberechnung");
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    // Adds one row of three cells: label, edit with its spin control if there is one, and unit
    // text. A positive unitId gives the unit text an id, by which OnInitDialog reaches it to put
    // in the unit in use; -1 leaves the cell empty.
    const auto edit = [this](wxWindow* parent, wxSizer* grid, const char* label, int id, int unitId, double step,
                             bool numEdit = true) {
        grid->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        wxWindow* control = nullptr;
        if (numEdit) {
            auto* e = new KZVLib::CKZVNumEdit(parent, id, wxString(), wxDefaultPosition, wxSize(70, -1));
            if (step > 0) e->InitSpinButton(step);
            control = e;
        } else {
            control = new wxTextCtrl(parent, ui::ToWindowId(id), wxString(), wxDefaultPosition, wxSize(70, -1));
        }
        row->Add(control, 0);
        if (auto* e = dynamic_cast<KZVLib::CKZVNumEdit*>(control); e && e->GetSpinCtrl()) row->Add(e->GetSpinCtrl(), 0);
        grid->Add(row, 0);
        grid->Add(new wxStaticText(parent, unitId > 0 ? ui::ToWindowId(unitId) : wxID_ANY, unitId > 0 ? "m" : ""), 0,
                  wxALIGN_CENTER_VERTICAL);
    };
    // The two spacers fill up the row of the three-column grid. Without them the next label would
    // land beside the button and all later rows would be shifted.
    const auto plus = [](wxWindow* parent, wxSizer* grid, int id) {
        grid->Add(new wxButton(parent, ui::ToWindowId(id), "+", wxDefaultPosition, wxSize(28, -1), wxBU_EXACTFIT));
        grid->AddSpacer(0);
        grid->AddSpacer(0);
    };
    for (int k = 0; k < 2; ++k) {
        auto* group = new wxStaticBoxSizer(wxVERTICAL, this,
                                           k == 0 ? "ID_2001 streifendes Fahrzeug" : "ID_2002 gestreiftes Fahrzeug");
        group->GetStaticBox()->SetId(ui::ToWindowId(k == 0 ? IDC_GROUP1 : IDC_GROUP2));
        // The captions tell the two vehicles apart: red the sideswiping, blue the sideswiped.
        group->GetStaticBox()->SetForegroundColour(k == 0 ? *wxRED : *wxBLUE);
        wxWindow* box = group->GetStaticBox();
        auto* grid = new wxFlexGridSizer(3, 2, 4);
        if (k == 0) {
            edit(box, grid, "ID_447 Geschwindigkeit:", IDC_SPEED1, 1696, 0.1);
            edit(box, grid, "ID_2014 Raddurchmesser:", IDC_D1, 1694, 0, false);
            plus(box, grid, IDC_PLUS1);
            edit(box, grid, "ID_2015 Felgendurchmesser:", IDC_RIM1, 1695, 0, false);
            edit(box, grid, "ID_2016 radialer Offset:", IDC_OFFSET, 1319, 0.01);
            edit(box, grid, "ID_2004 Geschwindigkeitsverh. z:", IDC_RATIO, -1, 0);
        } else {
            edit(box, grid, "ID_447 Geschwindigkeit:", IDC_SPEED2, 1697, 0.1);
            edit(box, grid, "ID_2014 Raddurchmesser:", IDC_D2, 1320, 0);
            plus(box, grid, IDC_PLUS2);
            edit(box, grid, "ID_2015 Felgendurchmesser:", IDC_RIM2, 1698, 0, false);
        }
        group->Add(grid, 0, wxALL, 2);
        left->Add(group, 0, wxEXPAND | wxALL, 2);
    }
    auto* grid = new wxFlexGridSizer(3, 2, 4);
    edit(this, grid, "ID_2005 Phi Start:", IDC_PHI_START, -1, 0.1);
    edit(this, grid, "ID_2006 Phi Ende:", IDC_PHI_END, -1, 0.1);
    edit(this, grid, "ID_2019 Initialabstand:", IDC_DISTANCE, 1743, 0.01);
    edit(this, grid, "ID_2007 Rot. Bitmap:", IDC_PHOTO_ANGLE, -1, 0.1);
    edit(this, grid, "ID_2003 Rasterbreite:", IDC_GRID, 1692, 0);
    left->Add(grid, 0, wxALL, 4);
    auto* traces = new wxStaticBoxSizer(wxVERTICAL, this, "ID_2008 Spuren");
    wxWindow* tbox = traces->GetStaticBox();
    auto* tgrid = new wxFlexGridSizer(3, 2, 4);
    tgrid->Add(new wxStaticText(tbox, wxID_ANY, "ID_2009 Anzahl:"), 0, wxALIGN_CENTER_VERTICAL);
    auto* count = new wxChoice(tbox, ui::ToWindowId(IDC_COUNT));
    // Entry 0 reads "1", so the list index is one less than the trace count; DoDataExchange
    // converts between them.
    for (int i = 1; i <= TireContact::kMaxTraces; ++i) count->Append(wxString::Format("%d", i));
    tgrid->Add(count);
    tgrid->AddSpacer(0);
    // This gives unit id 1699, which OnInitDialog lists among the length units.
    edit(tbox, tgrid, "ID_2010 Abstand:", IDC_SPACING, 1698 + 1, 0.001);
    traces->Add(tgrid, 0, wxALL, 2);
    // wxRB_GROUP opens the group that the next two buttons join. DoDataExchange reaches all three
    // as IDC_HORIZONTAL + k, so their ids must follow one another in the order of the
    // traceDirection values 0, 1 and 2.
    traces->Add(new wxRadioButton(tbox, ui::ToWindowId(IDC_HORIZONTAL), "ID_2011 horizontal", wxDefaultPosition,
                                  wxDefaultSize, wxRB_GROUP));
    traces->Add(new wxRadioButton(tbox, ui::ToWindowId(IDC_RADIAL), "ID_2012 radial"));
    traces->Add(new wxRadioButton(tbox, ui::ToWindowId(IDC_TANGENTIAL), "ID_2018 tangential"));
    auto* colours = new wxBoxSizer(wxHORIZONTAL);
    colours->Add(new wxStaticText(tbox, wxID_ANY, "ID_2013 Farbe:"), 0, wxALIGN_CENTER_VERTICAL);
    for (int k = 0; k < 2; ++k) {
        m_pColors[k] = new wxColourPickerCtrl(tbox, ui::ToWindowId(k == 0 ? IDC_BODY_COLOR : IDC_WHEEL_COLOR));
        colours->Add(m_pColors[k], 0, wxLEFT, 4);
        m_pColors[k]->Bind(wxEVT_COLOURPICKER_CHANGED, [this, k](wxColourPickerEvent& e) {
            // Colours are not part of DoDataExchange, so they are stored here at once. Red goes
            // into the lowest byte: red 255, green 128, blue 0 becomes 255 + 128 * 256 = 33023.
            const wxColour c = e.GetColour();
            (k == 0 ? m_pParams->traceColor : m_pParams->secondColor) =
                uint32_t(c.Red()) | uint32_t(c.Green()) << 8 | uint32_t(c.Blue()) << 16;
            Repaint();
        });
    }
    traces->Add(colours, 0, wxALL, 2);
    traces->Add(new wxCheckBox(tbox, ui::ToWindowId(IDC_BODY_ONLY), "ID_2017 nur Karosseriespuren anzeigen"), 0, wxALL,
                2);
    left->Add(traces, 0, wxEXPAND | wxALL, 2);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ui::ToWindowId(IDC_OK), "ID_6 OK"), 0, wxALL, 2);
    buttons->Add(new wxButton(this, wxID_CANCEL, "ID_7 Cancel"), 0, wxALL, 2);
    left->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 2);

    m_pView = new ui::DrawingSurface(this, IDC_VIEW, wxSize(600, 300));
    m_pView->SetMinSize(wxSize(200, 100));
    m_pView->SetRedraw([this](CDC& dc, const RECT& client) { Paint(dc, client); });
    m_pView->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) { OnLeftDown(e.GetPosition()); });
    m_pView->Bind(wxEVT_MOTION, [this](wxMouseEvent& e) { OnMouseMove(e.GetPosition()); });
    m_pView->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) { OnLeftUp(e.GetPosition()); });
    m_pView->Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent&) { OnRightDown(); });
    m_pView->Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& e) { OnWheel(e.GetWheelRotation()); });
    // When the capture is taken away, the button release may never arrive here. Ending the drag
    // now keeps later mouse moves from dragging on with no button held.
    m_pView->SetCaptureLost([this] { m_bDragging = false; });
    m_hBar = new wxScrollBar(this, ui::ToWindowId(IDC_HSCROLL), wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL);
    m_vBar = new wxScrollBar(this, ui::ToWindowId(IDC_VSCROLL), wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
    auto* viewRow = new wxBoxSizer(wxHORIZONTAL);
    viewRow->Add(m_pView, 1, wxEXPAND);
    viewRow->Add(m_vBar, 0, wxEXPAND);
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(viewRow, 1, wxEXPAND);
    right->Add(m_hBar, 0, wxEXPAND);
    body->Add(left, 0, wxALL, 2);
    body->Add(right, 1, wxEXPAND | wxALL, 2);
    GetContentSizer()->Add(body, 1, wxEXPAND);

    m_pStatus = new wxStatusBar(this, wxID_ANY, 0);
    const int widths[2] = {-1, 130};
    m_pStatus->SetFieldsCount(2, widths);
    // The pane's number is beyond the toolkit's window ids; the window keeps the slider itself.
    m_pZoom = new wxSlider(m_pStatus, wxID_ANY, -80, -100, -1);
    m_pZoom->SetToolTip("Zoom");
    m_pZoom->SetName("&Zoom Slider");
    // The bar is as high as the slider needs in its pane.
    m_pStatus->SetMinHeight(m_pZoom->GetBestSize().y + 2 * m_pStatus->GetBorderY());
    // The slider is not laid out by a sizer, so it has to be placed again whenever the bar changes
    // size. In a pane 24 high, a slider of height 20 starts 2 below the pane's top.
    m_pStatus->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        wxRect field;
        // The slider keeps the height it needs, centred in its pane.
        const int height = m_pZoom->GetBestSize().y;
        if (m_pStatus->GetFieldRect(1, field))
            m_pZoom->SetSize(field.x, field.y + (field.height - height) / 2, field.width, height);
        // Skip lets the status bar do its own work for the size event as well.
        e.Skip();
    });
    GetContentSizer()->Add(m_pStatus, 0, wxEXPAND);

    // Thumb tracking is left out for the two scroll bars, so dragging a thumb moves the view once,
    // on release.
    for (const wxEventTypeTag<wxScrollEvent>& type : {wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP,
                                                      wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBRELEASE}) {
        m_hBar->Bind(type, &CTireContactDlg::OnScroll, this);
        m_vBar->Bind(type, &CTireContactDlg::OnScroll, this);
    }
    // The zoom slider also reports tracking, so the picture follows while its thumb is dragged,
    // and the two end positions are handled too.
    for (const wxEventTypeTag<wxScrollEvent>& type :
         {wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN,
          wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM})
        m_pZoom->Bind(type, &CTireContactDlg::OnZoomScroll, this);
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) { OnCommandId(event.GetId()); });
    // The OK button carries the dialog's own id instead of wxID_OK, so it is sent to OnOK by hand.
    // Skip leaves the other buttons, Cancel among them, to the default handling.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
        if (e.GetId() == ui::ToWindowId(IDC_OK))
            OnOK();
        else
            e.Skip();
    });
    // Shown before its set-up sizes it, the window already holds its controls,
    // and no size given later squeezes them.
    Fit();
    SetMinClientSize(GetSizer()->GetMinSize());
}

// wxWidgets does not allow a window to be destroyed while it holds the mouse. The view is a child
// and still exists at this point, so the capture can be given back here.
CTireContactDlg::~CTireContactDlg()
{
    if (m_pView && m_pView->HasCapture()) m_pView->ReleaseMouse();
}

// Defines the menu and the tool bar, then loads the stored layout over them. The layout name must
// be the one OnOK saves under, and both bars must exist before it is loaded.
void CTireContactDlg::BuildBars()
{
    ui::CommandBars* bars = InitCommandBars();
    ui::CommandBar& menu = bars->AddBar(L"Menu");
    menu.barId = 388;
    const auto popup = [](const wchar_t* caption, std::vector<ui::CommandBarControl> items) {
        ui::CommandBarControl c;
        c.type = ui::BarControlType::Popup;
        c.caption = caption;
        c.controls = std::move(items);
        return c;
    };
    menu.controls.push_back(
        popup(L"&File", {Button(ID_LOAD_PHOTO, L"Load photo..."), Button(ID_REMOVE_PHOTO, L"Remove photo"),
                         Button(ID_MIRROR_PHOTO, L"Mirror photo"), Button(ID_LOAD_DRAWING, L"Load drawing...", true),
                         Button(ID_CLEAR_DRAWING, L"Clear drawing"), Button(ID_MIRROR_DRAWING, L"Mirror drawing")}));
    menu.controls.push_back(
        popup(L"&Tools",
              {Button(ID_TOOL_MOVE_PHOTO, L"Move photo"), Button(ID_TOOL_MOVE_PHOTO_X, L"Move photo horizontally"),
               Button(ID_TOOL_ROTATE_PHOTO, L"Rotate photo"), Button(ID_TOOL_SCALE_PHOTO, L"Scale photo by a distance"),
               Button(ID_TOOL_MOVE_DRAWING, L"Move drawing", true),
               Button(ID_TOOL_MOVE_DRAWING_X, L"Move drawing horizontally")}));
    menu.controls.push_back(
        popup(L"&View",
              {Button(ID_ZOOM_IN, L"Zoom in"), Button(ID_ZOOM_OUT, L"Zoom out"), Button(ID_SHOW_PHOTO, L"Photo", true),
               Button(ID_SHOW_DRAWING, L"Drawing"), Button(ID_SHOW_WHEEL1, L"Sideswiping wheel"),
               Button(ID_SHOW_WHEEL2, L"Sideswiped wheel"), Button(ID_SHOW_GRID, L"Grid"),
               Button(ID_SETTINGS, L"Settings...", true), Button(ID_CUSTOMIZE, L"Customise...")}));
    ui::CommandBar& tools = bars->AddBar(L"Tools");
    // OnCommandId looks this bar up by the same number to show or hide it for ID_CUSTOMIZE.
    tools.barId = 387;
    tools.controls = {Button(ID_LOAD_PHOTO, L"Photo"),
                      Button(ID_LOAD_DRAWING, L"Drawing"),
                      Button(ID_ZOOM_IN, L"+", true),
                      Button(ID_ZOOM_OUT, L"-"),
                      Button(ID_TOOL_MOVE_DRAWING, L"Move drawing", true),
                      Button(ID_TOOL_MOVE_PHOTO, L"Move photo"),
                      Button(ID_TOOL_SCALE_PHOTO, L"Scale photo", true)};
    bars->LoadLayout(fw::AppProfile(), L"CTireContactDlg");
    bars->RecalcLayout();
    // The window's keys; all with Ctrl, so that the edits keep their signs.
    const wxAcceleratorEntry keys[] = {
        {wxACCEL_CTRL, '+', ID_ZOOM_IN},      {wxACCEL_CTRL, WXK_NUMPAD_ADD, ID_ZOOM_IN},
        {wxACCEL_CTRL, '-', ID_ZOOM_OUT},     {wxACCEL_CTRL, WXK_NUMPAD_SUBTRACT, ID_ZOOM_OUT},
        {wxACCEL_CTRL, 'P', ID_LOAD_PHOTO},   {wxACCEL_CTRL, 'D', ID_LOAD_DRAWING},
        {wxACCEL_CTRL, 'M', ID_MIRROR_PHOTO}, {wxACCEL_CTRL, 'G', ID_SHOW_GRID},
        {wxACCEL_CTRL, 'E', ID_SETTINGS},
    };
    SetAcceleratorTable(wxAcceleratorTable(int(std::size(keys)), keys));
}

// Completes the window once it exists. Bars, unit texts, scroll ranges and the speed ratio are
// prepared first; UpdateData(false) then fills the fields, and UpdateCommands and Repaint bring
// menu and picture into line.
int CTireContactDlg::OnInitDialog()
{
    CKZVXTPWindowBase::OnInitDialog();
    if (!GetCommandBars()) BuildBars();
    for (int k = 0; k < 2; ++k) {
        const uint32_t c = k == 0 ? m_pParams->traceColor : m_pParams->secondColor;
        m_pColors[k]->SetColour(KZVLib::ToWxColour(c));
        m_pColors[k]->SetToolTip(LoadAppString(k == 0 ? kStrBodyColorTip : kStrWheelColorTip));
    }
    for (int id : {IDC_PLUS1, IDC_PLUS2}) {
        KZVLib::CKZVBmpButton button;
        button.SubclassDlgItem(id, this, 1227, -1);
    }
    WxDialogItemTexts texts(this);
    for (int id : {1694, 1695, 1319, 1320, 1698, 1743, 1692, 1699}) ReplaceWayUnitDlgItem(texts, id);
    for (int id : {1696, 1697}) ReplaceVelUnitDlgItem(texts, id);
    // With a range of 201 and a thumb of 1 the bars run from 0 to 200. The scroll position kept in
    // m_nScroll is centred on 0 and shown with 100 added, so -5 appears as 95 and the start as
    // 100.
    m_hBar->SetScrollbar(100, 1, 201, 10);
    m_vBar->SetScrollbar(100, 1, 201, 10);
    // The ratio is not stored in the record and has to be worked out before UpdateData(false),
    // which displays it.
    m_dZ = TireContact::SpeedRatio(*m_pParams);
    KZVLib::SetupWindowTexts(this);
    SetSize(1000, 640);
    RepositionBars();
    ui::KeepPlacement(this, "CTireContactDlg");
    UpdateData(false);
    UpdateCommands();
    Repaint();
    return 1;
}

// Runs for showing and for reading. The unit factors apply to the controls alone: the record keeps
// its own units, with angles in radians. The ratio goes to m_dZ and not into the record; OnCommand
// turns it into the second speed.
void CTireContactDlg::DoDataExchange(ui::DataExchange* pDX)
{
    CTireContactImage& t = *m_pParams;
    DDX_Shown(pDX, IDC_SPEED1, t.speed1, g_Mps2Vel, 1);
    DDX_Shown(pDX, IDC_D1, t.wheelDiameter1, g_m2Ft, 3);
    DDX_Shown(pDX, IDC_RIM1, t.rimDiameter1, g_m2Ft, 3);
    DDX_Shown(pDX, IDC_OFFSET, t.radialOffset, g_m2Ft, 3);
    DDX_Double(pDX, IDC_RATIO, m_dZ);
    DDX_Shown(pDX, IDC_SPEED2, t.speed2, g_Mps2Vel, 1);
    DDX_Shown(pDX, IDC_D2, t.wheelDiameter2, g_m2Ft, 3);
    DDX_Shown(pDX, IDC_RIM2, t.rimDiameter2, g_m2Ft, 3);
    DDX_Shown(pDX, IDC_PHI_START, t.phiStart, 1 / kDegToRad, 1);
    DDX_Shown(pDX, IDC_PHI_END, t.phiEnd, 1 / kDegToRad, 1);
    DDX_Shown(pDX, IDC_DISTANCE, t.initialDistance, g_m2Ft, 3);
    // The angle passes through a copy, so that SetAngle is called just for a text the user
    // changed.
    double angle = t.photo.m_dAngle;
    if (DDX_Shown(pDX, IDC_PHOTO_ANGLE, angle, 1 / kDegToRad, 1)) t.photo.SetAngle(angle);
    // On reading, the width is written back even when its text is unchanged, so the record ends up
    // with a finite width of at least kMinGridWidth. NaN, infinity, zero and negative input all
    // become that minimum.
    double grid = TireContact::GridWidth(t);
    if (DDX_Shown(pDX, IDC_GRID, grid, g_m2Ft, 2) || pDX->m_bSaveAndValidate)
        t.gridWidth =
            std::isfinite(grid) && grid >= TireContact::kMinGridWidth ? float(grid) : TireContact::kMinGridWidth;
    // A count beyond the list, as a damaged file may hold, shows as its nearest.
    int index = TireContact::TraceCount(t) - 1;
    ui::DDX_CBIndex(pDX, IDC_COUNT, index);
    // Index 2 means three traces. An index of -1, with nothing selected, would give 0 and is
    // raised to 1.
    if (pDX->m_bSaveAndValidate) t.traceCount = std::clamp(index + 1, 1, TireContact::kMaxTraces);
    DDX_Shown(pDX, IDC_SPACING, t.traceSpacing, g_m2Ft, 3);
    // A stored direction outside 0 to 2 is pulled to the nearer end, so one button is set when
    // showing. On reading, this value also stands if none of the buttons is set.
    int arrangement = std::clamp<int>(t.traceDirection, 0, 2);
    for (int k = 0; k < 3; ++k)
        if (auto* radio = ui::FindControlAs<wxRadioButton>(this, IDC_HORIZONTAL + k)) {
            if (pDX->m_bSaveAndValidate) {
                if (radio->GetValue()) arrangement = k;
            } else {
                radio->SetValue(k == arrangement);
            }
        }
    if (pDX->m_bSaveAndValidate) t.traceDirection = arrangement;
    // The flag passes through an int for the check box and comes back as exactly 0 or 1, whichever
    // way the exchange runs.
    int bodyOnly = t.bodyTracesOnly;
    ui::DDX_Check(pDX, IDC_BODY_ONLY, bodyOnly);
    t.bodyTracesOnly = uint8_t(bodyOnly != 0);
}

// Takes an edit's value when the edit loses the focus, and those of the list, radio buttons and
// check box on the click. Returning true ends the handling; anything else goes to the base class.
bool CTireContactDlg::OnCommand(int code, int id, wxWindow* control)
{
    if (code == ui::EN_KILLFOCUS) {
        // If the fields cannot be read, the message still counts as handled, and neither ratio nor
        // picture is refreshed.
        if (!UpdateData(true)) return true;
        // The ratio and the two speeds depend on each other, and the field just left decides which
        // one follows. This must come after the read above, because that read has put the old
        // ratio text into m_dZ.
        if (id == IDC_SPEED1 || id == IDC_SPEED2) m_dZ = TireContact::SpeedRatio(*m_pParams);
        if (id == IDC_RATIO) m_pParams->speed2 = TireContact::Speed2FromRatio(m_pParams->speed1, m_dZ);
        // Shows the partner value that was just recalculated; a later read would otherwise take
        // its old text back in.
        if (id == IDC_SPEED1 || id == IDC_SPEED2 || id == IDC_RATIO) UpdateData(false);
        Repaint();
        return true;
    }
    if ((code == ui::CBN_SELCHANGE && id == IDC_COUNT) ||
        (code == ui::BN_CLICKED && (id == IDC_BODY_ONLY || (id >= IDC_HORIZONTAL && id <= IDC_TANGENTIAL)))) {
        // Goes through ReadAndRepaint because the body-only box also decides whether the command
        // for the second wheel is enabled.
        ReadAndRepaint();
        return true;
    }
    if (code == ui::BN_CLICKED && (id == IDC_PLUS1 || id == IDC_PLUS2)) {
        // Typed values are read before the tire dialog opens, since UpdateData(false) below
        // rewrites all fields from the record and would discard them.
        if (!UpdateData(true)) return true;
        double diameter = 0, width = 0, rim = 0;
        // Any result but 1 leaves the record as it was. On 1, the diameter and the rim go to the
        // wheel whose button was pressed.
        if (AskTireDimensions(&diameter, &width, &rim, this) == 1) {
            (id == IDC_PLUS1 ? m_pParams->wheelDiameter1 : m_pParams->wheelDiameter2) = diameter;
            (id == IDC_PLUS1 ? m_pParams->rimDiameter1 : m_pParams->rimDiameter2) = rim;
            UpdateData(false);
            Repaint();
        }
        return true;
    }
    return CKZVXTPWindowBase::OnCommand(code, id, control);
}

// Handles the spin arrows. The first listed edit that accepts the message ends the search; a
// control that is absent or of another class gives a null cast and is passed over.
bool CTireContactDlg::OnNotify(ui::Notification& n)
{
    if (n.code != ui::UDN_DELTAPOS) return CKZVXTPWindowBase::OnNotify(n);
    for (int id : kTrackedEdits)
        if (auto* edit = dynamic_cast<KZVLib::CKZVNumEdit*>(ui::FindControl(this, id));
            edit && edit->OnDeltaPosSpin(n)) {
            if (UpdateData(true)) {
                // The step may have changed either speed, so the ratio is always worked out again
                // before the fields are shown.
                m_dZ = TireContact::SpeedRatio(*m_pParams);
                UpdateData(false);
                Repaint();
            }
            return true;
        }
    return CKZVXTPWindowBase::OnNotify(n);
}

// For controls that have no dependent value to recalculate. A failed read leaves menu and picture
// as they are.
void CTireContactDlg::ReadAndRepaint()
{
    if (!UpdateData(true)) return;
    UpdateCommands();
    Repaint();
}

// The window stays open while a field cannot be read. The bar layout is saved on this path, so
// leaving by Cancel does not store it.
void CTireContactDlg::OnOK()
{
    if (!UpdateData(true)) return;
    if (ui::CommandBars* bars = GetCommandBars()) bars->SaveLayout(fw::AppProfile(), L"CTireContactDlg");
    EndDialog(ui::IDOK);
}

// Asked both when the menu is drawn and when a command arrives, so a disabled command does nothing
// even when it comes from a key.
bool CTireContactDlg::IsCommandEnabled(int id) const
{
    return !(id == ID_SHOW_WHEEL2 && m_pParams->bodyTracesOnly);
}

// Check marks are derived from m_nTool and the record each time, so there is no second state to
// keep in step.
bool CTireContactDlg::IsCommandChecked(int id) const
{
    if (const int tool = ToolOfCommand(id); tool > 0) return m_nTool == tool;
    if (const int option = OptionOfCommand(id); option >= 0) return m_pParams->toolOptions[option] != 0;
    return false;
}

// Must be called after a change to the tool, the display switches or the body-only flag, because
// the menu holds a copy of the marks and does not ask for them itself in this code.
void CTireContactDlg::UpdateCommands()
{
    for (int id :
         {ID_TOOL_MOVE_PHOTO, ID_TOOL_SCALE_PHOTO, ID_TOOL_ROTATE_PHOTO, ID_TOOL_MOVE_DRAWING, ID_TOOL_MOVE_PHOTO_X,
          ID_TOOL_MOVE_DRAWING_X, ID_SHOW_PHOTO, ID_SHOW_DRAWING, ID_SHOW_WHEEL1, ID_SHOW_WHEEL2, ID_SHOW_GRID}) {
        SetMenuCheck(id, IsCommandChecked(id) ? 1 : 0);
        MyEnableMenuItem(id, IsCommandEnabled(id) ? 1 : 0);
    }
}

// OnCommandId ignores ids that are not in this list, so a new command needs an entry here besides
// its case there.
const std::vector<int>& CTireContactDlg::HandledCommands()
{
    static const std::vector<int> ids = {ID_TOOL_MOVE_PHOTO,   ID_TOOL_SCALE_PHOTO,  ID_TOOL_ROTATE_PHOTO,
                                         ID_TOOL_MOVE_DRAWING, ID_TOOL_MOVE_PHOTO_X, ID_TOOL_MOVE_DRAWING_X,
                                         ID_SHOW_PHOTO,        ID_SHOW_DRAWING,      ID_SHOW_WHEEL1,
                                         ID_SHOW_WHEEL2,       ID_SHOW_GRID,         ID_LOAD_PHOTO,
                                         ID_LOAD_DRAWING,      ID_CLEAR_DRAWING,     ID_MIRROR_DRAWING,
                                         ID_REMOVE_PHOTO,      ID_MIRROR_PHOTO,      ID_ZOOM_IN,
                                         ID_ZOOM_OUT,          ID_SETTINGS,          ID_CUSTOMIZE};
    return ids;
}

// Takes commands from the menus, the tool bar and the keys. Tool and display commands are
// recognised by their mapping functions, the rest by the switch; all of them share the refresh at
// the end.
void CTireContactDlg::OnCommandId(int id)
{
    if (std::find(HandledCommands().begin(), HandledCommands().end(), id) == HandledCommands().end()) return;
    if (!IsCommandEnabled(id)) return;
    CTireContactImage& t = *m_pParams;
    if (const int tool = ToolOfCommand(id); tool > 0) {
        // Choosing the active tool a second time puts it away, after which dragging moves the view
        // again.
        m_nTool = m_nTool == tool ? kNoTool : tool;
    } else if (const int option = OptionOfCommand(id); option >= 0) {
        t.toolOptions[option] = t.toolOptions[option] ? 0 : 1;
    } else {
        switch (id) {
        case ID_LOAD_PHOTO: LoadPhoto(); break;
        case ID_LOAD_DRAWING: LoadDrawing(); break;
        case ID_CLEAR_DRAWING: t.drawing.ClearAll(); break;
        case ID_MIRROR_DRAWING: TireContact::MirrorDrawing(t.drawing); break;
        case ID_REMOVE_PHOTO:
            t.photo.Clear();
            t.imageName.clear();
            break;
        case ID_MIRROR_PHOTO: t.photo.ToggleMirror(); break;
        // A factor below 1 shows a smaller part of the scene and so enlarges it. The two steps are
        // not inverses: one in and one out multiply to 0.75 * 1.2 = 0.9.
        case ID_ZOOM_IN: TireContact::ScaleView(t, 0.75); break;
        case ID_ZOOM_OUT: TireContact::ScaleView(t, 1.2); break;
        // The settings dialog works on the same record and its changes count at once, so its
        // result is not asked for and the refresh below runs either way.
        case ID_SETTINGS: {
            CTireContactSettingsDlg settings(&t, this);
            ui::RunModal(settings);
            break;
        }
        case ID_CUSTOMIZE:
            // Of the toolkit's customisation only the tool bar's visibility has a counterpart.
            if (ui::CommandBars* bars = GetCommandBars())
                if (ui::CommandBar* bar = bars->FindBar(387)) {
                    bar->visible = !bar->visible;
                    bars->RecalcLayout();
                    RepositionBars();
                }
            break;
        default: return;
        }
    }
    // Any branch above may have changed the record or the tool, so fields, menu marks, cursor and
    // picture are all brought up to date together.
    UpdateData(false);
    UpdateCommands();
    UpdateViewCursor();
    Repaint();
}

// Asks for a picture file and puts it into the record. Cancelling the file dialog changes nothing;
// the redraw is left to OnCommandId.
void CTireContactDlg::LoadPhoto()
{
    fw::Profile& profile = fw::AppProfile();
    FileDialogSetup setup;
    setup.dialogTemplate = kPhotoDialog;
    setup.defaultExtension = L"bmp";
    setup.filters = SplitFileFilter(LoadAppString(kStrPhotoFilter));
    setup.title = LoadAppString(kStrPhotoTitle);
    setup.flags = 0x4 | 0x2 | 0x800000;
    setup.initialFolder = KZVFixPath(profile.GetString(L"DIRECTORIES", L"BMPPATH", L""));
    std::wstring path;
    if (!ShowFileDialog(this, setup, path)) return;
    // The folder is remembered for the next time unless the user's profile sets this switch to 0;
    // without an entry it counts as 1.
    if (profile.GetInt(L"DIRECTORIES", L"AUTOUPDATE_BMPPATH", 1) != 0)
        profile.WriteString(L"DIRECTORIES", L"BMPPATH", DxfGetDrivePath(path));
    CTireContactImage& t = *m_pParams;
    // A file that gives no picture has been reported by the reader; name and scale are set all the same.
    t.LoadPhoto(std::filesystem::path(fw::ToUtf8(path)));
    t.imageName = path;
    TireContact::FitPhotoToView(t);
    // Turns the photo on, since it would stay invisible after loading if it had been hidden
    // before.
    t.toolOptions[kPhoto] = 1;
}

// Works like LoadPhoto but reads into the record's drawing, and leaves the display switch for the
// drawing as it is.
void CTireContactDlg::LoadDrawing()
{
    fw::Profile& profile = fw::AppProfile();
    FileDialogSetup setup;
    setup.defaultExtension = L"dxf";
    setup.filters = SplitFileFilter(LoadAppString(kStrDrawingFilter));
    setup.title = LoadAppString(kStrDrawingTitle);
    setup.flags = 0x4 | 0x2 | 0x800000;
    setup.initialFolder = KZVFixPath(profile.GetString(L"DIRECTORIES", L"DXFDRAWPATH", L""));
    std::wstring path;
    if (!ShowFileDialog(this, setup, path)) return;
    // The two bits are added to the present mode so that bits already set are kept. The global
    // pointer may be null.
    if (g_pRefreshParams) g_pRefreshParams->SetRefreshMode(g_pRefreshParams->m_RefreshMode | 0x50);
    if (profile.GetInt(L"DIRECTORIES", L"AUTOUPDATE_DXFPATH", 1) != 0)
        profile.WriteString(L"DIRECTORIES", L"DXFDRAWPATH", DxfGetDrivePath(path));
    DxfFileIO(0, &m_pParams->drawing, path, 0, -1, false);
}

// Converts a view pixel to scene coordinates. With a client area of 602 by 302 the inner area is
// 600 by 300; for a view from -3 to 3 across, pixel x = 301 gives -3 + 300 * 6 / 600 = 0. Pixels
// count downwards and the scene upwards, hence the minus for y.
wxRealPoint CTireContactDlg::ToWorld(wxPoint at) const
{
    const wxSize size = m_pView->GetClientSize();
    // Leaves out the same one-pixel border as Paint, so that mouse and picture agree. The lower
    // limit of 1 avoids a division by zero in a tiny window.
    const int w = std::max(size.x - 2, 1), h = std::max(size.y - 2, 1);
    const Zeichna::fRect view = TireContact::FitView(*m_pParams, w, h);
    return {view.left + double(at.x - 1) * (double(view.right) - view.left) / w,
            view.top - double(at.y - 1) * (double(view.top) - view.bottom) / h};
}

// Requests a new picture and sets the zoom slider to the record's view. Setting the slider from
// code sends no scroll event, so this does not run back into OnZoomScroll.
void CTireContactDlg::Repaint()
{
    m_pView->Surface().Invalidate();
    m_pZoom->SetValue(TireContact::ZoomSliderPosition(*m_pParams));
}

void CTireContactDlg::Paint(CDC& dc, const RECT& client)
{
    const RECT inner{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    Zeichna::DrawContextGDI context;
    context.BeginDraw(&dc);
    // Keeps the drawing off the one-pixel border. The clip is removed again at the end, so it does
    // not limit what is drawn on this context afterwards.
    dc.IntersectClipRect(inner);
    TireContact::DrawContactView(&dc, context, *m_pParams, inner);
    context.EndDraw();
    dc.SelectClipRgn(nullptr);
    // A fresh picture has covered the rotation line, so it no longer counts as shown.
    m_bLineShown = false;
}

// The names are the file names, without extension, that UpdateViewCursor looks for. An empty name
// means that no tool is active.
std::wstring CTireContactDlg::ToolCursorName() const
{
    switch (m_nTool) {
    case kMovePhoto: return L"1061";
    case kScalePhoto: return L"SHOWMARK";
    case kRotatePhoto: return L"1063";
    case kMoveDrawing: return L"1065";
    case kMovePhotoX: return L"1064";
    case kMoveDrawingX: return L"1066";
    default: return L"";
    }
}

// Sets the view's cursor for the current tool. Loaded cursors are kept by name, so a file is read
// once; if it cannot be read, the cross is kept under that name and the file is not tried again.
void CTireContactDlg::UpdateViewCursor()
{
    const std::wstring name = ToolCursorName();
    if (name.empty()) {
        m_pView->SetCursor(wxCursor(wxCURSOR_SIZING));
        return;
    }
    auto found = m_cursors.find(name);
    if (found == m_cursors.end()) {
        const std::filesystem::path file = std::filesystem::path(fw::ToUtf8(KZVLib::CKZVWinApp::GetModulePath())) /
                                           "cursors" / (fw::ToUtf8(name) + ".png");
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        wxImage image;
        wxCursor cursor(wxCURSOR_CROSS);
        if (image.LoadFile(file.string(), wxBITMAP_TYPE_PNG)) {
            // The hot spot has to be set as an image option before the cursor is made, because
            // wxCursor takes it from the image.
            image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, 15);
            image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, 15);
            cursor = wxCursor(image);
        }
        found = m_cursors.emplace(name, cursor).first;
    }
    m_pView->SetCursor(found->second);
}

// Starts a drag. m_ptPress stays at the starting point for turning and measuring, while m_ptDrag
// moves along with each step. The capture keeps the moves coming when the mouse leaves the view.
void CTireContactDlg::OnLeftDown(wxPoint at)
{
    m_bDragging = true;
    m_pView->SetFocus();
    m_ptDrag = m_ptPress = at;
    m_pView->Surface().SetCapture();
    UpdateViewCursor();
}

// Applies the movement since the last step and then makes this point the new start. The points are
// kept in pixels and both are converted with the present view, so a view that shifts during the
// drag does not distort the distance.
void CTireContactDlg::DragStep(wxPoint at)
{
    CTireContactImage& t = *m_pParams;
    const wxRealPoint from = ToWorld(m_ptDrag), to = ToWorld(at);
    const double dx = to.x - from.x, dy = to.y - from.y;
    switch (m_nTool) {
    case kNoTool:
        // The view moves against the drag, so the picture follows the mouse.
        t.values[0] -= float(dx);
        t.values[2] -= float(dx);
        t.values[1] -= float(dy);
        t.values[3] -= float(dy);
        break;
    case kMovePhoto: t.photo.Move(dx, dy); break;
    case kMovePhotoX: t.photo.MoveX(dx); break;
    case kMoveDrawing:
    case kMoveDrawingX:
        // Shifting works on the selection, so the whole drawing is selected for the move and
        // released afterwards. A horizontal move uses the starting height for both points, which
        // makes the vertical part zero.
        t.drawing.SelectAll(0, 0);
        t.drawing.ShiftSelected(Tensa::Vector2f(float(from.x), float(from.y)),
                                Tensa::Vector2f(float(to.x), float(m_nTool == kMoveDrawing ? to.y : from.y)), 0.0f);
        t.drawing.SelectNone();
        break;
    default: return;
    }
    m_ptDrag = at;
    Repaint();
}

// The line from the press point to the mouse gives the photo's angle directly, and the photo turns
// about the press point by the difference. At 0.2 rad with the mouse straight above, Rotate gets
// 1.571 - 0.2 = 1.371. Since this starts from the present angle, repeated calls do not add up
// errors.
void CTireContactDlg::TurnPhoto(wxPoint at)
{
    const wxRealPoint press = ToWorld(m_ptPress), now = ToWorld(at);
    // Without a distance there is no direction: atan2 would give 0 and turn the photo back to
    // level on a mere click.
    if (press == now) return;
    const double direction = std::atan2(now.y - press.y, now.x - press.x);
    m_pParams->photo.Rotate(direction - m_pParams->photo.m_dAngle, Tensa::Vector2f(float(press.x), float(press.y)));
}

// Draws directly on the view, outside Paint, so the line lasts until the next repaint. Nothing is
// drawn when no device context is to be had.
void CTireContactDlg::DrawRotateLine(wxPoint at)
{
    CDC* dc = m_pView->Surface().AcquireDC();
    if (!dc) return;
    // Inverted pixels: drawing the same line again restores the picture.
    const int32_t old = dc->SetROP2(gdi::R2_NOT);
    dc->MoveTo(m_ptPress.x, m_ptPress.y);
    dc->LineTo(at.x, at.y);
    dc->SetROP2(old);
    m_pView->Surface().ReleaseDC(dc);
}

void CTireContactDlg::OnMouseMove(wxPoint at)
{
    if (!m_bDragging) return;
    if (m_nTool == kRotatePhoto) {
        TurnPhoto(at);
        // The order matters: Update paints the turned photo at once, and the line then goes on
        // top. Without Update the pending paint would come later and wipe the line out.
        m_pView->Surface().Invalidate();
        m_pView->Update();
        DrawRotateLine(at);
        m_bLineShown = true;
        m_ptLine = at;
        return;
    }
    // Measuring needs just the two end points, so nothing happens here for that tool until the
    // button is released.
    if (m_nTool != kScalePhoto) DragStep(at);
}

void CTireContactDlg::OnLeftUp(wxPoint at)
{
    // The capture goes back first, since the scale dialog below could not be used while the view
    // holds the mouse.
    if (m_pView->HasCapture()) m_pView->Surface().ReleaseCapture();
    if (!m_bDragging) return;
    if (m_nTool == kRotatePhoto) {
        TurnPhoto(at);
    } else if (m_nTool == kScalePhoto) {
        const wxRealPoint a = ToWorld(m_ptPress), b = ToWorld(at);
        // The length is turned into display units before the dialog shows it, so the measured and
        // the entered length reach MeasuredScale in the same unit.
        const double dragged = std::hypot(b.x - a.x, b.y - a.y) * g_m2Ft;
        CScaleBmpDlg dialog(this);
        dialog.m_dLength = dragged;
        dialog.m_nDecimals = 3;
        if (ui::RunModal(dialog) == wxID_OK)
            m_pParams->photo.SetScale(TireContact::MeasuredScale(m_pParams->photo.m_dScale, dragged, dialog.m_dLength));
        // Measuring ends after one go, whether the dialog was accepted or not. The other tools
        // stay active for further drags.
        m_nTool = kNoTool;
    } else if (m_nTool != kNoTool) {
        // Covers the way from the last reported mouse position to the point of release.
        DragStep(at);
    }
    m_bDragging = false;
    // Shows the new angle after a turn, as the edit would otherwise hold the old one and the next
    // read could put it back.
    UpdateData(false);
    UpdateCommands();
    UpdateViewCursor();
    Repaint();
}

// Puts the tool away. The record is untouched, so no repaint is needed.
void CTireContactDlg::OnRightDown()
{
    m_nTool = kNoTool;
    UpdateCommands();
    UpdateViewCursor();
}

void CTireContactDlg::OnWheel(int delta)
{
    TireContact::WheelZoom(*m_pParams, delta);
    Repaint();
}

// Changes the bar's position from 0 to 200 into the centred count: 130 becomes 30.
void CTireContactDlg::OnScroll(wxScrollEvent& event)
{
    const bool horizontal = event.GetEventObject() == m_hBar;
    const int code = ui::ScrollRequestOf(event.GetEventType());
    OnScrollRequest(horizontal, code, event.GetPosition() - 100);
}

// Works from the position kept in m_nScroll and not from the bar, so that ScrollView receives the
// old and the new position and can move the view by the step between them.
void CTireContactDlg::OnScrollRequest(bool horizontal, int code, int thumb)
{
    int& position = m_nScroll[horizontal ? 0 : 1];
    int next = position;
    switch (code) {
    case ui::SB_LINEUP: next = position - 1; break;
    case ui::SB_LINEDOWN: next = position + 1; break;
    case ui::SB_PAGEUP: next = position - 10; break;
    case ui::SB_PAGEDOWN: next = position + 10; break;
    case ui::SB_THUMBPOSITION: next = thumb; break;
    default: return; // thumb tracking waits for the release
    }
    // The value returned by ScrollView is what counts from here on, and the thumb is set to it
    // even if it differs from the requested one. Position 5 puts the thumb at 105.
    position = TireContact::ScrollView(*m_pParams, horizontal, position, next);
    (horizontal ? m_hBar : m_vBar)->SetThumbPosition(position + 100);
    Repaint();
}

// Translates the toolkit's slider events into the scroll codes of OnZoomRequest. Tracking and
// release share one code, and an event that is not listed stays at -1 and is ignored there.
void CTireContactDlg::OnZoomScroll(wxScrollEvent& event)
{
    const wxEventType type = event.GetEventType();
    int code = -1;
    if (type == wxEVT_SCROLL_LINEUP)
        code = ui::SB_LINEUP;
    else if (type == wxEVT_SCROLL_LINEDOWN)
        code = ui::SB_LINEDOWN;
    else if (type == wxEVT_SCROLL_PAGEUP)
        code = ui::SB_PAGEUP;
    else if (type == wxEVT_SCROLL_PAGEDOWN)
        code = ui::SB_PAGEDOWN;
    else if (type == wxEVT_SCROLL_THUMBTRACK || type == wxEVT_SCROLL_THUMBRELEASE)
        code = ui::SB_THUMBTRACK;
    else if (type == wxEVT_SCROLL_TOP)
        code = 6;
    else if (type == wxEVT_SCROLL_BOTTOM)
        code = 7;
    OnZoomRequest(code, event.GetPosition());
}

// Finds the slider value for the request and sets the view width from it. Unknown codes return
// before the request value is used.
void CTireContactDlg::OnZoomRequest(int code, int thumb)
{
    using R = TireContact::SliderRequest;
    R request;
    switch (code) {
    case ui::SB_LINEUP: request = R::LineLeft; break;
    case ui::SB_PAGEUP: request = R::PageLeft; break;
    case ui::SB_LINEDOWN: request = R::LineRight; break;
    case ui::SB_PAGEDOWN: request = R::PageRight; break;
    case ui::SB_THUMBTRACK:
    case ui::SB_THUMBPOSITION: request = R::Thumb; break;
    case 6: request = R::LeftEnd; break;
    case 7: request = R::RightEnd; break;
    default: return;
    }
    // Forty slider steps stand for a width of 3: a width of 6 gives 80, and one step further, 81,
    // gives 81 * 3 / 40 = 6.075.
    const int present = int(std::lround(TireContact::ViewWidth(*m_pParams) * 40 / 3));
    const int c = TireContact::ZoomSliderValue(present, request, thumb);
    // The present value is rounded, so writing it back would alter the view: a width of 6.02 also
    // gives 80 and would become 6. It is therefore set only when the value has changed.
    if (c != present) TireContact::SetViewWidth(*m_pParams, c * 3.0 / 40.0);
    Repaint();
}

// Shows colours, display switches and two lengths of the record as a property list. Changes are
// written at once, without waiting for OK.
CTireContactSettingsDlg::CTireContactSettingsDlg(CTireContactImage* params, wxWindow* parent)
    : ui::Dialog(parent, "ID_2751 Einstellungen"), m_pParams(params)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_pGrid = new KZVLib::CKZVPropertyGrid(this, ui::ToWindowId(IDC_GRID), wxDefaultPosition, wxSize(320, 360),
                                           wxPG_DEFAULT_STYLE);
    column->Add(m_pGrid, 1, wxEXPAND | wxALL, 4);
    column->Add(MakeOkCancel(), 0, wxALIGN_CENTER | wxALL, 4);
    SetSizerAndFit(column);
    m_pGrid->Bind(wxEVT_PG_CHANGED, [this](wxPropertyGridEvent& e) {
        wxPGProperty* p = e.GetProperty();
        const int id = KZVLib::GetItemID(p);
        CTireContactImage& t = *m_pParams;
        // The order must match the list of values in Fill, because the property id picks the
        // entry: id 4 is the trace colour in both.
        uint32_t* colours[5] = {&t.colors[0], &t.colors[1], &t.colors[2], &t.traceColor, &t.secondColor};
        // The id tells what was changed: 1 to 5 a colour, 11 to 17 a display switch, 21 and 22 a
        // length. So id 13 sets toolOptions[2], the first wheel, and id 22 sets further[1].
        if (id >= 1 && id <= 5) {
            wxColour c;
            c << p->GetValue();
            *colours[id - 1] = uint32_t(c.Red()) | uint32_t(c.Green()) << 8 | uint32_t(c.Blue()) << 16;
        } else if (id >= 11 && id <= 17) {
            t.toolOptions[id - 11] = p->GetValue().GetBool() ? 1 : 0;
        } else if (id == 21 || id == 22) {
            const double v = p->GetValue().GetDouble();
            // An infinite or undefined number is not taken over, and the record keeps its former
            // value.
            if (std::isfinite(v)) t.further[id - 21] = v;
        }
    });
    m_pGrid->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) {
        wxMenu menu;
        menu.Append(ui::ToWindowId(ID_ALL_ON), "All on");
        menu.Append(ui::ToWindowId(ID_ALL_OFF), "All off");
        const int chosen = GetPopupMenuSelectionFromUser(menu);
        // Closing the menu without a choice gives wxID_NONE. Otherwise the toolkit's id is turned
        // back into the dialog's own before it is handled.
        if (chosen != wxID_NONE) OnCommandId(ui::FromWindowId(chosen));
    });
}

int CTireContactSettingsDlg::OnInitDialog()
{
    ui::Dialog::OnInitDialog();
    Fill();
    ui::KeepPlacement(this, "CTireContactSettingsDlg");
    return 1;
}

// Builds the list anew from the record. It clears the old entries first, so it can be called again
// after the record has changed behind the grid.
void CTireContactSettingsDlg::Fill()
{
    const CTireContactImage& t = *m_pParams;
    m_pGrid->Clear();
    // The id is attached to the property because the change handler has nothing else to identify
    // it by.
    const auto add = [this](wxPGProperty* parent, wxPGProperty* item, int id) {
        KZVLib::SetItemID(item, id);
        m_pGrid->AppendIn(parent, item);
    };
    wxPGProperty* colours = m_pGrid->Append(new wxPropertyCategory(LoadAppString(40480)));
    const uint32_t values[5] = {t.colors[0], t.colors[1], t.colors[2], t.traceColor, t.secondColor};
    const uint32_t names[5] = {40120, 283, 284, 285, 286};
    for (int i = 0; i < 5; ++i)
        add(colours,
            new wxColourProperty(LoadAppString(names[i]), wxString::Format("c%d", i), KZVLib::ToWxColour(values[i])),
            1 + i);
    wxPGProperty* display = m_pGrid->Append(new wxPropertyCategory(LoadAppString(50390)));
    // The captions follow the order of Option, so that entry i describes toolOptions[i].
    const uint32_t switches[7] = {50014, 42020, 283, 284, 40120, 287, 288};
    for (int i = 0; i < 7; ++i) {
        // The property names s0 to s6 are there to be unique within the grid, as are c0 to c4
        // above.
        auto* item = new wxBoolProperty(LoadAppString(switches[i]), wxString::Format("s%d", i), t.toolOptions[i] != 0);
        add(display, item, 11 + i);
        item->SetAttribute(wxPG_BOOL_USE_CHECKBOX, true);
    }
    wxPGProperty* deflections = m_pGrid->Append(new wxPropertyCategory(LoadAppString(42021)));
    for (int i = 0; i < 2; ++i)
        add(deflections,
            new KZVLib::CKZVXTPPropertyGridItemDouble(LoadAppString(i == 0 ? 289 : 294), t.further[i], "%0.3lf m"),
            21 + i);
    m_pGrid->ExpandAll();
}

// Sets all display switches together, the two rims included, and refills the list so that its
// check boxes agree. The main window repaints once this dialog has closed.
void CTireContactSettingsDlg::OnCommandId(int id)
{
    if (id != ID_ALL_ON && id != ID_ALL_OFF) return;
    for (uint8_t& o : m_pParams->toolOptions) o = id == ID_ALL_ON ? 1 : 0;
    Fill();
}

// Returns after the window has closed, with the result as one of the program's own ids. The record
// is edited in place, so the caller finds the changes in params.
int RunTireContactDlg(wxWindow* parent, CTireContactImage& params)
{
    CTireContactDlg window(&params, parent);
    return ui::FromWindowId(ui::RunModal(window));
}

// The hook keeps the bare parent pointer, so the parent must exist for as long as the hook can be
// called. The dialog's result is dropped, as the changes are already in params.
void InstallTireContactWindow(wxWindow* parent)
{
    TheModelCommandHooks().tireContact = [parent](CTireContactImage& params) { RunTireContactDlg(parent, params); };
}
