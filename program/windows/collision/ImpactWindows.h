#pragma once
// The impact windows' links: the plan view, the run loop and the wizard
// open and reach the impact dialogs through them. Installed once the frame
// exists.
class wxWindow;

// The frame is every window's parent.
void InstallImpactWindows(wxWindow* frame);
void RemoveImpactWindows();
