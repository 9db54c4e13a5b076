#pragma once
// Drives real windows the way a user would, for the window tests: the
// events go through the same handlers as the user's, without needing the
// keyboard focus of a window manager.
#include <wx/string.h>

class wxWindow;
class wxCheckListBox;
class wxSpinButton;
class wxSize;
class wxPoint;

namespace ui::drive {

// Types the text at the caret, character by character, through the control's
// key handlers; a character the handlers refuse is not inserted.
void Type(wxWindow* control, const wxString& text);
// Replaces the whole text as typing over a selection would.
void TypeOver(wxWindow* control, const wxString& text);
// Clicks a button, check box or radio button.
void Click(wxWindow* control);
// The control loses the focus (the user moves on).
void Leave(wxWindow* control);
// Enter, Escape, ... pressed in the control; when no handler takes Enter or
// Escape, the dialog's default or cancel button acts.
void PressKey(wxWindow* control, int keyCode, bool ctrl = false, bool shift = false);
// One click on a spin button's arrow (+1 up, -1 down), then its release.
void Spin(wxSpinButton* spin, int direction, bool release = true);
// One wheel turn of the given distance (120 per notch).
void Wheel(wxWindow* control, int distance, bool ctrl = false, bool shift = false);
// Selects an entry of a combo box, choice or list box.
void Select(wxWindow* control, int index);
// Toggles the tick of an entry of a check list box, as a click on its box.
void Tick(wxCheckListBox* list, int item);
// Mouse buttons for the mouse functions; modifiers are wxMOD_SHIFT,
// wxMOD_CONTROL and wxMOD_ALT. Each event carries the buttons held after it.
enum MouseButton : int { LeftButton = 1, MiddleButton = 2, RightButton = 4 };
// A button pressed at a window point.
void MousePress(wxWindow* window, const wxPoint& at, int button = LeftButton, int modifiers = 0);
// The pointer moved to a window point with these buttons held.
void MouseMove(wxWindow* window, const wxPoint& at, int buttonsHeld = 0, int modifiers = 0);
void MouseRelease(wxWindow* window, const wxPoint& at, int button = LeftButton, int modifiers = 0);
// Press, release, the double click and its release, as the toolkit reports them.
void DoubleClick(wxWindow* window, const wxPoint& at, int button = LeftButton, int modifiers = 0);
// Resizes a window's client area as the user's drag would and waits until the
// display server has applied it (that happens later, not at the call), then
// lets the layout run. Answers false when the size never arrived.
bool ResizeClient(wxWindow* window, const wxSize& size);

} // namespace ui::drive
