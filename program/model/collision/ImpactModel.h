#pragma once
// Operations around the current impact: the default pair, the forward
// window's vehicle lists, a vehicle's speed, the impact point's velocities,
// snapping the impact point into the overlap, the deformation depth, the
// split of the deformation energy into energy-equivalent speeds and the
// vehicles' post-impact poses.
#include "platform/tensa/Vector2.h"
#include "platform/tensa/Vector3.h"
#include "program/model/collision/ImpactState.h"

#include <cstdint>
#include <string>

// The application's impact flag: set while a controller, the optimiser, the
// run loop or a test does impact work. The impulse models calculate only
// while it is set.
extern int32_t g_bRurovToolActive;
bool IsRurovToolActive();

// The windows whose being open makes impact work active; each sets its own
// share and the flag is set while any share is.
enum RurovToolShare : uint32_t {
    kRurovToolForwardWindow = 1,
    kRurovToolBackwardWindow = 2,
    kRurovToolImpactBar = 4,
};
void SetRurovToolShare(RurovToolShare share, bool active);

// One vehicle choice list of the forward impact window.
class VehicleChoiceList {
public:
    virtual ~VehicleChoiceList() = default;
    // The item data of the current selection; -1 when nothing is selected.
    virtual int GetSelectedData() const = 0;
    virtual void Clear() = 0;
    virtual void Add(const std::wstring& text, int data) = 0;
    // Selects the entry at that position.
    virtual void Select(int position) = 0;
};

// The forward impact window as the impact model sees it.
class RurovDialogView {
public:
    virtual ~RurovDialogView() = default;
    // The separation speed at the impact point, as the window shows it.
    virtual void ShowSeparationSpeedText(const std::wstring& text) = 0;
    // The list of the pair's first (0) or second (1) vehicle; null when the
    // window has none.
    virtual VehicleChoiceList* GetCarList(int which) = 0;
};

// The forward impact window while it is shown; null when it is not.
extern RurovDialogView* g_hwndRurovFwdDlg;

// Relative velocity of vehicle a's body point at g_ImpactPoint (its z an
// absolute height) against vehicle b's, from their current motion.
void CalcRelVelAtImpactPoint(int a, int b, Tensa::Vector3d& out);

// Velocities of the impact point on both vehicles after the impact, from
// their stored post-impact motion; returns the separation speed |u1 - u2|.
// speed1 and speed2 are required; rel, vel1 and vel2 may be null. flag has
// no influence.
double CalcImpactPointVel(double* speed1, double* speed2, Tensa::Vector3d* rel, int flag, Tensa::Vector3d* vel1,
                          Tensa::Vector3d* vel2);

// 1 when the point lies inside both outlines of the current pair (or when
// snapping is off and not forced); else moves the point into their overlap
// and returns 0. The pair may change to the pair that overlaps.
int SnapImpactPointToOverlap(Tensa::Vector2f* point, int force, int useCentroid);

// Distance from point to the nearest crossing of the vehicle's outline along
// the line through point in direction dir [m]; 0 when point lies outside the
// outline, dir is zero or the outline is empty.
double CalcDeformationDepth(int car, const Tensa::Vector2d& point, const Tensa::Vector2d& dir);

// Shares the deformation energy [J] between two vehicles as energy-equivalent
// speeds [m/s]: in proportion to the depths, or the rest of it to the other
// vehicle when one speed is fixed (a negative eesIn). A negative energy
// counts as 0.
void SplitEESByDeformation(double energy, double m1, double m2, double def1, double def2, double* eesIn1,
                           double* eesIn2, double* ees1, double* ees2);

// Sets the vehicle's speed (display unit) keeping its direction; a vehicle
// at rest gets it along world x.
void SetCarSpeed(int car, double speed);

// (0, 1) and 1 with two vehicles or more; (-1, -1) and 0 with fewer.
int GetDefaultRurovPair(int& car1, int& car2);

// Fills the window's two vehicle lists and selects the current pair, unless
// they already show it; missing lists are left alone.
void FillRurovCarCombos(RurovDialogView* dlg);

void ClearAllPostImpactStates();
void SetCarPostImpactState(int car, double x, double y, double z, double roll, double pitch, double yaw, double vx,
                           double vy, double vz, const double steer[40], double time);
