/*
 * Checks the input line that links a drawing tool's value fields to one edit control. A fixture
 * connects a recording bar and a tool with three fields to a controller, then clears the log, so
 * the tests see just the calls they cause. They drive the bar or the controller and compare the
 * edit text, the current field, the label, the focus and the logged calls. The bar must be
 * connected before the tool starts, and the tool belongs to the controller, which destroys it when
 * it ends.
 */
#include "tests/zeichna/tools/ToolTestSupport.h"

#include "tavlin/DDXEdit.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Zeichna;
using tool_test::Log;
using tool_test::RecordingBar;
using tool_test::RecordingTool;

namespace {

// Reports itself visible at all times, so the controller finds a shown toolbar. Tests that need a
// hidden input line switch off the recording bar's own flag instead.
struct ShownBar : DrawInputBar {
    bool IsBarVisible() const override { return true; }
    void ShowBar() override {}
};

// A tool with a length (0 to 100), a count and an angle field; the letter
// 'c' is its one option.
class FieldTool : public RecordingTool {
public:
    // The start values 10, 3 and 45 differ, so the edit text alone tells which field is current.
    FieldTool(DrawHandler* h, Log* log, int* destroyed = nullptr) : RecordingTool(h, "t", log, destroyed)
    {
        length.SetRange(0, 100);
        length.m_value = 10;
        count.SetRange(1, 9);
        count.m_value = 3;
        angle.SetRange(-180, 180);
        angle.m_value = 45;
    }
    // The order of the AddControl calls is the order in which the bar's NextInput walks the
    // fields: length, count, angle.
    void InitInput(CDrawControlEdit* bar) override
    {
        RecordingTool::InitInput(bar);
        bar->AddControl(&length);
        bar->AddControl(&count);
        bar->AddControl(&angle);
    }
    // The fields are members of this tool, so the bar has to drop its pointers to them before the
    // tool is destroyed.
    void DoneInput(CDrawControlEdit* bar) override
    {
        RecordingTool::DoneInput(bar);
        bar->RemoveControl(&length);
        bar->RemoveControl(&count);
        bar->RemoveControl(&angle);
    }
    // Making the length current puts its value into the edit, which is why "bar.text=10" follows
    // "t.StartInput" in the logs.
    void StartInput(CDrawControlEdit* bar) override
    {
        RecordingTool::StartInput(bar);
        bar->SetInput(&length, L"Length", false);
    }
    // Counts the call and notes the visibility, but picks no other field, so the length stays
    // current after an accepted Enter.
    void NextInput(CDrawControlEdit*) override
    {
        ++nextInputs;
        visibleAtNext = IsVisible();
    }
    // The result of the base call is dropped: 'c' alone counts as taken, and another letter goes
    // on to be parsed as a value.
    bool HandleOptionChar(unsigned ch) override
    {
        RecordingTool::HandleOptionChar(ch);
        return ch == 'c';
    }

    // All three fields carry the same control id, so the id cannot tell them apart; the bar's
    // current input decides which one the edit serves.
    Tavlin::DDXDouble length{CDrawControlEdit::kControlId, Tavlin::DDXControl::Manual};
    Tavlin::DDXInt count{CDrawControlEdit::kControlId, Tavlin::DDXControl::Manual};
    Tavlin::DDXDouble angle{CDrawControlEdit::kControlId, Tavlin::DDXControl::Manual};
    int nextInputs = 0;
    // Starts as true, so a false value shows that NextInput ran while the tool was hidden.
    bool visibleAtNext = true;
};

// A controller with a shown bar and the field tool current.
struct Fixture {
    Fixture()
    {
        // The bar is connected before the tool is set, so that starting the tool hands over its
        // fields at once.
        handler.SetInputBar(&toolbar, &bar);
        tool = new FieldTool(&handler, &log, &destroyed);
        handler.SetAction(tool, 3);
        log.clear();
    }

    // The log and the counter come first because members are destroyed in reverse order: both must
    // outlive the controller and the tool that writes to them.
    Log log;
    int destroyed = 0;
    DrawHandler handler;
    ShownBar toolbar;
    RecordingBar bar{&log};
    // Not owned here. Once the controller has ended the tool, this pointer dangles and must not be
    // read.
    FieldTool* tool = nullptr;
};

} // namespace

TEST(DrawControlEdit, ConnectingATool)
{
    Fixture f;
    EXPECT_EQ(f.bar.GetDrawAction(), f.tool);
    EXPECT_EQ(f.bar.GetInput(), &f.tool->length);
    EXPECT_EQ(f.bar.editText, L"10");
    EXPECT_FALSE(f.bar.modified) << "a proposal is not the user's entry";
    EXPECT_TRUE(f.bar.editable);
    EXPECT_EQ(f.bar.GetStaticText(), L"Length");

    // The tool already connected: nothing is handed over again.
    f.bar.SetDrawAction(f.tool, 0);
    EXPECT_TRUE(f.log.empty());

    // Takes the focus first, so that the last check shows that disconnecting the tool also clears
    // the focus state.
    f.bar.OnSetFocus();
    f.handler.EndAction();
    EXPECT_EQ(f.bar.GetDrawAction(), nullptr);
    EXPECT_EQ(f.bar.GetInput(), nullptr);
    EXPECT_EQ(f.bar.GetControl(0), nullptr) << "the tool gave its fields back";
    EXPECT_EQ(f.bar.editText, L"");
    EXPECT_EQ(f.bar.GetStaticText(), L"");
    EXPECT_FALSE(f.bar.IsFocused());
}

TEST(DrawControlEdit, OptionButtonsStayForAPushedToolAndGoWithThePoppedOne)
{
    Fixture f;
    auto* child = new RecordingTool(&f.handler, "c", &f.log);
    f.handler.PushAction(child, -1);
    // No "t.DoneOptions" appears: the pushed-over tool gives up its fields but keeps its buttons.
    // For the same reason the pop below logs "t.InitInput" without "t.InitOptions".
    EXPECT_EQ(f.log, (Log{"t.DoneInput", "bar.text=", "c.InitOptions", "c.InitInput", "c.StartInput"}));
    f.log.clear();
    f.handler.PopAction();
    // The old tool is connected again before the popped one is deactivated and destroyed.
    EXPECT_EQ(f.log, (Log{"c.DoneInput", "c.DoneOptions", "bar.text=", "t.InitInput", "t.StartInput", "bar.text=10",
                          "c.Deactivate", "c.Destroy"}));
    // Flags 2 without the stack: the new tool is not asked for its buttons.
    f.log.clear();
    RecordingTool other(&f.handler, "o", &f.log);
    f.bar.SetDrawAction(&other, 2);
    EXPECT_EQ(f.log, (Log{"t.DoneInput", "t.DoneOptions", "bar.text=", "o.InitInput", "o.StartInput"}));
    // The tool above is a local that goes before the fixture, so the bar must let go of it here.
    f.bar.SetDrawAction(nullptr, 0);
}

TEST(DrawControlEdit, FieldsOnlyWhileTheBarIsShown)
{
    Fixture f;
    f.bar.visible = false;
    // With the bar hidden the call fails and leaves both the field and the label as they were.
    EXPECT_FALSE(f.bar.SetInput(&f.tool->count, L"Count", false));
    EXPECT_EQ(f.bar.GetInput(), &f.tool->length);
    EXPECT_EQ(f.bar.GetStaticText(), L"Length");
    f.bar.SetInitText(L'5');
    EXPECT_EQ(f.bar.editText, L"10");
    EXPECT_FALSE(f.bar.modified);

    f.bar.visible = true;
    // Without a field the call returns false, yet the last argument makes it append the prompt to
    // the label: "Length" becomes "Length: Count".
    EXPECT_FALSE(f.bar.SetInput(nullptr, L"Count", true));
    EXPECT_EQ(f.bar.GetInput(), &f.tool->length);
    EXPECT_EQ(f.bar.GetStaticText(), L"Length: Count");
    EXPECT_TRUE(f.bar.SetInput(&f.tool->count, L"Count", false));
    EXPECT_EQ(f.bar.editText, L"3");

    // The controller's form, with a prompt from the language strings.
    EXPECT_TRUE(f.handler.SetInput(&f.tool->angle, 0, false));
    EXPECT_EQ(f.bar.GetInput(), &f.tool->angle);
    EXPECT_EQ(f.bar.GetStaticText(), L"");
    f.handler.SetInputBar(nullptr, nullptr);
    EXPECT_FALSE(f.handler.SetInput(&f.tool->count, 0, false));
}

TEST(DrawControlEdit, NextInputGoesRoundTheFields)
{
    Fixture f;
    // Starting at the length (10), the steps reach count, angle, length again and count again, so
    // the fourth entry proves the wrap.
    const std::wstring expected[] = {L"3", L"45", L"10", L"3"};
    for (const std::wstring& text : expected) {
        f.bar.NextInput(0);
        EXPECT_EQ(f.bar.editText, text);
        EXPECT_FALSE(f.bar.modified);
    }
    EXPECT_EQ(f.bar.GetInput(), &f.tool->count);

    // Without a current field only the label changes.
    f.bar.SetDrawAction(nullptr, 0);
    f.bar.SetStaticText(L"Prompt", false);
    f.bar.NextInput(0);
    EXPECT_EQ(f.bar.GetInput(), nullptr);
    EXPECT_EQ(f.bar.GetStaticText(), L"");
}

TEST(DrawControlEdit, EnterOnTheEntry)
{
    struct Case {
        const char* name;
        bool typed; // the user changed the text
        std::wstring text;
        double value; // the length the tool reads
        int nextInputs;
        bool ended;
        bool refused;
    } cases[] = {
        {"proposal accepted as it stands", false, L"10", 10, 1, false, false},
        {"a typed value", true, L"2.5", 2.5, 1, false, false},
        {"out of range", true, L"101", 10, 0, false, true},
        {"no number", true, L"abc", 10, 0, false, true},
        {"one letter that is no option is a value", true, L"x", 10, 0, false, true},
        {"an option letter", true, L"c", 10, 0, false, false},
        {"emptied by the user ends the tool", true, L"", 10, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own fixture, as one of them destroys the tool.
        Fixture f;
        if (c.typed) f.bar.TypeOver(c.text);
        const int focusBefore = f.bar.focused;
        // Shown first, so that a hidden tool in NextInput can only come from EndInput.
        f.tool->Show();
        f.handler.EndInput();
        EXPECT_EQ(f.destroyed, c.ended ? 1 : 0);
        if (c.ended) {
            // The tool is offered the Enter key (13) before it is ended.
            EXPECT_EQ(f.log, (Log{"t.KeyPressed 13", "t.DoneInput", "t.DoneOptions", "bar.text=", "t.Deactivate",
                                  "t.Destroy"}));
            // The tool no longer exists in this case, so the checks below must not touch it.
            continue;
        }
        // A refused text never reaches the tool, whatever the field kept.
        if (!c.refused) {
            EXPECT_EQ(f.tool->length.m_value, c.value);
        }
        EXPECT_EQ(f.tool->nextInputs, c.nextInputs);
        EXPECT_EQ(f.bar.refused.size(), c.refused ? 1u : 0u);
        if (c.nextInputs) {
            EXPECT_FALSE(f.tool->visibleAtNext) << "the feedback is hidden before the tool moves on";
            EXPECT_EQ(f.bar.selectedAll, 1);
        } else {
            EXPECT_EQ(f.bar.focused, focusBefore + 1) << "the edit keeps the focus";
            EXPECT_EQ(f.bar.selectedAll, 0);
        }
    }
}

TEST(DrawControlEdit, EnterOnAnEmptyProposalIsParsed)
{
    Fixture f;
    Tavlin::DDXString name(CDrawControlEdit::kControlId, Tavlin::DDXControl::Manual);
    // The field is a local that goes before the fixture, hence its removal at the end, which also
    // clears the current input.
    f.bar.AddControl(&name);
    EXPECT_TRUE(f.bar.SetInput(&name, L"Name", false));
    EXPECT_EQ(f.bar.editText, L"");
    // The text is as empty as in the case that ends the tool, but the user has not changed it. It
    // is therefore accepted as a proposal and the tool moves on.
    f.bar.OnExecute();
    EXPECT_EQ(f.destroyed, 0);
    EXPECT_EQ(f.tool->nextInputs, 1);
    f.bar.RemoveControl(&name);
    EXPECT_EQ(f.bar.GetInput(), nullptr);
}

TEST(DrawControlEdit, TypingIntoTheViewStartsAnEntry)
{
    Fixture f;
    // The first character replaces the proposed 10 and the caret goes behind it, so that ".5"
    // typed next gives 3.5.
    EXPECT_TRUE(f.tool->HandleChar('3'));
    EXPECT_EQ(f.bar.editText, L"3");
    EXPECT_TRUE(f.bar.modified);
    EXPECT_TRUE(f.bar.IsFocused());
    EXPECT_EQ(f.bar.caretToEnd, 1);
    f.bar.Type(L".5");
    f.tool->Apply();
    EXPECT_EQ(f.tool->length.m_value, 3.5);
    EXPECT_EQ(f.tool->nextInputs, 1);
}

TEST(DrawControlEdit, EscapeInTheEdit)
{
    {
        Log log;
        RecordingBar bar(&log);
        bar.TypeOver(L"12");
        EXPECT_TRUE(bar.OnHookKeyDown(27)) << "handled without a tool";
        EXPECT_EQ(bar.editText, L"");
        // Without a tool Escape is handled by clearing the text, while Enter is left unhandled.
        EXPECT_FALSE(bar.OnHookKeyDown(13));
    }
    Fixture f;
    f.bar.TypeOver(L"12");
    EXPECT_TRUE(f.bar.OnHookKeyDown(27));
    // One Escape both drops the typed text and ends the tool.
    EXPECT_EQ(f.destroyed, 1);
    EXPECT_EQ(f.handler.GetAction(), nullptr);
    EXPECT_EQ(f.bar.editText, L"");

    // A tool that takes Escape itself stays.
    auto* keeps = new FieldTool(&f.handler, &f.log);
    keeps->m_takesKeys = true;
    f.handler.SetAction(keeps, 3);
    EXPECT_TRUE(f.bar.OnHookKeyDown(27));
    EXPECT_EQ(f.handler.GetAction(), keeps);
}

TEST(DrawControlEdit, LabelWidthAndLayout)
{
    Fixture f;
    const int layouts = f.bar.layouts;
    f.bar.SetStaticText(L"Length", false);
    EXPECT_EQ(f.bar.layouts, layouts) << "the same label is not laid out again";
    EXPECT_EQ(f.bar.GetLabelCaption(), L"Length:");
    // Seven characters with the added colon, 7 wide each, plus a margin of 2 make 51.
    EXPECT_EQ(f.bar.UpdateLabelWidth(), 7 * 7 + 2);
    // A label that already ends in a colon gets no second one, so the width stays 51 although the
    // new text is laid out again.
    f.bar.SetStaticText(L"Length:", false);
    EXPECT_EQ(f.bar.layouts, layouts + 1);
    EXPECT_EQ(f.bar.UpdateLabelWidth(), 7 * 7 + 2);
    f.bar.SetStaticText(L"", false);
    EXPECT_EQ(f.bar.UpdateLabelWidth(), 0);
    f.bar.charWidth = 0;
    f.bar.SetStaticText(L"Length", false);
    EXPECT_EQ(f.bar.UpdateLabelWidth(), 0) << "no extent, no margin";
    f.bar.charWidth = 7;
    f.handler.EndAction();
    f.bar.SetStaticText(L"Length", false);
    EXPECT_EQ(f.bar.UpdateLabelWidth(), 0) << "nothing without a tool";
}

// The edit takes the focus when a transfer fails; the focus messages that
// causes while the bar is inside the transfer are ignored.
TEST(DrawControlEdit, FocusChangesDuringATransferAreIgnored)
{
    class FocusBar : public RecordingBar {
    public:
        using RecordingBar::RecordingBar;
        // Sends the focus message from inside the call, while the transfer that asked for the
        // focus is still running.
        void FocusEdit() override
        {
            RecordingBar::FocusEdit();
            OnSetFocus();
            busyAtFocus = IsBusy();
        }
        bool busyAtFocus = false;
    };
    Log log;
    DrawHandler handler;
    ShownBar toolbar;
    FocusBar bar(&log);
    handler.SetInputBar(&toolbar, &bar);
    handler.SetAction(new FieldTool(&handler, &log), 3);
    // Clears the focus state, so that the check after the failed transfer shows that the nested
    // message had no effect.
    bar.OnKillFocus();
    // The length allows 0 to 100, so -1 is refused and the transfer into the field returns 0.
    bar.TypeOver(L"-1");
    EXPECT_EQ(handler.UpdateInput(1), 0);
    EXPECT_TRUE(bar.busyAtFocus);
    EXPECT_FALSE(bar.IsFocused());
    EXPECT_FALSE(bar.IsBusy());
    bar.TypeOver(L"7");
    EXPECT_EQ(handler.UpdateInput(1), 1);
    EXPECT_EQ(static_cast<FieldTool*>(handler.GetAction())->length.m_value, 7);
    EXPECT_EQ(handler.UpdateInput(0), 1);
    EXPECT_EQ(bar.editText, L"7");
    handler.EndAction();
    EXPECT_EQ(handler.UpdateInput(1), 0) << "no current field";
}

TEST(DrawControlEdit, BarAndControllerMayGoInEitherOrder)
{
    Log log;
    int destroyed = 0;
    ShownBar toolbar;
    {
        DrawHandler handler;
        auto bar = std::make_unique<RecordingBar>(&log);
        handler.SetInputBar(&toolbar, bar.get());
        handler.SetAction(new FieldTool(&handler, &log, &destroyed), 3);
        // The bar goes first: the controller must forget both the bar and its toolbar, yet still
        // destroy the tool at the end of the block.
        bar.reset();
        EXPECT_EQ(handler.GetDrawInput(), nullptr);
        EXPECT_EQ(handler.GetInputBar(), nullptr);
        EXPECT_FALSE(handler.ShowDrawInput());
        handler.BeginInput('1'); // reaches no destroyed bar
    }
    EXPECT_EQ(destroyed, 1);
    RecordingBar bar(&log);
    {
        DrawHandler handler;
        handler.SetInputBar(&toolbar, &bar);
        handler.SetAction(new FieldTool(&handler, &log, &destroyed), 3);
    }
    // The controller goes first here: it destroys its tool and leaves the surviving bar without
    // tool or controller.
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(bar.GetDrawAction(), nullptr);
    EXPECT_EQ(bar.GetDrawHandler(), nullptr);
}
