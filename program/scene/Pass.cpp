#include "program/scene/Pass.h"

#include "program/scene/TextureUnitState.h"

namespace dx {

Pass::~Pass()
{
    while (TextureUnitState* u = m_pLastUnit) delete u;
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
    if (m_bCompiled) NotifyChanged();
}

void Pass::RemoveTextureUnit(TextureUnitState* unit)
{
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
    if (m_bCompiled) NotifyChanged();
}

} // namespace dx
