/*
 * Drives TextStyleHookProc, the message handler of a text style dialog, with a fake window and a
 * DrawHandler, and checks what the messages write to both. The start message copies height, text
 * and layer from the handler to the window; edits then sit in the window until OK copies them
 * back, while cancel leaves the handler as it was. The handler keeps the height in metres and the
 * dialog shows centimetres or inches by a global unit setting, so the tests pin that setting with
 * a guard object.
 */
#include "zeichna/document/TextStyleHook.h"

#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/tools/DrawHandler.h"

#include <gtest/gtest.h>

#include <map>

using namespace Zeichna;

namespace {

// The dialog as the hook sees it: control texts, scroll state and calls.
class FakeTextStyleWindow : public TextStyleWindow {
public:
    DrawHandler* handler = nullptr;
    std::map<int, std::wstring> texts;
    int scrollLow = -1, scrollHigh = -1, scrollPos = -1;
    CDxfDraw* layersFrom = nullptr;
    Layer* curLayer = nullptr;
    int textsSetUp = 0;
    int ended = 0;
    int helpFor = 0;

    DrawHandler* GetHandler() const override { return handler; }
    std::wstring GetItemText(int id) const override
    {
        // A control without a stored text reads as empty, and find does not add an entry to the
        // map as operator[] would.
        auto it = texts.find(id);
        return it == texts.end() ? std::wstring() : it->second;
    }
    void SetItemText(int id, const std::wstring& text) override { texts[id] = text; }
    void SetScrollRange(int low, int high) override { scrollLow = low, scrollHigh = high; }
    void SetScrollPos(int pos) override { scrollPos = pos; }
    void ResetLayers(CDxfDraw* drawing) override { layersFrom = drawing; }
    void SetCurLayer(Layer* layer) override { curLayer = layer; }
    Layer* GetCurLayer() const override { return curLayer; }
    void SetupWindowTexts() override { ++textsSetUp; }
    void EndDialog(int result) override { ended = result; }
    void ShowContextHelp(int id) override { helpFor = id; }
};

// Holds the global unit setting at a value for the object's lifetime and then puts the previous
// one back, even when a fatal assertion leaves the test early. Guards nest: one made in a test
// body is destroyed before the fixture's, so the values come back in reverse order.
class UnitSystem {
public:
    explicit UnitSystem(int system) : m_old(g_LibSettings.m_nUnitSystem) { g_LibSettings.m_nUnitSystem = system; }
    ~UnitSystem() { g_LibSettings.m_nUnitSystem = m_old; }

private:
    int m_old;
};

int Command(FakeTextStyleWindow& w, int id, int code = 0)
{
    return TextStyleHookProc(w, TSH_COMMAND, MakeCommandParam(id, code), 0);
}

class TextStyleHookTest : public ::testing::Test {
protected:
    // Declared first, so it is built before the other members and destroyed after them.
    UnitSystem metric{0};
    CDxfDraw draw;
    DrawHandler handler;
    FakeTextStyleWindow w;
    void SetUp() override
    {
        handler.m_pDxf = &draw;
        handler.m_fActTextHeight = 0.5f;
        handler.m_pTextLayer = draw.GetDefaultLayer();
        w.handler = &handler;
        // The label starts in centimetres; the start message has to change it for imperial units
        // and leave it alone otherwise.
        w.texts[IDC_TEXTSTYLE_UNIT] = L"Height [cm]";
    }
};

} // namespace

TEST_F(TextStyleHookTest, StartShowsHeightInCentimetresLayerAndText)
{
    handler.m_strTextContents = L"Skid mark";
    EXPECT_EQ(TextStyleHookProc(w, TSH_INITDIALOG, 0, 0), 1);
    EXPECT_EQ(w.texts[IDC_TEXTSTYLE_HEIGHT], L"50.00");
    EXPECT_EQ(w.scrollLow, 1);
    EXPECT_EQ(w.scrollHigh, 1000);
    EXPECT_EQ(w.scrollPos, 50);
    EXPECT_EQ(w.texts[IDC_TEXTSTYLE_TEXT], L"Skid mark");
    EXPECT_EQ(w.layersFrom, &draw);
    EXPECT_EQ(w.curLayer, draw.GetDefaultLayer());
    EXPECT_EQ(w.texts[IDC_TEXTSTYLE_UNIT], L"Height [cm]");
    EXPECT_EQ(w.textsSetUp, 1);
}

TEST_F(TextStyleHookTest, StartInImperialUnitsConvertsHeightAndLabel)
{
    UnitSystem imperial{1};
    handler.m_fActTextHeight = 0.0254f; // 2.54 cm = 1 in
    TextStyleHookProc(w, TSH_INITDIALOG, 0, 0);
    EXPECT_EQ(w.texts[IDC_TEXTSTYLE_HEIGHT], L"1.00");
    EXPECT_EQ(w.texts[IDC_TEXTSTYLE_UNIT], L"Height [in]");
}

TEST(TextStyleHeight, StartHeightIsLimitedToItsRange)
{
    UnitSystem metric{0};
    struct Case {
        float metres;
        double shown;
    } cases[] = {{0.5f, 50},    {20.0f, 1000},   {10.0f, 1000},     {0.0f, 0.01},
                 {-1.0f, 0.01}, {0.0001f, 0.01}, {0.123456f, 12.35}};
    for (const Case& c : cases) EXPECT_NEAR(TextStyleStartHeight(c.metres), c.shown, 1e-9) << c.metres;
}

// The typed text is limited to 0.01 to 1000 cm and written back with two decimals; text that is no
// number ends at the lower limit. The scroll position has its own limits, 1 to 255: 300 stays
// 300.00 in the field but puts the bar at 255.
TEST_F(TextStyleHookTest, LeavingTheHeightLimitsItAndMovesTheScrollBar)
{
    TextStyleHookProc(w, TSH_INITDIALOG, 0, 0);
    struct Case {
        const wchar_t* typed;
        const wchar_t* shown;
        int pos;
    } cases[] = {{L"2000", L"1000.00", 255}, {L"0", L"0.01", 1},       {L"12.345", L"12.35", 12},
                 {L"abc", L"0.01", 1},       {L"300", L"300.00", 255}, {L"-5", L"0.01", 1}};
    for (const Case& c : cases) {
        w.texts[IDC_TEXTSTYLE_HEIGHT] = c.typed;
        EXPECT_EQ(Command(w, IDC_TEXTSTYLE_HEIGHT, TSH_EN_KILLFOCUS), 1);
        EXPECT_EQ(w.texts[IDC_TEXTSTYLE_HEIGHT], c.shown) << c.typed;
        EXPECT_EQ(w.scrollPos, c.pos) << c.typed;
    }
    EXPECT_FLOAT_EQ(handler.m_fActTextHeight, 0.5f);
}

// The up codes raise the height, by 1 for a line and 10 for a page, and the result is held within
// 1 to 255. So 250 + 10 gives 255, and a line up from 1000, which typing allows, drops to 255.
TEST_F(TextStyleHookTest, ScrollStepsStopAt1And255)
{
    struct Case {
        const wchar_t* before;
        int code;
        const wchar_t* after;
    } cases[] = {{L"50.00", TSH_SB_LINEUP, L"51.00"},     {L"50.00", TSH_SB_PAGEUP, L"60.00"},
                 {L"50.00", TSH_SB_LINEDOWN, L"49.00"},   {L"50.00", TSH_SB_PAGEDOWN, L"40.00"},
                 {L"250.00", TSH_SB_PAGEUP, L"255.00"},   {L"1000.00", TSH_SB_LINEUP, L"255.00"},
                 {L"5.00", TSH_SB_PAGEDOWN, L"1.00"},     {L"1.00", TSH_SB_LINEDOWN, L"1.00"},
                 {L"50.00", TSH_SB_TOP, L"255.00"},       {L"50.00", TSH_SB_BOTTOM, L"1.00"},
                 {L"50.00", TSH_SB_THUMBTRACK, L"50.00"}, {L"50.00", TSH_SB_THUMBPOSITION, L"50.00"}};
    for (const Case& c : cases) {
        w.texts[IDC_TEXTSTYLE_HEIGHT] = c.before;
        // Put out of range so that the check below proves this message moved the bar, not an
        // earlier one.
        w.scrollPos = -1;
        EXPECT_EQ(TextStyleHookProc(w, TSH_VSCROLL, static_cast<uintptr_t>(c.code), 0), 1);
        EXPECT_EQ(w.texts[IDC_TEXTSTYLE_HEIGHT], c.after) << c.before << " " << c.code;
        if (std::wstring(c.before) != c.after) {
            EXPECT_GE(w.scrollPos, 1);
        }
    }
}

TEST_F(TextStyleHookTest, OkWritesHeightTextAndLayerBackAndLetsTheDialogGoOn)
{
    UnitSystem imperial{1};
    Layer* other = draw.GetOrCreateLayer(L"TEXTS");
    TextStyleHookProc(w, TSH_INITDIALOG, 0, 0);
    w.texts[IDC_TEXTSTYLE_HEIGHT] = L"1";
    w.texts[IDC_TEXTSTYLE_TEXT] = L"Rest position";
    // The layer is changed straight in the fake, without a selection message, so the chosen flag
    // is expected to be 0 below.
    w.curLayer = other;
    EXPECT_EQ(Command(w, TSH_IDOK), 0);
    EXPECT_EQ(w.ended, TSH_IDOK);
    EXPECT_NEAR(handler.m_fActTextHeight, 0.0254f, 1e-7);
    EXPECT_EQ(handler.m_strTextContents, L"Rest position");
    EXPECT_EQ(handler.m_pTextLayer, other);
    EXPECT_EQ(handler.m_bTextLayerChosen, 0);
}

// 5000 cm becomes 1000 cm, stored as 10 m; 0.001 cm becomes 0.01 cm, stored as 0.0001 m.
TEST_F(TextStyleHookTest, OkLimitsTheHeightInCentimetres)
{
    TextStyleHookProc(w, TSH_INITDIALOG, 0, 0);
    w.texts[IDC_TEXTSTYLE_HEIGHT] = L"5000";
    Command(w, TSH_IDOK);
    EXPECT_FLOAT_EQ(handler.m_fActTextHeight, 10.0f);
    w.texts[IDC_TEXTSTYLE_HEIGHT] = L"0.001";
    Command(w, TSH_IDOK);
    EXPECT_FLOAT_EQ(handler.m_fActTextHeight, 0.0001f);
}

TEST_F(TextStyleHookTest, CancelChangesNothing)
{
    TextStyleHookProc(w, TSH_INITDIALOG, 0, 0);
    w.texts[IDC_TEXTSTYLE_HEIGHT] = L"7";
    w.texts[IDC_TEXTSTYLE_TEXT] = L"changed";
    EXPECT_EQ(Command(w, TSH_IDCANCEL), 0);
    EXPECT_EQ(w.ended, TSH_IDCANCEL);
    EXPECT_FLOAT_EQ(handler.m_fActTextHeight, 0.5f);
    EXPECT_TRUE(handler.m_strTextContents.empty());
}

TEST_F(TextStyleHookTest, LayerSelectionSetsTheChosenFlagOtherMessagesAreLeft)
{
    EXPECT_EQ(Command(w, IDC_TEXTSTYLE_LAYER, TSH_CBN_SELCHANGE), 1);
    EXPECT_EQ(handler.m_bTextLayerChosen, 1);
    EXPECT_EQ(Command(w, IDC_TEXTSTYLE_TEXT, 0x0300), 0);
    // The message carries the structure's address as an integer and the hook writes the height
    // into it, so the structure must live through the call.
    TextStyleMeasureItem item{IDC_TEXTSTYLE_LAYER, 0};
    EXPECT_EQ(TextStyleHookProc(w, TSH_MEASUREITEM, 0, reinterpret_cast<intptr_t>(&item)), 1);
    EXPECT_EQ(item.itemHeight, 15u);
    EXPECT_EQ(TextStyleHookProc(w, TSH_HELP, 0, IDC_TEXTSTYLE_TEXT), 1);
    EXPECT_EQ(w.helpFor, IDC_TEXTSTYLE_TEXT);
    EXPECT_EQ(TextStyleHookProc(w, 0x0200, 0, 0), 0);
}
