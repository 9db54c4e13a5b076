/*
 * Drives the plan view's commands for dialogs, tool windows and options pages through OnCommand
 * and OnUpdateCommand, with recording fakes where the real windows would open. The fixture empties
 * the process-wide hook table before it creates the view, and a test fills in the openers it
 * needs. After a command runs, the test compares what the hooks or fake windows recorded with
 * g_bModified, which marks an undo step, and with the window's redraw count. Hooks, tool slots and
 * window links are global state, so whatever a test installs has to be taken out before the
 * objects behind it go.
 */
#include "platform/gdi/Gdi.h"
#include "program/app/ToolWindows.h"
#include "program/core/RefreshParams.h"
#include "program/core/SceneDrawing.h"
#include "program/windows/planview/DialogCommandHooks.h"
#include "program/windows/planview/SceneLinks.h"
#include "program/windows/planview/ViewWindowLinks.h"
#include "program/project/UndoRedo.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "zeichna/document/DxfDraw.h"

#include <string>
#include <vector>

namespace {

// A tool window that remembers what was asked of it, in order.
class FakeToolWindow : public ToolWindow {
public:
    bool IsOpen() const override { return true; }
    bool IsVisible() const override { return visible; }
    int32_t Show(int32_t code) override
    {
        // Any code other than kShowHide counts as showing, so the tests do not depend on which
        // show code a command picks. The result is the visibility before the call.
        const bool was = visible;
        visible = code != kShowHide;
        calls.push_back(visible ? "show" : "hide");
        return was;
    }
    bool Enable(bool) override { return true; }
    void Close() override {}
    void Destroy() override {}
    void Update() override { calls.push_back("update"); }
    void SetTextFont(const gdi::LOGFONTW& font, bool refresh) override
    {
        // Height and refresh flag go into one string, so a single comparison checks both: height
        // -13 with a refresh gives "font -13 refresh".
        calls.push_back(std::string("font ") + std::to_string(font.lfHeight) + (refresh ? " refresh" : ""));
    }

    bool visible = false;
    std::vector<std::string> calls;
};

// Answering that the window exists is enough for the command states; no window has to be created.
class OpenWindowLink : public ViewWindowLink {
public:
    bool Exists() override { return true; }
};

class DialogCommands : public CarTest, public ColvexViewFixture {
protected:
    DialogCommands() : m_savedHooks(TheDialogCommandHooks()), m_savedFont(g_ViewTextFont)
    {
        // The hooks and the font were already copied in the initializer list, before anything here
        // changes them. Undo is switched off, so these tests see an undo step through g_bModified
        // alone.
        m_undoOn = g_bUndoOn;
        g_bUndoOn = 0;
        TheDialogCommandHooks() = DialogCommandHooks();
        Create();
    }
    // Runs before the base fixtures are torn down, while g_nCars still covers the cars a test
    // made, so their data sets can be freed through it. The keep-results flag is not saved but set
    // back to 0.
    ~DialogCommands() override
    {
        TheDialogCommandHooks() = m_savedHooks;
        g_ViewTextFont = m_savedFont;
        g_bUndoOn = m_undoOn;
        g_bKeepForwardResults = 0;
        for (int i = 0; i < g_nCars; ++i) g_Cars[i].FreeAllDataSets();
    }

    // Asks with a fresh ViewCmdUI each time, so no state carries over from an earlier query. The
    // expectation fails if the view does not know the id, which tells an unhandled command from a
    // disabled one.
    ViewCmdUI Update(int32_t id)
    {
        ViewCmdUI ui;
        EXPECT_TRUE(view->OnUpdateCommand(id, ui)) << id;
        return ui;
    }
    void Run(int32_t id) { EXPECT_TRUE(view->OnCommand(id)) << id; }
    // Fills g_Cars from index 0 and sets the count afterwards, so a second call makes the same
    // places anew instead of adding to them. n must fit both the array and int16_t.
    void AddCars(int n)
    {
        for (int i = 0; i < n; ++i) MakeCar(g_Cars[i]);
        g_nCars = static_cast<int16_t>(n);
    }

private:
    DialogCommandHooks m_savedHooks;
    gdi::LOGFONTW m_savedFont;
    int32_t m_undoOn = 1;
};

TEST_F(DialogCommands, VehicleDialogsNeedVehicles)
{
    // These ids are disabled without a vehicle. 339 is checked beside them as the contrast: it
    // stays enabled with none.
    const int32_t needCars[] = {383, 150, 347, 7142, 32847};
    for (int32_t id : needCars) EXPECT_FALSE(Update(id).enabled) << id;
    EXPECT_TRUE(Update(339).enabled);
    AddCars(1);
    for (int32_t id : needCars) EXPECT_TRUE(Update(id).enabled) << id;

    // The print-comment window keeps the shape dialog away, vehicles or not.
    OpenWindowLink printComment;
    SetViewWindow(ViewWindowKind::PrintComment, &printComment);
    EXPECT_FALSE(Update(383).enabled);
    EXPECT_TRUE(Update(150).enabled);
    // Takes the link out while printComment still exists, and shows that 383 comes back as soon as
    // the window is gone.
    SetViewWindow(ViewWindowKind::PrintComment, nullptr);
    EXPECT_TRUE(Update(383).enabled);
}

TEST_F(DialogCommands, VehicleAdministrationOnlyWhileEveryVehicleIsAtItsStart)
{
    AddCars(2);
    // Start and current position are the same data set, which is what being at the start means for
    // the command.
    for (int i = 0; i < 2; ++i) {
        CDataSet* start = g_Cars[i].CreateDataSet();
        g_Cars[i].AddDataSetAtEnd(start);
        g_Cars[i].SetInitialPos(start);
        g_Cars[i].SetCurrentPos(start);
    }
    EXPECT_TRUE(Update(7142).enabled);
    // Just the second car moves on, to a data set at 0.5; one vehicle away from its start is
    // enough to disable the command.
    CDataSet* later = g_Cars[1].CreateDataSet();
    later->time = 0.5;
    g_Cars[1].AddDataSetAtEnd(later);
    g_Cars[1].SetCurrentPos(later);
    EXPECT_FALSE(Update(7142).enabled);
    // Moving the current position back is sufficient, although the later data set still belongs to
    // the car.
    g_Cars[1].SetCurrentPos(g_Cars[1].GetInitialPos());
    EXPECT_TRUE(Update(7142).enabled);
    // Kept results count as having left the start.
    g_bKeepForwardResults = 1;
    EXPECT_FALSE(Update(7142).enabled);
}

TEST_F(DialogCommands, OpenDialogsAreTicked)
{
    AddCars(1);
    FakeToolWindow shape, values, editor;
    const struct {
        int32_t id;
        ToolSlot slot;
        FakeToolWindow* window;
    } cases[] = {{383, ToolSlot::CarShapeDlg, &shape},
                 {150, ToolSlot::BaseValuesDlg, &values},
                 {347, ToolSlot::SequenceEditor, &editor}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Asked before the window is registered, so the tick that follows can come only from the
        // window in this slot.
        EXPECT_FALSE(Update(c.id).checked);
        ToolWindowRegistration open(c.slot, c.window);
        EXPECT_TRUE(Update(c.id).checked);
    }
}

TEST_F(DialogCommands, EachCommandCallsItsOpenerOverTheView)
{
    AddCars(1);
    std::vector<std::string> opened;
    // Builds an opener that checks its parent and notes its name. The name is captured by value
    // because record has returned by the time the opener runs; the list is captured by reference
    // so that the openers share it.
    auto record = [&](const char* name) {
        return [&opened, name, this](PlanViewWindow* parent) {
            EXPECT_EQ(parent, &window) << name;
            opened.push_back(name);
        };
    };
    DialogCommandHooks& hooks = TheDialogCommandHooks();
    hooks.carShapeDialog = record("shape");
    hooks.baseValuesDialog = record("base values");
    hooks.sequenceEditor = record("sequences");
    hooks.traceSelection = record("traces");
    hooks.vehicleAdmin = record("vehicles");
    hooks.tyreModels = record("tyres");

    // The two flags are independent: 7142 repaints without an undo step, 383 makes an undo step
    // without a repaint, and 32847 does both.
    const struct {
        int32_t id;
        const char* opener;
        bool undoStep, repaint;
    } cases[] = {
        {383, "shape", true, false},  {150, "base values", true, false}, {347, "sequences", true, false},
        {339, "traces", true, false}, {7142, "vehicles", false, true},   {32847, "tyres", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        opened.clear();
        // Cleared for each case, since the flag would otherwise still be 1 from the case before
        // and hide a missing undo step.
        g_bModified = 0;
        const int redraws = window.m_nRedraws;
        Run(c.id);
        EXPECT_EQ(opened, std::vector<std::string>{c.opener});
        EXPECT_EQ(g_bModified, c.undoStep ? 1 : 0);
        EXPECT_EQ(window.m_nRedraws > redraws, c.repaint);
    }

    // Without an opener nothing opens; the bookkeeping still runs.
    TheDialogCommandHooks() = DialogCommandHooks();
    g_bModified = 0;
    Run(32847);
    EXPECT_EQ(g_bModified, 1);
}

TEST_F(DialogCommands, ToolWindowsToggle)
{
    // The last field tells whether a visible window ticks its command. For 386 it does not, so its
    // tick is expected to stay off even while the window shows.
    const struct {
        int32_t id;
        ToolSlot slot;
        bool ticked;
    } cases[] = {{530, ToolSlot::View3DWnd, true},
                 {7032, ToolSlot::SideViewWnd, true},
                 {8111, ToolSlot::AxleLoadWnd, true},
                 {7130, ToolSlot::FiniteElementWnd, true},
                 {386, ToolSlot::RecorderWnd, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Absent: nothing to show, the command still offered.
        Run(c.id);
        EXPECT_TRUE(Update(c.id).enabled);
        EXPECT_FALSE(Update(c.id).checked);

        FakeToolWindow tool;
        ToolWindowRegistration open(c.slot, &tool);
        Run(c.id);
        EXPECT_TRUE(tool.visible);
        EXPECT_EQ(Update(c.id).checked, c.ticked);
        Run(c.id);
        EXPECT_FALSE(tool.visible);
        EXPECT_FALSE(Update(c.id).checked);
        // Comparing the whole list also rules out further calls, such as an update on showing.
        EXPECT_EQ(tool.calls, (std::vector<std::string>{"show", "hide"}));
    }
}

TEST_F(DialogCommands, ValuesWindowTakesTheViewFontAndNewTextBeforeItShows)
{
    g_ViewTextFont.lfHeight = -13;
    FakeToolWindow values;
    ToolWindowRegistration open(ToolSlot::ValuesWnd, &values);
    // The first run shows the window and accounts for three of the four recorded calls; the second
    // adds just "hide", so hiding touches neither font nor text.
    Run(342);
    EXPECT_TRUE(Update(342).checked);
    Run(342);
    EXPECT_FALSE(Update(342).checked);
    EXPECT_EQ(values.calls, (std::vector<std::string>{"font -13 refresh", "update", "show", "hide"}));
}

// Installs an options opener that notes page and parent choice and returns answerOk. The base
// constructor has emptied the table by then, so the opener survives, and the base destructor drops
// it by restoring the saved hooks.
class OptionsCommands : public DialogCommands {
protected:
    OptionsCommands()
    {
        TheDialogCommandHooks().optionsSheet = [this](OptionsPage page, bool overMainWindow) {
            sheets.push_back({page, overMainWindow});
            return answerOk;
        };
    }

    struct Sheet {
        OptionsPage page;
        bool overMainWindow;
        bool operator==(const Sheet&) const = default;
    };
    std::vector<Sheet> sheets;
    // What the opener returns: true for OK, false for Cancel.
    bool answerOk = false;
};

TEST_F(OptionsCommands, EachCommandOpensItsPageAndTheViewRepaintsEitherWay)
{
    const struct {
        int32_t id;
        Sheet sheet;
        bool undoStep;
    } cases[] = {
        {118, {OptionsPage::Simulation, true}, true},
        {312, {OptionsPage::Refresh, false}, false},
        {325, {OptionsPage::Colours, false}, false},
        {121, {OptionsPage::Remembered, true}, true},
    };
    // Both answers run through the same table, because the undo step and the repaint must not
    // depend on how the sheet was closed.
    for (const bool ok : {false, true}) {
        answerOk = ok;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.id) + (ok ? " OK" : " Cancel"));
            sheets.clear();
            g_bModified = 0;
            const int redraws = window.m_nRedraws;
            EXPECT_TRUE(Update(c.id).enabled);
            Run(c.id);
            EXPECT_EQ(sheets, std::vector<Sheet>{c.sheet});
            EXPECT_EQ(g_bModified, c.undoStep ? 1 : 0);
            EXPECT_GT(window.m_nRedraws, redraws);
        }
    }
}

TEST_F(OptionsCommands, RefreshPageRedrawsSideAndThreeDWindowsOnlyAfterOkWithItsOption)
{
    CRefreshParams params;
    CRefreshParams* const saved = g_pRefreshParams;
    g_pRefreshParams = &params;
    FakeToolWindow side, view3d;
    // Both windows are registered but the test never shows them, so the update is expected for
    // hidden windows too.
    ToolWindowRegistration a(ToolSlot::SideViewWnd, &side), b(ToolSlot::View3DWnd, &view3d);
    const struct {
        const char* name;
        bool ok;
        // Bit 0x8 decides. 0x8 | 0x1 is 9 and contains it, so each window gets one call; 0x7 has
        // the three lower bits but not this one, so there is none.
        int16_t when2Save;
        int32_t command;
        size_t updates;
    } cases[] = {
        {"OK with the option", true, 0x8 | 0x1, 312, 1},
        {"OK without it", true, 0x7, 312, 0},
        {"Cancel", false, 0x8, 312, 0},
        {"another page", true, 0x8, 325, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        side.calls.clear();
        view3d.calls.clear();
        answerOk = c.ok;
        params.m_nWhen2Save = c.when2Save;
        Run(c.command);
        EXPECT_EQ(side.calls.size(), c.updates);
        EXPECT_EQ(view3d.calls.size(), c.updates);
    }
    // params is a local object, so the global pointer must leave it before the test returns.
    g_pRefreshParams = saved;
}

TEST_F(OptionsCommands, RefreshPageIsNotOfferedWhileABodyDrawingIsEdited)
{
    // A drawing other than null means that a body is being edited; which drawing it is does not
    // matter here.
    struct EditingLink : PlanViewSceneLink {
        Zeichna::CDxfDraw* EditedCarDrawing() override { return &g_DxfDraw; }
    } editing;
    ScopedPlanViewLink<PlanViewSceneLink> link(&editing);
    EXPECT_FALSE(Update(312).enabled);
    EXPECT_TRUE(Update(325).enabled);
}

} // namespace
