/*
 * Exercises a fixed table of named text values whose names match in any letter case. Lookups fall
 * back to a report variable function for names the table lacks, and writing BUSY also reaches the
 * open document.
 */
#include "program/core/ServerCardata.h"

#include "program/app/ColvexApp.h"
#include "program/app/ColvexDoc.h"

#include <gtest/gtest.h>

namespace {

struct ServerCardataTest : ::testing::Test {
    CServerCardata table;
    void SetUp() override { table.Init(); }
    // The lookup is set through a free function and would outlive the test, so it is taken out
    // again.
    void TearDown() override { SetReportVariableLookup(nullptr); }
};

} // namespace

TEST_F(ServerCardataTest, StartNamesInOrderAndAnyCase)
{
    EXPECT_EQ(table.Size(), 187u);
    std::string value = "x";
    // Known before any evaluation: found, empty.
    EXPECT_TRUE(table.GetValue("SOLUTION", value));
    EXPECT_EQ(value, "");
    EXPECT_TRUE(table.SetValue("wheelbase", "2.700000"));
    EXPECT_EQ(table.GetValue("WheelBase"), "2.700000");
    // A name the table lacks is not added.
    EXPECT_FALSE(table.SetValue("NOSUCHNAME", "1"));
    EXPECT_FALSE(table.Has("NOSUCHNAME"));
    EXPECT_FALSE(table.GetValue("NOSUCHNAME", value));
    EXPECT_EQ(value, "");
}

TEST_F(ServerCardataTest, ReportVariablesAnswerNamesTheTableLacks)
{
    SetReportVariableLookup(
        [](const std::string& name) { return name == "V_KOLL_1" ? std::string("48.2") : std::string(kValueNotFound); });
    std::string value;
    EXPECT_TRUE(table.GetValue("v_koll_1", value));
    EXPECT_EQ(value, "48.2");
    EXPECT_FALSE(table.GetValue("UNKNOWN", value));
    EXPECT_EQ(value, "");
}

TEST_F(ServerCardataTest, BusySetsTheDocumentsFlag)
{
    CColvexApp app;
    // BUSY needs a document to act on, so one is made first.
    app.Documents().OnFileNew();
    ASSERT_NE(app.GetDocument(), nullptr);
    table.SetValue("busy", "1");
    EXPECT_EQ(app.GetDocument()->GetBusy(), 1);
    EXPECT_EQ(table.GetValue("Busy"), "1");
    // The table keeps the text as given, while the document gets a number: "abc" counts as 0
    // there.
    table.SetValue("BUSY", "abc");
    EXPECT_EQ(app.GetDocument()->GetBusy(), 0);
    EXPECT_EQ(table.GetValue("BUSY"), "abc");
}
