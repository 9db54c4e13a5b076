#pragma once
// The oldest storage form of a vehicle, kept behind the tagged blocks of the
// project file: its name, geometry, suspension, wheels, masses and start
// state in a fixed order whose length follows from the version alone.
#include <cstdint>

class CCar;

namespace Zeichna {
class CBinInputFile;
class CBinOutputFile;
} // namespace Zeichna

// Wheel slots per array at a file version: 6, 10 or 40.
int LegacyWheelSlots(int32_t version);
// The bytes of a record of the version with n wheel slots.
uint64_t LegacyVehicleRecordBytes(int32_t version, int n);

// Writes the record of the vehicle at `index` for the target version (its
// Euler angles brought up to date first). 0.
int WriteLegacyVehicleRecord(Zeichna::CBinOutputFile& file, CCar& car, int16_t index, int32_t version);

// Reads a record of the file's version with n wheel slots into the vehicle.
// 0, or 2 when the record is cut short or holds values out of range
// (message 1117 shown here); the vehicle is then left unchanged.
int ReadLegacyVehicleRecord(Zeichna::CBinInputFile& file, CCar& car, int16_t index, int32_t version, int n);

// The same for vehicle `index` of the vehicle table; a null stream reads or
// writes nothing and gives 0, an index outside the table gives 2.
int WriteLegacyVehicleRecord(Zeichna::CBinOutputFile* file, int16_t index, int32_t version);
int ReadLegacyVehicleRecord(Zeichna::CBinInputFile* file, int16_t index, int32_t version, int n);
