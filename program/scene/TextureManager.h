#pragma once
// Gets or makes textures by name: the three kinds from files, and empty 2D
// textures that their creator fills.
#include "platform/d3d/D3D9.h"
#include "platform/util/RefBase.h"
#include "program/scene/ResourceManager.h"
#include "program/scene/Texture.h"

#include <string>

namespace dx {

class ResourceGroup;

// What one texture by name asks for.
struct TextureRequest {
    std::wstring m_strName;     // resource name
    std::wstring m_strFileName; // file to load
    ResourceGroup* m_pGroup = nullptr;
    int32_t m_nMipLevels = -1; // negative: the manager's default
    bool m_bAlphaFromLuminance = false;
    D3DFORMAT m_nFormat = D3DFMT_UNKNOWN;
    DWORD m_nUsage = 0;
    D3DPOOL m_nPool = D3DPOOL_MANAGED;
};

class TextureManager : public ResourceManager {
public:
    TextureManager();
    ~TextureManager() override;

    // The texture by that name. A new one is loaded from its file (use count
    // 1) and created is set; an existing one is returned unchanged. A file
    // that cannot be loaded leaves no texture of that name behind.
    virtual util::ref_ptr<Texture> Load(const TextureRequest& request, bool* created = nullptr);
    virtual util::ref_ptr<Texture> LoadVolume(const TextureRequest& request, bool* created = nullptr);
    virtual util::ref_ptr<Texture> LoadCube(const TextureRequest& request, bool* created = nullptr);
    // Not loaded and without device objects: a loader fills it on its first
    // load, or the caller creates it and fills its levels.
    util::ref_ptr<Texture2D> CreateManual(const std::string& name, ResourceGroup* group, UINT width, UINT height,
                                          int32_t mipLevels, D3DFORMAT format, DWORD usage, D3DPOOL pool,
                                          ResourceLoader* loader);

private:
    template <class T>
    util::ref_ptr<Texture> LoadKind(const TextureRequest& request, bool* created);

    // Textures keep the texel depth of their source and get full mip chains.
    static constexpr int32_t m_nIntegerDepth = 0;
    static constexpr int32_t m_nFloatDepth = 0;
    static constexpr int32_t m_nDefaultMipLevels = 0;
};

} // namespace dx

extern dx::TextureManager* g_pTextureManager;
