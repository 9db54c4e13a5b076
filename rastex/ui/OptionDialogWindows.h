#pragma once
// The window views of the TIFF (200) and EPS (1000) option dialogs: the
// dialog templates' control ids as window ids, every click handed to the model and the
// controls set again from it.
#include "rastex/FormatDialogs.h"

#include <memory>

class wxDialog;
class wxWindow;

namespace rastex {

std::unique_ptr<wxDialog> MakeTifDialogWindow(FormatDialogModel& model, wxWindow* owner);
std::unique_ptr<wxDialog> MakeEpsDialogWindow(FormatDialogModel& model, wxWindow* owner);

// Registers both views with the program's form of the format dialogs.
void RegisterOptionDialogWindows();

} // namespace rastex
