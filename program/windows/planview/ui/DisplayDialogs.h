#pragma once
// The default-settings dialog behind the plan view's display commands.
// Installed with the program's windows; a link a test put in place stays.
class wxWindow;

void InstallDisplayDialogs(wxWindow* parent);
void RemoveDisplayDialogs();
