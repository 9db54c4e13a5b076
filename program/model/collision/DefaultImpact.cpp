/*
 * Works out a starting impact for two vehicles and writes it to the global impact state. The
 * overlap of the outlines gives the impact point and the line for the contact plane, and values
 * that a vehicle fixes are put in place of the computed or earlier ones.
 * SetDefaultImpactFromContact first makes the pair current and brings the forward impact
 * controller up to date, then calls SetDefaultImpactValues, which also works alone.
 */
#include "program/model/collision/DefaultImpact.h"

#include "program/core/ProgramState.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/collision/RurovForwards.h"
#include "program/model/collision/OutlineCrossings.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/ForwardRun.h"
#include "program/model/vehicle/PolygonClip.h"

#include <cmath>

namespace {

// The separation speed that goes with a restitution a vehicle fixes [m/s]; unused then.
constexpr double kFixedRestitutionSepSpeed = 1.3888888888888888;

// The first of the two vehicles whose flag is set, else null.
const CCar* FirstFixing(const CCar& a, const CCar& b, int32_t CarCopiedData::*flag)
{
    // When both vehicles fix the same value, the first one passed wins.
    if (a.*flag) return &a;
    if (b.*flag) return &b;
    return nullptr;
}

// A trailer that no vehicle tows, or that another trailer tows.
bool IsLooseTrailer(const CCar& car)
{
    if (!car.IsTrailer()) return false;
    const CCar* towing = LinkedCar(&car, car.m_nTowingVehicle);
    return !towing || towing->IsTrailer();
}

} // namespace

void SetDefaultImpactValues(int index1, int index2)
{
    if (!IsCarIndex(index1) || !IsCarIndex(index2)) return;
    const CCar& car1 = g_Cars[index1];
    const CCar& car2 = g_Cars[index2];

    PointVector2f a, b, overlap;
    car1.MyCalcCarBody(a);
    car2.MyCalcCarBody(b);
    ClipPolygonConvex(a, b, overlap);
    Tensa::Vector2f centre(0, 0);
    if (!overlap.Empty()) CalcPolygonCentroid(centre, overlap.Data(), static_cast<int>(overlap.Size()));

    Tensa::Vector2f cross[2];
    // Without exactly two crossings the line runs from the overlap's centre to its first corner.
    // Without an overlap both ends coincide, the length is 0 and the plane keeps its direction.
    if (FindOutlineCrossings(a, b, overlap, cross) != 2) {
        cross[0] = centre;
        cross[1] = overlap.Empty() ? centre : overlap[0];
    }

    if (const CCar* fixing = FirstFixing(car1, car2, &CarCopiedData::m_bFixedContactPlane)) {
        // The fixed angle is relative to the vehicle: 0.5 rad on a vehicle with a yaw of 1.0 rad
        // gives a plane at 1.5 rad.
        const double angle = fixing->m_dContPlaneAngle + fixing->GetOrient().z;
        g_ContactPlaneDir = Tensa::Vector2d(std::cos(angle), std::sin(angle));
    } else {
        const double dx = double(cross[1].x) - cross[0].x, dy = double(cross[1].y) - cross[0].y;
        const double length = std::hypot(dx, dy);
        // Without a crossing line the plane keeps its direction.
        if (length > 0.0) g_ContactPlaneDir = Tensa::Vector2d(dx / length, dy / length);
    }
    if (const CCar* fixing = FirstFixing(car1, car2, &CarCopiedData::m_bFixedContSlopeAngle))
        g_ContactPlanePsi = fixing->m_dContSlopeAngle;
    if (const CCar* fixing = FirstFixing(car1, car2, &CarCopiedData::m_bFixedPOIHeight))
        g_ImpactPoint.z = fixing->m_dPOIHeight;
    if (const CCar* fixing = FirstFixing(car1, car2, &CarCopiedData::m_bFixedFriction)) {
        g_CoeffFriction = fixing->m_dContFriction;
        if (g_pRurovForwardsDlg) g_pRurovForwardsDlg->SetContactFriction(g_CoeffFriction);
    }
    if (const CCar* fixing = FirstFixing(car1, car2, &CarCopiedData::m_bFixedRestitution)) {
        g_CoeffRest = fixing->m_dRestitution;
        if (g_pRurovForwardsDlg) g_pRurovForwardsDlg->SetRestitution(1, g_CoeffRest, kFixedRestitutionSepSpeed);
    }
    // Comes after the plane was set above, so the yaw of a loose trailer replaces even a fixed
    // contact plane. If both vehicles are loose trailers, car2 decides.
    if (g_nMabaMode & 1) {
        const CCar* loose = IsLooseTrailer(car2) ? &car2 : IsLooseTrailer(car1) ? &car1 : nullptr;
        if (loose) {
            const double yaw = loose->GetOrient().z;
            g_ContactPlaneDir = Tensa::Vector2d(std::cos(yaw), std::sin(yaw));
        }
    }
    // Only x and y come from the overlap; z keeps the fixed height or its earlier value.
    g_ImpactPoint.x = centre.x;
    g_ImpactPoint.y = centre.y;
}

bool SetDefaultImpactFromContact(int car1, int car2)
{
    g_bCollisionFound = 1;
    g_RurovCar1 = car1;
    g_RurovCar2 = car2;
    if (!IsRurovForwardsDlgVisible() && g_nSimModel == 0) {
        // The flag is 1 only while the controller opens, which marks that opening as caused by the
        // run.
        g_bImpactDlgFromSim = 1;
        OpenRurovForwardsDlg();
        g_bImpactDlgFromSim = 0;
    }
    // Asked again, because the controller may not have been opened above. The calls below use its
    // pointer without a check.
    if (!IsRurovForwardsDlgVisible()) return false;
    g_pRurovForwardsDlg->LoadCarStates();
    g_pRurovForwardsDlg->UpdateResults(1);
    g_pRurovForwardsDlg->UpdatePreImpactSpeeds();
    // With automatic secondary collisions off, the pair is already current and the controller
    // refreshed, but the impact values stay untouched.
    if (!g_bAutoSecondaryCollisions) return false;
    SetDefaultImpactValues(car1, car2);
    return true;
}
