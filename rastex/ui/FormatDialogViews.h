#pragma once
// The window views of the GIF (800), PCX (400) and JPEG (600) option
// dialogs, made from their models.
#include "rastex/FormatDialogs.h"

#include <memory>

class wxDialog;
class wxWindow;

namespace rastex {

constexpr int kIdDialogOk = 1;
constexpr int kIdDialogCancel = 2;

std::unique_ptr<wxDialog> MakeGifDialog(FormatDialogModel& model, wxWindow* owner);
std::unique_ptr<wxDialog> MakePcxDialog(FormatDialogModel& model, wxWindow* owner);
std::unique_ptr<wxDialog> MakeJpgDialog(FormatDialogModel& model, wxWindow* owner);

// Registers the three views with the program's form.
void RegisterFormatDialogViews();

} // namespace rastex
