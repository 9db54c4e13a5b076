#pragma once
// One way of drawing a material: passes drawn one after the other, and the
// illumination passes derived from them for scenes lit in stages.
#include "program/scene/Pass.h"

#include <cstdint>

namespace dx {

class Material;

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

} // namespace dx
