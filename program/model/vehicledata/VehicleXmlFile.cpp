/*
 * Stores one vehicle of the table as an XML file or a plain text listing, and reads the XML form
 * back. The writer and the reader go through the same groups in the same order and with the same
 * element names, so a change to one side has to be made on the other. Reading works on a copy of
 * the vehicle's data, which replaces the original only after the whole file has proved readable;
 * the 3D model is then brought up to date. The export chooses the form by the file's extension.
 * The XML import is registered with the vehicle file code while the program starts.
 */
#include "program/model/vehicledata/VehicleFiles.h"

#include "kzvlib/CLocaleText.h"
#include "platform/markup/Markup.h"
#include "platform/fw/CodePage.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/ModelFile.h"
#include "program/model/vehicle/VehicleTextFile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <memory>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwctype>

namespace {

// Gives names such as "Trackwidth01" for 1 and "Trackwidth12" for 12. Writer and reader both build
// their names here, so they agree. The name with its digits has to fit into 63 characters.
std::wstring Numbered(const wchar_t* name, int n)
{
    wchar_t text[64];
    std::swprintf(text, 64, L"%ls%02d", name, n);
    return text;
}

// Adds elements one after another at the current level of the document. Each Group steps into its
// new element, so it needs an End of its own before anything can follow beside it.
class XmlWriter {
public:
    explicit XmlWriter(CMarkup& xml) : m_xml(xml) {}
    void Int(const std::wstring& name, long value) { m_xml.AddElem(name, fw::FromUtf8(KZVLib::FormatC("%ld", value))); }
    void Real(const std::wstring& name, double value)
    {
        // "%e" keeps seven significant digits: 1234.56789 is stored as 1.234568e+03, so a value
        // read back may differ from the original in the digits after that.
        m_xml.AddElem(name, fw::FromUtf8(KZVLib::FormatC("%e", value)));
    }
    void Group(const wchar_t* name)
    {
        m_xml.AddElem(name);
        m_xml.IntoElem();
    }
    void End() { m_xml.OutOfElem(); }

private:
    CMarkup& m_xml;
};

} // namespace

// Builds the whole document in memory and touches the disk only in the final Save. Returns 1 when
// the file was saved, 0 for an index outside the table or a failed save.
int WriteVehicleXml(const std::wstring& path, int vehicle)
{
    // The limit is the size of the table, not the number of vehicles in use.
    if (vehicle < 0 || vehicle >= kCarTableSize) return 0;
    const CCar& car = g_Cars[vehicle];
    const CarAxleData& axles = car.m_AxleData;
    // The counts are held within the arrays before they steer a loop, as they come from the
    // vehicle's data unchecked.
    const int axleCount = std::clamp<int>(axles.axles, 0, kMaxAxles);
    const int wheelCount = std::clamp<int>(car.m_nWheels, 0, kMaxWheels);
    CMarkup xml;
    XmlWriter w(xml);
    w.Group(L"Vehicle");

    w.Group(L"Geometry");
    w.Int(L"Type", car.m_nType);
    w.Int(L"Axles", axles.axles);
    w.Real(L"Length", car.m_dLength);
    w.Real(L"Width", car.m_dWidth);
    w.Real(L"Height", car.m_dHeight);
    w.Real(L"FrontOverhang", car.m_dFrontOverhang);
    w.Real(L"COGPosition", axles.cogPos);
    w.Real(L"COGHeight", car.GetCOGHeight());
    w.Real(L"Curbweight", axles.emptyMass);
    w.Real(L"MOI1", axles.inertia[0]);
    w.Real(L"MOI2", axles.inertia[1]);
    w.Real(L"MOI3", axles.inertia[2]);
    w.Int(L"ABS", car.m_bABS);
    w.Real(L"ABSCycleTime", axles.absCycleTime);
    w.Group(L"Axleproperties");
    for (int a = 0; a < axleCount; ++a) {
        w.Real(Numbered(L"Trackwidth", a + 1), axles.track[a]);
        // Wheelbase a + 1 is the distance from one axle to the next, so there is one fewer than
        // there are axles: three axles give Trackwidth01 to 03 and Wheelbase01 to 02.
        if (a + 1 < axleCount) w.Real(Numbered(L"Wheelbase", a + 1), axles.axleDist[a]);
    }
    w.End();
    w.End();

    w.Group(L"Suspension");
    for (int k = 0; k < wheelCount; ++k) {
        w.Real(Numbered(L"Elasticity", k + 1), car.m_WheelData[k].stiffness);
        w.Real(Numbered(L"Damping", k + 1), car.m_WheelData[k].damping);
    }
    w.End();

    w.Group(L"Tires");
    for (int k = 0; k < wheelCount; ++k) {
        const CarWheelData& wheel = car.m_WheelData[k];
        // Radii are kept per axle but written per wheel, as diameters. Wheels 2 and 3 both take
        // the radius of axle 1; 0.31 is stored as 0.62.
        w.Real(Numbered(L"Tirediameter", k + 1), 2.0 * car.m_dTireRadius[k / 2]);
        w.Real(Numbered(L"Tirewidth", k + 1), wheel.tireWidth);
        w.Int(Numbered(L"Dueltires", k + 1), wheel.twinTires);
        w.Real(Numbered(L"Duelspacing", k + 1), wheel.twinSpacing);
        w.Real(Numbered(L"MaxSlipAngle", k + 1), wheel.maxSlipAngle);
    }
    w.End();

    const CarEngineData& engine = car.m_Engine;
    w.Group(L"Engine_Drivetrain");
    w.Real(L"MaxPower", engine.power);
    w.Real(L"MaxVelocity", engine.maxSpeed);
    w.Int(L"MaxEngineSpeed", engine.maxRpm);
    w.Int(L"RpmatPmax", engine.ratedRpm);
    w.Int(L"TorqueChar", engine.engineType);
    w.Real(L"FrontRearRatio", engine.frontShare);
    w.Group(L"Gearbox");
    w.Int(L"NoOfGears", engine.gearCount);
    w.Real(L"AxleRatio", engine.ratio[0]);
    // Place 0 of the ratios holds the axle ratio, so the gears start at 1. The loop ends at the
    // last place of the array even when the gear count is larger.
    for (int g = 1; g <= std::min(engine.gearCount, kEngineRatios - 1); ++g)
        w.Real(Numbered(L"GearRatio", g), engine.ratio[g]);
    w.End();
    w.Group(L"Torquechar");
    for (int i = 0; i < kEngineCurvePoints; ++i) w.Real(Numbered(L"TorqueDiag", i + 1), engine.curve[i]);
    w.End();
    w.End();

    w.Group(L"Trailer");
    w.Real(L"DrawbarLength", car.m_dDrawbarLength);
    w.Real(L"HitchHeight", car.m_dHitchHeight);
    w.Real(L"HitchOverhang", car.m_dHitchOverhang);
    w.End();

    w.Group(L"Impact");
    w.Int(L"FixedContactplane", car.m_bFixedContactPlane);
    w.Int(L"FixedRestitution", car.m_bFixedRestitution);
    w.Int(L"FixedFriction", car.m_bFixedFriction);
    w.Int(L"FixedPOIHeight", car.m_bFixedPOIHeight);
    w.Int(L"FixedContSlopeAngle", car.m_bFixedContSlopeAngle);
    w.Real(L"ContPlaneAngle", car.m_dContPlaneAngle);
    w.Real(L"Restitution", car.m_dRestitution);
    w.Real(L"ContFriction", car.m_dContFriction);
    w.Real(L"POIHeight", car.m_dPOIHeight);
    w.Real(L"ContSlopeAngle", car.m_dContSlopeAngle);
    w.End();

    const VehShapeParams& shape = car.GetVehicleShape();
    w.Group(L"VehicleShape");
    w.Int(L"VehShapeType", shape.type);
    // These names carry a letter, DistA to DistG, or a plain digit, Height1 to Height8, and not
    // the two digits of Numbered.
    for (int i = 0; i < 7; ++i) w.Real(std::wstring(L"VehShape_Dist") + wchar_t(L'A' + i), shape.dist[i]);
    for (int i = 0; i < 8; ++i) w.Real(L"VehShape_Height" + std::to_wstring(i + 1), shape.height[i]);
    w.End();

    w.End();
    return xml.Save(path) ? 1 : 0;
}

namespace {

// Walks the file as the writer lays it out: each element is the next of its
// name after the one found last at its level. A value that is not a number
// of its kind spoils the whole read.
class XmlReader {
public:
    explicit XmlReader(CMarkup& xml) : m_xml(xml) {}

    // Stays true once one value was bad, so callers may ignore the result of each single read and
    // ask once at the end.
    bool Failed() const { return m_failed; }

    // False when the group is absent; the reader has then not stepped in, and End must not be
    // called.
    bool Group(const wchar_t* name)
    {
        if (!m_xml.FindElem(name)) return false;
        m_xml.IntoElem();
        return true;
    }
    void End() { m_xml.OutOfElem(); }

    // False both for a missing element and for a bad one, and value keeps its old content in both
    // cases. Only the bad one spoils the read, so files that leave elements out still serve.
    template <typename T>
    bool Int(const std::wstring& name, T& value, long lo, long hi)
    {
        if (!m_xml.FindElem(name)) return false;
        const std::string text = Trimmed();
        // strtol sets errno on overflow but does not clear it on success, so an older error has to
        // be wiped first.
        errno = 0;
        char* end = nullptr;
        const long v = std::strtol(text.c_str(), &end, 10);
        // The whole text must be a number: "12.5" fails because the reading stops at the point.
        // The range is tested before the cast below, which could otherwise wrap a large number
        // into a harmless-looking one.
        if (text.empty() || *end || errno == ERANGE || v < lo || v > hi) return Fail();
        value = static_cast<T>(v);
        return true;
    }
    // For plain 32-bit fields: the full range of the type is allowed, and anything beyond it is
    // refused.
    bool Int(const std::wstring& name, int32_t& value) { return Int(name, value, INT32_MIN, INT32_MAX); }

    bool Real(const std::wstring& name, double& value)
    {
        if (!m_xml.FindElem(name)) return false;
        const std::string text = Trimmed();
        char* end = nullptr;
        // Reads with the locale from KZVLib::CLocale(), so the program's current locale has no say
        // in what counts as the decimal sign.
        const double v = strtod_l(text.c_str(), &end, KZVLib::CLocale());
        // strtod also accepts "nan" and "inf" and turns 1e999 into infinity; the finite test
        // refuses all of these.
        if (text.empty() || *end || !std::isfinite(v)) return Fail();
        value = v;
        return true;
    }

private:
    // Removes white space at both ends, so a value may stand on a line of its own between its
    // tags. Text of nothing but white space becomes empty, which Int and Real refuse.
    std::string Trimmed() const
    {
        std::string text = fw::ToUtf8(m_xml.GetData());
        const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        while (!text.empty() && space(text.back())) text.pop_back();
        size_t start = 0;
        while (start < text.size() && space(text[start])) ++start;
        return text.substr(start);
    }
    bool Fail()
    {
        m_failed = true;
        return false;
    }

    CMarkup& m_xml;
    bool m_failed = false;
};

// Reads the file into data; false for a file that does not serve.
bool ReadVehicleXml(CMarkup& xml, CarCopiedData& data, VehShapeParams& shape, bool& hasShape)
{
    // Values go straight into data and shape as they are found, so both may be half changed when
    // the result is false; the caller has to throw them away then.
    XmlReader r(xml);
    if (!xml.FindElem(L"Vehicle")) return false;
    xml.IntoElem();
    CarAxleData& axles = data.m_AxleData;

    if (r.Group(L"Geometry")) {
        r.Int(L"Type", data.m_nType, 0, UINT16_MAX);
        int32_t axleCount = 0;
        // Comes before the axle, suspension and tire groups because their loops depend on it.
        // Three axles give six wheels. Without the element, the counts the vehicle already has
        // apply; a count of 0 or above kMaxAxles spoils the read.
        if (r.Int(L"Axles", axleCount, 1, kMaxAxles)) {
            axles.axles = axleCount;
            data.m_nWheels = static_cast<uint8_t>(2 * axleCount);
        }
        r.Real(L"Length", data.m_dLength);
        r.Real(L"Width", data.m_dWidth);
        r.Real(L"Height", data.m_dHeight);
        r.Real(L"FrontOverhang", data.m_dFrontOverhang);
        r.Real(L"COGPosition", axles.cogPos);
        r.Real(L"COGHeight", axles.cogHeight);
        r.Real(L"Curbweight", axles.emptyMass);
        r.Real(L"MOI1", axles.inertia[0]);
        r.Real(L"MOI2", axles.inertia[1]);
        r.Real(L"MOI3", axles.inertia[2]);
        r.Int(L"ABS", data.m_bABS);
        r.Real(L"ABSCycleTime", axles.absCycleTime);
        if (r.Group(L"Axleproperties")) {
            // Without an Axles element the count is the vehicle's own and has not been checked, so
            // it is held within the arrays here.
            const int count = std::clamp<int>(axles.axles, 0, kMaxAxles);
            for (int a = 0; a < count; ++a) {
                r.Real(Numbered(L"Trackwidth", a + 1), axles.track[a]);
                if (a + 1 < count) r.Real(Numbered(L"Wheelbase", a + 1), axles.axleDist[a]);
            }
            r.End();
        }
        r.End();
    }
    // A vehicle kept from elsewhere may hold any count; the loops stay in the arrays.
    const int wheelCount = std::clamp<int>(data.m_nWheels, 0, kMaxWheels);
    if (r.Group(L"Suspension")) {
        for (int k = 0; k < wheelCount; ++k) {
            r.Real(Numbered(L"Elasticity", k + 1), data.m_WheelData[k].stiffness);
            r.Real(Numbered(L"Damping", k + 1), data.m_WheelData[k].damping);
        }
        r.End();
    }
    if (r.Group(L"Tires")) {
        for (int k = 0; k < wheelCount; ++k) {
            CarWheelData& wheel = data.m_WheelData[k];
            double diameter = 0.0;
            // Both wheels of an axle write the same radius, so the second one in the file decides.
            // The local variable keeps the radius unchanged when the element is missing. A
            // diameter of 0.62 gives 0.31.
            if (r.Real(Numbered(L"Tirediameter", k + 1), diameter)) data.m_dTireRadius[k / 2] = diameter / 2.0;
            r.Real(Numbered(L"Tirewidth", k + 1), wheel.tireWidth);
            r.Int(Numbered(L"Dueltires", k + 1), wheel.twinTires);
            r.Real(Numbered(L"Duelspacing", k + 1), wheel.twinSpacing);
            r.Real(Numbered(L"MaxSlipAngle", k + 1), wheel.maxSlipAngle);
        }
        r.End();
    }
    if (r.Group(L"Engine_Drivetrain")) {
        CarEngineData& engine = data.m_Engine;
        r.Real(L"MaxPower", engine.power);
        r.Real(L"MaxVelocity", engine.maxSpeed);
        r.Int(L"MaxEngineSpeed", engine.maxRpm);
        r.Int(L"RpmatPmax", engine.ratedRpm);
        r.Int(L"TorqueChar", engine.engineType);
        r.Real(L"FrontRearRatio", engine.frontShare);
        if (r.Group(L"Gearbox")) {
            r.Int(L"NoOfGears", engine.gearCount);
            r.Real(L"AxleRatio", engine.ratio[0]);
            // The number of gears read just before sets how many ratios are looked for. A count of
            // 0 or less reads none, and a large one stops at the end of the array.
            for (int g = 1; g <= std::min(engine.gearCount, kEngineRatios - 1); ++g)
                r.Real(Numbered(L"GearRatio", g), engine.ratio[g]);
            r.End();
        }
        if (r.Group(L"Torquechar")) {
            for (int i = 0; i < kEngineCurvePoints; ++i) r.Real(Numbered(L"TorqueDiag", i + 1), engine.curve[i]);
            r.End();
        }
        r.End();
    }
    if (r.Group(L"Trailer")) {
        r.Real(L"DrawbarLength", data.m_dDrawbarLength);
        r.Real(L"HitchHeight", data.m_dHitchHeight);
        r.Real(L"HitchOverhang", data.m_dHitchOverhang);
        r.End();
    }
    if (r.Group(L"Impact")) {
        r.Int(L"FixedContactplane", data.m_bFixedContactPlane);
        r.Int(L"FixedRestitution", data.m_bFixedRestitution);
        r.Int(L"FixedFriction", data.m_bFixedFriction);
        r.Int(L"FixedPOIHeight", data.m_bFixedPOIHeight);
        r.Int(L"FixedContSlopeAngle", data.m_bFixedContSlopeAngle);
        r.Real(L"ContPlaneAngle", data.m_dContPlaneAngle);
        r.Real(L"Restitution", data.m_dRestitution);
        r.Real(L"ContFriction", data.m_dContFriction);
        r.Real(L"POIHeight", data.m_dPOIHeight);
        r.Real(L"ContSlopeAngle", data.m_dContSlopeAngle);
        r.End();
    }
    // The presence of the group alone counts, even when it holds no values; the caller uses this
    // to choose between keeping the shape and deriving it anew.
    hasShape = r.Group(L"VehicleShape");
    if (hasShape) {
        r.Int(L"VehShapeType", shape.type);
        for (int i = 0; i < 7; ++i) r.Real(std::wstring(L"VehShape_Dist") + wchar_t(L'A' + i), shape.dist[i]);
        for (int i = 0; i < 8; ++i) r.Real(L"VehShape_Height" + std::to_wstring(i + 1), shape.height[i]);
        r.End();
    }
    // Judged only here, after the whole file has been gone through, so one bad value anywhere
    // refuses everything.
    return !r.Failed();
}

} // namespace

// Replaces the data of a vehicle in the table with those of an XML file. Returns 1 on success, and
// 0 for an index outside the table, a file that does not load, one without a Vehicle element or
// one with a bad value.
int ImportVehicleXml(const std::wstring& path, int vehicle)
{
    if (vehicle < 0 || vehicle >= kCarTableSize) return 0;
    CCar& car = g_Cars[vehicle];
    CMarkup xml;
    if (!xml.Load(path)) return 0;
    // Everything is read into a copy first, so that a refused file leaves the
    // vehicle as it was.
    auto data = std::make_unique<CarCopiedData>(car);
    // Starts as the vehicle's present shape, so distances and heights the file leaves out keep
    // their values.
    VehShapeParams shape = car.GetVehicleShape();
    bool hasShape = false;
    if (!ReadVehicleXml(xml, *data, shape, hasShape)) return 0;
    // Assigns only the CarCopiedData part of the vehicle; whatever CCar itself adds to it is left
    // alone.
    static_cast<CarCopiedData&>(car) = *data;
    if (hasShape) car.SetVehicleShape(shape);
    // Has to follow the assignment, since it works on the vehicle itself and not on the copy that
    // was read.
    car.UserToModel();
    // A shape read from the file is kept; without one it follows the new dimensions.
    if (!hasShape)
        car.InitVehicleShape_(true);
    else
        car.CreateNormalCar();
    return 1;
}

namespace {

// The place in the list is the type number, so 7 gives "SATTELAUF". A new type needs its name at
// the matching place and a higher limit in the test; until then it is listed like type 0.
const char* TypeName(int type)
{
    static const char* const names[] = {
        "PKW",          "LKW",       "MAUER",   "BAUM",    "MOTORRAD",  "ANH. UNGELENKT",
        "ANH. GELENKT", "SATTELAUF", "INSASSE", "TRAMWAY", "ANH. LOAD", "PEDESTRIAN"};
    return type >= 0 && type <= 11 ? names[type] : names[0];
}

// Sends each line straight to the open file descriptor, without a buffer. The descriptor stays the
// caller's to close.
class ReportWriter {
public:
    explicit ReportWriter(int fd) : m_fd(fd) {}
    // Write errors are not reported: the report is a listing, not a store.
    void Line(const std::string& text)
    {
        size_t done = 0;
        // write may take only part of the text, so the loop goes on behind what was taken. A call
        // interrupted by a signal is repeated; any other error, or no progress, gives the line up.
        while (done < text.size()) {
            const ssize_t n = ::write(m_fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            done += static_cast<size_t>(n);
        }
    }
    void Real(const char* label, double v, const char* unit) { Line(KZVLib::FormatC("%s%e%s\r\n", label, v, unit)); }
    void Int(const char* label, long v) { Line(KZVLib::FormatC("%s%ld\r\n", label, v)); }

private:
    int m_fd;
};

} // namespace

// Lists the vehicle with German labels, one value or one row of values to a line. Most lengths are
// multiplied by 1000 to be shown in mm. An index outside the table writes nothing.
void WriteVehicleReport(int fd, int vehicle)
{
    if (vehicle < 0 || vehicle >= kCarTableSize) return;
    const CCar& car = g_Cars[vehicle];
    const CarAxleData& axles = car.m_AxleData;
    const int axleCount = std::clamp<int>(axles.axles, 0, kMaxAxles);
    ReportWriter w(fd);
    w.Line(KZVLib::FormatC("%s %s\r\n", "FAHRZEUGTYP:", TypeName(car.m_nType)));
    w.Int("Anzahl der Achsen:", axles.axles);
    w.Real("Leergewicht total:", axles.emptyMass, " kg");
    w.Real("Traegheitsmoment1:", axles.inertia[0], " kgm2");
    w.Real("Traegheitsmoment2:", axles.inertia[1], " kgm2");
    w.Real("Traegheitsmoment3:", axles.inertia[2], " kgm2");
    w.Real("Schwerpunktshoehe:", car.GetCOGHeight() * 1000.0, " mm");
    w.Real("Spurweite vorn:", axles.track[0] * 1000.0, " mm");
    static const char* const distLabels[] = {"Achsabstand:", "Achsabstand23:", "Achsabstand34:", "Achsabstand45:"};
    static const char* const trackLabels[] = {
        "Spurweite hinten:", "Spurweite Achse 3:", "Spurweite Achse 4:", "Spurweite Achse 5:"};
    // The two label lists have four entries each, which limits this part to five axles. Axle a is
    // listed with its distance to the axle before it: for three axles, a = 1 prints axleDist[0]
    // and track[1], a = 2 prints axleDist[1] and track[2]. More axles would need more labels
    // first.
    for (int a = 1; a < std::min(axleCount, 5); ++a) {
        w.Real(distLabels[a - 1], axles.axleDist[a - 1] * 1000.0, " mm");
        w.Real(trackLabels[a - 1], axles.track[a] * 1000.0, " mm");
    }
    // The position is taken as a percentage of the first wheelbase, so the factor is 1000 / 100:
    // 45 with a wheelbase of 2.6 m gives 1170 mm.
    w.Real("Schwerpunktsabstand:", axles.cogPos * axles.axleDist[0] * 10.0, " mm");
    w.Real("Laenge:", car.m_dLength * 1000.0, " mm");
    w.Real("Breite:", car.m_dWidth * 1000.0, " mm");
    w.Real("Hoehe:", car.m_dHeight * 1000.0, " mm");
    w.Real("Ueberhang vorn:", car.m_dFrontOverhang * 1000.0, " mm");
    for (int a = 0; a < std::min(axleCount, 5); ++a) {
        // Wheels are stored in pairs, left before right: axle a has the places 2 * a and 2 * a +
        // 1, so the third axle uses 4 and 5.
        const CarWheelData& left = car.m_WheelData[2 * a];
        const CarWheelData& right = car.m_WheelData[2 * a + 1];
        const std::string axle = std::to_string(a + 1) + ". Achse ";
        const char* damping = a == 0 ? " N/ms" : " Ns/m";
        w.Real(("Elastizitaet " + axle + "li:").c_str(), left.stiffness, " N/m");
        w.Real(("Elastizitaet " + axle + "re:").c_str(), right.stiffness, " N/m");
        w.Real(("Daempfung " + axle + "li:").c_str(), left.damping, damping);
        w.Real(("Daempfung " + axle + "re:").c_str(), right.damping, damping);
        w.Real(("Schraeglaufwinkel " + axle + "li:").c_str(), left.maxSlipAngle, " GRAD");
        w.Real(("Schraeglaufwinkel " + axle + "re:").c_str(), right.maxSlipAngle, " GRAD");
    }
    // This line appears only when the flag is set, so the lines after it have no fixed number in
    // the listing.
    if (car.m_bABS) w.Line(KZVLib::FormatC("%s %e SEK\r\n", "ABS:", axles.absCycleTime));
    const CarEngineData& engine = car.m_Engine;
    w.Real("max. Leistung [PS]:", engine.power, "");
    w.Real("max. Geschwindigkeit [km/h]:", engine.maxSpeed, "");
    w.Int("Drehzahl bei Pmax [U/min]:", engine.ratedRpm);
    w.Int("max. Drehzahl [U/min]:", engine.maxRpm);
    w.Real("Achsuebersetzung:", engine.ratio[0], "");
    // Lists every gear place of the array, whatever the number of gears; that number follows
    // below.
    for (int g = 1; g < kEngineRatios; ++g)
        w.Real(KZVLib::FormatC("Uebersetzung %d.Gang :", g).c_str(), engine.ratio[g], "");
    w.Int("Momentenverlauf:", engine.engineType);
    w.Int("Anzahl der Gaenge:", engine.gearCount);
    // The radius of the first axle only; the TIRERAD lines further down give it for each axle.
    w.Real("Radradius [mm]:", car.m_dTireRadius[0] * 1000.0, "");
    w.Real("Antriebsverhaeltnis Front/Heck:", engine.frontShare, "");
    for (int i = 0; i < kEngineCurvePoints; ++i) w.Line(KZVLib::FormatC("%s %d %e\r\n", "MOFN:", i, engine.curve[i]));
    // Covers all axles, not just the first five, and numbers them from 0. The tire values are
    // those of the left wheel.
    for (int a = 0; a < axleCount; ++a) {
        const CarWheelData& left = car.m_WheelData[2 * a];
        w.Line(KZVLib::FormatC("%s %d %d\r\n", "DUELTIRE:", a, left.twinTires));
        w.Line(KZVLib::FormatC("%s %d %e\r\n", "TIRERAD:", a, car.m_dTireRadius[a] * 1000.0));
        w.Line(KZVLib::FormatC("%s %d %e\r\n", "DUELSPACING:", a, left.twinSpacing));
        w.Line(KZVLib::FormatC("%s %d %e\r\n", "TIREWIDTH:", a, left.tireWidth));
    }
    w.Line(KZVLib::FormatC("%s %e\r\n", "DRAWBARLENGTH:", car.m_dDrawbarLength));
    w.Line(KZVLib::FormatC("%s %e\r\n", "HITCHHEIGHT:", car.m_dHitchHeight));
    w.Line(KZVLib::FormatC("%s %e\r\n", "HITCHOVERHANG:", car.m_dHitchOverhang));
    const VehShapeParams& shape = car.GetVehicleShape();
    w.Line(KZVLib::FormatC("%s: %d\r\n", "Vehicle Shape", shape.type));
    const double* d = shape.dist;
    w.Line(KZVLib::FormatC("%s: %e %e %e %e %e %e %e\r\n", "VS Lengths", d[0], d[1], d[2], d[3], d[4], d[5], d[6]));
    const double* h = shape.height;
    w.Line(KZVLib::FormatC("%s: %e %e %e %e %e %e %e %e\r\n", "VS Heights", h[0], h[1], h[2], h[3], h[4], h[5], h[6],
                           h[7]));
    // The angle is turned from radians into degrees for the listing, so 0.5 appears as about
    // 28.65. The XML file stores it unconverted.
    w.Line(KZVLib::FormatC("%s: %d %e\r\n", "Impact params cont. plane", car.m_bFixedContactPlane,
                           car.m_dContPlaneAngle * 180.0 / M_PI));
    w.Line(KZVLib::FormatC("%s: %d %e\r\n", "Impact params restitution", car.m_bFixedRestitution, car.m_dRestitution));
    w.Line(KZVLib::FormatC("%s: %d %e\r\n", "Impact params cont. friction", car.m_bFixedFriction, car.m_dContFriction));
}

// Writes XML for the extension ".xml" in any case of letters and the text listing for everything
// else, also for a path without a dot. Returns 1 on success and 2 on failure, unlike
// WriteVehicleXml, whose 0 is translated here. For the listing, 1 means that the file could be
// opened.
int ExportVehicleDataFile(const std::wstring& path, int vehicle)
{
    const size_t dot = path.rfind(L'.');
    std::wstring ext = dot == std::wstring::npos ? std::wstring() : path.substr(dot);
    for (wchar_t& c : ext) c = static_cast<wchar_t>(std::towupper(c));
    if (ext == L".XML") return WriteVehicleXml(path, vehicle) ? 1 : 2;
    // The file is opened under the number kModelFileVehicleText, which also yields the descriptor
    // for the report and has to be closed again afterwards.
    if (ModelOpenFile(path, kModelFileVehicleText, kModelOpenCreate) != 0) return 2;
    WriteVehicleReport(ModelFileHandle(kModelFileVehicleText), vehicle);
    ModelCloseFile(kModelFileVehicleText);
    return 1;
}

namespace {

// The initializer exists for its side effect: the comma expression calls SetVehicleXmlImporter and
// then yields true for the constant. It runs with the static initialization, before any vehicle
// file is read from main. The lambda turns the 1 or 0 of ImportVehicleXml into a bool.
const bool g_xmlImporterSet =
    (SetVehicleXmlImporter([](const std::wstring& path, int index) { return ImportVehicleXml(path, index) == 1; }),
     true);

} // namespace
