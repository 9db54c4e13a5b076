/*
 * Holds the states of one drawing, a linked list of texture units and a 32-bit sort key drawn from
 * the pass index and the first two units' textures. A change does not recompute the key at once:
 * NotifyChanged puts the pass on a global dirty list, and GetHash or ProcessPendingPasses computes
 * it later. Destroy likewise only moves the pass to a global deletion list. ProcessPendingPasses
 * empties that list first and then works off the dirty one.
 */
#include "program/scene/Pass.h"

#include "platform/d3d/D3D9States.h"
#include "program/scene/AdapterList.h"
#include "program/scene/Material.h"
#include "program/scene/TextureUnitState.h"

// Heads of two lists threaded through the passes themselves: the dirty list is linked both ways so
// that a pass can leave from the middle, the deletion list only forward through m_pNext.
dx::Pass* g_pDirtyPasses = nullptr;
dx::Pass* g_pDeletedPasses = nullptr;

namespace dx {

namespace {

constexpr DWORD kPerStageConstant = 0x00008000; // D3DPMISCCAPS_PERSTAGECONSTANT
constexpr DWORD kArgTemp = 0x00000400;          // D3DPMISCCAPS_TSSARGTEMP

} // namespace

Pass::Pass(Technique* technique, uintptr_t userData) : m_nUserData(userData)
{
    D3DMATERIAL9& m = m_Material.m_Material;
    m.Diffuse = {1, 1, 1, 1};
    m.Ambient = {1, 1, 1, 0};
    m.Specular = {0, 0, 0, 0};
    m.Emissive = {0, 0, 0, 0};
    m.Power = 0;
    m_Material.m_nDiffuseSource = D3DMCS_COLOR1;
    m_Material.m_nAmbientSource = D3DMCS_MATERIAL;
    m_Material.m_nSpecularSource = D3DMCS_COLOR2;
    m_Material.m_nEmissiveSource = D3DMCS_MATERIAL;
    if (technique) technique->AddPass(this);
}

Pass::Pass(const Pass& s, Technique* technique)
    : m_bLighting(s.m_bLighting), m_bIteratePerLight(s.m_bIteratePerLight), m_bColorWrite(s.m_bColorWrite),
      m_bDepthCheck(s.m_bDepthCheck), m_bDepthWrite(s.m_bDepthWrite), m_bOnlyOneLightType(s.m_bOnlyOneLightType),
      m_nLightType(s.m_nLightType), m_nMaxLights(s.m_nMaxLights), m_nFirstLight(s.m_nFirstLight),
      m_nLightsPerIteration(s.m_nLightsPerIteration), m_nSourceBlend(s.m_nSourceBlend), m_nDestBlend(s.m_nDestBlend),
      m_nAlphaSourceBlend(s.m_nAlphaSourceBlend), m_nAlphaDestBlend(s.m_nAlphaDestBlend), m_nAlphaFunc(s.m_nAlphaFunc),
      m_nAlphaRef(s.m_nAlphaRef), m_nDepthFunc(s.m_nDepthFunc), m_fDepthBias(s.m_fDepthBias),
      m_fSlopeScaledDepthBias(s.m_fSlopeScaledDepthBias), m_nShadeMode(s.m_nShadeMode), m_nFillMode(s.m_nFillMode),
      m_bUnread(s.m_bUnread), m_bOwnFog(s.m_bOwnFog), m_Material(s.m_Material), m_Fog(s.m_Fog), m_Points(s.m_Points)
{
    try {
        for (const TextureUnitState* u = s.m_pFirstUnit; u; u = u->GetNext()) new TextureUnitState(*u, this);
    } catch (...) {
        // No destructor runs for a constructor that throws, so the units copied so far are freed
        // here.
        RemoveAllTextureUnits();
        throw;
    }
    // Joining comes last, so a throw while copying units leaves the technique untouched.
    if (technique) technique->AddPass(this);
}

Pass::~Pass()
{
    RemoveAllTextureUnits();
}

ResourceGroup* Pass::GetResourceGroup() const
{
    const Material* m = m_pTechnique ? m_pTechnique->GetMaterial() : nullptr;
    return m ? m->GetGroup() : nullptr;
}

TextureUnitState* Pass::CreateTextureUnit(Texture* texture, uint32_t coordinateSet)
{
    auto* unit = new TextureUnitState(this);
    try {
        unit->SetTexture(texture, coordinateSet);
    } catch (...) {
        delete unit;
        throw;
    }
    return unit;
}

TextureUnitState* Pass::CreateTextureUnitFromFile(const std::wstring& fileName, uint32_t coordinateSet,
                                                  D3DRESOURCETYPE type)
{
    auto* unit = new TextureUnitState(this);
    try {
        unit->SetTextureName(fileName, coordinateSet, type);
    } catch (...) {
        delete unit;
        throw;
    }
    return unit;
}

void Pass::UnitsChanged()
{
    // Before the first CheckSupport there is no verdict to withdraw, so building up a new pass
    // does not reset its technique.
    if (m_bSupportExamined) {
        m_bSupportExamined = false;
        if (m_pTechnique && m_pTechnique->IsExamined()) m_pTechnique->Reset();
    }
    // GetHash computes an invalid key on demand, so only a valid one has to be withdrawn.
    if (m_bSortKeyValid) NotifyChanged();
}

void Pass::AddTextureUnit(TextureUnitState* unit)
{
    unit->m_pPass = this;
    unit->m_pPrev = m_pLastUnit;
    unit->m_pNext = nullptr;
    if (m_pLastUnit)
        m_pLastUnit->m_pNext = unit;
    else
        m_pFirstUnit = unit;
    m_pLastUnit = unit;
    ++m_nUnitCount;
    UnitsChanged();
}

void Pass::RemoveTextureUnit(TextureUnitState* unit)
{
    // A unit of another pass is ignored; unlinking it here would damage both lists and the count.
    if (!unit || unit->m_pPass != this) return;
    if (unit->m_pPrev)
        unit->m_pPrev->m_pNext = unit->m_pNext;
    else
        m_pFirstUnit = unit->m_pNext;
    if (unit->m_pNext)
        unit->m_pNext->m_pPrev = unit->m_pPrev;
    else
        m_pLastUnit = unit->m_pPrev;
    unit->m_pNext = unit->m_pPrev = nullptr;
    unit->m_pPass = nullptr;
    --m_nUnitCount;
    UnitsChanged();
}

void Pass::RemoveAllTextureUnits()
{
    while (TextureUnitState* u = m_pFirstUnit) {
        m_pFirstUnit = u->m_pNext;
        // The unit is detached before it is deleted: with m_pPass null, a RemoveTextureUnit call
        // for it returns at once instead of unlinking it again.
        u->m_pPass = nullptr;
        u->m_pNext = u->m_pPrev = nullptr;
        delete u;
    }
    m_pLastUnit = nullptr;
    m_nUnitCount = 0;
}

void Pass::NotifyChanged()
{
    m_bSortKeyValid = false;
    // A pass queued for deletion must stay off the dirty list, because ProcessPendingPasses frees
    // the queued passes before it walks the dirty ones.
    if (m_bOnDirtyList || m_bQueuedForDeletion) return;
    m_pPrevDirty = nullptr;
    m_pNextDirty = g_pDirtyPasses;
    if (g_pDirtyPasses) g_pDirtyPasses->m_pPrevDirty = this;
    g_pDirtyPasses = this;
    m_bOnDirtyList = true;
}

void Pass::LeaveDirtyList()
{
    if (!m_bOnDirtyList) return;
    if (m_pPrevDirty)
        m_pPrevDirty->m_pNextDirty = m_pNextDirty;
    else
        g_pDirtyPasses = m_pNextDirty;
    if (m_pNextDirty) m_pNextDirty->m_pPrevDirty = m_pPrevDirty;
    m_pNextDirty = m_pPrevDirty = nullptr;
    m_bOnDirtyList = false;
}

namespace {

// The name hash of the unit's current texture, or of its first frame's; none without a texture.
bool UnitTextureHash(const TextureUnitState* unit, uint32_t& hash)
{
    // Frame 0 must have a texture for there to be a hash at all. It also stands in when the
    // current frame is out of range or empty: frame 5 of 3 gives the hash of frame 0.
    if (!unit || unit->GetFrames().empty() || !unit->GetFrames()[0].m_pTexture) return false;
    const int32_t current = unit->m_nCurrentFrame;
    const Texture* t =
        (current >= 0 && size_t(current) < unit->GetFrames().size() && unit->GetFrames()[size_t(current)].m_pTexture)
            ? unit->GetFrames()[size_t(current)].m_pTexture.get()
            : unit->GetFrames()[0].m_pTexture.get();
    hash = t->GetNameHash();
    return true;
}

} // namespace

void Pass::UpdateSortKey()
{
    // ProcessPendingPasses takes the list head again and again, so its loop ends only because each
    // pass leaves the list here.
    LeaveDirtyList();
    // The index takes the top 4 bits and each hash 14 bits below, so keys order by index first,
    // then by first and second texture. Index 2 with hashes 0x4001 and 5 gives 0x20000000 + 0x4000
    // + 5 = 0x20004005, as the mask cuts 0x4001 to 1. A unit without a texture adds 0.
    uint32_t key = uint32_t(m_nIndex) << 28;
    uint32_t hash = 0;
    if (UnitTextureHash(m_pFirstUnit, hash)) key += (hash & 0x3FFF) << 14;
    if (m_pFirstUnit && UnitTextureHash(m_pFirstUnit->GetNext(), hash)) key += hash & 0x3FFF;
    m_nSortKey = int32_t(key);
    m_bSortKeyValid = true;
}

void Pass::Destroy()
{
    // A second entry into the deletion list would free the pass twice.
    if (m_bQueuedForDeletion) return;
    m_bQueuedForDeletion = true;
    // Illumination passes name their technique without being in its list.
    if (m_pTechnique && !m_bMadeForIllumination) m_pTechnique->RemovePass(this);
    m_pTechnique = nullptr;
    LeaveDirtyList();
    // m_pNext is the technique's link too, so the pass must be out of that list before the field
    // is reused here.
    m_pNext = g_pDeletedPasses;
    g_pDeletedPasses = this;
}

// True when lights could add no colour: lighting or colour writing is off, or diffuse and specular
// are both black. Alpha and emissive do not count.
bool Pass::IsAmbientOnly() const
{
    const D3DMATERIAL9& m = m_Material.m_Material;
    return !m_bLighting || !m_bColorWrite ||
           (m.Diffuse.r == 0 && m.Diffuse.g == 0 && m.Diffuse.b == 0 && m.Specular.r == 0 && m.Specular.g == 0 &&
            m.Specular.b == 0);
}

bool Pass::CheckSupport()
{
    m_bSupportExamined = true;
    // Set to false first, so that each early return below leaves the pass unsupported.
    m_bSupported = false;
    static const D3DCAPS9 none{};
    // Without device information the capabilities read as all zero: the texture operation test is
    // skipped, but separate alpha blending and constant or temporary arguments are refused.
    const D3DCAPS9& caps = g_pDeviceInfo ? g_pDeviceInfo->m_Caps : none;
    if (!(caps.PrimitiveMiscCaps & D3DPMISCCAPS_SEPARATEALPHABLEND) &&
        !(m_nAlphaSourceBlend == D3DBLEND_ONE && m_nAlphaDestBlend == D3DBLEND_ZERO))
        return false;
    for (const TextureUnitState* u = m_pFirstUnit; u; u = u->GetNext()) {
        if (g_pDeviceInfo &&
            (!g_pDeviceInfo->SupportsTextureOp(u->m_nColorOp) || !g_pDeviceInfo->SupportsTextureOp(u->m_nAlphaOp)))
            return false;
        const DWORD args[6] = {u->m_nColorArg1, u->m_nColorArg2, u->m_nColorArg0,
                               u->m_nAlphaArg1, u->m_nAlphaArg2, u->m_nAlphaArg0};
        for (DWORD a : args) {
            if (!(caps.PrimitiveMiscCaps & kPerStageConstant) && a == D3DTA_CONSTANT) return false;
            if (!(caps.PrimitiveMiscCaps & kArgTemp) && a == D3DTA_TEMP) return false;
        }
    }
    m_bSupported = true;
    return true;
}

void Pass::LoadTextures()
{
    if (m_bTexturesLoaded) return;
    TextureUnitState* u = m_pFirstUnit;
    try {
        for (; u; u = u->GetNext()) u->LoadTextures();
    } catch (...) {
        // Here u is the unit that threw, so unloading starts at the one before it and runs
        // backwards. If the third of three units fails, the second and then the first are
        // unloaded, and m_bTexturesLoaded stays false so that a later call tries again.
        for (TextureUnitState* back = u ? u->GetPrev() : m_pLastUnit; back; back = back->GetPrev())
            back->UnloadTextures();
        throw;
    }
    m_bTexturesLoaded = true;
}

void Pass::UnloadTextures()
{
    if (!m_bTexturesLoaded) return;
    m_bTexturesLoaded = false;
    for (TextureUnitState* u = m_pFirstUnit; u; u = u->GetNext()) u->UnloadTextures();
}

void ProcessPendingPasses()
{
    while (Pass* p = g_pDeletedPasses) {
        // The head moves on before the delete, since the link lies inside the pass being freed.
        g_pDeletedPasses = p->m_pNext;
        delete p;
    }
    while (Pass* p = g_pDirtyPasses) p->UpdateSortKey();
}

} // namespace dx
