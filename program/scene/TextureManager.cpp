/*
 * Turns texture requests into named resources, creating through GetOrCreate and publishing the
 * manager in a global pointer. The three loading methods share one template and differ only in the
 * class they create. File textures get their settings and then load by name, while CreateManual
 * only records what the caller wants and leaves the device objects for later.
 */
#include "program/scene/TextureManager.h"

#include "platform/fw/CodePage.h"
#include "program/scene/CubeTexture.h"
#include "program/scene/Texture3D.h"

dx::TextureManager* g_pTextureManager = nullptr;

namespace dx {

TextureManager::TextureManager()
{
    g_pTextureManager = this;
}

TextureManager::~TextureManager()
{
    if (g_pTextureManager == this) g_pTextureManager = nullptr;
}

template <class T>
util::ref_ptr<Texture> TextureManager::LoadKind(const TextureRequest& r, bool* created)
{
    bool made = false;
    util::ref_ptr<T> texture = GetOrCreate<T>(
        fw::ToUtf8(r.m_strName), r.m_pGroup,
        [&](const NameKey& key) {
            // Set only when the factory runs, which is how the caller learns that this request
            // made the object.
            made = true;
            // With no loader, a reset of a used default-pool texture goes through LoadImpl and
            // reads the file again.
            return new T(key, nullptr);
        },
        [&](T& t) {
            t.m_nUsage = r.m_nUsage;
            t.m_nPool = r.m_nPool;
            t.m_nRequestedFormat = r.m_nFormat;
            // A negative count selects the manager's default, while 0 is passed on and asks for a
            // full chain.
            t.m_nMipLevels = UINT(r.m_nMipLevels < 0 ? m_nDefaultMipLevels : r.m_nMipLevels);
            t.m_nIntegerDepth = m_nIntegerDepth;
            t.m_nFloatDepth = m_nFloatDepth;
            t.m_bLuminanceAsAlpha = r.m_bAlphaFromLuminance;
            // Must stay last: it loads at once, and loading reads the usage, pool, format and
            // depths set above.
            t.SetFileName(r.m_strFileName);
        });
    if (created) *created = made;
    return texture;
}

util::ref_ptr<Texture> TextureManager::Load(const TextureRequest& r, bool* created)
{
    return LoadKind<Texture2D>(r, created);
}

util::ref_ptr<Texture> TextureManager::LoadVolume(const TextureRequest& r, bool* created)
{
    return LoadKind<Texture3D>(r, created);
}

util::ref_ptr<Texture> TextureManager::LoadCube(const TextureRequest& r, bool* created)
{
    return LoadKind<CubeTexture>(r, created);
}

util::ref_ptr<Texture2D> TextureManager::CreateManual(const std::string& name, ResourceGroup* group, UINT width,
                                                      UINT height, int32_t mipLevels, D3DFORMAT format, DWORD usage,
                                                      D3DPOOL pool, ResourceLoader* loader)
{
    return GetOrCreate<Texture2D>(
        name, group, [&](const NameKey& key) { return new Texture2D(key, loader); },
        [&](Texture2D& t) {
            t.m_nRequestedWidth = width;
            t.m_nRequestedHeight = height;
            // Its creator reads the size before the device objects exist.
            t.m_nWidth = width;
            t.m_nHeight = height;
            // A zero width gives a step of 1, matching the one-texel size CreateDeviceObjects will
            // use.
            t.m_fTexelWidth = width ? 1.0f / float(width) : 1.0f;
            t.m_fTexelHeight = height ? 1.0f / float(height) : 1.0f;
            t.m_nRequestedFormat = format;
            t.m_nUsage = usage;
            t.m_nPool = pool;
            t.m_nMipLevels = UINT(mipLevels < 0 ? m_nDefaultMipLevels : mipLevels);
            t.m_nIntegerDepth = m_nIntegerDepth;
            t.m_nFloatDepth = m_nFloatDepth;
        });
}

} // namespace dx
