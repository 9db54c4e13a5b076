/*
 * Checks what a drawing does with content from elsewhere: AppendDrawing takes over the tables of a
 * file by merging, as blocks or as a block reference, and CopyEntities copies from another
 * drawing. FileTables builds the block, layer and linetype tables by hand, and the tests then
 * compare pointers to tell an object that was taken over from one that was replaced by the
 * drawing's own. A raw pointer from the helpers stays valid only while a table, the drawing or a
 * local ref_ptr holds the object.
 */
#include "zeichna/document/DxfDraw.h"

#include "zeichna/document/Block.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/entities/BlockRef.h"
#include "zeichna/entities/DxfPoint.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Zeichna;

namespace {

// A point that can carry a legacy layer number, as older files store it.
class OldPoint : public CDxfPoint {
public:
    // The number is independent of the layer pointer that AddPoint sets; the version passed to
    // AppendDrawing decides which of the two counts.
    explicit OldPoint(float x, uint16_t layerNr = 0) : CDxfPoint(Tensa::Vector3f(x, 0, 0), 0.1f, StyleCross)
    {
        m_nLayerNr = layerNr;
    }
};

// Returns an owning reference, so the caller has to keep it or put the linetype into a table
// before the reference ends.
util::ref_ptr<Linetype> MakeLinetype(const wchar_t* name, std::vector<double> pattern)
{
    util::ref_ptr<Linetype> lt(new Linetype(name));
    lt->SetPattern(pattern.data(), pattern.size());
    return lt;
}

// The three tables of a drawing as a file reader hands them over.
struct FileTables {
    // Linetypes go in first because the default layer fetches its own from index 2. Each of the
    // three tables then has at least one entry, as the append tests expect.
    FileTables()
    {
        linetypes->InsertItem(0, new Linetype(Linetype::GetByLayerName()));
        linetypes->InsertItem(1, new Linetype(Linetype::GetByBlockName()));
        linetypes->InsertItem(2, new Linetype(Linetype::GetDefaultName()));
        zero = new Layer(Layer::GetDefaultName());
        zero->SetLinetype(static_cast<Linetype*>(linetypes->GetItem(2)));
        layers->AddItem(zero, 0);
        main = new Block(L"ENTITIES");
        blocks->AddItem(main, 0);
    }
    // The local reference ends on return, so from then on the returned pointer relies on the
    // table's hold.
    Linetype* AddLinetype(const wchar_t* name, std::vector<double> pattern)
    {
        auto lt = MakeLinetype(name, pattern);
        linetypes->AddItem(lt.get(), 3);
        return lt.get();
    }
    Layer* AddLayer(const wchar_t* name, Linetype* lt)
    {
        util::ref_ptr<Layer> layer(new Layer(name));
        layer->SetLinetype(lt);
        layers->AddItem(layer.get(), 1);
        return layer.get();
    }
    // A null layer or linetype is passed on as it is, which lets a test check what the append
    // fills in. The main block gives its entities away in a merge, so tests keep a ref_ptr to the
    // points they inspect afterwards.
    OldPoint* AddPoint(float x, Layer* layer, Linetype* lt, uint16_t layerNr = 0)
    {
        auto* p = new OldPoint(x, layerNr);
        p->SetLayer(layer);
        p->SetLinetype(lt);
        main->AddEntity(p);
        return p;
    }

    util::ref_ptr<SymbolTable> blocks{new SymbolTable};
    util::ref_ptr<SymbolTable> layers{new SymbolTable};
    util::ref_ptr<SymbolTable> linetypes{new SymbolTable};
    // Both are plain pointers into the tables above and are set in the constructor body, after the
    // tables exist.
    Layer* zero = nullptr;
    Block* main = nullptr;
};

// With this version a point keeps the layer it points to; the lower one in
// OlderDataTakesLayersFromLegacyNumbers goes by the legacy number instead.
constexpr int32_t kNamedLayers = 0x13131440;

} // namespace

// Names match without regard to case, and here the patterns agree too, so the file's linetype is
// dropped and both its layer and its point are redirected to the drawing's.
TEST(AppendDrawing, EqualLinetypeIsKeptOnceAndTakesOverItsUsers)
{
    // The caller releases the file's tables before the drawing goes.
    CDxfDraw draw;
    FileTables file;
    Linetype* mine = draw.GetOrCreateLinetype(L"DASHED");
    // The temporary vector lives until the end of the statement, so its data is valid for the
    // whole call.
    mine->SetPattern(std::vector<double>{0.5, -0.25}.data(), 2);
    Linetype* theirs = file.AddLinetype(L"Dashed", {0.5, -0.25});
    Layer* walls = file.AddLayer(L"Walls", theirs);
    util::ref_ptr<OldPoint> p(file.AddPoint(1, walls, theirs));

    draw.AppendDrawing(file.blocks.get(), file.layers.get(), file.linetypes.get(), CDxfDraw::AppendMerge, kNamedLayers);
    // Three standard linetypes plus DASHED; the file's three standard ones add nothing.
    EXPECT_EQ(draw.GetNumLinetypes(), 4u);
    EXPECT_EQ(p->GetLinetype(), mine);
    EXPECT_EQ(walls->GetLinetype(), mine);
    // The drawing had no such layer, so the file's layer object itself moves over.
    EXPECT_EQ(draw.GetLayer(L"Walls"), walls);
    EXPECT_EQ(draw.GetLinetypes()->GetActiveIndex(), 0);
    EXPECT_EQ(draw.GetLayers()->GetActiveIndex(), 0);
}

// A name clash with a different pattern keeps both linetypes. The suffix counts up past names in
// use: (1) is taken, so "dashed" becomes "dashed(2)", in the file's spelling.
TEST(AppendDrawing, OtherPatternUnderTakenNameIsNumbered)
{
    // The caller releases the file's tables before the drawing goes.
    CDxfDraw draw;
    FileTables file;
    draw.GetOrCreateLinetype(L"Dashed")->SetPattern(std::vector<double>{0.5, -0.25}.data(), 2);
    draw.GetOrCreateLinetype(L"Dashed(1)")->SetPattern(std::vector<double>{9, -9}.data(), 2);
    Linetype* theirs = file.AddLinetype(L"dashed", {1, -1});
    Layer* walls = file.AddLayer(L"Walls", theirs);
    util::ref_ptr<OldPoint> p(file.AddPoint(1, walls, theirs));

    draw.AppendDrawing(file.blocks.get(), file.layers.get(), file.linetypes.get(), CDxfDraw::AppendMerge, kNamedLayers);
    // Three standard linetypes, the two made above and the renamed one.
    EXPECT_EQ(draw.GetNumLinetypes(), 6u);
    EXPECT_EQ(theirs->GetName(), L"dashed(2)");
    EXPECT_EQ(draw.GetLinetype(L"dashed(2)"), theirs);
    EXPECT_EQ(p->GetLinetype(), theirs);
    EXPECT_EQ(walls->GetLinetype(), theirs);
}

// A merge moves the file's main entities into the drawing's main block and leaves the source block
// empty, while its other blocks join the table as they are.
TEST(AppendDrawing, MergeAppendsMainBlockEntitiesBehindTheDrawingsOwn)
{
    // The caller releases the file's tables before the drawing goes.
    CDxfDraw draw;
    FileTables file;
    draw.AddEntityImpl(new CDxfPoint(Tensa::Vector3f(0, 0, 0), 0.1f, CDxfPoint::StyleCross), false);
    Layer* mineWalls = draw.GetOrCreateLayer(L"WALLS");
    Layer* walls = file.AddLayer(L"Walls", nullptr);
    util::ref_ptr<OldPoint> a(file.AddPoint(1, walls, nullptr));
    util::ref_ptr<OldPoint> b(file.AddPoint(2, file.zero, nullptr));
    util::ref_ptr<Block> symbol(new Block(L"Tree"));
    file.blocks->AddItem(symbol.get(), 1);

    draw.AppendDrawing(file.blocks.get(), file.layers.get(), file.linetypes.get(), CDxfDraw::AppendMerge, kNamedLayers);
    ASSERT_EQ(draw.GetNumEntities(), 3u);
    EXPECT_EQ(draw.GetEntity(1), a.get());
    EXPECT_EQ(draw.GetEntity(2), b.get());
    EXPECT_TRUE(file.main->IsEmpty());
    EXPECT_EQ(a->GetLayer(), mineWalls);
    EXPECT_EQ(b->GetLayer(), draw.GetDefaultLayer());
    // The point came without a linetype and receives the drawing's current one.
    EXPECT_EQ(a->GetLinetype(), draw.GetCurrentLinetype());
    // The drawing's main block and Tree; the emptied main block of the file is not added.
    EXPECT_EQ(draw.GetNumBlocks(), 2u);
    EXPECT_EQ(draw.GetBlock(L"ENTITIES(1)"), nullptr);
    EXPECT_EQ(draw.GetBlock(L"Tree"), symbol.get());
    EXPECT_EQ(draw.GetBlocks()->GetActiveIndex(), 0);
}

// As blocks, the file's main block keeps its entities and only its name changes. ENTITIES and
// ENTITIES(1) are both in use, which leads to ENTITIES(2).
TEST(AppendDrawing, AsBlocksAddsTheMainBlockUnderANewNameAndMakesItCurrent)
{
    // The caller releases the file's tables before the drawing goes.
    CDxfDraw draw;
    FileTables file;
    util::ref_ptr<OldPoint> a(file.AddPoint(1, file.zero, nullptr));
    util::ref_ptr<Block> used(new Block(L"ENTITIES(1)"));
    draw.AddBlock(used.get());

    draw.AppendDrawing(file.blocks.get(), file.layers.get(), file.linetypes.get(), CDxfDraw::AppendAsBlocks,
                       kNamedLayers);
    EXPECT_EQ(file.main->GetName(), L"ENTITIES(2)");
    EXPECT_EQ(draw.GetBlock(L"ENTITIES(2)"), file.main);
    EXPECT_EQ(draw.GetBlocks()->GetActive(), file.main);
    // The count refers to the drawing's main block, not to the active one, which holds one point.
    EXPECT_EQ(draw.GetNumEntities(), 0u);
    EXPECT_EQ(file.main->GetNumEntities(), 1u);
}

// Does what AppendAsBlocks does and also puts a reference to the new block into the main block,
// with no rotation and unit scale.
TEST(AppendDrawing, AsBlockRefAlsoInsertsOneSelectedReferenceAtTheOrigin)
{
    CDxfDraw draw;
    FileTables file;
    util::ref_ptr<OldPoint> a(file.AddPoint(1, file.zero, nullptr));
    draw.AppendDrawing(file.blocks.get(), file.layers.get(), file.linetypes.get(), CDxfDraw::AppendAsBlockRef,
                       kNamedLayers);
    ASSERT_EQ(draw.GetNumEntities(), 1u);
    auto* ref = dynamic_cast<BlockRef*>(draw.GetEntity(0));
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->GetBlock(), file.main);
    EXPECT_EQ(draw.GetBlocks()->GetActive(), file.main);
    EXPECT_TRUE(ref->GetFlag());
    EXPECT_TRUE(ref->IsSelected());
    EXPECT_EQ(draw.GetFirstSelected(), ref);
    EXPECT_EQ(ref->GetInsertPoint(), Tensa::Vector3d::ZERO);
    EXPECT_FALSE(ref->HasNormal());
    EXPECT_EQ(ref->GetRotation(), 0.0);
    EXPECT_EQ(ref->GetScaleX() * ref->GetScaleY() * ref->GetScaleZ(), 1.0);
    // The block knows its references, so the link has to hold in both directions.
    EXPECT_EQ(file.main->GetFirstReference(), ref);
    // Takes the reference out while its block is still alive; ref must not be used after this.
    draw.RemoveAllEntities();
}

// For older data the layer pointer is ignored, even though a layer named Walls exists on both
// sides. Number 4 leads to layer "5", one higher, and 0 leads to the default layer.
TEST(AppendDrawing, OlderDataTakesLayersFromLegacyNumbers)
{
    // The caller releases the file's tables before the drawing goes.
    CDxfDraw draw;
    FileTables file;
    Layer* mineWalls = draw.GetOrCreateLayer(L"Walls");
    Layer* walls = file.AddLayer(L"Walls", nullptr);
    util::ref_ptr<OldPoint> a(file.AddPoint(1, walls, nullptr, 4));
    util::ref_ptr<OldPoint> b(file.AddPoint(2, walls, nullptr, 0));

    draw.AppendDrawing(file.blocks.get(), file.layers.get(), file.linetypes.get(), CDxfDraw::AppendMerge, 0x13131430);
    ASSERT_NE(draw.GetLayer(L"5"), nullptr);
    EXPECT_EQ(a->GetLayer(), draw.GetLayer(L"5"));
    EXPECT_EQ(b->GetLayer(), draw.GetDefaultLayer());
    EXPECT_NE(a->GetLayer(), mineWalls);
}

// Copying leaves the source as it was: layer and linetype are duplicated for the target, unlike in
// an append, where the file's objects move over.
TEST(CopyEntities, SelectedOnlyCreatesUnknownLayerWithItsLinetype)
{
    CDxfDraw source;
    Linetype* dot = source.GetOrCreateLinetype(L"Dot");
    dot->SetPattern(std::vector<double>{0, -0.1}.data(), 2);
    Layer* walls = source.GetOrCreateLayer(L"Walls");
    walls->SetLinetype(dot);
    walls->SetColor(0x123456);
    std::vector<CDxfPoint*> points;
    for (int i = 0; i < 3; ++i) {
        auto* p = new CDxfPoint(Tensa::Vector3f(float(i), 0, 0), 0.1f, CDxfPoint::StyleCross);
        p->SetLayer(walls);
        p->SetLinetype(dot);
        source.AddEntityImpl(p, false);
        points.push_back(p);
    }
    source.Select(points[0], 0);
    source.Select(points[2], 0);

    CDxfDraw target;
    Linetype* otherDot = target.GetOrCreateLinetype(L"DOT");
    otherDot->SetPattern(std::vector<double>{0, -0.5}.data(), 2);
    target.CopyEntities(source, true);
    ASSERT_EQ(target.GetNumEntities(), 2u);
    // The second copy is the source's third point, so the unselected one is skipped and the order
    // is kept.
    EXPECT_EQ(static_cast<CDxfPoint*>(target.GetEntity(1))->GetPosition().x, 2.0f);
    Layer* copied = target.GetLayer(L"Walls");
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, walls);
    EXPECT_EQ(copied->GetColor(), 0x123456u);
    // The target's DOT differs, so the copy is renamed, and made only once.
    Linetype* dotCopy = target.GetLinetype(L"Dot(1)");
    ASSERT_NE(dotCopy, nullptr);
    EXPECT_EQ(copied->GetLinetype(), dotCopy);
    // Three standard linetypes, the target's DOT and one Dot(1), shared by the layer and both
    // points.
    EXPECT_EQ(target.GetNumLinetypes(), 5u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(target.GetEntity(i)->GetLayer(), copied);
        EXPECT_EQ(target.GetEntity(i)->GetLinetype(), dotCopy);
        EXPECT_FALSE(target.GetEntity(i)->IsSelected());
    }
    EXPECT_EQ(source.GetNumEntities(), 3u);
    EXPECT_EQ(source.GetNumSelectedObjects(), 2);
}

// An existing layer of the same name is used with its own properties. The source's Dot is set only
// on the default layer, so nothing copied needs it and it is not created.
TEST(CopyEntities, LayersMatchByNameOnly)
{
    CDxfDraw source;
    Linetype* dot = source.GetOrCreateLinetype(L"Dot");
    dot->SetPattern(std::vector<double>{0, -0.1}.data(), 2);
    source.GetDefaultLayer()->SetLinetype(dot);
    source.AddEntityImpl(new CDxfPoint(Tensa::Vector3f(1, 0, 0), 0.1f, CDxfPoint::StyleCross), false);

    CDxfDraw target;
    target.CopyEntities(source, false);
    ASSERT_EQ(target.GetNumEntities(), 1u);
    EXPECT_EQ(target.GetEntity(0)->GetLayer(), target.GetDefaultLayer());
    EXPECT_EQ(target.GetDefaultLayer()->GetLinetype(), target.GetDefaultLinetype());
    EXPECT_EQ(target.GetEntity(0)->GetLinetype(), target.GetByLayerLinetype());
    EXPECT_EQ(target.GetLinetype(L"Dot"), nullptr);
}
