/*
 * Shows a finite-element model in a tool window: a canvas with two scroll bars in the centre, an
 * object tree and a properties pane docked beside it. Mouse, scroll and command events are turned
 * into calls on the CFEConfigWnd in m_pWnd, which holds the view and the mouse mode, or on the
 * global document g_pFEData. A change then goes through Redraw, which only invalidates the canvas;
 * the picture itself is drawn later in Paint. The window comes from a factory that constructs the
 * frame and then calls OnCreate, and closing it only hides it, so one frame can be shown many
 * times.
 */
#include "program/windows/coupling/ui/FEConfigFrame.h"

#include "kzvlib/KZVResourceHandler.h"
#include "kzvlib/KZVWinApp.h"
#include "kzvlib/WindowTexts.h"
#include "kzvlib/ui/KZVDialog.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Cursor.h"
#include "platform/fw/Profile.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Surface.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DrawingSurface.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Notify.h"
#include "program/app/ColvexApp.h"
#include "program/windows/app/WxToolWindow.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/windows/coupling/ui/FEAddConstrMatDlg.h"
#include "program/windows/coupling/ui/FEBatchCtrlDlg.h"
#include "program/windows/coupling/ui/FESettingsDlg.h"
#include "program/windows/coupling/ui/FEThicknessDlg.h"
#include "program/windows/frame/ui/CustomizeBarsDlg.h"
#include "program/windows/frame/ui/PropertiesBar.h"
#include "program/project/FileIO.h"
#include "zeichna/tools/DrawHandler.h"

#include <wx/accel.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <filesystem>
#include <utility>

namespace {

// The toolkit's scroll positions start at 0, so the bars really run 0 to 200 and rest at 100; this
// value is subtracted to get the signed offset.
constexpr int kScrollCentre = 100; // the bars run -100 ... 100 and rest at 0
// Inverts the pixels under a line, so drawing the same line a second time brings the old picture
// back.
constexpr int kRopNot = 6;
constexpr int kBandMinimum = 1; // a band narrower than this in either direction is a click [pixels]
// This and the next name are profile keys for the pane layout and the bars. OnCreate and BuildBars
// read them and OnClose writes them, so a changed name loses the layouts users have stored.
constexpr const wchar_t* kLayoutName = L"CFEConfigWndLayout";
constexpr const wchar_t* kBarsName = L"CFEConfigWnd";

// Takes the text from the string resources and falls back to the built-in English one when the
// resource gives an empty string.
std::wstring Text(uint32_t id, const wchar_t* fallback)
{
    std::wstring text = LoadAppString(id);
    return text.empty() ? fallback : text;
}

// The tool bar, in its order; 0 is a dividing line.
constexpr int kToolbar[] = {303,  304,  32822, 6901, 0,    7159, 7150, 7151, 7152, 7153, 7154, 0,    7155, 7156,
                            7157, 7158, 0,     7166, 7167, 7168, 0,    7165, 0,    7201, 7202, 7204, 0,    32808};

// One command's text, used both as the caption of its tool bar button and as its tooltip.
struct Tip {
    int id;
    uint32_t text;
    const wchar_t* fallback;
};
// The views' tips 42800 to 42806 name the font scripts in our one language
// file; the views take the numbers of this block instead.
constexpr Tip kTips[] = {
    {303, 1054, L"Zoom in"},
    {304, 1055, L"Zoom out"},
    {32822, 6900, L"Zoom window"},
    {6901, 6901, L"Fit"},
    {7159, 42830, L"Top"},
    {7150, 42831, L"Bottom"},
    {7151, 42832, L"Left"},
    {7152, 42833, L"Right"},
    {7153, 42834, L"Front"},
    {7154, 42835, L"Back"},
    {7155, 42836, L"Isometric"},
    {7156, 42807, L"Isometric"},
    {7157, 42808, L"Isometric"},
    {7158, 42809, L"Isometric"},
    {7165, 42811, L"Properties of the selection"},
    {7166, 42810, L"Add material"},
    {7198, 42810, L"Add material"},
    {7167, 42812, L"Add constraint"},
    {7199, 42812, L"Add constraint"},
    {7168, 42813, L"Add load"},
    {7211, 42813, L"Add load"},
    {7201, 747, L"Move"},
    {7202, 746, L"Rotate"},
    {7204, 748, L"Scale"},
    {32808, 42751, L"Settings"},
};

// Any type without a line here counts as a thumb movement; of the types bound in OnCreate that is
// only the thumb release.
FEScroll ScrollCode(wxEventType type)
{
    if (type == wxEVT_SCROLL_LINEUP) return FEScroll::LineUp;
    if (type == wxEVT_SCROLL_LINEDOWN) return FEScroll::LineDown;
    if (type == wxEVT_SCROLL_PAGEUP) return FEScroll::PageUp;
    if (type == wxEVT_SCROLL_PAGEDOWN) return FEScroll::PageDown;
    return FEScroll::Thumb;
}

// The file a chooser ended with.
std::wstring PathOf(KZVLib::CKZVFileDialog& dialog)
{
    // The path from ui::ChosenPath goes first; the dialog's own path is used only when that one is
    // empty.
    const std::wstring chosen = ui::ChosenPath(dialog);
    return chosen.empty() ? dialog.GetPath().ToStdWstring() : chosen;
}

// Hangs on a tree item and carries what is needed to select its object and to add its children
// later. The tree control owns it and deletes it with the item.
class TagData : public wxTreeItemData {
public:
    TagData(uint32_t tag, size_t root) : m_tag(tag), m_root(root) {}
    uint32_t m_tag;
    size_t m_root; // which of the document's roots, for the children still to come
    // Set once the children are in the tree, so that opening the item again does not add them
    // twice.
    bool m_bFilled = false;
};

} // namespace

// Adapter through which the rest of the program handles the frame as a ToolWindow; each call is
// passed on to the frame it refers to.
class FEConfigFrame::Tool : public WxToolWindow {
public:
    explicit Tool(FEConfigFrame& owner) : WxToolWindow(ToolSlot::FiniteElementWnd, owner), m_owner(owner) {}
    // Takes the same path as the close box: the layout is stored and the frame is hidden, not
    // destroyed.
    void Close() override { m_owner.OnClose(); }
    void Update() override { m_owner.Redraw(); }
    void ReloadTexts() override { m_owner.ReloadMenu(); }

private:
    FEConfigFrame& m_owner;
};

// Sets only the frame's style, title and size. The controls do not exist until OnCreate, so
// whatever can run before that has to cope with null pointers, as FillTree and Redraw do.
FEConfigFrame::FEConfigFrame(wxWindow* parent, const PlanToolWindowSpec& request)
    : CKZVXTPWindowBase(0, parent), m_pWnd(std::make_unique<CFEConfigWnd>())
{
    SetWindowStyleFlag(wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX);
    SetTitle(ToolWindowCaption(request.caption));
    SetSize(request.x, request.y, request.cx, request.cy);
    // Captures this, so the destructor has to take the callback away again.
    m_pWnd->m_onModelChanged = [this] {
        FillTree();
        Redraw();
    };
}

FEConfigFrame::~FEConfigFrame()
{
    // A model change during the teardown must not reach a tree and a canvas that are going away.
    m_pWnd->m_onModelChanged = nullptr;
    // The docking manager has to let go of its managed window while that window still exists; the
    // base class destroys the child windows after this body.
    m_aui.UnInit();
    m_tool.reset();
}

// Second half of the construction, run once by the factory. False means that there are no command
// bars or no menu bar; the caller then has to destroy the frame.
bool FEConfigFrame::OnCreate()
{
    m_status = new wxStatusBar(this, wxID_ANY, 0);
    m_status->SetFieldsCount(1);

    InitCommandBars();
    BuildBars();
    if (!GetCommandBars() || !KZVLib::FindMenuBar(*GetCommandBars())) return false;
    // The keys send the same menu events as the menu items and so end in OnCommandId as well.
    wxAcceleratorEntry keys[] = {{wxACCEL_CTRL, 'S', CFEConfigWnd::ID_SAVE},
                                 {wxACCEL_CTRL, 'P', CFEConfigWnd::ID_PRINT},
                                 {wxACCEL_CTRL, '+', CFEConfigWnd::ID_ZOOM_IN},
                                 {wxACCEL_CTRL, '-', CFEConfigWnd::ID_ZOOM_OUT}};
    SetAcceleratorTable(wxAcceleratorTable(int(std::size(keys)), keys));

    // The docking manager gets a panel of its own instead of the frame, so the panes share only
    // the space between the bars and the status line.
    m_dockHost = new wxPanel(this, wxID_ANY);
    m_aui.SetManagedWindow(m_dockHost);
    m_aui.SetFlags(wxAUI_MGR_ALLOW_FLOATING | wxAUI_MGR_TRANSPARENT_DRAG | wxAUI_MGR_LIVE_RESIZE);

    auto* centre = new wxPanel(m_dockHost, wxID_ANY);
    m_canvas = new ui::DrawingSurface(centre, ui::ToWindowId(IDC_CANVAS), wxSize(200, 120));
    m_canvas->SetRedraw([this](CDC& dc, const RECT& client) { Paint(dc, client); });
    // When the capture is taken away no button release follows, so the measuring or the band is
    // dropped here without zooming or selecting anything.
    m_canvas->SetCaptureLost([this] {
        m_pWnd->EndMeasure();
        m_bBand = false;
    });
    m_hBar = new wxScrollBar(centre, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL);
    m_vBar = new wxScrollBar(centre, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
    // A range of 201 with a thumb of 1 gives the positions 0 to 200, with 100 exactly in the
    // middle; a page is 10.
    for (wxScrollBar* bar : {m_hBar, m_vBar}) bar->SetScrollbar(kScrollCentre, 1, 2 * kScrollCentre + 1, 10);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_canvas, 1, wxEXPAND);
    row->Add(m_vBar, 0, wxEXPAND);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 1, wxEXPAND);
    column->Add(m_hBar, 0, wxEXPAND);
    centre->SetSizer(column);

    // The root is hidden, so the document's roots appear as the top level. Several items can be
    // selected at once, which is why the tags are collected in a vector.
    m_tree = new wxTreeCtrl(m_dockHost, ui::ToWindowId(IDC_TREE), wxDefaultPosition, wxSize(200, 120),
                            wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_MULTIPLE);
    m_props = new CPropertiesBar(m_dockHost, CPropertiesBar::IDD);

    // A stored layout finds its panes by these names; a renamed pane would no longer be matched.
    m_aui.AddPane(centre, wxAuiPaneInfo().Name("view").CenterPane());
    m_aui.AddPane(
        m_tree,
        wxAuiPaneInfo().Name("1001").Caption("Objects").Left().Layer(1).Position(0).BestSize(200, 120).CloseButton(
            true));
    m_aui.AddPane(m_props, wxAuiPaneInfo()
                               .Name("1002")
                               .Caption("Properties")
                               .Left()
                               .Layer(1)
                               .Position(1)
                               .BestSize(200, 120)
                               .CloseButton(true));
    const std::wstring layout = fw::AppProfile().GetString(kLayoutName, L"Layout", L"");
    // False puts off the layout until the Update below, after the panes have been forced visible
    // and given their minimum sizes.
    if (!layout.empty()) m_aui.LoadPerspective(wxString(layout), false);
    // A layout from elsewhere may have hidden a pane; both belong in the window,
    // never narrower than their controls can be drawn.
    m_aui.GetPane(m_tree).Show().MinSize(200, 120);
    m_aui.GetPane(m_props).Show().MinSize(200, 120);
    m_aui.GetPane(centre).MinSize(centre->GetBestSize());
    m_aui.Update();

    GetContentSizer()->Add(m_dockHost, 1, wxEXPAND);
    GetContentSizer()->Add(m_status, 0, wxEXPAND);
    KZVLib::SetupWindowTexts(this);
    FillTree();
    SetToolTips();

    // The veto keeps the tree and the properties open when their close buttons are pressed.
    m_aui.Bind(wxEVT_AUI_PANE_CLOSE, [](wxAuiManagerEvent& event) { event.Veto(); });
    // Scroll events travel up from the bars to the frame. Thumb tracking is not bound, so a
    // dragged thumb acts only when it is let go.
    for (const wxEventTypeTag<wxScrollEvent>& type : {wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP,
                                                      wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBRELEASE})
        Bind(type, &FEConfigFrame::OnScroll, this);
    for (const wxEventTypeTag<wxMouseEvent>& type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MOTION, wxEVT_MOUSEWHEEL})
        m_canvas->Bind(type, &FEConfigFrame::OnMouse, this);
    m_tree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent& event) { OnTreeSelectionChanged(event.GetItem()); });
    m_tree->Bind(wxEVT_TREE_ITEM_EXPANDING, &FEConfigFrame::OnTreeExpanding, this);
    // The toolkit reports the default position when the menu was asked for by key and not by
    // mouse.
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& event) {
        OnContextMenu(event.GetPosition(), event.GetPosition() == wxDefaultPosition);
    });
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) { OnCommandId(event.GetId()); });
    // The event is not skipped, so the toolkit's default handler, which would destroy the frame,
    // does not run.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnClose(); });
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        OnShowWindow(event.IsShown());
    });
    // Skipped first so that the sizers still get the event; the bars are then placed anew and the
    // canvas redrawn for its new size.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        RepositionBars();
        Redraw();
    });
    m_tool = std::make_unique<Tool>(*this);
    UpdateCommands();
    // The size asked for before the content was there may be too small for it.
    // The panes and the view's scroll bars are laid out at once: the toolkit
    // places them at their first showing, before any size event reaches them.
    SetMinClientSize(GetSizer()->GetMinSize());
    // Sets the size the frame already has, so that the new minimum takes effect on it.
    SetSize(GetRect());
    Layout();
    m_aui.Update();
    m_canvas->GetParent()->Layout();
    return true;
}

// Null until OnCreate has come to its end. The frame owns the object, so the pointer is good only
// as long as the frame lives.
ToolWindow* FEConfigFrame::AsToolWindow()
{
    return m_tool.get();
}

// Builds the menu bar and the tool bar from nothing and then applies the stored layout. It can run
// again at any time, as it does after customizing.
void FEConfigFrame::BuildBars()
{
    ui::CommandBars* bars = GetCommandBars();
    if (!bars) return;
    // Without this a second run would add the bars next to the old ones.
    bars->Bars().clear();
    KZVLib::KZVResourceHandler::GetSingleton().CreateMenuBar(bars, ID_MENU_BAR, IDR_MENU);
    ui::CommandBar& tools = bars->AddBar(Text(213, L"FE model"));
    bool group = false;
    for (const int id : kToolbar) {
        if (id == 0) {
            group = true;
            continue;
        }
        ui::CommandBarControl c;
        c.id = id;
        // A 0 in the table only sets the flag, and the next button takes it and clears it. The 0
        // after 6901 thus starts a group at 7159, while 7150 after it gets false.
        c.beginGroup = std::exchange(group, false);
        for (const Tip& tip : kTips)
            if (tip.id == id) c.caption = Text(tip.text, tip.fallback);
        tools.controls.push_back(std::move(c));
    }
    bars->LoadLayout(fw::AppProfile(), kBarsName);
    bars->RecalcLayout();
    RepositionBars();
}

void FEConfigFrame::SetToolTips()
{
    for (const Tip& tip : kTips) SetTooltipText(tip.id, Text(tip.text, tip.fallback));
}

// Replaces only the menu bar, for a change of texts; the tool bar stays as it is. Check marks and
// enabled states are then set again on the new menu.
void FEConfigFrame::ReloadMenu()
{
    ui::CommandBars* bars = GetCommandBars();
    if (!bars || !KZVLib::FindMenuBar(*bars)) return;
    KZVLib::KZVResourceHandler::GetSingleton().CreateMenuBar(bars, ID_MENU_BAR, IDR_MENU);
    bars->RecalcLayout();
    RepositionBars();
    UpdateCommands();
}

// The results command is the only one that depends on a model being there; every other id counts
// as enabled.
bool FEConfigFrame::IsCommandEnabled(int id) const
{
    return id != CFEConfigWnd::ID_RESULTS || m_pWnd->HasModel();
}

// Brings check marks and enabled states in line with m_pWnd. Redraw calls it, so a command that
// ends in a redraw needs no call of its own.
void FEConfigFrame::UpdateCommands()
{
    SetMenuCheck(CFEConfigWnd::ID_ZOOM_WINDOW, m_pWnd->m_nMouseMode == FEMouseMode::ZoomWindow ? 1 : 0);
    SetMenuCheck(CFEConfigWnd::ID_MULTI_THREAD, m_pWnd->IsMultiThread() ? 1 : 0);
    MyEnableMenuItem(CFEConfigWnd::ID_RESULTS, IsCommandEnabled(CFEConfigWnd::ID_RESULTS) ? 1 : 0);
}

void FEConfigFrame::Redraw()
{
    // The canvas is missing until OnCreate has made it, but a model change can call this from the
    // moment the constructor has set the callback.
    if (!m_canvas) return;
    UpdateCommands();
    m_canvas->Surface().Invalidate();
}

RECT FEConfigFrame::CanvasRect() const
{
    const wxSize size = m_canvas->GetClientSize();
    // Each side is at least 1, so code that divides by the width or height never meets a zero: a
    // canvas of 0 by 300 is reported as 1 by 300.
    return RECT{0, 0, std::max(size.x, 1), std::max(size.y, 1)};
}

void FEConfigFrame::Paint(CDC& dc, const RECT& client)
{
    if (IsIconized()) return;
    m_pWnd->Paint(dc, client);
    // What is being dragged is part of the picture.
    if (m_pWnd->IsMeasuring() || m_bBand) {
        // The drag is drawn into the fresh picture in the same inverting mode, so the next
        // DrawInverted at the same points erases it. The old mode is put back because the device
        // context belongs to the caller.
        const int32_t old = dc.SetROP2(kRopNot);
        DrawDragged(dc, !m_pWnd->IsMeasuring());
        dc.SetROP2(old);
    }
}

// Draws the band as a closed outline of four lines from its start corner, or the measuring line
// from start to end. The caller sets the drawing mode.
void FEConfigFrame::DrawDragged(CDC& dc, bool band) const
{
    if (band) {
        dc.MoveTo(m_ptBandStart.x, m_ptBandStart.y);
        dc.LineTo(m_ptBandEnd.x, m_ptBandStart.y);
        dc.LineTo(m_ptBandEnd.x, m_ptBandEnd.y);
        dc.LineTo(m_ptBandStart.x, m_ptBandEnd.y);
        dc.LineTo(m_ptBandStart.x, m_ptBandStart.y);
    } else {
        dc.MoveTo(m_pWnd->m_ptStart.x, m_pWnd->m_ptStart.y);
        dc.LineTo(m_pWnd->m_ptEnd.x, m_pWnd->m_ptEnd.y);
    }
}

// Draws the dragged shape straight onto the canvas outside a repaint. Calls come in pairs: one
// shows the shape, and the next with unchanged points removes it, so the points may change only
// between an erasing and a drawing call.
void FEConfigFrame::DrawInverted(bool band)
{
    gdi::WindowSurface& surface = m_canvas->Surface();
    CDC* dc = surface.AcquireDC();
    if (!dc) return;
    dc->SetROP2(kRopNot);
    DrawDragged(*dc, band);
    surface.ReleaseDC(dc);
}

// Picks the cursor from the current mouse mode, so it has to be called after the mode has changed.
// Modes other than zoom window and pan get the default cursor.
void FEConfigFrame::UpdateCursor()
{
    uint32_t id = 0;
    if (m_pWnd->m_nMouseMode == FEMouseMode::ZoomWindow) id = kCursorZoomWindow;
    if (m_pWnd->m_nMouseMode == FEMouseMode::Pan) id = kCursorPan;
    if (id == 0) {
        m_canvas->SetCursor(wxNullCursor);
        return;
    }
    auto found = m_cursors.find(id);
    if (found == m_cursors.end()) {
        const std::filesystem::path path = std::filesystem::path(fw::ToUtf8(KZVLib::CKZVWinApp::GetModulePath())) /
                                           "cursors" / (std::to_string(id) + ".png");
        // The handler list is shared by the whole program and takes ownership, so the PNG handler
        // is added only if nobody has done so yet.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        wxImage image;
        wxCursor cursor;
        if (image.LoadFile(path.string(), wxBITMAP_TYPE_PNG)) {
            // The hot spot is the middle of the image: a picture 32 pixels wide and high gets 16,
            // 16.
            image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, image.GetWidth() / 2);
            image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, image.GetHeight() / 2);
            cursor = wxCursor(image);
        }
        // A cursor that could not be loaded is stored as well, so the file is tried only once; the
        // default cursor then stands in for it.
        found = m_cursors.emplace(id, cursor).first;
    }
    m_canvas->SetCursor(found->second.IsOk() ? found->second : wxNullCursor);
}

// Starts one of three drags: measuring with Ctrl, a zoom band in zoom window mode, or else a
// selection band. Zoom window mode wins over Ctrl.
void FEConfigFrame::OnLeftDown(POINT pt, bool shift, bool ctrl)
{
    m_canvas->SetFocus();
    if (m_pWnd->m_nMouseMode != FEMouseMode::ZoomWindow && ctrl) {
        // With the capture the canvas still gets the moves and the release when the pointer leaves
        // it.
        m_canvas->Surface().SetCapture();
        m_pWnd->BeginMeasure(pt);
        // Draws the first line, which the first mouse move will erase.
        DrawInverted(false);
        return;
    }
    // Remembered at the press, so the release finishes the kind of band that was begun even if the
    // mode has changed meanwhile.
    m_bBandZooms = m_pWnd->m_nMouseMode == FEMouseMode::ZoomWindow;
    if (!m_bBandZooms) {
        m_pWnd->BeginSelect(shift);
        Redraw();
    }
    m_canvas->Surface().SetCapture();
    m_bBand = true;
    m_ptBandStart = m_ptBandEnd = pt;
}

void FEConfigFrame::OnMouseMove(POINT pt)
{
    if (m_bBand) {
        // Erases the band at its old end; the point may move only after that, and the second call
        // draws it at the new end.
        DrawInverted(true);
        m_ptBandEnd = pt;
        DrawInverted(true);
    }
    if (m_pWnd->IsMeasuring()) {
        // The same erase, move and draw as for the band, here with the points that m_pWnd keeps.
        DrawInverted(false);
        m_pWnd->MoveMeasure(pt);
        DrawInverted(false);
    }
    m_status->SetStatusText(wxString(m_pWnd->StatusText(pt, CanvasRect())), 0);
    // PanTo answers whether the view has moved, so a plain move over the canvas costs no redraw.
    if (m_pWnd->PanTo(pt, CanvasRect())) Redraw();
}

void FEConfigFrame::OnLeftUp(POINT pt)
{
    if (m_pWnd->IsMeasuring()) {
        // The line has to be erased while its end points are still those it was drawn with, so
        // this comes before EndMeasure.
        DrawInverted(false);
        m_pWnd->EndMeasure();
        m_canvas->Surface().ReleaseCapture();
        return;
    }
    // A release without a press on the canvas, or after the capture was lost, ends here.
    if (!m_bBand) return;
    // Erases the band at the end it was last drawn with, so it has to come before the new end
    // point is stored.
    DrawInverted(true);
    // Cleared before the capture is released and before the redraw, since Paint would otherwise
    // draw the band once more.
    m_bBand = false;
    m_ptBandEnd = pt;
    m_canvas->Surface().ReleaseCapture();
    // Both directions have to reach the minimum: from 10,10 to 40,10 is a click because the height
    // is 0, while 40,11 makes a band.
    const bool dragged = std::abs(m_ptBandEnd.x - m_ptBandStart.x) >= kBandMinimum &&
                         std::abs(m_ptBandEnd.y - m_ptBandStart.y) >= kBandMinimum;
    if (m_bBandZooms) {
        // A click without a band leaves the view as it was; the mode ends either way.
        if (dragged)
            m_pWnd->ZoomToBand(m_ptBandStart, m_ptBandEnd, CanvasRect());
        else
            m_pWnd->m_nMouseMode = FEMouseMode::None;
        UpdateCursor();
    } else if (dragged) {
        m_pWnd->SelectInBand(m_ptBandStart, m_ptBandEnd, CanvasRect());
    }
    Redraw();
}

// BeginPan comes before UpdateCursor because the cursor is chosen from the mouse mode.
void FEConfigFrame::OnMiddleDown(POINT pt)
{
    m_canvas->Surface().SetCapture();
    m_pWnd->BeginPan(pt);
    UpdateCursor();
}

void FEConfigFrame::OnMiddleUp()
{
    // The capture may already be gone by the time the button comes up, so it is released only if
    // it is still held.
    if (m_canvas->Surface().HasCapture()) m_canvas->Surface().ReleaseCapture();
    m_pWnd->EndPan();
    UpdateCursor();
}

void FEConfigFrame::OnWheel(int delta, POINT pt)
{
    m_pWnd->OnMouseWheel(delta, pt, CanvasRect());
    Redraw();
}

// Sends the six event types bound in OnCreate to their handlers; the last branch takes the one
// left over, the plain motion.
void FEConfigFrame::OnMouse(wxMouseEvent& event)
{
    const POINT pt{event.GetX(), event.GetY()};
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MOUSEWHEEL)
        OnWheel(event.GetWheelRotation(), pt);
    else if (type == wxEVT_LEFT_DOWN)
        OnLeftDown(pt, event.ShiftDown(), event.ControlDown());
    else if (type == wxEVT_LEFT_UP)
        OnLeftUp(pt);
    else if (type == wxEVT_MIDDLE_DOWN)
        OnMiddleDown(pt);
    else if (type == wxEVT_MIDDLE_UP)
        OnMiddleUp();
    else
        OnMouseMove(pt);
}

void FEConfigFrame::OnScroll(wxScrollEvent& event)
{
    const bool horizontal = event.GetEventObject() == m_hBar;
    // Scroll events from other controls inside the frame come up here too and must not move the
    // view.
    if (!horizontal && event.GetEventObject() != m_vBar) return;
    // A thumb let go at 130 gives 30, one at 60 gives -40.
    OnScrollRequest(horizontal, ScrollCode(event.GetEventType()), event.GetPosition() - kScrollCentre);
}

// The bars act as relative controls: each use gives m_pWnd a step or an offset from the middle,
// and the thumb jumps back so that the next one starts from rest.
void FEConfigFrame::OnScrollRequest(bool horizontal, FEScroll code, int position)
{
    const bool moved = horizontal ? m_pWnd->OnHScroll(code, position) : m_pWnd->OnVScroll(code, position);
    // The thumbs stay at rest in the middle.
    (horizontal ? m_hBar : m_vBar)->SetThumbPosition(kScrollCentre);
    if (moved) Redraw();
}

void FEConfigFrame::OnContextMenu(wxPoint screen, bool keyboard)
{
    if (keyboard) screen = ClientToScreen(wxPoint(5, 5));
    int flags = 0;
    const wxTreeItemId item = m_tree->HitTest(m_tree->ScreenToClient(screen), flags);
    // The hit test can name an item for a point beside its label too; the menu opens only over the
    // item itself.
    if (!item.IsOk() || !(flags & wxTREE_HITTEST_ONITEM)) return;
    wxMenu menu;
    if (!KZVLib::KZVResourceHandler::GetSingleton().LoadMenuW(IDR_CONTEXT_MENU, menu)) return;
    if (menu.GetMenuItemCount() == 0) return;
    // The resource is a menu whose first entry holds the real popup. That submenu still belongs to
    // the local menu, which has to live until PopupMenu returns.
    wxMenuItem* first = menu.FindItemByPosition(0);
    wxMenu* sub = first ? first->GetSubMenu() : nullptr;
    if (!sub) return;
    PopupMenu(sub, ScreenToClient(screen));
}

// Rebuilds the tree from the document, with the roots only; their children are added when a root
// is first opened. Without a document the tree stays empty. Selection and open branches are lost.
void FEConfigFrame::FillTree()
{
    if (!m_tree) return;
    m_tree->DeleteAllItems();
    m_treeModel.clear();
    if (g_pFEData) g_pFEData->FillTree(m_treeModel);
    const wxTreeItemId root = m_tree->AddRoot(wxString());
    for (size_t i = 0; i < m_treeModel.size(); ++i) {
        const FETreeItem& r = m_treeModel[i];
        // The index ties the item to its entry in m_treeModel, so items and model must be replaced
        // together, as they are here.
        const wxTreeItemId item = m_tree->AppendItem(root, wxString(r.text), -1, -1, new TagData(r.tag, i));
        // Gives the item its expand button although it has no children in the control yet.
        m_tree->SetItemHasChildren(item, !r.children.empty());
    }
}

void FEConfigFrame::OnTreeExpanding(wxTreeEvent& event)
{
    AddChildren(event.GetItem());
}

// Fills a root from m_treeModel when it is about to open. The tree has two levels in all: entries
// below a child are not shown.
void FEConfigFrame::AddChildren(const wxTreeItemId& item)
{
    auto* data = item.IsOk() ? dynamic_cast<TagData*>(m_tree->GetItemData(item)) : nullptr;
    // A child carries its root's index as well, so without the check of the parent it would get
    // its own siblings as children.
    if (!data || data->m_bFilled || m_tree->GetItemParent(item) != m_tree->GetRootItem()) return;
    data->m_bFilled = true;
    if (data->m_root >= m_treeModel.size()) return;
    for (const FETreeItem& child : m_treeModel[data->m_root].children)
        m_tree->AppendItem(item, wxString(child.text), -1, -1, new TagData(child.tag, data->m_root));
}

// Collects the tags of the selected items; an item without data, such as the hidden root, is
// passed over.
std::vector<uint32_t> FEConfigFrame::SelectedTags() const
{
    std::vector<uint32_t> tags;
    wxArrayTreeItemIds items;
    m_tree->GetSelections(items);
    for (size_t i = 0; i < items.size(); ++i)
        if (auto* data = dynamic_cast<TagData*>(m_tree->GetItemData(items[i]))) tags.push_back(data->m_tag);
    return tags;
}

void FEConfigFrame::OnTreeSelectionChanged(const wxTreeItemId& item)
{
    // The properties follow the item just selected and stay as they are when an item is
    // deselected, while the view gets the whole selection each time.
    if (item.IsOk() && m_tree->IsSelected(item))
        if (auto* data = dynamic_cast<TagData*>(m_tree->GetItemData(item))) m_props->ShowFEItem(data->m_tag);
    m_pWnd->SelectFromTree(SelectedTags());
    Redraw();
}

// The ids this window answers to, built once at the first call. OnCommandId drops any id not in
// this list, so a new case in its switch needs an entry here too.
const std::vector<int>& FEConfigFrame::HandledCommands()
{
    using W = CFEConfigWnd;
    static const std::vector<int> ids = [] {
        std::vector<int> own = {W::ID_ZOOM_IN,
                                W::ID_ZOOM_OUT,
                                W::ID_ZOOM_WINDOW,
                                W::ID_FIT,
                                W::ID_SEL_PROPERTIES,
                                W::ID_ADD_MATERIAL,
                                W::ID_ADD_MATERIAL2,
                                W::ID_ADD_CONSTRAINT,
                                W::ID_ADD_CONSTRAINT2,
                                W::ID_ADD_LOAD,
                                W::ID_ADD_LOAD2,
                                W::ID_SETTINGS,
                                W::ID_BATCH,
                                W::ID_DELETE_NODES,
                                W::ID_DELETE_ELEMENTS,
                                W::ID_DELETE_TREE_ELEMENTS,
                                W::ID_MULTI_THREAD,
                                W::ID_MOVE,
                                W::ID_SCALE,
                                W::ID_ROTATE,
                                W::ID_RESULTS,
                                W::ID_GMSH,
                                W::ID_SAVE,
                                W::ID_SAVE_AS,
                                W::ID_CUSTOMIZE,
                                W::ID_PREVIEW,
                                W::ID_PRINT};
        // Both ends of the view range belong to it.
        for (int view = W::ID_VIEW_FIRST; view <= W::ID_VIEW_LAST; ++view) own.push_back(view);
        return own;
    }();
    return ids;
}

// Runs a command by its id. Cases that end in break go on to the redraw at the end; those that
// return need none from here, such as a cancelled dialog.
void FEConfigFrame::OnCommandId(int id)
{
    using W = CFEConfigWnd;
    if (std::find(HandledCommands().begin(), HandledCommands().end(), id) == HandledCommands().end()) return;
    if (id >= W::ID_VIEW_FIRST && id <= W::ID_VIEW_LAST) {
        m_pWnd->SetStandardView(id);
        Redraw();
        return;
    }
    switch (id) {
    case W::ID_ZOOM_IN: m_pWnd->ZoomIn(); break;
    case W::ID_ZOOM_OUT: m_pWnd->ZoomOut(); break;
    case W::ID_ZOOM_WINDOW:
        m_pWnd->ToggleZoomWindow();
        UpdateCursor();
        break;
    case W::ID_FIT:
        if (!m_pWnd->Fit()) return;
        break;
    case W::ID_SEL_PROPERTIES: EditSelection(); break;
    case W::ID_ADD_MATERIAL:
    case W::ID_ADD_MATERIAL2: AddFromLibrary(CFEAddConstrMatDlg::kMaterials); return;
    case W::ID_ADD_CONSTRAINT:
    case W::ID_ADD_CONSTRAINT2: AddFromLibrary(CFEAddConstrMatDlg::kConstraints); return;
    case W::ID_ADD_LOAD:
    case W::ID_ADD_LOAD2: AddFromLibrary(CFEAddConstrMatDlg::kLoads); return;
    case W::ID_SETTINGS:
        if (!EditDisplayFlags()) return;
        break;
    case W::ID_BATCH: RunFEBatchDialog(this); return;
    case W::ID_DELETE_NODES:
        if (g_pFEData) g_pFEData->DeleteSelectedNodes();
        break;
    case W::ID_DELETE_ELEMENTS:
        if (g_pFEData) g_pFEData->DeleteSelectedElements();
        break;
    case W::ID_DELETE_TREE_ELEMENTS: m_pWnd->DeleteTreeElements(SelectedTags()); break;
    case W::ID_MULTI_THREAD: m_pWnd->ToggleMultiThread(); break;
    case W::ID_MOVE:
    case W::ID_SCALE:
    case W::ID_ROTATE: MoveScaleRotate(id); break;
    case W::ID_RESULTS: OpenResultsFile(); break;
    case W::ID_GMSH: ImportGmsh(); break;
    case W::ID_SAVE: SaveModel(false); return;
    case W::ID_SAVE_AS: SaveModel(true); return;
    case W::ID_CUSTOMIZE: Customize(); return;
    case W::ID_PREVIEW:
    case W::ID_PRINT: {
        // Posted: the frame prints after this command has returned.
        const int command = id == W::ID_PRINT ? ID_PRINT_PLAN : ID_PREVIEW_PLAN;
        // The posted call holds only the command number and nothing of the frame.
        CallAfter([command] { ui::CommandRouter::Instance().Route(command); });
        return;
    }
    default: return;
    }
    Redraw();
}

void FEConfigFrame::EditSelection()
{
    CFEThicknessDlg dialog(g_pFEData, this);
    // The document is looked at again after the dialog, because it may have changed while the
    // modal loop ran, and it is dereferenced next.
    if (dialog.DoModal() != ui::IDOK || !g_pFEData) return;
    ApplyFEThickness(dialog, *g_pFEData);
}

void FEConfigFrame::AddFromLibrary(int kind)
{
    CFEAddConstrMatDlg dialog;
    dialog.m_nKind = kind;
    // The document is told, and with it the tree.
    if (dialog.DoModal() == ui::IDOK && g_pFEData) AddChosenLibraryObject(dialog, *g_pFEData);
}

// True only after OK, when the flags have been taken over; the caller redraws only then.
bool FEConfigFrame::EditDisplayFlags()
{
    CFESettingsDlg dialog(this);
    dialog.SetFlags(m_pWnd->GetDisplayFlags());
    if (dialog.DoModal() != ui::IDOK) return false;
    m_pWnd->SetDisplayFlags(dialog.GetFlags());
    return true;
}

// Lets the plan view's handler ask for a vector and applies it to the selected nodes. If the
// handler answers false nothing changes. Any id other than move and scale counts as rotate.
void FEConfigFrame::MoveScaleRotate(int id)
{
    // The plan view's handler asks; no entity of its drawing changes.
    Zeichna::DrawHandler& handler = g_DrawHandler;
    // The cast to wxWindow comes first because a void pointer keeps no type: whoever turns it back
    // must get the same base class address.
    void* parent = static_cast<wxWindow*>(this);
    Tensa::Vector3d v(0, 0, 0);
    if (id == CFEConfigWnd::ID_MOVE) {
        if (handler.MoveSel3DDlgWODxf(parent, v)) m_pWnd->MoveSelectedNodes(v);
    } else if (id == CFEConfigWnd::ID_SCALE) {
        if (handler.ScaleSel3DDlgWODxf(parent, v)) m_pWnd->ScaleSelectedNodes(v);
    } else if (handler.RotSel3DDlgWODxf(parent, v)) {
        m_pWnd->RotateSelectedNodes(v);
    }
}

void FEConfigFrame::OpenResultsFile()
{
    if (!m_pWnd->HasModel()) return;
    KZVLib::CKZVFileDialog dialog(1, L".res", std::wstring(), KZVLib::OFN_HIDEREADONLY | KZVLib::OFN_FILEMUSTEXIST,
                                  L"FE results file (*.res)|*.res||", this);
    if (ui::RunModal(dialog) != wxID_OK) return;
    g_pFEData->ReadResultsFile(PathOf(dialog));
}

void FEConfigFrame::ImportGmsh()
{
    if (!g_pFEData) return;
    fw::Profile& profile = fw::AppProfile();
    KZVLib::CKZVFileDialog dialog(1, L".msh", std::wstring(), KZVLib::OFN_HIDEREADONLY | KZVLib::OFN_FILEMUSTEXIST,
                                  L"Gmsh mesh file (*.msh)|*.msh||", this);
    const std::wstring folder = profile.GetString(L"DIRECTORIES", L"GMSHPATH", L"");
    // Opens in the folder of the last import, if one is stored.
    if (!folder.empty()) dialog.SetDirectory(wxString(folder));
    if (ui::RunModal(dialog) != wxID_OK) return;
    const std::wstring path = PathOf(dialog);
    // Made after the file dialog has closed and lasts until the function returns, so it covers the
    // whole import.
    fw::ScopedWaitCursor wait;
    const std::filesystem::path parent = std::filesystem::path(fw::ToUtf8(path)).parent_path();
    // Joining an empty name adds the closing separator: for /a/b/mesh.msh the stored folder is
    // /a/b/.
    profile.WriteString(L"DIRECTORIES", L"GMSHPATH", fw::FromUtf8((parent / "").string()));
    g_pFEData->ImportGmshModel(path);
    g_pFEData->SelectAll(false);
}

// Writes the model under its present name without asking, or with newName asks for a path first.
// Without a model nothing happens.
void FEConfigFrame::SaveModel(bool newName)
{
    if (!m_pWnd->HasModel()) return;
    if (!newName) {
        ObjectFileIO(static_cast<wxWindow*>(this), 101, g_pFEData->GetModelFileName(), 0);
        return;
    }
    KZVLib::CKZVFileDialog dialog(0, L".in", g_pFEData->GetModelFileName(),
                                  KZVLib::OFN_HIDEREADONLY | KZVLib::OFN_OVERWRITEPROMPT | KZVLib::OFN_ENABLESIZING,
                                  L"FE input file (*.in)|*.in||", this);
    if (ui::RunModal(dialog) != wxID_OK) return;
    const std::wstring path = PathOf(dialog);
    ObjectFileIO(static_cast<wxWindow*>(this), 101, path, 0);
    // From now on the model bears the new name, so the next plain save goes to this file.
    g_pFEData->SetModelFileName(fw::ToUtf8(path));
}

void FEConfigFrame::Customize()
{
    // BuildBars makes new controls, so the tooltips and the command states have to be set again
    // after it, in this order.
    RunCustomizeBars(this, ToolWindowBarsTarget(*this, [this] {
                         BuildBars();
                         SetToolTips();
                         UpdateCommands();
                     }));
}

// The first showing places the window from the profile; each later showing or hiding stores the
// place it has then. The tree is filled anew at every showing.
void FEConfigFrame::OnShowWindow(bool show)
{
    fw::Profile& profile = fw::AppProfile();
    if (show) FillTree();
    if (m_bFirstShow && show) {
        m_bFirstShow = false;
        // The plan view's client area in screen coordinates, for the first placement; it stays
        // empty if there is no view.
        RECT plan{0, 0, 0, 0};
        if (auto* view = static_cast<wxWindow*>(g_hwndView)) {
            const wxPoint origin = view->ClientToScreen(wxPoint(0, 0));
            const wxSize size = view->GetClientSize();
            plan = RECT{origin.x, origin.y, origin.x + size.x, origin.y + size.y};
        }
        const RECT r = CFEConfigWnd::FirstPlacement(profile.GetString(L"PARAMETERS", L"FECONFIG", L"0 0 0 0"), plan);
        // The sizes are taken without sign, so swapped edges still work: left 500 and right 100
        // give a width of 400.
        SetSize(r.left, r.top, std::abs(r.right - r.left), std::abs(r.bottom - r.top));
        RepositionBars();
        // Leaves before the storing below, so the first showing does not write back the place it
        // has just read.
        return;
    }
    // A minimized window has no useful rectangle, so the last good one stays stored.
    if (IsIconized()) return;
    const wxRect r = GetScreenRect();
    profile.WriteString(L"PARAMETERS", L"FECONFIG",
                        CFEConfigWnd::FormatPlacement(RECT{r.x, r.y, r.x + r.width, r.y + r.height}));
}

void FEConfigFrame::OnClose()
{
    fw::Profile& profile = fw::AppProfile();
    profile.WriteString(kLayoutName, L"Layout", m_aui.SavePerspective().ToStdWstring());
    if (ui::CommandBars* bars = GetCommandBars()) bars->SaveLayout(profile, kBarsName);
    // Hiding raises the show event, and OnShowWindow then stores the placement.
    Hide();
}

namespace {

// The parent for new frames. The factory function captures nothing and reads it from here.
wxWindow* s_mainFrame = nullptr;

} // namespace

// Registers the factory that makes the frame when the tool window is asked for. The main frame has
// to outlive the registration or be taken out with RemoveFEConfigWindow.
void InstallFEConfigWindow(wxWindow* mainFrame)
{
    s_mainFrame = mainFrame;
    SetPlanToolWindowFactory(ToolSlot::FiniteElementWnd, [](const PlanToolWindowSpec& request) -> ToolWindow* {
        if (!s_mainFrame) return nullptr;
        // Not held by a smart pointer: as a child window the frame belongs to the main frame,
        // which destroys it.
        auto* frame = new FEConfigFrame(s_mainFrame, request);
        frame->Hide();
        if (!frame->OnCreate()) {
            // Windows are given back to the toolkit through Destroy and not deleted, since events
            // for them may still be waiting.
            frame->Destroy();
            return nullptr;
        }
        return frame->AsToolWindow();
    });
}

// Takes away the factory and the parent pointer, so no new frame can be made; a frame that already
// exists is not touched.
void RemoveFEConfigWindow()
{
    SetPlanToolWindowFactory(ToolSlot::FiniteElementWnd, nullptr);
    s_mainFrame = nullptr;
}
