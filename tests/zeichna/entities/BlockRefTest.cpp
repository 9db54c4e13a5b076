/*
 * Checks how a block reference puts its block's content into a drawing: cell placement, drawing,
 * picking, bounds, transformations, exploding, storage, and the redraws that travel back out.
 * Several tests build a small block, put a reference to it into a drawing's main block, walk that
 * main block with a recording draw context and look at what a probe entity inside saw. Others ask
 * the reference directly, with no drawing around it. Blocks and entities are held by counted
 * pointers, so a raw pointer kept by a test is good only while a block or a ref_ptr still holds
 * the object.
 */
#include "zeichna/entities/BlockRef.h"

#include "platform/fw/Archive.h"
#include "platform/util/CopyOp.h"
#include "platform/tensa/Angle.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/document/SymbolTable.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfOutInsertObject.h"
#include "zeichna/entities/DxfPoint.h"
#include "zeichna/render/RecordingDrawContext.h"

#include "tests/zeichna/document/SymbolTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace Zeichna;
using namespace symbol_test;
using V3d = Tensa::Vector3d;
using V3f = Tensa::Vector3f;

namespace {

// The cosine of half this double is about 6e-17 and not 0, which is what makes the exact
// comparisons of turned matrices below a real test.
constexpr double kPi = 3.141592653589793;

// The normal comes last here but third in the constructor, so that tests in the xy plane can leave
// it out. The result is the owning pointer: in calls such as AddEntity(Ref(b).get()) it dies at
// the end of the statement, and the block must have taken its own hold by then.
util::ref_ptr<BlockRef> Ref(Block* block, V3d at = V3d::ZERO, double rotation = 0, double sx = 1, double sy = 1,
                            double sz = 1, V3d normal = V3d::UNIT_Z)
{
    return util::ref_ptr<BlockRef>(new BlockRef(block, at, normal, rotation, sx, sy, sz));
}

// A point that records where each traversal puts it and what it is drawn
// in, and that can be made to answer every pick.
class Probe : public CDxfPoint {
public:
    Probe() : CDxfPoint(V3f(0, 0, 0), 0.5f, StyleCross) {}
    void Draw2D(DrawContext& dc, const TravContext& ctx, const TravState& state) override
    {
        // The probe sits at the block's (0, 0, 0), so the translation alone tells where the
        // traversal has put it.
        placed.push_back(state.transform.translation);
        colors.push_back(ctx.m_crColor);
        CDxfPoint::Draw2D(dc, ctx, state);
    }
    bool Pick(DrawContext&, const TravContext&, const TravState&) const override
    {
        // The count is mutable because Pick is const. Nothing is entered in the pick list; the
        // answer true alone has to stop the walk over the cells.
        ++picks;
        return true;
    }
    std::vector<V3d> placed;
    std::vector<uint32_t> colors;
    mutable int picks = 0;
};

// The default tolerance suits values computed in double throughout. Where a point has passed
// through floats, as grips do, the caller gives a wider one such as 1e-6.
void ExpectNear(const V3d& a, const V3d& b, double eps = 1e-12)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Takes a point in block coordinates to the world as one array cell shows it. The linear part is
// shared by the cells; only the translation depends on column and row.
V3d MapCell(const BlockRef& ref, int32_t column, int32_t row, const V3d& p)
{
    const BlockRef::Cells cells = ref.GetCells();
    return cells.linear * p + ref.CellTranslation(cells, column, row);
}

// Copies the boxes it is told of. The pointer is read without a test, so a View may only listen
// where redraws come with a box. It must be removed from its block before it goes out of scope.
struct View : RedrawListener {
    bool RedrawNotify(const Tensa::AxisAlignedBox3f* box, bool) override
    {
        boxes.push_back(*box);
        return false;
    }
    std::vector<Tensa::AxisAlignedBox3f> boxes;
};

} // namespace

TEST(BlockRefPlacement, CellsMapBlockPointsAndKeepQuarterTurnsExact)
{
    util::ref_ptr<Block> block(new Block(L"B"));
    block->SetOrigin(V3d(1, 1, 0));
    auto ref = Ref(block.get(), V3d(10, 0, 0), 0, 2, 2, 1);
    // The block origin (1, 1, 0) lands on the insertion point (10, 0, 0). A point one unit further
    // along x lands 2 units further, at 12, because of the scale 2.
    EXPECT_EQ(MapCell(*ref, 0, 0, V3d(1, 1, 0)), V3d(10, 0, 0));
    EXPECT_EQ(MapCell(*ref, 0, 0, V3d(2, 1, 0)), V3d(12, 0, 0));

    // Rotations by pi/2 and pi in double precision: no 6e-17 terms.
    auto quarter = Ref(block.get(), V3d::ZERO, kPi / 2, 2, 3, 4);
    // The columns are the images of the block axes: x goes to (0, 2, 0) and y to (-3, 0, 0). The
    // scales therefore act before the turn. The comparison is exact, so a remainder of the cosine
    // in the zero places would fail it.
    EXPECT_EQ(quarter->GetCells().linear, Tensa::Matrix3d(0, -3, 0, 2, 0, 0, 0, 0, 4));
    auto half = Ref(block.get(), V3d::ZERO, kPi, 2, 3, 4);
    EXPECT_EQ(half->GetCells().linear, Tensa::Matrix3d(-2, 0, 0, 0, -3, 0, 0, 0, 4));

    // The array spacing is not scaled and runs along the turned x axis.
    block->SetOrigin(V3d::ZERO);
    // With spacing 5, scale 2 and a quarter turn the three cells start at (1, 1), (1, 6) and (1,
    // 11). Scaled spacing would give steps of 10, unturned spacing would run along x.
    auto array = Ref(block.get(), V3d(1, 1, 0), kPi / 2, 2, 2, 1);
    array->SetColumnCount(3);
    array->SetColumnSpacing(5);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(MapCell(*array, i, 0, V3d::ZERO), V3d(1, 1 + 5.0 * i, 0));

    // A normal of -z mirrors the object x axis: the insertion point (3, 0, 0)
    // lies at world (-3, 0, 0).
    auto below = Ref(block.get(), V3d(3, 0, 0), 0, 1, 1, 1, V3d(0, 0, -1));
    ExpectNear(MapCell(*below, 0, 0, V3d::ZERO), V3d(-3, 0, 0));
    // The base point is the insertion point in world coordinates, while GetInsertPoint gives it in
    // the object system of the normal. The two differ as soon as the normal is not +z.
    ExpectNear(below->GetBasePoint(), V3d(-3, 0, 0));
}

TEST(BlockRefPlacement, CellsAreVisitedColumnByColumnAndPickingStopsAtTheFirstHit)
{
    CDxfDraw draw;
    util::ref_ptr<Block> block(new Block(L"B"));
    draw.AddBlock(block.get());
    // The block keeps the probe alive from AddEntity on; the raw pointer is only for looking at
    // the records afterwards.
    auto* probe = new Probe();
    block->AddEntity(probe);
    auto ref = Ref(block.get());
    ref->SetColumnCount(2);
    ref->SetRowCount(3);
    ref->SetColumnSpacing(10);
    ref->SetRowSpacing(1);
    draw.AddEntityImpl(ref.get(), false);

    RecordingDrawContext dc;
    dc.SetMapping(fRect(-50, 50, 50, -50), RECT{0, 0, 1000, 1000}, 0);
    TravContext ctx(&draw, 0, nullptr, nullptr);
    draw.GetMainBlock()->Draw2D(dc, ctx, TravState(), false);
    // Rows run in the inner loop: the three cells at x = 0 come first, then the three at x = 10.
    // The list is compared in order, so swapping the loops would fail here.
    const std::vector<V3d> order = {V3d(0, 0, 0),  V3d(0, 1, 0),  V3d(0, 2, 0),
                                    V3d(10, 0, 0), V3d(10, 1, 0), V3d(10, 2, 0)};
    EXPECT_EQ(probe->placed, order);

    util::PodVector<char> picks;
    TravContext pickCtx(&draw, &picks, nullptr, 0);
    // Six cells would each answer the pick, yet the probe is asked once, since the first hit ends
    // the walk.
    EXPECT_TRUE(ref->Pick(dc, pickCtx, TravState()));
    EXPECT_EQ(probe->picks, 1);

    // No rows: no cells to draw, pick or bound.
    probe->placed.clear();
    // A row count of 0 is accepted by the setter and leaves 2 times 0 cells. The records of the
    // first drawing are cleared before, or the check for an empty list would see those six
    // entries.
    ref->SetRowCount(0);
    draw.GetMainBlock()->Draw2D(dc, ctx, TravState(), false);
    EXPECT_TRUE(probe->placed.empty());
    EXPECT_FALSE(ref->Pick(dc, pickCtx, TravState()));
    EXPECT_TRUE(ref->GetBounds().IsEmpty());
}

TEST(BlockRefPlacement, InsertedEntitiesTakeTheReferencesColourAndLayer)
{
    CDxfDraw draw;
    util::ref_ptr<Layer> walls(new Layer(L"Walls"));
    walls->SetColor(0xFF0000);
    draw.AddLayer(walls.get());
    util::ref_ptr<Block> block(new Block(L"B"));
    draw.AddBlock(block.get());
    auto* probe = new Probe();
    probe->SetColor(0x00FF00);
    probe->SetLayer(draw.GetDefaultLayer());
    block->AddEntity(probe);
    // This probe gets no colour of its own, so it shows what a layer colour becomes inside the
    // reference.
    auto* byLayer = new Probe();
    byLayer->SetLayer(draw.GetDefaultLayer());
    block->AddEntity(byLayer);
    auto ref = Ref(block.get());
    ref->SetColor(0x0000FF);
    ref->SetLayer(walls.get());
    draw.AddEntityImpl(ref.get(), false);

    RecordingDrawContext dc;
    dc.SetMapping(fRect(-50, 50, 50, -50), RECT{0, 0, 1000, 1000}, 0);
    TravContext ctx(&draw, 0, nullptr, nullptr);
    draw.GetMainBlock()->Draw2D(dc, ctx, TravState(), false);
    // The flag makes the reference's colour win over the colours set on the entities. The first
    // drawing recorded 0x00FF00 for the probe, the second one records 0x0000FF.
    ref->SetFlag(true);
    draw.GetMainBlock()->Draw2D(dc, ctx, TravState(), false);
    // Its own colour, then the reference's; on layer "0" it is on the
    // reference's layer "Walls".
    EXPECT_EQ(probe->colors, (std::vector<uint32_t>{0x00FF00, 0x0000FF}));
    // Only the first record counts here, because the second drawing ran with the flag set. The
    // default layer gives way to the reference's layer, whose colour is 0xFF0000.
    EXPECT_EQ(byLayer->colors.front(), 0xFF0000u);

    walls->SetOff(true);
    ref->SetLayer(draw.GetDefaultLayer());
    probe->colors.clear();
    // The depth and the insert layer imitate a traversal that is already inside another reference
    // lying on "Walls". The context is copied, so the outer one keeps its own layer.
    TravState inner;
    inner.depth = 1;
    TravContext nested = ctx;
    nested.m_pInsertLayer = walls.get();
    ref->Draw2D(dc, nested, inner);
    // A reference on "0" inside another lies on that one's layer, which is off.
    EXPECT_TRUE(probe->colors.empty());
}

TEST(BlockRefPlacement, BoundsCoverEveryCell)
{
    util::ref_ptr<Block> block(new Block(L"B"));
    auto ref = Ref(block.get(), V3d(10, 0, 0), 0, 2, 2, 1);
    // Empty bounds are still a valid result: after GetBounds the cache counts as computed even
    // though the block has nothing in it.
    EXPECT_TRUE(ref->GetBounds().IsEmpty());
    EXPECT_TRUE(ref->AreBoundsValid());

    block->AddEntity(new CDxfPoint(V3f(1, 1, 0), 0.0f, CDxfPoint::StyleDot));
    ref->SetColumnCount(2);
    ref->SetColumnSpacing(5);
    // New content in the block and new array settings leave the cached box out of date; the next
    // GetBounds computes it again.
    EXPECT_FALSE(ref->AreBoundsValid());
    const Tensa::AxisAlignedBox3f& box = ref->GetBounds();
    // The point (1, 1) is scaled by 2 and moved by 10 to (12, 2). The second column lies 5
    // further, at (17, 2), and the box spans both.
    EXPECT_EQ(box.minimum, V3f(12, 2, 0));
    EXPECT_EQ(box.maximum, V3f(17, 2, 0));
}

TEST(BlockRefTransform, PlacementFollowsTranslationsTurnsScalingsAndMirrors)
{
    util::ref_ptr<Block> block(new Block(L"B"));
    RecordingListener heard;
    // Connects the listener to the whole run of property ids, which therefore has to stay without
    // gaps from PropInsertPoint to PropColorOverride. The record is cleared last, so that only
    // later changes are seen.
    const auto listen = [&](BlockRef& ref) {
        for (int id = BlockRef::PropInsertPoint; id <= BlockRef::PropColorOverride; ++id) ref.Connect(id, &heard, 0);
        heard.heard.clear();
    };

    auto moved = Ref(block.get(), V3d(1, 2, 0), 0.3);
    listen(*moved);
    Tensa::AffineTransformation3d shift;
    shift.SetTranslation(V3d(3, 4, 5));
    moved->Transform3D(shift, Entity::TransformTranslates);
    EXPECT_EQ(moved->GetInsertPoint(), V3d(4, 6, 5));
    EXPECT_EQ(heard.Ids(), std::vector<int>{BlockRef::PropInsertPoint});
    heard.heard.clear();
    // An identity transformation changes nothing and so must not be reported, even though the
    // flags announce a translation.
    moved->Transform3D(Tensa::AffineTransformation3d(), Entity::TransformTranslates);
    EXPECT_TRUE(heard.heard.empty());

    // Mirrored in the y axis the way Mirror_ passes it (flags 19).
    auto mirrored = Ref(block.get(), V3d(1, 2, 0), 0.3);
    mirrored->Mirror_(Tensa::Line3d(V3d::ZERO, V3d::UNIT_Y));
    // The x axis at angle 0.3 is mirrored to (-cos 0.3, sin 0.3). That is the axis at angle -0.3
    // turned round, hence the negative angle together with the x scale -1. The normal can then
    // stay +z. AdjustAngle brings the expected angle into the same range as the stored one.
    EXPECT_NEAR(mirrored->GetRotation(), Tensa::AdjustAngle(-0.3), 1e-12);
    EXPECT_EQ(mirrored->GetScaleX(), -1.0);
    EXPECT_EQ(mirrored->GetNormal(), V3d::UNIT_Z);
    ExpectNear(mirrored->GetInsertPoint(), V3d(-1, 2, 0));

    // A half turn about the x axis turns the normal over.
    auto turned = Ref(block.get(), V3d(1, 2, 0));
    turned->Rotate3D_(kPi, 0, 0, V3f::ZERO);
    ExpectNear(turned->GetNormal(), V3d(0, 0, -1));
    // The world position is compared, since the turned normal also changes the object system: in
    // it the insertion point is now (-1, -2, 0).
    ExpectNear(turned->GetBasePoint(), V3d(1, -2, 0));

    // Uniform scaling about the origin scales all three scales.
    auto scaled = Ref(block.get(), V3d(1, 2, 0), 0.5);
    scaled->Scale3D_(2, 2, 2, V3f::ZERO);
    EXPECT_NEAR(scaled->GetScaleX(), 2, 1e-12);
    EXPECT_NEAR(scaled->GetScaleY(), 2, 1e-12);
    EXPECT_NEAR(scaled->GetScaleZ(), 2, 1e-12);
    EXPECT_NEAR(scaled->GetRotation(), 0.5, 1e-12);
    ExpectNear(scaled->GetInsertPoint(), V3d(2, 4, 0));
}

TEST(BlockRefExplode, CopiesTheBlockOncePerCellInTheReferencesPlace)
{
    CDxfDraw draw;
    util::ref_ptr<Layer> walls(new Layer(L"Walls"));
    draw.AddLayer(walls.get());
    util::ref_ptr<Block> block(new Block(L"B"));
    block->SetOrigin(V3d(1, 0, 0));
    auto* line = new CDxfLine(V3f(1, 0, 0), V3f(2, 0, 0), V3f(0, 0, 1), 0.0f);
    // A colour "by block" and the default layer are the two settings that exploding has to replace
    // by those of the reference.
    line->SetColor(Entity::ColorByBlock);
    line->SetLayer(draw.GetDefaultLayer());
    block->AddEntity(line);

    auto ref = Ref(block.get(), V3d(10, 0, 0), kPi / 2, 2, 2, 1);
    ref->SetColor(0x0000FF);
    ref->SetLayer(walls.get());
    // The main block is emptied so that the entity counts below contain only what Explode adds.
    // The second argument becomes the group number of the copies.
    draw.GetMainBlock()->RemoveAllEntities();
    ref->Explode(draw.GetMainBlock(), 7);
    ASSERT_EQ(draw.GetNumEntities(), 1u);
    const auto* copy = dynamic_cast<const CDxfLine*>(draw.GetEntity(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, line);
    EXPECT_EQ(copy->GetColor(), 0x0000FFu);
    EXPECT_EQ(copy->GetLayer(), walls.get());
    EXPECT_EQ(copy->GetGroupNr(), 7);
    // (1, 0) is the base point, (2, 0) lies 2 along the turned x axis.
    EXPECT_NEAR(copy->GetPoint(0).x, 10, 1e-5);
    EXPECT_NEAR(copy->GetPoint(0).y, 0, 1e-5);
    EXPECT_NEAR(copy->GetPoint(1).x, 10, 1e-5);
    EXPECT_NEAR(copy->GetPoint(1).y, 2, 1e-5);
    // The block's own line is untouched: colour and layer were replaced on the copy only.
    EXPECT_EQ(line->GetColor(), Entity::ColorByBlock);

    draw.GetMainBlock()->RemoveAllEntities();
    // Two columns by two rows give four copies of the single line. Only the number is checked
    // here.
    ref->SetColumnCount(2);
    ref->SetRowCount(2);
    ref->Explode(draw.GetMainBlock(), 0);
    EXPECT_EQ(draw.GetNumEntities(), 4u);
}

TEST(BlockRefStorage, TagsFollowTheTableAndOnlyDifferFromDefaults)
{
    // After the common records (each only its end tag here), with no block.
    const auto tags = [](const BlockRef& ref) {
        // Serialize works in both directions and so is not const; when storing, the cast only lets
        // a const reference through.
        const std::string bytes = Store([&](fw::CArchive& ar) { const_cast<BlockRef&>(ref).Serialize(ar); });
        return bytes;
    };
    const std::string common = Bytes({0, 0});
    // Tag 1 is followed by the two zero bytes of a null object. This tag and tag 2, the insertion
    // point of three doubles, are written even when they hold defaults.
    const std::string noBlock = Bytes({1, 0, 0});
    std::string origin = Bytes({2});
    origin += std::string(24, '\0');
    EXPECT_EQ(tags(BlockRef()), common + noBlock + origin + Bytes({0}));

    BlockRef ref(nullptr, V3d::ZERO, V3d(0, 0, -1), 0.5, 2, 1, 1);
    ref.SetColumnCount(3);
    ref.SetColumnSpacing(10);
    ref.SetFlag(true);
    const auto dbl = [](double d) {
        std::string s(8, '\0');
        std::memcpy(s.data(), &d, 8);
        return s;
    };
    // The tags rise in a fixed order: 3 the normal, 4 the x scale, 7 the rotation, 8 the column
    // count, 11 the column spacing. Tag 12 has no value, as its presence alone means that the flag
    // is set. Fields still at their defaults, such as the y and z scales, leave no trace, and 0
    // ends the record.
    const std::string expected = common + noBlock + origin + Bytes({3}) + dbl(0) + dbl(0) + dbl(-1) + Bytes({4}) +
                                 dbl(2) + Bytes({7}) + dbl(0.5) + Bytes({8}) + Le32(3) + Bytes({11}) + dbl(10) +
                                 Bytes({12, 0});
    EXPECT_EQ(tags(ref), expected);
}

TEST(BlockRefStorage, ASharedBlockIsWrittenOnceAndReadBackShared)
{
    util::ref_ptr<Block> block(new Block(L"SharedName"));
    block->AddEntity(new CDxfPoint(V3f(1, 2, 3), 0.5f, CDxfPoint::StyleCross));
    auto first = Ref(block.get(), V3d(1, 0, 0));
    auto second = Ref(block.get(), V3d(2, 0, 0), 0.25, 3, 3, 3);
    // Both references go into one archive, since an archive recognises a repeated object only
    // among those it has stored itself.
    const std::string bytes = Store([&](fw::CArchive& ar) {
        ar.WriteObject(first.get());
        ar.WriteObject(second.get());
    });
    const auto count = [&](const std::string& needle) {
        size_t n = 0;
        for (size_t at = bytes.find(needle); at != std::string::npos; at = bytes.find(needle, at + 1)) ++n;
        return n;
    };
    // The name may be stored with one or with two bytes a character, so both forms are counted and
    // must occur once in all. The length 11 is given because the text would otherwise end at its
    // first zero byte.
    EXPECT_EQ(count("SharedName") + count(std::string("S\0h\0a\0r\0e\0d", 11)), 1u);

    util::ref_ptr<BlockRef> a;
    util::ref_ptr<BlockRef> b;
    Load(bytes, [&](fw::CArchive& ar) {
        a = ar.ReadObjectOf<BlockRef>();
        b = ar.ReadObjectOf<BlockRef>();
    });
    ASSERT_TRUE(a && b && a->GetBlock());
    // The same pointer is expected, not just an equal block: a later change of the block has to
    // show in both references.
    EXPECT_EQ(a->GetBlock(), b->GetBlock());
    EXPECT_EQ(a->GetBlock()->GetName(), L"SharedName");
    EXPECT_EQ(a->GetBlock()->GetNumEntities(), 1u);
    EXPECT_EQ(b->GetInsertPoint(), V3d(2, 0, 0));
    EXPECT_EQ(b->GetScaleY(), 3.0);
    EXPECT_EQ(b->GetRotation(), 0.25);
}

TEST(BlockRefStorage, AbsentTagsKeepFieldsAndDamagedRecordsRaise)
{
    BlockRef ref(nullptr, V3d(1, 2, 3), V3d::UNIT_Z, 0.5, 2, 3, 4);
    ref.SetRowCount(5);
    ref.SetFlag(true);
    // The record has only the common part, a null block and the end tag. Reading does not reset
    // what a record leaves out, and storing leaves out defaults, so a record gives back its
    // original only when it is read into a fresh reference.
    Load(Bytes({0, 0, 1, 0, 0, 0}), [&](fw::CArchive& ar) { ref.Serialize(ar); });
    EXPECT_EQ(ref.GetInsertPoint(), V3d(1, 2, 3));
    EXPECT_EQ(ref.GetScaleZ(), 4.0);
    EXPECT_EQ(ref.GetRowCount(), 5);
    EXPECT_TRUE(ref.GetFlag());

    const struct {
        const char* name;
        std::string bytes;
    } damaged[] = {
        {"unknown tag", Bytes({0, 0, 13, 0})},
        {"cut in the insertion point", Bytes({0, 0, 2, 0, 0, 0})},
        {"no end tag", Bytes({0, 0, 12})},
        {"block tag naming an object never stored", Bytes({0, 0, 1, 5, 0, 0})},
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.name);
        // A fresh target for each record, because a failed read may leave the object half filled.
        BlockRef target;
        EXPECT_THROW(Load(c.bytes, [&](fw::CArchive& ar) { target.Serialize(ar); }), fw::ArchiveException);
    }
}

TEST(BlockRef, SettersCompareAndKeepTheirRules)
{
    BlockRef ref;
    RecordingListener heard;
    for (int id = BlockRef::PropInsertPoint; id <= BlockRef::PropColorOverride; ++id) ref.Connect(id, &heard, 0);
    // A scale of 0 or 1e-7 is refused, as it would flatten the block; 1 is the present value. None
    // of the three is reported. Negative scales are allowed, because mirroring needs them.
    ref.SetScaleX(0);
    ref.SetScaleX(1e-7);
    ref.SetScaleX(1);
    EXPECT_TRUE(heard.heard.empty());
    ref.SetScaleX(-1);
    EXPECT_EQ(ref.GetScaleX(), -1.0);

    ref.SetRotation(-kPi / 2);
    EXPECT_EQ(ref.GetRotation(), Tensa::AdjustAngle(-kPi / 2));
    heard.heard.clear();
    // The angle is brought into range before it is compared, so setting -pi/2 again counts as no
    // change.
    ref.SetRotation(-kPi / 2);
    // A move of 5e-9 is within the tolerance and is dropped, one of 2e-8 is taken.
    ref.SetWorldInsertPoint(V3d(5e-9, 0, 0));
    EXPECT_TRUE(heard.heard.empty());
    ref.SetWorldInsertPoint(V3d(2e-8, 0, 0));
    EXPECT_EQ(heard.Ids(), std::vector<int>{BlockRef::PropInsertPoint});

    // A normal that differs from +z by 5e-7 still counts as the default one; a difference of 2e-6
    // makes it a normal of its own.
    EXPECT_FALSE(BlockRef(nullptr, {}, V3d(0, 0, 1 + 5e-7), 0, 1, 1, 1).HasNormal());
    EXPECT_TRUE(BlockRef(nullptr, {}, V3d(0, 0, 1 + 2e-6), 0, 1, 1, 1).HasNormal());
}

TEST(BlockRef, GripsSnapsAndMovesAreInWorldCoordinates)
{
    BlockRef ref(nullptr, V3d(1, 2, 3), V3d(1, 0, 0), 0, 1, 1, 1);
    const V3d world = ref.ObjectToWorld(V3d(1, 2, 3));
    // Arbitrary axes of +x: object x is world y, object y world z.
    ExpectNear(world, V3d(3, 1, 2));
    util::PodVector<Grip> grips;
    EXPECT_EQ(ref.GetGrips(grips), 1u);
    EXPECT_NEAR(grips[0].position.x, 3, 1e-6);
    EXPECT_NEAR(grips[0].position.y, 1, 1e-6);
    EXPECT_NEAR(grips[0].position.z, 2, 1e-6);
    util::PodVector<V3f> snaps;
    // The insertion point is offered for its own snap mode only, not as an end point.
    ref.GetSnaps(Entity::SnapEndPoint, snaps);
    EXPECT_TRUE(snaps.Empty());
    ref.GetSnaps(Entity::SnapInsertion, snaps);
    ASSERT_EQ(snaps.Size(), 1u);
    EXPECT_NEAR(snaps[0].x, 3, 1e-6);

    RecordingListener heard;
    ref.Connect(BlockRef::PropInsertPoint, &heard, 0);
    // The grip goes back to where it is, yet one change is reported. Grip moves and Translate
    // report without comparing, so the zero translation below brings the count to 3, unlike
    // SetWorldInsertPoint, which compares first.
    ref.MoveGrip(0, grips[0].position, grips[0].position, fRect(), 0);
    ExpectNear(ref.GetInsertPoint(), V3d(1, 2, 3), 1e-6);
    EXPECT_EQ(heard.heard.size(), 1u);
    ref.Translate(V3f(0, 0, 1)); // world z is object y
    ExpectNear(ref.GetInsertPoint(), V3d(1, 3, 3), 1e-6);
    ref.Translate(V3f(0, 0, 0));
    EXPECT_EQ(heard.heard.size(), 3u);

    // The caller owns the object that DxfOut returns. Its insertion point stays in object
    // coordinates beside the extrusion direction, as DXF expects for INSERT.
    std::unique_ptr<dxfout::EntityObject> out(ref.DxfOut());
    auto* insert = dynamic_cast<dxfout::InsertObject*>(out.get());
    ASSERT_NE(insert, nullptr);
    EXPECT_STREQ(insert->GetTypeWord(), "INSERT");
    EXPECT_EQ(insert->m_extrusion, V3d(1, 0, 0));
    EXPECT_EQ(insert->m_insertPoint, ref.GetInsertPoint());
}

TEST(BlockRef, LiveReferencesChainInTheirBlock)
{
    util::ref_ptr<Block> block(new Block(L"B"));
    util::ref_ptr<Block> holder(new Block(L"H"));
    auto first = Ref(block.get());
    auto second = Ref(block.get());
    second->SetPendingBlockName(L"B");
    holder->AddEntity(first.get());
    holder->AddEntity(second.get());
    // A reference joins its block's chain when it is added to a holder, and it joins at the front,
    // so the newest comes first.
    EXPECT_EQ(block->GetFirstReference(), second.get());
    EXPECT_EQ(block->GetFirstReference()->GetNextReference(), first.get());
    EXPECT_EQ(block->GetReferenceCount(), 2);

    // A copy keeps the block but not the pending name, and it is not live until it is added
    // somewhere. It does not count below either, where one reference is left while the copy still
    // exists.
    util::ref_ptr<BlockRef> copy(static_cast<BlockRef*>(second->Clone(util::CopyOp())));
    EXPECT_TRUE(copy->GetPendingBlockName().empty());
    EXPECT_FALSE(copy->IsLive());
    EXPECT_EQ(copy->GetBlock(), block.get());

    holder->RemoveEntity(second.get());
    EXPECT_EQ(block->GetFirstReference(), first.get());
    EXPECT_EQ(first->GetNextReference(), nullptr);
    EXPECT_EQ(block->GetReferenceCount(), 1);
    holder->RemoveAllEntities();
    EXPECT_EQ(block->GetFirstReference(), nullptr);
    EXPECT_EQ(block->GetReferenceCount(), 0);
}

TEST(BlockRef, ReferencesBlockLooksThroughNestedBlocks)
{
    util::ref_ptr<Block> a(new Block(L"A"));
    util::ref_ptr<Block> b(new Block(L"B"));
    util::ref_ptr<Block> c(new Block(L"C"));
    b->AddEntity(Ref(c.get()).get());
    a->AddEntity(Ref(b.get()).get());
    EXPECT_TRUE(Ref(b.get())->ReferencesBlock(c.get()));
    EXPECT_FALSE(Ref(c.get())->ReferencesBlock(a.get()));
    EXPECT_FALSE(BlockRef().ReferencesBlock(a.get()));
    // A damaged structure with a cycle still gives an answer.
    c->AddEntity(Ref(b.get()).get());
    EXPECT_FALSE(Ref(b.get())->ReferencesBlock(a.get()));
    // Takes the loop apart before the pointers go, as blocks and references that hold each other
    // would not be released.
    c->RemoveAllEntities();
}

TEST(BlockRef, ChangesInsideABlockAreRedrawnWhereverItIsShown)
{
    CDxfDraw draw;
    View view;
    draw.GetMainBlock()->AddRedrawListener(&view);
    util::ref_ptr<Block> block(new Block(L"B"));
    auto ref = Ref(block.get(), V3d(100, 0, 0), 0, 2, 2, 1);
    draw.AddEntityImpl(ref.get(), false);

    const Tensa::AxisAlignedBox3f changed(V3f(1, 1, 0), V3f(2, 1, 0));
    EXPECT_FALSE(block->Redraw(changed, nullptr, false));
    ASSERT_EQ(view.boxes.size(), 1u);
    // The corners (1, 1) and (2, 1) are scaled by 2 and moved by 100, giving (102, 2) and (104,
    // 2). The block itself has no listener; the box reaches the main block through the live
    // reference.
    EXPECT_EQ(view.boxes[0].minimum, V3f(102, 2, 0));
    EXPECT_EQ(view.boxes[0].maximum, V3f(104, 2, 0));

    view.boxes.clear();
    ref->SetHidden(true);
    // Cleared again because hiding may itself cause a redraw; only what RedrawArea passes on is to
    // be seen.
    view.boxes.clear();
    EXPECT_FALSE(ref->RedrawArea(changed, nullptr, false));
    EXPECT_TRUE(view.boxes.empty());
    // Shown again first, so that the next silence can only come from the layer being off.
    ref->SetHidden(false);
    draw.GetDefaultLayer()->SetOff(true);
    view.boxes.clear();
    EXPECT_FALSE(ref->RedrawArea(changed, nullptr, false));
    EXPECT_TRUE(view.boxes.empty());
    draw.GetMainBlock()->RemoveRedrawListener(&view);
}

TEST(BlockRef, ABlockThatShowsItselfIsWalkedOnceAndItsLoopCanBeBroken)
{
    CDxfDraw draw;
    util::ref_ptr<Block> a(new Block(L"A"));
    draw.AddBlock(a.get());
    auto* probe = new Probe();
    a->AddEntity(probe);
    // This reference lies in the very block it shows. Followed without a check, its two columns
    // would double the walk at every level without end.
    auto loop = Ref(a.get(), V3d(5, 0, 0));
    loop->SetColumnCount(2);
    a->AddEntity(loop.get());
    draw.AddEntityImpl(Ref(a.get()).get(), false);

    RecordingDrawContext dc;
    dc.SetMapping(fRect(-50, 50, 50, -50), RECT{0, 0, 1000, 1000}, 0);
    TravContext ctx(&draw, 0, nullptr, nullptr);
    draw.GetMainBlock()->Draw2D(dc, ctx, TravState(), false);
    EXPECT_EQ(probe->placed.size(), 1u);
    util::PodVector<char> picks;
    TravContext pickCtx(&draw, &picks, nullptr, 0);
    // The answer does not matter here; the call only has to come back. The same holds for the
    // bounds, which must still contain the probe.
    draw.GetMainBlock()->Pick(dc, pickCtx, TravState());
    EXPECT_FALSE(draw.GetBounds().IsEmpty());
    View view;
    draw.GetMainBlock()->AddRedrawListener(&view);
    a->SetOrigin(V3d(1, 0, 0));
    EXPECT_FALSE(a->Redraw(Tensa::AxisAlignedBox3f(V3f(0, 0, 0), V3f(1, 1, 1)), nullptr, false));
    // One box arrives through the outer reference; the inner one does not send the change round
    // the loop again.
    EXPECT_EQ(view.boxes.size(), 1u);
    draw.GetMainBlock()->RemoveRedrawListener(&view);

    // The walk starts from the drawing's block table, which is why the block was added there. One
    // reference is taken out, the probe remains, and a second run finds nothing to do.
    EXPECT_EQ(RemoveBlockCycles(*draw.GetBlocks()), 1u);
    EXPECT_EQ(a->GetNumEntities(), 1u);
    EXPECT_EQ(RemoveBlockCycles(*draw.GetBlocks()), 0u);
}
