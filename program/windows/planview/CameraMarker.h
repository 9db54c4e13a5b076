#pragma once
// The 3D camera's marker in the plan view: a wedge of 60 pixels opening by
// the camera's horizontal angle of view, and the camera bitmap over the eye.
// Both are drawn by inversion, so a second drawing at the same place erases.
#include "platform/gdi/GdiTypes.h"

struct CameraMarkerPose {
    double eyeX = 0, eyeY = 0;    // [m]
    double phiX = 0;              // [deg]
    double focalLength = 0.05;    // [m]
    double halfFilmWidth = 0.018; // [m]
};

// The wedge's corners in view pixels (y downwards) for the eye at P.
void CameraMarkerWedge(const POINT& P, const CameraMarkerPose& pose, POINT out[3]);
