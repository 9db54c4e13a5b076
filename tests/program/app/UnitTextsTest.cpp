/*
 * Covers the swapping of unit texts in strings and dialog items, and a few small numeric, mouse
 * and memory helpers. The swap functions look up texts by id in the language library and pick the
 * direction from the application's unit settings, so the tests set m_nUnitV or m_nUnitWay first.
 * Expected texts come from the same ids through Str, which keeps the tests independent of the
 * language.
 */
#include "program/core/UnitTexts.h"

#include "AppTestSupport.h"
#include "platform/fw/KeyState.h"

#include <cstring>
#include <map>

namespace {

class UnitTexts : public AppTest {
protected:
    // An id never set reads as empty text. The write counter is needed because a rewrite with the
    // same text could not be told from no write at all.
    struct Dialog : DialogItemTexts {
        std::wstring GetItemText(int id) const override
        {
            auto it = items.find(id);
            return it == items.end() ? std::wstring() : it->second;
        }
        void SetItemText(int id, const std::wstring& text) override
        {
            items[id] = text;
            ++writes;
        }
        std::map<int, std::wstring> items;
        int writes = 0;
    } dlg;
};

// The result says whether anything was replaced, not how often: three hyphens still give 1. The
// search goes on behind the inserted text; otherwise "-" to "--" would find its own output and
// never end.
TEST(ReplaceSubString, ReplacesEachOccurrenceOnce)
{
    std::wstring text = L"a-b-c-";
    EXPECT_EQ(ReplaceSubString(text, L"-", L"--"), 1);
    EXPECT_EQ(text, L"a--b--c--");

    text = L"m and m and m";
    EXPECT_EQ(ReplaceSubString(text, L"m", L"mm/s"), 1);
    EXPECT_EQ(text, L"mm/s and mm/s and mm/s");

    text = L"aaa";
    EXPECT_EQ(ReplaceSubString(text, L"aa", L"b"), 1); // occurrences do not overlap
    EXPECT_EQ(text, L"ba");

    text = L"speed";
    EXPECT_EQ(ReplaceSubString(text, L"km/h", L"mph"), 0);
    EXPECT_EQ(ReplaceSubString(text, L"", L"x"), 0);
    EXPECT_EQ(text, L"speed");
    EXPECT_EQ(ReplaceInString(text, L"ee", L"i"), 1);
    EXPECT_EQ(text, L"spid");
}

TEST_F(UnitTexts, VelocityItemFollowsTheUnitSetting)
{
    app.m_nUnitV = 2;
    dlg.items[10] = L"v [" + Str(5201) + L"]";
    ReplaceVelUnitDlgItem(dlg, 10);
    EXPECT_EQ(dlg.items[10], L"v [" + Str(5214) + L"]");
    // A second pass must change nothing, since a dialog may be converted more than once.
    ReplaceVelUnitDlgItem(dlg, 10);
    EXPECT_EQ(dlg.items[10], L"v [" + Str(5214) + L"]");

    app.m_nUnitV = 7;
    const int writes = dlg.writes;
    ReplaceVelUnitDlgItem(dlg, 10);
    EXPECT_EQ(dlg.writes, writes); // other settings leave the item alone

    std::wstring text = L"v " + Str(5202);
    ReplaceVelUnitText(text); // any other setting undoes mph like km/h does
    EXPECT_EQ(text, L"v " + Str(5201));
}

TEST_F(UnitTexts, BracketedVelocityTextTakesEveryFormToTheCurrentOne)
{
    const std::wstring all = Str(5208) + Str(5209) + Str(5215) + Str(5216);
    // Settings 0 to 3 have a target each, and 9 stands for an unknown setting, which falls back to
    // the target of 0. Note the crossing: 2 leads to 5216 and 3 to 5215.
    for (auto [unitV, target] : {std::pair{0, 5208u}, {1, 5209u}, {2, 5216u}, {3, 5215u}, {9, 5208u}}) {
        app.m_nUnitV = static_cast<int16_t>(unitV);
        std::wstring text = all;
        ReplaceVelUnitTextBr(text);
        const std::wstring t = Str(target);
        EXPECT_EQ(text, t + t + t + t) << unitV;
    }
}

TEST_F(UnitTexts, LengthSystemSwapsBothWays)
{
    // Length, mass, stiffness and acceleration texts all follow this one setting; there is none of
    // their own for mass or the others.
    app.m_nUnitWay = 1;
    std::wstring text = L"x " + Str(5205) + L", m " + Str(5303);
    ReplaceWayUnitStringBr(text);
    ReplaceMassUnitString(text);
    EXPECT_EQ(text, L"x " + Str(5206) + L", m " + Str(5304));

    app.m_nUnitWay = 0;
    ReplaceWayUnitStringBr(text);
    ReplaceMassUnitString(text);
    EXPECT_EQ(text, L"x " + Str(5205) + L", m " + Str(5303));

    app.m_nUnitWay = 1;
    dlg.items[3] = L"c " + Str(5309);
    ReplaceStiffUnitDlgItem(dlg, 3);
    EXPECT_EQ(dlg.items[3], L"c " + Str(5310));

    // A text the language library lacks: the item is written back unchanged.
    dlg.items[4] = L"unchanged";
    SwapUnitDlgItem(dlg, 4, 99990, 99991, 0);
    EXPECT_EQ(dlg.items[4], L"unchanged");
    std::wstring s = L"x";
    SwapUnitStrings(s, 99990, 5204, 1);
    EXPECT_EQ(s, L"x");
}

TEST_F(UnitTexts, AccelerationItemThroughTheApplicationBase)
{
    app.m_nUnitWay = 1;
    dlg.items[1] = L"a [m/s2]";
    ReplaceAccelUnitDlgItem(dlg, 1);
    EXPECT_EQ(dlg.items[1], L"a [g]");
}

TEST(SmallNumerics, PolygonArea)
{
    const Tensa::Vector2f square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The same square in the opposite direction: the area has to come out positive either way. Two
    // points enclose nothing and give 0.
    const Tensa::Vector2f reversed[] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    EXPECT_FLOAT_EQ(PolygonArea(square, 4), 1.0f);
    EXPECT_FLOAT_EQ(PolygonArea(reversed, 4), 1.0f);
    EXPECT_EQ(PolygonArea(square, 2), 0.0f);
    // Triangle (0,0) (4,0) (0,3): half of 4 * 3.
    const Tensa::Vector2f triangle[] = {{0, 0}, {4, 0}, {0, 3}};
    EXPECT_FLOAT_EQ(PolygonArea(triangle, 3), 6.0f);
}

TEST(SmallNumerics, SolveQuadratic)
{
    struct Case {
        double a, b, c;
        int result;
        double x1, x2;
    };
    // With a = 0 the equation is linear: 2x - 4 gives 2 twice. With 2, -4, -6, dividing by a gives
    // p = -2 and q = -3, so the roots are 1 plus and minus 2. The larger comes first.
    const Case cases[] = {
        {1, -3, 2, 1, 2, 1},   {0, 2, -4, 1, 2, 2},
        {0, 0, 1, 0, 0, 0},    {1, 0, 1, 1, 1, -1}, // |p^2 - 4q| on purpose: real part plus and minus the imaginary one
        {2, -4, -6, 1, 3, -1},
    };
    for (const Case& c : cases) {
        // The 99 shows that both outputs are written even when the result is 0, as they must then
        // read 0.
        double x1 = 99, x2 = 99;
        EXPECT_EQ(SolveQuadratic(c.a, c.b, c.c, x1, x2), c.result);
        EXPECT_DOUBLE_EQ(x1, c.x1);
        EXPECT_DOUBLE_EQ(x2, c.x2);
    }
}

TEST(SmallNumerics, MouseButtonsHonourSwapping)
{
    fw::ScopedKeyState keys;
    keys.keys.Press(fw::VK_RBUTTON);
    EXPECT_EQ(IsMouseButtonDown(1), 0);
    EXPECT_EQ(IsMouseButtonDown(2), 1);
    // Only the right key is held. Swapping makes it count as button 1, and button 3 stays up in
    // any case.
    keys.keys.swapped = true;
    EXPECT_EQ(IsMouseButtonDown(1), 1);
    EXPECT_EQ(IsMouseButtonDown(2), 0);
    EXPECT_EQ(IsMouseButtonDown(3), 0);
}

TEST(SmallNumerics, CopyGlobalMemory)
{
    EXPECT_EQ(CopyGlobalMemory(nullptr), nullptr);
    fw::HGLOBAL block = fw::GlobalAlloc(fw::GMEM_MOVEABLE, 5);
    // Five bytes are the four letters and the closing zero, so the copy can be compared as a
    // string. The lock is a temporary and ends with the statement.
    std::memcpy(fw::GlobalLockScope(block).get(), "abcd", 5);
    fw::HGLOBAL copy = CopyGlobalMemory(block);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, block);
    EXPECT_EQ(fw::GlobalSize(copy), 5u);
    EXPECT_STREQ(static_cast<const char*>(fw::GlobalLockScope(copy).get()), "abcd");
    // The copy is a block of its own, so the caller frees it as well as the source.
    fw::GlobalFree(copy);
    fw::GlobalFree(block);
}

} // namespace
