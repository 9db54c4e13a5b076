#pragma once
// One texture stage of a pass: the bound texture or textures (frames, given
// as objects or by file name), how they are sampled and how their colour and
// alpha are combined.
#include "platform/d3d/D3D9.h"
#include "platform/d3d/D3DXMath.h"
#include "platform/util/RefBase.h"
#include "program/scene/Texture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dx {

class Pass;

struct TextureFrame {
    std::wstring m_strFileName; // empty when the texture was given as an object
    util::ref_ptr<Texture> m_pTexture;
};

class TextureUnitState {
public:
    explicit TextureUnitState(Pass* pass = nullptr);
    // Starts unloaded: a copy takes no use of the frames' textures, so it
    // must give none back.
    TextureUnitState(const TextureUnitState& source, Pass* pass);
    TextureUnitState& operator=(const TextureUnitState&) = delete;
    ~TextureUnitState();

    void SetTexture(Texture* texture, uint32_t coordinateSet = 0);
    void SetTextureName(const std::wstring& fileName, uint32_t coordinateSet = 0,
                        D3DRESOURCETYPE type = D3DRTYPE_TEXTURE);
    void ClearFrames();
    // One more frame of an animated unit, by object or by name; a loaded unit loads it at once.
    void AddFrame(Texture* texture, const std::wstring& fileName = std::wstring());
    // All frames or none: a failure gives back the uses already taken.
    void LoadTextures();
    void LoadFrame(TextureFrame& frame);
    void UnloadTextures();

    // The Direct3D texture of the current frame; null for none.
    IDirect3DBaseTexture9* GetCurrentD3DTexture() const;
    bool IsLoaded() const { return m_bLoaded; }
    Pass* GetPass() const { return m_pPass; }
    TextureUnitState* GetNext() const { return m_pNext; }
    TextureUnitState* GetPrev() const { return m_pPrev; }
    const std::vector<TextureFrame>& GetFrames() const { return m_Frames; }

    bool m_bAlphaFromLuminance = false;
    bool m_bTextureMatrixEnabled = false;
    D3DRESOURCETYPE m_nTextureType = D3DRTYPE_TEXTURE;
    D3DFORMAT m_nFormat = D3DFMT_UNKNOWN; // 0: the file's own
    int32_t m_nMipLevels = -1;            // -1: the texture manager's default
    uint32_t m_nCoordinateSet = 0;
    DWORD m_nMinFilter = 2, m_nMagFilter = 2, m_nMipFilter = 1;
    DWORD m_nAddressU = 1, m_nAddressV = 1, m_nAddressW = 1;
    D3DCOLOR m_nBorderColor = 0;
    DWORD m_nColorOp = 1, m_nColorArg1 = 2, m_nColorArg2 = 1, m_nColorArg0 = 1;
    DWORD m_nAlphaOp = 1, m_nAlphaArg1 = 2, m_nAlphaArg2 = 1, m_nAlphaArg0 = 1;
    D3DCOLOR m_nConstant = 0xFFFFFFFF; // texture factor or stage constant
    DWORD m_nMaxAnisotropy = 1;
    float m_fMipLodBias = 0.0f;
    int32_t m_nCurrentFrame = -1;
    // 0 none, 1 and 2 environment maps, 3 camera-space reflection vector, 4 camera-space normal.
    int32_t m_nEnvironmentMapping = 0;
    util::ref_ptr<util::RefBase> m_pProjector;
    D3DXMATRIX m_TextureMatrix;

private:
    friend class Pass;
    void AttachTo(Pass* pass);
    void NotifyPassChanged();

    Pass* m_pPass = nullptr;
    TextureUnitState* m_pNext = nullptr;
    TextureUnitState* m_pPrev = nullptr;
    bool m_bLoaded = false;
    std::vector<TextureFrame> m_Frames;
};

} // namespace dx
