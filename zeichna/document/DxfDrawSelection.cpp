/*
 * Keeps the drawing's selection and works on it, and also picks, deletes and groups entities. The
 * selection is a doubly linked list threaded through the entities, headed by m_pFirstSelected, and
 * FlagSelected on an entity mirrors its membership, so flag and links have to change together.
 * Queries and transforms walk that list, while picking and deleting go through the block's
 * entities. Deleting or ungrouping members of a group from kHighGroup upwards also erases that
 * group's road properties.
 */
#include "zeichna/document/DxfDraw.h"

#include "zeichna/document/Block.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/entities/DxfObject.h"
#include "zeichna/entities/Entity.h"
#include "zeichna/render/DrawContext.h"

#include <algorithm>
#include <vector>

namespace Zeichna {

namespace {

// Entities that are not a CDxfObject report 0, the same value as an object without a group.
uint16_t GroupOf(const Entity* entity)
{
    const auto* object = dynamic_cast<const CDxfObject*>(entity);
    return object ? object->GetGroupNr() : 0;
}

// An entity without a layer counts as usable here, whereas PickClosest skips it.
bool OnUsableLayer(const Entity* entity)
{
    const Layer* layer = entity->GetLayer();
    return !layer || layer->IsPickable();
}

// With kHighGroup at 32000 this is 65535 - 32000 = 33535, the largest number that can still be
// raised to a high group within 16 bits.
constexpr unsigned kMaxNextGroup = 0xFFFFu - CDxfDraw::kHighGroup;

// A high group counts from 1 again for numbering.
unsigned NumberingValue(uint16_t group)
{
    // Group 32005 counts as 5, while 32000 itself is not above the limit and stays 32000.
    return group > CDxfDraw::kHighGroup ? group - CDxfDraw::kHighGroup : group;
}

} // namespace

// --- Queries ---

bool CDxfDraw::HasSelection(const fw::CRuntimeClass* cls) const
{
    // Without this test an empty selection would pass the loop and answer true.
    if (!m_pFirstSelected) return false;
    // Derived classes count too, and one entity of another kind is enough for false.
    for (Entity* e = m_pFirstSelected; e; e = e->GetNextSelected())
        if (!e->IsKindOf(cls)) return false;
    return true;
}

bool CDxfDraw::HasSingleSelection() const
{
    return m_pFirstSelected && !m_pFirstSelected->GetNextSelected();
}

int CDxfDraw::GetNumSelectedObjects() const
{
    int n = 0;
    for (Entity* e = m_pFirstSelected; e; e = e->GetNextSelected()) ++n;
    return n;
}

int CDxfDraw::GetNumSelectedObjects(const fw::CRuntimeClass* cls) const
{
    int n = 0;
    // Only the exact class counts here; objects of derived classes are left out, unlike in
    // HasSelection.
    for (Entity* e = m_pFirstSelected; e; e = e->GetNextSelected())
        if (e->GetRuntimeClass() == cls) ++n;
    return n;
}

void CDxfDraw::GetSelEnclosingRect(fRect* rect) const
{
    if (!rect) return;
    if (!m_pFirstSelected) {
        // With nothing selected the caller gets a small square of side 0.02 around the origin
        // instead of an inverted rectangle.
        rect->SetRect(-0.01f, 0.01f, 0.01f, -0.01f);
        return;
    }
    // The limits start inverted, so the first entity's box replaces all four.
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (Entity* e = m_pFirstSelected; e; e = e->GetNextSelected()) {
        // GetBoundsNoUpdate hands out the stored box as it is, so stale bounds must be renewed
        // first.
        if (!e->AreBoundsValid()) e->UpdateBounds();
        const Tensa::AxisAlignedBox3f& b = e->GetBoundsNoUpdate();
        minX = std::min(minX, b.minimum.x);
        minY = std::min(minY, b.minimum.y);
        maxX = std::max(maxX, b.maximum.x);
        maxY = std::max(maxY, b.maximum.y);
    }
    // Y grows upwards, hence the largest y is passed as the top edge.
    rect->SetRect(minX, maxY, maxX, minY);
}

// Finds the one high group that the selected traces share. Other classes and lower groups are
// ignored: groups 7, 32001 and 32001 give 32001, while 32001 and 32002 give 0, as does a selection
// without high groups.
uint16_t CDxfDraw::IsSelectedHighGroup() const
{
    uint16_t found = 0;
    for (Entity* e = m_pFirstSelected; e; e = e->GetNextSelected()) {
        if (!IsExactClass(e, "CDxfTrace")) continue;
        const uint16_t group = GroupOf(e);
        if (group < kHighGroup) continue;
        if (found && found != group) return 0;
        found = group;
    }
    return found;
}

// --- Selecting ---

void CDxfDraw::LinkToSel(Entity* entity)
{
    // Inserts at the head, so the list runs from the latest selected entity to the earliest. The
    // entity must not be linked already, or the chain would be damaged; setting the flag is up to
    // the caller.
    entity->m_pPrevSel = nullptr;
    entity->m_pNextSel = m_pFirstSelected;
    if (m_pFirstSelected) m_pFirstSelected->m_pPrevSel = entity;
    m_pFirstSelected = entity;
}

void CDxfDraw::UnlinkFromSel(Entity* entity)
{
    // The head has no predecessor to patch, so m_pFirstSelected moves on instead. Both links end
    // up null, which is why loops that unlink must fetch the next entity beforehand. The flag is
    // left to the caller.
    if (m_pFirstSelected == entity) {
        m_pFirstSelected = entity->m_pNextSel;
        if (m_pFirstSelected) m_pFirstSelected->m_pPrevSel = nullptr;
    } else {
        if (entity->m_pPrevSel) entity->m_pPrevSel->m_pNextSel = entity->m_pNextSel;
        if (entity->m_pNextSel) entity->m_pNextSel->m_pPrevSel = entity->m_pPrevSel;
    }
    entity->m_pNextSel = entity->m_pPrevSel = nullptr;
}

// Without bit 0x4, mode 0 selects, 1 deselects and other values toggle. Bit 0x4 makes the call
// refuse locked entities and those on unusable layers: mode 5 is 4 + 1, a deselect with that
// check. Returns true only if the state changed.
bool CDxfDraw::Select(Entity* entity, int mode)
{
    if (!entity) return false;
    const int kind = mode & ~0x4;
    const bool was = entity->IsSelected();
    const bool now = kind == 0 ? true : kind == 1 ? false : !was;
    // Also protects the list, since linking a selected entity again or unlinking an unselected one
    // would corrupt it.
    if (now == was) return false;
    if ((mode & 0x4) && (entity->IsLocked() || !OnUsableLayer(entity))) return false;
    if (now) {
        entity->m_nFlags |= Entity::FlagSelected;
        LinkToSel(entity);
    } else {
        entity->m_nFlags &= ~static_cast<uint32_t>(Entity::FlagSelected);
        UnlinkFromSel(entity);
    }
    return true;
}

// Takes entities out of the selection with no regard to their layer. Locked ones stay unless
// includingLocked is set, but dead ones always go, since DeleteMarked is about to remove them from
// the block.
bool CDxfDraw::ReleaseSelection(bool includingLocked)
{
    bool changed = false;
    for (Entity* e = m_pFirstSelected; e;) {
        // Read before UnlinkFromSel clears the link.
        Entity* next = e->m_pNextSel;
        if (includingLocked || e->IsDead() || !e->IsLocked()) {
            e->m_nFlags &= ~static_cast<uint32_t>(Entity::FlagSelected);
            UnlinkFromSel(e);
            changed = true;
        }
        e = next;
    }
    return changed;
}

bool CDxfDraw::SelectNone()
{
    bool changed = false;
    for (Entity* e = m_pFirstSelected; e;) {
        Entity* next = e->m_pNextSel;
        // Locked entities stay selected. Select stands before the || so that it runs even when
        // changed is already true.
        if (!e->IsLocked()) changed = Select(e, 1) || changed;
        e = next;
    }
    return changed;
}

bool CDxfDraw::SelectAll(size_t start, int mode)
{
    // Deselecting everything needs only a walk along the selection, not over all entities; this
    // path spares locked ones.
    if (start == 0 && mode == 1) return SelectNone();
    bool changed = false;
    Block* main = GetMainBlock();
    // Works by index, so a caller can pass an earlier entity count as start to reach just the
    // entities appended since.
    for (size_t i = start; i < main->GetNumEntities(); ++i) changed = Select(main->GetEntity(i), mode) || changed;
    return changed;
}

bool CDxfDraw::SelectGroup(uint16_t group, int mode)
{
    bool changed = false;
    // The layer is checked for every mode here, but locked entities are refused only if mode
    // carries bit 0x4.
    for (const auto& e : GetEntities())
        if (GroupOf(e.get()) == group && OnUsableLayer(e.get())) changed = Select(e.get(), mode) || changed;
    return changed;
}

// --- Transforming the selection ---

void CDxfDraw::PreTransformNotifySelected()
{
    // All selected entities are told before the first one changes. Each transform below calls
    // this, then changes them all, then calls PostTransformNotifySelected, and does none of it if
    // it would change nothing.
    for (Entity* e = m_pFirstSelected; e; e = e->GetNextSelected()) e->PreTransformNotify();
}

void CDxfDraw::PostTransformNotifySelected()
{
    for (Entity* e = m_pFirstSelected; e; e = e->GetNextSelected()) e->PostTransformNotify();
}

void CDxfDraw::ShiftSelected(const Tensa::Vector2f& from, const Tensa::Vector2f& to, float dz)
{
    // The start height is 0, so dz alone becomes the vertical offset.
    ShiftSelected(Tensa::Vector3f(from.x, from.y, 0.0f), Tensa::Vector3f(to.x, to.y, dz));
}

void CDxfDraw::ShiftSelected(const Tensa::Vector3f& from, const Tensa::Vector3f& to)
{
    const Tensa::Vector3f offset(to.x - from.x, to.y - from.y, to.z - from.z);
    if (offset.x == 0.0f && offset.y == 0.0f && offset.z == 0.0f) return;
    PreTransformNotifySelected();
    for (Entity* e = m_pFirstSelected; e; e = e->GetNextSelected()) e->Translate(offset);
    PostTransformNotifySelected();
}

void CDxfDraw::ScaleSelected(float sx, float sy, float sz, const Tensa::Vector3f& centre)
{
    // Factors of 1 leave everything in place, so no notification goes out.
    if (sx == 1.0f && sy == 1.0f && sz == 1.0f) return;
    PreTransformNotifySelected();
    for (Entity* e = m_pFirstSelected; e; e = e->GetNextSelected()) e->Scale3D_(sx, sy, sz, centre);
    PostTransformNotifySelected();
}

void CDxfDraw::Rotate3DSelected(double ax, double ay, double az, const Tensa::Vector3f& centre)
{
    if (ax == 0.0 && ay == 0.0 && az == 0.0) return;
    PreTransformNotifySelected();
    for (Entity* e = m_pFirstSelected; e; e = e->GetNextSelected()) e->Rotate3D_(ax, ay, az, centre);
    PostTransformNotifySelected();
}

void CDxfDraw::RotateSelected(double angle, const Tensa::Vector2f& centre)
{
    if (angle == 0.0) return;
    PreTransformNotifySelected();
    for (Entity* e = m_pFirstSelected; e; e = e->GetNextSelected()) e->Rotate_(angle, centre);
    PostTransformNotifySelected();
}

// --- Order ---

void CDxfDraw::DoBack()
{
    if (!m_pFirstSelected) return;
    GetMainBlock()->MoveSelectedToBack();
    // Reordering ends the selection. The redraw is requested only if something was deselected, so
    // not when all selected entities are locked.
    if (SelectNone()) GetMainBlock()->Redraw(true);
}

void CDxfDraw::DoFront()
{
    if (!m_pFirstSelected) return;
    GetMainBlock()->MoveSelectedToFront();
    if (SelectNone()) GetMainBlock()->Redraw(true);
}

// --- Picking ---

CDxfObject* CDxfDraw::PickObjects(DrawContext& dc, const Tensa::Vector2f& point, bool selectedOnly)
{
    if (IsEmpty()) return nullptr;
    std::vector<Entity*> candidates;
    // If the block cannot supply candidates, all its entities are tested in order instead.
    if (!GetMainBlock()->FindPickCandidates(dc, candidates)) return PickObjectsInOrder(dc, point, selectedOnly);
    return PickClosest(dc, point, selectedOnly, candidates.data(), candidates.data() + candidates.size());
}

CDxfObject* CDxfDraw::PickObjectsInOrder(DrawContext& dc, const Tensa::Vector2f& point, bool selectedOnly)
{
    if (IsEmpty()) return nullptr;
    const auto& entities = GetEntities();
    return PickClosest(dc, point, selectedOnly, entities.begin(), entities.end());
}

template <class It>
CDxfObject* CDxfDraw::PickClosest(DrawContext& dc, const Tensa::Vector2f& point, bool selectedOnly, It first, It last)
{
    // The context is shared by the whole loop, so each entity is measured against the best hit
    // before it, and the last hit is the result.
    util::PodVector<char> picks;
    TravContext ctx(this, &picks, &point, 0);
    const TravState state;
    CDxfObject* result = nullptr;
    for (; first != last; ++first) {
        // Works for both callers: the iterator yields either a plain pointer or a counted
        // reference.
        Entity* entity = &**first;
        if (entity->IsLocked() || entity->IsHidden()) continue;
        if (selectedOnly && !entity->IsSelected()) continue;
        Layer* layer = entity->GetLayer();
        if (!layer || !layer->IsPickable()) continue;
        auto* object = dynamic_cast<CDxfObject*>(entity);
        if (!object) continue;
        Linetype* linetype = entity->GetLinetype();
        // The two placeholder linetypes are resolved first: by layer takes the layer's linetype,
        // by block is treated as having none.
        if (linetype == GetByLayerLinetype())
            linetype = layer->GetLinetype();
        else if (linetype == GetByBlockLinetype())
            linetype = nullptr;
        // An empty pattern or a scale of 0 leaves no dashes to test, so the entity is picked as a
        // continuous line.
        if (linetype && (linetype->GetPattern().Empty() || entity->GetLinetypeScale() == 0.0)) linetype = nullptr;
        ctx.m_pLinetype = linetype;
        // Only a closer entity wins: on a tie the first in drawing order stays.
        if (Entity* hit = object->GetClosestObj(dc, ctx, state)) {
            // The hit may be another entity than the one asked; if it is no CDxfObject, the one
            // asked is returned.
            auto* picked = dynamic_cast<CDxfObject*>(hit);
            result = picked ? picked : object;
        }
    }
    return result;
}

// --- Deleting ---

template <class Pred>
bool CDxfDraw::DeleteMarked(Pred doomed, bool testFlags)
{
    // Works in three steps: mark the doomed entities dead, release the selection, then let the
    // block remove the dead ones in a single pass.
    Block* main = GetMainBlock();
    size_t dead = 0;
    for (const auto& ref : main->GetEntities()) {
        Entity* e = ref.get();
        if (!doomed(e)) continue;
        // Spares hidden entities and those on invisible layers, even if the predicate chose them.
        if (testFlags) {
            const Layer* layer = e->GetLayer();
            if (e->IsHidden() || (layer && !layer->IsVisible())) continue;
        }
        const uint16_t group = GroupOf(e);
        if (group >= kHighGroup) EraseRoadPropsOf(group);
        e->m_nFlags |= Entity::FlagDead;
        ++dead;
    }
    // Must come before the removal, because the selection list holds plain pointers that would
    // dangle. Survivors that are not locked lose their selection too.
    const bool released = ReleaseSelection(false);
    // Passes the number of survivors: 10 entities with 3 dead give 7.
    if (dead) main->RemoveDeadEntities(static_cast<size_t>(main->GetNumEntities()) - dead);
    // Tells whether the selection changed, not whether anything was deleted.
    return released;
}

bool CDxfDraw::DeleteSelectedObjects()
{
    // Selected entities that are hidden are kept in the drawing, though they are deselected unless
    // locked.
    return DeleteMarked([](const Entity* e) { return e->IsSelected(); }, true);
}

bool CDxfDraw::DeleteGroup(uint16_t group)
{
    // Hidden entities go as well. Group 0 matches everything without a group.
    return DeleteMarked([group](const Entity* e) { return GroupOf(e) == group; }, false);
}

bool CDxfDraw::DeleteAllObjectsOnLayer(Layer* layer)
{
    if (!layer) return false;
    bool changed = SelectNone();
    // Collected first, because removing entities while walking the list would upset the loop; the
    // references keep each one alive until its turn is over.
    std::vector<util::ref_ptr<Entity>> doomed;
    for (const auto& e : GetEntities())
        if (e->GetLayer() == layer) doomed.push_back(e);
    for (const auto& e : doomed) {
        const uint16_t group = GroupOf(e.get());
        if (group >= kHighGroup) EraseRoadPropsOf(group);
        // SelectNone leaves locked entities selected, so they have to be unlinked here before they
        // go.
        if (e->IsSelected()) {
            e->m_nFlags &= ~static_cast<uint32_t>(Entity::FlagSelected);
            UnlinkFromSel(e.get());
        }
        GetMainBlock()->RemoveEntity(e.get());
        changed = true;
    }
    return changed;
}

// --- Groups ---

uint16_t CDxfDraw::GetNextGroupNr() const
{
    // Groups 3, 12 and 32007 count as 3, 12 and 7, so the next number is 13. A drawing without
    // groups yields 1.
    unsigned largest = 0;
    for (const auto& e : GetEntities()) largest = std::max(largest, NumberingValue(GroupOf(e.get())));
    // Capped so that the number plus 32000 for a new high group stays a
    // group number and never wraps to 0 ("no group") when group 65535 exists.
    return static_cast<uint16_t>(std::min(largest + 1, kMaxNextGroup));
}

int CDxfDraw::GroupNrExist(uint16_t group) const
{
    for (const auto& e : GetEntities())
        if (GroupOf(e.get()) == group) return 1;
    return 0;
}

uint16_t CDxfDraw::GroupSelected(int high, uint16_t group)
{
    if (!m_pFirstSelected) return 0;
    // Group 0 asks for a new number. If the next one is 13, high turns it into 32013.
    if (group == 0) {
        group = GetNextGroupNr();
        if (high) group = static_cast<uint16_t>(group + kHighGroup);
    }
    for (Entity* e = m_pFirstSelected; e; e = e->GetNextSelected())
        if (auto* object = dynamic_cast<CDxfObject*>(e)) object->SetGroupNr(group);
    return group;
}

uint16_t CDxfDraw::GroupNewObjects(size_t start, int high)
{
    // The number is found before any is assigned, and it is returned even if no entity follows
    // start.
    uint16_t group = GetNextGroupNr();
    if (high) group = static_cast<uint16_t>(group + kHighGroup);
    Block* main = GetMainBlock();
    for (size_t i = start; i < main->GetNumEntities(); ++i)
        if (auto* object = dynamic_cast<CDxfObject*>(main->GetEntity(i))) object->SetGroupNr(group);
    return group;
}

void CDxfDraw::ChangeSelectedGrpNr(uint16_t group, int)
{
    // The second parameter is not used. Road properties are left alone, unlike in UnGroupSelected.
    for (Entity* e = m_pFirstSelected; e; e = e->GetNextSelected())
        if (auto* object = dynamic_cast<CDxfObject*>(e)) object->SetGroupNr(group);
}

void CDxfDraw::UnGroup(uint16_t group)
{
    for (const auto& e : GetEntities()) {
        auto* object = dynamic_cast<CDxfObject*>(e.get());
        // Passing 0 dissolves all groups; otherwise only members of the given one are reset.
        if (object && (group == 0 || object->GetGroupNr() == group)) object->SetGroupNr(0);
    }
}

void CDxfDraw::UnGroupSelected()
{
    for (Entity* e = m_pFirstSelected; e; e = e->GetNextSelected()) {
        auto* object = dynamic_cast<CDxfObject*>(e);
        if (!object) continue;
        // The group number is needed to find the road properties, so they are erased before it is
        // reset.
        if (object->GetGroupNr() >= kHighGroup) EraseRoadPropsOf(object->GetGroupNr());
        object->SetGroupNr(0);
    }
}

} // namespace Zeichna
