#pragma once
// Stands for the friction dialog of the terrain subsystem (dialog 159) run
// for the default friction, until that dialog is built: one number edit for
// g_dDefMue with OK and Cancel. Returns wxID_OK or wxID_CANCEL.
class wxWindow;

int RunDefaultFrictionDialog(wxWindow* owner);
