/*
 * Counts the rebuild requests in one counter for the program.
 */
#include "program/app/VehicleSlots.h"

namespace {

int g_rebuilds = 0;

} // namespace

void RebuildDefaultBodies() { ++g_rebuilds; }

int DefaultBodyRebuilds() { return g_rebuilds; }
