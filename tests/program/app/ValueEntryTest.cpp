/*
 * Checks the entry and scroll functions behind the value dialogs without opening a window: a map
 * stands in for the edit fields and an integer for the scroll bar. Typed text is parsed, checked
 * against a range, stored, and multiplied by a factor to place the bar; a scroll request goes the
 * other way, from position to value to text. The field functions also remember the last valid
 * entry between calls, so the order of the focus, update and leave notifications matters within a
 * test.
 */
#include "program/app/ValueEntry.h"

#include "kzvlib/KZVHelp.h"
#include "tests/program/app/AppTestSupport.h"

#include <map>
#include <vector>

namespace {

// A dialog of edit fields held in a map; records focus and selection.
class FakeDialog : public ValueDialog {
public:
    std::wstring GetItemText(int id) const override
    {
        const auto it = texts.find(id);
        return it == texts.end() ? std::wstring() : it->second;
    }
    // Writing to a new id adds an entry, so the size of the map tells whether some field was
    // written that should not have been.
    void SetItemText(int id, const std::wstring& text) override { texts[id] = text; }
    void SelectItemText(int id) override { selected.push_back(id); }
    void FocusItem(int id) override { focused.push_back(id); }

    std::map<int, std::wstring> texts;
    std::vector<int> selected, focused;
};

class FakeBar : public ValueScrollBar {
public:
    void SetScrollPos(int p, bool) override { pos = p; }
    // Lies outside the positions used in the tests, so finding it unchanged means that the bar was
    // not moved.
    int pos = -999;
};

class ValueEntryTest : public AppTest {
protected:
    ValueEntryTest() { g_bDlgInputValid = 1; }

    // The one warning shown so far, or an empty text.
    std::wstring Warning() const
    {
        // With no warning or with several, the result matches none of the expected texts, so a
        // surplus message box fails the comparison too.
        return messages.service.shown.size() == 1 ? messages.service.shown[0].text : std::wstring(L"(none)");
    }

    FakeDialog dlg;
    FakeBar bar;
};

constexpr int kField = 1283;

TEST_F(ValueEntryTest, ReadEditDoubleTakesACommaAndMovesTheBar)
{
    dlg.texts[kField] = L"1,5";
    double value = 0;
    EXPECT_TRUE(ReadEditDouble(&dlg, kField, 0, 10, &value, &bar, 100));
    EXPECT_EQ(value, 1.5);
    EXPECT_EQ(bar.pos, 150);
    EXPECT_EQ(g_bDlgInputValid, 1);
    EXPECT_TRUE(messages.service.shown.empty());
}

// A rejected entry still overwrites the value, here 7, with the nearest usable number: 120 gives
// 100 and -250.5 gives -100. For 12a the trailing letter causes the rejection although 12 is in
// range, and nan yields 0. The bar stays where it was.
TEST_F(ValueEntryTest, ReadEditDoubleRejectsWithTheRangeAndClampsTheText)
{
    struct Case {
        const wchar_t* text;
        double clamped;
    };
    for (const Case c : {Case{L"120", 100.0}, Case{L"-250.5", -100.0}, Case{L"12a", 12.0}, Case{L"nan", 0.0}}) {
        SCOPED_TRACE(testing::Message() << c.clamped);
        // Warning() needs exactly one message, and the flag has to be 1 again for its fall to 0 to
        // mean anything in the next case.
        messages.service.shown.clear();
        dlg.focused.clear();
        g_bDlgInputValid = 1;
        dlg.texts[kField] = c.text;
        double value = 7;
        EXPECT_FALSE(ReadEditDouble(&dlg, kField, -100, 100, &value, &bar, 1));
        EXPECT_EQ(value, c.clamped);
        EXPECT_EQ(bar.pos, -999);
        EXPECT_EQ(g_bDlgInputValid, 0);
        EXPECT_EQ(dlg.focused, std::vector<int>{kField});
        EXPECT_EQ(Warning(), L"Please enter a value between -100.00 and 100.00.");
        ASSERT_EQ(messages.service.shown.size(), 1u);
        EXPECT_EQ(messages.service.shown[0].caption, L"Invalid input");
        EXPECT_EQ(messages.service.shown[0].type & fw::MB_ICONMASK, uint32_t(fw::MB_ICONEXCLAMATION));
    }
}

TEST_F(ValueEntryTest, ADoubleFieldRestoresItsLastValidValue)
{
    dlg.texts[kField] = L"3,25";
    double value = 0;
    // Gaining the focus makes the function remember 3.25 from the text, which the empty field gets
    // back further down.
    OnEditDoubleNotify(&dlg, ui::EN_SETFOCUS, kField, 0, 10, &value, &bar, 1);
    EXPECT_EQ(value, 0.0); // focus alone stores nothing

    // Emptied and left: the value from the focus comes back with two decimals.
    dlg.texts[kField] = L"";
    EXPECT_FALSE(OnEditDoubleNotify(&dlg, ui::EN_KILLFOCUS, kField, 0, 10, &value, &bar, 1));
    EXPECT_EQ(dlg.texts[kField], L"3.25");
    EXPECT_EQ(value, 0.0);
    EXPECT_TRUE(messages.service.shown.empty());

    // An accepted entry is the next one to come back.
    dlg.texts[kField] = L"4,5";
    // 4.5 with the factor 10 puts the bar at 45. The remembered value moves on as well, so the
    // next empty field gets 4.50 and not 3.25.
    EXPECT_TRUE(OnEditDoubleNotify(&dlg, ui::EN_UPDATE, kField, 0, 10, &value, &bar, 10));
    EXPECT_EQ(value, 4.5);
    EXPECT_EQ(bar.pos, 45);
    dlg.texts[kField] = L"";
    OnEditDoubleNotify(&dlg, ui::EN_KILLFOCUS, kField, 0, 10, &value, &bar, 10);
    EXPECT_EQ(dlg.texts[kField], L"4.50");

    // A rejected text shows the current value, clamped, and selects it.
    value = 12;
    dlg.texts[kField] = L"11";
    EXPECT_FALSE(OnEditDoubleNotify(&dlg, ui::EN_KILLFOCUS, kField, 0, 10, &value, &bar, 10));
    EXPECT_EQ(value, 10.0);
    EXPECT_EQ(dlg.texts[kField], L"10.00");
    EXPECT_EQ(dlg.selected, std::vector<int>{kField});
    EXPECT_EQ(g_bDlgInputValid, 0);
    EXPECT_EQ(Warning(), L"Please enter a value between 0.00 and 10.00.");
    EXPECT_NE(messages.service.shown[0].type & 0x2000u, 0u); // task-modal

    // Other notifications change nothing.
    dlg.texts[kField] = L"99";
    EXPECT_FALSE(OnEditDoubleNotify(&dlg, ui::EN_CHANGE, kField, 0, 10, &value, &bar, 10));
    EXPECT_EQ(value, 10.0);
}

TEST_F(ValueEntryTest, AnIntegerFieldGetsItsLastValidIntegerBack)
{
    constexpr int kRed = 1104;
    int value = -1;
    dlg.texts[kRed] = L"64";
    OnEditIntValue(&dlg, ui::EN_SETFOCUS, kRed, 0, 255, &value);
    dlg.texts[kRed] = L"";
    EXPECT_FALSE(OnEditIntValue(&dlg, ui::EN_KILLFOCUS, kRed, 0, 255, &value));
    EXPECT_EQ(dlg.texts[kRed], L"64");
    EXPECT_TRUE(messages.service.shown.empty());

    dlg.texts[kRed] = L" 200";
    // This function takes the id before the notification code, the other way round from
    // OnEditIntValue. The leading space in the text does no harm.
    EXPECT_TRUE(OnEditIntNotify(&dlg, kRed, 0, 0, 255, &value)); // code 0: the dialog's own check
    EXPECT_EQ(value, 200);

    dlg.texts[kRed] = L"256";
    EXPECT_FALSE(OnEditIntValue(&dlg, ui::EN_KILLFOCUS, kRed, 0, 255, &value));
    // Unlike a double field, a rejected integer leaves the value alone instead of clamping it. The
    // text goes back to 64 and not to 200, because the check with code 0 did not replace the
    // number remembered at the focus.
    EXPECT_EQ(value, 200);
    EXPECT_EQ(dlg.texts[kRed], L"64");
    EXPECT_EQ(g_bDlgInputValid, 0);
    EXPECT_EQ(Warning(), L"Please enter a value between 0.00 and 255.00.");
}

TEST_F(ValueEntryTest, ScrollRequestsMoveThePositionWithinTheRange)
{
    struct Case {
        uint32_t request;
        int from, to;
    };
    // A page step of 5 counts only if it lands strictly inside 1 to 200: 7 goes to 2, but 6 would
    // reach 1 and stays, just as 195 would reach 200 and stays. Line steps do reach both ends. The
    // position of a thumb request travels in the high word.
    const Case cases[] = {
        {ui::SB_LINEUP, 7, 6},
        {ui::SB_LINEUP, 1, 1},
        {ui::SB_LINEDOWN, 7, 8},
        {ui::SB_LINEDOWN, 200, 200},
        {ui::SB_PAGEUP, 7, 2},
        {ui::SB_PAGEUP, 6, 6},
        {ui::SB_PAGEUP, 4, 4},
        {ui::SB_PAGEDOWN, 194, 199},
        {ui::SB_PAGEDOWN, 195, 195},
        {ui::SB_THUMBTRACK | (150u << 16), 7, 150},
        {ui::SB_THUMBPOSITION | (0xFFFEu << 16), 7, -2}, // the high word is signed
        {8, 7, 7},                                       // the end of a scroll
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.request & 0xFFFF) << " from " << c.from);
        int pos = c.from;
        double value = 0;
        // The bar is set even when the position does not change: it still holds 6 from the first
        // case when the second expects 1. With the factor 1, value and text equal the position.
        OnValueScroll(&dlg, c.request, &bar, &pos, 1, 200, 1095, &value, 1);
        EXPECT_EQ(pos, c.to);
        EXPECT_EQ(bar.pos, c.to);
        EXPECT_EQ(value, c.to);
        EXPECT_EQ(dlg.texts[1095], std::to_wstring(c.to));
    }
}

TEST_F(ValueEntryTest, AScrollFactorOfAHundredShowsTwoDecimalsLeftAligned)
{
    int pos = 249;
    double value = 0;
    OnValueScroll(&dlg, ui::SB_LINEDOWN, &bar, &pos, 0, 1000, 1095, &value, 100);
    EXPECT_EQ(pos, 250);
    EXPECT_EQ(value, 2.5);
    EXPECT_EQ(dlg.texts[1095], L"2.50  ");
    // Without a text field nothing is written.
    OnValueScroll(&dlg, ui::SB_LINEDOWN, &bar, &pos, 0, 1000, 0, &value, 100);
    // The id 0 stands for no text field; a write to it would have added a second entry.
    EXPECT_EQ(dlg.texts.size(), 1u);
}

TEST_F(ValueEntryTest, NumbersAndColoursAreWrittenInTheCLocale)
{
    std::wstring text;
    // 2.5 is exact in binary, and the tie goes to the even neighbour, so the result is 2 and not
    // 3.
    FormatFixed0(2.5, text);
    EXPECT_EQ(text, L"2");
    FormatFixed2(-1234.567, text);
    EXPECT_EQ(text, L"-1234.57");

    int colour[3] = {};
    SetColorEditItems(&dlg, 64, 128, 255, colour);
    EXPECT_EQ(dlg.texts[1104], L"64");
    EXPECT_EQ(dlg.texts[1105], L"128");
    EXPECT_EQ(dlg.texts[1106], L"255");
    EXPECT_EQ(colour[2], 255);
}

TEST_F(ValueEntryTest, HelpOnAWindowOpensItsContextAsAPopUp)
{
    std::vector<std::pair<uint32_t, uint32_t>> asked;
    KZVLib::SetAppHelpHandler([&](uint32_t data, uint32_t command) { asked.emplace_back(data, command); });
    ShowContextHelp(1, 1283);
    ShowContextHelp(2, 32771); // a menu item
    // The handler refers to the local vector, so it is removed before that goes out of scope. The
    // single recorded call shows that the menu item was not passed on.
    KZVLib::SetAppHelpHandler(nullptr);
    EXPECT_EQ(asked, (std::vector<std::pair<uint32_t, uint32_t>>{{1283u, KZVLib::HELP_CONTEXTPOPUP}}));
}

} // namespace
