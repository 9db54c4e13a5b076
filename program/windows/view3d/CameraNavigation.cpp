/*
 * Computes new camera values from mouse input, from the scene's extents or from a vehicle's start
 * pose. Drags and the wheel write to the camera record through StoreEye and StoreAngle, which
 * raise m_bChanged so that the next getter or UpdateCamera recomputes the derived vectors. The
 * standard and driver's views only fill a C3DCameraValues, which the caller has to apply.
 * Throughout, the azimuth is -PHI_X, and horizontal fields are based on 36 mm film.
 */
#include "program/windows/view3d/CameraNavigation.h"

#include "program/model/vehicle/DataSet.h"
#include "zeichna/entities/NormalizeArc.h"
#include "zeichna/render/fRect.h"
#include "platform/tensa/Units.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// One pixel of mouse motion is this much of a unit: metres along the view,
// degrees (before the lens factor) when turning.
constexpr float kPixelUnit = 0.1f;
// Together with kPixelUnit this moves the eye 0.02 m per pixel, so 100 pixels pan by 2 m.
constexpr float kPanFactor = 0.2f;
using Tensa::kDegToRadF;
using Tensa::kRadToDegF;
constexpr float kHalfFilmWidth = 0.018f; // [m], of the 36 mm film

void StoreEye(C3DCameraParams& camera, const Tensa::Vector3f& eye)
{
    // An unchanged value leaves the flag alone and so causes no recomputation.
    if (eye != camera.m_Eye) {
        camera.m_Eye = eye;
        camera.m_bChanged = true;
    }
}

void StoreAngle(C3DCameraParams& camera, float& angle, float value)
{
    if (value != angle) {
        angle = value;
        camera.m_bChanged = true;
    }
}

// Degrees into [-180, 180) through the radians of the arc helper.
float WrapDegrees(float degrees)
{
    return Zeichna::NormalizeArc(degrees * kDegToRadF, 1) * kRadToDegF;
}

} // namespace

void DragCamera(C3DCameraParams& camera, const C3DCameraValues& atPress, int x0, int y0, int x, int y,
                CameraDragMode mode)
{
    // dx grows to the left and dy downwards, so in a pan the eye moves against the mouse and the
    // scene follows it.
    const float dx = float(x0 - x) * kPixelUnit;
    const float dy = float(y - y0) * kPixelUnit;
    const Tensa::Vector3f eye0(atPress.m_EyeX, atPress.m_EyeY, atPress.m_EyeZ);
    switch (mode) {
    case CameraDragMode::Rotate: {
        // A longer lens turns more slowly.
        const float e = std::max(camera.m_fFocalLength * 33.333336f, 0.1f);
        // At 0.05 m the divisor is 1.67, so 10 pixels turn the view by 0.6 degrees. Its floor of
        // 0.1 limits the turn to 1 degree per pixel for very short lenses.
        StoreAngle(camera, camera.m_fPhiY, WrapDegrees(atPress.m_PhiY - dy / e));
        StoreAngle(camera, camera.m_fPhiX, WrapDegrees(atPress.m_PhiX + dx / e));
        break;
    }
    case CameraDragMode::AlongView: StoreEye(camera, eye0 + camera.GetDirection() * dy); break;
    case CameraDragMode::Pan: {
        const Tensa::Vector3f right = camera.GetRight();
        const Tensa::Vector3f up = camera.GetUp();
        StoreEye(camera, eye0 + right * (dx * kPanFactor) + up * (dy * kPanFactor));
        break;
    }
    }
}

void WheelCamera(C3DCameraParams& camera, int delta)
{
    // The low 16 bits carry the sign: 0xFF88 is -120 and moves the eye 1 m backwards.
    const float metres = float(int16_t(uint16_t(delta & 0xFFFF))) / 120.0f;
    const Tensa::Vector3f direction = camera.GetDirection();
    StoreEye(camera, camera.m_Eye + direction * metres);
}

bool StandardView(int command, const Zeichna::fRect& extents, float focalLength, C3DCameraValues& view)
{
    const float cx = (extents.left + extents.right) / 2;
    const float cy = (extents.top + extents.bottom) / 2;
    // The distance at which the scene's width fills the film's width.
    const float k = focalLength / kHalfFilmWidth;
    // For a scene 72 m wide and a 0.05 m lens, wx is 100 m. It is measured from the scene's
    // centre, not from its near edge.
    const float wx = (extents.right - extents.left) * k * 0.5f;
    const float wy = (extents.top - extents.bottom) * k * 0.5f;
    float x = cx, y = cy, z = 2, phiX = 0, phiY = 0;
    switch (command) {
    // Looks down from at least 2 m, at 89 degrees and not 90, so that the direction keeps a
    // horizontal part from which UpdateOrientation gets the right vector. The azimuth of 90
    // degrees puts +y at the top.
    case 7054: z = std::max(wx, 2.0f), phiX = -90, phiY = 89; break;
    case 7052: y = cy - wx, phiX = -90; break;
    case 7055: y = cy + wx, phiX = 90; break;
    // Looking along x, the scene's y extent spans the picture, so the distance is wy.
    case 7053: x = cx + wy, phiX = -180; break;
    case 7056: x = cx - wy, phiX = 0; break;
    // The caller's view is left untouched, since it is written only after the switch.
    default: return false;
    }
    view.m_EyeX = x;
    view.m_EyeY = y;
    view.m_EyeZ = z;
    view.m_PhiX = phiX;
    view.m_PhiY = phiY;
    view.m_FocalLength = focalLength;
    return true;
}

C3DCameraValues DriversView(const CDataSet& start, const DriversPlace& place)
{
    const double psi = start.phi.z;
    const double side = place.width * 0.25;
    const double left = psi + 3.14159265358979323846 / 2;
    C3DCameraValues view;
    // For a vehicle 1.8 m wide at (10, 5) with heading 0, the eye is at (9.7, 5.45).
    view.m_EyeX = float(std::cos(left) * side + start.pos.x - std::cos(psi) * 0.3);
    view.m_EyeY = float(std::sin(left) * side + start.pos.y - std::sin(psi) * 0.3);
    // Taking off the reference height turns the reference point's z into the ground's before the
    // eye height is added.
    view.m_EyeZ = float(start.pos.z + 1.2 - place.refHeight);
    // The sign flips because the azimuth is -PHI_X. The sum is not wrapped: a heading of -90
    // degrees looking backwards gives 270.
    view.m_PhiX = float(-psi * 180.0 / 3.14159265358979323846) + (place.forwards ? 0.0f : 180.0f);
    view.m_PhiY = float(place.inclination);
    view.m_FocalLength = float(place.focalMm) / 1000.0f;
    return view;
}

FieldOfViewWedge FieldOfViewSketch(int w, int h, float phiX, float focalLength)
{
    // Half the horizontal field of a 36 mm wide picture.
    const double a = -double(phiX) * 3.14159265358979323846 / 180.0;
    const double b = std::atan2(0.018, double(focalLength));
    FieldOfViewWedge wedge;
    wedge.x[0] = w / 2.0;
    wedge.y[0] = h / 2.0;
    // The corners lie on the ellipse inscribed in the box, a - b on the right edge of the view and
    // a + b on the left. The y terms use 1 - sin because the box's y runs downwards. A 100 × 100
    // box with PHI_X = 0 and b = 45 degrees gives (85.4, 85.4) and (85.4, 14.6).
    wedge.x[1] = (std::cos(a - b) + 1) * w / 2.0;
    wedge.y[1] = (1 - std::sin(a - b)) * h / 2.0;
    wedge.x[2] = (std::cos(a + b) + 1) * w / 2.0;
    wedge.y[2] = (1 - std::sin(a + b)) * h / 2.0;
    return wedge;
}
