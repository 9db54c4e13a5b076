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
    void ResetView3D() override;
    void ResetCamera3D() override;
    // The textures of the pictures, the project drawing and the vehicles'
    // drawings go back to the device; the 3D window adds its own.
    void ReleaseDeviceTextures3D() override;
    void ResetRecorderWindow(int vehicle) override;
    // The finite-element model document's, while it is installed.
    void ClearFEModel() override;

    // The 3D window's own textures while it exists.
    std::function<void()> view3DTextures;

    // The side-view window while it exists.
    std::function<void(double lengthFactor)> sideViewReset;
    // The 3D view's record, which its library installs.
    std::function<void()> view3DReset;
    std::function<void()> camera3DReset;
};

// The one the program installs at start-up.
ApplicationResetLinks& ProgramLinks();
