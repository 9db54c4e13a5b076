/*
 * Pins the conversions between byte strings and wide strings, including what becomes of input that
 * has no counterpart.
 */
#include "platform/fw/CodePage.h"

#include <gtest/gtest.h>

TEST(CodePage, Windows1252MapsEveryByteAsWindowsDoes)
{
    const std::string bytes = "\x80\x81\x8D\x8F\x90\x9D\x9F\xE4\xFF";
    const std::wstring w = fw::DecodeCodePage(bytes);
    // 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no character in this page and keep their own value,
    // which lets all 256 bytes survive the round trip below.
    EXPECT_EQ(w, std::wstring(L"\u20AC\u0081\u008D\u008F\u0090\u009D\u0178\u00E4\u00FF"));
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    EXPECT_EQ(fw::EncodeCodePage(fw::DecodeCodePage(all)), all);
    EXPECT_EQ(fw::EncodeCodePage(L"a\u4E2Db"), "a?b");
}

TEST(CodePage, OtherPagesThroughIconv)
{
    EXPECT_EQ(fw::DecodeCodePage("\x84\x94\x81", fw::kCodePage437), L"\u00E4\u00F6\u00FC");
    EXPECT_EQ(fw::DecodeCodePage("\x8A\x9A", fw::kCodePage1250), L"\u0160\u0161");
    EXPECT_EQ(fw::EncodeCodePage(L"\u0160", fw::kCodePage1250), "\x8A");
}

TEST(CodePage, Utf8RoundTripAndBadSequences)
{
    const std::wstring w = L"Gr\u00FC\u00DFe \u20AC \U0001F600";
    EXPECT_EQ(fw::FromUtf8(fw::ToUtf8(w)), w);
    EXPECT_EQ(fw::FromUtf8("a\xC3"), L"a\uFFFD");
    // C0 80 is an overlong zero: each byte is replaced, and no zero character comes out.
    EXPECT_EQ(fw::FromUtf8("\xC0\x80"), L"\uFFFD\uFFFD");
}
