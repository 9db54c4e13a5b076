/*
 * Tests a drawing in memory: its fixed tables, layers, blocks, road properties, selection, groups
 * and whole-drawing edits. Each test builds its own drawing, usually filled by AddPoints with
 * points named by single letters. SelectionOrder and EntityOrder then turn the two lists into
 * strings, so one comparison checks content and order together. Those helpers cast to the test's
 * point class without a check and must be used only on drawings that hold nothing else. The
 * drawing holds the entities, so the raw pointers the tests keep end with the removal of their
 * entity unless a ref_ptr holds it.
 */
#include "zeichna/document/DxfDraw.h"

#include "platform/gdi/DC.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/entities/DxfPoint.h"
#include "zeichna/render/RecordingDrawContext.h"
#include "zeichna/survey/RoadProps.h"

#include <gtest/gtest.h>

#include <string>

namespace Zeichna {

// Gives the tests one way to enter road properties directly for a group, without building a road.
struct DxfDrawTestAccess {
    static void AddRoadProps(CDxfDraw& draw, uint16_t group, RoadProps* props) { draw.AddRoadPropsImpl(group, props); }
};

} // namespace Zeichna

using namespace Zeichna;

namespace {

// The least a RoadProps needs to exist: it reports itself as a street and delivers no profile
// values.
struct Road : RoadProps {
    explicit Road(int id = 0) : id(id) {}
    int GetKind() const override { return KindStreet; }
    int16_t GetProRecord(float*) const override { return 0; }
    int id;
};

// A named point that counts the transform notifications it receives.
class Pt : public CDxfPoint {
public:
    // The size of 0.1 is part of the expected values in the test of the enclosing rectangle.
    explicit Pt(const char* n, float x = 0, float y = 0)
        : CDxfPoint(Tensa::Vector3f(x, y, 0), 0.1f, StyleCross), name(n)
    {}
    void PreTransformNotify() override { ++pre; }
    void PostTransformNotify() override { ++post; }
    std::string name;
    int pre = 0;
    int post = 0;
};

// Starts at the head of the selection list, which is the entity selected last: selecting A, B, C
// gives "CBA".
std::string SelectionOrder(const CDxfDraw& draw)
{
    std::string s;
    for (auto it = draw.GetSelection(); !it.IsDone(); it.Next()) s += static_cast<Pt*>(it.CurrentItem())->name;
    return s;
}

// Gives the order of the drawing's own list, in which a later letter lies further to the front.
std::string EntityOrder(const CDxfDraw& draw)
{
    std::string s;
    for (const auto& e : draw.GetEntities()) s += static_cast<Pt*>(e.get())->name;
    return s;
}

// Adds points named by the letters, unselected, each in the group given.
std::vector<Pt*> AddPoints(CDxfDraw& draw, const char* names, std::initializer_list<uint16_t> groups = {})
{
    // Places the points at x = 0, 1, 2 and so on, so their positions follow from their order. The
    // group list may be shorter than the names; points beyond it keep the group they were made
    // with.
    std::vector<Pt*> points;
    auto group = groups.begin();
    for (const char* c = names; *c; ++c) {
        const char n[2] = {*c, 0};
        Pt* p = new Pt(n, static_cast<float>(points.size()), 0);
        if (group != groups.end()) p->SetGroupNr(*group++);
        draw.AddEntityImpl(p, false);
        points.push_back(p);
    }
    return points;
}

} // namespace

// A new drawing already has one block, one layer and three linetypes, and the current layer and
// linetype point into these. The entries are never counted as unused. With no entities the extents
// fall back to the range from -1 to 1 in each direction, with top above bottom.
TEST(DxfDraw, NewDrawingHasItsFixedHeads)
{
    CDxfDraw draw;
    ASSERT_EQ(draw.GetNumBlocks(), 1u);
    EXPECT_EQ(draw.GetMainBlock()->GetName(), L"ENTITIES");
    ASSERT_EQ(draw.GetNumLayers(), 1u);
    // A plain 0 could also be taken as a null name; the typed index picks the overload that counts
    // positions.
    EXPECT_EQ(draw.GetLayer(size_t{0})->GetName(), L"0");
    EXPECT_EQ(draw.GetDefaultLayer()->GetLinetype(), draw.GetDefaultLinetype());
    ASSERT_EQ(draw.GetNumLinetypes(), 3u);
    EXPECT_EQ(draw.GetLinetype(size_t{0})->GetName(), L"ByLayer");
    EXPECT_EQ(draw.GetLinetype(size_t{1})->GetName(), L"ByBlock");
    EXPECT_EQ(draw.GetLinetype(size_t{2})->GetName(), L"Continuous");
    EXPECT_EQ(draw.GetCurrentLayer(), draw.GetDefaultLayer());
    EXPECT_EQ(draw.GetCurrentLinetype(), draw.GetByLayerLinetype());
    EXPECT_EQ(draw.GetDefaultLinetype()->GetName(), L"Continuous");
    EXPECT_EQ(draw.GetLinetypeScale(), 1.0);
    EXPECT_EQ(draw.GetLinetypeScaleForNewObjects(), 1.0);
    EXPECT_TRUE(draw.IsEmpty());
    EXPECT_EQ(draw.HasElements(), 0);
    EXPECT_FALSE(draw.HasUnusedSymbols(7));

    float zmin = 0, zmax = 0;
    const fRect r = draw.GetEnclosingRect(&zmin, &zmax);
    EXPECT_EQ(r.left, -1.0f);
    EXPECT_EQ(r.top, 1.0f);
    EXPECT_EQ(r.right, 1.0f);
    EXPECT_EQ(r.bottom, -1.0f);
    EXPECT_EQ(zmin, -1.0f);
    EXPECT_EQ(zmax, 1.0f);
}

// Legacy numbers are shifted by one in the names: 0 is layer "0", but 1 is layer "2", so no layer
// "1" appears. Empty names give the default entry, and names are compared without regard to case.
TEST(DxfDraw, LayersByNameAndLegacyNumber)
{
    CDxfDraw draw;
    EXPECT_EQ(draw.GetOrCreateLayer(uint16_t{0}), draw.GetDefaultLayer());
    EXPECT_EQ(draw.GetOrCreateLayer(L""), draw.GetDefaultLayer());
    Layer* two = draw.GetOrCreateLayer(uint16_t{1});
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->GetName(), L"2");
    EXPECT_EQ(draw.GetOrCreateLayer(uint16_t{1}), two);
    EXPECT_EQ(draw.GetNumLayers(), 2u);
    EXPECT_EQ(draw.GetLayer(L"1"), nullptr);
    EXPECT_EQ(draw.GetOrCreateLinetype(L""), draw.GetDefaultLinetype());
    EXPECT_EQ(draw.GetLinetype(L"continuous"), draw.GetDefaultLinetype());

    // A layer whose linetype belongs to another drawing gets "Continuous".
    CDxfDraw other;
    util::ref_ptr<Linetype> foreign(new Linetype(L"Dashed"));
    util::ref_ptr<Layer> walls(new Layer(L"Walls"));
    walls->SetLinetype(foreign.get());
    // The layer arrives with a linetype this drawing's table does not hold. Adding it must relink
    // it to a linetype of the table, or it would depend on an object outside the drawing.
    const int index = draw.AddLayer(walls.get());
    EXPECT_EQ(draw.GetLayer(static_cast<size_t>(index)), walls.get());
    EXPECT_EQ(walls->GetLinetype(), draw.GetDefaultLinetype());
    util::ref_ptr<Layer> again(new Layer(L"WALLS"));
    // A name that differs only in case counts as the same layer: the existing index is returned
    // and the new object is not added.
    EXPECT_EQ(draw.AddLayer(again.get()), index);
    EXPECT_TRUE(draw.HasUnusedSymbols(0x2));
    // The bit 0x2 stands for layers. Both "2" and "Walls" go because no entity uses them, although
    // this test still holds a reference to one of them.
    draw.Purge(0x2);
    EXPECT_EQ(draw.GetNumLayers(), 1u);
}

// The main block cannot be reached by its name, yet the name is taken: a block called "entities"
// is not added and index 0 is returned. Other blocks are found without regard to case.
TEST(DxfDraw, MainBlockIsNotFoundOrReplacedByName)
{
    CDxfDraw draw;
    EXPECT_EQ(draw.GetBlock(L"ENTITIES"), nullptr);
    util::ref_ptr<Block> clash(new Block(L"entities"));
    EXPECT_EQ(draw.AddBlock(clash.get()), 0);
    EXPECT_EQ(draw.GetNumBlocks(), 1u);
    util::ref_ptr<Block> door(new Block(L"Door"));
    EXPECT_EQ(draw.AddBlock(door.get()), 1);
    EXPECT_EQ(draw.GetBlock(L"door"), door.get());
}

// Entry i describes the layer with legacy number i, whose name is i + 1. Entry 1 would turn "2"
// into "Road", but that name is in use, so it becomes "Road(1)". Entry 2 keeps the name "3" and is
// only switched off. Entry 3 has no layer yet, and "Kerb" appears, switched on.
TEST(DxfDraw, SetLayerInfosRenamesNumberedLayers)
{
    CDxfDraw draw;
    draw.GetOrCreateLayer(L"Road");
    Layer* two = draw.GetOrCreateLayer(uint16_t{1});
    Layer* three = draw.GetOrCreateLayer(uint16_t{2});
    util::Vector<LayerInfo> infos;
    infos.PushBack(LayerInfo{1, L"Ignored"}); // layer "1" is never created for entry 0
    infos.PushBack(LayerInfo{0, L"Road"});
    infos.PushBack(LayerInfo{0, L"3"});
    infos.PushBack(LayerInfo{1, L"Kerb"});
    draw.SetLayerInfos(infos);
    EXPECT_EQ(two->GetName(), L"Road(1)");
    EXPECT_TRUE(two->IsOff());
    EXPECT_EQ(three->GetName(), L"3");
    EXPECT_TRUE(three->IsOff());
    ASSERT_NE(draw.GetLayer(L"Kerb"), nullptr);
    EXPECT_FALSE(draw.GetLayer(L"Kerb")->IsOff());
    EXPECT_EQ(draw.GetLayer(L"Ignored"), nullptr);
    // Sorted behind layer "0".
    std::wstring names;
    for (uint64_t i = 0; i < draw.GetNumLayers(); ++i) names += draw.GetLayer(i)->GetName() + L",";
    EXPECT_EQ(names, L"0,3,Kerb,Road,Road(1),");

    LayerInfo info;
    // Here the index is the position in the sorted list, not a legacy number: position 3 is
    // "Road". It is still on, because entry 1 switched off "Road(1)".
    draw.GetLayerInfo(3, info);
    EXPECT_EQ(info.strName, L"Road");
    EXPECT_EQ(info.bOn, 1);
    // Past the end the struct is still overwritten, with an empty name and the layer on, so
    // nothing of the previous call remains.
    draw.GetLayerInfo(99, info);
    EXPECT_EQ(info.strName, L"");
    EXPECT_EQ(info.bOn, 1);
}

TEST(DxfDraw, EntitiesArePreparedAndClearAllRestoresTheNewState)
{
    CDxfDraw draw;
    Layer* walls = draw.GetOrCreateLayer(L"Walls");
    // The active layer decides where new entities without a layer of their own go.
    draw.GetLayers()->Activate(draw.GetLayers()->GetItemIndex(walls));
    auto points = AddPoints(draw, "AB");
    EXPECT_EQ(points[0]->GetLayer(), walls);
    EXPECT_EQ(points[0]->GetLinetype(), draw.GetByLayerLinetype());
    EXPECT_TRUE(points[0]->IsLive());
    draw.Select(points[1], 0);
    DxfDrawTestAccess::AddRoadProps(draw, 32001, new Road);
    util::ref_ptr<Linetype> dashed(new Linetype(L"Dashed"));
    draw.AddLinetype(dashed.get());
    draw.SetLinetypeScale(3);

    // Holds the entity past ClearAll, so that its selection flag and link can be examined. Both
    // must be reset, or a surviving entity would still point into a list that is gone.
    util::ref_ptr<Pt> kept(points[1]);
    draw.ClearAll();
    EXPECT_TRUE(draw.IsEmpty());
    EXPECT_EQ(draw.HasElements(), 0);
    EXPECT_EQ(draw.GetNumLayers(), 1u);
    EXPECT_EQ(draw.GetNumLinetypes(), 3u);
    EXPECT_EQ(draw.GetNumBlocks(), 1u);
    EXPECT_EQ(draw.GetCurrentLayer(), draw.GetDefaultLayer());
    EXPECT_EQ(draw.GetLinetypeScale(), 1.0);
    EXPECT_FALSE(draw.HasSelection());
    EXPECT_FALSE(kept->IsSelected());
    EXPECT_EQ(kept->GetNextSelected(), nullptr);
}

// The second entry for 32005 is refused and released, the first one stays. The entry for 31999 is
// stored and counted, but finding and removing ignore groups that low, so the count stays at 2
// after the attempt to remove it.
TEST(DxfDraw, RoadPropertiesBelowTheHighGroupsAreNotLookedUp)
{
    CDxfDraw draw;
    util::ref_ptr<Road> first(new Road(1));
    util::ref_ptr<Road> second(new Road(2));
    DxfDrawTestAccess::AddRoadProps(draw, 32005, first.get());
    DxfDrawTestAccess::AddRoadProps(draw, 32005, second.get());
    DxfDrawTestAccess::AddRoadProps(draw, 31999, new Road(3));
    EXPECT_EQ(draw.GetNumRoadProps(), 2u);
    EXPECT_EQ(draw.FindRoadProps(32005), first.get());
    EXPECT_EQ(second->GetRefCount(), 1); // released again
    EXPECT_EQ(draw.FindRoadProps(31999), nullptr);
    // Road properties count as elements, but not as entities, so the two answers differ here.
    EXPECT_EQ(draw.HasElements(), 1);
    EXPECT_TRUE(draw.IsEmpty());
    draw.RemoveRoadProps(31999);
    EXPECT_EQ(draw.GetNumRoadProps(), 2u);
    draw.RemoveRoadProps(32005);
    EXPECT_EQ(draw.FindRoadProps(32005), nullptr);
    EXPECT_EQ(first->GetRefCount(), 1);
}

namespace {

// Counts the notifications it gets and always returns true.
struct View : RedrawListener {
    bool RedrawNotify(const Tensa::AxisAlignedBox3f*, bool) override
    {
        ++redraws;
        return true;
    }
    int redraws = 0;
};

struct Handler : DrawHandlerLink {
    // Returns null behind the last view, so a caller can step through the indices without knowing
    // the number of views.
    RedrawListener* GetViewport(size_t index) const override { return index < views.size() ? views[index] : nullptr; }
    void ClearDxfPointer() override { draw = nullptr; }
    std::vector<RedrawListener*> views;
    CDxfDraw* draw = nullptr;
};

} // namespace

// Handlers form a list with the newest at its head, so b comes before a. Detaching a takes it from
// the tail and must clear b's link to it. When the drawing is destroyed, it clears the pointer of
// the handlers still attached. The handlers and views are declared outside the inner scope because
// they have to outlive the drawing.
TEST(DxfDraw, AttachedControllersHearRedrawsAndOutliveTheDrawing)
{
    View v1, v2, v3;
    Handler a, b;
    a.views = {&v1, &v2};
    b.views = {&v3};
    {
        CDxfDraw draw;
        a.draw = b.draw = &draw;
        draw.AttachDrawHandler(&a);
        draw.AttachDrawHandler(&b);
        EXPECT_EQ(draw.GetFirstDrawHandler(), &b);
        AddPoints(draw, "A");
        draw.Redraw(false);
        // One call per view, also for the two views of a. The sum shows too that adding the point
        // caused no redraw of its own.
        EXPECT_EQ(v1.redraws + v2.redraws + v3.redraws, 3);
        draw.DetachDrawHandler(&a);
        EXPECT_EQ(draw.GetFirstDrawHandler(), &b);
        EXPECT_EQ(b.GetNextHandler(), nullptr);
        draw.Redraw(false);
        EXPECT_EQ(v1.redraws, 1);
        EXPECT_EQ(v3.redraws, 2);
    }
    EXPECT_EQ(b.draw, nullptr);
    EXPECT_NE(a.draw, nullptr); // detached before: never told
}

TEST(DxfDraw, Draw2DNeedsADeviceAndCollectsGrips)
{
    CDxfDraw draw;
    auto points = AddPoints(draw, "AB");
    draw.Select(points[0], 0);
    RecordingDrawContext dc;
    dc.SetMapping(fRect(-10, 10, 10, -10), RECT{0, 0, 100, 100}, 0);
    util::PodVector<Grip> grips;
    // A stale entry to tell the two calls apart. Without a device it stays; with one the list is
    // emptied first and then gets the grip of the selected point, so the size is 1 both times but
    // the content differs.
    grips.PushBack(Grip());
    draw.Draw2D(dc, 0, nullptr, &grips);
    EXPECT_EQ(grips.Size(), 1u); // no device: nothing happens
    EXPECT_TRUE(dc.calls.empty());
    CDC cdc;
    dc.BeginDraw(&cdc);
    draw.Draw2D(dc, 0, nullptr, &grips);
    ASSERT_EQ(grips.Size(), 1u);
    EXPECT_EQ(grips[0].entity, points[0]);
    EXPECT_FALSE(dc.calls.empty());
    dc.EndDraw();
}

// The limit itself is still allowed: with 100001 selected points no grips are collected, and after
// one is removed there are 100000, one for each point.
TEST(DxfDraw, NoGripsForMoreThanAHundredThousandSelected)
{
    CDxfDraw draw;
    for (int i = 0; i < 100001; ++i)
        draw.AddEntityImpl(new CDxfPoint(Tensa::Vector3f(0, 0, 0), 0, CDxfPoint::StyleDot), true);
    RecordingDrawContext dc;
    dc.SetMapping(fRect(-10, 10, 10, -10), RECT{0, 0, 100, 100}, 0);
    CDC cdc;
    dc.BeginDraw(&cdc);
    util::PodVector<Grip> grips;
    draw.Draw2D(dc, 0, nullptr, &grips);
    EXPECT_EQ(grips.Size(), 0u);
    draw.RemoveEntity(size_t{0});
    draw.Draw2D(dc, 0, nullptr, &grips);
    EXPECT_EQ(grips.Size(), 100000u);
    dc.EndDraw();
}

// Mode 0 selects, 1 deselects and 2 toggles. Selecting something already selected returns false
// and does not move it in the list. Toggling A twice takes it out and puts it back at the head,
// which turns "CA" into "AC".
TEST(DxfDrawSelection, ListKeepsTheOrderOfSelecting)
{
    CDxfDraw draw;
    auto p = AddPoints(draw, "ABC");
    EXPECT_TRUE(draw.Select(p[0], 0));
    EXPECT_TRUE(draw.Select(p[1], 0));
    EXPECT_TRUE(draw.Select(p[2], 0));
    EXPECT_EQ(draw.GetFirstSelected(), p[2]);
    EXPECT_EQ(SelectionOrder(draw), "CBA");
    EXPECT_FALSE(draw.HasSingleSelection());
    EXPECT_EQ(draw.GetNumSelectedObjects(), 3);
    EXPECT_EQ(draw.GetNumSelectedObjects(CDxfPoint::GetThisClass()), 3);
    EXPECT_EQ(draw.GetNumSelectedObjects(CDxfObject::GetThisClass()), 0); // exactly that class only
    // Unlike the count above, this question accepts derived classes as well.
    EXPECT_TRUE(draw.HasSelection(CDxfObject::GetThisClass()));
    EXPECT_FALSE(draw.Select(p[2], 0));
    EXPECT_EQ(SelectionOrder(draw), "CBA");
    EXPECT_TRUE(draw.Select(p[1], 1));
    EXPECT_EQ(SelectionOrder(draw), "CA");
    EXPECT_TRUE(draw.Select(p[0], 2));
    EXPECT_TRUE(draw.Select(p[0], 2));
    EXPECT_EQ(SelectionOrder(draw), "AC");
    EXPECT_FALSE(draw.Select(nullptr, 0));
    // Removing deselects first.
    draw.RemoveEntity(p[0]);
    EXPECT_EQ(SelectionOrder(draw), "C");
    EXPECT_TRUE(draw.HasSingleSelection());
}

// Adding 4 to a mode makes it refuse locked entities and those on frozen layers: 4 is careful
// selecting, 6 careful toggling. The plain modes take them. L is at position 0, F at 1 and N at 2,
// which matters for the calls that start at 1.
TEST(DxfDrawSelection, LockedEntitiesAndLayersWithTheCarefulModes)
{
    CDxfDraw draw;
    auto p = AddPoints(draw, "LFN");
    p[0]->SetLocked(true);
    Layer* frozen = draw.GetOrCreateLayer(L"Frozen");
    frozen->SetFrozen(true);
    p[1]->SetLayer(frozen);
    EXPECT_FALSE(draw.Select(p[0], 4));
    EXPECT_FALSE(draw.Select(p[1], 6));
    EXPECT_TRUE(draw.Select(p[0], 0));
    EXPECT_FALSE(draw.SelectNone()); // only a locked one
    EXPECT_TRUE(p[0]->IsSelected());
    draw.Select(p[2], 0);
    EXPECT_TRUE(draw.SelectAll(0, 1));
    EXPECT_EQ(SelectionOrder(draw), "L");
    EXPECT_TRUE(draw.SelectAll(1, 0));
    // L was selected already; F and then N are put in front of it, which gives "NFL".
    EXPECT_EQ(SelectionOrder(draw), "NFL");
    EXPECT_TRUE(draw.SelectAll(0, 1)); // start 0, mode 1: the locked one stays
    EXPECT_EQ(SelectionOrder(draw), "L");
    EXPECT_TRUE(draw.SelectAll(0, 0));
    EXPECT_TRUE(draw.SelectAll(1, 1)); // any other start deselects locked ones too
    // L is left because the walk begins behind it, at position 1.
    EXPECT_EQ(SelectionOrder(draw), "L");
    EXPECT_TRUE(draw.SelectAll(0, 2));
    // Toggling everything takes L out, although it is locked, and puts in F and then N.
    EXPECT_EQ(SelectionOrder(draw), "NF");
}

// The first four calls change nothing: equal points, factors of 1 and angles of 0. They must
// return before any entity is notified, so `pre` is still 0. A real change gives exactly one call
// before and one after, and only to selected entities.
TEST(DxfDrawSelection, TransformsNotifyOnlyForRealChanges)
{
    CDxfDraw draw;
    auto p = AddPoints(draw, "AB");
    draw.Select(p[0], 0);
    draw.ShiftSelected(Tensa::Vector2f(1, 1), Tensa::Vector2f(1, 1), 0.0f);
    draw.ScaleSelected(1, 1, 1, Tensa::Vector3f::ZERO);
    draw.Rotate3DSelected(0, 0, 0, Tensa::Vector3f::ZERO);
    draw.RotateSelected(0, Tensa::Vector2f(0, 0));
    EXPECT_EQ(p[0]->pre, 0);
    // The shift is the second point minus the first, (3 - 1, 0 - 1) = (2, -1), with 0.5 added in
    // z.
    draw.ShiftSelected(Tensa::Vector2f(1, 1), Tensa::Vector2f(3, 0), 0.5f);
    EXPECT_EQ(p[0]->pre, 1);
    EXPECT_EQ(p[0]->post, 1);
    EXPECT_EQ(p[0]->GetPosition(), Tensa::Vector3f(2, -1, 0.5f));
    EXPECT_EQ(p[1]->pre, 0);
    EXPECT_EQ(p[1]->GetPosition(), Tensa::Vector3f(1, 0, 0));
    draw.ScaleSelected(2, 2, 2, Tensa::Vector3f::ZERO);
    EXPECT_EQ(p[0]->GetPosition(), Tensa::Vector3f(4, -2, 1));

    fRect r;
    draw.GetSelEnclosingRect(&r);
    EXPECT_FLOAT_EQ(r.left, 3.9f); // the cross of size 0.1 around (4, -2)
    EXPECT_FLOAT_EQ(r.top, -1.9f);
    draw.SelectNone();
    // With nothing selected the result is a tiny rectangle around the origin instead of an empty
    // one. A null pointer is accepted as well.
    draw.GetSelEnclosingRect(&r);
    EXPECT_EQ(r.left, -0.01f);
    EXPECT_EQ(r.top, 0.01f);
    EXPECT_EQ(r.right, 0.01f);
    EXPECT_EQ(r.bottom, -0.01f);
    draw.GetSelEnclosingRect(nullptr);
}

// Front is the end of the entity list and back its start. A and C move behind B and D, which gives
// "BDAC"; D then moves to the start. Both calls drop the selection, so the second one moves D
// alone.
TEST(DxfDrawSelection, BackAndFrontMoveTheSelectionAndRelease)
{
    CDxfDraw draw;
    auto p = AddPoints(draw, "ABCD");
    draw.Select(p[2], 0);
    draw.Select(p[0], 0);
    draw.DoFront();
    EXPECT_EQ(EntityOrder(draw), "BDAC");
    EXPECT_FALSE(draw.HasSelection());
    draw.Select(p[3], 0);
    draw.DoBack();
    EXPECT_EQ(EntityOrder(draw), "DBAC");
}

TEST(DxfDrawSelection, PickingSkipsHiddenLockedAndFrozen)
{
    CDxfDraw draw;
    auto p = AddPoints(draw, "AB");
    p[0]->SetPosition(Tensa::Vector3f(0, 0, 0));
    p[1]->SetPosition(Tensa::Vector3f(0.3f, 0.3f, 0));
    RecordingDrawContext dc;
    // 20 units fall on 100 pixels, so one unit is 5 pixels and the pick rectangle covers one unit
    // on each side of the origin. The points lie at pixels (50, 50) and (51.5, 48.5), both inside.
    dc.SetMapping(fRect(-10, 10, 10, -10), RECT{0, 0, 100, 100}, 0);
    dc.BeginSelect(RECT{45, 45, 55, 55});
    // Both lie in the pick rectangle: the closer one wins.
    EXPECT_EQ(draw.PickObjects(dc, Tensa::Vector2f(0.28f, 0.29f), false), p[1]);
    EXPECT_EQ(draw.PickObjects(dc, Tensa::Vector2f(0.02f, 0.03f), false), p[0]);
    // With true only selected entities are candidates: none at first, and later p[0], although
    // p[1] is closer.
    EXPECT_EQ(draw.PickObjects(dc, Tensa::Vector2f(0.28f, 0.29f), true), nullptr);
    draw.Select(p[0], 0);
    EXPECT_EQ(draw.PickObjects(dc, Tensa::Vector2f(0.28f, 0.29f), true), p[0]);
    Layer* frozen = draw.GetOrCreateLayer(L"F");
    frozen->SetFrozen(true);
    p[0]->SetLayer(frozen);
    p[1]->SetLocked(true);
    EXPECT_EQ(draw.PickObjects(dc, Tensa::Vector2f(0.02f, 0.03f), false), nullptr);
    dc.EndSelect();
}

// The next number is one more than the highest in use, where a group above 32000 counts without
// its 32000. 5 and 32006 give 6 + 1 = 7. 32000 itself is still an ordinary number, so 32001
// follows it.
TEST(DxfDrawGroups, NextGroupNumberCases)
{
    struct Case {
        std::vector<uint16_t> groups;
        uint16_t next;
    };
    const Case cases[] = {
        {{5, 32006}, 7},
        {{32000, 3}, 32001},
        {{}, 1},
        {{0, 0}, 1},
        // 65535 counts as 33535: the next number is capped so that a high
        // group made from it stays 65535 instead of wrapping to 0.
        {{65535}, 33535},
    };
    for (const Case& c : cases) {
        CDxfDraw draw;
        for (uint16_t g : c.groups) {
            auto* p = new Pt("x");
            p->SetGroupNr(g);
            draw.AddEntityImpl(p, true);
        }
        EXPECT_EQ(draw.GetNextGroupNr(), c.next);
    }
}

// The highest number in use is 7, so the next is 8, and as a high group it becomes 32008.
// GroupNewObjects then begins at position 2 and gives only C the ordinary number 9.
TEST(DxfDrawGroups, GroupingTheSelectionAndNewObjects)
{
    CDxfDraw draw;
    auto p = AddPoints(draw, "ABC", {7, 0, 0});
    EXPECT_EQ(draw.GroupSelected(1, 0), 0); // nothing selected
    draw.Select(p[1], 0);
    EXPECT_EQ(draw.GroupSelected(1, 0), 32008);
    EXPECT_EQ(p[1]->GetGroupNr(), 32008);
    EXPECT_EQ(draw.GroupNrExist(32008), 1);
    EXPECT_EQ(draw.GroupNrExist(9), 0);
    EXPECT_EQ(draw.GroupNewObjects(2, 0), 9); // 32008 counts as 8
    EXPECT_EQ(p[2]->GetGroupNr(), 9);
    EXPECT_EQ(p[0]->GetGroupNr(), 7);
    draw.ChangeSelectedGrpNr(3, 0);
    EXPECT_EQ(p[1]->GetGroupNr(), 3);
    EXPECT_TRUE(draw.SelectGroup(7, 0));
    EXPECT_EQ(SelectionOrder(draw), "AB");

    // With group 65535 present a new high group stays a group.
    p[0]->SetGroupNr(65535);
    // The capped number 33535 plus 32000 is exactly 65535, the largest value 16 bits can hold.
    EXPECT_EQ(draw.GroupSelected(1, 0), 65535);
}

// Three ways to end a group treat its road properties differently. UnGroup clears the numbers but
// keeps the properties, UnGroupSelected removes them, and DeleteGroup removes them together with
// the entities.
TEST(DxfDrawGroups, DeletingAndUngroupingHighGroupsWithRoadProperties)
{
    CDxfDraw draw;
    auto p = AddPoints(draw, "ABCD", {32010, 32010, 32011, 32012});
    DxfDrawTestAccess::AddRoadProps(draw, 32010, new Road);
    DxfDrawTestAccess::AddRoadProps(draw, 32011, new Road);
    DxfDrawTestAccess::AddRoadProps(draw, 32012, new Road);

    draw.UnGroup(32011);
    EXPECT_EQ(p[2]->GetGroupNr(), 0);
    EXPECT_NE(draw.FindRoadProps(32011), nullptr);

    draw.Select(p[3], 0);
    draw.UnGroupSelected();
    EXPECT_EQ(p[3]->GetGroupNr(), 0);
    EXPECT_EQ(draw.FindRoadProps(32012), nullptr);

    draw.Select(p[0], 0);
    p[0]->SetLocked(true);
    EXPECT_TRUE(draw.DeleteGroup(32010)); // whatever their flags
    EXPECT_EQ(EntityOrder(draw), "CD");
    EXPECT_EQ(draw.FindRoadProps(32010), nullptr);
    EXPECT_FALSE(draw.HasSelection());
}

// The flags are set after selecting, so all four are in the selection when the deletion starts. L
// and K go. H and F stay in the drawing but are deselected, so no half-finished selection remains.
TEST(DxfDrawGroups, DeleteSelectedTakesLockedButNotHiddenOrFrozen)
{
    CDxfDraw draw;
    auto p = AddPoints(draw, "LHFK");
    Layer* frozen = draw.GetOrCreateLayer(L"F");
    p[2]->SetLayer(frozen);
    for (Pt* e : p) draw.Select(e, 0);
    p[0]->SetLocked(true);
    p[1]->SetHidden(true);
    frozen->SetFrozen(true);
    EXPECT_TRUE(draw.DeleteSelectedObjects());
    EXPECT_EQ(EntityOrder(draw), "HF");
    EXPECT_FALSE(draw.HasSelection());
    // p[1] may still be read because H was not deleted; p[0] and p[3] no longer point to anything.
    EXPECT_FALSE(p[1]->IsSelected());

    // Only a locked selected entity: it goes too and leaves no selection.
    CDxfDraw one;
    auto q = AddPoints(one, "L");
    one.Select(q[0], 0);
    q[0]->SetLocked(true);
    EXPECT_TRUE(one.DeleteSelectedObjects());
    EXPECT_TRUE(one.IsEmpty());
    EXPECT_EQ(one.GetFirstSelected(), nullptr);
}

// Deletes A and C, although C is locked and selected, and with A the road properties of its group.
// The result tells whether anything was deleted, so a null layer and a second call on the emptied
// layer both give false.
TEST(DxfDrawGroups, DeleteAllObjectsOnALayer)
{
    CDxfDraw draw;
    auto p = AddPoints(draw, "ABC", {32001, 0, 0});
    Layer* walls = draw.GetOrCreateLayer(L"Walls");
    p[0]->SetLayer(walls);
    p[2]->SetLayer(walls);
    DxfDrawTestAccess::AddRoadProps(draw, 32001, new Road);
    p[2]->SetLocked(true);
    draw.Select(p[2], 0);
    EXPECT_FALSE(draw.DeleteAllObjectsOnLayer(nullptr));
    EXPECT_TRUE(draw.DeleteAllObjectsOnLayer(walls));
    EXPECT_EQ(EntityOrder(draw), "B");
    EXPECT_FALSE(draw.HasSelection());
    EXPECT_EQ(draw.GetNumRoadProps(), 0u);
    EXPECT_FALSE(draw.DeleteAllObjectsOnLayer(walls));
}

TEST(DxfDrawEdit, WholeDrawingEdits)
{
    CDxfDraw draw;
    auto p = AddPoints(draw, "AB", {4, 5});
    p[0]->SetFilled(1);
    // The group number limits the change to B, and the last argument also fills it. A keeps its
    // colour and its fill.
    draw.SetColor(0x0000FF, 5, 1);
    EXPECT_EQ(p[1]->GetColor(), 0x0000FFu);
    EXPECT_EQ(p[1]->GetFillColor(), 0x0000FFu);
    EXPECT_TRUE(p[1]->IsFilled());
    EXPECT_EQ(p[0]->GetColor(), Entity::ColorByLayer);
    // Group 0 means the whole drawing here, and a last argument of 0 switches the fill off
    // everywhere.
    draw.SetColor(0x00FF00, 0, 0);
    EXPECT_EQ(p[0]->GetColor(), 0x00FF00u);
    EXPECT_FALSE(p[0]->IsFilled());
    EXPECT_FALSE(p[1]->IsFilled());

    // The shift is (2 - 1, 3 - 1) = (1, 2), and 1 in z. B goes from (1, 0, 0) to (2, 2, 1) and is
    // doubled to (4, 4, 2) by the zoom.
    draw.ShiftDXFDrawing(1, 1, 2, 3, 0, 1);
    EXPECT_EQ(p[0]->GetPosition(), Tensa::Vector3f(1, 2, 1));
    draw.ZoomDrawing(2);
    EXPECT_EQ(p[1]->GetPosition(), Tensa::Vector3f(4, 4, 2));
    draw.ZoomDrawing(1);
    EXPECT_EQ(p[1]->GetPosition(), Tensa::Vector3f(4, 4, 2));
    EXPECT_EQ(draw.GetLineCount(false), 0);
    EXPECT_EQ(draw.GetTraceCount(false), 0);
}

// The low style bits pick a linetype by name, 1 for "Dot" and 2 for "DashDot", with the fill bit
// left out of the choice. If the drawing has no such linetype, the entity keeps its own. As the
// bits are not cleared, the call can be repeated once the linetype has been added, as it is here
// for A.
TEST(DxfDrawEdit, OlderLineStylesBecomeLinetypesWhenTheDrawingHasThem)
{
    CDxfDraw draw;
    auto p = AddPoints(draw, "AB");
    p[0]->SetStyle(1);
    p[1]->SetStyle(2 | CDxfObject::StyleFilled);
    draw.ReplaceLineStyleWithLinetype(p[0]);
    EXPECT_EQ(p[0]->GetLinetype(), draw.GetByLayerLinetype()); // no "Dot" yet
    util::ref_ptr<Linetype> dot(new Linetype(L"DOT"));
    util::ref_ptr<Linetype> dashDot(new Linetype(L"DashDot"));
    draw.AddLinetype(dot.get());
    draw.AddLinetype(dashDot.get());
    draw.ReplaceLineStyleWithLinetype(p[0]);
    draw.ReplaceLineStyleWithLinetype(p[1]);
    EXPECT_EQ(p[0]->GetLinetype(), dot.get());
    EXPECT_EQ(p[1]->GetLinetype(), dashDot.get());
    EXPECT_EQ(p[0]->GetStyle(), 1); // the style bits stay
}
