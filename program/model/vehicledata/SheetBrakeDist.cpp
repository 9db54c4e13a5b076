// The braking-distribution page's records.
#include "program/model/vehicledata/VehicleSheetData.h"

#include <algorithm>
#include <cmath>

// Each record is reset before it is filled, so edits not yet stored are lost.
void VehicleSheetData::LoadBrakeDist()
{
    for (int v = 0; v < m_nCount; ++v) {
        BrakeDistRecord& r = brakeDist[size_t(v)];
        r = BrakeDistRecord{};
        if (const CCar* car = Car(v)) {
            r.phi = car->m_BrakeDist.k1;
            r.m = car->m_BrakeDist.k2;
            r.z1 = car->m_BrakeDist.z0;
        }
    }
}

void VehicleSheetData::StoreBrakeDist()
{
    for (int v = 0; v < m_nCount; ++v) {
        BrakeDistRecord& r = brakeDist[size_t(v)];
        if (!r.mark) continue;
        // Cleared before the checks: a record with a value that is not finite is dropped, not
        // tried again at the next store. One such value holds back all three, so the car gets no
        // mix of old and new.
        r.mark = 0;
        CCar* car = Car(v);
        if (!car || !std::isfinite(r.phi) || !std::isfinite(r.m) || !std::isfinite(r.z1)) continue;
        car->m_BrakeDist.k1 = r.phi;
        car->m_BrakeDist.k2 = r.m;
        car->m_BrakeDist.z0 = r.z1;
    }
}

// From three axles on, the rear end counts as midway between the second and third axle: distances
// 3.6 and 1.3 give 3.6 + 0.65 = 4.25.
double VehicleSheetData::EffectiveWheelbase(const GeometryRecord& g)
{
    double l = g.wheelbase[0];
    if (g.axles > 2) l += 0.5 * g.wheelbase[1];
    return l;
}

bool VehicleSheetData::InitFromGeometry(int v)
{
    if (!IsVehicle(v)) return false;
    const GeometryRecord& g = geometry[size_t(v)];
    BrakeForceDist dist;
    if (g.cogHeight > 0.0 && g.axles > 1) dist.Init(g.cogDistance, g.cogHeight, EffectiveWheelbase(g));
    BrakeDistRecord& r = brakeDist[size_t(v)];
    // Unchanged values leave the mark alone, so the next store does not write them for nothing.
    if (dist.k1 == r.phi && dist.k2 == r.m && dist.z0 == r.z1) return false;
    r.phi = dist.k1;
    r.m = dist.k2;
    r.z1 = dist.z0;
    r.mark = 1;
    return true;
}

ControlRules BrakeDistRules(const VehicleSheetData& data, int v)
{
    ControlRules rules;
    if (!data.IsVehicle(v)) return rules;
    const GeometryRecord& g = data.geometry[size_t(v)];
    // The same condition as in InitFromGeometry: the controls are on just when the distribution
    // can be computed.
    const bool on = g.cogHeight > 0.0 && g.axles > 1;
    for (int id = 1800; id <= 1805; ++id) rules.push_back({id, true, on});
    return rules;
}
