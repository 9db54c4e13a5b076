#include "platform/fw/Profile.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(Profile, WritesAndReadsBackThroughTheFile)
{
    const test_support::TempFolder dir;
    const auto file = dir / "a.ini";
    {
        fw::Profile p(file);
        EXPECT_TRUE(p.WriteString(L"PARAMETERS", L"LANGUAGE", L"ger64.dll"));
        EXPECT_TRUE(p.WriteInt(L"PARAMETERS", L"ANGVELUNIT", -2));
        EXPECT_TRUE(p.WriteString(L"DIRECTORIES", L"CARDATAPATH", L"C:\\Daten\\Fahrzeuge\\ Ä"));
    }
    fw::Profile q(file);
    EXPECT_EQ(q.GetString(L"parameters", L"language", L"x"), L"ger64.dll");
    EXPECT_EQ(q.GetInt(L"PARAMETERS", L"ANGVELUNIT", 1), -2);
    EXPECT_EQ(q.GetString(L"DIRECTORIES", L"CARDATAPATH", L""), L"C:\\Daten\\Fahrzeuge\\ Ä");
    EXPECT_EQ(q.GetString(L"NONE", L"X", L"def"), L"def");
}

TEST(Profile, IntegersParseLikeTheProfileApi)
{
    fw::Profile p;
    struct Case { const wchar_t* text; int32_t expected; } cases[] = {
        {L"12abc", 12}, {L"  -7", -7}, {L"+3", 3}, {L"abc", 99}, {L"", 99},
        {L"99999999999", INT32_MAX}, {L"-99999999999", INT32_MIN},
    };
    for (const auto& c : cases) {
        p.WriteString(L"S", L"K", c.text);
        EXPECT_EQ(p.GetInt(L"S", L"K", 99), c.expected) << c.text;
    }
}

TEST(Profile, ValuesCannotBreakTheFile)
{
    const test_support::TempFolder dir;
    const auto file = dir / "b.ini";
    fw::Profile p(file);
    p.WriteString(L"S", L"K", L"line1\n[EVIL]\nX=1");
    fw::Profile q(file);
    EXPECT_FALSE(q.HasKey(L"EVIL", L"X"));
    EXPECT_EQ(q.GetString(L"S", L"K", L""), L"line1 [EVIL] X=1");
    EXPECT_FALSE(p.WriteString(L"", L"K", L"v"));
}

} // namespace
