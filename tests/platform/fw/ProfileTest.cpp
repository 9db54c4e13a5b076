/*
 * Checks the INI store: what it writes, what it refuses, and when it leaves the file alone. A
 * Profile answers from its own memory and puts changes out to its file, so tests open a second
 * Profile on the same path to see what really reached the disc. Section and key names are compared
 * without regard to case or outer blanks. A Profile without a file works in memory only.
 */
#include "platform/fw/Profile.h"

#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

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
    // Written in capitals, found in small letters; the value keeps its case.
    EXPECT_EQ(q.GetString(L"parameters", L"language", L"x"), L"ger64.dll");
    EXPECT_EQ(q.GetInt(L"PARAMETERS", L"ANGVELUNIT", 1), -2);
    EXPECT_EQ(q.GetString(L"DIRECTORIES", L"CARDATAPATH", L""), L"C:\\Daten\\Fahrzeuge\\ Ä");
    EXPECT_EQ(q.GetString(L"NONE", L"X", L"def"), L"def");
}

TEST(Profile, AValueWrittenBackUnchangedLeavesTheFileAlone)
{
    const test_support::TempFolder dir;
    const auto file = dir / "a.ini";
    fw::Profile p(file);
    ASSERT_TRUE(p.WriteInt(L"JPGVIDEO", L"R_VALUE", 255));
    // Another writer's line since: only a rewrite would drop it.
    std::ofstream(file, std::ios::app) << "[OTHER]\nKEY=1\n";
    // Reads the raw file, since p would answer from memory and not see the added line.
    auto read = [&] {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // Same number under names in another case: it counts as unchanged and still reports success.
    EXPECT_TRUE(p.WriteInt(L"jpgvideo", L"r_value", 255));
    EXPECT_NE(read().find("[OTHER]"), std::string::npos);
    EXPECT_TRUE(p.WriteInt(L"JPGVIDEO", L"R_VALUE", 254));
    // A rewrite puts out what p holds, and p never read [OTHER].
    EXPECT_EQ(read().find("[OTHER]"), std::string::npos);
    EXPECT_EQ(fw::Profile(file).GetInt(L"JPGVIDEO", L"R_VALUE", 0), 254);
}

TEST(Profile, IntegersParseLikeTheProfileApi)
{
    // Has no file, so nothing is written to disc.
    fw::Profile p;
    // Leading blanks and a sign are accepted and reading stops at the first non-digit, so "12abc"
    // is 12. Text with no number gives the default 99, and a number too large is held at the limit
    // of int32_t.
    struct Case {
        const wchar_t* text;
        int32_t expected;
    } cases[] = {
        {L"12abc", 12},
        {L"  -7", -7},
        {L"+3", 3},
        {L"abc", 99},
        {L"", 99},
        {L"99999999999", INT32_MAX},
        {L"-99999999999", INT32_MIN},
    };
    for (const auto& c : cases) {
        p.WriteString(L"S", L"K", c.text);
        EXPECT_EQ(p.GetInt(L"S", L"K", 99), c.expected) << c.text;
    }
}

TEST(Profile, ValuesReadBackExactlyAfterAReload)
{
    const test_support::TempFolder dir;
    const auto file = dir / "b.ini";
    // Each value holds something the file format could swallow or misread: line breaks, outer
    // blanks, quotes, a backslash at the end, or the two characters \n beside a real break.
    const std::wstring values[] = {
        L"line1\n[EVIL]\nX=1",
        L"  blanks around\t",
        L"\"quoted\"",
        L"\"",
        L"a\\n not a break\r\n",
        L"C:\\ends in\\",
        L" \\",
        L"",
        L"=;[x]",
        L"tab\tinside",
    };
    fw::Profile p(file);
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_TRUE(p.WriteString(L"S", L"K" + std::to_wstring(i), values[i]));
    fw::Profile q(file);
    // Written raw, the first value would have opened a section [EVIL] with a key X.
    EXPECT_FALSE(q.HasKey(L"EVIL", L"X"));
    // The default "-" tells a lost key from the value that is empty.
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(q.GetString(L"S", L"K" + std::to_wstring(i), L"-"), values[i]) << i;
}

// A name the file cannot hold is refused, nothing is written, and no other key
// is lost after a reload.
TEST(Profile, RefusesNamesTheFileCannotHold)
{
    const test_support::TempFolder dir;
    const auto file = dir / "c.ini";
    fw::Profile p(file);
    ASSERT_TRUE(p.WriteString(L"S", L"A", L"1"));
    ASSERT_TRUE(p.WriteString(L"S", L"Z", L"2"));
    // Blank names, keys that would read as a section or a comment, keys cut short by "=", sections
    // cut short by "]", and names broken over two lines.
    const struct {
        const wchar_t* section;
        const wchar_t* key;
    } refused[] = {
        {L"", L"K"},   {L" ", L"K"},   {L"S", L""},     {L"S", L" \t"},  {L"S", L"[B"},  {L"S", L" [B"},
        {L"S", L";C"}, {L"S", L"a=b"}, {L"S", L"x\ny"}, {L"S", L"x\ry"}, {L"a]b", L"K"}, {L"a\nb", L"K"},
    };
    for (const auto& r : refused) {
        EXPECT_FALSE(p.WriteString(r.section, r.key, L"v")) << r.section << L"/" << r.key;
        // The refused name must not stay in memory either, or a later write would put it out.
        EXPECT_FALSE(p.HasKey(r.section, r.key)) << r.section << L"/" << r.key;
    }
    fw::Profile q(file);
    EXPECT_EQ(q.GetString(L"S", L"A", L""), L"1");
    EXPECT_EQ(q.GetString(L"S", L"Z", L""), L"2");
}

TEST(Profile, NamesAreTrimmedAlikeOnWriteAndLookup)
{
    const test_support::TempFolder dir;
    const auto file = dir / "d.ini";
    fw::Profile p(file);
    ASSERT_TRUE(p.WriteString(L" S\t", L"  Key ", L"v"));
    EXPECT_EQ(p.GetString(L"S", L"Key", L""), L"v");
    EXPECT_EQ(p.GetString(L" S ", L" Key\t", L""), L"v");
    fw::Profile q(file);
    // The file was written with the trimmed names, so a fresh store finds them under any case and
    // padding.
    EXPECT_TRUE(q.HasKey(L"s ", L" KEY"));
    EXPECT_TRUE(q.DeleteKey(L" S", L"Key "));
    EXPECT_FALSE(q.HasKey(L"S", L"Key"));
}

TEST(Profile, AnUnchangedValueLeavesTheFileAlone)
{
    const test_support::TempFolder dir;
    const auto file = dir / "a.ini";
    fw::Profile p(file);
    ASSERT_TRUE(p.WriteString(L"DIRECTX", L"MAXTEXTUREDIM", L"5.000000"));
    // A mark the store does not know of shows whether the file was written again.
    {
        std::ofstream(file, std::ios::app) << "[MARK]\nX=1\n";
    }
    // Opens the file afresh each time, because p does not know of the mark.
    auto marked = [&] {
        fw::Profile q(file);
        return q.HasKey(L"MARK", L"X");
    };
    EXPECT_TRUE(p.WriteString(L"directx", L"MaxTextureDim", L"5.000000"));
    EXPECT_TRUE(marked());
    // Only the text differs here, which is enough for a rewrite, and the rewrite drops the mark.
    EXPECT_TRUE(p.WriteString(L"DIRECTX", L"MAXTEXTUREDIM", L"2.000000"));
    EXPECT_FALSE(marked());
    EXPECT_EQ(fw::Profile(file).GetString(L"DIRECTX", L"MAXTEXTUREDIM", L""), L"2.000000");
}

} // namespace

// A worker's copy: read from the text the file holds, written in memory only.
TEST(Profile, ACopyFromItsTextReadsTheSameAndWritesNothing)
{
    test_support::TempFolder dir;
    const auto file = dir / "KZV.ini";
    fw::Profile profile(file);
    profile.WriteString(L"PARAMETERS", L"LANGUAGE", L"eng64.dll");
    // Same section as PARAMETERS above despite the spelling; the blanks around the value must
    // survive.
    profile.WriteString(L"Parameters", L"Comment", L"  leading and trailing  ");
    profile.WriteInt(L"MABA", L"MABAVER", -7);
    // The store is still open, so each write must have reached the file by the time it returned.
    const std::string bytes = test_support::ReadFile(file);
    EXPECT_EQ(profile.Text(), bytes);

    fw::Profile copy = fw::Profile::FromText(bytes);
    EXPECT_TRUE(copy.File().empty());
    EXPECT_EQ(copy.GetString(L"parameters", L"LANGUAGE", L""), L"eng64.dll");
    EXPECT_EQ(copy.GetString(L"PARAMETERS", L"COMMENT", L""), L"  leading and trailing  ");
    EXPECT_EQ(copy.GetInt(L"MABA", L"MABAVER", 0), -7);
    EXPECT_EQ(copy.Text(), bytes);
    // Succeeds without a file: the change stays in the copy, and the file keeps its bytes.
    EXPECT_TRUE(copy.WriteInt(L"MABA", L"MABAVER", 3));
    EXPECT_EQ(copy.GetInt(L"MABA", L"MABAVER", 0), 3);
    EXPECT_EQ(test_support::ReadFile(file), bytes);
}
