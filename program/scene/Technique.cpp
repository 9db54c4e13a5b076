/*
 * Keeps a material's passes in a doubly linked list and derives from them a second, singly linked
 * list for drawing light by light. That illumination list mixes the technique's own passes with
 * copies made for it, told apart by m_bMadeForIllumination. Changes to the pass list discard it,
 * and Reset also drops the support result and the material's choice of best technique. Support is
 * decided by the first pass, while loading looks at each pass by itself.
 */
#include "program/scene/Technique.h"

#include "platform/d3d/D3D9States.h"
#include "program/scene/Material.h"
#include "program/scene/TextureUnitState.h"

namespace dx {

namespace {

bool IsBlack(const D3DCOLORVALUE& c)
{
    return c.r == 0 && c.g == 0 && c.b == 0;
}
void Blacken(D3DCOLORVALUE& c)
{
    c.r = c.g = c.b = 0;
}

} // namespace

Technique::Technique(Material* material)
{
    if (material) material->AddTechnique(this);
}

Technique::Technique(const Technique& source, Material* material)
{
    try {
        for (const Pass* p = source.m_pFirstPass; p; p = p->m_pNext) new Pass(*p, this);
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the passes copied so far
        // are released here.
        RemoveAllPasses();
        throw;
    }
    // The material hears of the technique only after the copying, so a throw above leaves no
    // half-built technique in it.
    if (material) material->AddTechnique(this);
}

Technique::~Technique()
{
    if (m_pMaterial) m_pMaterial->RemoveTechnique(this);
    RemoveAllPasses();
}

Pass* Technique::CreatePass(uintptr_t userData)
{
    return new Pass(this, userData);
}

void Technique::AddPass(Pass* pass)
{
    pass->m_pTechnique = this;
    pass->m_pPrev = m_pLastPass;
    pass->m_pNext = nullptr;
    if (m_pLastPass)
        m_pLastPass->m_pNext = pass;
    else
        m_pFirstPass = pass;
    m_pLastPass = pass;
    pass->m_nIndex = int32_t(m_nPassCount++);
    if (pass->m_bSortKeyValid) pass->NotifyChanged();
    // An earlier examination may rest on a different first pass, so it is dropped.
    if (m_bExamined) Reset();
}

void Technique::RemovePass(Pass* pass)
{
    // Passes made for illumination name this technique as theirs but are not in the pass list;
    // unlinking one would spoil the ends and the count. A removed pass is not destroyed here.
    if (!pass || pass->m_pTechnique != this || pass->m_bMadeForIllumination) return;
    --m_nPassCount;
    Pass* later = pass->m_pNext;
    if (pass->m_pPrev)
        pass->m_pPrev->m_pNext = pass->m_pNext;
    else
        m_pFirstPass = pass->m_pNext;
    if (pass->m_pNext)
        pass->m_pNext->m_pPrev = pass->m_pPrev;
    else
        m_pLastPass = pass->m_pPrev;
    pass->m_pNext = pass->m_pPrev = nullptr;
    pass->m_pTechnique = nullptr;
    for (Pass* p = later; p; p = p->m_pNext) {
        // Indices stay equal to list positions: when pass 1 of 0 to 3 goes, 2 and 3 become 1 and
        // 2.
        --p->m_nIndex;
        if (p->m_bSortKeyValid) p->NotifyChanged();
    }
    if (m_bExamined)
        Reset();
    else
        // The illumination list may hold the pass itself: it is built again.
        DestroyIlluminationPasses();
}

Pass* Technique::GetPass(uint32_t index) const
{
    if (index >= m_nPassCount) return nullptr;
    Pass* p = m_pFirstPass;
    while (index-- && p) p = p->m_pNext;
    return p;
}

void Technique::DestroyIlluminationPasses()
{
    Pass* p = m_pFirstIllumination;
    m_pFirstIllumination = m_pLastIllumination = nullptr;
    while (p) {
        // Read before Destroy, after which the pass may be gone. The technique's own passes are
        // merely unlinked.
        Pass* next = p->m_pNextIllumination;
        p->m_pNextIllumination = nullptr;
        if (p->m_bMadeForIllumination) p->Destroy();
        p = next;
    }
}

void Technique::Reset()
{
    m_bExamined = false;
    DestroyIlluminationPasses();
    if (m_pMaterial) m_pMaterial->ForgetBestTechnique();
}

void Technique::RemoveAllPasses()
{
    // The illumination list can point at the passes destroyed below, so it has to go first.
    DestroyIlluminationPasses();
    while (Pass* p = m_pFirstPass) {
        m_pFirstPass = p->m_pNext;
        p->m_pNext = p->m_pPrev = nullptr;
        p->m_pTechnique = nullptr;
        p->Destroy();
    }
    m_pLastPass = nullptr;
    m_nPassCount = 0;
}

bool Technique::CheckSupport()
{
    m_bSupported = false;
    // A technique without passes counts as examined and unsupported.
    if (!m_pFirstPass) {
        m_bExamined = true;
        return false;
    }
    if (!m_pFirstPass->m_bSupportExamined) m_pFirstPass->CheckSupport();
    // Examined either way: an unsupported first pass is not looked at again.
    m_bExamined = true;
    m_bSupported = m_pFirstPass->m_bSupported;
    return m_bSupported;
}

void Technique::Load()
{
    if (m_bLoaded) return;
    Pass* p = m_pFirstPass;
    try {
        for (; p; p = p->m_pNext) {
            if (!p->m_bSupportExamined) p->CheckSupport();
            if (p->m_bSupported) p->LoadTextures();
        }
    } catch (...) {
        // Rolls back the passes before the one that threw, last first. m_bLoaded stays false, so a
        // later call tries again from the start.
        for (Pass* back = p ? p->m_pPrev : m_pLastPass; back; back = back->m_pPrev) back->UnloadTextures();
        throw;
    }
    m_bLoaded = true;
}

void Technique::Unload()
{
    m_bLoaded = false;
    for (Pass* p = m_pLastPass; p; p = p->m_pPrev) p->UnloadTextures();
}

void Technique::AppendIllumination(Pass* pass, int32_t stage)
{
    // A pass can stand in the list only once, since its stage and its single link are overwritten
    // here.
    pass->m_nIlluminationStage = stage;
    pass->m_pNextIllumination = nullptr;
    if (m_pLastIllumination)
        m_pLastIllumination->m_pNextIllumination = pass;
    else
        m_pFirstIllumination = pass;
    m_pLastIllumination = pass;
}

Pass* Technique::MakeIlluminationCopy(const Pass& source, int32_t stage, bool keepUnits)
{
    // Copied with no technique, so that it stays out of the pass list; the technique and the
    // source's index are set by hand below.
    auto* copy = new Pass(source, nullptr);
    if (!keepUnits) {
        if (copy->m_nAlphaFunc == D3DCMP_ALWAYS) {
            copy->RemoveAllTextureUnits();
        } else {
            // The texture's alpha still drives the alpha test.
            for (TextureUnitState* u = copy->m_pFirstUnit; u; u = u->GetNext()) {
                // The colour stage passes on what it receives, so the texture no longer tints the
                // result, while the alpha settings stay as copied.
                u->m_nColorOp = D3DTOP_SELECTARG1;
                u->m_nColorArg1 = u->m_nColorArg2 = D3DTA_CURRENT;
            }
        }
    }
    copy->m_pTechnique = this;
    copy->m_nIndex = source.m_nIndex;
    copy->m_bMadeForIllumination = true;
    AppendIllumination(copy, stage);
    return copy;
}

void Technique::BuildIlluminationPasses()
{
    // Appends without clearing, so the list must be empty on entry. The stage only moves forward,
    // and one pass can go through all three in a single turn: a lit, textured pass with ambient
    // and diffuse colour yields an ambient copy, a per-light copy and a decal copy.
    enum { AMBIENT, PER_LIGHT, DECAL } stage = AMBIENT;
    bool haveAmbient = false;
    for (Pass* p = m_pFirstPass; p;) {
        D3DMATERIAL9& m = p->m_Material.m_Material;
        if (stage == AMBIENT) {
            if (p->IsAmbientOnly()) {
                AppendIllumination(p, 0);
                haveAmbient = true;
                p = p->m_pNext;
                continue;
            }
            if (!IsBlack(m.Ambient) || !IsBlack(m.Emissive) || p->m_nAlphaFunc != D3DCMP_ALWAYS) {
                D3DMATERIAL9& c = MakeIlluminationCopy(*p, 0, false)->m_Material.m_Material;
                Blacken(c.Diffuse);
                Blacken(c.Specular);
                c.Specular.a = 1;
                haveAmbient = true;
            } else if (!haveAmbient) {
                // The light copies add to what is already in the target, so with no ambient pass
                // so far a black one is put in to give them a base.
                auto* black = new Pass(nullptr, 0);
                black->m_Material.m_Material.Ambient.r = black->m_Material.m_Material.Ambient.g =
                    black->m_Material.m_Material.Ambient.b = 0;
                black->m_Material.m_Material.Diffuse = {0, 0, 0, 1};
                black->m_pTechnique = this;
                black->m_nIndex = p->m_nIndex;
                black->m_bMadeForIllumination = true;
                AppendIllumination(black, 0);
                haveAmbient = true;
            }
            // There is no continue here: the same pass is looked at again for its light and
            // texture parts.
            stage = PER_LIGHT;
        }
        if (stage == PER_LIGHT) {
            if (p->m_bIteratePerLight) {
                AppendIllumination(p, 1);
                p = p->m_pNext;
                continue;
            }
            if (p->m_bLighting && (!IsBlack(m.Diffuse) || !IsBlack(m.Specular))) {
                Pass* light = MakeIlluminationCopy(*p, 1, false);
                Blacken(light->m_Material.m_Material.Ambient);
                Blacken(light->m_Material.m_Material.Emissive);
                // Source and target are summed, so each light adds its share to the ambient
                // result.
                light->m_nSourceBlend = light->m_nDestBlend = D3DBLEND_ONE;
            }
            stage = DECAL;
        }
        // From here on a pass matters only for its textures; one without units adds nothing.
        if (p->m_nUnitCount) {
            if (p->m_bLighting) {
                Pass* decal = MakeIlluminationCopy(*p, 2, true);
                D3DMATERIAL9& c = decal->m_Material.m_Material;
                Blacken(c.Ambient);
                Blacken(c.Diffuse);
                Blacken(c.Specular);
                Blacken(c.Emissive);
                c.Specular.a = 1;
                decal->m_bLighting = false;
                // Multiplies the target by the texture colour and drops the source term: lit 0.8
                // under texture 0.5 gives 0.4. Lighting is off, as the light is already in the
                // target.
                decal->m_nSourceBlend = D3DBLEND_DESTCOLOR;
                decal->m_nDestBlend = D3DBLEND_ZERO;
            } else {
                AppendIllumination(p, 2);
            }
        }
        p = p->m_pNext;
    }
}

} // namespace dx
