// The suspension page's records and its class defaults.
#include "program/core/AxleLoads.h"
#include "program/model/vehicledata/VehicleSheetData.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPageAxles = 5;

// Keeps the present value when the new one is NaN or infinite, so one bad entry does not stop the
// rest of the record from being stored.
void Put(double& to, double from)
{
    if (std::isfinite(from)) to = from;
}

// Support positions measured forward from the centre of gravity: the first
// axle at the centre-of-gravity distance, each further one a wheelbase back.
// With a drawbar, its eye comes first.
int AxlePositions(const GeometryRecord& g, bool withDrawbar, double drawbar, double* x)
{
    // At least one axle is placed even when the record says none, so the load calculation has a
    // support.
    const int axles = std::clamp(g.axles, 1, kMaxAxles);
    int n = 0;
    if (withDrawbar) x[n++] = g.cogDistance + drawbar;
    double at = g.cogDistance;
    for (int a = 0; a < axles && n < kAxleLoadSlots; ++a) {
        x[n++] = at;
        // With a centre-of-gravity distance of 1.2 m and a wheelbase of 2.7 m the axles stand at
        // 1.2 and -1.5; a drawbar of 3 m puts its eye in front at 4.2. Only four wheelbases are
        // read, as the fifth axle has none after it.
        at -= a < 4 ? g.wheelbase[a] : 0.0;
    }
    return n;
}

} // namespace

void VehicleSheetData::LoadSuspension()
{
    for (int v = 0; v < m_nCount; ++v) {
        SuspensionRecord& r = suspension[size_t(v)];
        r = SuspensionRecord{};
        const CCar* car = Car(v);
        if (!car) continue;
        // The vehicle counts its states from 0 and the page its classes from -1, which stands for
        // no class chosen. StoreSuspension adds the 1 back.
        r.cls = car->m_nSuspState - 1;
        r.travel = car->m_dTravelLimit;
        for (int a = 0; a < kPageAxles; ++a) {
            // Wheels lie in pairs, the left one of axle a at 2 * a and the right one behind it.
            r.springLeft[a] = car->m_WheelData[2 * a].stiffness;
            r.springRight[a] = car->m_WheelData[2 * a + 1].stiffness;
            r.dampLeft[a] = car->m_WheelData[2 * a].damping;
            r.dampRight[a] = car->m_WheelData[2 * a + 1].damping;
        }
        std::copy(std::begin(car->m_dRollStiffness), std::end(car->m_dRollStiffness), r.roll);
        r.stabiliser = car->m_bAntiRoll;
    }
}

void VehicleSheetData::StoreSuspension()
{
    for (int v = 0; v < m_nCount; ++v) {
        SuspensionRecord& r = suspension[size_t(v)];
        if (!r.mark) continue;
        r.mark = 0;
        CCar* car = Car(v);
        if (!car || !car->CarInStartPos()) continue;
        // The clamp holds the stored state within 0 .. 3, whatever class the record carries.
        car->m_nSuspState = static_cast<int16_t>(std::clamp(r.cls, -1, 2) + 1);
        Put(car->m_dTravelLimit, r.travel);
        for (int a = 0; a < kPageAxles; ++a) {
            Put(car->m_WheelData[2 * a].stiffness, r.springLeft[a]);
            Put(car->m_WheelData[2 * a + 1].stiffness, r.springRight[a]);
            Put(car->m_WheelData[2 * a].damping, r.dampLeft[a]);
            Put(car->m_WheelData[2 * a + 1].damping, r.dampRight[a]);
        }
        for (int a = 0; a < kMaxAxles; ++a) Put(car->m_dRollStiffness[a], r.roll[a]);
        car->m_bAntiRoll = r.stabiliser;
        if (SaneGeometry(*car)) car->UserToModel();
    }
}

// Fills the record's springs, dampers and roll stiffness from static axle loads; the vehicle
// itself changes only when StoreSuspension runs. Vehicles other than single-axle trailers get
// values for each axle from its own load, with a towed single-axle trailer's drawbar load
// included. Single-axle trailer types share their total wheel load evenly.
void VehicleSheetData::ApplyClass(int v, int cls)
{
    if (!IsVehicle(v)) return;
    SuspensionRecord& r = suspension[size_t(v)];
    r.cls = cls;
    // b is the deflection of a spring under its static wheel load, c scales the damping. An axle
    // load of 4000 N in class 0 gives springs of 4000 / (2 * 0.1) = 20000, dampers of 4000 * 1.0 *
    // 0.5 = 2000 and a roll stiffness of 10000.
    double b = 0.2, c = 0.5;
    if (cls == 0) {
        b = 0.1;
        c = 1.0;
    } else if (cls == 1) {
        b = 0.15;
        c = 0.75;
    }
    // The static loads start at slot 1 because slot 0 belongs to the drawbar eye, as in
    // AxlePositions with a drawbar.
    double loads[kAxleLoadSlots] = {};
    const CCar* car = Car(v);
    if (car) {
        const int axles = std::clamp(car->m_AxleData.axles, 0, kMaxAxles);
        for (int a = 0; a < axles && a + 1 < kAxleLoadSlots; ++a)
            loads[a + 1] = car->m_dStaticLoad[2 * a] + car->m_dStaticLoad[2 * a + 1];
    }
    const GeometryRecord& g = geometry[size_t(v)];
    const double weight = g.mass * kGravity;
    double x[kAxleLoadSlots] = {};
    if (!IsSingleAxleTrailerType(g.type)) {
        double hitch = 0.0, lever = 0.0;
        const int t = g.towedTrailer;
        // The comparison with v keeps a vehicle from being taken as its own trailer.
        if (IsVehicle(t) && t != v && IsSingleAxleTrailerType(geometry[size_t(t)].type)) {
            const GeometryRecord& gt = geometry[size_t(t)];
            const CouplingRecord& ct = coupling[size_t(t)];
            double tx[kAxleLoadSlots] = {};
            double trailerLoads[kAxleLoadSlots] = {};
            const int n = AxlePositions(gt, true, ct.drawbar, tx);
            CalcAxleLoads(n, gt.mass * kGravity, tx, 0.0, 0.0, trailerLoads, 1);
            // The eye is the trailer's first support, so slot 0 is what it rests on the towing
            // vehicle.
            hitch = trailerLoads[0];
            // The hitch position measured forward from the centre of gravity: 0.9 + 1.2 - 4.5 -
            // 0.1 = -2.5 means 2.5 m behind it.
            lever = g.frontOverhang + g.cogDistance - g.length - ct.hitchOverhang;
        }
        const int n = AxlePositions(g, false, 0.0, x);
        CalcAxleLoads(n, weight, x, hitch, lever, loads, 0);
        for (int a = 0; a < kPageAxles; ++a) {
            r.springLeft[a] = r.springRight[a] = loads[a] / (2.0 * b);
            r.dampLeft[a] = r.dampRight[a] = loads[a] * c * 0.5;
        }
    } else {
        // A load trailer that is towed keeps its present static loads.
        const bool keepStatic = g.type == 10 && IsVehicle(coupling[size_t(v)].towing);
        if (!keepStatic) {
            const int n = AxlePositions(g, true, coupling[size_t(v)].drawbar, x);
            CalcAxleLoads(n, weight, x, 0.0, 0.0, loads, 1);
        }
        // Slot 0 is left out, as the load at the eye is not carried by the trailer's wheels.
        const double q = std::fabs(loads[1] + loads[2] + loads[3] + loads[4] + loads[5]);
        // At least 1, so a record without axles does not divide by zero.
        const double axles = std::max(g.axles, 1);
        for (int a = 0; a < kPageAxles; ++a) {
            r.springLeft[a] = r.springRight[a] = q / (axles * 2.0 * b);
            r.dampLeft[a] = r.dampRight[a] = q * c / (axles * 2.0);
        }
    }
    for (int a = 0; a < kPageAxles; ++a) r.roll[a] = 0.5 * r.springLeft[a];
}

int SuspensionPicture(int type)
{
    switch (type) {
    case 0: return 201;
    case 1: return 202;
    case 2: return 348;
    case 3: return 218;
    case 4: return 219;
    case 8:
    case 11: return 216;
    default: return 215;
    }
}

ControlRules SuspensionRules(const VehicleSheetData& data, int v)
{
    ControlRules rules;
    if (!data.IsVehicle(v)) return rules;
    const bool s = data.StartPos(v);
    const int n = data.geometry[size_t(v)].axles;
    for (int id : {1234, 1235, 1236, 1069, 1649}) rules.push_back({id, true, s});
    static const int kLeftE[] = {408, 409, 410, 414, 416};
    static const int kRightE[] = {423, 424, 425, 429, 431};
    static const int kLeftD[] = {411, 412, 413, 415, 417};
    static const int kRightD[] = {426, 427, 428, 430, 432};
    for (int a = 0; a < kPageAxles; ++a) {
        // The first axle's row is shown even when the record counts no axles.
        const bool shown = a == 0 || n >= a + 1;
        for (int id : {kLeftE[a], kRightE[a], kLeftD[a], kRightD[a], 433 + a}) rules.push_back({id, shown, s && shown});
        // Axles 2 to 5 have one more control each, 1810 to 1813, which does not depend on the
        // start position.
        if (a > 0) rules.push_back({1809 + a, shown, true});
    }
    return rules;
}
