/*
 * Checks the way from a help request to the page on screen. HelpFileFor turns the language library
 * and the command into the name of a help file, and WinHelp looks for a folder of that name under
 * help beside the program and starts xdg-open with a page in it. The fixture uses a temporary
 * folder as the program folder and records process starts and messages, so no browser opens.
 */
#include "program/core/AppFrameLink.h"
#include "program/app/ColvexApp.h"

#include "kzvlib/KZVHelp.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Process.h"
#include "platform/fw/Profile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(AppHelpFiles, TheLanguageLibraryChoosesTheFile)
{
    constexpr uint32_t kContents = 3;
    // Context commands and contents lead to different files for the same language. The winHelp
    // flag does not follow from the extension: ColvexF.hlp has it set, while Colvex.hlp and
    // ColvexE.hlp do not.
    struct Case {
        const wchar_t* library;
        uint32_t command;
        const wchar_t* file;
        bool winHelp;
    } cases[] = {
        {L"fre64.dll", KZVLib::HELP_CONTEXT, L"Colvex100E.chm", false},
        {L"fre64.dll", kContents, L"ColvexF.hlp", true},
        {L"ger64.dll", KZVLib::HELP_CONTEXTPOPUP, L"Colvex100.chm", false},
        {L"ger64.dll", kContents, L"Colvex.hlp", false},
        {L"LANG64.DLL", KZVLib::HELP_CONTEXT, L"Colvex100.chm", false},
        {L"lang64.dll", kContents, L"ColvexE.hlp", false},
        {L"hun64.dll", KZVLib::HELP_CONTEXT, L"Colvex100.chm", false},
        {L"hun64.dll", kContents, L"ColvexU.hlp", true},
        {L"cze64.dll", KZVLib::HELP_CONTEXT, L"Colvex100s.hlp", true},
        {L"Slo64.dll", kContents, L"ColvexS.hlp", true},
        {L"rom64.dll", KZVLib::HELP_CONTEXTPOPUP, L"Colvex100Rom.chm", false},
        {L"rom64.dll", kContents, L"ColvexE.hlp", false},
        {L"eng64.dll", KZVLib::HELP_CONTEXT, L"Colvex100E.chm", false},
        {L"eng64.dll", 0, L"ColvexE.hlp", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fw::ToUtf8(c.library) + " " + std::to_string(c.command));
        const CColvexApp::HelpFile file = CColvexApp::HelpFileFor(c.library, c.command);
        EXPECT_EQ(file.name, c.file);
        EXPECT_EQ(file.winHelp, c.winHelp);
    }
}

class AppHelp : public ::testing::Test {
protected:
    struct Frame : AppFrameLink {
        bool HasMainFrame() override { return true; }
        // Only bar 1006 is ever reported, and only once a test has switched impactBar on.
        bool IsToolBarVisible(int barId) override { return barId == 1006 && impactBar; }
        bool impactBar = false;
    };

    AppHelp()
    {
        fw::SetAppProfile(&profile);
        // The path ends in a slash because the help folder's name is appended to it.
        g_strModulePath = program.Wide() + L"/";
        // A language file is loaded by its name; these hold no strings.
        for (const char* lang : {"fre64.lng", "cze64.lng", "eng64.lng", "ger64.lng"}) program.Write(lang, "# empty\n");
        app.GetResourceHandler().SetLangDir(program.Wide() + L"/");
    }
    ~AppHelp() override
    {
        // The frame is a member and dies after this body, so the link is cleared first, also for
        // tests that never set it.
        SetFrameLink(nullptr);
        g_strModulePath.clear();
        fw::SetAppProfile(nullptr);
    }

    // The page handed to xdg-open, relative to the program folder; empty when none.
    std::string Opened()
    {
        if (processes.launcher.started.empty()) return {};
        // Copied, not referenced, because the list is cleared on the next line. Clearing it makes
        // each call report only what was started since the last one.
        const fw::StartRequest request = processes.launcher.started.back();
        processes.launcher.started.clear();
        EXPECT_EQ(request.program, "xdg-open");
        // No expected page is called "?", so a wrong number of arguments fails the caller's
        // comparison.
        if (request.arguments.size() != 1) return "?";
        return std::filesystem::path(fw::ToUtf8(request.arguments[0])).lexically_relative(program.Path()).string();
    }

    test_support::TempFolder program;
    fw::Profile profile;
    fw::ScopedRecordingMessages messages;
    fw::ScopedRecordingProcesses processes;
    Frame frame;
    CColvexApp app;
};

TEST_F(AppHelp, TheManualBesideTheProgramOpensAtTheContextPage)
{
    program.Write("help/Colvex100E/index.html", "<html/>");
    program.Write("help/Colvex100E/context/77.html", "<html/>");
    program.Write("help/ColvexF/index.html", "<html/>");
    program.Write("help/Colvex100s/context/1234.html", "<html/>");
    program.Write("help/Colvex100s/index.html", "<html/>");
    ASSERT_EQ(app.GetResourceHandler().SetLangFile(L"fre64.dll"), 1);

    app.WinHelp(77, KZVLib::HELP_CONTEXT);
    EXPECT_EQ(Opened(), "") << "context help belongs to the main frame's windows";

    SetFrameLink(&frame);
    app.WinHelp(77, KZVLib::HELP_CONTEXT);
    EXPECT_EQ(Opened(), "help/Colvex100E/context/77.html");
    // Page 78 was not written, so the manual opens at its index.
    app.WinHelp(78, KZVLib::HELP_CONTEXTPOPUP);
    EXPECT_EQ(Opened(), "help/Colvex100E/index.html");
    app.WinHelp(77, 3);
    EXPECT_EQ(Opened(), "help/ColvexF/index.html") << "general help opens the contents";

    // The Czech help names controls of the visible impact bar above 0x10000.
    ASSERT_EQ(app.GetResourceHandler().SetLangFile(L"cze64.dll"), 1);
    // The number is 66770. While the bar is hidden it is looked up as it stands and ends at the
    // index; once the bar shows, 0x10000 is taken off and page 1234 is found.
    app.WinHelp(0x10000 + 1234, KZVLib::HELP_CONTEXT);
    EXPECT_EQ(Opened(), "help/Colvex100s/index.html") << "no such page without the bar";
    frame.impactBar = true;
    app.WinHelp(0x10000 + 1234, KZVLib::HELP_CONTEXT);
    EXPECT_EQ(Opened(), "help/Colvex100s/context/1234.html");
    app.WinHelp(70000, 3);
    EXPECT_EQ(Opened(), "") << "no manual for the general help";
    // The one message belongs to the last call. The fallbacks to an index and the refused call
    // without a main frame were silent.
    EXPECT_EQ(messages.service.shown.size(), 1u);
}

TEST_F(AppHelp, AMissingManualIsReported)
{
    SetFrameLink(&frame);
    ASSERT_EQ(app.GetResourceHandler().SetLangFile(L"fre64.dll"), 1);
    app.WinHelp(5, KZVLib::HELP_CONTEXT);
    EXPECT_EQ(Opened(), "");
    ASSERT_EQ(messages.service.shown.size(), 1u);
    // The text names the full folder that was looked for, so the user can see where the manual
    // belongs.
    EXPECT_NE(messages.service.shown[0].text.find(program.Wide() + L"/help/Colvex100E/"), std::wstring::npos)
        << fw::ToUtf8(messages.service.shown[0].text);
}

TEST_F(AppHelp, ContextHelpWithoutAFolderOfItsOwnOpensTheGuidesPage)
{
    program.Write("help/ColvexE/index.html", "<html/>");
    program.Write("help/ColvexE/impact.html", "<html/>");
    // Each line of the map ties a context number to a page of the guide: 315 opens impact.html,
    // and 316, which is not listed, opens the index.
    program.Write("help/ColvexE/context.map", "315 impact.html\n");
    program.Write("help/Colvex/index.html", "<html/>");
    SetFrameLink(&frame);
    ASSERT_EQ(app.GetResourceHandler().SetLangFile(L"eng64.dll"), 1);
    // The English context help would be in Colvex100E, which is not there, so the contents folder
    // ColvexE is used instead.
    app.WinHelp(315, KZVLib::HELP_CONTEXTPOPUP);
    EXPECT_EQ(Opened(), "help/ColvexE/impact.html");
    app.WinHelp(316, KZVLib::HELP_CONTEXT);
    EXPECT_EQ(Opened(), "help/ColvexE/index.html");
    app.WinHelp(315, 3);
    EXPECT_EQ(Opened(), "help/ColvexE/index.html") << "the general help opens the contents";

    // The German context help finds the German start page.
    ASSERT_EQ(app.GetResourceHandler().SetLangFile(L"ger64.dll"), 1);
    // Colvex100 is absent and Colvex has no map, so 315 ends at the start page.
    app.WinHelp(315, KZVLib::HELP_CONTEXT);
    EXPECT_EQ(Opened(), "help/Colvex/index.html");

    // A language with neither folder reports the context help's folder.
    ASSERT_EQ(app.GetResourceHandler().SetLangFile(L"cze64.dll"), 1);
    app.WinHelp(315, KZVLib::HELP_CONTEXT);
    EXPECT_EQ(Opened(), "");
    // Still a single message in the whole test, so the English and German fallbacks above reported
    // nothing.
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_NE(messages.service.shown[0].text.find(L"/help/Colvex100s/"), std::wstring::npos);
}

} // namespace
