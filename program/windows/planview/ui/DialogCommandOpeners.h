#pragma once
// The vehicle dialogs and the options sheet of the plan view's commands, as
// the windows have them. Installed with the program's windows.
class wxWindow;

void InstallDialogCommandOpeners(wxWindow* frame);
void RemoveDialogCommandOpeners();
