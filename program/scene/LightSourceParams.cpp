/*
 * Converts a stored light record to and from its ten file values and sets up a scene light from
 * it. Reading narrows doubles to floats with per-field defaults, and CreateDxLight replaces
 * remaining non-finite positions, intensity and cone angle before handing them on.
 */
#include "program/scene/LightSourceParams.h"
#include "platform/tensa/Units.h"

#include <cfloat>
#include <cmath>

namespace {

// A value that is no number keeps the field's default.
float ToFloat(double v, float def)
{
    if (std::isnan(v)) return def;
    // Infinities end here too: both 1e300 and +infinity become FLT_MAX.
    if (v > FLT_MAX) return FLT_MAX;
    if (v < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(v);
}

float Finite(float v, float def)
{
    return std::isfinite(v) ? v : def;
}

} // namespace

void LightSourceParams::GetStoredValues(double values[10]) const
{
    const float* order[10] = {&unused[0], &unused[1], &unused[2],        &lightParams[0],   &lightParams[1],
                              &coneAngle, &further,   &spotDirection[0], &spotDirection[1], &spotDirection[2]};
    for (int i = 0; i < 10; ++i) values[i] = *order[i];
}

void LightSourceParams::SetStoredValues(const double values[10])
{
    // This order must match the one in GetStoredValues, as the defaults below are fetched by the
    // same index.
    float* order[10] = {&unused[0], &unused[1], &unused[2],        &lightParams[0],   &lightParams[1],
                        &coneAngle, &further,   &spotDirection[0], &spotDirection[1], &spotDirection[2]};
    double defaults[10];
    LightSourceParams().GetStoredValues(defaults);
    for (int i = 0; i < 10; ++i) *order[i] = ToFloat(values[i], static_cast<float>(defaults[i]));
}

dx::SceneLight* LightSourceParams::CreateDxLight(const LightCameraView& camera,
                                                 const std::function<std::unique_ptr<dx::SceneLight>()>& make)
{
    if (!scene.light && make) scene.light = make();
    dx::SceneLight* l = scene.light.get();
    if (!l) return nullptr;
    // A cone from a damaged file (NaN) makes a point light.
    const bool spot = coneAngle < 180;
    l->SetLightType(spot ? dx::SceneLight::SPOT : dx::SceneLight::POINT);
    // A camera-bound light sits 1000 units back along the view in x and y, at a fixed height. With
    // eye x 2000 and direction x 0.6, x becomes 1400.
    if (cameraBound)
        l->SetLightPosition(camera.eye[0] - 1000 * camera.direction[0], camera.eye[1] - 1000 * camera.direction[1],
                            1000);
    else
        l->SetLightPosition(Finite(position[0], 0), Finite(position[1], 0), Finite(position[2], 2000));
    const float i = Finite(intensity, 1);
    l->SetDiffuseColour(0.86f * i, 0.86f * i, 0.86f * i);
    l->SetAmbientColour(0.6f * i, 0.6f * i, 0.6f * i);
    l->SetDistanceAttenuation(lightParams[0], lightParams[1]);
    l->SetConeAngle(Finite(coneAngle, 180) * Tensa::kDegToRadF);
    if (spot) l->SetLightDirection(spotDirection[0], spotDirection[1], spotDirection[2]);
    l->SetLightRange(1e10f);
    l->SetShown(enabled != 0);
    return l;
}

void ResetLights(LightSourceParams (&lights)[8])
{
    // The temporary is moved in, so its null pointer replaces the old scene light and destroys it;
    // assigning from a named record would keep that light.
    for (LightSourceParams& l : lights) l = LightSourceParams{};
}
