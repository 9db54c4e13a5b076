#pragma once
// The windows of the plan view's video exports: the file chooser, the
// progress window and the values and diagram windows laid over each frame.
// Installed with the program's windows.
class wxWindow;

void InstallVideoExportWindows(wxWindow* frame);
void RemoveVideoExportWindows();
