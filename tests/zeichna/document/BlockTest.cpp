/*
 * Checks how a block keeps, reports, draws, picks and stores its entities. The entities are points
 * that note the context they were drawn with, so the tests can see which colour and linetype the
 * traversal worked out from layer, reference and depth. Listeners and a stand-alone reference
 * record the notifications that a block sends outward. Drawing goes to a recording context whose
 * calls and mapping are then examined. The last test drives the linetype pattern functions
 * directly, without a block.
 */
#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/entities/DxfPoint.h"
#include "zeichna/render/RecordingDrawContext.h"

#include "tests/zeichna/document/SymbolTestSupport.h"

#include <gtest/gtest.h>

using namespace Zeichna;
using namespace symbol_test;
using namespace test_support;

namespace {

// A point whose selection the test sets as the drawing would, and which
// records the colours and linetype it is drawn with.
class Marked : public CDxfPoint {
public:
    Marked(const char* n, float x) : CDxfPoint(Tensa::Vector3f(x, 0, 0), 0.5f, StyleCross), name(n) {}
    // Sets the bit directly, so selecting sends no notification and does not depend on a drawing.
    void Select() { m_nFlags |= FlagSelected; }
    void MarkDead() { m_nFlags |= FlagDead; }
    // The traversal has already put the resolved values into the context for this entity, so they
    // are copied before the base class draws.
    void Draw2D(DrawContext& dc, const TravContext& ctx, const TravState& state) override
    {
        drawnColor = ctx.m_crColor;
        drawnFill = ctx.m_crFillColor;
        drawnLinetype = ctx.m_pLinetype;
        ++draws;
        CDxfPoint::Draw2D(dc, ctx, state);
    }
    std::string name;
    uint32_t drawnColor = 0;
    uint32_t drawnFill = 0;
    Linetype* drawnLinetype = nullptr;
    int draws = 0;
};

// Joins the names in list order. The cast is unchecked, so this works just for blocks filled with
// Marked entities, as in the tests that call it.
std::string Order(const Block& block)
{
    std::string s;
    for (const auto& e : block.GetEntities()) s += static_cast<const Marked*>(e.get())->name;
    return s;
}

struct View : RedrawListener {
    // Reads the box without a null check, so this listener suits redraws that pass an area.
    bool RedrawNotify(const Tensa::AxisAlignedBox3f* box, bool) override
    {
        boxes.push_back(*box);
        return true;
    }
    std::vector<Tensa::AxisAlignedBox3f> boxes;
};

// A reference inserting the block, shifted by 100 in x into its own block.
struct Reference : BlockReferenceLink {
    // Plays the part of an inserted block: the area arrives in the inner block's coordinates, is
    // shifted and goes on to the outer block. The transformation is ignored. outer starts as null
    // and must be set before a redraw can arrive.
    bool RedrawArea(const Tensa::AxisAlignedBox3f& box, const Tensa::AffineTransformation3d*, bool flag) override
    {
        Tensa::AxisAlignedBox3f moved = box;
        moved.minimum.x += 100;
        moved.maximum.x += 100;
        return outer->Redraw(moved, nullptr, flag);
    }
    bool AreReferenceBoundsValid() const override { return boundsValid; }
    // Counts the calls as well as clearing the flag, so a test can tell one notification from
    // several. Nothing sets the flag to true again.
    void InvalidateReferenceBounds() override
    {
        boundsValid = false;
        ++invalidations;
    }
    Block* outer = nullptr;
    bool boundsValid = true;
    int invalidations = 0;
};

} // namespace

TEST(Block, SelectedEntitiesMoveToBackAndFrontKeepingTheirOrder)
{
    util::ref_ptr<Block> block(new Block(L"B"));
    Marked* a = new Marked("A", 0);
    block->AddEntity(a);
    block->AddEntity(new Marked("b", 1));
    Marked* c = new Marked("C", 2);
    block->AddEntity(c);
    block->AddEntity(new Marked("d", 3));
    a->Select();
    c->Select();
    // Back is the start of the list, which is drawn first. A b C d becomes A C b d, and moving the
    // same two to the front gives b d A C; neither move changes the order inside the two groups,
    // and both entities are still selected for the second.
    block->MoveSelectedToBack();
    EXPECT_EQ(Order(*block), "ACbd");
    block->MoveSelectedToFront();
    EXPECT_EQ(Order(*block), "bdAC");
}

TEST(Block, EntityListChangesReportAndKeepEntitiesLive)
{
    util::ref_ptr<Block> block(new Block(L"B"));
    RecordingListener l;
    block->Connect(BlockPropEntities, &l, 0);
    Marked* a = new Marked("a", 0);
    // An index beyond the end appends. The change is reported with the new entity and a null old
    // one.
    block->InsertEntity(99, a);
    EXPECT_TRUE(a->IsLive());
    EXPECT_EQ(a->GetParent(), block.get());
    ASSERT_EQ(l.heard.size(), 1u);
    EXPECT_EQ(l.heard[0].newValue, a);
    EXPECT_EQ(l.heard[0].oldValue, nullptr);

    // Replacing an entity by itself changes nothing and is not reported.
    block->ReplaceEntity(0, a);
    EXPECT_EQ(l.heard.size(), 1u);

    // The block gives up its reference when the entity is replaced, so the test holds one of its
    // own to look at the entity afterwards.
    util::ref_ptr<Marked> keep(a);
    Marked* b = new Marked("b", 1);
    block->ReplaceEntity(0, b);
    EXPECT_FALSE(a->IsLive());
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(l.heard.back().newValue, b);
    EXPECT_EQ(l.heard.back().oldValue, a);

    block->AddEntity(new Marked("c", 2));
    block->AddEntity(new Marked("d", 3));
    block->AddEntity(new Marked("e", 4));
    // The list is b, c, d, e here, so c and e are marked. Removing them leaves b and d and sends
    // one report for each.
    static_cast<Marked*>(block->GetEntity(1))->MarkDead();
    static_cast<Marked*>(block->GetEntity(3))->MarkDead();
    l.heard.clear();
    block->RemoveDeadEntities(2);
    EXPECT_EQ(Order(*block), "bd");
    EXPECT_EQ(l.heard.size(), 2u);
    // An index past the end removes nothing.
    block->RemoveEntity(size_t{7});
    EXPECT_EQ(block->GetNumEntities(), 2u);
}

TEST(Block, BoundsSkipFrozenLayersButNotOffOnes)
{
    CDxfDraw draw;
    Layer* frozen = draw.GetOrCreateLayer(L"F");
    Layer* off = draw.GetOrCreateLayer(L"O");
    Block* block = draw.GetMainBlock();
    Marked* a = new Marked("a", 0);
    a->SetLayer(off);
    block->AddEntity(a);
    Marked* b = new Marked("b", 50);
    b->SetLayer(frozen);
    block->AddEntity(b);
    off->SetOff(true);
    frozen->SetFrozen(true);
    // The point at 0 reaches 0.5 to each side, and its layer being off makes no difference. Had
    // the frozen one at 50 counted, the maximum would be 50.5.
    EXPECT_FLOAT_EQ(block->GetBounds().minimum.x, -0.5f);
    EXPECT_FLOAT_EQ(block->GetBounds().maximum.x, 0.5f);

    RecordingListener l;
    block->Connect(BlockPropBounds, &l, 0);
    // The bounds were worked out just above, so moving the origin makes valid bounds invalid, and
    // the listener hears of it once.
    block->SetOrigin(Tensa::Vector3d(1, 0, 0));
    EXPECT_FALSE(block->AreBoundsValid());
    EXPECT_EQ(l.Ids(), (std::vector<int>{132}));
}

TEST(Block, RedrawGoesThroughReferencesOrToTheListeners)
{
    util::ref_ptr<Block> inner(new Block(L"I"));
    Tensa::AxisAlignedBox3f box(Tensa::Vector3f(0, 0, 0), Tensa::Vector3f(1, 1, 0));
    EXPECT_TRUE(inner->Redraw(box, nullptr, false)); // nobody listens
    // An empty box has no area to redraw, so the call returns false even with nobody listening.
    EXPECT_FALSE(inner->Redraw(Tensa::AxisAlignedBox3f(), nullptr, false));

    CDxfDraw draw;
    View view;
    draw.GetMainBlock()->AddRedrawListener(&view);
    Reference ref;
    ref.outer = draw.GetMainBlock();
    inner->LinkReference(&ref);
    inner->AddEntity(new Marked("a", 0));
    // The result is dropped; the call is there to have the bounds worked out before the redraw and
    // the later change.
    inner->GetBounds();
    EXPECT_TRUE(static_cast<Marked*>(inner->GetEntity(0))->Redraw(false));
    ASSERT_EQ(view.boxes.size(), 1u);
    // The entity's box starts at 0 - 0.5, and the reference adds 100: 99.5 in the outer block.
    EXPECT_FLOAT_EQ(view.boxes[0].minimum.x, 99.5f);

    // A change inside reaches the reference's bounds.
    static_cast<Marked*>(inner->GetEntity(0))->SetPosition(Tensa::Vector3f(5, 0, 0));
    EXPECT_EQ(ref.invalidations, 1);
    // The reference and the view are locals that die before the block and the drawing do. Both are
    // taken out here so that no pointer to them stays behind.
    inner->UnlinkReference(&ref);
    EXPECT_EQ(inner->GetFirstReference(), nullptr);
    draw.GetMainBlock()->RemoveRedrawListener(&view);
}

// Inside a reference, an entity on layer "0" takes its by-layer values from the layer of the
// insertion, and by-block values come from the context the reference passes down. The depth in the
// traversal state decides whether this replacement happens.
TEST(BlockTraversal, LayerZeroAndByBlockInsideAReference)
{
    CDxfDraw draw;
    Layer* l = draw.GetOrCreateLayer(L"L");
    l->SetColor(0x0000FF);
    util::ref_ptr<Linetype> dashed(new Linetype(L"Dashed"));
    const double pattern[] = {1, -1};
    dashed->SetPattern(pattern, 2);
    l->SetLinetype(dashed.get());

    util::ref_ptr<Block> inner(new Block(L"I"));
    Marked* onZero = new Marked("z", 0);
    onZero->SetLayer(draw.GetDefaultLayer());
    onZero->SetLinetype(draw.GetByLayerLinetype());
    onZero->SetFillColor(Entity::ColorByLayer);
    inner->AddEntity(onZero);
    Marked* byBlock = new Marked("b", 1);
    byBlock->SetColor(Entity::ColorByBlock);
    inner->AddEntity(byBlock);
    Marked* noLayer = new Marked("n", 2);
    inner->AddEntity(noLayer);

    RecordingDrawContext dc;
    dc.SetMapping(fRect(-10, 10, 10, -10), RECT{0, 0, 100, 100}, 0);
    TravContext ctx(&draw, 0, nullptr, nullptr);
    // Stands for what a reference would set up: the layer it lies on and its own colour. Depth 1
    // below says that the traversal is inside it.
    ctx.m_pInsertLayer = l;
    ctx.m_crColor = 0x00ABCDEF;
    TravState state;
    state.depth = 1;
    inner->Draw2D(dc, ctx, state, false);
    // The colour was never set on this entity, so by layer is also what a new one starts with.
    EXPECT_EQ(onZero->drawnColor, 0x0000FFu);
    EXPECT_EQ(onZero->drawnFill, 0x0000FFu);
    EXPECT_EQ(onZero->drawnLinetype, dashed.get());
    EXPECT_EQ(byBlock->drawnColor, 0x00ABCDEFu);
    // An entity without a layer is given layer "0" and linked into it.
    EXPECT_EQ(noLayer->GetLayer(), draw.GetDefaultLayer());
    // Three entities are on this layer by now, linked in the order z, b, n. The last one linked
    // stands first, so links go in at the head.
    EXPECT_EQ(draw.GetDefaultLayer()->GetFirstEntity(), noLayer);

    // A linetype scale of 0 draws continuous.
    onZero->SetLinetypeScale(0);
    inner->Draw2D(dc, ctx, state, false);
    EXPECT_EQ(onZero->drawnLinetype, nullptr);

    // At the drawing's own depth layer "0" is itself.
    util::ref_ptr<Linetype> dotted(new Linetype(L"Dotted"));
    const double dots[] = {0, -1};
    dotted->SetPattern(dots, 2);
    draw.GetDefaultLayer()->SetLinetype(dotted.get());
    state.depth = 0;
    onZero->SetLinetypeScale(1);
    inner->Draw2D(dc, ctx, state, false);
    EXPECT_EQ(onZero->drawnLinetype, dotted.get());
    inner->RemoveAllEntities();
}

TEST(BlockTraversal, HiddenFrozenAndHighlightRules)
{
    CDxfDraw draw;
    Layer* frozen = draw.GetOrCreateLayer(L"F");
    Block* block = draw.GetMainBlock();
    Marked* a = new Marked("a", 0);
    block->AddEntity(a);
    Marked* f = new Marked("f", 1);
    f->SetLayer(frozen);
    block->AddEntity(f);
    frozen->SetFrozen(true);
    Marked* h = new Marked("h", 2);
    block->AddEntity(h);
    h->SetHidden(true);
    a->Select();
    a->SetHighlighted(true);

    RecordingDrawContext dc;
    // 20 model units on 100 pixels make 5 pixels a unit, with the origin at pixel 50.
    dc.SetMapping(fRect(-10, 10, 10, -10), RECT{0, 0, 100, 100}, 0);
    util::PodVector<Grip> grips;
    TravContext ctx(&draw, TravContext::FlagHighlightSelected, nullptr, &grips);
    ctx.m_crHighlight = 0x00FF00FF;
    block->Draw2D(dc, ctx, TravState(), false);
    EXPECT_EQ(a->draws, 1);
    EXPECT_EQ(a->drawnColor, 0x00FF00FFu);
    // The highlight mark was set before drawing and is gone after it, so drawing changes the
    // entity's state as well as the picture.
    EXPECT_FALSE(a->IsHighlighted());
    EXPECT_EQ(f->draws, 0);
    EXPECT_EQ(h->draws, 0);
    // Three entities are in the block, but just the selected one supplies a grip.
    ASSERT_EQ(grips.Size(), 1u);
    EXPECT_EQ(grips[0].entity, a);
    EXPECT_EQ(grips[0].x, 50); // the origin in the middle of the window

    // Grips only: nothing drawn, grips still collected.
    grips.Clear();
    TravContext gripsOnly(&draw, TravContext::FlagGripsOnly, nullptr, &grips);
    block->Draw2D(dc, gripsOnly, TravState(), false);
    EXPECT_EQ(a->draws, 1);
    EXPECT_EQ(grips.Size(), 1u);
}

TEST(BlockTraversal, PickMarksChangeOnlyOnce)
{
    CDxfDraw draw;
    Block* block = draw.GetMainBlock();
    Marked* a = new Marked("a", 0);
    a->SetLayer(draw.GetDefaultLayer());
    block->AddEntity(a);
    Marked* b = new Marked("b", 8);
    b->SetLayer(draw.GetDefaultLayer());
    block->AddEntity(b);
    Marked* layerless = new Marked("n", 0); // picking needs a layer
    block->AddEntity(layerless);
    RecordingDrawContext dc;
    dc.SetMapping(fRect(-10, 10, 10, -10), RECT{0, 0, 100, 100}, 0);
    // At 5 pixels a unit the window covers -1 to 1 in the model. The point at 8 lies at pixel 90
    // and misses it. The one without a layer lies at the origin and would be hit, but is passed
    // over.
    dc.BeginSelect(RECT{45, 45, 55, 55}); // around the origin
    util::PodVector<char> picks;
    TravContext ctx(&draw, &picks, nullptr, TravContext::PickKeepMarks);
    EXPECT_TRUE(block->Pick(dc, ctx, TravState()));
    EXPECT_TRUE(a->IsPicked());
    EXPECT_FALSE(b->IsPicked());
    EXPECT_FALSE(layerless->IsPicked());
    // The result says whether a mark changed, not whether something was hit: a is hit again but
    // already marked, so the answer is false.
    EXPECT_FALSE(block->Pick(dc, ctx, TravState()));
    dc.EndSelect();
}

// Pins the bytes of an empty block and then loads two damaged inputs. Each must end in an
// ArchiveException; an excessive entry count must not be taken at its word.
TEST(BlockStorage, EmptyBlockIsTheSymbolListAndOneEndTag)
{
    util::ref_ptr<Block> block(new Block(L"B"));
    EXPECT_EQ(Store([&](fw::CArchive& ar) { block->Serialize(ar); }), Bytes({1}) + WideString("B") + Bytes({0, 0}));
    util::ref_ptr<Block> read(new Block);
    // A count far beyond the bytes left is refused.
    EXPECT_THROW(Load(Bytes({1}) + WideString("B") + Bytes({0, 3}) + Le32(0x10000000) + Bytes({0, 0}),
                      [&](fw::CArchive& ar) { read->Serialize(ar); }),
                 fw::ArchiveException);
    EXPECT_THROW(Load(Bytes({0, 4, 0}), [&](fw::CArchive& ar) { read->Serialize(ar); }), fw::ArchiveException);
}

TEST(LinetypePatternDrawing, PlainLinesInBatches)
{
    RecordingDrawContext dc;
    dc.SetMapping(fRect(0, 10, 10, 0), RECT{0, 0, 100, 100}, 0);
    // A dash of 0.5, a gap, a dot (0) and a gap, one unit in all. Over a length of 2.2 the dashes
    // start at 0, 1 and 2, the last cut off at 2.2, and the dots lie at 0.75 and 1.75.
    const double pattern[] = {0.5, -0.25, 0, -0.25};
    // Both functions are static: the first leaves its result for the second, so they must be
    // called in this order, and again whenever pattern or length changes.
    TravContext::CalcLinePattern(pattern, 4, 1.0, 1.0, 2.2, false);
    TravContext::DrawLinePattern(dc, Tensa::Vector2d(1, 1), Tensa::Vector2d(1, 0), 0.0f);
    const auto lines = dc.Find("DrawLines");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->count, 3u);
    // Two points make a line, so index 5 is the end of the third dash: start 1 + 2.2 = 3.2.
    EXPECT_FLOAT_EQ(lines[0]->model[5].x, 3.2f);
    const auto points = dc.Find("DrawPoints");
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0]->count, 2u);
    EXPECT_FLOAT_EQ(points[0]->model[0].x, 1.75f);

    // 250 dashes take two batches of 100 lines and one of 50.
    TravContext::CalcLinePattern(pattern, 4, 1.0, 1.0, 249.6, false);
    dc.Clear();
    TravContext::DrawLinePattern(dc, Tensa::Vector2d(0, 0), Tensa::Vector2d(1, 0), 0.0f);
    const auto batches = dc.Find("DrawLines");
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0]->count, 100u);
    EXPECT_EQ(batches[2]->count, 50u);
}
