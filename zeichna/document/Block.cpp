/*
 * Keeps an ordered entity list and everything that depends on it in step. Each edit of the list
 * tells the pick index, sets or clears the entity's owner and live state, reports the change and
 * invalidates the bounds. Bounds and pick index are both lazy: edits mark them stale, and
 * GetBounds or FindPickCandidates rebuilds them on demand. Invalidation and repainting travel
 * outward through the chain of references to the blocks that hold them, and a block without
 * references passes its repaint to its listeners. Walk guards stop these passes where blocks refer
 * to each other in a circle.
 */
#include "zeichna/document/Block.h"

#include "platform/fw/Archive.h"
#include "platform/tensa/ArchiveTensa.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/document/PickIndex.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/entities/DxfObject.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/entities/Entity.h"
#include "platform/util/CopyOp.h"
#include "zeichna/render/DrawContext.h"

#include <algorithm>
#include <vector>

namespace Zeichna {

// Serialize does not look at the schema number; its tagged records carry what may be present or
// absent.
FW_IMPLEMENT_SERIAL(Block, Symbol, fw::VERSIONABLE_SCHEMA | 0)

Block::Block() = default;

Block::Block(const std::wstring& name) : Symbol(name) {}

// References, listeners and pick index start empty and the bounds are not yet valid, so the first
// GetBounds measures the copies.
Block::Block(const Block& other, const util::CopyOp& copyOp) : Symbol(other), m_origin(other.m_origin)
{
    m_entities.Reserve(other.m_entities.Size());
    for (const auto& entity : other.m_entities) {
        Entity* copy = copyOp.Copy(entity.get());
        // A null copy is left out, so the new list can be shorter than the source's.
        if (!copy) continue;
        copy->m_pOwner = this;
        m_entities.PushBack(util::ref_ptr<Entity>(copy));
    }
}

util::RefBase* Block::Clone(const util::CopyOp& copyOp) const
{
    return new Block(*this, copyOp);
}

Block::~Block()
{
    m_pPickIndex.reset();
    // All entities stop being live before any owner is cleared, so during this loop each can still
    // reach its block. Clearing the owners then keeps an entity that is referenced elsewhere from
    // pointing at a destroyed block.
    for (auto& entity : m_entities) entity->SetLive(false);
    for (auto& entity : m_entities) entity->m_pOwner = nullptr;
    m_entities.Free();
}

int64_t Block::GetEntityIndex(const Entity* entity) const
{
    if (!entity) return -1;
    for (size_t i = 0; i < m_entities.Size(); ++i)
        if (m_entities[i].get() == entity) return static_cast<int64_t>(i);
    return -1;
}

void Block::ReportEntities(Entity* newEntity, Entity* oldEntity)
{
    // New alone means inserted, old alone means removed, both mean replaced.
    FirePropertyChange(BlockPropEntities, newEntity, oldEntity);
}

void Block::InsertEntity(size_t index, Entity* entity)
{
    const util::ref_ptr<Entity> keep(entity);
    // An index past the end appends.
    const size_t at = std::min(index, m_entities.Size());
    m_entities.Insert(m_entities.begin() + at, keep);
    if (m_pPickIndex) {
        // The entity is already in the list here. Inserted at 2 into a list of three, it lies
        // between the entities now at 1 and 3; at either end the missing neighbour is null.
        const Entity* previous = at > 0 ? m_entities[at - 1].get() : nullptr;
        const Entity* next = at + 1 < m_entities.Size() ? m_entities[at + 1].get() : nullptr;
        if (!m_pPickIndex->Insert(*entity, previous, next)) m_pPickIndex->Invalidate();
    }
    // The owner is set before the entity goes live, and the removing methods clear it only after
    // the entity has stopped being live.
    entity->m_pOwner = this;
    entity->SetLive(true);
    ReportEntities(entity, nullptr);
    // Acts only while the bounds are valid, so a run of insertions walks the references once,
    // until somebody asks for the bounds again.
    BoundsChanged();
}

// The index is not checked and must lie inside the list.
void Block::ReplaceEntity(size_t index, Entity* entity)
{
    if (m_entities[index].get() == entity) return;
    // Holds the old entity until it has been reported; the list's own reference goes when the slot
    // is overwritten.
    const util::ref_ptr<Entity> old = m_entities[index];
    old->SetLive(false);
    old->m_pOwner = nullptr;
    if (m_pPickIndex && !m_pPickIndex->Replace(*old, *entity)) m_pPickIndex->Invalidate();
    m_entities[index] = entity;
    entity->m_pOwner = this;
    entity->SetLive(true);
    ReportEntities(entity, old.get());
    BoundsChanged();
}

void Block::RemoveEntity(size_t index)
{
    if (index >= m_entities.Size()) return;
    // Keeps the entity alive past the erase, for the pick index, the live state and the report
    // that follow.
    const util::ref_ptr<Entity> old = m_entities[index];
    m_entities.Erase(m_entities.begin() + index);
    if (m_pPickIndex) m_pPickIndex->Remove(*old);
    old->SetLive(false);
    old->m_pOwner = nullptr;
    ReportEntities(nullptr, old.get());
    BoundsChanged();
}

void Block::RemoveEntity(Entity* entity)
{
    // Null or an entity not in this list gives -1, and nothing happens.
    const int64_t index = GetEntityIndex(entity);
    if (index >= 0) RemoveEntity(static_cast<size_t>(index));
}

void Block::RemoveLastEntity()
{
    if (!m_entities.Empty()) RemoveEntity(m_entities.Size() - 1);
}

void Block::RemoveAllEntities()
{
    // Dropped first, so that the removals below need not update it one by one.
    m_pPickIndex.reset();
    while (!m_entities.Empty()) RemoveEntity(m_entities.Size() - 1);
}

namespace {

// Reorders the list so that the entities for which `first` holds come first,
// each group keeping its order.
template <class Pred>
void StablePartition(util::RefVector<Entity>& entities, Pred first)
{
    // The copy holds a reference to each entity, so overwriting the slots below cannot release one
    // that has yet to be put back.
    std::vector<util::ref_ptr<Entity>> order(entities.begin(), entities.end());
    std::stable_partition(order.begin(), order.end(), [&](const util::ref_ptr<Entity>& e) { return first(*e); });
    for (size_t i = 0; i < order.size(); ++i) entities[i] = order[i];
}

} // namespace

void Block::RemoveDeadEntities(size_t keep)
{
    // The dead gather at the end and are removed from there, so nothing has to shift. With five
    // entities, two of them dead, and keep 3, indices 4 and 3 go. A keep that differs from the
    // number of living entities would remove living ones or leave dead ones.
    StablePartition(m_entities, [](const Entity& e) { return !e.IsDead(); });
    while (m_entities.Size() > keep) RemoveEntity(m_entities.Size() - 1);
}

void Block::MoveSelectedToBack()
{
    if (m_pPickIndex) m_pPickIndex->Invalidate();
    // The back is the start of the list: A, B, C, D with B and D selected becomes B, D, A, C.
    StablePartition(m_entities, [](const Entity& e) { return e.IsSelected(); });
}

void Block::MoveSelectedToFront()
{
    if (m_pPickIndex) m_pPickIndex->Invalidate();
    StablePartition(m_entities, [](const Entity& e) { return !e.IsSelected(); });
}

bool Block::FindPickCandidates(DrawContext& dc, std::vector<Entity*>& out)
{
    // Nothing has been appended at this point, so the caller can try every entity instead.
    if (!PickIndex::CanSearch(dc)) return false;
    if (!m_pPickIndex) m_pPickIndex = std::make_unique<PickIndex>();
    if (m_pPickIndex->NeedsRebuild()) m_pPickIndex->Rebuild(m_entities);
    m_pPickIndex->FindCandidates(dc, out);
    return true;
}

void Block::PickExtentChanged(Entity& entity)
{
    // Without an index there is nothing to correct, since the first search builds it from the
    // list.
    if (m_pPickIndex) m_pPickIndex->Changed(entity);
}

void Block::SetOrigin(const Tensa::Vector3d& origin)
{
    m_origin = origin;
    // The origin plays no part in UpdateBounds; this call passes the change on to the references.
    BoundsChanged();
}

// The returned box is the member itself and changes with the next update; copy it to keep the old
// extent.
const Tensa::AxisAlignedBox3f& Block::GetBounds()
{
    if (!AreBoundsValid()) UpdateBounds();
    return m_bounds;
}

void Block::UpdateBounds()
{
    const WalkGuard guard(*this, WalkBounds);
    if (!guard.Entered()) return;
    // Marked valid before the walk, so a GetBounds call that comes back here through a circular
    // reference gets the box gathered so far.
    m_nBoundsFlags |= 1u;
    m_bounds.SetEmpty();
    const auto take = [this](const Tensa::AxisAlignedBox3f& b) {
        m_bounds.minimum.x = std::min(m_bounds.minimum.x, b.minimum.x);
        m_bounds.minimum.y = std::min(m_bounds.minimum.y, b.minimum.y);
        m_bounds.minimum.z = std::min(m_bounds.minimum.z, b.minimum.z);
        m_bounds.maximum.x = std::max(m_bounds.maximum.x, b.maximum.x);
        m_bounds.maximum.y = std::max(m_bounds.maximum.y, b.maximum.y);
        m_bounds.maximum.z = std::max(m_bounds.maximum.z, b.maximum.z);
    };
    // Texts not measured yet come last, and only those whose reach passes
    // the others' box are measured: the rest cannot move it.
    std::vector<std::pair<const Entity*, Tensa::AxisAlignedBox3f>> reached;
    Tensa::AxisAlignedBox3f reach;
    for (const auto& entity : m_entities) {
        if (entity->IsHidden()) continue;
        if (entity->GetLayer() && entity->GetLayer()->IsFrozen()) continue;
        if (CDxfText::BoundsReach(*entity, reach))
            reached.emplace_back(entity.get(), reach);
        else
            take(entity->GetBounds());
    }
    const auto inside = [this](const Tensa::AxisAlignedBox3f& b) {
        return b.minimum.x >= m_bounds.minimum.x && b.minimum.y >= m_bounds.minimum.y &&
               b.minimum.z >= m_bounds.minimum.z && b.maximum.x <= m_bounds.maximum.x &&
               b.maximum.y <= m_bounds.maximum.y && b.maximum.z <= m_bounds.maximum.z;
    };
    // With a box from 0 to 10 in x, and y and z inside, a reach of 2 to 8 is skipped while one of
    // 8 to 12 is measured. Each measured text may widen the box and so spare later ones.
    for (const auto& [entity, b] : reached)
        if (!inside(b)) take(entity->GetBounds());
}

void Block::InvalidateBounds()
{
    const WalkGuard guard(*this, WalkInvalidate);
    if (!guard.Entered()) return;
    // Only the flag is cleared; the old box stays in m_bounds, where Update takes it to repaint
    // the area left behind.
    m_nBoundsFlags &= ~1u;
    for (BlockReferenceLink* ref = m_pFirstRef; ref; ref = ref->m_pNextRef)
        if (ref->AreReferenceBoundsValid()) ref->InvalidateReferenceBounds();
    FirePropertyChange(BlockPropBounds, nullptr, nullptr);
}

bool Block::Redraw(const Tensa::AxisAlignedBox3f& box, const Tensa::AffineTransformation3d* transform, bool dropCaches)
{
    if (box.IsEmpty()) return false;
    const WalkGuard guard(*this, WalkRedraw);
    if (!guard.Entered()) return false;
    if (m_pFirstRef) {
        // The first reference that had a whole view repainted ends the search. Listeners are asked
        // only when the block has no references.
        for (BlockReferenceLink* ref = m_pFirstRef; ref; ref = ref->m_pNextRef)
            if (ref->RedrawArea(box, transform, dropCaches)) return true;
        return false;
    }
    Tensa::AxisAlignedBox3f world = box;
    if (transform) transform->Transform(box, world);
    // Every listener is notified even after one answers false. With no listeners the result is
    // true.
    bool all = true;
    for (RedrawListener* listener : m_listeners)
        if (!listener->RedrawNotify(&world, dropCaches)) all = false;
    return all;
}

bool Block::Redraw(bool dropCaches)
{
    const Tensa::AxisAlignedBox3f box = GetBounds();
    return Redraw(box, nullptr, dropCaches);
}

bool Block::Update()
{
    if (AreBoundsValid()) return false;
    // Copied because UpdateBounds overwrites the member. The old area is repainted first, then the
    // new one, unless the first call already covered the whole view.
    const Tensa::AxisAlignedBox3f old = m_bounds;
    bool result = Redraw(old, nullptr, true);
    UpdateBounds();
    if (!result) result = Redraw(Tensa::AxisAlignedBox3f(m_bounds), nullptr, true);
    return result;
}

void Block::AddRedrawListener(RedrawListener* listener)
{
    // A listener is entered once however often it is added. The pointer is not owned, so it must
    // be removed before the listener is destroyed.
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void Block::RemoveRedrawListener(RedrawListener* listener)
{
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it != m_listeners.end()) m_listeners.erase(it);
}

void Block::LinkReference(BlockReferenceLink* reference)
{
    // The reference goes to the head of the chain and must not be linked already, or its old
    // neighbours would keep pointing at it.
    reference->m_pPrevRef = nullptr;
    reference->m_pNextRef = m_pFirstRef;
    if (m_pFirstRef) m_pFirstRef->m_pPrevRef = reference;
    m_pFirstRef = reference;
}

void Block::UnlinkReference(BlockReferenceLink* reference)
{
    if (m_pFirstRef == reference) {
        m_pFirstRef = reference->m_pNextRef;
        if (m_pFirstRef) m_pFirstRef->m_pPrevRef = nullptr;
    } else {
        // In a chain C, B, A, unlinking B joins C and A. A reference that is in no chain has null
        // links, and nothing changes.
        if (reference->m_pPrevRef) reference->m_pPrevRef->m_pNextRef = reference->m_pNextRef;
        if (reference->m_pNextRef) reference->m_pNextRef->m_pPrevRef = reference->m_pPrevRef;
    }
    reference->m_pNextRef = reference->m_pPrevRef = nullptr;
}

void Block::Serialize(fw::CArchive& ar)
{
    Symbol::Serialize(ar);
    // Entities read below are added without telling the index, so it must be rebuilt.
    if (!ar.IsStoring() && m_pPickIndex) m_pPickIndex->Invalidate();
    if (ar.IsStoring()) {
        // Fields at their default are not written, and reading leaves a member without a record as
        // it was. An empty block with no flags and a zero origin stores just the closing 0 after
        // the Symbol part.
        if (m_nFlags != 0) ar << static_cast<uint8_t>(1) << m_nFlags;
        if (m_origin != Tensa::Vector3d::ZERO) {
            ar << static_cast<uint8_t>(2);
            fw::operator<<(ar, m_origin);
        }
        if (!m_entities.Empty()) {
            ar << static_cast<uint8_t>(3) << static_cast<int32_t>(m_entities.Size());
            // An entity belongs to this block alone: nothing refers to it again.
            for (const auto& entity : m_entities) ar.WriteOwnedObject(entity.get());
        }
        ar << static_cast<uint8_t>(0);
        return;
    }
    for (;;) {
        uint8_t tag = 0;
        ar >> tag;
        if (tag == 0) break;
        switch (tag) {
        case 1: ar >> m_nFlags; break;
        case 2: fw::operator>>(ar, m_origin); break;
        case 3: {
            int32_t count = 0;
            // Checked before the Reserve, so a damaged count cannot ask for huge memory: a count
            // of 10 with 12 bytes left fails, as 12 / 2 is 6.
            ar >> count;
            // Every stored object takes at least its two-byte class or index tag.
            if (count < 0 || static_cast<uint64_t>(count) > ar.BytesRemaining() / 2)
                ar.Fail(fw::ArchiveException::genericException);
            m_entities.Reserve(m_entities.Size() + static_cast<size_t>(count));
            for (int32_t i = 0; i < count; ++i) {
                Entity* read = nullptr;
                try {
                    // Nothing refers to an entity of a block's list: the
                    // archive need not keep it.
                    read = ar.ReadOwnedObjectOf<Entity>();
                } catch (const fw::NotSupportedException&) {
                    // An entity that could not be built (a 3D model whose
                    // file is gone) is left out; its record has been read.
                    continue;
                }
                if (!read) continue;
                // The reference is taken before ArchiveRelease, so that call cannot give up the
                // last one.
                util::ref_ptr<Entity> entity(read);
                read->ArchiveRelease();
                // A record naming an entity another block already holds is damaged.
                if (entity->m_pOwner) ar.Fail(fw::ArchiveException::genericException);
                entity->m_pOwner = this;
                m_entities.PushBack(std::move(entity));
                // Linked to its layer while it is still in the cache: a pass
                // over a large drawing afterwards would fetch every entity again.
                read->SetLive(true);
            }
            break;
        }
        // Records carry no length, so an unknown tag cannot be skipped.
        default: ar.Fail(fw::ArchiveException::genericException);
        }
    }
}

} // namespace Zeichna
