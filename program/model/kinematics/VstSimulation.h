#pragma once
// The v-s-t table turned into the selected vehicle's driving programme and
// simulated forwards and backwards from the time origin, so that the diagram
// windows show the reconstructed motion.
#include "program/model/kinematics/KinTransfer.h"
#include "program/model/kinematics/VstTable.h"

// Solves and stores the table first. False, changing nothing, without
// vehicles or when the speed after the event at the time origin is unknown.
bool SimulateVstTable(int selected, VstTable& table, int passes, KinResultWindows& windows);
