/*
 * Checks how C3DCameraParams turns its stored eye, angles and focal length into the pose and
 * clipping planes of a dx::Camera. Tests set values through GetValues and SetValues, call
 * UpdateCamera with an animation flag, a time and a scene rectangle, and read the result from the
 * engine camera. Vehicles and the multibody system are globals, so tests that tie the camera to
 * them fill those first. The rotation helpers are tested separately at the end.
 */
#include "program/model/multibody/MBSystem.h"
#include "program/scene/Camera.h"
#include "program/windows/view3d/3DCameraParams.h"
#include "tests/program/model/vehicle/HistoryTestSupport.h"
#include "zeichna/render/fRect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

void ExpectNear(const D3DXVECTOR3& v, double x, double y, double z, double tol = 1e-5)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

void ExpectNear(const Tensa::Vector3f& v, double x, double y, double z, double tol = 1e-5)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

// The arguments are smallest x, largest y, largest x and smallest y. The far plane cases below
// depend on this order.
const Zeichna::fRect kSmallScene(-100, 100, 100, -100);

class CameraRecord : public HistoryTest {
protected:
    // A record of the vehicle at time t: position, heading [rad] and pitch [rad].
    static CDataSet* Pose(CCar& car, double t, Tensa::Vector3d pos, double heading, double pitch = 0)
    {
        CDataSet* set = car.CreateDataSet();
        set->time = t;
        set->pos = pos;
        // The three angles are about x, y and z, so pitch is second and heading last. The record
        // goes to the end of the history, so callers add their poses in order of time.
        set->phi = {0, pitch, heading};
        car.AddDataSetAtEnd(set);
        return set;
    }

    C3DCameraParams m_camera;
    dx::Camera m_engine;
};

TEST_F(CameraRecord, ANewRecordLooksAlongXFromEyeHeight)
{
    m_camera.UpdateCamera(m_engine, false, 0, kSmallScene);
    ExpectNear(m_engine.GetPosition(), 0, 0, 1.8);
    ExpectNear(m_engine.GetWorldDirection(), 1, 0, 0);
    // 0.24 is the tangent of half the view angle, which makes the full angle about 26.99 degrees
    // with the default focal length of 0.05 m.
    EXPECT_NEAR(m_engine.GetFieldOfView(), 2 * std::atan(0.24) * 180 / kPi, 1e-4);
    EXPECT_FLOAT_EQ(m_engine.GetNearDistance(), 0.12f);
    EXPECT_FALSE(m_camera.m_bChanged);
    ExpectNear(m_camera.GetUp(), 0, 0, 1);
    ExpectNear(m_camera.GetRight(), 0, -1, 0);
}

TEST_F(CameraRecord, AnglesTurnTheView)
{
    // A positive PhiX turns to the right, from +x towards -y, and a positive PhiY looks down. With
    // 0 and 30 degrees the direction is (cos 30, 0, -sin 30), that is z = -0.5.
    struct Case {
        float phiX, phiY;
        double x, y, z;
    } cases[] = {
        {-90, 0, 0, 1, 0},
        {90, 0, 0, -1, 0},
        {0, 30, std::cos(kPi / 6), 0, -0.5},
        {180, -45, -std::sqrt(0.5), 0, std::sqrt(0.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.phiX << ", " << c.phiY);
        C3DCameraValues v;
        m_camera.GetValues(v);
        v.m_PhiX = c.phiX;
        v.m_PhiY = c.phiY;
        m_camera.SetValues(v);
        EXPECT_TRUE(m_camera.m_bChanged);
        // The direction must be right as soon as SetValues returns, before UpdateCamera has passed
        // it to the engine.
        ExpectNear(m_camera.GetDirection(), c.x, c.y, c.z);
        m_camera.UpdateCamera(m_engine, false, 0, kSmallScene);
        ExpectNear(m_engine.GetWorldDirection(), c.x, c.y, c.z);
    }
}

TEST_F(CameraRecord, SetValuesMarksOnlyRealChangesAndAlwaysANaN)
{
    C3DCameraValues v;
    m_camera.GetValues(v);
    // Clears the flag first, so that the check after SetValues tells whether handing in the same
    // values raised it.
    m_camera.UpdateOrientation();
    m_camera.SetValues(v);
    EXPECT_FALSE(m_camera.m_bChanged);

    v.m_FocalLength = std::numeric_limits<float>::quiet_NaN();
    m_camera.SetValues(v);
    EXPECT_TRUE(m_camera.m_bChanged);
    m_camera.UpdateOrientation();
    // A NaN is unequal even to itself, so handing in the same NaN a second time counts as a change
    // again.
    m_camera.SetValues(v);
    EXPECT_TRUE(m_camera.m_bChanged);

    m_camera.Reset();
    EXPECT_EQ(m_camera.m_fFocalLength, 0.05f);
    EXPECT_TRUE(m_camera.m_bChanged);
}

TEST_F(CameraRecord, FarPlaneFollowsTheDeepestGroundCornerWithinItsBounds)
{
    // The small scene reaches 100 m ahead, and 1.05 × 100 = 105 lies below the lower bound of 525.
    // The largest reaches 10000 m, where 1.05 × 10000 is cut to 983.04, which is 8192 times the
    // near distance of 0.12.
    struct Case {
        Zeichna::fRect scene;
        float far;
    } cases[] = {
        {kSmallScene, 525.0f},
        // 800 m ahead along x: 1.05 × 800.
        {Zeichna::fRect(-10, 10, 800, -10), 840.0f},
        {Zeichna::fRect(0, 5000, 10000, -5000), 983.04f},
        // Everything behind the camera: at least 525.
        {Zeichna::fRect(-10000, 10, -1, -10), 525.0f},
    };
    // The camera's values stay the same between the cases, so the far plane has to follow the
    // scene passed to each call even when nothing in the camera has changed.
    for (const Case& c : cases) {
        m_camera.UpdateCamera(m_engine, false, 0, c.scene);
        EXPECT_NEAR(m_engine.GetFarDistance(), c.far, 1e-3);
        EXPECT_FLOAT_EQ(m_engine.GetNearDistance(), 0.12f);
    }
}

TEST_F(CameraRecord, RidingWithAVehicleKeepsThePoseRelativeToIt)
{
    g_nCars = 1;
    CCar& car = g_Cars[0];
    Pose(car, 0, {0, 0, 0}, 0);
    Pose(car, 1, {10, 0, 0}, kPi / 2, 0.2);
    C3DCameraValues v;
    m_camera.GetValues(v);
    v.m_EyeX = -5;
    v.m_EyeY = 1;
    v.m_EyeZ = 2;
    m_camera.SetValues(v);
    // Modes count vehicles from 1, with 0 for none, so 1 means g_Cars[0].
    m_camera.m_nRelMode = 1;

    // At the start pose the camera stands at its own eye, looking its own way.
    m_camera.UpdateCamera(m_engine, true, 0, kSmallScene);
    ExpectNear(m_engine.GetPosition(), -5, 1, 2);
    ExpectNear(m_engine.GetWorldDirection(), 1, 0, 0);

    // 10 m on and turned a quarter: 5 m behind and 1 m left of the vehicle,
    // heading only, so the pitch does not tilt it.
    m_camera.UpdateCamera(m_engine, true, 1, kSmallScene);
    ExpectNear(m_engine.GetPosition(), 9, -5, 2);
    ExpectNear(m_engine.GetWorldDirection(), 0, 1, 0);

    m_camera.m_bPitchRoll = true;
    m_camera.UpdateCamera(m_engine, true, 1, kSmallScene);
    // The absolute value leaves open whether the pitch looks up or down; what counts is that the
    // 0.2 rad now reach the view.
    EXPECT_NEAR(std::abs(m_engine.GetWorldDirection().z), std::sin(0.2), 1e-5);

    // Constant rotation: carried along, looking the same world way.
    m_camera.m_bPitchRoll = false;
    m_camera.m_bConstRotation = true;
    m_camera.UpdateCamera(m_engine, true, 1, kSmallScene);
    // The vehicle's way of (10, 0) is added to the eye (-5, 1) without turning it, which gives (5,
    // 1).
    ExpectNear(m_engine.GetPosition(), 5, 1, 2);
    ExpectNear(m_engine.GetWorldDirection(), 1, 0, 0);

    // Not animated: the camera's own pose.
    m_camera.UpdateCamera(m_engine, false, 1, kSmallScene);
    ExpectNear(m_engine.GetPosition(), -5, 1, 2);
}

TEST_F(CameraRecord, ATargetTurnsTheCameraOnlyWhileAnimated)
{
    g_nCars = 2;
    Pose(g_Cars[1], 0, {0, 10, 0}, 0);
    m_camera.m_nTargetMode = 2;
    C3DCameraValues v;
    m_camera.GetValues(v);
    v.m_PhiY = 30;
    m_camera.SetValues(v);

    m_camera.UpdateCamera(m_engine, true, 0, kSmallScene);
    // The target at (0, 10) turns the heading to +y, while the tilt still comes from PhiY: z is
    // -sin 30 = -0.5, although the target's origin lies 1.8 m below the eye.
    ExpectNear(m_engine.GetWorldDirection(), 0, std::cos(kPi / 6), -0.5);
    m_camera.UpdateCamera(m_engine, false, 0, kSmallScene);
    ExpectNear(m_engine.GetWorldDirection(), std::cos(kPi / 6), 0, -0.5);

    // A vehicle number beyond those in use is no target.
    g_nCars = 1;
    m_camera.UpdateCamera(m_engine, true, 0, kSmallScene);
    ExpectNear(m_engine.GetWorldDirection(), std::cos(kPi / 6), 0, -0.5);
}

TEST_F(CameraRecord, AMultibodyRelativeObjectWithoutBodiesFallsBackToNone)
{
    // The multibody system is shared by the whole program, so a copy is kept and put back at the
    // end.
    const CMBSystem kept = *g_pMBSystem;
    *g_pMBSystem = CMBSystem();
    g_nCars = 1;
    // With one vehicle, 2 is the count plus one and means the multibody system. As it has no
    // bodies, the camera stays at its own pose.
    m_camera.m_nRelMode = 2;
    m_camera.UpdateCamera(m_engine, true, 0, kSmallScene);
    ExpectNear(m_engine.GetPosition(), 0, 0, 1.8);
    // UpdateCamera has cleared the flag, so it is raised by hand before UpdateOrientation, after
    // which the unusable mode must be 0.
    m_camera.m_bChanged = true;
    m_camera.UpdateOrientation();
    EXPECT_EQ(m_camera.m_nRelMode, 0);
    *g_pMBSystem = kept;
}

TEST(RotateByQuat, TurnsInDoublePrecision)
{
    // The components are x, y, z, w with the sine and cosine of half the angle, so this is 90
    // degrees about z and takes (1, 2) to (-2, 1). The quaternion (1, 0, 0, 0) below is a half
    // turn about x.
    const Tensa::Quat4d quarterZ(0, 0, std::sin(kPi / 4), std::cos(kPi / 4));
    Tensa::Vector3f v(1, 2, 3);
    RotateByQuat(quarterZ, v);
    ExpectNear(v, -2, 1, 3);
    Tensa::Vector3f to;
    EXPECT_EQ(&RotateByQuatTo(Tensa::Quat4d(1, 0, 0, 0), Tensa::Vector3f(0, 1, 0), to), &to);
    ExpectNear(to, 0, -1, 0);
}

} // namespace
