/*
 * Covers the way a display time travels: from typed text to seconds, to slider units and to the
 * cursors of the diagrams. The slider function compares each new time and range with a state kept
 * by the caller and reports what has to be sent. Further tests cover the texts and list entries of
 * frame commands and the icon that shows how many participants are active. Several tests change
 * globals and set them back at their end.
 */
#include "program/windows/frame/DisplayTime.h"

#include "platform/fw/NotifyCodes.h"
#include "program/project/diagrams/DiaWindowList.h"
#include "program/windows/frame/FrameCommands.h"
#include "program/model/multibody/MBSystem.h"
#include "program/model/vehicle/Car.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Records the time cursor a diagram is given.
struct CursorView : DiaWindowView {
    void SetCursor(double x, int kind) override { cursors.emplace_back(x, kind); }
    std::vector<std::pair<double, int>> cursors;
};

TEST(DisplayTime, DiagramCursorsFollowWithTheDragPhase)
{
    // The global window list is put aside, so only the window made here gets the cursor. The
    // second swap puts the list back.
    std::vector<std::unique_ptr<CDiaWindow>> kept;
    std::swap(kept, g_DiaWindows.m_Windows);
    g_DiaWindows.m_Windows.push_back(std::make_unique<CDiaWindow>());
    CursorView view;
    g_DiaWindows.m_Windows[0]->m_pView = &view;
    for (int phase : {0, 1, 2}) GetDisplayTimeFollowers().setDiagramCursors(1.5, phase);
    // view is declared after kept and so is destroyed first. Without this line the window would
    // hold a dangling pointer while kept is cleaned up.
    g_DiaWindows.m_Windows[0]->m_pView = nullptr;
    std::swap(kept, g_DiaWindows.m_Windows);
    EXPECT_EQ(view.cursors, (std::vector<std::pair<double, int>>{{1.5, 0}, {1.5, 1}, {1.5, 2}}));
}

TEST(DisplayTime, TypedTextsAndTheEditsForm)
{
    // Comma and point both work as decimal sign, and text around the number is skipped. Without a
    // number the result is 0. The e in "1e1" is read as an exponent, not skipped as a letter.
    for (auto [text, t] : {std::pair{L"1,5", 1.5},
                           {L"1.5 s", 1.5},
                           {L" -0,25s", -0.25},
                           {L"t=2", 2.0},
                           {L"", 0.0},
                           {L"abc", 0.0},
                           {L"s 3,", 3.0},
                           {L"1e1", 10.0}})
        EXPECT_DOUBLE_EQ(ParseTimeText(text), t) << std::wstring(text);
    EXPECT_EQ(FormatTimeText(1.5), L"1.500 s");
    EXPECT_EQ(FormatTimeText(-0.0004), L"-0.000 s");
    EXPECT_EQ(TimeToSliderUnits(1.2345), 1235); // floor(1234.5 + 0.5)
    EXPECT_EQ(TimeToSliderUnits(-0.0015), -1);  // floor(-1.5 + 0.5)
    // A time beyond the int range stops at INT_MAX; converting such a double directly would be
    // undefined.
    EXPECT_EQ(TimeToSliderUnits(1e300), INT_MAX);
}

TEST(DisplayTime, SliderFollowsTheRangeAndSendsThePositionAfterEachRangeChange)
{
    // The state carries over from call to call, so the order of the steps below matters. Slider
    // units are thousandths of a second: 1.5 s is position 1500.
    TimeSliderState state; // 0 .. 100, position 0
    TimeSliderUpdate u = UpdateTimeSlider(state, 1.5, 0.0, 3.0);
    EXPECT_DOUBLE_EQ(u.t, 1.5);
    EXPECT_TRUE(u.setRange);
    EXPECT_TRUE(u.setPos);
    EXPECT_EQ(state.max, 3000);
    EXPECT_EQ(state.pos, 1500);
    u = UpdateTimeSlider(state, 1.5, 0.0, 3.0);
    EXPECT_FALSE(u.setRange);
    EXPECT_FALSE(u.setPos);
    // Beyond the end: the end time; before the start: the start.
    u = UpdateTimeSlider(state, 9.0, 0.0, 3.0);
    EXPECT_DOUBLE_EQ(u.t, 3.0);
    EXPECT_EQ(state.pos, 3000);
    u = UpdateTimeSlider(state, -1.0, -0.5, 3.0);
    EXPECT_DOUBLE_EQ(u.t, -0.5);
    EXPECT_TRUE(u.setRange);
    EXPECT_TRUE(u.setPos);
    EXPECT_EQ(state.min, -500);
    // The same position after a range change is sent again.
    u = UpdateTimeSlider(state, -0.5, -0.5, 4.0);
    // Only the end moved, from 3.0 to 4.0; the position is still -500.
    EXPECT_TRUE(u.setPos);
}

TEST(DisplayTime, DiagramCursorsFollowOnlyADrag)
{
    // While dragging, the first movement gives 0, later ones 1 and the end of the scroll 2, the
    // same phases that the cursors received above. Everything else gives -1.
    EXPECT_EQ(DiagramCursorPhase(SB_THUMBTRACK, true, true), 0);
    EXPECT_EQ(DiagramCursorPhase(SB_THUMBTRACK, true, false), 1);
    EXPECT_EQ(DiagramCursorPhase(ui::SB_ENDSCROLL, true, false), 2);
    EXPECT_EQ(DiagramCursorPhase(SB_PAGERIGHT, true, false), -1);
    EXPECT_EQ(DiagramCursorPhase(SB_PAGERIGHT, false, true), -1);
    EXPECT_EQ(DiagramCursorPhase(ui::SB_ENDSCROLL, false, true), -1);
}

TEST(FrameCommands, StorageIntervalAndVehicleTexts)
{
    // The two directions are not exact opposites. An interval outside the list, such as 60,
    // selects item 0, which stands for 1, while an unknown item gives 4.
    for (auto [inter, item] : {std::pair{4, 1}, {20, 2}, {1, 0}, {0, 0}, {60, 0}})
        EXPECT_EQ(SaveInterItem(inter), item) << inter;
    for (auto [item, inter] : {std::pair{0, 1}, {1, 4}, {2, 20}, {-1, 4}, {7, 4}})
        EXPECT_EQ(SaveInterFromItem(item), inter) << item;
    // The number counts from one and is padded to two places, so that names line up.
    EXPECT_EQ(CarComboText(0, L"Alpha"), L"1  Alpha");
    EXPECT_EQ(CarComboText(11, L"B"), L"12 B");
}

TEST(FrameCommands, ActivationIconChangesOnlyWithTheMix)
{
    // The two flags hold the mix shown last, here "all active". With no vehicles the first call
    // therefore reports a change, and the second returns 0.
    g_bSimBtnAllInactive = 0;
    g_bSimBtnAllActive = 1;
    const int16_t oldCars = g_nCars;
    g_nCars = 0;
    EXPECT_EQ(SimButtonIconChange(), kIconAllInactive);
    EXPECT_EQ(SimButtonIconChange(), 0) << "unchanged mix";
    g_nCars = 2;
    g_Cars[0].Activate();
    g_Cars[1].Activate();
    EXPECT_EQ(SimButtonIconChange(), kIconAllActive);
    g_Cars[1].Deactivate();
    EXPECT_EQ(SimButtonIconChange(), kIconMixed);
    g_Cars[0].Deactivate();
    EXPECT_EQ(SimButtonIconChange(), kIconAllInactive);
    // The multibody system with bodies counts as one more participant.
    if (g_pMBSystem) {
        g_pMBSystem->AddBody();
        g_pMBSystem->SetActive(true);
        // Both vehicles are inactive at this point, so the one active multibody system makes the
        // mix.
        EXPECT_EQ(SimButtonIconChange(), kIconMixed);
        g_pMBSystem->SetActive(false);
        EXPECT_EQ(SimButtonIconChange(), kIconAllInactive) << "the real active flag counts";
        // Takes the added body out and switches the system on again, so that it no longer counts
        // as a participant.
        g_pMBSystem->m_Bodies.clear();
        g_pMBSystem->SetActive(true);
    }
    g_Cars[0].Activate();
    g_Cars[1].Activate();
    g_nCars = oldCars;
}

} // namespace
