/*
 * Checks how a help context number leads to a page of a manual folder and how a help request
 * reaches the installed handler. The tests build small manuals in a temporary folder. A page named
 * by the number in the context folder wins, then the first fitting line of context.map, then
 * index.html; without a manual the path is empty.
 */
#include "kzvlib/KZVHelp.h"
#include "platform/fw/Process.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace KZVLib;

namespace {

TEST(Help, ContextsMapToPagesOfTheManual)
{
    const test_support::TempFolder folder;
    const auto manual = folder / "manual";
    EXPECT_TRUE(HelpPageFor(manual, 1001).empty()) << "no manual";
    std::filesystem::create_directories(manual / "context");
    std::ofstream(manual / "index.html") << "<html></html>";
    std::ofstream(manual / "context" / "1001.html") << "<html></html>";
    EXPECT_EQ(HelpPageFor(manual, 1001), manual / "context" / "1001.html");
    EXPECT_EQ(HelpPageFor(manual, 1002), manual / "index.html");

    std::vector<std::pair<uint32_t, uint32_t>> asked;
    // The handler holds a reference to asked, so it has to be taken out again before the test
    // ends.
    SetAppHelpHandler([&](uint32_t data, uint32_t command) { asked.push_back({data, command}); });
    AppWinHelp(7, HELP_CONTEXTPOPUP);
    SetAppHelpHandler(nullptr);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], (std::pair<uint32_t, uint32_t>{7, HELP_CONTEXTPOPUP}));

    // Without a manual beside the program nothing is started.
    fw::ScopedRecordingProcesses processes;
    // The form with one argument finds the manual by itself, so the check runs only where the test
    // program has none.
    if (HelpPageFor(7).empty()) {
        AppWinHelp(7, HELP_CONTEXTPOPUP);
        EXPECT_TRUE(processes.launcher.started.empty());
    }
}

TEST(Help, TheContextMapNamesPagesOfTheFolderOnly)
{
    const test_support::TempFolder folder;
    const auto manual = folder / "manual";
    std::filesystem::create_directories(manual / "context");
    for (const char* page : {"index.html", "impact.html", "plan.html", "units.html"})
        std::ofstream(manual / page) << "<html></html>";
    std::ofstream(manual / "context" / "315.html") << "<html></html>";
    // This page exists, so 500 falling back to the index shows that the place is refused and not
    // that the file is missing.
    std::ofstream(folder / "outside.html") << "<html></html>";
    // Blanks before a number, a tab as divider, a comment after the page and a carriage return at
    // the end are accepted. A line without a page, with a letter before its number or with a page
    // out of the folder is passed over, and the lines after it still count.
    std::ofstream(manual / "context.map") << "# number or range, then the page\n"
                                             "315 plan.html\n"
                                             "  317 impact.html   # the stiffness\n"
                                             "2620-2623\tplan.html\r\n"
                                             "400-399 units.html\n"
                                             "500 ../outside.html\n"
                                             "501 /etc/passwd\n"
                                             "502 missing.html\n"
                                             "503\n"
                                             "x504 units.html\n"
                                             "505 units.html\n"
                                             "505 impact.html\n"
                                             "0 units.html\n";
    const struct {
        uint32_t context;
        const char* page;
    } cases[] = {
        {315, "context/315.html"}, // a page of its own comes first
        {317, "impact.html"},      {2620, "plan.html"}, {2623, "plan.html"},
        {2624, "index.html"},      {399, "index.html"}, // a range that runs backwards names nothing
        {500, "index.html"},       {501, "index.html"}, {502, "index.html"},
        {503, "index.html"},       {504, "index.html"}, {505, "units.html"}, // the first line that fits
        {0, "index.html"},                                                   // the contents are the index
    };
    // For example, 2623 is the last number of its range and still fits, while 2624 gets the index.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.context);
        EXPECT_EQ(HelpPageFor(manual, c.context), manual / c.page);
    }
}

} // namespace
