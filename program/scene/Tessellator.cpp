/*
 * Wraps one GLU tessellator object and publishes its owner through a global pointer, which the
 * destructor clears only while it still points here.
 */
#include "program/scene/Tessellator.h"

#include "platform/fw/FwException.h"

#include <GL/glu.h>

dx::Tessellator* g_pTessellator = nullptr;

namespace dx {

Tessellator::Tessellator() : m_pTess(gluNewTess())
{
    if (!m_pTess) throw fw::MemoryException();
    g_pTessellator = this;
}

Tessellator::~Tessellator()
{
    if (g_pTessellator == this) g_pTessellator = nullptr;
    gluDeleteTess(m_pTess);
}

} // namespace dx
