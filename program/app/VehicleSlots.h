#pragma once
// Stand-in for the vehicle table until the vehicle record exists: only the
// parts of a slot that the profile parameters and the trailer uncoupling read
// and write. The vehicle table replaces it field for field:
//   VehicleSlot(i).colors[k]        -> g_Cars[i]'s five colour values
//   VehicleSlot(i).bodyColors[k]    -> g_Cars[i]'s two 32-bit values after the per-wheel integers
//   VehicleSlot(i).towingVehicle    -> g_Cars[i]'s towing-vehicle index
//   VehicleSlot(i).towedTrailer     -> g_Cars[i]'s towed trailer index
//   VehicleSlot(i).isTrailer        -> CCar::IsTrailer
//   VehicleSlot(i).listLabel        -> the vehicle's list label (number and name)
//   VehiclesInUse / SetVehiclesInUse -> g_nCars
//   RebuildDefaultBodies            -> UpdateAllNormalCars of the plan view
//   StoreStateOfAllVehicles         -> WriteDataSetAllCars of the project file
#include <cstdint>
#include <string>

constexpr int kVehicleSlotCount = 32;

struct VehicleSlotStandIn {
    uint32_t colors[5] = {};      // front, rear, impact and two more; RGB, red in the low byte
    uint32_t bodyColors[2] = {};
    int32_t towingVehicle = -1;
    int32_t towedTrailer = -1;
    bool isTrailer = false;
    std::wstring listLabel;
};

// Slot 0 to 31; any other index gives a scratch record that nothing reads.
VehicleSlotStandIn& VehicleSlot(int slot);
int16_t VehiclesInUse();
void SetVehiclesInUse(int16_t count);
// Puts every slot back to a fresh record and the count to 0 (tests).
void ResetVehicleSlots();

// Rebuilds every vehicle's default body drawing; counts the calls here.
void RebuildDefaultBodies();
int DefaultBodyRebuilds();

// Every vehicle stores its current state as a data set; counts the calls here.
void StoreStateOfAllVehicles();
int StoredStatesOfAllVehicles();
