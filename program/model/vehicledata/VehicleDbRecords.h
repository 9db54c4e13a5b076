#pragma once
// Records of the vehicle databases taken into a vehicle slot: the passenger-
// car rows, the older dBASE files and the Japanese table. The dialog resets
// the slot first, so whatever a record does not give keeps its default. No
// record ever gives a vehicle more axles than the vehicle record holds.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CCar;

// Texts of the record readers.
enum : uint32_t {
    kStrDriveTrainReset = 3050, // followed by the vehicle's name
    // Not 5135 and 5148: those are the axle names of the vehicle pages.
    kStrNoCogDistance = 1141,
    kStrNoEmptyMass = 1140,
};

// The values of one passenger-car row as the table binds them.
struct KzvRecord {
    std::wstring manufacturer, tradeName, type, drive, width, track, wheelbase, tyreSize;
    std::wstring gears, finalDrive, gearRatios, torqueCurve, maxSpeed;
    std::wstring planDrawings, sideDrawings, model3D, sideViewPicture;
    double emptyMass = 0, length = 0, height = 0, frontOverhang = 0, cogDistance = 0, axles = 0;
    double powerKW = 0, ratedRpm = 0, maxRpm = 0;
    int32_t kind = 0;
};

// The tyre radius [m] of a size text ("185/65R15" -> 0.31075).
double TireRadiusFromSize(const std::wstring& size);

// The row into the vehicle of that slot of g_Cars; nothing for a slot outside
// the table.
void ApplyKzvValues(const KzvRecord& record, int slot);

// The current record of the program's dBASE reader through the field map of
// the open database; text is the row's text in the list, owner the window of
// the message boxes, quiet suppresses them.
void ReadSelvanRecord(void* owner, const std::wstring& text, int slot, int quiet);
void ReadAdacRecord(void* owner, const std::wstring& text, int slot, int quiet);
// Kind 1, or the US specifications when the remembered database's name holds
// "SDATA" or "SPE".
void ReadDbfRecord(void* owner, const std::wstring& text, int slot, int quiet);
// A row of the Japanese table, as its columns' names and texts.
void ApplyJapanColumns(void* owner, const std::vector<std::pair<std::wstring, std::wstring>>& columns,
                       const std::wstring& text, int slot, int quiet);

// Reads a drawing file into a vehicle: the plan view into drawing 0, applied,
// or the side view into its side outline, not applied. The project's drawing
// files install theirs; without one no drawing is read.
using VehicleDrawingReader = bool (*)(CCar& car, const std::wstring& path, int vehicle, bool sideView);
void SetVehicleDrawingReader(VehicleDrawingReader reader);

// Leading number of a text in the C locale, as the C library reads it; 0 when
// the text does not start with one or it is no finite number.
double LeadingNumber(const std::wstring& text);
// Up to max numbers that follow each other, blank separated, from the start.
std::vector<double> LeadingNumbers(const std::wstring& text, size_t max);
