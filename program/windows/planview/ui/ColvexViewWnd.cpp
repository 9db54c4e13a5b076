/*
 * Hosts the headless plan view in a wxWidgets window: toolkit events become calls of the view, and
 * the view's wishes for scroll bars, cursor and redraws are carried out on the window. The
 * constructor creates the view first and binds the input events only when that worked; Create
 * hands out the window or destroys it. Presented frames are copied into the window's buffer by
 * PresentTarget. The toolkit's scroll bars start at 0, so each bar's minimum is stored and added
 * or taken off on the way.
 */
#include "program/windows/planview/ui/ColvexViewWnd.h"

#include "platform/d3d/GLDevice.h"

#include "kzvlib/KZVResourceHandler.h"
#include "kzvlib/KZVWinApp.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/NotifyCodes.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/Services.h"
#include "platform/ui/UiApp.h"
#include "program/core/AutomationLinks.h"
#include "program/core/ProgramState.h"
#include "program/windows/planview/CursorClip.h"

#include <wx/image.h>
#include <wx/slider.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <filesystem>

namespace {

// Button and key flags of the mouse messages.
enum : uint32_t { MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_SHIFT = 0x04, MK_CONTROL = 0x08, MK_MBUTTON = 0x10 };

constexpr int kVkF1 = 0x70;
constexpr int kResizeTimerId = 2;
constexpr int32_t kSizeRestored = 0, kSizeMinimized = 1, kSizeMaximized = 2;
// Scroll codes beyond the line, page and thumb ones.
constexpr int32_t kSbTop = 6, kSbBottom = 7;

uint32_t MouseFlags(const wxMouseState& m)
{
    uint32_t flags = 0;
    if (m.LeftIsDown()) flags |= MK_LBUTTON;
    if (m.RightIsDown()) flags |= MK_RBUTTON;
    if (m.MiddleIsDown()) flags |= MK_MBUTTON;
    if (m.ShiftDown()) flags |= MK_SHIFT;
    if (m.ControlDown()) flags |= MK_CONTROL;
    return flags;
}

int Orientation(PlanViewBar bar)
{
    return bar == PlanViewBar::Horizontal ? wxHORIZONTAL : wxVERTICAL;
}

size_t BarIndex(PlanViewBar bar)
{
    return bar == PlanViewBar::Horizontal ? 0 : 1;
}

// The string a placeholder caption stands for when the language has it; the
// caption as it is otherwise (a missing string is no reason for a message).
wxString CaptionText(const wchar_t* caption)
{
    if (const auto number = KZVLib::PlaceholderStringNumber(caption)) {
        std::wstring text;
        // The range is tested before the cast, which would otherwise cut a larger number down to
        // another string's: 4294967297 would become 1.
        if (*number > 0 && *number <= int64_t(UINT32_MAX) &&
            KZVLib::KZVResourceHandler::GetSingleton().LoadStringW(static_cast<uint32_t>(*number), text))
            return wxString(text);
    }
    return wxString(caption);
}

// The empty stand-in window of a tool-window slot.
class EmptyToolWindow : public wxWindow {
public:
    EmptyToolWindow(wxWindow* parent, const PlanToolWindowSpec& spec)
        : wxWindow(parent, wxID_ANY, wxPoint(spec.x, spec.y), wxSize(spec.cx, spec.cy)), m_adapter(*this),
          m_registration(spec.slot, &m_adapter)
    {
        Hide();
        SetLabel(CaptionText(spec.caption));
    }

    ToolWindow* AsToolWindow() { return &m_adapter; }

private:
    // A separate object rather than a second base class, because ToolWindow and wxWindow both have
    // Show, Enable, Close and Destroy with differing signatures.
    class Adapter : public ToolWindow {
    public:
        explicit Adapter(EmptyToolWindow& owner) : m_owner(owner) {}
        bool IsOpen() const override { return true; }
        bool IsVisible() const override { return m_owner.IsShown(); }
        int32_t Show(int32_t showCode) override
        {
            // Read before the change, because the result tells whether the window was visible
            // earlier, not whether the call worked.
            const bool was = m_owner.IsShown();
            m_owner.Show(showCode != kShowHide);
            return was ? 1 : 0;
        }
        bool Enable(bool enable) override
        {
            const bool was = m_owner.IsEnabled();
            m_owner.Enable(enable);
            return was;
        }
        void Close() override { m_owner.Close(); }
        void Destroy() override { m_owner.Destroy(); }
        void* NativeWindow() const override { return &m_owner; }

    private:
        EmptyToolWindow& m_owner;
    };

    // Declared before m_registration: the adapter then exists when its address is registered, and
    // goes only after the registration has gone.
    Adapter m_adapter;
    ToolWindowRegistration m_registration;
};

} // namespace

ToolWindow* MakeEmptyToolWindow(const PlanToolWindowSpec& spec)
{
    // Another kind of parent, or none, gives null. The new window belongs to its parent, as
    // wxWidgets children do, and the adapter returned is a part of it, so the pointer is good only
    // as long as the window lives.
    auto* parent = dynamic_cast<CColvexViewWnd*>(spec.parent);
    if (!parent) return nullptr;
    return (new EmptyToolWindow(parent, spec))->AsToolWindow();
}

// A presented frame becomes the window's buffer and is shown at once (by the
// paint itself when it presents from within one).
class CColvexViewWnd::PresentTarget : public d3d::PresentWindow {
public:
    explicit PresentTarget(CColvexViewWnd& owner) : m_owner(owner) { d3d::RegisterPresentWindow(this); }
    ~PresentTarget() { d3d::UnregisterPresentWindow(this); }
    PresentTarget(const PresentTarget&) = delete;
    PresentTarget& operator=(const PresentTarget&) = delete;

    void ClientSize(uint32_t& width, uint32_t& height) const override
    {
        // A window without area is reported as 1 x 1.
        const POINT size = m_owner.ClientSize();
        width = uint32_t(std::max<int32_t>(size.x, 1));
        height = uint32_t(std::max<int32_t>(size.y, 1));
    }
    void ShowPicture(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t pitch) override
    {
        // Once the DC is acquired, ReleaseDC has to be reached; that is why a missing buffer only
        // skips the copy instead of returning.
        CDC* dc = m_owner.Surface().AcquireDC();
        if (!dc) return;
        if (const gdi::Bitmap* buffer = m_owner.Buffer().GetPixels()) {
            // The smaller of both sizes bounds the copy, so that a frame 800 wide fills a buffer
            // 640 wide without writing past its rows.
            const int32_t w = std::min<int32_t>(int32_t(width), buffer->Width());
            const int32_t h = std::min<int32_t>(int32_t(height), buffer->Height());
            for (int32_t y = 0; y < h; ++y) {
                // The pitch counts bytes and may be more than four times the width, so each row is
                // found from it.
                const auto* in = reinterpret_cast<const uint32_t*>(pixels + size_t(y) * pitch);
                uint32_t* out = buffer->Row(y);
                // The top byte is forced to opaque whatever the frame holds: 0x00112233 is stored
                // as 0xFF112233.
                for (int32_t x = 0; x < w; ++x) out[x] = in[x] | 0xFF000000u;
            }
            buffer->MarkDirty();
        }
        m_owner.Surface().ReleaseDC(dc);
    }

private:
    CColvexViewWnd& m_owner;
};

void* CColvexViewWnd::PresentHandle()
{
    return m_pPresent ? d3d::WindowHandleOf(m_pPresent.get()) : nullptr;
}

CColvexViewWnd* CColvexViewWnd::Create(wxWindow* parent)
{
    // A constructor cannot return a failure, so m_bCreated carries it here. The destructor reads
    // the same flag and leaves out OnDestroy for a view that was not created.
    auto* window = new CColvexViewWnd(parent);
    if (window->m_bCreated) return window;
    window->wxWindow::Destroy();
    return nullptr;
}

CColvexViewWnd::CColvexViewWnd(wxWindow* parent)
    : ui::DrawingSurface(parent, wxID_ANY, wxDefaultSize, wxHSCROLL | wxVSCROLL | wxALWAYS_SHOW_SB),
      m_pView(std::make_unique<CColvexView>()), m_timer(this, kTimerId), m_resizeSettle(this, kResizeTimerId)
{
    // Both timers send the same event type to this window; the ids keep the one-second tick apart
    // from the end of a resize.
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { m_pView->OnTimer(); }, kTimerId);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { m_pView->OnExitSizeMove(); }, kResizeTimerId);
    m_timer.Start(kTimerMs);
    // Made before OnCreate, so that PresentHandle can already give a handle while the view is
    // being created.
    m_pPresent = std::make_unique<PresentTarget>(*this);
    // Anything but 0 is a failure. Returning here leaves m_bCreated false, the global window unset
    // and no input events or commands bound.
    if (m_pView->OnCreate(this) != 0) {
        m_timer.Stop();
        return;
    }
    m_bCreated = true;
    g_hwndView = static_cast<wxWindow*>(this);
    SetRedraw([this](CDC& dc, const RECT&) { m_pView->OnDraw(&dc, false); });
    SetCaptureLost([this] { ForgetCursorClip(Surface()); });
    RegisterCommands();

    for (const wxEventTypeTag<wxMouseEvent>& type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_MIDDLE_DOWN,
          wxEVT_MIDDLE_UP, wxEVT_MOTION, wxEVT_ENTER_WINDOW})
        Bind(type, &CColvexViewWnd::OnMouse, this);
    Bind(wxEVT_MOUSEWHEEL, &CColvexViewWnd::OnWheel, this);
    Bind(wxEVT_KEY_DOWN, &CColvexViewWnd::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &CColvexViewWnd::OnKeyUp, this);
    Bind(wxEVT_CHAR, &CColvexViewWnd::OnChar, this);
    for (const wxEventTypeTag<wxScrollWinEvent>& type :
         {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
          wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(type, &CColvexViewWnd::OnScrollEvent, this);
    Bind(wxEVT_SIZE, &CColvexViewWnd::OnSizeEvent, this);
    // Skipping this event and the focus event below lets the toolkit's own handling run as well.
    Bind(wxEVT_MOVE, [this](wxMoveEvent& e) {
        m_pView->OnMove();
        e.Skip();
    });
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        m_pView->OnActivateView(true);
        e.Skip();
    });

    // The view is told its size directly, without waiting for a size event, so that
    // OnInitialUpdate already has it.
    const wxSize client = GetClientSize();
    m_pView->OnSize(SizeType(), client.x, client.y);
    m_pView->OnInitialUpdate();
    m_pView->OnActivateView(true);
}

// The view goes when the program ends cleanly: its destruction marks the
// clean end, so the next start offers no recovery.
// The view's commands come before the frame's: the view is made after the
// frame, and the router's later handler of an id takes precedence.
void CColvexViewWnd::RegisterCommands()
{
    // Each row covers the ids from first to last and may lack a run or an update part. The
    // handlers are added under this window as their owner, which is how the destructor removes
    // them in one call.
    ui::CommandRouter& router = ui::CommandRouter::Instance();
    for (const ViewCommandRow& row : ViewCommandTable()) {
        if (row.run)
            router.Add(
                row.first, row.last, [this](int id) { m_pView->OnCommand(id); }, this);
        if (row.update)
            router.AddUpdate(
                row.first, row.last,
                [this](int id, ui::CommandState& state) {
                    ViewCmdUI ui{state.enabled, state.checked};
                    // When the view does not answer for the id, the router's state is left as it
                    // came; the copy is written back only otherwise.
                    if (!m_pView->OnUpdateCommand(id, ui)) return;
                    state.enabled = ui.enabled;
                    state.checked = ui.checked;
                },
                this);
    }
}

CColvexViewWnd::~CColvexViewWnd()
{
    // Timers, commands and callbacks are cut off first, as each of them reaches into the view that
    // is destroyed further down.
    m_timer.Stop();
    m_resizeSettle.Stop();
    ui::CommandRouter::Instance().Remove(this);
    SetRedraw(nullptr);
    SetCaptureLost(nullptr);
    ForgetCursorClip(Surface());
    if (m_bCreated) m_pView->OnDestroy();
    // Cleared only while it still names this window, so that the entry of another one survives.
    if (g_hwndView == static_cast<wxWindow*>(this)) g_hwndView = nullptr;
    // The view goes before the present target, whose handle it can get through PresentHandle.
    m_pView.reset();
    m_pPresent.reset();
}

// The slider's notification codes: 0 and 2 smaller, 1 and 3 larger, 5 the
// dragged position; the others keep the zoom. The slider may outlive the view.
void BindZoomSlider(wxSlider* slider)
{
    if (!slider) return;
    for (const wxEventTypeTag<wxScrollEvent>& type :
         {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP,
          wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
        slider->Bind(type, [slider](wxScrollEvent& event) {
            CColvexView* view = ThePlanView();
            if (!view) return;
            const wxEventType t = event.GetEventType();
            // Stays for the top, bottom and changed events, which have no branch below.
            int32_t code = 8;
            if (t == wxEVT_SCROLL_LINEUP)
                code = 0;
            else if (t == wxEVT_SCROLL_LINEDOWN)
                code = 1;
            else if (t == wxEVT_SCROLL_PAGEUP)
                code = 2;
            else if (t == wxEVT_SCROLL_PAGEDOWN)
                code = 3;
            else if (t == wxEVT_SCROLL_THUMBTRACK || t == wxEVT_SCROLL_THUMBRELEASE)
                code = 5;
            const int32_t pos = view->OnZoomSlider(code, event.GetPosition());
            // The view has the last word on the position; the slider is moved only if it stands
            // elsewhere.
            if (slider->GetValue() != pos) slider->SetValue(pos);
        });
}

POINT CColvexViewWnd::ClientSize() const
{
    const wxSize size = GetClientSize();
    return POINT{size.x, size.y};
}

void CColvexViewWnd::Redraw(bool now)
{
    // Invalidating only marks the surface for a later paint; Update carries the paint out before
    // returning.
    Surface().Invalidate();
    if (now) Update();
}

void CColvexViewWnd::SetScrollBar(PlanViewBar bar, int32_t min, int32_t max, int32_t page, int32_t pos)
{
    // Kept for GetScrollPos, SetScrollPos and OnScrollEvent, which convert with it. The maximum is
    // inclusive, hence the added 1: a range of 100 to 300 at position 150 becomes a toolkit range
    // of 201 at position 50.
    m_scrollMin[BarIndex(bar)] = min;
    wxWindow::SetScrollbar(Orientation(bar), pos - min, page, max - min + 1);
}

int32_t CColvexViewWnd::GetScrollPos(PlanViewBar bar) const
{
    return wxWindow::GetScrollPos(Orientation(bar)) + m_scrollMin[BarIndex(bar)];
}

void CColvexViewWnd::SetScrollPos(PlanViewBar bar, int32_t pos)
{
    wxWindow::SetScrollPos(Orientation(bar), pos - m_scrollMin[BarIndex(bar)]);
}

POINT CColvexViewWnd::CursorPos() const
{
    const wxPoint p = ScreenToClient(wxGetMousePosition());
    return POINT{p.x, p.y};
}

void CColvexViewWnd::SetCursorPos(POINT pt)
{
    WarpPointer(pt.x, pt.y);
}

void CColvexViewWnd::SetCursor(const std::wstring& name, int32_t id)
{
    const std::wstring file = CursorResourceFile(name, id);
    if (file.empty()) {
        wxWindow::SetCursor(wxNullCursor);
        return;
    }
    auto found = m_cursors.find(file);
    if (found == m_cursors.end()) {
        const std::filesystem::path path =
            std::filesystem::path(fw::ToUtf8(KZVLib::CKZVWinApp::GetModulePath())) / fw::ToUtf8(file);
        // Loading as PNG fails without a registered handler. wxImage takes ownership of the one
        // added, and the check keeps it from being added twice.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        wxImage image;
        wxCursor cursor;
        if (image.LoadFile(path.string(), wxBITMAP_TYPE_PNG)) {
            // The hot spot has to be set on the image before the cursor is made from it.
            image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, kCursorHotSpot.x);
            image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, kCursorHotSpot.y);
            cursor = wxCursor(image);
        }
        // A cursor that could not be loaded is stored too, as an invalid one. The view chooses its
        // cursor on every mouse move, and the file would otherwise be tried again each time.
        found = m_cursors.emplace(file, cursor).first;
    }
    wxWindow::SetCursor(found->second.IsOk() ? found->second : wxNullCursor);
}

void CColvexViewWnd::PostLButtonDown(uint32_t flags, POINT pt)
{
    // Queued until the event loop runs again, so the press arrives after the current handler has
    // finished; flags and point are captured by value for that. SendLButtonUp, by contrast, calls
    // the view before it returns.
    CallAfter([this, flags, pt] { m_pView->OnLButtonDown(flags, pt); });
}

void CColvexViewWnd::SendLButtonUp(uint32_t flags, POINT pt)
{
    m_pView->OnLButtonUp(flags, pt);
}

uint32_t CColvexViewWnd::PixelAt(POINT pt) const
{
    const gdi::Bitmap* pixels = Buffer().GetPixels();
    // A point outside the buffer, or no buffer at all, gives a value that no pixel can have, since
    // the colours returned below leave the top byte 0.
    if (!pixels || pt.x < 0 || pt.y < 0 || pt.x >= pixels->Width() || pt.y >= pixels->Height()) return 0xFFFFFFFFu;
    const uint32_t rgb = pixels->Row(pt.y)[pt.x];
    // Swaps red and blue and drops the top byte: 0xFF112233 is returned as 0x00332211.
    return (rgb >> 16 & 0xFFu) | (rgb & 0xFF00u) | (rgb & 0xFFu) << 16;
}

void CColvexViewWnd::OnMouse(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    const POINT pt{event.GetX(), event.GetY()};
    const uint32_t flags = MouseFlags(event);
    // Takes the keyboard focus on a press, so that the keys which follow come to this window.
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN || type == wxEVT_MIDDLE_DOWN) SetFocus();
    // GTK has no set-cursor message: the view chooses its cursor on every move.
    if (type == wxEVT_MOTION || type == wxEVT_ENTER_WINDOW) m_pView->OnSetCursor();
    if (type == wxEVT_LEFT_DOWN)
        m_pView->OnLButtonDown(flags, pt);
    else if (type == wxEVT_LEFT_UP)
        m_pView->OnLButtonUp(flags, pt);
    else if (type == wxEVT_LEFT_DCLICK)
        m_pView->OnLButtonDblClk(flags, pt);
    else if (type == wxEVT_MIDDLE_DOWN)
        m_pView->OnMButtonDown(flags, pt);
    else if (type == wxEVT_MIDDLE_UP)
        m_pView->OnMButtonUp(flags, pt);
    else if (type == wxEVT_MOTION)
        m_pView->OnMouseMove(flags, pt);
    else if (type == wxEVT_RIGHT_DOWN) {
        // A nonzero answer from the view ends the event here; it is not skipped on to the toolkit.
        // The right release works the same way.
        if (m_pView->OnRButtonDown(flags, pt) != 0) return;
    } else if (type == wxEVT_RIGHT_UP) {
        if (m_pView->OnRButtonUp(flags, pt) != 0) return;
    }
    event.Skip();
}

void CColvexViewWnd::OnWheel(wxMouseEvent& event)
{
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) {
        event.Skip();
        return;
    }
    // Limited to 16 bits before the cast, which would otherwise turn the direction round: 40000
    // would become -25536 instead of 32767.
    const int delta = std::clamp(event.GetWheelRotation(), -32768, 32767);
    m_pView->OnMouseWheel(static_cast<int16_t>(delta), POINT{event.GetX(), event.GetY()});
}

void CColvexViewWnd::OnKeyDown(wxKeyEvent& event)
{
    // A key without a virtual code gives 0 and is not offered to the view. A key the view declines
    // is remembered for OnChar; one it takes leaves 0, so its character goes only to the view's
    // OnChar.
    const int32_t key = ui::VirtualKeyFromWx(event.GetKeyCode());
    // A key the tool did not take may still type a character for it.
    m_nTypingKey = key && !m_pView->OnKeyDown(static_cast<uint32_t>(key), 1, 0) ? key : 0;
    if (key == kVkF1) m_pView->OnHelp();
    // Skipped, so that the toolkit makes the character of the key.
    event.Skip();
}

void CColvexViewWnd::OnKeyUp(wxKeyEvent& event)
{
    const int32_t key = ui::VirtualKeyFromWx(event.GetKeyCode());
    if (key) m_pView->OnKeyUp(static_cast<uint32_t>(key), 1, 0);
    event.Skip();
}

void CColvexViewWnd::OnChar(wxKeyEvent& event)
{
    const wxChar ch = event.GetUnicodeKey();
    const int32_t key = m_nTypingKey;
    // Cleared before use, so that a remembered key serves one character event at most.
    m_nTypingKey = 0;
    // Characters below 0x20, such as Enter, Tab and Escape, skip the typed key and go straight to
    // the view's OnChar.
    if (ch != WXK_NONE && key && ch >= 0x20) {
        // Shift, AltGr and dead keys have composed the character by now.
        const ui::WxKeyState::Typed typed(key, std::wstring(1, static_cast<wchar_t>(ch)));
        // The typed object is alive during this call and ends with the block. If the view declines
        // the key, the character is still offered to OnChar below.
        if (m_pView->OnTypedKey(static_cast<uint32_t>(key))) return;
    }
    if (ch != WXK_NONE && m_pView->OnChar(static_cast<wchar_t>(ch))) return;
    event.Skip();
}

// GTK sends no end of scrolling after line and page steps: it is made here
// then and at the thumb's release, so a later drag starts from the middle.
void CColvexViewWnd::OnScrollEvent(wxScrollWinEvent& event)
{
    const bool horizontal = event.GetOrientation() == wxHORIZONTAL;
    const PlanViewBar bar = horizontal ? PlanViewBar::Horizontal : PlanViewBar::Vertical;
    auto send = [&](int32_t code, int32_t pos) {
        if (horizontal)
            m_pView->OnHScroll(code, pos);
        else
            m_pView->OnVScroll(code, pos);
    };
    const wxEventType type = event.GetEventType();
    // Back to the view's own range: toolkit position 50 with a minimum of 100 is 150.
    const int32_t pos = event.GetPosition() + m_scrollMin[BarIndex(bar)];
    // A drag under way returns early, without the end of scrolling that is sent after the other
    // events.
    if (type == wxEVT_SCROLLWIN_THUMBTRACK) {
        send(ui::SB_THUMBTRACK, pos);
        return;
    }
    // Stands for the thumb's release, the one bound event type that has no branch below.
    int32_t code = ui::SB_THUMBPOSITION;
    if (type == wxEVT_SCROLLWIN_LINEUP)
        code = ui::SB_LINEUP;
    else if (type == wxEVT_SCROLLWIN_LINEDOWN)
        code = ui::SB_LINEDOWN;
    else if (type == wxEVT_SCROLLWIN_PAGEUP)
        code = ui::SB_PAGEUP;
    else if (type == wxEVT_SCROLLWIN_PAGEDOWN)
        code = ui::SB_PAGEDOWN;
    else if (type == wxEVT_SCROLLWIN_TOP)
        code = kSbTop;
    else if (type == wxEVT_SCROLLWIN_BOTTOM)
        code = kSbBottom;
    send(code, pos);
    send(ui::SB_ENDSCROLL, 0);
}

// GTK sends no enter or exit of a live resize: once shown, a burst of size
// events is one resize that ends when they stop, with one paint then.
void CColvexViewWnd::OnSizeEvent(wxSizeEvent& event)
{
    event.Skip();
    if (IsShownOnScreen()) {
        // Only the first event of a burst enters the resize, but each one restarts the 200 ms
        // timer, whose handler calls OnExitSizeMove. Events at 0, 100 and 250 ms thus end the
        // resize at about 450 ms.
        if (!m_pView->m_bInSizeMove) m_pView->OnEnterSizeMove();
        m_resizeSettle.StartOnce(kResizeSettleMs);
    }
    const wxSize client = GetClientSize();
    // The view gets the size on every event, shown or not, and after OnEnterSizeMove where that
    // applies.
    m_pView->OnSize(SizeType(), client.x, client.y);
}

int32_t CColvexViewWnd::SizeType() const
{
    const auto* top = dynamic_cast<const wxTopLevelWindow*>(wxGetTopLevelParent(const_cast<CColvexViewWnd*>(this)));
    // Tested before the maximized state, so that a window which reports both counts as minimized.
    if (top && top->IsIconized()) return kSizeMinimized;
    if (top && top->IsMaximized()) return kSizeMaximized;
    return kSizeRestored;
}
