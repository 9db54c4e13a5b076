#include "program/app/ColvexDoc.h"

#include "program/app/WholeNumbers.h"
#include "program/model/collision/Optimizer.h"
#include "program/model/manoeuvres/NewSeq50.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "platform/tensa/Units.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

// The vehicle record's numbers of the automation interface. Each number
// selects one field of the vehicle, its targets or the optimiser's entries of
// the vehicle, converted between the client's units and the stored SI units.
// The setter answers true for every number it can write (also when the value
// is refused or the slot is missing); read-only numbers answer false there,
// so nothing is written for them.

namespace {

using Tensa::kDegToRad;
using Tensa::kRadToDeg;

enum class Unit { None, Deg, Kmh, Percent };

double ToClient(double stored, Unit unit)
{
    switch (unit) {
    case Unit::Deg: return stored * kRadToDeg;
    case Unit::Kmh: return stored * Tensa::kMsToKmh;
    case Unit::Percent: return stored * 100.0;
    case Unit::None: break;
    }
    return stored;
}

double FromClient(double value, Unit unit)
{
    switch (unit) {
    case Unit::Deg: return value * kDegToRad;
    case Unit::Kmh: return value / Tensa::kMsToKmh;
    case Unit::Percent: return value / 100.0;
    case Unit::None: break;
    }
    return value;
}

// A stored field that a number reads and writes without further effect.
// `mine` with neither pointer: the number is the vehicle's, but the wheel,
// axle or vehicle slot it names does not exist (0.0, no change).
struct Field {
    bool mine = false;
    double* real = nullptr;
    int32_t* whole = nullptr;
    Unit unit = Unit::None;
};

Field Real(double& field, Unit unit = Unit::None)
{
    return {true, &field, nullptr, unit};
}
Field Whole(int32_t& field)
{
    return {true, nullptr, &field, Unit::None};
}
Field Missing()
{
    return {true, nullptr, nullptr, Unit::None};
}

// Position 0 to 9 of a family of ten numbers given as its first, its second
// and the first of the remaining eight; -1 outside the family.
int TenthOf(int param, int first, int second, int third)
{
    if (param == first) return 0;
    if (param == second) return 1;
    if (param >= third && param < third + 8) return param - third + 2;
    return -1;
}

// Target component 0 to 5 (x, y, z, pitch, roll, yaw).
Field TargetComponent(CarTargetPos& target, int component)
{
    switch (component) {
    case 0: return Real(target.Pos.x);
    case 1: return Real(target.Pos.y);
    case 2: return Real(target.Pos.z);
    case 3: return Real(target.Phi.y, Unit::Deg);
    case 4: return Real(target.Phi.x, Unit::Deg);
    default: return Real(target.Phi.z, Unit::Deg);
    }
}

// The intermediate position (0 to 9) and component of INTER_k_POS_*; false
// for other numbers.
bool InterTargetNumber(int param, int& target, int& component)
{
    if (param >= 115 && param <= 126) {
        target = (param - 115) / 6;
        component = (param - 115) % 6;
        return true;
    }
    if (param >= 370 && param <= 445 && (param - 370) % 10 < 6) {
        target = 2 + (param - 370) / 10;
        component = (param - 370) % 10;
        return true;
    }
    return false;
}

// Wheel families: position j (0 to 5) of the name to the wheel slot. Names
// with the side first (L1, L2, L3, R1, R2, R3) list the left wheels first;
// names with the axle first (A1L, A1R, ...) follow the slots.
int SideFirstSlot(int j)
{
    return j < 3 ? 2 * j : 2 * (j - 3) + 1;
}

struct WheelFamily {
    int l1;   // the number of the first name
    int rest; // the number of the second; the other four follow it
    bool sideFirst;
    double CarWheelData::*field;
    Unit unit;
};

const WheelFamily kWheelFamilies[] = {
    {165, 166, true, &CarWheelData::fx0p, Unit::None},       {171, 172, true, &CarWheelData::fxMax, Unit::Percent},
    {177, 178, true, &CarWheelData::fxSlip, Unit::Percent},  {242, 237, true, &CarWheelData::sxMax, Unit::Percent},
    {248, 243, true, &CarWheelData::sxSlip, Unit::Percent},  {183, 184, true, &CarWheelData::fy0p, Unit::None},
    {189, 190, true, &CarWheelData::fyMax, Unit::Percent},   {195, 196, true, &CarWheelData::fySlip, Unit::Percent},
    {254, 249, true, &CarWheelData::syMax, Unit::Percent},   {260, 255, true, &CarWheelData::sySlip, Unit::Percent},
    {206, 207, true, &CarWheelData::inertia, Unit::None},    {224, 225, false, &CarWheelData::stiffness, Unit::None},
    {158, 159, false, &CarWheelData::damping, Unit::None},   {135, 136, false, &CarWheelData::maxSlipAngle, Unit::None},
    {586, 587, false, &CarWheelData::tireWidth, Unit::None}, {592, 593, false, &CarWheelData::twinSpacing, Unit::None},
};

int FamilyPosition(int param, int l1, int rest)
{
    if (param == l1) return 0;
    if (param >= rest && param < rest + 5) return param - rest + 1;
    return -1;
}

bool HasWheel(const CCar& car, int slot)
{
    return slot >= 0 && slot < car.WheelCount();
}

bool HasAxle(const CCar& car, int axle)
{
    return axle >= 0 && axle < std::min(car.m_AxleData.axles, kMaxAxles);
}

// The stored fields read and written as they are, with their unit.
Field StoredField(CCar& car, int carIndex, int param)
{
    CarAxleData& ax = car.m_AxleData;
    const bool optimised = carIndex >= 0 && carIndex < kOptCars;
    COptimizer& opt = g_Optimizer;

    int k = -1;
    if ((k = TenthOf(param, 103, 107, 350)) >= 0)
        return optimised ? Real(opt.m_dInterDistWeight[carIndex][k]) : Missing();
    if ((k = TenthOf(param, 104, 108, 358)) >= 0)
        return optimised ? Real(opt.m_dInterAngleWeight[carIndex][k]) : Missing();
    if ((k = TenthOf(param, 129, 130, 450)) >= 0)
        return optimised ? Whole(opt.m_nInterAngleFlags[carIndex][k]) : Missing();
    if (param == 205) return Whole(car.m_Targets[0].bValid);
    if (param >= 470 && param <= 479) return Whole(car.m_Targets[param - 470].bValid);
    int component = 0;
    if (InterTargetNumber(param, k, component)) return TargetComponent(car.m_Targets[k], component);
    if (param >= 109 && param <= 114) return TargetComponent(car.m_RestTarget, param - 109);

    for (const WheelFamily& family : kWheelFamilies) {
        const int j = FamilyPosition(param, family.l1, family.rest);
        if (j < 0) continue;
        const int slot = family.sideFirst ? SideFirstSlot(j) : j;
        return HasWheel(car, slot) ? Real(car.m_WheelData[slot].*family.field, family.unit) : Missing();
    }
    if (param >= 603 && param <= 608)
        return HasWheel(car, param - 603) ? Whole(car.m_WheelData[param - 603].twinTires) : Missing();

    switch (param) {
    case 100: return optimised ? Real(opt.m_dRestDistWeight[carIndex]) : Missing();
    case 101: return optimised ? Real(opt.m_dRestAngleWeight[carIndex]) : Missing();
    case 102: return optimised ? Real(opt.m_dEESWeight[carIndex]) : Missing();
    case 261: return optimised ? Real(opt.m_dEESTarget[carIndex]) : Missing();
    case 128: return optimised ? Whole(opt.m_nRestAngleFlags[carIndex]) : Missing();
    case 230: return Whole(car.m_RestTarget.bValid);
    case 127: return Real(car.m_dStopSpeed);
    case 155: return Real(ax.startPos.x);
    case 156: return Real(ax.startPos.y);
    case 157: return Real(ax.startPos.z);
    case 134: return Real(ax.startPhi.x, Unit::Deg);
    case 133: return Real(ax.startPhi.y, Unit::Deg);
    case 141: return Real(ax.startPhi.z, Unit::Deg);
    case 301: return Real(ax.startVel.z, Unit::Kmh);
    case 299: return Real(ax.startAVel.x);
    case 297: return Real(ax.startAVel.y);
    case 300: return Real(ax.startAVel.z);
    case 511: return Real(car.m_dInitSteer);
    case 302: return Real(ax.emptyMass);
    case 216: return Real(ax.occFront);
    case 217: return Real(ax.occRear);
    case 219: return Real(ax.roofCargo);
    case 262: return Real(ax.trunkCargo);
    case 213: return Real(ax.inertia[0]);
    case 212: return Real(ax.inertia[1]);
    case 214: return Real(ax.inertia[2]);
    // The wheelbase belongs to every record (the centre of gravity is given
    // along it); the distances behind it need the axles they join.
    case 303: return Real(ax.axleDist[0]);
    case 578: return HasAxle(car, 2) ? Real(ax.axleDist[1]) : Missing();
    case 579: return HasAxle(car, 3) ? Real(ax.axleDist[2]) : Missing();
    case 500: return Real(car.m_dLength);
    case 501: return Real(car.m_dWidth);
    case 502: return Real(car.m_dHeight);
    case 505: return Real(car.m_dFrontOverhang);
    case 574: return Whole(car.m_bABS);
    case 575: return Real(ax.absCycleTime);
    case 294: return Whole(car.m_nTyreModel);
    case 610: return Whole(car.m_bAntiRoll);
    default: return {};
    }
}

// The braking and steering numbers reach the phase after the start point,
// and only when the list opens with the start point and a braking phase.
bool OpensWithStartAndBraking(const CCar& car)
{
    const SeqList* first = car.GetSeqs();
    return first && first->seq.type == SeqType::StartPoint && first->next && first->next->seq.type == SeqType::Braking;
}

// Wheel slot of BRAKING_L1 ... BRAKING_R3 (142 to 147); -1 for other numbers.
int BrakingSlot(int param)
{
    return param >= 142 && param <= 147 ? SideFirstSlot(param - 142) : -1;
}

// The centre of gravity placed value [m] behind the front axle. Nothing
// without a wheelbase: the per-cent position would become inf or NaN and be
// saved with the project. With moveStart the start position moves along the
// heading so that the axles keep their place.
void SetCogAlongWheelbase(CCar& car, double value, bool moveStart)
{
    CarAxleData& ax = car.m_AxleData;
    const double wheelbase = ax.axleDist[0];
    if (wheelbase == 0.0 || !std::isfinite(value)) return;
    const double percent = value / wheelbase * 100.0;
    if (!std::isfinite(percent)) return;
    if (moveStart) {
        const double yaw = car.GetDynParams().GetPhi().z;
        const double shift = (ax.cogPos - percent) / 100.0 * wheelbase;
        ax.startPos.x += std::cos(yaw) * shift;
        ax.startPos.y += std::sin(yaw) * shift;
    }
    ax.cogPos = percent;
    car.ApplyUserValues();
    car.CreateNormalCar();
}

// The centre of wheel slot in the world with the current pose.
Tensa::Vector3d WheelCentre(const CCar& car, int slot)
{
    const double r = car.m_dTireRadius[slot / 2];
    const double z = r + std::max(-car.m_WheelState[slot].travel, -car.GetDxStatic(slot)) - car.m_dCogHeight;
    const Tensa::Vector3d local(car.m_dWheelX[slot], car.m_dWheelY[slot], z);
    return car.GetDynParams().GetLocalToWorldTransform().Transform(local);
}

// Speed [m/s] and time [s] of the stored state nearest to p; 0.0 for both
// without a stored motion.
void NearestStoredState(const CCar& car, const Tensa::Vector3d& p, double& speed, double& time)
{
    Tensa::Vector3d pos, angles;
    speed = time = 0.0;
    car.GetClosestCarPosition(p, pos, angles, &speed, &time);
}

// The numbers that are computed, or read only; false for numbers that are
// not the vehicle's.
bool GetComputed(const CColvexDoc& doc, CCar& car, int carIndex, int param, double& value)
{
    const CarAxleData& ax = car.m_AxleData;
    const auto horizontalSpeed = [&ax] { return std::hypot(ax.startVel.x, ax.startVel.y); };

    const int speedOf = TenthOf(param, 131, 132, 460);
    const int timeOf = TenthOf(param, 304, 305, 480);
    if (speedOf >= 0 || timeOf >= 0) {
        double speed = 0.0, time = 0.0;
        NearestStoredState(car, car.m_Targets[speedOf >= 0 ? speedOf : timeOf].Pos, speed, time);
        value = speedOf >= 0 ? speed : time;
        return true;
    }
    if (param >= 231 && param <= 236) {
        value = HasWheel(car, param - 231) ? car.m_WheelState[param - 231].travel : 0.0;
        return true;
    }
    if (param >= 263 && param <= 268) {
        value = HasWheel(car, param - 263) ? car.m_WheelState[param - 263].phi * kRadToDeg : 0.0;
        return true;
    }
    if (param >= 269 && param <= 274) {
        value = HasWheel(car, param - 269) ? car.m_Sim.steer[param - 269] * kRadToDeg : 0.0;
        return true;
    }
    if (param >= 308 && param <= 337) {
        // Five left wheels, then five right ones, of each force.
        const int n = (param - 308) % 10;
        const int slot = n < 5 ? 2 * n : 2 * (n - 5) + 1;
        const int force = (param - 308) / 10;
        if (!HasWheel(car, slot)) {
            value = 0.0;
        } else {
            const CarWheelState& w = car.m_WheelState[slot];
            value = force == 0 ? w.fx : force == 1 ? w.fy : w.fz;
        }
        return true;
    }
    if (param >= 275 && param <= 292) {
        const int slot = (param - 275) % 6;
        const int axis = (param - 275) / 6;
        value = 0.0;
        if (HasWheel(car, slot)) {
            const Tensa::Vector3d p = WheelCentre(car, slot);
            value = axis == 0 ? p.x : axis == 1 ? p.y : p.z;
        }
        return true;
    }
    if (param >= 580 && param <= 585) {
        const int axle = (param - 580) / 2;
        value = HasAxle(car, axle) ? 2.0 * car.m_dTireRadius[axle] : 0.0;
        return true;
    }
    if (param >= 514 && param <= 518) {
        value = HasAxle(car, param - 514) ? ax.track[param - 514] : 0.0;
        return true;
    }
    if (const int slot = BrakingSlot(param); slot >= 0) {
        value = OpensWithStartAndBraking(car) && HasWheel(car, slot) ? car.GetBrakingValue(slot) : 0.0;
        return true;
    }
    if (param >= 221 && param <= 223) {
        value = OpensWithStartAndBraking(car) ? car.GetSteeringAngle(param - 221) : 0.0;
        return true;
    }
    if (param >= 340 && param <= 342) {
        const Tensa::Vector3d target(doc.m_dTargetPos[0], doc.m_dTargetPos[1], doc.m_dTargetPos[2]);
        const Tensa::Vector3d p = car.GetDynParams().GetLocalToWorldTransform().Transform(target);
        value = param == 340 ? p.x : param == 341 ? p.y : p.z;
        return true;
    }
    if (param >= 519 && param <= 521) {
        const Tensa::Vector3d& a = car.GetDynParams().GetAcc();
        value = param == 519 ? a.x : param == 520 ? a.y : a.z;
        return true;
    }

    switch (param) {
    case 306: {
        double speed = 0.0, time = 0.0;
        if (carIndex >= 0 && carIndex < kOptCars)
            NearestStoredState(car, g_Optimizer.m_EndState[carIndex].Pos, speed, time);
        value = time;
        return true;
    }
    case 295:
    case 298: value = horizontalSpeed() * Tensa::kMsToKmh; return true;
    case 296: value = std::atan2(ax.startVel.y, ax.startVel.x) * kRadToDeg; return true;
    case 576: value = static_cast<double>(car.GetSimStatus()); return true;
    case 600: value = car.m_dInertia[0]; return true;
    case 599: value = car.m_dInertia[1]; return true;
    case 601: value = car.m_dInertia[2]; return true;
    case 154:
    case 598: value = ax.cogHeight; return true;
    case 153: value = car.GetCOGPosition(1); return true;
    case 503: value = HasWheel(car, 0) ? car.m_dWheelX[0] : 0.0; return true;
    case 504: value = car.m_nType; return true;
    case 609: value = car.m_nWheels; return true;
    default: return false;
    }
}

// The numbers whose setting does more than store the value; false for the
// numbers that are not the vehicle's or that are read only.
bool SetComputed(CColvexDoc& doc, CCar& car, int param, double value)
{
    CarAxleData& ax = car.m_AxleData;
    const bool finite = std::isfinite(value);

    if (param >= 580 && param <= 585) {
        const int axle = (param - 580) / 2;
        if (finite && HasAxle(car, axle)) car.m_dTireRadius[axle] = 0.5 * value;
        return true;
    }
    if (param >= 514 && param <= 518) {
        if (finite && HasAxle(car, param - 514)) {
            ax.track[param - 514] = value;
            car.UserToModel();
        }
        return true;
    }
    if (const int slot = BrakingSlot(param); slot >= 0) {
        if (finite && OpensWithStartAndBraking(car) && HasWheel(car, slot)) car.SetBrakingValue(slot, value);
        return true;
    }
    if (param >= 221 && param <= 223) {
        if (finite && OpensWithStartAndBraking(car)) car.SetSteeringAngle(param - 221, value);
        return true;
    }

    switch (param) {
    case 295:
        if (finite) car.SetStartSpeed(value / Tensa::kMsToKmh, CCar::kLeastStartSpeed);
        return true;
    case 298:
        if (finite) car.SetStartSpeed(value / Tensa::kMsToKmh);
        return true;
    case 296:
        if (finite) doc.SetUserVelDir(car, value);
        return true;
    case 576: {
        int32_t status = static_cast<int32_t>(car.GetSimStatus());
        StoreWhole(value, status);
        car.SetSimStatus(static_cast<CCar::SimStatus>(status));
        return true;
    }
    case 504: StoreWhole(value, car.m_nType); return true;
    case 154:
    case 598:
        if (finite) {
            ax.startPos.z += value - ax.cogHeight;
            ax.cogHeight = value;
            if (param == 598) car.InitBrakeForceDist();
        }
        return true;
    case 153: SetCogAlongWheelbase(car, value, false); return true;
    case 510: SetCogAlongWheelbase(car, value, true); return true;
    default: return false;
    }
}

} // namespace

bool CColvexDoc::GetVehicleParam(int car, int param, double& value)
{
    if (car < 0 || car >= kCarTableSize) return false;
    CCar& vehicle = g_Cars[car];
    const Field field = StoredField(vehicle, car, param);
    if (field.mine) {
        value = field.real ? ToClient(*field.real, field.unit) : field.whole ? *field.whole : 0.0;
        return true;
    }
    return GetComputed(*this, vehicle, car, param, value);
}

bool CColvexDoc::SetVehicleParam(int car, int param, double value)
{
    if (car < 0 || car >= kCarTableSize) return false;
    CCar& vehicle = g_Cars[car];
    const Field field = StoredField(vehicle, car, param);
    if (field.mine) {
        if (field.real && std::isfinite(value))
            *field.real = FromClient(value, field.unit);
        else if (field.whole)
            StoreWhole(value, *field.whole);
        return true;
    }
    return SetComputed(*this, vehicle, param, value);
}

void CColvexDoc::SetUserVelDir(CCar& car, double degrees)
{
    SetVelocityAngle(car.m_AxleData, degrees * kDegToRad);
}
