/*
 * Adds depth to the common texture handling and supplies the volume versions of creating, loading
 * and releasing. MakeBuffer is not overridden, so GetBuffer returns null for every level.
 */
#pragma once
// Volume textures, loaded from an image file or made empty.
#include "program/scene/Texture.h"

namespace dx {

class Texture3D : public Texture {
public:
    Texture3D(const NameKey& key, ResourceLoader* loader) : Texture(key, loader) {}
    ~Texture3D() override;

    D3DRESOURCETYPE GetResourceType() const override { return D3DRTYPE_VOLUMETEXTURE; }
    void CreateDeviceObjects() override;
    void ReleaseDeviceObjects() override;

    UINT GetWidth() const { return m_nWidth; }
    UINT GetHeight() const { return m_nHeight; }
    UINT GetDepth() const { return m_nDepth; }

    UINT m_nRequestedWidth = 0, m_nRequestedHeight = 0, m_nRequestedDepth = 0; // 0: 1

protected:
    void LoadImpl() override;

private:
    void ApplyRequirements();
    void ReadBack();

    // Set from the created top level by ReadBack and zeroed on release, unlike the requested
    // sizes, which persist.
    UINT m_nWidth = 0, m_nHeight = 0, m_nDepth = 0;
    IDirect3DVolumeTexture9* m_pTexture = nullptr; // one reference
};

} // namespace dx
