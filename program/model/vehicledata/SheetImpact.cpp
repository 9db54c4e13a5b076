// The impact page's records: presets of the impact calculation and the body
// as a contact partner.
#include "program/model/vehicledata/VehicleSheetData.h"

#include <algorithm>
#include <cmath>

namespace {

// Floor for the divisor in LoadImpact, so that a zero or negative rollover deflection still gives
// a finite stiffness.
constexpr double kMinDeflection = 1e-8;
// The smallest double above 0.075, so that 0.075 itself is still medium.
constexpr double kMediumLimit = 0.07500000000000001;

// Class 0 lies below 0.035, class 1 runs up to and including 0.075, class 2 is the rest. The
// deflections that ApplyChassisClass sets, 0.02, 0.05 and 0.1, fall into classes 0, 1 and 2 here,
// so a class survives a store and reload.
int ClassOfDeflection(double deflection)
{
    if (deflection < 0.035) return 0;
    if (deflection < kMediumLimit) return 1;
    return 2;
}

} // namespace

void VehicleSheetData::LoadImpact()
{
    for (int v = 0; v < m_nCount; ++v) {
        ImpactRecord& r = impact[size_t(v)];
        r = ImpactRecord{};
        const CCar* car = Car(v);
        if (!car) continue;
        const int32_t fixed[5] = {car->m_bFixedContactPlane, car->m_bFixedRestitution, car->m_bFixedFriction,
                                  car->m_bFixedContSlopeAngle, car->m_bFixedPOIHeight};
        const double values[5] = {car->m_dContPlaneAngle, car->m_dRestitution, car->m_dContFriction,
                                  car->m_dContSlopeAngle, car->m_dPOIHeight};
        std::copy(fixed, fixed + 5, r.fixed);
        std::copy(values, values + 5, r.values);
        r.friction = car->m_Rollover.m_dFriction;
        r.deflection = car->m_Rollover.m_dRefDeflection;
        // The vehicle keeps the square of the restitution: a hysteresis of 0.09 shows as 0.3. The
        // absolute value keeps a negative one from giving NaN.
        r.restitution = std::sqrt(std::fabs(car->m_Rollover.m_dHysteresis));
        const double deflection = r.deflection > kMinDeflection ? r.deflection : kMinDeflection;
        // Derived from weight and deflection, not read back from the contact mesh that StoreImpact
        // writes.
        r.stiffness = car->m_dMass * kGravity / deflection;
        r.cls = ClassOfDeflection(r.deflection);
    }
}

void VehicleSheetData::StoreImpact()
{
    for (int v = 0; v < m_nCount; ++v) {
        ImpactRecord& r = impact[size_t(v)];
        if (!r.mark) continue;
        // Cleared before the checks below, so a record refused by them is not tried again on the
        // next store.
        r.mark = 0;
        CCar* car = Car(v);
        if (!car || !car->CarInStartPos()) continue;
        int32_t* fixed[5] = {&car->m_bFixedContactPlane, &car->m_bFixedRestitution, &car->m_bFixedFriction,
                             &car->m_bFixedContSlopeAngle, &car->m_bFixedPOIHeight};
        double* values[5] = {&car->m_dContPlaneAngle, &car->m_dRestitution, &car->m_dContFriction,
                             &car->m_dContSlopeAngle, &car->m_dPOIHeight};
        for (int i = 0; i < 5; ++i) {
            *fixed[i] = r.fixed[i];
            // A value that is not finite leaves the vehicle's present one in place, while its flag
            // is still taken over.
            if (std::isfinite(r.values[i])) *values[i] = r.values[i];
        }
        const double restitutionSq = r.restitution * r.restitution;
        // Friction and restitution each go to the rollover and to the contact mesh, so that both
        // contact models work with the same number.
        if (std::isfinite(r.friction)) {
            car->m_Rollover.m_dFriction = r.friction;
            car->m_ContactMesh.m_dFriction = r.friction;
        }
        if (std::isfinite(r.deflection)) car->m_Rollover.m_dRefDeflection = r.deflection;
        if (std::isfinite(restitutionSq)) {
            car->m_Rollover.m_dHysteresis = restitutionSq;
            car->m_ContactMesh.m_dElasticShare = restitutionSq;
        }
        if (std::isfinite(r.stiffness)) car->m_ContactMesh.m_dAreaStiffness = r.stiffness;
    }
}

double VehicleSheetData::GeometryWeight(int v) const
{
    // Takes the mass of the geometry record, so an edit there counts before it reaches the
    // vehicle.
    return IsVehicle(v) ? geometry[size_t(v)].mass * kGravity : 0.0;
}

void VehicleSheetData::ApplyChassisClass(int v, int cls)
{
    if (!IsVehicle(v)) return;
    ImpactRecord& r = impact[size_t(v)];
    r.cls = cls;
    r.deflection = cls == 0 ? 0.02 : cls == 1 ? 0.05 : 0.1;
    r.stiffness = GeometryWeight(v) / r.deflection;
}

void VehicleSheetData::DeflectionEntered(int v, double deflection)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative input.
    if (!IsVehicle(v) || !(deflection > 0.0)) return;
    ImpactRecord& r = impact[size_t(v)];
    r.deflection = deflection;
    r.stiffness = GeometryWeight(v) / deflection;
}

void VehicleSheetData::StiffnessEntered(int v, double stiffness)
{
    if (!IsVehicle(v) || !(stiffness > 0.0)) return;
    ImpactRecord& r = impact[size_t(v)];
    r.stiffness = stiffness;
    // The inverse of DeflectionEntered: a weight of 15000 N and a stiffness of 300000 N/m give
    // 0.05 m.
    r.deflection = GeometryWeight(v) / stiffness;
}

ControlRules ImpactRules(const VehicleSheetData& data, int v)
{
    ControlRules rules;
    if (!data.IsVehicle(v)) return rules;
    const bool s = data.StartPos(v);
    const ImpactRecord& r = data.impact[size_t(v)];
    // The flag and the edit of each preset, in the record's order.
    const int flags[5] = {1624, 1626, 1627, 1632, 1630};
    const int edits[5] = {1625, 1628, 1629, 1633, 1631};
    for (int i = 0; i < 5; ++i) {
        rules.push_back({flags[i], true, s});
        // A preset's edit depends on its own flag as well as on the start position.
        rules.push_back({edits[i], true, s && r.fixed[i] != 0});
    }
    for (int id : {1237, 1238, 1239, 1352, 1067, 1068, 1070}) rules.push_back({id, true, s});
    return rules;
}
