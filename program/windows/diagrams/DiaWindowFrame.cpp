/*
 * Gives a diagram its own window with canvas, scroll bar, status line and menus, and turns input
 * into calls on the diagram. The diagram reaches its window through ViewLink, the tool window
 * registry through Tool; whichever of frame and diagram goes first cuts the link to the other.
 * Menu commands and shortcuts meet in OnCommandId, which changes the state and mostly ends in
 * Redraw; the canvas then calls Paint, where the diagram draws itself. An active drawing tool gets
 * mouse and keys first. InstallDiaWindows supplies the factory that makes these windows.
 */
#include "program/windows/diagrams/DiaWindowFrame.h"

#include "kzvlib/KZVResourceHandler.h"
#include "platform/fw/Profile.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Surface.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/DrawingSurface.h"
#include "platform/ui/MenuItems.h"
#include "platform/ui/Notify.h"
#include "platform/ui/Services.h"
#include "program/app/ToolWindows.h"
#include "program/windows/app/WxToolWindow.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/project/diagrams/DiaWindowList.h"
#include "program/windows/diagrams/DiaOffsetDlg.h"
#include "program/windows/frame/PrintLayout.h"
#include "program/windows/frame/PrintPreview.h"
#include "program/windows/frame/ui/CustomizeBarsDlg.h"
#include "program/model/vehicle/Car.h"
#include "zeichna/tools/DrawAction.h"
#include "zeichna/tools/Viewport.h"

#include <wx/accel.h>
#include <wx/menu.h>
#include <wx/scrolbar.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

constexpr int kScrollRange = 100; // the bar runs -100 ... 100
constexpr int kMenuBarTitle = 187;
constexpr int kMinFontSize = 8;

// Parent of new diagram windows and owner of the offsets dialog. It is set by InstallDiaWindows
// and cleared by RemoveDiaWindows; while it is null the factory makes no window.
wxWindow* s_mainFrame = nullptr;

// The annotation commands and their drawing tools.
constexpr std::pair<int, int> kToolCommands[] = {{7241, 36}, {7256, 2},  {7250, 3}, {7251, 4}, {7252, 5},
                                                 {7253, 51}, {7254, 46}, {7255, 6}, {7207, 9}};

// Tool bar 326: its commands, 0 for a group line.
constexpr int kToolbar[] = {32800,
                            32799,
                            0,
                            DiaWindowFrame::ID_ZOOM_IN,
                            DiaWindowFrame::ID_ZOOM_OUT,
                            DiaWindowFrame::ID_FIT,
                            0,
                            DiaWindowFrame::ID_CLOSE,
                            0,
                            DiaWindowFrame::ID_CASCADE,
                            DiaWindowFrame::ID_TILE_HORZ,
                            DiaWindowFrame::ID_TILE_VERT};
// Tooltip texts of the tool bar's commands.
constexpr std::pair<int, uint32_t> kTooltips[] = {
    {32800, 57609}, {32799, 57607}, {7093, 1054}, {7094, 1055}, {6901, 51014}, {7012, 214}, {32806, 625}, {7015, 57650},
    {7014, 57651},  {7013, 57652},  {7240, 720},  {7241, 721},  {7256, 722},   {7250, 723}, {7251, 724},  {7252, 725},
    {7253, 728},    {7254, 727},    {7255, 726},  {7207, 729},  {7268, 730},   {7260, 731},
};

// The right and bottom edges lie outside: of {0, 0, 100, 100} the point (0, 0) is inside and (100,
// 50) is not. An empty rectangle holds no point.
bool Inside(const RECT& r, int32_t x, int32_t y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The visible, not minimised diagram windows in list order.
std::vector<DiaWindowFrame*> ShownFrames()
{
    std::vector<DiaWindowFrame*> out;
    for (ToolWindow* tool : ToolWindows().All(ToolSlot::DiagramWnd)) {
        // Tool windows in this slot that are no DiaWindowFrame are passed over.
        auto* frame = dynamic_cast<DiaWindowFrame*>(static_cast<wxWindow*>(tool->NativeWindow()));
        if (frame && frame->IsShown() && !frame->IsIconized()) out.push_back(frame);
    }
    return out;
}

RECT PlanViewScreenRect()
{
    // Without a plan view the rectangle stays empty, and no stored corner can lie inside it.
    RECT plan{0, 0, 0, 0};
    if (auto* view = static_cast<wxWindow*>(g_hwndView)) {
        const wxPoint origin = view->ClientToScreen(wxPoint(0, 0));
        const wxSize size = view->GetClientSize();
        plan = RECT{origin.x, origin.y, origin.x + size.x, origin.y + size.y};
    }
    return plan;
}

// The text of a command in menu 103 without its mnemonic; the diagram's title.
std::wstring MenuText(int32_t command)
{
    // The menu is loaded anew for a call and freed at its end. A menu that does not load or lacks
    // the command gives an empty text.
    wxMenu menu;
    if (!KZVLib::KZVResourceHandler::GetSingleton().LoadMenuW(DiaWindowFrame::IDR_MENU, menu)) return {};
    wxMenuItem* item = menu.FindItem(command);
    return item ? item->GetItemLabelText().ToStdWstring() : std::wstring();
}

// Finds the frame that shows a diagram. The pointers are compared and not followed, so a diagram
// that no frame holds gives null, which the callers below test for.
DiaWindowFrame* FrameOf(const CDiaWindow* diagram)
{
    if (!diagram) return nullptr;
    for (ToolWindow* tool : ToolWindows().All(ToolSlot::DiagramWnd)) {
        auto* frame = dynamic_cast<DiaWindowFrame*>(static_cast<wxWindow*>(tool->NativeWindow()));
        if (frame && frame->Diagram() == diagram) return frame;
    }
    return nullptr;
}

// The diagrams' part of the main frame's printing: every diagram window on
// the page, and the preview's drag scrolling the window that asked for it.
// Recorder and 3D pictures stay with the link installed before.
class DiaPrintLinks : public PrintPictureLink, public PrintDiagramLink {
public:
    // The link before, the program's own included, keeps the other pictures.
    DiaPrintLinks() : m_previous(&ThePrintPictureLink()) { SetPrintPictureLink(this); }
    ~DiaPrintLinks() override
    {
        // The earlier link is put back only while this one is still in place; otherwise a link
        // installed later would be thrown out.
        if (&ThePrintPictureLink() == this) SetPrintPictureLink(m_previous);
        if (GetPrintDiagramLink() == this) SetPrintDiagramLink(nullptr);
    }
    int DiagramCount() override { return g_DiaWindows.GetCount(0); }
    void DrawDiagram(int index, CDC* dc, const RECT& area) override
    {
        // An index outside the list draws nothing.
        if (index < 0 || static_cast<size_t>(index) >= g_DiaWindows.m_Windows.size()) return;
        g_DiaWindows.m_Windows[static_cast<size_t>(index)]->DrawDiagram(dc, area, nullptr, 0, 0);
    }
    void DrawRecorder(CDC* dc, const RECT& area) override
    {
        if (m_previous) m_previous->DrawRecorder(dc, area);
    }
    void Render3DView(CDC* dc, const RECT& page) override
    {
        if (m_previous) m_previous->Render3DView(dc, page);
    }

    double DataRangeWidth() override
    {
        // A width of 0 says that no diagram has asked for printing. The y values are passed
        // because the call takes them; the x extent alone is used.
        if (!g_pDiaPrintWnd) return 0;
        float x0, x1, y0 = 0, y1 = 0;
        g_pDiaPrintWnd->CalcDataRange(x0, x1, y0, y1);
        return static_cast<double>(x1) - x0;
    }
    double ScrollPosition() override
    {
        DiaWindowFrame* frame = FrameOf(g_pDiaPrintWnd);
        return frame ? frame->GetScrollPos() : 0;
    }
    void SetScrollPosition(double position) override
    {
        // Goes through ScrollTo, so a drag in the preview also moves the window's scroll bar and
        // ends its automatic x range.
        if (DiaWindowFrame* frame = FrameOf(g_pDiaPrintWnd)) frame->ScrollTo(static_cast<int>(position));
    }
    void Redraw() override
    {
        if (DiaWindowFrame* frame = FrameOf(g_pDiaPrintWnd)) frame->Redraw();
    }

private:
    PrintPictureLink* m_previous = nullptr;
};

std::unique_ptr<DiaPrintLinks> s_printLinks;

} // namespace

// Takes the stored rectangle if its top left or bottom right corner lies over the plan view, and
// otherwise a place derived from the plan. With a plan of {100, 50, 1100, 850} and "0 0 0 0"
// stored, both corners miss, and 0.4 * 800 gives {100, 320, 1100, 850}.
RECT DiaFirstPlacement(const std::wstring& stored, const RECT& plan)
{
    RECT r{0, 0, 0, 0};
    int32_t v[4] = {};
    const std::string narrow(stored.begin(), stored.end());
    // Fewer than four readable numbers leave the rectangle empty.
    if (std::sscanf(narrow.c_str(), "%d %d %d %d", &v[0], &v[1], &v[2], &v[3]) == 4) r = RECT{v[0], v[1], v[2], v[3]};
    if (Inside(plan, r.left, r.top) || Inside(plan, r.right, r.bottom)) return r;
    // Four tenths of the height, taken as it stands for the top.
    const int32_t top = static_cast<int32_t>(0.4 * std::abs(plan.bottom - plan.top));
    return RECT{plan.left, top, plan.right, plan.bottom};
}

// What the diagram asks of its window.
class DiaWindowFrame::ViewLink : public DiaWindowView {
public:
    explicit ViewLink(DiaWindowFrame& owner) : m_owner(owner) {}
    void Repaint(bool) override { m_owner.Redraw(); }
    void Show(int command) override
    {
        if (command == kShowHide) {
            m_owner.Hide();
            return;
        }
        // The window is shown first and then minimised or maximised; for the other commands
        // showing it is all.
        m_owner.Show();
        if (command == kShowMinimized) m_owner.Iconize(true);
        if (command == kShowMaximized) m_owner.Maximize(true);
    }
    bool IsVisible() const override { return m_owner.IsShown(); }
    bool IsMinimised() const override { return m_owner.IsIconized(); }
    // A context taken here has to go back through ReleaseDC once the drawing is done.
    CDC* AcquireDC() override { return m_owner.m_canvas->Surface().AcquireDC(); }
    void ReleaseDC(CDC* dc) override { m_owner.m_canvas->Surface().ReleaseDC(dc); }
    void ShowReadout(const std::wstring& text) override { m_owner.m_status->SetStatusText(wxString(text), 0); }
    void LoadMenu() override { m_owner.LoadMenu(); }
    void CascadeOthers() override { m_owner.CascadeOthers(); }
    void ResetAnnotationTool() override
    {
        m_owner.m_pViewport->ClearGrips();
        m_owner.m_handler.SetDxfPointer(m_owner.CurrentDrawing());
        m_owner.m_handler.SetCurrDrawAction(kToolNone);
    }
    void DrawAnnotations(Zeichna::DrawContext& dc) override
    {
        if (m_owner.m_pViewport) m_owner.m_pViewport->Draw2D(dc, 0, nullptr);
    }
    void Destroy() override
    {
        // The link is cut first because the diagram itself asks for this. The frame's destructor
        // would otherwise unlink the diagram once more, and events that still arrive find no
        // diagram.
        m_owner.m_pDiagram = nullptr;
        m_owner.Destroy();
    }

private:
    DiaWindowFrame& m_owner;
};

// The window in the diagram slot: an update rebuilds the curves.
class DiaWindowFrame::Tool : public ToolWindow {
public:
    explicit Tool(DiaWindowFrame& owner) : m_owner(owner), m_registration(ToolSlot::DiagramWnd, this) {}
    bool IsOpen() const override { return true; }
    bool IsVisible() const override { return m_owner.IsShown(); }
    int32_t Show(int32_t showCode) override
    {
        // The state before the change is returned, as Enable does too: 1 if the window was
        // visible.
        const bool was = m_owner.IsShown();
        m_owner.View().Show(showCode);
        return was ? 1 : 0;
    }
    bool Enable(bool enable) override
    {
        const bool was = m_owner.IsEnabled();
        m_owner.Enable(enable);
        return was;
    }
    // Closing hides the window and keeps the diagram; Destroy below is what takes the diagram out
    // of its list.
    void Close() override { m_owner.Hide(); }
    void Destroy() override
    {
        // A diagram without a list of its own belongs to the global one. Unlinking it there also
        // ends this frame, so the frame is not destroyed here directly.
        if (CDiaWindow* diagram = m_owner.m_pDiagram)
            (diagram->m_pList ? *diagram->m_pList : g_DiaWindows).Unlink(diagram);
    }
    void Update() override
    {
        // The curves are rebuilt before the redraw, so that the paint shows the new data.
        if (CDiaWindow* diagram = m_owner.m_pDiagram) diagram->BuildCurves();
        m_owner.Redraw();
    }
    void ReloadTexts() override { m_owner.LoadMenu(); }
    void* NativeWindow() const override { return &m_owner; }

private:
    DiaWindowFrame& m_owner;
    ToolWindowRegistration m_registration;
};

DiaWindowFrame::DiaWindowFrame(CDiaWindow& diagram, wxWindow* parent, const DiaWindowSpec& spec)
    : CKZVXTPWindowBase(0, parent), m_pDiagram(&diagram), m_view(std::make_unique<ViewLink>(*this))
{
    // The viewport works on the diagram's own DC and on this frame's handler. It gets its surface
    // further down, once the canvas exists.
    m_pViewport = std::make_unique<Zeichna::Viewport>(diagram.m_DC, m_handler);
    SetWindowStyleFlag(wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX);
    SetTitle(ToolWindowCaption(spec.caption));
    SetMinSize(wxSize(160, 160));
    m_canvas = new ui::DrawingSurface(this, ui::ToWindowId(IDC_CANVAS), wxSize(200, 120));
    m_canvas->SetRedraw([this](CDC& dc, const RECT& client) { Paint(dc, client); });
    m_pViewport->SetHWnd(&m_canvas->Surface());
    m_handler.SetActiveViewport(m_pViewport.get());
    m_handler.SetDxfPointer(CurrentDrawing());
    m_handler.SetCurrDrawAction(kToolNone);
    m_hBar = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL);
    // A scroll bar cannot go below 0, so its thumb runs from 0 to 200 for positions -100 to 100,
    // and thumb 100 is position 0.
    m_hBar->SetScrollbar(kScrollRange, 1, 2 * kScrollRange + 1, 10);
    m_status = new wxStatusBar(this, wxID_ANY, 0);
    m_status->SetFieldsCount(1);
    GetContentSizer()->Add(m_canvas, 1, wxEXPAND);
    GetContentSizer()->Add(m_hBar, 0, wxEXPAND);
    GetContentSizer()->Add(m_status, 0, wxEXPAND);
    // LoadMenu ends in UpdateCommands, which uses the viewport and the handler, so both must be
    // set up by now.
    LoadMenu();

    for (const wxEventTypeTag<wxScrollEvent>& type :
         {wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN,
          wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE})
        m_hBar->Bind(type, &DiaWindowFrame::OnScroll, this);
    for (const wxEventTypeTag<wxMouseEvent>& type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MOTION, wxEVT_MOUSEWHEEL, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN})
        m_canvas->Bind(type, &DiaWindowFrame::OnMouse, this);
    // When the capture is taken away no button release follows, so the pressed state is cleared
    // here and the viewport is told too.
    m_canvas->SetCaptureLost([this] {
        if (m_pDiagram) m_pDiagram->m_bButtonDown = 0;
        m_pViewport->CaptureLost();
    });
    m_canvas->Bind(wxEVT_RIGHT_UP, [this](wxMouseEvent& event) {
        // A drawing tool takes the release; otherwise the curves menu.
        if (m_handler.GetAction()) {
            m_pViewport->RightButtonReleased();
            UpdateCommands();
            return;
        }
        OnContextMenu(POINT{event.GetX(), event.GetY()});
    });
    m_canvas->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        // Keys that are not used here are skipped, so that the toolkit goes on with them.
        if (!OnKeyDown(event.GetKeyCode(), event.ControlDown(), event.ShiftDown())) event.Skip();
    });
    m_canvas->Bind(wxEVT_KEY_UP, [this](wxKeyEvent& event) {
        if (!OnKeyUp(event.GetKeyCode())) event.Skip();
    });
    UpdateAccelerators();
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) { OnCommandId(event.GetId()); });
    // The close box hides the window; the frame and its diagram stay and can be shown again.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Hide(); });
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        OnShowWindow(event.IsShown());
    });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        Redraw();
    });
    SetSize(spec.x, spec.y, spec.cx, spec.cy);
    // Comes last because it registers the frame as a tool window: from here on walks through the
    // registry find it, and by now it is fully built.
    m_tool = std::make_unique<Tool>(*this);
}

DiaWindowFrame::~DiaWindowFrame()
{
    // The order matters. The frame leaves the registry first, so that no walk finds it while it
    // goes; then the running action ends while the viewport still has its surface, and after that
    // surface and drawing are taken away.
    m_tool.reset();
    m_handler.EndAction();
    m_pViewport->SetHWnd(nullptr);
    m_handler.SetDxfPointer(nullptr);
    // A window that goes by itself takes its diagram out of the list.
    if (m_pDiagram) {
        // The view is cut before Unlink, so that the diagram cannot ask the dying frame to destroy
        // itself, and m_pDiagram is emptied so that calls coming back find nothing. Unlink goes
        // through a local copy of the pointer for that reason.
        m_pDiagram->m_pView = nullptr;
        CDiaWindow* diagram = std::exchange(m_pDiagram, nullptr);
        (diagram->m_pList ? *diagram->m_pList : g_DiaWindows).Unlink(diagram);
    }
}

DiaWindowView& DiaWindowFrame::View()
{
    return *m_view;
}

ToolWindow* DiaWindowFrame::AsToolWindow()
{
    return m_tool.get();
}

void DiaWindowFrame::LoadMenu()
{
    ui::CommandBars* bars = GetCommandBars() ? GetCommandBars() : InitCommandBars();
    // This runs again when texts are reloaded or the bars customised, so the old bars have to go
    // first or they would appear twice.
    bars->Bars().clear();
    KZVLib::KZVResourceHandler::GetSingleton().CreateMenuBar(bars, kMenuBarTitle, IDR_MENU);
    ui::CommandBar& tools = bars->AddBar(LoadAppString(213));
    bool group = false;
    for (const int id : kToolbar) {
        if (id == 0) {
            group = true;
            continue;
        }
        ui::CommandBarControl c;
        c.id = id;
        c.type = ui::BarControlType::Button;
        c.caption = MenuText(id);
        // A 0 in the list marks the next button as the start of a group. The exchange clears the
        // mark at once: after the first 0 zoom in begins a group, and zoom out does not.
        c.beginGroup = std::exchange(group, false);
        tools.controls.push_back(std::move(c));
    }
    const LayoutBatch batch(*this);
    bars->RecalcLayout();
    for (const auto& [id, text] : kTooltips) SetTooltipText(id, LoadAppString(text));
    RepositionBars();
    UpdateCommands();
}

// Asked by the menus and again by OnCommandId, so a shortcut is refused under the same rule that
// greys the menu entry.
bool DiaWindowFrame::IsCommandEnabled(int id) const
{
    const CDiaWindow* d = m_pDiagram;
    if (!d) return false;
    // Imported and multibody diagrams have no vehicle offsets to shift.
    if (id == ID_OFFSET_MODE || id == ID_OFFSETS) return !d->m_bImported && !d->m_bMultibody;
    // The last window of a list cannot be closed by this command: it needs a count of at least 2.
    if (id == ID_CLOSE) return (d->m_pList ? *d->m_pList : g_DiaWindows).GetCount(0) > 1;
    const int type = DiaTypeOfCommand(id);
    // The evaluation types and the sensor point need at least one vehicle, the multibody types
    // below at least one body.
    if ((type >= kDiaFirstEvaluation && type <= kDiaLastEvaluation) || type == kDiaSensorPoint) return g_nCars > 0;
    if (type >= kDiaFirstMultibody && type <= kDiaLastMultibody) return DiaMultibodyBodyCount() > 0;
    return true;
}

// Brings check marks, greyed entries, current drawing, shortcuts and title in line with the state.
// Redraw calls it first, so a change that ends in Redraw needs no menu code of its own.
void DiaWindowFrame::UpdateCommands()
{
    if (!m_pDiagram) return;
    const LayoutBatch batch(*this);
    // The mode is switched off here because its command is disabled for these diagrams, and the
    // user could not leave it otherwise.
    if (m_pDiagram->m_bImported || m_pDiagram->m_bMultibody) m_pDiagram->m_bOffsetMode = 0;
    SetMenuCheck(ID_OFFSET_MODE, m_pDiagram->m_bOffsetMode ? 1 : 0);
    for (const int id : {static_cast<int>(ID_CLOSE), static_cast<int>(ID_OFFSET_MODE), static_cast<int>(ID_OFFSETS),
                         7017, 7018, 7026, 7027, 7028, 7045, 7006, 7019, 7020, 7021, 7022, 7023, 7024, 7025, 7056})
        MyEnableMenuItem(id, IsCommandEnabled(id) ? 1 : 0);
    // A type without a command gives 0 and is skipped; of the others just the current type is
    // checked.
    for (int type = 0; type < kDiaTypeCount; ++type)
        if (const int command = DiaCommandOfType(type)) SetMenuCheck(command, type == m_pDiagram->m_nType ? 1 : 0);
    SetMenuCheck(ID_GRID, DiaGrid() ? 1 : 0);
    // A change of the x axis or the diagram type can switch between the time and the distance
    // drawing. The grips are cleared before the handler gets the new drawing, as they were set for
    // the old one.
    if (m_handler.GetDxfPointer() != CurrentDrawing()) {
        m_pViewport->ClearGrips();
        m_handler.SetDxfPointer(CurrentDrawing());
    }
    const int tool = m_handler.GetCurrDrawAction();
    UpdateAccelerators();
    SetMenuCheck(ID_TOOL_SELECT, tool == kToolSelect ? 1 : 0);
    for (const auto& [command, drawingTool] : kToolCommands) SetMenuCheck(command, tool == drawingTool ? 1 : 0);
    // The caption names the type once one has been chosen.
    const wxString caption(m_pDiagram->m_strCaption);
    // An empty caption keeps the title from the constructor, and the comparison avoids setting the
    // same title at each update.
    if (!caption.empty() && GetTitle() != caption) SetTitle(caption);
}

void DiaWindowFrame::Redraw()
{
    UpdateCommands();
    // Marks the canvas for painting; the drawing itself comes with the next paint event.
    m_canvas->Surface().Invalidate();
}

// The list is built once, at the first call, from the frame's own commands, the drawing tools and
// the diagram's commands. OnCommandId refuses an id that is not in it, so a new command has to be
// entered here too.
const std::vector<int>& DiaWindowFrame::HandledCommands()
{
    static const std::vector<int> ids = [] {
        std::vector<int> own = {
            ID_GRID,       ID_OFFSET_MODE, ID_ZOOM_IN, ID_ZOOM_OUT,  ID_FIT,       ID_FONT_LARGER, ID_FONT_SMALLER,
            ID_NEW,        ID_CLOSE,       ID_PRINT,   ID_PREVIEW,   ID_CASCADE,   ID_OFFSETS,     ID_TOOL_SELECT,
            ID_LINE_STYLE, ID_TEXT_STYLE,  ID_DELETE,  ID_CUSTOMIZE, ID_TILE_HORZ, ID_TILE_VERT,   ID_HIDE_ALL};
        for (const auto& [command, tool] : kToolCommands) own.push_back(command);
        for (const int32_t command : CDiaWindow::HandledCommands()) own.push_back(command);
        return own;
    }();
    return ids;
}

// Tells whether the command was carried out. Cases that break end in the Redraw at the bottom;
// cases that return do without it, as their work lies elsewhere or this window may be gone.
bool DiaWindowFrame::OnCommandId(int id)
{
    CDiaWindow* d = m_pDiagram;
    if (std::find(HandledCommands().begin(), HandledCommands().end(), id) == HandledCommands().end()) return false;
    if (!d || !IsCommandEnabled(id)) return false;
    Zeichna::fRect& r = d->m_Range;
    switch (id) {
    case ID_GRID: DiaGrid() = DiaGrid() ? 0 : 1; break;
    case ID_OFFSET_MODE: d->m_bOffsetMode = d->m_bOffsetMode ? 0 : 1; break;
    case ID_ZOOM_IN:
    case ID_ZOOM_OUT:
        // The left edge stays: a range of 0 to 10 becomes 0 to 8 on zooming in and 0 to 12 on
        // zooming out. The automatic x range is switched off, or the next AutoRange could undo the
        // zoom.
        r.right = r.left + (id == ID_ZOOM_IN ? 0.8f : 1.2f) * (r.right - r.left);
        d->m_bAutoX = 0;
        break;
    case ID_FIT: d->FitRange(); break;
    case ID_FONT_LARGER:
    case ID_FONT_SMALLER:
        // The lower limit holds for the smaller font: at 8 it stays 8. The new size is stored in
        // the profile at once.
        DiaFontSize() = id == ID_FONT_LARGER ? DiaFontSize() + 1 : std::max(DiaFontSize() - 1, kMinFontSize);
        fw::AppProfile().WriteInt(L"DIAGRAMS", L"FONTSIZE", DiaFontSize());
        break;
    case ID_NEW: {
        CDiaWindowList& list = d->m_pList ? *d->m_pList : g_DiaWindows;
        list.ShowAll(kShow);
        list.NewWindow(kShow);
        // Comes after NewWindow, so that the new window is cascaded with the others.
        CascadeOthers();
        return true;
    }
    case ID_CLOSE: {
        // The list destroys this window: nothing of it may be touched after.
        (d->m_pList ? *d->m_pList : g_DiaWindows).Unlink(d);
        return true;
    }
    case ID_PRINT:
    case ID_PREVIEW: {
        // The diagram is remembered first because the print link asks for its range and scroll
        // position through this pointer.
        g_pDiaPrintWnd = d;
        if (s_printLinks) SetPrintDiagramLink(s_printLinks.get());
        // Posted: the frame prints after this command has returned.
        const int command = id == ID_PRINT ? ID_PRINT_DIAGRAM : ID_PREVIEW_DIAGRAM;
        CallAfter([command] { ui::CommandRouter::Instance().Route(command); });
        return true;
    }
    case ID_CASCADE: CascadeOthers(); return true;
    case ID_OFFSETS:
        // A release of the mouse button may go to the modal dialog, so a drag that has begun is
        // ended here.
        d->m_bDragging = d->m_bButtonDown = d->m_bFirstDragMove = 0;
        // Owned by the main window, so that each change reaches the vehicle.
        RunDiaOffsetDlg(s_mainFrame ? s_mainFrame : this);
        break;
    case ID_TOOL_SELECT:
        // The command toggles: chosen a second time it puts the select tool away.
        m_handler.SetCurrDrawAction(m_handler.GetCurrDrawAction() == kToolSelect ? kToolNone : kToolSelect);
        break;
    case ID_LINE_STYLE: m_handler.SetLineStyle(this, 1, 1); return true;
    case ID_TEXT_STYLE: m_handler.SetTextStyle(this); return true;
    case ID_DELETE:
        if (Zeichna::CDxfDraw* draw = m_handler.GetDxfPointer()) {
            // The grips go before the selected objects are deleted, so that none is left for an
            // object that no longer exists.
            m_pViewport->ClearGrips();
            draw->DeleteSelectedObjects();
            m_handler.Update();
        }
        break;
    case ID_CUSTOMIZE: {
        RunCustomizeBars(this, ToolWindowBarsTarget(*this, [this] { LoadMenu(); }));
        return true;
    }
    case ID_TILE_HORZ:
    case ID_TILE_VERT: {
        const std::vector<DiaWindowFrame*> frames = ShownFrames();
        if (frames.empty()) return true;
        const RECT plan = PlanViewScreenRect();
        const int n = static_cast<int>(frames.size());
        const int w = plan.right - plan.left, h = plan.bottom - plan.top;
        for (int i = 0; i < n; ++i) {
            // The windows share the plan view in list order: with a height of 900 and 3 windows
            // the tops lie 0, 300 and 600 below the plan's top. Multiplying before dividing keeps
            // the rounding from adding up over the windows.
            if (id == ID_TILE_HORZ)
                frames[i]->SetSize(plan.left, plan.top + i * h / n, w, h / n);
            else
                frames[i]->SetSize(plan.left + i * w / n, plan.top, w / n, h);
        }
        return true;
    }
    case ID_HIDE_ALL: (d->m_pList ? *d->m_pList : g_DiaWindows).ShowAll(kShowHide); return true;
    default:
        // A tool command picks its tool; what is left goes to the diagram, and if that refuses
        // there is no redraw.
        if (const int tool = ToolOfCommand(id); tool >= 0) {
            m_handler.SetCurrDrawAction(tool);
            break;
        }
        if (!d->OnCommand(id)) return false;
        break;
    }
    Redraw();
    return true;
}

bool DiaWindowFrame::ToolWorks() const
{
    return m_handler.GetCurrDrawAction() != kToolNone;
}

void DiaWindowFrame::UpdateAccelerators()
{
    // While a drawing tool works its keys must reach it, Ctrl+P included.
    const bool wanted = !ToolWorks();
    // The table is replaced only when the wanted state changes, since UpdateCommands calls this at
    // each update.
    if (wanted == m_bAccelerators) return;
    m_bAccelerators = wanted;
    if (!wanted) {
        SetAcceleratorTable(wxNullAcceleratorTable);
        return;
    }
    wxAcceleratorEntry keys[] = {{wxACCEL_CTRL | wxACCEL_SHIFT, 'C', ID_COPY}, {wxACCEL_CTRL, 'P', ID_PRINT}};
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(keys)), keys));
}

// Offers the key to the running tool first, then tries copy and delete. The result says whether
// the key was used; if not, the caller passes it on.
bool DiaWindowFrame::OnKeyDown(int keyCode, bool ctrl, bool shift)
{
    if (Zeichna::DrawAction* tool = m_handler.GetAction()) {
        const uint32_t modifiers = static_cast<uint32_t>(Zeichna::DrawAction::GetModifiers(0));
        if (tool->KeyPressed(static_cast<unsigned>(ui::VirtualKeyFromWx(keyCode)), modifiers)) {
            UpdateCommands();
            return true;
        }
    }
    // Needed besides the accelerator table because that table is taken away while a tool works.
    if (ctrl && shift && (keyCode == 'C' || keyCode == 'c')) {
        OnCommandId(ID_COPY);
        return true;
    }
    // Delete removes the selected objects while a tool is chosen, but not in the middle of a
    // figure: a running action must be at stage 0.
    if (keyCode == WXK_DELETE && ToolWorks()) {
        const Zeichna::DrawAction* tool = m_handler.GetAction();
        if (!tool || tool->GetStage() == 0) {
            OnCommandId(ID_DELETE);
            return true;
        }
    }
    return false;
}

bool DiaWindowFrame::OnKeyUp(int keyCode)
{
    Zeichna::DrawAction* tool = m_handler.GetAction();
    // Without a running tool, or if the tool has no use for the key, false lets the caller skip
    // the event.
    if (!tool) return false;
    if (!tool->KeyReleased(static_cast<unsigned>(ui::VirtualKeyFromWx(keyCode)),
                           static_cast<uint32_t>(Zeichna::DrawAction::GetModifiers(0))))
        return false;
    UpdateCommands();
    return true;
}

int DiaWindowFrame::ToolOfCommand(int id)
{
    for (const auto& [command, tool] : kToolCommands)
        if (command == id) return tool;
    // -1 stands for no drawing tool, which is why the caller tests for 0 or more.
    return -1;
}

// A diagram keeps two sets of annotations, one over time and one over distance, so that notes stay
// with the axis they were drawn on. Imported and multibody diagrams use the time set whatever the
// axis. The diagram keeps the ownership.
Zeichna::CDxfDraw* DiaWindowFrame::CurrentDrawing() const
{
    const CDiaWindow* d = m_pDiagram;
    if (!d) return nullptr;
    return DiaXAxis() == 0 || d->m_bImported || d->m_bMultibody ? d->m_TimeDrawing.get() : d->m_DistanceDrawing.get();
}

void DiaWindowFrame::CascadeOthers()
{
    // The step is the height of a caption, so the title bars stay visible. The lower limit of 1
    // covers a metric that is not available, which the toolkit reports as -1.
    const int step = std::max(wxSystemSettings::GetMetric(wxSYS_CAPTION_Y, this), 1);
    const wxRect own = GetScreenRect();
    int k = 1;
    for (DiaWindowFrame* frame : ShownFrames()) {
        if (frame == this) continue;
        // The others take this window's size. With this one at (100, 100) and a step of 30 they go
        // to (130, 130), (160, 160) and so on; the count rises for moved windows alone, so there
        // is no gap.
        frame->SetSize(own.x + k * step, own.y + k * step, own.width, own.height);
        ++k;
    }
}

void DiaWindowFrame::Paint(CDC& dc, const RECT& client)
{
    // The background is filled before the test, so a frame that has lost its diagram shows a white
    // canvas.
    dc.FillSolidRect(client, 0xFFFFFF);
    if (!m_pDiagram || IsIconized()) return;
    // The canvas holds the diagram alone: the bars lie outside it.
    m_pDiagram->m_ClientRect = client;
    m_pDiagram->m_nTopBars = 0;
    m_pDiagram->m_nStatusBar = 0;
    m_pDiagram->PaintTo(&dc, nullptr);
}

void DiaWindowFrame::OnContextMenu(POINT pt)
{
    wxMenu menu;
    if (!m_pDiagram || !KZVLib::KZVResourceHandler::GetSingleton().LoadMenuW(IDR_CONTEXT, menu)) return;
    if (menu.GetMenuItemCount() == 0 || !menu.FindItemByPosition(0)->GetSubMenu()) return;
    // The toolkit pops up only a menu that no other menu holds: the first
    // pop-up's entries go into one of our own.
    wxMenu shown;
    // Separators and plain commands are copied; nested pop-ups are left out.
    for (const wxMenuItem* item : menu.FindItemByPosition(0)->GetSubMenu()->GetMenuItems()) {
        if (item->IsSeparator())
            shown.AppendSeparator();
        else if (!item->GetSubMenu())
            ui::CopyMenuCommand(shown, *item);
    }
    // Chosen here, not routed: in this window 7026 and 7027 also name diagram types.
    const int chosen = ui::FromWindowId(m_canvas->ChooseFromPopupMenu(shown, pt));
    if (chosen == ID_SHOW_ALL_CURVES || chosen == ID_HIDE_ALL_CURVES) ShowAllCurves(chosen == ID_SHOW_ALL_CURVES);
}

void DiaWindowFrame::ShowAllCurves(bool show)
{
    CDiaWindow* d = m_pDiagram;
    if (!d) return;
    // Both the plain and the filtered curves are set, so that changing the filter does not bring
    // back the old visibility. The range is fitted afterwards because it depends on the curves
    // shown.
    for (CDiaCurveArray* curves : {&d->m_YCurves, &d->m_FilteredCurves})
        for (CDiaCurve& c : *curves) c.m_bVisible = show ? 1 : 0;
    d->AutoRange();
    Redraw();
}

void DiaWindowFrame::ScrollTo(int position)
{
    CDiaWindow* d = m_pDiagram;
    if (!d) return;
    d->m_bAutoX = 0;
    // The position counts in hundredths of the shown width, and the shift follows from its change:
    // going from 0 to 20 moves a range of 0 to 10 to 2 to 12. The width stays the same.
    const float shift = static_cast<float>(position - m_nScrollPos) / 100.0f * (d->m_Range.right - d->m_Range.left);
    d->m_Range.left += shift;
    d->m_Range.right += shift;
    // The shift above uses the position before it is limited: at 100 a further line down still
    // moves the range by a hundredth, while the bar stays at its end.
    m_nScrollPos = std::clamp(position, -kScrollRange, kScrollRange);
    m_hBar->SetThumbPosition(m_nScrollPos + kScrollRange);
    Redraw();
}

void DiaWindowFrame::ZoomByWheel(int delta)
{
    CDiaWindow* d = m_pDiagram;
    if (!d) return;
    Zeichna::fRect& r = d->m_Range;
    // One wheel notch is 120: turning forward narrows the range to 0.95 of its width, turning back
    // widens it to 1.05. The left edge stays.
    r.right = r.left + static_cast<float>(1.0 - delta / 120.0 * 0.05) * (r.right - r.left);
    d->m_bAutoX = 0;
    Redraw();
}

void DiaWindowFrame::OnScroll(wxScrollEvent& event)
{
    const wxEventType type = event.GetEventType();
    // Thumb events take the bar's own position, so thumb 130 means 30. Line and page steps count
    // from the stored position by 1 and 10 instead.
    int position = event.GetPosition() - kScrollRange;
    if (type == wxEVT_SCROLL_LINEUP)
        position = m_nScrollPos - 1;
    else if (type == wxEVT_SCROLL_LINEDOWN)
        position = m_nScrollPos + 1;
    else if (type == wxEVT_SCROLL_PAGEUP)
        position = m_nScrollPos - 10;
    else if (type == wxEVT_SCROLL_PAGEDOWN)
        position = m_nScrollPos + 10;
    ScrollTo(position);
}

void DiaWindowFrame::OnLeftDown(POINT pt, bool shift)
{
    CDiaWindow* d = m_pDiagram;
    if (!d) return;
    d->m_bButtonDown = 1;
    // With the mouse captured the release arrives here even if it happens outside the canvas.
    m_canvas->Surface().SetCapture();
    if (d->m_bOffsetMode || shift) {
        // In offset mode, or with Shift, a drag begins only if a curve is hit. The flag for the
        // first move goes to the first readout of the drag and is cleared after it.
        d->m_bDragging = d->HitTest(pt) ? 1 : 0;
        d->m_bFirstDragMove = 1;
    } else {
        d->DrawValueLabels(pt, 0, 0, 0);
    }
}

void DiaWindowFrame::OnMouseMove(POINT pt, bool shift)
{
    CDiaWindow* d = m_pDiagram;
    if (!d) return;
    if (d->m_bOffsetMode || shift) {
        // A press that hit no curve moves nothing.
        if (!d->m_bDragging) return;
        d->DrawCursorReadout(pt, d->m_bFirstDragMove);
        d->m_bFirstDragMove = 0;
    } else if (d->m_bButtonDown) {
        d->DrawValueLabels(pt, 1, 0, 0);
    }
}

void DiaWindowFrame::OnLeftUp(POINT pt, bool shift)
{
    CDiaWindow* d = m_pDiagram;
    if (!d) return;
    m_canvas->Surface().ReleaseCapture();
    d->m_bFirstDragMove = 0;
    // The drag flag decides and not the Shift key, so a drag is applied even if Shift was let go
    // before the button.
    if (d->m_bDragging) {
        d->ApplyOffsetDrag();
    } else if (!d->m_bOffsetMode && !shift && d->m_bButtonDown) {
        // The cursor goes here and in the other windows; the readout stays.
        d->DrawValueLabels(pt, 2, 0, 0);
    }
    d->m_bDragging = 0;
    d->m_bButtonDown = 0;
    d->AutoRange();
    // With both ranges fixed no repaint is asked for here, so value labels just drawn are left
    // standing.
    if (d->m_bAutoX || d->m_bAutoY) Redraw();
}

void DiaWindowFrame::OnMouse(wxMouseEvent& event)
{
    const POINT pt{event.GetX(), event.GetY()};
    const wxEventType type = event.GetEventType();
    // While a drawing tool works the mouse is the viewport's.
    if (m_pDiagram && type != wxEVT_MOUSEWHEEL && m_handler.GetCurrDrawAction() != kToolNone &&
        m_handler.IsDxfDrawMouseOperation()) {
        // The tools work in the diagram's logical coordinates, so the pixel is converted through
        // its DC; both forms are handed on. The wheel is kept out above and zooms even while a
        // tool works.
        Tensa::Vector2f w;
        m_pDiagram->m_DC.GetWVT().DevToLog(pt, w);
        const Tensa::Vector3f p(w.x, w.y, 0);
        if (type == wxEVT_LEFT_DOWN)
            m_pViewport->LeftButtonDown(pt, p);
        else if (type == wxEVT_LEFT_UP)
            m_pViewport->LeftButtonUp(pt, p);
        else if (type == wxEVT_LEFT_DCLICK)
            m_pViewport->LeftButtonDblClick(this);
        else if (type == wxEVT_RIGHT_DOWN)
            m_pViewport->RightButtonPressed(pt, p);
        else if (type == wxEVT_MOTION)
            m_pViewport->MouseMove(pt, p);
        // A click can finish an action or change the tool, so menus and shortcuts are updated at
        // once.
        UpdateCommands();
        return;
    }
    // Double clicks and right presses have a meaning for the drawing tools alone; without this
    // line they would be taken for mouse moves below.
    if (type == wxEVT_LEFT_DCLICK || type == wxEVT_RIGHT_DOWN) return;
    if (type == wxEVT_MOUSEWHEEL)
        ZoomByWheel(event.GetWheelRotation());
    else if (type == wxEVT_LEFT_DOWN)
        OnLeftDown(pt, event.ShiftDown());
    else if (type == wxEVT_LEFT_UP)
        OnLeftUp(pt, event.ShiftDown());
    else
        OnMouseMove(pt, event.ShiftDown());
}

void DiaWindowFrame::OnShowWindow(bool show)
{
    fw::Profile& profile = fw::AppProfile();
    // The first show places the window from the profile and cascades the others from it. Later
    // shows and hides store the place instead, except when minimised, where the rectangle is not
    // that of the open window.
    if (show && m_bFirstShow) {
        m_bFirstShow = false;
        const RECT r = DiaFirstPlacement(profile.GetString(L"PARAMETERS", L"DIAWND", L"0 0 0 0"), PlanViewScreenRect());
        // The absolute values give a positive size even if the stored corners are in the wrong
        // order.
        SetSize(r.left, r.top, std::abs(r.right - r.left), std::abs(r.bottom - r.top));
        RepositionBars();
        CascadeOthers();
    } else if (!IsIconized()) {
        const wxRect r = GetScreenRect();
        char buffer[64];
        // Stored as left, top, right, bottom, the form DiaFirstPlacement reads: a window of 800 by
        // 600 at (100, 50) gives "100 50 900 650".
        std::snprintf(buffer, sizeof buffer, "%d %d %d %d", r.x, r.y, r.x + r.width, r.y + r.height);
        profile.WriteString(L"PARAMETERS", L"DIAWND",
                            std::wstring(buffer, buffer + std::char_traits<char>::length(buffer)));
    }
    if (show) UpdateCommands();
}

void DiaWindowFrame::ShowTimeMarker(bool show, double x)
{
    if (!m_pDiagram) return;
    m_pDiagram->SetTimeMarker(show ? 1 : 0, x);
    // Painted into the buffer here rather than at the next paint event, which
    // may come after the frame has been taken.
    gdi::WindowSurface& surface = m_canvas->Surface();
    // If no context can be had the marker is still set and appears with the next paint.
    if (CDC* dc = surface.AcquireDC()) {
        const wxSize size = m_canvas->GetClientSize();
        Paint(*dc, RECT{0, 0, size.x, size.y});
        surface.ReleaseDC(dc);
    }
}

void InstallDiaWindows(wxWindow* mainFrame)
{
    s_mainFrame = mainFrame;
    // Making the link already puts it in front of the picture link in place; the diagram link is
    // set later, when a diagram is printed or previewed.
    s_printLinks = std::make_unique<DiaPrintLinks>();
    SetDiaMenuTextSource(&MenuText);
    SetDiaWindowFactory([](CDiaWindow& diagram, const DiaWindowSpec& spec) -> DiaWindowView* {
        // The frame pointer is read when a window is made and not captured, so after
        // RemoveDiaWindows no window can get a stale parent.
        if (!s_mainFrame) return nullptr;
        // The parent window owns the new frame. It stays hidden until the diagram shows it, and
        // the returned view is part of the frame and lives as long as it does.
        auto* frame = new DiaWindowFrame(diagram, s_mainFrame, spec);
        frame->Hide();
        return &frame->View();
    });
}

void RemoveDiaWindows()
{
    // The print link goes first and puts the earlier picture link back. Frames that are still open
    // are not destroyed here.
    s_printLinks.reset();
    SetDiaWindowFactory(nullptr);
    SetDiaMenuTextSource(nullptr);
    s_mainFrame = nullptr;
}
