#pragma once
// The dry-friction, wet-friction and geometry-change editors the sequence
// editor opens, and the driver-model dialog: their entries in the opener
// table and the driver model's dialog hook.
class wxWindow;

// The frame is the dialogs' parent.
void InstallFurtherPhaseDialogs(wxWindow* frame);
void RemoveFurtherPhaseDialogs();
