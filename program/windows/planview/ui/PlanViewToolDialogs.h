#pragma once
// The dialogs of the plan view's own tools, given to the view's hooks and to
// the application while the program's windows live.
class wxWindow;

void InstallPlanViewToolDialogs(wxWindow* frame);
void RemovePlanViewToolDialogs();
