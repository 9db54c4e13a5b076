/*
 * Checks what the drawing tools inherit from DrawAction, first the static helpers through tables
 * of cases, then drag rotation, the base point marker and the default handling of keys, characters
 * and buttons. RecordingTool and RecordingBar write their calls into a shared Log, so the order of
 * calls can be compared as well as the result. Tools handed to the handler are created with new
 * and destroyed by it when they end. Tools on the stack switch that off with SetAutoDelete(false).
 */
#include "tests/zeichna/tools/ToolTestSupport.h"

#include "platform/fw/KeyState.h"
#include "zeichna/render/DrawContextGDI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Zeichna;
using tool_test::Log;
using tool_test::OffscreenWindow;
using tool_test::RecordingBar;
using tool_test::RecordingTool;

TEST(DrawAction, RestrictHoldsThePointStraightOrDiagonal)
{
    // The fixed point is the origin. When one offset is at least twice the other, the smaller
    // becomes 0, as (3, 1) gives (3, 0). Otherwise both take the shorter length and keep their
    // signs, as (-2, 1.5) gives (-1.5, 1.5).
    struct Case {
        float x, y, ex, ey;
    } cases[] = {
        {1, 3, 0, 3}, {3, 1, 3, 0}, {2, 1.5f, 1.5f, 1.5f}, {-2, 1.5f, -1.5f, 1.5f}, {-2, -1.5f, -1.5f, -1.5f},
        {2, 1, 2, 0}, // 2·dy = dx is still horizontal
    };
    for (const Case& c : cases) {
        float x = c.x, y = c.y;
        DrawAction::Restrict(0, 0, x, y);
        EXPECT_EQ(x, c.ex) << c.x << "," << c.y;
        EXPECT_EQ(y, c.ey) << c.x << "," << c.y;
    }
    // About another point than the origin.
    float x = 12, y = 6;
    // The offsets from (10, 5) are 2 and 1, the limiting case of the table again, so y falls back
    // to 5.
    DrawAction::Restrict(10, 5, x, y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 5);
}

TEST(DrawAction, NumberCharactersFromKeysAndCharacters)
{
    // Keypad digits count up from 0x60, so 0x64 gives '4'. A result of 0 means the code is no
    // number character. That holds for '@' too, although HandleChar accepts it further down.
    struct Case {
        unsigned code;
        wchar_t expected;
    } cases[] = {
        {'0', L'0'},  {'9', L'9'},  {'+', L'+'},  {'-', L'-'},  {'.', L'.'}, {0x60, L'0'}, {0x64, L'4'},
        {0x69, L'9'}, {0x6B, L'+'}, {0x6D, L'-'}, {0x6E, L'.'}, {0x6A, 0},   {0x6C, 0},    {0x6F, 0},
        {',', 0},     {'@', 0},     {'z', 0},     {'a', L'1'}, // 'a' is the code of keypad 1
    };
    for (const Case& c : cases) EXPECT_EQ(DrawAction::IsNumChar(c.code), c.expected) << c.code;
}

TEST(DrawAction, OptionLetterTakenFromTheCaption)
{
    // A marker is exactly one character between < and >. The first one loses its brackets and its
    // letter comes back in lower case. Without a valid marker the caption stays as it is and the
    // fallback, here '?', is returned.
    struct Case {
        std::wstring caption, after;
        wchar_t letter;
    } cases[] = {
        {L"<C>lose", L"Close", L'c'},
        {L"<x>", L"x", L'x'},
        {L"a<bc>", L"a<bc>", L'?'},
        {L"<A>nd <B>", L"And <B>", L'a'},
        {L"no marker", L"no marker", L'?'},
        {L"end<", L"end<", L'?'},
        {L"<x", L"<x", L'?'},
    };
    for (const Case& c : cases) {
        // PrepareOption rewrites its argument in place, so it works on a copy of the constant
        // case.
        std::wstring caption = c.caption;
        EXPECT_EQ(DrawAction::PrepareOption(caption, L'?'), c.letter);
        EXPECT_EQ(caption, c.after);
    }
}

TEST(DrawAction, ModifierWordFromButtonsAndHeldKeys)
{
    fw::ScopedKeyState held;
    held.keys.Press(fw::VK_LCONTROL);
    held.keys.Press(fw::VK_RSHIFT);
    // The two held keys give 0x0012 in each of these words. The button flag in the argument adds
    // the high digit: 1 gives 0x1000, 0x10 gives 0x2000 and 2 gives 0x4000.
    EXPECT_EQ(DrawAction::GetModifiers(1), 0x1012u);
    EXPECT_EQ(DrawAction::GetModifiers(0x10), 0x2012u);
    EXPECT_EQ(DrawAction::GetModifiers(2), 0x4012u);
    EXPECT_EQ(DrawAction::GetModifiers(0), 0x0012u);
    held.keys.Press(fw::VK_LBUTTON);
    EXPECT_EQ(DrawAction::GetModifiers(0), 0x1012u);
    // With the buttons swapped, the held left button counts as the right one, so 0x1000 turns into
    // 0x4000.
    held.keys.swapped = true;
    EXPECT_EQ(DrawAction::GetModifiers(0), 0x4012u);
    // A flag in the argument wins over the held buttons.
    EXPECT_EQ(DrawAction::GetModifiers(1), 0x1012u);
    held.keys.ReleaseAll();
    held.keys.Press(fw::VK_LMENU);
    held.keys.Press(fw::VK_RMENU);
    held.keys.Press(fw::VK_LSHIFT);
    held.keys.Press(fw::VK_RCONTROL);
    // Four held keys give four bits, 0x40, 0x20, 0x04 and 0x01. The 0x100 in the argument is not a
    // button flag and adds nothing.
    EXPECT_EQ(DrawAction::GetModifiers(0x100), 0x0065u);
}

TEST(DrawAction, DragRotationCrossesTheSeamLeftOfTheCentre)
{
    DrawHandler handler;
    RecordingTool tool(&handler, "t", nullptr);
    tool.SetAutoDelete(false);
    const Tensa::Vector2f c(0, 0);
    tool.InitRotate(Tensa::Vector2f(-1, 0.01f));
    // The direction goes from just under π to just above -π. Plain subtraction would give nearly
    // -2π, but the tool has to take the short way, about +0.02.
    const double a = tool.RotateAngle(c, Tensa::Vector2f(-1, -0.01f), false);
    EXPECT_NEAR(a, 2 * std::atan(0.01), 1e-6);
    EXPECT_NEAR(a, 0.0199993, 1e-6);
    // The same point again adds nothing; back across the seam returns to 0.
    EXPECT_EQ(tool.RotateAngle(c, Tensa::Vector2f(-1, -0.01f), false), a);
    EXPECT_NEAR(tool.RotateAngle(c, Tensa::Vector2f(-1, 0.01f), false), 0.0, 1e-6);
    // The total was back at 0, so this step yields a once more, and the last argument turns the
    // sign of the result.
    EXPECT_NEAR(tool.RotateAngle(c, Tensa::Vector2f(-1, -0.01f), true), -a, 1e-6);

    // Ten eighth turns counter-clockwise: one and a quarter turns, kept
    // within ±2π.
    tool.InitRotate(Tensa::Vector2f(1, 0));
    double angle = 0;
    // Steps of π/4 stay well below half a turn, so the direction of each is unambiguous. Ten make
    // 2.5π, and taking off a full turn leaves π/2.
    for (int i = 1; i <= 10; ++i) {
        const double t = i * std::numbers::pi / 4;
        angle = tool.RotateAngle(c, Tensa::Vector2f(float(std::cos(t)), float(std::sin(t))), false);
        EXPECT_LE(std::fabs(angle), 2 * std::numbers::pi);
    }
    EXPECT_NEAR(angle, std::numbers::pi / 2, 1e-5);
}

namespace {

// World 0 to 200 in both directions falls on 200 by 200 pixels, so one unit is one pixel. The view
// is built from dc and handler and therefore has to be declared after them.
struct Fixture {
    Fixture()
    {
        dc.SetMapping(fRect(0, 200, 200, 0), RECT{0, 0, 200, 200}, 0);
        view.SetHWnd(&window);
        handler.SetActiveViewport(&view);
    }
    Log log;
    DrawHandler handler;
    DrawContextGDI dc;
    OffscreenWindow window{200, 200};
    Viewport view{dc, handler};
};

} // namespace

TEST(DrawAction, BasePointMarkerInNotXorAndItsRemoval)
{
    Fixture f;
    // Taken before anything is drawn, to prove later that hiding restores each pixel.
    const std::vector<uint32_t> white = f.window.Pixels();
    RecordingTool tool(&f.handler, "t", nullptr);
    tool.SetAutoDelete(false);
    const Tensa::Vector2f at(100, 100);
    POINT px;
    ASSERT_TRUE(f.dc.MapPoint(at, px));
    ASSERT_EQ(px, (POINT{100, 100}));
    tool.SetBasePoint(&at);

    tool.Show();
    EXPECT_TRUE(tool.IsVisible());
    // A disc of 749 pixels; the dashes cut 36 out of it.
    EXPECT_EQ(f.window.CountBlack(), 713u);
    std::vector<int> row;
    for (int x = 0; x < 200; ++x)
        if (f.window.IsBlack(x, 100)) row.push_back(x);
    // Through the centre the disc spans 85 to 115, 31 pixels. The dashes turn 18 of them white
    // again, half of the 36 cut out in total.
    EXPECT_EQ(row, (std::vector<int>{85, 89, 90, 94, 95, 99, 100, 101, 105, 106, 110, 111, 115}));
    EXPECT_EQ(f.window.m_acquired, f.window.m_released);

    tool.Show(); // shown already: draws nothing
    EXPECT_EQ(f.window.CountBlack(), 713u);
    // OnDraw draws without asking whether the marker is shown. Drawing twice in this mode erases,
    // and as no repaint has cleared the window here, the marker vanishes. The next OnDraw brings
    // it back, so that Hide has something to remove.
    tool.OnDraw(); // after a repaint the picture would be drawn again
    EXPECT_EQ(f.window.CountBlack(), 0u);
    tool.OnDraw();
    tool.Hide();
    EXPECT_FALSE(tool.IsVisible());
    EXPECT_EQ(f.window.Pixels(), white);
    // A second Hide must not draw, or the marker would reappear.
    tool.Hide();
    EXPECT_EQ(f.window.Pixels(), white);
}

TEST(DrawAction, WithoutAWindowNothingIsDrawnButTheFlagFollows)
{
    Fixture f;
    f.view.SetHWnd(nullptr);
    RecordingTool tool(&f.handler, "t", nullptr);
    tool.SetAutoDelete(false);
    tool.Show();
    EXPECT_TRUE(tool.IsVisible());
    EXPECT_EQ(f.window.m_acquired, 0);
    tool.Hide();
    EXPECT_FALSE(tool.IsVisible());
}

TEST(DrawAction, DefaultKeysCharactersAndButtons)
{
    Fixture f;
    RecordingBar bar(&f.log);
    f.handler.SetInputBar(nullptr, nullptr);
    struct Bar : DrawInputBar {
        bool IsBarVisible() const override { return true; }
        void ShowBar() override {}
    } toolbar;
    f.handler.SetInputBar(&toolbar, &bar);
    int destroyed = 0;
    auto* tool = new RecordingTool(&f.handler, "t", &f.log, &destroyed);
    f.handler.SetAction(tool, 3);
    // Drops the entries made while the tool was starting.
    f.log.clear();

    EXPECT_TRUE(tool->HandleChar('7'));
    EXPECT_TRUE(tool->HandleChar('@'));
    // A comma is no number character, so it goes to the option letters, and as nothing takes it
    // the result is false.
    EXPECT_FALSE(tool->HandleChar(','));
    tool->Apply();
    // Enter on the one-letter entry "@" offers it to the option letters.
    EXPECT_EQ(f.log,
              (Log{"bar.text=7", "bar.text=@", "t.HandleOptionChar ,", "t.KeyPressed 13", "t.HandleOptionChar @"}));
    EXPECT_FALSE(tool->KeyPressed('A', 0));
    EXPECT_FALSE(tool->KeyReleased('A', 0));
    EXPECT_FALSE(tool->HandleOption(26, false));

    // A right release together with another button does not end the tool.
    tool->MouseReleased(POINT{0, 0}, Tensa::Vector3f(), 0x5000);
    // 0x4000 is the right button, as GetModifiers(2) shows above. 0x5000 adds the left button to
    // it and 0x6000 the middle one.
    tool->MouseReleased(POINT{0, 0}, Tensa::Vector3f(), 0x6000);
    EXPECT_EQ(f.handler.GetAction(), tool);
    EXPECT_EQ(destroyed, 0);
    tool->MouseReleased(POINT{0, 0}, Tensa::Vector3f(), 0x4000);
    // The tool was destroyed inside the call, so nothing below may use its pointer.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(f.handler.GetAction(), nullptr);
    EXPECT_EQ(f.handler.GetCurrDrawAction(), 0);

    // Enter with every modifier bit set, and Escape with none and with all of them, end the tool.
    // Each round needs a new tool, since the handler destroys the old one.
    for (auto [key, mods] : {std::pair{13u, 0xFFFFFFFFu}, {27u, 0u}, {27u, 0xFFFFFFFFu}}) {
        destroyed = 0;
        auto* t = new RecordingTool(&f.handler, "u", nullptr, &destroyed);
        f.handler.SetAction(t, 3);
        EXPECT_TRUE(t->KeyPressed(key, mods));
        EXPECT_EQ(destroyed, 1) << key;
        EXPECT_EQ(f.handler.GetAction(), nullptr);
    }
    // The bars are declared after the fixture and go out of scope before it, so the handler has to
    // let go of them first.
    f.handler.SetInputBar(nullptr, nullptr);
}

TEST(DrawAction, PushedToolOffersKeysAndLettersToItsParentFirst)
{
    Fixture f;
    int destroyed = 0;
    auto* parent = new RecordingTool(&f.handler, "p", &f.log, &destroyed);
    auto* child = new RecordingTool(&f.handler, "c", &f.log, &destroyed);
    f.handler.SetAction(parent, 4);
    f.handler.PushAction(child, -1);
    EXPECT_EQ(child->GetPrevAction(), parent);
    f.log.clear();

    parent->m_takesKeys = true;
    // Cancel arrives as key 27. The child passes it to the parent before acting on it, and since
    // the parent takes it, the child stays.
    child->Cancel();
    EXPECT_EQ(f.log, (Log{"c.KeyPressed 27", "p.KeyPressed 27"}));
    EXPECT_EQ(f.handler.GetAction(), child);
    f.log.clear();
    // m_takesKeys applies to keys alone: the parent is asked about the letter too but does not
    // take it.
    EXPECT_FALSE(child->HandleChar('x'));
    EXPECT_EQ(f.log, (Log{"c.HandleOptionChar x", "p.HandleOptionChar x"}));

    parent->m_takesKeys = false;
    child->Cancel(); // ends the child and with it the parent below
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(f.handler.GetAction(), nullptr);
}
