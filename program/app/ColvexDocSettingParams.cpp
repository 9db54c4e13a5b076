/*
 * Maps numbered parameters of the automation interface to vehicle fields, program-wide settings,
 * collision records and slope polygons. Scalar access tries the vehicle parameters first and the
 * settings second, and each of those helpers reports by its bool whether it knew the number.
 * Writes pass a range check before they are dispatched, and start values take a separate route
 * that also renews the stored start. Changing a road's side values replaces the road and its
 * polygons, so a polygon pointer does not outlast that call.
 */
#include "program/app/ColvexDoc.h"

#include "program/core/AutomationLinks.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/app/WholeNumbers.h"
#include "program/automation/ParameterRanges.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/collision/RurovList.h"
#include "program/model/terrain/RoadParams.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/model/vehicle/CarContactMesh.h"
#include "program/model/vehicle/CarWindParams.h"
#include "program/model/vehicle/ForwardRun.h"
#include "zeichna/document/GeometryHelpers.h"
#include "platform/tensa/Units.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using Tensa::kDegToRad;
using Tensa::kMsToKmh;
using Tensa::kRadToDeg;
constexpr double kGravity = 9.81;
// The body-contact stiffness is entered as a deflection; none is thinner than this [m].
constexpr double kMinDeflection = 1e-8;

// Sum of the squared energy-equivalent speeds of the vehicle over the
// collisions of the run, in list order [m/s].
double OverallEES(int car)
{
    const int last = g_LastRurovNo;
    double sum = 0.0;
    int visited = 0;
    // The test admits last + 1 records: with g_LastRurovNo at 2 the first three count, and at -1
    // none does.
    for (const CRurovData* r = g_RurovList.GetFirst(); r && visited <= last; r = r->next, ++visited) {
        if (r->car1 == car) sum += r->ees1 * r->ees1;
        if (r->car2 == car) sum += r->ees2 * r->ees2;
    }
    // The root turns the sum of squares back into a speed: 3 m/s and 4 m/s in two collisions give
    // 5 m/s.
    return std::sqrt(sum);
}

double Magnitude(const double v[3])
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

Tensa::Vector3d ToVector(const double v[3])
{
    return Tensa::Vector3d(v[0], v[1], v[2]);
}

// The data set stored with the record for one of its vehicles, while it is
// still in that vehicle's history.
const CDataSet* StoredDataSet(const CRurovData& r, int which)
{
    const int car = which == 1 ? r.car1 : r.car2;
    // Guards the subscripts below; callers must expect null both for this and for a data set that
    // has left the history.
    if (!IsCarIndex(car)) return nullptr;
    return which == 1 ? LiveDataSet(g_Cars[car], r.dataSet1, r.dataSetSerial1)
                      : LiveDataSet(g_Cars[car], r.dataSet2, r.dataSetSerial2);
}

double LoadedMass(int car)
{
    // A record side without a valid vehicle weighs nothing, so its term drops out of the
    // deformation energy in GetImpactParameter.
    return IsCarIndex(car) ? g_Cars[car].m_dMass : 0.0;
}

// The body-contact values go to both contact models of the vehicle.
void SetChassisFriction(CCar& car, double value)
{
    car.m_Rollover.m_dFriction = value;
    car.m_ContactMesh.m_dFriction = value;
}

void SetImpactModel(double value)
{
    int32_t model = -1;
    // A value that TruncateTo refuses leaves all the contact flags as they were.
    if (!TruncateTo(value, model)) return;
    switch (model) {
    case 0:
        g_bRolloverContact = 0;
        g_bMeshContact = 0;
        break;
    case 1:
        // The ellipsoid model excludes the contact detection and the mesh.
        g_bRolloverContact = 1;
        g_bCollisionDetection = 0;
        g_bRurovDetectTrailer = 0;
        g_bMeshContact = 0;
        break;
    case 2: g_bRolloverContact = 0; break;
    default: break;
    }
}

// Scales the whole vector, which keeps its direction: wind (3, 4, 0) set to 10 is multiplied by 10
// / 5 and becomes (6, 8, 0). Below a length of 1e-6 there is no direction to keep and the division
// would blow up, so the wind then starts along x. Setting 0 therefore loses the direction for
// later calls.
void SetWindSpeed(double value)
{
    if (g_vWindVel.Length() > 1e-6)
        g_vWindVel *= value / g_vWindVel.Length();
    else
        g_vWindVel = Tensa::Vector3d(value, 0.0, 0.0);
}

// The angle is in radians, as parameter 558 reads it. The full length is laid into the horizontal
// plane, so (3, 0, 4) turned to angle 0 becomes (5, 0, 0). Without wind the length is zero and the
// angle is lost, so the speed has to be set before the direction.
void SetWindDirection(double angle)
{
    const double length = g_vWindVel.Length();
    g_vWindVel = Tensa::Vector3d(std::cos(angle) * length, std::sin(angle) * length, 0.0);
}

double* WindCoefficient(CCar& car, int param)
{
    CarWindParams& w = car.m_Wind;
    // The order of this table is the parameter numbering: 540 picks cf, 544 picks kfy and 550
    // picks krz. The subscript is not checked here, so callers must ask IsWindCoefficient first,
    // and a new entry needs that range widened too.
    double* const fields[] = {&w.cf, &w.cs, &w.cr, &w.cl, &w.kfy, &w.ksx, &w.kry, &w.klx, &w.kfz, &w.ksz, &w.krz};
    return fields[param - 540];
}

bool IsWindCoefficient(int param)
{
    return param >= 540 && param <= 550;
}

// A vehicle's roll-stiffness table has one entry per axle it has.
bool IsRollStiffnessEntry(const CCar& car, int index)
{
    // Two wheels make an axle, so a vehicle with four wheels takes indices 0 and 1. The cap at
    // kMaxAxles keeps the index within the table for vehicles with more wheels.
    return index >= 0 && index < std::min(car.WheelCount() / 2, kMaxAxles);
}

bool IsSlopePolyParam(int param)
{
    return param >= 633 && param <= 644;
}

SlopePolygon* SlopePolygonAt(int index)
{
    if (index < 0 || index >= g_SlopePolygons.GetPolygonCount(false)) return nullptr;
    return g_SlopePolygons.GetPolygon(index, false);
}

// Builds the road anew after a change of its settings, where it lies now:
// a copy takes the road's place and its polygons.
void RebuildRoad(CRoadParams& road)
{
    Tensa::Vector3f centre(0.0f, 0.0f, 0.0f);
    double direction = 0.0;
    // Place and direction are read off the polygons of the old road, so this must run before the
    // copy is placed and takes them over.
    CRoadParams::FindStartTrace(g_SlopePolygons, road.m_nRoadId, centre, direction);
    util::ref_ptr<CRoadParams> copy(new CRoadParams(road));
    copy->PlaceInDrawing(&g_SlopePolygons, direction, centre);
}

} // namespace

double CColvexDoc::GetParameterDouble(int16_t car, int16_t param)
{
    // Settings shared by the whole program also need a valid vehicle index here. The result 0.0
    // can mean a bad index, an unknown number or a true zero.
    if (!IsCarIndex(car)) return 0.0;
    double value = 0.0;
    if (GetVehicleParam(car, param, value)) return value;
    if (GetSettingParam(car, param, value)) return value;
    return 0.0;
}

namespace {

// The start position, orientation, velocity and angular velocity.
bool IsStartValue(int param)
{
    switch (param) {
    case 155:
    case 156:
    case 157: // position
    case 134:
    case 133:
    case 141: // roll, pitch, yaw
    case 295:
    case 298:
    case 296:
    case 301: // speed, its direction, vertical speed
    case 299:
    case 297:
    case 300: // angular velocities
        return true;
    default: return false;
    }
}

} // namespace

// The range check stands before every route below, and a parameter without a listed range passes
// unchecked. Start values are split off before SetVehicleParam, which would set the value without
// storing the start anew.
void CColvexDoc::SetParameterDouble(int16_t car, int16_t param, double value)
{
    if (!IsCarIndex(car)) return;
    // A value the windows would not take is not taken here either.
    if (const ValueRange* range = automation::ParameterRange(param); range && !range->Holds(value)) return;
    if (IsStartValue(param)) {
        SetStartValue(car, param, value);
        return;
    }
    if (SetVehicleParam(car, param, value)) return;
    SetSettingParam(car, param, value);
}

void CColvexDoc::SetStartValue(int carIndex, int param, double value)
{
    // The subscript is unchecked, because SetParameterDouble has already tested the index.
    CCar& car = g_Cars[carIndex];
    // With kept results the stored runs are replayed as they are.
    if (g_bKeepForwardResults || g_bKeepBackwardResults) {
        SetVehicleParam(carIndex, param, value);
        return;
    }
    // A client expects a start value set before a run to be that run's
    // start: the vehicle goes back to its stored start, whose values the
    // record takes, the value is set there, and the start is stored anew.
    // Otherwise the next reset to the start would take the record's values
    // back from the stored start.
    if (CDataSet* start = car.GetInitialPos(); start && car.GetCurrentPos() != start) {
        car.ReadDataSet(start);
        // Brings the record in line with the start just loaded. Without it, UserToModel below
        // would carry the other values of the later state into the new start.
        car.ModelToUser();
    }
    SetVehicleParam(carIndex, param, value);
    // The value was set in the record, so it has to reach the model before the start is written.
    car.UserToModel();
    car.WriteDataSet(1, true);
}

bool CColvexDoc::GetSettingParam(int carIndex, int param, double& value)
{
    if (!IsCarIndex(carIndex)) return false;
    const CCar& car = g_Cars[carIndex];
    if (IsWindCoefficient(param)) {
        // Goes through g_Cars again because WindCoefficient needs a vehicle it may change, while
        // car is const here.
        value = *WindCoefficient(g_Cars[carIndex], param);
        return true;
    }
    switch (param) {
    // Current impact and collision settings.
    case 149: value = g_dDefMue; return true;
    case 150: value = g_CoeffFriction; return true;
    case 151: value = g_CoeffRest; return true;
    case 152: value = g_SecCollK; return true;
    // The direction is kept as a vector and handed out in degrees. The setter turns the angle back
    // into a unit vector, so 90 becomes (0, 1).
    case 201: value = MyAtan2(g_ContactPlaneDir.y, g_ContactPlaneDir.x) * kRadToDeg; return true;
    case 202: value = g_ImpactPoint.x; return true;
    case 203: value = g_ImpactPoint.y; return true;
    case 204: value = g_ImpactPoint.z; return true;
    case 105: value = g_dPenetrationDepth; return true;
    // Parameter 307 is in km/h, while the speeds of single collisions from GetImpactParameter stay
    // in m/s.
    case 307: value = OverallEES(carIndex) * kMsToKmh; return true;
    case 620: value = car.m_bFixedContactPlane; return true;
    case 621: value = car.m_bFixedRestitution; return true;
    case 622: value = car.m_bFixedFriction; return true;
    case 623: value = car.m_bFixedContSlopeAngle; return true;
    case 624: value = car.m_bFixedPOIHeight; return true;
    case 625: value = car.m_dContPlaneAngle; return true;
    case 626: value = car.m_dRestitution; return true;
    case 627: value = car.m_dContFriction; return true;
    case 628: value = car.m_dContSlopeAngle; return true;
    case 629: value = car.m_dPOIHeight; return true;
    // Reads the rollover model's copy alone; SetChassisFriction writes the same value to the
    // contact mesh, which keeps the two equal.
    case 630: value = car.m_Rollover.m_dFriction; return true;
    // Undoes the square taken by the setter: 0.3 is stored as 0.09 and reads back as 0.3. The fabs
    // keeps the root real if the stored value is negative.
    case 631: value = std::sqrt(std::fabs(car.m_Rollover.m_dHysteresis)); return true;
    case 632:
        // Turns the stiffness into the deflection under the vehicle's own weight: 1500 kg at
        // 147150 N/m gives 14715 / 147150 = 0.1 m. The lower bound keeps the division finite when
        // the stiffness is zero.
        value = car.m_dMass * kGravity / std::max(car.m_Rollover.ReferenceStiffness(), kMinDeflection);
        return true;
    case 527: value = g_bRolloverContact ? 1.0 : 0.0; return true;
    case 570: value = g_bCollisionDetection; return true;
    case 571: value = g_bAutoSecondaryCollisions; return true;
    // Simulation, screen and driver settings.
    case 106: value = g_dTimeStep; return true;
    case 215: value = g_nCars; return true;
    case 525: value = g_bSaveEveryStep; return true;
    case 526: value = g_nSimModel; return true;
    case 572: value = g_bKeepForwardResults; return true;
    case 573: value = g_bKeepBackwardResults; return true;
    case 577: value = g_bSimStopCriterion; return true;
    // The sense is reversed: 1 means that painting is on, which the program keeps as m_bNoRedraw
    // equal to 0. Without refresh parameters it reads as 0.
    case 220: value = g_pRefreshParams && g_pRefreshParams->m_bNoRedraw == 0 ? 1.0 : 0.0; return true;
    case 512: value = car.m_TrackParams.tStart; return true;
    case 513: value = car.m_TrackParams.tEnd; return true;
    case 602: value = car.m_TrackParams.endAtCollision ? 1.0 : 0.0; return true;
    case 645: value = car.m_dLookAhead; return true;
    // Wind.
    case 551: value = g_dWindTStart; return true;
    case 552: value = g_dWindTEnd; return true;
    case 553: value = g_vWindVel.x; return true;
    case 554: value = g_vWindVel.y; return true;
    case 555: value = g_vWindVel.z; return true;
    case 556: value = g_bAirDrag; return true;
    case 557: value = g_vWindVel.Length(); return true;
    // This angle is in radians, unlike the contact plane angle of parameter 201, which is in
    // degrees.
    case 558: value = std::atan2(g_vWindVel.y, g_vWindVel.x); return true;
    default: return false;
    }
}

// Mirrors GetSettingParam case by case, so a new setting belongs in both switches. The exceptions
// are 215 and 307, which can only be read, and 293, which can only be written.
bool CColvexDoc::SetSettingParam(int carIndex, int param, double value)
{
    if (!IsCarIndex(carIndex)) return false;
    CCar& car = g_Cars[carIndex];
    if (IsWindCoefficient(param)) {
        *WindCoefficient(car, param) = value;
        return true;
    }
    switch (param) {
    // Current impact and collision settings.
    case 149: g_dDefMue = value; return true;
    case 150: g_CoeffFriction = value; return true;
    case 151: g_CoeffRest = value; return true;
    case 152: g_SecCollK = value; return true;
    case 201: {
        const double a = value * kDegToRad;
        g_ContactPlaneDir = Tensa::Vector2d(std::cos(a), std::sin(a));
        return true;
    }
    case 202: g_ImpactPoint.x = value; return true;
    case 203: g_ImpactPoint.y = value; return true;
    case 204: g_ImpactPoint.z = value; return true;
    case 105: g_dPenetrationDepth = value; return true;
    // The value arrives as a double while the field holds a whole number, hence StoreWhole instead
    // of a plain assignment.
    case 620: StoreWhole(value, car.m_bFixedContactPlane); return true;
    case 621: StoreWhole(value, car.m_bFixedRestitution); return true;
    case 622: StoreWhole(value, car.m_bFixedFriction); return true;
    case 623: StoreWhole(value, car.m_bFixedContSlopeAngle); return true;
    case 624: StoreWhole(value, car.m_bFixedPOIHeight); return true;
    case 625: car.m_dContPlaneAngle = value; return true;
    case 626: car.m_dRestitution = value; return true;
    case 627: car.m_dContFriction = value; return true;
    case 628: car.m_dContSlopeAngle = value; return true;
    case 629: car.m_dPOIHeight = value; return true;
    case 630: SetChassisFriction(car, value); return true;
    case 631:
        // Both contact models take the squared value, so that they work with the same number
        // whichever is switched on.
        car.m_Rollover.m_dHysteresis = value * value;
        car.m_ContactMesh.m_dElasticShare = value * value;
        return true;
    case 632:
        // The detector keeps the deflection: its stiffness becomes mass x g / deflection.
        car.m_Rollover.m_dRefDeflection = std::max(value, kMinDeflection);
        car.m_ContactMesh.m_dAreaStiffness = value;
        return true;
    case 527: SetImpactModel(value); return true;
    case 570: StoreWhole(value, g_bCollisionDetection); return true;
    case 571: StoreWhole(value, g_bAutoSecondaryCollisions); return true;
    // Simulation, screen and driver settings.
    case 106:
        // Both step variables take the value, so the current step does not lag behind the setting.
        g_dTimeStep = value;
        g_dCurTimeStep = value;
        return true;
    case 525: StoreWhole(value, g_bSaveEveryStep); return true;
    case 526: StoreWhole(value, g_nSimModel); return true;
    case 572: StoreWhole(value, g_bKeepForwardResults); return true;
    case 573: StoreWhole(value, g_bKeepBackwardResults); return true;
    case 577: StoreWhole(value, g_bSimStopCriterion); return true;
    case 220: {
        int32_t paint = 0;
        // Zero stops painting by setting m_bNoRedraw to 1, and any other whole number clears it.
        // The parameter counts as handled even if nothing could be stored.
        if (g_pRefreshParams && TruncateTo(value, paint)) g_pRefreshParams->m_bNoRedraw = paint == 0 ? 1 : 0;
        return true;
    }
    case 293:
        // The value sent plays no part here: sending the parameter is itself the request.
        if (g_pRefreshParams) g_pRefreshParams->m_bNoRedraw = 1;
        Dde().InvalidateMainFrame();
        return true;
    case 512: car.m_TrackParams.tStart = value; return true;
    case 513: car.m_TrackParams.tEnd = value; return true;
    // The limit of 0.5 makes a flag out of the number: 1.0 switches it on, 0.3 leaves it off.
    case 602: car.m_TrackParams.endAtCollision = value > 0.5; return true;
    case 645: car.m_dLookAhead = value; return true;
    // Wind.
    case 551: g_dWindTStart = value; return true;
    case 552: g_dWindTEnd = value; return true;
    case 553: g_vWindVel.x = value; return true;
    case 554: g_vWindVel.y = value; return true;
    case 555: g_vWindVel.z = value; return true;
    case 556: StoreWhole(value, g_bAirDrag); return true;
    case 557: SetWindSpeed(value); return true;
    case 558: SetWindDirection(value); return true;
    default: return false;
    }
}

double CColvexDoc::GetParameterDouble_2(int16_t carIndex, int16_t param, int16_t index)
{
    if (!IsCarIndex(carIndex)) return 0.0;
    const CCar& car = g_Cars[carIndex];
    // The vehicle index has been tested by now, so reading a slope polygon needs a valid vehicle
    // too, although the result does not depend on which one.
    if (IsSlopePolyParam(param)) {
        SlopePolygon* polygon = SlopePolygonAt(index);
        return polygon ? GetSlopePolyParam(polygon, param) : 0.0;
    }
    switch (param) {
    // The bound is the size of the array, not the number of wheels this vehicle has.
    case 522: return index >= 0 && index < kMaxWheels ? car.m_Sim.mu[index] : 0.0;
    case 523:
    case 524: {
        // An empty path has to leave here, because the size minus one would wrap round to a huge
        // number below.
        if (!car.HasTrackPoints(1)) return 0.0;
        const size_t last = car.GetNumTrackPoints() - 1;
        // The index is clamped to the path: with five points, -3 reads point 0 and 9 reads point
        // 4. The sign is tested before the cast, since a negative index would otherwise turn into
        // a huge one and pick the last point.
        const size_t i = index < 0 ? 0 : std::min(static_cast<size_t>(index), last);
        const Tensa::Vector2d& p = car.m_Path.GetTrackPoint(i);
        return param == 523 ? p.x : p.y;
    }
    case 611: return IsRollStiffnessEntry(car, index) ? car.m_dRollStiffness[index] : 0.0;
    default: return 0.0;
    }
}

void CColvexDoc::SetParameterDouble_2(int16_t carIndex, int16_t param, int16_t index, double value)
{
    if (const ValueRange* range = automation::ParameterRange(param, true); range && !range->Holds(value)) return;
    // Slope polygons belong to the scene, not to a vehicle.
    if (IsSlopePolyParam(param)) {
        if (SlopePolygon* polygon = SlopePolygonAt(index)) SetSlopePolyParam(polygon, param, value);
        return;
    }
    if (!IsCarIndex(carIndex)) return;
    CCar& car = g_Cars[carIndex];
    switch (param) {
    case 523:
    case 524: {
        // A client builds a path point by point: an index at the end appends one.
        if (index >= 0 && static_cast<size_t>(index) >= car.GetNumTrackPoints())
            car.AddTrackPoint(Tensa::Vector2d(0.0, 0.0));
        // The size is asked again because the path may have dropped the appended point as too near
        // to its neighbour. With three points, index 3 appends a fourth, which is then set here.
        if (index >= 0 && static_cast<size_t>(index) < car.GetNumTrackPoints()) {
            // Works on a copy of the point so that the other coordinate survives, since x and y
            // arrive in separate calls.
            Tensa::Vector2d p = car.m_Path.GetTrackPoint(static_cast<size_t>(index));
            (param == 523 ? p.x : p.y) = value;
            car.SetTrackPoint(static_cast<size_t>(index), p);
        }
        Dde().InvalidateMainFrame();
        return;
    }
    case 611:
        if (IsRollStiffnessEntry(car, index)) car.m_dRollStiffness[index] = value;
        return;
    default: return;
    }
}

double CColvexDoc::GetImpactParameter(int16_t impact, int16_t param)
{
    CRurovData r;
    // Fills a copy of the record, so the values below do not change it. An impact number that
    // finds no record gives 0.0 for every parameter.
    if (!g_RurovList.GetRurov(impact, &r)) return 0.0;
    const CDataSet* set1 = StoredDataSet(r, 1);
    const CDataSet* set2 = StoredDataSet(r, 2);
    const Tensa::Vector3d point = ToVector(r.impactPoint);
    const Tensa::Vector3d impulse = ToVector(r.impulse);
    switch (param) {
    case 100: return r.car1;
    case 101: return r.car2;
    // The time is not part of the record itself, so it reads as 0.0 once the data set has left the
    // vehicle's history.
    case 102: return set1 ? set1->time : 0.0;
    case 103: return set2 ? set2->time : 0.0;
    case 104: return Magnitude(r.preVel1);
    case 105: return Magnitude(r.postVel1);
    case 106: return r.deltaV1;
    case 107: return r.ees1;
    case 108: return r.deformation1;
    case 109: return Magnitude(r.preVel2);
    case 110: return Magnitude(r.postVel2);
    case 111: return r.deltaV2;
    case 112: return r.ees2;
    case 113: return r.deformation2;
    case 114: return r.coeffRest;
    case 115: return r.separationSpeed;
    case 116: return r.coeffFriction;
    case 117: return r.impactPoint[0];
    case 118: return r.impactPoint[1];
    case 119: return r.impactPoint[2];
    case 120: return MyAtan2(r.contactPlaneDir[1], r.contactPlaneDir[0]);
    case 121: return r.contactPlanePsi;
    // The energy in joules that the equivalent speeds stand for: 1000 kg at 10 m/s adds 50000. The
    // masses are those the vehicles have now, not values kept with the record.
    case 122: return 0.5 * LoadedMass(r.car1) * r.ees1 * r.ees1 + 0.5 * LoadedMass(r.car2) * r.ees2 * r.ees2;
    case 123: return Magnitude(r.impulse);
    case 124: return r.impulse[0];
    case 125: return r.impulse[1];
    case 126: return r.impulse[2];
    case 127: return MyAtan2(r.impulse[1], r.impulse[0]);
    case 128: {
        if (!set1 || !set2) return 0.0;
        // Yaw of the first vehicle relative to the second. The difference of two normalized angles
        // can leave their range, so it is normalized once more.
        const double d = dNormalizeArc(set1->phi.z, 0) - dNormalizeArc(set2->phi.z, 0);
        return dNormalizeArc(d, 1);
    }
    default: break;
    }
    // The vehicle-frame values need the data set the record kept.
    if (param >= 129 && param <= 131 && set1) return set1->GetWorldToLocal().Transform(point)[param - 129];
    if (param >= 132 && param <= 134 && set2) return set2->GetWorldToLocal().Transform(point)[param - 132];
    if (param >= 135 && param <= 137 && set1) return set1->GetWorldToLocal().TransformVector(impulse)[param - 135];
    // The recorded impulse is the one on the first vehicle; the second receives its opposite,
    // hence the sign.
    if (param >= 138 && param <= 140 && set2) return set2->GetWorldToLocal().TransformVector(-impulse)[param - 138];
    // The change of velocity is offered for x and y only, so this group has two numbers where
    // those above have three.
    if (param >= 141 && param <= 142 && set1) {
        const Tensa::Vector3d dv = ToVector(r.postVel1) - ToVector(r.preVel1);
        return set1->GetWorldToLocal().TransformVector(dv)[param - 141];
    }
    if (param >= 143 && param <= 144 && set2) {
        const Tensa::Vector3d dv = ToVector(r.postVel2) - ToVector(r.preVel2);
        return set2->GetWorldToLocal().TransformVector(dv)[param - 143];
    }
    // Reached by unknown numbers and also by vehicle-frame values whose data set is no longer
    // there.
    return 0.0;
}

double CColvexDoc::GetSlopePolyParam(SlopePolygon* polygon, int16_t param)
{
    if (!polygon) return 0.0;
    switch (param) {
    case 633: {
        // The plane's height at the first point; a polygon without points has none.
        const std::vector<Tensa::Vector2d>& outline = polygon->GetOutline();
        return outline.empty() ? 0.0 : polygon->HeightAt(outline[0].x, outline[0].y);
    }
    case 634: return polygon->GetSlopeAngleX();
    case 635: return polygon->GetSlopeAngleY();
    case 636: return polygon->m_bSoftSoil;
    case 637: return polygon->m_dK;
    case 638: return polygon->m_dN;
    case 639: return polygon->m_dZ0;
    case 640: return polygon->m_dMueMin;
    case 641: return polygon->m_dMueMax;
    case 642: return polygon->m_dFrictionLength;
    // These two values belong to the road, so a polygon that is not part of one reads as 0.0.
    case 643: return polygon->GetRoad() ? polygon->GetRoad()->m_fDSLeft : 0.0;
    case 644: return polygon->GetRoad() ? polygon->GetRoad()->m_fDSRight : 0.0;
    default: return 0.0;
    }
}

void CColvexDoc::SetSlopePolyParam(SlopePolygon* polygon, int16_t param, double value)
{
    if (!polygon) return;
    switch (param) {
    case 633:
        // The getter gives the height at the first outline point, so without an outline there is
        // no place the height could refer to.
        if (!polygon->GetOutline().empty()) polygon->SetRefHeight(value);
        return;
    // SetSlope takes both angles at once, so the other one is read back and passed on unchanged.
    case 634: polygon->SetSlope(value, polygon->GetSlopeAngleY()); return;
    case 635: polygon->SetSlope(polygon->GetSlopeAngleX(), value); return;
    case 636: StoreWhole(value, polygon->m_bSoftSoil); return;
    case 637: polygon->m_dK = value; return;
    case 638: polygon->m_dN = value; return;
    case 639: polygon->m_dZ0 = value; return;
    case 640: polygon->m_dMueMin = value; return;
    case 641: polygon->m_dMueMax = value; return;
    case 642: polygon->m_dFrictionLength = value; return;
    case 643:
    case 644: {
        // The rebuild deletes this polygon with the road's others: hold the road.
        const util::ref_ptr<CRoadParams> road(polygon->GetRoad());
        if (!road) return;
        if (param == 643)
            road->SetDSLeft(static_cast<float>(value));
        else
            road->SetDSRight(static_cast<float>(value));
        // Takes effect only through the rebuild, as the polygons were made with the old value. The
        // polygon passed in must not be touched after this call, and SetParameterDouble_2 returns
        // at once for that reason.
        RebuildRoad(*road);
        return;
    }
    default: return;
    }
}
