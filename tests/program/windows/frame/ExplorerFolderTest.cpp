/*
 * Checks what the explorer pages list, which icon a name gets and which folder a page starts from.
 * One temporary folder of empty files is listed through the filters of several pages and then
 * without a filter, so the differences come from the filters alone. The filter and icon rules are
 * then tried on bare names that need no files. The last test makes a local profile the
 * application's profile, because the folder setting is looked up there, and removes it at the end.
 */
#include "program/windows/frame/ExplorerFolder.h"
#include "program/app/UserFolders.h"

#include "kzvlib/KZVWinApp.h"
#include "platform/fw/Profile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using test_support::TempFolder;

std::vector<std::wstring> Names(const std::vector<ExplorerEntry>& entries)
{
    std::vector<std::wstring> names;
    for (const ExplorerEntry& e : entries) names.push_back(e.name);
    return names;
}

// Finds a page by its tree id, so the tests do not depend on the order of the pages. An unknown id
// throws, which fails the test at once.
const ExplorerPage& Page(int treeId)
{
    for (const ExplorerPage& page : ExplorerPages()) {
        if (page.treeId == treeId) return page;
    }
    throw std::logic_error("no such page");
}

TEST(ExplorerFolder, PagesListTheirOwnFileKinds)
{
    TempFolder folder;
    // The hidden file appears in none of the lists below, although ".x" would match it. "d" has no
    // extension and so appears only in the unfiltered list.
    for (const char* name : {"a.x", "b.xml", "c.X", "d", "z.df", "e.IDF", ".hidden.x"}) folder.Write(name, "");
    // A folder named like a file shows that the filter is not applied to folders: page 105 lists
    // both folders and none of the files.
    std::filesystem::create_directory(folder / "Sub.xml");
    std::filesystem::create_directory(folder / "another");

    const struct {
        int treeId;
        std::vector<std::wstring> listed;
    } cases[] = {
        // 3D models: .x whatever its case; every subfolder, sorted with the files.
        {103, {L"a.x", L"another", L"c.X", L"e.IDF", L"Sub.xml", L"z.df"}},
        // The filter is text: "x" is found in ".xml" and ".dxf", "df" in ".idf".
        {101, {L"a.x", L"another", L"b.xml", L"c.X", L"Sub.xml"}},
        {102, {L"a.x", L"another", L"c.X", L"e.IDF", L"Sub.xml", L"z.df"}},
        {105, {L"another", L"Sub.xml"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.treeId);
        EXPECT_EQ(Names(ListExplorerFolder(folder.Wide(), Page(c.treeId).filter, false)), c.listed);
    }
    // The explorer page lists every file.
    EXPECT_EQ(Names(ListExplorerFolder(folder.Wide(), L"", true)),
              (std::vector<std::wstring>{L"a.x", L"another", L"b.xml", L"c.X", L"d", L"e.IDF", L"Sub.xml", L"z.df"}));
    // A folder that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(ListExplorerFolder(folder.Wide("missing"), L".x", false).empty());
}

TEST(ExplorerFolder, FilterAndIconRules)
{
    const struct {
        const wchar_t* name;
        bool folder;
        int icon;
        bool onVehicleDataPage;
    } cases[] = {
        {L"dir.dxf", true, 0, false}, {L"a.dxf", false, 2, true},   {L"a.IDF", false, 2, false},
        {L"a.dat", false, 3, true},   {L"a.xml", false, 3, true},   {L"a.pro", false, 4, false},
        {L"a.jpg", false, 5, false},  {L"a.JPEG", false, 5, false}, {L"a.mbdef", false, 6, true},
        {L"a.in", false, 7, true},    {L"a.x", false, 1, true},     {L".dxf", false, 1, false},
        {L"noext", false, 1, false},  {L"a.b.dat", false, 3, true}, {L"a.xm", false, 1, true},
        {L"a.", false, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name);
        // Only the last extension counts, so "a.b.dat" gets icon 3 like "a.dat". A name that is
        // nothing but an extension, such as ".dxf", falls back to 1, as does one that ends in a
        // dot.
        EXPECT_EQ(ExplorerIconIndex(c.name, c.folder), c.icon);
        if (!c.folder) {
            EXPECT_EQ(ExplorerFilterLists(Page(101).filter, c.name), c.onVehicleDataPage);
        }
    }
    // Searched as text: "df" is part of ".idf".
    EXPECT_TRUE(ExplorerFilterLists(L".dxf|.idf", L"z.df"));
    EXPECT_FALSE(ExplorerFilterLists(L".dxf|.idf", L"z.fd"));
}

TEST(ExplorerFolder, AMissingOrEmptyFolderSettingGivesTheUsersOwnFolder)
{
    fw::Profile profile;
    fw::SetAppProfile(&profile);
    const std::wstring own = DefaultDataFolder(L"DXFCARPATH");
    ASSERT_FALSE(own.empty());
    EXPECT_NE(own, KZVLib::CKZVWinApp::GetModulePath());
    EXPECT_EQ(ExplorerFolderSetting(L"DXFCARPATH"), own);
    // An empty stored value counts as no value.
    profile.WriteString(L"DIRECTORIES", L"DXFCARPATH", L"");
    EXPECT_EQ(ExplorerFolderSetting(L"DXFCARPATH"), own);
    profile.WriteString(L"DIRECTORIES", L"DXFCARPATH", L"/srv/cars");
    // The key is found whatever its case.
    EXPECT_EQ(ExplorerFolderSetting(L"dxfcarpath"), L"/srv/cars");
    // The profile dies with this test, so the application must let go of it first.
    fw::SetAppProfile(nullptr);
}

} // namespace
