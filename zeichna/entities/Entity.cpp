/*
 * Provides the common behaviour of entities: flags, colour, layer, linetype, cached bounds,
 * redrawing, transformation helpers, property access and storage, plus a filtering iterator.
 * Property setters such as SetColor act only on a real change and end in PropertyChanged, which
 * tells the owner first and the listeners after it. Bounds are dropped by InvalidateBounds, which
 * passes the news up to the owner, and are rebuilt when next asked for. While an entity is live it
 * is threaded into a doubly linked list on its layer and another on its linetype, so both pointers
 * must be changed through the setters. Moving, scaling, rotating and mirroring all end in the
 * virtual Transform3D.
 */
#include "zeichna/entities/Entity.h"

#include "platform/fw/Archive.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/document/SymbolTable.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/entities/EntityMemory.h"
#include "zeichna/entities/PickRecords.h"
#include "zeichna/entities/PropertyItem.h"
#include "zeichna/render/DrawContext.h"

#include <algorithm>
#include <cmath>

namespace Zeichna {

FW_IMPLEMENT_SERIAL_ABSTRACT(Entity, fw::CObject, fw::VERSIONABLE_SCHEMA | 0)

namespace {
constexpr uint32_t kCopyMask = 0xFFFFFFECu; // without selected, live and highlighted
}

Entity::Entity() = default;

#if !ZEICHNA_ENTITY_POOL
void* Entity::operator new(std::size_t size)
{
    return ::operator new(size);
}
void Entity::operator delete(void* p, std::size_t) noexcept
{
    ::operator delete(p);
}
#else
void* Entity::operator new(std::size_t size)
{
    return EntityPool().Allocate(size);
}
// The pool needs the block's size back. With a virtual destructor the language passes the size of
// the complete object, so derived entities return the same size they asked for.
void Entity::operator delete(void* p, std::size_t size) noexcept
{
    EntityPool().Free(p, size);
}
#endif

// Owner, list links and listeners are not copied. They belong to the original's place in a
// drawing, and since the live flag is masked out too, the copy stays off the lists until
// SetLive(true).
Entity::Entity(const Entity& other)
    : fw::CObject(other), util::RefBase(), m_nFlags(other.m_nFlags & kCopyMask), m_bounds(other.m_bounds),
      m_crColor(other.m_crColor), m_pLayer(other.m_pLayer), m_pLinetype(other.m_pLinetype),
      m_dLinetypeScale(other.m_dLinetypeScale), m_nFlags2(other.m_nFlags2)
{}

Entity::~Entity() = default;

// An entity without a layer depends on its own hidden flag alone; otherwise a layer that is off or
// frozen hides it as well.
bool Entity::IsVisible() const
{
    if (IsHidden()) return false;
    return !m_pLayer || (!m_pLayer->IsOff() && !m_pLayer->IsFrozen());
}

// Tests the lock and the layer only; the entity's own hidden flag is left to IsVisible.
bool Entity::IsPickable() const
{
    if (IsLocked()) return false;
    return !m_pLayer || m_pLayer->IsPickable();
}

const Tensa::AxisAlignedBox3f& Entity::GetBounds() const
{
    if (!AreBoundsValid()) UpdateBounds();
    return m_bounds;
}

// The early return keeps an entity from being linked twice, which would make it its own neighbour
// in the list and count it twice on the layer.
void Entity::SetLive(bool live)
{
    if (live == IsLive()) return;
    if (live) {
        m_nFlags |= FlagLive;
        if (m_pLayer) LinkToLayer();
        if (m_pLinetype) LinkToLinetype();
    } else {
        m_nFlags &= ~static_cast<uint32_t>(FlagLive);
        UnlinkFromLinetype();
        UnlinkFromLayer();
    }
}

// Puts the entity at the head of the layer's list in constant time. m_pLayer must not be null;
// SetLive and SetLayer test it first.
void Entity::LinkToLayer()
{
    m_pPrevOnLayer = nullptr;
    m_pNextOnLayer = m_pLayer->m_pFirstEntity;
    if (m_pNextOnLayer) m_pNextOnLayer->m_pPrevOnLayer = this;
    m_pLayer->m_pFirstEntity = this;
    m_pLayer->AddReference();
}

// Must run only for an entity that is linked, as it gives back the reference taken in LinkToLayer.
// It works on the current m_pLayer, so it has to come before that pointer is changed.
void Entity::UnlinkFromLayer()
{
    if (!m_pLayer) return;
    m_pLayer->RemoveReference();
    // The head has no predecessor, so the layer's own pointer moves on instead. With A, B, C in
    // the list, removing A makes B the head, and removing B joins A to C.
    if (m_pLayer->m_pFirstEntity == this) {
        m_pLayer->m_pFirstEntity = m_pNextOnLayer;
        if (m_pNextOnLayer) m_pNextOnLayer->m_pPrevOnLayer = nullptr;
    } else {
        if (m_pPrevOnLayer) m_pPrevOnLayer->m_pNextOnLayer = m_pNextOnLayer;
        if (m_pNextOnLayer) m_pNextOnLayer->m_pPrevOnLayer = m_pPrevOnLayer;
    }
    m_pNextOnLayer = m_pPrevOnLayer = nullptr;
}

void Entity::LinkToLinetype()
{
    m_pPrevOnLinetype = nullptr;
    m_pNextOnLinetype = m_pLinetype->m_pFirstEntity;
    if (m_pNextOnLinetype) m_pNextOnLinetype->m_pPrevOnLinetype = this;
    m_pLinetype->m_pFirstEntity = this;
    m_pLinetype->AddReference();
}

// Same rules as UnlinkFromLayer, on the second pair of links: the entity must be linked, and
// m_pLinetype must still be the old one.
void Entity::UnlinkFromLinetype()
{
    if (!m_pLinetype) return;
    m_pLinetype->RemoveReference();
    if (m_pLinetype->m_pFirstEntity == this) {
        m_pLinetype->m_pFirstEntity = m_pNextOnLinetype;
        if (m_pNextOnLinetype) m_pNextOnLinetype->m_pPrevOnLinetype = nullptr;
    } else {
        if (m_pPrevOnLinetype) m_pPrevOnLinetype->m_pNextOnLinetype = m_pNextOnLinetype;
        if (m_pNextOnLinetype) m_pNextOnLinetype->m_pPrevOnLinetype = m_pPrevOnLinetype;
    }
    m_pNextOnLinetype = m_pPrevOnLinetype = nullptr;
}

void Entity::SetColor(uint32_t color)
{
    if (color == m_crColor) return;
    m_crColor = color;
    PropertyChanged(PropColor, 0);
}

void Entity::SetLayer(Layer* layer)
{
    if (layer == m_pLayer) return;
    // Leaves the old layer's list while m_pLayer still names it, then joins the new one. An entity
    // that is not live only stores the pointer and is linked by SetLive later.
    if (IsLive()) UnlinkFromLayer();
    m_pLayer = layer;
    if (IsLive() && m_pLayer) LinkToLayer();
    PropertyChanged(PropLayer, 0);
}

void Entity::SetLinetype(Linetype* linetype)
{
    if (linetype == m_pLinetype) return;
    if (IsLive()) UnlinkFromLinetype();
    m_pLinetype = linetype;
    if (IsLive() && m_pLinetype) LinkToLinetype();
    PropertyChanged(PropLinetype, 0);
}

void Entity::SetLinetypeScale(double scale)
{
    if (scale == m_dLinetypeScale) return;
    m_dLinetypeScale = scale;
    PropertyChanged(PropLinetypeScale, 0);
}

void Entity::SetLinetypeCentered(bool centred)
{
    if (centred == IsLinetypeCentered()) return;
    if (centred)
        m_nFlags2 |= Flag2LinetypeCentered;
    else
        m_nFlags2 &= ~static_cast<uint32_t>(Flag2LinetypeCentered);
    PropertyChanged(PropLinetypeCentered, 0);
}

// Raises no property change and no redraw, since the lock affects picking and not appearance.
void Entity::SetLocked(bool locked)
{
    if (locked)
        m_nFlags |= FlagLocked;
    else
        m_nFlags &= ~static_cast<uint32_t>(FlagLocked);
}

void Entity::SetHidden(bool hidden)
{
    if (hidden == IsHidden()) return;
    if (hidden) {
        // Redraw refuses hidden entities, so it has to run before the flag is set when hiding and
        // after it is cleared when showing. The other order would leave the old picture on screen
        // or not show the entity.
        Redraw(true);
        m_nFlags |= FlagHidden;
    } else {
        m_nFlags &= ~static_cast<uint32_t>(FlagHidden);
        Redraw(true);
    }
    // Done directly because InvalidateBounds does not reach the owner's box for a hidden entity,
    // and this entity's own box has not changed.
    if (m_pOwner && m_pOwner->AreBoundsValid()) m_pOwner->InvalidateBounds();
}

void Entity::SetHighlighted(bool highlighted)
{
    if (highlighted == IsHighlighted()) return;
    if (highlighted)
        m_nFlags |= FlagHighlighted;
    else
        m_nFlags &= ~static_cast<uint32_t>(FlagHighlighted);
    Redraw(false);
}

// Refreshes stale bounds first, as the owner is asked to repaint exactly that box. False means the
// entity is not live, not visible or without owner, or that the owner declined.
bool Entity::Redraw(bool dropCaches)
{
    if (!IsLive() || !IsVisible() || !m_pOwner) return false;
    if (!AreBoundsValid()) UpdateBounds();
    return m_pOwner->Redraw(m_bounds, nullptr, dropCaches);
}

bool Entity::Update()
{
    if (!IsLive() || !IsVisible() || AreBoundsValid() || !m_pOwner) return false;
    // m_bounds still holds the box from before the change, so the area the entity is leaving is
    // offered to the owner before UpdateBounds overwrites it.
    bool accepted = m_pOwner->Redraw(m_bounds, nullptr, true);
    UpdateBounds();
    if (!accepted) accepted = m_pOwner->Redraw(m_bounds, nullptr, true);
    return accepted;
}

void Entity::InvalidateBounds()
{
    m_nFlags &= ~static_cast<uint32_t>(FlagBoundsValid);
    // The owner hears of the pick extent in every case, even for a hidden entity or one on a
    // frozen layer, which do not affect its box.
    if (m_pOwner) m_pOwner->PickExtentChanged(*this);
    // Going up stops at an owner whose bounds are already invalid, so a run of changes does not
    // climb the whole chain each time.
    if (m_pOwner && !IsHidden() && (!m_pLayer || !m_pLayer->IsFrozen()) && m_pOwner->AreBoundsValid())
        m_pOwner->InvalidateBounds();
}

bool Entity::GetPickExtent(PickExtent&) const
{
    return false;
}

// Turns a size given as a fraction of half the shorter window side into model units, with at least
// one pixel. In an 800 by 600 window, 0.01 gives 300 * 0.01 = 3 pixels, and at a scale of 2 pixels
// per unit that is 1.5. The scale is the larger absolute row sum of the matrix.
float ScreenHalfWidth(const DrawContext& dc, float screenSize)
{
    const float w = static_cast<float>(dc.GetHorizontalResolution());
    const float h = static_cast<float>(dc.GetVerticalResolution());
    const D3DXMATRIX& m = dc.GetModelToWindowMatrix();
    const float pixels = std::max(std::min(w, h) * 0.5f * screenSize, 1.0f);
    const float scale = std::max(std::fabs(m._11) + std::fabs(m._12), std::fabs(m._21) + std::fabs(m._22));
    return pixels / scale;
}

// Transforms all eight corners, because after a rotation any of them can be the outermost. The
// result encloses the turned box and can be larger than its content needs.
Tensa::AxisAlignedBox3f TransformBox(const Tensa::Matrix3f& m, const Tensa::AxisAlignedBox3f& box)
{
    Tensa::Vector3f c[8];
    box.GetCorners(c);
    for (Tensa::Vector3f& p : c) p = m * p;
    Tensa::AxisAlignedBox3f result;
    result.Set(c, 8);
    return result;
}

void PickExtentBuilder::Transform(const Tensa::Matrix3f& m)
{
    // An empty box has no meaningful corners, and adding transformed ones would make it look
    // filled.
    if (m_box.IsEmpty()) return;
    Tensa::Vector3f c[8];
    m_box.GetCorners(c);
    m_box.SetEmpty();
    for (const Tensa::Vector3f& p : c) Add(m * p);
}

// On false, extent is not written: either nothing was added or the content was marked as not
// finite.
bool PickExtentBuilder::Finish(PickExtent& extent) const
{
    if (!m_bFinite || m_box.IsEmpty()) return false;
    extent.box = m_box;
    return true;
}

uint32_t Entity::ClipBounds(DrawContext& dc) const
{
    return dc.ClipBoundingBox(GetBounds());
}

// Entities without a 3D form of their own are drawn by their 2D method.
void Entity::Draw3D(DrawContext& dc, const TravContext& ctx, const TravState& state)
{
    Draw2D(dc, ctx, state);
}

void Entity::MoveGrip(int, const Tensa::Vector3f&, const Tensa::Vector3f&, const fRect&, uint16_t) {}

void Entity::GetSnaps(SnapMode, util::PodVector<Tensa::Vector3f>&) const {}

int Entity::GetParamAtPoint(const Tensa::Vector3f&, double&) const
{
    return -1;
}

// Goes through Transform3D, whose base version does nothing, so a class must override one of the
// two to be movable.
void Entity::Translate(const Tensa::Vector3f& offset)
{
    Tensa::AffineTransformation3d t;
    t.SetTranslation(Tensa::Vector3d(offset));
    Transform3D(t, TransformTranslates);
}

void Entity::Scale3D_(float sx, float sy, float sz, const Tensa::Vector3f& centre)
{
    Tensa::AffineTransformation3d t;
    t.SetScaling(sx, sy, sz, Tensa::Vector3d(centre));
    // Factors 2, 2, 2 give plain scaling, and 2, 1, 1 adds the unequal flag. Reflection is read
    // from the determinant, not from single signs: -1, 1, 1 reflects, but -1, -1, 1 has
    // determinant 1 and does not.
    int kind = (sx == sy && sx == sz) ? TransformScales : TransformScales | TransformScalesUnequally;
    if (t.translation != Tensa::Vector3d::ZERO) kind |= TransformTranslates;
    if (t.matrix.Determinant() < 0.0) kind |= TransformReflects;
    Transform3D(t, kind);
}

void Entity::Rotate3D_(double a, double b, double c, const Tensa::Vector3f& centre)
{
    Tensa::AffineTransformation3d t;
    if (a != 0.0 || b != 0.0)
        t.matrix.RotZYX(a, b, c);
    else if (c != 0.0)
        t.matrix.RotZ(c);
    else
        return;
    const Tensa::Vector3d origin(centre);
    t.translation = origin;
    // Together with the line before, this moves the centre to the origin, rotates and moves back.
    // Half a turn about z at (1, 0, 0) leaves a translation of about (2, 0, 0), and a centre at
    // the origin leaves none.
    t.TranslateLocal(-origin);
    int kind = TransformRotates;
    if (t.translation != Tensa::Vector3d::ZERO) kind |= TransformTranslates;
    Transform3D(t, kind);
}

void Entity::Rotate_(double angle, const Tensa::Vector2f& centre)
{
    Rotate3D_(0.0, 0.0, angle, Tensa::Vector3f(centre.x, centre.y, 0.0f));
}

void Entity::Mirror_(const Tensa::Line3d& line)
{
    Tensa::AffineTransformation3d t;
    t.SetMirroring(line);
    // A mirror line in plan must not turn heights over.
    if (line.direction.z == 0.0) t.matrix.m[2][2] = 1.0;
    // The flags are fixed here instead of derived as in Scale3D_, so translation is announced even
    // for a line through the origin.
    Transform3D(t, TransformTranslates | TransformRotates | TransformReflects);
}

void Entity::Transform3D(const Tensa::AffineTransformation3d&, int) {}

// Tells whether both entities have the same value for the property; an id not listed counts as
// different. other must not be null.
bool Entity::HasProperty(const Entity* other, int id, uint64_t) const
{
    switch (id) {
    case PropColor: return m_crColor == other->m_crColor;
    case PropLayer: return m_pLayer == other->m_pLayer;
    case PropLinetype: return m_pLinetype == other->m_pLinetype;
    case PropLinetypeScale: return m_dLinetypeScale == other->m_dLinetypeScale;
    case PropLinetypeCentered: return IsLinetypeCentered() == other->IsLinetypeCentered();
    default: return false;
    }
}

void Entity::GetProperty(PropertyItem& item, const CDxfDraw* draw) const
{
    switch (item.GetID()) {
    case PropColor: item.SetColor(m_crColor); break;
    // Without a drawing there is no table to search, so the index is -1. SetProperty ignores that
    // value, which means writing it back leaves the layer unchanged.
    case PropLayer: item.SetIndex(draw ? draw->GetLayers()->GetItemIndex(m_pLayer) : -1); break;
    case PropLinetype: item.SetIndex(draw ? draw->GetLinetypes()->GetItemIndex(m_pLinetype) : -1); break;
    case PropLinetypeScale: item.SetDouble(m_dLinetypeScale); break;
    case PropLinetypeCentered: item.SetBool(IsLinetypeCentered()); break;
    default: break;
    }
}

void Entity::SetProperty(const PropertyItem& item, CDxfDraw* draw)
{
    // Table entries are looked up only within the table: the grid offers no
    // others, and anything else is left as it is.
    const auto symbolAt = [](const SymbolTable* table, int index) -> Symbol* {
        if (!table || index < 0 || static_cast<uint64_t>(index) >= table->GetNumItems()) return nullptr;
        return table->GetItem(static_cast<size_t>(index));
    };
    switch (item.GetID()) {
    case PropColor: SetColor(item.GetColor()); break;
    case PropLayer:
        if (Symbol* s = symbolAt(draw ? draw->GetLayers() : nullptr, item.GetIndex())) SetLayer(static_cast<Layer*>(s));
        break;
    case PropLinetype:
        if (Symbol* s = symbolAt(draw ? draw->GetLinetypes() : nullptr, item.GetIndex()))
            SetLinetype(static_cast<Linetype*>(s));
        break;
    case PropLinetypeScale: SetLinetypeScale(item.GetDouble()); break;
    case PropLinetypeCentered: SetLinetypeCentered(item.GetBool()); break;
    default: break;
    }
}

void Entity::PropertyChanged(int id, uint64_t index)
{
    // Widths, sizes and styles reach the pick extent without always moving the bounds.
    if (m_pOwner) m_pOwner->PickExtentChanged(*this);
    m_listeners.FirePropertyChange(static_cast<Entity*>(this), id, nullptr, nullptr, index);
}

void Entity::Connect(int id, Tavlin::PropertyChangeListener* listener, int key)
{
    m_listeners.Connect(id, listener, key);
}

void Entity::Disconnect(int id, Tavlin::PropertyChangeListener* listener, int key)
{
    m_listeners.Disconnect(id, listener, key);
}

void Entity::Disconnect(Tavlin::PropertyChangeListener* listener)
{
    m_listeners.Disconnect(listener);
}

void Entity::DisconnectAll()
{
    m_listeners.DisconnectAll();
}

// Appends a record that starts with its own size to the byte buffer. It holds a plain pointer to
// the entity, so the records must not be used after the entity is gone.
void Entity::AddPickInfo(util::PodVector<char>& picks, const TravState& state) const
{
    PickRecordPlaced record{};
    record.size = sizeof(record);
    record.kind = 0;
    record.zero = 0;
    record.entity = const_cast<Entity*>(this);
    record.transform = state.transform;
    record.depth = state.depth;
    AppendPickRecord(picks, record);
}

// Writes tagged fields closed by 0 and skips those at their default. Reading sets the members
// directly, with no linking and no notification, so it has to happen before the entity goes live;
// SetLive then joins the lists.
void Entity::Serialize(fw::CArchive& ar)
{
    if (ar.IsStoring()) {
        if (m_crColor != ColorByLayer) ar << static_cast<uint8_t>(1) << m_crColor;
        if (m_pLayer) {
            ar << static_cast<uint8_t>(2);
            ar.WriteObject(m_pLayer);
        }
        if (m_pLinetype) {
            ar << static_cast<uint8_t>(3);
            ar.WriteObject(m_pLinetype);
        }
        if (m_dLinetypeScale != 1.0) ar << static_cast<uint8_t>(4) << m_dLinetypeScale;
        if (IsLinetypeCentered()) ar << static_cast<uint8_t>(5);
        ar << static_cast<uint8_t>(0);
        return;
    }
    for (;;) {
        uint8_t tag = 0;
        ar >> tag;
        uint8_t skipped = 0;
        switch (tag) {
        case 0: return;
        case 1: ar >> m_crColor; break;
        case 2: m_pLayer = ar.ReadObjectOf<Layer>(); break;
        case 3: m_pLinetype = ar.ReadObjectOf<Linetype>(); break;
        case 4: ar >> m_dLinetypeScale; break;
        // The tag has no data after it; its presence alone means centred.
        case 5: m_nFlags2 |= Flag2LinetypeCentered; break;
        // Takes one byte and drops it, which keeps the stream in step. The storing branch does not
        // write this tag.
        case 6: ar >> skipped; break;
        default: ar.Fail(fw::ArchiveException::genericException);
        }
    }
}

EntityIterator::EntityIterator(const util::RefVector<Entity>& entities, const fw::CRuntimeClass* cls, bool selectedOnly)
    : m_entities(entities), m_pClass(cls), m_bSelectedOnly(selectedOnly)
{
    First();
}

bool EntityIterator::Passes(const Entity* entity) const
{
    // An empty slot passes only when there is no filter at all, since it has neither a class nor a
    // selection state.
    if (!entity) return !m_bSelectedOnly && !m_pClass;
    if (m_bSelectedOnly && !entity->IsSelected()) return false;
    return !m_pClass || entity->IsKindOf(m_pClass);
}

void EntityIterator::First()
{
    m_nPosition = 0;
    while (m_nPosition < m_entities.Size() && !Passes(m_entities[m_nPosition].get())) ++m_nPosition;
}

// Steps at least one place and then on to the next entry that passes; at the end it stays where it
// is.
void EntityIterator::Next()
{
    if (m_nPosition < m_entities.Size()) ++m_nPosition;
    while (m_nPosition < m_entities.Size() && !Passes(m_entities[m_nPosition].get())) ++m_nPosition;
}

bool EntityIterator::IsDone() const
{
    return m_nPosition >= m_entities.Size();
}

// Null can mean the end or an empty slot in an unfiltered run, so loops should stop on IsDone and
// not on a null item.
Entity* EntityIterator::CurrentItem() const
{
    return m_nPosition < m_entities.Size() ? m_entities[m_nPosition].get() : nullptr;
}

} // namespace Zeichna
