/*
 * Holds a layer's colour, linetype and visibility state, and repaints affected entities when one
 * of these changes. Two intrusive lists meet here: the entities on the layer, starting at
 * m_pFirstEntity, and the layers that use a linetype, starting at that linetype's m_pFirstLayer.
 * Only a live layer is a member of its linetype's list and counts as a reference to it; SetLive
 * and SetLinetype keep this in step. The setters return early when nothing changes and otherwise
 * end by firing a property change.
 */
#include "zeichna/document/Layer.h"

#include "platform/fw/Archive.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/entities/Entity.h"

namespace Zeichna {

FW_IMPLEMENT_SERIAL(Layer, Symbol, fw::VERSIONABLE_SCHEMA | 0)

Layer::Layer(const Layer& other)
    : Symbol(other), m_bOff(other.m_bOff), m_bNotPrinted(other.m_bNotPrinted), m_crColor(other.m_crColor),
      m_pLinetype(other.m_pLinetype)
{}

Layer::~Layer()
{
    // A layer destroyed while live must not leave a dangling link in its
    // linetype's chain, nor entities pointing at it (a damaged archive can
    // hand entities a layer that only the archive held).
    if (IsLive() && m_pLinetype) UnlinkFromLinetype();
    for (Entity* e = m_pFirstEntity; e;) {
        // The successor is fetched first because the links are cleared below.
        Entity* next = e->m_pNextOnLayer;
        e->m_pLayer = nullptr;
        e->m_pNextOnLayer = e->m_pPrevOnLayer = nullptr;
        e = next;
    }
}

const std::wstring& Layer::GetDefaultName()
{
    static const std::wstring name = L"0";
    return name;
}

template <class Filter>
void Layer::RedrawEntities(Filter filter)
{
    // The walk ends early at the first accepted entity whose Redraw returns true.
    for (Entity* e = m_pFirstEntity; e; e = e->GetNextOnLayer())
        if (filter(e) && e->Redraw(false)) break;
}

void Layer::SetColor(uint32_t color)
{
    if (color == m_crColor) return;
    m_crColor = color;
    // Entities with a colour of their own look the same as before and are left out.
    if (IsVisible()) RedrawEntities([](const Entity* e) { return e->GetColor() == Entity::ColorByLayer; });
    FirePropertyChange(LayerPropColor, &m_crColor, nullptr);
}

void Layer::SetOff(bool off)
{
    if (off == m_bOff) return;
    // Repaint the entities' areas as seen while the layer is on.
    m_bOff = false;
    RedrawEntities([](const Entity*) { return true; });
    m_bOff = off;
    FirePropertyChange(LayerPropOff, nullptr, nullptr);
}

void Layer::SetFrozen(bool frozen)
{
    if (frozen == IsFrozen()) return;
    // The flag is cleared before the redraw in both directions, so the entities are not treated as
    // frozen while their areas are repainted; it is set again afterwards if asked for.
    m_nFlags &= static_cast<uint16_t>(~FlagFrozen);
    RedrawEntities([](const Entity*) { return true; });
    if (frozen) m_nFlags |= FlagFrozen;
    FirePropertyChange(SymbolPropFlags, nullptr, nullptr);
}

void Layer::SetLocked(bool locked)
{
    if (locked == IsLocked()) return;
    if (locked)
        m_nFlags |= FlagLocked;
    else
        m_nFlags &= static_cast<uint16_t>(~FlagLocked);
    FirePropertyChange(SymbolPropFlags, nullptr, nullptr);
}

void Layer::SetLinetype(Linetype* linetype)
{
    if (linetype == m_pLinetype) return;
    // Must come before the assignment, since unlinking works on the linetype still held in
    // m_pLinetype.
    if (IsLive()) UnlinkFromLinetype();
    m_pLinetype = linetype;
    if (IsLive() && m_pLinetype) LinkToLinetype();
    if (IsVisible()) {
        RedrawEntities([](const Entity* e) {
            // Only entities that take their linetype from the layer change their look.
            return e->GetLinetype() && e->GetLinetype()->GetName() == Linetype::GetByLayerName();
        });
    }
    FirePropertyChange(LayerPropLinetype, m_pLinetype, nullptr);
}

void Layer::SetLive(bool live)
{
    if (!m_pLinetype) return;
    if (live)
        LinkToLinetype();
    else
        UnlinkFromLinetype();
}

// Puts the layer at the head of the linetype's list. m_pLinetype must be set and the layer not yet
// linked, because each call adds a reference and overwrites both neighbour links.
void Layer::LinkToLinetype()
{
    m_pPrevLayer = nullptr;
    m_pNextLayer = m_pLinetype->m_pFirstLayer;
    if (m_pNextLayer) m_pNextLayer->m_pPrevLayer = this;
    m_pLinetype->m_pFirstLayer = this;
    m_pLinetype->AddReference();
}

void Layer::UnlinkFromLinetype()
{
    if (!m_pLinetype) return;
    m_pLinetype->RemoveReference();
    // The head has no predecessor to patch, so the linetype's own pointer moves on to the next
    // layer.
    if (m_pLinetype->m_pFirstLayer == this) {
        m_pLinetype->m_pFirstLayer = m_pNextLayer;
        if (m_pNextLayer) m_pNextLayer->m_pPrevLayer = nullptr;
    } else {
        if (m_pPrevLayer) m_pPrevLayer->m_pNextLayer = m_pNextLayer;
        if (m_pNextLayer) m_pNextLayer->m_pPrevLayer = m_pPrevLayer;
    }
    // Cleared links keep a later walk or relink from following old neighbours.
    m_pNextLayer = m_pPrevLayer = nullptr;
}

void Layer::Serialize(fw::CArchive& ar)
{
    Symbol::Serialize(ar);
    if (ar.IsStoring()) {
        // Fields are stored as a tag byte and a value, and those at their default are left out. A
        // layer that is merely switched off writes 3, 1, 0 after the Symbol part.
        if (m_crColor != 0) ar << static_cast<uint8_t>(1) << m_crColor;
        if (m_pLinetype) {
            ar << static_cast<uint8_t>(2);
            ar.WriteObject(m_pLinetype);
        }
        if (m_bOff) ar << static_cast<uint8_t>(3) << static_cast<uint8_t>(1);
        if (m_bNotPrinted) ar << static_cast<uint8_t>(4) << static_cast<uint8_t>(1);
        ar << static_cast<uint8_t>(0);
        return;
    }
    // Tags may come in any order until the 0, and a field without a tag keeps the value it had
    // before.
    for (;;) {
        uint8_t tag = 0;
        ar >> tag;
        uint8_t byte = 0;
        switch (tag) {
        case 0: return;
        case 1: ar >> m_crColor; break;
        // Only the pointer is set here; the linetype's list and reference count are left to
        // SetLive.
        case 2: m_pLinetype = ar.ReadObjectOf<Linetype>(); break;
        case 3:
            ar >> byte;
            m_bOff = byte != 0;
            break;
        case 4:
            ar >> byte;
            m_bNotPrinted = byte != 0;
            break;
        default: ar.Fail(fw::ArchiveException::genericException);
        }
    }
}

} // namespace Zeichna
