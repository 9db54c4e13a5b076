/*
 * Covers the helpers for paths, rectangles, wildcards, folder listings, temporary names, encoder
 * lookup and metafile loading. The string and rectangle tests compare results directly, while the
 * tests that touch the disk build their own folder first and then look at the returned value, the
 * written file or the recorded messages. Failing input is part of each group: the helpers answer
 * with an empty string, 0, -1 or an untouched argument, and these tests pin down which one.
 */
#include "zeichna/document/FileHelpers.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"

#include "tests/support/Bytes.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Zeichna;

TEST(FileHelpers, PathParts)
{
    // Only the last dot separates the extension, so b.name.DXF splits into b.name and .DXF, and
    // the case of the letters is kept.
    const std::wstring path = L"C:\\a\\b.name.DXF";
    EXPECT_EQ(DxfGetExt(path), L".DXF");
    EXPECT_EQ(DxfGetFName(path), L"b.name");
    EXPECT_EQ(DxfGetFNameExt(path), L"b.name.DXF");
    EXPECT_EQ(DxfGetDir(path), L"\\a\\");
    EXPECT_EQ(DxfGetDrive(path), L"C:");
    EXPECT_EQ(DxfGetDrivePath(path), L"C:\\a\\");
    EXPECT_EQ(DxfGetDrivePathFName(path), L"C:\\a\\b.name");
    EXPECT_EQ(DxfGetPathFNameExt(path), L"\\a\\b.name.DXF");

    EXPECT_EQ(DxfGetDir(L"/home/u/plan.dxf"), L"/home/u/");
    EXPECT_EQ(DxfGetExt(L"/home/u/plan"), L"");
    EXPECT_EQ(DxfGetFName(L""), L"");
    // For a network path the server and share together take the place of the drive letter; a
    // server without a share is returned whole.
    EXPECT_EQ(DxfGetDrive(L"\\\\server\\share\\dir\\file.dxf"), L"\\\\server\\share");
    EXPECT_EQ(DxfGetDrive(L"\\\\server"), L"\\\\server");
    EXPECT_EQ(DxfGetDrive(L"/usr/x"), L"");

    std::wstring out;
    // The third argument replaces the extension. An empty or null one keeps the extension the path
    // already has.
    GetFNameExt(L"C:\\x\\plan.dxf", out, L".idf");
    EXPECT_EQ(out, L"plan.idf");
    GetFNameExt(L"C:\\x\\plan.dxf", out, L".dxf");
    EXPECT_EQ(out, L"plan.dxf");
    GetFNameExt(L"C:\\x\\plan.dxf", out, L"");
    EXPECT_EQ(out, L"plan.dxf");
    GetFNameExt(L"C:\\x\\plan.dxf", out, nullptr);
    EXPECT_EQ(out, L"plan.dxf");
}

TEST(FileHelpers, MatchAspectRect)
{
    RECT r{0, 0, 200, 100};
    // The rectangle shrinks around its centre. For 1:1 the height of 100 is the limit, so the
    // width becomes 100 and (200 - 100) / 2 = 50 is cut from each side.
    DxfMatchAspectRect(&r, 1, 1);
    EXPECT_EQ(r, (RECT{50, 0, 150, 100}));
    r = RECT{0, 0, 200, 100};
    // For 4:1 the width is the limit: 200 / 4 = 50 high, leaving 25 above and below.
    DxfMatchAspectRect(&r, 4, 1);
    EXPECT_EQ(r, (RECT{0, 25, 200, 75}));
    r = RECT{0, 0, 200, 100};
    // A zero side gives no usable ratio, so the rectangle has to stay as it was.
    DxfMatchAspectRect(&r, 0, 1);
    EXPECT_EQ(r, (RECT{0, 0, 200, 100}));
    DxfMatchAspectRect(nullptr, 1, 1);
}

TEST(FileHelpers, WildcardsIgnoreCase)
{
    EXPECT_TRUE(MatchWildcardNoCase(L"*.dxf", L"A.DXF"));
    EXPECT_TRUE(MatchWildcardNoCase(L"*.dxf", L"a.b.dxf"));
    // The pattern must cover the whole name, so text behind .dxf makes the match fail.
    EXPECT_FALSE(MatchWildcardNoCase(L"*.dxf", L"a.dxf.bak"));
    EXPECT_TRUE(MatchWildcardNoCase(L"p?an*", L"Plan"));
    // A question mark stands for exactly one character. Here it takes the a of pan, and the a in
    // the pattern then meets n.
    EXPECT_FALSE(MatchWildcardNoCase(L"p?an", L"pan"));
}

TEST(FileHelpers, SymbolLibrarySortsByNameWithDxfBeforeIdf)
{
    test_support::TempFolder dir;
    for (const char* name : {"lib/B.dxf", "lib/a.idf", "lib/A.dxf", "lib/c.DXF", "lib/x.txt"}) dir.Write(name, "");
    // A folder whose name ends in .dxf must not appear in the list, which is why D.dxf is missing
    // from the expected text.
    std::filesystem::create_directories(dir.Path("lib/D.dxf"));
    const std::wstring folder = dir.Wide("lib") + L"/";
    MakeSymLib(dir.Wide("sym.lib"), folder);
    const std::string f = fw::ToUtf8(folder);
    EXPECT_EQ(dir.Read("sym.lib"),
              "Lumavo_V_2.2_Symbolbibliothek\n" + f + "A.dxf\n" + f + "a.idf\n" + f + "B.dxf\n" + f + "c.DXF\n");

    // The target folder does not exist. The call has to return without creating it.
    MakeSymLib(dir.Wide("missing/sym.lib"), folder);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("missing")));
}

TEST(FileHelpers, SymbolLibraryStopsAt500)
{
    test_support::TempFolder dir;
    // Starting at 1000 gives every name four digits, so sorting by text equals sorting by number.
    // The names run from s1000 to s1502.
    for (int i = 0; i < 503; ++i) dir.Write("lib/s" + std::to_string(1000 + i) + ".dxf", "");
    MakeSymLib(dir.Wide("sym.lib"), dir.Wide("lib") + L"/");
    const std::string text = dir.Read("sym.lib");
    // One heading line and 500 entries make 501 line ends, so s1499 is the last entry.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 501);
    EXPECT_NE(text.find("s1499.dxf"), std::string::npos);
    EXPECT_EQ(text.find("s1500.dxf"), std::string::npos);
}

TEST(FileHelpers, FindFirstFileSkipsFoldersAndIgnoresCase)
{
    test_support::TempFolder dir;
    // This folder would sort ahead of both files, so returning a.dxf would show that folders are
    // not skipped.
    std::filesystem::create_directories(dir.Path("f/a.dxf"));
    dir.Write("f/c.dxf", "");
    dir.Write("f/B.DXF", "");
    EXPECT_EQ(DxfFindFirstFile(dir.Wide("f"), L"*.dxf"), L"B.DXF");
    // The folder may be given with or without a closing slash. No match and a missing folder both
    // give an empty string.
    EXPECT_EQ(DxfFindFirstFile(dir.Wide("f") + L"/", L"*.idf"), L"");
    EXPECT_EQ(DxfFindFirstFile(dir.Wide("none"), L"*"), L"");
}

TEST(FileHelpers, TemporaryNamesComeFromThePrivateFolder)
{
    const test_support::ScopedTempDir tmp;
    const std::wstring folder = DxfGetTempPath();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), L'/');
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(folder.rfind(tmp.Folder().Wide() + L"/", 0), 0u);
    const std::wstring name = DxfGetTempFName();
    ASSERT_EQ(name.rfind(folder + L"TMP", 0), 0u);
    const std::filesystem::path file(fw::ToUtf8(name));
    // The name is reserved by creating an empty file. That file still exists at the second call
    // below, which must yield another name.
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
    EXPECT_NE(DxfGetTempFName(), name);
}

TEST(FileHelpers, EncodersByExactMimeType)
{
    EncoderClsid id;
    // The result is the position in the encoder list, or -1 if the type is not found.
    EXPECT_EQ(DxfGetEncoderClsid(L"image/jpeg", &id), 1);
    EXPECT_EQ(id.data1, 0x557CF401u);
    EXPECT_EQ(DxfGetEncoderClsid(L"image/png", &id), 4);
    EXPECT_EQ(id.data1, 0x557CF406u);
    const EncoderClsid before = id;
    // The comparison is case-sensitive, and a failed lookup must leave the caller's id alone.
    EXPECT_EQ(DxfGetEncoderClsid(L"image/JPEG", &id), -1);
    EXPECT_EQ(id, before);
    EXPECT_EQ(DxfGetEncoderClsid(nullptr, &id), -1);
}

namespace {

std::string Words(std::initializer_list<uint16_t> words)
{
    std::string s;
    for (const uint16_t w : words) s += test_support::Le16(w);
    return s;
}

// A plain metafile: the 9-word header, one 3-word record and the end record.
std::string PlainMetafile(uint16_t type = 1)
{
    // The fourth and fifth words hold the total size in words, low word first: 9 + 4 + 3 = 16.
    return Words({type, 9, 0x300, 16, 0, 1, 0, 3, 0}) + Words({4, 0, 0x0103, 8}) + Words({3, 0, 0});
}

} // namespace

TEST(FileHelpers, ReadMetafileBoundsWhatItReads)
{
    test_support::TempFolder dir;
    fw::ScopedRecordingMessages messages;
    auto read = [&](const std::string& name, const std::string& bytes) {
        dir.Write(name, bytes);
        // Clearing first means that the message counts below belong to the latest read alone.
        messages.service.shown.clear();
        return ReadMetafile(nullptr, dir.Path(name).c_str());
    };
    EXPECT_EQ(ReadMetafile(nullptr, dir.Path("none.wmf").c_str()), 0);
    EXPECT_EQ(read("short.wmf", "ab"), 0);
    EXPECT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(read("plain.wmf", PlainMetafile()), 1);
    EXPECT_TRUE(messages.service.shown.empty());
    // An unexpected type is reported with one message, yet the read still returns 1.
    EXPECT_EQ(read("type.wmf", PlainMetafile(7)), 1);
    EXPECT_EQ(messages.service.shown.size(), 1u);
    // The length is passed explicitly because the bytes contain zeros, at which a plain C string
    // would end.
    EXPECT_EQ(read("cut.wmf", std::string("\x01\x00\x09\x00", 4)), 0);

    // A placeable file whose header claims more than the file holds.
    const std::string key = "\xD7\xCD\xC6\x9A";
    // The 4 key bytes and 18 more make up the 22-byte placeable header that precedes the ordinary
    // one.
    const std::string placeable = key + std::string(18, '\0');
    std::string huge = PlainMetafile();
    // Bytes 6 to 8 are the low three bytes of the size field, which now claims 0xFFFFFF words
    // instead of 16.
    huge[6] = '\xFF';
    huge[7] = '\xFF';
    huge[8] = '\xFF';
    EXPECT_EQ(read("huge.wmf", placeable + huge), 1);
    EXPECT_EQ(messages.service.shown.size(), 2u); // the size, then no metafile
    EXPECT_EQ(read("good.wmf", placeable + PlainMetafile()), 1);
    EXPECT_TRUE(messages.service.shown.empty());
}
