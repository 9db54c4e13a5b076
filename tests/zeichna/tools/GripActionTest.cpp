/*
 * Drives the grip tool on an offscreen window, with drawing, viewport and optional input bar wired
 * to one handler. The fixture collects the grips of the selected entities, catches one and starts
 * tool 39; after that the presses go straight to the running action. In stage 2 the tool waits for
 * the press on the grip, in stage 3 for the new position, and that second point ends it. The tests
 * then read the result from the lines and the main block.
 */
#include "tests/zeichna/tools/ToolTestSupport.h"
#include "tests/zeichna/tools/ViewportTestAccess.h"

#include "kzvlib/KZVResourceHandler.h"
#include "platform/fw/KeyState.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/render/DrawContextGDI.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/GripAction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Zeichna;
using Tensa::Vector3f;
using tool_test::Log;
using tool_test::OffscreenWindow;
using tool_test::RecordingBar;

namespace {

// Reports itself visible without having a window, so the tool can be tested as if the toolbar were
// on screen.
struct ShownBar : DrawInputBar {
    bool IsBarVisible() const override { return true; }
    void ShowBar() override {}
};

constexpr uint32_t kLeft = DrawAction::ModLeftButton;

// Two pixels per world unit with y turned over, because window y grows downwards: (30, 10) becomes
// pixel (60, 180). This must agree with the mapping set in the fixture's constructor.
POINT Pixel(const Vector3f& p)
{
    return POINT{int32_t(2 * p.x), int32_t(200 - 2 * p.y)};
}

// World (0,0)–(100,100) on a 200 × 200 window; grips are collected as a
// repaint would, with their window positions worked out by hand.
struct GripFixture {
    explicit GripFixture(bool withBar = false)
    {
        dc.SetMapping(fRect(0, 100, 100, 0), RECT{0, 0, 200, 200}, 0);
        view.SetHWnd(&window);
        handler.SetActiveViewport(&view);
        handler.SetDxfPointer(&draw);
        if (withBar) handler.SetInputBar(&toolbar, &bar);
    }
    // The handler is declared before the bars and the drawing, so it is destroyed after them. The
    // action is ended while they still exist, and then the handler's pointers to them are cleared.
    ~GripFixture()
    {
        handler.EndAction();
        handler.SetInputBar(nullptr, nullptr);
        handler.SetDxfPointer(nullptr);
    }

    // The line is added selected, because CollectGrips looks at the selection only.
    CDxfLine* AddLine(const Vector3f& a, const Vector3f& b)
    {
        const Vector3f pts[2] = {a, b};
        auto* line = new CDxfLine(pts, 2, false);
        draw.AddEntityImpl(line, true);
        return line;
    }
    void CollectGrips()
    {
        util::PodVector<Grip>& grips = ViewportTestAccess::Grips(view);
        // Without this a second call would add the same grips again.
        view.ClearGrips();
        for (auto it = draw.GetSelection(); !it.IsDone(); it.Next()) it.CurrentItem()->GetGrips(grips);
        // GetGrips is told nothing of the window, so the pixel position of each grip is filled in
        // here, before the pick.
        for (Grip& g : grips) {
            const POINT p = Pixel(g.position);
            g.x = p.x;
            g.y = p.y;
        }
    }
    // The press of the viewport on a grip with no tool running.
    GripAction* CatchGrip(const Vector3f& at)
    {
        CollectGrips();
        POINT pt = Pixel(at);
        Vector3f P = at;
        ViewportTestAccess::PickGrips(view, pt, P, true);
        handler.SetCurrDrawAction(39);
        // Null if no action or another one is running, so the tests assert the result before using
        // it.
        return dynamic_cast<GripAction*>(handler.GetAction());
    }
    void Press(const Vector3f& at, uint32_t mods = kLeft) { handler.GetAction()->MousePressed(Pixel(at), at, mods); }

    // The order matters: the viewport is built from the device context and the handler, and the
    // bar from the log, so these come first.
    Log log;
    DrawHandler handler;
    DrawContextGDI dc;
    OffscreenWindow window{200, 200};
    Viewport view{dc, handler};
    CDxfDraw draw;
    ShownBar toolbar;
    RecordingBar bar{&log};
};

// A failed ASSERT leaves only this helper and the calling test goes on; it is there to guard the
// point reads below.
void ExpectEnds(const CDxfLine& line, const Vector3f& a, const Vector3f& b)
{
    ASSERT_EQ(line.GetNumPoints(), 2);
    EXPECT_NEAR(line.GetPoint(0).x, a.x, 1e-5);
    EXPECT_NEAR(line.GetPoint(0).y, a.y, 1e-5);
    EXPECT_NEAR(line.GetPoint(1).x, b.x, 1e-5);
    EXPECT_NEAR(line.GetPoint(1).y, b.y, 1e-5);
}

} // namespace

TEST(GripAction, APressOnAnEndGripAndASecondClickMoveThatEnd)
{
    struct Case {
        const char* name;
        Vector3f click;
        uint32_t mods;
        Vector3f end;
    } const cases[] = {
        {"free", {30, 20, 0}, kLeft, {30, 20, 0}},
        // Ctrl holds the end on the diagonal through the grip: 5 right, 4 up
        // becomes 4 and 4, the smaller of the two.
        {"ctrl", {35, 14, 0}, kLeft | DrawAction::ModLeftCtrl, {34, 14, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GripFixture f;
        CDxfLine* line = f.AddLine({10, 10, 0}, {30, 10, 0});
        GripAction* tool = f.CatchGrip({30, 10, 0});
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->GetStage(), 2);
        ASSERT_EQ(tool->GetGrips().size(), 1u);
        EXPECT_EQ(tool->GetGrips()[0].entity, line);
        // The first press only confirms the grip and moves the tool from stage 2 to 3; the line is
        // still unchanged.
        f.Press({30, 10, 0});
        EXPECT_EQ(tool->GetStage(), 3);
        f.Press(c.click, c.mods);
        EXPECT_EQ(f.handler.GetAction(), nullptr);
        EXPECT_EQ(f.handler.GetCurrDrawAction(), 0);
        ExpectEnds(*line, {10, 10, 0}, c.end);
        // Still one entity: the line was changed in place and not copied.
        EXPECT_EQ(f.draw.GetMainBlock()->GetNumEntities(), 1u);
    }
}

TEST(GripAction, ATypedPointCountsOnlyAfterThePress)
{
    for (bool pressed : {true, false}) {
        SCOPED_TRACE(pressed);
        GripFixture f(true);
        CDxfLine* line = f.AddLine({10, 10, 0}, {30, 10, 0});
        GripAction* tool = f.CatchGrip({30, 10, 0});
        ASSERT_NE(tool, nullptr);
        if (pressed) f.Press({30, 10, 0});
        // Relative input: from the grip at (30, 10), 0 right and 5 up gives (30, 15).
        f.bar.TypeOver(L"@0;5");
        f.bar.OnExecute();
        if (pressed) {
            EXPECT_EQ(f.handler.GetAction(), nullptr);
            ExpectEnds(*line, {10, 10, 0}, {30, 15, 0});
        } else {
            // Without the press there is no base point yet, so the tool keeps running and the line
            // stays as it was.
            EXPECT_EQ(f.handler.GetAction(), tool);
            ExpectEnds(*line, {10, 10, 0}, {30, 10, 0});
        }
    }
}

TEST(GripAction, TheCopyOptionLeavesTheLineAndAddsAMovedCopy)
{
    GripFixture f(true);
    CDxfLine* line = f.AddLine({10, 10, 0}, {30, 10, 0});
    GripAction* tool = f.CatchGrip({30, 10, 0});
    ASSERT_NE(tool, nullptr);
    EXPECT_NE(std::find(f.log.begin(), f.log.end(), "bar.AddOption 26 check"), f.log.end());
    // Drops the entries from the start of the tool, so that the comparison below sees only what
    // the key causes.
    f.log.clear();
    EXPECT_TRUE(tool->HandleOptionChar('C'));
    EXPECT_TRUE(tool->IsCopy());
    EXPECT_EQ(f.log, (Log{"bar.Check 26 on"}));
    f.Press({30, 10, 0});
    f.Press({30, 20, 0});
    ExpectEnds(*line, {10, 10, 0}, {30, 10, 0});
    Block* block = f.draw.GetMainBlock();
    // The copy is appended behind the original, hence index 1.
    ASSERT_EQ(block->GetNumEntities(), 2u);
    const auto* copy = dynamic_cast<const CDxfLine*>(block->GetEntity(1));
    ASSERT_NE(copy, nullptr);
    ExpectEnds(*copy, {10, 10, 0}, {30, 20, 0});
    EXPECT_FALSE(copy->IsSelected());
}

TEST(GripAction, AltAtTheStartMovesOnlyTheFirstOfTheLinesSharingTheGrip)
{
    for (bool alt : {false, true}) {
        SCOPED_TRACE(alt);
        fw::ScopedKeyState keys;
        // Alt counts at the moment the grip is caught, so it must be down before CatchGrip. It is
        // released before the presses, which shows that the choice was made at the start.
        if (alt) keys.keys.Press(fw::VK_MENU);
        GripFixture f;
        CDxfLine* a = f.AddLine({10, 10, 0}, {30, 10, 0});
        CDxfLine* b = f.AddLine({30, 10, 0}, {30, 40, 0});
        GripAction* tool = f.CatchGrip({30, 10, 0});
        ASSERT_NE(tool, nullptr);
        // The end of a and the start of b both lie at (30, 10), which gives two grips, or one with
        // Alt.
        ASSERT_EQ(tool->GetGrips().size(), alt ? 1u : 2u);
        // The test does not assume which line comes first; it only requires that this one moves.
        const Entity* first = tool->GetGrips()[0].entity;
        keys.keys.ReleaseAll();
        f.Press({30, 10, 0});
        f.Press({35, 5, 0});
        // A point left alone still has x = 30, so an exact comparison tells the two cases apart.
        const bool aMoved = a->GetPoint(1).x == 35.0f;
        const bool bMoved = b->GetPoint(0).x == 35.0f;
        EXPECT_TRUE(first == a ? aMoved : bMoved);
        EXPECT_EQ(aMoved && bMoved, !alt);
        EXPECT_EQ(b->GetPoint(1), Vector3f(30, 40, 0));
    }
}

TEST(GripAction, ThePreviewComesOffTheWindowWithoutATrace)
{
    GripFixture f;
    f.AddLine({10, 10, 0}, {30, 10, 0});
    GripAction* tool = f.CatchGrip({30, 10, 0});
    ASSERT_NE(tool, nullptr);
    // Taken after the catch but before the first press, so it is the state without a preview.
    const std::vector<uint32_t> before = f.window.Pixels();
    f.Press({30, 10, 0});
    tool->MouseMoved(Pixel({40, 30, 0}), {40, 30, 0}, kLeft);
    // The preview runs from (10, 10) to (40, 30), which is 60 by 40 pixels, well over the 20 asked
    // for.
    EXPECT_GT(f.window.CountBlack(), 20u);
    EXPECT_EQ(tool->GetMovedPoint(), Vector3f(40, 30, 0));
    tool->Hide();
    // Compares each pixel, so a single dot left over would fail.
    EXPECT_EQ(f.window.Pixels(), before);
}

TEST(GripAction, ThePromptAndTheCopyKeyComeFromTheLanguageFile)
{
    test_support::TempFolder dir;
    dir.Write("lang/G.lng", "5433\tZweiter Punkt\n5438\t<K>opieren\n");
    // Loaded before the grip is caught, since the prompt is set when the tool starts. Declared
    // before the fixture, it also outlives the tool.
    KZVLib::KZVResourceHandler lang;
    lang.SetLangDir(dir.Wide("lang") + L"/");
    // The name asked for ends in dll, but the text file of the same base name is what gets loaded.
    ASSERT_EQ(lang.SetLangFile(L"G.dll"), 1);

    GripFixture f(true);
    f.AddLine({10, 10, 0}, {30, 10, 0});
    GripAction* tool = f.CatchGrip({30, 10, 0});
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(f.bar.GetStaticText(), L"Zweiter Punkt");
    // The marked letter, and 'c' whatever the language.
    EXPECT_FALSE(tool->HandleOptionChar('x'));
    EXPECT_TRUE(tool->HandleOptionChar('k'));
    EXPECT_TRUE(tool->IsCopy());
    // The key toggles: 'k' switched copying on and 'c' switches it off again.
    EXPECT_TRUE(tool->HandleOptionChar('c'));
    EXPECT_FALSE(tool->IsCopy());
}
