/*
 * Runs the block insertion tool against a simulated drawing and checks which entities it leaves
 * behind. A test adjusts the static BInsertAction::s_settings after building its scene, whose
 * constructor resets them, and before Start, because the settings decide at which stage the tool
 * begins and whether it has anything to ask. Clicks, moves and typed lengths then go through the
 * handler to the tool, which alters its own reference until the last answer is in. A finished or
 * cancelled tool is no longer the handler's action. The last test leaves the tool out and reads
 * the pixels of the block preview.
 */
#include "tests/zeichna/tools/DrawShapeScene.h"

#include "zeichna/document/Block.h"
#include "zeichna/document/Layer.h"
#include "zeichna/entities/BlockRef.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/tools/BInsertAction.h"
#include "zeichna/tools/BlockPreview.h"

#include <gtest/gtest.h>
#include <numbers>

using namespace Zeichna;
using Tensa::Vector3d;
using Tensa::Vector3f;
using tool_test::DrawToolScene;

namespace {

// Block "B" holding the line (0,0)–(1,0), and the insert settings as at start.
struct InsertScene : DrawToolScene {
    InsertScene()
    {
        // The settings are static and outlive a test, so they are reset here and again in the
        // destructor; otherwise one test's switches would decide the stages of the next.
        BInsertAction::s_settings = BInsertAction::Settings{};
        block = new Block(L"B");
        const Vector3f ends[2] = {{0, 0, 0}, {1, 0, 0}};
        block->AddEntity(util::ref_ptr<CDxfLine>(new CDxfLine(ends, 2, false)).get());
        draw.AddBlock(block.get());
    }
    ~InsertScene() { BInsertAction::s_settings = BInsertAction::Settings{}; }

    // The tool with a reference at point p, made current as the dialog's OK does.
    BInsertAction* Start(const Vector3d& p = Vector3d(0, 0, 0))
    {
        const util::ref_ptr<BlockRef> ref(new BlockRef(block.get(), p, Vector3d(0, 0, 1), 0.0, 1.0, 1.0, 1.0));
        auto* tool = new BInsertAction(&handler, ref.get());
        handler.SetAction(tool, BInsertAction::kCommand);
        // Asks the handler instead of returning the local pointer: with nothing left to the screen
        // the insertion ends inside SetAction, and the handler then has no action.
        return s_Tool();
    }
    BInsertAction* s_Tool() const { return Tool<BInsertAction>(); }

    util::ref_ptr<Block> block;
};

} // namespace

TEST(BInsertActionTest, WithOnlyThePointOnScreenAClickPlacesTheBlockOnTheCurrentLayer)
{
    InsertScene s;
    ASSERT_NE(s.Start(), nullptr);
    EXPECT_EQ(s.handler.GetCurrDrawAction(), BInsertAction::kCommand);
    // Moving first shows that the insertion point comes from the click at (7, 8) and not from the
    // last hover position.
    s.Move(3, 3);
    s.Click(7, 8);
    EXPECT_EQ(s.handler.GetAction(), nullptr);
    const auto refs = s.All<BlockRef>();
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_DOUBLE_EQ(refs[0]->GetInsertPoint().x, 7.0);
    EXPECT_DOUBLE_EQ(refs[0]->GetInsertPoint().y, 8.0);
    EXPECT_EQ(refs[0]->GetLayer(), s.draw.GetCurrentLayer());
    EXPECT_EQ(refs[0]->GetBlock(), s.block.get());
    EXPECT_FLOAT_EQ(DrawAction::s_lastPoint.x, 7.0f);
}

TEST(BInsertActionTest, ScaleOnScreenByTypedLengthsOrByPoints)
{
    {
        InsertScene s;
        BInsertAction::s_settings.pointOnScreen = false;
        BInsertAction::s_settings.scaleOnScreen = true;
        BInsertAction* tool = s.Start();
        ASSERT_EQ(tool->GetStage(), 2);
        // A typed reference length replaces both reference points, so the stage goes from 2
        // straight to 5. The new length 6 over the reference 2 gives the factor 3 on all three
        // axes.
        s.Type(L"2");
        EXPECT_EQ(tool->GetStage(), 5);
        s.Type(L"6");
        const auto refs = s.All<BlockRef>();
        ASSERT_EQ(refs.size(), 1u);
        EXPECT_DOUBLE_EQ(refs[0]->GetScaleX(), 3.0);
        EXPECT_DOUBLE_EQ(refs[0]->GetScaleY(), 3.0);
        EXPECT_DOUBLE_EQ(refs[0]->GetScaleZ(), 3.0);
    }
    {
        InsertScene s;
        BInsertAction::s_settings.pointOnScreen = false;
        BInsertAction::s_settings.scaleOnScreen = true;
        BInsertAction* tool = s.Start();
        // The reference length 4 from two points, then the new length 2 from the same base.
        s.Click(0, 0);
        EXPECT_EQ(tool->GetStage(), 4);
        s.Click(4, 0);
        EXPECT_EQ(tool->GetStage(), 5);
        // Moving already writes the factor into the tool's reference as a preview: 2 from the base
        // at (0, 0) over the reference length 4 is 0.5. The click only confirms it.
        s.Move(2, 0);
        EXPECT_DOUBLE_EQ(tool->GetReference()->GetScaleX(), 0.5);
        s.Click(2, 0);
        const auto refs = s.All<BlockRef>();
        ASSERT_EQ(refs.size(), 1u);
        EXPECT_DOUBLE_EQ(refs[0]->GetScaleX(), 0.5);
    }
}

TEST(BInsertActionTest, RotationOnScreenTurnsTowardsTheClick)
{
    InsertScene s;
    BInsertAction::s_settings.pointOnScreen = false;
    BInsertAction::s_settings.rotationOnScreen = true;
    BInsertAction* tool = s.Start(Vector3d(1, 1, 0));
    ASSERT_EQ(tool->GetStage(), 8);
    // The angle is taken from the insertion point (1, 1), not from the origin: (5, 1) lies in the
    // +x direction, so 0, and (1, 5) straight above it, so a quarter turn.
    s.Move(5, 1);
    EXPECT_NEAR(tool->GetReference()->GetRotation(), 0.0, 1e-9);
    s.Click(1, 5);
    const auto refs = s.All<BlockRef>();
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_NEAR(refs[0]->GetRotation(), std::numbers::pi / 2, 1e-6);
}

TEST(BInsertActionTest, ExplodeAddsSelectedCopiesAndNoReference)
{
    InsertScene s;
    BInsertAction::s_settings.pointOnScreen = false;
    BInsertAction::s_settings.explode = true;
    // The result of Start is not used, since the tool has already finished when it returns.
    s.Start(Vector3d(5, 0, 0));
    // Nothing was left to the screen: placed at once.
    EXPECT_EQ(s.handler.GetAction(), nullptr);
    EXPECT_TRUE(s.All<BlockRef>().empty());
    const auto lines = s.All<CDxfLine>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0]->IsSelected());
    // The block's line from x = 0 to 1 is moved by the insertion point x = 5, so it ends up from 5
    // to 6 in world coordinates.
    EXPECT_NEAR(lines[0]->GetWorldPoint(0).x, 5.0f, 1e-5);
    EXPECT_NEAR(lines[0]->GetWorldPoint(1).x, 6.0f, 1e-5);
}

TEST(BInsertActionTest, RightButtonAtAnyStageInsertsNothing)
{
    struct Case {
        bool point, scale, rotation;
        int clicks; // left clicks before the right one
    };
    // The click counts must leave the tool unfinished. With only the point on screen a single
    // click would already insert, so that case has none; with only the scale on screen two clicks
    // give the reference length and the tool still waits for the new one.
    const Case cases[] = {{true, false, false, 0}, {false, true, false, 0}, {false, true, false, 1},
                          {false, true, false, 2}, {false, false, true, 0}, {true, true, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point << c.scale << c.rotation << " " << c.clicks);
        InsertScene s;
        BInsertAction::s_settings.pointOnScreen = c.point;
        BInsertAction::s_settings.scaleOnScreen = c.scale;
        BInsertAction::s_settings.rotationOnScreen = c.rotation;
        s.Start();
        // The clicks fall on (1, 0), (2, 0) and so on, so two reference points never coincide and
        // the reference length is 1, not 0.
        for (int i = 0; i < c.clicks; ++i) s.Click(float(i + 1), 0);
        ASSERT_NE(s.handler.GetAction(), nullptr);
        s.RightClick();
        EXPECT_EQ(s.handler.GetAction(), nullptr);
        EXPECT_TRUE(s.All<BlockRef>().empty());
    }
}

TEST(BInsertActionTest, PreviewFitsTheBlockIntoTheItemLessItsMargins)
{
    InsertScene s;
    gdi::OffscreenSurface surface(100, 50);
    CDC* dc = surface.AcquireDC();
    ASSERT_NE(dc, nullptr);
    const RECT area = PaintBlockPreview(*dc, RECT{0, 0, 100, 50}, s.block.get());
    surface.ReleaseDC(dc);
    // The margins are 2 pixels at the left and top and 3 at the right and bottom: 100 - 3 = 97 and
    // 50 - 3 = 47, which leaves 95 by 45 pixels.
    EXPECT_EQ(area.left, 2);
    EXPECT_EQ(area.top, 2);
    EXPECT_EQ(area.right, 97);
    EXPECT_EQ(area.bottom, 47);
    // The frame lies on the item's edge.
    EXPECT_NE(surface.Pixels()[0], 0xFFFFFFu);

    // A diagonal (0,0)–(2,1) fitted by the smaller factor, 45 pixels a unit,
    // about the middle (49.5, 24.5): through it, and at x = 10 about y = 44.
    const util::ref_ptr<Block> slope(new Block(L"S"));
    const Vector3f ends[2] = {{0, 0, 0}, {2, 1, 0}};
    slope->AddEntity(util::ref_ptr<CDxfLine>(new CDxfLine(ends, 2, false)).get());
    gdi::OffscreenSurface picture(100, 50);
    CDC* dc2 = picture.AcquireDC();
    PaintBlockPreview(*dc2, RECT{0, 0, 100, 50}, slope.get());
    picture.ReleaseDC(dc2);
    const auto pixels = picture.Pixels();
    // Looks at the 3 by 3 pixels around (x, y), so a rounding difference of one pixel does not
    // matter. Rows are 100 pixels wide and nothing checks the bounds, so x must stay within 1 to
    // 98 and y within 1 to 48.
    auto darkNear = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (pixels[size_t((y + dy) * 100 + x + dx)] != 0xFFFFFFu) return true;
        return false;
    };
    EXPECT_TRUE(darkNear(50, 25));
    EXPECT_TRUE(darkNear(10, 44));
    // Drawn upside down, the diagonal would pass here: at x = 20 it would be 14.75 pixels above
    // the middle, at about y = 10. A white spot shows that the model's y axis points up.
    EXPECT_FALSE(darkNear(20, 10));

    // Without a block only the frame.
    gdi::OffscreenSurface empty(100, 50);
    CDC* dc3 = empty.AcquireDC();
    const RECT none = PaintBlockPreview(*dc3, RECT{0, 0, 100, 50}, nullptr);
    empty.ReleaseDC(dc3);
    EXPECT_EQ(none.right - none.left, 0);
}
