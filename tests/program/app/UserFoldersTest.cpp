#include "program/app/UserFolders.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using test_support::ScopedEnv;
using test_support::TempFolder;

TEST(UserFolders, TheDataFolderFollowsTheXdgRules)
{
    TempFolder home;
    const std::string h = home.Path().string();
    struct Case {
        const char* name;
        const char* data; // XDG_DATA_HOME, null for unset
        const char* home; // HOME, null for unset
        std::string expected;
    };
    const std::string absolute = h + "/data";
    for (const Case& c : {Case{"absolute XDG_DATA_HOME", absolute.c_str(), h.c_str(), h + "/data/colvex/"},
                          Case{"relative one is ignored", "rel/data", h.c_str(), h + "/.local/share/colvex/"},
                          Case{"empty one is ignored", "", h.c_str(), h + "/.local/share/colvex/"},
                          Case{"no folder at all", nullptr, nullptr, ""}}) {
        SCOPED_TRACE(c.name);
        ScopedEnv data("XDG_DATA_HOME", c.data), homeVar("HOME", c.home);
        EXPECT_EQ(fw::ToUtf8(UserDataFolder()), c.expected);
    }
}

TEST(UserFolders, EachDataPathHasItsOwnFolderBelowTheDataFolder)
{
    TempFolder home;
    ScopedEnv data("XDG_DATA_HOME", home.Path().string().c_str());
    const std::wstring root = fw::FromUtf8((home.Path() / "colvex").string()) + L"/";
    EXPECT_EQ(DefaultDataFolder(L"CARDATAPATH"), root + L"vehicles/");
    EXPECT_EQ(DefaultDataFolder(L"projpath"), root + L"projects/");
    EXPECT_EQ(DefaultDataFolder(L"EXPLORERPATH"), root);
}

TEST(UserFolders, FirstStartFillsAndMakesTheMissingFoldersOnly)
{
    TempFolder home;
    ScopedEnv data("XDG_DATA_HOME", home.Path().string().c_str());
    fw::Profile profile;
    const std::wstring chosen = home.Wide("elsewhere/cars");
    profile.WriteString(L"DIRECTORIES", L"DXFCARPATH", chosen);
    profile.WriteString(L"DIRECTORIES", L"PROJPATH", L"");

    SetUpUserDataFolders(profile);

    for (const wchar_t* key :
         {L"CARDATAPATH", L"3DCARPATH", L"DXFSYMPATH", L"SIDEVIEWBMP", L"CARBMPPATH", L"PROJPATH"}) {
        SCOPED_TRACE(fw::ToUtf8(key));
        const std::wstring folder = profile.GetString(L"DIRECTORIES", key, L"");
        EXPECT_EQ(folder, DefaultDataFolder(key));
        EXPECT_TRUE(fs::is_directory(fw::ToUtf8(folder)));
    }
    // The user's choice stands, and nothing is made there.
    EXPECT_EQ(profile.GetString(L"DIRECTORIES", L"DXFCARPATH", L""), chosen);
    EXPECT_FALSE(fs::exists(home / "elsewhere"));
    EXPECT_FALSE(fs::exists(fw::ToUtf8(DefaultDataFolder(L"DXFCARPATH"))));

    // A default folder the user removed comes back at the next start.
    fs::remove(fw::ToUtf8(DefaultDataFolder(L"PROJPATH")));
    SetUpUserDataFolders(profile);
    EXPECT_TRUE(fs::is_directory(fw::ToUtf8(DefaultDataFolder(L"PROJPATH"))));
}

// The explorer bar shows the samples on first start: each folder made then
// gets the shipped files of its kind, and only then.
TEST(UserFolders, FoldersMadeAtFirstStartGetTheShippedSamples)
{
    TempFolder home, program;
    ScopedEnv data("XDG_DATA_HOME", home.Path().string().c_str());
    fs::create_directories(program / "samples" / "vehicles");
    fs::create_directories(program / "samples" / "projects" / "nested");
    fs::create_directories(program / "samples" / "multibody");
    {
        std::ofstream(program / "samples" / "vehicles" / "Van.xml") << "shipped";
    }
    {
        std::ofstream(program / "samples" / "multibody" / "Walker.mbdef") << "model";
    }
    {
        std::ofstream(program / "samples" / "projects" / "Braking run.pro") << "shipped";
    }
    // A folder the user already has keeps what it holds, samples or not.
    const fs::path projects = fw::ToUtf8(DefaultDataFolder(L"PROJPATH"));
    fs::create_directories(projects);
    fw::Profile profile;
    const std::wstring samples = program.Wide("samples") + L"/";

    SetUpUserDataFolders(profile, samples);

    const fs::path vehicles = fw::ToUtf8(DefaultDataFolder(L"CARDATAPATH"));
    std::ifstream copied(vehicles / "Van.xml");
    std::string text;
    copied >> text;
    EXPECT_EQ(text, "shipped");
    // The vehicle page of the explorer lists the multibody models too.
    std::ifstream model(vehicles / "Walker.mbdef");
    model >> text;
    EXPECT_EQ(text, "model");
    EXPECT_FALSE(fs::exists(projects / "Braking run.pro"));
    EXPECT_TRUE(fs::is_empty(fw::ToUtf8(DefaultDataFolder(L"3DCARPATH"))));

    // Samples the user deleted stay deleted at the next start.
    fs::remove(vehicles / "Van.xml");
    SetUpUserDataFolders(profile, samples);
    EXPECT_FALSE(fs::exists(vehicles / "Van.xml"));
}

} // namespace
