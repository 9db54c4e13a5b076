#pragma once
// The engine's textures: a resource holding one Direct3D texture of any of
// the three kinds, loaded from an image file or made empty and filled by its
// creator. Default-pool textures are rebuilt after a device reset.
#include "platform/d3d/D3D9.h"
#include "platform/d3d/D3DX9Tex.h"
#include "program/scene/Resource.h"

#include <string>
#include <vector>

namespace dx {

class PixelBuffer2D;

class Texture : public Resource {
public:
    Texture(const NameKey& key, ResourceLoader* loader) : Resource(key, loader) {}
    ~Texture() override;

    // A group loads its textures before the materials that use them.
    int GetLoadingOrder() const override { return 75; }
    void OnDeviceLost() override;
    void OnDeviceReset() override;
    virtual D3DRESOURCETYPE GetResourceType() const = 0;
    virtual void CreateDeviceObjects() = 0;
    virtual void ReleaseDeviceObjects();

    // Unloads, takes the new name and loads; returns the new use count.
    uint32_t SetFileName(const std::wstring& fileName);
    void EnsureCreated();
    // The level's buffer, made on first request; null beyond the levels.
    util::ref_ptr<PixelBuffer2D> GetBuffer(uint32_t index);

    // Null while the texture is not created.
    IDirect3DBaseTexture9* GetD3DTexture() const { return m_pD3DTexture; }
    const std::wstring& GetFileName() const { return m_strFileName; }
    DWORD GetUsage() const { return m_nUsage; }
    D3DPOOL GetPool() const { return m_nPool; }
    D3DFORMAT GetFormat() const { return m_nFormat; }
    D3DFORMAT GetWorkingFormat() const { return m_nWorkingFormat; }
    UINT GetLevelCount() const { return m_nLevelCount; }
    UINT GetMipLevels() const { return m_nMipLevels; }

    DWORD m_nUsage = 0;
    D3DPOOL m_nPool = D3DPOOL_MANAGED;
    D3DFORMAT m_nRequestedFormat = D3DFMT_UNKNOWN;  // 0: the file's or the creator's
    UINT m_nMipLevels = 0;                          // 0: a full chain
    int32_t m_nIntegerDepth = 0, m_nFloatDepth = 0; // preferred texel depths, 0, 16 or 32
    bool m_bLuminanceAsAlpha = false;

protected:
    void UnloadImpl() override;
    // A buffer for the slot; the kinds with surfaces make it.
    virtual PixelBuffer2D* MakeBuffer(uint32_t index);
    // The working format from the requested one, the file's or the creator's.
    void ChooseWorkingFormat(D3DFORMAT sourceFormat);
    // The file's image information; an image of another kind raises the refusal given.
    static void ReadImageInfo(const std::wstring& file, D3DRESOURCETYPE type, HRESULT refusal, D3DXIMAGE_INFO& info);
    // A dynamic usage the device cannot honour for the format is dropped.
    void DropUnsupportedDynamicUsage(D3DRESOURCETYPE type);
    // Mip levels the device cannot make are dropped; a chain it makes itself is asked for in full.
    void FitMipLevels(D3DRESOURCETYPE type);

    D3DFORMAT m_nFormat = D3DFMT_UNKNOWN; // of the created top level
    D3DFORMAT m_nWorkingFormat = D3DFMT_UNKNOWN;
    UINT m_nLevelCount = 0;
    IDirect3DBaseTexture9* m_pD3DTexture = nullptr; // no reference of its own: the kind holds it
    std::wstring m_strFileName;
    std::vector<PixelBuffer2D*> m_PixelBuffers; // no references; a buffer clears its slot

private:
    friend class PixelBuffer2D;
};

class Texture2D : public Texture {
public:
    Texture2D(const NameKey& key, ResourceLoader* loader) : Texture(key, loader) {}
    ~Texture2D() override;

    D3DRESOURCETYPE GetResourceType() const override { return D3DRTYPE_TEXTURE; }
    void CreateDeviceObjects() override;
    void ReleaseDeviceObjects() override;

    UINT GetWidth() const { return m_nWidth; }
    UINT GetHeight() const { return m_nHeight; }
    float GetTexelWidth() const { return m_fTexelWidth; }
    float GetTexelHeight() const { return m_fTexelHeight; }
    IDirect3DTexture9* GetD3DTexture2D() const { return m_pTexture; }

    UINT m_nRequestedWidth = 0, m_nRequestedHeight = 0;

protected:
    void LoadImpl() override;
    PixelBuffer2D* MakeBuffer(uint32_t index) override;

private:
    friend class TextureManager;
    // Format, usage and mip levels as the device can have them.
    void ApplyRequirements();
    void ReadBack();

    UINT m_nWidth = 0, m_nHeight = 0;
    float m_fTexelWidth = 1.0f, m_fTexelHeight = 1.0f;
    IDirect3DTexture9* m_pTexture = nullptr; // one reference
};

} // namespace dx
