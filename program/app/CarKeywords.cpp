/*
 * Maps keyword names to functions that read or write one value of a car, of the impact settings or
 * of the program state. The table is built once, on first use, and serves both directions:
 * GetCarParam publishes the readable entries as text, and SetCarParam finds one entry by name,
 * checks the number against its range and stores it. Small factories make the common kinds of
 * entry, and values with side effects or special cases get their own functions. Units are
 * converted inside the entries, so callers deal in the keyword's unit throughout.
 */
#include "program/app/ColvexApp.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/CodePage.h"
#include "platform/tensa/Units.h"
#include "program/automation/ParameterRanges.h"
#include "program/core/AutomationLinks.h"
#include "program/core/ProgramState.h"
#include "program/core/ServerCardata.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using Tensa::kDegToRad;
using Tensa::kRadToDeg;

// Wheels 0 to 5 in the order L1, R1, L2, R2, L3, R3.
const char* const kWheelSuffix[6] = {"L1", "R1", "L2", "R2", "L3", "R3"};
// Both tables keep the wheel order above, so one index names the same wheel in each spelling:
// wheel 3 is R2 above, A2R here and 2R below.
const char* const kAxleFirst[6] = {"A1L", "A1R", "A2L", "A2R", "A3L", "A3R"};
const char* const kNumberFirst[6] = {"1L", "1R", "2L", "2R", "3L", "3R"};

// One entry of the table. The functions get the car and its index in g_Cars; the index serves
// values kept by car number, such as those of the optimiser. Wheel, axle and axis numbers are not
// passed but captured when the table is built.
struct Keyword {
    std::string name;
    // Null for the keyword that is only set.
    std::function<std::string(CCar&, int)> get;
    // Null for the read-only ones.
    std::function<void(CCar&, int, double)> set;
};

// Numbers go out as text with six decimals, so 1.5 becomes 1.500000 and a magnitude below
// 0.0000005 reads as zero.
std::string Lf(double v)
{
    return KZVLib::FormatC("%lf", v);
}
std::string D(int32_t v)
{
    return KZVLib::FormatC("%d", v);
}
// Cuts toward zero, so 2.9 gives 2 and -2.9 gives -2. NaN, the one value unequal to itself, gives
// 0, and larger magnitudes are held at the int32_t limits, because casting a double outside that
// range is undefined.
int32_t IntPart(double v)
{
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

using Getter = std::function<std::string(CCar&, int)>;
using Setter = std::function<void(CCar&, int, double)>;

// A double read and written unchanged through a reference the accessor gives.
template <class Access>
Keyword Stored(std::string name, Access access)
{
    // The accessor is captured by value, since these functions live on in the table long after the
    // factory has returned.
    return {std::move(name), [access](CCar& c, int i) { return Lf(access(c, i)); },
            [access](CCar& c, int i, double v) { access(c, i) = v; }};
}
// Reads multiply by the factor and writes divide by it, so a value survives the round trip up to
// rounding. With kRadToDeg a stored 1.5708 reads as about 90, and writing 90 stores 1.5708 again;
// with 100 a stored 0.95 reads as 95.
template <class Access>
Keyword Scaled(std::string name, Access access, double readFactor)
{
    return {std::move(name), [access, readFactor](CCar& c, int i) { return Lf(access(c, i) * readFactor); },
            [access, readFactor](CCar& c, int i, double v) { access(c, i) = v / readFactor; }};
}
// The empty setter accepts a write and drops it. For the caller this ends like a read-only entry,
// whose null setter SetCarParam skips.
Keyword Ignored(std::string name, Getter get)
{
    return {std::move(name), std::move(get), [](CCar&, int, double) {}};
}
Keyword ReadOnly(std::string name, Getter get)
{
    return {std::move(name), std::move(get), nullptr};
}

double& TargetValue(CarTargetPos& t, int which)
{
    // The angles stand in the order z, y, x to match YAW, PITCH, ROLL in the name list of
    // TargetKeywords. The two lists must be changed together, and the index must stay within 0 to
    // 5.
    double* const values[6] = {&t.Pos.x, &t.Pos.y, &t.Pos.z, &t.Phi.z, &t.Phi.y, &t.Phi.x};
    return *values[which];
}

// Adds six entries for one target position, with the function pointer choosing which target of the
// car is meant. The first three are coordinates and pass unchanged; the last three are angles held
// in radians and shown in degrees. With the prefix TAR_POS_, k = 3 gives TAR_POS_YAW.
void TargetKeywords(std::vector<Keyword>& out, const char* prefix, CarTargetPos& (*target)(CCar&))
{
    static const char* const kNames[6] = {"X", "Y", "Z", "YAW", "PITCH", "ROLL"};
    for (int k = 0; k < 6; ++k) {
        const double factor = k < 3 ? 1.0 : kRadToDeg;
        out.push_back(Scaled(
            std::string(prefix) + kNames[k], [target, k](CCar& c, int) -> double& { return TargetValue(target(c), k); },
            factor));
    }
}

double& StartYaw(CCar& c, int)
{
    return c.m_AxleData.startPhi.z;
}

// Builds the wheel's point in car coordinates, then moves it to world coordinates. The height is
// the tyre radius less the smaller of travel and static deflection: radius 0.30, travel 0.05 and
// static 0.08 give 0.25, while a travel of 0.10 is limited to 0.08 and gives 0.22. Two wheels
// share an axle, so w / 2 picks the radius.
Tensa::Vector3d WheelWorldPoint(CCar& c, int w)
{
    const double r = c.m_dTireRadius[w / 2];
    const double z = r + std::max(-c.m_WheelState[w].travel, -c.GetDxStatic(w));
    Tensa::AffineTransformation3d toWorld;
    c.GetCarToWorldTransform(toWorld);
    return toWorld.Transform(Tensa::Vector3d(c.m_dWheelX[w], c.m_dWheelY[w], z));
}

// COG_AXLE: the centre of gravity moves, the axles keep their place.
void SetCogAxle(CCar& c, double cm)
{
    // cogPos is a percentage of the wheelbase, while the keyword is a hundred times finer than the
    // wheelbase unit. With wheelbase 2.5 and cogPos 40 the keyword reads 100; writing 125 gives
    // pNew = 50 and shift = -0.25, so the start position moves 0.25 backwards along the car's
    // heading. The old percentage must be read before it is overwritten, and the two calls at the
    // end come after both values are in place.
    CarAxleData& ax = c.m_AxleData;
    const double wheelbase = ax.axleDist[0];
    const double yaw = c.GetDynParams().GetPhi().z;
    const double p = ax.cogPos;
    const double pNew = cm / wheelbase;
    const double shift = (p - pNew) / 100.0 * wheelbase;
    ax.cogPos = pNew;
    ax.startPos.x += std::cos(yaw) * shift;
    ax.startPos.y += std::sin(yaw) * shift;
    c.ApplyUserValues();
    c.CreateNormalCar();
}

std::vector<Keyword> BuildKeywords()
{
    std::vector<Keyword> k;
    k.push_back(Stored("WHEELBASE", [](CCar& c, int) -> double& { return c.m_AxleData.axleDist[0]; }));
    k.push_back(Stored("WEIGHT", [](CCar& c, int) -> double& { return c.m_AxleData.emptyMass; }));
    k.push_back({"COG_AXLE", [](CCar& c, int) { return Lf(c.m_AxleData.cogPos * c.m_AxleData.axleDist[0]); },
                 [](CCar& c, int, double v) { SetCogAxle(c, v); }});
    k.push_back(Stored("COG_HEIGHT", [](CCar& c, int) -> double& { return c.m_AxleData.cogHeight; }));
    k.push_back(Stored("MOMENT_YAW", [](CCar& c, int) -> double& { return c.m_AxleData.inertia[2]; }));
    k.push_back(Stored("MOMENT_ROLL", [](CCar& c, int) -> double& { return c.m_AxleData.inertia[0]; }));
    k.push_back(Stored("MOMENT_PITCH", [](CCar& c, int) -> double& { return c.m_AxleData.inertia[1]; }));
    for (int w = 0; w < 6; ++w)
        k.push_back(Stored(std::string("STIFFNESS_") + kAxleFirst[w],
                           [w](CCar& c, int) -> double& { return c.m_WheelData[w].stiffness; }));
    for (int w = 0; w < 6; ++w)
        k.push_back(ReadOnly(std::string("SUSPTRAVEL_") + kNumberFirst[w],
                             [w](CCar& c, int) { return Lf(c.m_WheelState[w].travel); }));
    for (int w = 0; w < 6; ++w)
        k.push_back(Stored(std::string("DAMPING_") + kAxleFirst[w],
                           [w](CCar& c, int) -> double& { return c.m_WheelData[w].damping; }));
    for (int w = 0; w < 6; ++w)
        k.push_back(Stored(std::string("ANGLE_SLIP_") + kAxleFirst[w],
                           [w](CCar& c, int) -> double& { return c.m_WheelData[w].maxSlipAngle; }));
    k.push_back(Ignored("POINTS_OC", [](CCar&, int) { return Lf(0.0); }));
    k.push_back(Stored("OCC_FRONT", [](CCar& c, int) -> double& { return c.m_AxleData.occFront; }));
    k.push_back(Stored("OCC_REAR", [](CCar& c, int) -> double& { return c.m_AxleData.occRear; }));
    k.push_back(Stored("ROOF_CARGO", [](CCar& c, int) -> double& { return c.m_AxleData.roofCargo; }));
    k.push_back(Stored("TRUNK_CARGO", [](CCar& c, int) -> double& { return c.m_AxleData.trunkCargo; }));
    k.push_back(Stored("COEFF_REST2", [](CCar&, int) -> double& { return g_SecCollK; }));
    // Only the horizontal part counts; the vertical one has its own keyword VEL_Z. Components of 6
    // and 8 m/s give 10 m/s, read as 36 km/h. VEL_PRE_IMP and VEL share this getter and the setter
    // below, so they are two names for one value.
    const auto speed = [](CCar& c, int) {
        const Tensa::Vector3d& v = c.m_AxleData.startVel;
        return Lf(std::sqrt(v.x * v.x + v.y * v.y) * Tensa::kMsToKmh);
    };
    const auto setSpeed = [](CCar& c, int, double kmh) {
        c.SetStartSpeedIn(kmh, std::nullopt, [](double v) { return v / Tensa::kMsToKmh; });
    };
    k.push_back({"VEL_PRE_IMP", speed, setSpeed});
    k.push_back(Ignored("EES", [](CCar&, int i) { return Lf(Optimizer().GetCarEES(i)); }));
    // This and the other entries that ignore the car reach program-wide values: they read the same
    // for each car, and a write through one car changes them for all.
    k.push_back(Stored("COEFF_REST", [](CCar&, int) -> double& { return g_CoeffRest; }));
    k.push_back(Stored("COEFF_FRICTION", [](CCar&, int) -> double& { return g_CoeffFriction; }));
    k.push_back(Stored("IMPACT_X", [](CCar&, int) -> double& { return g_ImpactPoint.x; }));
    k.push_back(Stored("IMPACT_Y", [](CCar&, int) -> double& { return g_ImpactPoint.y; }));
    k.push_back(Stored("IMPACT_Z", [](CCar&, int) -> double& { return g_ImpactPoint.z; }));
    k.push_back({"IMPACT_ANGLE",
                 [](CCar&, int) {
                     // A zero direction has no angle and is reported as 0. Otherwise atan2 gives
                     // -180 to 180, so an angle written as 270 reads back as -90. The setter
                     // always leaves a unit vector: 30 stores about (0.866, 0.5).
                     const Tensa::Vector2d& d = g_ContactPlaneDir;
                     return Lf(d.x == 0.0 && d.y == 0.0 ? 0.0 : std::atan2(d.y, d.x) * kRadToDeg);
                 },
                 [](CCar&, int, double deg) {
                     g_ContactPlaneDir.x = std::cos(deg / kRadToDeg);
                     g_ContactPlaneDir.y = std::sin(deg / kRadToDeg);
                 }});
    k.push_back(Stored("COG_X", [](CCar& c, int) -> double& { return c.m_AxleData.startPos.x; }));
    k.push_back(Stored("COG_Y", [](CCar& c, int) -> double& { return c.m_AxleData.startPos.y; }));
    k.push_back(Stored("COG_Z", [](CCar& c, int) -> double& { return c.m_AxleData.startPos.z; }));
    k.push_back({"VEL", speed, setSpeed});
    k.push_back({"VEL_DIR",
                 [](CCar& c, int) {
                     const Tensa::Vector3d& v = c.m_AxleData.startVel;
                     return Lf(std::atan2(v.y, v.x) * kRadToDeg);
                 },
                 [](CCar& c, int, double deg) { SetVelocityAngle(c.m_AxleData, deg * kDegToRad); }});
    k.push_back(Stored("VEL_Z", [](CCar& c, int) -> double& { return c.m_AxleData.startVel.z; }));
    k.push_back(Scaled("ANGLE_YAW", StartYaw, kRadToDeg));
    k.push_back(Scaled(
        "ANGLE_ROLL", [](CCar& c, int) -> double& { return c.m_AxleData.startPhi.x; }, kRadToDeg));
    k.push_back(Scaled(
        "ANGLE_PITCH", [](CCar& c, int) -> double& { return c.m_AxleData.startPhi.y; }, kRadToDeg));
    k.push_back(Stored("VEL_YAW", [](CCar& c, int) -> double& { return c.m_AxleData.startAVel.z; }));
    k.push_back(Stored("VEL_ROLL", [](CCar& c, int) -> double& { return c.m_AxleData.startAVel.x; }));
    k.push_back(Stored("VEL_PITCH", [](CCar& c, int) -> double& { return c.m_AxleData.startAVel.y; }));
    k.push_back(Ignored("ANGLE_STEER", [](CCar&, int) { return Lf(0.0); }));
    k.push_back(Ignored("ACC_BRAKE", [](CCar&, int) { return Lf(0.0); }));
    k.push_back(Stored("COEFF_FRICT", [](CCar&, int) -> double& { return g_dDefMue; }));
    k.push_back({"TAR_EES", [](CCar&, int i) { return Lf(Optimizer().GetTargetEES(i)); },
                 [](CCar&, int i, double v) { Optimizer().SetTargetEES(i, v); }});
    TargetKeywords(k, "TAR_POS_", [](CCar& c) -> CarTargetPos& { return c.m_RestTarget; });
    TargetKeywords(k, "INTER_POS_", [](CCar& c) -> CarTargetPos& { return c.m_Targets[0]; });
    // Braking and steering go through the car's own accessors instead of a reference. Wheels count
    // from 0 to 5 and steering from 0 to 2, but the steering names start at 1, so STEERING_1 is
    // index 0.
    for (int w = 0; w < 6; ++w)
        k.push_back({std::string("BRAKING_") + kWheelSuffix[w], [w](CCar& c, int) { return Lf(c.GetBrakingValue(w)); },
                     [w](CCar& c, int, double v) { c.SetBrakingValue(w, v); }});
    for (int s = 0; s < 3; ++s)
        k.push_back({"STEERING_" + std::to_string(s + 1), [s](CCar& c, int) { return Lf(c.GetSteeringAngle(s)); },
                     [s](CCar& c, int, double v) { c.SetSteeringAngle(s, v); }});
    // Describes a family of per-wheel keywords by name prefix, member of CarWheelData and read
    // factor. One row yields six keywords, so a further tyre value needs just another row.
    struct TyreFamily {
        const char* name;
        double CarWheelData::*field;
        double factor;
    };
    const TyreFamily families[] = {
        {"FYMAX_", &CarWheelData::fyMax, 100.0},   {"FYSLIP_", &CarWheelData::fySlip, 100.0},
        {"FY0P_", &CarWheelData::fy0p, 1.0},       {"SYMAX_", &CarWheelData::syMax, 100.0},
        {"SYSLIP_", &CarWheelData::sySlip, 100.0}, {"FXMAX_", &CarWheelData::fxMax, 100.0},
        {"FXSLIP_", &CarWheelData::fxSlip, 100.0}, {"FX0P_", &CarWheelData::fx0p, 1.0},
        {"SXMAX_", &CarWheelData::sxMax, 100.0},   {"SXSLIP_", &CarWheelData::sxSlip, 100.0},
        {"IWHEEL_", &CarWheelData::inertia, 1.0},
    };
    for (const TyreFamily& f : families) {
        for (int w = 0; w < 6; ++w) {
            // Copied into a local so that the lambda captures the member pointer itself and not a
            // reference into the families array, which is gone once the table is built.
            const auto field = f.field;
            k.push_back(Scaled(
                std::string(f.name) + kWheelSuffix[w],
                [w, field](CCar& c, int) -> double& { return c.m_WheelData[w].*field; }, f.factor));
        }
    }
    k.push_back({"USETMEASY", [](CCar& c, int) { return D(c.m_nTyreModel); },
                 [](CCar& c, int, double v) { c.m_nTyreModel = IntPart(v); }});
    // The keyword is the reverse of the flag behind it: 1 means that m_bNoRedraw is 0. A written
    // value is cut to an integer first, so 0.5 counts as 0 and holds redraws back. Without refresh
    // parameters it reads 0 and a write has no effect.
    k.push_back({"SCREENREFRESH", [](CCar&, int) { return D(g_pRefreshParams && g_pRefreshParams->m_bNoRedraw == 0); },
                 [](CCar&, int, double v) {
                     if (g_pRefreshParams) g_pRefreshParams->m_bNoRedraw = IntPart(v) == 0;
                 }});
    k.push_back(Ignored("NROFCARS", [](CCar&, int) { return D(g_nCars); }));
    k.push_back(Ignored("CARNAME", [](CCar& c, int) { return fw::EncodeCodePage(c.m_strFileName); }));
    k.push_back(Ignored("PROJECTNAME", [](CCar&, int) { return fw::EncodeCodePage(g_strDocPath); }));
    k.push_back({"STOPPOSVALID", [](CCar& c, int) { return D(c.m_RestTarget.bValid); },
                 [](CCar& c, int, double v) { c.m_RestTarget.bValid = IntPart(v); }});
    k.push_back({"INTERPOSVALID", [](CCar& c, int) { return D(c.m_Targets[0].bValid); },
                 [](CCar& c, int, double v) { c.m_Targets[0].bValid = IntPart(v); }});
    for (int w = 0; w < 6; ++w)
        k.push_back(ReadOnly("TYRE_SA" + std::to_string(w + 1),
                             [w](CCar& c, int) { return Lf(c.m_Sim.steer[w] * kRadToDeg); }));
    for (int axis = 0; axis < 3; ++axis) {
        for (int w = 0; w < 6; ++w) {
            // The name is built from axis letter and wheel number, so axis 1 and wheel 3 give
            // TYRE_WCY4. The point is worked out afresh for each coordinate read.
            k.push_back(ReadOnly(std::string("TYRE_WC") + "XYZ"[axis] + std::to_string(w + 1), [w, axis](CCar& c, int) {
                const Tensa::Vector3d p = WheelWorldPoint(c, w);
                return Lf(axis == 0 ? p.x : axis == 1 ? p.y : p.z);
            }));
        }
    }
    for (int w = 0; w < 6; ++w)
        k.push_back(ReadOnly("TYRE_PHI" + std::to_string(w + 1),
                             [w](CCar& c, int) { return Lf(c.m_WheelState[w].phi * kRadToDeg); }));
    // A command rather than a value: the number passed is ignored. It sets m_bNoRedraw, so
    // SCREENREFRESH reads 0 afterwards, and then invalidates the main frame if there is one.
    k.push_back({"UPDATESCREEN", nullptr, [](CCar&, int, double) {
                     if (g_pRefreshParams) g_pRefreshParams->m_bNoRedraw = 1;
                     if (Dde().HasMainFrame()) Dde().InvalidateMainFrame();
                 }});
    return k;
}

const std::vector<Keyword>& Keywords()
{
    static const std::vector<Keyword> keywords = BuildKeywords();
    return keywords;
}

} // namespace

// Publishes the car's values under their keyword names, skipping the entry without a getter. The
// index is checked against the size of the vehicle table and not against the number of cars in
// use, so an unused slot is published too.
void CColvexApp::GetCarParam(int car)
{
    if (car < 0 || car >= kMaxCars) return;
    for (const Keyword& k : Keywords()) {
        if (k.get) g_ServerCardata.SetValue(k.name, k.get(g_Cars[car], car));
    }
}

// The name must match exactly, including case, and the search ends at the first match. A null or
// unknown keyword, a bad index and a read-only entry all end silently. The range is tested in the
// keyword's own unit, before any conversion by the setter; a keyword with no range is passed on as
// it comes.
void CColvexApp::SetCarParam(const char* keyword, int car, double value)
{
    if (!keyword || car < 0 || car >= kMaxCars) return;
    for (const Keyword& k : Keywords()) {
        if (k.name != keyword) continue;
        // A value the windows would not take leaves the old one.
        if (const ValueRange* range = automation::ParameterRangeByName(k.name); range && !range->Holds(value)) return;
        if (k.set) k.set(g_Cars[car], car, value);
        return;
    }
}
