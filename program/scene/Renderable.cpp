/*
 * Supplies the defaults of a renderable: an identity world matrix for any index and a shared,
 * empty light list.
 */
#include "program/scene/Renderable.h"

namespace dx {

D3DXMATRIX Renderable::GetWorldTransforms(uint32_t)
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

const std::vector<Light*>& Renderable::GetLights()
{
    return EmptyLightList();
}

const std::vector<Light*>& EmptyLightList()
{
    static const std::vector<Light*> none;
    return none;
}

} // namespace dx
