#pragma once
// One light source of the 3D view, as the project file stores it, and the
// scene light it makes. The 3D window keeps eight.
#include "program/scene/SceneLight.h"

#include <cstdint>
#include <functional>
#include <memory>

// Where the scene's camera stands and looks, for a light bound to it.
struct LightCameraView {
    float eye[3] = {};
    float direction[3] = {0, 0, -1};
};

// The scene light belongs to one record; a copy of the record starts without.
class OwnedSceneLight {
public:
    OwnedSceneLight() = default;
    OwnedSceneLight(const OwnedSceneLight&) {}
    OwnedSceneLight& operator=(const OwnedSceneLight&) { return *this; }
    OwnedSceneLight(OwnedSceneLight&&) = default;
    OwnedSceneLight& operator=(OwnedSceneLight&&) = default;

    std::unique_ptr<dx::SceneLight> light;
};

struct LightSourceParams {
    float position[3] = {0, 0, 2000}; // [m]
    // The ten values after the position, in the file's order.
    float unused[3] = {1.0f, 1.0f, 1.0f};
    float lightParams[2] = {0, 0}; // distance attenuation, handed on unchanged
    float coneAngle = 180;         // [deg]; below 180 a spot
    float further = 0;             // kept, not used for the light
    float spotDirection[3] = {0, 0, -1};
    int32_t enabled = 0;
    float intensity = 1.0f;
    uint8_t cameraBound = 1;
    OwnedSceneLight scene;

    // The values after the position as the file holds them, and back; a
    // value beyond float range becomes the largest float of its sign.
    void GetStoredValues(double values[10]) const;
    void SetStoredValues(const double values[10]);

    // Makes the scene light on first use (make gives a new engine light) and
    // sets it from the record; null when none could be made.
    dx::SceneLight* CreateDxLight(const LightCameraView& camera,
                                  const std::function<std::unique_ptr<dx::SceneLight>()>& make);
};

// The eight lights as a program-state reset leaves them.
void ResetLights(LightSourceParams (&lights)[8]);
