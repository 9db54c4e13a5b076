#pragma once
// The program's own reset links: what the state reset reaches in the
// subsystems that exist headless. Windows fill their parts as they come.
#include "program/app/ProgramReset.h"

class ApplicationResetLinks : public ProgramResetLinks {
public:
    void ClearRenderQueue() override;
};

// The one the program installs at start-up.
ApplicationResetLinks& ProgramLinks();
