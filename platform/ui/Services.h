#pragma once
// The wx forms of the platform services (message boxes and prompts, key state,
// the cursor, the event pump of long operations).
#include "platform/fw/Cursor.h"
#include "platform/fw/EventPump.h"
#include "platform/fw/KeyState.h"
#include "platform/fw/MessageService.h"

#include <wx/cursor.h>
#include <wx/eventfilter.h>
#include <wx/image.h>
#include <wx/weakref.h>

#include <deque>
#include <memory>

class wxEvent;

namespace ui {

class WxMessageService : public fw::MessageService {
public:
    int Show(const fw::MessageRecord& message) override;
    bool PromptText(const std::wstring& question, const std::wstring& caption, std::wstring& answer) override;
};

// The characters a key typed come with the character event that follows its
// key event; the window that receives both hands them over while it passes
// the key on again.
class WxKeyState : public fw::KeyStateService {
public:
    bool IsDown(int32_t vk) const override;
    bool IsToggled(int32_t vk) const override;
    bool ButtonsSwapped() const override { return false; }
    std::wstring KeyCharacters(int32_t vk) const override { return vk == m_typedKey ? m_typed : std::wstring(); }

    // For the time of a scope: key vk typed these characters.
    class Typed {
    public:
        Typed(int32_t vk, std::wstring characters);
        ~Typed();
        Typed(const Typed&) = delete;
        Typed& operator=(const Typed&) = delete;

    private:
        WxKeyState* m_state;
    };

private:
    int32_t m_typedKey = 0;
    std::wstring m_typed;
};

// The wait cursor is the toolkit's busy cursor over every window; the arrow
// ends only the busy state this service began. A gauge cursor is a busy
// state of its own picture.
class WxCursorService : public fw::CursorService {
public:
    void Show(fw::CursorShape shape) override;
    void ShowNumbered(int number) override;

private:
    void Busy(const wxCursor* cursor);
    bool m_busy = false;
    std::unique_ptr<wxCursor> m_gauge;
};

// The picture of a gauge cursor, 32 x 32 in two colours with a mask: an
// arrow with its tip at the top left, and beside it a round gauge whose dark
// sector grows clockwise from the top by eighths (0 to 8).
wxImage GaugeCursorImage(int eighths);

// Peeking takes key and button presses out of the toolkit's queue and keeps
// them, so that a long operation can look for Esc or the right button
// without anything else running; dispatching hands a kept press back to its
// window, or runs one toolkit event.
class WxEventPump : public fw::EventPump, private wxEventFilter {
public:
    WxEventPump();
    ~WxEventPump() override;
    fw::PendingEvent Peek() override;
    bool DispatchOne() override;

private:
    int FilterEvent(wxEvent& event) override;

    struct Kept {
        fw::PendingEvent what;
        std::unique_ptr<wxEvent> event;
        wxWeakRef<wxEvtHandler> target;
    };
    std::deque<Kept> m_kept;
    bool m_capturing = false;
};

// The virtual key of a toolkit key code, the other way round of the table the
// key state asks with; 0 for a key that has none.
int32_t VirtualKeyFromWx(int keyCode);

void InstallWxServices();
void RemoveWxServices();

} // namespace ui
