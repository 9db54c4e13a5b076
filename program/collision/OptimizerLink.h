#pragma once
// The optimiser as the command interpreter and the vehicle keywords reach it.
#include "program/core/AutomationLinks.h"

// Answers with g_Optimizer; the application object installs it.
OptimizerLink& ApplicationOptimizerLink();
