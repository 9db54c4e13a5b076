#pragma once
// The image catalogue window of the plan view's help commands. Installed
// with the program's windows.
class wxWindow;

void InstallHelpCommandWindows(wxWindow* frame);
void RemoveHelpCommandWindows();
