#pragma once
// What the further phase dialogs share: placement beside the sequence editor,
// the caption from an editor command, scroll events as scroll requests, and
// the exchange of numbers with the framework's messages.
#include <cstdint>
#include <string>

class wxWindow;
class wxScrollEvent;
namespace ui {
class DataExchange;
}

// Beside the editor: at its right edge when half the dialog's width still
// fits on the screen, else left of it (not beyond 0); at the editor's top.
void MoveBesideSequenceEditor(wxWindow* dialog, wxWindow* editor);

// Escape in the dialog acts as its Cancel command, with or without a Cancel button.
void BindEscapeToCancel(wxWindow* dialog);

// The text of the editor's command (its bars), else the fallback string,
// then " (" + the vehicle's name + ")".
std::wstring PhaseDialogCaption(wxWindow* editor, int command, uint32_t fallback, int car);

// The scroll request of a scroll-bar event (ui::SB_..., a thumb request with
// the position, clamped into [min, max], in its high word); -1 for the end of
// a scroll.
int ScrollRequest(wxScrollEvent& event, int min, int max);

// A number in an edit: shown with `decimals` decimals (-1: as the framework
// shows a double, 15 significant digits); read back with the framework's
// message for a text that is no number.
void DDX_Double(ui::DataExchange* pDX, int id, double& value, int decimals = -1);
// On reading, a value outside [min, max] gives the framework's range message
// and stops the exchange at that field.
void DDV_MinMaxDouble(ui::DataExchange* pDX, double value, double min, double max);
