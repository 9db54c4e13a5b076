#pragma once
// The plan view's keys into the windows of other subsystems, while the
// program's windows live.
#include "program/windows/planview/ViewKeyLink.h"

class AppKeyLink : public PlanViewKeyLink {
public:
    // The steering table, as command 7111 opens it.
    void OpenTableDialog(CColvexView& view) override;
    void RunFiniteElementsToEnd() override;
};

// Installs the link unless a test put its own in place; removes only ours.
void InstallAppKeyLink();
void RemoveAppKeyLink();
