/*
 * Tests the tokenizer with tables of inputs and expected results: splitting a text, joining
 * tokens, taking tokens off the front of a string, and dividing a Windows path into drive, folder,
 * name and extension. One object serves all rows of a table, so a call must not be affected by the
 * one before.
 */
#include "kzvlib/TokenEx.h"

#include <gtest/gtest.h>

using KZVLib::CTokenEx;

namespace {

struct SplitCase {
    const wchar_t* text;
    const wchar_t* delimiter;
    int keepEmpty;
    std::vector<std::wstring> tokens;
};

TEST(TokenEx, SplitCases)
{
    // The delimiter works as a whole string, so "a:b" is not split at "::". With keepEmpty set, an
    // empty token between or before delimiters is kept, but a trailing delimiter adds none: "a,b,"
    // gives two tokens.
    const SplitCase cases[] = {
        {L"a,,b", L",", 1, {L"a", L"", L"b"}},
        {L"a,,b", L",", 0, {L"a", L"b"}},
        {L"a,b,", L",", 1, {L"a", L"b"}},
        {L",a", L",", 0, {L"a"}},
        {L",a", L",", 1, {L"", L"a"}},
        {L"", L",", 1, {}},
        {L"whole", L",", 0, {L"whole"}},
        {L"a::b", L"::", 0, {L"a", L"b"}},
        {L"a:b", L"::", 0, {L"a:b"}},
        {L"x,y", L"", 0, {L"x", L"y"}},
        {L"x\ty\t\tz", L"\t", 1, {L"x", L"y", L"", L"z"}},
    };
    CTokenEx tok;
    for (const auto& c : cases) {
        // Has to be new for each row, because Split appends to what is there.
        std::vector<std::wstring> out;
        tok.Split(c.text, c.delimiter, out, c.keepEmpty);
        EXPECT_EQ(out, c.tokens) << c.text << " keep " << c.keepEmpty;
    }
}

TEST(TokenEx, SplitAppendsToExistingTokens)
{
    std::vector<std::wstring> out{L"old"};
    CTokenEx().Split(L"a,b", L",", out, 0);
    EXPECT_EQ(out, (std::vector<std::wstring>{L"old", L"a", L"b"}));
}

TEST(TokenEx, Join)
{
    CTokenEx tok;
    EXPECT_EQ(tok.Join(L", ", {L"x", L"y"}), L"x, y");
    EXPECT_EQ(tok.Join(L"", {L"x", L"y", L"z"}), L"x,y,z");
    EXPECT_EQ(tok.Join(L";", {}), L"");
    EXPECT_EQ(tok.Join(L";", {L"only"}), L"only");
}

TEST(TokenEx, GetString)
{
    CTokenEx tok;
    // The call also removes the token and its delimiter from the text. With 0, leading delimiters
    // are skipped, so "a" is returned and "b" remains; with 1, only the first comma goes and
    // ",a,b" remains.
    std::wstring text = L",,a,b";
    EXPECT_EQ(tok.GetString(text, L",", 0), L"a");
    EXPECT_EQ(text, L"b");

    text = L",,a,b";
    EXPECT_EQ(tok.GetString(text, L",", 1), L"");
    EXPECT_EQ(text, L",a,b");

    text = L"plain";
    EXPECT_EQ(tok.GetString(text, L",", 0), L"plain");
    EXPECT_EQ(text, L"");
    EXPECT_EQ(tok.GetString(text, L",", 0), L"");

    text = L"::::x::y";
    EXPECT_EQ(tok.GetString(text, L"::", 0), L"x");
    EXPECT_EQ(text, L"y");
}

struct PathCase {
    int folderOnly;
    const wchar_t* path;
    const wchar_t* drive;
    const wchar_t* folder;
    const wchar_t* name;
    const wchar_t* ext;
};

TEST(TokenEx, SplitPathCases)
{
    // The name ends at the last point, so model.fe.txt gives "model.fe" and "txt". With folderOnly
    // set, the last part belongs to the folder: C:\a\b gives "a\b" and no name. For a network
    // path, server and share together form the drive.
    const PathCase cases[] = {
        {0, L"C:\\data\\run1\\model.fe.txt", L"C:", L"data\\run1", L"model.fe", L"txt"},
        {0, L"C:\\rel.2\\readme", L"C:", L"rel.2", L"readme", L""},
        {0, L"C:\\a\\b\\", L"C:", L"a\\b", L"", L""},
        {0, L"dir\\file.txt", L"di", L"", L"file", L"txt"},
        {0, L"C:file.txt", L"C:", L"", L"C:file", L"txt"},
        {0, L"C:\\x.txt", L"C:", L"", L"x", L"txt"},
        {0, L"", L"", L"", L"", L""},
        {1, L"", L"", L"", L"", L""},
        {0, L"C:", L"C:", L"", L"C:", L""},
        {1, L"C:", L"C:", L"", L"", L""},
        {1, L"C", L"C", L"", L"", L""},
        {1, L"C:\\a\\b", L"C:", L"a\\b", L"", L""},
        {0, L"\\\\server\\share", L"\\\\server\\share", L"", L"", L""},
        {0, L"\\\\server", L"\\\\server", L"", L"", L""},
        {1, L"\\\\server\\share\\a\\b", L"\\\\server\\share", L"a\\b", L"", L""},
        {0, L"\\\\server\\share\\a\\f.c", L"\\\\server\\share", L"a", L"f", L"c"},
    };
    CTokenEx tok;
    for (const auto& c : cases) {
        // Filled beforehand so that a part SplitPath fails to set shows up as "x".
        std::wstring d = L"x", f = L"x", n = L"x", e = L"x";
        tok.SplitPath(c.folderOnly, c.path, d, f, n, e);
        EXPECT_EQ(d, c.drive) << c.path;
        EXPECT_EQ(f, c.folder) << c.path;
        EXPECT_EQ(n, c.name) << c.path;
        EXPECT_EQ(e, c.ext) << c.path;
    }
}

} // namespace
