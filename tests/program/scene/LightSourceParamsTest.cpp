/*
 * Checks how a stored light source record is turned into a scene light. The record makes its scene
 * light through a callback on the first request and sets the same object again on later ones. A
 * recording light stands in for the engine's and keeps the last value of each setter, which the
 * tests compare with the record. Damaged numbers from a file must not reach the light as NaN or
 * infinity.
 */
#include "program/scene/LightSourceParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Records what the light source sets on its scene light.
struct RecordingLight : dx::SceneLight {
    Type type = DIRECTIONAL;
    // Colours, cone and range start at -1, a value that shows when a setter was not called.
    float position[3] = {}, direction[3] = {}, diffuse = -1, ambient = -1, cone = -1, range = -1;
    float attenuation[2] = {-1, -1};
    bool shown = false, directionSet = false;
    // Points to a counter of the test, which has to outlive the light; null when destruction is
    // not counted.
    int* deleted = nullptr;

    ~RecordingLight() override
    {
        if (deleted) ++*deleted;
    }
    void SetLightType(Type t) override { type = t; }
    void SetLightPosition(float x, float y, float z) override
    {
        position[0] = x;
        position[1] = y;
        position[2] = z;
    }
    void SetLightDirection(float x, float y, float z) override
    {
        direction[0] = x;
        direction[1] = y;
        direction[2] = z;
        directionSet = true;
    }
    void SetDiffuseColour(float r, float, float) override { diffuse = r; }
    void SetAmbientColour(float r, float, float) override { ambient = r; }
    void SetDistanceAttenuation(float linear, float quadratic) override
    {
        attenuation[0] = linear;
        attenuation[1] = quadratic;
    }
    void SetConeAngle(float radians) override { cone = radians; }
    void SetLightRange(float r) override { range = r; }
    void SetShown(bool s) override { shown = s; }
};

// Builds a camera looking along x from height 10 and requests the light. The callback runs only if
// the record has no light yet, so the made and deleted pointers of a later call may go unused. The
// cast holds because the callback makes nothing but recording lights.
RecordingLight* Make(LightSourceParams& l, int* made = nullptr, int* deleted = nullptr)
{
    LightCameraView camera;
    camera.eye[2] = 10;
    camera.direction[0] = 1;
    camera.direction[2] = 0;
    return static_cast<RecordingLight*>(l.CreateDxLight(camera, [&] {
        if (made) ++*made;
        auto r = std::make_unique<RecordingLight>();
        r->deleted = deleted;
        return r;
    }));
}

TEST(LightSourceParams, Defaults)
{
    const LightSourceParams l;
    EXPECT_EQ(l.position[2], 2000);
    EXPECT_EQ(l.coneAngle, 180);
    EXPECT_EQ(l.spotDirection[2], -1);
    EXPECT_EQ(l.enabled, 0);
    EXPECT_EQ(l.intensity, 1);
    EXPECT_EQ(l.cameraBound, 1);
    double v[10];
    l.GetStoredValues(v);
    // The cone angle is at index 5, and the last value is the spot direction's z.
    const double expected[10] = {1, 1, 1, 0, 0, 180, 0, 0, 0, -1};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(v[i], expected[i]) << i;
}

TEST(LightSourceParams, SceneLightFromTheRecord)
{
    LightSourceParams l;
    int made = 0, deleted = 0;
    RecordingLight* r = Make(l, &made, &deleted);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->type, dx::SceneLight::POINT);
    // Bound to the camera: 1000 back along the view in x and y, at height 1000.
    EXPECT_EQ(r->position[0], -1000);
    EXPECT_EQ(r->position[1], 0);
    // The camera's own height of 10 is not added.
    EXPECT_EQ(r->position[2], 1000);
    EXPECT_FLOAT_EQ(r->diffuse, 0.86f);
    EXPECT_FLOAT_EQ(r->ambient, 0.6f);
    EXPECT_EQ(r->range, 1e10f);
    EXPECT_FALSE(r->shown);
    // A point light has no direction, so the setter is not called.
    EXPECT_FALSE(r->directionSet);

    l.coneAngle = 30;
    l.intensity = 0.5f;
    l.enabled = 1;
    l.cameraBound = 0;
    l.position[0] = 5;
    l.lightParams[0] = 0.25f;
    l.lightParams[1] = 0.125f;
    ASSERT_EQ(Make(l, &made, &deleted), r); // made once
    EXPECT_EQ(made, 1);
    EXPECT_EQ(r->type, dx::SceneLight::SPOT);
    // 30 degrees in radians.
    EXPECT_NEAR(r->cone, 0.5235988f, 1e-6);
    // The intensity scales both colours: 0.86 * 0.5 is 0.43 and 0.6 * 0.5 is 0.3.
    EXPECT_FLOAT_EQ(r->diffuse, 0.43f);
    EXPECT_FLOAT_EQ(r->ambient, 0.3f);
    EXPECT_EQ(r->position[0], 5);
    // No longer bound to the camera, the light takes the record's own position, whose z is still
    // the default 2000.
    EXPECT_EQ(r->position[2], 2000);
    EXPECT_EQ(r->attenuation[0], 0.25f);
    EXPECT_EQ(r->attenuation[1], 0.125f);
    EXPECT_TRUE(r->directionSet);
    EXPECT_EQ(r->direction[2], -1);
    EXPECT_TRUE(r->shown);

    // A reset drops the scene light.
    LightSourceParams lights[8];
    // Moving the record hands over its scene light, so the reset of the array is what destroys it.
    lights[3] = std::move(l);
    ResetLights(lights);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(lights[3].cameraBound, 1);
}

TEST(LightSourceParams, DamagedValuesFromAFile)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double cone;
        float intensity;
        bool spot;
    };
    // A cone of NaN or 720 has to end as a point light. The huge negative one still counts as
    // below 180 and stays a spot.
    for (const Case c : {Case{"cone NaN", nan, 1, false},
                         {"cone 720", 720, 1, false},
                         {"cone -1e300", -1e300, 1, true},
                         {"intensity NaN", 30, std::numeric_limits<float>::quiet_NaN(), true}}) {
        SCOPED_TRACE(c.name);
        LightSourceParams l;
        // 1e300 is far beyond the range of a float and would become infinity if it were simply
        // converted.
        double v[10] = {1, 1, 1, nan, 1e300, c.cone, 0, 0, 0, -1};
        l.SetStoredValues(v);
        l.intensity = c.intensity;
        // Unbound, so that the infinite position set below is really used instead of one derived
        // from the camera.
        l.cameraBound = 0;
        for (float& p : l.position) p = std::numeric_limits<float>::infinity();
        RecordingLight* r = Make(l);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->type == dx::SceneLight::SPOT, c.spot);
        for (const float f :
             {r->cone, r->diffuse, r->ambient, r->position[0], r->position[2], r->attenuation[0], r->attenuation[1]})
            EXPECT_TRUE(std::isfinite(f));
    }
}

} // namespace
