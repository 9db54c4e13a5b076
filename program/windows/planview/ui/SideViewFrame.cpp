/*
 * Shows a side view or an axle-load view in a tool window and turns menu, mouse, scroll and
 * clipboard input into calls on the view object it owns. The view holds the drawing state and the
 * measured line, while the frame decides when to repaint: most changes end in Redraw, which
 * refreshes the menu states and invalidates the canvas, and the canvas then calls back into Paint.
 * The measured line is drawn by inversion, so its drawing calls must stay paired. The factories at
 * the end create the frames hidden, and only while a main frame is set.
 */
#include "program/windows/planview/ui/SideViewFrame.h"

#include "kzvlib/KZVResourceHandler.h"
#include "kzvlib/WindowTexts.h"
#include "platform/fw/Profile.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Surface.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/DrawingSurface.h"
#include "platform/ui/Notify.h"
#include "program/windows/app/WxToolWindow.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/windows/planview/AxleLoadWnd.h"
#include "program/windows/planview/ui/SideViewOptions.h"
#include "program/model/vehicle/Car.h"
#include "program/windows/vehicledata/PitchangleDlg.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/image.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <utility>

namespace {

constexpr int kScrollCentre = 100; // the bars run -100 ... 100 and rest at 0
// This raster operation inverts the pixels under the pen, so drawing the same line a second time
// restores the picture.
constexpr int kRopNot = 6;

// Menu and tool-bar texts.
constexpr uint32_t kStrZoomIn = 1054, kStrZoomOut = 1055, kStrPrint = 57607, kStrPreview = 57609;

ui::CommandBarControl Button(int id, std::wstring caption, bool group = false)
{
    ui::CommandBarControl c;
    c.id = id;
    c.type = ui::BarControlType::Button;
    c.caption = std::move(caption);
    c.beginGroup = group;
    return c;
}

// The fallback is used when the loaded text is empty, so a control does not end up without a
// caption.
std::wstring Text(uint32_t id, const wchar_t* fallback)
{
    std::wstring text = LoadAppString(id);
    return text.empty() ? fallback : text;
}

} // namespace

// The window in its tool-window slot: closing hides it, an update repaints it.
class SideViewFrame::Tool : public WxToolWindow {
public:
    Tool(SideViewFrame& owner, ToolSlot slot) : WxToolWindow(slot, owner), m_owner(owner) {}
    // The close box hides the window, and so does closing it from the table.
    void Close() override { m_owner.Hide(); }
    void Update() override { m_owner.Redraw(); }
    void ReloadTexts() override { m_owner.ReloadMenu(); }

private:
    // The frame owns this object and drops it in its destructor, so the reference stays valid.
    SideViewFrame& m_owner;
};

// The view is taken over in the initializer list because the canvas callbacks, IsAxleLoad and
// UpdateCommands all read it. The tool object and the command states come last, as they need the
// finished view, bars and status bar.
SideViewFrame::SideViewFrame(std::unique_ptr<CSideViewWnd> view, wxWindow* parent, const PlanToolWindowSpec& spec)
    : CKZVXTPWindowBase(0, parent), m_pView(std::move(view))
{
    SetWindowStyleFlag(wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX);
    SetTitle(ToolWindowCaption(spec.caption));
    m_canvas = new ui::DrawingSurface(this, ui::ToWindowId(IDC_CANVAS), wxSize(200, 120));
    m_canvas->SetRedraw([this](CDC& dc, const RECT& client) { Paint(dc, client); });
    // Once the capture is lost the button release may not reach the canvas, so the measurement is
    // ended here.
    m_canvas->SetCaptureLost([this] { m_pView->EndMeasure(); });
    m_hBar = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL);
    m_vBar = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
    // 201 positions with a thumb of 1 give raw values from 0 to 200, which stand for -100 to 100
    // around the resting place.
    for (wxScrollBar* bar : {m_hBar, m_vBar}) bar->SetScrollbar(kScrollCentre, 1, 2 * kScrollCentre + 1, 10);
    m_status = new wxStatusBar(this, wxID_ANY, 0);
    m_status->SetFieldsCount(1);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_canvas, 1, wxEXPAND);
    row->Add(m_vBar, 0, wxEXPAND);
    GetContentSizer()->Add(row, 1, wxEXPAND);
    GetContentSizer()->Add(m_hBar, 0, wxEXPAND);
    GetContentSizer()->Add(m_status, 0, wxEXPAND);
    BuildBars();

    // Thumb tracking is not bound, so dragging a thumb takes effect only when it is released.
    for (const wxEventTypeTag<wxScrollEvent>& type : {wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP,
                                                      wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBRELEASE})
        Bind(type, &SideViewFrame::OnScroll, this);
    // Mouse events do not travel up to the parent window, so they are bound on the canvas itself.
    for (const wxEventTypeTag<wxMouseEvent>& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MOTION, wxEVT_MOUSEWHEEL})
        m_canvas->Bind(type, &SideViewFrame::OnMouse, this);
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) { OnCommandId(event.GetId()); });
    // The event is not skipped, so the default handling does not destroy the frame and it can be
    // shown again.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Hide(); });
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        OnShowWindow(event.IsShown());
    });
    // Ctrl+Shift+C copies the picture. Other keys are skipped so that they reach their normal
    // handling.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if ((event.GetKeyCode() == 'C' || event.GetKeyCode() == 'c') && event.ControlDown() && event.ShiftDown())
            CopyToClipboard();
        else
            event.Skip();
    });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        Redraw();
    });
    // Squeezed below its bars and view, the toolkit's scroll bars get sizes below nothing.
    SetMinClientSize(GetSizer()->GetMinSize());
    // This size holds until the first show, when OnShowWindow replaces it with the stored
    // placement.
    SetSize(spec.x, spec.y, spec.cx, spec.cy);
    m_tool = std::make_unique<Tool>(*this, IsAxleLoad() ? ToolSlot::AxleLoadWnd : ToolSlot::SideViewWnd);
    UpdateCommands();
}

SideViewFrame::~SideViewFrame()
{
    if (ui::CommandBars* bars = GetCommandBars()) bars->SaveLayout(fw::AppProfile(), L"CSideViewWnd");
    // The tool object refers back to this frame, so it goes while the frame is still whole.
    m_tool.reset();
}

// The type of the view object is the only record of which window this is. It decides the tool
// slot, the drawing call and the print commands.
bool SideViewFrame::IsAxleLoad() const
{
    return dynamic_cast<const CAxleLoadWnd*>(m_pView.get()) != nullptr;
}

ToolWindow* SideViewFrame::AsToolWindow()
{
    return m_tool.get();
}

// Runs in the constructor and again after a change of language. The command bars object is created
// once, and its old bars are cleared so that a rebuild does not double them.
void SideViewFrame::BuildBars()
{
    ui::CommandBars* bars = GetCommandBars() ? GetCommandBars() : InitCommandBars();
    bars->Bars().clear();
    ui::CommandBar& menu = bars->AddBar(L"ID_213");
    ui::CommandBarControl file;
    file.id = 187;
    file.type = ui::BarControlType::Popup;
    file.caption = Text(46001, L"&File");
    file.controls = {Button(ID_PRINT, Text(kStrPrint, L"Print")),
                     Button(ID_PREVIEW, Text(kStrPreview, L"Print preview")),
                     Button(ID_COPY, Text(46063, L"&Copy"), true), Button(ID_SETTINGS, Text(45020, L"Settings"))};
    ui::CommandBarControl view;
    view.id = 188;
    view.type = ui::BarControlType::Popup;
    view.caption = Text(46020, L"&View");
    view.controls = {Button(ID_ZOOM_IN, Text(kStrZoomIn, L"Zoom in")),
                     Button(ID_ZOOM_OUT, Text(kStrZoomOut, L"Zoom out")),
                     Button(ID_REDRAW, Text(15836, L"Redraw")),
                     Button(ID_STATUS_BAR, Text(15833, L"Status bar"), true),
                     Button(ID_DEPTH_SORTING, Text(15834, L"Depth sorting")),
                     Button(ID_PITCH, Text(15835, L"Pitch angle..."), true)};
    menu.controls = {file, view};
    ui::CommandBar& tools = bars->AddBar(Text(213, L"Side view"));
    // The tool bar uses the same ids as the menu, so both end in OnCommandId.
    tools.controls = {Button(ID_PRINT, Text(kStrPrint, L"Print")),
                      Button(ID_PREVIEW, Text(kStrPreview, L"Print preview")), Button(ID_ZOOM_IN, L"+"),
                      Button(ID_ZOOM_OUT, L"-"), Button(ID_COPY, Text(46063, L"&Copy"))};
    // Both windows keep their bars' places under the side view's name.
    bars->LoadLayout(fw::AppProfile(), L"CSideViewWnd");
    bars->RecalcLayout();
    SetTooltipText(ID_PRINT, Text(kStrPrint, L"Print"));
    SetTooltipText(ID_PREVIEW, Text(kStrPreview, L"Print preview"));
    SetTooltipText(ID_ZOOM_IN, Text(kStrZoomIn, L"Zoom in"));
    SetTooltipText(ID_ZOOM_OUT, Text(kStrZoomOut, L"Zoom out"));
    RepositionBars();
}

void SideViewFrame::ReloadMenu()
{
    BuildBars();
    // The controls have just been made anew, so their enabled and checked states must be set
    // again.
    UpdateCommands();
}

// Only the pitch command depends on the situation: it needs at least one car in its start
// position.
bool SideViewFrame::IsCommandEnabled(int id) const
{
    if (id != ID_PITCH) return true;
    // The clamp keeps the loop within kCarTableSize entries, and a negative count gives no pass at
    // all.
    for (int i = 0; i < std::clamp<int>(g_nCars, 0, kCarTableSize); ++i)
        if (g_Cars[i].CarInStartPos()) return true;
    return false;
}

void SideViewFrame::UpdateCommands()
{
    MyEnableMenuItem(ID_PITCH, IsCommandEnabled(ID_PITCH) ? 1 : 0);
    SetMenuCheck(ID_STATUS_BAR, m_status->IsShown() ? 1 : 0);
    SetMenuCheck(ID_DEPTH_SORTING, m_pView->m_bDepthSorting ? 1 : 0);
}

// The command states are refreshed on each redraw because the pitch command depends on the cars,
// which can change without a command of this window.
void SideViewFrame::Redraw()
{
    UpdateCommands();
    m_canvas->Surface().Invalidate();
}

const std::vector<int>& SideViewFrame::HandledCommands()
{
    static const std::vector<int> ids = {ID_ZOOM_IN, ID_ZOOM_OUT, ID_REDRAW,   ID_STATUS_BAR, ID_DEPTH_SORTING,
                                         ID_PITCH,   ID_COPY,     ID_SETTINGS, ID_PRINT,      ID_PREVIEW};
    return ids;
}

// Cases that break go on to the Redraw at the end, and cases that return skip it. That is why the
// redraw command needs no code of its own. A new command must be added to HandledCommands as well,
// or the first test drops it.
void SideViewFrame::OnCommandId(int id)
{
    if (std::find(HandledCommands().begin(), HandledCommands().end(), id) == HandledCommands().end()) return;
    switch (id) {
    case ID_ZOOM_IN: m_pView->ZoomIn(); break;
    case ID_ZOOM_OUT: m_pView->ZoomOut(); break;
    case ID_REDRAW: break;
    case ID_STATUS_BAR:
        m_status->Show(!m_status->IsShown());
        // A hidden status bar takes no room in the sizer, so a new layout gives its height to the
        // canvas or takes it back.
        Layout();
        break;
    case ID_DEPTH_SORTING: m_pView->m_bDepthSorting = m_pView->m_bDepthSorting ? 0 : 1; break;
    case ID_PITCH:
        // The state is worked out afresh, since the cars may have changed after the menu was last
        // updated.
        if (!IsCommandEnabled(ID_PITCH)) return;
        EditPitchAngles(this);
        break;
    case ID_COPY: CopyToClipboard(); return;
    case ID_SETTINGS:
        // A cancelled dialog leaves the view as it was, so there is nothing to redraw.
        if (!RunSideViewOptions(this, *m_pView)) return;
        break;
    case ID_PRINT:
    case ID_PREVIEW: {
        // Posted: the frame prints after this command has returned.
        const int command = id == ID_PRINT ? (IsAxleLoad() ? ID_PRINT_AXLE : ID_PRINT_SIDE)
                                           : (IsAxleLoad() ? ID_PREVIEW_AXLE : ID_PREVIEW_SIDE);
        // The command id is captured by value because the function runs after this local variable
        // is gone.
        CallAfter([command] { ui::CommandRouter::Instance().Route(command); });
        return;
    }
    default: return;
    }
    Redraw();
}

// Both sides are at least 1, so a canvas squeezed to 0 x 0 still gives a 1 x 1 rectangle.
// CopyToClipboard uses it as the size of its image.
RECT SideViewFrame::CanvasRect() const
{
    const wxSize size = m_canvas->GetClientSize();
    return RECT{0, 0, std::max(size.x, 1), std::max(size.y, 1)};
}

void SideViewFrame::Paint(CDC& dc, const RECT& client)
{
    if (IsIconized()) return;
    // The camera is followed before m_ViewRect is handed to the drawing calls below.
    m_pView->FollowCamera();
    dc.FillSolidRect(client, 0xFFFFFF);
    if (auto* axle = dynamic_cast<CAxleLoadWnd*>(m_pView.get()))
        axle->Render(&dc, client, m_pView->m_ViewRect);
    else
        m_pView->DrawSideView(&dc, client, m_pView->m_ViewRect);
    // The line is part of the picture while it is dragged.
    if (m_pView->IsMeasuring()) {
        // A repaint wipes the inverted line. Without drawing it again here, the next mouse move
        // would leave a stray line where it means to erase one.
        const int32_t old = dc.SetROP2(kRopNot);
        dc.MoveTo(m_pView->m_ptStart.x, m_pView->m_ptStart.y);
        dc.LineTo(m_pView->m_ptEnd.x, m_pView->m_ptEnd.y);
        dc.SetROP2(old);
    }
}

// Toggles the line between the two measuring points directly on the canvas: one call shows it, and
// the next with the same points removes it. Each change of the end point must therefore lie
// between two calls.
void SideViewFrame::DrawMeasureLine()
{
    gdi::WindowSurface& surface = m_canvas->Surface();
    CDC* dc = surface.AcquireDC();
    if (!dc) return;
    dc->SetROP2(kRopNot);
    dc->MoveTo(m_pView->m_ptStart.x, m_pView->m_ptStart.y);
    dc->LineTo(m_pView->m_ptEnd.x, m_pView->m_ptEnd.y);
    surface.ReleaseDC(dc);
}

void SideViewFrame::OnLeftDown(POINT pt)
{
    m_canvas->Surface().SetCapture();
    // The points must be set before the line is drawn, because DrawMeasureLine reads them from the
    // view.
    m_pView->BeginMeasure(pt);
    DrawMeasureLine();
}

void SideViewFrame::OnMouseMove(POINT pt)
{
    if (m_pView->IsMeasuring()) {
        // The old line is erased, the end moved and the new line drawn. With a start at (10,10)
        // and an end moving from (50,10) to (60,20), the first call inverts the line to (50,10)
        // back and the second draws the one to (60,20).
        DrawMeasureLine();
        m_pView->MoveMeasure(pt);
        DrawMeasureLine();
    }
    // The status text follows the mouse whether or not a line is being measured.
    m_status->SetStatusText(wxString(m_pView->StatusText(pt, CanvasRect())), 0);
}

void SideViewFrame::OnLeftUp(POINT)
{
    // The line is erased while the view still counts as measuring. If a lost capture has already
    // ended the measurement, drawing here would add a line instead of removing one.
    if (m_pView->IsMeasuring()) DrawMeasureLine();
    m_pView->EndMeasure();
    m_canvas->Surface().ReleaseCapture();
}

void SideViewFrame::OnMouse(wxMouseEvent& event)
{
    const POINT pt{event.GetX(), event.GetY()};
    if (event.GetEventType() == wxEVT_MOUSEWHEEL) {
        m_pView->OnMouseWheel(event.GetWheelRotation());
        Redraw();
    } else if (event.GetEventType() == wxEVT_LEFT_DOWN) {
        OnLeftDown(pt);
    } else if (event.GetEventType() == wxEVT_LEFT_UP) {
        OnLeftUp(pt);
    } else {
        // Only four event types are bound to this handler, so what remains here is a mouse move.
        OnMouseMove(pt);
    }
}

void SideViewFrame::OnScroll(wxScrollEvent& event)
{
    const bool horizontal = event.GetEventObject() == m_hBar;
    // Events from any source other than the two bars are ignored.
    if (!horizontal && event.GetEventObject() != m_vBar) return;
    const wxEventType type = event.GetEventType();
    int code = -1;
    if (type == wxEVT_SCROLL_LINEUP)
        code = kScrollLineUp;
    else if (type == wxEVT_SCROLL_LINEDOWN)
        code = kScrollLineDown;
    else if (type == wxEVT_SCROLL_PAGEUP)
        code = kScrollPageUp;
    else if (type == wxEVT_SCROLL_PAGEDOWN)
        code = kScrollPageDown;
    else if (type == wxEVT_SCROLL_THUMBRELEASE)
        code = kScrollThumbPosition;
    // The bar counts from 0, so a raw position of 130 becomes 30 and the resting position becomes
    // 0.
    OnScrollRequest(horizontal, code, event.GetPosition() - kScrollCentre);
}

// The view receives the offset from the middle and reports whether it moved. The thumb goes back
// to the middle even if it did not, so each request is measured from the same resting place.
void SideViewFrame::OnScrollRequest(bool horizontal, int code, int position)
{
    const bool moved = horizontal ? m_pView->OnHScroll(code, position) : m_pView->OnVScroll(code, position);
    // The thumbs stay at rest in the middle.
    (horizontal ? m_hBar : m_vBar)->SetThumbPosition(kScrollCentre);
    if (moved) Redraw();
}

// The first show places the window from the profile, with the plan view's screen rectangle passed
// along. Later calls, for hiding as well as showing, store the current placement under the view's
// own key, so the two kinds of window keep separate places.
void SideViewFrame::OnShowWindow(bool show)
{
    fw::Profile& profile = fw::AppProfile();
    const wchar_t* key = m_pView->PlacementKey();
    if (m_bFirstShow && show) {
        m_bFirstShow = false;
        // The rectangle stays all zero when there is no plan view window.
        RECT plan{0, 0, 0, 0};
        if (auto* view = static_cast<wxWindow*>(g_hwndView)) {
            const wxPoint origin = view->ClientToScreen(wxPoint(0, 0));
            const wxSize size = view->GetClientSize();
            plan = RECT{origin.x, origin.y, origin.x + size.x, origin.y + size.y};
        }
        const RECT r = CSideViewWnd::FirstPlacement(profile.GetString(L"PARAMETERS", key, L"0 0 0 0"), plan);
        // Absolute differences keep the size positive if the edges come in reverse order: left 500
        // and right 100 give a width of 400.
        SetSize(r.left, r.top, std::abs(r.right - r.left), std::abs(r.bottom - r.top));
        RepositionBars();
        return;
    }
    // The rectangle of a minimised window is not a place to come back to, so it is not stored.
    if (IsIconized()) return;
    const wxRect r = GetScreenRect();
    profile.WriteString(L"PARAMETERS", key,
                        CSideViewWnd::FormatPlacement(RECT{r.x, r.y, r.x + r.width, r.y + r.height}));
}

bool SideViewFrame::CopyToClipboard()
{
    const RECT client = CanvasRect();
    const std::string svg = m_pView->RenderClipboardSvg(client);
    // The bitmap is the same drawing for programs that take no SVG.
    gdi::BackBuffer buffer;
    // The drawing is repeated off screen at canvas size, so the bitmap does not depend on what is
    // visible on the screen.
    buffer.Resize(client.right, client.bottom);
    CDC* dc = buffer.Acquire();
    if (dc) {
        dc->FillSolidRect(client, 0xFFFFFF);
        m_pView->FollowCamera();
        m_pView->DrawSideView(dc, client, m_pView->m_ViewRect);
    }
    wxImage image(client.right, client.bottom);
    if (const gdi::Bitmap* pixels = buffer.GetPixels())
        for (int32_t y = 0; y < pixels->Height() && y < client.bottom; ++y)
            for (int32_t x = 0; x < pixels->Width() && x < client.right; ++x) {
                // A pixel holds red in the high byte and blue in the low one: 0x336699 gives 51,
                // 102 and 153.
                const uint32_t p = pixels->Pixel(x, y);
                image.SetRGB(x, y, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
            }
    // The clipboard is opened only after both pictures are ready, and the locker closes it on
    // every way out.
    wxClipboardLocker lock;
    if (!lock) return false;
    // The composite owns the parts added to it, and SetData takes over the composite, so nothing
    // is deleted here.
    auto* both = new wxDataObjectComposite();
    if (!svg.empty()) {
        auto* vector = new wxCustomDataObject(wxDataFormat(wxString("image/svg+xml")));
        vector->SetData(svg.size(), svg.data());
        both->Add(vector, true);
    }
    // The bitmap is the preferred format only when there is no SVG.
    both->Add(new wxBitmapDataObject(wxBitmap(image)), svg.empty());
    return wxTheClipboard->SetData(both);
}

namespace {

// The parent of new windows. While it is null the factories make none.
wxWindow* s_mainFrame = nullptr;

ToolWindow* MakeWindow(const PlanToolWindowSpec& spec, bool axleLoad)
{
    if (!s_mainFrame) return nullptr;
    std::unique_ptr<CSideViewWnd> view;
    if (axleLoad)
        view = std::make_unique<CAxleLoadWnd>();
    else
        view = std::make_unique<CSideViewWnd>(0);
    // The frame is not deleted here: as a child window it goes with its parent, and the caller
    // gets only the tool object that the frame owns.
    auto* frame = new SideViewFrame(std::move(view), s_mainFrame, spec);
    frame->Hide();
    return frame->AsToolWindow();
}

} // namespace

void InstallSideViewWindows(wxWindow* mainFrame)
{
    // The main frame is set before the factories that depend on it, and the removal withdraws the
    // factories before clearing it.
    s_mainFrame = mainFrame;
    SetPlanToolWindowFactory(ToolSlot::SideViewWnd,
                             [](const PlanToolWindowSpec& spec) { return MakeWindow(spec, false); });
    SetPlanToolWindowFactory(ToolSlot::AxleLoadWnd,
                             [](const PlanToolWindowSpec& spec) { return MakeWindow(spec, true); });
}

void RemoveSideViewWindows()
{
    SetPlanToolWindowFactory(ToolSlot::SideViewWnd, nullptr);
    SetPlanToolWindowFactory(ToolSlot::AxleLoadWnd, nullptr);
    s_mainFrame = nullptr;
}
