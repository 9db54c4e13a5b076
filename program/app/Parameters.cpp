/*
 * Moves vehicle colours, simulation limits and display defaults between the application profile
 * and the program's globals. LoadParameters reads texts and integers, bounds a number of them and
 * stores the results; SaveParameters writes globals back as text or integers. A slot colour is the
 * text "red green blue" in the profile and one packed integer in memory, red in the lowest byte;
 * ReadColor and ColorText convert between the two, and the two dialog functions use them without
 * touching g_Cars. ResolveVehicleDBDir works on g_strVehicleDBDir, which LoadParameters fills.
 */
#include "program/app/Parameters.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "platform/fw/StoredPath.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramSettings.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/model/vehicle/Car.h"

#include <cmath>
#include <cwchar>
#include <string>

namespace {

// Section names of the program's own string table.
constexpr const wchar_t* kSectionKfz = L"KFZ";
constexpr const wchar_t* kSectionDirectories = L"DIRECTORIES";
constexpr const wchar_t* kSectionParameters = L"PARAMETERS";

constexpr const wchar_t* kFrontDefaults[12] = {
    L"255   0   0", L"  0   0 255", L"  0 255   0", L"150 150 150", L"  0 255 255", L"255   0 255",
    L"255 128   0", L"  0 128 255", L"128   0 255", L"128 255   0", L"255   0 128", L"255 255 128",
};
constexpr const wchar_t* kRearDefaults[12] = {
    L"128   0   0", L"  0   0 128", L"  0 128   0", L" 75  75  75", L"  0 128 128", L"128   0 128",
    L"128 64   0",  L"  0 64 128",  L"64   0 128",  L"64 128   0",  L"128   0 64",  L"128 128 64",
};
constexpr const wchar_t* kImpactDefault = L"0 0 0";

// Slots 12 to 22 repeat rows 1 to 11, slots 23 to 31 rows 1 to 9.
int DefaultRow(int slot)
{
    // Row 0 serves slot 0 alone. Slot 12 gives 12 - 11 = 1, slot 22 gives 11, slot 23 starts again
    // at 1 and slot 31 gives 9. The slot must lie in 0 to 31: 34 would yield 12, past the twelve
    // rows.
    if (slot < 12) return slot;
    if (slot <= 22) return slot - 11;
    return slot - 22;
}

const wchar_t* const kColorKeyFormats[3] = {L"KFZ%dVORD", L"KFZ%dHINT", L"KFZ%dSTOSS"};

// Keys count slots from one: slot 0 with kRearColor gives KFZ1HINT. The kind indexes the format
// table unchecked, so callers must keep it within 0 to 2.
std::wstring ColorKey(int slot, int kind)
{
    wchar_t key[32];
    std::swprintf(key, 32, kColorKeyFormats[kind], slot + 1);
    return key;
}

// Reads up to three integers as the "%i %i %i" (base 0) or "%d %d %d"
// (base 10) scan does; parts that are not parsed keep their value.
void ScanColorText(const std::wstring& text, int base, long parts[3])
{
    const wchar_t* p = text.c_str();
    for (int k = 0; k < 3; ++k) {
        wchar_t* end = nullptr;
        const long value = std::wcstol(p, &end, base);
        // When no digits were converted, end stays at p, and stopping here leaves this part and
        // the later ones untouched. Of "255,7,7" only 255 is taken, because the comma stops the
        // second conversion.
        if (end == p) return;
        parts[k] = value;
        p = end;
    }
}

// The colour of a stored text; missing parts keep those of the default text.
uint32_t ReadColor(const std::wstring& key, const wchar_t* def, int base)
{
    long parts[3] = {0, 0, 0};
    // The default is scanned first so that the stored text overwrites only the parts it holds: "10
    // 20" over the default "255   0 128" gives 10, 20, 128.
    ScanColorText(def, base, parts);
    ScanColorText(fw::AppProfile().GetString(kSectionKfz, key, def), base, parts);
    // Only the low byte of each part is kept, so no part can spill into its neighbour: 300 becomes
    // 44.
    return static_cast<uint32_t>(parts[0] & 0xFF) | static_cast<uint32_t>(parts[1] & 0xFF) << 8 |
           static_cast<uint32_t>(parts[2] & 0xFF) << 16;
}

std::wstring ColorText(uint32_t color)
{
    // The reverse of ReadColor: 0x0080FF gives "255 128 0".
    return std::to_wstring(color & 0xFF) + L' ' + std::to_wstring(color >> 8 & 0xFF) + L' ' +
           std::to_wstring(color >> 16 & 0xFF);
}

// A text the conversion reads as not-a-number ("nan") would pass every bound
// and reach the simulation's step and friction; it takes the key's default.
double ReadTextDouble(const wchar_t* key, const wchar_t* def)
{
    const double value = KZVLib::LeadingDouble(fw::AppProfile().GetString(kSectionParameters, key, def));
    return std::isnan(value) ? KZVLib::LeadingDouble(std::wstring_view(def)) : value;
}

int32_t ReadInt(const wchar_t* key, int32_t def)
{
    return fw::AppProfile().GetInt(kSectionParameters, key, def);
}

void WriteDouble(const wchar_t* key, double value)
{
    // The format keeps six decimals, so anything finer is lost between a save and the next load.
    fw::AppProfile().WriteString(kSectionParameters, key, fw::FromUtf8(KZVLib::FormatC("%lf", value)));
}

void WriteInt(const wchar_t* key, int32_t value)
{
    fw::AppProfile().WriteInt(kSectionParameters, key, value);
}

// A value below lo or above hi becomes def; the bounds themselves are kept.
double InRangeOr(double value, double lo, double hi, double def)
{
    return (value < lo || value > hi) ? def : value;
}

// Only a to z change; umlauts and other letters keep their case.
std::wstring AsciiUpper(std::wstring text)
{
    for (auto& c : text)
        if (c >= L'a' && c <= L'z') c = c - L'a' + L'A';
    return text;
}

} // namespace

// InitProgramState runs this twice in one reset. The second pass comes after the slots may have
// been zeroed and before the curve colours are copied from m_Colors[0], so it must stay repeatable
// and must fill every slot.
void LoadParameters()
{
    for (int slot = 0; slot < kMaxCars; ++slot) {
        CCar& car = g_Cars[slot];
        const uint32_t front = ReadColor(ColorKey(slot, kFrontColor), kFrontDefaults[DefaultRow(slot)], 0);
        car.m_Colors[0] = car.m_Colors[4] = front;
        car.m_BodyColors[0] = car.m_BodyColors[1] = 0xC0C0C0;
        car.m_Colors[1] = ReadColor(ColorKey(slot, kRearColor), kRearDefaults[DefaultRow(slot)], 0);
        car.m_Colors[2] = ReadColor(ColorKey(slot, kImpactColor), kImpactDefault, 0);
    }

    g_strVehicleDBDir = AsciiUpper(fw::AppProfile().GetString(kSectionDirectories, L"TESKER", L"C:\\"));

    // InRangeOr replaces an outlier instead of clamping it: a stored 2.5 gives 0.8, not 2.0. The
    // step, depth and time limits further down are clamped to the nearest bound.
    g_dDefMue = InRangeOr(ReadTextDouble(L"DEFMUE", L"0.8"), 0.0, 2.0, 0.8);
    g_dBmpZoom = InRangeOr(ReadTextDouble(L"BMPZOOM", L"1.0"), 0.001, 20.0, 1.0);

    const int32_t autosave = fw::AppProfile().GetInt(L"PARAMETERS", L"AUTOSAVEINTER", 1);
    // The bounds are applied before narrowing to 16 bits, so a stored 70000 gives 6 and not a
    // wrapped number; anything below 1 gives 0.
    g_nAutoSaveInter = static_cast<int16_t>(autosave < 1 ? 0 : autosave > 6 ? 6 : autosave);

    const uint32_t refreshMode = static_cast<uint32_t>(ReadInt(L"REFRESHMODE", 4216));
    const int32_t when2Save = ReadInt(L"WHEN2SAVE", 8);
    const int32_t refreshOnMouseMove = ReadInt(L"SCREENREFRESHONMOUSEMOVE", 1);
    if (CRefreshParams* refresh = g_pRefreshParams) {
        refresh->SetRefreshMode(refreshMode);
        refresh->m_nWhen2Save = static_cast<int16_t>(when2Save);
        refresh->m_bRefreshOnMouseMove = refreshOnMouseMove;
    }

    g_dDefReakt = InRangeOr(ReadTextDouble(L"DEFREAKT", L"1.0"), 0.0, 5.0, 1.0);
    g_dDefSchwellen = InRangeOr(ReadTextDouble(L"DEFSCHWELLEN", L"0.2"), 0.0, 5.0, 0.2);

    ReadUnitSettings(AppObject());

    g_EndSim = 0;
    // On unless the user switched it off: without it a first run drives the
    // vehicles through each other.
    g_bCollisionDetection = ReadInt(L"CRASHDETECT", 1);
    g_bRurovDetectTrailer = ReadInt(L"CRASHDETECTTRAILER", 0);
    g_nLastSimRunKind = 0;
    g_bClipCol = ReadInt(L"CLIPCOL", 1);

    // Rounds to three decimals before clamping to 0 to 0.075: 0.0456 becomes floor(45.6 + 0.5) /
    // 1000 = 0.046, and 0.09 ends as 0.075.
    double depth = std::floor(1000.0 * ReadTextDouble(L"EINDRINGEN", L"0.045") + 0.5) / 1000.0;
    if (depth > 0.075) depth = 0.075;
    if (depth < 0.0) depth = 0.0;
    g_dPenetrationDepth = depth;

    // Held within 0.005 to 0.015, so a stored zero or negative step never reaches g_dIntegrStep: 0
    // becomes 0.005.
    double step = ReadTextDouble(L"INTEGRSTEP", L"0.005");
    if (step > 0.015) step = 0.015;
    if (step <= 0.005) step = 0.005;
    g_dIntegrStep = step;

    double tmax = ReadTextDouble(L"TMAX", L"5");
    if (tmax > 20.0) tmax = 20.0;
    // Negative values down to -1 are kept; everything below collapses to exactly -1, so -7 is
    // stored as -1.
    if (tmax <= -1.0) tmax = -1.0;
    g_TMax = tmax;

    g_SaveInter = ReadInt(L"SAVEINTER", 4);

    const double tIncr = ReadTextDouble(L"TINCR", L"0.5");
    const double sIncr = ReadTextDouble(L"SINCR", L"2");
    if (CRefreshParams* refresh = g_pRefreshParams) {
        refresh->m_dTIncr = tIncr;
        refresh->m_dSIncr = sIncr;
    }
}

void SaveParameters()
{
    fw::Profile& profile = fw::AppProfile();
    // With vehicles in use the slot colours stay out of the profile. The kind doubles as the index
    // into m_Colors: 0, 1 and 2 are the entries LoadParameters fills from the same keys.
    if (g_nCars == 0) {
        GetProgramSettings()->Save();
        for (int kind = 0; kind < 3; ++kind)
            for (int slot = 0; slot < kMaxCars; ++slot)
                profile.WriteString(kSectionKfz, ColorKey(slot, kind), ColorText(g_Cars[slot].m_Colors[kind]));
    }

    const CRefreshParams* refresh = g_pRefreshParams;
    WriteDouble(L"BMPZOOM", g_dBmpZoom);
    WriteInt(L"AUTOSAVEINTER", g_nAutoSaveInter);
    // Without a refresh object its keys are not written and keep what the profile already holds.
    if (refresh) {
        WriteInt(L"REFRESHMODE", static_cast<int32_t>(refresh->m_RefreshMode));
        WriteInt(L"WHEN2SAVE", refresh->m_nWhen2Save);
        WriteInt(L"SCREENREFRESHONMOUSEMOVE", refresh->m_bRefreshOnMouseMove);
    }
    WriteDouble(L"DEFREAKT", g_dDefReakt);
    WriteDouble(L"DEFSCHWELLEN", g_dDefSchwellen);
    WriteInt(L"UNITV", AppUnitV());
    WriteInt(L"UNITWAY", AppUnitWay());
    WriteInt(L"ENDSIM", g_EndSim);
    WriteInt(L"CRASHDETECT", g_bCollisionDetection);
    WriteInt(L"CRASHDETECTTRAILER", g_bRurovDetectTrailer);
    WriteInt(L"CLIPCOL", g_bClipCol);
    WriteDouble(L"EINDRINGEN", g_dPenetrationDepth);
    WriteDouble(L"INTEGRSTEP", g_dIntegrStep);
    WriteDouble(L"TMAX", g_TMax);
    WriteInt(L"SAVEINTER", g_SaveInter);
    // LoadParameters does not read this key; InitProgramState does.
    WriteInt(L"LINBRAKELAG", g_LinBrakeLag);
    if (refresh) {
        WriteDouble(L"TINCR", refresh->m_dTIncr);
        WriteDouble(L"SINCR", refresh->m_dSIncr);
    }
}

bool ReadVehicleColorSetting(int slot, int kind, uint8_t* red, uint8_t* green, uint8_t* blue)
{
    if (!red || !green || !blue) return false;
    if (slot < 0 || slot >= kMaxCars || kind < 0 || kind > 2) return false;
    // The dialog's read is decimal: "010" gives 10 here, while the base 0 used by LoadParameters
    // takes the leading zero as octal and gives 8.
    const uint32_t color = ReadColor(ColorKey(slot, kind), kFrontDefaults[DefaultRow(slot)], 10);
    *red = static_cast<uint8_t>(color & 0xFF);
    *green = static_cast<uint8_t>(color >> 8 & 0xFF);
    *blue = static_cast<uint8_t>(color >> 16 & 0xFF);
    return true;
}

// Changes the profile only; the slots in g_Cars take the new colour when LoadParameters next runs.
void WriteVehicleColorSetting(int slot, int kind, uint8_t red, uint8_t green, uint8_t blue)
{
    if (kind < 0 || kind > 2) return;
    fw::AppProfile().WriteString(
        L"KFZ", ColorKey(slot, kind),
        ColorText(red | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue) << 16));
}

std::optional<std::filesystem::path> ResolveVehicleDBDir()
{
    const fw::StoredPathParts parts = fw::SplitStoredPath(g_strVehicleDBDir);
    if (!parts.absolute || parts.root != L"/") return std::nullopt;
    std::wstring relative;
    for (const auto& c : parts.components) relative += (relative.empty() ? L"" : L"/") + c;
    // A path of "/" alone has no components to look up, so the root is returned directly.
    if (relative.empty()) return std::filesystem::path("/");
    auto found = fw::ResolveInFolder("/", relative);
    std::error_code ec;
    // The error-code overload does not throw on a failed file query; it returns false, and the
    // caller gets nothing.
    if (!found || !std::filesystem::is_directory(*found, ec)) return std::nullopt;
    return found;
}
