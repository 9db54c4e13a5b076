#pragma once
// How geometry is drawn: a material holds alternative techniques, of which
// the first the device supports is used; a technique holds the passes drawn
// one after the other.
#include "program/scene/Resource.h"
#include "program/scene/Technique.h"

#include <cstdint>

namespace dx {

// Colours in floats, components nominally 0 to 1. Packing truncates each
// component times 255 and keeps its low 8 bits, without clamping.
uint32_t ColorToARGB(const D3DCOLORVALUE& colour);
uint32_t ColorToABGR(const D3DCOLORVALUE& colour);
D3DCOLORVALUE ARGBToColor(uint32_t argb);
D3DCOLORVALUE ABGRToColor(uint32_t abgr);

class Material : public Resource {
public:
    explicit Material(const NameKey& key);
    Material(const NameKey& key, const Material& source);
    ~Material() override;

    Technique* CreateTechnique();
    void AddTechnique(Technique* technique);
    void RemoveTechnique(Technique* technique);
    Technique* GetTechnique(uint32_t index) const;
    Technique* GetFirstTechnique() const { return m_pFirstTechnique; }
    uint32_t GetTechniqueCount() const { return m_nTechniqueCount; }
    // The first technique the device supports; null for none.
    Technique* GetBestTechnique();
    void RemoveAllTechniques();
    void ForgetBestTechnique() { m_bBestRemembered = false; }

    // Read by the render queue only.
    bool m_bSeparateCollection = true;

protected:
    void LoadImpl() override;
    void UnloadImpl() override;

private:
    uint32_t m_nTechniqueCount = 0;
    Technique* m_pFirstTechnique = nullptr;
    Technique* m_pLastTechnique = nullptr;
    Technique* m_pBestTechnique = nullptr;
    bool m_bBestRemembered = false;
};

} // namespace dx
