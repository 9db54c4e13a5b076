// Text typed straight into the view: lines, keys and the caret.
#include "tests/zeichna/tools/ModifyTestSupport.h"

#include "zeichna/entities/DxfText.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/DrawTextAction.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Zeichna;
using Tensa::Vector3f;
using tool_test::Scene;

namespace {

// A scene with the text tool already running, so a test begins with the click that places the
// first line.
struct TextScene : Scene {
    TextScene() : Scene(true)
    {
        // Typing relies on this table: a key that is not in it, such as F1, gives no character.
        keys.keys.characters = {{'A', L"a"}, {'B', L"b"}, {'C', L"c"}};
        handler.SetActTextHeight(0.4f);
        handler.SetCurrDrawAction(9);
    }
    void Click(float x, float y) { view.LeftButtonDown(Px(x, y), At(x, y)); }
    // The key goes straight to the current tool, so one must be running.
    void Key(unsigned key) { handler.GetAction()->KeyPressed(key, 0); }
    // Collects the texts in the drawing's order; the pointers stay owned by its entities.
    std::vector<CDxfText*> Texts()
    {
        std::vector<CDxfText*> out;
        for (const auto& e : draw.GetEntities())
            if (auto* t = dynamic_cast<CDxfText*>(e.get())) out.push_back(t);
        return out;
    }
};

TEST(DrawTextAction, LinesGoDownAndTheRightButtonEndsTheTool)
{
    TextScene s;
    s.Click(10, 5);
    s.Key('A');
    s.Key('B');
    // Enter adds the line typed so far and starts the next one below it.
    s.Key(13);
    s.Key('C');
    s.view.RightButtonPressed(Scene::Px(60, 60), Scene::At(60, 60));
    // The press alone leaves the tool running; the release ends it and adds the line in progress.
    ASSERT_NE(s.handler.GetAction(), nullptr);
    s.view.RightButtonReleased();
    EXPECT_EQ(s.handler.GetAction(), nullptr);
    const std::vector<CDxfText*> texts = s.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->GetContents(), L"ab");
    EXPECT_EQ(texts[0]->GetPosition(), Vector3f(10, 5, 0));
    EXPECT_EQ(texts[1]->GetContents(), L"c");
    EXPECT_NEAR(texts[1]->GetPosition().x, 10.0f, 1e-5f);
    // The next line lies 1.2 text heights lower: 0.4 * 1.2 = 0.48, and 5 - 0.48 = 4.52.
    EXPECT_NEAR(texts[1]->GetPosition().y, 4.52f, 1e-5f);
    EXPECT_FLOAT_EQ(texts[1]->GetHeight(), 0.4f);
}

TEST(DrawTextAction, EscDropsTheLineInProgressOnly)
{
    TextScene s;
    // Taken before the first click, so it holds neither text feedback nor caret.
    const std::vector<uint32_t> before = s.window.Pixels();
    s.Click(10, 5);
    s.Key('A');
    s.Key('B');
    s.Key(13);
    s.Key('C');
    s.Key(27);
    // Texts added are drawn by the view's repaint, not here.
    EXPECT_EQ(s.window.Pixels(), before);
    EXPECT_EQ(s.handler.GetAction(), nullptr);
    const std::vector<CDxfText*> texts = s.Texts();
    // Enter had already added "ab", so Esc loses just the "c".
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->GetContents(), L"ab");
    EXPECT_FALSE(s.window.m_caretExists);
}

TEST(DrawTextAction, BackspaceEmptyLinesAndUntypedKeys)
{
    TextScene s;
    s.Click(10, 5);
    s.Key('A');
    s.Key(8);
    auto* tool = static_cast<DrawTextAction*>(s.handler.GetAction());
    EXPECT_EQ(tool->GetContents(), L"");
    // Nothing to remove, and a key without a character: the tool base's.
    EXPECT_FALSE(tool->KeyPressed(8, 0));
    EXPECT_FALSE(tool->KeyPressed(fw::VK_F1, 0));
    EXPECT_FALSE(tool->HandleChar('5'));
    // An empty line is never added, whatever finishes it.
    s.Key(13);
    s.Click(20, 20);
    s.handler.EndAction();
    EXPECT_TRUE(s.Texts().empty());
}

TEST(DrawTextAction, DeactivateAddsTheLineInProgress)
{
    TextScene s;
    s.Click(10, 5);
    s.Key('C');
    // Switching commands keeps the typed text, unlike Esc, which drops it.
    s.handler.SetCurrDrawAction(0);
    ASSERT_EQ(s.Texts().size(), 1u);
    EXPECT_EQ(s.Texts()[0]->GetContents(), L"c");
}

TEST(DrawTextAction, CaretSitsAtTheRightEndOfTheText)
{
    TextScene s;
    // Set while the tool runs but before the click that starts the line.
    s.handler.SetActTextHeight(5.0f);
    s.Click(50, 50);
    s.Key('A');
    EXPECT_TRUE(s.window.m_caretExists);
    EXPECT_TRUE(s.window.m_caretShown);
    EXPECT_EQ(s.window.m_caretSize.x, 2);
    EXPECT_EQ(s.window.m_caretSize.y, 10);
    const CDxfText* text = static_cast<DrawTextAction*>(s.handler.GetAction())->GetText();
    ASSERT_NE(text, nullptr);
    Tensa::Vector2f corners[4];
    text->GetOrientedRect(corners);
    POINT top;
    // The caret hangs from the third corner of the text's rectangle, so its position is compared
    // in pixels after mapping that corner.
    ASSERT_TRUE(s.dc.MapPoint(corners[2], top));
    EXPECT_EQ(s.window.m_caretPos.x, top.x);
    EXPECT_EQ(s.window.m_caretPos.y, top.y);
    s.handler.GetAction()->Hide();
    EXPECT_FALSE(s.window.m_caretShown);
}

} // namespace
