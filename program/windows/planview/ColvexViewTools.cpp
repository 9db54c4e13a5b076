// The plan view's tool dispatcher: library mouse operations go to the
// viewport; vehicle positioning, camera placing, impact point and contact
// plane are handled here by the draw-action code alone.
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/DrawActionCodes.h"

#include "platform/fw/KeyState.h"
#include "program/core/AppFrameLink.h"
#include "program/app/ColvexApp.h"
#include "program/core/ProgramState.h"
#include "program/app/ToolWindows.h"
#include "program/model/collision/CollDetector.h"
#include "program/model/collision/ImpactSequence.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/collision/OutlineCrossings.h"
#include "program/model/collision/RurovForwards.h"
#include "program/model/collision/ImpactState.h"
#include "program/windows/planview/PlanViewLinks.h"
#include "program/windows/planview/ShowCoordinates.h"
#include "program/project/UndoRedo.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarPicking.h"
#include "program/model/vehicle/CarList.h"
#include "zeichna/document/GeometryHelpers.h"
#include "zeichna/tools/DrawAction.h"
#include "zeichna/tools/DrawHandler.h"

#include <cmath>

namespace {

// Undo code for the snapshots taken around a press of a library tool in ToolLButtonDown.
constexpr int32_t kUndoLibraryTool = 27;
// Within this distance of the eye a camera drag moves the eye; beyond the
// second it moves the eye whatever it did before [pixels].
constexpr double kEyeGrab = 20.0;
// Between the two distances a drag turns the camera, unless it has already begun to move the eye.
constexpr double kEyeFollow = 150.0;

PlanViewCameraLink& Camera()
{
    return PlanViewLinkSlot<PlanViewCameraLink>::Get();
}
PlanViewImpactLink& Impact()
{
    return PlanViewLinkSlot<PlanViewImpactLink>::Get();
}
PlanViewTerrainLink& Terrain()
{
    return PlanViewLinkSlot<PlanViewTerrainLink>::Get();
}
PlanViewPictureLink& Pictures()
{
    return PlanViewLinkSlot<PlanViewPictureLink>::Get();
}

// Converts with the current view mapping, so the mouse handlers set that mapping up before they
// call this. The result has float precision.
Tensa::Vector2f WorldAt(CColvexView& view, POINT pt)
{
    Tensa::Vector2f w;
    view.GdiContext().GetWVT().DevToLog(pt, w);
    return w;
}

// The library's tools edit the drawing the current edit mode chooses.
void MakeActiveDxfCurrent()
{
    if (CColvexApp* app = AppIfAny()) app->SetActiveDxf(app->GetActiveDxf());
}

// Vehicle positioning takes the left button under code 18 and in every
// position-edit mode but the start positions.
bool IsVehiclePositioning(int32_t code)
{
    return code == kCodeMoveCars || g_nMBPickState != 0;
}

// Friction and slope polygons share the same mouse handling; EditedPolygons tells which list is
// meant.
bool IsPolygonEditing()
{
    return g_bFrictionPolyMode || g_bSlopePolyMode;
}

// Friction mode is asked first and wins if both flags are set. Call it only while IsPolygonEditing
// holds, since slope polygons are the answer in the remaining cases.
SlopePolygonList& EditedPolygons()
{
    return g_bFrictionPolyMode ? g_FrictionPolygons : g_SlopePolygons;
}

// The outline of a vehicle of the current pair; empty for no vehicle.
PointVector2f PairOutline(int32_t car)
{
    PointVector2f outline;
    if (car >= 0 && car < g_nCars && car < kMaxCars) g_Cars[car].MyCalcCarBody(outline);
    return outline;
}

// The point has to lie in both outlines, that is, in the overlap of the two cars. The test used is
// one for convex polygons.
bool IsInsidePair(const Tensa::Vector2f& p, PointVector2f& outline1, PointVector2f& outline2)
{
    return PtIsInsideConvexPoly(outline1, p) && PtIsInsideConvexPoly(outline2, p);
}

// Passes a changed impact point to one consumer only, the first that applies: the forward window,
// then the kinematics bar's report, then the backward dialog.
void NotifyImpactConsumers()
{
    if (IsRurovForwardsDlgVisible())
        CalcRurov(1);
    else if (FrameLink().IsToolBarVisible(kKinematicsBar))
        Impact().UpdateCollisionReport(PlanViewImpactLink::kCollisionReportBox);
    else if (Impact().IsBackwardDlgOpen())
        Impact().RecalculateBackward(true);
}

// As for the impact point but without the collision report, so with just the kinematics bar open a
// new plane direction triggers nothing here.
void NotifyContactPlaneConsumers()
{
    if (IsRurovForwardsDlgVisible())
        CalcRurov(1);
    else if (Impact().IsBackwardDlgOpen())
        Impact().RecalculateBackward(true);
}

// The forward window takes the picked values over as its calculate button would.
bool HandToForwardDlg()
{
    // The result tells the caller whether the forward window took the values; only on false is the
    // backward dialog considered.
    if (!IsRurovForwardsDlgVisible()) return false;
    g_pRurovForwardsDlg->OnCalcImpact();
    return true;
}

// Impact point pressed at p: with clipping on, a press outside the pair's
// overlap moves the point to the overlap's centroid and lays the contact
// plane through the two crossings of the outlines.
void PlaceImpactPoint(Tensa::Vector2f p)
{
    if (g_bClipCol) {
        // Picks the pair anew on each press. ToolMouseMove keeps using the pair chosen here for
        // the rest of the drag.
        FindOverlappingPair(g_RurovCar1, g_RurovCar2);
        // A vehicle with itself is no pair: nothing overlaps.
        PointVector2f outline1, outline2, overlap;
        if (g_RurovCar1 != g_RurovCar2) {
            outline1 = PairOutline(g_RurovCar1);
            outline2 = PairOutline(g_RurovCar2);
        }
        if (!outline1.Empty() && !outline2.Empty()) ClipPolygonConvex(outline1, outline2, overlap);
        // A press inside the overlap is used as it is, and the contact plane then keeps its
        // direction.
        if (!IsInsidePair(p, outline1, outline2)) {
            p = Tensa::Vector2f(0.0f, 0.0f);
            if (!overlap.Empty()) CalcPolygonCentroid(p, overlap.Data(), static_cast<int>(overlap.Size()));
            Tensa::Vector2f crossings[2];
            // The plane is laid only through exactly two crossings; with another number the former
            // direction stays. Crossings at (1, 1) and (4, 5) differ by (3, 4), which normalised
            // gives (0.6, 0.8).
            if (FindOutlineCrossings(outline1, outline2, overlap, crossings) == 2) {
                Tensa::Vector2f dir = crossings[1] - crossings[0];
                dir.Normalize();
                g_ContactPlaneDir = Tensa::Vector2d(dir.x, dir.y);
            }
        }
    }
    g_ImpactPoint.x = p.x;
    g_ImpactPoint.y = p.y;
    // Recalculates during the press only if one of the consumers was found open and a drag was
    // started.
    if (g_bImpactDrag) NotifyImpactConsumers();
}

// From the impact point towards p, of unit length unless p is (nearly) on it.
Tensa::Vector2d ContactPlaneTowards(const Tensa::Vector2f& p)
{
    Tensa::Vector2d d(p.x - g_ImpactPoint.x, p.y - g_ImpactPoint.y);
    const double length = std::sqrt(d.x * d.x + d.y * d.y);
    // With the impact point at (1, 1) and p at (4, 5) the difference (3, 4) has length 5 and
    // becomes (0.6, 0.8). Below the threshold the raw difference is returned, which avoids
    // dividing by a length near zero.
    if (length > 1e-5) d = Tensa::Vector2d(d.x / length, d.y / length);
    return d;
}

} // namespace

// Offers the press to a library tool first, then to the camera, then to impact point and contact
// plane, and last to vehicle positioning. Returns 0 when one of the first three took it and 1 when
// nobody did; for a vehicle, PickCarForDrag decides the result.
int32_t CColvexView::ToolLButtonDown(POINT pt)
{
    SetupViewMapping();
    m_bLButtonDown = 1;
    const Tensa::Vector2f world = WorldAt(*this, pt);

    PlanViewPictureLink& pictures = Pictures();
    if (m_pWindow && pictures.IsColorDlgVisible()) {
        const uint32_t colour = m_pWindow->PixelAt(pt);
        // Splits the pixel into its three bytes, lowest first: 0xFF8040 is passed on as 64, 128,
        // 255. The press is then handled as usual.
        pictures.SetColorEditItems(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    }

    Zeichna::DrawHandler& handler = GetViewport().GetDrawHandler();
    if (handler.IsDxfDrawMouseOperation()) {
        MakeActiveDxfCurrent();
        // Remembered before the press, which may itself change the action. ToolLButtonUp uses it
        // to tell a plain click from one that ended a tool.
        m_nLastLibAction = handler.GetCurrDrawAction();
        const Zeichna::DrawAction* before = handler.GetAction();
        // A tool at stage 0 is about to start its work, so the state before it is saved now. Later
        // presses of the same operation add no further step, and read-only tools add none at all.
        if (before && before->GetStage() == 0 && !before->IsReadOnly()) g_UndoRedo.SaveUndoStep(0, kUndoLibraryTool);
        GetViewport().LeftButtonDown(pt, Tensa::Vector3f(world.x, world.y, 0.0f));
        // Covers the press that brings the tool into being. The old pointer is only compared with
        // null here, because the press may have destroyed the object.
        if (!before && handler.GetAction()) g_UndoRedo.SaveUndoStep(0, kUndoLibraryTool);
        m_bDragStarted = 1;
        if (m_nLastLibAction != kCodeMovePictures && m_nLastLibAction != kCodeRotatePictures)
            ShowCoordinates(kCoordPoint, world.x, world.y, 0, 0, 0);
        return 0;
    }

    const int32_t code = handler.GetCurrDrawAction();
    if (code == kCodeCamera) {
        Place3DCamera(Tensa::Vector2d(world.x, world.y));
        return 0;
    }

    // Decides whether moving the mouse will drag impact point or plane. The flag is set only if
    // something is open that can use the values; ToolMouseMove also requires the matching code.
    if (IsRurovForwardsDlgVisible()) {
        g_bImpactDrag = 1;
    } else if (code == kCodeImpactPoint && FrameLink().IsToolBarVisible(kKinematicsBar)) {
        g_bImpactDrag = 1;
        Impact().UpdateCollisionReport(PlanViewImpactLink::kCollisionReportBox);
    } else if (Impact().IsBackwardDlgOpen()) {
        g_bImpactDrag = 1;
    }

    if (code != kCodeImpactPoint && code != kCodeContactPlane) {
        if (IsVehiclePositioning(code)) return PickCarForDrag(pt);
        return 1;
    }

    g_bCarMoved = 1;
    if (code == kCodeImpactPoint) {
        PlaceImpactPoint(world);
        return 0;
    }
    g_ContactPlaneDir = ContactPlaneTowards(world);
    NotifyContactPlaneConsumers();
    return 0;
}

// Drags the impact point or the contact plane while the button is held, or else passes the
// movement on to vehicle positioning. Returns 0 only for the impact drag.
int32_t CColvexView::ToolMouseMove(POINT pt)
{
    SetupViewMapping();
    const Tensa::Vector2f world = WorldAt(*this, pt);
    const int32_t code = GetViewport().GetDrawHandler().GetCurrDrawAction();

    if (g_bImpactDrag && m_bLButtonDown && (code == kCodeImpactPoint || code == kCodeContactPlane)) {
        g_bCarMoved = 0;
        if (code == kCodeImpactPoint) {
            if (g_bClipCol) {
                // The outlines are computed afresh for the pair chosen at the press; the pair
                // itself is not searched again, so the drag cannot jump to other cars.
                PointVector2f outline1 = PairOutline(g_RurovCar1), outline2 = PairOutline(g_RurovCar2);
                // Outside the overlap the point stays where it was.
                if (!IsInsidePair(world, outline1, outline2)) return 0;
            }
            g_ImpactPoint.x = world.x;
            g_ImpactPoint.y = world.y;
            ShowCoordinates(kCoordPoint, world.x, world.y, 0, 0, 0);
            if (g_bImpactDrag) NotifyImpactConsumers();
        } else {
            Tensa::Vector2d d = ContactPlaneTowards(world);
            // The product is zero when the direction lies along an axis. Both components then get
            // a tiny amount, so that neither is exactly zero: (1, 0) becomes (1, 1e-20), since 1 +
            // 1e-20 is still 1 in double precision.
            if (d.x * d.y == 0.0) {
                d.x += 1e-20;
                d.y += 1e-20;
            }
            g_ContactPlaneDir = d;
            ShowCoordinates(kCoordAngle, 0, 0, 0, 0, MyAtan2(d.y, d.x) * kRadToDeg);
            NotifyContactPlaneConsumers();
        }
        return 0;
    }
    if (IsVehiclePositioning(code)) DragCar(pt, 0);
    return 1;
}

// Finishes what the press began. The library tool gets the release first, then the drag flags are
// cleared, and then impact point, contact plane or vehicle is settled according to the code valid
// by then.
int32_t CColvexView::ToolLButtonUp(POINT pt)
{
    SetupViewMapping();
    const Tensa::Vector2f world = WorldAt(*this, pt);
    Zeichna::DrawHandler& handler = GetViewport().GetDrawHandler();

    // Asked before the library sees the release, which may change the code. Side view and axle
    // load window are thus refreshed once at the end of a camera drag.
    if (handler.GetCurrDrawAction() == kCodeCamera) {
        for (const ToolSlot slot : {ToolSlot::SideViewWnd, ToolSlot::AxleLoadWnd})
            if (ToolWindow* w = ToolWindows().Get(slot)) w->Update();
    }

    if (handler.IsDxfDrawMouseOperation()) {
        MakeActiveDxfCurrent();
        const bool taken = GetViewport().LeftButtonUp(pt, Tensa::Vector3f(world.x, world.y, 0.0f));
        // A click selects a picture only if no tool took the release and no tool was active at
        // press or release. Without the test of the remembered code, the click that ends a tool
        // would also select a picture.
        if (!taken && handler.GetCurrDrawAction() == kCodeNone && m_nLastLibAction == kCodeNone && !g_bEditFollowPath &&
            !IsPolygonEditing() && g_nMBPickState == 0) {
            // The sign bit of the key state is set while the key is held down, hence the
            // comparison with zero.
            const bool toggle = fw::GetAsyncKeyState(fw::VK_SHIFT) < 0;
            if (Pictures().SelectAt(pt, toggle, handler.GetPickAdd())) Invalidate(false);
        }
    }

    m_bLButtonDown = 0;
    g_bImpactDrag = 0;
    m_bEyeMove = 0;
    m_bDragStarted = 0;

    // Read again, because the library's release above may have ended its tool and changed the
    // code.
    const int32_t code = handler.GetCurrDrawAction();
    if (code == kCodeImpactPoint) {
        // One final calculation with the released point. It is called directly, since the drag
        // flag is already cleared. The backward dialog gets the point for checking only after it
        // has recalculated.
        if (!HandToForwardDlg() && Impact().IsBackwardDlgOpen()) {
            Impact().RecalculateBackward(true);
            const double point[2] = {g_ImpactPoint.x, g_ImpactPoint.y};
            Impact().ValidateImpactPoint(point);
        }
    } else if (code == kCodeContactPlane) {
        if (!HandToForwardDlg() && Impact().IsBackwardDlgOpen()) Impact().RecalculateBackward(true);
    }
    // Tells DragCar that the drag is over, where ToolMouseMove passes 0.
    if (IsVehiclePositioning(code)) DragCar(pt, kDragRelease);
    return 1;
}

// While polygons are edited and no tool is active, opens the dialog of the polygon under the
// mouse. Otherwise the double click goes to the library tool, and under the camera code it brings
// up the 3D window.
int32_t CColvexView::ToolLButtonDblClk(POINT pt)
{
    Zeichna::DrawHandler& handler = GetViewport().GetDrawHandler();
    const int32_t code = handler.GetCurrDrawAction();
    Tensa::Vector2d world;
    GdiContext().GetWVT().DevToLog(pt, world);

    if (IsPolygonEditing() && code == kCodeNone) {
        SlopePolygonList& polygons = EditedPolygons();
        SlopePolygon* polygon = polygons.FindPolygonAt(world.x, world.y);
        // A double click beside the polygons changes neither selection nor dialog.
        if (!polygon) return 0;
        // Polygons below the first road group become the only selected one; road polygons leave
        // the selection as it was. The dialog opens for both.
        if (polygon->GetGroupNr() < kFirstRoadGroup) {
            const bool deselected = polygons.SelectNone();
            // Kept in its own variable so that it runs in either case. Written directly into the
            // condition, a successful SelectNone would skip the Select.
            const bool selected = polygons.Select(polygon, 0);
            if (deselected || selected) polygons.Redraw(true);
        }
        Terrain().EditFrictionPolygon(polygon);
        return 0;
    }
    if (handler.IsDxfDrawMouseOperation()) GetViewport().LeftButtonDblClick(FrameLink().Window());
    if (code == kCodeCamera) {
        if (ToolWindow* window3D = ToolWindows().Get(ToolSlot::View3DWnd)) {
            window3D->Show(kShowNormal);
            if (window3D->IsVisible()) window3D->Update();
        }
    }
    return 0;
}

// Makes the car under the mouse the current one, whatever tool is active, and then offers the
// press to the library tool. Returns 1 only if the library used it.
int32_t CColvexView::ToolRButtonDown(POINT pt)
{
    SetupViewMapping();
    const Tensa::Vector2f world = WorldAt(*this, pt);

    double distance = 0.0;
    int kind = 0;
    const int car = PickCarAt(world, 0, distance, kind);
    if (g_pCarList && car >= 0 && car < g_nCars) g_pCarList->SetCurrentCar(car);

    Zeichna::DrawHandler& handler = GetViewport().GetDrawHandler();
    if (!handler.IsDxfDrawMouseOperation()) return 0;
    MakeActiveDxfCurrent();
    // Asked before the press: a tool that the right button ends is destroyed by it.
    const bool hadTool = handler.GetAction() != nullptr;
    // The short circuit protects the call when there is no tool.
    const bool toolReadOnly = hadTool && handler.GetAction()->IsReadOnly();
    if (GetViewport().RightButtonPressed(pt, Tensa::Vector3f(world.x, world.y, 0.0f))) {
        // The tool ended without a change: its snapshot goes.
        if (hadTool && !toolReadOnly && !handler.GetAction()) g_UndoRedo.DiscardLastStep();
        return 1;
    }
    if (g_bEditFollowPath) handler.SetCurrDrawAction(kCodeNone);
    return 0;
}

// Completes a right click in the library. The code and the presence of a tool are read before the
// release, because the release may end the tool.
int32_t CColvexView::ToolRButtonUp()
{
    SetupViewMapping();
    MakeActiveDxfCurrent();
    Zeichna::DrawHandler& handler = GetViewport().GetDrawHandler();
    const int32_t code = handler.GetCurrDrawAction();
    const bool hadTool = handler.GetAction() != nullptr;
    if (!GetViewport().RightButtonReleased()) return 0;
    // The moving tools undo themselves on the right release: their snapshot goes.
    if (hadTool && !handler.GetAction() &&
        (code == kCodeMoveDrawing || code == kCodeMovePictures || code == kCodeRotatePictures))
        g_UndoRedo.DiscardLastStep();
    // The polygon tool has just closed a polygon: its dialog opens.
    if (IsPolygonEditing() && handler.GetCurrDrawAction() == kCodePolygon) {
        // The cast gives null for an empty result and for an entity of another type, and then no
        // dialog opens.
        if (auto* polygon = dynamic_cast<SlopePolygon*>(EditedPolygons().GetLastEntity()))
            Terrain().EditFrictionPolygon(polygon);
    }
    return 1;
}

// Moves the camera's eye to the point or turns the camera towards it, depending on the distance to
// the eye. Does nothing without a camera.
void CColvexView::Place3DCamera(const Tensa::Vector2d& world)
{
    PlanViewCameraLink& camera = Camera();
    if (!camera.HasCamera()) return;
    const Tensa::Vector3d eye = camera.GetEyePosition();
    POINT E{0, 0}, M{0, 0};
    GdiContext().MapPoint(Tensa::Vector2d(eye.x, eye.y), E);
    GdiContext().MapPoint(world, M);
    // Measured in device pixels, so the grab distance feels the same at each zoom level.
    const double dist = std::hypot(double(M.x - E.x), double(M.y - E.y));
    // Tested only at the start of a drag. Starting 10 pixels from the eye moves it; starting at 60
    // turns the camera, and passing close to the eye later does not change that.
    if (!m_bDragStarted && dist < kEyeGrab) m_bEyeMove = 1;
    // Applies at any time: a drag that began by turning changes to moving beyond 150 pixels. The
    // flag then stays set, even if the mouse comes nearer, until ToolLButtonUp clears it.
    if (dist > kEyeFollow) m_bEyeMove = 1;
    m_bDragStarted = 1;
    if (m_bEyeMove) {
        // The height of the eye is kept; the plan view gives only x and y.
        camera.SetEyePosition(world.x, world.y, eye.z);
        ShowCoordinates(kCoordPoint, world.x, world.y, 0, 0, 0);
    } else {
        // Device y grows downwards.
        camera.SetPhiY(std::atan2(double(M.y - E.y), double(M.x - E.x)) * kRadToDeg);
    }
}
