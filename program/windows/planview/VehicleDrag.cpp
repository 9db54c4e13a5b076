// Dragging vehicle positions and the multibody system with the mouse.
#include "program/windows/planview/VehicleDrag.h"

#include "platform/fw/KeyState.h"
#include "program/core/AppFrameLink.h"
#include "program/core/ProgramState.h"
#include "program/app/ToolWindows.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/DrawActionCodes.h"
#include "program/windows/planview/ShowCoordinates.h"
#include "program/project/UndoRedo.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarPicking.h"
#include "program/model/vehicle/CarList.h"
#include "zeichna/document/GeometryHelpers.h"
#include "zeichna/tools/DrawHandler.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Both indices start at -1, so a DragCar call before the first pick ends at its index check.
int32_t g_nDragCar = -1;
int32_t g_nDragMBSubsystem = -1;
double g_DragHeadingOffset[32] = {};
double g_DragGrabOffset[2] = {};
double g_DragGrabAngle = 0.0;

namespace {

constexpr int kModeStart = 0;
// Mode values other than these two stand for target positions; ReferencePose and SetupPosValues
// get them unchanged as the number of the position to edit.
constexpr int kModeMultibody = 3;
// Drag mode values: below the first a drag moves, below the second it turns.
constexpr double kMoveBelow = 0.4;
constexpr double kTurnBelow = 5.0;
// The two drag modes are told apart only by limits: 0.1 lies below kMoveBelow, 4.0 between
// kMoveBelow and kTurnBelow.
constexpr double kMove = 0.1;
constexpr double kTurn = 4.0;
// Lies above both limits, so a release enters neither the move nor the turn branch of DragCar.
constexpr double kReleased = 3e30;
// Undo actions of a release: start positions (with the histories) and target positions.
constexpr int32_t kUndoDragStart = 3;
constexpr int32_t kUndoDragTarget = 6;

MultibodyDragLink& Multibody()
{
    return PlanViewLinkSlot<MultibodyDragLink>::Get();
}
BaseValuesDlgLink& BaseValues()
{
    return PlanViewLinkSlot<BaseValuesDlgLink>::Get();
}
PlanViewImpactLink& Impact()
{
    return PlanViewLinkSlot<PlanViewImpactLink>::Get();
}

int CarCount()
{
    // Held to the table size, so loops over the vehicles stay inside g_Cars even if the counter is
    // larger.
    return g_nCars < kMaxCars ? g_nCars : kMaxCars;
}

// The vehicles down (towed trailers) or up (towing vehicles) the chain of
// car, in order; a walk stops after a table's worth of vehicles, and where a
// broken chain comes back to a vehicle already walked.
std::vector<int> Chain(int car, int32_t CarCopiedData::*link)
{
    // The start vehicle is not part of the result. With links 2 to 5, 5 to 7 and 7 back to 5, a
    // walk from 2 gives 5, 7 and stops; a link back to 2 itself ends the loop by its condition.
    std::vector<int> chain;
    for (int at = g_Cars[car].*link; IsCarIndex(at) && at != car && chain.size() < size_t(kMaxCars);
         at = g_Cars[at].*link) {
        if (std::find(chain.begin(), chain.end(), at) != chain.end()) break;
        chain.push_back(at);
    }
    return chain;
}
std::vector<int> Trailers(int car)
{
    return Chain(car, &CarCopiedData::m_nTowedTrailer);
}
std::vector<int> TowingVehicles(int car)
{
    return Chain(car, &CarCopiedData::m_nTowingVehicle);
}

// The reference pose of the picked vehicle (or of the multibody system) in the edited positions.
void ReferencePose(int car, int mode, Tensa::Vector3d& pos, Tensa::Vector3d& phi)
{
    // The vehicle index is not used in this mode. Whether one subsystem or the whole system is
    // read depends on g_nDragMBSubsystem, which must therefore be settled before the call.
    if (mode == kModeMultibody) {
        const bool selectedOnly = g_nDragMBSubsystem >= 0;
        pos = Multibody().GetRefPosition(selectedOnly);
        phi = Multibody().GetRefPhi(selectedOnly);
    } else if (mode == kModeStart) {
        pos = g_Cars[car].GetCOGPos();
        phi = g_Cars[car].GetOrient();
    } else {
        g_Cars[car].GetTargetPos(pos, phi, mode, 0);
    }
}

void UpdateBaseValues(int mode)
{
    // Target position modes match neither test and leave the dialog as it is.
    if (mode == kModeStart) BaseValues().UpdateBaseValuesDlg(false);
    if (mode == kModeMultibody) BaseValues().UpdateBaseValuesDlg(true);
}

// An occupant dropped inside another vehicle rides with it: its height and
// velocity. Whether it found one.
bool BoardVehicle(int i)
{
    CCar& car = g_Cars[i];
    const Tensa::Vector3d& p = car.GetCOGPos();
    const Tensa::Vector2f at(static_cast<float>(p.x), static_cast<float>(p.y));
    // The search runs in index order and stops at the first outline that contains the occupant's
    // centre of gravity, so the lowest index wins where vehicles overlap.
    for (int b = 0; b < CarCount(); ++b) {
        if (b == i) continue;
        util::PodVector<Tensa::Vector2f> outline;
        g_Cars[b].MyCalcCarBody(outline);
        if (outline.Empty() || !PtIsInsideConvexPoly(outline, at)) continue;
        const CCar& other = g_Cars[b];
        car.GetDynParams().SetPosZ(other.GetCOGPos().z);
        car.GetDynParams().SetVelXY(other.GetDynParams().GetVel().x, other.GetDynParams().GetVel().y);
        car.ModelToUser();
        return true;
    }
    return false;
}

// In the kinematic model a vehicle following its path is put onto it: the
// follow point on the nearest path point, the heading and velocity along the path.
void SnapOntoPath(int i)
{
    CCar& car = g_Cars[i];
    if (!car.HasTrackPoints(1) || g_nSimModel == 0) return;
    Tensa::Vector2d follow;
    car.CalcFollowPoint(follow);
    const Tensa::Vector3d& p = car.GetCOGPos();
    // CalcFollowPoint yields an offset from the centre of gravity; adding the position makes it
    // the world point that the path search needs.
    follow += Tensa::Vector2d(p.x, p.y);
    Tensa::Vector2d nearest;
    double heading = 0.0;
    car.FindNstInterPoint(follow, nearest, &heading);
    DynParams& state = car.GetDynParams();
    state.SetPhiZ(heading);
    SetVelocityAngle(state.GetVel(), heading);
    // This puts the centre of gravity on the path point. The shift that follows brings the follow
    // point there instead, and comes after the new heading because the offset turns with the
    // vehicle.
    state.SetPosXY(nearest.x, nearest.y);
    ShiftCarByFollowOffset(i, 1.0);
    car.ModelToUser();
}

} // namespace

// Picks what a drag will move and records how it was grabbed, so that DragCar can keep the cursor
// at the same spot relative to it. Returns 0 on a miss, which leaves g_nDragCar negative and later
// DragCar calls without effect.
int32_t CColvexView::PickCarForDrag(POINT pt)
{
    const Tensa::Vector2d cursor = DevToWorld(pt);
    int kind = 0;
    const int picked = PickCarAt(Tensa::Vector2f(static_cast<float>(cursor.x), static_cast<float>(cursor.y)),
                                 g_nMBPickState, m_dDragMode, kind, &g_nDragMBSubsystem);
    g_nDragCar = picked;
    if (picked < 0 && g_nDragMBSubsystem < 0) return 0;
    if (picked >= 0 && g_pCarList) g_pCarList->SetCurrentCar(picked);
    if (g_nDragMBSubsystem >= 0) {
        Multibody().SelectSubsystem(g_nDragMBSubsystem, true);
        // Set before the mode is read below, so that this same pick already takes its reference
        // pose from the multibody system.
        g_nMBPickState = kModeMultibody;
        Invalidate();
        // DragCar keeps the system's pose in slot 0 of its pose lists, and this index makes it
        // work on that slot.
        g_nDragCar = 0;
    } else {
        Multibody().SelectSubsystem(-1, false);
    }
    GetViewport().GetDrawHandler().SetCurrDrawAction(kCodeMoveCars);

    // From 5 m on the vehicle is only made current.
    if (m_dDragMode < kTurnBelow) m_dDragMode = kind == 1 ? kMove : kTurn;
    g_DragGrabOffset[0] = g_DragGrabOffset[1] = 0.0;
    g_DragGrabAngle = 0.0;

    const int mode = g_nMBPickState;
    // A non-negative key state means Shift is up: the whole system is then dragged, with Shift
    // held only the picked subsystem. This has to precede ReferencePose, which chooses between the
    // two by the same variable.
    if (mode == kModeMultibody && fw::GetAsyncKeyState(fw::VK_SHIFT) >= 0) g_nDragMBSubsystem = -1;
    // A multibody drag needs no vehicle; a vehicle's pose needs the vehicle.
    Tensa::Vector3d refPos, refPhi;
    if (mode == kModeMultibody || IsCarIndex(g_nDragCar)) ReferencePose(g_nDragCar, mode, refPos, refPhi);

    if (IsCarIndex(g_nDragCar)) {
        const double heading = g_Cars[g_nDragCar].GetOrient().z;
        // Taken once per pick and not per move: a trailer at 0.1 rad behind a vehicle at 0.3 rad
        // gets -0.2, and follows to 0.3 when the vehicle is turned to 0.5.
        for (int j = 0; j < CarCount(); ++j) g_DragHeadingOffset[j] = g_Cars[j].GetOrient().z - heading;
    }
    const double gx = cursor.x - refPos.x;
    const double gy = cursor.y - refPos.y;
    if (m_dDragMode < kMoveBelow) {
        g_DragGrabOffset[0] = gx;
        g_DragGrabOffset[1] = gy;
    }
    // Without this difference the vehicle would jump to face the cursor. At heading 0.5 grabbed in
    // direction 0.7 the angle is 0.2; moving the cursor to direction 1.0 then gives heading 0.8.
    if (m_dDragMode < kTurnBelow) g_DragGrabAngle = MyAtan2(gy, gx) - refPhi.z;
    UpdateBaseValues(mode);
    return 1;
}

// Handles one mouse message of a drag: reads the current poses, changes them by the drag mode,
// writes them back and refreshes the displays. Since each message starts from what the last one
// wrote, changes are steps from message to message. A release changes no pose by the cursor, but
// settles the vehicle and closes the edit.
void CColvexView::DragCar(POINT pt, uint32_t message)
{
    const bool release = message == kDragRelease;
    const int i = g_nDragCar;
    const int mode = g_nMBPickState;
    if (!m_bLButtonDown && !release) return;
    // The multibody system, dragged as vehicle 0, needs a vehicle too.
    if (!IsCarIndex(i)) return;

    const int n = CarCount();
    const Tensa::Vector2d cursor = DevToWorld(pt);
    CCar& car = g_Cars[i];
    // Poses by vehicle index, edited here and written back together further down. In multibody
    // mode only slot 0 is filled.
    std::vector<Tensa::Vector3d> P(static_cast<size_t>(n)), A(static_cast<size_t>(n));
    if (mode == kModeMultibody) {
        ReferencePose(0, mode, P[0], A[0]);
    } else {
        for (int j = 0; j < n; ++j) ReferencePose(j, mode, P[size_t(j)], A[size_t(j)]);
    }
    // Stays empty for the multibody system, so the trailer loops below do nothing there.
    const std::vector<int> trailers = mode == kModeMultibody ? std::vector<int>() : Trailers(i);

    if (release) m_dDragMode = kReleased;
    bool alignToTowing = false;
    if (m_dDragMode < kMoveBelow) {
        // The step since the last message, not since the pick. A vehicle at x = 10 grabbed at 12
        // has offset 2; with the cursor at 15 the step is 15 - 2 - 10 = 3 and the vehicle goes to
        // 13.
        const double dx = cursor.x - g_DragGrabOffset[0] - P[size_t(i)].x;
        const double dy = cursor.y - g_DragGrabOffset[1] - P[size_t(i)].y;
        P[size_t(i)].x += dx;
        P[size_t(i)].y += dy;
        ShowCoordinates(kCoordPoint, P[size_t(i)].x, P[size_t(i)].y, 0, 0, 0);
        if (mode == kModeStart) {
            // Trailers take the same step, so the train keeps its shape. Target positions are
            // moved for the dragged vehicle alone.
            for (int j : trailers) {
                P[size_t(j)].x += dx;
                P[size_t(j)].y += dy;
            }
            alignToTowing = IsCarIndex(car.m_nTowingVehicle);
        }
    } else if (m_dDragMode < kTurnBelow) {
        Tensa::Vector3d& pose = P[size_t(i)];
        // Kept before the heading is overwritten, because the trailers are rotated by the
        // difference of the two.
        const double previous = A[size_t(i)].z;
        const double heading = dNormalizeArc(MyAtan2(cursor.y - pose.y, cursor.x - pose.x) - g_DragGrabAngle, 1);
        A[size_t(i)].z = heading;
        ShowCoordinates(kCoordAngle, 0, 0, 0, 0, heading * kRadToDeg);
        if (mode == kModeStart) {
            car.m_AxleData.startPhi.z = heading;
            if (car.m_bCopyBaseValues == 1) {
                SetVelocityAngle(car.GetDynParams().GetVel(), heading);
                SetVelocityAngle(car.m_AxleData, heading);
            }
            if (!trailers.empty() && !IsCarIndex(car.m_nTowingVehicle)) {
                // The head of a train turns its trailers about itself.
                const double c = std::cos(heading - previous), s = std::sin(heading - previous);
                for (int j : trailers) {
                    CCar& trailer = g_Cars[j];
                    DynParams& state = trailer.GetDynParams();
                    const double h = g_DragHeadingOffset[j] + heading;
                    state.SetPhiZ(h);
                    SetVelocityAngle(trailer.m_AxleData.startVel, h);
                    trailer.m_AxleData.startPhi.z = h;
                    // Rotates the trailer's position about the head's reference point. For a
                    // quarter turn to the left, a trailer 5 m behind at (-5, 0) comes to (0, -5)
                    // relative to the head.
                    const double rx = state.GetPos().x - pose.x, ry = state.GetPos().y - pose.y;
                    const double x = pose.x + c * rx - s * ry, y = pose.y + s * rx + c * ry;
                    trailer.m_AxleData.startPos.x = x;
                    trailer.m_AxleData.startPos.y = y;
                    state.SetPosXY(x, y);
                    // The trailer's state was changed directly, so its list entries are refreshed;
                    // otherwise the write-back below would return it to its old pose.
                    P[size_t(j)] = state.GetPos();
                    A[size_t(j)] = state.GetPhi();
                    SetVelocityAngle(state.GetVel(), h);
                }
            } else {
                car.SetupPosValues(pose, A[size_t(i)], kModeStart);
                AlignTrailer(static_cast<int16_t>(i), static_cast<int16_t>(car.m_nTowedTrailer));
            }
        }
    }

    if (mode == kModeMultibody) {
        const bool selectedOnly = g_nDragMBSubsystem >= 0;
        Multibody().SetInitPosition(P[0], selectedOnly);
        Multibody().SetInitOrientation(A[0], selectedOnly, true);
    } else {
        // Runs on a release too, where it writes back the poses just read.
        car.SetupPosValues(P[size_t(i)], A[size_t(i)], mode);
        for (int j : trailers) g_Cars[j].SetupPosValues(P[size_t(j)], A[size_t(j)], mode);
    }
    // A moved trailer's drawbar follows its new place, not the one before this move.
    if (alignToTowing) AlignTrailer(static_cast<int16_t>(car.m_nTowingVehicle), static_cast<int16_t>(i));

    if (mode == kModeStart) {
        if (!car.m_bUdsCar) car.WriteDataSet(0, true);
        // The whole train is stored, since moving one member can shift or turn the others.
        if (IsCarIndex(car.m_nTowedTrailer) || IsCarIndex(car.m_nTowingVehicle)) {
            for (int j : trailers) g_Cars[j].WriteDataSet(0, true);
            for (int j : TowingVehicles(i)) g_Cars[j].WriteDataSet(0, true);
        }
    }
    Invalidate();

    if (release && mode == kModeStart) {
        // Setting a boarded occupant down on the ground would lose the height it rides at.
        const bool boarded = car.m_nType == 8 && BoardVehicle(i);
        if (!boarded) car.PositionOntoSlopePolygon(1);
        SnapOntoPath(i);
        UpdateCoupledTrain(i);
        // Stored again, because the steps above may have changed the pose after the first write.
        if (!car.m_bUdsCar) car.WriteDataSet(0, true);
        g_bModified = 1;
    }
    UpdateBaseValues(mode);

    // Undo steps are saved only here, after the final pose is set, so a whole drag is one step and
    // the moves in between add none.
    if (release) {
        if (mode == kModeStart) {
            g_UndoRedo.SaveUndoStep(1, kUndoDragStart);
        } else if (mode == kModeMultibody) {
            Multibody().AssembleJoints(true);
            // Returns to the start positions, so the next pick does not begin in multibody mode.
            // This branch saves no undo step.
            g_nMBPickState = kModeStart;
            Invalidate();
        } else {
            g_UndoRedo.SaveUndoStep(0, kUndoDragTarget);
        }
        Invalidate();
        if (ToolWindow* window3D = ToolWindows().Get(ToolSlot::View3DWnd)) window3D->Update();
    }
    // Done for every handled message, so the report follows the vehicle during the drag while the
    // bar is visible.
    if (FrameLink().IsToolBarVisible(kKinematicsBar))
        Impact().UpdateCollisionReport(PlanViewImpactLink::kCollisionReportBox);
}
