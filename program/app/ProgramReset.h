#pragma once
// Brings the whole program back to the state of an empty project: at
// start-up, for a new project and before a project file is read.
#include "program/core/OccupantReplay.h"
#include <cstdint>

// first: 1 only for the reset of the start-up sequence. op: the project
// operation that causes the reset (0 for a new project and at start-up); an
// undo snapshot (105) keeps the occupant-solver replay. Runs without windows.
void InitProgramState(int16_t first, int32_t op);

// What the reset reaches in windows and subsystems that are built later: each
// owner installs its part; without one there is nothing there to reset.
class ProgramResetLinks {
public:
    virtual ~ProgramResetLinks() = default;

    // The diagram windows repaint from scratch after their list was reset.
    virtual void InvalidateDiagramWindows() {}
    // The 3D window: its device textures released (its eight lights are reset before); the
    // vehicles shown, the status caption emptied, the ground texture's angle 0
    // and shown; its camera back to the defaults.
    virtual void ReleaseDeviceTextures3D() {}
    virtual void ResetView3D() {}
    virtual void ResetCamera3D() {}
    // The occupant-solver result replay of the 3D window.
    virtual void ClearOccupantReplay() { TheOccupantReplay().Clear(); }
    // The finite-element model and its results.
    virtual void ClearFEModel() {}
    // The side-view window's display values: length factor, scale 100, setting 0.
    virtual void ResetSideView(double lengthFactor) { (void)lengthFactor; }
    // The scene engine's render queue is emptied.
    virtual void ClearRenderQueue() {}
    // The recorder window forgets the vehicle's data.
    virtual void ResetRecorderWindow(int vehicle) { (void)vehicle; }
};

// Installs links (not owned); null restores the one where nothing is there.
void SetProgramResetLinks(ProgramResetLinks* links);
ProgramResetLinks& ProgramResetLink();
