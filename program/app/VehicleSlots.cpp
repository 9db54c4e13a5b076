#include "program/app/VehicleSlots.h"

namespace {

int g_rebuilds = 0;
int g_storedStates = 0;

} // namespace

void RebuildDefaultBodies() { ++g_rebuilds; }

int DefaultBodyRebuilds() { return g_rebuilds; }

void StoreStateOfAllVehicles() { ++g_storedStates; }

int StoredStatesOfAllVehicles() { return g_storedStates; }
