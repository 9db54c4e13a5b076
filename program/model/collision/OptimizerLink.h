#pragma once
// The optimiser as the command interpreter and the vehicle keywords reach it.
#include "program/model/collision/OptimizerProgressView.h"
#include "program/core/AutomationLinks.h"

#include <string>

// Answers with g_Optimizer; the application object installs it.
OptimizerLink& ApplicationOptimizerLink();

// Until the optimiser window exists, a run shows its progress in the status
// bar (Esc ends it); the application object installs it as g_pOptimizerFrame.
OptimizerProgressView& StatusBarOptimizerProgress();
// The progress as the optimiser window writes it: trial error e, best error
// b (0 at the end of a run) and the simulated trials n.
std::wstring OptimizerProgressText(double e, double b, int n);
