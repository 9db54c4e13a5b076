#pragma once
// The dialogs of the plan view's model commands that the window layer has
// already: the news dialog. Installed with the program's windows.
class wxWindow;

void InstallModelCommandDialogs(wxWindow* parent);
void RemoveModelCommandDialogs();
