// The geometry page's records: the reference of every other page.
#include "program/model/vehicle/SimHelpers.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/model/vehicledata/VehicleSheetData.h"

#include <algorithm>
#include <cmath>

namespace {

// Damaged project data may hold any value; a vehicle keeps its own where the
// record's is not a number.
void Put(double& to, double from)
{
    if (std::isfinite(from)) to = from;
}

// Keeps the division in StoreGeometry away from zero. A negative or NaN wheelbase fails the
// comparison and becomes 0.001 as well.
double FlooredWheelbase(double wheelbase)
{
    return wheelbase > 0.001 ? wheelbase : 0.001;
}

} // namespace

void VehicleSheetData::LoadGeometry()
{
    for (int v = 0; v < m_nCount; ++v) {
        GeometryRecord& g = geometry[size_t(v)];
        g = GeometryRecord{};
        const CCar* car = Car(v);
        if (!car) continue;
        const CarAxleData& ax = car->m_AxleData;
        g.towedTrailer = car->m_nTowedTrailer;
        g.type = car->m_nType;
        g.axles = ax.axles;
        g.abs = car->m_bABS;
        g.name = car->m_strName;
        g.driver = car->m_strDriver;
        std::copy(ax.axleDist, ax.axleDist + 4, g.wheelbase);
        std::copy(ax.track, ax.track + 5, g.track);
        g.width = car->m_dWidth;
        g.height = car->m_dHeight;
        g.length = car->m_dLength;
        g.frontOverhang = car->m_dFrontOverhang;
        g.cogHeight = ax.cogHeight;
        g.mass = ax.emptyMass;
        std::copy(ax.inertia, ax.inertia + 3, g.inertia);
        g.absTime = ax.absCycleTime;
        g.steeringRatio = car->m_dSteeringRatio;
        // The car holds the centre of gravity as a percentage of the first axle distance, the
        // record as a length: 45 % of 2.6 gives 1.17. StoreGeometry turns it back.
        g.cogDistance = ax.cogPos * 0.01 * ax.axleDist[0];
    }
}

// Writes the record's values first, then moves drawings and start position by the change in the
// centre of gravity, and last rebuilds what is derived from the geometry. The later steps read the
// values written by the earlier ones, so the order matters.
void VehicleSheetData::StoreGeometry()
{
    for (int v = 0; v < m_nCount; ++v) {
        CCar* car = Car(v);
        if (!car) continue;
        GeometryRecord& g = geometry[size_t(v)];
        // Coupling changes reach every vehicle, marked or not.
        car->m_nTowedTrailer = g.towedTrailer;
        if (!g.mark) continue;
        // Cleared before the start check, so edits to a vehicle that has left its start are
        // dropped.
        g.mark = 0;
        if (!car->CarInStartPos()) continue;
        CarAxleData& ax = car->m_AxleData;
        // Both old values are needed for the shift further down and have to be read before they
        // are overwritten.
        const double oldPercent = ax.cogPos;
        const double oldWheelbase = ax.axleDist[0];

        // A type the list does not know (a damaged file) stays as it was.
        if (g.type >= 0 && g.type <= 11) car->m_nType = static_cast<uint16_t>(g.type);
        // Steer values left from a time as a steered trailer must not stay with another type.
        if (g.type != kTypeSteeredTrailer) std::fill(std::begin(car->m_Sim.steer), std::end(car->m_Sim.steer), 0.0);
        ax.axles = std::clamp(g.axles, 1, kMaxAxles);
        car->m_bABS = g.abs;
        // With one axle the distance is fixed at 1.0, so the percentage below is simply 100 times
        // the record's distance.
        if (ax.axles == 1)
            ax.axleDist[0] = 1.0;
        else
            Put(ax.axleDist[0], g.wheelbase[0]);
        for (int i = 1; i < 4; ++i) Put(ax.axleDist[i], g.wheelbase[i]);
        for (int i = 0; i < 5; ++i) Put(ax.track[i], g.track[i]);
        Put(car->m_dWidth, g.width);
        Put(car->m_dHeight, g.height);
        Put(car->m_dLength, g.length);
        Put(car->m_dFrontOverhang, g.frontOverhang);
        // The height is held in three places that have to agree; a value that is not finite leaves
        // all three alone.
        if (std::isfinite(g.cogHeight)) {
            ax.cogHeight = g.cogHeight;
            car->m_dCogHeight = g.cogHeight;
            ax.startPos.z = g.cogHeight;
        }
        // Has to follow the axle distances, because it divides by the new one: 1.17 over 2.6 gives
        // 45 %.
        Put(ax.cogPos, g.cogDistance * 100.0 / FlooredWheelbase(ax.axleDist[0]));
        Put(ax.emptyMass, g.mass);
        for (int i = 0; i < 3; ++i) Put(ax.inertia[i], g.inertia[i]);
        Put(ax.absCycleTime, g.absTime);
        Put(car->m_dSteeringRatio, g.steeringRatio);
        car->m_strDriver = g.driver;
        // The second name string is the one the vehicle lists show.
        car->m_strName = car->m_strFileName = g.name.substr(0, 40);
        car->MakeBoxName(v);

        // The body stays where it stands: the drawings move against the
        // centre of gravity, the start position with it.
        const double shift = oldPercent / 100.0 * oldWheelbase - ax.cogPos / 100.0 * ax.axleDist[0];
        // The shift is the old distance minus the new one. Going from 45 % to 50 % of 2.6 gives
        // 1.17 - 1.30 = -0.13: the drawings move by +0.13 along the vehicle and the start position
        // by -0.13 along its heading, which cancel out on the ground.
        if (std::isfinite(shift) && shift != 0.0) {
            car->m_DxfTime.ShiftX(-shift);
            ax.startPhi.z = car->GetOrient().z;
            const double psi = ax.startPhi.z;
            if (std::isfinite(psi)) {
                ax.startPos.x += shift * std::cos(psi);
                ax.startPos.y += shift * std::sin(psi);
            }
        }
        // The values written above stay in the car; only the rebuild from them is left out.
        if (!SaneGeometry(*car)) continue;
        car->UserToModel();
        car->PositionOntoSlopePolygon(1);
        FitModelBox(*car);
        car->CreateNormalCar();
        // The shape is taken from the first drawing, so this has to come after ShiftX.
        if (car->m_DxfTime.DrawingCount() > 0) car->UpdateCarContactShape(car->m_DxfTime.GetDrawing(0));
    }
}

// Changes the record only and sets no mark; without one StoreGeometry does not pass the inertia on
// to the car.
void VehicleSheetData::UpdateInertia(int v)
{
    if (!IsVehicle(v)) return;
    GeometryRecord& g = geometry[size_t(v)];
    EstimateInertia(g.type, g.mass, g.wheelbase[0], g.length, g.width, &g.inertia[0], &g.inertia[1], &g.inertia[2]);
}

ControlRules GeometryRules(const VehicleSheetData& data, int v)
{
    ControlRules rules;
    if (!data.IsVehicle(v)) return rules;
    const GeometryRecord& g = data.geometry[size_t(v)];
    const bool s = data.StartPos(v);
    // A towed vehicle cannot have control 1352 changed, even at its start.
    const bool towed = data.IsVehicle(data.coupling[size_t(v)].towing);
    rules.push_back({1352, true, s && !towed});
    for (int id : {1248, 1249, 1250, 1251, 1254, 1255, 1252, 1258, 1259, 1265, 1266, 1260, 1261})
        rules.push_back({id, true, s});
    rules.push_back({1351, true, true});
    rules.push_back({1353, true, true});
    rules.push_back({1264, true, s && g.abs != 0});
    const bool solid = g.cogHeight > 0.0;
    for (int id : {1262, 1263, 1268, 1267, 2200, 2201}) rules.push_back({id, solid, s});
    const int n = g.axles;
    const struct {
        int minimum;
        int ids[6];
    } axleRows[] = {{2, {1252, 1256, 1272, 1269, 1004, 1008}},
                    {3, {1253, 1257, 1271, 1270, 1005, 1009}},
                    {4, {1285, 1281, 1286, 1282, 1014, 1012}},
                    {5, {1287, 1283, 1288, 1284, 1015, 1013}}};
    // Each row applies from its minimum number of axles: with 3 axles the first two rows are on
    // and the last two off.
    for (const auto& row : axleRows)
        for (int id : row.ids) {
            // An id listed earlier is replaced, not added twice: 1252 is in the list above with
            // its second value true, and here that comes to depend on a second axle.
            auto it = std::find_if(rules.begin(), rules.end(), [id](const ControlRule& r) { return r.id == id; });
            // The first two ids of a row follow the start position; the other four do not depend
            // on it.
            const bool edit = id == row.ids[0] || id == row.ids[1];
            const ControlRule rule{id, n >= row.minimum, edit ? s : true};
            if (it != rules.end())
                *it = rule;
            else
                rules.push_back(rule);
        }
    // Either 1273 and 1275 or 1274 and 1276 are on, never both pairs.
    const bool actualWeight = g.type == 1 || g.type == 5 || g.type == 6 || g.type == 7 || g.type == 10;
    rules.push_back({1273, actualWeight, true});
    rules.push_back({1275, actualWeight, true});
    rules.push_back({1274, !actualWeight, true});
    rules.push_back({1276, !actualWeight, true});
    return rules;
}
