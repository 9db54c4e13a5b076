#pragma once
// The services the vehicle models ask of the program: the multibody
// system's subsystem under a point. The application object installs them.
#include "program/vehicle/ModelServices.h"

ModelServices& ApplicationModelServices();
