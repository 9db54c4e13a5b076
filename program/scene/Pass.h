#pragma once
// One pass of a technique: the fixed-function states of one drawing of the
// geometry and its texture units. Passes end through Destroy and are freed
// when the render queue is next cleared, so that the queue never holds a
// dead pass.
#include "platform/util/RefBase.h"
#include "program/scene/RenderSystem.h"

#include <cstdint>

namespace dx {

class ResourceGroup;
class Technique;
class Texture;
class TextureUnitState;

class Pass {
public:
    Pass(Technique* technique, uintptr_t userData);
    // Every setting but the links, the units' list, the programs, the key,
    // the examination and the user data; the units are copied.
    Pass(const Pass& source, Technique* technique);
    Pass& operator=(const Pass&) = delete;

    TextureUnitState* CreateTextureUnit(Texture* texture, uint32_t coordinateSet = 0);
    TextureUnitState* CreateTextureUnitFromFile(const std::wstring& fileName, uint32_t coordinateSet = 0,
                                                D3DRESOURCETYPE type = D3DRTYPE_TEXTURE);
    void AddTextureUnit(TextureUnitState* unit);
    void RemoveTextureUnit(TextureUnitState* unit);
    // No change notice.
    void RemoveAllTextureUnits();
    TextureUnitState* GetFirstTextureUnit() const { return m_pFirstUnit; }
    uint32_t GetTextureUnitCount() const { return m_nUnitCount; }

    // The sort key is invalid and the pass on the dirty list.
    void NotifyChanged();
    void UpdateSortKey();
    // Queues the pass for freeing, once; it stays valid until ProcessPendingPasses.
    void Destroy();
    bool IsAmbientOnly() const;
    bool CheckSupport();
    void LoadTextures();
    void UnloadTextures();

    Technique* GetTechnique() const { return m_pTechnique; }
    int32_t GetIndex() const { return m_nIndex; }
    Pass* GetNext() const { return m_pNext; }
    Pass* GetNextIllumination() const { return m_pNextIllumination; }
    Pass* GetNextDirty() const { return m_pNextDirty; }
    // The sort key, brought up to date first when the pass changed.
    uint32_t GetHash()
    {
        if (!m_bSortKeyValid) UpdateSortKey();
        return uint32_t(m_nSortKey);
    }
    int32_t GetSortKey() const { return m_nSortKey; }
    bool IsSortKeyValid() const { return m_bSortKeyValid; }
    bool IsSupported() const { return m_bSupported; }
    bool IsQueuedForDeletion() const { return m_bQueuedForDeletion; }
    bool IsMadeForIllumination() const { return m_bMadeForIllumination; }
    int32_t GetIlluminationStage() const { return m_nIlluminationStage; }
    uintptr_t GetUserData() const { return m_nUserData; }
    void SetUserData(uintptr_t data) { m_nUserData = data; }
    // The group of the owning material; textures made by name go there.
    ResourceGroup* GetResourceGroup() const;

    util::ref_ptr<util::RefBase> m_pProgram; // takes over the world transforms when present
    util::ref_ptr<util::RefBase> m_pProgram2;
    bool m_bLighting = true;
    bool m_bIteratePerLight = false;
    bool m_bColorWrite = true;
    bool m_bDepthCheck = true;
    bool m_bDepthWrite = true;
    bool m_bOnlyOneLightType = true;
    int32_t m_nLightType = 1; // D3DLIGHTTYPE
    uint16_t m_nMaxLights = 8;
    uint16_t m_nFirstLight = 0;
    uint16_t m_nLightsPerIteration = 1;
    int32_t m_nSourceBlend = 2, m_nDestBlend = 1;           // ONE, ZERO: no blending
    int32_t m_nAlphaSourceBlend = 2, m_nAlphaDestBlend = 1; // separate alpha blending
    int32_t m_nAlphaFunc = 8;                               // ALWAYS: no alpha test
    uint8_t m_nAlphaRef = 0;
    int32_t m_nDepthFunc = 4; // LESSEQUAL
    float m_fDepthBias = 0.0f, m_fSlopeScaledDepthBias = 0.0f;
    int32_t m_nShadeMode = 2; // GOURAUD
    int32_t m_nFillMode = 3;  // SOLID
    bool m_bUnread = true;    // kept and copied; nothing reads it
    bool m_bOwnFog = false;
    PassMaterial m_Material;
    FogParameters m_Fog;
    PointParameters m_Points;

private:
    friend class Technique;
    friend void ProcessPendingPasses();
    ~Pass();
    void LeaveDirtyList();
    // The units' settings changed: a compiled pass and technique look again.
    void UnitsChanged();

    Technique* m_pTechnique = nullptr;
    int32_t m_nIndex = -1;
    Pass* m_pNext = nullptr;
    Pass* m_pPrev = nullptr;
    Pass* m_pNextIllumination = nullptr;
    Pass* m_pNextDirty = nullptr;
    Pass* m_pPrevDirty = nullptr;
    bool m_bOnDirtyList = false;
    uint32_t m_nUnitCount = 0;
    TextureUnitState* m_pFirstUnit = nullptr;
    TextureUnitState* m_pLastUnit = nullptr;
    int32_t m_nSortKey = 0;
    bool m_bSortKeyValid = false;
    bool m_bSupported = false;
    bool m_bSupportExamined = false;
    bool m_bQueuedForDeletion = false;
    bool m_bTexturesLoaded = false;
    bool m_bMadeForIllumination = false;
    int32_t m_nIlluminationStage = 0; // 0 ambient, 1 per light, 2 decal
    uintptr_t m_nUserData = 0;
};

// Frees the passes waiting for it and brings every changed sort key up to
// date; the render queue runs it when it is cleared.
void ProcessPendingPasses();

} // namespace dx

extern dx::Pass* g_pDirtyPasses;
extern dx::Pass* g_pDeletedPasses;
