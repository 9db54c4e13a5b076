#pragma once
// The general simulation and display parameters in the profile (sections
// PARAMETERS and KFZ) and the colours of the 32 vehicle slots.
#include <cstdint>
#include <filesystem>
#include <optional>

// Reads the parameters into the program's globals, bounding those that must
// stay in a range; every slot's colours are read, in use or not.
void LoadParameters();
// Writes them back; the program settings and the slot colours only while no
// vehicle is in use.
void SaveParameters();

enum VehicleColorKind { kFrontColor = 0, kRearColor = 1, kImpactColor = 2 };

// One slot colour (slot 0 to 31) for the default-settings dialog. The read
// takes the front-colour default for every kind and sets nothing when an
// output is missing; false when nothing was read.
bool ReadVehicleColorSetting(int slot, int kind, uint8_t* red, uint8_t* green, uint8_t* blue);
void WriteVehicleColorSetting(int slot, int kind, uint8_t red, uint8_t green, uint8_t blue);

// The vehicle database folder as it exists on disk: the stored (upper-cased)
// absolute path, matched without regard to case where the exact name is
// missing. Nothing for a drive-letter or relative path, or when it is not a folder.
std::optional<std::filesystem::path> ResolveVehicleDBDir();
