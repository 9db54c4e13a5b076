/*
 * Checks the helpers behind the status pane texts, the zoom slider position and the pane index
 * with fixed inputs and expected results. A last test follows the OLE dispatch setting through a
 * profile and a global, which it puts back afterwards.
 */
#include "program/windows/frame/StatusPanes.h"

#include "platform/fw/Profile.h"
#include "program/app/FrameGlobals.h"

#include <gtest/gtest.h>

namespace {

TEST(StatusPanes, LanguageTextIsAFormatOnlyWithOneFloatingConversion)
{
    struct Case {
        const wchar_t* format;
        double value;
        const wchar_t* expected; // null: refused
    };
    const Case cases[] = {
        {L"Scale 1:%.0f", 200.0, L"Scale 1:200"},
        {L"1:%lf", 0.5, L"1:0.500000"},
        {L"%8.2e%%", 1234.5, L"1.23e+03%"},
        {L"%-6.1g|", 2.0, L"2     |"},
        {L"no conversion", 1.0, nullptr},
        {L"%d", 1.0, nullptr},
        {L"%s", 1.0, nullptr},
        {L"%.0f %.0f", 1.0, nullptr},
        {L"%*f", 1.0, nullptr},
        {L"%n%f", 1.0, nullptr},
        {L"%Lf", 1.0, nullptr},
        {L"%5000f", 1.0, nullptr},
        {L"tail %", 1.0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(c.format));
        // The preset text shows that a refused format leaves the output untouched.
        std::wstring out = L"kept";
        EXPECT_EQ(FormatOneFloating(c.format, c.value, out), c.expected != nullptr);
        EXPECT_EQ(out, c.expected ? c.expected : L"kept");
    }
}

TEST(StatusPanes, PaneTexts)
{
    // The scale number is 400 / zoom.
    EXPECT_EQ(ScalePaneText(L"1:%.0f", 2.0), L"1:200");
    EXPECT_EQ(ScalePaneText(L"Scale %d", 2.0), L"Scale %d");
    EXPECT_EQ(FrictionPaneText(0.8), L"\u00B5: 0.80");
    // 0.125 is exact in binary, so the tie goes to the even digit: 0.12, not 0.13.
    EXPECT_EQ(FrictionPaneText(0.125), L"\u00B5: 0.12");
    // The position is 100 times the zoom, cut to an integer and held within 1 to 1000: 0.0299
    // gives 2, 25.0 gives 1000.
    for (auto [zoom, pos] :
         {std::pair{2.0, 200}, {0.005, 1}, {0.0, 1}, {0.019, 1}, {0.0299, 2}, {10.0, 1000}, {25.0, 1000}, {-1.0, 1}})
        EXPECT_EQ(ZoomSliderPos(zoom), pos) << zoom;
    EXPECT_EQ(StatusPaneIndex(59144), 3);
    EXPECT_EQ(StatusPaneIndex(4711), -1);
}

TEST(FrameGlobals, OleDispatchIsReadAndWrittenBack)
{
    fw::Profile profile;
    fw::SetAppProfile(&profile);
    // With no entry in the profile, the read yields 0 and also stores it.
    ReadOleDispatchSetting();
    EXPECT_EQ(g_bOleDispatch, 0);
    EXPECT_EQ(profile.GetString(L"OLE", L"OLEDISPATCH", L"absent"), L"0");
    profile.WriteString(L"OLE", L"OLEDISPATCH", L"3");
    ReadOleDispatchSetting();
    EXPECT_EQ(g_bOleDispatch, 3);
    // The profile is a local, so the global pointer must let go of it before the test returns.
    fw::SetAppProfile(nullptr);
    g_bOleDispatch = 0;
}

} // namespace
