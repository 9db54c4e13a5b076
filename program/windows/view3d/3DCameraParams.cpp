/*
 * Turns an eye point and two angles into direction vectors and quaternions, and sets the scene
 * camera's pose, field of view and depth range from them. m_bChanged ties the parts together: the
 * setters raise it, and the vector getters and UpdateCamera run UpdateOrientation first when it is
 * up. UpdateOrientation also stores the eye and orientation relative to the start pose of the
 * vehicle or body ridden with, and UpdateCamera carries these to the pose at the shown time. Code
 * that writes the eye, the angles or m_nRelMode directly must raise m_bChanged itself, or the old
 * derived values stay in use.
 */
#include "program/windows/view3d/3DCameraParams.h"

#include "platform/tensa/Matrix3.h"
#include "platform/tensa/Units.h"
#include "program/model/multibody/MBSystem.h"
#include "program/model/multibody/MultiBodyElement.h"
#include "program/windows/planview/SceneRendering.h"
#include "program/scene/Camera.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/DataSet.h"
#include "zeichna/render/fRect.h"

#include <algorithm>
#include <cmath>

namespace {

using Tensa::kDegToRadF;
constexpr float kNear = 0.12f;
constexpr float kFarCap = 983.04f; // 8192 times the near distance

// A quaternion holds half the angle: a quarter turn about z gives (0, 0, 0.707, 0.707).
Tensa::Quat4d RotationZ(double angle)
{
    return {0, 0, std::sin(angle / 2), std::cos(angle / 2)};
}

Tensa::Quat4d Inverse(const Tensa::Quat4d& q)
{
    Tensa::Quat4d r = q;
    r.Invert();
    return r;
}

Tensa::Vector3f ToFloat(const Tensa::Vector3d& v)
{
    return Tensa::Vector3f(v);
}

} // namespace

void RotateByQuat(const Tensa::Quat4d& q, Tensa::Vector3f& v)
{
    RotateByQuatTo(q, v, v);
}

Tensa::Vector3f& RotateByQuatTo(const Tensa::Quat4d& q, const Tensa::Vector3f& from, Tensa::Vector3f& to)
{
    // Uses v + 2w(u × v) + 2u × (u × v), which is a pure rotation only for a unit q. The input is
    // copied to v before the result is written, so from and to may be the same vector, as
    // RotateByQuat relies on.
    const Tensa::Vector3d u(q.x, q.y, q.z);
    const Tensa::Vector3d v(from);
    const Tensa::Vector3d t = u.Cross(v);
    const Tensa::Vector3d r = v + 2.0 * q.w * t + 2.0 * u.Cross(t);
    to = Tensa::Vector3f(r);
    return to;
}

void C3DCameraParams::Reset()
{
    m_Eye.Set(0, 0, 1.8f);
    m_fFocalLength = 0.05f;
    m_fPhiX = 0;
    m_fPhiY = 0;
    m_nRelMode = 0;
    m_nTargetMode = 0;
    m_bConstRotation = false;
    m_bPitchRoll = false;
    m_EyeOffset.Set(0, 0, 0);
    // The derived vectors are not set here; the flag makes the first getter or UpdateCamera
    // compute them.
    m_bChanged = true;
}

void C3DCameraParams::GetValues(C3DCameraValues& values) const
{
    values.m_EyeX = m_Eye.x;
    values.m_EyeY = m_Eye.y;
    values.m_EyeZ = m_Eye.z;
    values.m_PhiX = m_fPhiX;
    values.m_PhiY = m_fPhiY;
    values.m_FocalLength = m_fFocalLength;
}

void C3DCameraParams::SetValues(const C3DCameraValues& values)
{
    // != is true for a NaN on either side, so a NaN always counts as a change.
    const Tensa::Vector3f eye(values.m_EyeX, values.m_EyeY, values.m_EyeZ);
    if (eye != m_Eye) {
        m_Eye = eye;
        m_bChanged = true;
    }
    if (values.m_PhiX != m_fPhiX) {
        m_fPhiX = values.m_PhiX;
        m_bChanged = true;
    }
    if (values.m_PhiY != m_fPhiY) {
        m_fPhiY = values.m_PhiY;
        m_bChanged = true;
    }
    if (values.m_FocalLength != m_fFocalLength) {
        m_fFocalLength = values.m_FocalLength;
        m_bChanged = true;
    }
}

// Not const because it may refresh the derived values. The reference is to the member itself, so a
// later update changes what the caller sees.
const Tensa::Vector3f& C3DCameraParams::GetRight()
{
    if (m_bChanged) UpdateOrientation();
    return m_Right;
}

const Tensa::Vector3f& C3DCameraParams::GetUp()
{
    if (m_bChanged) UpdateOrientation();
    return m_Up;
}

const Tensa::Vector3f& C3DCameraParams::GetDirection()
{
    if (m_bChanged) UpdateOrientation();
    return m_Direction;
}

int C3DCameraParams::RelativeVehicle() const
{
    // With three vehicles the modes 1 to 3 give the indices 0 to 2, and mode 4 gives -1 here but
    // is true in RidesWithMultibody.
    return m_nRelMode >= 1 && m_nRelMode - 1 < g_nCars ? m_nRelMode - 1 : -1;
}

int C3DCameraParams::TargetVehicle() const
{
    return m_nTargetMode >= 1 && m_nTargetMode - 1 < g_nCars ? m_nTargetMode - 1 : -1;
}

bool C3DCameraParams::RidesWithMultibody() const
{
    return m_nRelMode >= 1 && m_nRelMode - 1 >= g_nCars;
}

void C3DCameraParams::UpdateOrientation()
{
    // Cleared first, so the early returns below also leave the flag down and the relative values
    // as they were.
    m_bChanged = false;
    const float h = -m_fPhiX * kDegToRadF;
    const float p = -m_fPhiY * kDegToRadF;
    // PHI_X = -90 and PHI_Y = 0 give the direction (0, 1, 0), the right vector (1, 0, 0) and the
    // up vector (0, 0, 1).
    m_Direction.Set(std::cos(h) * std::cos(p), std::sin(h) * std::cos(p), std::sin(p));
    m_Direction.Normalize();
    // The right vector is kept horizontal, so the view has no roll of its own. It is the
    // horizontal part of the direction turned clockwise by 90 degrees, which needs a direction
    // that is not vertical.
    m_Right.Set(m_Direction.y, -m_Direction.x, 0);
    m_Right.Normalize();
    m_Up = m_Right.Cross(m_Direction);
    m_Up.Normalize();

    Tensa::Matrix3d m;
    m.SetColumn(0, Tensa::Vector3d(m_Right));
    m.SetColumn(1, Tensa::Vector3d(m_Up));
    // The third axis is the reversed direction because the camera looks along its local -z.
    m.SetColumn(2, -Tensa::Vector3d(m_Direction));
    m_Orientation.Set(m);

    if (const int car = RelativeVehicle(); car >= 0) {
        const CDataSet* start = g_Cars[car].GetInitialPos();
        if (!start) return;
        // Only the start heading is taken out. For a start at (10, 0) heading 90 degrees and an
        // eye at (10, -5), the offset becomes (-5, 0), that is 5 m behind the vehicle.
        const Tensa::Quat4d r = RotationZ(-start->phi.z);
        m_RelOrientation = r * m_Orientation;
        RotateByQuatTo(r, ToFloat(Tensa::Vector3d(m_Eye) - start->pos), m_EyeOffset);
    } else if (RidesWithMultibody()) {
        if (!g_pMBSystem || g_pMBSystem->BodyCount() == 0) {
            // Without a body to ride with the mode falls back to none, and the camera stands still
            // at its own eye.
            m_nRelMode = 0;
            return;
        }
        const CMultiBodyElement& body = g_pMBSystem->Body(0);
        const Tensa::Quat4d r = Inverse(body.m_InitQuat);
        m_RelOrientation = r * m_Orientation;
        RotateByQuatTo(r, ToFloat(Tensa::Vector3d(m_Eye) - body.m_InitPos), m_EyeOffset);
    }
}

void C3DCameraParams::UpdateCamera(dx::Camera& camera, bool animated, double t)
{
    UpdateCamera(camera, animated, t, SceneExtents());
}

void C3DCameraParams::UpdateCamera(dx::Camera& camera, bool animated, double t, const Zeichna::fRect& scene)
{
    if (m_bChanged) UpdateOrientation();
    // The camera's own pose is the fallback: it stays in force when nothing is animated or a
    // vehicle has no data for t.
    Tensa::Vector3f position = m_Eye;
    Tensa::Quat4d orientation = m_Orientation;

    if (animated) {
        const int target = TargetVehicle();
        const int rel = RelativeVehicle();
        CDataSet targetSet;
        // Tests the mode and not rel, so that a camera riding with the multibody system goes to
        // its own branch and ignores the target.
        if (target >= 0 && m_nRelMode <= 0) {
            if (g_Cars[target].GetCarDataForTime(t, targetSet)) {
                // Adding PHI_X cancels the azimuth of -PHI_X already in the orientation, leaving
                // the bearing to the target while PHI_Y still sets the elevation. With PHI_X = -90
                // and a bearing of 30 degrees, the turn is -60 and 90 - 60 = 30.
                const float yaw = std::atan2(float(targetSet.pos.y) - m_Eye.y, float(targetSet.pos.x) - m_Eye.x) +
                                  m_fPhiX * kDegToRadF;
                orientation = RotationZ(yaw) * orientation;
            }
        } else if (rel >= 0) {
            CDataSet set;
            if (g_Cars[rel].GetCarDataForTime(t, set)) {
                const Tensa::Quat4d a = m_bPitchRoll ? set.GetQuat() : RotationZ(set.phi.z);
                const Tensa::Vector3f vehicle = ToFloat(set.pos);
                Tensa::Vector3f offset;
                if (target >= 0) {
                    if (g_Cars[target].GetCarDataForTime(t, targetSet)) {
                        // The bearing runs from the ridden vehicle's position to the target, not
                        // from the offset eye.
                        const double yaw =
                            std::atan2(targetSet.pos.y - set.pos.y, targetSet.pos.x - set.pos.x) + m_fPhiX * kDegToRadF;
                        orientation = RotationZ(yaw) * orientation;
                        position = vehicle + RotateByQuatTo(a, m_EyeOffset, offset);
                    }
                } else if (!m_bConstRotation) {
                    // The offset and orientation were stored without the start heading, so
                    // applying the present one moves the eye rigidly with the vehicle.
                    position = vehicle + RotateByQuatTo(a, m_EyeOffset, offset);
                    orientation = a * m_RelOrientation;
                } else if (const CDataSet* start = g_Cars[rel].GetInitialPos()) {
                    // Turning the offset by the start pose instead of the present one keeps it
                    // fixed in the world while the vehicle turns; the orientation stays the
                    // camera's own.
                    position = vehicle + RotateByQuatTo(start->GetQuat(), m_EyeOffset, offset);
                }
            }
        } else if (RidesWithMultibody() && g_pMBSystem && g_pMBSystem->BodyCount() > 0) {
            CMBBodyState state;
            g_pMBSystem->Body(0).GetStateAtTime(t, state);
            position = ToFloat(state.m_Pos) + m_EyeOffset;
            orientation = m_RelOrientation;
        }
    }

    camera.SetOrientation(
        D3DXQUATERNION(float(orientation.x), float(orientation.y), float(orientation.z), float(orientation.w)));
    camera.SetPosition(position.x, position.y, position.z);
    // A focal length of 0.05 m gives 2 · atan(0.24), about 27 degrees.
    camera.SetFieldOfView(2.0f * std::atan(0.012f / m_fFocalLength) * Tensa::kRadToDegF);

    // The deepest ground corner in front of the camera sets the far plane.
    const D3DXMATRIX& view = camera.GetViewMatrix();
    // Points in front have a negative view z, so the minimum is the deepest. Starting at -500
    // keeps the far plane at 525 m or beyond, even for a small scene.
    float z = -500.0f;
    const float corners[4][2] = {
        {scene.left, scene.top}, {scene.right, scene.top}, {scene.right, scene.bottom}, {scene.left, scene.bottom}};
    for (const auto& c : corners) {
        // The corners lie on the ground at z = 0. They are taken relative to the eye, so the third
        // column of the view's rotation is enough and its translation is not needed.
        const float dx = c[0] - position.x, dy = c[1] - position.y, dz = -position.z;
        z = std::min(z, dx * view._13 + dy * view._23 + dz * view._33);
    }
    camera.SetNearDistance(kNear);
    // A corner 700 m deep gives 735 m; from about 936 m on the cap holds, which bounds the loss of
    // depth precision.
    camera.SetFarDistance(std::min(-1.05f * z, kFarCap));
}
