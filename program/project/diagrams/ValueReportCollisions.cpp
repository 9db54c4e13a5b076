// The report's sections about the stored collisions and the impact being set up.
#include "program/project/diagrams/ValuesWnd.h"

#include "kzvlib/KZVWinApp.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/collision/RurovList.h"
#include "program/core/AppHelpers.h"
#include "program/model/terrain/RoadList.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/DataSet.h"
#include "platform/tensa/Units.h"

#include <algorithm>
#include <cmath>
#include <iterator>

using namespace value_report;
using Tensa::Vector3d;

namespace {

// Text ids handed to LoadAppString and Label; the numbers have to agree with the program's string
// resources.
enum : uint32_t {
    kStrCrashStiffness = 108,
    kStrTotalEES = 129,
    kStrPreImpactSpeed = 290,
    kStrPostImpactSpeed = 291,
    kStrVehicle = 2055,
    kStrDriver = 2056,
    kStrCollision = 2060,
    kStrRestitution = 2063,
    kStrFriction = 2064,
    kStrImpactX = 2065,
    kStrImpactY = 2066,
    kStrContactPlane = 2067,
    kStrImpulse = 2068,
    kStrImpulseDirection = 2069,
    kStrLeverArm = 2070,
    kStrForceDirection = 2071,
    kStrDeltaV = 2072,
    kStrDeformation = 2073,
    kStrEES = 2074,
    kStrPlasticRatio = 2083,
    kStrImpactZ = 2091,
    kStrContactPlaneSlope = 2092,
    kStrTotalEnergy = 2096,
    kStrImpulseElevation = 2102,
    kStrSeparationSpeed = 6302,
    kStrDeformationEnergy = 40220,
};

using Tensa::kRadToDeg;

// Removes spaces only, not tabs or line ends. Text made up of spaces returns early, because there
// is no first character to cut from. For "  AB " the first kept index is 2 and the last 3, giving
// a length of 2.
std::wstring Trimmed(const std::wstring& text)
{
    const size_t b = text.find_first_not_of(L' ');
    if (b == std::wstring::npos) return {};
    return text.substr(b, text.find_last_not_of(L' ') - b + 1);
}

// One vehicle with a centre-of-gravity height of 0 is enough to make the pair count as flat; the
// report then leaves out the impact height, the contact plane's slope and the impulse's elevation.
bool BothSolid(const CCar& a, const CCar& b)
{
    return a.m_AxleData.cogHeight != 0.0 && b.m_AxleData.cogHeight != 0.0;
}

double Magnitude(const double (&v)[3])
{
    return Vector3d(v[0], v[1], v[2]).Length();
}

// Raises a point given by its height above the ground onto the ground under
// it: nz P.z + zg - P.z, 0 on the flat ground.
double GroundCorrection(const Vector3d& point)
{
    // These presets describe flat ground. Without a road list they stay in force and the result is
    // 1 * z + 0 - z = 0.
    Vector3d ground(point.x, point.y, 0.0), normal(0.0, 0.0, 1.0);
    if (g_pRoadList) g_pRoadList->GetGroundHeight(point, &ground, &normal);
    return normal.z * point.z + ground.z - point.z;
}

// The distance of a centre of gravity from the line of the impulse. Only
// asked for a non-zero impulse.
double LeverArm(const Vector3d& impulse, const Vector3d& point, double dz, const Vector3d& cog)
{
    // For a level impulse this is the horizontal direction at right angles to it, and the
    // projection of point minus centre of gravity onto it is the lever arm. With impulse (10, 0,
    // 0) n becomes (0, 1, 0), so a point 2 m to the side in y gives 2. n.z is 0 then and dz has no
    // effect.
    Vector3d n(-impulse.y, impulse.x, impulse.z);
    n.Normalize();
    return std::fabs(n.x * (point.x - cog.x) + n.y * (point.y - cog.y) + n.z * (point.z - cog.z + dz));
}

// The angle between a vehicle's heading and the force it receives [deg];
// the second vehicle receives the opposite impulse. Only asked for an
// impulse with a horizontal part.
double ForceDirection(const Vector3d& impulse, double heading, bool first)
{
    // The angle comes from the cosine and so has no side; the sign is added from the cross
    // component. With heading 0 and an impulse along +y, along is 0 and across is -1: the first
    // vehicle gets 90 and the second, pushed the other way, -90.
    Vector3d d(impulse.x, impulse.y, 0.0);
    d.Normalize();
    const double c = std::cos(heading), s = std::sin(heading);
    const double along = d.x * c + d.y * s, across = d.x * s - d.y * c;
    // Rounding may carry the cosine just past 1.
    const double a = std::acos(std::clamp(first ? along : -along, -1.0, 1.0)) * kRadToDeg;
    if (first) return across >= 0 ? -a : a;
    return across < 0 ? -a : a;
}

// English reports count the direction from the front the other way round:
// 180 - a, into -180 ... 180.
double EnglishDirection(double a)
{
    // The steps bring the value to -180 inclusive up to 180 exclusive. A direction of 0 becomes
    // 180 and then -180; 90 stays 90: 90 - 360 = -270, which the last step lifts back by 360.
    double b = std::fmod(180.0 - a, 360.0);
    if (b < 0) b += 360.0;
    b -= 360.0;
    if (b < -180.0) b += 360.0;
    return b;
}

// Recognises the language by its file name, without regard to the case of A to Z. The whole string
// is compared, so a name with a folder in front would not match. No application object counts as
// not English.
bool EnglishLanguage()
{
    const KZVLib::CKZVWinApp* app = AppObject();
    if (!app) return false;
    const std::wstring& file = app->GetLangFile();
    static constexpr wchar_t kEnglish[] = L"eng64.dll";
    // The array's size includes the terminating zero, hence the minus 1. Equal lengths also keep
    // the index into kEnglish within bounds in the loop.
    if (file.size() != std::size(kEnglish) - 1) return false;
    for (size_t i = 0; i < file.size(); ++i) {
        const wchar_t c = file[i];
        if ((c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c) != kEnglish[i]) return false;
    }
    return true;
}

// A label and its value in the kind's unit, "%s \t%.2f".
std::wstring Single(uint32_t label, ReportUnit kind, double value)
{
    return PairLine(Label(label, kind), ToUnit(kind, value), 0.0, false);
}

// A label and both vehicles' values in the kind's unit.
std::wstring Both(uint32_t label, ReportUnit kind, double a, double b)
{
    return PairLine(Label(label, kind), ToUnit(kind, a), ToUnit(kind, b), true);
}

// The pair's names and drivers, trimmed.
std::wstring NameLines(const CCar& a, const CCar& b)
{
    return TextLine(LoadAppString(kStrVehicle), Trimmed(a.GetBoxName()), Trimmed(b.GetBoxName())) +
           TextLine(LoadAppString(kStrDriver), Trimmed(a.m_strDriver), Trimmed(b.m_strDriver));
}

// The lever-arm and force-direction lines; each needs an impulse with the
// part it divides by.
std::wstring ImpulseLines(const Vector3d& impulse, const Vector3d& point, const Vector3d& cog1, const Vector3d& cog2,
                          double heading1, double heading2, bool english)
{
    std::wstring t;
    if (impulse.Length() > 0) {
        // The correction depends on the impact point alone, so one value serves both vehicles.
        const double dz = GroundCorrection(point);
        t += Both(kStrLeverArm, ReportUnit::Distance, LeverArm(impulse, point, dz, cog1),
                  LeverArm(impulse, point, dz, cog2));
    }
    // A purely vertical impulse passes the length test above but has no horizontal direction to
    // set against a heading, so it gets a lever-arm line and no direction line.
    if (std::hypot(impulse.x, impulse.y) > 0) {
        double a1 = ForceDirection(impulse, heading1, true), a2 = ForceDirection(impulse, heading2, false);
        if (english) a1 = EnglishDirection(a1), a2 = EnglishDirection(a2);
        t += PairLine(LoadAppString(kStrForceDirection), a1, a2, true);
    }
    return t;
}

} // namespace

// Writes the section for one stored collision, counted from 0. The record, both vehicles and both
// data sets are checked before the first append, so a collision that cannot be resolved leaves no
// half-written section. The string t is reused: it is filled, appended and then assigned afresh
// for the next block.
void CValuesWnd::WriteCollision(int number)
{
    CRurovData r;
    // The order matters: GetRurov fills r, and the vehicle indices may be tested only after it has
    // succeeded.
    if (!g_RurovList.GetRurov(number, &r) || !IsCarIndex(r.car1) || !IsCarIndex(r.car2)) return;
    const CCar& c1 = g_Cars[r.car1];
    const CCar& c2 = g_Cars[r.car2];
    const CDataSet* s1 = LiveDataSet(c1, r.dataSet1, r.dataSetSerial1);
    const CDataSet* s2 = LiveDataSet(c2, r.dataSet2, r.dataSetSerial2);
    if (!s1 || !s2) return;
    const double m1 = c1.m_dMass, m2 = c2.m_dMass;
    const bool solid = BothSolid(c1, c2);
    const bool imperial = AppUnitWay() == 1;

    AppendPair(L"\r\n\r\n" + Format("%i.", number + 1) + LoadAppString(kStrCollision) + L"\r\n", true);
    // Each vehicle's own time offset is added to its data set's time, so the two columns may
    // differ for the same impact.
    AppendPair(L"\r\n\r\n" + NameLines(c1, c2) + L"\r\n" +
                   PairLine(L"t [s]:", s1->time + c1.m_dTimeOffset, s2->time + c2.m_dTimeOffset, true),
               false);
    AppendPair(Both(kStrPreImpactSpeed, ReportUnit::Speed, Magnitude(r.preVel1), Magnitude(r.preVel2)) +
                   Both(kStrPostImpactSpeed, ReportUnit::Speed, Magnitude(r.postVel1), Magnitude(r.postVel2)),
               true);

    std::wstring t = Both(kStrDeltaV, ReportUnit::Speed, r.deltaV1, r.deltaV2) + L"\r\n";
    // The product is 0 as soon as one depth is 0, so the line appears for two deformed vehicles or
    // not at all. A negative EES input on either side also drops it.
    if (r.deformation1 * r.deformation2 != 0 && r.eesInput1 >= 0 && r.eesInput2 >= 0)
        t += Both(kStrDeformation, ReportUnit::Distance, r.deformation1, r.deformation2);
    t += Both(kStrEES, ReportUnit::Speed, std::fabs(r.ees1), std::fabs(r.ees2));
    t += Both(kStrDeformationEnergy, ReportUnit::Energy, 0.5 * m1 * r.ees1 * r.ees1 * 0.001,
              0.5 * m2 * r.ees2 * r.ees2 * 0.001);
    // m EES^2 / s^2: the spring that stores the vehicle's share over its depth.
    auto stiffness = [imperial](double m, double ees, double depth) {
        // Up to 1 mm of depth the stiffness is reported as 0, since dividing by a depth near 0
        // would give a meaninglessly large figure. Otherwise 1000 kg, 10 m/s and 0.5 m give 1000 *
        // 100 / 0.25 = 400000 N/m, shown as 400 kN/m.
        const double c = std::fabs(depth) <= 0.001 ? 0.0 : m * ees * ees / (depth * depth);
        return imperial ? c * g_N2Lbf / g_m2In : c / 1000;
    };
    // The unit is part of the loaded text and must follow the factor chosen in the lambda. The
    // replacement does not contain "kN/m", so the loop ends.
    std::wstring crash = LoadAppString(kStrCrashStiffness);
    if (imperial)
        for (size_t at; (at = crash.find(L"kN/m")) != std::wstring::npos;) crash.replace(at, 4, L"lb/in");
    t +=
        FillFormatText(crash, {stiffness(m1, r.ees1, r.deformation1), stiffness(m2, r.ees2, r.deformation2)}) + L"\r\n";
    AppendPair(t, false);

    const Vector3d impulse(r.impulse[0], r.impulse[1], r.impulse[2]);
    const Vector3d point(r.impactPoint[0], r.impactPoint[1], r.impactPoint[2]);
    const double cosPhi = r.contactPlaneDir[0], sinPhi = r.contactPlaneDir[1];
    t = Single(kStrRestitution, ReportUnit::Raw, r.coeffRest);
    // A negative separation speed in the record suppresses the line. The unit text is added by
    // hand here, so ReplaceUnitText has to follow the conversion that ToUnit makes to the number.
    if (r.separationSpeed >= 0) {
        std::wstring speed = Format(" [km/h]: \t%.1lf", ToUnit(ReportUnit::Speed, r.separationSpeed));
        ReplaceUnitText(ReportUnit::Speed, speed);
        t += LoadAppString(kStrSeparationSpeed) + speed + L"\r\n";
    }
    t += Single(kStrFriction, ReportUnit::Raw, r.coeffFriction);
    t += Single(kStrImpactX, ReportUnit::Distance, point.x);
    t += Single(kStrImpactY, ReportUnit::Distance, point.y);
    if (solid) t += Single(kStrImpactZ, ReportUnit::Distance, point.z);
    // Without a stored direction atan2(0, 0) would print 0 degrees as though it were a real
    // contact plane. A direction of (0, 1) gives 90.
    if (cosPhi != 0 || sinPhi != 0)
        t += Single(kStrContactPlane, ReportUnit::Raw, std::atan2(sinPhi, cosPhi) * kRadToDeg);
    if (solid) t += Single(kStrContactPlaneSlope, ReportUnit::Raw, r.contactPlanePsi * kRadToDeg);
    t += Single(kStrTotalEnergy, ReportUnit::Energy, 0.5 * m1 * r.ees1 * r.ees1 + 0.5 * m2 * r.ees2 * r.ees2);
    if (impulse.Length() > 0) {
        std::wstring label = LoadAppString(kStrImpulse);
        if (imperial)
            for (size_t at; (at = label.find(L"[Ns]")) != std::wstring::npos;) label.replace(at, 4, L"[lb-s]");
        t += PairLine(label, impulse.Length() * g_N2Lbf, 0.0, false);
        t += Single(kStrImpulseDirection, ReportUnit::Raw, std::atan2(impulse.y, impulse.x) * kRadToDeg);
        // The elevation is measured from the horizontal: impulse (3, 4, 5) has a level part of 5
        // and so rises at 45 degrees.
        if (solid)
            t += Single(kStrImpulseElevation, ReportUnit::Raw,
                        std::atan2(impulse.z, std::hypot(impulse.x, impulse.y)) * kRadToDeg);
    }
    const double u = TabUnit();
    // This block has a single tab stop, passed as an array of one; the other blocks of the section
    // go through AppendPair.
    const double stop = 14.5 * u;
    AppendParagraph(1, &stop, t, false);

    t = ImpulseLines(impulse, point, s1->pos, s2->pos, s1->phi.z, s2->phi.z, EnglishLanguage());
    if (r.ees1 != 0 && r.ees2 != 0) {
        // The velocity changes a fully plastic impact of the same energy would give.
        const double v1 = std::sqrt(2 * r.deformationEnergy * m2 / (m1 * m1 + m1 * m2));
        // Equal and opposite momentum gives v2 from v1. With masses of 1000 and 3000 kg and 6000
        // J, v1 = sqrt(12000 * 3000 / 4000000) = 3 m/s and v2 = 1 m/s. A recorded change of 3.3
        // m/s for the first vehicle then gives a ratio of 1.1.
        const double v2 = v1 * m1 / m2;
        // A record without energy or masses has no such impact to compare with.
        if (v1 > 0 && v2 > 0 && std::isfinite(v1) && std::isfinite(v2))
            t += PairLine(LoadAppString(kStrPlasticRatio), r.deltaV1 / v1, r.deltaV2 / v2, true);
    }
    AppendPair(t, false);
}

// Works from the global impact values and the vehicles' present dynamic state instead of a stored
// record and its data sets, so the figures follow whatever is set at the time of the call. An
// invalid vehicle index writes nothing.
void CValuesWnd::WriteCurrentImpact(int first, int second)
{
    if (!IsCarIndex(first) || !IsCarIndex(second)) return;
    const CCar& c1 = g_Cars[first];
    const CCar& c2 = g_Cars[second];
    const Vector3d impulse(g_ImpactImpulse[0], g_ImpactImpulse[1], g_ImpactImpulse[2]);
    const Vector3d point = g_ImpactPoint;

    std::wstring t = LoadAppString(kStrCollision) + L"\r\n\r\n\r\n" + NameLines(c1, c2) + L"\r\n";
    t += Single(kStrImpactX, ReportUnit::Distance, point.x);
    t += Single(kStrImpactY, ReportUnit::Distance, point.y);
    if (BothSolid(c1, c2)) t += Single(kStrImpactZ, ReportUnit::Distance, point.z);
    if (impulse.Length() > 0) t += Single(kStrImpulse, ReportUnit::Raw, impulse.Length());
    // An angle of exactly 0 gets no line. That is what atan2 returns without an impulse, and also
    // for one pointing along +x.
    if (const double direction = std::atan2(impulse.y, impulse.x); direction != 0)
        t += Single(kStrImpulseDirection, ReportUnit::Raw, direction * kRadToDeg);
    const DynParams& d1 = c1.GetDynParams();
    const DynParams& d2 = c2.GetDynParams();
    // The last argument is fixed to false, so the direction is not recounted for English as it is
    // for stored collisions.
    t += ImpulseLines(impulse, point, d1.GetPos(), d2.GetPos(), d1.GetPhi().z, d2.GetPhi().z, false);
    AppendPair(t, false);
}

// Adds up the squares of each vehicle's EES over the records and takes the root at the end,
// because energies add and not speeds: impacts of 3 and 4 m/s give 5 m/s. An empty collision list
// writes no section at all.
void CValuesWnd::WriteTotalEES()
{
    const CRurovData* r = g_RurovList.GetFirst();
    if (!r) return;
    // Keeps the vehicle count within the size of sum and g_Cars, whatever the global says.
    const int cars = std::clamp<int>(g_nCars, 0, kMaxCars);
    double sum[kMaxCars] = {};
    // The records in list order, as many as the last stored number counts.
    for (int walked = 0; r && walked <= g_LastRurovNo; r = r->next, ++walked) {
        // A record may name a vehicle outside the present count; that side is skipped and the
        // other still counts.
        if (r->car1 >= 0 && r->car1 < cars) sum[r->car1] += r->ees1 * r->ees1;
        if (r->car2 >= 0 && r->car2 < cars) sum[r->car2] += r->ees2 * r->ees2;
    }
    std::wstring t = L"\r\n\r\n" + LoadAppString(kStrTotalEES) + L"\r\n\r\n";
    // Vehicles without a collision are listed too, with 0.0.
    for (int i = 0; i < cars; ++i) {
        std::wstring line = Format("%-2d ", i + 1) + g_Cars[i].m_strName + L" [km/h]:" +
                            Format("\t%.1lf \r\n", ToUnit(ReportUnit::Speed, std::sqrt(sum[i])));
        ReplaceUnitText(ReportUnit::Speed, line);
        t += line;
    }
    AppendPair(t, false);
}
