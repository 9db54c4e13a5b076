#include "program/core/AppFrameLink.h"
#include "program/app/ColvexApp.h"
#include "program/core/FileDialog.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/core/SceneDrawing.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/DrawToolCommands.h"
#include "program/windows/planview/PlanViewLinks.h"
#include "program/windows/planview/SceneLinks.h"
#include "program/windows/planview/SurveyObjects.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicle/Car.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"
#include "tests/zeichna/tools/RecordingDialogs.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/tools/DrawHandler.h"

#include "zeichna/survey/LimitMethodObject.h"
#include "zeichna/survey/Mesh3Object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reports a main frame with car 0 chosen, so that follow-path editing works on the path drawing of
// g_Cars[0].
class FollowPathFrame : public AppFrameLink {
public:
    bool HasMainFrame() override { return true; }
    int ComboCarIndex() override { return 0; }
};

// Answers the file dialog for as long as the object lives. The destructor installs no service
// instead of an earlier one, so two of these must not overlap.
class ChosenFile : public FileDialogService {
public:
    ChosenFile() { SetFileDialogService(this); }
    ~ChosenFile() override { SetFileDialogService(nullptr); }
    bool Show(void*, const FileDialogSetup& setup, std::wstring& chosen) override
    {
        setups.push_back(setup);
        // An empty answer plays the user cancelling; the setup has been recorded by then either
        // way.
        if (answer.empty()) return false;
        chosen = answer;
        return true;
    }
    std::wstring answer;
    std::vector<FileDialogSetup> setups;
};

class CameraMarker : public PlanViewCameraLink {
public:
    void DrawCameraMarker() override { ++shown; }
    int shown = 0;
};

class DrawToolCommandsTest : public ColvexViewFixture, public ::testing::Test {
protected:
    // The refresh parameters may be null, in which case 0 is saved and the destructor writes
    // nothing back.
    DrawToolCommandsTest() : m_savedBits(g_pRefreshParams ? g_pRefreshParams->m_RefreshMode : 0)
    {
        Create();
        m_app.SetActiveDxf(&g_DxfDraw);
        g_DrawHandler.SetAction(nullptr, 0);
    }
    ~DrawToolCommandsTest() override
    {
        // The running tool is ended before the drawings are emptied, so none is left working on
        // entities that are being removed.
        g_DrawHandler.SetAction(nullptr, 0);
        // Cleared before SetActiveDxf below, because that call goes by the edit mode: with
        // follow-path editing on, it would hand the tools the path drawing instead.
        g_bEditFollowPath = g_bFrictionPolyMode = g_bSlopePolyMode = 0;
        SetFrameLink(nullptr);
        m_app.SetActiveDxf(&g_DxfDraw);
        g_DxfDraw.ClearAll();
        g_Cars[0].m_Path.GetTrackDxf().ClearAll();
        if (g_pRefreshParams) g_pRefreshParams->m_RefreshMode = m_savedBits;
    }

    bool Run(int32_t id) { return view->OnCommand(id); }
    ViewCmdUI State(int32_t id)
    {
        ViewCmdUI ui;
        // Both fields start opposite to what a plain available command shows. A test that finds a
        // command enabled or unticked therefore knows that the update wrote the field.
        ui.enabled = false;
        ui.checked = true;
        EXPECT_TRUE(view->OnUpdateCommand(id, ui)) << id;
        return ui;
    }
    static int32_t Code() { return g_DrawHandler.GetCurrDrawAction(); }

    static Zeichna::CDxfLine* AddLine(Tensa::Vector3f a, Tensa::Vector3f b)
    {
        auto* line = new Zeichna::CDxfLine(a, b, Tensa::Vector3f(0, 0, 1), 0.0f);
        g_DxfDraw.AddEntityImpl(line, false);
        return line;
    }

    CColvexApp m_app;
    uint32_t m_savedBits;
};

TEST_F(DrawToolCommandsTest, ChoosingTheRunningToolAgainSwitchesItOff)
{
    ASSERT_TRUE(Run(7250));
    EXPECT_EQ(Code(), 3);
    EXPECT_NE(g_DrawHandler.GetAction(), nullptr);
    EXPECT_TRUE(State(7250).checked);
    ASSERT_NE(g_pRefreshParams, nullptr);
    EXPECT_NE(g_pRefreshParams->m_RefreshMode & 0x10u, 0u) << "the drawing is shown";
    ASSERT_TRUE(Run(7250));
    EXPECT_EQ(Code(), 0);
    EXPECT_EQ(g_DrawHandler.GetAction(), nullptr);

    // In follow-path editing the mode ends first, and the line tool is then
    // chosen on the project drawing, which was not the tools' drawing.
    FollowPathFrame frame;
    SetFrameLink(&frame);
    g_bEditFollowPath = 1;
    // Passing the active drawing back looks idle, but with the follow-path flag now set it moves
    // the handler to the path drawing of car 0, as the next line checks.
    m_app.SetActiveDxf(m_app.GetActiveDxf());
    ASSERT_EQ(g_DrawHandler.GetDxfPointer(), &g_Cars[0].m_Path.GetTrackDxf());
    // Set directly, so the line tool seems to be running already. The command must still end in
    // code 3 and not switch the tool off, because the edit mode and the drawing change first.
    g_DrawHandler.SetCurrDrawAction(3);
    EXPECT_FALSE(State(7250).checked) << "no tick while an edit mode is on";
    ASSERT_TRUE(Run(7250));
    EXPECT_EQ(g_bEditFollowPath, 0);
    EXPECT_EQ(g_DrawHandler.GetDxfPointer(), &g_DxfDraw);
    EXPECT_EQ(Code(), 3);
}

TEST_F(DrawToolCommandsTest, GroupButtonsChooseTheToolLastChosenDirectly)
{
    EXPECT_EQ(view->m_nRememberedTools[0], 51);
    // 7281 starts tool 50 and replaces the remembered 51, so the group button 7253 is ticked too.
    // Choosing 7253 next means choosing 50 again, which ends it.
    ASSERT_TRUE(Run(7281));
    EXPECT_EQ(Code(), 50);
    EXPECT_TRUE(State(7253).checked);
    EXPECT_TRUE(State(7281).checked);
    EXPECT_FALSE(State(7280).checked);
    ASSERT_TRUE(Run(7253));
    EXPECT_EQ(Code(), 0) << "the group button chose the running arc tool again";

    // The line tool is chosen between member and group, so the group button has to start its tool
    // from the remembered code. In the first row 7286 is remembered as 52, 7250 changes the code
    // to 3, and 7253 brings back 52.
    const struct {
        int32_t member, group, expected;
    } cases[] = {{7286, 7253, 52}, {7272, 7270, 45}, {7293, 7254, 43}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        ASSERT_TRUE(Run(c.member));
        ASSERT_TRUE(Run(7250));
        EXPECT_EQ(Code(), 3);
        ASSERT_TRUE(Run(c.group));
        EXPECT_EQ(Code(), c.expected);
        EXPECT_TRUE(State(c.group).checked);
    }
    // Ending a running tool by its own button still makes it the remembered one.
    ASSERT_TRUE(Run(7271));
    ASSERT_TRUE(Run(7271));
    EXPECT_EQ(Code(), 0);
    EXPECT_EQ(view->m_nRememberedTools[2], 44);
}

TEST_F(DrawToolCommandsTest, ModifyingToolsNeedADrawingWithEntities)
{
    // The drawing is empty here, and these commands must be greyed until it holds an entity.
    for (const int32_t id : {7304, 7305, 7306, 7301, 7302, 7303, 7309, 7310, 7313, 7314, 7317, 7327, 7324})
        EXPECT_FALSE(State(id).enabled) << id;
    // These two open the block dialogs and stay available on an empty drawing.
    EXPECT_TRUE(State(7325).enabled);
    EXPECT_TRUE(State(7326).enabled);

    AddLine({0, 0, 0}, {1, 0, 0});
    for (const int32_t id : {7304, 7301, 7303, 7313}) EXPECT_TRUE(State(id).enabled) << id;
    ASSERT_TRUE(Run(7304));
    EXPECT_EQ(Code(), 33);
    EXPECT_TRUE(State(7304).checked);

    // Chamfer over a running fillet, and chosen again it stays.
    g_DrawHandler.SetCurrDrawAction(64);
    ASSERT_TRUE(Run(7313));
    EXPECT_EQ(Code(), 63);
    ASSERT_TRUE(Run(7313));
    EXPECT_EQ(Code(), 63);
    EXPECT_TRUE(State(7313).checked);
}

TEST_F(DrawToolCommandsTest, SelectionModeAndRotatingAboutTheSelection)
{
    // 7240 switches between the library's selection and the view's own handling.
    ASSERT_TRUE(Run(7240));
    EXPECT_EQ(Code(), 12);
    EXPECT_FALSE(State(7240).checked);
    ASSERT_TRUE(Run(7240));
    EXPECT_EQ(Code(), 0);
    EXPECT_TRUE(State(7240).checked);
    g_DrawHandler.SetCurrDrawAction(3);
    ASSERT_TRUE(Run(7240));
    EXPECT_EQ(Code(), 0);

    // Without a selection there is nothing to turn.
    ASSERT_TRUE(Run(7241));
    EXPECT_EQ(Code(), 0);
    // The four selected lines are the sides of a square from (0, 0) to (2, 2), so the rotation
    // centre must be (1, 1).
    for (const auto& [a, b] : {std::pair<Tensa::Vector3f, Tensa::Vector3f>{{0, 0, 0}, {2, 0, 0}},
                               {{2, 0, 0}, {2, 2, 0}},
                               {{2, 2, 0}, {0, 2, 0}},
                               {{0, 2, 0}, {0, 0, 0}}})
        g_DxfDraw.Select(AddLine(a, b), 0);
    ASSERT_TRUE(Run(7241));
    EXPECT_EQ(Code(), 1);
    EXPECT_FLOAT_EQ(g_DrawHandler.GetRotCenter().x, 1.0f);
    EXPECT_FLOAT_EQ(g_DrawHandler.GetRotCenter().y, 1.0f);
    EXPECT_TRUE(State(7241).checked);
    // Choosing the rotation again ends it in the selection, code 12, and not in 0 as with the line
    // tool.
    ASSERT_TRUE(Run(7241));
    EXPECT_EQ(Code(), 12);
}

TEST_F(DrawToolCommandsTest, DeleteWaitsForTheRunningTool)
{
    EXPECT_FALSE(State(7264).enabled);
    g_DxfDraw.Select(AddLine({0, 0, 0}, {1, 0, 0}), 0);
    // Left unselected, so that the final count of 1 shows that just the selection was deleted.
    AddLine({0, 1, 0}, {1, 1, 0});
    g_DrawHandler.SetCurrDrawAction(3);
    EXPECT_FALSE(State(7264).enabled);
    // The command counts as handled although it does nothing while a tool is running: both lines
    // are still there.
    ASSERT_TRUE(Run(7264));
    EXPECT_EQ(g_DxfDraw.GetNumEntities(), 2u);

    g_DrawHandler.SetCurrDrawAction(0);
    EXPECT_TRUE(State(7264).enabled);
    ASSERT_TRUE(Run(7264));
    EXPECT_EQ(g_DxfDraw.GetNumEntities(), 1u);
    EXPECT_FALSE(g_DxfDraw.HasSelection());
}

TEST_F(DrawToolCommandsTest, ObjectSnapsToggleTheViewportsOneShotSet)
{
    Zeichna::Viewport& viewport = view->GetViewport();
    viewport.SetObjectSnapModes(0);
    for (int32_t id = 7403; id <= 7413; ++id) {
        ASSERT_TRUE(Run(id));
        // Each command owns the bit of its distance from 7403: 7403 gives 1, 7405 gives 4 and 7413
        // gives 0x400. The comparison with a single bit holds because the second Run of every
        // round clears it again.
        EXPECT_EQ(viewport.GetObjectSnapModes(), 1u << (id - 7403)) << id;
        EXPECT_TRUE(State(id).checked) << id;
        ASSERT_TRUE(Run(id));
        EXPECT_FALSE(State(id).checked) << id;
    }
    // "No snap" hides the others' ticks though their bits stay.
    viewport.SetObjectSnapModes(0x7FFu | 0x800u);
    for (int32_t id = 7403; id <= 7413; ++id) EXPECT_FALSE(State(id).checked) << id;
    EXPECT_TRUE(State(7414).checked);
    // Clears 0x800 alone, so the tick of 7403 comes back from the bit that had stayed set.
    ASSERT_TRUE(Run(7414));
    EXPECT_FALSE(State(7414).checked);
    EXPECT_TRUE(State(7403).checked);
}

TEST_F(DrawToolCommandsTest, DialogsOfTheDrawingBeingEdited)
{
    tool_test::RecordingDialogs dialogs;
    ChosenFile files;
    // The recorded dialogs report that they were not confirmed, so the commands ask but change
    // nothing.
    dialogs.ok = false;

    // Block insertion asks for the drawing with the drawing file dialog.
    ASSERT_TRUE(Run(7326));
    ASSERT_EQ(dialogs.calls, std::vector<std::string>{"BInsert"});
    ASSERT_NE(dialogs.chooserSeen, nullptr);
    std::wstring path;
    // The test calls the chooser that the insertion dialog was given. files.answer is still empty,
    // so this counts as cancelled and returns 0; with a path set, the second call returns 1 and
    // fills path.
    EXPECT_EQ(dialogs.chooserSeen(nullptr, path), 0);
    ASSERT_EQ(files.setups.size(), 1u);
    EXPECT_EQ(files.setups[0].flags, 0x800846u);
    EXPECT_EQ(files.setups[0].defaultExtension, L"dxf");
    EXPECT_EQ(files.setups[0].dialogTemplate, 173);
    EXPECT_TRUE(files.setups[0].open);
    files.answer = L"/tmp/sign.dxf";
    EXPECT_EQ(dialogs.chooserSeen(nullptr, path), 1);
    EXPECT_EQ(path, L"/tmp/sign.dxf");

    // The layer and linetype tables of the drawing being edited, which the
    // slope-polygon mode chooses; the layers end the mode first.
    dialogs.calls.clear();
    FollowPathFrame frame;
    SetFrameLink(&frame);
    g_bSlopePolyMode = 1;
    // This one keeps the slope-polygon mode and shows the tables of the slope polygons, while 7261
    // below ends the mode and shows those of the project drawing.
    ASSERT_TRUE(Run(7307));
    EXPECT_EQ(dialogs.tablesOf, &m_app.m_Terrain.m_SlopePolygons);
    ASSERT_TRUE(Run(7261));
    EXPECT_EQ(dialogs.tablesOf, &g_DxfDraw);
    EXPECT_EQ(g_bSlopePolyMode, 0);
    ASSERT_TRUE(Run(7325));
    ASSERT_TRUE(Run(7268));
    // The list was cleared after the block insertion, so it holds just the four commands since
    // then, in order.
    EXPECT_EQ(dialogs.calls, (std::vector<std::string>{"Ltypes", "Layers", "BMake 1", "LineStyle 1 1"}));
}

TEST_F(DrawToolCommandsTest, SurveyObjectsAreAddedByTheirClassOrTheirMaker)
{
    ASSERT_NE(g_pRefreshParams, nullptr);
    g_pRefreshParams->m_RefreshMode = 0;
    // A running selection and the slope-polygon mode are set up so that the checks below can show
    // that adding an object ends both.
    g_DrawHandler.SetCurrDrawAction(12);
    g_bSlopePolyMode = 1;
    ASSERT_TRUE(Run(7225));
    EXPECT_EQ(Code(), 0);
    EXPECT_EQ(g_bSlopePolyMode, 0);
    ASSERT_EQ(g_DxfDraw.GetNumEntities(), 1u);
    const auto* mesh = dynamic_cast<Zeichna::CMesh3Object*>(g_DxfDraw.GetEntity(0));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetOffsetPoint().x, 0.0);
    EXPECT_EQ(mesh->IsTopMost(), 1);
    EXPECT_NE(g_pRefreshParams->m_RefreshMode & 0x10u, 0u);
    g_DxfDraw.RemoveAllEntities();
    ASSERT_TRUE(Run(7212));
    ASSERT_EQ(g_DxfDraw.GetNumEntities(), 1u);
    EXPECT_NE(dynamic_cast<Zeichna::CLimitMethodObject*>(g_DxfDraw.GetEntity(0)), nullptr);
    EXPECT_EQ(Code(), 0);
    g_DxfDraw.RemoveAllEntities();

    Zeichna::Entity* made = nullptr;
    // A registered maker takes precedence over the built-in class. It returns a plain line, which
    // that class could never be, so finding the same pointer in the drawing proves that the maker
    // was used.
    SetSurveyObjectMaker("CLimitMethodObject", [&made] {
        return made = new Zeichna::CDxfLine({0, 0, 0}, {1, 1, 0}, Tensa::Vector3f(0, 0, 1), 0.0f);
    });
    ASSERT_TRUE(Run(7212));
    // Removed straight after use, because the maker writes to the local variable made and the
    // registration would outlive it.
    SetSurveyObjectMaker("CLimitMethodObject", nullptr);
    ASSERT_EQ(g_DxfDraw.GetNumEntities(), 1u);
    EXPECT_EQ(g_DxfDraw.GetEntity(0), made);
    EXPECT_EQ(Code(), 0);
}

TEST_F(DrawToolCommandsTest, CameraPlacementShowsTheMarker)
{
    CameraMarker marker;
    // Declared after the marker, so the link is taken away before the marker is destroyed.
    ScopedPlanViewLink<PlanViewCameraLink> link(&marker);
    ASSERT_TRUE(Run(531));
    EXPECT_EQ(Code(), 26);
    EXPECT_EQ(marker.shown, 1);
    EXPECT_TRUE(State(531).checked);
}

TEST_F(DrawToolCommandsTest, DeformationLineOnlyWhileABodyDrawingIsEdited)
{
    EXPECT_FALSE(State(7196).enabled);
    // Returning a drawing instead of null is what tells the view that a body is being edited. The
    // drawing stays empty, so the deformation line does not depend on its contents.
    struct EditedBody : PlanViewSceneLink {
        Zeichna::CDxfDraw* EditedCarDrawing() override { return &drawing; }
        Zeichna::CDxfDraw drawing;
    } body;
    ScopedPlanViewLink<PlanViewSceneLink> link(&body);
    EXPECT_TRUE(State(7196).enabled);
    // The tick is compared with the viewport's own setting, so the test holds whichever way that
    // setting starts.
    EXPECT_EQ(State(7196).checked, view->GetViewport().IsDeformationLine());
    // Drawing commands of the scene go quiet while a body drawing is edited.
    for (const int32_t id : {459, 531}) EXPECT_FALSE(State(id).enabled) << id;
}

TEST_F(DrawToolCommandsTest, LineColourButtonAndSelector)
{
    // A notification code other than kColourSelectorChosen must be refused. The chosen one sets
    // the line colour and the fill colour together.
    EXPECT_FALSE(OnColourSelectorNotify(g_DrawHandler, 99, 0x123456));
    EXPECT_TRUE(OnColourSelectorNotify(g_DrawHandler, kColourSelectorChosen, 0x123456));
    EXPECT_EQ(g_DrawHandler.GetActColor(), 0x123456u);
    EXPECT_EQ(g_DrawHandler.GetActFillColor(), 0x123456u);
    EXPECT_EQ(LineColourButtonColour(g_DrawHandler), 0x123456u);

    // Two values are not plain colours: for uint32_t(-1) the button shows 0, and for uint32_t(-2)
    // it shows the colour of the current layer. The layer is given 0x00FF00 for the check, which
    // differs from the 0 of the first case.
    g_DrawHandler.SetActColor(uint32_t(-1));
    EXPECT_EQ(LineColourButtonColour(g_DrawHandler), 0u);
    Zeichna::Layer* layer = g_DxfDraw.GetCurrentLayer();
    ASSERT_NE(layer, nullptr);
    const uint32_t layerColour = layer->GetColor();
    layer->SetColor(0x00FF00);
    g_DrawHandler.SetActColor(uint32_t(-2));
    EXPECT_EQ(LineColourButtonColour(g_DrawHandler), 0x00FF00u);
    // The layer belongs to the global project drawing, so its own colour is put back.
    layer->SetColor(layerColour);
    EXPECT_TRUE(State(kCmdLineColour).enabled);

    int opened = 0;
    // The chooser is shared and refers to the local counter, so it is emptied as soon as the
    // command has run.
    TheLineColourChooser() = [&opened] { ++opened; };
    ASSERT_TRUE(Run(kCmdLineColour));
    TheLineColourChooser() = nullptr;
    EXPECT_EQ(opened, 1);
    // The fixture does not reset the handler's colours, so the test does it here.
    g_DrawHandler.SetActColor(0);
    g_DrawHandler.SetActFillColor(0);
}

} // namespace
