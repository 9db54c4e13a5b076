#pragma once
// The dialogs of the plan view's scene commands that the window layer has
// already: the picture colour dialogs and the scanner import. Installed with
// the program's windows.
class wxWindow;

void InstallSceneCommandDialogs(wxWindow* parent);
void RemoveSceneCommandDialogs();
