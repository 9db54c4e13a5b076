/*
 * Pins the arithmetic of the camera functions without a window or a device. Drags take the camera
 * values at the press plus the press and current mouse points, and write the result into the
 * camera; the view functions fill a set of values instead. PHI_X is in degrees and runs clockwise
 * seen from above, so 0 looks along +x, 90 along -y and -90 along +y.
 */
#include "program/model/vehicle/DataSet.h"
#include "program/windows/view3d/CameraNavigation.h"
#include "zeichna/render/fRect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

C3DCameraParams CameraAt(float x, float y, float z, float phiX, float phiY, float f = 0.05f)
{
    C3DCameraParams camera;
    C3DCameraValues v;
    v.m_EyeX = x, v.m_EyeY = y, v.m_EyeZ = z, v.m_PhiX = phiX, v.m_PhiY = phiY, v.m_FocalLength = f;
    camera.SetValues(v);
    return camera;
}

C3DCameraValues ValuesOf(const C3DCameraParams& camera)
{
    C3DCameraValues v;
    camera.GetValues(v);
    return v;
}

TEST(CameraNavigation, PanMovesAlongRightAndUpFromThePress)
{
    // Looking along +x: right is -y, up is +z.
    C3DCameraParams camera = CameraAt(1, 2, 3, 0, 0);
    const C3DCameraValues press = ValuesOf(camera);
    DragCamera(camera, press, 100, 100, 150, 100, CameraDragMode::Pan);
    EXPECT_NEAR(camera.m_Eye.x, 1, 1e-5);
    EXPECT_NEAR(camera.m_Eye.y, 3, 1e-5) << "50 px right moves the eye 1 m to the left";
    EXPECT_NEAR(camera.m_Eye.z, 3, 1e-5);

    // Later motions are measured from the press, not added up.
    DragCamera(camera, press, 100, 100, 150, 150, CameraDragMode::Pan);
    EXPECT_NEAR(camera.m_Eye.y, 3, 1e-5);
    EXPECT_NEAR(camera.m_Eye.z, 4, 1e-5) << "down the screen lifts the eye";
    DragCamera(camera, press, 100, 100, 100, 100, CameraDragMode::Pan);
    EXPECT_NEAR(camera.m_Eye.y, 2, 1e-5);
    EXPECT_NEAR(camera.m_Eye.z, 3, 1e-5);
}

TEST(CameraNavigation, RotateTurnsByTheLensFactorAndWraps)
{
    C3DCameraParams camera = CameraAt(0, 0, 2, 10, 20, 0.05f);
    DragCamera(camera, ValuesOf(camera), 0, 0, -50, 0, CameraDragMode::Rotate);
    EXPECT_NEAR(camera.m_fPhiX, 13, 1e-3) << "50 x 0.1 / 1.6667 = 3 degrees";
    EXPECT_NEAR(camera.m_fPhiY, 20, 1e-4);
    EXPECT_FLOAT_EQ(camera.m_Eye.z, 2) << "turning leaves the eye";

    C3DCameraParams high = CameraAt(0, 0, 2, 0, 179, 0.05f);
    DragCamera(high, ValuesOf(high), 0, 0, 0, -50, CameraDragMode::Rotate);
    EXPECT_NEAR(high.m_fPhiY, -178, 1e-3) << "past 180 wraps to -180";

    // A very short lens turns no faster than e = 0.1 allows.
    C3DCameraParams wide = CameraAt(0, 0, 2, 0, 0, 0.001f);
    // With e held at 0.1, one pixel gives 1 x 0.1 / 0.1 = 1 degree.
    DragCamera(wide, ValuesOf(wide), 0, 0, -1, 0, CameraDragMode::Rotate);
    EXPECT_NEAR(wide.m_fPhiX, 1, 1e-4);
}

TEST(CameraNavigation, AlongViewAndWheelMoveOnTheViewingDirection)
{
    // Looking along -y (PHI_X 90).
    C3DCameraParams camera = CameraAt(0, 0, 2, 90, 0);
    DragCamera(camera, ValuesOf(camera), 0, 0, 0, 30, CameraDragMode::AlongView);
    EXPECT_NEAR(camera.m_Eye.y, -3, 1e-5) << "0.1 m per pixel";

    C3DCameraParams wheel = CameraAt(0, 0, 2, 0, 0);
    WheelCamera(wheel, -120);
    EXPECT_NEAR(wheel.m_Eye.x, -1, 1e-5) << "a notch backwards, 1 m against the view";
    // The delta must be narrowed to a signed 16-bit value: read as a plain int, 0xFF88 is 65416
    // and would throw the eye some 545 m forwards.
    WheelCamera(wheel, 0xFF88); // -120 as a 16-bit word
    EXPECT_NEAR(wheel.m_Eye.x, -2, 1e-5);
    WheelCamera(wheel, 240);
    EXPECT_NEAR(wheel.m_Eye.x, 0, 1e-5);
}

TEST(CameraNavigation, StandardViewsFillTheFilmWithTheScene)
{
    // 100 m wide, 40 m deep, centred at (50, 20); k = 0.05 / 0.018.
    const Zeichna::fRect scene(0, 40, 100, 0);
    // Similar triangles give the distance: from 138.9 m away the half width of 50 m falls on the
    // film as 50 x 0.05 / 138.9 = 0.018. For the 40 m depth the distance is 55.6 m.
    const float wx = 100 * 0.05f / 0.018f * 0.5f, wy = 40 * 0.05f / 0.018f * 0.5f;
    // The side views stand 2 m high and back off by the extent they look across: wx when looking
    // along y, wy when looking along x. 7054 looks down from height wx.
    struct Case {
        int command;
        float x, y, z, phiX, phiY;
    } cases[] = {
        {7054, 50, 20, wx, -90, 89},     {7052, 50, 20 - wx, 2, -90, 0}, {7055, 50, 20 + wx, 2, 90, 0},
        {7053, 50 + wy, 20, 2, -180, 0}, {7056, 50 - wy, 20, 2, 0, 0},
    };
    for (const Case& c : cases) {
        C3DCameraValues v;
        ASSERT_TRUE(StandardView(c.command, scene, 0.05f, v)) << c.command;
        EXPECT_NEAR(v.m_EyeX, c.x, 1e-3) << c.command;
        EXPECT_NEAR(v.m_EyeY, c.y, 1e-3) << c.command;
        EXPECT_NEAR(v.m_EyeZ, c.z, 1e-3) << c.command;
        EXPECT_EQ(v.m_PhiX, c.phiX) << c.command;
        EXPECT_EQ(v.m_PhiY, c.phiY) << c.command;
        EXPECT_EQ(v.m_FocalLength, 0.05f) << c.command;
    }
    EXPECT_NEAR(wx, 138.9, 0.05);

    C3DCameraValues narrow;
    // 1.4 m would give 1.4 x 0.05 / 0.018 / 2 = 1.94 m, which is below the 2 m floor.
    ASSERT_TRUE(StandardView(7054, Zeichna::fRect(0, 1, 1.4f, 0), 0.05f, narrow));
    EXPECT_EQ(narrow.m_EyeZ, 2) << "a scene narrower than 1.44 m keeps the eye at 2 m";
    EXPECT_FALSE(StandardView(7057, scene, 0.05f, narrow));
}

TEST(CameraNavigation, DriversViewSitsLeftBehindAndAbove)
{
    CDataSet start;
    start.pos = Tensa::Vector3d(10, 5, 0);
    DriversPlace place;
    place.width = 1.8;
    // The eye sits a quarter of the width left of the centre line, 0.3 m behind and 1.2 m above
    // the start: 5 + 1.8 / 4 = 5.45 and 10 - 0.3 = 9.7.
    C3DCameraValues v = DriversView(start, place);
    EXPECT_NEAR(v.m_EyeX, 9.7, 1e-5);
    EXPECT_NEAR(v.m_EyeY, 5.45, 1e-5);
    EXPECT_NEAR(v.m_EyeZ, 1.2, 1e-5);
    EXPECT_EQ(v.m_PhiX, 0);
    EXPECT_EQ(v.m_PhiY, 5);
    EXPECT_FLOAT_EQ(v.m_FocalLength, 0.035f);

    place.forwards = false;
    EXPECT_EQ(DriversView(start, place).m_PhiX, 180);

    // Heading 90 degrees: left of the centre line is -x, behind is -y.
    start.phi.z = std::acos(0.0);
    start.pos.z = 0.5;
    place.forwards = true;
    // The reference height counts against the eye height: 0.5 + 1.2 - 0.2 = 1.5.
    place.refHeight = 0.2;
    v = DriversView(start, place);
    EXPECT_NEAR(v.m_EyeX, 9.55, 1e-5);
    EXPECT_NEAR(v.m_EyeY, 4.7, 1e-5);
    EXPECT_NEAR(v.m_EyeZ, 1.5, 1e-5);
    EXPECT_NEAR(v.m_PhiX, -90, 1e-4);
}

} // namespace

namespace {

TEST(CameraNavigation, FieldOfViewSketchOpensAboutTheAzimuth)
{
    // PHI_X 0 looks along +x: the wedge opens to the right, symmetric about h/2.
    const FieldOfViewWedge along = FieldOfViewSketch(100, 80, 0, 0.018f);
    EXPECT_DOUBLE_EQ(along.x[0], 50);
    EXPECT_DOUBLE_EQ(along.y[0], 40);
    const double c = std::cos(std::atan(1.0));
    EXPECT_NEAR(along.x[1], (c + 1) * 50, 1e-5);
    EXPECT_NEAR(along.y[1], (1 + c) * 40, 1e-5) << "below the axis on screen";
    EXPECT_NEAR(along.y[2], (1 - c) * 40, 1e-5);

    // PHI_X -90 looks along +y: up the sketch.
    const FieldOfViewWedge up = FieldOfViewSketch(100, 80, -90, 0.018f);
    // The far points mirror each other about w/2 = 50, so their x values add up to 100.
    EXPECT_NEAR(up.x[1] + up.x[2], 100, 1e-9);
    EXPECT_LT(up.y[1], 40);
    EXPECT_LT(up.y[2], 40);
}

} // namespace
