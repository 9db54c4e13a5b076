/*
 * Converts colours between floats and packed integers, and keeps a material's techniques in a
 * doubly linked list that the material owns. List order is order of preference: GetBestTechnique
 * takes the first supported entry and remembers it until the list changes or ForgetBestTechnique
 * is called. Loading covers every supported technique, not just the best one.
 */
#include "program/scene/Material.h"

namespace dx {

namespace {

uint32_t Pack(float f)
{
    // Converting through a signed integer lets negative values wrap. For example 0.5 gives 127,
    // and 1.5 gives 382, whose low 8 bits are 126.
    return uint32_t(int32_t(f * 255.0f)) & 0xFF;
}

} // namespace

uint32_t ColorToARGB(const D3DCOLORVALUE& c)
{
    return Pack(c.a) << 24 | Pack(c.r) << 16 | Pack(c.g) << 8 | Pack(c.b);
}

uint32_t ColorToABGR(const D3DCOLORVALUE& c)
{
    return Pack(c.a) << 24 | Pack(c.b) << 16 | Pack(c.g) << 8 | Pack(c.r);
}

D3DCOLORVALUE ARGBToColor(uint32_t v)
{
    constexpr float k = 1.0f / 255.0f;
    return {float((v >> 16) & 0xFF) * k, float((v >> 8) & 0xFF) * k, float(v & 0xFF) * k, float(v >> 24) * k};
}

D3DCOLORVALUE ABGRToColor(uint32_t v)
{
    constexpr float k = 1.0f / 255.0f;
    return {float(v & 0xFF) * k, float((v >> 8) & 0xFF) * k, float((v >> 16) & 0xFF) * k, float(v >> 24) * k};
}

Material::Material(const NameKey& key) : Resource(key, nullptr) {}

Material::Material(const NameKey& key, const Material& source)
    : Resource(key, nullptr), m_bSeparateCollection(source.m_bSeparateCollection)
{
    // A constructor that throws never reaches its destructor, so the techniques copied so far are
    // deleted here.
    try {
        for (const Technique* t = source.m_pFirstTechnique; t; t = t->m_pNext) new Technique(*t, this);
    } catch (...) {
        RemoveAllTechniques();
        throw;
    }
}

Material::~Material()
{
    RemoveAllTechniques();
}

Technique* Material::CreateTechnique()
{
    return new Technique(this);
}

void Material::AddTechnique(Technique* t)
{
    t->m_pMaterial = this;
    t->m_pPrev = m_pLastTechnique;
    t->m_pNext = nullptr;
    if (m_pLastTechnique)
        m_pLastTechnique->m_pNext = t;
    else
        m_pFirstTechnique = t;
    m_pLastTechnique = t;
    ++m_nTechniqueCount;
    m_bBestRemembered = false;
}

// Unlinks without deleting, so ownership passes to the caller. A null technique or one of another
// material is ignored.
void Material::RemoveTechnique(Technique* t)
{
    if (!t || t->m_pMaterial != this) return;
    if (t->m_pPrev)
        t->m_pPrev->m_pNext = t->m_pNext;
    else
        m_pFirstTechnique = t->m_pNext;
    if (t->m_pNext)
        t->m_pNext->m_pPrev = t->m_pPrev;
    else
        m_pLastTechnique = t->m_pPrev;
    t->m_pNext = t->m_pPrev = nullptr;
    t->m_pMaterial = nullptr;
    --m_nTechniqueCount;
    m_bBestRemembered = false;
}

Technique* Material::GetTechnique(uint32_t index) const
{
    if (index >= m_nTechniqueCount) return nullptr;
    Technique* t = m_pFirstTechnique;
    while (index-- && t) t = t->m_pNext;
    return t;
}

Technique* Material::GetBestTechnique()
{
    if (m_bBestRemembered) return m_pBestTechnique;
    m_pBestTechnique = nullptr;
    for (Technique* t = m_pFirstTechnique; t; t = t->m_pNext) {
        if (!t->m_bExamined) t->CheckSupport();
        if (t->m_bSupported) {
            m_pBestTechnique = t;
            break;
        }
    }
    // A null result is remembered as well, so a material without a supported technique is not
    // searched again on each call.
    m_bBestRemembered = true;
    return m_pBestTechnique;
}

void Material::RemoveAllTechniques()
{
    while (Technique* t = m_pFirstTechnique) {
        // Unlinking moves m_pFirstTechnique on before the delete, which is what ends the loop.
        RemoveTechnique(t);
        delete t;
    }
    m_nTechniqueCount = 0;
    m_bBestRemembered = false;
}

void Material::LoadImpl()
{
    Technique* t = m_pFirstTechnique;
    try {
        for (; t; t = t->m_pNext) {
            if (!t->m_bExamined) t->CheckSupport();
            if (t->m_bSupported) t->Load();
        }
    } catch (...) {
        // Rolls back from the technique before the one that threw, in reverse order. If the third
        // fails, the second and then the first are unloaded.
        for (Technique* back = t ? t->m_pPrev : m_pLastTechnique; back; back = back->m_pPrev) back->Unload();
        throw;
    }
}

void Material::UnloadImpl()
{
    for (Technique* t = m_pFirstTechnique; t; t = t->m_pNext) t->Unload();
}

} // namespace dx
