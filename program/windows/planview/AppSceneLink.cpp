/*
 * Answers the plan view's questions about pictures, impacts, the multibody system and finite
 * elements by reading the program's global objects. Methods that use the picture list, the
 * multibody system or the finite element data test the global pointer first, and then return an
 * empty result or draw nothing. Nothing is cached, so each call reflects the state at that moment.
 */
#include "program/windows/planview/AppSceneLink.h"
#include "program/core/AppFrameLink.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/coupling/FEData.h"
#include "program/model/collision/RurovForwards.h"
#include "program/model/collision/RurovList.h"
#include "program/model/multibody/MBSystem.h"
#include "program/core/ProgramState.h"
#include "program/core/RasterImages.h"
#include "program/windows/planview/CollisionOverlays.h"
#include "program/windows/planview/VehicleDrag.h"
#include "program/model/vehicle/Car.h"
#include "zeichna/render/DrawContext.h"

#include <algorithm>

std::vector<Tensa::Vector2d> AppSceneLink::RasterImageCorners()
{
    std::vector<Tensa::Vector2d> corners;
    if (!g_pRasterImages) return corners;
    for (RasterImage* p = g_pRasterImages->GetHead(); p; p = p->m_pNext) {
        // A picture without pixels has no corners.
        if (!p->HasTexture()) continue;
        Tensa::Vector2f c[4];
        p->GetCorners(c);
        // Corners are appended four per picture, widened from float to double.
        for (const Tensa::Vector2f& v : c) corners.emplace_back(v.x, v.y);
    }
    return corners;
}

bool AppSceneLink::IsForwardDlgVisible()
{
    return IsRurovForwardsDlgVisible() != 0;
}

bool AppSceneLink::IsImpactPickActive()
{
    return FrameLink().IsPickPending();
}

// A negative vehicle index means that the pair is not complete, and then nothing at all is drawn.
// Plane, impulse and triangles come from the globals of the current impact, whereas the momentum
// diagram comes from the collision stored in the list under g_CurRurovNo and is left out if that
// lookup fails.
void AppSceneLink::DrawCurrentImpact(Zeichna::DrawContext& dc, Zeichna::DxfWriter* writer, bool withMomentum)
{
    if (g_RurovCar1 < 0 || g_RurovCar2 < 0) return;
    DrawContactPlane(dc, writer, g_ImpactPoint, g_ContactPlaneDir, g_ContactPlanePsi, g_CoeffFriction);
    DrawImpulseVector(dc, writer, g_RurovCar1, g_RurovCar2, g_ImpactPoint.x, g_ImpactPoint.y, g_ImpactImpulse[0],
                      g_ImpactImpulse[1]);
    DrawVelocityTriangles(dc, writer, g_RurovCar1, g_RurovCar2, g_ImpactPoint.x, g_ImpactPoint.y, g_PreImpactVel1,
                          g_PreImpactVel2, g_PostImpactVel1, g_PostImpactVel2);
    if (!withMomentum) return;
    CRurovData collision;
    if (g_RurovList.GetRurov(g_CurRurovNo, &collision)) DrawMomentumDiagram(dc, collision);
}

bool AppSceneLink::GetImpactPose(int car, ImpactPose& out)
{
    // The index must lie below both the current vehicle count and the fixed limit kMaxCars.
    if (car < 0 || car >= std::min<int>(g_nCars, kMaxCars)) return false;
    const PostImpactState& s = g_Cars[car].m_PostImpact;
    // On failure out is left untouched, so the caller must check the result before using the pose.
    if (!s.valid) return false;
    out.pos = Tensa::Vector3d(s.x, s.y, s.z);
    out.phi = Tensa::Vector3d(s.roll, s.pitch, s.yaw);
    // This is the stored velocity, not a unit vector, so its length is the speed.
    out.dir = Tensa::Vector3d(s.vx, s.vy, s.vz);
    // The whole source array is copied, so the target must have at least as many entries.
    std::copy(std::begin(s.steer), std::end(s.steer), std::begin(out.steer));
    out.time = s.time;
    return true;
}

// All three conditions are needed: a system that has bodies but is not active does not count as
// shown.
bool AppSceneLink::MultibodyShown()
{
    return g_pMBSystem && !g_pMBSystem->m_Bodies.empty() && g_pMBSystem->IsActive();
}

double AppSceneLink::MultibodyEndTime()
{
    return g_pMBSystem ? g_pMBSystem->m_dLatestTime : 0.0;
}

void AppSceneLink::DrawMultibody(Zeichna::DrawContext& dc, Zeichna::DxfWriter* writer, double t)
{
    if (!g_pMBSystem) return;
    // Output goes to one target only; with a writer, dc is not used.
    if (writer)
        g_pMBSystem->DrawToDxf(*writer, t, true);
    else
        g_pMBSystem->Draw(-1, dc, t, true);
}

bool AppSceneLink::MultibodyExtents(Zeichna::fRect& out)
{
    // The rectangle is filled through local variables, so out changes only on success.
    float left = 0, top = 0, right = 0, bottom = 0;
    if (!g_pMBSystem || !g_pMBSystem->GetExtentRect(left, top, right, bottom)) return false;
    out = Zeichna::fRect(left, top, right, bottom);
    return true;
}

void AppSceneLink::DrawMultibodySelection(Zeichna::DrawContext& dc)
{
    if (!g_pMBSystem) return;
    dc.SetPen(Zeichna::PenStyle{0, 0, 0});
    // A negative subsystem number makes the last argument false, which selects the box of the
    // whole system.
    g_pMBSystem->DrawSubsystemBox(dc, g_nDragMBSubsystem, g_nDragMBSubsystem >= 0);
}

void AppSceneLink::DrawFiniteElements(Zeichna::DrawContext& dc, double t)
{
    if (g_pFEData) g_pFEData->Draw(dc, &t);
}
