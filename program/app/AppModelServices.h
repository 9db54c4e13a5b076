#pragma once
// The services the vehicle models ask of the program: the multibody
// system's subsystem under a point and the moving of recorded motion; and the
// main frame as the recorder's copy needs it. The application object installs them.
#include "program/project/diagrams/RecorderWnd.h"
#include "program/model/vehicle/ModelServices.h"

ModelServices& ApplicationModelServices();
RecorderFrameLink& ApplicationRecorderFrame();
