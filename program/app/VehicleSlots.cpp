#include "program/app/VehicleSlots.h"

namespace {

VehicleSlotStandIn g_slots[kVehicleSlotCount];
VehicleSlotStandIn g_scratch;
int16_t g_count = 0;
int g_rebuilds = 0;
int g_storedStates = 0;

} // namespace

VehicleSlotStandIn& VehicleSlot(int slot)
{
    if (slot < 0 || slot >= kVehicleSlotCount) {
        g_scratch = {};
        return g_scratch;
    }
    return g_slots[slot];
}

int16_t VehiclesInUse() { return g_count; }

void SetVehiclesInUse(int16_t count)
{
    g_count = count < 0 ? 0 : count > kVehicleSlotCount ? kVehicleSlotCount : count;
}

void ResetVehicleSlots()
{
    for (auto& slot : g_slots) slot = {};
    g_count = 0;
}

void RebuildDefaultBodies() { ++g_rebuilds; }

int DefaultBodyRebuilds() { return g_rebuilds; }

void StoreStateOfAllVehicles() { ++g_storedStates; }

int StoredStatesOfAllVehicles() { return g_storedStates; }
