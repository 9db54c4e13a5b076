/*
 * Checks three separate parts of the library: the pictures it draws, a report item that turns a
 * stored value into a choice's text and back, and the lookup of manual pages for help contexts.
 * The pictures are judged by size and a few sample pixels. Help requests go to a handler if one is
 * set, and the tests record them and any started processes.
 */
#include "kzvlib/KZVHelp.h"
#include "kzvlib/LibraryBitmaps.h"
#include "kzvlib/ReportRecordItemCombo.h"
#include "platform/fw/Process.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace KZVLib;

namespace {

TEST(LibraryPictures, StripsButtonsAndFlagsHaveTheirSizes)
{
    struct Case { int number, width, height; };
    for (const Case& c : {Case{2001, 30, 15}, Case{2002, 30, 15}, Case{1218, 16, 15}, Case{1231, 16, 15},
                          Case{2005, 16, 15}, Case{2006, 16, 15}, Case{2003, 16, 16}, Case{2010, 16, 16},
                          Case{354, 25, 15}, Case{2009, 25, 15}}) {
        const wxImage image = DrawLibraryImage(c.number);
        ASSERT_TRUE(image.IsOk()) << c.number;
        EXPECT_EQ(image.GetWidth(), c.width) << c.number;
        EXPECT_EQ(image.GetHeight(), c.height) << c.number;
    }
    // Numbers without a picture give an image that is not valid, so callers can test IsOk.
    EXPECT_FALSE(DrawLibraryImage(1217).IsOk());
    EXPECT_FALSE(DrawLibraryImage(2011).IsOk());

    // Every language with a radio button but Arabic has its flag.
    const int flags[] = {354, 360, 356, 375, 369, 363, 370, 371, 362, 357, 373,
                         376, 358, 365, 367, 364, 361, 368, 355, 359, 372, 2009};
    for (const int f : flags) EXPECT_TRUE(DrawFlagImage(f).IsOk()) << f;

    // Black, red and gold from the top; blue, white and red from the left.
    const wxImage german = DrawFlagImage(354), french = DrawFlagImage(356);
    // No channel can be negative, so a sum of 0 proves black. Rows 2, 7 and 12 are the middles of
    // three stripes of 5 rows; columns 2, 12 and 22 sample the French stripes.
    EXPECT_EQ(german.GetRed(12, 2) + german.GetGreen(12, 2) + german.GetBlue(12, 2), 0);
    EXPECT_EQ(german.GetRed(12, 7), 221);
    EXPECT_EQ(german.GetGreen(12, 12), 206);
    EXPECT_EQ(french.GetBlue(2, 7), 164);
    EXPECT_EQ(french.GetRed(12, 7), 255);
    EXPECT_EQ(french.GetRed(22, 7), 239);

    // The LED pictures: the key colour in the corner, off darker than on.
    const wxImage led = DrawLibraryImage(2001);
    EXPECT_EQ(led.GetRed(0, 0), 255);
    EXPECT_EQ(led.GetBlue(0, 0), 255);
    // The strip holds two pictures 15 pixels wide, so x = 9 and x = 24 are the same spot in each,
    // with the off state first.
    EXPECT_LT(led.GetGreen(7 + 2, 7), led.GetGreen(15 + 7 + 2, 7));
}

TEST(ReportComboItem, ShowsAndTakesTheColumnsChoices)
{
    ui::ReportColumn column(1, L"Kind");
    // Each choice pairs a shown text with its stored value: 5 shows as Truck, and typing Car
    // stores 1.
    column.GetEditOptions().AddConstraint(L"Car", 1);
    column.GetEditOptions().AddConstraint(L"Truck", 5);

    CKZVXTPReportRecordItemCombo item(5);
    EXPECT_EQ(item.GetCaption(&column), L"Truck");
    ui::ReportItemArgs args{&column, 0};
    item.OnEditChanged(args, L"Car");
    EXPECT_EQ(item.GetValue(), 1);
    EXPECT_EQ(item.GetCaption(&column), L"Car");
    item.OnEditChanged(args, L"Bicycle");
    EXPECT_EQ(item.GetValue(), 1) << "a text that matches no choice keeps the value";
    EXPECT_EQ(item.GetCaption(&column), L"Car");

    CKZVXTPReportRecordItemCombo orphan(7);
    EXPECT_EQ(orphan.GetCaption(&column), L"") << "no choice for the value";
    EXPECT_EQ(orphan.GetCaption(nullptr), L"");
}

TEST(Help, ContextsMapToPagesOfTheManual)
{
    const test_support::TempFolder folder;
    const auto manual = folder / "manual";
    EXPECT_TRUE(HelpPageFor(manual, 1001).empty()) << "no manual";
    std::filesystem::create_directories(manual / "context");
    std::ofstream(manual / "index.html") << "<html></html>";
    std::ofstream(manual / "context" / "1001.html") << "<html></html>";
    // A context has its own page, named by its number; one without a page, like 1002, gets the
    // index.
    EXPECT_EQ(HelpPageFor(manual, 1001), manual / "context" / "1001.html");
    EXPECT_EQ(HelpPageFor(manual, 1002), manual / "index.html");

    std::vector<std::pair<uint32_t, uint32_t>> asked;
    SetAppHelpHandler([&](uint32_t data, uint32_t command) { asked.push_back({data, command}); });
    AppWinHelp(7, HELP_CONTEXTPOPUP);
    // The handler refers to the local vector, so it must be removed before the test ends.
    SetAppHelpHandler(nullptr);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], (std::pair<uint32_t, uint32_t>{7, HELP_CONTEXTPOPUP}));

    // Without a manual beside the program nothing is started.
    fw::ScopedRecordingProcesses processes;
    // This overload looks for the manual itself, so the check runs only where none is found.
    if (HelpPageFor(7).empty()) {
        AppWinHelp(7, HELP_CONTEXTPOPUP);
        EXPECT_TRUE(processes.launcher.started.empty());
    }
}

} // namespace
