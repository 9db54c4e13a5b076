#pragma once
// One pass of a technique: the device states and texture units a draw uses.
// This holds the texture-unit list and the recompilation signal the units use.
#include <cstdint>

namespace dx {

class ResourceGroup;
class TextureUnitState;

class Pass {
public:
    Pass() = default;
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
    // The pass owns its units.
    virtual ~Pass();

    // Appended at the tail.
    void AddTextureUnit(TextureUnitState* unit);
    void RemoveTextureUnit(TextureUnitState* unit);
    TextureUnitState* GetFirstTextureUnit() const { return m_pFirstUnit; }
    uint32_t GetTextureUnitCount() const { return m_nUnitCount; }

    // A compiled pass goes back to the passes to recompile.
    virtual void NotifyChanged() { m_bCompiled = false; }
    bool IsCompiled() const { return m_bCompiled; }
    void SetCompiled(bool compiled) { m_bCompiled = compiled; }
    // The group of the material that owns the pass; textures made by name go there.
    ResourceGroup* GetResourceGroup() const { return m_pGroup; }
    void SetResourceGroup(ResourceGroup* group) { m_pGroup = group; }

private:
    TextureUnitState* m_pFirstUnit = nullptr;
    TextureUnitState* m_pLastUnit = nullptr;
    uint32_t m_nUnitCount = 0;
    bool m_bCompiled = false;
    ResourceGroup* m_pGroup = nullptr;
};

} // namespace dx
