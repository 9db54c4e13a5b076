/*
 * Checks the behaviour that drawing entities share, using a point entity as the concrete case.
 * Adding an entity to a block is what links it into its layer's chain and gives its redraws a way
 * out: they pass through the block to the listeners registered there. Property setters report to
 * listeners connected to the entity itself. Bounds are worked out on demand and kept until the
 * entity changes, and the update test relies on that. Each test builds its own document or points,
 * so the tests can run in any order.
 */
#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/entities/DxfPoint.h"
#include "zeichna/entities/PropertyItem.h"

#include "tests/zeichna/document/SymbolTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Zeichna;
using namespace symbol_test;
using namespace test_support;

namespace {

// A point that records the transforms the base operations hand it.
class TransformProbe : public CDxfPoint {
public:
    // Records the call and moves nothing, so one probe can take a row of operations without an
    // earlier one affecting a later one.
    void Transform3D(const Tensa::AffineTransformation3d& t, int kind) override
    {
        kinds.push_back(kind);
        last = t;
    }
    std::vector<int> kinds;
    Tensa::AffineTransformation3d last;
};

// Keeps a copy of each box, since the call hands over only a pointer, and the drop flag at the
// same index in the second list.
struct View : RedrawListener {
    bool RedrawNotify(const Tensa::AxisAlignedBox3f* box, bool drop) override
    {
        boxes.push_back(*box);
        drops.push_back(drop);
        return accept;
    }
    std::vector<Tensa::AxisAlignedBox3f> boxes;
    std::vector<bool> drops;
    // The answer given to the block. A test sets it to false to see the refusal come back through
    // Update.
    bool accept = true;
};

} // namespace

TEST(Entity, NewEntityDefaults)
{
    util::ref_ptr<CDxfPoint> p(new CDxfPoint);
    EXPECT_EQ(p->GetColor(), 0xFFFFFFFEu);
    EXPECT_EQ(p->GetLinetypeScale(), 1.0);
    EXPECT_FALSE(p->IsLive());
    // The order matters here: GetBoundsNoUpdate shows the still empty box, while GetBounds below
    // works the box out and marks it valid.
    EXPECT_TRUE(p->GetBoundsNoUpdate().IsEmpty());
    EXPECT_FALSE(p->AreBoundsValid());
    const Tensa::AxisAlignedBox3f& b = p->GetBounds();
    EXPECT_TRUE(p->AreBoundsValid());
    EXPECT_FLOAT_EQ(b.minimum.x, -0.2f);
    EXPECT_FLOAT_EQ(b.maximum.y, 0.2f);
    EXPECT_EQ(b.minimum.z, b.maximum.z);
    EXPECT_FALSE(p->IsInPaperSpace());
}

TEST(Entity, LayerLinksOnlyWhileInABlock)
{
    CDxfDraw draw;
    Layer* layer = draw.GetOrCreateLayer(L"L");
    util::ref_ptr<CDxfPoint> a(new CDxfPoint);
    RecordingListener l;
    a->Connect(Entity::PropLayer, &l, 0);
    a->SetLayer(layer);
    // The change is reported even though the entity is in no block yet, but the layer's chain and
    // count stay untouched until AddEntity.
    EXPECT_EQ(l.Ids(), (std::vector<int>{1001}));
    EXPECT_EQ(layer->GetFirstEntity(), nullptr);
    EXPECT_EQ(layer->GetReferenceCount(), 0);

    Block* block = draw.GetMainBlock();
    block->AddEntity(a.get());
    EXPECT_EQ(layer->GetReferenceCount(), 1);
    // Going live after joining the block must not link the entity a second time, so the count
    // stays at 1.
    a->SetLive(true);
    EXPECT_EQ(layer->GetReferenceCount(), 1);

    // Held by a plain pointer, unlike a, so b is not touched again once the block has removed it.
    auto* b = new CDxfPoint;
    b->SetLayer(layer);
    block->AddEntity(b);
    // Entities join at the front of the chain, so it now runs b, then a.
    EXPECT_EQ(layer->GetFirstEntity(), b);
    EXPECT_EQ(b->GetNextOnLayer(), a.get());
    block->RemoveEntity(b); // the head goes: the next entity takes its place
    EXPECT_EQ(layer->GetFirstEntity(), a.get());
    EXPECT_EQ(a->GetPrevOnLayer(), nullptr);
    EXPECT_EQ(layer->GetReferenceCount(), 1);

    a->SetLayer(draw.GetDefaultLayer()); // live: moves between the chains
    // Losing its last entity also ends the layer's own live state.
    EXPECT_EQ(layer->GetFirstEntity(), nullptr);
    EXPECT_FALSE(layer->IsLive());
    EXPECT_EQ(draw.GetDefaultLayer()->GetFirstEntity(), a.get());
    block->RemoveEntity(a.get());
}

TEST(Entity, SettersReportOnlyChanges)
{
    util::ref_ptr<CDxfPoint> p(new CDxfPoint);
    RecordingListener l;
    // Listening to all five ids makes an unwanted report from any of them show up in the list
    // below.
    for (int id = 1000; id <= 1004; ++id) p->Connect(id, &l, 0);
    p->SetColor(5);
    p->SetColor(5);
    p->SetLinetypeScale(2.0);
    p->SetLinetypeScale(2.0);
    // NaN differs from itself, so both of these calls count as changes. With the step to 2.0 that
    // makes three reports of 1003, while the repeated 2.0 adds none.
    p->SetLinetypeScale(std::numeric_limits<double>::quiet_NaN());
    p->SetLinetypeScale(std::numeric_limits<double>::quiet_NaN());
    p->SetLinetypeCentered(true);
    p->SetLinetypeCentered(true);
    EXPECT_EQ(l.Ids(), (std::vector<int>{1000, 1003, 1003, 1003, 1004}));
    // The cast compares against the Entity part of the point, whose address may differ from that
    // of the whole object.
    EXPECT_EQ(l.heard[0].source, static_cast<Entity*>(p.get()));
    EXPECT_EQ(p->GetFlags2(), 0x100u);
}

TEST(Entity, TransformKindBits)
{
    util::ref_ptr<TransformProbe> p(new TransformProbe);
    const Tensa::Vector3f origin(0, 0, 0);
    // The expected kinds are sums of bits: 1 for a shift, 2 for a rotation, 4 for a scaling, 8 for
    // unequal factors and 16 for a mirroring. Scaling about (1,0,0) also shifts, giving 4 + 1 = 5.
    // Factors (-1,1,1) are unequal and mirror, giving 4 + 8 + 16 = 28, and (2,3,2) gives 4 + 8 =
    // 12.
    p->Scale3D_(2, 2, 2, origin);
    p->Scale3D_(2, 2, 2, Tensa::Vector3f(1, 0, 0));
    p->Scale3D_(-1, 1, 1, origin);
    p->Scale3D_(2, 3, 2, origin);
    // The qualified name runs the base operation itself, whatever a derived class overrides.
    p->Entity::Translate(Tensa::Vector3f(1, 2, 3));
    p->Rotate_(0.5, Tensa::Vector2f(0, 0));
    p->Rotate_(0.5, Tensa::Vector2f(1, 0));
    EXPECT_EQ(p->kinds, (std::vector<int>{4, 5, 28, 12, 1, 2, 3}));

    p->kinds.clear();
    // A zero angle must not reach Transform3D at all, even with a centre away from the origin.
    p->Rotate_(0.0, Tensa::Vector2f(3, 4));
    p->Rotate3D_(0, 0, 0, Tensa::Vector3f(1, 1, 1));
    EXPECT_TRUE(p->kinds.empty());

    // A mirroring carries the shift, rotation and mirror bits: 1 + 2 + 16 = 19.
    p->Mirror_(Tensa::Line3d(Tensa::Vector3d(0, 0, 0), Tensa::Vector3d(1, 0, 0)));
    ASSERT_EQ(p->kinds, (std::vector<int>{19}));
    EXPECT_EQ(p->last.matrix.m[2][2], 1.0);
    // Mirrored in the x axis: y turns over.
    EXPECT_DOUBLE_EQ(p->last.matrix.m[1][1], -1.0);
    // This line stands upright on the xy plane and so has no direction within it. The call must
    // still go through with the same kind.
    p->Mirror_(Tensa::Line3d(Tensa::Vector3d(0, 0, 0), Tensa::Vector3d(0, 0, 1)));
    EXPECT_EQ(p->kinds.back(), 19);

    // Rotating about a centre keeps the centre in place.
    p->Rotate3D_(0.3, 0.2, 0.1, Tensa::Vector3f(1, 2, 3));
    const Tensa::Vector3d c = p->last.Transform(Tensa::Vector3d(1, 2, 3));
    EXPECT_NEAR(c.x, 1, 1e-12);
    EXPECT_NEAR(c.y, 2, 1e-12);
    EXPECT_NEAR(c.z, 3, 1e-12);
}

TEST(Entity, CopyLeavesSelectionLivenessAndHighlightBehind)
{
    CDxfDraw draw;
    auto* p = new CDxfPoint;
    p->SetColor(0x112233);
    p->SetLayer(draw.GetDefaultLayer());
    p->SetLinetype(draw.GetDefaultLinetype());
    p->SetLinetypeScale(3);
    p->SetLinetypeCentered(true);
    // The point joins the block and is highlighted before it is copied, so it has a parent, a
    // chain link and a highlight that the copy could wrongly take over.
    draw.GetMainBlock()->AddEntity(p);
    p->SetHighlighted(true);
    util::ref_ptr<CDxfPoint> copy(new CDxfPoint(*p));
    EXPECT_FALSE(copy->IsLive());
    EXPECT_FALSE(copy->IsHighlighted());
    EXPECT_FALSE(copy->IsSelected());
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_EQ(copy->GetColor(), 0x112233u);
    EXPECT_EQ(copy->GetLayer(), draw.GetDefaultLayer());
    EXPECT_EQ(copy->GetLinetype(), draw.GetDefaultLinetype());
    EXPECT_EQ(copy->GetLinetypeScale(), 3.0);
    EXPECT_TRUE(copy->IsLinetypeCentered());
    EXPECT_EQ(copy->GetNextOnLayer(), nullptr);
    // The copy names the layer but is in no block, so the original alone is counted.
    EXPECT_EQ(draw.GetDefaultLayer()->GetReferenceCount(), 1);
}

TEST(Entity, RedrawAndUpdateGoThroughTheOwningBlock)
{
    CDxfDraw draw;
    View view;
    draw.GetMainBlock()->AddRedrawListener(&view);
    util::ref_ptr<CDxfPoint> p(new CDxfPoint(Tensa::Vector3f(5, 5, 0), 1, CDxfPoint::StyleCross));
    EXPECT_FALSE(p->Redraw(false)); // in no block
    draw.GetMainBlock()->AddEntity(p.get());
    EXPECT_TRUE(p->Redraw(false));
    ASSERT_EQ(view.boxes.size(), 1u);
    // The cross at x = 5 with size 1 reaches one unit to each side, so its box starts at 5 - 1 =
    // 4. After the move to 10 it starts at 9.
    EXPECT_FLOAT_EQ(view.boxes[0].minimum.x, 4.0f);

    EXPECT_FALSE(p->Update()); // nothing changed since the bounds were made
    // Emptied before the move, so that the two boxes counted below belong to the move and its
    // Update.
    view.boxes.clear();
    p->SetPosition(Tensa::Vector3f(10, 10, 0));
    // A refusal makes Update return false, yet it does not keep the second box from being sent.
    view.accept = false;
    EXPECT_FALSE(p->Update());
    ASSERT_EQ(view.boxes.size(), 2u); // the old extent, then the new one
    EXPECT_FLOAT_EQ(view.boxes[0].minimum.x, 4.0f);
    EXPECT_FLOAT_EQ(view.boxes[1].minimum.x, 9.0f);

    view.boxes.clear();
    view.drops.clear();
    p->SetHidden(true);
    // Hiding sends one box so that the old picture can go. Redraw on the hidden point then sends
    // nothing, and showing it again sends the second box.
    EXPECT_EQ(view.boxes.size(), 1u);
    EXPECT_FALSE(p->Redraw(false));
    EXPECT_EQ(view.boxes.size(), 1u);
    p->SetHidden(false);
    EXPECT_EQ(view.boxes.size(), 2u);
    EXPECT_EQ(view.drops, (std::vector<bool>{true, true}));
    // Locals are destroyed in reverse order, so view goes before draw. Its pointer has to leave
    // the block first.
    draw.GetMainBlock()->RemoveRedrawListener(&view);
    draw.GetMainBlock()->RemoveAllEntities();
}

TEST(Entity, PropertyExchangeByTableIndex)
{
    CDxfDraw draw;
    Layer* layer = draw.GetOrCreateLayer(L"L");
    util::ref_ptr<CDxfPoint> p(new CDxfPoint);
    util::ref_ptr<CDxfPoint> q(new CDxfPoint);
    PropertyItem layerItem(Entity::PropLayer);
    p->GetProperty(layerItem, &draw);
    // An entity without a layer gives index -1.
    EXPECT_EQ(layerItem.GetIndex(), -1);
    // L has index 1 in this document's layer table, and SetProperty turns the index back into the
    // layer.
    layerItem.SetIndex(1);
    p->SetProperty(layerItem, &draw);
    EXPECT_EQ(p->GetLayer(), layer);
    layerItem.SetIndex(7); // not in the table: nothing changes
    p->SetProperty(layerItem, &draw);
    EXPECT_EQ(p->GetLayer(), layer);
    // The comparison is between p and q: p now has a layer and q has none, while both still have
    // the colour they started with.
    EXPECT_FALSE(p->HasProperty(q.get(), Entity::PropLayer, 0));
    EXPECT_TRUE(p->HasProperty(q.get(), Entity::PropColor, 0));

    PropertyItem scale(Entity::PropLinetypeScale);
    scale.SetDouble(std::numeric_limits<double>::quiet_NaN());
    p->SetProperty(scale, &draw);
    // With a NaN scale the point does not even match itself.
    EXPECT_FALSE(p->HasProperty(p.get(), Entity::PropLinetypeScale, 0));
    PropertyItem linetype(Entity::PropLinetype);
    linetype.SetIndex(2);
    p->SetProperty(linetype, &draw);
    EXPECT_EQ(p->GetLinetype(), draw.GetDefaultLinetype());
}

TEST(EntityStorage, TaggedRecordOfTheBase)
{
    util::ref_ptr<CDxfPoint> p(new CDxfPoint);
    // Values still at their defaults are left out, so the record is just the end tag 0. The
    // qualified call stores the base part alone.
    EXPECT_EQ(Store([&](fw::CArchive& ar) { p->Entity::Serialize(ar); }), Bytes({0}));
    p->SetColor(0x010203);
    p->SetLinetypeScale(2.5);
    p->SetLinetypeCentered(true);
    const std::string bytes = Store([&](fw::CArchive& ar) { p->Entity::Serialize(ar); });
    util::ref_ptr<CDxfPoint> q(new CDxfPoint);
    Load(bytes, [&](fw::CArchive& ar) { q->Entity::Serialize(ar); });
    EXPECT_EQ(q->GetColor(), 0x010203u);
    EXPECT_EQ(q->GetLinetypeScale(), 2.5);
    EXPECT_TRUE(q->IsLinetypeCentered());

    util::ref_ptr<CDxfPoint> r(new CDxfPoint);
    // Tag 6 carries one byte, here 0x55. It has to be read in full, or tag 1 and its four colour
    // bytes would be taken from the wrong place and the colour would not be 7.
    Load(Bytes({6, 0x55, 1}) + Le32(7) + Bytes({0}), [&](fw::CArchive& ar) { r->Entity::Serialize(ar); });
    EXPECT_EQ(r->GetColor(), 7u);
    // Tag 7 is not known to the base record, and loading stops with an exception instead of
    // skipping it.
    EXPECT_THROW(Load(Bytes({7, 0}), [&](fw::CArchive& ar) { r->Entity::Serialize(ar); }), fw::ArchiveException);
}

TEST(EntityIterator, FiltersByClassAndSelection)
{
    util::RefVector<Entity> none;
    EntityIterator empty(none, nullptr, false);
    EXPECT_TRUE(empty.IsDone());
    // A finished iterator gives null for its item, not an element past the end.
    EXPECT_EQ(empty.CurrentItem(), nullptr);

    util::RefVector<Entity> list;
    list.PushBack(util::ref_ptr<Entity>(new CDxfPoint));
    list.PushBack(util::ref_ptr<Entity>(new CDxfPoint));
    // Neither point is selected, so the iterator is done before its first step.
    EntityIterator selected(list, nullptr, true);
    EXPECT_TRUE(selected.IsDone());

    int count = 0;
    // The class filter lets the points through as CDxfObject, although their own class is
    // CDxfPoint, and the filter for Layer below finds none.
    for (EntityIterator it(list, CDxfObject::GetThisClass(), false); !it.IsDone(); it.Next()) {
        EXPECT_NE(it.CurrentItem(), nullptr);
        ++count;
    }
    EXPECT_EQ(count, 2);
    EntityIterator layers(list, Layer::GetThisClass(), false);
    EXPECT_TRUE(layers.IsDone());
}
