/*
 * Checks what a change to a layer or linetype sets off: areas repainted in a view, property ids
 * reported to listeners, and reference counts passed from entity to layer to linetype. Scene joins
 * a drawing, one layer and a recording view registered with the main block, so a test changes a
 * symbol and then counts the boxes that arrived. The storage tests need no drawing; they serialize
 * symbols on their own and compare the bytes.
 */
#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/entities/DxfPoint.h"

#include "tests/zeichna/document/SymbolTestSupport.h"

#include <gtest/gtest.h>

using namespace Zeichna;
using namespace symbol_test;
using namespace test_support;

namespace {

// A view that records the areas it is asked to repaint.
struct View : RedrawListener {
    // The result tells the caller whether the whole view was repainted. When it is true, the walk
    // over the remaining entities stops, since their areas are already covered.
    bool RedrawNotify(const Tensa::AxisAlignedBox3f* box, bool) override
    {
        boxes.push_back(*box);
        return wholeView;
    }
    std::vector<Tensa::AxisAlignedBox3f> boxes;
    bool wholeView = false;
};

struct Scene {
    Scene()
    {
        layer = draw.GetOrCreateLayer(L"L");
        draw.GetMainBlock()->AddRedrawListener(&view);
    }
    // The view is declared after the drawing and is therefore destroyed before it, so it must
    // leave the main block's listeners first.
    ~Scene() { draw.GetMainBlock()->RemoveRedrawListener(&view); }

    // The point's box starts 0.5 to the left of x, which is how the tests tell from a recorded box
    // which point it belongs to. Adding a point records no box, so the counts begin at zero.
    CDxfPoint* Add(float x, uint32_t color)
    {
        auto* p = new CDxfPoint(Tensa::Vector3f(x, 0, 0), 0.5f, CDxfPoint::StyleCross);
        p->SetColor(color);
        p->SetLayer(layer);
        draw.GetMainBlock()->AddEntity(p);
        return p;
    }

    CDxfDraw draw;
    Layer* layer = nullptr;
    View view;
};

} // namespace

TEST(Layer, ColourChangeRedrawsOnlyEntitiesOfLayerColour)
{
    Scene s;
    s.Add(10, Entity::ColorByLayer);
    s.Add(20, 0x0000FF);
    s.Add(30, Entity::ColorByLayer);
    RecordingListener l;
    s.layer->Connect(LayerPropColor, &l, 0);
    s.layer->SetColor(0x00FF00);
    // Two boxes for three points: the one at 20 has a colour of its own, so a new layer colour
    // does not alter it.
    ASSERT_EQ(s.view.boxes.size(), 2u);
    // The chain holds the latest entity first.
    EXPECT_FLOAT_EQ(s.view.boxes[0].minimum.x, 29.5f);
    EXPECT_FLOAT_EQ(s.view.boxes[1].minimum.x, 9.5f);
    // The listener hears of the change once, however many entities were repainted.
    EXPECT_EQ(l.Ids(), (std::vector<int>{110}));

    // A view that repainted everything ends the walk.
    s.view.boxes.clear();
    s.view.wholeView = true;
    s.layer->SetColor(0x00FF01);
    EXPECT_EQ(s.view.boxes.size(), 1u);

    s.view.boxes.clear();
    // Setting the colour the layer already has is no change and repaints nothing.
    s.layer->SetColor(0x00FF01);
    EXPECT_TRUE(s.view.boxes.empty());
}

TEST(Layer, FrozenLayerRedrawsNothingOnColourChangeButFreezingRepaints)
{
    Scene s;
    s.Add(10, Entity::ColorByLayer);
    s.Add(20, Entity::ColorByLayer);
    RecordingListener l;
    s.layer->Connect(LayerPropColor, &l, 0);
    s.layer->Connect(SymbolPropFlags, &l, 0);
    s.layer->SetFrozen(true);
    EXPECT_EQ(s.view.boxes.size(), 2u); // the areas where the entities were
    EXPECT_TRUE(s.layer->IsFrozen());
    s.view.boxes.clear();
    // Entities on a frozen layer are not drawn, so the new colour has no area to repaint, yet the
    // listener still gets its 110 between the two flag reports.
    s.layer->SetColor(0x123456);
    EXPECT_TRUE(s.view.boxes.empty());
    s.layer->SetFrozen(false);
    EXPECT_EQ(s.view.boxes.size(), 2u);
    EXPECT_EQ(l.Ids(), (std::vector<int>{101, 110, 101}));
}

TEST(Layer, OffRepaintsBothWaysAndLockingOnlyReports)
{
    Scene s;
    // The point has its own colour, so the boxes below can only come from the layer being switched
    // off and on.
    s.Add(10, 0x0000FF);
    RecordingListener l;
    s.layer->Connect(LayerPropOff, &l, 0);
    s.layer->Connect(SymbolPropFlags, &l, 0);
    s.layer->SetOff(true);
    s.layer->SetOff(false);
    EXPECT_EQ(s.view.boxes.size(), 2u);
    // Locking alters the flags and so reports 101, but the entities look the same as before: the
    // layer stays visible and merely stops being pickable.
    s.layer->SetLocked(true);
    EXPECT_EQ(s.view.boxes.size(), 2u);
    EXPECT_TRUE(s.layer->IsVisible());
    EXPECT_FALSE(s.layer->IsPickable());
    EXPECT_EQ(l.Ids(), (std::vector<int>{112, 112, 101}));
}

// A layer counts as a user of its linetype only while it is live, that is, while it is itself in
// use by an entity in the main block.
TEST(Layer, LinetypeFollowsTheLayersLiveness)
{
    CDxfDraw draw;
    util::ref_ptr<Linetype> dashed(new Linetype(L"Dashed"));
    draw.GetLinetypes()->AddItem(dashed.get(), CDxfDraw::kLinetypeHead);
    Layer* layer = draw.GetOrCreateLayer(L"L");
    Linetype* continuous = draw.GetDefaultLinetype();
    EXPECT_EQ(layer->GetLinetype(), continuous);
    layer->SetLinetype(dashed.get()); // not live: no counts move
    EXPECT_EQ(dashed->GetReferenceCount(), 0);

    auto* p = new CDxfPoint;
    p->SetLayer(layer);
    draw.GetMainBlock()->AddEntity(p);
    // Adding the point takes the layer from 0 to 1 user; this makes the layer live, and it in turn
    // becomes the one user of the dashed linetype.
    EXPECT_EQ(layer->GetReferenceCount(), 1);
    EXPECT_EQ(dashed->GetReferenceCount(), 1);
    EXPECT_EQ(dashed->GetFirstLayer(), layer);

    layer->SetLinetype(continuous); // live: the usage moves along
    EXPECT_EQ(dashed->GetReferenceCount(), 0);
    EXPECT_EQ(dashed->GetFirstLayer(), nullptr);
    // The count is compared with an earlier reading because the default linetype may have other
    // users besides this layer.
    const int32_t continuousUsers = continuous->GetReferenceCount();

    draw.GetMainBlock()->RemoveEntity(p);
    EXPECT_FALSE(layer->IsLive());
    EXPECT_EQ(continuous->GetReferenceCount(), continuousUsers - 1);
}

TEST(Layer, ByLayerLinetypeChangeRedrawsEntitiesDrawnWithIt)
{
    Scene s;
    CDxfPoint* byLayer = s.Add(10, 0);
    // Only this point takes its linetype from the layer. The one at 20 names the default linetype
    // itself, so the layer's change leaves it alone and a single box arrives.
    byLayer->SetLinetype(s.draw.GetByLayerLinetype());
    CDxfPoint* own = s.Add(20, 0);
    own->SetLinetype(s.draw.GetDefaultLinetype());
    s.layer->SetLinetype(s.draw.GetByBlockLinetype());
    ASSERT_EQ(s.view.boxes.size(), 1u);
    EXPECT_FLOAT_EQ(s.view.boxes[0].minimum.x, 9.5f);
}

TEST(Linetype, PatternLengthRedrawAndReports)
{
    Scene s;
    util::ref_ptr<Linetype> lt(new Linetype(L"Dots"));
    CDxfPoint* p = s.Add(10, 0);
    p->SetLinetype(lt.get());
    RecordingListener l;
    lt->Connect(LinetypePropPattern, &l, 0);
    lt->Connect(LinetypePropDescription, &l, 0);
    // Negative entries count by their absolute value: 0.5 + 0.25 + 0 + 0.25 gives the length 1.0,
    // where a plain sum would give 0.
    const double pattern[] = {0.5, -0.25, 0, -0.25};
    lt->SetPattern(pattern, 4);
    EXPECT_DOUBLE_EQ(lt->GetPatternLength(), 1.0);
    EXPECT_EQ(s.view.boxes.size(), 1u);
    // An equal pattern is no change: there is no second box and, as the ids at the end show, no
    // second report. The description behaves the same way.
    lt->SetPattern(pattern, 4);
    EXPECT_EQ(s.view.boxes.size(), 1u);
    lt->SetDescription(L"_ . _");
    lt->SetDescription(L"_ . _");
    EXPECT_EQ(l.Ids(), (std::vector<int>{121, 120}));
    // The linetype and the listener are declared after the scene and go first, so the point is
    // taken out while its linetype is still held.
    s.draw.GetMainBlock()->RemoveAllEntities();
}

TEST(LinetypeStorage, FieldsRoundTripAndAMissingPatternIsContinuous)
{
    util::ref_ptr<Linetype> lt(new Linetype(L"D"));
    lt->SetDescription(L"d");
    const double pattern[] = {0.5, -0.25};
    lt->SetPattern(pattern, 2);
    const std::string bytes = Store([&](fw::CArchive& ar) { lt->Serialize(ar); });
    double v1 = 0.5;
    double v2 = -0.25;
    std::string doubles(16, '\0');
    std::memcpy(doubles.data(), &v1, 8);
    std::memcpy(doubles.data() + 8, &v2, 8);
    // After the name and one zero byte come tagged fields: 1 before the description, 2 before the
    // pattern's count and its doubles, and 0 to end the list.
    EXPECT_EQ(bytes, Bytes({1}) + WideString("D") + Bytes({0, 1}) + WideString("d") + Bytes({2}) + Le32(2) + doubles +
                         Bytes({0}));
    util::ref_ptr<Linetype> read(new Linetype);
    Load(bytes, [&](fw::CArchive& ar) { read->Serialize(ar); });
    EXPECT_EQ(read->GetDescription(), L"d");
    // The length is not among the stored bytes; loading works it out again as 0.5 + 0.25.
    EXPECT_DOUBLE_EQ(read->GetPatternLength(), 0.75);

    util::ref_ptr<Linetype> bare(new Linetype);
    // The end tag follows the symbol's own data at once, so neither description nor pattern is
    // read.
    Load(Bytes({1}) + WideString("C") + Bytes({0, 0}), [&](fw::CArchive& ar) { bare->Serialize(ar); });
    EXPECT_TRUE(bare->GetPattern().Empty());
    EXPECT_EQ(bare->GetPatternLength(), 0.0);
}

TEST(LayerStorage, LayerWithLinetypeStoresTheReference)
{
    util::ref_ptr<Linetype> lt(new Linetype(L"C"));
    util::ref_ptr<Layer> layer(new Layer(L"0"));
    layer->SetLinetype(lt.get());
    const std::string bytes = Store([&](fw::CArchive& ar) {
        // The linetype goes into the archive first, so the layer's field can refer back to it
        // instead of holding the whole object.
        ar.WriteObject(lt.get());
        layer->Serialize(ar);
    });
    // After the linetype object: the symbol list, tag 2 with a back-reference
    // to object 2 (index 1 is the linetype's class), tag 0.
    const std::string tail = Bytes({1}) + WideString("0") + Bytes({0, 2, 2, 0, 0});
    // Without this check a shorter result would make the subtraction below wrap around and substr
    // throw.
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
}
