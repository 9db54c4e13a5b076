/*
 * Checks the help, manual, catalogue and word processor commands without starting a program. The
 * HelpCommands fixture points g_strModulePath at a temporary folder and records process starts and
 * message boxes: Put places files in that folder, a command runs, and Opened tells which files
 * were handed over. The module path and the command hooks are global, so both are saved and put
 * back. WordExchangeFile adds vehicles, a word processor setting and a state folder of its own.
 */
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Process.h"
#include "program/windows/planview/HelpCommands.h"
#include "program/windows/planview/OutsidePrograms.h"
#include "program/windows/planview/ViewKeyLink.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Help and manual are chosen independently: lang64.dll pairs ColvexE.chm with Colvex100.pdf, and
// rom64.dll pairs the same help with a manual of its own. An empty library name gives the same
// files as eng64.dll.
TEST(HelpFiles, ByLanguageLibraryInAnyCase)
{
    const struct {
        const wchar_t* library;
        const wchar_t* help;
        const wchar_t* manual;
    } cases[] = {
        {L"eng64.dll", L"ColvexE.chm", L"Colvex100E.pdf"}, {L"GER64.DLL", L"Colvex.chm", L"Colvex100.pdf"},
        {L"lang64.dll", L"ColvexE.chm", L"Colvex100.pdf"}, {L"hun64.dll", L"ColvexU.chm", L"Colvex100.pdf"},
        {L"Slo64.dll", L"ColvexS.chm", L"Colvex100S.pdf"}, {L"cze64.dll", L"ColvexS.chm", L"Colvex100S.pdf"},
        {L"fre64.dll", L"ColvexF.chm", L"Colvex100E.pdf"}, {L"ita64.dll", L"ColvexI.chm", L"Colvex100E.pdf"},
        {L"jap64.dll", L"ColvexJ.chm", L"Colvex100E.pdf"}, {L"rom64.dll", L"ColvexE.chm", L"Colvex100Rom.pdf"},
        {L"", L"ColvexE.chm", L"Colvex100E.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fw::ToUtf8(c.library));
        EXPECT_EQ(HelpContentsFile(c.library), c.help);
        EXPECT_EQ(ManualFile(c.library), c.manual);
    }
}

TEST(HelpFiles, CatalogueTakesOnlyAnHttpsAddress)
{
    EXPECT_EQ(CatalogueFeedFor(L"https://pictures.example.org/catalogue?x=1").address,
              L"https://pictures.example.org/catalogue?x=1");
    EXPECT_EQ(CatalogueFeedFor(L"HTTPS://pictures.example.org").address, L"HTTPS://pictures.example.org");
    // The scheme may be in capitals, but it needs something after it, and a blank or line break
    // spoils the address. A refused address comes back empty together with an error text, which
    // the window can show.
    for (const wchar_t* bad : {L"", L"http://pictures.example.org", L"file:///etc/passwd", L"https://", L"https://a b",
                               L"/etc/passwd", L"https://a\nb"}) {
        SCOPED_TRACE(fw::ToUtf8(bad));
        const NewsFeed feed = CatalogueFeedFor(bad);
        EXPECT_TRUE(feed.address.empty());
        EXPECT_FALSE(feed.error.empty());
    }
}

class HelpCommands : public CarTest, public ColvexViewFixture {
protected:
    // Both globals are copied in the initialiser list, before the body overwrites them.
    HelpCommands() : m_savedModule(g_strModulePath), m_savedHooks(TheHelpCommandHooks())
    {
        g_strModulePath = program.Wide() + L"/";
        TheHelpCommandHooks() = HelpCommandHooks();
    }
    ~HelpCommands() override
    {
        g_strModulePath = m_savedModule;
        TheHelpCommandHooks() = m_savedHooks;
    }

    // Creates the folders above the file first, since writing does not make them. The content is
    // only a filler; the commands are tested on whether the file exists.
    void Put(const fs::path& relative)
    {
        fs::create_directories((program.Path() / relative).parent_path());
        program.Write(relative.string(), "x");
    }
    // The files handed to xdg-open, relative to the program folder.
    std::vector<std::string> Opened() const
    {
        std::vector<std::string> files;
        // A start with another number of arguments fails the check and is left out of the result,
        // so r.arguments[0] is never read from an empty list.
        for (const fw::StartRequest& r : processes.launcher.started) {
            EXPECT_EQ(r.program, fs::path("xdg-open"));
            EXPECT_EQ(r.arguments.size(), 1u);
            if (r.arguments.size() == 1)
                files.push_back(fs::path(fw::ToUtf8(r.arguments[0])).lexically_relative(program.Path()).string());
        }
        return files;
    }

    test_support::TempFolder program;
    fw::ScopedRecordingMessages messages;
    fw::ScopedRecordingProcesses processes;

private:
    std::wstring m_savedModule;
    HelpCommandHooks m_savedHooks;
};

TEST_F(HelpCommands, HelpOpensTheManualFolderOfItsLanguage)
{
    Put("help/ColvexJ/index.html");
    Put("help/ColvexE/index.html");
    Put("help/WINHELP/index.html");
    // The name of the .chm file only selects a folder: ColvexJ.chm leads to
    // help/ColvexJ/index.html.
    ShowHelpContents(HelpContentsFile(L"jap64.dll"));
    for (int32_t id : {57666, 57668}) {
        ViewCmdUI ui;
        // Starts disabled, so the check below passes only if the update handler enables the
        // command.
        ui.enabled = false;
        ASSERT_TRUE(view->OnUpdateCommand(id, ui));
        EXPECT_TRUE(ui.enabled);
        EXPECT_TRUE(view->OnCommand(id));
    }
    // F1 shows what the contents command shows.
    PlanViewKeyLink().OpenHelp();
    EXPECT_EQ(Opened(), (std::vector<std::string>{"help/ColvexJ/index.html", "help/ColvexE/index.html",
                                                  "help/WINHELP/index.html", "help/ColvexE/index.html"}));
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(HelpCommands, MissingHelpIsReportedAndOpensNothing)
{
    EXPECT_TRUE(view->OnCommand(57666));
    EXPECT_TRUE(Opened().empty());
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_NE(messages.service.shown[0].text.find(L"help/ColvexE/"), std::wstring::npos);
}

// A missing manual is refused without a message, unlike missing help. The command still returns
// true, because it was handled even though nothing opened.
TEST_F(HelpCommands, ManualOpensOnlyWhenItExists)
{
    EXPECT_FALSE(OpenManual(ManualFile(L"rom64.dll")));
    EXPECT_TRUE(view->OnCommand(7089)); // no Colvex100E.pdf either
    EXPECT_TRUE(Opened().empty());
    Put("help/Colvex100.pdf");
    EXPECT_TRUE(OpenManual(ManualFile(L"lang64.dll")));
    Put("help/Colvex100E.pdf");
    EXPECT_TRUE(view->OnCommand(7089));
    EXPECT_EQ(Opened(), (std::vector<std::string>{"help/Colvex100.pdf", "help/Colvex100E.pdf"}));
    EXPECT_TRUE(messages.service.shown.empty());
}

// The setting is read on each command, so a change takes effect at the next one. A refused address
// still opens a window, with an error in place of the address.
TEST_F(HelpCommands, EachCatalogueCommandOpensAWindowOnTheSetting)
{
    std::vector<NewsFeed> windows;
    TheHelpCommandHooks().catalogueWindow = [&](const NewsFeed& feed) { windows.push_back(feed); };
    profile->WriteString(L"PROGRAMS", L"CATALOGURL", L"https://pictures.example.org/list");
    EXPECT_TRUE(view->OnCommand(7218));
    profile->WriteString(L"PROGRAMS", L"CATALOGURL", L"file:///home");
    EXPECT_TRUE(view->OnCommand(7218));
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0].address, L"https://pictures.example.org/list");
    EXPECT_TRUE(windows[1].address.empty());
    EXPECT_FALSE(windows[1].error.empty());
}

class WordExchangeFile : public HelpCommands {
protected:
    WordExchangeFile() : m_state("XDG_STATE_HOME", state.Path().c_str())
    {
        profile->WriteString(L"PROGRAMS", L"WORDPROCESSOR", L"/opt/office/wordproc");
    }
    // Sets the vehicle count to i + 1, so vehicles have to be added in ascending order from 0; a
    // lower index later would cut off those behind it.
    void AddCar(int i, const wchar_t* name, double mass)
    {
        MakeCar(g_Cars[i]);
        g_Cars[i].m_strName = name;
        g_Cars[i].m_dMass = mass;
        g_nCars = static_cast<int16_t>(i + 1);
    }
    bool WordProcessorStarted() const
    {
        for (const fw::StartRequest& r : processes.launcher.started)
            if (r.program == fs::path("/opt/office/wordproc")) return true;
        return false;
    }

    // Declared before m_state, which takes its path: members are built in the order of
    // declaration.
    test_support::TempFolder state;

private:
    test_support::ScopedEnv m_state;
};

// Each vehicle gives two pairs of lines, FZ and its number before the name, m and its number
// before the mass. The mass is rounded to two decimals, 980.126 to 980.13. The umlaut is written
// as the single byte FC and not as UTF-8, and the third vehicle is left out.
TEST_F(WordExchangeFile, LinesOfTheFirstTwoVehiclesInTheOldFormat)
{
    EXPECT_EQ(WordExchangeText(), "V42WinwordExchangefile\r\n");
    AddCar(0, L"Alpha", 1234.5);
    EXPECT_EQ(WordExchangeText(), "V42WinwordExchangefile\r\nFZ1\r\nAlpha\r\nm1\r\n1234.50\r\n");
    AddCar(1, L"M\u00fcller", 980.126);
    AddCar(2, L"Third", 1500);
    EXPECT_EQ(WordExchangeText(), "V42WinwordExchangefile\r\nFZ1\r\nAlpha\r\nm1\r\n1234.50\r\n"
                                  "FZ2\r\nM\xfcller\r\nm2\r\n980.13\r\n");
}

TEST_F(WordExchangeFile, WrittenIntoThePrivateFolderThenTheFieldsAreUpdated)
{
    AddCar(0, L"Alpha", 1234.5);
    const fs::path file(fw::ToUtf8(WordExchangeFilePath()));
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.filename(), "00exch.txt");
    EXPECT_EQ(file.parent_path().parent_path(), state.Path() / "colvex");
    // An existing file has to be replaced; anything kept from it would break the exact comparison
    // below.
    test_support::WriteFile(file, "an older file");
    view->WriteWordExchangeFile();
    EXPECT_EQ(test_support::ReadFile(file), "V42WinwordExchangefile\r\nFZ1\r\nAlpha\r\nm1\r\n1234.50\r\n");
    // Every group and other bit is in this mask, so a single one left on the folder fails the
    // check.
    const fs::perms others = fs::perms::group_all | fs::perms::others_all;
    EXPECT_EQ(fs::status(file.parent_path()).permissions() & others, fs::perms::none);
    EXPECT_TRUE(WordProcessorStarted());
}

// Starting the word processor depends on the file having been written; otherwise it would update
// its fields from a missing file. The failure is silent.
TEST_F(WordExchangeFile, NoFileNoCommand)
{
    // A state folder that cannot be made: a plain file stands in its way.
    state.Write("colvex", "not a folder");
    AddCar(0, L"Alpha", 1234.5);
    view->WriteWordExchangeFile();
    EXPECT_FALSE(WordProcessorStarted());
    EXPECT_TRUE(messages.service.shown.empty());
}

} // namespace
