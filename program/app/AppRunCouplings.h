#pragma once
// The run's links to the program's multibody system; the application object
// installs them.
#include "program/vehicle/RunCouplings.h"

RunCouplings& ApplicationRunCouplings();
