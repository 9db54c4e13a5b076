/*
 * Brings another drawing's content into this one, either by adopting its objects or by cloning
 * them. AppendDrawing settles linetypes first, then layers, then blocks, because entities and
 * layers point at objects that must be exchanged before they join this drawing. CopyEntities
 * clones entities from the source's main block and brings along the layers and linetypes they use.
 * CopyRoadProps fills in entries whose keys this drawing lacks.
 */
#include "zeichna/document/DxfDraw.h"

#include "zeichna/document/Block.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/entities/BlockRef.h"
#include "zeichna/entities/DxfObject.h"
#include "zeichna/entities/Entity.h"
#include "platform/util/CopyOp.h"
#include "zeichna/survey/RoadProps.h"

#include <map>
#include <vector>

namespace Zeichna {

namespace {

// Data of this version and later names its layers; older data numbers them.
constexpr int32_t kLayerNamesVersion = 0x13131440;

// Compares exactly, with no tolerance. Names play no part, so callers match those first; both
// pointers must be non-null.
bool SamePattern(const Linetype* a, const Linetype* b)
{
    const auto& pa = a->GetPattern();
    const auto& pb = b->GetPattern();
    if (pa.Size() != pb.Size()) return false;
    for (size_t i = 0; i < pa.Size(); ++i)
        if (pa[i] != pb[i]) return false;
    return true;
}

// A null table counts as empty, which lets AppendDrawing be called without some of its tables.
size_t Count(const SymbolTable* table)
{
    return table ? static_cast<size_t>(table->GetNumItems()) : 0;
}

// Visits the entities of every block in the table passed in, which below is the incoming one, so
// this drawing's own blocks are not touched.
template <class F>
void ForEachEntity(const SymbolTable* blocks, F f)
{
    for (size_t i = 0; i < Count(blocks); ++i) {
        const auto* block = static_cast<const Block*>(blocks->GetItem(i));
        // The callback may change the entity's chains, not the list.
        for (const auto& entity : block->GetEntities()) f(entity.get());
    }
}

} // namespace

// Adopts the objects in the tables themselves, not copies, and may rename them or change their
// layers and linetypes on the way. With AppendMerge the first block is emptied into the main
// block, while the blocks after it are added as blocks.
void CDxfDraw::AppendDrawing(SymbolTable* blocks, SymbolTable* layers, SymbolTable* linetypes, AppendMode mode,
                             int32_t version)
{
    // 1. Linetypes: an equal one of the same name takes over its users.
    std::map<const Linetype*, Linetype*> replaced;
    for (size_t i = 0; i < Count(linetypes); ++i) {
        auto* t = static_cast<Linetype*>(linetypes->GetItem(i));
        const int found = m_linetypes->FindItemAll(t->GetName(), kLinetypeHead);
        if (found >= 0) {
            auto* mine = static_cast<Linetype*>(m_linetypes->GetItem(static_cast<size_t>(found)));
            // The very same object may already be in this drawing's table; it then needs neither a
            // merge nor a new name.
            if (mine == t) continue;
            if (SamePattern(mine, t)) {
                replaced[t] = mine;
                continue;
            }
            // Same name but another pattern: both are kept, and the incoming one is renamed before
            // it is added.
            t->SetName(m_linetypes->GenerateUniqueName(t->GetName(), kLinetypeHead));
        }
        m_linetypes->AddItem(t, kLinetypeHead);
    }
    // A user of a linetype the source table does not hold gets this
    // drawing's linetype of that name when it is equal, else the default.
    auto resolve = [&](Linetype* lt) -> Linetype* {
        if (!lt) return nullptr;
        // Replaced linetypes are looked up first, because they were never added and the table
        // search below would miss them.
        if (auto it = replaced.find(lt); it != replaced.end()) return it->second;
        if (m_linetypes->GetItemIndex(lt) >= 0) return lt;
        Linetype* mine = GetLinetype(lt->GetName());
        return mine && SamePattern(mine, lt) ? mine : GetDefaultLinetype();
    };
    // This runs before step 2, so a layer already has its final linetype when it is added.
    for (size_t i = 0; i < Count(layers); ++i) {
        auto* l = static_cast<Layer*>(layers->GetItem(i));
        if (Linetype* lt = resolve(l->GetLinetype()); lt != l->GetLinetype()) l->SetLinetype(lt);
    }
    ForEachEntity(blocks, [&](Entity* e) {
        if (Linetype* lt = resolve(e->GetLinetype()); lt != e->GetLinetype()) e->SetLinetype(lt);
    });
    m_linetypes->Activate(0);

    // 2. Layers match by name only; the drawing's layer keeps its properties.
    for (size_t i = 0; i < Count(layers); ++i) {
        auto* l = static_cast<Layer*>(layers->GetItem(i));
        Layer* mine = GetLayer(l->GetName());
        if (mine == l) continue;
        if (mine) {
            // Compares layer pointers, not names, and scans all incoming entities once for each
            // layer that gives way.
            ForEachEntity(blocks, [&](Entity* e) {
                if (e->GetLayer() == l) e->SetLayer(mine);
            });
            continue;
        }
        PrepareLayer(l);
        m_layers->AddItem(l, kLayerHead);
    }
    // Runs after the named layers are in and overrides the layer that step 2 left on the object.
    // Entities that are not a CDxfObject have no layer number and keep theirs.
    if (version < kLayerNamesVersion) {
        ForEachEntity(blocks, [&](Entity* e) {
            if (auto* object = dynamic_cast<CDxfObject*>(e)) object->SetLayer(GetOrCreateLayer(object->GetLayerNr()));
        });
    }
    m_layers->Activate(0);

    // 3. Blocks.
    Block* remembered = nullptr;
    bool merged = false;
    for (size_t i = 0; i < Count(blocks); ++i) {
        auto* b = static_cast<Block*>(blocks->GetItem(i));
        if (mode == AppendMerge && i == 0) {
            // These references keep the entities alive between leaving their old block and
            // entering the main block.
            std::vector<util::ref_ptr<Entity>> moved(b->GetEntities().begin(), b->GetEntities().end());
            b->RemoveAllEntities();
            for (const auto& e : moved) {
                // Only entities without a parent go into the main block directly.
                if (e->GetParent()) continue;
                PrepareEntity(e.get());
                GetMainBlock()->AddEntity(e.get());
            }
            // Set even if the block was empty. It keeps later blocks from being remembered, so
            // after a merge step 4 activates nothing.
            merged = true;
            continue;
        }
        // A block this drawing already holds is neither renamed nor added again.
        if (m_blocks->GetItemIndex(b) >= 0) continue;
        b->SetName(m_blocks->GenerateUniqueName(b->GetName(), kBlockHead));
        // A block whose name is still taken at this point is left out and cannot become the
        // current one.
        if (m_blocks->FindItemAll(b->GetName(), kBlockHead) < 0) {
            m_blocks->AddItem(b, kBlockHead);
            if (!remembered && !merged) remembered = b;
        }
    }

    // 4. The first block added becomes current; mode AppendAsBlockRef
    // inserts it, selected, at the origin in the reference's colours.
    if (!remembered) return;
    m_blocks->Activate(m_blocks->GetItemIndex(remembered));
    if (mode == AppendAsBlockRef) {
        const util::ref_ptr<BlockRef> ref(
            new BlockRef(remembered, Tensa::Vector3d::ZERO, Tensa::Vector3d::UNIT_Z, 0.0, 1.0, 1.0, 1.0));
        ref->SetFlag(true);
        AddEntityImpl(ref.get(), true);
    }
}

void CDxfDraw::CopyEntities(const CDxfDraw& source, bool selectedOnly)
{
    util::CopyOp copyOp(selectedOnly ? -1 : 0x7FFFFFFF);
    // One foreign linetype becomes one linetype here, however many use it.
    std::map<const Linetype*, Linetype*> taken;
    // Reuses this drawing's linetype if name and pattern both agree, else adds a copy. If 100
    // entities use a linetype whose name exists here with another pattern, the first one adds a
    // renamed copy and the other 99 find it in taken.
    auto resolveLinetype = [&](const Linetype* lt) -> Linetype* {
        if (auto it = taken.find(lt); it != taken.end()) return it->second;
        Linetype* mine = GetLinetype(lt->GetName());
        if (!mine || !SamePattern(mine, lt)) {
            util::ref_ptr<Linetype> copy(new Linetype(*lt));
            if (mine) copy->SetName(m_linetypes->GenerateUniqueName(lt->GetName(), kLinetypeHead));
            m_linetypes->AddItem(copy.get(), kLinetypeHead);
            mine = copy.get();
        }
        taken[lt] = mine;
        return mine;
    };

    // Copies are collected first and added after the loop, so the list being walked does not grow
    // even if source is this drawing.
    std::vector<util::ref_ptr<Entity>> copies;
    for (const auto& e : source.GetMainBlock()->GetEntities()) {
        if (selectedOnly && !e->IsSelected()) continue;
        util::ref_ptr<Entity> copy(copyOp.Copy(e.get()));
        if (!copy) continue;
        // The copy still refers to the source's layer here, so a layer of this drawing is looked
        // up by name. An existing one wins with its own properties.
        if (const Layer* sourceLayer = copy->GetLayer()) {
            Layer* mine = GetLayer(sourceLayer->GetName());
            if (!mine) {
                util::ref_ptr<Layer> layer(new Layer(*sourceLayer));
                // The copied layer starts with the source's linetype, which has to be exchanged
                // before the layer joins this drawing.
                layer->SetLinetype(sourceLayer->GetLinetype() ? resolveLinetype(sourceLayer->GetLinetype())
                                                              : GetDefaultLinetype());
                AddLayer(layer.get());
                mine = layer.get();
            }
            copy->SetLayer(mine);
        } else {
            copy->SetLayer(GetDefaultLayer());
        }
        // An entity without a linetype gets the default one, so no copy is left with null.
        copy->SetLinetype(copy->GetLinetype() ? resolveLinetype(copy->GetLinetype()) : GetDefaultLinetype());
        copies.push_back(copy);
    }
    for (const auto& copy : copies) {
        if (copy->GetParent()) continue;
        PrepareEntity(copy.get());
        GetMainBlock()->AddEntity(copy.get());
    }
}

void CDxfDraw::CopyRoadProps(const CDxfDraw& source)
{
    const util::CopyOp copyOp;
    for (const auto& entry : source.m_roadProps) {
        // Entries already present win, and null values are skipped. Keys are taken over unchanged.
        if (m_roadProps.Find(entry.key) != m_roadProps.end() || !entry.value) continue;
        util::ref_ptr<RoadProps> copy(static_cast<RoadProps*>(entry.value->Clone(copyOp)));
        if (copy) AddRoadPropsImpl(entry.key, copy.get());
    }
}

} // namespace Zeichna
