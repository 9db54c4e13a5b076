#pragma once
// Reading numbers from the edit fields of the small value dialogs with a
// range check and a warning, keeping a field and its scroll bar in step, and
// formatting numbers for display. The dialogs reach their controls through
// the interfaces below, so that the rules run without windows.
#include "platform/fw/NotifyCodes.h"
#include "program/core/UnitTexts.h"

#include <cstdint>
#include <string>

// The controls of a dialog, by their ids. Setting a text raises no change
// notification.
class ValueDialog : public DialogItemTexts {
public:
    // Selects the whole text of an edit field.
    virtual void SelectItemText(int id) = 0;
    virtual void FocusItem(int id) = 0;
    // The window that owns the dialog's message boxes.
    virtual void* MessageOwner() { return nullptr; }
};

// A scroll bar that shows a field's value.
class ValueScrollBar {
public:
    virtual void SetScrollPos(int pos, bool redraw) = 0;

protected:
    ~ValueScrollBar() = default;
};

// Cleared by every rejected value; a dialog sets it before it validates its
// fields on closing and stays open when it is 0 afterwards.
extern int g_bDlgInputValid;

// Validates field id: a number within [min, max] ("," read as ".") becomes
// value and moves the scroll bar to factor x value; anything else gives value
// the text's number clamped into the range, is reported with the range and
// puts the focus back into the field. True when the text was accepted.
bool ReadEditDouble(ValueDialog* dlg, int id, double min, double max, double* value, ValueScrollBar* bar, int factor);

// A notification of a double field (ui::EN_...): EN_SETFOCUS remembers the text as the
// last valid value; EN_KILLFOCUS and EN_UPDATE validate. An emptied field gets
// the last valid value back; a rejected text is replaced by the current value
// clamped into the range and reported. True when a value was accepted.
bool OnEditDoubleNotify(ValueDialog* dlg, int code, int id, double min, double max, double* value, ValueScrollBar* bar,
                        int factor);

// The same for an integer field, without scroll bar; a rejected text gets
// the last valid integer back. Code 0 (a call of the dialog's own, not a
// notification) counts as EN_KILLFOCUS. True when a value was accepted.
bool OnEditIntValue(ValueDialog* dlg, int code, int id, int min, int max, int* value);
inline bool OnEditIntNotify(ValueDialog* dlg, int id, int code, int min, int max, int* value)
{
    return OnEditIntValue(dlg, code, id, min, max, value);
}

// One scroll request (ui::SB_LINEUP, ...) on a bar whose position is *pos: the new position goes
// to the bar and *pos, value = position / factor, and field textId (0 none)
// shows the position (|factor| < 2) or the value with two decimals.
void OnValueScroll(ValueDialog* dlg, uint32_t request, ValueScrollBar* bar, int* pos, int min, int max, int textId,
                   double* value, int factor);

void FormatFixed0(double value, std::wstring& out);
void FormatFixed2(double value, std::wstring& out);
// The same as a result.
std::wstring Fixed2(double value);

// Shows red, green and blue in fields 1104, 1105 and 1106 and stores them in
// colour.
void SetColorEditItems(ValueDialog* dlg, int red, int green, int blue, int colour[3]);

// The warning for a value outside [min, max]: text 6223 with the range,
// caption 1178, exclamation icon (plus the given type bits).
void ShowRangeMessage(ValueDialog* dlg, double min, double max, uint32_t extraType = 0);

// A help request on a window (context type 1) opens the context pop-up of the
// control's context id; other requests are left alone.
void ShowContextHelp(int contextType, uint32_t contextId);
