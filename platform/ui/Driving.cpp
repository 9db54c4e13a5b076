/*
 * Builds toolkit events by hand, gives them to a window's event handler and then runs the pending
 * events, so that what the handlers queued is done before the call returns. A hand-made event only
 * tells the handlers; the control does not change by itself. The functions therefore make that
 * change too: the tick, the selection, the inserted character, the spin value. Some change the
 * control before the event and some after it, depending on whether handlers expect the new state
 * or may still refuse it.
 */
#include "platform/ui/Driving.h"

#include "platform/ui/UiApp.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

namespace ui::drive {

namespace {

// True when a handler took the event; one that calls Skip leaves it untaken. Callers use the
// answer to decide whether the default action follows.
bool Send(wxWindow* target, wxEvent& event)
{
    event.SetEventObject(target);
    return target->GetEventHandler()->ProcessEvent(event);
}

// The key handlers are asked first. If one takes the character, nothing is edited here; otherwise
// the edit goes through wxTextEntry, and a control without that interface gets the event only.
void TypeChar(wxWindow* control, wxChar c)
{
    wxKeyEvent key(wxEVT_CHAR);
    key.m_uniChar = c;
    key.m_keyCode = c == '\b' ? WXK_BACK : static_cast<int>(c);
    if (Send(control, key)) return;
    auto* text = dynamic_cast<wxTextEntry*>(control);
    if (!text) return;
    if (c == '\b') {
        long from = 0, to = 0;
        text->GetSelection(&from, &to);
        // Without a selection both ends are the caret: at 3 the call is Remove(2, 3), at 0 nothing
        // is removed.
        if (from != to)
            text->Remove(from, to);
        else if (from > 0)
            text->Remove(from - 1, from);
    } else {
        text->WriteText(wxString(c));
    }
    // Edits made by program do not count as the user's, so the mark is set by hand for handlers
    // that ask IsModified.
    if (auto* edit = dynamic_cast<wxTextCtrl*>(control)) edit->MarkDirty();
}

} // namespace

void Type(wxWindow* control, const wxString& text)
{
    for (const wxUniChar c : text) TypeChar(control, static_cast<wxChar>(c.GetValue()));
    // Runs once after the last character, so events queued by the key handlers wait until the
    // whole text is in.
    RunPendingEvents();
}

void TypeOver(wxWindow* control, const wxString& text)
{
    if (auto* entry = dynamic_cast<wxTextEntry*>(control)) entry->SelectAll();
    // Type would send nothing for an empty text and leave the old one selected; a single backspace
    // deletes the selection through the same key handlers.
    if (text.empty()) {
        TypeChar(control, '\b');
        RunPendingEvents();
        return;
    }
    Type(control, text);
}

// SetValue sends no event of its own, so the state is changed first and announced afterwards; a
// handler that reads the control sees the new value. Whatever is neither a check box nor a radio
// button is treated as a button.
void Click(wxWindow* control)
{
    if (auto* check = dynamic_cast<wxCheckBox*>(control)) {
        check->SetValue(!check->GetValue());
        wxCommandEvent e(wxEVT_CHECKBOX, check->GetId());
        e.SetInt(check->GetValue() ? 1 : 0);
        Send(control, e);
    } else if (auto* radio = dynamic_cast<wxRadioButton*>(control)) {
        radio->SetValue(true);
        wxCommandEvent e(wxEVT_RADIOBUTTON, radio->GetId());
        e.SetInt(1);
        Send(control, e);
    } else {
        wxCommandEvent e(wxEVT_BUTTON, control->GetId());
        Send(control, e);
    }
    RunPendingEvents();
}

// Only the handlers hear of the loss; this call does not move the real focus.
void Leave(wxWindow* control)
{
    wxFocusEvent e(wxEVT_KILL_FOCUS, control->GetId());
    Send(control, e);
    RunPendingEvents();
}

// Offers the key in stages, each reached only if the one before did not take it: the hook at the
// top level window, key down at the control, then the dialog's button. No wxEVT_CHAR is sent, so
// text has to go through Type.
void PressKey(wxWindow* control, int keyCode, bool ctrl, bool shift)
{
    wxWindow* top = wxGetTopLevelParent(control);
    wxKeyEvent hook(wxEVT_CHAR_HOOK);
    hook.m_keyCode = keyCode;
    hook.m_controlDown = ctrl;
    hook.m_shiftDown = shift;
    // Send would name the top level window as the source; handlers of the hook need the control
    // the key was pressed in.
    hook.SetEventObject(control);
    bool taken = top->GetEventHandler()->ProcessEvent(hook);
    if (!taken) {
        wxKeyEvent down(wxEVT_KEY_DOWN);
        down.m_keyCode = keyCode;
        down.m_controlDown = ctrl;
        down.m_shiftDown = shift;
        taken = Send(control, down);
    }
    if (!taken) {
        // What the dialog does with an Enter or Escape nobody took.
        auto* dialog = dynamic_cast<wxDialog*>(top);
        wxWindow* button = nullptr;
        if (dialog && keyCode == WXK_RETURN) button = dialog->GetDefaultItem();
        if (dialog && keyCode == WXK_ESCAPE) button = dialog->FindWindow(wxID_CANCEL);
        if (button) {
            wxCommandEvent e(wxEVT_BUTTON, button->GetId());
            Send(button, e);
        }
    }
    // The release follows whether or not the press was taken.
    wxKeyEvent up(wxEVT_KEY_UP);
    up.m_keyCode = keyCode;
    Send(control, up);
    RunPendingEvents();
}

// The event proposes the new position and a handler may veto it, so the value is set afterwards.
// From 5 with direction -1 the handlers see 4; after a veto the button stays at 5. The result is
// counted from the value before the event, whatever a handler sets meanwhile.
void Spin(wxSpinButton* spin, int direction, bool release)
{
    const int old = spin->GetValue();
    wxSpinEvent e(direction > 0 ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, spin->GetId());
    e.SetPosition(old + (direction > 0 ? 1 : -1));
    Send(spin, e);
    if (e.IsAllowed()) spin->SetValue(old + (direction > 0 ? 1 : -1));
    if (release) {
        wxMouseEvent up(wxEVT_LEFT_UP);
        Send(spin, up);
    }
    RunPendingEvents();
}

void Wheel(wxWindow* control, int distance, bool ctrl, bool shift)
{
    wxMouseEvent e(wxEVT_MOUSEWHEEL);
    e.m_wheelRotation = distance;
    // With 120 to the notch, a distance of 240 reads as two notches, or six lines; a negative one
    // turns the other way.
    e.m_wheelDelta = 120;
    e.m_linesPerAction = 3;
    e.m_controlDown = ctrl;
    e.m_shiftDown = shift;
    Send(control, e);
    RunPendingEvents();
}

void Select(wxWindow* control, int index)
{
    wxEventType type = wxEVT_CHOICE;
    // On GTK wxComboBox derives from wxChoice, so it must be tested first or a combo box would
    // report wxEVT_CHOICE. SetSelection sends no selection event here, which is why one is sent
    // below.
    if (auto* combo = dynamic_cast<wxComboBox*>(control)) {
        combo->SetSelection(index);
        type = wxEVT_COMBOBOX;
    } else if (auto* choice = dynamic_cast<wxChoice*>(control)) {
        choice->SetSelection(index);
    } else if (auto* list = dynamic_cast<wxListBox*>(control)) {
        list->SetSelection(index);
        type = wxEVT_LISTBOX;
    }
    wxCommandEvent e(type, control->GetId());
    e.SetInt(index);
    Send(control, e);
    RunPendingEvents();
}

void Tick(wxCheckListBox* list, int item)
{
    // Check sends no event, and the handler should find the new tick when it asks, so the toggle
    // comes first.
    list->Check(static_cast<unsigned>(item), !list->IsChecked(static_cast<unsigned>(item)));
    wxCommandEvent e(wxEVT_CHECKLISTBOX, list->GetId());
    e.SetInt(item);
    Send(list, e);
    RunPendingEvents();
}

namespace {

// held is a set of MouseButton bits: 5 means left and right are down. Double clicks carry a click
// count of 2 and presses 1; other types keep the event's own default.
void SendMouse(wxWindow* window, wxEventType type, const wxPoint& at, int held, int modifiers)
{
    wxMouseEvent e(type);
    e.SetId(window->GetId());
    e.SetPosition(at);
    e.SetLeftDown((held & LeftButton) != 0);
    e.SetMiddleDown((held & MiddleButton) != 0);
    e.SetRightDown((held & RightButton) != 0);
    e.SetShiftDown((modifiers & wxMOD_SHIFT) != 0);
    e.SetControlDown((modifiers & wxMOD_CONTROL) != 0);
    e.SetAltDown((modifiers & wxMOD_ALT) != 0);
    if (type == wxEVT_LEFT_DCLICK || type == wxEVT_MIDDLE_DCLICK || type == wxEVT_RIGHT_DCLICK)
        e.m_clickCount = 2;
    else if (type == wxEVT_LEFT_DOWN || type == wxEVT_MIDDLE_DOWN || type == wxEVT_RIGHT_DOWN)
        e.m_clickCount = 1;
    Send(window, e);
}

// Expects one button, not a combination: 6 equals neither RightButton nor MiddleButton and would
// give the left event.
wxEventType ButtonEvent(int button, wxEventType left, wxEventType middle, wxEventType right)
{
    return button == RightButton ? right : button == MiddleButton ? middle : left;
}

} // namespace

void MousePress(wxWindow* window, const wxPoint& at, int button, int modifiers)
{
    SendMouse(window, ButtonEvent(button, wxEVT_LEFT_DOWN, wxEVT_MIDDLE_DOWN, wxEVT_RIGHT_DOWN), at, button, modifiers);
    RunPendingEvents();
}

void MouseMove(wxWindow* window, const wxPoint& at, int buttonsHeld, int modifiers)
{
    SendMouse(window, wxEVT_MOTION, at, buttonsHeld, modifiers);
    RunPendingEvents();
}

void MouseRelease(wxWindow* window, const wxPoint& at, int button, int modifiers)
{
    // The button is already up when the event arrives, so no button is passed as held; button only
    // picks the event type.
    SendMouse(window, ButtonEvent(button, wxEVT_LEFT_UP, wxEVT_MIDDLE_UP, wxEVT_RIGHT_UP), at, 0, modifiers);
    RunPendingEvents();
}

void DoubleClick(wxWindow* window, const wxPoint& at, int button, int modifiers)
{
    // Pending events run after every step, so whatever the first click queued has happened before
    // the double click arrives.
    MousePress(window, at, button, modifiers);
    MouseRelease(window, at, button, modifiers);
    SendMouse(window, ButtonEvent(button, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DCLICK), at, button,
              modifiers);
    RunPendingEvents();
    MouseRelease(window, at, button, modifiers);
}

bool ResizeClient(wxWindow* window, const wxSize& size)
{
    window->SetClientSize(size);
    bool arrived = false;
    // Waits about two seconds at most, 200 rounds of 10 ms, and ends early once the size matches
    // exactly.
    for (int tries = 0; tries < 200 && !arrived; ++tries) {
        RunPendingEvents();
        arrived = window->GetClientSize() == size;
        if (!arrived) wxMilliSleep(10);
    }
    // Sent even when the size never arrived, so the layout always fits the size the window really
    // has.
    window->SendSizeEvent();
    RunPendingEvents();
    return arrived;
}

} // namespace ui::drive
