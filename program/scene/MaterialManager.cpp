/*
 * Creates materials by name through the resource manager's GetOrCreate and builds the three
 * default materials on demand. Each default has its own slot; GetDefault fills it on the first
 * request and later requests return the same material. The constructor publishes the manager in
 * g_pMaterialManager.
 */
#include "program/scene/MaterialManager.h"

#include "platform/d3d/D3D9States.h"

dx::MaterialManager* g_pMaterialManager = nullptr;

namespace dx {

namespace {

ResourceGroup* InternalGroup()
{
    return g_pResourceGroupManager ? g_pResourceGroupManager->GetInternalGroup() : nullptr;
}

} // namespace

MaterialManager::MaterialManager()
{
    g_pMaterialManager = this;
}

MaterialManager::~MaterialManager()
{
    // A manager created later may have taken over the global pointer, which must then stay as it
    // is.
    if (g_pMaterialManager == this) g_pMaterialManager = nullptr;
}

util::ref_ptr<Material> MaterialManager::Create(const std::string& name, ResourceGroup* group)
{
    return GetOrCreate<Material>(name, group, [](const NameKey& key) { return new Material(key); });
}

util::ref_ptr<Material> MaterialManager::CreateCopy(const std::string& name, const Material& source,
                                                    ResourceGroup* group)
{
    return GetOrCreate<Material>(name, group, [&](const NameKey& key) { return new Material(key, source); });
}

const util::ref_ptr<Material>& MaterialManager::GetDefault(util::ref_ptr<Material>& slot, const char* name, int kind)
{
    if (slot) return slot;
    util::ref_ptr<Material> material = Create(name, InternalGroup());
    // Added whatever techniques a material of the name has already.
    Pass* pass = material->CreateTechnique()->CreatePass();
    // Kind 0 keeps the pass as created, 1 turns lighting off, and 2 also turns off depth use and
    // blends by source alpha: at alpha 0.25, a quarter of the new colour and three quarters of the
    // old.
    if (kind == 1) pass->m_bLighting = false;
    if (kind == 2) {
        pass->m_bLighting = false;
        pass->m_bDepthCheck = false;
        pass->m_bDepthWrite = false;
        pass->m_nSourceBlend = D3DBLEND_SRCALPHA;
        pass->m_nDestBlend = D3DBLEND_INVSRCALPHA;
    }
    // Filled last, so an exception above leaves the slot empty and the next call tries again.
    slot = material;
    return slot;
}

const util::ref_ptr<Material>& MaterialManager::GetDefaultMaterial()
{
    return GetDefault(m_pDefault, "Default", 0);
}

const util::ref_ptr<Material>& MaterialManager::GetDefaultNoLightingMaterial()
{
    return GetDefault(m_pDefaultNoLighting, "DefaultNL", 1);
}

const util::ref_ptr<Material>& MaterialManager::GetDefaultOverlayMaterial()
{
    return GetDefault(m_pDefaultOverlay, "DefaultOverlay", 2);
}

} // namespace dx
