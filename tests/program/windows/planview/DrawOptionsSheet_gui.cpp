/*
 * Runs the drawing options sheet and checks which page it opens on, what its drawing page shows
 * and when changes take effect. The sheet is modal, so a ui::ScopedModalAnswer receives the dialog
 * while RunDrawOptionsSheet is running, and a callback works the controls and presses a closing
 * button. The modes, colours and current drawing are global state, so the DrawOptions fixture
 * saves them, sets known values and restores them afterwards. A listener on the fixture's drawing
 * counts redraws, which tells a newly applied colour from one that was cancelled or applied
 * before.
 */
#include "program/windows/planview/ui/DrawOptionsSheet.h"

#include "kzvlib/KZVHelp.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/app/ColvexApp.h"
#include "program/core/ProgramState.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/ui/DrawOptionsPage.h"
#include "tests/program/app/AppTestSupport.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/tools/DrawHandler.h"

#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/notebook.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using Zeichna::COLORREF;

// Counts the repaints the drawing asks of its views.
class CountingView : public Zeichna::RedrawListener {
public:
    bool RedrawNotify(const Tensa::AxisAlignedBox3f*, bool) override
    {
        ++redraws;
        return true;
    }
    int redraws = 0;
};

// The draw handler on a drawing of one line, with known modes and colours;
// all of it is put back afterwards.
class DrawOptions : public AppTest {
protected:
    // The modes and the drawing pointer are saved in the initialiser list and the colours in the
    // first statement of the body, before anything is overwritten.
    DrawOptions()
        : m_pickAdd(g_DrawHandler.GetPickAdd()), m_highlight(g_DrawHandler.GetHighlight()),
          m_drawing(g_DrawHandler.GetDxfPointer())
    {
        for (int i = 0; i < 4; ++i) m_colours[i] = Get(i);
        const Tensa::Vector3f p[2] = {{0, 0, 0}, {1, 1, 0}};
        draw.AddEntityImpl(util::ref_ptr<Zeichna::CDxfLine>(new Zeichna::CDxfLine(p, 2, false)).get(), true);
        draw.GetMainBlock()->AddRedrawListener(&view);
        g_DrawHandler.SetDxfPointer(&draw);
        g_DrawHandler.SetPickAdd(true);
        g_DrawHandler.SetHighlight(false);
        // Colours are held as 0xBBGGRR, so 0xff0000 is blue and 0x0000ff is red. The marker's
        // 0x204080 has red 0x80, green 0x40 and blue 0x20, three different parts that would expose
        // swapped channels.
        Zeichna::SetUnselectedGripColor(0xff0000);
        Zeichna::SetSelectedGripColor(0x0000ff);
        Zeichna::SetHighlightColor(0x00ff00);
        Zeichna::SetObjectSnapMarkerColor(0x204080);
    }
    ~DrawOptions() override
    {
        // The handler must let go of the fixture's drawing here, because draw is destroyed right
        // after this body.
        g_DrawHandler.SetDxfPointer(m_drawing);
        g_DrawHandler.SetPickAdd(m_pickAdd);
        g_DrawHandler.SetHighlight(m_highlight);
        Zeichna::SetUnselectedGripColor(m_colours[0]);
        Zeichna::SetSelectedGripColor(m_colours[1]);
        Zeichna::SetHighlightColor(m_colours[2]);
        Zeichna::SetObjectSnapMarkerColor(m_colours[3]);
    }

    // The index order has to match the setters in the destructor: m_colours[i] is filled from
    // Get(i) and written back by position.
    static COLORREF Get(int i)
    {
        switch (i) {
        case 0: return Zeichna::GetUnselectedGripColor();
        case 1: return Zeichna::GetSelectedGripColor();
        case 2: return Zeichna::GetHighlightColor();
        default: return Zeichna::GetObjectSnapMarkerColor();
        }
    }

    // Opens the sheet on pageIndex and lets act work in it; the number of sheets run.
    int Run(int32_t& pageIndex, bool objectSnapPage, const std::function<void(wxDialog&)>& act)
    {
        ui::ScopedModalAnswer answer([&](wxDialog& d) {
            // Shown and given its events before act runs, so that clicks, focus and key presses
            // reach a visible dialog.
            d.Show();
            ui::RunPendingEvents();
            act(d);
            return d.GetReturnCode();
        });
        RunDrawOptionsSheet(nullptr, pageIndex, objectSnapPage);
        return answer.Count();
    }

    Zeichna::CDxfDraw draw;
    CountingView view;

private:
    bool m_pickAdd;
    bool m_highlight;
    Zeichna::CDxfDraw* m_drawing;
    COLORREF m_colours[4];
};

wxNotebook* Book(wxDialog& d)
{
    // Neither cast is checked at run time, so this may only be called with the options sheet.
    return static_cast<wxNotebook*>(static_cast<ui::PropertySheet&>(d).GetBookCtrl());
}

void Press(wxDialog& d, int id)
{
    ui::drive::Click(ui::FindControl(&d, id));
}

// The user picks a colour in one of the page's pickers.
void PickColour(wxDialog& d, int id, const wxColour& colour)
{
    auto* picker = ui::FindControlAs<wxColourPickerCtrl>(&d, id);
    ASSERT_NE(picker, nullptr);
    picker->SetColour(colour);
    // SetColour changes the control without sending an event, so the event that a user's choice
    // would cause is built and processed by hand. Without it the page would not learn of the
    // change.
    wxColourPickerEvent e(picker, picker->GetId(), colour);
    picker->GetEventHandler()->ProcessEvent(e);
    ui::RunPendingEvents();
}

TEST_F(DrawOptions, ObjectSnapCommandStartsOnPageOneAndTheSheetReopensWhereItWasClosed)
{
    // The fixture restores modes, colours and the drawing pointer but not the current action, so
    // this test keeps it and puts it back once the view is gone.
    const int32_t code = g_DrawHandler.GetCurrDrawAction();
    auto planView = std::make_unique<CColvexView>();
    // A pick left half done; opening the options must reset it to 0.
    g_nMBPickState = 3;
    std::vector<int> startedOn;
    auto closeOn = [&](int page, int button) {
        // page and button are copied because they are parameters of the outer lambda and are gone
        // when the inner one runs. startedOn is captured by reference and outlives both.
        return [&, page, button](wxDialog& d) {
            startedOn.push_back(Book(d)->GetSelection());
            static_cast<ui::PropertySheet&>(d).SetActivePage(page);
            Press(d, button);
        };
    };
    {
        ui::ScopedModalAnswer answer([&](wxDialog& d) {
            EXPECT_EQ(d.GetTitle(), "Drawing options");
            d.Show();
            ui::RunPendingEvents();
            wxNotebook* book = Book(d);
            EXPECT_EQ(book->GetPageCount(), 3u);
            EXPECT_EQ(book->GetPageText(0), "Snap and grid");
            EXPECT_EQ(book->GetPageText(1), "Object snap");
            EXPECT_EQ(book->GetPageText(2), "Drawing");
            startedOn.push_back(book->GetSelection());
            Press(d, ui::IDCANCEL);
            return d.GetReturnCode();
        });
        planView->OnDrawOptions(true);
        EXPECT_EQ(g_nMBPickState, 0) << "pending picks end first";
        EXPECT_EQ(planView->DrawOptionsPage(), 1);
        // Called without the object snap request, so it must open on the page the view remembered,
        // although the first sheet was cancelled.
        planView->OnDrawOptions();
        EXPECT_EQ(answer.Count(), 2);
        EXPECT_EQ(startedOn, (std::vector<int>{1, 1}));
    }
    planView.reset();
    g_DrawHandler.SetCurrDrawAction(code);

    int32_t page = 0;
    // The rows form a chain, since page carries over from one to the next. A row without the
    // object snap request starts where the row before closed: the third closes on 2, so the fourth
    // starts on 2. The fifth asks for object snap and starts on 1 although the fourth closed on 0.
    // Whether OK or Cancel closed the sheet makes no difference.
    for (auto [objectSnap, closeAt, button, expectedStart] : {std::tuple{true, 1, ui::IDCANCEL, 1},
                                                              {false, 1, ui::IDOK, 1},
                                                              {false, 2, ui::IDOK, 1},
                                                              {false, 0, ui::IDCANCEL, 2},
                                                              {true, 0, ui::IDOK, 1},
                                                              {false, 2, ui::IDCANCEL, 0}}) {
        SCOPED_TRACE(testing::Message() << objectSnap << " " << closeAt);
        startedOn.clear();
        Run(page, objectSnap, closeOn(closeAt, button));
        ASSERT_EQ(startedOn.size(), 1u);
        EXPECT_EQ(startedOn[0], expectedStart);
        EXPECT_EQ(page, closeAt);
    }
}

TEST_F(DrawOptions, ThePageShowsTheModesAndColoursAndHelpsOnItsControls)
{
    std::vector<std::pair<uint32_t, uint32_t>> help;
    // The handler refers to the local help vector, so it has to be removed before this test
    // returns.
    KZVLib::SetAppHelpHandler([&](uint32_t data, uint32_t command) { help.emplace_back(data, command); });
    int32_t page = 2;
    Run(page, false, [&](wxDialog& d) {
        auto* shift = ui::FindControlAs<wxCheckBox>(&d, CDrawOptionsPage::IDC_SHIFT_PICKADD);
        auto* highlight = ui::FindControlAs<wxCheckBox>(&d, CDrawOptionsPage::IDC_HIGHLIGHT);
        ASSERT_TRUE(shift && highlight);
        EXPECT_FALSE(shift->GetValue()) << "pick-add on: Shift is not needed to add";
        EXPECT_FALSE(highlight->GetValue());
        // The same colours the fixture set, now in red, green, blue order: 0x204080 must appear as
        // (0x80, 0x40, 0x20).
        const std::pair<int, wxColour> shown[] = {
            {CDrawOptionsPage::IDC_COLOR_UNSELGRIP, wxColour(0, 0, 0xff)},
            {CDrawOptionsPage::IDC_COLOR_SELGRIP, wxColour(0xff, 0, 0)},
            {CDrawOptionsPage::IDC_COLOR_HIGHLIGHT, wxColour(0, 0xff, 0)},
            {CDrawOptionsPage::IDC_COLOR_OSNAPMARKER, wxColour(0x80, 0x40, 0x20)},
        };
        for (const auto& [id, colour] : shown) {
            auto* picker = ui::FindControlAs<wxColourPickerCtrl>(&d, id);
            ASSERT_NE(picker, nullptr) << id;
            EXPECT_EQ(picker->GetColour(), colour) << id;
        }
        // The control gets the focus first, so that F1 asks for help on this check box and the
        // recorded id can be compared with its own.
        highlight->SetFocus();
        ui::RunPendingEvents();
        ui::drive::PressKey(highlight, WXK_F1);
        Press(d, ui::IDCANCEL);
    });
    KZVLib::SetAppHelpHandler(nullptr);
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0], std::make_pair(uint32_t(CDrawOptionsPage::IDC_HIGHLIGHT), uint32_t(KZVLib::HELP_CONTEXTPOPUP)));
}

TEST_F(DrawOptions, OnlyAppliedChangesTakeEffectAndOnlyANewColourRedraws)
{
    // One run of the sheet: which controls are changed, which button closes it, and what must have
    // changed by then. redraws counts the repaints of the whole run.
    struct Case {
        const char* name;
        bool toggleChecks;
        bool newMarker;
        int button;
        bool modesChanged;
        bool markerChanged;
        int redraws;
    };
    const Case cases[] = {
        {"cancel after every change", true, true, ui::IDCANCEL, false, false, 0},
        {"check boxes only", true, false, ui::IDOK, true, false, 0},
        {"marker colour only", false, true, ui::IDOK, false, true, 1},
        {"nothing changed", false, false, ui::IDOK, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, because a case closed with OK leaves its changes in the global
        // settings.
        g_DrawHandler.SetPickAdd(true);
        g_DrawHandler.SetHighlight(false);
        Zeichna::SetObjectSnapMarkerColor(0x204080);
        view.redraws = 0;
        int32_t page = 2;
        Run(page, false, [&](wxDialog& d) {
            wxWindow* apply = ui::FindControl(&d, ui::PropertySheet::kApplyId);
            if (c.toggleChecks) {
                Press(d, CDrawOptionsPage::IDC_SHIFT_PICKADD);
                Press(d, CDrawOptionsPage::IDC_HIGHLIGHT);
            }
            if (c.newMarker) PickColour(d, CDrawOptionsPage::IDC_COLOR_OSNAPMARKER, wxColour(0x10, 0x20, 0x30));
            // Checked before the closing button is pressed: Apply is enabled exactly when
            // something was changed, even in the case that is then cancelled.
            EXPECT_EQ(apply->IsEnabled(), c.toggleChecks || c.newMarker);
            Press(d, c.button);
        });
        // Pick-add starts on and highlight starts off, so toggling both boxes gives opposite
        // results: pick-add equals !modesChanged while highlight equals modesChanged.
        EXPECT_EQ(g_DrawHandler.GetPickAdd(), !c.modesChanged);
        EXPECT_EQ(g_DrawHandler.GetHighlight(), c.modesChanged);
        // The picked (0x10, 0x20, 0x30) is stored with blue in the high byte, as 0x302010.
        EXPECT_EQ(Zeichna::GetObjectSnapMarkerColor(), c.markerChanged ? 0x302010u : 0x204080u);
        EXPECT_EQ(Zeichna::GetUnselectedGripColor(), 0xff0000u);
        EXPECT_EQ(Zeichna::GetSelectedGripColor(), 0x0000ffu);
        EXPECT_EQ(Zeichna::GetHighlightColor(), 0x00ff00u);
        EXPECT_EQ(view.redraws, c.redraws);
    }
}

TEST_F(DrawOptions, AColourAppliedOnceDoesNotRedrawAgain)
{
    int32_t page = 2;
    Run(page, false, [&](wxDialog& d) {
        PickColour(d, CDrawOptionsPage::IDC_COLOR_UNSELGRIP, wxColour(1, 2, 3));
        Press(d, ui::PropertySheet::kApplyId);
        // Read while the sheet is still open: Apply alone stores the colour, with (1, 2, 3)
        // becoming 0x030201, and causes one redraw.
        EXPECT_EQ(view.redraws, 1);
        EXPECT_EQ(Zeichna::GetUnselectedGripColor(), 0x030201u);
        EXPECT_FALSE(ui::FindControl(&d, ui::PropertySheet::kApplyId)->IsEnabled());
        // Nothing has changed since Apply, so OK must close the sheet without a second redraw, and
        // the count stays at 1.
        Press(d, ui::IDOK);
    });
    EXPECT_EQ(view.redraws, 1);
}

} // namespace
