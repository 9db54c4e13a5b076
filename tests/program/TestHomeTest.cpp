// Every test program runs in a home of its own (tests/support/TestMain.cpp):
// what the program keeps in the user's folders lands there, and a test
// program run by hand leaves the user's own folders as they were.
#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "platform/fw/TempFolder.h"
#include "program/project/ProjectFileOp.h"
#include "tests/kzvlib/ToolRunner.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/FileHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

bool Below(const std::filesystem::path& folder, const std::filesystem::path& path)
{
    const std::filesystem::path rel = path.lexically_normal().lexically_relative(folder.lexically_normal());
    return !rel.empty() && *rel.begin() != "..";
}

// Every folder and file below the folder, with its mode and bytes.
std::map<std::string, std::string> Listing(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const auto mode = static_cast<unsigned>(entry.symlink_status().permissions());
        std::string& line = found[entry.path().lexically_relative(folder).string()];
        line = std::to_string(static_cast<int>(entry.symlink_status().type())) + " " + std::to_string(mode);
        if (entry.is_regular_file()) line += " " + test_support::ReadFile(entry.path());
    }
    return found;
}

} // namespace

TEST(TestHome, TheUsersFoldersLieInAFolderOfTheTestProgram)
{
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    const std::filesystem::path root = std::filesystem::path(home).parent_path();
    EXPECT_EQ(root.filename().string().rfind("colvex-env-", 0), 0u) << root;
    EXPECT_EQ(std::getenv("COLVEX_CONFIG_DIR"), nullptr);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "TMPDIR"}) {
        const char* value = std::getenv(name);
        ASSERT_NE(value, nullptr) << name;
        EXPECT_TRUE(Below(root, value)) << name << "=" << value;
        EXPECT_TRUE(std::filesystem::is_directory(value)) << name;
    }

    // Each place the program keeps something, written as the program writes it.
    fw::Profile profile(fw::ConfigDir() / "KZV.ini");
    EXPECT_TRUE(profile.WriteInt(L"PARAMETERS", L"TESTHOME", 1));
    EXPECT_TRUE(Below(root, profile.File())) << profile.File();
    const std::wstring recovery = RecoveryFolder();
    EXPECT_TRUE(Below(root, fw::ToUtf8(recovery))) << fw::ToUtf8(recovery);
    const std::wstring documents = DxfGetAppDataPath();
    ASSERT_FALSE(documents.empty());
    test_support::WriteFile(std::filesystem::path(fw::ToUtf8(documents)) / "mine.lbr", "library");
    EXPECT_TRUE(Below(root, fw::ToUtf8(documents))) << fw::ToUtf8(documents);
    const std::optional<std::filesystem::path> temp = fw::PrivateTempDir();
    ASSERT_TRUE(temp);
    EXPECT_TRUE(Below(root, *temp)) << *temp;
    const test_support::TempFolder folder;
    EXPECT_TRUE(Below(root, folder.Path())) << folder.Path();
}

// The test above run by hand, as a developer would, under their own folders
// (set as XDG names them, or left to the defaults) and their own choice of
// profile folder: afterwards the folders hold what they held, byte for byte,
// and the test program's home is gone.
TEST(TestHome, ARunByHandLeavesTheUsersFoldersAsTheyWere)
{
    for (const bool xdgSet : {true, false}) {
        SCOPED_TRACE(xdgSet ? "XDG folders set" : "XDG folders by default");
        const test_support::TempFolder user;
        user.Write("home/.config/colvex/KZV.ini", "[PARAMETERS]\r\nMINE=1\r\n");
        user.Write("home/Documents/Colvex/mine.lbr", "mine");
        user.Write("chosen/KZV.ini", "[PARAMETERS]\r\nCHOSEN=1\r\n");
        for (const char* folder : {"home/.local/share", "home/.local/state", "home/.cache", "tmp"})
            std::filesystem::create_directories(user / folder);
        const std::map<std::string, std::string> before = Listing(user.Path());

        const auto at = [&](const char* folder) { return (user / folder).string(); };
        const auto xdg = [&](const char* folder) { return xdgSet ? std::optional(at(folder)) : std::nullopt; };
        const std::pair<const char*, std::optional<std::string>> vars[] = {
            {"HOME", at("home")},
            {"XDG_CONFIG_HOME", xdg("home/.config")},
            {"XDG_DATA_HOME", xdg("home/.local/share")},
            {"XDG_STATE_HOME", xdg("home/.local/state")},
            {"XDG_CACHE_HOME", xdg("home/.cache")},
            {"TMPDIR", at("tmp")},
            {"COLVEX_CONFIG_DIR", at("chosen")},
        };
        colvex_test::ToolResult run;
        {
            std::vector<std::unique_ptr<test_support::ScopedEnv>> env;
            for (const auto& [name, value] : vars)
                env.push_back(std::make_unique<test_support::ScopedEnv>(name, value ? value->c_str() : nullptr));
            run = colvex_test::RunTool({std::filesystem::read_symlink("/proc/self/exe").string(),
                                        "--gtest_filter=TestHome.TheUsersFoldersLieInAFolderOfTheTestProgram"});
        }
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("[  PASSED  ] 1 test."), std::string::npos) << run.output;
        EXPECT_EQ(Listing(user.Path()), before);
    }
}
