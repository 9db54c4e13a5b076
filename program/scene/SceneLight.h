#pragma once
// The few operations by which a light source of the 3D view makes its scene
// light, so that the light-source record needs no more of the engine.
// Deleting a scene light through this interface deletes the engine light.
#include <memory>

namespace dx {

class SceneLight {
public:
    enum Type { POINT = 1, SPOT = 2, DIRECTIONAL = 3 };

    virtual ~SceneLight() = default;
    virtual void SetLightType(Type type) = 0;
    virtual void SetLightPosition(float x, float y, float z) = 0;
    virtual void SetLightDirection(float x, float y, float z) = 0;
    virtual void SetDiffuseColour(float r, float g, float b) = 0;
    virtual void SetAmbientColour(float r, float g, float b) = 0;
    // Linear and quadratic distance attenuation.
    virtual void SetDistanceAttenuation(float linear, float quadratic) = 0;
    // The spot's cone [rad], inner and outer alike.
    virtual void SetConeAngle(float radians) = 0;
    virtual void SetLightRange(float range) = 0;
    virtual void SetShown(bool shown) = 0;
};

// A new engine light behind the interface, owned by the caller.
std::unique_ptr<SceneLight> CreateSceneLight();

} // namespace dx
