/*
 * Keeps the working data around one impact: who is doing impact work, how fast the body points
 * move at the impact point, how deep that point lies in a body and how the lost energy is shared
 * as speeds. The functions work directly on the global vehicle array, the current pair and the
 * global impact point. Two readings of that point's height occur, so callers must know which one a
 * function expects. The post-impact functions hold results beside the current motion and leave the
 * motion itself alone; only SetCarSpeed changes it.
 */
#include "program/model/collision/ImpactModel.h"

#include "program/core/AppHelpers.h"
#include "program/model/collision/CollDetector.h"
#include "program/model/terrain/RoadList.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/PolygonClip.h"
#include "zeichna/document/GeometryHelpers.h"

#include <algorithm>
#include <cmath>

using Tensa::Vector2d;
using Tensa::Vector2f;
using Tensa::Vector3d;

// Derived from the share bits: the next SetRurovToolShare call overwrites a value written here
// directly.
int32_t g_bRurovToolActive = 0;
RurovDialogView* g_hwndRurovFwdDlg = nullptr;

bool IsRurovToolActive()
{
    return g_bRurovToolActive != 0;
}

namespace {
// One bit per open window, so closing one window does not end the work of another: 1 | 4 = 5, and
// clearing 4 leaves 1, still active.
uint32_t g_nRurovToolShares = 0;
}

void SetRurovToolShare(RurovToolShare share, bool active)
{
    g_nRurovToolShares = active ? (g_nRurovToolShares | share) : (g_nRurovToolShares & ~uint32_t(share));
    g_bRurovToolActive = g_nRurovToolShares != 0 ? 1 : 0;
}

namespace {

bool IsPairIndex(int car)
{
    return car >= 0 && car < g_nCars && car < kMaxCars;
}

// The point (x, y) raised by the impact height along the ground normal.
Vector3d ImpactPointAboveGround()
{
    Vector3d ground(g_ImpactPoint.x, g_ImpactPoint.y, 0.0);
    Vector3d normal(0.0, 0.0, 1.0);
    if (g_pRoadList) g_pRoadList->GetGroundHeight(g_ImpactPoint, &ground, &normal);
    // Only the height follows the slope, x and y stay: ground at 2.0 m, height 0.5 m and normal.z
    // 0.8 give 2.4 m. Without a road list the ground is level at 0.
    return Vector3d(g_ImpactPoint.x, g_ImpactPoint.y, ground.z + g_ImpactPoint.z * normal.z);
}

// The corners of the outline without the closing point.
void OutlineCorners(const CCar& car, PointVector2f& corners)
{
    car.MyCalcCarBody(corners);
    // CalcDeformationDepth joins the last corner to the first itself; a repeated closing point
    // would add an edge of zero length.
    if (corners.Size() > 1 && corners[0] == corners[corners.Size() - 1]) corners.PopBack();
}

} // namespace

void CalcRelVelAtImpactPoint(int a, int b, Vector3d& out)
{
    out = Vector3d(0, 0, 0);
    if (!IsPairIndex(a) || !IsPairIndex(b)) return;
    const DynParams& da = g_Cars[a].GetDynParams();
    const DynParams& db = g_Cars[b].GetDynParams();
    Vector3d wa, wb;
    da.GetAbsAVel(wa);
    db.GetAbsAVel(wb);
    const Vector3d p = g_ImpactPoint;
    // Body point velocity is v + w x r for each vehicle. The z of g_ImpactPoint is taken as it
    // stands, so a height above ground must be made absolute first, as CalcRurov does.
    out = (da.GetVel() + wa.Cross(p - da.GetPos())) - (db.GetVel() + wb.Cross(p - db.GetPos()));
}

double CalcImpactPointVel(double* speed1, double* speed2, Vector3d* rel, int /*flag*/, Vector3d* vel1, Vector3d* vel2)
{
    if (!speed1 || !speed2) return 0.0;
    Vector3d u[2];
    const int cars[2] = {g_RurovCar1, g_RurovCar2};
    const Vector3d p = ImpactPointAboveGround();
    for (int i = 0; i < 2; ++i) {
        // An invalid index leaves that vehicle's velocity at zero, so the result is then the other
        // vehicle's speed alone.
        if (!IsPairIndex(cars[i])) continue;
        const CCar& car = g_Cars[cars[i]];
        const DynParams& dyn = car.GetDynParams();
        // The stored rates are about the vehicle's own axes and are turned into world axes before
        // the cross product.
        const Vector3d w = dyn.GetLocalToWorldTransform().matrix * car.m_ImpactAVel;
        u[i] = car.m_ImpactVel + w.Cross(p - dyn.GetPos());
    }
    *speed1 = u[0].Length();
    *speed2 = u[1].Length();
    if (rel) *rel = u[0] - u[1];
    if (vel1) *vel1 = u[0];
    if (vel2) *vel2 = u[1];
    return (u[0] - u[1]).Length();
}

int SnapImpactPointToOverlap(Vector2f* point, int force, int useCentroid)
{
    if (!g_bClipCol && !force) return 1;
    if (!point) return 0;
    FindOverlappingPair(g_RurovCar1, g_RurovCar2);
    // Read only after FindOverlappingPair, which may have changed the pair.
    const int car1 = g_RurovCar1, car2 = g_RurovCar2;
    PointVector2f outline1, outline2;
    if (IsPairIndex(car1) && IsPairIndex(car2)) {
        g_Cars[car1].MyCalcCarBody(outline1);
        g_Cars[car2].MyCalcCarBody(outline2);
    }
    const bool bad = car1 == car2 || !PtIsInsideConvexPoly(outline1, *point) || !PtIsInsideConvexPoly(outline2, *point);
    if (!bad) return 1;
    PointVector2f overlap;
    if (!outline1.Empty() && !outline2.Empty()) ClipPolygonConvex(outline1, outline2, overlap);
    Vector2f mean(0, 0);
    const int count = static_cast<int>(overlap.Size());
    if (count >= 2) {
        // The last vertex is taken as the closing point and left out: five points give the mean of
        // the first four.
        for (int i = 0; i + 1 < count; ++i) mean += overlap[i];
        mean /= static_cast<float>(count - 1);
    }
    *point = mean;
    if (useCentroid && count > 0) CalcPolygonCentroid(*point, overlap.Data(), count);
    return 0;
}

double CalcDeformationDepth(int car, const Vector2d& point, const Vector2d& dir)
{
    if (!IsPairIndex(car)) return 0.0;
    const double len = std::hypot(dir.x, dir.y);
    // Kept between calls: the impulse models call this on every trial and
    // allocate nothing once it has grown.
    static PointVector2f corners;
    OutlineCorners(g_Cars[car], corners);
    if (len == 0.0 || corners.Empty()) return 0.0;
    const Vector2d d(dir.x / len, dir.y / len);
    const Vector2d behind(point.x - 100.0 * d.x, point.y - 100.0 * d.y);
    const Vector2d ahead(point.x + 100.0 * d.x, point.y + 100.0 * d.y);
    // The start value does not get out: a result other than 0 needs an odd number of crossings
    // behind, and each of them lowers it.
    double best = 1e10;
    int parity = 1;
    const size_t n = corners.Size();
    for (size_t i = 0; i < n; ++i) {
        const Vector2d c(corners[i].x, corners[i].y);
        const Vector2d e(corners[(i + 1) % n].x, corners[(i + 1) % n].y);
        double t = 0.0;
        if (IsSchnittPunkt(point, behind, c, e, &t)) {
            // t is the fraction of the 100 m ray, so 0.004 means 0.4 m. Only crossings behind the
            // point flip the parity; an odd count means the point is inside.
            best = std::min(best, t * 100.0);
            parity = -parity;
        }
        if (IsSchnittPunkt(point, ahead, c, e, &t)) best = std::min(best, t * 100.0);
    }
    return parity == 1 ? 0.0 : best;
}

void SplitEESByDeformation(double energy, double m1, double m2, double def1, double def2, double* eesIn1,
                           double* eesIn2, double* ees1, double* ees2)
{
    if (!eesIn1 || !eesIn2 || !ees1 || !ees2) return;
    // An energy gain is no deformation: it must not turn into a speed.
    const double e = std::max(energy, 0.0);
    if (m1 * m2 <= 0.0) {
        *eesIn1 = *eesIn2 = *ees1 = *ees2 = 0.0;
    } else if (*eesIn1 < 0.0) {
        // Vehicle 1 is fixed: 100000 J, 1000 kg and -5 m/s leave 87500 J, which gives a 2000 kg
        // vehicle 9.35 m/s. The input keeps its minus sign and so stays fixed for the next call.
        // If nothing is left, vehicle 1 takes all the energy and its result is negative.
        const double rest = e - 0.5 * m1 * *eesIn1 * *eesIn1;
        if (rest > 0.0 && std::fabs(m2) > 1e-5) {
            *ees1 = std::fabs(*eesIn1);
            *eesIn2 = *ees2 = std::sqrt(std::fabs(2.0 * rest / m2));
        } else {
            *ees1 = -std::sqrt(std::fabs(2.0 * e / m1));
            *eesIn2 = *ees2 = 0.0;
        }
    } else if (*eesIn2 < 0.0) {
        // Reached only when the first input is not negative: with both negative, the first one
        // counts.
        const double rest = e - 0.5 * m2 * *eesIn2 * *eesIn2;
        if (rest > 0.0 && std::fabs(m1) > 1e-5) {
            *ees2 = std::fabs(*eesIn2);
            *eesIn1 = *ees1 = std::sqrt(std::fabs(2.0 * rest / m1));
        } else {
            *eesIn1 = *ees1 = 0.0;
            *ees2 = -std::sqrt(std::fabs(2.0 * e / m2));
        }
    } else {
        // The floor prevents a division by zero and splits the energy in half when both depths are
        // 0. Depths 0.3 and 0.1 give vehicle 1 three quarters of it, whatever the masses.
        const double d1 = std::max(std::fabs(def1), 1e-10);
        const double d2 = std::max(std::fabs(def2), 1e-10);
        *eesIn1 = *ees1 = std::sqrt(std::fabs(2.0 * e / ((d2 / d1 + 1.0) * m1)));
        *eesIn2 = *ees2 = std::sqrt(std::fabs(2.0 * e / ((d1 / d2 + 1.0) * m2)));
    }
}

void SetCarSpeed(int car, double speed)
{
    if (car < 0 || car >= kMaxCars) return;
    Vector3d& v = g_Cars[car].GetVel();
    Vector3d dir(1.0, 0.0, 0.0);
    const double len = v.Length();
    // The direction includes the vertical part. Setting speed 0 loses it, so a later call starts
    // along world x.
    if (len >= 1e-5) dir = v / len;
    v = dir * (speed * g_Vel2Mps);
}

int GetDefaultRurovPair(int& car1, int& car2)
{
    car1 = car2 = -1;
    if (g_nCars < 2) return 0;
    car1 = 0;
    car2 = 1;
    return 1;
}

void FillRurovCarCombos(RurovDialogView* dlg)
{
    if (!dlg) return;
    VehicleChoiceList* list1 = dlg->GetCarList(0);
    VehicleChoiceList* list2 = dlg->GetCarList(1);
    const int shown1 = list1 ? list1->GetSelectedData() : -1;
    const int shown2 = list2 ? list2->GetSelectedData() : -1;
    // A missing list counts as -1. Leaving here avoids rebuilding lists that already show the
    // pair.
    if (shown1 == g_RurovCar1 && shown2 == g_RurovCar2) return;
    if (!list1 || !list2) return;
    list1->Clear();
    list2->Clear();
    for (int i = 0; i < g_nCars && i < kMaxCars; ++i) {
        list1->Add(g_Cars[i].GetBoxName(), i);
        list2->Add(g_Cars[i].GetBoxName(), i);
    }
    // Select takes a position; it equals the vehicle index because the entries were added in order
    // from 0.
    list1->Select(g_RurovCar1);
    list2->Select(g_RurovCar2);
}

void ClearAllPostImpactStates()
{
    // Runs over the whole array, beyond g_nCars too; only the flag is cleared, the old numbers
    // remain.
    for (int i = 0; i < kMaxCars; ++i) g_Cars[i].m_PostImpact.valid = 0;
}

void SetCarPostImpactState(int car, double x, double y, double z, double roll, double pitch, double yaw, double vx,
                           double vy, double vz, const double steer[40], double time)
{
    if (car < 0 || car >= kMaxCars) return;
    PostImpactState& s = g_Cars[car].m_PostImpact;
    s.x = x;
    s.y = y;
    s.z = z;
    s.roll = roll;
    s.pitch = pitch;
    s.yaw = yaw;
    s.vx = vx;
    s.vy = vy;
    s.vz = vz;
    // Without steer angles the earlier ones stay in place.
    if (steer) std::copy(steer, steer + 40, s.steer);
    s.valid = 1;
    s.time = time;
    g_bCarMoved = 0;
}
