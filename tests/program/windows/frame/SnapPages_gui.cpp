/*
 * Tests the grid and object snap pages of the drawing options sheet, and the marker glyphs of the
 * snap modes. Run opens the real sheet on a chosen page, lets the test press controls, and returns
 * when OK or Cancel has ended it. The pages read from and write to two globals: g_DrawHandler for
 * snapping, and g_pRefreshParams for the visible grid. The fixture therefore gives both known
 * values and restores them, and it makes a counting viewport the active one so that repaints can
 * be checked.
 */
#include "program/windows/frame/ui/SnapPages.h"

#include "kzvlib/KZVHelp.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/UiApp.h"
#include "program/core/AppHelpers.h"
#include "program/app/ColvexApp.h"
#include "program/core/RefreshParams.h"
#include "program/windows/planview/DrawOptionsPages.h"
#include "program/windows/planview/ui/DrawOptionsSheet.h"
#include "tests/program/app/AppTestSupport.h"
#include "zeichna/render/RecordingDrawContext.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/Viewport.h"

#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

// Counts the repaints asked of the active viewport.
class CountingViewport : public Zeichna::Viewport {
public:
    CountingViewport(Zeichna::DrawContext& dc, Zeichna::DrawHandler& handler) : Viewport(dc, handler) {}
    // Only counts the request and draws nothing, so the tests need no real drawing surface.
    bool RedrawNotify(const Tensa::AxisAlignedBox3f*, bool) override
    {
        ++redraws;
        return true;
    }
    int redraws = 0;
};

// The draw handler's snap settings and the grid, known at the start and put
// back afterwards; a counting viewport is the active one.
class SnapPages : public AppTest {
protected:
    // The initialisers save the handler's state before the body overwrites it. The starting values
    // are a visible grid of 1 m, a snap spacing of 0.5 m, both snap switches on and no object snap
    // mode.
    SnapPages()
        : m_snapFlags(g_DrawHandler.GetSnapFlags()), m_snapUnit(g_DrawHandler.GetSnapUnit()),
          m_modes(g_DrawHandler.GetRunningObjectSnapModes()), m_viewport(g_DrawHandler.GetActiveViewport()),
          m_m2Ft(g_m2Ft)
    {
        // Parameters are created only if none exist yet. The next line already reads through
        // g_pRefreshParams, so constructing the object has to set that pointer.
        if (!g_pRefreshParams) m_params = std::make_unique<CRefreshParams>();
        m_grid = {g_pRefreshParams->m_bShowGrid, g_pRefreshParams->m_nGridMode, g_pRefreshParams->m_dGridSize};
        g_pRefreshParams->m_bShowGrid = 1;
        g_pRefreshParams->m_nGridMode = 0;
        g_pRefreshParams->m_dGridSize = 1.0;
        g_DrawHandler.EnableSnapGrid(true);
        g_DrawHandler.EnableSnapObjects(true);
        g_DrawHandler.SetSnapUnit(0.5f);
        g_DrawHandler.SetRunningObjectSnapModes(0);
        g_DrawHandler.SetActiveViewport(&viewport);
    }
    // The old viewport goes back first, because the counting one dies with the fixture and the
    // handler must not keep pointing at it. Parameters the fixture created are still alive here,
    // since members are destroyed after this body.
    ~SnapPages() override
    {
        g_DrawHandler.SetActiveViewport(m_viewport);
        // In the saved flags, bit 0 is the grid snap and bit 1 the object snap.
        g_DrawHandler.EnableSnapGrid((m_snapFlags & 1u) != 0);
        g_DrawHandler.EnableSnapObjects((m_snapFlags & 2u) != 0);
        g_DrawHandler.SetSnapUnit(m_snapUnit);
        g_DrawHandler.SetRunningObjectSnapModes(m_modes);
        g_pRefreshParams->m_bShowGrid = m_grid.show;
        g_pRefreshParams->m_nGridMode = m_grid.mode;
        g_pRefreshParams->m_dGridSize = m_grid.size;
        g_m2Ft = m_m2Ft;
    }

    // Opens the sheet on page and lets act work in it.
    void Run(int32_t page, const std::function<void(wxDialog&)>& act)
    {
        // The sheet is shown and its events are run before act starts, so the controls are ready
        // for clicks and focus. act itself must press OK or Cancel, as its result is what the
        // sheet returns.
        ui::ScopedModalAnswer answer([&](wxDialog& d) {
            d.Show();
            ui::RunPendingEvents();
            act(d);
            return d.GetReturnCode();
        });
        RunDrawOptionsSheet(nullptr, page, false);
        // Guards against the sheet not opening, in which case the checks inside act would silently
        // not run.
        EXPECT_EQ(answer.Count(), 1);
    }

    Zeichna::RecordingDrawContext dc;
    CountingViewport viewport{dc, g_DrawHandler};

private:
    struct Grid {
        int32_t show;
        int32_t mode;
        double size;
    };
    uint32_t m_snapFlags;
    float m_snapUnit;
    uint32_t m_modes;
    Zeichna::Viewport* m_viewport;
    double m_m2Ft;
    // Stays empty when parameters existed before the test; otherwise it owns the ones in use.
    std::unique_ptr<CRefreshParams> m_params;
    Grid m_grid{};
};

void Press(wxDialog& d, int id)
{
    ui::drive::Click(ui::FindControl(&d, id));
}

// The cast is unchecked, so d must be the property sheet that Run passes in.
ui::PropertyPage* Page(wxDialog& d, int index)
{
    return static_cast<ui::PropertySheet&>(d).GetPage(index);
}

// A missing control gives a text that no check expects, so the test fails with a readable message
// and does not crash.
wxString Text(wxDialog& d, int id)
{
    auto* edit = ui::FindControlAs<wxTextCtrl>(&d, id);
    return edit ? edit->GetValue() : wxString("(none)");
}

// Uses a non-fatal check because the fatal ones cannot be used in a function that returns a value.
// A missing box counts as not ticked.
bool Checked(wxDialog& d, int id)
{
    auto* check = ui::FindControlAs<wxCheckBox>(&d, id);
    EXPECT_NE(check, nullptr) << id;
    return check && check->GetValue();
}

TEST_F(SnapPages, ImperialUnitsShowTheSpacingsInFeet)
{
    app.m_nUnitWay = 1;
    // Feet per metre: the 1 m grid shows as 3.28084 and the 0.5 m snap spacing as 1.64042.
    g_m2Ft = 3.280839895013123;
    Run(kSnapGridPage, [&](wxDialog& d) {
        EXPECT_EQ(Text(d, CSnapGridPage::IDC_GRID_UNIT), "3.28084");
        EXPECT_EQ(Text(d, CSnapGridPage::IDC_SNAP_UNIT), "1.64042");
        for (int id : {CSnapGridPage::IDC_SNAP_UNIT_LABEL, CSnapGridPage::IDC_GRID_UNIT_LABEL})
            EXPECT_EQ(ui::FindControlAs<wxStaticText>(&d, id)->GetLabel(), "ft");
        EXPECT_TRUE(Checked(d, CSnapGridPage::IDC_SNAP_ON));
        EXPECT_TRUE(Checked(d, CSnapGridPage::IDC_GRID_ON));
        EXPECT_FALSE(Checked(d, CSnapGridPage::IDC_GRID_LINES));
        EXPECT_EQ(ui::FindControl(&d, CSnapGridPage::IDC_SNAP_ON)->GetLabel(), "Snap on");
        // One foot of grid, typed in feet, is stored in metres.
        ui::drive::TypeOver(ui::FindControl(&d, CSnapGridPage::IDC_GRID_UNIT), "1");
        Press(d, ui::IDOK);
    });
    EXPECT_NEAR(g_pRefreshParams->m_dGridSize, 0.3048, 1e-12);
    // The changed grid asks for exactly one repaint.
    EXPECT_EQ(viewport.redraws, 1);
}

// The four blocks build on each other: settings carry over and the repaint count is never reset,
// so the expected totals run 0, 1, 2, 2. Moving or removing a block changes the numbers after it.
TEST_F(SnapPages, OnlyAChangedGridRedrawsAndTheSpacingsKeepTheirTypes)
{
    app.m_nUnitWay = 0;
    g_m2Ft = 1;
    {
        SCOPED_TRACE("unchanged");
        Run(kSnapGridPage, [&](wxDialog& d) {
            EXPECT_EQ(ui::FindControlAs<wxStaticText>(&d, CSnapGridPage::IDC_GRID_UNIT_LABEL)->GetLabel(), "m");
            Press(d, ui::IDOK);
        });
        EXPECT_EQ(viewport.redraws, 0);
    }
    {
        SCOPED_TRACE("grid lines only");
        Run(kSnapGridPage, [&](wxDialog& d) {
            Press(d, CSnapGridPage::IDC_GRID_LINES);
            // The click alone marks the page as modified, before anything is stored.
            EXPECT_TRUE(Page(d, kSnapGridPage)->IsModified());
            Press(d, ui::IDOK);
        });
        EXPECT_EQ(viewport.redraws, 1);
        EXPECT_EQ(g_pRefreshParams->m_nGridMode, 1);
        EXPECT_EQ(g_pRefreshParams->m_bShowGrid, 1);
    }
    {
        SCOPED_TRACE("spacings and snap switch; the viewport is not the snap grid's");
        Run(kSnapGridPage, [&](wxDialog& d) {
            ui::drive::TypeOver(ui::FindControl(&d, CSnapGridPage::IDC_SNAP_UNIT), "0.1");
            ui::drive::TypeOver(ui::FindControl(&d, CSnapGridPage::IDC_GRID_UNIT), "0.1");
            Press(d, CSnapGridPage::IDC_SNAP_ON);
            Press(d, ui::IDOK);
        });
        // The snap spacing is held as float, so the exact comparison needs 0.1f; the same typed
        // text gives the double 0.1 for the grid.
        EXPECT_EQ(g_DrawHandler.GetSnapUnit(), 0.1f);
        EXPECT_EQ(g_pRefreshParams->m_dGridSize, 0.1) << "the grid keeps double precision";
        EXPECT_FALSE(g_DrawHandler.IsSnapGridEnabled());
        // One repaint for this block, although two spacings and a switch changed.
        EXPECT_EQ(viewport.redraws, 2);
    }
    {
        SCOPED_TRACE("cancel");
        Run(kSnapGridPage, [&](wxDialog& d) {
            Press(d, CSnapGridPage::IDC_GRID_ON);
            Press(d, ui::IDCANCEL);
        });
        // The grid switch was clicked off and then cancelled, so it is still 1 and no repaint
        // follows.
        EXPECT_EQ(g_pRefreshParams->m_bShowGrid, 1);
        EXPECT_EQ(viewport.redraws, 2);
    }
}

TEST_F(SnapPages, ASpacingOutOfRangeIsRefusedAndThePageStaysOpen)
{
    app.m_nUnitWay = 0;
    g_m2Ft = 1;
    for (int id : {CSnapGridPage::IDC_SNAP_UNIT, CSnapGridPage::IDC_GRID_UNIT}) {
        SCOPED_TRACE(id);
        // Both passes share one message service, and the check below expects a single message from
        // this pass.
        messages.service.shown.clear();
        Run(kSnapGridPage, [&](wxDialog& d) {
            // Half the lower limit of 0.0001; the message has to name that limit and the upper
            // one, 1000.
            ui::drive::TypeOver(ui::FindControl(&d, id), "0.00005");
            Press(d, ui::IDOK);
            EXPECT_TRUE(d.IsShown()) << "the sheet stays open";
            // If this fails it leaves only the lambda, not the test, and the message below is not
            // indexed.
            ASSERT_EQ(messages.service.shown.size(), 1u);
            const std::wstring text = messages.service.shown[0].text;
            EXPECT_NE(text.find(L"0.0001"), std::wstring::npos) << text;
            EXPECT_NE(text.find(L"1000"), std::wstring::npos) << text;
            // The refused OK left the sheet open, so it has to be ended by Cancel for Run to
            // return.
            Press(d, ui::IDCANCEL);
        });
        EXPECT_EQ(g_DrawHandler.GetSnapUnit(), 0.5f);
        EXPECT_EQ(g_pRefreshParams->m_dGridSize, 1.0);
    }
}

TEST_F(SnapPages, ModeChecksReachTheHandlerOnlyOnApply)
{
    // One mode is on from the start, to show that the page loads it and that OK does not lose it.
    g_DrawHandler.EnableRunningObjectSnap(2, true);
    Run(kObjectSnapPage, [&](wxDialog& d) {
        EXPECT_TRUE(Checked(d, CObjectSnapPage::IDC_OSNAP_ON));
        EXPECT_TRUE(Checked(d, CObjectSnapPage::kModeCheck[2]));
        EXPECT_FALSE(Checked(d, CObjectSnapPage::kModeCheck[0]));
        EXPECT_EQ(ui::FindControl(&d, CObjectSnapPage::kModeCheck[6])->GetLabel(), "&Intersection");
        // Endpoint on and off again; nearest on; the master switch off.
        Press(d, CObjectSnapPage::kModeCheck[0]);
        Press(d, CObjectSnapPage::kModeCheck[0]);
        Press(d, CObjectSnapPage::kModeCheck[8]);
        Press(d, CObjectSnapPage::IDC_OSNAP_ON);
        EXPECT_TRUE(Page(d, kObjectSnapPage)->IsModified());
        EXPECT_FALSE(g_DrawHandler.IsRunningObjectSnapEnabled(8)) << "nothing before OK";
        Press(d, ui::IDOK);
    });
    // Goes through every mode, so a box wired to the wrong mode shows up: 2 was on before, 8 was
    // ticked, and 0 was clicked twice and ends as it began.
    for (int mode = 0; mode < CObjectSnapPage::kModeCount; ++mode)
        EXPECT_EQ(g_DrawHandler.IsRunningObjectSnapEnabled(mode), mode == 2 || mode == 8) << mode;
    EXPECT_FALSE(g_DrawHandler.IsSnapObjectsEnabled());
}

// Each case starts from a set of mode bits and presses one button. The page may count as modified
// only if at least one box changed, so clearing an empty set or selecting a full one must not mark
// it.
TEST_F(SnapPages, SelectAllAndClearAllMarkThePageOnlyWhenTheyChangeSomething)
{
    struct Case {
        uint32_t modes;
        int button;
        bool marks;
        bool after;
    };
    // One bit for each mode; it is also the mask for the check after OK, which ignores higher
    // bits.
    const uint32_t all = (1u << CObjectSnapPage::kModeCount) - 1;
    for (const Case& c : {Case{0, CObjectSnapPage::IDC_CLEAR_ALL, false, false},
                          Case{1u << 5, CObjectSnapPage::IDC_CLEAR_ALL, true, false},
                          Case{all, CObjectSnapPage::IDC_SELECT_ALL, false, true},
                          Case{1u << 10, CObjectSnapPage::IDC_SELECT_ALL, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.modes << " " << c.button);
        g_DrawHandler.SetRunningObjectSnapModes(c.modes);
        // Starts with the master switch off, so a button that turned it on along with the modes
        // would be noticed.
        g_DrawHandler.EnableSnapObjects(false);
        Run(kObjectSnapPage, [&](wxDialog& d) {
            Press(d, c.button);
            EXPECT_EQ(Page(d, kObjectSnapPage)->IsModified(), c.marks);
            for (int id : CObjectSnapPage::kModeCheck) EXPECT_EQ(Checked(d, id), c.after) << id;
            EXPECT_FALSE(Checked(d, CObjectSnapPage::IDC_OSNAP_ON)) << "the master switch stays";
            Press(d, ui::IDOK);
        });
        EXPECT_EQ(g_DrawHandler.GetRunningObjectSnapModes() & all, c.after ? all : 0u);
        EXPECT_FALSE(g_DrawHandler.IsSnapObjectsEnabled());
    }
}

TEST_F(SnapPages, HelpOnAControlPopsUpItsContext)
{
    std::vector<std::pair<uint32_t, uint32_t>> help;
    // Replaces the help viewer with a recorder that notes the context number and the command of
    // each call.
    KZVLib::SetAppHelpHandler([&](uint32_t data, uint32_t command) { help.emplace_back(data, command); });
    for (auto [page, id] : {std::pair{kSnapGridPage, int(CSnapGridPage::IDC_GRID_LINES)},
                            {kObjectSnapPage, CObjectSnapPage::kModeCheck[3]}}) {
        // Copying id into a capture of its own is needed because lambdas could not capture
        // structured bindings before C++20.
        Run(page, [&, id = id](wxDialog& d) {
            wxWindow* control = ui::FindControl(&d, id);
            ASSERT_NE(control, nullptr);
            // The control gets the focus first, so that F1 is handled as a request about this
            // control.
            control->SetFocus();
            ui::RunPendingEvents();
            ui::drive::PressKey(control, WXK_F1);
            Press(d, ui::IDCANCEL);
        });
    }
    // The handler refers to the local vector, so it must be removed before the test returns.
    KZVLib::SetAppHelpHandler(nullptr);
    const uint32_t popup = KZVLib::HELP_CONTEXTPOPUP;
    // Exactly one popup per page, in the order opened, each with the context number of its own
    // control.
    EXPECT_EQ(help, (std::vector<std::pair<uint32_t, uint32_t>>{{7354u, popup}, {7364u, popup}}));
}

// A glyph is a list of 16-bit rows, one bit per column, so its width cannot exceed sixteen. As an
// example, the row 0x1ff8 has bits 3 to 12 set, a line of ten pixels.
TEST(SnapMarkerGlyphs, ElevenDistinctMarkersWithinSixteenColumns)
{
    std::set<SnapGlyph> seen;
    for (int i = 0; i < CObjectSnapPage::kModeCount; ++i) {
        const SnapGlyph& g = SnapMarkerGlyph(i);
        int pixels = 0;
        for (uint16_t row : g)
            for (int x = 0; x < 16; ++x) pixels += (row >> x) & 1;
        // The lower bound catches an empty or nearly empty marker.
        EXPECT_GT(pixels, 10) << i;
        // The set refuses a glyph it already holds, which is how a duplicate is found.
        EXPECT_TRUE(seen.insert(g).second) << i << " repeats another marker";
    }
    // The endpoint square's top edge.
    EXPECT_EQ(SnapMarkerGlyph(0)[2], uint16_t(0x1ff8));
}

} // namespace
