/*
 * Checks how command bars keep their identity and place, first in memory, then through an XML
 * settings file and through a profile. Fill builds the two bars that both storage tests write.
 * Each of those tests then reads into a fresh CommandBars object, so nothing can pass by being
 * left over in memory. The XML import creates the bars it reads, while LoadLayout is given bars
 * that were added beforehand.
 */
#include "kzvlib/CommandBarSettings.h"
#include "platform/fw/Profile.h"
#include "platform/ui/CommandBars.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using ui::BarPosition;

// A menu-like bar of the range and a dialog bar with its own id, docked,
// floating and with the owner's own controls.
void Fill(ui::CommandBars& bars)
{
    ui::CommandBar& tools = bars.AddBar(L"Tools");
    tools.position = BarPosition::Right;
    tools.row = 2;
    tools.rowPos = 140;
    ui::CommandBarControl combo;
    combo.id = 4000;
    combo.type = ui::BarControlType::Combo;
    combo.beginGroup = true;
    tools.controls.push_back(combo);
    ui::CommandBarControl slider;
    slider.id = 4001;
    slider.type = ui::BarControlType::Slider;
    tools.controls.push_back(slider);
    // With an explicit id AddBar returns a pointer that is null on refusal, so it is asserted
    // before use. A failed assertion leaves only Fill; the calling test goes on.
    ui::CommandBar* dialog = bars.AddBar(L"Explorer", 1008);
    ASSERT_NE(dialog, nullptr);
    dialog->floating = true;
    // A negative coordinate makes sure that the sign survives both kinds of storage.
    dialog->floatX = -20;
    dialog->floatY = 300;
    dialog->visible = false;
}

TEST(CommandBarLayout, BarsWithTheirOwnIds)
{
    ui::CommandBars bars(nullptr);
    EXPECT_NE(bars.AddBar(L"Kinematics", 1006), nullptr);
    // An id must be free and lie from 1 to 0xFFFF: the second 1006, 0 and 0x10000 are all refused
    // with null, and the first owner of 1006 keeps its title.
    EXPECT_EQ(bars.AddBar(L"again", 1006), nullptr);
    EXPECT_EQ(bars.AddBar(L"zero", 0), nullptr);
    EXPECT_EQ(bars.AddBar(L"too big", 0x10000), nullptr);
    EXPECT_EQ(bars.FindBar(1006)->title, L"Kinematics");
    EXPECT_EQ(bars.FindBar(1007), nullptr);
    EXPECT_EQ(bars.AddBar(L"range").barId, ui::kFirstBarId);
}

TEST(CommandBarLayout, XmlFileKeepsSidesRowsFloatingAndControlKinds)
{
    const test_support::TempFolder dir;
    ui::CommandBars written(nullptr);
    Fill(written);
    ASSERT_TRUE(KZVLib::ExportCommandBarSettings(written, dir.Wide("bars.xml")));

    ui::CommandBars read(nullptr);
    ASSERT_TRUE(KZVLib::ImportCommandBarSettings(read, dir.Wide("bars.xml")));
    ASSERT_EQ(read.Bars().size(), 2u);
    const ui::CommandBar& tools = read.Bars()[0];
    EXPECT_EQ(tools.position, BarPosition::Right);
    EXPECT_EQ(tools.row, 2);
    EXPECT_EQ(tools.rowPos, 140);
    EXPECT_FALSE(tools.floating);
    ASSERT_EQ(tools.controls.size(), 2u);
    EXPECT_EQ(tools.controls[0].type, ui::BarControlType::Combo);
    EXPECT_TRUE(tools.controls[0].beginGroup);
    EXPECT_EQ(tools.controls[1].type, ui::BarControlType::Slider);
    EXPECT_FALSE(tools.controls[1].beginGroup);
    const ui::CommandBar* explorer = read.FindBar(1008);
    ASSERT_NE(explorer, nullptr);
    EXPECT_TRUE(explorer->floating);
    EXPECT_EQ(explorer->floatX, -20);
    EXPECT_EQ(explorer->floatY, 300);
    EXPECT_FALSE(explorer->visible);
}

TEST(CommandBarLayout, OlderFilesReadAndDamagedPlacesAreRefused)
{
    const test_support::TempFolder dir;
    // The Bar start tag is left open here, so that an extra attribute can be put between head and
    // tail; tail begins with the closing bracket.
    const char* head = "<Settings><CommandBars><Bar Id=\"59392\" Visible=\"1\"";
    const char* tail = "><Control Id=\"7\" Type=\"Button\" Visible=\"1\" Enabled=\"1\" Checked=\"0\"/></Bar>"
                       "</CommandBars></Settings>";
    dir.Write("old.xml", std::string(head) + tail);
    ui::CommandBars bars(nullptr);
    ASSERT_TRUE(KZVLib::ImportCommandBarSettings(bars, dir.Wide("old.xml")));
    EXPECT_EQ(bars.Bars()[0].position, BarPosition::Top);
    EXPECT_FALSE(bars.Bars()[0].controls[0].beginGroup);

    // Numbers must be plain whole numbers within range: "1e3" is refused for its notation,
    // "100000" although it is well formed.
    for (const char* bad : {" Position=\"Middle\"", " Row=\"-1\"", " Row=\"x\"", " Floating=\"2\"",
                            " FloatX=\"100000\"", " RowPos=\"1e3\""}) {
        SCOPED_TRACE(bad);
        dir.Write("bad.xml", std::string(head) + bad + tail);
        EXPECT_FALSE(KZVLib::ImportCommandBarSettings(bars, dir.Wide("bad.xml")));
        EXPECT_EQ(bars.Bars()[0].row, 0) << "nothing changed";
    }
}

TEST(CommandBarLayout, ProfileKeepsEachBarsPlace)
{
    fw::Profile profile;
    ui::CommandBars written(nullptr);
    Fill(written);
    ASSERT_TRUE(written.SaveLayout(profile, L"CommandBars"));

    // The bars must exist before LoadLayout is called. The third one gets a row of its own, so
    // that a reset to the default would be noticed.
    ui::CommandBars read(nullptr);
    read.AddBar(L"Tools");
    read.AddBar(L"Explorer", 1008);
    read.AddBar(L"Not saved", 1011)->row = 5;
    read.LoadLayout(profile, L"CommandBars");
    EXPECT_EQ(read.Bars()[0].position, BarPosition::Right);
    EXPECT_EQ(read.Bars()[0].row, 2);
    EXPECT_EQ(read.Bars()[0].rowPos, 140);
    EXPECT_TRUE(read.FindBar(1008)->floating);
    EXPECT_EQ(read.FindBar(1008)->floatX, -20);
    EXPECT_FALSE(read.FindBar(1008)->visible);
    EXPECT_EQ(read.FindBar(1011)->row, 5) << "a bar without an entry stays as it is";

    // A damaged entry leaves its bar as it is.
    for (const wchar_t* bad : {L"1 4 0 0 0 0 0", L"1 0 0 0 0 0", L"1 0 0 0 0 0 0 0", L"2 0 0 0 0 0 0", L"1 0 x 0 0 0 0",
                               L"1 0 0 0 0 0 99999999999", L"1 0 \u0131 0 0 0 0", L"1 0 100 0 0 0 0"}) {
        SCOPED_TRACE(testing::Message() << std::wstring(bad));
        profile.WriteString(L"CommandBars", L"Bar1011", bad);
        // Row 5 and the visible state come from before the loop, so an entry applied even in part
        // in one round would still show in the next ones.
        read.LoadLayout(profile, L"CommandBars");
        EXPECT_EQ(read.FindBar(1011)->row, 5);
        EXPECT_TRUE(read.FindBar(1011)->visible);
    }
}

} // namespace
