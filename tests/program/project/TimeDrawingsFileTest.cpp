/*
 * Checks that the timed drawings of a vehicle survive a save and a reopen, with ResetProject
 * between the two so that the values compared come from the file and not from memory.
 */
#include "tests/program/project/ProjectFileSupport.h"
#include "zeichna/document/DxfDraw.h"

namespace {

using TimeDrawingsFile = ProjectFileTest;

TEST_F(TimeDrawingsFile, DrawingsTimesNamesAndModeReadBack)
{
    BuildProject(1, 2, 0);
    CDxfTime& set = g_Cars[0].m_DxfTime;
    ASSERT_EQ(set.DrawingCount(), 1);
    // One drawing is there already, so the two added here get the indices 1 and 2.
    AddLine(*set.AddDrawing(), 3, 1.0f);
    AddLine(*set.AddDrawing(), 4, 2.0f);
    set.SetDrawingTime(1, 1.2);
    set.SetDrawingTime(2, 2.5);
    const std::wstring name45 = L"Deformed after the second collision, 45 chars";
    ASSERT_EQ(name45.size(), 45u);
    set.SetDrawingName(0, L"Undamaged");
    set.SetDrawingName(2, name45);
    set.SetDrawMode(0);

    ASSERT_EQ(SaveProject(Path("t.pro"), kProOpSaveCopy, 0, 0x13131442), 0);
    ResetProject();
    ASSERT_EQ(OpenProject(Path("t.pro")), 0);

    const CDxfTime& back = g_Cars[0].m_DxfTime;
    ASSERT_EQ(back.DrawingCount(), 3);
    // Drawing 0 is given no time above and reads back as -999.0.
    const double starts[3] = {-999.0, 1.2, 2.5};
    const size_t entities[3] = {1, 1, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back.GetDrawingTime(i), starts[i]) << i;
        EXPECT_EQ(back.FindDrawing(i)->GetNumEntities(), entities[i]) << i;
    }
    EXPECT_EQ(back.GetDrawingName(0), L"Undamaged");
    EXPECT_EQ(back.GetDrawingName(1), L"");
    // Only the first 39 of the 45 characters come back.
    EXPECT_EQ(back.GetDrawingName(2), name45.substr(0, 39));
    EXPECT_EQ(back.GetDrawMode(), 0);
    EXPECT_TRUE(Shown().empty());
}

} // namespace
