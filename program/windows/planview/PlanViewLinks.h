#pragma once
// What the plan view's tool dispatcher reaches in windows and tools that are
// built elsewhere: the 3D window's camera, the impact windows and the
// kinematics bar, the terrain polygon dialogs, picture selection and the
// picture colour dialog. Each owner installs its link; without one nothing is
// there, and nothing changes through it.
#include "platform/gdi/GdiTypes.h"
#include "platform/tensa/Vector2.h"
#include "platform/tensa/Vector3.h"
#include "program/core/PlanViewLinkSlot.h"

#include <cstdint>

class SlopePolygon;

// The camera of the 3D window.
class PlanViewCameraLink {
public:
    virtual ~PlanViewCameraLink() = default;
    // The 3D window exists.
    virtual bool HasCamera() { return false; }
    // The camera's eye [m].
    virtual Tensa::Vector3d GetEyePosition() { return {}; }
    // Both change the camera and redraw the window when the value differs.
    virtual void SetEyePosition(double x, double y, double z) { (void)x, (void)y, (void)z; }
    virtual void SetPhiY(double degrees) { (void)degrees; }
    // The camera's heading [degrees], counter-clockwise from the x axis.
    virtual double GetHeading() { return 0.0; }
    // Moves the eye along the camera's right-hand direction [m].
    virtual void MoveCameraSideways(double distance) { (void)distance; }
    // Shows the camera's marker in the plan view while it is placed.
    virtual void DrawCameraMarker() {}
};

// The impact windows besides the forward impact controller, which the
// dispatcher calls itself.
class PlanViewImpactLink {
public:
    virtual ~PlanViewImpactLink() = default;
    // The collision analysis box of the kinematics bar (main frame bar 1006).
    static constexpr int kCollisionReportBox = 1373;
    virtual void UpdateCollisionReport(int box) { (void)box; }
    // The backward impact window is open.
    virtual bool IsBackwardDlgOpen() { return false; }
    virtual void RecalculateBackward(bool apply) { (void)apply; }
    // Reports a picked impact point that lies outside the pair's overlap.
    virtual void ValidateImpactPoint(const double point[2]) { (void)point; }
};

// The dialogs of slope and friction polygons.
class PlanViewTerrainLink {
public:
    virtual ~PlanViewTerrainLink() = default;
    // Opens the polygon's dialog (a road polygon opens its road).
    virtual void EditFrictionPolygon(SlopePolygon* polygon) { (void)polygon; }
};

// The background pictures and the modeless picture colour dialog.
class PlanViewPictureLink {
public:
    virtual ~PlanViewPictureLink() = default;
    // Click selection of pictures at a device point; whether a selection changed.
    virtual bool SelectAt(POINT pt, bool toggle, bool pickAdd)
    {
        (void)pt, (void)toggle, (void)pickAdd;
        return false;
    }
    // The colour dialog exists and is visible.
    virtual bool IsColorDlgVisible() { return false; }
    // Shows a probed colour in the colour dialog's fields.
    virtual void SetColorEditItems(int red, int green, int blue) { (void)red, (void)green, (void)blue; }
};
