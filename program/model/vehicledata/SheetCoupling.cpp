// The coupling page's records: a vehicle's record says how it is towed.
#include "program/model/vehicledata/VehicleSheetData.h"

#include <algorithm>
#include <set>

namespace {

// Upper bound on the steps TrailerCandidates takes up a train.
constexpr int kMaxWalk = 32;

// Has to cover the same fields as WriteCoupling: one missing here would keep the record's default,
// and the next store would put that default into the car.
void ReadCoupling(const CCar& car, CouplingRecord& r)
{
    r.towing = car.m_nTowingVehicle;
    r.decoupled = car.m_bDecoupled;
    r.drawbar = car.m_dDrawbarLength;
    r.hitchHeight = car.m_dHitchHeight;
    r.reserved = car.m_dCouplingUnused;
    r.hitchOverhang = car.m_dHitchOverhang;
    std::copy(std::begin(car.m_HitchLimits), std::end(car.m_HitchLimits), r.stiffness);
    r.maxForce = car.m_dCouplingStrength;
    r.lateralTowing = car.m_dHitchLateral;
    r.lateralTrailer = car.m_dEyeLateral;
}

void WriteCoupling(const CouplingRecord& r, CCar& car)
{
    car.m_nTowingVehicle = r.towing;
    car.m_bDecoupled = r.decoupled;
    car.m_dDrawbarLength = r.drawbar;
    car.m_dHitchHeight = r.hitchHeight;
    car.m_dCouplingUnused = r.reserved;
    car.m_dHitchOverhang = r.hitchOverhang;
    std::copy(std::begin(r.stiffness), std::end(r.stiffness), car.m_HitchLimits);
    car.m_dCouplingStrength = r.maxForce;
    car.m_dHitchLateral = r.lateralTowing;
    car.m_dEyeLateral = r.lateralTrailer;
}

} // namespace

void VehicleSheetData::LoadCoupling()
{
    for (int v = 0; v < m_nCount; ++v) {
        CouplingRecord& r = coupling[size_t(v)];
        r = CouplingRecord{};
        if (const CCar* car = Car(v)) ReadCoupling(*car, r);
    }
}

void VehicleSheetData::StoreCoupling()
{
    for (int v = 0; v < m_nCount; ++v) {
        CouplingRecord& r = coupling[size_t(v)];
        if (!r.mark) continue;
        // The mark goes even when the car has left its start position, so such an edit is dropped
        // and not applied later.
        r.mark = 0;
        CCar* car = Car(v);
        if (car && car->CarInStartPos()) WriteCoupling(r, *car);
    }
}

// Works on the records, not the cars, so choices not yet stored count. If 0 tows 1 and 1 tows 2,
// the walk up from 2 collects 1 and 0, and neither is offered to 2.
std::vector<int> VehicleSheetData::TrailerCandidates(int v) const
{
    std::vector<int> list;
    if (!IsVehicle(v)) return list;
    // The vehicles up v's train: choosing one of them would close a loop.
    std::set<int> above;
    for (int at = v, step = 0; step < kMaxWalk; ++step) {
        const int up = coupling[size_t(at)].towing;
        // The insert fails on a vehicle met before, which ends the walk when the data already hold
        // a loop.
        if (!IsVehicle(up) || !above.insert(up).second) break;
        at = up;
    }
    for (int t = 0; t < m_nCount; ++t) {
        if (t == v || above.count(t)) continue;
        const int towing = coupling[size_t(t)].towing;
        // The trailer v tows now stays in the list; one towed by another vehicle has to be
        // released there first.
        const bool free = !IsVehicle(towing) || towing == v;
        if (free && IsTrailerType(geometry[size_t(t)].type)) list.push_back(t);
    }
    return list;
}

// A link is kept twice, as towedTrailer of the towing vehicle and as towing of the trailer, and
// both are set here. Only the coupling records need a mark, since StoreGeometry writes
// towedTrailer for unmarked records too. The trailer should come from TrailerCandidates: the
// towedTrailer of another vehicle that tows it is not reset here.
void VehicleSheetData::ChooseTrailer(int v, int trailer)
{
    if (!IsVehicle(v)) return;
    const int old = geometry[size_t(v)].towedTrailer;
    if (IsVehicle(old)) {
        // Released before the new link is set, so choosing the same trailer again ends with its
        // towing back at v.
        coupling[size_t(old)].towing = -1;
        coupling[size_t(old)].mark = 1;
    }
    if (!IsVehicle(trailer) || trailer == v) trailer = -1;
    geometry[size_t(v)].towedTrailer = trailer;
    if (trailer >= 0) {
        coupling[size_t(trailer)].towing = v;
        coupling[size_t(trailer)].mark = 1;
    }
}

int VehicleSheetData::TrailerRadioOfType(int type)
{
    switch (type) {
    case 6: return 1;
    case 7: return 2;
    case 10: return 3;
    default: return 0;
    }
}

// Reverses TrailerRadioOfType for 1 to 3 only. Every other type shares radio 0, which comes back
// as 5: type 1 gives 0, and 0 gives 5.
int VehicleSheetData::TypeOfTrailerRadio(int radio)
{
    switch (radio) {
    case 1: return 6;
    case 2: return 7;
    case 3: return 10;
    default: return 5;
    }
}

ControlRules CouplingRules(const VehicleSheetData& data, int v, int trailer)
{
    ControlRules rules;
    if (!data.IsVehicle(v)) return rules;
    // Both vehicles have to be at their start, as StoreCoupling would drop the edit of a trailer
    // that is not.
    const bool on = data.StartPos(v) && data.IsVehicle(trailer) && data.StartPos(trailer);
    for (int id : {1241, 1242, 1243, 1244, 1248, 1251, 1245, 1249, 1250, 5001, 5002, 5003, 5004, 5015})
        rules.push_back({id, true, on});
    const bool solid = data.geometry[size_t(v)].cogHeight > 0.0;
    rules.push_back({1246, solid, on});
    rules.push_back({167, solid, true});
    rules.push_back({5017, solid, true});
    return rules;
}
