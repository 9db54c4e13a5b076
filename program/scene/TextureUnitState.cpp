/*
 * Holds the frames of one texture stage and keeps their use counts balanced. Setting a texture or
 * a file name replaces the frame list, and a unit that was loaded before loads the new frame at
 * once. LoadTextures takes one use of each frame's texture and UnloadTextures gives it back, with
 * m_bLoaded deciding whether there is anything to give back. Named frames get their texture from
 * the texture manager on their first load. Changes to the frames are reported to the pass.
 */
#include "program/scene/TextureUnitState.h"

#include "platform/d3d/D3D9States.h"
#include "program/scene/Pass.h"
#include "program/scene/TextureManager.h"

namespace dx {

TextureUnitState::TextureUnitState(Pass* pass)
{
    D3DXMatrixIdentity(&m_TextureMatrix);
    // The count is read before AttachTo adds this unit, so zero means this is the pass's first
    // stage. It modulates colour and takes alpha from its first argument; later stages keep the
    // default operation 1, D3DTOP_DISABLE.
    if (pass && pass->GetTextureUnitCount() == 0) {
        m_nColorOp = D3DTOP_MODULATE;
        m_nAlphaOp = D3DTOP_SELECTARG1;
    }
    AttachTo(pass);
}

TextureUnitState::TextureUnitState(const TextureUnitState& s, Pass* pass)
    : m_bAlphaFromLuminance(s.m_bAlphaFromLuminance), m_bTextureMatrixEnabled(s.m_bTextureMatrixEnabled),
      m_nTextureType(s.m_nTextureType), m_nFormat(s.m_nFormat), m_nMipLevels(s.m_nMipLevels),
      m_nCoordinateSet(s.m_nCoordinateSet), m_nMinFilter(s.m_nMinFilter), m_nMagFilter(s.m_nMagFilter),
      m_nMipFilter(s.m_nMipFilter), m_nAddressU(s.m_nAddressU), m_nAddressV(s.m_nAddressV), m_nAddressW(s.m_nAddressW),
      m_nBorderColor(s.m_nBorderColor), m_nColorOp(s.m_nColorOp), m_nColorArg1(s.m_nColorArg1),
      m_nColorArg2(s.m_nColorArg2), m_nColorArg0(s.m_nColorArg0), m_nAlphaOp(s.m_nAlphaOp),
      m_nAlphaArg1(s.m_nAlphaArg1), m_nAlphaArg2(s.m_nAlphaArg2), m_nAlphaArg0(s.m_nAlphaArg0),
      m_nConstant(s.m_nConstant), m_nMaxAnisotropy(s.m_nMaxAnisotropy), m_fMipLodBias(s.m_fMipLodBias),
      m_nCurrentFrame(s.m_nCurrentFrame), m_nEnvironmentMapping(s.m_nEnvironmentMapping), m_pProjector(s.m_pProjector),
      m_TextureMatrix(s.m_TextureMatrix), m_Frames(s.m_Frames)
{
    AttachTo(pass);
}

TextureUnitState::~TextureUnitState()
{
    // The uses must go back while m_Frames still exists; dropping the references alone would not
    // lower the use counts.
    UnloadTextures();
    if (m_pPass) m_pPass->RemoveTextureUnit(this);
}

void TextureUnitState::AttachTo(Pass* pass)
{
    if (pass) pass->AddTextureUnit(this);
}

void TextureUnitState::NotifyPassChanged()
{
    if (m_pPass && m_pPass->IsSortKeyValid()) m_pPass->NotifyChanged();
}

IDirect3DBaseTexture9* TextureUnitState::GetCurrentD3DTexture() const
{
    // The negative test comes first because -1, the mark for no frame, would become a huge index
    // once cast to size_t.
    if (m_nCurrentFrame < 0 || size_t(m_nCurrentFrame) >= m_Frames.size()) return nullptr;
    const Texture* t = m_Frames[size_t(m_nCurrentFrame)].m_pTexture.get();
    return t ? t->GetD3DTexture() : nullptr;
}

void TextureUnitState::SetTexture(Texture* texture, uint32_t coordinateSet)
{
    // ClearFrames resets m_bLoaded, so the old state is saved first to decide whether the new
    // frame must be loaded.
    const bool wasLoaded = m_bLoaded;
    ClearFrames();
    if (!texture) return;
    m_nTextureType = texture->GetResourceType();
    m_nCoordinateSet = coordinateSet;
    m_Frames.push_back(TextureFrame{std::wstring(), texture});
    if (wasLoaded) {
        try {
            LoadTextures();
        } catch (...) {
            // A failed load leaves the unit empty and unloaded with current frame -1; the earlier
            // frames do not come back.
            m_Frames.pop_back();
            throw;
        }
    }
    NotifyPassChanged();
    m_nCurrentFrame = 0;
}

void TextureUnitState::SetTextureName(const std::wstring& fileName, uint32_t coordinateSet, D3DRESOURCETYPE type)
{
    const bool wasLoaded = m_bLoaded;
    ClearFrames();
    if (fileName.empty()) return;
    m_nTextureType = type;
    m_nCoordinateSet = coordinateSet;
    m_Frames.push_back(TextureFrame{fileName, nullptr});
    if (wasLoaded) {
        try {
            LoadTextures();
        } catch (...) {
            m_Frames.pop_back();
            throw;
        }
    }
    NotifyPassChanged();
    m_nCurrentFrame = 0;
}

void TextureUnitState::ClearFrames()
{
    // Unloading walks m_Frames, so it has to run before the list is emptied.
    UnloadTextures();
    m_Frames.clear();
    m_nCurrentFrame = -1;
    m_bLoaded = false;
    NotifyPassChanged();
}

void TextureUnitState::AddFrame(Texture* texture, const std::wstring& fileName)
{
    TextureFrame frame{fileName, texture};
    // Loading comes before the frame is stored, so a load that throws leaves the list as it was.
    if (m_bLoaded) LoadFrame(frame);
    m_Frames.push_back(std::move(frame));
    if (m_nCurrentFrame < 0) m_nCurrentFrame = 0;
    NotifyPassChanged();
}

void TextureUnitState::LoadTextures()
{
    if (m_bLoaded) return;
    size_t i = 0;
    try {
        for (; i < m_Frames.size(); ++i) LoadFrame(m_Frames[i]);
    } catch (...) {
        // i is the frame that failed and took no use, so the walk starts just below it: if frame 2
        // throws, frames 1 and 0 are unloaded. m_bLoaded is still false, so a later call tries all
        // frames again.
        while (i-- > 0)
            if (m_Frames[i].m_pTexture) m_Frames[i].m_pTexture->Unload();
        throw;
    }
    m_bLoaded = true;
}

void TextureUnitState::LoadFrame(TextureFrame& frame)
{
    // This covers textures given as objects and also named ones found by an earlier load, since
    // unloading keeps the reference in the frame.
    if (frame.m_pTexture) {
        frame.m_pTexture->Load();
        return;
    }
    // Without a manager the frame stays without a texture, yet LoadTextures still counts the unit
    // as loaded; the other loops therefore test m_pTexture.
    if (!g_pTextureManager) return;
    TextureRequest request;
    // The file name doubles as the resource name, so units that name the same file ask for the
    // same texture.
    request.m_strName = frame.m_strFileName;
    request.m_strFileName = frame.m_strFileName;
    request.m_pGroup = m_pPass ? m_pPass->GetResourceGroup() : nullptr;
    request.m_nMipLevels = m_nMipLevels;
    request.m_bAlphaFromLuminance = m_bAlphaFromLuminance;
    request.m_nFormat = m_nFormat;
    request.m_nPool = D3DPOOL_MANAGED;
    bool created = false;
    util::ref_ptr<Texture> texture;
    switch (m_nTextureType) {
    case D3DRTYPE_TEXTURE:
        request.m_nUsage = D3DUSAGE_AUTOGENMIPMAP;
        texture = g_pTextureManager->Load(request, &created);
        break;
    case D3DRTYPE_VOLUMETEXTURE: texture = g_pTextureManager->LoadVolume(request, &created); break;
    case D3DRTYPE_CUBETEXTURE:
        request.m_nUsage = D3DUSAGE_AUTOGENMIPMAP;
        texture = g_pTextureManager->LoadCube(request, &created);
        break;
    default: return;
    }
    // A texture another user made already gives this frame a use of its own,
    // so that the frame's unload gives back only what it took.
    if (texture && !created) texture->Load();
    frame.m_pTexture = texture;
}

void TextureUnitState::UnloadTextures()
{
    if (!m_bLoaded) return;
    // Clearing the flag makes a second call do nothing, so no use is given back twice.
    m_bLoaded = false;
    for (TextureFrame& f : m_Frames)
        if (f.m_pTexture) f.m_pTexture->Unload();
}

} // namespace dx
