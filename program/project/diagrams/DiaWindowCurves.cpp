/*
 * Turns recorded vehicle motion and optimiser results into the x and y values of diagram curves.
 * AddVehicleValues walks one vehicle's chain of states and appends a point per state to the curves
 * of the type in m_nType, naming them at the first state; LabelSensorCurves does the naming for
 * the sensor point. AddEvaluationCurves serves the evaluation types, with one point per optimiser
 * result. The vehicle index v decides which slots of the arrays a vehicle fills. Nothing here
 * empties or sizes the arrays, so both must be cleared and hold m_nCurves slots before the first
 * vehicle is added.
 */
#include "program/model/collision/Optimizer.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/project/diagrams/DiaWindow.h"
#include "program/project/diagrams/DiaWindowTexts.h"
#include "program/model/terrain/SlopePolygon.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicle/DataSet.h"
#include "zeichna/document/GeometryHelpers.h"
#include "platform/tensa/Units.h"

#include <cmath>

namespace {

using Tensa::Vector3d;

using Tensa::kRadToDeg;

} // namespace

// Call once per vehicle and build, since a second call would append the same points again. A
// vehicle without recorded states leaves its slots untouched and unnamed.
void CDiaWindow::AddVehicleValues(int v, CCar& car)
{
    const CDataSet* first = car.GetFirstPos();
    if (!first) return;
    const bool timeAxis = DiaXAxis() == 0;
    const bool maba = MabaOn();
    // Where the offset table shifts the curves, adding the offsets here too
    // would count them twice.
    const bool table = OffsetTableShifts();
    const double timeShift = table ? 0.0 : car.m_dTimeOffset;
    const double wayShift = table ? 0.0 : car.m_dWayOffset;
    // The helpers below check their slot against this count and drop what lies beyond it, so a
    // vehicle that was not counted costs its curves but writes nothing out of range.
    const size_t count = static_cast<size_t>(m_nCurves);
    const std::wstring& name = car.m_strName;
    const wchar_t* n = name.c_str();
    const std::wstring degree = DegreeText();
    const double kv = g_Mps2Vel, kl = g_m2Ft, kF = g_N2Lbf;
    const double kw = RadToDisplay(), ka = AccelToDisplay();
    const CDataSet* initial = car.GetInitialPos();
    // Displacements are measured from the initial position; without one they are plain world
    // coordinates.
    const Vector3d origin = initial ? initial->pos : Vector3d(0, 0, 0);
    // Vehicles can differ in wheel count, so the first wheel slot is a running sum and not a
    // multiple of v. After vehicles with 4 and 6 wheels, the third starts at slot 10.
    int wheelStart = 0;
    for (int i = 0; i < v; ++i)
        if (const CCar* c = ListedCar(i)) wheelStart += WheelCount(*c);
    const int wheels = WheelCount(car);

    if (static_cast<size_t>(v) < m_XCurves.size()) m_XCurves[v].m_strUnit = WayUnit(timeAxis ? L"sec" : L" [m]");

    // Names, units and the vehicle go on with the first step only.
    auto label = [&](size_t i, const std::wstring& unit, const std::wstring& text, bool withCar) {
        if (i >= count) return;
        m_YCurves[i].m_strUnit = unit;
        m_YCurves[i].m_strName = text;
        // Types 3 and 16 pass false, so their curves carry no vehicle pointer. The x and y curve
        // of a slot must agree in this.
        m_YCurves[i].m_pCar = withCar ? &car : nullptr;
        m_XCurves[i].m_pCar = withCar ? &car : nullptr;
    };
    // Captured by reference in put: the loop sets it once per state, before any put, so all curves
    // of that state share the same x.
    double x = 0;
    auto put = [&](size_t i, double y) {
        if (i >= count) return;
        // Both arrays grow together; a value pushed to one alone would pair every later y with the
        // wrong x.
        m_XCurves[i].m_Values.push_back(x);
        m_YCurves[i].m_Values.push_back(y);
    };
    auto second = [&](size_t i) {
        if (i < count) m_YCurves[i].m_bSecondAxis = 1;
    };

    // Way and displacement curves of types 1 and 2, from index base.
    auto wayCurves = [&](const CDataSet& d, size_t base, bool isFirst, bool withNames) {
        // On the time axis the y value is the way, followed with maba by the three displacement
        // components, so four slots are used. On the way axis the roles swap and the time is the
        // one curve. The vehicle's time offset therefore moves x in one case and y in the other.
        if (timeAxis) {
            put(base, (wayShift + d.way) * kl);
            if (maba) {
                const Vector3d disp = d.pos - origin;
                put(base + 1, disp.x * kl);
                put(base + 2, disp.y * kl);
                put(base + 3, disp.z * kl);
            }
        } else {
            put(base, timeShift + d.time);
        }
        if (!isFirst || !withNames) return;
        label(base, timeAxis ? WayUnit(L" [m]") : L"sec", Format(L"%d %ls", v + 1, n), true);
        if (timeAxis && maba) {
            label(base + 1, WayUnit(L" [m]"), Format(L"%d X %ls", v + 1, n), true);
            label(base + 2, WayUnit(L" [m]"), Format(L"%d Y %ls", v + 1, n), true);
            label(base + 3, WayUnit(L" [m]"), Format(L"%d Z %ls", v + 1, n), true);
        }
    };

    Vector3d integrated(0, 0, 0);
    double t0 = first->time;
    const Vector3d sensor(car.m_dAfterRollover[0], car.m_dAfterRollover[1], car.m_dAfterRollover[2]);
    // Signed x lever from the centre of gravity to the point whose direction of motion type 4
    // shows. With axleDist[0] 2.6 and a centre position of 1.1 it is -1.5, and a yaw rate of 0.5
    // then adds -0.75 to the lateral velocity there.
    const double rearLever = -(car.m_AxleData.axleDist[0] - car.GetCOGPosition(1));

    for (const CDataSet* d = first; d; d = d->next) {
        const bool isFirst = d == first;
        x = timeAxis ? timeShift + d->time : wayShift + d->way;
        const size_t V = static_cast<size_t>(v);
        switch (m_nType) {
        case 0:
            put(V, d->vel.Length() * kv);
            if (isFirst) label(V, VelUnit(L"[km/h]"), Format(L"%d %ls", v + 1, n), true);
            break;
        // With maba on the time axis a vehicle has a block of four slots, so vehicle index 2 uses
        // 8 to 11; otherwise it has one slot.
        case 1: wayCurves(*d, maba && timeAxis ? 4 * V : V, isFirst, true); break;
        case 2: {
            // The block is the way curves plus one speed curve: five slots with maba on the time
            // axis, else two. For vehicle index 1 that means slots 5 to 9 with the speed in 9, or
            // slots 2 and 3 with the speed in 3.
            const size_t base = maba && timeAxis ? 5 * V : 2 * V;
            const size_t speed = maba && timeAxis ? base + 4 : base + 1;
            wayCurves(*d, base, isFirst, true);
            put(speed, d->vel.Length() * kv);
            if (isFirst) {
                // Replaces the name and unit wayCurves has just given the base slot, so it must
                // run after that call. The displacement curves keep their names.
                std::wstring wayName = Format(L"%d %ls - %ls", v + 1, n, timeAxis ? L"[m]" : L"[sec]");
                ReplaceWayUnitStringBr(wayName);
                label(base, timeAxis ? WayUnit(L" [m]") : L"[sec]", wayName, true);
                // Everything before the speed slot goes to the second axis, because way or time
                // and speed share one diagram but not one scale.
                for (size_t k = base; k < speed; ++k) second(k);
                std::wstring speedName = Format(L"%d %ls - %ls", v + 1, n, L"[km/h]");
                ReplaceVelUnitStringBr(speedName);
                label(speed, VelUnit(L"[km/h]"), speedName, true);
            }
            break;
        }
        case 3:
            put(V, d->avel.z * kw);
            if (isFirst) label(V, AngVelUnit(L"[rad/s]"), Format(L"%d %ls", v + 1, n), false);
            break;
        case 4: {
            const auto R = d->GetWorldToLocal();
            // The velocity is turned into the vehicle's frame before the share from the rotation
            // is added; avel is used as already being in that frame. The third curve is thus an
            // angle relative to the vehicle, while the second is the direction of travel in world
            // coordinates.
            const Vector3d w = R.TransformVector(d->vel) + d->avel.Cross(Vector3d(rearLever, 0, 0));
            put(3 * V, d->phi.z * kRadToDeg);
            put(3 * V + 1, MyAtan2(d->vel.y, d->vel.x) * kRadToDeg);
            put(3 * V + 2, MyAtan2(w.y, w.x) * kRadToDeg);
            if (isFirst) {
                const uint32_t ids[3] = {41906, 41905, 41935};
                for (size_t k = 0; k < 3; ++k)
                    label(3 * V + k, degree, Format(L"%ls %d %ls", LoadAppString(ids[k]).c_str(), v + 1, n), true);
            }
            break;
        }
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
        case 16:
        case 17:
            for (int j = 0; j < wheels; ++j) {
                const size_t i = static_cast<size_t>(wheelStart + j);
                const CarWheelState& ws = d->wheelState[j];
                double y = 0;
                switch (m_nType) {
                case 5: y = dNormalizeArc(d->steer[j], 1) * kRadToDeg; break;
                // Magnitudes above 2.5 are drawn as 0 so that they do not stretch the range: 0.4
                // gives 40 %, 2.6 gives 0. Exactly 2.5 still passes and gives 250 %.
                case 6: y = std::fabs(d->level[j]) > 2.5 ? 0.0 : d->level[j] * 100.0; break;
                case 7: y = d->mu[j]; break;
                case 8: y = kF * ws.fz / 1000.0; break;
                case 9: y = kF * ws.fy / 1000.0; break;
                case 10: y = kF * ws.fx / 1000.0; break;
                case 16: y = ws.slip * 100.0; break;
                default: y = ws.spin * kw; break;
                }
                put(i, y);
                if (!isFirst) continue;
                std::wstring unit;
                switch (m_nType) {
                case 5: unit = degree; break;
                case 6:
                case 16: unit = L"%"; break;
                case 7: break;
                case 17: unit = AngVelUnit(L"[rad/s]"); break;
                default: unit = ForceUnit(); break;
                }
                label(i, unit, WheelName(v, j), m_nType != 16);
            }
            break;
        case 11: {
            // Acceleration of the centre of gravity along the vehicle's own axes, without the
            // gravity term that the sensor point adds.
            const Vector3d a = d->GetWorldToLocal().TransformVector(d->acc);
            const double c[3] = {a.x, a.y, a.z};
            for (size_t k = 0; k < 3; ++k) {
                put(3 * V + k, ka * c[k]);
                if (isFirst)
                    label(3 * V + k, AccelUnit(L"m/s\u00B2"),
                          Format(L"%d %ls", v + 1, LoadAppString(5151 + static_cast<uint32_t>(k)).c_str()), true);
            }
            break;
        }
        case 12:
        case 14:
            put(V, WrapDegrees((m_nType == 12 ? d->phi.x : d->phi.y) * kRadToDeg));
            if (isFirst) label(V, degree, Format(L"%d %ls", v + 1, n), true);
            break;
        case 13:
        case 15:
            put(V, (m_nType == 13 ? d->avel.x : d->avel.y) * kw);
            if (isFirst) label(V, AngVelUnit(L"[rad/s]"), Format(L"%d %ls", v + 1, n), true);
            break;
        case 18: {
            const Vector3d& w = d->avel;
            // Kinetic energy of translation plus rotation about the three axes, with the common
            // factor one half and the step from J to kJ at the end. A mass of 1500 at 20 m/s
            // without rotation gives 300 kJ.
            put(V, (car.m_dMass * d->vel.SquaredLength() + car.m_dInertia[0] * w.x * w.x +
                    car.m_dInertia[1] * w.y * w.y + car.m_dInertia[2] * w.z * w.z) *
                       0.5 / 1000.0);
            if (isFirst) label(V, L"[kJ]", Format(L"%d %ls", v + 1, n), true);
            break;
        }
        case 19: {
            const auto R = d->GetWorldToLocal();
            const Vector3d f1 = R.TransformVector(d->hitchForceTrailer);
            const Vector3d f2 = R.TransformVector(d->hitchForceTowing);
            // The last six values, the moments, are left out without maba. The block size changes
            // with it, so slot numbers must be formed with per and not with a fixed 14.
            const size_t per = maba ? 14 : 8;
            // The order fixes both slot and name: trailer force x, y, z and length, the same for
            // the towing side, then the two moments. The forces are rotated into the vehicle's
            // frame; the moments are taken as stored and scaled to kNm.
            const double values[14] = {kF * f1.x,
                                       kF * f1.y,
                                       kF * f1.z,
                                       kF * f1.Length(),
                                       kF * f2.x,
                                       kF * f2.y,
                                       kF * f2.z,
                                       kF * f2.Length(),
                                       d->hitchMomentTrailer.x / 1000.0,
                                       d->hitchMomentTrailer.y / 1000.0,
                                       d->hitchMomentTrailer.z / 1000.0,
                                       d->hitchMomentTowing.x / 1000.0,
                                       d->hitchMomentTowing.y / 1000.0,
                                       d->hitchMomentTowing.z / 1000.0};
            for (size_t k = 0; k < per; ++k) {
                put(per * V + k, values[k]);
                if (!isFirst) continue;
                // The name ends in 0 for the trailer's values and 1 for the towing side's. Index 6
                // is the towing force's z component, text 5172 with a 1; index 3 or 7 is a length,
                // text 5147.
                if (k <= 7) {
                    const uint32_t id = k % 4 == 3 ? 5147 : 5170 + static_cast<uint32_t>(k % 4);
                    label(per * V + k, ForceUnit(),
                          Format(L"%d %ls%d", v + 1, LoadAppString(id).c_str(), k <= 3 ? 0 : 1), true);
                } else {
                    // The moments have no length entry, so they repeat every three and not every
                    // four: index 12 gives text 5171 and the ending 1.
                    const uint32_t id = 5170 + static_cast<uint32_t>((k - 8) % 3);
                    label(per * V + k, L"kNm",
                          Format(L"%d %ls Moment %d", v + 1, LoadAppString(id).c_str(), k <= 10 ? 0 : 1), true);
                }
            }
            break;
        }
        case 20:
            put(V, d->ees * kv);
            if (isFirst) label(V, VelUnit(L"[km/h]"), Format(L"%d EES", v + 1), true);
            break;
        case kDiaSensorPoint: {
            const auto R = d->GetWorldToLocal();
            const auto T = d->GetLocalToWorld();
            const Vector3d& w = d->avel;
            // Added with a positive sign, as an accelerometer reads it: a vehicle at rest on level
            // ground shows +9.81 in z and not 0.
            const Vector3d g = R.TransformVector(Vector3d(0, 0, 9.81));
            const Vector3d vp = R.TransformVector(d->vel) + w.Cross(sensor);
            // Rigid-body acceleration at the sensor: that of the centre of gravity, the share of
            // the angular acceleration and the centripetal share. With a yaw rate of 2 and the
            // sensor 1 m ahead in x, the last one is -4 in x.
            const Vector3d ap = R.TransformVector(d->acc) + d->aacc.Cross(sensor) + w.Cross(w.Cross(sensor)) + g;
            // Each step adds the current rate times the time since the previous state; the first
            // adds nothing, as t0 starts at its own time. t0 must move on afterwards. The sum runs
            // per vehicle axis, so it is not an orientation angle when several axes turn at once.
            integrated = integrated + w * (d->time - t0);
            t0 = d->time;
            const Vector3d P = T.Transform(sensor);
            // Height above the slope polygon under the sensor, or above z = 0 where there is none.
            double h = P.z;
            if (const SlopePolygon* s = g_SlopePolygons.FindPolygonAt(P.x, P.y)) h = P.z - s->HeightAt(P.x, P.y);
            // A vehicle has 24 slots: five vectors of three components and a length, then three
            // position values and the height. Vehicle index 1 starts at 24, and the length of its
            // angular velocity is in slot 24 + 8 + 3 = 35.
            const size_t b = 24 * V;
            const Vector3d vectors[5] = {vp * kv, ap * ka, w * kw, d->aacc, integrated * kRadToDeg};
            for (size_t q = 0; q < 5; ++q) {
                put(b + 4 * q, vectors[q].x);
                put(b + 4 * q + 1, vectors[q].y);
                put(b + 4 * q + 2, vectors[q].z);
                put(b + 4 * q + 3, vectors[q].Length());
            }
            put(b + 20, P.x * kl);
            put(b + 21, P.y * kl);
            put(b + 22, P.z * kl);
            put(b + 23, h * kl);
            if (isFirst) LabelSensorCurves(v, car);
            break;
        }
        default: break;
        }
    }
}

// Gives the 24 sensor slots of a vehicle their units and names. The slot order repeats the one in
// which AddVehicleValues stores the values; changing one without the other would put names on the
// wrong curves.
void CDiaWindow::LabelSensorCurves(int v, CCar& car)
{
    const size_t b = 24 * static_cast<size_t>(v);
    const std::wstring degree = DegreeText();
    // The leading blank separates the unit from the quantity, since the same text is also appended
    // to the curve name, as in "1 vx [km/h]".
    const std::wstring units[4] = {VelUnit(L" [km/h]"), AccelUnitBr(L" [m/s\u00B2]"), AngVelUnit(L" [rad/s]"),
                                   L" [rad/s\u00B2]"};
    const wchar_t* names[4][4] = {{L"vx", L"vy", L"vz", L"v"},
                                  {L"ax", L"ay", L"az", L"a"},
                                  {L"omegax", L"omegay", L"omegaz", L"omega"},
                                  {L"omegapx", L"omegapy", L"omegapz", L"omegap"}};
    auto set = [&](size_t i, const std::wstring& unit, const std::wstring& name) {
        // Checks the y array alone although x is written as well, so the two must have the same
        // length.
        if (i >= m_YCurves.size()) return;
        m_YCurves[i].m_strUnit = unit;
        m_YCurves[i].m_strName = name;
        m_YCurves[i].m_pCar = &car;
        m_XCurves[i].m_pCar = &car;
    };
    for (size_t q = 0; q < 4; ++q)
        for (size_t k = 0; k < 4; ++k)
            set(b + 4 * q + k, units[q], Format(L"%d %ls %ls", v + 1, names[q][k], units[q].c_str()));
    const std::wstring angle = L"[" + degree + L"]";
    const wchar_t* integrals[4] = {L"IntOmegax ", L"IntOmegay ", L"IntOmegaz ", L"IntOmega "};
    // The integrated angles follow the four groups above, at 16 to 19, and the positions and the
    // height fill 20 to 23.
    for (size_t k = 0; k < 4; ++k) set(b + 16 + k, angle, Format(L"%d %ls%ls", v + 1, integrals[k], angle.c_str()));
    const std::wstring metre = WayUnit(L"[m]");
    const wchar_t* positions[4] = {L"Position x ", L"Position y ", L"Position z ", L"z Road "};
    for (size_t k = 0; k < 4; ++k) set(b + 20 + k, metre, Format(L"%d %ls%ls", v + 1, positions[k], metre.c_str()));
}

// Plots the error of each optimiser result against the value a parameter had in it, so a curve is
// a set of trials and not a course over time.
void CDiaWindow::AddEvaluationCurves(int v, CCar& car)
{
    // Returning before the flags are touched lets this be called for the other types without
    // effect.
    if (m_nType < kDiaFirstEvaluation || m_nType > kDiaLastEvaluation) return;
    m_bParamAxis = 1;
    // This is the setting all diagrams share, not a member, so building an evaluation diagram puts
    // the others on the time axis as well.
    DiaXAxis() = 0;
    // The impact point, restitution and friction belong to the whole collision and not to a
    // vehicle. If further vehicles passed, the same results would be appended to the same slots
    // again.
    if ((m_nType == 31 || m_nType == 34) && v != 0) return;
    // v indexes the per-vehicle parameters below, which exist for the optimiser's vehicles alone.
    if (v >= kOptCars) return;
    const size_t count = static_cast<size_t>(m_nCurves);
    const std::wstring degree = DegreeText();
    const wchar_t* n = car.m_strName.c_str();
    const double kv = g_Mps2Vel, kl = g_m2Ft;

    struct Curve {
        size_t index;
        std::wstring xUnit, name;
    };
    std::vector<Curve> curves;
    const std::wstring own = Format(L"%d - Evaluation - %ls", v + 1, n);
    const size_t V = static_cast<size_t>(v);
    switch (m_nType) {
    case 30: curves = {{V, VelUnit(L" [km/h]"), own}}; break;
    case 31:
        for (size_t k = 0; k < 3; ++k)
            curves.push_back({k, WayUnit(L" [m]"),
                              Format(L"%d - Evaluation - %ls", 1,
                                     k == 0   ? L"x"
                                     : k == 1 ? L"y"
                                              : L"z")});
        break;
    case 32: curves = {{V, degree, own}}; break;
    case 33: curves = {{2 * V, WayUnit(L" [m]"), own}, {2 * V + 1, WayUnit(L" [m]"), own}}; break;
    default:
        curves = {{0, L"", Format(L"%d - Evaluation - %ls", 1, L"Restitution")},
                  {1, L"", Format(L"%d - Evaluation - %ls", 2, L"Friction")}};
        break;
    }
    // c, the position in the list and not the slot, picks the parameter further down, so the order
    // of the entries above matters. For type 33 and vehicle index 1, slots 2 and 3 get x and y
    // through c = 0 and 1.
    for (size_t c = 0; c < curves.size(); ++c) {
        const Curve& curve = curves[c];
        if (curve.index >= count) continue;
        CDiaCurve& xc = m_XCurves[curve.index];
        CDiaCurve& yc = m_YCurves[curve.index];
        xc.m_strUnit = curve.xUnit;
        yc.m_strUnit = L"[%]";
        yc.m_strName = curve.name;
        xc.m_pCar = yc.m_pCar = &car;
        // The points keep the order of the result list; nothing sorts them by x, so x may jump
        // back and forth along the curve.
        for (const COptResult* r = g_Optimizer.g_OptResults; r; r = r->pNext) {
            const COptParamSet& p = r->Params;
            double x = 0;
            switch (m_nType) {
            // The optimiser holds speeds in km/h, so they go to m/s first and then to the display
            // unit: 36 becomes 10 m/s before kv applies. The heading below needs no such step, as
            // it is already in degrees.
            case 30: x = p.dSpeed[v] * Tensa::kKmhToMs * kv; break;
            case 31: x = (c == 0 ? p.ImpactPoint.x : c == 1 ? p.ImpactPoint.y : p.ImpactPoint.z) * kl; break;
            case 32: x = p.dHeading[v]; break;
            case 33: x = (c == 0 ? p.Position[v].x : p.Position[v].y) * kl; break;
            default: x = c == 0 ? p.dRestitution : p.dFriction; break;
            }
            xc.AddValue(x);
            // The error is stored as a fraction: 0.05 is plotted as 5 %.
            yc.AddValue(r->dError * 100.0);
        }
    }
}
