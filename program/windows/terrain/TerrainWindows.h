#pragma once
// The terrain windows' links: the plan view opens the polygon dialogs and
// the application its road sheet through them. Installed once the frame exists.
class wxWindow;

// The frame is every dialog's parent.
void InstallTerrainWindows(wxWindow* frame);
void RemoveTerrainWindows();
