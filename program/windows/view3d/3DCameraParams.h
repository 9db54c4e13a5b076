#pragma once
// The 3D view's one camera: what the user sets (eye, two angles, focal
// length, a vehicle or the multibody system to ride with, a vehicle to look
// at) and what follows from it, brought up to date lazily. Before each
// viewport update it places the scene engine's camera for the time shown.
#include "platform/tensa/Quat4.h"
#include "platform/tensa/Vector3.h"

#include <cstdint>
#include <string>

namespace dx {
class Camera;
}
namespace Zeichna {
class fRect;
}

// The six user values the camera dialog, the window's setters and the camera
// file pass around.
class C3DCameraValues {
public:
    float m_EyeX = 0, m_EyeY = 0, m_EyeZ = 1.8f; // [m]
    float m_PhiX = 0, m_PhiY = 0;                // [deg]
    float m_FocalLength = 0.05f;                 // [m]

    // The camera file: the six values, the video export's frame size and
    // rate, and the program camera's relative and target modes. Nonzero
    // when written; the file is replaced whole or left as it was.
    int WriteXml(const std::wstring& path) const;
    // False with nothing changed when the file cannot be opened (silently) or
    // holds no camera (message 333). Values out of range are left out.
    bool ReadXml(const std::wstring& path);
};

class C3DCameraParams {
public:
    C3DCameraParams() { Reset(); }

    void Reset();
    void GetValues(C3DCameraValues& values) const;
    // Each of eye, PHI_X, PHI_Y and focal length that differs is taken and
    // marks the derived values stale; a NaN always differs.
    void SetValues(const C3DCameraValues& values);

    const Tensa::Vector3f& GetRight();
    const Tensa::Vector3f& GetUp();
    const Tensa::Vector3f& GetDirection();

    void UpdateOrientation();
    // Places the engine camera for time t [s]: riding and aiming only while
    // an animation time is shown; near and far from the scene's extents.
    void UpdateCamera(dx::Camera& camera, bool animated, double t);
    void UpdateCamera(dx::Camera& camera, bool animated, double t, const Zeichna::fRect& sceneExtents);

    // The vehicle index ridden with or looked at, -1 for none (numbers beyond
    // the vehicles in use count as none).
    int RelativeVehicle() const;
    int TargetVehicle() const;
    // Rides with the multibody system (a relative object above the vehicles).
    bool RidesWithMultibody() const;

    Tensa::Vector3f m_Eye;         // [m], world, z up
    float m_fFocalLength = 0.05f;  // [m]; vertical field of view 2·atan(0.012 / f)
    float m_fPhiX = 0;             // [deg]; the view's azimuth is -PHI_X, counter-clockwise from +x
    float m_fPhiY = 0;             // [deg]; the view's elevation is -PHI_Y
    int32_t m_nRelMode = 0;        // 0 none, 1 .. n the vehicle, above n the multibody system
    int32_t m_nTargetMode = 0;     // 0 none, 1 .. n the vehicle looked at
    bool m_bConstRotation = false; // riding: move with the vehicle, keep the own orientation
    bool m_bPitchRoll = false;     // riding: follow heading, pitch and roll, not heading alone
    bool m_bChanged = true;        // the derived values below are stale
    uint8_t m_nFurtherFlag = 0;    // kept with the project, 0 or 1

    Tensa::Vector3f m_Right;
    Tensa::Vector3f m_Up;
    Tensa::Vector3f m_Direction;
    Tensa::Quat4d m_Orientation;    // camera to world: local -z forward, +y up
    Tensa::Quat4d m_RelOrientation; // against the relative object's start pose
    Tensa::Vector3f m_EyeOffset;    // [m], in the relative object's start frame
};

// v rotated by the unit quaternion q, in double precision.
void RotateByQuat(const Tensa::Quat4d& q, Tensa::Vector3f& v);
Tensa::Vector3f& RotateByQuatTo(const Tensa::Quat4d& q, const Tensa::Vector3f& from, Tensa::Vector3f& to);

// The camera of the program's 3D view record.
C3DCameraParams& ProgramCamera3D();
