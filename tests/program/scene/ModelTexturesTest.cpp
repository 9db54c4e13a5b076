/*
 * Checks how a model's path yields its folder, and how a texture name stored in the model is
 * looked up in that folder. The folder keeps its trailing separator, so names can be appended
 * directly. A name that is not accepted gives an empty string.
 */
#include "program/scene/ModelTextures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(ModelTextures, FolderEndsAtTheLastSeparatorOfEitherKind)
{
    EXPECT_EQ(dx::ModelFolder(L"/models/car.x"), L"/models/");
    EXPECT_EQ(dx::ModelFolder(L"C:\\models\\sub/car.x"), L"C:\\models\\sub/");
    EXPECT_EQ(dx::ModelFolder(L"models/sub\\car.x"), L"models/sub\\");
    // Without a separator the folder is empty rather than ".".
    EXPECT_EQ(dx::ModelFolder(L"car.x"), L"");
}

TEST(ModelTextures, NamesResolveInsideTheFolderOnly)
{
    test_support::TempFolder temp;
    temp.Write("model/tex/Blue.PNG", "x");
    temp.Write("model/red.png", "x");
    temp.Write("secret.png", "x");
    // The link itself lies inside the folder, so checking the name alone would accept it; its
    // target has to be looked at.
    std::filesystem::create_symlink(temp / "secret.png", temp / "model/link.png");
    const std::wstring folder = temp.Wide("model") + L"/";
    const std::wstring blue = temp.Wide("model/tex/Blue.PNG");
    const std::wstring red = temp.Wide("model/red.png");
    // Expected paths use the spelling on disk, so "RED.png" must give "red.png".
    const struct {
        const wchar_t* name;
        std::wstring expected;
    } cases[] = {
        {L"red.png", red},
        {L"RED.png", red},        // case differs: found anyway
        {L"tex\\blue.png", blue}, // Windows separator and case
        {L"./tex/Blue.PNG", blue},
        {L"tex\\\\Blue.PNG", blue}, // doubled separator
        {L"missing.png", L""},
        {L"", L""},
        {L"..\\secret.png", L""},
        {L"tex/../../secret.png", L""},
        {L"tex/../red.png", L""}, // ".." is refused even when it would stay inside
        {L"/etc/passwd", L""},
        {L"\\etc\\passwd", L""},
        {L"C:\\textures\\red.png", L""},
        {L"link.png", L""}, // a link leading out of the folder
        {L"tex", L""},      // a folder is not a texture
    };
    for (const auto& c : cases) {
        // Converted to a narrow string so that a failing case prints readably.
        SCOPED_TRACE(testing::Message() << std::filesystem::path(c.name).string());
        EXPECT_EQ(dx::ResolveModelTexture(folder, c.name), c.expected);
    }
}

} // namespace
