#pragma once
// The program's own reset links: what the state reset reaches in the
// subsystems that exist headless. Windows fill their parts as they come.
#include "program/app/ProgramReset.h"

#include <functional>

class ApplicationResetLinks : public ProgramResetLinks {
public:
    void ClearRenderQueue() override;
    void ResetSideView(double lengthFactor) override;
    void InvalidateDiagramWindows() override;
    void ResetRecorderWindow(int vehicle) override;

    // The side-view window while it exists.
    std::function<void(double lengthFactor)> sideViewReset;
};

// The one the program installs at start-up.
ApplicationResetLinks& ProgramLinks();
