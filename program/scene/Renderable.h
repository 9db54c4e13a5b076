#pragma once
// Anything the render queue can hold: it names its technique, its world
// matrices, its geometry, its distance from the camera and its lights.
#include "platform/d3d/D3DXMath.h"

#include <cstdint>
#include <vector>

namespace dx {

class Camera;
class Light;
class Technique;
struct RenderOperation;

class Renderable {
public:
    virtual ~Renderable() = default;
    virtual Technique* GetTechnique() = 0;
    virtual uint32_t GetNumWorldTransforms() { return 1; }
    virtual D3DXMATRIX GetWorldTransforms(uint32_t index);
    virtual void GetRenderOperation(RenderOperation& op) = 0;
    virtual float GetSquaredViewDepth(Camera& camera) = 0;
    virtual const std::vector<Light*>& GetLights();

    // The flags the scene manager reads when it draws (MovableObject::RenderFlags).
    uint32_t m_nRenderFlags = 0x3C;
};

// The one light list of the renderables that are lit by none.
const std::vector<Light*>& EmptyLightList();

} // namespace dx
