#pragma once
// The run's links to the program's multibody system and to the diagram
// windows rebuilt after each pass and at the end; the application object
// installs them.
#include "program/model/vehicle/RunCouplings.h"

RunCouplings& ApplicationRunCouplings();

// Every visible diagram window rebuilds its curves and repaints, unless the
// optimiser or the refresh settings hold screen updates back.
void RebuildVisibleDiagramWindows();

// The 3D window redraws after each pass when it is shown, held back as the
// diagram windows are.
void RedrawVisible3DWindow();
