/*
 * Ties the field names of each kind of database to a common set of slots and builds the
 * manufacturer list, the model list and the record text from them. OpenVehicleDatabaseFile picks
 * the field map by file name and opens the table; FillDbfManufacturerList then scans it and notes
 * where each manufacturer starts. FillDbfModelList and BuildDbfRecordText find their records
 * through those numbers, so the manufacturer list has to be filled again after another table is
 * opened. The functions that read records move the shared reader's current record.
 */
#include "program/model/vehicledata/DbfVehicleFiles.h"

#include "platform/fw/CodePage.h"
#include "program/model/vehicledata/DbfReader.h"

#include <initializer_list>
#include <system_error>
#include <utility>

DbfFieldMap g_DbfFieldMap;
std::vector<int64_t> g_ManufacturerFirstRecord;

namespace {

// The older dialogs held manufacturer and model texts in buffers of 60 bytes.
constexpr size_t kNameCut = 59;
constexpr size_t kTypeAdditionCut = 29;

// Clearing first keeps the names of an earlier kind out of slots that this kind does not list.
void SetSlots(DbfFieldMap& map, std::initializer_list<std::pair<DbfSlot, const char*>> names)
{
    ClearFieldMap(map);
    for (const auto& [slot, name] : names) map.slots[slot] = name;
}

// Changes a to z only; 8-bit letters such as umlauts keep their case, so names that differ there
// do not match.
std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The value of the slot's field in the current record, cut as the older
// buffers cut it.
std::string SlotValue(DbfSlot slot, size_t cut)
{
    const std::string& name = g_DbfFieldMap.slots[slot];
    // Without this test an empty name would match a table field whose own name is empty.
    if (name.empty()) return {};
    std::string value = DbfGetValue(DbfFindField(name));
    if (value.size() > cut) value.resize(cut);
    return value;
}

// The cut comes before the trimming, so leading blanks use up part of it: with a cut of 59, 3
// blanks and 60 letters leave 56 letters.
std::string TrimmedSlotValue(DbfSlot slot, size_t cut)
{
    std::string value = SlotValue(slot, cut);
    DbfTrim(value);
    return value;
}

} // namespace

void ClearFieldMap(DbfFieldMap& map)
{
    for (std::string& s : map.slots) s.clear();
}

void SetFieldMapTesker(DbfFieldMap& map)
{
    SetSlots(map, {{kSlotManufacturer, "HERSTELLER"},
                   {kSlotModel, "VERKBEZ"},
                   {kSlotEmptyMass, "L_GEW"},
                   {kSlotTrack, "SPURWEITE"},
                   {kSlotWheelbase, "RADSTAND"},
                   {kSlotCogDistance, "L_S_VA"},
                   {kSlotLength, "LAENGE"},
                   {kSlotWidth, "BREITE"},
                   {kSlotHeight, "HOEHE"},
                   {kSlotFrontOverhang, "UEBERHANG"},
                   {kSlotClass, "KLASSE"}});
}

// Names a front and a rear track but no common one, so kSlotTrack reads as empty here; with the
// map of SetFieldMapTesker it is the other way round.
void SetFieldMapSelvan(DbfFieldMap& map)
{
    SetSlots(map, {{kSlotManufacturer, "HERSTELLER"},
                   {kSlotModel, "TYPE"},
                   {kSlotEmptyMass, "LEERGEW"},
                   {kSlotFrontTrack, "SPUR_V_CM"},
                   {kSlotRearTrack, "SPUR_H_CM"},
                   {kSlotWheelbase, "RADSTANDM"},
                   {kSlotCogDistance, "SCHWERPKT"},
                   {kSlotLength, "LAENGE_CM"},
                   {kSlotWidth, "BREITE_CM"},
                   {kSlotHeight, "HOEHE_CM"},
                   {kSlotFrontOverhang, "UEBERHANGV"},
                   {kSlotClass, "KLASSE"}});
}

void SetFieldMapUSSpecs(DbfFieldMap& map)
{
    SetSlots(map, {{kSlotManufacturer, "MAKE"},
                   {kSlotModel, "MODEL"},
                   {kSlotEmptyMass, "CW"},
                   {kSlotTrack, "SPURWEITE"},
                   {kSlotFrontTrack, "TWF"},
                   {kSlotRearTrack, "TWR"},
                   {kSlotWheelbase, "WB"},
                   {kSlotCogDistance, "WDIST"},
                   {kSlotLength, "OL"},
                   {kSlotWidth, "OW"},
                   {kSlotHeight, "OH"},
                   {kSlotFrontOverhang, "F1"},
                   {kSlotClass, "KLASSE"}});
}

// The one map that fills the slots after kSlotClass; with the other three, type addition, body,
// gears and the rest read as empty.
void SetFieldMapAdac(DbfFieldMap& map)
{
    SetSlots(map, {{kSlotManufacturer, "AMARKE"},
                   {kSlotModel, "AMODELL"},
                   {kSlotEmptyMass, "TLEERGEW"},
                   {kSlotTrack, "TBREITE"},
                   {kSlotFrontTrack, "TBREITE"},
                   {kSlotRearTrack, "TBREITE"},
                   {kSlotWheelbase, "TRADST"},
                   {kSlotCogDistance, "SCHWERPKT"},
                   {kSlotLength, "TLAENGE"},
                   {kSlotWidth, "TBREITE"},
                   {kSlotHeight, "THOEHE"},
                   {kSlotFrontOverhang, "F1"},
                   {kSlotClass, "KLASSE"},
                   {kSlotTypeAddition, "ATYP"},
                   {kSlotBody, "AKAROSS"},
                   {kSlotGears, "AGANGANZ"},
                   {kSlotPower, "TPS"},
                   {kSlotTorque, "TNM"},
                   {kSlotDrive, "TANTRIEB"},
                   {kSlotRoofLoad, "TDACHLAST"},
                   {kSlotAcceleration, "TBESCH"},
                   {kSlotMaxSpeed, "TVMAX"},
                   {kSlotRatedPowerSpeed, "TPSUPM"},
                   {kSlotMaxTorqueSpeed, "TNMUPM"},
                   {kSlotTireSize, "TREIFEN"}});
}

// The first match wins, so the order matters: a name holding both SPE and ADAC counts as
// kDbKindUSSpecs. Lower-case names match nothing, which is why the caller converts them first.
int DetectDatabaseKind(std::string_view name)
{
    const auto holds = [name](std::string_view part) { return name.find(part) != std::string_view::npos; };
    if (name == "KFZDATEN.DBF" || name == "DRUMSEL.DBF") return kDbKindTesker;
    if (name == "DATUSE.DBF") return kDbKindSelvan;
    if (holds("SDATA")) return kDbKindUSSpecs;
    if (holds("SPE")) return kDbKindUSSpecs;
    if (holds("ADAC")) return kDbKindAdac;
    if (holds("JAPAN")) return kDbKindJapan;
    if (holds("KZV")) return kDbKindKZV;
    return kDbKindNone;
}

std::optional<int> OpenVehicleDatabaseFile(const std::filesystem::path& file)
{
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    const int kind = DetectDatabaseKind(Upper(file.filename().string()));
    switch (kind) {
    case kDbKindSelvan: SetFieldMapSelvan(g_DbfFieldMap); break;
    case kDbKindUSSpecs: SetFieldMapUSSpecs(g_DbfFieldMap); break;
    case kDbKindAdac: SetFieldMapAdac(g_DbfFieldMap); break;
    // Also taken for an unknown name and for the two SQLite kinds, which are not opened below.
    default: SetFieldMapTesker(g_DbfFieldMap); break;
    }
    // The kind is returned whether or not DbfOpen succeeds, so it tells what the file is, not that
    // a table is open.
    if (kind >= kDbKindTesker && kind <= kDbKindAdac) DbfOpen(file);
    return kind;
}

// Compares each record with the one before it only: manufacturers A, A, B, A give the list A, B, A
// with first records 1, 3 and 4. The comparison is byte for byte, with blanks and case, while
// FillDbfModelList trims and converts to upper case.
std::vector<std::wstring> FillDbfManufacturerList()
{
    std::vector<std::wstring> list;
    g_ManufacturerFirstRecord.clear();
    // Optional rather than an empty string, so that a first record without a manufacturer still
    // becomes an entry.
    std::optional<std::string> previous;
    for (int64_t n = 1; n <= g_DbfReader.RecordCount(); ++n) {
        if (!DbfReadRecord(n)) break;
        std::string manufacturer = SlotValue(kSlotManufacturer, kNameCut);
        // Takes an X as second character and seven in a row anywhere as the end mark; the size
        // test guards the index.
        if (manufacturer.size() > 1 && manufacturer[1] == 'X' && manufacturer.find("XXXXXXX") != std::string::npos)
            break;
        if (previous && *previous == manufacturer) continue;
        // Both vectors grow together, because the list index is later used to look up the first
        // record.
        list.push_back(fw::DecodeCodePage(manufacturer));
        g_ManufacturerFirstRecord.push_back(n);
        previous = std::move(manufacturer);
    }
    return list;
}

std::vector<std::wstring> FillDbfModelList(const std::wstring& manufacturer, int manufacturerIndex)
{
    std::vector<std::wstring> rows;
    if (manufacturerIndex < 0 || static_cast<size_t>(manufacturerIndex) >= g_ManufacturerFirstRecord.size())
        return rows;
    // The list text is brought to the form the record values get below: 8-bit, cut, trimmed, upper
    // case. Leaving out a step would make the comparison fail for some names.
    std::string wanted = fw::EncodeCodePage(manufacturer);
    if (wanted.size() > kNameCut) wanted.resize(kNameCut);
    DbfTrim(wanted);
    wanted = Upper(wanted);

    const int64_t first = g_ManufacturerFirstRecord[static_cast<size_t>(manufacturerIndex)];
    if (first > g_DbfReader.RecordCount() || !DbfReadRecord(first)) return rows;
    std::string current = Upper(TrimmedSlotValue(kSlotManufacturer, kNameCut));
    // Three X in a row are enough here, against seven in the manufacturer list.
    if (current.size() > 1 && current[1] == 'X' && current.find("XXX") != std::string::npos) return rows;

    const bool adac = g_DbfReader.FileName().find("ADAC") != std::string::npos;
    // The loop head has no step: the next record is read at the end of the body, and a failed read
    // past the last record ends the run. Records with an empty model still get a row, so row k
    // stays record first + k, on which BuildDbfRecordText relies.
    for (int64_t n = first; current == wanted;) {
        std::string model = TrimmedSlotValue(kSlotModel, kNameCut);
        if (adac) model += " " + TrimmedSlotValue(kSlotTypeAddition, kTypeAdditionCut);
        rows.push_back(fw::DecodeCodePage(model));
        if (!DbfReadRecord(++n)) break;
        current = Upper(TrimmedSlotValue(kSlotManufacturer, kNameCut));
    }
    return rows;
}

bool BuildDbfRecordText(std::wstring& text, int manufacturerIndex, int row)
{
    if (manufacturerIndex < 0 || static_cast<size_t>(manufacturerIndex) >= g_ManufacturerFirstRecord.size() || row < 0)
        return false;
    // With a first record of 120, row 2 reads record 122. The row has to come from this
    // manufacturer's model list; the reader checks it against the end of the table, not against
    // the end of the run.
    if (!DbfReadRecord(g_ManufacturerFirstRecord[static_cast<size_t>(manufacturerIndex)] + row)) return false;
    std::string out;
    for (size_t i = 0; i < g_DbfReader.Fields().size(); ++i) {
        std::string value = DbfGetValue(static_cast<int>(i));
        DbfTrim(value);
        out += "\r\n" + g_DbfReader.Fields()[i].name + " \t= " + value + " ";
    }
    text += fw::DecodeCodePage(out);
    return true;
}
