#pragma once
// The engine's textures: a resource holding one Direct3D texture of any of
// the three kinds.
#include "platform/d3d/D3D9.h"
#include "program/scene/Resource.h"

namespace dx {

class Texture : public Resource {
public:
    Texture(const NameKey& key, ResourceLoader* loader) : Resource(key, loader) {}

    // Textures load before the materials and meshes that use them.
    int GetLoadingOrder() const override { return 50; }
    // Null while the texture is not created.
    IDirect3DBaseTexture9* GetD3DTexture() const { return m_pD3DTexture; }

protected:
    IDirect3DBaseTexture9* m_pD3DTexture = nullptr; // one reference while set
};

} // namespace dx
