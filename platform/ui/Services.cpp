/*
 * Carries out the platform's services for message boxes, key state, events and cursors with
 * wxWidgets, translating between virtual-key and message-box codes and the toolkit's own.
 * InstallWxServices creates the service objects, keeps them in this file's globals and registers
 * plain pointers to them; RemoveWxServices withdraws those pointers before it destroys the
 * objects. The event pump keeps a queue of presses that Peek fills through an event filter and
 * DispatchOne empties. The cursor service tracks a single busy state, which a plain wait cursor
 * and a drawn gauge cursor share.
 */
#include "platform/ui/Services.h"

#include "platform/fw/CodePage.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ProgressWindows.h"
#include "platform/ui/UiApp.h"

#include <cmath>

#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/generic/msgdlgg.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>
#include <wx/utils.h>

namespace ui {

namespace {

std::unique_ptr<WxMessageService> g_messages;
std::unique_ptr<WxKeyState> g_keys;
std::unique_ptr<WxEventPump> g_pump;
std::unique_ptr<WxCursorService> g_cursors;
std::unique_ptr<WxProgressService> g_progress;

// Gives 0 for a key without a counterpart, which IsDown and IsToggled both answer with false.
// Digits and capital letters have the same code on both sides; F keys and keypad digits are
// consecutive on both, so an offset carries over: VK_F1 + 4 becomes WXK_F1 + 4.
int KeyCodeFor(int32_t vk)
{
    using namespace fw;
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return vk;
    if (vk >= VK_F1 && vk <= VK_F12) return WXK_F1 + (vk - VK_F1);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return WXK_NUMPAD0 + (vk - VK_NUMPAD0);
    switch (vk) {
    case VK_BACK: return WXK_BACK;
    case VK_TAB: return WXK_TAB;
    case VK_RETURN: return WXK_RETURN;
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT: return WXK_SHIFT;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL: return WXK_CONTROL;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU: return WXK_ALT;
    case VK_PAUSE: return WXK_PAUSE;
    case VK_CAPITAL: return WXK_CAPITAL;
    case VK_ESCAPE: return WXK_ESCAPE;
    case VK_SPACE: return WXK_SPACE;
    case VK_PRIOR: return WXK_PAGEUP;
    case VK_NEXT: return WXK_PAGEDOWN;
    case VK_END: return WXK_END;
    case VK_HOME: return WXK_HOME;
    case VK_LEFT: return WXK_LEFT;
    case VK_UP: return WXK_UP;
    case VK_RIGHT: return WXK_RIGHT;
    case VK_DOWN: return WXK_DOWN;
    case VK_INSERT: return WXK_INSERT;
    case VK_DELETE: return WXK_DELETE;
    case VK_NUMLOCK: return WXK_NUMLOCK;
    case VK_SCROLL: return WXK_SCROLL;
    default: return 0;
    }
}

} // namespace

int32_t VirtualKeyFromWx(int code)
{
    using namespace fw;
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) return code;
    // Virtual keys know letters only as capitals, so 'a' (97) becomes 'A' (65).
    if (code >= 'a' && code <= 'z') return code - 'a' + 'A';
    if (code >= WXK_F1 && code <= WXK_F12) return VK_F1 + (code - WXK_F1);
    if (code >= WXK_NUMPAD0 && code <= WXK_NUMPAD9) return VK_NUMPAD0 + (code - WXK_NUMPAD0);
    switch (code) {
    case WXK_BACK: return VK_BACK;
    // The keypad's Tab, Enter, Space and navigation keys fold into the main keys, so a caller
    // can't tell from the result which of the two was pressed.
    case WXK_TAB:
    case WXK_NUMPAD_TAB: return VK_TAB;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: return VK_RETURN;
    case WXK_SHIFT: return VK_SHIFT;
    case WXK_CONTROL: return VK_CONTROL;
    case WXK_ALT: return VK_MENU;
    case WXK_PAUSE: return VK_PAUSE;
    case WXK_CAPITAL: return VK_CAPITAL;
    case WXK_ESCAPE: return VK_ESCAPE;
    case WXK_SPACE:
    case WXK_NUMPAD_SPACE: return VK_SPACE;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP: return VK_PRIOR;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN: return VK_NEXT;
    case WXK_END:
    case WXK_NUMPAD_END: return VK_END;
    case WXK_HOME:
    case WXK_NUMPAD_HOME: return VK_HOME;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT: return VK_LEFT;
    case WXK_UP:
    case WXK_NUMPAD_UP: return VK_UP;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT: return VK_RIGHT;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN: return VK_DOWN;
    case WXK_INSERT:
    case WXK_NUMPAD_INSERT: return VK_INSERT;
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE: return VK_DELETE;
    case WXK_NUMPAD_MULTIPLY: return VK_MULTIPLY;
    case WXK_NUMPAD_ADD: return VK_ADD;
    case WXK_NUMPAD_SEPARATOR: return VK_SEPARATOR;
    case WXK_NUMPAD_SUBTRACT: return VK_SUBTRACT;
    case WXK_NUMPAD_DECIMAL: return VK_DECIMAL;
    case WXK_NUMPAD_DIVIDE: return VK_DIVIDE;
    case WXK_NUMLOCK: return VK_NUMLOCK;
    case WXK_SCROLL: return VK_SCROLL;
    // Punctuation keys have codes of their own there; none of ours asks for them.
    default: return 0;
    }
}

// The dialog offers only OK, Cancel, Yes and No. Abort/Retry/Ignore therefore borrows
// Yes/No/Cancel and Retry/Cancel borrows OK/Cancel; the style, the labels and the mapping of the
// answer back must change together.
int WxMessageService::Show(const fw::MessageRecord& m)
{
    using namespace fw;
    long style = 0;
    const uint32_t buttons = m.type & MB_TYPEMASK;
    switch (buttons) {
    case MB_OKCANCEL: style = wxOK | wxCANCEL; break;
    case MB_ABORTRETRYIGNORE: style = wxYES_NO | wxCANCEL; break;
    case MB_YESNOCANCEL: style = wxYES_NO | wxCANCEL; break;
    case MB_YESNO: style = wxYES_NO; break;
    case MB_RETRYCANCEL: style = wxOK | wxCANCEL; break;
    default: style = wxOK; break;
    }
    switch (m.type & MB_ICONMASK) {
    case MB_ICONERROR: style |= wxICON_ERROR; break;
    case MB_ICONQUESTION: style |= wxICON_QUESTION; break;
    case MB_ICONWARNING: style |= wxICON_WARNING; break;
    case MB_ICONINFORMATION: style |= wxICON_INFORMATION; break;
    default: break;
    }
    // The default button is an index in bits 8 and up: 0x100 gives 1, the second button, and 0x200
    // gives 2, the third. The second is No when the box has Yes and No, otherwise Cancel; index 0
    // needs no flag, as the first button is the toolkit's default.
    const uint32_t def = (m.type & MB_DEFMASK) >> 8;
    if (def == 1) style |= (style & wxYES_NO) ? wxNO_DEFAULT : wxCANCEL_DEFAULT;
    if (def == 2) style |= wxCANCEL_DEFAULT;

    // Without an owner the box belongs to the program's main window, and
    // without a caption it bears the program's name, as the user expects of
    // any box of the program. The toolkit's own box leaves its placing to a
    // window manager: this one centres itself on its owner.
    wxWindow* owner = static_cast<wxWindow*>(m.owner);
    // The cast above is unchecked, so an owner given in the record must really be a wxWindow. A
    // child control is then replaced by the top-level window it sits in.
    if (!owner && wxTheApp) owner = wxTheApp->GetTopWindow();
    if (owner) owner = wxGetTopLevelParent(owner);
    const wxString caption = !m.caption.empty() ? wxString(m.caption)
                             : wxTheApp         ? wxTheApp->GetAppDisplayName()
                                                : wxString();
    wxGenericMessageDialog box(owner, wxString(m.text), caption, style | wxCENTRE);
    if (buttons == MB_ABORTRETRYIGNORE) box.SetYesNoCancelLabels("&Abort", "&Retry", "&Ignore");
    if (buttons == MB_RETRYCANCEL) box.SetOKLabel("&Retry");
    // Through RunModal, so that window tests answer the box as a user would.
    const int answer = RunModal(box);
    switch (answer) {
    case wxID_OK: return buttons == MB_RETRYCANCEL ? IDRETRY : IDOK;
    case wxID_YES: return buttons == MB_ABORTRETRYIGNORE ? IDABORT : IDYES;
    case wxID_NO: return buttons == MB_ABORTRETRYIGNORE ? IDRETRY : IDNO;
    case wxID_CANCEL: return buttons == MB_ABORTRETRYIGNORE ? IDIGNORE : IDCANCEL;
    default: return DefaultButton(m.type);
    }
}

// The incoming answer is the text the field starts with. It is overwritten only on OK, which may
// leave it empty; after a cancel the caller still has its old text.
bool WxMessageService::PromptText(const std::wstring& question, const std::wstring& caption, std::wstring& answer)
{
    wxTextEntryDialog box(nullptr, wxString(question), wxString(caption), wxString(answer));
    if (box.ShowModal() != wxID_OK) return false;
    answer = box.GetValue().ToStdWstring();
    return true;
}

void WxCursorService::Busy(const wxCursor* cursor)
{
    // Busy states nest in the toolkit, and only the outermost one sets the picture. Our own must
    // end before the next begins, or the cursor would not change and the count would grow with
    // each call.
    if (m_busy) wxEndBusyCursor();
    wxBeginBusyCursor(cursor);
    m_busy = true;
}

void WxCursorService::Show(fw::CursorShape shape)
{
    // A plain wait cursor that is already up stays as it is, so repeated calls don't nest. The
    // gauge picture is freed only after its busy state has ended.
    if (shape == fw::CursorShape::Wait && (!m_busy || m_gauge)) {
        Busy(wxHOURGLASS_CURSOR);
        m_gauge.reset();
    } else if (shape == fw::CursorShape::Arrow && m_busy) {
        wxEndBusyCursor();
        m_busy = false;
        m_gauge.reset();
    }
}

void WxCursorService::ShowNumbered(int number)
{
    // The range counts eighths from its first number: kFirstGaugeCursor + 3 shows three eighths. A
    // number outside it ends the busy state like the arrow.
    if (number < fw::kFirstGaugeCursor || number > fw::kLastGaugeCursor) return Show(fw::CursorShape::Arrow);
    auto gauge = std::make_unique<wxCursor>(GaugeCursorImage(number - fw::kFirstGaugeCursor));
    // The former gauge stays in m_gauge until Busy has switched to the new one, so a cursor in use
    // is not destroyed.
    Busy(gauge.get());
    m_gauge = std::move(gauge);
}

wxImage GaugeCursorImage(int eighths)
{
    constexpr int kSize = 32;
    // Pure green marks the transparent pixels. Everything drawn is black or white, so no drawn
    // pixel can be taken for the mask.
    const unsigned char mask[3] = {0, 255, 0};
    wxImage image(kSize, kSize);
    image.SetRGB(wxRect(0, 0, kSize, kSize), mask[0], mask[1], mask[2]);
    auto put = [&](int x, int y, int v) { image.SetRGB(x, y, uint8_t(v), uint8_t(v), uint8_t(v)); };
    // The arrow: a white wedge with a black rim, 16 rows high.
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x <= y * 2 / 3 && x < 12; ++x) put(x, y, x == 0 || x == y * 2 / 3 || y == 16 ? 0 : 255);
    // The gauge: a circle around (22, 22); dark where the angle measured
    // clockwise from the top is below the filled eighths.
    const double cx = 22, cy = 22, radius = 8.5;
    for (int y = 12; y < kSize; ++y)
        for (int x = 12; x < kSize; ++x) {
            // Adding 0.5 measures from the pixel's centre.
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double dist = std::sqrt(dx * dx + dy * dy);
            if (dist > radius) continue;
            // With y growing downwards, atan2(dx, -dy) is 0 at the top and pi/2 at the right, so
            // it runs clockwise. The left half comes out negative and is shifted by a full turn:
            // -pi/2 becomes 3pi/2. For eighths = 2 the limit is pi/2, which darkens the upper
            // right quarter; the rim is dark at any value, so an empty gauge still shows its ring.
            double angle = std::atan2(dx, -dy);
            if (angle < 0) angle += 2 * M_PI;
            const bool rim = dist > radius - 1.2;
            put(x, y, rim || angle < eighths * M_PI / 4 ? 0 : 255);
        }
    image.SetMaskColour(mask[0], mask[1], mask[2]);
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, 0);
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, 0);
    return image;
}

bool WxKeyState::IsDown(int32_t vk) const
{
    using namespace fw;
    const wxMouseState mouse = wxGetMouseState();
    switch (vk) {
    case VK_LBUTTON: return mouse.LeftIsDown();
    case VK_RBUTTON: return mouse.RightIsDown();
    case VK_MBUTTON: return mouse.MiddleIsDown();
    case VK_XBUTTON1: return mouse.Aux1IsDown();
    case VK_XBUTTON2: return mouse.Aux2IsDown();
    default: break;
    }
    // The toolkit does not tell the left and right modifier keys apart.
    const int code = KeyCodeFor(vk);
    // For the lock keys wxGetKeyState tells whether the lock is on, not whether the key is held;
    // IsToggled is the one that reads them.
    if (code == WXK_CAPITAL || code == WXK_NUMLOCK || code == WXK_SCROLL) return false;
    return code != 0 && wxGetKeyState(static_cast<wxKeyCode>(code));
}

// The installed service may be another kind; the cast then gives null and the scope does nothing.
WxKeyState::Typed::Typed(int32_t vk, std::wstring characters) : m_state(dynamic_cast<WxKeyState*>(&fw::KeyState()))
{
    if (!m_state) return;
    m_state->m_typedKey = vk;
    m_state->m_typed = std::move(characters);
}

WxKeyState::Typed::~Typed()
{
    // Clears instead of restoring, so scopes must not be nested: the end of an inner one would
    // also drop the outer one's characters. The service must outlive the scope.
    if (!m_state) return;
    m_state->m_typedKey = 0;
    m_state->m_typed.clear();
}

bool WxKeyState::IsToggled(int32_t vk) const
{
    const int code = KeyCodeFor(vk);
    if (code != WXK_CAPITAL && code != WXK_NUMLOCK && code != WXK_SCROLL) return false;
    return wxGetKeyState(static_cast<wxKeyCode>(code));
}

WxEventPump::WxEventPump()
{
    // The filter sees the events of the whole program before their handlers do, but it lets them
    // all through unless Peek is capturing.
    wxEvtHandler::AddFilter(this);
}

WxEventPump::~WxEventPump()
{
    wxEvtHandler::RemoveFilter(this);
}

int WxEventPump::FilterEvent(wxEvent& event)
{
    if (!m_capturing) return Event_Skip;
    const wxEventType type = event.GetEventType();
    fw::PendingEvent what;
    if (type == wxEVT_KEY_DOWN) {
        what.kind = fw::PendingEvent::KeyDown;
        // Special keys from 128 up, such as the F keys, are reported as 0. The press is kept all
        // the same, and its window later gets the full event.
        const int code = static_cast<wxKeyEvent&>(event).GetKeyCode();
        // The long operations look for Esc and Return; letters keep their codes.
        what.key = code == WXK_ESCAPE ? fw::VK_ESCAPE : code == WXK_RETURN ? fw::VK_RETURN : (code < 128 ? code : 0);
    } else if (type == wxEVT_LEFT_DOWN) {
        what = {fw::PendingEvent::MouseDown, fw::VK_LBUTTON};
    } else if (type == wxEVT_RIGHT_DOWN) {
        what = {fw::PendingEvent::MouseDown, fw::VK_RBUTTON};
    } else if (type == wxEVT_MIDDLE_DOWN) {
        what = {fw::PendingEvent::MouseDown, fw::VK_MBUTTON};
    } else {
        return Event_Skip;
    }
    Kept kept;
    kept.what = what;
    // The toolkit's event lives only as long as its dispatch, so a copy is kept. The target is a
    // weak reference because the window may be destroyed before the press is handed back.
    kept.event.reset(event.Clone());
    kept.target = dynamic_cast<wxEvtHandler*>(event.GetEventObject());
    m_kept.push_back(std::move(kept));
    return Event_Processed;
}

// Reports the oldest kept press without removing it, so repeated calls give the same one until
// DispatchOne takes it.
fw::PendingEvent WxEventPump::Peek()
{
    if (m_kept.empty()) {
        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        // Dispatch would wait on an empty queue, hence the check. At most one event is dispatched
        // per call; one the filter doesn't keep is handled normally right here.
        if (loop && loop->Pending()) {
            m_capturing = true;
            loop->Dispatch();
            m_capturing = false;
        }
    }
    if (!m_kept.empty()) return m_kept.front().what;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    // No press was found, but other work is waiting: Other tells the caller to call DispatchOne.
    if ((loop && loop->Pending()) || (wxTheApp && wxTheApp->HasPendingEvents())) return {fw::PendingEvent::Other, 0};
    return {};
}

bool WxEventPump::DispatchOne()
{
    if (!m_kept.empty()) {
        // Taken off the queue before its handler runs, since the handler may itself use the pump.
        // The result is true even if the window is gone, because the press has been used up.
        Kept kept = std::move(m_kept.front());
        m_kept.pop_front();
        if (wxEvtHandler* target = kept.target.get()) target->ProcessEvent(*kept.event);
        return true;
    }
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (loop && loop->Pending()) {
        loop->Dispatch();
        return true;
    }
    if (wxTheApp && wxTheApp->HasPendingEvents()) {
        wxTheApp->ProcessPendingEvents();
        return true;
    }
    return false;
}

void InstallWxServices()
{
    g_messages = std::make_unique<WxMessageService>();
    g_keys = std::make_unique<WxKeyState>();
    g_pump = std::make_unique<WxEventPump>();
    g_cursors = std::make_unique<WxCursorService>();
    g_progress = std::make_unique<WxProgressService>();
    fw::SetCursorService(g_cursors.get());
    fw::SetProgressService(g_progress.get());
    fw::SetMessageService(g_messages.get());
    fw::SetKeyStateService(g_keys.get());
    fw::SetEventPump(g_pump.get());
}

void RemoveWxServices()
{
    // Another service may have been registered since; only our own is withdrawn.
    if (&fw::Messages() == g_messages.get()) fw::SetMessageService(nullptr);
    if (&fw::KeyState() == g_keys.get()) fw::SetKeyStateService(nullptr);
    if (&fw::Events() == g_pump.get()) fw::SetEventPump(nullptr);
    if (&fw::Cursors() == g_cursors.get()) {
        // Ends a busy state still open while the gauge cursor it may be using exists.
        g_cursors->Show(fw::CursorShape::Arrow);
        fw::SetCursorService(nullptr);
    }
    if (&fw::Progress() == g_progress.get()) fw::SetProgressService(nullptr);
    g_progress.reset();
    g_cursors.reset();
    g_messages.reset();
    g_keys.reset();
    g_pump.reset();
}

} // namespace ui
