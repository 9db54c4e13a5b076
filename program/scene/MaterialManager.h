#pragma once
// Materials by name, with the engine's three default materials.
#include "program/scene/Material.h"
#include "program/scene/ResourceManager.h"

namespace dx {

class MaterialManager : public ResourceManager {
public:
    MaterialManager();
    ~MaterialManager() override;

    // An empty material, or the existing one of the name.
    util::ref_ptr<Material> Create(const std::string& name, ResourceGroup* group);
    util::ref_ptr<Material> CreateCopy(const std::string& name, const Material& source, ResourceGroup* group);

    // Made on first use in the group "Internal", each with one technique of one pass.
    const util::ref_ptr<Material>& GetDefaultMaterial();
    const util::ref_ptr<Material>& GetDefaultNoLightingMaterial();
    const util::ref_ptr<Material>& GetDefaultOverlayMaterial();

private:
    const util::ref_ptr<Material>& GetDefault(util::ref_ptr<Material>& slot, const char* name, int kind);

    util::ref_ptr<Material> m_pDefault;
    util::ref_ptr<Material> m_pDefaultNoLighting;
    util::ref_ptr<Material> m_pDefaultOverlay;
};

} // namespace dx

extern dx::MaterialManager* g_pMaterialManager;
