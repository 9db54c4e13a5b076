/*
 * Checks the list of project templates found in a folder and the folder setting read from the
 * profile. Both tests use their own temporary folder or profile.
 */
#include "program/windows/frame/ProjectTemplates.h"

#include "platform/fw/Profile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(ProjectTemplates, ListsPctFilesByNameWithoutTheirExtension)
{
    test_support::TempFolder folder;
    // The extension matches in any case, but it must come last and have a name before it. Sorting
    // ignores case, which puts "b" before "Crossing".
    for (const char* name : {"a.b.pct", "Crossing.PCT", "notes.txt", ".pct", "x.pct.bak", "b.Pct"})
        folder.Write(name, "");
    // A directory is not a template, even with a matching name.
    std::filesystem::create_directory(folder / "folder.pct");
    EXPECT_EQ(ListProjectTemplates(folder.Wide()), (std::vector<std::wstring>{L"a.b", L"b", L"Crossing"}));
    EXPECT_TRUE(ListProjectTemplates(folder.Wide("folder.pct")).empty());
    EXPECT_TRUE(ListProjectTemplates(folder.Wide("missing")).empty());
}

TEST(ProjectTemplates, FolderSettingEndsWithASlash)
{
    fw::Profile profile;
    fw::SetAppProfile(&profile);
    profile.WriteString(L"DIRECTORIES", L"TEMPLATES", L"/srv/templates");
    EXPECT_EQ(ProjectTemplatesFolder(), L"/srv/templates/");
    profile.WriteString(L"DIRECTORIES", L"TEMPLATES", L"/srv/other/");
    EXPECT_EQ(ProjectTemplatesFolder(), L"/srv/other/");
    // The profile is local, so the global pointer is cleared before it goes away.
    fw::SetAppProfile(nullptr);
}

} // namespace
