/*
 * Checks how the catalogue of deformation speeds is opened, either as an outside program or by
 * sending a command to the application. The command line format is split into words and filled
 * with the car name and the speed, and the words then go to the process launcher as separate
 * arguments. A profile setting chooses the outside program. Launches, message boxes and sent
 * commands are recorded, so the tests can also check that nothing further happened.
 */
#include "program/model/collision/EESCatalogue.h"

#include "platform/fw/Process.h"
#include "tests/program/model/collision/CollisionTestSupport.h"

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::wstring>;

// Splitting at spaces comes before filling, so a space in the name cannot create a new argument:
// with "a b", the format word %s] becomes the single word "a b]". Plain text around a conversion
// stays attached to it, and runs of spaces produce no empty words.
TEST(CatalogueCommandLine, FormatsAreFilledWordByWord)
{
    struct Case {
        const char* name;
        const wchar_t* format;
        const wchar_t* carName;
        Words words;
    } const cases[] = {
        {"default",
         L"parameter.exe [[-h %s] [-e %.1lf]]",
         L"Gol",
         {L"parameter.exe", L"[[-h", L"Gol]", L"[-e", L"36.0]]"}},
        {"the name stays in its word",
         L"parameter.exe [[-h %s] [-e %.1lf]]",
         L"a b",
         {L"parameter.exe", L"[[-h", L"a b]", L"[-e", L"36.0]]"}},
        {"percent, flags and width", L"cat -x%% %-5s| %+08.2f", L"VW", {L"cat", L"-x%", L"VW   |", L"+0036.00"}},
        {"name only", L"cat %s", L"Ford", {L"cat", L"Ford"}},
        {"number only", L"cat -e%g", L"x", {L"cat", L"-e36"}},
        {"no conversion", L"  cat   plain ", L"x", {L"cat", L"plain"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Words words;
        ASSERT_TRUE(BuildCatalogueCommandLine(c.format, c.carName, 36.0, words));
        EXPECT_EQ(words, c.words);
    }
}

// Accepted is at most one text conversion followed by at most one floating-point conversion,
// matching the two values supplied. A second %s, the reverse order, or a width taken from an
// argument would ask for values that are not there.
TEST(CatalogueCommandLine, OtherConversionsAreRefused)
{
    for (const wchar_t* format : {L"cat %n", L"cat %d", L"cat %s %s", L"cat %f %s", L"cat %f %f", L"cat %ls",
                                  L"cat %*s", L"cat %", L"cat %x", L"", L"   "}) {
        SCOPED_TRACE(fw::ToUtf8(format));
        // Filled beforehand to show that a refusal empties the list, so a caller cannot start a
        // program from leftover words.
        Words words{L"left"};
        EXPECT_FALSE(BuildCatalogueCommandLine(format, L"Gol", 36.0, words));
        EXPECT_TRUE(words.empty());
    }
}

using Catalogue = collision_test::ImpactTest;

TEST_F(Catalogue, OutsideProgramStartsFromAnArgumentVector)
{
    fw::ScopedRecordingProcesses processes;
    m_profile.WriteInt(L"PARAMETERS", L"USEMIRVANT", 1);
    std::vector<int> sent;
    // The name ends at the semicolon, leaving "a b", and 10 m/s becomes 36.0 through the factor
    // 3.6 set by the fixture. No format is in the profile yet, so the default one applies.
    OpenEESCatalogue(L"a b;x", 10.0, [&](int id) { sent.push_back(id); });
    ASSERT_EQ(processes.launcher.started.size(), 1u);
    EXPECT_EQ(processes.launcher.started[0].program, "parameter.exe");
    EXPECT_EQ(processes.launcher.started[0].arguments, (Words{L"[[-h", L"a b]", L"[-e", L"36.0]]"}));
    EXPECT_EQ(processes.launcher.started[0].options.waitMs, fw::StartOptions::kNoWait);
    EXPECT_TRUE(sent.empty());

    // A profile format with other conversions starts nothing and says so.
    for (const wchar_t* format : {L"x %n", L"x %d", L"x %s %s"}) {
        SCOPED_TRACE(fw::ToUtf8(format));
        m_profile.WriteString(L"MIRVANT", L"CMDLINE", format);
        // Cleared for each format, since the check below expects exactly one message.
        m_messages.service.shown.clear();
        OpenEESCatalogue(L"Golf", 10.0, [&](int id) { sent.push_back(id); });
        // Still the one launch from the first call.
        EXPECT_EQ(processes.launcher.started.size(), 1u);
        ASSERT_EQ(m_messages.service.shown.size(), 1u);
        // The message quotes the refused format, so the user can find the setting to change.
        EXPECT_NE(m_messages.service.shown[0].text.find(format), std::wstring::npos);
    }
    // A refused format does not fall back to the application's own catalogue command.
    EXPECT_TRUE(sent.empty());
}

TEST_F(Catalogue, WithoutCatalogueWindowOnlyTheCommandGoes)
{
    std::vector<int> sent;
    OpenEESCatalogue(L"VW-Golf", 10.0, [&](int id) { sent.push_back(id); });
    EXPECT_EQ(sent, std::vector<int>{kCmdOpenEESCatalogue});
}

} // namespace
