#pragma once
// The older vehicle databases on the dBASE reader: which field holds which
// vehicle value in each kind of file, the kind of a database file, its
// manufacturer list, the models of one manufacturer and a record as text.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Database kinds, as the dialog and the record readers number them.
enum : int {
    kDbKindNone = -1,
    kDbKindTesker = 1,  // KFZDATEN.DBF, DRUMSEL.DBF
    kDbKindSelvan = 2,  // DATUSE.DBF
    kDbKindUSSpecs = 3, // SData.., SPE..
    kDbKindAdac = 4,
    kDbKindKZV = 5,   // SQLite
    kDbKindJapan = 6, // SQLite
};

// Slots of the field map: the vehicle value each one names a field for.
enum DbfSlot : int {
    kSlotManufacturer,
    kSlotModel,
    kSlotEmptyMass,
    kSlotTrack,
    kSlotFrontTrack,
    kSlotRearTrack,
    kSlotWheelbase,
    kSlotCogDistance,
    kSlotLength,
    kSlotWidth,
    kSlotHeight,
    kSlotFrontOverhang,
    kSlotClass,
    kSlotTypeAddition,
    kSlotBody,
    kSlotGears,
    kSlotPower,
    kSlotTorque,
    kSlotDrive,
    kSlotRoofLoad,
    kSlotAcceleration,
    kSlotMaxSpeed,
    kSlotRatedPowerSpeed,
    kSlotMaxTorqueSpeed,
    kSlotTireSize,
    kDbfSlotCount
};

// One 8-bit field name per slot; an empty slot names no field.
struct DbfFieldMap {
    std::array<std::string, kDbfSlotCount> slots;
};

// The map the record readers use, as the last opened database set it.
extern DbfFieldMap g_DbfFieldMap;
// Entry i: the number of the first record of the manufacturer at index i of
// the manufacturer list; it grows with the list.
extern std::vector<int64_t> g_ManufacturerFirstRecord;

void ClearFieldMap(DbfFieldMap& map);
void SetFieldMapTesker(DbfFieldMap& map);
void SetFieldMapSelvan(DbfFieldMap& map);
void SetFieldMapUSSpecs(DbfFieldMap& map);
void SetFieldMapAdac(DbfFieldMap& map);

// The kind of a database by its file name with extension in upper case.
int DetectDatabaseKind(std::string_view upperFileName);

// Opens the remembered database file: sets the field map of its kind and, for
// the dBASE kinds 1 to 4, opens it in the program's reader (the caller closes
// the previous one). Nothing happens, and no kind is given, when the file
// does not exist.
std::optional<int> OpenVehicleDatabaseFile(const std::filesystem::path& file);

// The manufacturer list of the open dBASE file: each run of records with the
// same manufacturer is one entry; a manufacturer of "X"s ends the file.
// Fills g_ManufacturerFirstRecord.
std::vector<std::wstring> FillDbfManufacturerList();

// The models of the manufacturer at the index, from its first record on as
// long as the records keep its name; the row is the distance from that record.
std::vector<std::wstring> FillDbfModelList(const std::wstring& manufacturer, int manufacturerIndex);

// Reads the record of the row and appends each field as "\r\n<name> \t= <value> ";
// false, and nothing appended, when that record cannot be read.
bool BuildDbfRecordText(std::wstring& text, int manufacturerIndex, int row);
