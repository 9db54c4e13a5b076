/*
 * Checks the explode tool on a small scene, once with references already selected and once with
 * the tool waiting for a pick. Both tests take their blocks from one fixture, which registers them
 * in the scene's drawing before a reference uses them. The results are read by entity index:
 * exploded references leave the drawing and their contents are appended behind what stays. Either
 * way the tool has ended afterwards and the added entities are selected.
 */
#include "tests/zeichna/tools/SnapTestSupport.h"

#include "zeichna/entities/BlockRef.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/tools/ExplodeAction.h"

using namespace Zeichna;
using tool_test::SnapScene;

namespace {

struct Blocks {
    explicit Blocks(SnapScene& s)
    {
        twoLines = new Block(L"TWO");
        s.draw.AddBlock(twoLines.get());
        const Tensa::Vector2f a[2] = {{0, 0}, {1, 0}};
        const Tensa::Vector2f b[2] = {{0, 0}, {0, 1}};
        Add(*twoLines, new CDxfLine(a, 2, 0.0f, false, Tensa::Vector3f::UNIT_Z, 0.0f), s);
        Add(*twoLines, new CDxfLine(b, 2, 0.0f, false, Tensa::Vector3f::UNIT_Z, 0.0f), s);
        ring = new Block(L"RING");
        s.draw.AddBlock(ring.get());
        Add(*ring, new CDxfCircle(Tensa::Vector3f(0, 0, 0), 1, Tensa::Vector3f::UNIT_Z, 0), s);
    }
    // Block contents are picked only on a layer.
    static void Add(Block& block, Entity* e, SnapScene& s)
    {
        e->SetLayer(s.draw.GetDefaultLayer());
        block.AddEntity(e);
    }
    util::ref_ptr<Block> twoLines;
    util::ref_ptr<Block> ring;
};

} // namespace

TEST(ExplodeTool, ExplodesTheSelectedReferencesAndSelectsWhatTheyAdded)
{
    SnapScene s;
    Blocks blocks(s);
    BlockRef* r1 = s.Add(
        new BlockRef(blocks.twoLines.get(), Tensa::Vector3d(10, 0, 0), Tensa::Vector3d::UNIT_Z, 0, 1, 1, 1), true);
    CDxfLine* line = s.Line(-20, 0, -10, 0, true);
    BlockRef* r2 =
        s.Add(new BlockRef(blocks.ring.get(), Tensa::Vector3d(0, 10, 0), Tensa::Vector3d::UNIT_Z, 0, 1, 1, 1), true);
    s.handler.Explode();
    EXPECT_EQ(s.handler.GetAction(), nullptr);
    EXPECT_EQ(s.draw.GetEntityIndex(r1), -1);
    EXPECT_EQ(s.draw.GetEntityIndex(r2), -1);
    EXPECT_FALSE(line->IsSelected());
    // Three entities less two references, plus two lines and one circle from the blocks, make
    // four.
    ASSERT_EQ(s.draw.GetNumEntities(), 4u);
    EXPECT_EQ(s.draw.GetNumSelectedObjects(), 3);
    // Index 0 is the plain line, which stays but loses its selection; 1 and 2 come from the
    // two-line block and 3 from the ring.
    for (size_t i = 1; i < 4; ++i) EXPECT_TRUE(s.draw.GetEntity(i)->IsSelected()) << i;
    // The contents are placed by the references.
    const auto* first = dynamic_cast<const CDxfLine*>(s.draw.GetEntity(1));
    ASSERT_NE(first, nullptr);
    // The line starts at x = 0 in its block and the reference stands at x = 10.
    EXPECT_NEAR(first->GetPoint(0).x, 10, 1e-6);
    const auto* circle = dynamic_cast<const CDxfCircle*>(s.draw.GetEntity(3));
    ASSERT_NE(circle, nullptr);
    EXPECT_NEAR(circle->GetCenter().y, 10, 1e-6);
}

TEST(ExplodeTool, WaitsForAReferenceAndExplodesOnRelease)
{
    SnapScene s;
    Blocks blocks(s);
    BlockRef* ref =
        s.Add(new BlockRef(blocks.ring.get(), Tensa::Vector3d(0, 0, 0), Tensa::Vector3d::UNIT_Z, 0, 1, 1, 1));
    s.handler.SetCurrDrawAction(ExplodeAction::kCommand);
    ASSERT_NE(dynamic_cast<ExplodeAction*>(s.handler.GetAction()), nullptr);
    // With nothing selected, starting the command must leave the reference in the drawing until
    // one is picked.
    EXPECT_EQ(s.draw.GetEntityIndex(ref), 0);
    // A window round the reference, from left to right.
    s.view.LeftButtonDown(SnapScene::Px(-5, 5), SnapScene::At(-5, 5));
    s.view.MouseMove(SnapScene::Px(5, -5), SnapScene::At(5, -5));
    s.view.LeftButtonUp(SnapScene::Px(5, -5), SnapScene::At(5, -5));
    // The release alone completes the pick, explodes the reference and ends the tool; no Enter is
    // needed.
    EXPECT_EQ(s.handler.GetAction(), nullptr);
    ASSERT_EQ(s.draw.GetNumEntities(), 1u);
    EXPECT_NE(dynamic_cast<const CDxfCircle*>(s.draw.GetEntity(0)), nullptr);
    EXPECT_TRUE(s.draw.GetEntity(0)->IsSelected());
}
