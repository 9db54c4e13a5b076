/*
 * Walks the entities of a block to draw them in plan or 3D, or to pick them. Both walks push the
 * state's transform, clip the block's bounds as a whole, and then hand each remaining entity a
 * working copy of the context with its own clip code and linetype. Plan drawing first has texts
 * laid out together and fills the pick index while it paints; PickNear then uses that index to
 * visit fewer entities. The caller's context stays as it is, but grips and picks go into the lists
 * it points to.
 */
#include "zeichna/document/Block.h"

#include "platform/util/RecentItems.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/document/PickIndex.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/entities/DxfObject.h"
#include "zeichna/entities/Entity.h"
#include "zeichna/render/DrawContext.h"

#include <memory>
#include <typeinfo>
#include <vector>

namespace Zeichna {

namespace {

constexpr uint32_t kAllOutside = DrawContext::ClipAllOutside;

// Sets the state's transform on the context for the lifetime of a traversal.
class StateMatrix {
public:
    StateMatrix(DrawContext& dc, const TravState& state) : m_dc(dc)
    {
        // An identity transform pushes nothing; m_pushed then stays false and the destructor
        // leaves the matrix stack alone.
        if (state.transform.translation == Tensa::Vector3d::ZERO && state.transform.matrix.IsIdentity()) return;
        m_pushed = true;
        dc.PushMatrix();
        dc.SetMatrix(state.transform.matrix, state.transform.translation);
    }
    ~StateMatrix()
    {
        if (m_pushed) m_dc.PopMatrix();
    }
    StateMatrix(const StateMatrix&) = delete;
    StateMatrix& operator=(const StateMatrix&) = delete;

private:
    DrawContext& m_dc;
    bool m_pushed = false;
};

// The layer an entity is drawn and picked on: inside a block reference the
// drawing's layer "0" stands for the reference's layer.
Layer* EffectiveLayer(const Entity& entity, const TravContext& ctx, const TravState& state)
{
    Layer* layer = entity.GetLayer();
    // Layers are compared by pointer, and only below the top level: an entity placed directly in
    // the drawing keeps its layer. Without a reference layer the entity's own is used as well.
    if (state.depth > 0 && ctx.m_pDraw && layer && layer == ctx.m_pDraw->GetDefaultLayer() && ctx.m_pInsertLayer)
        return ctx.m_pInsertLayer;
    return layer;
}

// "ByLayer" takes the layer's linetype, "ByBlock" the reference's; a
// linetype without pattern or a scale of 0 draws continuous.
Linetype* EffectiveLinetype(const Entity& entity, const Layer* layer, const TravContext& ctx)
{
    Linetype* linetype = entity.GetLinetype();
    if (ctx.m_pDraw && linetype) {
        if (linetype == ctx.m_pDraw->GetByLayerLinetype())
            linetype = layer ? layer->GetLinetype() : nullptr;
        else if (linetype == ctx.m_pDraw->GetByBlockLinetype())
            linetype = ctx.m_pInsertLinetype;
    }
    // Null also results from "ByLayer" without a layer and from "ByBlock" when the context has no
    // reference linetype. The scale tested is the entity's own, even if the linetype came from
    // elsewhere.
    if (!linetype || linetype->GetPattern().Empty() || entity.GetLinetypeScale() == 0.0) return nullptr;
    return linetype;
}

// The cast across libraries compares type names; a block's entities are of
// a few types, often taking turns, so the answers for the last few are kept.
class ObjectCast {
public:
    const CDxfObject* operator()(const Entity& entity)
    {
        // typeid gives the entity's actual class, so one answer holds for all entities of exactly
        // that class.
        const std::type_info* type = &typeid(entity);
        const Answer* answer = m_answers.Find([type](const Answer& a) { return a.type == type; });
        if (!answer) answer = &m_answers.Add({type, dynamic_cast<const CDxfObject*>(&entity) != nullptr});
        return answer->isObject ? static_cast<const CDxfObject*>(&entity) : nullptr;
    }

private:
    struct Answer {
        const std::type_info* type = nullptr;
        bool isObject = false;
    };
    util::RecentItems<Answer, 4> m_answers;
};

// Line and fill colour are settled separately, each first from the block and then from the layer.
// The layer step comes last, so a colour taken from the context that is itself "ByLayer" still
// becomes the colour of this entity's layer. The flags set in the copy make a block drawn with it
// take the same colours for its own entities.
void ResolveColors(const Entity& entity, const CDxfObject* object, const Layer* layer, const TravContext& ctx,
                   TravContext& copy, bool force)
{
    uint32_t color = entity.GetColor();
    uint32_t fill = object ? object->GetFillColor() : 0;
    if (force || color == Entity::ColorByBlock || ctx.m_bColorSet) {
        color = ctx.m_crColor;
        copy.m_bColorSet = true;
    }
    if (force || fill == Entity::ColorByBlock || ctx.m_bFillColorSet) {
        fill = ctx.m_crFillColor;
        copy.m_bFillColorSet = true;
    }
    if (layer) {
        if (color == Entity::ColorByLayer) color = layer->GetColor();
        if (fill == Entity::ColorByLayer) fill = layer->GetColor();
    }
    copy.m_crColor = color;
    copy.m_crFillColor = fill;
}

} // namespace

void Block::Draw2D(DrawContext& dc, const TravContext& ctx, const TravState& state, bool force)
{
    DrawEntities(dc, ctx, state, force, true);
}

void Block::Draw3D(DrawContext& dc, const TravContext& ctx, const TravState& state, bool force)
{
    DrawEntities(dc, ctx, state, force, false);
}

void Block::DrawEntities(DrawContext& dc, const TravContext& ctx, const TravState& state, bool force, bool plan)
{
    const WalkGuard guard(*this, WalkDraw);
    if (!guard.Entered()) return;
    TravContext copy = ctx;
    // Must come before the clip tests, which need the block's transform on the context.
    StateMatrix matrix(dc, state);
    // Without a bit in the second byte the caller's clip code is kept and the bounds are not
    // tested.
    if (copy.m_nClipCode & 0xFF00u) {
        copy.m_nClipCode = dc.ClipBoundingBox(GetBounds());
        if (copy.m_nClipCode & kAllOutside) return;
    }
    const uint32_t blockClip = copy.m_nClipCode;
    // Once at the top level is enough, and a pass for grips only draws no texts. It has to run
    // before collecting starts below, because it looks at whether the pick index is still valid.
    if (plan && state.depth == 0 && ctx.m_nFlags != TravContext::FlagGripsOnly)
        PrepareDraw2D(dc, ctx, state, blockClip);
    ObjectCast asObject;
    const size_t gripsBefore = ctx.m_pGrips ? ctx.m_pGrips->Size() : 0;
    size_t gripCount = 0;

    // The plan's first paint hands the pick index every entity right after
    // drawing it: the first click after it only searches.
    PickIndex* collecting = nullptr;
    if (plan && PickIndex::CanSearch(dc) && (!m_pPickIndex || !m_pPickIndex->IsValid())) {
        if (!m_pPickIndex) m_pPickIndex = std::make_unique<PickIndex>();
        m_pPickIndex->BeginCollecting(m_entities.Size());
        collecting = m_pPickIndex.get();
    }
    const auto drawOne = [&](Entity* entity) {
        // The previous entity may have left its own clip code in the shared copy.
        copy.m_nClipCode = blockClip;
        if (entity->IsHidden()) return;
        if (!plan) {
            // Entities that are not a CDxfObject pass both tests, so they are drawn in the opaque
            // and in the transparent pass.
            if (const auto* object = asObject(*entity)) {
                const bool transparent = (object->GetStyle() & CDxfObject::StyleTransparent) != 0;
                if (ctx.m_nFlags == TravContext::Flag3DTransparentOnly && transparent) return;
                if (ctx.m_nFlags == TravContext::Flag3DOpaqueOnly && !transparent) return;
            }
        }
        // Drawing changes the entity here: one without a layer gets the drawing's default layer
        // for good. It must happen before EffectiveLayer, and it also matters for picking, which
        // skips entities without a layer.
        if (!entity->GetLayer() && ctx.m_pDraw && ctx.m_pDraw->GetDefaultLayer()) {
            entity->m_pLayer = ctx.m_pDraw->GetDefaultLayer();
            if (entity->IsLive()) entity->LinkToLayer();
        }
        Layer* layer = EffectiveLayer(*entity, ctx, state);
        if (layer && !layer->IsVisible()) return;
        // With a low byte of 0 the entities are not tested one by one and inherit the block's
        // code.
        if (blockClip & 0xFFu) {
            copy.m_nClipCode = entity->ClipBounds(dc);
            if (copy.m_nClipCode & kAllOutside) {
                if (plan && entity->GetRuntimeClass()->m_lpszClassName == std::string_view("CMesh4Object"))
                    ++copy.m_nCounter;
                return;
            }
        }
        const bool gripsOnly = plan && ctx.m_nFlags == TravContext::FlagGripsOnly;
        if (!gripsOnly) {
            copy.m_pLinetype = EffectiveLinetype(*entity, layer, ctx);
            // ResolveColors and the highlight branch set these in the shared copy. Without the
            // reset, one entity's colouring would carry over to the next one's drawing.
            copy.m_bForcedColor = ctx.m_bForcedColor;
            copy.m_bColorSet = ctx.m_bColorSet;
            copy.m_bFillColorSet = ctx.m_bFillColorSet;
            if (plan && ctx.m_nFlags == TravContext::FlagHighlightSelected &&
                (entity->IsSelected() || entity->IsHighlighted())) {
                copy.m_crColor = copy.m_crFillColor = ctx.m_crHighlight;
                // Passes the highlight down: when the entity draws a nested block with this copy,
                // the branch below colours its entities too, although they are not selected
                // themselves.
                copy.m_bForcedColor = true;
            } else if (plan && ctx.m_bForcedColor) {
                copy.m_crColor = copy.m_crFillColor = ctx.m_crHighlight;
            } else {
                ResolveColors(*entity, asObject(*entity), layer, ctx, copy, force);
            }
            if (plan) {
                entity->Draw2D(dc, copy, state);
                // The highlight mark lasts for one plan drawing; the selection stays.
                entity->m_nFlags &= ~static_cast<uint32_t>(Entity::FlagHighlighted);
            } else {
                entity->Draw3D(dc, copy, state);
            }
        }
        if (plan && entity->IsSelected() && ctx.m_pGrips) gripCount += entity->GetGrips(*ctx.m_pGrips);
    };
    for (size_t i = 0; i < m_entities.Size(); ++i) {
        Entity* entity = m_entities[i].get();
        drawOne(entity);
        // Runs even when drawOne returned early, so hidden and clipped entities are collected too.
        if (collecting) collecting->Collect(*entity);
    }
    if (collecting) collecting->FinishCollecting(m_entities);

    if (plan && gripCount && ctx.m_pGrips) {
        // Only the grips added by this call are mapped: with 3 before and 8 now, n is 5 and the
        // first is number 3. Both strides are the size of a Grip, so the window position lands in
        // the same record as the point it belongs to. If mapping fails, the new grips are dropped
        // and the earlier ones stay.
        Grip* first = ctx.m_pGrips->Data() + gripsBefore;
        const size_t n = ctx.m_pGrips->Size() - gripsBefore;
        if (!dc.MapPoints(n, &first->position, sizeof(Grip), reinterpret_cast<POINT*>(&first->x), sizeof(Grip)))
            ctx.m_pGrips->Resize(gripsBefore);
    }
}

// Works in two steps: the entities queue their texts, then MakeQueuedTexts makes them all
// together. Hidden entities and invisible layers are skipped by the same tests as in drawing.
void Block::PrepareDraw2D(DrawContext& dc, const TravContext& ctx, const TravState& state, uint32_t clip)
{
    // Texts took most of a plan's first paint, laid out one after the other;
    // the other entities queue nothing. A repaint of the same view and list
    // finds them made.
    if (!dc.QueuesTexts()) return;
    const D3DXMATRIX& m = dc.GetModelToWindowMatrix();
    // The matrix's translation is left out, so moving the view keeps the prepared texts, while
    // zooming or turning it prepares them again.
    const PreparedView view{{m._11, m._12, m._21, m._22}, gdi::MeasureGeneration()};
    // A list built anew since the last paint leaves the pick index out of use;
    // an entity added to it draws as before.
    if (view == m_preparedView && m_pPickIndex && m_pPickIndex->IsValid()) return;
    m_preparedView = view;
    TravContext copy = ctx;
    copy.m_nClipCode = clip;
    try {
        for (size_t i = 0; i < m_entities.Size(); ++i) {
            Entity* entity = m_entities[i].get();
            if (entity->IsHidden()) continue;
            if (const Layer* layer = EffectiveLayer(*entity, ctx, state); layer && !layer->IsVisible()) continue;
            entity->PrepareDraw2D(dc, copy);
        }
    } catch (...) {
        // Texts queued before the failure must not stay behind in the context for a later paint.
        dc.DropQueuedTexts();
        throw;
    }
    dc.MakeQueuedTexts();
}

bool Block::Pick(DrawContext& dc, const TravContext& ctx, const TravState& state)
{
    return PickIn(dc, ctx, state, false);
}

bool Block::PickNear(DrawContext& dc, const TravContext& ctx, const TravState& state)
{
    // Keeping marks needs the full walk: an entity the index leaves out may still carry a mark
    // that has to be cleared.
    return PickIn(dc, ctx, state, state.depth == 0 && ctx.m_nPickMode != TravContext::PickKeepMarks);
}

// The result depends on the level and mode. Inside a reference it tells whether something was hit;
// at the top level with PickKeepMarks, whether a mark changed. In other top-level modes the walk
// itself returns false even after a hit, and the hits are found in m_pPicks.
bool Block::PickIn(DrawContext& dc, const TravContext& ctx, const TravState& state, bool indexed)
{
    const WalkGuard guard(*this, WalkPick);
    if (!guard.Entered()) return false;
    TravContext copy = ctx;
    StateMatrix matrix(dc, state);
    bool result = false;
    if (copy.m_nClipCode & 0xFF00u) {
        copy.m_nClipCode = dc.ClipBoundingBox(GetBounds());
        if (copy.m_nClipCode & kAllOutside) {
            // Nothing in a block wholly outside can be hit, so the marks are cleared here whatever
            // the pick mode, and true means that at least one was set.
            for (auto& entity : m_entities) {
                if (entity->IsPicked()) {
                    entity->m_nFlags &= ~static_cast<uint32_t>(Entity::FlagPicked);
                    result = true;
                }
            }
            return result;
        }
    }
    const uint32_t blockClip = copy.m_nClipCode;

    // Only entities that can reach the clip rectangle, in drawing order:
    // the others would be clipped away below.
    std::vector<Entity*> candidates;
    // If the index cannot answer, the walk falls back to all entities.
    if (indexed && !FindPickCandidates(dc, candidates)) indexed = false;
    const size_t count = indexed ? candidates.size() : m_entities.Size();
    for (size_t i = 0; i < count; ++i) {
        Entity* entity = indexed ? candidates[i] : m_entities[i].get();
        copy.m_nClipCode = blockClip;
        if (entity->IsHidden() || entity->IsLocked()) continue;
        Layer* layer = EffectiveLayer(*entity, ctx, state);
        if (!layer || !layer->IsPickable()) continue;
        bool hit = false;
        bool clipped = false;
        if (blockClip & 0xFFu) {
            copy.m_nClipCode = entity->ClipBounds(dc);
            clipped = (copy.m_nClipCode & kAllOutside) != 0;
        }
        if (!clipped) {
            copy.m_pLinetype = EffectiveLinetype(*entity, layer, ctx);
            hit = entity->Pick(dc, copy, state);
            if (hit && ctx.m_pPicks) entity->AddPickInfo(*ctx.m_pPicks, state);
        }
        if (state.depth > 0) {
            if (hit) {
                result = true;
                // One hit is enough to pick the reference, unless the mode asks for all parts in
                // it.
                if (ctx.m_nPickMode != TravContext::PickAllInReferences) break;
            }
        } else if (ctx.m_nPickMode == TravContext::PickKeepMarks) {
            // Flipping is right because the two differ: a new hit sets the mark, a lost one clears
            // it. Clipped entities count as not hit and lose theirs; hidden or locked ones were
            // skipped above and keep it.
            if (hit != entity->IsPicked()) {
                entity->m_nFlags ^= Entity::FlagPicked;
                result = true;
            }
        }
    }
    return result;
}

} // namespace Zeichna
