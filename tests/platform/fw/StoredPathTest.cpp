/*
 * Checks how path text in Windows or local form is split and how it is then found on disk, with
 * names matched regardless of case. The plain tests work on strings alone, while the fixture tests
 * build a small folder tree afresh and expect results in the spelling the disk holds.
 * ResolveInFolder is tried against one root, FindStoredFile against a list of folders. Since a.txt
 * and A.txt have to be two files, the fixture needs a case-sensitive file system.
 */
#include "platform/fw/StoredPath.h"

#include "platform/fw/CodePage.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

// A folder "root" with an outside sibling file that no lookup may reach:
//   base/outside.txt
//   base/root/Cars/Golf.DXF, base/root/Cars/sub/X.txt, base/root/Äpfel.txt,
//   base/root/a.txt and base/root/A.txt
class StoredPathFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = base / "root";
        fs::create_directories(root / "Cars" / "sub");
        // Each stream is a temporary, so its file is flushed and closed before the next one is
        // opened.
        for (const char* f : {"Cars/Golf.DXF", "Cars/sub/X.txt", "Äpfel.txt", "a.txt", "A.txt"})
            std::ofstream(root / f) << f;
        // This file has to exist, or the escape tests would pass merely because there was nothing
        // to find.
        std::ofstream(base / "outside.txt") << "secret";
    }

    test_support::TempFolder folder;
    // Declared after folder because its initialiser calls folder.Path(); members are initialised
    // in the order of their declaration.
    fs::path base = folder.Path();
    fs::path root;
};

TEST(StoredPath, SplitsWindowsAndLocalForms)
{
    // A drive alone does not make a path absolute: C:rel\x.pro keeps the root C: but stays
    // relative. Doubled separators and "." leave no component, whereas ".." is kept for the lookup
    // to judge.
    struct Case {
        const wchar_t* text;
        const wchar_t* root;
        bool absolute;
        std::vector<std::wstring> components;
    } cases[] = {
        {L"C:\\Daten\\car.dxf", L"C:", true, {L"Daten", L"car.dxf"}},
        {L"c:/Daten\\\\car.dxf", L"c:", true, {L"Daten", L"car.dxf"}},
        {L"C:rel\\x.pro", L"C:", false, {L"rel", L"x.pro"}},
        {L"\\\\server\\share\\a\\b.pro", L"\\\\server\\share", true, {L"a", L"b.pro"}},
        {L"\\top\\x", L"/", true, {L"top", L"x"}},
        {L"/home/u/x.pro", L"/", true, {L"home", L"u", L"x.pro"}},
        {L".\\a/./b\\", L"", false, {L"a", L"b"}},
        {L"..\\up", L"", false, {L"..", L"up"}},
        {L"", L"", false, {}},
    };
    for (const auto& c : cases) {
        const auto p = fw::SplitStoredPath(c.text);
        EXPECT_EQ(p.root, c.root) << c.text;
        EXPECT_EQ(p.absolute, c.absolute) << c.text;
        EXPECT_EQ(p.components, c.components) << c.text;
    }
}

TEST(StoredPath, FileNameTakesEitherSeparatorAndDrive)
{
    EXPECT_EQ(fw::StoredFileName(L"C:\\a\\b.dxf"), L"b.dxf");
    EXPECT_EQ(fw::StoredFileName(L"C:\\a/b\\c.dxf"), L"c.dxf");
    EXPECT_EQ(fw::StoredFileName(L"C:c.dxf"), L"c.dxf");
    EXPECT_EQ(fw::StoredFileName(L"plain.pro"), L"plain.pro");
    // A trailing separator gives an empty name, not the name of the folder before it.
    EXPECT_EQ(fw::StoredFileName(L"folder\\"), L"");
    EXPECT_EQ(fw::ToLocalPath(L"sub\\dir/x.pro"), fs::path("sub/dir/x.pro"));
}

TEST(StoredPath, NamesCompareWithoutCaseForAsciiAndLatin1)
{
    EXPECT_TRUE(fw::SameNameNoCase(L"GOLF.dxf", L"golf.DXF"));
    EXPECT_TRUE(fw::SameNameNoCase(L"ÄPFEL", L"äpfel"));
    EXPECT_FALSE(fw::SameNameNoCase(L"a", L"b"));
    EXPECT_FALSE(fw::SameNameNoCase(L"ab", L"a"));
    EXPECT_FALSE(fw::SameNameNoCase(L"\u00D7", L"\u00F7")); // multiply and divide signs are no case pair
}

TEST_F(StoredPathFixture, ResolvesComponentByComponentWithoutCase)
{
    EXPECT_EQ(fw::ResolveInFolder(root, L"cars\\golf.dxf"), root / "Cars" / "Golf.DXF");
    EXPECT_EQ(fw::ResolveInFolder(root, L"CARS/SUB\\x.TXT"), root / "Cars" / "sub" / "X.txt");
    EXPECT_EQ(fw::ResolveInFolder(root, L"äPFEL.TXT"), root / "Äpfel.txt");
    // The exact name wins over a case-insensitive match.
    EXPECT_EQ(fw::ResolveInFolder(root, L"A.txt"), root / "A.txt");
    EXPECT_EQ(fw::ResolveInFolder(root, L"a.txt"), root / "a.txt");
    EXPECT_FALSE(fw::ResolveInFolder(root, L"Cars\\missing.dxf"));
    // Golf.DXF is a file, so the walk cannot go on below it.
    EXPECT_FALSE(fw::ResolveInFolder(root, L"Cars\\Golf.DXF\\deeper"));
}

TEST_F(StoredPathFixture, NeverLeavesTheFolder)
{
    for (const wchar_t* escape : {L"..\\outside.txt", L"../outside.txt", L"Cars\\..\\..\\outside.txt",
                                  L"Cars/sub/../../../outside.txt", L"C:..\\outside.txt"}) {
        EXPECT_FALSE(fw::ResolveInFolder(root, escape)) << escape;
        // The name by itself, outside.txt, is not in Cars either, so falling back to it finds
        // nothing.
        EXPECT_FALSE(fw::FindStoredFile(escape, {root / "Cars"})) << escape;
    }
    const std::wstring absolute = fw::FromUtf8((base / "outside.txt").string());
    EXPECT_FALSE(fw::ResolveInFolder(root, absolute));
    EXPECT_FALSE(fw::FindStoredFile(absolute, {root}));
    // Cars/Golf.DXF does exist below root, so this shows that a drive root is refused and not just
    // stripped.
    EXPECT_FALSE(fw::ResolveInFolder(root, L"C:\\Cars\\Golf.DXF"));
    EXPECT_FALSE(fw::ResolveInFolder(root, L""));
}

TEST_F(StoredPathFixture, FindsStoredFilesInTheFoldersSearched)
{
    // An old absolute Windows path: found by its name in the second folder.
    EXPECT_EQ(fw::FindStoredFile(L"D:\\Alt\\Ort\\GOLF.dxf", {root, root / "Cars"}), root / "Cars" / "Golf.DXF");
    // A relative stored path below a folder comes before the name alone.
    EXPECT_EQ(fw::FindStoredFile(L"cars\\sub\\x.txt", {root}), root / "Cars" / "sub" / "X.txt");
    // A folder of the stored name is no file.
    EXPECT_FALSE(fw::FindStoredFile(L"C:\\x\\cars", {root}));
    EXPECT_FALSE(fw::FindStoredFile(L"C:\\x\\nothing.dxf", {root, root / "Cars"}));
    // With no name after the last separator there is nothing to search for.
    EXPECT_FALSE(fw::FindStoredFile(L"C:\\x\\", {root}));
}

} // namespace
