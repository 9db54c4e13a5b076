// The phase-plan editor driven as a user does: blocks dragged and added on
// the time line, the menus, the small dialogs, the file and OK or Cancel.
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "tests/support/TempFolder.h"
#include "tests/zeichna/propui/PropUiTestSupport.h"
#include "zeichna/propui/ui/PhasePlanCursors.h"
#include "zeichna/propui/ui/PhaseTrackControl.h"
#include "zeichna/propui/ui/TrafficLightPhasePlanDlg.h"
#include "zeichna/survey/DxfTrafficLight.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/menu.h>
#include <wx/scrolbar.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>

#include <fstream>
#include <functional>

using namespace Zeichna;

namespace {

// Builds one plan from {start, end, state} entries with times in seconds. An empty list gives a
// plan without phases, as plan B below has.
CTrafficLightUnit Plan(const wchar_t* name, std::initializer_list<CTrafficLightDef> phases)
{
    CTrafficLightUnit plan;
    plan.m_strName = name;
    for (const CTrafficLightDef& p : phases) plan.m_Phases.PushBack(p);
    return plan;
}

// The shared plan table for one test, given back afterwards.
struct PlanTable {
    // The table is global and handed out by reference, so it is copied before it is overwritten.
    // The destructor assigns the copy back, also when a test ends early on a failed ASSERT.
    PlanTable()
    {
        saved = CDxfTrafficLight::GetGlobTrafficLights();
        // A's start of 0.25 s does not fit into whole tenths, B is an empty track to add to or
        // drop on, and C holds two blocks that touch at 5 s.
        CDxfTrafficLight::GetGlobTrafficLights() = {Plan(L"A", {{0.25f, 1.0f, 2}}), Plan(L"B", {}),
                                                    Plan(L"C", {{0.0f, 5.0f, 0}, {5.0f, 8.0f, 1}})};
    }
    ~PlanTable() { CDxfTrafficLight::GetGlobTrafficLights() = saved; }
    std::vector<CTrafficLightUnit> saved;
};

void Settle()
{
    // Handling one event can post another, so the queue is worked off several times. The fixed
    // count ends the loop even if events keep coming.
    for (int i = 0; i < 5 && wxTheApp; ++i) wxTheApp->ProcessPendingEvents();
    wxYield();
}

// A window point in the middle of a row at a time of the track.
wxPoint At(const PhaseTrackLayout& layout, size_t row, int tenths)
{
    // XOfTenths can land on a pixel that reads back as a slightly earlier time, so a click there
    // would miss the wanted tenth. The loop steps right until the time is reached; where a pixel
    // covers more than one tenth, the result can read a little later than asked.
    int32_t x = layout.XOfTenths(tenths);
    // The first pixel that reads back as that time.
    while (layout.TenthsAtX(x) < tenths) ++x;
    return wxPoint(x, layout.RowTop(row) + PhaseTrackLayout::kRowHeight / 2);
}

// Runs the editor; `user` acts in the open dialog, nested dialogs go to `nested`.
// A file chooser ends with *chosen when it is given.
int RunEditor(CTrafficLightPhasePlanDlg& dialog, std::function<int(CTrafficLightPhasePlanDlg&)> user,
              std::function<int(wxDialog&)> nested = {}, const std::wstring* chosen = nullptr)
{
    // The lambda needs the very object it is passed to, which is not constructed yet at that
    // point, so it reaches it through this pointer. The pointer has to be set before RunModal
    // starts the dialog.
    ui::ScopedModalAnswer* self = nullptr;
    ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
        // The same handler answers the editor and the dialogs opened from it, and only the address
        // tells them apart. The chosen file is read at each call, so a test can change it between
        // two choosers. Without a nested handler such a dialog is cancelled.
        if (&d != &dialog) {
            if (chosen) self->Choose(*chosen);
            return nested ? nested(d) : int(wxID_CANCEL);
        }
        d.Show();
        Settle();
        const int result = user(dialog);
        d.Hide();
        return result;
    });
    self = &answer;
    return ui::RunModal(dialog);
}

wxString Text(wxDialog& d, int id)
{
    auto* edit = dynamic_cast<wxTextCtrl*>(ui::FindControl(&d, id));
    // A missing control, or one that is not a text field, gives a question mark, so the comparison
    // in the test fails with a readable value.
    return edit ? edit->GetValue() : wxString("?");
}

void PressOk(wxDialog& d)
{
    ui::drive::Click(ui::FindControl(&d, 1));
    Settle();
}

} // namespace

TEST(PhasePlanDlgGui, DraggedBlockAndTickReachThePlanTableOnOk)
{
    propui_test::EnglishStrings language;
    PlanTable table;
    CTrafficLightPhasePlanDlg dialog;
    // Plan 1 has to come up as the ticked row 1, and 2.55 s as position 25, cut to whole tenths.
    // On OK both go back: the index as 2 after the new tick, the offset as 2.5 s.
    dialog.m_nPlanIndex = 1;
    dialog.m_fTimeOffset = 2.55f;
    int moved = 0;
    const int result = RunEditor(dialog, [&](CTrafficLightPhasePlanDlg& d) -> int {
        PhaseTrackControl* track = d.GetTrackControl();
        EXPECT_EQ(ui::FindControl(&d, 1192), track);
        const PhasePlanTracks& tracks = *d.GetTracks();
        EXPECT_EQ(tracks.Rows().size(), 3u);
        EXPECT_TRUE(tracks.Rows()[1].m_bChecked);
        EXPECT_EQ(tracks.Position(), 25);
        const PhaseTrackLayout layout = track->Layout();
        // The third plan's red block from 0 s to 5 s, dragged by its middle 10 s to the right.
        const wxPoint from = At(layout, 2, 25);
        const wxPoint to = At(layout, 2, 125);
        ui::drive::MousePress(track, from);
        ui::drive::MouseMove(track, wxPoint((from.x + to.x) / 2, from.y), ui::drive::LeftButton);
        ui::drive::MouseMove(track, to, ui::drive::LeftButton);
        ui::drive::MouseRelease(track, to);
        // The distance is read back from the two pixels, because a pixel need not match one tenth
        // exactly; it comes out near the 100 tenths asked for.
        moved = layout.TenthsAtX(to.x) - layout.TenthsAtX(from.x);
        EXPECT_EQ(tracks.Rows()[2].m_Blocks[0].m_nPosition, moved);
        EXPECT_EQ(tracks.Rows()[2].m_Blocks[0].m_nLength, 50);
        EXPECT_TRUE(tracks.Rows()[2].m_Blocks[0].m_bSelected);
        EXPECT_TRUE(tracks.CanUndo()) << "the drag is one undo step";
        // Ticking the third row clears the second.
        ui::drive::MousePress(track, wxPoint(15, At(layout, 2, 0).y));
        // An x of 15 falls into the check column at the left edge, before the names begin.
        ui::drive::MouseRelease(track, wxPoint(15, At(layout, 2, 0).y));
        EXPECT_FALSE(tracks.Rows()[1].m_bChecked);
        EXPECT_TRUE(tracks.Rows()[2].m_bChecked);
        // The scroll bar under the track moves the 50 s view through the 500 s range.
        wxScrollBar* scroll = d.GetTimeScroll();
        EXPECT_EQ(scroll->GetRange(), 5000);
        EXPECT_EQ(scroll->GetThumbSize(), 500);
        // Positions count tenths of a second. 4800 cannot be a start, since a view 500 long would
        // end at 5300, past the range of 5000, so it is held at 4500.
        for (auto [to, start] : {std::pair{1000, 1000}, {4800, 4500}}) {
            wxScrollEvent e(wxEVT_SCROLL_CHANGED, scroll->GetId(), to, wxHORIZONTAL);
            e.SetEventObject(scroll);
            scroll->GetEventHandler()->ProcessEvent(e);
            EXPECT_EQ(tracks.ViewStart(), start);
            EXPECT_EQ(tracks.ViewEnd(), start + 500);
        }
        PressOk(d);
        // The click on OK sets this code; passing it on lets the test see how the dialog itself
        // ended.
        return d.GetReturnCode();
    });
    EXPECT_EQ(result, wxID_OK);
    // The comparisons below use the measured distance and would also hold for a drag that hardly
    // moved, so a minimum is required first.
    ASSERT_GT(moved, 90);
    const auto& plans = CDxfTrafficLight::GetGlobTrafficLights();
    ASSERT_EQ(plans.size(), 3u);
    EXPECT_FLOAT_EQ(plans[2].m_Phases[0].m_fStart, float(moved) / 10.0f);
    EXPECT_FLOAT_EQ(plans[2].m_Phases[0].m_fEnd, float(moved) / 10.0f + 5.0f);
    // The untouched plan comes back cut to tenths.
    EXPECT_FLOAT_EQ(plans[0].m_Phases[0].m_fStart, 0.2f);
    // Start and length are cut separately: 0.25 s becomes 2 tenths, the length of 0.75 s becomes
    // 7, and 2 + 7 puts the end at 0.9 s instead of 1.0 s.
    EXPECT_FLOAT_EQ(plans[0].m_Phases[0].m_fEnd, 0.9f);
    EXPECT_EQ(plans[1].m_Phases.Size(), 0u);
    EXPECT_EQ(dialog.m_nPlanIndex, 2);
    EXPECT_FLOAT_EQ(dialog.m_fTimeOffset, 2.5f);
}

TEST(PhasePlanDlgGui, ColumnsResizeAndRowsAndBlocksAreDraggedBetweenTracks)
{
    propui_test::EnglishStrings language;
    PlanTable table;
    CTrafficLightPhasePlanDlg dialog;
    const int result = RunEditor(dialog, [&](CTrafficLightPhasePlanDlg& d) -> int {
        PhaseTrackControl* track = d.GetTrackControl();
        const PhasePlanTracks& tracks = *d.GetTracks();
        // The name column's header edge dragged 50 pixels right, then far beyond its maximum.
        const int32_t edge = track->Layout().TrackLeft();
        ui::drive::MousePress(track, wxPoint(edge, 10));
        ui::drive::MouseMove(track, wxPoint(edge + 50, 10), ui::drive::LeftButton);
        ui::drive::MouseRelease(track, wxPoint(edge + 50, 10));
        // The column was 80 wide, so 50 more give 130. Together with the 30 of the check column
        // the track then starts at 160.
        EXPECT_EQ(track->ColumnWidth(1), 130);
        EXPECT_EQ(track->Layout().TrackLeft(), 160);
        ui::drive::MousePress(track, wxPoint(160, 10));
        ui::drive::MouseMove(track, wxPoint(900, 10), ui::drive::LeftButton);
        ui::drive::MouseRelease(track, wxPoint(900, 10));
        EXPECT_EQ(track->ColumnWidth(1), PhaseTrackLayout::kMaxColumnWidth);
        EXPECT_TRUE(tracks.Rows()[0].m_strName == L"A" && !tracks.CanUndo()) << "a column is no edit";

        // Plan A dragged by its name below plan C.
        PhaseTrackLayout layout = track->Layout();
        // The layout is fetched again after the resizing, because the column width decides where
        // the track begins. Ten pixels past the check column lies inside the name, and two pixels
        // above the bottom edge of row 2 lies in its lower half, so the drop puts A behind C.
        const wxPoint nameA(layout.m_nCheckWidth + 10, At(layout, 0, 0).y);
        const wxPoint belowC(nameA.x, layout.RowTop(2) + PhaseTrackLayout::kRowHeight - 2);
        ui::drive::MousePress(track, nameA);
        ui::drive::MouseMove(track, wxPoint(nameA.x, nameA.y + 8), ui::drive::LeftButton);
        ui::drive::MouseMove(track, belowC, ui::drive::LeftButton);
        ui::drive::MouseRelease(track, belowC);
        EXPECT_EQ(tracks.Rows()[0].m_strName, L"B");
        EXPECT_EQ(tracks.Rows()[1].m_strName, L"C");
        EXPECT_EQ(tracks.Rows()[2].m_strName, L"A");

        // C's red block (0 s to 5 s) dragged down onto B's empty track.
        const wxPoint from = At(layout, 1, 25);
        // The order is now B, C, A, so C's track is row 1 and B's is row 0. Both points use the
        // time 2.5 s, which makes the drag purely vertical.
        const wxPoint to = At(layout, 0, 25);
        ui::drive::MousePress(track, from);
        ui::drive::MouseMove(track, wxPoint(from.x, from.y - 10), ui::drive::LeftButton);
        ui::drive::MouseMove(track, to, ui::drive::LeftButton);
        ui::drive::MouseRelease(track, to);
        EXPECT_EQ(tracks.Rows()[0].m_Blocks.size(), 1u);
        EXPECT_EQ(tracks.Rows()[1].m_Blocks.size(), 1u);
        PressOk(d);
        return d.GetReturnCode();
    });
    EXPECT_EQ(result, wxID_OK);
    const auto& plans = CDxfTrafficLight::GetGlobTrafficLights();
    ASSERT_EQ(plans.size(), 3u);
    EXPECT_EQ(plans[0].m_strName, L"B");
    ASSERT_EQ(plans[0].m_Phases.Size(), 1u);
    // State 0 identifies C's first block. It was moved, not copied, since C is left with one
    // phase.
    EXPECT_EQ(plans[0].m_Phases[0].m_nState, 0);
    EXPECT_EQ(plans[1].m_Phases.Size(), 1u);
    EXPECT_EQ(plans[2].m_strName, L"A");
}

TEST(PhasePlanDlgGui, RowDragCursorsAreDrawn)
{
    for (int number : {kRowNoDropCursor, kRowDropCursor}) {
        const wxImage image = DrawPhasePlanCursorImage(number);
        ASSERT_TRUE(image.IsOk()) << number;
        EXPECT_EQ(image.GetWidth(), 32);
        EXPECT_TRUE(image.HasMask());
        EXPECT_EQ(image.GetOptionInt(wxIMAGE_OPTION_CUR_HOTSPOT_X), 0);
        EXPECT_FALSE(image.IsTransparent(0, 0)) << "the tip is drawn";
        EXPECT_TRUE(image.IsTransparent(31, 0));
        EXPECT_TRUE(LoadPhasePlanCursor(number).IsOk());
    }
    // The two differ where the bar and the sign are drawn.
    EXPECT_FALSE(DrawPhasePlanCursorImage(kRowDropCursor).IsTransparent(26, 18));
    EXPECT_TRUE(DrawPhasePlanCursorImage(kRowNoDropCursor).IsTransparent(26, 18));
    // A number that belongs to neither of the two cursors gives an invalid image, not a fallback
    // picture.
    EXPECT_FALSE(DrawPhasePlanCursorImage(183).IsOk());
}

TEST(PhasePlanDlgGui, ContextMenusAddBlocksAndRowsAndRemoveAfterOneQuestion)
{
    propui_test::EnglishStrings language;
    PlanTable table;
    fw::ScopedRecordingMessages messages;
    CTrafficLightPhasePlanDlg dialog;
    int chosen = wxID_NONE;
    std::vector<bool> checks;
    // Takes the place of the popup menu: it notes the check marks of two items where the menu has
    // them, makes sure the wanted item exists, and returns it as if it had been clicked. The
    // choice is captured by reference, so the test has to set it before each menu opens.
    dialog.SetMenuChooser([&](wxMenu& menu, POINT) {
        checks.clear();
        for (int id : {129, 131})
            if (wxMenuItem* item = menu.FindItem(id)) checks.push_back(item->IsChecked());
        EXPECT_TRUE(menu.FindItem(chosen)) << chosen;
        return chosen;
    });
    const int result = RunEditor(dialog, [&](CTrafficLightPhasePlanDlg& d) -> int {
        PhaseTrackControl* track = d.GetTrackControl();
        const PhasePlanTracks& tracks = *d.GetTracks();
        const PhaseTrackLayout layout = track->Layout();
        // Red and yellow at 12.3 s on the empty second row.
        chosen = 7186;
        // 12.3 s is tenth 123. The new block starts at the clicked time, is 50 tenths long and has
        // state 5.
        const wxPoint at = At(layout, 1, 123);
        ui::drive::MousePress(track, at, ui::drive::RightButton);
        ui::drive::MouseRelease(track, at, ui::drive::RightButton);
        EXPECT_EQ(tracks.Rows()[1].m_Blocks, (std::vector<PhaseTrackBlock>{{123, 50, 5}}));
        chosen = 7190;
        // The press alone opens the menu, without a release. The new row is appended at the end
        // although the click was on row 0.
        ui::drive::MousePress(track, At(layout, 0, 400), ui::drive::RightButton);
        EXPECT_EQ(tracks.Rows().size(), 4u);
        EXPECT_EQ(tracks.Rows()[3].m_strName, L"-");
        EXPECT_TRUE(tracks.Rows()[3].m_Blocks.empty());
        // Three blocks selected with Ctrl, removed from the menu of one of them.
        ui::drive::MousePress(track, At(layout, 2, 20));
        ui::drive::MouseRelease(track, At(layout, 2, 20));
        // Row 2 holds blocks at 0 to 50 and 50 to 80 tenths, row 1 the new one at 123 to 173, so
        // the clicks at 20, 60 and 130 each hit a different block.
        ui::drive::MousePress(track, At(layout, 2, 60), ui::drive::LeftButton, wxMOD_CONTROL);
        ui::drive::MouseRelease(track, At(layout, 2, 60), ui::drive::LeftButton, wxMOD_CONTROL);
        ui::drive::MousePress(track, At(layout, 1, 130), ui::drive::LeftButton, wxMOD_CONTROL);
        ui::drive::MouseRelease(track, At(layout, 1, 130), ui::drive::LeftButton, wxMOD_CONTROL);
        EXPECT_EQ(tracks.SelectedBlockCount(), 3u);
        chosen = 130;
        // The answers are used up in order: No for the first menu, Yes for the second.
        messages.service.answers = {fw::IDNO, fw::IDYES};
        ui::drive::MousePress(track, At(layout, 2, 20), ui::drive::RightButton);
        EXPECT_EQ(checks, (std::vector<bool>{false, false})) << "neither block nor track locked";
        EXPECT_EQ(tracks.SelectedBlockCount(), 3u) << "No keeps them";
        ui::drive::MousePress(track, At(layout, 2, 20), ui::drive::RightButton);
        EXPECT_EQ(tracks.SelectedBlockCount(), 0u);
        EXPECT_TRUE(tracks.Rows()[2].m_Blocks.empty());
        EXPECT_TRUE(tracks.Rows()[1].m_Blocks.empty());
        // Undo from the Edit menu, enabled by the undo stack, brings all three back.
        chosen = 57643;
        // The removal touched two rows but counts as one step, so a single Undo is enough.
        d.ShowBarMenu(1);
        EXPECT_EQ(tracks.Rows()[2].m_Blocks.size(), 2u);
        EXPECT_EQ(tracks.Rows()[1].m_Blocks.size(), 1u);
        // A locked block shows its check mark.
        chosen = 129;
        // The check marks are read before the choice takes effect, so the first press locks the
        // block and only the menu of the second press shows the mark.
        ui::drive::MousePress(track, At(layout, 2, 20), ui::drive::RightButton);
        ui::drive::MousePress(track, At(layout, 2, 20), ui::drive::RightButton);
        EXPECT_EQ(checks, (std::vector<bool>{true, false}));
        // The fourth row removed from its own menu.
        chosen = 7192;
        ui::drive::MousePress(track, At(layout, 3, 400), ui::drive::RightButton);
        EXPECT_EQ(tracks.Rows().size(), 3u);
        ui::drive::Click(ui::FindControl(&d, 2));
        return d.GetReturnCode();
    });
    EXPECT_EQ(result, wxID_CANCEL);
    // Two questions in all, both about the blocks: removing the empty fourth row asked nothing.
    ASSERT_EQ(messages.service.shown.size(), 2u);
    EXPECT_EQ(messages.service.shown[0].text, L"Are you sure you want to remove 3 block(s)");
    // Cancel after all that leaves the table as it was.
    EXPECT_EQ(CDxfTrafficLight::GetGlobTrafficLights().size(), 3u);
    EXPECT_EQ(CDxfTrafficLight::GetGlobTrafficLights()[1].m_Phases.Size(), 0u);
    EXPECT_EQ(CDxfTrafficLight::GetGlobTrafficLights()[2].m_Phases.Size(), 2u);
}

TEST(PhasePlanDlgGui, SmallDialogsSetTimeLineMarkersAndBlocks)
{
    propui_test::EnglishStrings language;
    PlanTable table;
    CTrafficLightPhasePlanDlg dialog;
    int chosen = wxID_NONE;
    dialog.SetMenuChooser([&](wxMenu&, POINT) { return chosen; });
    // Each small dialog opens and closes inside the call that triggers it, so this handler and the
    // menu choice have to be set beforehand. The handler passed to RunEditor at the end calls
    // whatever is stored here at that moment, which lets it be exchanged for every dialog.
    std::function<int(wxDialog&)> nested;
    const int result = RunEditor(
        dialog,
        [&](CTrafficLightPhasePlanDlg& d) -> int {
            PhaseTrackControl* track = d.GetTrackControl();
            const PhasePlanTracks& tracks = *d.GetTracks();
            // Block properties: a duration above 1000 s is refused, then 3.5 s flashing yellow.
            fw::ScopedRecordingMessages messages;
            nested = [&](wxDialog& b) {
                b.Show();
                Settle();
                EXPECT_EQ(Text(b, CDialogBlockProperties::IDC_DURATION), "5");
                int pictures = 0;
                for (wxWindow* child : b.GetChildren())
                    if (auto* bitmap = dynamic_cast<wxStaticBitmap*>(child))
                        pictures += bitmap->GetBitmap().GetWidth() == 16 ? 1 : 0;
                EXPECT_EQ(pictures, 6) << "one state picture beside each state";
                // 1001 s is over the limit: one message appears and the return code stays 0, so
                // the same dialog can take the second value.
                ui::drive::TypeOver(ui::FindControl(&b, CDialogBlockProperties::IDC_DURATION), "1001");
                PressOk(b);
                EXPECT_EQ(b.GetReturnCode(), 0);
                EXPECT_EQ(messages.service.shown.size(), 1u);
                ui::drive::TypeOver(ui::FindControl(&b, CDialogBlockProperties::IDC_DURATION), "3.5");
                // The state controls have consecutive ids, so adding the state number picks the
                // right one.
                ui::drive::Click(ui::FindControl(&b, CDialogBlockProperties::IDC_STATE0 + 4));
                PressOk(b);
                return b.GetReturnCode();
            };
            chosen = 147;
            ui::drive::MousePress(track, At(track->Layout(), 2, 20), ui::drive::RightButton);
            // The block keeps its start at 0, and 3.5 s becomes a length of 35 tenths.
            EXPECT_EQ(tracks.Rows()[2].m_Blocks[0], (PhaseTrackBlock{0, 35, 4, false, true}));
            // The time line from 10 s to 60 s: the view port follows.
            nested = [](wxDialog& t) {
                t.Show();
                Settle();
                EXPECT_EQ(Text(t, CDialogTimeLineProperties::IDC_MAX), "500");
                ui::drive::TypeOver(ui::FindControl(&t, CDialogTimeLineProperties::IDC_MIN), "10");
                ui::drive::TypeOver(ui::FindControl(&t, CDialogTimeLineProperties::IDC_MAX), "60");
                PressOk(t);
                return t.GetReturnCode();
            };
            chosen = 135;
            d.ShowBarMenu(2);
            // 10 s and 60 s become 100 and 600 tenths. The view is 500 tenths long, so once it
            // starts at 100 it covers the whole new range.
            EXPECT_EQ(tracks.RangeMin(), 100);
            EXPECT_EQ(tracks.RangeMax(), 600);
            EXPECT_EQ(tracks.ViewStart(), 100);
            EXPECT_EQ(tracks.ViewEnd(), 600);
            // Fetched only after the change of range, because the same x now stands for another
            // time.
            PhaseTrackLayout layout = track->Layout();
            // A marker from the time line's menu, renamed by a double click on it.
            chosen = 126;
            const wxPoint head(At(layout, 0, 300).x, 5);
            ui::drive::MousePress(track, head, ui::drive::RightButton);
            // An ASSERT cannot be used here: it returns without a value, while this lambda has to
            // return an int. Leaving early is still necessary, because the next lines read marker
            // 0.
            if (tracks.Markers().size() != 1u) {
                ADD_FAILURE() << "no marker";
                return 0;
            }
            EXPECT_EQ(tracks.Markers()[0].m_strCaption, L"1");
            nested = [](wxDialog& m) {
                m.Show();
                Settle();
                ui::drive::TypeOver(ui::FindControl(&m, CDialogMarkerProperties::IDC_CAPTION), "Start");
                ui::drive::TypeOver(ui::FindControl(&m, CDialogMarkerProperties::IDC_POSITION), "42.5");
                PressOk(m);
                return m.GetReturnCode();
            };
            // Aims at the marker's stored position instead of the 300 tenths clicked, as the two
            // can differ by the time one pixel covers.
            ui::drive::DoubleClick(track, wxPoint(layout.XOfTenths(tracks.Markers()[0].m_nPosition), 5));
            EXPECT_EQ(tracks.Markers()[0].m_strCaption, L"Start");
            EXPECT_EQ(tracks.Markers()[0].m_nPosition, 425);
            // A name typed into the row's editor.
            ui::drive::DoubleClick(track, wxPoint(60, At(layout, 1, 0).y));
            if (!track->GetNameEditor()) {
                ADD_FAILURE() << "no name editor";
                return 0;
            }
            ui::drive::TypeOver(track->GetNameEditor(), "North");
            ui::drive::PressKey(track->GetNameEditor(), WXK_RETURN);
            Settle();
            EXPECT_FALSE(track->GetNameEditor());
            EXPECT_EQ(tracks.Rows()[1].m_strName, L"North");
            PressOk(d);
            return d.GetReturnCode();
        },
        [&](wxDialog& d) { return nested(d); });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(CDxfTrafficLight::GetGlobTrafficLights()[1].m_strName, L"North");
    EXPECT_FLOAT_EQ(CDxfTrafficLight::GetGlobTrafficLights()[2].m_Phases[0].m_fEnd, 3.5f);
    EXPECT_EQ(CDxfTrafficLight::GetGlobTrafficLights()[2].m_Phases[0].m_nState, 4);
}

TEST(PhasePlanDlgGui, ExportAndImportThroughTheFileMenu)
{
    propui_test::EnglishStrings language;
    PlanTable table;
    fw::ScopedRecordingMessages messages;
    test_support::TempFolder folder;
    const std::wstring file = fw::FromUtf8((folder.Path() / "plans").string());
    const std::string damaged = (folder.Path() / "damaged.xml").string();
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the editor opens. It announces a billion blocks and breaks off inside the tag, so the
    // import has to report it and leave the rows alone.
    std::ofstream(damaged) << "<TrackControl><Tracks><Row BlockCnt=\"1000000000\"";
    CTrafficLightPhasePlanDlg dialog;
    int chosen = wxID_NONE;
    dialog.SetMenuChooser([&](wxMenu&, POINT) { return chosen; });
    // RunEditor gets the address of this string, so assigning it before a menu opens decides which
    // file the chooser returns.
    std::wstring path;
    const int result = RunEditor(
        dialog,
        [&](CTrafficLightPhasePlanDlg& d) -> int {
            PhasePlanTracks& tracks = *d.GetTracks();
            // A copy, not a reference, since the rows are changed below and compared after the
            // import.
            const std::vector<PhaseTrackRow> before = tracks.Rows();
            path = file;
            chosen = 57603;
            d.ShowBarMenu(0);
            EXPECT_TRUE(std::ifstream(fw::ToUtf8(file) + ".xml").good()) << "the default extension is added";
            tracks.RemoveRow(0);
            // A has just been removed, so row 0 is plan B here. The import has to bring back both
            // the missing row and the old name.
            tracks.SetRowName(0, L"changed");
            path = file + L".xml";
            chosen = 57601;
            d.ShowBarMenu(0);
            EXPECT_EQ(tracks.Rows(), before);
            EXPECT_TRUE(messages.service.shown.empty());
            // A damaged file: told, and nothing changes.
            tracks.RemoveRow(2);
            // Row 2 has just been removed, so the editor holds two rows while the table keeps
            // three until OK. The menu choice is still the import from above.
            const std::vector<PhaseTrackRow> kept = tracks.Rows();
            path = fw::FromUtf8(damaged);
            d.ShowBarMenu(0);
            EXPECT_EQ(tracks.Rows(), kept);
            EXPECT_EQ(messages.service.shown.size(), 1u);
            EXPECT_EQ(CDxfTrafficLight::GetGlobTrafficLights().size(), 3u) << "the table waits for OK";
            PressOk(d);
            return d.GetReturnCode();
        },
        [&](wxDialog& chooser) {
            EXPECT_TRUE(dynamic_cast<KZVLib::CKZVFileDialog*>(&chooser));
            return int(wxID_OK);
        },
        &path);
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(CDxfTrafficLight::GetGlobTrafficLights().size(), 2u);
}
