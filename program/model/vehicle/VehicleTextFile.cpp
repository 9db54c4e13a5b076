/*
 * Fills one record of the vehicle table from a file of "key: value" lines. LoadVehicleFile sends
 * XML files to the registered importer and reads any other file into memory for
 * ReadVehicleTextFile. That function takes line after line from the reader and lets ApplyKey write
 * the values straight into the record, while those that depend on other lines wait in a ReadState.
 * After the last line it checks the drive train, derives what the file left out and finally calls
 * UserToModel, so the finishing steps must keep their order.
 */
#include "program/model/vehicle/VehicleTextFile.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/CodePage.h"
#include "platform/tensa/Units.h"
#include "program/core/AppHelpers.h"
#include "program/core/MessageBoxes.h"
#include "program/model/vehicle/ModelFile.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/SimHelpers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <limits>
#include <strings.h>
#include <unistd.h>

namespace {

constexpr uint32_t kStrLineWithoutColon = 1138;
constexpr uint32_t kStrInvalidDriveTrain = 3050;

// While this is null, loading an XML file fails with result 2.
VehicleXmlImporter g_xmlImporter = nullptr;

bool IsAsciiAlnum(unsigned char c)
{
    // Bytes from 0x80 up do not count, whatever the locale, so a key begins at its first ASCII
    // letter or digit.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// a to z and the lower-case CP437 umlauts ü, ä, ö.
char UpperKeyChar(unsigned char c)
{
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    switch (c) {
    case 0x81: return static_cast<char>(0x9A);
    case 0x84: return static_cast<char>(0x8E);
    case 0x94: return static_cast<char>(0x99);
    default: return static_cast<char>(c);
    }
}

std::string Trim(const std::string& s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t b = 0, e = s.size();
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// The numbers of a "%d %lf ..." value as sscanf reads them: the count read
// before the first that is not a number.
int ScanInt(const char*& p, int& out)
{
    // p moves only on success, so the next scan goes on right behind the number. Values beyond int
    // are clamped: "3000000000" gives 2147483647.
    char* end = nullptr;
    const long long v = std::strtoll(p, &end, 10);
    if (end == p) return 0;
    out = static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    p = end;
    return 1;
}

int ScanDouble(const char*& p, double& out)
{
    char* end = nullptr;
    // The C locale keeps the point as decimal separator whatever language the user has set.
    const double v = strtod_l(p, &end, KZVLib::CLocale());
    // "nan", "inf" and overflows count as no number: no vehicle value takes them.
    if (end == p || !std::isfinite(v)) return 0;
    out = v;
    p = end;
    return 1;
}

// "%d %lf": the pair read, or false when either is missing.
bool ScanIndexValue(const std::string& value, int& i, double& v)
{
    // The integer has to be scanned first because it moves p to the second number: "2 0.35" gives
    // 2 and 0.35. With "2" alone the result is false, although i is already set.
    const char* p = value.c_str();
    return ScanInt(p, i) && ScanDouble(p, v);
}

int ScanDoubles(const std::string& value, double* out, int n)
{
    // Entries after the first unreadable number keep what they held: "1.2 3.4 x" changes two
    // values only.
    const char* p = value.c_str();
    int read = 0;
    while (read < n && ScanDouble(p, out[read])) ++read;
    return read;
}

// The texts are upper-case because the type read from the file is upper-cased before the
// comparison, which is exact.
struct TypeName {
    const char* text;
    uint16_t type;
};
constexpr TypeName kTypes[] = {
    {"PKW", 0},         {"LKW", 1},       {"MAUER", 2},          {"BAUM", 3},
    {"MOTORRAD", 4},    {"ANHAENGER", 5}, {"ANH. UNGELENKT", 5}, {"ANH. GELENKT", 6},
    {"SATTELAUF", 7},   {"INSASSE", 8},   {"TRAMWAY", 9},        {"ANH. LOAD", 10},
    {"PEDESTRIAN", 11},
};

// Wheel 0, 2, 4 (left) or 1, 3, 5 (right) of axles 1 to 3 for the per-wheel keys.
bool WheelOfKey(const std::string& key, const char* prefix, int& wheel)
{
    static const char* const kSuffix[6] = {" 1. ACHSE LI", " 1. ACHSE RE", " 2. ACHSE LI",
                                           " 2. ACHSE RE", " 3. ACHSE LI", " 3. ACHSE RE"};
    // After the prefix the rest must equal a suffix completely: "DAEMPFUNG 2. ACHSE RE" gives
    // wheel 3. Without a match, wheel is left unchanged.
    const size_t n = std::strlen(prefix);
    if (key.compare(0, n, prefix) != 0) return false;
    for (int w = 0; w < 6; ++w) {
        if (key.compare(n, std::string::npos, kSuffix[w]) == 0) {
            wheel = w;
            return true;
        }
    }
    return false;
}

// Holds what can be settled only after the last line, since the keys may come in any order.
// Without a type line the text stays "PKW", which is type 0.
struct ReadState {
    VehShapeParams shape;
    bool shapeRead = false;
    std::string typeText = "PKW";
    double cogDistance = 0; // [m] behind the front axle, 0 when not given
};

// Handles one line, with key and value already trimmed and the key upper-cased. An unknown key
// falls through the chain without effect, which is also how comment lines are dropped.
void ApplyKey(CCar& car, const std::string& key, const std::string& value, ReadState& st)
{
    CarAxleData& ax = car.m_AxleData;
    CarEngineData& eng = car.m_Engine;
    // A value that is not finite reads as one that does not parse.
    const double leading = KZVLib::LeadingDouble(value);
    const double num = std::isfinite(leading) ? leading : 0.0;
    const int inum = KZVLib::LeadingInt(fw::DecodeCodePage(value));
    // Most lengths in the file are millimetres and are stored in metres: 2500 becomes 2.5.
    const double mm = num / 1000.0;
    int wheel = 0;

    if (key == "ANZAHL DER ACHSEN") {
        // A missing or unreadable number counts as 0 and so gives one axle.
        ax.axles = inum > kMaxAxles ? kMaxAxles : (inum < 2 ? 1 : inum);
    } else if (key == "LEERGEWICHT TOTAL") {
        ax.emptyMass = num > 0.1 ? num : 0.1;
    } else if (key == "TRAEGHEITSMOMENT1") {
        ax.inertia[0] = num;
    } else if (key == "TRAEGHEITSMOMENT2") {
        ax.inertia[1] = num;
    } else if (key == "TRAEGHEITSMOMENT3") {
        ax.inertia[2] = num;
    } else if (key == "SCHWERPUNKTSHOEHE") {
        ax.cogHeight = mm;
        ax.loadedCogHeight = mm;
        ax.startPos.z = mm;
    } else if (key == "ACHSABSTAND") {
        ax.axleDist[0] = mm;
    } else if (key == "ACHSABSTAND23") {
        ax.axleDist[1] = mm;
    } else if (key == "SPURWEITE VORN") {
        ax.track[0] = mm;
    } else if (key == "SPURWEITE HINTEN") {
        ax.track[1] = mm;
    } else if (key == "SPURWEITE ACHSE 3" || key == "SPURWEITE LETZ. ACHSE") {
        ax.track[2] = mm;
    } else if (key == "SCHWERPUNKTSLAGE") {
        ax.cogPos = num;
    } else if (key == "SCHWERPUNKTSABSTAND") {
        // Kept aside because the axle distance needed to convert it may come on a later line.
        st.cogDistance = mm;
    } else if (key == "LAENGE") {
        car.m_dLength = mm;
    } else if (key == "BREITE") {
        car.m_dWidth = mm;
    } else if (key == "HOEHE") {
        car.m_dHeight = mm;
    } else if (key == "UEBERHANG VORN") {
        car.m_dFrontOverhang = mm;
    } else if (key == "UEBERHANG HINTEN") {
    } else if (WheelOfKey(key, "ELASTIZITAET", wheel)) {
        car.m_WheelData[wheel].stiffness = num;
    } else if (WheelOfKey(key, "DAEMPFUNG", wheel)) {
        car.m_WheelData[wheel].damping = num;
    } else if (WheelOfKey(key, "SCHRAEGLAUFWINKEL", wheel)) {
        car.m_WheelData[wheel].maxSlipAngle = num;
    } else if (key == "ABS") {
        // The presence of the line switches this on, even with a value of 0.
        car.m_bABS = 1;
        ax.absCycleTime = num;
    } else if (key == "FAHRZEUGTYP") {
        st.typeText.clear();
        for (char c : value) st.typeText += UpperKeyChar(static_cast<unsigned char>(c));
    } else if (key == "MAX. LEISTUNG [PS]") {
        eng.power = num;
    } else if (key == "MAX. GESCHWINDIGKEIT [KM/H]") {
        eng.maxSpeed = num;
    } else if (key == "DREHZAHL BEI PMAX [U/MIN]") {
        eng.ratedRpm = inum;
    } else if (key == "MAX. DREHZAHL [U/MIN]") {
        eng.maxRpm = inum;
    } else if (key == "ACHSUEBERSETZUNG") {
        eng.ratio[0] = num;
    } else if (key.rfind("UEBERSETZUNG ", 0) == 0 && key.size() > 18 && key.compare(key.size() - 5, 5, ".GANG") == 0) {
        // The text before the number has 13 characters and ".GANG" has 5, hence 18: "UEBERSETZUNG
        // 3.GANG" has 19 and leaves "3". Index 0 is not reachable here, as it holds the axle
        // ratio.
        const std::string gear = key.substr(13, key.size() - 18);
        for (int g = 1; g < kEngineRatios; ++g) {
            if (gear == std::to_string(g)) eng.ratio[g] = num;
        }
    } else if (key == "MOMENTENVERLAUF") {
        eng.engineType = inum;
    } else if (key == "ANZAHL DER GAENGE") {
        eng.gearCount = inum;
    } else if (key == "RADRADIUS [MM]") {
        car.SetAllTireRadius(mm);
    } else if (key == "ANTRIEBSVERHAELTNIS FRONT/HECK") {
        eng.frontShare = num;
    } else if (key == "MOFN") {
        int n = 0;
        double v = 0;
        // An index outside the curve is moved to its nearest end, not rejected.
        if (ScanIndexValue(value, n, v)) eng.curve[std::clamp(n, 0, kEngineCurvePoints - 1)] = v;
    } else if (key == "DUELTIRE" || key == "TIRERAD" || key == "TIREWIDTH" || key == "DUELSPACING") {
        int i = 0;
        double v = 0;
        // An axle outside the record is left alone.
        if (!ScanIndexValue(value, i, v) || i < 0 || i >= kMaxAxles) return;
        // Axle i owns wheels 2i and 2i + 1, so axle 1 sets wheels 2 and 3, both to the same value.
        CarWheelData& l = car.m_WheelData[2 * i];
        CarWheelData& r = car.m_WheelData[2 * i + 1];
        if (key == "DUELTIRE") {
            // Clamped before the cast, because converting a double outside the range of int32_t is
            // undefined.
            l.twinTires = r.twinTires = static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
        } else if (key == "TIRERAD") {
            car.m_dTireRadius[i] = v / 1000.0;
        } else if (key == "TIREWIDTH") {
            l.tireWidth = r.tireWidth = v;
        } else {
            l.twinSpacing = r.twinSpacing = v;
        }
    } else if (key == "DRAWBARLENGTH") {
        // This and the two hitch values are stored as given, without the division by 1000.
        car.m_dDrawbarLength = num;
    } else if (key == "HITCHHEIGHT") {
        car.m_dHitchHeight = num;
    } else if (key == "HITCHOVERHANG") {
        car.m_dHitchOverhang = num;
    } else if (strcasecmp(key.c_str(), "Vehicle Shape") == 0) {
        // The reader upper-cases keys, so the mixed-case names from here on match only with case
        // ignored.
        st.shape.type = inum;
        st.shapeRead = true;
    } else if (strcasecmp(key.c_str(), "VS Lengths") == 0) {
        ScanDoubles(value, st.shape.dist, 7);
        st.shapeRead = true;
    } else if (strcasecmp(key.c_str(), "VS Heights") == 0) {
        ScanDoubles(value, st.shape.height, 8);
        st.shapeRead = true;
    } else if (strcasecmp(key.c_str(), "Impact params cont. plane") == 0) {
        int flag = 0;
        double v = 0;
        if (ScanIndexValue(value, flag, v)) {
            // Flag and value are taken together or not at all; a line with only one of them
            // changes nothing.
            car.m_bFixedContactPlane = flag;
            car.m_dContPlaneAngle = v * Tensa::kDegToRad;
        }
    } else if (strcasecmp(key.c_str(), "Impact params restitution") == 0) {
        int flag = 0;
        double v = 0;
        if (ScanIndexValue(value, flag, v)) {
            car.m_bFixedRestitution = flag;
            car.m_dRestitution = v;
        }
    } else if (strcasecmp(key.c_str(), "Impact params cont. friction") == 0) {
        int flag = 0;
        double v = 0;
        if (ScanIndexValue(value, flag, v)) {
            car.m_bFixedFriction = flag;
            car.m_dContFriction = v;
        }
    }
}

} // namespace

void SetVehicleXmlImporter(VehicleXmlImporter importer)
{
    g_xmlImporter = importer;
}

// Returns 0 with key and value set, -1 when no letter or digit is left, and 1 when the line or the
// data ends before a colon.
int VehicleTextLineReader::ReadVehicleTextLine()
{
    m_key.clear();
    m_value.clear();
    const size_t n = m_bytes.size();
    bool comment = false;
    // Line ends are skipped here too, so blank lines vanish. A '#' anywhere before the first
    // letter or digit marks the line as a comment.
    while (m_pos < n && !IsAsciiAlnum(static_cast<unsigned char>(m_bytes[m_pos]))) {
        if (m_bytes[m_pos] == '#') comment = true;
        ++m_pos;
    }
    if (m_pos >= n) return -1;
    for (;;) {
        if (m_pos >= n) return 1;
        // Unsigned, so that CP437 umlauts above 0x7F are not negative and lost as control
        // characters below.
        const unsigned char c = static_cast<unsigned char>(m_bytes[m_pos++]);
        if (c == ':') break;
        if (c == '\n') return 1;
        if (c < 0x20 || c == 0x7F) continue;
        m_key += UpperKeyChar(c);
    }
    while (m_pos < n && std::isspace(static_cast<unsigned char>(m_bytes[m_pos])) != 0) ++m_pos;
    while (m_pos < n && m_bytes[m_pos] != '\r' && m_bytes[m_pos] != '\n') m_value += m_bytes[m_pos++];
    // Set only after the value has been read, so that the position is past the comment's text.
    if (comment) m_key = "COMMENT";
    return 0;
}

// Returns 2 for an index outside the table, otherwise 0, even when a line without a colon ends the
// reading early; the lines before it stay applied and the finishing steps still run.
int ReadVehicleTextFile(std::string_view bytes, int index)
{
    if (index < 0 || index >= kCarTableSize) return 2;
    CCar& car = g_Cars[index];
    ReadState st;
    // Starting from the vehicle's present shape lets a file give only some of the shape values.
    st.shape = car.m_Shape;
    // Zero marks the inertia as not given, so that a value left from the record's former vehicle
    // is not taken for the new one.
    car.m_AxleData.inertia[0] = 0;
    car.m_Engine.SetDefaults();

    VehicleTextLineReader reader(bytes);
    for (;;) {
        const int r = reader.ReadVehicleTextLine();
        if (r == -1) break;
        if (r == 1) {
            ErrorBox(kStrLineWithoutColon);
            break;
        }
        ApplyKey(car, Trim(reader.Key()), Trim(reader.Value()), st);
    }

    // Checked before the torque curve and gear speeds are worked out, so that these start from the
    // defaults when the file's drive train is rejected.
    if (!car.m_Engine.Validate()) {
        ShowAppMessage(LoadAppString(kStrInvalidDriveTrain) + car.m_strName, true);
        MessageBeep();
        car.m_Engine.SetDefaults();
    }
    if (st.shapeRead)
        car.SetVehicleShape(st.shape);
    else
        car.InitVehicleShape_(true);
    // A curve counts as given as soon as one point exceeds 1.0; otherwise it is calculated.
    const double* curve = car.m_Engine.curve;
    if (std::none_of(curve, curve + kEngineCurvePoints, [](double v) { return v > 1.0; }))
        car.m_Engine.CalcTorqueCurve();
    car.m_Engine.CalcGearRpm(index, 0.0);

    // A text that matches no name leaves the type the record already had.
    for (const TypeName& t : kTypes) {
        if (st.typeText == t.text) {
            car.m_nType = t.type;
            break;
        }
    }
    CarAxleData& ax = car.m_AxleData;
    // Applies only when the record still holds 0, as a mass line gives at least 0.1.
    if (ax.emptyMass == 0.0) ax.emptyMass = 1000.0;
    // Type, mass and dimensions must be settled by now, as the estimate uses them. Only the first
    // moment is tested, and the estimate replaces all three.
    if (ax.inertia[0] == 0.0) {
        EstimateInertia(car.m_nType, ax.emptyMass, ax.axleDist[0], car.m_dLength, car.m_dWidth, &ax.inertia[0],
                        &ax.inertia[1], &ax.inertia[2]);
    }
    // A distance of 1200 mm with an axle distance of 3000 mm gives 1.2 / 3.0 * 100 = 40 percent.
    // It overrides a position given directly, and without an axle distance the result is 0.
    if (st.cogDistance != 0.0) ax.cogPos = ax.axleDist[0] != 0.0 ? st.cogDistance / ax.axleDist[0] * 100.0 : 0.0;
    for (CarWheelData& w : car.m_WheelData) {
        if (w.stiffness == 0.0) w.stiffness = 10.0;
        if (w.damping == 0.0) w.damping = 10.0;
        if (w.maxSlipAngle == 0.0) w.maxSlipAngle = 10.0;
    }
    // Comes last, when the fields set above have their final values.
    car.UserToModel();
    return 0;
}

// Returns 1 on success and 2 on failure, unlike ReadVehicleTextFile, whose success is 0.
int LoadVehicleFile(const std::wstring& path, int index)
{
    if (index < 0 || index >= kCarTableSize) return 2;
    const size_t dot = path.rfind(L'.');
    // A length of 4 from the last dot means the dot and three characters, so "car.xml" and
    // "car.XML" both match.
    if (dot != std::wstring::npos && path.size() - dot == 4 && towupper(path[dot + 1]) == L'X' &&
        towupper(path[dot + 2]) == L'M' && towupper(path[dot + 3]) == L'L') {
        return g_xmlImporter && g_xmlImporter(path, index) ? 1 : 2;
    }
    // The text file is read through the kept handle of vehicle text files.
    if (ModelOpenFile(path, kModelFileVehicleText, kModelOpenRead) != 0) return 2;
    std::string bytes;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(g_hVehTextFile, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(got));
    // Closed before the result is tested, so that a failed read does not leave the handle open.
    // After such a failure nothing is applied, not even the part already read.
    ModelCloseFile(kModelFileVehicleText);
    if (got < 0) return 2;
    return ReadVehicleTextFile(bytes, index) == 0 ? 1 : 2;
}
