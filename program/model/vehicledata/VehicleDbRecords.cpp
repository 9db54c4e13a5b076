/*
 * Fills a vehicle slot from records of several database layouts, each with its own units and field
 * names. The readers share one course: copy the raw values in metres, replace what is missing,
 * call UserToModel, then set the name and check the drive train. Defaults are derived from one
 * another, so their order matters. The dBASE readers take the current record through
 * g_DbfFieldMap, so that record and map must be in place before the call; the other two get their
 * values as arguments. A slot number out of range is ignored.
 */
#include "program/model/vehicledata/VehicleDbRecords.h"

#include "kzvlib/KZVWinApp.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "platform/fw/StoredPath.h"
#include "program/core/AppHelpers.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramState.h"
#include "program/model/manoeuvres/VehicleChecks.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicledata/DbfReader.h"
#include "program/model/vehicledata/DbfVehicleFiles.h"

#include <clocale>
#include <locale.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <limits>

namespace {

namespace fs = std::filesystem;

// Null until SetVehicleDrawingReader is called; LoadDrawings then skips the plan and side drawings
// but still handles the picture and the 3D model.
VehicleDrawingReader g_drawingReader = nullptr;

// Database numbers use a decimal point, so they are parsed in the C locale whatever locale the
// program runs in. The object is created once and kept for the life of the process.
locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// The integer part, held in the 32-bit range; 0 for what is no number.
int32_t IntPart(double v)
{
    if (!std::isfinite(v)) return 0;
    // Clamped while still a double, because casting a value outside the target range is undefined.
    return static_cast<int32_t>(std::clamp(std::trunc(v), double(std::numeric_limits<int32_t>::min()),
                                           double(std::numeric_limits<int32_t>::max())));
}

bool Missing(double v)
{
    // The negated comparison also catches NaN, which fails v > 0; infinity needs the second test.
    return !(v > 0.0) || !std::isfinite(v);
}

std::wstring Upper(std::wstring s)
{
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return s;
}

bool Holds(const std::wstring& text, const wchar_t* part)
{
    return text.find(part) != std::wstring::npos;
}

std::wstring Trim(const std::wstring& s, const wchar_t* blanks = L" \t\r\n\f\v")
{
    const size_t first = s.find_first_not_of(blanks);
    // Text of nothing but blanks ends here, since substr with npos as its start would throw.
    if (first == std::wstring::npos) return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

std::wstring Profile(const wchar_t* section, const wchar_t* key, const std::wstring& def)
{
    return fw::AppProfile().GetString(section, key, def);
}

CCar* Slot(int slot)
{
    return slot >= 0 && slot < kMaxCars ? &g_Cars[slot] : nullptr;
}

// Covers the first five axles: the first value for the front axle, the second for the four behind
// it.
void SetAllTracks(CCar& car, double first, double rest)
{
    car.m_AxleData.track[0] = first;
    for (int a = 1; a < 5; ++a) car.m_AxleData.track[a] = rest;
}

// Puts one size on all wheels, width and radius both read from the same text.
void SetTyres(CCar& car, const std::wstring& size)
{
    const double width = ParseTireWidth(size);
    for (CarWheelData& w : car.m_WheelData) w.tireWidth = width;
    car.SetAllTireRadius(TireRadiusFromSize(size));
}

void ReportDriveTrain(CCar& car)
{
    // Validate must run before the torque curve is computed, which is why the callers report first
    // and calculate afterwards.
    if (!car.m_Engine.Validate()) {
        ShowAppMessage(LoadAppString(kStrDriveTrainReset) + car.m_strName, true);
        MessageBeep();
    }
}

// A name from a database column joined to a folder: only a relative path
// without "..", found without regard to case; nothing otherwise.
std::optional<fs::path> FileInFolder(const std::wstring& folder, const std::wstring& name)
{
    if (folder.empty() || name.empty()) return std::nullopt;
    auto found = fw::ResolveInFolder(fw::ToLocalPath(folder), name);
    // With an error code the file test reports a failure as false instead of throwing.
    std::error_code ec;
    if (!found || !fs::is_regular_file(*found, ec)) return std::nullopt;
    return found;
}

std::vector<std::wstring> Words(const std::wstring& text, size_t max)
{
    std::vector<std::wstring> words;
    size_t at = 0;
    while (words.size() < max) {
        at = text.find_first_not_of(L" \t", at);
        if (at == std::wstring::npos) break;
        // The last word has no blank after it; min turns the npos into the end of the text.
        const size_t end = std::min(text.find_first_of(L" \t", at), text.size());
        // Words are cut to 255 characters. The search goes on from the real end of the word, so
        // the cut-off rest does not appear as a word of its own.
        words.push_back(text.substr(at, std::min<size_t>(end - at, 255)));
        at = end;
    }
    return words;
}

// The first file whose name begins with the prefix (letter case aside) in the
// folder, in name order.
std::optional<fs::path> FirstFileWithPrefix(const std::wstring& folder, const std::wstring& stored)
{
    if (folder.empty() || stored.empty()) return std::nullopt;
    const fw::StoredPathParts parts = fw::SplitStoredPath(stored);
    // Stored names that are absolute or carry a root are refused, which keeps the search below the
    // given folder.
    if (parts.absolute || !parts.root.empty() || parts.components.empty()) return std::nullopt;
    std::wstring dir;
    // All components but the last name a subfolder: "a/b12" looks in folder a for files whose
    // names begin with b12.
    for (size_t i = 0; i + 1 < parts.components.size(); ++i) dir += parts.components[i] + L"/";
    const std::wstring prefix = parts.components.back();
    fs::path base = fw::ToLocalPath(folder);
    if (!dir.empty()) {
        auto sub = fw::ResolveInFolder(base, dir);
        if (!sub) return std::nullopt;
        base = *sub;
    }
    std::error_code ec;
    std::vector<fs::path> matches;
    // Both the opening and the stepping report through ec, so an unreadable folder ends the loop
    // without an exception.
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        const std::wstring name = fw::FromUtf8(it->path().filename().string());
        std::error_code kind;
        // The length is compared first, as a name shorter than the prefix cannot match.
        if (name.size() >= prefix.size() && fw::SameNameNoCase(name.substr(0, prefix.size()), prefix) &&
            it->is_regular_file(kind))
            matches.push_back(it->path());
    }
    if (matches.empty()) return std::nullopt;
    // Directory order is unspecified; taking the smallest path gives the same picture on each run.
    return *std::min_element(matches.begin(), matches.end());
}

void LoadDrawings(const KzvRecord& r, CCar& car, int slot)
{
    std::wstring dxfFolder = Profile(L"DIRECTORIES", L"DXFCARPATH", KZVLib::CKZVWinApp::GetModulePath());
    // The separator is needed because the side folder below is built by joining strings.
    if (!dxfFolder.empty() && dxfFolder.back() != L'/' && dxfFolder.back() != L'\\') dxfFolder += L'/';
    if (g_drawingReader) {
        // At most two names are used from the field, split at blanks and tabs; names that lead to
        // no file are passed over.
        for (const std::wstring& name : Words(r.planDrawings, 2))
            if (auto file = FileInFolder(dxfFolder, name))
                g_drawingReader(car, fw::FromUtf8(file->string()), slot, false);
        // Side views lie in a folder beside the plan folder. The step upwards is in the folder
        // part, so the restrictions on the database name still hold.
        const std::wstring sideFolder = dxfFolder + L"../dxf-fhs/seite/";
        for (const std::wstring& name : Words(r.sideDrawings, 2))
            if (auto file = FileInFolder(sideFolder, name))
                g_drawingReader(car, fw::FromUtf8(file->string()), slot, true);
    }
    if (auto picture = FirstFileWithPrefix(Profile(L"DIRECTORIES", L"CARBMPPATH", L""), r.sideViewPicture))
        car.m_DxfTime.LoadSideViewBitmap(fw::FromUtf8(picture->string()));
    car.m_DxfTime.SetColor(car);

    std::wstring modelFolder = Profile(L"DIRECTORIES", L"W61CARPATH", L"");
    fw::AppProfile().WriteString(L"DIRECTORIES", L"W61CARPATH", modelFolder);
    if (!modelFolder.empty()) {
        const std::wstring upper = Upper(r.model3D);
        std::wstring sub;
        // The extension chooses the subfolder regardless of case: "x.w61" is sought as
        // "W61/x.w61". Other extensions are sought directly in the model folder.
        if (upper.size() >= 4 && upper.compare(upper.size() - 4, 4, L".W61") == 0) sub = L"W61/";
        if (upper.size() >= 4 && upper.compare(upper.size() - 4, 4, L".FCE") == 0) sub = L"FCE/";
        if (auto model = FileInFolder(modelFolder, sub + r.model3D))
            car.m_DxfTime.Load3DModel(car, fw::FromUtf8(model->string()));
    }
    car.m_DxfTime.FitSideViewDrawing(car, fw::AppProfile().GetInt(L"SIDEVIEW", L"ROTATEDXF", 0) != 0);
}

// The finish every older reader shares: steps 1 to 3 of the checks.
void FinishChecks(void* owner, CCar& car, double cogDistance, int quiet)
{
    // The quiet flag suppresses the message boxes; the replacement values are set either way.
    CarAxleData& ax = car.m_AxleData;
    if (Missing(ax.emptyMass)) {
        if (!quiet) InfoBox(owner, kStrNoEmptyMass);
        ax.emptyMass = 1500.0;
    }
    // Must come before the wheelbase gets its default below: a distance is not related to a
    // made-up wheelbase but gives 50 %. With both present, 1.2 m on a wheelbase of 2.5 m gives 48
    // %.
    if (ax.axleDist[0] != 0.0 && cogDistance != 0.0 && std::isfinite(cogDistance) && std::isfinite(ax.axleDist[0])) {
        ax.cogPos = cogDistance / ax.axleDist[0] * 100.0;
    } else {
        ax.cogPos = 50.0;
        if (!quiet) InfoBox(owner, kStrNoCogDistance);
    }
    // Lengths that are no positive number are missing too: a negative one
    // would turn the vehicle inside out.
    if (Missing(car.m_dLength)) car.m_dLength = 4.0;
    // Length and width are settled first, because the defaults below are taken from them.
    if (Missing(car.m_dWidth)) car.m_dWidth = 1.7;
    // With the default length of 4 m this gives a wheelbase of 2 m, and the line below an overhang
    // of 0.8 m.
    if (Missing(ax.axleDist[0])) ax.axleDist[0] = car.m_dLength * 0.5;
    if (Missing(car.m_dFrontOverhang)) car.m_dFrontOverhang = car.m_dLength / 5.0;
    // Judged by the front track alone, but replaced on five axles: a width of 1.7 m gives 1.4 m.
    if (Missing(ax.track[0])) SetAllTracks(car, car.m_dWidth - 0.3, car.m_dWidth - 0.3);
    // Zero is allowed for the height, unlike for the lengths above, so Missing is not used here.
    if (!std::isfinite(car.m_dHeight) || car.m_dHeight < 0.0) car.m_dHeight = 0.0;
}

void FinishName(CCar& car, const std::wstring& manufacturer, const std::wstring& text)
{
    // The manufacturer loses white space of several kinds at its ends, the text just its spaces.
    car.m_strName = Trim(manufacturer) + L"-" + Trim(text, L" ");
    car.m_strText[2] = car.m_strName;
}

void FinishDriveTrain(CCar& car)
{
    ReportDriveTrain(car);
    car.m_Engine.CalcTorqueCurve();
}

// The slot's field of the current dBASE record.
std::string SlotText(DbfSlot slot)
{
    const std::string& name = g_DbfFieldMap.slots[slot];
    // A layout without this field leaves its slot name empty; the empty text then becomes 0 in
    // SlotNumber, which the later checks treat as missing.
    return name.empty() ? std::string() : DbfGetValue(DbfFindField(name));
}

double SlotNumber(DbfSlot slot)
{
    return LeadingNumber(fw::DecodeCodePage(SlotText(slot)));
}

double FieldNumber(const char* name)
{
    return LeadingNumber(fw::DecodeCodePage(DbfGetValue(DbfFindField(name))));
}

bool SlotIsMotorcycle()
{
    std::string c = SlotText(kSlotClass);
    DbfTrim(c);
    // Field values are padded, hence the trim; the comparison itself is exact, including letter
    // case.
    return c == "Motorrad";
}

// Manufacturer, model, mass: the start of every dBASE reader.
void ReadIdentity(CCar& car)
{
    car.m_strText[0] = fw::DecodeCodePage(SlotText(kSlotManufacturer));
    car.m_strText[1] = fw::DecodeCodePage(SlotText(kSlotModel));
    // The slot may still hold the previous vehicle, whose inertia must not stay with the new one.
    car.m_AxleData.inertia[0] = 0.0;
    car.m_AxleData.emptyMass = SlotNumber(kSlotEmptyMass);
}

} // namespace

void SetVehicleDrawingReader(VehicleDrawingReader reader)
{
    g_drawingReader = reader;
}

// Reads the number at the start and ignores what follows: "1.85 m" gives 1.85, and text without a
// leading number gives 0.
double LeadingNumber(const std::wstring& text)
{
    wchar_t* end = nullptr;
    const double v = wcstod_l(text.c_str(), &end, CLocale());
    // "inf", "nan" and numbers beyond the range are no values of a vehicle.
    return end == text.c_str() || !std::isfinite(v) ? 0.0 : v;
}

std::vector<double> LeadingNumbers(const std::wstring& text, size_t max)
{
    std::vector<double> numbers;
    const wchar_t* at = text.c_str();
    while (numbers.size() < max) {
        wchar_t* end = nullptr;
        const double v = wcstod_l(at, &end, CLocale());
        // Stops at the first text that is no number. White space is the separator, so "1.5 1.4"
        // gives two values but "1.5/1.4" only the first.
        if (end == at) break;
        // A value out of range is kept as 0 rather than skipped, so that the numbers after it keep
        // their positions.
        numbers.push_back(std::isfinite(v) ? v : 0.0);
        at = end;
    }
    return numbers;
}

double TireRadiusFromSize(const std::wstring& size)
{
    std::wstring s = size;
    // For text of nothing but blanks the search returns npos, and min makes the erase take the
    // whole string.
    s.erase(0, std::min(s.find_first_not_of(L" \t\r\n\f\v"), s.size()));
    while (!s.empty() && (s.back() == L' ' || s.back() == L'/')) s.pop_back();
    // Cuts off whatever follows a comma; without one, npos keeps the text whole.
    s = s.substr(0, s.find(L','));
    const double width = ParseTireWidth(s);
    const size_t mark = s.find_first_of(L"RDBSx-");
    // Stand when the text names no aspect ratio or no rim: 82 % of the width, and a rim of 0.3302
    // m, which is 13 inches.
    double aspect = 0.82;
    double rim = 0.3302;
    if (mark != std::wstring::npos) {
        const size_t slash = s.find(L'/');
        // A slash counts only in front of the rim mark, as in "195/65R15"; one further on belongs
        // to something else.
        if (slash != std::wstring::npos && slash < mark) aspect = LeadingNumber(s.substr(slash + 1)) / 100.0;
        rim = LeadingNumber(s.substr(mark + 1)) * 25.4 / 1000.0;
    }
    // Sidewall plus half the rim: with a width of 0.195 m, "195/65R15" gives 0.65 * 0.195 + 0.381
    // / 2 = 0.317 m.
    return aspect * width + rim * 0.5;
}

void ApplyKzvValues(const KzvRecord& r, int slot)
{
    CCar* target = Slot(slot);
    if (!target) return;
    CCar& car = *target;
    CarAxleData& ax = car.m_AxleData;
    CarEngineData& eng = car.m_Engine;

    ax.inertia[0] = 0.0;
    ax.emptyMass = r.emptyMass;

    const std::vector<double> tracks = LeadingNumbers(r.track, 3);
    // One number serves five axles. With two, the second is for axle 2 and the rest return to the
    // first: "1.5 1.4" gives 1.5, 1.4, 1.5, 1.5, 1.5. A third number is for axles 3 to 5. Without
    // numbers the slot's tracks stay for now.
    if (!tracks.empty()) {
        const double a = tracks[0];
        const double b = tracks.size() > 1 ? tracks[1] : a;
        const double rest = tracks.size() > 2 ? tracks[2] : a;
        ax.track[0] = a;
        ax.track[1] = b;
        for (int i = 2; i < 5; ++i) ax.track[i] = rest;
    }
    const std::vector<double> dists = LeadingNumbers(r.wheelbase, 2);
    if (!dists.empty()) {
        ax.axleDist[0] = dists[0];
        // The first number is the distance between axles 1 and 2; the second, or the first again
        // if it is alone, fills the remaining gaps.
        for (int i = 1; i < 4; ++i) ax.axleDist[i] = dists.size() > 1 ? dists[1] : dists[0];
    }

    car.m_dLength = r.length;
    car.m_dWidth = LeadingNumber(r.width);
    car.m_dHeight = r.height;
    car.m_dFrontOverhang = r.frontOverhang;
    car.m_strText[0] = r.manufacturer;
    car.m_strText[1] = r.tradeName;

    std::wstring gears = r.gears;
    // Blanking everything but digits lets the number be found anywhere in the text: "AT 6" gives
    // 6. Text without digits gives 0.
    for (wchar_t& c : gears)
        if (c < L'0' || c > L'9') c = L' ';
    eng.gearCount = std::clamp(IntPart(LeadingNumber(gears)), 0, 6);

    eng.maxRpm = IntPart(r.maxRpm);
    // Converts kilowatts to metric horsepower: 73.6 kW becomes 100.
    eng.power = r.powerKW / 0.736;
    eng.ratedRpm = IntPart(r.ratedRpm);
    eng.maxSpeed = LeadingNumber(r.maxSpeed);
    eng.ratio[0] = LeadingNumber(r.finalDrive);

    const std::vector<double> ratios = LeadingNumbers(r.gearRatios, 16);
    // Entry 0 is the final drive, set above; gears the record does not list get ratio 1.
    for (int g = 1; g <= 16; ++g) eng.ratio[g] = g <= static_cast<int>(ratios.size()) ? ratios[g - 1] : 1.0;

    // Neither branch below fills the whole curve, so points from the slot's former vehicle are
    // cleared first.
    for (int p = 0; p < 20; ++p) eng.curve[p] = 0.0;
    size_t torqueCount = 0;
    if (!r.torqueCurve.empty() && r.torqueCurve[0] == L'*') {
        // The asterisk only marks the form and would stop the number parser, so a blank takes its
        // place.
        const std::vector<double> n = LeadingNumbers(L" " + r.torqueCurve.substr(1), 20);
        torqueCount = n.size();
        // Numbers the text does not hold leave their point at 0.
        const auto at = [&n](size_t i) { return i < n.size() ? n[i] : 0.0; };
        // Picks list positions 1, 3.5, 6, 8.5, 11 and 13.5, which are 2.5 apart; a half position
        // is the mean of its neighbours, so 100 and 110 give 105.
        eng.curve[2] = at(1);
        eng.curve[3] = (at(3) + at(4)) / 2.0;
        eng.curve[4] = at(6);
        eng.curve[5] = (at(8) + at(9)) / 2.0;
        eng.curve[6] = at(11);
        eng.curve[7] = (at(13) + at(14)) / 2.0;
    } else {
        const std::vector<double> n = LeadingNumbers(r.torqueCurve, 20);
        torqueCount = n.size();
        // The plain form starts at point 1 and leaves point 0 at zero; the bound of 19 keeps i + 1
        // inside the 20 points.
        for (size_t i = 0; i < n.size() && i < 19; ++i) eng.curve[i + 1] = n[i];
    }

    const std::wstring drive = Upper(r.drive);
    double front = 0.0;
    // The tests run from weakest to strongest and a later match wins: text with both HECK and
    // ALLRAD ends at 0.3. Text that matches none gives 0, pure rear drive.
    if (Holds(drive, L"FRONT") || Holds(drive, L"VORDER") || Holds(drive, L"FWD")) front = 1.0;
    if (Holds(drive, L"HECK") || Holds(drive, L"HINTER") || Holds(drive, L"RWD")) front = 0.0;
    if (Holds(drive, L"ZUSCH. ALLRAD") || Holds(drive, L"ALLRAD") || Holds(drive, L"4X4") || Holds(drive, L"AWD"))
        front = 0.3;
    eng.frontShare = front;

    // Zero, negative or NaN leaves the slot's axle count alone, which the test further down still
    // brings to at least 1.
    if (r.axles > 0.0) ax.axles = std::clamp(IntPart(std::min(r.axles, 1e6)), 1, kMaxAxles);

    // An empty text or "-1" means no size is given, and the tyres stay as they are.
    if (!r.tyreSize.empty() && r.tyreSize != L"-1") SetTyres(car, r.tyreSize);

    if (Missing(car.m_dLength)) car.m_dLength = 4.0;
    if (Missing(car.m_dWidth)) car.m_dWidth = 1.7;
    if (Missing(car.m_dFrontOverhang)) car.m_dFrontOverhang = car.m_dLength / 5.0;
    if (Missing(car.m_dHeight)) car.m_dHeight = 0.0;
    // This reader takes no quiet flag, so a missing mass is reported whenever it occurs.
    if (Missing(ax.emptyMass)) {
        InfoBox(nullptr, kStrNoEmptyMass);
        ax.emptyMass = 1500.0;
    }
    if (Missing(ax.track[0])) SetAllTracks(car, car.m_dWidth - 0.3, car.m_dWidth - 0.3);
    if (Missing(ax.axleDist[0])) ax.axleDist[0] = car.m_dLength * 0.5;

    if (r.cogDistance > 0.0 && std::isfinite(r.cogDistance)) {
        // The wheelbase is positive by now, because its default was filled in above. Unlike in
        // FinishChecks, the distance may therefore be related to a substituted wheelbase.
        ax.cogPos = r.cogDistance / ax.axleDist[0] * 100.0;
    } else {
        InfoBox(nullptr, kStrNoCogDistance);
        ax.cogPos = 50.0;
    }

    uint16_t type = 0;
    // The resulting numbers are those the other readers use: 4 for motorcycles, 1 for trucks, 0
    // for cars. Unlisted kinds become 0.
    switch (r.kind) {
    case 8:
    case 12: type = 4; break;
    case 9:
    case 1: type = 1; break;
    case 10: type = 0; break;
    case 11:
        // Depends on the axle count and overrides the centre of gravity, so it must follow both:
        // one axle gives type 5 with 0 %, more give type 6 with 50 %.
        type = ax.axles == 1 ? 5 : 6;
        ax.cogPos = ax.axles == 1 ? 0.0 : 50.0;
        break;
    default: break;
    }
    car.m_nType = type;
    if (ax.axles < 1) ax.axles = 2;

    // Called once the dimensions, type and axle count are final, since the model is derived from
    // them.
    car.UserToModel();
    car.m_strName = r.manufacturer + L"-" + r.tradeName + L" - " + r.type;
    car.m_strText[2] = car.m_strName;

    ReportDriveTrain(car);
    // Two or more numbers count as a curve from the record, which is kept; otherwise one is
    // calculated from the engine values.
    if (torqueCount < 2) eng.CalcTorqueCurve();

    LoadDrawings(r, car, slot);
}

void ReadSelvanRecord(void* owner, const std::wstring& text, int slot, int quiet)
{
    CCar* target = Slot(slot);
    if (!target) return;
    CCar& car = *target;
    ReadIdentity(car);
    // This layout stores centimetres: 148 becomes 1.48 m.
    SetAllTracks(car, SlotNumber(kSlotFrontTrack) / 100.0, SlotNumber(kSlotRearTrack) / 100.0);
    car.m_AxleData.axleDist[0] = SlotNumber(kSlotWheelbase) / 100.0;
    // Kept apart from the vehicle, which stores a percentage; FinishChecks converts it once the
    // wheelbase is known to be usable.
    const double cog = SlotNumber(kSlotCogDistance) / 100.0;
    car.m_dLength = SlotNumber(kSlotLength) / 100.0;
    car.m_dWidth = SlotNumber(kSlotWidth) / 100.0;
    car.m_dHeight = SlotNumber(kSlotHeight) / 100.0;
    car.m_dFrontOverhang = SlotNumber(kSlotFrontOverhang) / 100.0;
    FinishChecks(owner, car, cog, quiet);
    car.m_nType = 0;
    car.UserToModel();
    FinishName(car, car.m_strText[0], text);
    // This kind carries no drive train: its defaults stand, and the user is told.
    ShowAppMessage(LoadAppString(kStrDriveTrainReset) + car.m_strName, true);
    MessageBeep();
}

void ReadAdacRecord(void* owner, const std::wstring& text, int slot, int quiet)
{
    CCar* target = Slot(slot);
    if (!target) return;
    CCar& car = *target;
    CarEngineData& eng = car.m_Engine;
    ReadIdentity(car);
    // Millimetres, less 0.3 m, the same allowance FinishChecks takes off the width: 1780 gives
    // 1.48 m. An empty front field gives -0.3, which counts as missing there.
    SetAllTracks(car, SlotNumber(kSlotFrontTrack) / 1000.0 - 0.3, SlotNumber(kSlotRearTrack) / 1000.0 - 0.3);
    car.m_AxleData.axleDist[0] = SlotNumber(kSlotWheelbase) / 1000.0;
    const double cog = SlotNumber(kSlotCogDistance) / 1000.0;
    car.m_dLength = SlotNumber(kSlotLength) / 1000.0;
    car.m_dWidth = SlotNumber(kSlotWidth) / 1000.0;
    car.m_dHeight = SlotNumber(kSlotHeight) / 1000.0;
    car.m_dFrontOverhang = SlotNumber(kSlotFrontOverhang) / 1000.0;

    // At least three gears, so an empty field gives 3.
    eng.gearCount = std::clamp(IntPart(SlotNumber(kSlotGears)), 3, 6);
    const double rated = SlotNumber(kSlotRatedPowerSpeed);
    // The top engine speed is put 500 above the rated one: 5500 gives 6000.
    eng.maxRpm = IntPart(rated + 500.0);
    eng.power = SlotNumber(kSlotPower);
    eng.ratedRpm = IntPart(rated);
    eng.maxSpeed = SlotNumber(kSlotMaxSpeed);

    const std::wstring drive = Upper(fw::DecodeCodePage(SlotText(kSlotDrive)));
    // Text that matches none of the three words leaves the drive share as the slot had it.
    if (Holds(drive, L"FRONT")) eng.frontShare = 1.0;
    if (Holds(drive, L"HECK")) eng.frontShare = 0.0;
    if (Holds(drive, L"ALLRAD")) eng.frontShare = 0.5;

    SetTyres(car, fw::DecodeCodePage(SlotText(kSlotTireSize)));

    FinishChecks(owner, car, cog, quiet);
    // Set after the checks but before UserToModel, so the model is built with the right type.
    if (SlotIsMotorcycle()) car.m_nType = 4;
    car.UserToModel();
    FinishName(car, car.m_strText[0], text);
    FinishDriveTrain(car);
}

void ReadDbfRecord(void* owner, const std::wstring& text, int slot, int quiet)
{
    CCar* target = Slot(slot);
    if (!target) return;
    CCar& car = *target;
    CarEngineData& eng = car.m_Engine;
    ReadIdentity(car);
    const std::wstring database = Upper(g_strVehicleDBDir);
    double cog = 0.0;
    // The folder name tells the layout: with SDATA or SPE in it, lengths are in centimetres and
    // front and rear have their own tracks; otherwise they are in metres with one track for both.
    if (!Holds(database, L"SDATA") && !Holds(database, L"SPE")) {
        const double track = SlotNumber(kSlotTrack);
        SetAllTracks(car, track, track);
        car.m_AxleData.axleDist[0] = SlotNumber(kSlotWheelbase);
        cog = SlotNumber(kSlotCogDistance);
        car.m_dLength = SlotNumber(kSlotLength);
        car.m_dWidth = SlotNumber(kSlotWidth);
        car.m_dHeight = SlotNumber(kSlotHeight);
        car.m_dFrontOverhang = SlotNumber(kSlotFrontOverhang);
        // Field names of the file, not texts of the user interface.
        eng.gearCount = std::clamp(IntPart(FieldNumber("GETRIEBE")), 0, 6);
        eng.maxRpm = IntPart(FieldNumber("N_MAX"));
        // This layout gives kilowatts, whereas ReadAdacRecord takes its power field unconverted.
        eng.power = FieldNumber("LEISTUNG") / 0.736;
        eng.ratedRpm = IntPart(FieldNumber("N_NENN"));
        eng.maxSpeed = FieldNumber("V_MAX");
        eng.ratio[0] = FieldNumber("GA");
        static const char* const kGears[] = {"G1", "G2", "G3", "G4", "G5", "G6"};
        // The clamp to 6 above keeps the index inside the six field names; ratios beyond the gear
        // count are not touched.
        for (int g = 1; g <= eng.gearCount; ++g) eng.ratio[g] = FieldNumber(kGears[g - 1]);
    } else {
        SetAllTracks(car, SlotNumber(kSlotFrontTrack) / 100.0, SlotNumber(kSlotRearTrack) / 100.0);
        const double wheelbase = SlotNumber(kSlotWheelbase) / 100.0;
        car.m_AxleData.axleDist[0] = wheelbase;
        std::wstring split = fw::DecodeCodePage(SlotText(kSlotCogDistance)).substr(0, 79);
        // Turns separators into blanks so that both numbers of a text such as "55/45" can be read.
        for (wchar_t& c : split)
            if (c < L'0' || c > L'9') c = L' ';
        const std::vector<double> fr = LeadingNumbers(split, 2);
        const double f = fr.size() > 0 ? fr[0] : 0.0;
        const double rear = fr.size() > 1 ? fr[1] : 0.0;
        // The share on the rear axle places the centre of gravity behind the front one: 55 and 45
        // on a 2.5 m wheelbase give 1.125 m. Without usable shares the 0 makes FinishChecks choose
        // 50 %.
        cog = std::fabs(f + rear) > 0.001 ? rear / (f + rear) * wheelbase : 0.0;
        car.m_dLength = SlotNumber(kSlotLength) / 100.0;
        car.m_dWidth = SlotNumber(kSlotWidth) / 100.0;
        car.m_dHeight = SlotNumber(kSlotHeight) / 100.0;
        car.m_dFrontOverhang = SlotNumber(kSlotFrontOverhang) / 100.0;
        const std::wstring make = car.m_strText[0];
        if (Holds(make, L"TRUCK")) car.m_nType = 1;
        if (Holds(make, L"VAN")) {
            const double l = car.m_dLength;
            const double h = car.m_dHeight;
            VehShapeParams shape;
            shape.type = 2;
            // Scales a fixed outline to the record's size: with l = 4.11 m, l * 24 / 137 is 0.72
            // m; the height fractions work the same way in 42nds.
            const double dist[7] = {0.05, l * 2 / 137, l * 6 / 137, l * 24 / 137, 0.03, l * 2 / 137, l * 2 / 137};
            const double height[8] = {0.35, 0.5, h * 24 / 42, h * 27 / 42, 0.35, 0.5, h * 27 / 42, h * 8 / 42};
            std::copy(std::begin(dist), std::end(dist), shape.dist);
            std::copy(std::begin(height), std::end(height), shape.height);
            car.SetVehicleShape(shape);
        }
    }
    FinishChecks(owner, car, cog, quiet);
    if (SlotIsMotorcycle()) car.m_nType = 4;
    car.UserToModel();
    FinishName(car, car.m_strText[0], text);
    FinishDriveTrain(car);
}

void ApplyJapanColumns(void* owner, const std::vector<std::pair<std::wstring, std::wstring>>& columns,
                       const std::wstring& text, int slot, int quiet)
{
    CCar* target = Slot(slot);
    if (!target) return;
    CCar& car = *target;
    CarEngineData& eng = car.m_Engine;
    car.m_AxleData.inertia[0] = 0.0;
    // No column supplies the overhang, so the zero makes FinishChecks put in a fifth of the
    // length.
    car.m_dFrontOverhang = 0.0;
    std::wstring nameMake;
    static const wchar_t* const kTrucks[] = {L"REFRIGERATOR TRUCK",
                                             L"REFUSE COLLECTOR",
                                             L"SEPTIC SERVICE TRUCK",
                                             L"SNOWPLOW",
                                             L"TANK LORRY",
                                             L"TRACTOR TRACK",
                                             L"VEHICLE CARRIER",
                                             L"FIRE FIGHTING TRUCK",
                                             L"AMBULANCE",
                                             L"BUSES",
                                             L"CONCRETE MIXER",
                                             L"CONTAINER TRUCK",
                                             L"CRANE TRUCK",
                                             L"DUMP TRUCK",
                                             L"LIGHT COMMERCIAL VEHICLES",
                                             L"LIGHT DUTY TRUCK",
                                             L"MEDIUM HEAVY TRUCK",
                                             L"MINI TRUCK",
                                             L"TRUCK"};
    // Columns may come in any order, and unknown names are ignored. A column that is absent leaves
    // the slot's former value for the checks.
    for (const auto& [columnName, value] : columns) {
        const std::wstring name = Upper(columnName);
        if (name == L"CURBVEHICLEWEIGHTKG")
            car.m_AxleData.emptyMass = LeadingNumber(value);
        else if (name == L"MANUFACTURER") {
            car.m_strText[0] = value;
            // The display name uses at most 59 characters of the manufacturer, while the stored
            // text stays complete.
            nameMake = Trim(value.substr(0, 59));
        } else if (name == L"NAME")
            car.m_strText[1] = value;
        else if (name == L"LENGTHMM")
            car.m_dLength = LeadingNumber(value) / 1000.0;
        else if (name == L"WIDTHMM")
            car.m_dWidth = LeadingNumber(value) / 1000.0;
        else if (name == L"HEIGHTMM")
            car.m_dHeight = LeadingNumber(value) / 1000.0;
        else if (name == L"WHEELBASEMM")
            car.m_AxleData.axleDist[0] = LeadingNumber(value) / 1000.0;
        else if (name == L"TREADSF_RMM") {
            const size_t slash = value.find(L'/');
            // Front and rear in millimetres: "1480/1460" gives 1.48 and 1.46 m. Without a slash
            // the tracks are not changed.
            if (slash != std::wstring::npos)
                SetAllTracks(car, LeadingNumber(value.substr(0, slash)) / 1000.0,
                             LeadingNumber(value.substr(slash + 1)) / 1000.0);
        } else if (name == L"MAXPOWERPS")
            eng.power = LeadingNumber(value);
        else if (name == L"MAXPOWER_RPM")
            eng.maxRpm = eng.ratedRpm = IntPart(LeadingNumber(value));
        else if (name == L"TYPE") {
            // Compared as a whole, not searched for a part; a type outside these lists leaves the
            // slot's type unchanged.
            const std::wstring type = Upper(value);
            if (type == L"CAR")
                car.m_nType = 0;
            else if (type == L"MOT")
                car.m_nType = 4;
            else if (std::find(std::begin(kTrucks), std::end(kTrucks), type) != std::end(kTrucks))
                car.m_nType = 1;
        }
    }
    // The table has no centre of gravity: the finish puts it in the middle.
    FinishChecks(owner, car, 0.0, quiet);
    car.UserToModel();
    FinishName(car, nameMake, text);
    FinishDriveTrain(car);
}
