#pragma once
// Gets or makes textures by name: the three kinds, each from a file.
#include "platform/d3d/D3D9.h"
#include "platform/util/RefBase.h"

#include "program/scene/Texture.h"

#include <string>

namespace dx {

class ResourceGroup;

// What one texture by name asks for.
struct TextureRequest {
    std::wstring m_strName;     // resource name
    std::wstring m_strFileName; // file to load
    ResourceGroup* m_pGroup = nullptr;
    int32_t m_nMipLevels = -1; // -1: the manager's default
    bool m_bAlphaFromLuminance = false;
    D3DFORMAT m_nFormat = D3DFMT_UNKNOWN;
    DWORD m_nUsage = 0;
    D3DPOOL m_nPool = D3DPOOL_MANAGED;
};

class TextureManager {
public:
    virtual ~TextureManager() = default;
    // The texture by that name. A new one is loaded from its file (use count
    // 1) and created is set; an existing one is returned unchanged.
    virtual util::ref_ptr<Texture> Load(const TextureRequest& request, bool* created) = 0;
    virtual util::ref_ptr<Texture> LoadVolume(const TextureRequest& request, bool* created) = 0;
    virtual util::ref_ptr<Texture> LoadCube(const TextureRequest& request, bool* created) = 0;
};

} // namespace dx

extern dx::TextureManager* g_pTextureManager;
