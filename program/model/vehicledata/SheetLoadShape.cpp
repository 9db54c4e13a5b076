// The load, body-shape and stability-control pages' records.
#include "program/model/vehicledata/VehicleSheetData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void VehicleSheetData::LoadLoad()
{
    for (int v = 0; v < m_nCount; ++v) {
        LoadRecord& r = load[size_t(v)];
        r = LoadRecord{};
        if (const CCar* car = Car(v)) {
            const CarAxleData& ax = car->m_AxleData;
            r.front = ax.occFront;
            r.rear = ax.occRear;
            r.roof = ax.roofCargo;
            r.boot = ax.trunkCargo;
        }
    }
}

void VehicleSheetData::StoreLoad()
{
    for (int v = 0; v < m_nCount; ++v) {
        LoadRecord& r = load[size_t(v)];
        if (!r.mark) continue;
        r.mark = 0;
        CCar* car = Car(v);
        if (!car || !car->CarInStartPos()) continue;
        // One test covers all four loads, since a single NaN or infinity makes the sum non-finite.
        // The record is then refused as a whole.
        if (!std::isfinite(r.front + r.rear + r.roof + r.boot)) continue;
        CarAxleData& ax = car->m_AxleData;
        // Must be read before UserToModel runs, because the shift below compares it with the
        // percentage that stands afterwards.
        const double oldPercent = ax.loadedCogPos;
        ax.occFront = r.front;
        ax.occRear = r.rear;
        ax.roofCargo = r.roof;
        ax.trunkCargo = r.boot;
        if (!SaneGeometry(*car)) continue;
        car->UserToModel();
        // The body stays in place while its centre of gravity moves.
        const double shift = (oldPercent - ax.loadedCogPos) / 100.0 * ax.axleDist[0];
        // The shift runs along the vehicle's axis, so the start heading is first brought up to the
        // present orientation.
        ax.startPhi.z = car->GetOrient().z;
        const double psi = ax.startPhi.z;
        // With 2.5 m between the first two axles and a centre of gravity going from 45 to 49
        // percent, the shift is (45 - 49) / 100 * 2.5 = -0.1 m: the start position moves 0.1 m
        // backwards along the heading.
        if (std::isfinite(shift) && std::isfinite(psi)) {
            ax.startPos.x += shift * std::cos(psi);
            ax.startPos.y += shift * std::sin(psi);
        }
        // Comes last, after both the loads and the corrected start position are in the vehicle.
        car->CreateNormalCar();
    }
}

void VehicleSheetData::LoadShape()
{
    for (int v = 0; v < m_nCount; ++v) {
        ShapeRecord& r = shape[size_t(v)];
        r = ShapeRecord{};
        if (const CCar* car = Car(v)) r.shape = car->GetVehicleShape();
    }
}

// Unlike the load and stability-control records, a shape is stored whether or not the vehicle is
// in its start position. ShapeRules likewise asks only for the vehicle type.
void VehicleSheetData::StoreShape()
{
    for (int v = 0; v < m_nCount; ++v) {
        ShapeRecord& r = shape[size_t(v)];
        if (!r.mark) continue;
        r.mark = 0;
        CCar* car = Car(v);
        if (!car) continue;
        // One bad distance or height refuses the whole shape, so the vehicle never gets a mixed
        // outline.
        bool finite = true;
        for (double d : r.shape.dist) finite = finite && std::isfinite(d);
        for (double h : r.shape.height) finite = finite && std::isfinite(h);
        if (finite) car->SetVehicleShape(r.shape);
    }
}

// Rewrites the outline in proportion to the length and height of the geometry record. True means
// the record changed and is marked for StoreShape; false means no vehicle, a type outside 0 .. 2,
// or an outline that already has these values.
bool VehicleSheetData::ApplyShapeDefaults(int v)
{
    if (!IsVehicle(v)) return false;
    ShapeRecord& r = shape[size_t(v)];
    const int type = r.shape.type;
    if (type < 0 || type > 2) return false;
    const GeometryRecord& g = geometry[size_t(v)];
    // A length of 4.11 m gives d = 0.03, so 35 * d is 1.05 m; a height of 1.47 m gives c = 0.035,
    // so 24 * c is 0.84 m. The plain numbers in the tables do not scale with the vehicle.
    const double d = g.length / 137.0;
    const double c = g.height / 42.0;
    // Starts from the present shape so that its type is kept.
    VehShapeParams p = r.shape;
    // One row per shape type. The first two rows differ only in the sixth distance.
    const double dist[3][7] = {{0.05, 2 * d, 35 * d, 20 * d, 0.03, 20 * d, 22 * d},
                               {0.05, 2 * d, 35 * d, 20 * d, 0.03, 0.05, 22 * d},
                               {0.05, 2 * d, 6 * d, 24 * d, 0.03, 2 * d, 2 * d}};
    const double height[7] = {0.35, 0.5, 24 * c, 27 * c, 0.35, 0.5, 27 * c};
    std::copy(dist[type], dist[type] + 7, p.dist);
    std::copy(height, height + 7, p.height);
    // The same inputs give the same bits, so a second call with unchanged geometry finds equality
    // here and does not mark the record again.
    if (std::memcmp(p.dist, r.shape.dist, sizeof p.dist) == 0 &&
        std::memcmp(p.height, r.shape.height, sizeof p.height) == 0)
        return false;
    r.shape = p;
    r.mark = 1;
    return true;
}

void VehicleSheetData::LoadStabCtrl()
{
    for (int v = 0; v < m_nCount; ++v) {
        StabCtrlRecord& r = stabCtrl[size_t(v)];
        r = StabCtrlRecord{};
        if (const CCar* car = Car(v)) {
            StabCtrlBlock& b = r.block;
            b.on = car->m_bESP;
            b.threshold = car->m_dEspDeadBand;
            b.cycle = car->m_dEspInterval;
            std::copy(std::begin(car->m_dEspLevel), std::end(car->m_dEspLevel), b.level);
            b.lastTime = car->m_dEspLastTime;
            b.gain = car->m_dEspGain;
            b.latAccPerMu = car->m_dEspLatAccPerMu;
        }
    }
}

void VehicleSheetData::StoreStabCtrl()
{
    for (int v = 0; v < m_nCount; ++v) {
        StabCtrlRecord& r = stabCtrl[size_t(v)];
        if (!r.mark) continue;
        r.mark = 0;
        CCar* car = Car(v);
        if (!car || !car->CarInStartPos()) continue;
        const StabCtrlBlock& b = r.block;
        // Checked before the first assignment, so a refused record leaves all the vehicle's
        // settings as they were.
        if (!std::isfinite(b.threshold) || !std::isfinite(b.cycle) || !std::isfinite(b.gain)) continue;
        car->m_bESP = b.on;
        car->m_dEspDeadBand = b.threshold;
        car->m_dEspInterval = b.cycle;
        std::copy(std::begin(b.level), std::end(b.level), car->m_dEspLevel);
        car->m_dEspLastTime = b.lastTime;
        car->m_dEspGain = b.gain;
        car->m_dEspLatAccPerMu = b.latAccPerMu;
    }
}

ControlRules LoadRules(const VehicleSheetData& data, int v)
{
    ControlRules rules;
    if (!data.IsVehicle(v)) return rules;
    const bool s = data.StartPos(v);
    for (int id = 1237; id <= 1240; ++id) rules.push_back({id, true, s});
    return rules;
}

ControlRules ShapeRules(const VehicleSheetData& data, int v)
{
    ControlRules rules;
    if (!data.IsVehicle(v)) return rules;
    const bool car = data.geometry[size_t(v)].type == kTypeCar;
    for (int id : {1135, 1311, 1067, 1068, 1069, 1070, 1071, 1072, 1312, 1073, 1074, 1075, 1076, 1077, 1078, 1079})
        rules.push_back({id, true, car});
    return rules;
}

ControlRules StabCtrlRules(const VehicleSheetData& data, int v)
{
    ControlRules rules;
    if (!data.IsVehicle(v)) return rules;
    const bool s = data.StartPos(v);
    // Read from the record, not the vehicle, so the other controls follow the switch before it is
    // stored.
    const bool on = data.stabCtrl[size_t(v)].block.on != 0;
    rules.push_back({1648, true, s});
    for (int id : {1646, 1647, 1649}) rules.push_back({id, true, s && on});
    return rules;
}
