#pragma once
// How geometry is drawn: a material holds alternative techniques, of which
// the first the device supports is used; a technique holds the passes drawn
// one after the other.
#include "program/scene/Pass.h"
#include "program/scene/Resource.h"

#include <cstdint>

namespace dx {

class Material;

// Colours in floats, components nominally 0 to 1. Packing truncates each
// component times 255 and keeps its low 8 bits, without clamping.
uint32_t ColorToARGB(const D3DCOLORVALUE& colour);
uint32_t ColorToABGR(const D3DCOLORVALUE& colour);
D3DCOLORVALUE ARGBToColor(uint32_t argb);
D3DCOLORVALUE ABGRToColor(uint32_t abgr);

class Technique {
public:
    explicit Technique(Material* material);
    Technique(const Technique& source, Material* material);
    Technique& operator=(const Technique&) = delete;
    ~Technique();

    Pass* CreatePass(uintptr_t userData = 0);
    void AddPass(Pass* pass);
    void RemovePass(Pass* pass);
    Pass* GetPass(uint32_t index) const;
    Pass* GetFirstPass() const { return m_pFirstPass; }
    uint32_t GetPassCount() const { return m_nPassCount; }
    void RemoveAllPasses();
    // Forget the examination and the illumination passes.
    void Reset();
    bool CheckSupport();
    void Load();
    void Unload();
    void BuildIlluminationPasses();
    Pass* GetFirstIlluminationPass() const { return m_pFirstIllumination; }

    Material* GetMaterial() const { return m_pMaterial; }
    Technique* GetNext() const { return m_pNext; }
    bool IsExamined() const { return m_bExamined; }
    bool IsSupported() const { return m_bSupported; }
    bool IsLoaded() const { return m_bLoaded; }

private:
    friend class Material;
    void AppendIllumination(Pass* pass, int32_t stage);
    // A pass made here: owned by the technique, in the illumination list only.
    Pass* MakeIlluminationCopy(const Pass& source, int32_t stage, bool keepUnits);
    void DestroyIlluminationPasses();

    Material* m_pMaterial = nullptr;
    Technique* m_pNext = nullptr;
    Technique* m_pPrev = nullptr;
    Pass* m_pFirstPass = nullptr;
    Pass* m_pLastPass = nullptr;
    uint32_t m_nPassCount = 0;
    Pass* m_pFirstIllumination = nullptr;
    Pass* m_pLastIllumination = nullptr;
    bool m_bLoaded = false;
    bool m_bExamined = false;
    bool m_bSupported = false;
};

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
