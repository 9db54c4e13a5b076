/*
 * Exercises the plan view's commands for grid, display switches, edit modes, pictures, selection
 * and settings against the program's global state. Each test sets up that state, sends a command
 * through Run and reads the result from the refresh parameters, the draw handler, the picture list
 * or the redraw count. Update asks for the command's enabled and ticked state. Undo is on here, so
 * the action number of a step can be read back from the snapshot it wrote. The fixture owns the
 * application, refresh parameters and frame that the globals point to, and it must detach those
 * globals before its members are destroyed.
 */
#include "platform/fw/Profile.h"
#include "program/core/AppFrameLink.h"
#include "program/app/ColvexApp.h"
#include "program/app/LibraryPictures.h"
#include "platform/fw/CodePage.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/core/RasterImages.h"
#include "program/core/RefreshParams.h"
#include "program/core/SceneDrawing.h"
#include "program/windows/planview/DisplayLinks.h"
#include "program/windows/planview/SceneLinks.h"
#include "program/project/ProjectFile.h"
#include "program/project/UndoRedo.h"
#include "program/model/vehicle/Car.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "tests/support/BmpBytes.h"
#include "tests/zeichna/tools/RecordingDialogs.h"
#include "zeichna/document/BmpFile.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/tools/DrawAction.h"
#include "zeichna/tools/DrawHandler.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

// A main frame with a menu bar of eleven menus, recorded by places.
class MenuFrame : public AppFrameLink {
public:
    bool HasMainFrame() override { return mainFrame; }
    int ComboCarIndex() override { return car; }
    // The sign carries the direction: showing bar 353 is noted as 353, hiding it as -353.
    void ShowToolbarResource(int resource, bool show) override { bars.push_back(show ? resource : -resource); }
    bool HasMenu() override { return menu; }
    void SetMenuItemText(int m, int item, const std::wstring& text) override { texts.push_back({m, item, text}); }
    void EnableMenu(int m, bool enable) override { enabled[m] = enable ? 1 : 0; }
    void DrawMenuBar() override { ++drawn; }

    struct Text {
        int menu, item;
        std::wstring text;
    };
    bool mainFrame = true, menu = true;
    int car = 0;
    std::vector<int> bars;
    std::vector<Text> texts;
    // -1 means the menu was never touched, 0 greyed and 1 enabled. Tests write -1 back to find out
    // whether a later update sets the place again. The index must be 0 to 10.
    int enabled[11] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int drawn = 0;
};

// With a null drawing the link reports that no body is being edited, so a test can install it once
// and switch the state by setting the pointer.
class EditedBody : public PlanViewSceneLink {
public:
    Zeichna::CDxfDraw* EditedCarDrawing() override { return drawing; }
    Zeichna::CDxfDraw* drawing = nullptr;
};

class DefaultSettings : public PlanViewSettingsLink {
public:
    // The parameter works both ways: preset keeps what the command passed in, and choice is
    // written back whatever the result is. A cancelled dialog therefore still hands over a changed
    // choice.
    int DefaultSettingsDialog(int32_t& directX) override
    {
        preset = directX;
        directX = choice;
        return result;
    }
    int32_t preset = -1, choice = 0;
    int result = fw::IDCANCEL;
};

// Keeps the rectangles in order, because the order tells a teardown from a new set-up.
class RenderRects : public PlanViewRenderLink {
public:
    void SetRenderRect(const RECT& rect) override { rects.push_back(rect); }
    std::vector<RECT> rects;
};

// Notes the key and reports it as handled, which shows whether a command was passed on to the
// active tool.
class DeleteKeyTool : public Zeichna::DrawAction {
public:
    DeleteKeyTool() : DrawAction(&g_DrawHandler) {}
    bool KeyPressed(unsigned key, unsigned) override
    {
        keys.push_back(key);
        return true;
    }
    std::vector<unsigned> keys;
};

class DisplayCommands : public CarTest, public ColvexViewFixture {
protected:
    DisplayCommands() : m_savedRefresh(g_pRefreshParams), m_undoOn(g_bUndoOn)
    {
        g_pRefreshParams = &refresh;
        g_bUndoOn = 1;
        // Brings the counter back to its first snapshot, so UndoSteps starts at 0 in each test.
        g_UndoRedo.Reset();
        g_bModified = 0;
        g_bRasterImagesChanged = 0;
        SetFrameLink(&frame);
        Create();
        // Makes the project drawing the active one, the known start against which the tests
        // compare GetDxfPointer.
        m_app.SetActiveDxf(&g_DxfDraw);
        g_DrawHandler.SetAction(nullptr, 0);
    }
    // The globals are detached here because refresh, frame and m_app are members and die right
    // after this body. That includes the active drawing, which may still be one of the polygon
    // drawings inside m_app.
    ~DisplayCommands() override
    {
        g_DrawHandler.SetAction(nullptr, 0);
        g_bEditFollowPath = g_bFrictionPolyMode = g_bSlopePolyMode = 0;
        m_app.SetActiveDxf(&g_DxfDraw);
        SetFrameLink(nullptr);
        g_DxfDraw.ClearAll();
        g_UndoRedo.Reset();
        g_bUndoOn = m_undoOn;
        g_bRasterImagesChanged = 0;
        g_pRefreshParams = m_savedRefresh;
        // The grid test may leave these at feet, so both factors return to 1.0 together.
        g_Ft2m = g_m2Ft = 1.0;
        g_bDefaultBodyStyle = 0;
    }

    // ASSERT_TRUE leaves just this helper, not the calling test, so the checks after a failed Run
    // still execute.
    void Run(int32_t id) { ASSERT_TRUE(view->OnCommand(id)) << id; }
    ViewCmdUI Update(int32_t id)
    {
        ViewCmdUI ui;
        // Starts from disabled and ticked, the opposite of the usual defaults, so an enabled or
        // unticked result must have been set by the view itself.
        ui.enabled = false;
        ui.checked = true;
        EXPECT_TRUE(view->OnUpdateCommand(id, ui)) << id;
        return ui;
    }
    // The action number of the last undo step, as its snapshot holds it.
    static int32_t LastUndoAction()
    {
        // The counter stands one past the newest snapshot, hence the minus one.
        std::ifstream in(fw::ToUtf8(g_UndoRedo.GetSnapshotName(g_UndoRedo.m_nCounter - 1)), std::ios::binary);
        in.seekg(kProHeaderBytes);
        unsigned char b[4] = {};
        // A missing or too short snapshot gives -1, which matches none of the expected action
        // numbers.
        if (!in.read(reinterpret_cast<char*>(b), 4)) return -1;
        // Puts the number together from its lowest byte up, whatever the byte order of the
        // machine: 49, 0, 0, 0 gives 49. The top byte is widened to unsigned first, so that
        // shifting it by 24 cannot overflow a signed int.
        return int32_t(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24);
    }
    int UndoSteps() const { return g_UndoRedo.m_nCounter - CUndoRedo::kFirstSnapshot; }
    // Builds a small bitmap in memory, so no picture file is needed. The result can be null, which
    // is why callers assert it before use.
    RasterImage* AddPicture(double x, double y)
    {
        const std::string bytes = test_support::Bmp24(4, 2);
        RasterImage* p = pictures.AddFromDib(
            Zeichna::ReadBmpImage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
        if (p) p->SetPosition(x, y);
        return p;
    }
    int Redraws() const { return window.m_nRedraws; }
    static void AddCars(int n)
    {
        for (int i = 0; i < n; ++i) MakeCar(g_Cars[i]);
        g_nCars = static_cast<int16_t>(n);
    }

    // The application first: its picture list gives way to the test's.
    CColvexApp m_app;
    CRefreshParams refresh;
    RasterImageList pictures;
    MenuFrame frame;

private:
    CRefreshParams* m_savedRefresh;
    int32_t m_undoOn;
};

TEST_F(DisplayCommands, GridStepsInWholeUnitsBetweenOneAndTen)
{
    // Grid sizes are in metres while a step is one whole unit. With a unit of 0.3048, a grid of
    // 0.3048 is 1 unit, one wider is 2, and that is 0.6096. The result is held between 1 and 10
    // units, so 0.5 becomes 1 and 25 becomes 10 in both directions.
    struct Case {
        const char* name;
        double unit, grid;
        int32_t id;
        double expected;
    } cases[] = {
        {"2 m wider", 1.0, 2.0, 32772, 3.0},       {"2 m narrower", 1.0, 2.0, 32771, 1.0},
        {"1 m narrower", 1.0, 1.0, 32771, 1.0},    {"0.5 m wider", 1.0, 0.5, 32772, 1.0},
        {"0.5 m narrower", 1.0, 0.5, 32771, 1.0},  {"25 m wider", 1.0, 25.0, 32772, 10.0},
        {"25 m narrower", 1.0, 25.0, 32771, 10.0}, {"1 ft wider", 0.3048, 0.3048, 32772, 0.6096},
        {"10 m wider", 1.0, 10.0, 32772, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_Ft2m = c.unit;
        // Has to be the reciprocal of the other factor, 1 / 0.3048, or converting to units and
        // back would shift the size.
        g_m2Ft = c.unit == 1.0 ? 1.0 : 3.280839895013123;
        refresh.m_dGridSize = c.grid;
        // Hidden beforehand, so the check further down proves that a step also switches the grid
        // on.
        refresh.m_bShowGrid = 0;
        const int redraws = Redraws();
        Run(c.id);
        EXPECT_NEAR(refresh.m_dGridSize, c.expected, 1e-12);
        EXPECT_EQ(refresh.m_bShowGrid, 1);
        EXPECT_GT(Redraws(), redraws);
        EXPECT_TRUE(Update(c.id).enabled);
    }
}

TEST_F(DisplayCommands, DisplaySwitchesToggleTheirBitsAndTicks)
{
    struct Case {
        int32_t id;
        uint32_t bit;
    } cases[] = {{7460, 0x20}, {7461, 0x10}, {7464, 0x8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The seeded bit must survive: 0x1 becomes 0x21 with 7460 and returns to 0x1 on the second
        // run, so a toggle leaves the other bits alone.
        refresh.m_RefreshMode = 0x1;
        Run(c.id);
        EXPECT_EQ(refresh.m_RefreshMode, 0x1 | c.bit);
        EXPECT_TRUE(Update(c.id).checked);
        Run(c.id);
        EXPECT_EQ(refresh.m_RefreshMode, 0x1u);
        EXPECT_FALSE(Update(c.id).checked);
    }
    // The grid has a field of its own instead of a mode bit, so it is tested apart from the table.
    refresh.m_bShowGrid = 0;
    Run(305);
    EXPECT_EQ(refresh.m_bShowGrid, 1);
    EXPECT_TRUE(Update(305).checked);
    Run(305);
    EXPECT_FALSE(Update(305).checked);
}

TEST_F(DisplayCommands, BodyStyleRebuildsEveryDefaultBody)
{
    AddCars(1);
    // An emptied body makes the rebuild visible, since entities can come back only if the command
    // draws them again.
    g_Cars[0].m_pDxfCar->ClearAll();
    Run(420);
    EXPECT_EQ(g_bDefaultBodyStyle, 1);
    EXPECT_GT(g_Cars[0].m_pDxfCar->GetNumEntities(), 0u) << "rebuilt";
    EXPECT_TRUE(Update(420).checked);
    EXPECT_FALSE(Update(421).checked);
    g_Cars[0].m_pDxfCar->ClearAll();
    Run(421);
    EXPECT_EQ(g_bDefaultBodyStyle, 0);
    EXPECT_GT(g_Cars[0].m_pDxfCar->GetNumEntities(), 0u);
    EXPECT_TRUE(Update(421).checked);
}

TEST_F(DisplayCommands, EditModesSwitchOnWithTheirBarAndOffAgain)
{
    struct Case {
        int32_t id;
        int32_t* flag;
        int32_t code;
        uint32_t bit;
        int bar, undo;
        Zeichna::CDxfDraw* active; // the tools' drawing afterwards; null: unchanged
    } cases[] = {
        {333, &g_bEditFollowPath, 12, 0x2000000, 353, 30, &g_Cars[0].m_Path.GetTrackDxf()},
        {395, &g_bFrictionPolyMode, 0, 0x200000, 351, 39, &m_app.m_Terrain.m_FrictionPolygons},
        {32850, &g_bSlopePolyMode, 0, 0x800000, 352, 11, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        refresh.m_RefreshMode = 0;
        frame.bars.clear();
        // Differs from each code expected below, so the command must have set the action itself.
        g_DrawHandler.SetCurrDrawAction(5);
        m_app.SetActiveDxf(&g_DxfDraw);
        // 333 switches this very flag, so it has to start at 0 to be turned on. For the other two
        // it starts at 1, and the command must end that mode.
        g_bEditFollowPath = c.id == 333 ? 0 : 1; // another mode on ends
        const int steps = UndoSteps();
        Run(c.id);
        EXPECT_EQ(*c.flag, 1);
        if (c.id != 333) {
            EXPECT_EQ(g_bEditFollowPath, 0);
        }
        EXPECT_EQ(g_DrawHandler.GetCurrDrawAction(), c.code);
        // The mode was cleared to 0, so equality also shows that no further bit was set.
        EXPECT_EQ(refresh.m_RefreshMode, c.bit);
        EXPECT_EQ(frame.bars, std::vector<int>{c.bar});
        EXPECT_EQ(UndoSteps(), steps + 1);
        EXPECT_EQ(LastUndoAction(), c.undo);
        // The slope mode names no drawing of its own in the table, so the project drawing
        // activated above must still be in place.
        EXPECT_EQ(g_DrawHandler.GetDxfPointer(), c.active ? c.active : &g_DxfDraw);
        EXPECT_TRUE(Update(c.id).checked);
        // The second run leaves the mode. The command stays enabled, so the mode can be entered
        // again.
        Run(c.id);
        EXPECT_EQ(*c.flag, 0);
        EXPECT_FALSE(Update(c.id).checked);
        EXPECT_TRUE(Update(c.id).enabled);
    }
}

TEST_F(DisplayCommands, EditingTheProjectDrawingMakesItOrTheBodyActive)
{
    Zeichna::CDxfDraw body;
    EditedBody edited;
    ScopedPlanViewLink<PlanViewSceneLink> scope(&edited);
    // Starts inside the slope mode with its polygons active, so the command has both a mode to end
    // and a drawing to replace.
    g_bSlopePolyMode = 1;
    m_app.SetActiveDxf(&m_app.m_Terrain.m_SlopePolygons);
    Run(1458);
    EXPECT_EQ(g_bSlopePolyMode, 0);
    EXPECT_EQ(g_bModified, 1);
    EXPECT_EQ(refresh.m_RefreshMode & 0x10u, 0x10u);
    EXPECT_EQ(g_DrawHandler.GetDxfPointer(), &g_DxfDraw);
    EXPECT_EQ(LastUndoAction(), 27);
    EXPECT_TRUE(Update(311).enabled);
    // The same command now picks the body, because the link reports one. While it is edited, 311
    // is disabled and HasCommand denies it as well.
    edited.drawing = &body;
    Run(1458);
    EXPECT_EQ(g_DrawHandler.GetDxfPointer(), &body);
    EXPECT_FALSE(Update(311).enabled);
    EXPECT_FALSE(view->HasCommand(311));
}

TEST_F(DisplayCommands, MenuFollowsTheVehiclesAndRedrawsOnlyOnAChange)
{
    const std::wstring title = LoadAppString(5110);
    // The menu bar is brought up to date as a side effect of answering an update query, so asking
    // for 1458 is just the trigger in this test.
    EXPECT_TRUE(Update(1458).enabled);
    ASSERT_EQ(frame.texts.size(), 1u);
    EXPECT_EQ(frame.texts[0].menu, 4) << "the vehicle menu";
    EXPECT_EQ(frame.texts[0].item, 2) << "the current vehicle's pop-up";
    EXPECT_EQ(frame.texts[0].text, title) << "no vehicle, no name";
    EXPECT_EQ(frame.enabled[0], 1);
    EXPECT_EQ(frame.enabled[1], 1);
    EXPECT_EQ(frame.enabled[5], 0) << "simulation: greyed without vehicles";
    EXPECT_EQ(frame.enabled[6], 0) << "impact";
    EXPECT_EQ(frame.enabled[4], 1) << "vehicle: it adds the first one";
    for (int m : {2, 3, 7, 8, 9, 10}) EXPECT_EQ(frame.enabled[m], -1) << m;
    EXPECT_EQ(frame.drawn, 1);

    // Marks the place as untouched; a second query without any change must leave both the mark and
    // the draw count as they are.
    frame.enabled[4] = -1;
    Update(1458);
    EXPECT_EQ(frame.enabled[4], -1) << "nothing changed";
    EXPECT_EQ(frame.drawn, 1);

    AddCars(1);
    g_Cars[0].SetBoxName(L"Alpha");
    Update(1458);
    // With a current vehicle the text is the title, a space and the box name.
    EXPECT_EQ(frame.texts.back().text, title + L" Alpha");
    EXPECT_EQ(frame.enabled[5], 1);
    EXPECT_EQ(frame.enabled[6], 1);
    EXPECT_EQ(frame.drawn, 2);

    Zeichna::CDxfDraw body;
    EditedBody edited;
    edited.drawing = &body;
    ScopedPlanViewLink<PlanViewSceneLink> scope(&edited);
    Update(1458);
    // Editing a body greys the same five menus that were set before, whether or not there are
    // vehicles, and costs one more redraw of the bar.
    for (int m : {0, 1, 4, 5, 6}) EXPECT_EQ(frame.enabled[m], 0) << m;
    EXPECT_EQ(frame.drawn, 3);

    // Without a main frame the count is remembered, the bar left alone.
    frame.mainFrame = false;
    frame.enabled[4] = -1;
    // Ending the edit is a change, but with no main frame it reaches just the remembered state:
    // the flag goes to 0 while menu and draw count stay.
    edited.drawing = nullptr;
    Update(1458);
    EXPECT_EQ(frame.enabled[4], -1);
    EXPECT_EQ(frame.drawn, 3);
    EXPECT_EQ(view->m_bMenuCarDrawingEdited, 0);

    frame.menu = false;
    frame.texts.clear();
    Update(1458);
    EXPECT_TRUE(frame.texts.empty());
}

TEST_F(DisplayCommands, RotatingBackAndForthRestoresTheSelectedPicturesOnly)
{
    RasterImage* a = AddPicture(3.0, 4.0);
    RasterImage* b = AddPicture(-2.0, 7.0);
    ASSERT_TRUE(a && b);
    // Just a is selected; b is compared exactly at the end because it must not be touched at all,
    // not even by rounding.
    a->Select(0);
    const int redraws = Redraws();
    Run(465);
    // A quarter turn about the origin takes (x, y) to (-y, x), so (3, 4) goes to (-4, 3). 466
    // turns it back.
    EXPECT_NEAR(a->m_X, -4.0, 1e-9);
    EXPECT_NEAR(a->m_Y, 3.0, 1e-9);
    EXPECT_GT(Redraws(), redraws);
    Run(466);
    EXPECT_NEAR(a->m_X, 3.0, 1e-9);
    EXPECT_NEAR(a->m_Y, 4.0, 1e-9);
    EXPECT_NEAR(a->m_dAngle, 0.0, 1e-9);
    EXPECT_EQ(b->m_X, -2.0);
    EXPECT_EQ(b->m_Y, 7.0);
    EXPECT_EQ(b->m_dAngle, 0.0);
}

TEST_F(DisplayCommands, PictureCommandsChangeTheSelectionAndRepaintOnlyOnAChange)
{
    RasterImage* a = AddPicture(0, 0);
    RasterImage* b = AddPicture(10, 0);
    ASSERT_TRUE(a && b);
    // Two pictures are needed here, since a single one would count as selected. The commands are
    // disabled, yet Run still finds them handled, without a repaint.
    for (int32_t id : {465, 466, 392, 393, 462, 7101, 7102, 7103, 7104, 7105, 7106, 7107, 7099, 7100}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Update(id).enabled) << "two pictures, none selected";
        const int redraws = Redraws();
        Run(id);
        EXPECT_EQ(Redraws(), redraws);
    }
    EXPECT_EQ(pictures.GetCount(), 2);
    EXPECT_EQ(g_bRasterImagesChanged, 0);

    b->Select(0);
    LibraryPictureFunctions library;
    // library is a local object, so it is unregistered again below, before the test ends.
    SetPictureFunctions(&library);
    EXPECT_TRUE(Update(7101).enabled);
    Run(7102);
    EXPECT_EQ(b->m_ColorMatrix[0], 0.95238096f);
    // The unselected picture keeps its 1.0, so the colour change went to the selection alone.
    EXPECT_EQ(a->m_ColorMatrix[0], 1.0f);
    Run(7107);
    EXPECT_EQ(b->m_bMirror, 1);
    // The list order is the drawing order: 7099 moves the picture to the tail and 7100 to the
    // head, beneath the others.
    Run(7099);
    EXPECT_EQ(pictures.GetTail(), b) << "drawn last, on top";
    Run(7100);
    EXPECT_EQ(pictures.GetHead(), b);
    Run(7105);
    EXPECT_NEAR(b->m_dTransparency, 0.05, 1e-6);

    Run(392);
    EXPECT_EQ(g_bRasterImagesChanged, 1);
    EXPECT_EQ(LastUndoAction(), 49);
    Run(393);
    EXPECT_EQ(LastUndoAction(), 50);
    // Removes the selected picture, which leaves a alone in the list, and the changed flag ends at
    // 0 instead of 1.
    Run(462);
    EXPECT_EQ(g_bRasterImagesChanged, 0);
    EXPECT_EQ(LastUndoAction(), 26);
    SetPictureFunctions(nullptr);
    ASSERT_EQ(pictures.GetCount(), 1);
    EXPECT_EQ(pictures.GetHead(), a);

    // A lone picture counts as selected, but not while a body is edited.
    EXPECT_TRUE(Update(392).enabled);
    Zeichna::CDxfDraw body;
    EditedBody edited;
    edited.drawing = &body;
    ScopedPlanViewLink<PlanViewSceneLink> scope(&edited);
    EXPECT_FALSE(Update(392).enabled);
}

TEST_F(DisplayCommands, SelectAllRedrawsOnlyWhenTheSelectionChanged)
{
    // Gives the drawing one line, since an empty drawing would have nothing to select and the
    // first run would change nothing.
    g_DxfDraw.AddEntityImpl(
        new Zeichna::CDxfLine(Tensa::Vector3f(0, 0, 0), Tensa::Vector3f(1, 0, 0), Tensa::Vector3f(0, 0, 1), 0.0f),
        false);
    // A nonzero action, so the 0 found afterwards shows that the command dropped it.
    g_DrawHandler.SetCurrDrawAction(7);
    int redraws = Redraws();
    Run(7200);
    EXPECT_TRUE(g_DxfDraw.HasSelection());
    EXPECT_EQ(g_DrawHandler.GetCurrDrawAction(), 0);
    EXPECT_EQ(refresh.m_RefreshMode & 0x10u, 0x10u);
    EXPECT_GT(Redraws(), redraws);
    redraws = Redraws();
    Run(7200);
    EXPECT_EQ(Redraws(), redraws) << "everything was selected already";
}

TEST_F(DisplayCommands, DeleteGoesToTheToolOrRemovesTheSelection)
{
    g_DxfDraw.AddEntityImpl(
        new Zeichna::CDxfLine(Tensa::Vector3f(0, 0, 0), Tensa::Vector3f(1, 0, 0), Tensa::Vector3f(0, 0, 1), 0.0f),
        false);
    g_DxfDraw.SelectAll(0, 4);
    auto* tool = new DeleteKeyTool;
    // The action number decides who gets the command. Under 74 the tool receives it as key 46, the
    // Windows code for Delete, and the selected line stays.
    g_DrawHandler.SetAction(tool, 74);
    EXPECT_TRUE(Update(7300).enabled);
    Run(7300);
    EXPECT_EQ(tool->keys, std::vector<unsigned>{46});
    EXPECT_EQ(g_DxfDraw.GetNumEntities(), 1u);
    auto* other = new DeleteKeyTool;
    // Under action 3 the command is disabled, and running it anyway reaches neither the tool nor
    // the drawing.
    g_DrawHandler.SetAction(other, 3);
    EXPECT_FALSE(Update(7300).enabled);
    Run(7300);
    EXPECT_TRUE(other->keys.empty());
    EXPECT_EQ(g_DxfDraw.GetNumEntities(), 1u);
    // Neither run above may leave an undo step; the first one comes with the actual deletion
    // below.
    EXPECT_EQ(UndoSteps(), 0);

    // With no tool active the command acts on the selection itself and records action 7.
    g_DrawHandler.SetAction(nullptr, 0);
    Run(7300);
    EXPECT_EQ(g_DxfDraw.GetNumEntities(), 0u);
    EXPECT_EQ(LastUndoAction(), 7);
}

TEST_F(DisplayCommands, ObjectSnapTogglesRunningSnaps)
{
    Zeichna::DrawHandler& handler = view->GetViewport().GetDrawHandler();
    handler.SetRunningObjectSnapModes(1);
    // The starting state is read, not assumed; two toggles must lead back to it.
    const bool before = handler.IsSnapObjectsEnabled();
    Run(7401);
    EXPECT_NE(handler.IsSnapObjectsEnabled(), before);
    Run(7401);
    EXPECT_EQ(handler.IsSnapObjectsEnabled(), before);
    handler.SetRunningObjectSnapModes(0);
}

TEST_F(DisplayCommands, ZoomToSelectionShowsTheDialogOnTheDrawingBeingEdited)
{
    // Records the dialog calls, so the test can check by name that the zoom dialog was asked for.
    tool_test::RecordingDialogs dialogs;
    // An edit mode is on beforehand, because the command has to end it and work on the project
    // drawing.
    g_bFrictionPolyMode = 1;
    Run(7224);
    EXPECT_EQ(dialogs.calls, std::vector<std::string>{"Zoom"});
    EXPECT_EQ(g_bFrictionPolyMode, 0);
    EXPECT_EQ(refresh.m_RefreshMode & 0x10u, 0x10u);
    EXPECT_EQ(LastUndoAction(), 18);
    EXPECT_EQ(g_DrawHandler.GetDxfPointer(), &g_DxfDraw);
}

TEST_F(DisplayCommands, DefaultSettingsApplyAChangedDirect3DChoiceEvenWhenCancelled)
{
    DefaultSettings dialog;
    RenderRects render;
    ScopedPlanViewLink<PlanViewSettingsLink> s1(&dialog);
    ScopedPlanViewLink<PlanViewRenderLink> s2(&render);
    EXPECT_TRUE(Update(7149).enabled);

    view->m_bDirectX = 0;
    // The dialog's result is still Cancel here, so applying the choice can depend only on its
    // having changed from 0 to 1.
    dialog.choice = 1;
    const int redraws = Redraws();
    Run(7149);
    EXPECT_EQ(dialog.preset, 0);
    EXPECT_EQ(view->m_bDirectX, 1);
    // The fallback 7 is neither choice, so reading 1 proves that the key was written.
    EXPECT_EQ(profile->GetInt(L"REFRESH", L"USEDIRECTX", 7), 1);
    // The empty rectangle comes first and the full 1000 by 500 view second, so the renderer is
    // released and then set up again.
    ASSERT_EQ(render.rects.size(), 2u);
    EXPECT_EQ(render.rects[0], (RECT{0, 0, 0, 0}));
    EXPECT_EQ(render.rects[1], (RECT{0, 0, 1000, 500}));
    EXPECT_GT(Redraws(), redraws);

    // The same choice again, confirmed: nothing written, nothing made again.
    profile->WriteInt(L"REFRESH", L"USEDIRECTX", 5);
    dialog.result = fw::IDOK;
    Run(7149);
    EXPECT_EQ(dialog.preset, 1);
    // The marker 5 is still there, so an unchanged choice was not written, even with OK.
    EXPECT_EQ(profile->GetInt(L"REFRESH", L"USEDIRECTX", 7), 5);
    EXPECT_EQ(render.rects.size(), 2u);
}

} // namespace
