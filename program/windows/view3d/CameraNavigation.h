#pragma once
// The arithmetic of moving the 3D camera: mouse drags and the wheel against
// the camera record, the five standard views around the scene and the
// driver's place in a vehicle. The window adds the marker, the redraw and
// the dialogs around these.
#include "program/windows/view3d/3DCameraParams.h"

struct CDataSet;
namespace Zeichna {
class fRect;
}

// How a drag moves the camera, chosen by the keys held at the press.
enum class CameraDragMode { Pan, Rotate, AlongView };

// A drag to (x, y) from the press point (x0, y0), measured against the
// camera as it was at the press so the view follows the mouse without
// drift. Each value that differs is stored and marks the record changed.
void DragCamera(C3DCameraParams& camera, const C3DCameraValues& atPress, int x0, int y0, int x, int y,
                CameraDragMode mode);

// One wheel turn: the eye moves along the viewing direction by delta / 120 m
// (delta taken as a signed 16-bit value).
void WheelCamera(C3DCameraParams& camera, int delta);

// The view of command 7052 .. 7056 for the scene's extents (world metres,
// top above bottom) with the focal length kept; false for another command.
bool StandardView(int command, const Zeichna::fRect& extents, float focalLength, C3DCameraValues& view);

// The driver's eye in a vehicle standing at its initial data set: a quarter
// of the width left of the centre line, 0.3 m behind the reference point and
// 1.2 m above the ground, looking forwards or backwards.
struct DriversPlace {
    double width = 0;     // [m]
    double refHeight = 0; // [m], the vehicle's reference height
    bool forwards = true;
    int inclination = 5; // [deg], PHI_Y
    int focalMm = 35;    // [mm]
};
C3DCameraValues DriversView(const CDataSet& start, const DriversPlace& place);

// The camera dialog's top-view sketch of the horizontal field of view in a
// w × h box: the centre and the two corners of the red wedge (+x right, +y up).
struct FieldOfViewWedge {
    double x[3], y[3];
};
FieldOfViewWedge FieldOfViewSketch(int w, int h, float phiX, float focalLength);
