// The report's header and its sections about the vehicles and their states.
#include "program/project/diagrams/ValuesWnd.h"

#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/core/UnitTexts.h"
#include "program/model/collision/Rurov3.h"
#include "program/model/multibody/MBHumanModels.h"
#include "program/model/multibody/MBSystem.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/DataSet.h"
#include "zeichna/document/GeometryHelpers.h"
#include "platform/tensa/Units.h"

#include <algorithm>
#include <cmath>

using namespace value_report;

namespace {

// Strips blanks at both ends but leaves tabs and inner blanks alone. Empty or all-blank text comes
// back empty, which WriteDatabaseRecord relies on to tell whether a driver is entered.
std::wstring Trim(const std::wstring& text)
{
    const size_t b = text.find_first_not_of(L' ');
    if (b == std::wstring::npos) return {};
    // The count is last minus first plus one: for "  AB " the first letter is at 2 and the last at
    // 3, so two characters are taken.
    return text.substr(b, text.find_last_not_of(L' ') - b + 1);
}

// Right-aligned in twelve characters, as "%12s" puts it.
std::wstring Right12(const std::wstring& text)
{
    // Text of twelve or more characters passes unshortened; "ABC" gets nine blanks in front. The
    // test also keeps the unsigned subtraction from wrapping round.
    return text.size() < 12 ? std::wstring(12 - text.size(), L' ') + text : text;
}

// Forces an index into the vehicles in use, so -1 becomes 0 and 7 becomes 2 when there are three
// vehicles. With no vehicles it still yields 0, so callers check g_nCars first.
int ClampCar(int index)
{
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    return std::clamp(index, 0, std::max(0, g_nCars - 1));
}

double Degrees180(double radians)
{
    // The angle is normalised while still in radians and converted afterwards, so the argument
    // must not be in degrees already.
    return dNormalizeArc(radians, 1) * Tensa::kRadToDeg;
}

// The two vehicles of a pair; without a second one both are the first.
struct Pair {
    // The references point at vehicles held elsewhere, so a Pair must not outlive them. Since b is
    // bound even for a single vehicle, values can be read from both sides without a check; only
    // two decides whether the second column is printed.
    const CCar& a;
    const CCar& b;
    bool two;
};

// A value line of the pair in the kind's unit.
std::wstring Value(const Pair& p, uint32_t label, ReportUnit kind, double a, double b)
{
    // Expects a and b in internal units. The same kind goes to the label and to both numbers, so
    // the printed unit and the values cannot drift apart.
    return PairLine(Label(label, kind), ToUnit(kind, a), ToUnit(kind, b), p.two);
}

// A parenthesised line without label, for the loaded values.
std::wstring Loaded(const Pair& p, ReportUnit kind, double a, double b)
{
    // The empty label still needs its leading tab, otherwise the bracketed number would land in
    // the label column instead of under the value above it.
    return p.two ? Format("\t(%.2lf) \t(%.2lf)\r\n", ToUnit(kind, a), ToUnit(kind, b))
                 : Format("\t(%.2lf)\r\n", ToUnit(kind, a));
}

// Distance number axle, counted from 1, lies between two axles and so exists only if the vehicle
// has more than that many. With two axles, 1 reads axleDist[0] and 2 gives 0.0, which lets a
// shorter vehicle share a row with a longer one.
double AxleDistance(const CCar& car, int axle)
{
    return car.m_AxleData.axles > axle ? car.m_AxleData.axleDist[axle - 1] : 0.0;
}
// Here axle counts from 0, so 0 is the first axle's track and 1 the second's. A missing axle gives
// 0.0, as in AxleDistance.
double Track(const CCar& car, int axle)
{
    return car.m_AxleData.axles > axle ? car.m_AxleData.track[axle] : 0.0;
}
// A negative or too large index means that no vehicle is towing. The limit is the size of the
// array, not the number of vehicles in use.
bool IsTowed(const CCar& car)
{
    return car.m_nTowingVehicle >= 0 && car.m_nTowingVehicle < kMaxCars;
}
// Returns a pointer into g_Cars that the caller does not own, or null without a trailer. The
// coupling lines test for null before they read through it.
const CCar* Trailer(const CCar& car)
{
    return car.m_nTowedTrailer >= 0 && car.m_nTowedTrailer < kMaxCars ? &g_Cars[car.m_nTowedTrailer] : nullptr;
}

} // namespace

void CValuesWnd::WriteHeader()
{
    // The blank lines stand even if all the print texts are empty; each filled text then adds one
    // line in the order of the list.
    std::wstring text = L"\r\n\r\n\r\n";
    // The list holds pointers, so the global strings are read in place and not copied.
    for (const std::wstring* line : {&g_strPrintDate, &g_strPrintTitle, &g_strPrintComment1, &g_strPrintComment2,
                                     &g_strPrintComment3, &g_strPrintComment4})
        if (!line->empty()) text += *line + L"\r\n";
    text += L"\r\n\r\n";
    const double u = TabUnit();
    const double stops[3] = {2 * u, 5 * u, 8 * u};
    AppendParagraph(3, stops, text, false);
}

// Indices are clamped rather than rejected, so a number past the last vehicle shows the last one.
// A negative second means a single vehicle, whose partner column is filled with blanks. Both
// WriteVehicleData and the section report call it.
void CValuesWnd::WriteDatabaseRecord(int first, int second)
{
    if (g_nCars <= 0) return;
    const CCar& a = g_Cars[ClampCar(first)];
    const CCar* b = second >= 0 ? &g_Cars[ClampCar(second)] : nullptr;
    // The lookup of the database key is a callback that may be unset; a dash then takes the key's
    // place.
    auto key = [this](const CCar& car) {
        return m_DBaseTypeKey ? m_DBaseTypeKey(car.m_nValuesAfterTexts[0]) : std::wstring(L"-");
    };

    std::wstring text = LoadAppString(2055) + L" \t" + Trim(a.m_strName) + L" \t" +
                        (b ? Right12(Trim(b->m_strName)) : std::wstring(L" ")) + L"\r\n";
    const std::wstring driverA = Trim(a.m_strDriver), driverB = b ? Trim(b->m_strDriver) : std::wstring();
    // The driver line appears as soon as one of the two has a driver; the other then gets twelve
    // blanks.
    if (!driverA.empty() || !driverB.empty())
        text +=
            LoadAppString(2056) + L" \t" + Right12(driverA) + L" \t" + (b ? Right12(driverB) : Right12(L"")) + L"\r\n";
    text += L"Database: \t" + Right12(key(a)) + L" \t" + Right12(b ? key(*b) : std::wstring()) + L"\r\n";
    text += L"RecordID: \t" + Right12(std::to_wstring(a.m_nValuesAfterTexts[1])) + L" \t" +
            Right12(b ? std::to_wstring(b->m_nValuesAfterTexts[1]) : std::wstring()) + L"\r\n";
    AppendPair(text, false);
}

// A first index out of range writes nothing, while a bad second one only drops the second column.
// The rows are gathered in one string and appended as a single plain group after the bold heading
// and the database record.
void CValuesWnd::WriteVehicleData(int first, int second)
{
    if (first < 0 || first >= g_nCars) return;
    const bool two = second >= 0 && second < g_nCars;
    const Pair p{g_Cars[first], two ? g_Cars[second] : g_Cars[first], two};
    const CarAxleData& ea = p.a.m_AxleData;
    const CarAxleData& eb = p.b.m_AxleData;

    AppendPair(L"\r\n" + Capitals(LoadAppString(2059)) + L"\r\n\r\n", true);
    WriteDatabaseRecord(first, second);

    // The larger axle count decides which rows appear, so a two-axle car beside a three-axle truck
    // still gets the truck's rows, with zeros for the distances and tracks it lacks.
    const int axles = std::max(ea.axles, eb.axles);
    // A load on either vehicle switches on the bracketed lines for both. The small threshold keeps
    // rounding remnants from counting as a load.
    const bool loaded = p.a.m_dLoadMass > 0.01 || p.b.m_dLoadMass > 0.01;
    const ReportUnit dim = ReportUnit::Dimension;
    std::wstring t;
    t += Value(p, 2013, dim, p.a.m_dLength, p.b.m_dLength);
    t += Value(p, 2014, dim, p.a.m_dWidth, p.b.m_dWidth);
    t += Value(p, 2015, dim, p.a.m_dHeight, p.b.m_dHeight);
    t += LoadAppString(2001) + (two ? Format(" \t%d \t%d\r\n", ea.axles, eb.axles) : Format(" \t%d\r\n", ea.axles));
    // The string numbers are not consecutive, hence a table. Entry axle - 1 belongs to distance
    // number axle.
    static const uint32_t kAxleDist[] = {2007, 2008, 2103, 2104};
    for (int axle = 1; axle <= 4; ++axle)
        if (axles > axle) t += Value(p, kAxleDist[axle - 1], dim, AxleDistance(p.a, axle), AxleDistance(p.b, axle));
    t += Value(p, 2016, dim, p.a.m_dFrontOverhang, p.b.m_dFrontOverhang);
    t += Value(p, 2009, dim, Track(p.a, 0), Track(p.b, 0));
    static const uint32_t kTrack[] = {2010, 2011, 2105, 2106};
    for (int axle = 1; axle <= 4; ++axle)
        if (axles > axle) t += Value(p, kTrack[axle - 1], dim, Track(p.a, axle), Track(p.b, axle));

    const ReportUnit mass = ReportUnit::Mass;
    t += Value(p, 2002, mass, ea.emptyMass, eb.emptyMass);
    // Loaded mass is the empty mass plus the load: 1200 and 300 give 1500 before the unit
    // conversion.
    if (loaded) t += Loaded(p, mass, ea.emptyMass + p.a.m_dLoadMass, eb.emptyMass + p.b.m_dLoadMass);
    t += Value(p, 2039, mass, ea.occFront, eb.occFront);
    t += Value(p, 2040, mass, ea.occRear, eb.occRear);
    t += Value(p, 2041, mass, ea.trunkCargo, eb.trunkCargo);
    t += Value(p, 2042, mass, ea.roofCargo, eb.roofCargo);

    // cogPos is a percentage of the first axle distance: 45 with a distance of 2.6 gives 45 * 2.6
    // / 100 = 1.17.
    t += Value(p, 2037, dim, ea.cogPos * ea.axleDist[0] / 100, eb.cogPos * eb.axleDist[0] / 100);
    if (loaded) t += Loaded(p, dim, ea.loadedCogPos * ea.axleDist[0] / 100, eb.loadedCogPos * eb.axleDist[0] / 100);
    // Heights are left out only if both are exactly zero. WriteStateValues uses the same test for
    // its spatial rows.
    if (ea.cogHeight != 0.0 || eb.cogHeight != 0.0) {
        t += Value(p, 2006, dim, ea.cogHeight, eb.cogHeight);
        if (loaded) t += Loaded(p, dim, ea.loadedCogHeight, eb.loadedCogHeight);
    }
    // Labels 2003 to 2005 follow the index of the inertia array. The plain value comes from the
    // axle data, the bracketed one from the vehicle's own m_dInertia.
    for (int i = 0; i < 3; ++i) {
        t += Value(p, static_cast<uint32_t>(2003 + i), ReportUnit::Inertia, ea.inertia[i], eb.inertia[i]);
        if (loaded) t += Loaded(p, ReportUnit::Inertia, p.a.m_dInertia[i], p.b.m_dInertia[i]);
    }

    // Wheels 1 to 10 by twos, each pair from its axle on.
    struct WheelLabels {
        uint32_t stiffness[10], damping[10], slip[10];
    };
    static const WheelLabels kWheel = {{2018, 2019, 2020, 2021, 2022, 2023, 2107, 2109, 2108, 2110},
                                       {2024, 2025, 2026, 2027, 2028, 2029, 2111, 2113, 2112, 2114},
                                       {2030, 2031, 2032, 2033, 2034, 2035, 2115, 2116, 2117, 2118}};
    // The member pointer selects which wheel value is printed, so one loop serves three blocks.
    // Index w belongs to axle w / 2: wheels 4 and 5 need more than two axles, while the first two
    // are printed regardless of the count.
    auto wheels = [&](const uint32_t* labels, ReportUnit kind, double CarWheelData::*field) {
        for (int w = 0; w < 10; ++w)
            if (w < 2 || axles > w / 2)
                t += Value(p, labels[w], kind, p.a.m_WheelData[w].*field, p.b.m_WheelData[w].*field);
    };
    wheels(kWheel.stiffness, ReportUnit::Stiffness, &CarWheelData::stiffness);
    wheels(kWheel.damping, ReportUnit::Damping, &CarWheelData::damping);
    wheels(kWheel.slip, ReportUnit::Raw, &CarWheelData::maxSlipAngle);

    // Without ABS a text stands in the column instead of a cycle time, which is why this row is
    // built from strings and not through Value.
    auto abs = [](const CCar& car) {
        return car.m_bABS ? Format("%.2f", car.m_AxleData.absCycleTime) : LoadAppString(3231);
    };
    t += TextLine(LoadAppString(2036), abs(p.a), two ? abs(p.b) : std::wstring(L" "));

    // Drawbar and hitch lines: a field for each vehicle that is towed or tows, else an empty one.
    auto coupling = [&](uint32_t label, bool (*has)(const CCar&), double (*get)(const CCar&)) {
        // The row is dropped when neither vehicle has the coupling.
        if (!has(p.a) && !has(p.b)) return;
        std::wstring line = LoadAppString(label);
        // has must be asked before get, because the hitch getters read through Trailer, which is
        // null without a trailer.
        for (const CCar* car : {&p.a, &p.b})
            line += has(*car) ? Format(" \t%.2lf", ToUnit(ReportUnit::Distance, get(*car))) : std::wstring(L" \t");
        ReplaceUnitText(ReportUnit::Distance, line);
        t += line + L"\r\n";
    };
    // The drawbar length is the towed vehicle's own, whereas the next two rows stand in the towing
    // vehicle's column but read their values from its trailer.
    coupling(2093, IsTowed, [](const CCar& car) { return car.m_dDrawbarLength; });
    coupling(
        2094, [](const CCar& car) { return Trailer(car) != nullptr; },
        [](const CCar& car) { return Trailer(car)->m_dHitchOverhang; });
    coupling(
        2095, [](const CCar& car) { return Trailer(car) != nullptr; },
        [](const CCar& car) { return Trailer(car)->m_dHitchHeight; });
    t += L"\r\n";
    AppendPair(t, false);
}

// Writes one moment of motion for one or two vehicles. Without a first index or data set nothing
// is written; a missing second index or set leaves one column. The caller decides which moment the
// sets describe, and kind only selects the heading.
void CValuesWnd::WriteStateValues(int first, int second, const CDataSet* firstSet, const CDataSet* secondSet, int kind)
{
    if (first < 0 || !firstSet || g_nCars <= 0) return;
    const bool two = second >= 0 && secondSet;
    const CDataSet& sa = *firstSet;
    const CDataSet& sb = two ? *secondSet : *firstSet;
    const Pair p{g_Cars[ClampCar(first)], g_Cars[ClampCar(two ? second : first)], two};

    // The heading's string number is kind plus 2001, so the kinds 56, 57, 60 and 61 that
    // PlanReport passes load 2057, 2058, 2061 and 2062.
    AppendPair(L"\r\n" + Capitals(LoadAppString(static_cast<uint32_t>(kind + 2001))) + L"\r\n", true);
    AppendPair(L"\r\n\r\n", false);
    // Speed is the length of the whole velocity vector, vertical part included. It goes out as its
    // own group because bold applies to a group as a whole.
    AppendPair(Value(p, 2049, ReportUnit::Speed, sa.vel.Length(), sb.vel.Length()), true);

    std::wstring t;
    t += PairLine(LoadAppString(2046), Degrees180(sa.phi.z), Degrees180(sb.phi.z), two);
    // atan2 already gives -180 to 180 degrees, so no normalising is needed; a velocity of (0, 10)
    // prints as 90. This is the direction of travel, which may differ from the heading in the row
    // above.
    t += PairLine(LoadAppString(2050), std::atan2(sa.vel.y, sa.vel.x) * Tensa::kRadToDeg,
                  std::atan2(sb.vel.y, sb.vel.x) * Tensa::kRadToDeg, two);
    t += Value(p, 2052, ReportUnit::AngularVelocity, sa.avel.z, sb.avel.z);
    t += Value(p, 2043, ReportUnit::Distance, sa.pos.x, sb.pos.x);
    t += Value(p, 2044, ReportUnit::Distance, sa.pos.y, sb.pos.y);
    // Vertical position, vertical speed and the rotations about x and y are printed only if at
    // least one vehicle has a centre height.
    if (p.a.m_AxleData.cogHeight != 0.0 || p.b.m_AxleData.cogHeight != 0.0) {
        t += Value(p, 2045, ReportUnit::Distance, sa.pos.z, sb.pos.z);
        t += Value(p, 2051, ReportUnit::Speed, sa.vel.z, sb.vel.z);
        t += PairLine(LoadAppString(2048), Degrees180(sa.phi.x), Degrees180(sb.phi.x), two);
        t += PairLine(LoadAppString(2047), Degrees180(sa.phi.y), Degrees180(sb.phi.y), two);
        t += Value(p, 2054, ReportUnit::AngularVelocity, sa.avel.x, sb.avel.x);
        t += Value(p, 2053, ReportUnit::AngularVelocity, sa.avel.y, sb.avel.y);
    }
    t += L"\r\n\r\n";
    AppendPair(t, false);
}

// Lists speed, distance and duration between the first and last position of each vehicle. Refresh
// writes it below the manoeuvres when that report is chosen.
void CValuesWnd::WritePathSummary()
{
    std::wstring t = L" \r\n \r\n " + LoadAppString(2911);
    auto line = [&t](uint32_t number, ReportUnit kind, double value) {
        // The value must already be in the unit the label names, as only the label is adapted
        // here.
        t += L"\r\n" + FillFormatText(Label(number, kind), {value});
    };
    for (int i = 0; i < g_nCars; ++i) {
        const CCar& car = g_Cars[i];
        t += L" \r\n \r\n" + car.GetBoxName() + L" : " + car.m_strDriver;
        const CDataSet* first = car.GetFirstPos();
        const CDataSet* last = car.GetLastPos();
        // The name is already in the text by now, so a vehicle without positions still appears,
        // just without figures.
        if (!first || !last) continue;
        const double v0 = ToUnit(ReportUnit::Speed, first->vel.Length());
        const double v1 = ToUnit(ReportUnit::Speed, last->vel.Length());
        // The threshold applies after conversion, so it means 0.3 of the displayed unit. A vehicle
        // nearly at rest gets no speed line.
        if (std::fabs(v0) > 0.3) line(2912, ReportUnit::Speed, v0);
        if (std::fabs(v1) > 0.3) line(2913, ReportUnit::Speed, v1);
        // The absolute value keeps the distance positive whichever of the two positions has the
        // larger way.
        line(2914, ReportUnit::Distance, ToUnit(ReportUnit::Distance, std::fabs(last->way - first->way)));
        const double offset = car.m_dTimeOffset;
        // Both times carry the same offset, so it does not alter the duration: 0.5 and 2.0 give
        // 1.5.
        line(2915, ReportUnit::Raw, std::fabs((last->time + offset) - (first->time + offset)));
    }
    t += L"\r\n";
    AppendPair(t, false);
}

void CValuesWnd::AppendTen(const std::wstring& text, bool bold)
{
    const double u = TabUnit();
    double stops[10];
    // The stops lie at 10, 13, 16 and so on up to 37 units, leaving a wide label column before ten
    // narrow ones.
    for (int i = 0; i < 10; ++i) stops[i] = (10 + 3 * i) * u;
    AppendParagraph(10, stops, text, bold);
}

// Writes one vehicle's test data, the coefficients derived from it, the measuring points and the
// results, each under a bold heading. The string t is sent and then refilled for every block, so
// each AppendTen must come before the next assignment.
void CValuesWnd::WriteRurov3Data(int vehicle)
{
    if (vehicle < 0 || vehicle >= g_nCars) return;
    const CCar& car = g_Cars[vehicle];
    const CRurov3Data& r = car.m_Rurov3;
    const CRurov3Test& test = r.test;
    const ReportUnit dim = ReportUnit::Dimension;
    // The line is taken by value because ReplaceUnitText changes it in place. Callers write the
    // metric unit in brackets and must convert the number themselves.
    auto withUnit = [](ReportUnit kind, std::wstring line) {
        ReplaceUnitText(kind, line);
        return line + L"\r\n";
    };
    auto keyLine = [](int key) { return KeyText(key) + L"\r\n"; };
    // Test speeds are kept in km/h.
    const double vt = test.vt / Tensa::kMsToKmh * g_Mps2Vel, b0 = test.b0 / Tensa::kMsToKmh * g_Mps2Vel;

    AppendTen(L"\r\n\r\n" + LoadAppString(41011) + L"\r\n", true);
    AppendTen(Trim(car.m_strName) + L"\r\n\r\n", false);
    AppendTen(keyLine(1012), true);
    std::wstring t = Format("Test No.: \t%d\r\n", test.testNo);
    t += withUnit(ReportUnit::Speed, KeyText(1000) + Format(" \t%.1lf \t[km/h]", vt));
    t += withUnit(dim, KeyText(1001) + Format(" \t%.1lf \t[m]", ToUnit(dim, test.Lt)));
    t += withUnit(ReportUnit::Mass, KeyText(1002) + Format(" \t%.1lf \t[kg]", ToUnit(ReportUnit::Mass, test.mt)));
    AppendTen(t, false);

    AppendTen(keyLine(1003), true);
    double c[6];
    for (int i = 0; i < 6; ++i) c[i] = ToUnit(dim, test.C[i]);
    // The choice sets how many of the six converted depths are shown: 0 gives two, 1 gives four,
    // any other value six.
    if (test.pointChoice == 0)
        t = Format("C1, C2: \t%.2lf \t%.2lf \t[m]", c[0], c[1]);
    else if (test.pointChoice == 1)
        t = Format("C1-C4: \t%.2lf \t%.2lf \t%.2lf \t%.2lf \t[m]", c[0], c[1], c[2], c[3]);
    else
        t = Format("C1-C6: \t%.2lf \t%.2lf \t%.2lf \t%.2lf \t%.2lf \t%.2lf \t[m]", c[0], c[1], c[2], c[3], c[4], c[5]);
    t = withUnit(dim, t);
    t += withUnit(dim, KeyText(1005) + Format(" \t%.2lf \t[m]", ToUnit(dim, test.Cavg)));
    t += keyLine(1006);
    t += withUnit(ReportUnit::Speed, Format("b0: \t%.1lf \t[km/h]", b0));
    AppendTen(t, false);

    AppendTen(keyLine(1007), true);
    // With this unit setting the slopes are per inch, so values per metre are divided by the
    // inches in a metre, and B, being per area, twice. Otherwise b1 is only brought from metres to
    // centimetres: with a speed factor of 3.6, 25 becomes 3.6 * 25 / 100 = 0.9.
    if (AppUnitWay() == 1) {
        t = Format("b1: \t%.1lf \t[mph / in]\r\n", g_Mps2Vel * test.b1 / g_m2In);
        t += Format("A: \t%.1lf \t[lb/in]\r\n", g_N2Lbf * test.A / g_m2In);
        t += Format("B: \t%.1lf \t[lb/in^2]\r\n", g_N2Lbf * test.B / g_m2In / g_m2In);
    } else {
        t = Format("b1: \t%.1lf \t[km/h / cm]\r\n", g_Mps2Vel * test.b1 / 100);
        t += Format("A: \t%.1lf \t[N/m]\r\n", test.A);
        t += Format("B: \t%.1lf \t[N/m^2]\r\n", test.B);
    }
    // G is scaled in both unit settings, so its unit text is replaced after the branches and not
    // inside them.
    std::wstring g = Format("G: \t%.1lf \t[N]", g_N2Lbf * test.G);
    ReplaceMassUnitString2(g);
    AppendTen(t + g + L"\r\n\r\n", false);

    // Measuring points by six: crush, then positions; a point beyond the count is a bare tab.
    AppendTen(keyLine(1013), true);
    // The stored count is limited to the array size, since field uses it to decide which entries
    // may be read.
    const int n = std::clamp(static_cast<int>(r.count), 0, CRurov3Data::kMaxPoints);
    auto field = [n](const double* values, int i) {
        return i < n ? Format("\t%.3lf", ToUnit(ReportUnit::Dimension, values[i])) : std::wstring(L"\t");
    };
    t.clear();
    // The first block is printed even with no points, the second only beyond six. Six points give
    // one block; seven give a second one with a single number and five bare tabs.
    for (int from = 0; from == 0 || (from < 12 && n > from); from += 6) {
        std::wstring cLine = L"C: ", lLine = L"L: ";
        for (int i = from; i < from + 6; ++i) cLine += field(r.C, i);
        for (int i = from; i < from + 6; ++i) {
            // The first position is shown as a dash and its stored value is not printed.
            if (i == 0) {
                lLine += n == 0 ? L"\t-\t" : L"\t-";
                continue;
            }
            lLine += field(r.L, i);
        }
        t += withUnit(dim, cLine + L" \t[m]") + withUnit(dim, lLine + L" \t[m]");
    }
    AppendTen(t + L"\r\n", false);

    AppendTen(keyLine(1014), true);
    t = withUnit(ReportUnit::Speed, Format("EBS: \t%.1lf \t[km/h]", ToUnit(ReportUnit::Speed, r.EBS)));
    // The direction is printed as stored, without conversion or normalising, so it has to be in
    // degrees already.
    t += KeyText(1008) + Format(" \t%.1lf", r.direction) + L" \t[\u00b0]\r\n";
    t += withUnit(ReportUnit::Energy, KeyText(1009) + Format(" \t%.1lf \t[J]", ToUnit(ReportUnit::Energy, r.Ed)));
    AppendTen(t, false);
}

// Writes a single column for the multibody system as a whole. Without a system or with no bodies
// it writes nothing, so PlanReport can request it unconditionally.
void CValuesWnd::WriteMBSystemData()
{
    if (!g_pMBSystem || g_pMBSystem->BodyCount() == 0) return;
    CMBSystemProps props;
    g_pMBSystem->GetSystemProperties(props, -1);

    AppendPair(L"\r\n\r\n" + LoadAppString(550) + L"\r\n \r\n", true);
    std::wstring t = Label(2002, ReportUnit::Mass) + Format(" \t%.1lf\r\n", ToUnit(ReportUnit::Mass, props.m_dMass));
    t += Label(2013, ReportUnit::Dimension) + Format(" \t%.2lf\r\n", ToUnit(ReportUnit::Dimension, props.m_dLength));
    t += Label(2014, ReportUnit::Dimension) + Format(" \t%.2lf\r\n", ToUnit(ReportUnit::Dimension, props.m_dWidth));
    t += Label(2015, ReportUnit::Dimension) + Format(" \t%.2lf\r\n", ToUnit(ReportUnit::Dimension, props.m_dHeight));
    AppendPair(t, false);

    // The system's start: its first body's velocity and the reference orientation.
    Tensa::Vector3d vel, phi;
    g_pMBSystem->GetRefVelocity(vel, false, -1);
    g_pMBSystem->GetRefPhi(phi, false, false);
    AppendPair(Label(2049, ReportUnit::Speed) + Format(" \t%.1lf\r\n", ToUnit(ReportUnit::Speed, vel.Length())), true);
    // The direction comes from the horizontal velocity, the row after it from the orientation;
    // both are in degrees.
    t = LoadAppString(2050) + Format(" \t%.1lf\r\n", Degrees180(std::atan2(vel.y, vel.x)));
    t += LoadAppString(2046) + Format(" \t%.1lf\r\n", Degrees180(phi.z));
    AppendPair(t, false);
}
