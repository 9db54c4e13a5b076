/*
 * Drives the finite element window inside a real main frame, with a plan view and a document, by
 * command ids, simulated mouse input and answered dialogs. The fixture replaces the global view
 * and refresh parameters, and its destructor puts them back. Tests that need a model start from
 * ShowWithPlate, which loads the plate, shows the window and fits the view; Pixel then turns model
 * points into canvas positions by that view. Results are read from the document, the tree, the
 * view and the profile. Showing and selecting can take effect late, so tests poll or call Settle
 * before they look.
 */
#include "kzvlib/KZVResourceHandler.h"
#include "platform/fw/CodePage.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/Driving.h"
#include "platform/ui/DrawingSurface.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/app/ToolWindows.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/windows/coupling/ui/FEAddConstrMatDlg.h"
#include "program/windows/coupling/ui/FEBatchCtrlDlg.h"
#include "program/windows/coupling/ui/FEConfigFrame.h"
#include "program/windows/coupling/ui/FESettingsDlg.h"
#include "program/windows/coupling/ui/FEThicknessDlg.h"
#include "kzvlib/ui/KZVListCtrl.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Notify.h"
#include "tests/support/SourcePaths.h"
#include "program/windows/frame/ui/CustomizeBarsDlg.h"
#include "program/windows/frame/ui/MainFrame.h"
#include "program/windows/frame/ui/PropertiesBar.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/ui/ColvexViewWnd.h"
#include "tests/platform/elastra/ElastraFixtures.h"
#include "tests/program/app/AppTestSupport.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ui/Polling.h"
#include "tests/zeichna/tools/RecordingDialogs.h"

#include <wx/checklst.h>
#include <wx/statusbr.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include <filesystem>

namespace {

// Looked up on every call, since the fixture installs and removes the window for each test. An
// empty slot and a window of another type both give null.
FEConfigFrame* Window()
{
    ToolWindow* tool = ToolWindows().Get(ToolSlot::FiniteElementWnd);
    return tool ? dynamic_cast<FEConfigFrame*>(static_cast<wxWindow*>(tool->NativeWindow())) : nullptr;
}

// Handlers may post further events, so the queue is run ten times with 20 ms between, about 200 ms
// in all; what arrives later is not waited for.
void Settle()
{
    for (int i = 0; i < 10; ++i) {
        ui::RunPendingEvents();
        wxMilliSleep(20);
    }
}

// The main frame and the plan view with the model window's factory and a document.
class FEConfigWindow : public AppTest {
protected:
    FEConfigWindow()
    {
        KZVLib::KZVResourceHandler::GetSingleton();
        g_ViewParams = CViewParams();
        // The previous pointer is kept before it is replaced, because m_refresh dies with the
        // fixture and the destructor must restore what was there.
        m_saved = g_pRefreshParams;
        g_pRefreshParams = &m_refresh;
        InstallFEDataLinks(doc);
        frame = new CMainFrame;
        EXPECT_TRUE(frame->Create(false));
        InstallFEConfigWindow(frame);
        view = CColvexViewWnd::Create(frame);
        if (view) frame->SetView(view, [this] { return view->Params().zoom; });
        frame->Show();
        Settle();
    }
    // The window leaves its slot before the frame it was installed with goes. wx deletes a
    // top-level window some time after Destroy, so the pending events are run while the document
    // and m_refresh still exist.
    ~FEConfigWindow() override
    {
        RemoveFEConfigWindow();
        if (frame) frame->Destroy();
        ui::RunPendingEvents();
        RemoveFEDataLinks(doc);
        g_pRefreshParams = m_saved;
        g_ViewParams = CViewParams();
    }
    // The window shown with the plate model fitted into it.
    FEConfigFrame* ShowWithPlate()
    {
        folder.Write("plate.in", elastra_test::kPlate);
        doc.LoadModel(folder.Wide("plate.in"));
        FEConfigFrame* w = Window();
        if (!w) return nullptr;
        w->Show();
        test_support::PollUntil([w] { return w->IsShown(); }, 500);
        // Fitting comes last, as it needs the loaded model and the canvas of a shown window. Pixel
        // relies on the view rectangle it leaves.
        w->OnCommandId(CFEConfigWnd::ID_FIT);
        return w;
    }
    // The canvas pixel of a model point.
    wxPoint Pixel(FEConfigFrame& w, double x, double y)
    {
        // With a canvas of 400 by 200 pixels and a view of 100 by 100, the scales are 4 and 2, so
        // s is 2. A point 10 right of and 10 above the centre lands at (200 + 20, 100 - 20) =
        // (220, 80). The y term is subtracted because pixels count downwards. Half of right and
        // bottom is the centre only as long as the client rectangle starts at (0, 0).
        const RECT client = w.CanvasRect();
        const Zeichna::fRect& r = w.View().m_ViewRect;
        // Both axes share the smaller scale about the centres.
        const double s = std::min((client.right - client.left) / double(r.Width()),
                                  (client.bottom - client.top) / double(r.SizeY()));
        return wxPoint(int(std::lround(client.right / 2.0 + (x - r.CenterX()) * s)),
                       int(std::lround(client.bottom / 2.0 - (y - r.CenterY()) * s)));
    }
    // The flags come in the order of the node list, so index 2 is the third node. A model must be
    // loaded, as its pointer is not checked.
    std::vector<bool> SelectedNodes() const
    {
        std::vector<bool> s;
        for (const run::Node& n : doc.Model()->GetNodeList()) s.push_back(n.m_bSelected);
        return s;
    }

    test_support::TempFolder folder;
    CFEData doc;
    ScopedPlanViewHooks hooks;
    CRefreshParams m_refresh;
    CRefreshParams* m_saved = nullptr;
    CMainFrame* frame = nullptr;
    CColvexViewWnd* view = nullptr;
};

TEST_F(FEConfigWindow, PlanViewCommandShowsAndHidesItAndANewProjectHidesIt)
{
    ASSERT_NE(view, nullptr);
    FEConfigFrame* w = Window();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->IsShown());
    // The global points at the view object inside the frame, not at the frame itself.
    EXPECT_EQ(g_pFEConfigWnd, &w->View());
    EXPECT_NE(w->GetTree()->GetId(), wxID_ANY);
    EXPECT_TRUE(w->GetDockingPanes().GetPane(w->GetTree()).IsShown());
    EXPECT_TRUE(w->GetDockingPanes().GetPane(w->GetPropertiesPane()).IsShown());

    // One command toggles the window: the first call shows it, the second hides it and the third
    // shows it again.
    ui::CommandRouter::Instance().RouteNow(7130);
    EXPECT_TRUE(test_support::PollUntil([w] { return w->IsShown(); }, 500));
    // The first show spans the plan view's width.
    EXPECT_EQ(w->GetSize().x, view->GetClientSize().x);
    ui::CommandRouter::Instance().RouteNow(7130);
    EXPECT_TRUE(test_support::PollUntil([w] { return !w->IsShown(); }, 500));
    // Four zeros are the default for a missing entry, so any other text proves that a value was
    // stored by the time the window was hidden.
    EXPECT_NE(profile.GetString(L"PARAMETERS", L"FECONFIG", L"0 0 0 0"), L"0 0 0 0");

    ui::CommandRouter::Instance().RouteNow(7130);
    EXPECT_TRUE(test_support::PollUntil([w] { return w->IsShown(); }, 500));
    CloseToolWindows();
    EXPECT_TRUE(test_support::PollUntil([w] { return !w->IsShown(); }, 500));

    // Closing hides and keeps the docking layout.
    w->Show();
    EXPECT_TRUE(test_support::PollUntil([w] { return w->IsShown(); }, 500));
    w->Close();
    EXPECT_TRUE(test_support::PollUntil([w] { return !w->IsShown(); }, 500));
    EXPECT_NE(profile.GetString(L"CFEConfigWndLayout", L"Layout", L""), L"");
}

TEST_F(FEConfigWindow, TreeFollowsTheDocumentAndSelectsIntoTheModel)
{
    FEConfigFrame* w = ShowWithPlate();
    ASSERT_NE(w, nullptr);
    wxTreeCtrl* tree = w->GetTree();
    wxTreeItemIdValue cookie;
    const wxTreeItemId nodes = tree->GetFirstChild(tree->GetRootItem(), cookie);
    ASSERT_TRUE(nodes.IsOk());
    EXPECT_EQ(tree->GetItemText(nodes), "Nodes");
    // A root's children are created when it is opened, so the four nodes can be counted only after
    // this.
    tree->Expand(nodes);
    ASSERT_EQ(tree->GetChildrenCount(nodes, false), 4u);

    wxTreeItemIdValue inner;
    // Called for the cookie, which GetNextChild needs to move on to the second child, node index
    // 1.
    tree->GetFirstChild(nodes, inner);
    const wxTreeItemId second = tree->GetNextChild(nodes, inner);
    tree->SelectItem(second);
    Settle();
    EXPECT_EQ(SelectedNodes(), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(w->GetPropertiesPane()->GetItem(), uint64_t(FETag(kFENode, 1)));

    // A material shows itself but leaves the model's selection alone.
    const wxTreeItemId materials = [&] {
        wxTreeItemIdValue c;
        for (wxTreeItemId i = tree->GetFirstChild(tree->GetRootItem(), c); i.IsOk();
             i = tree->GetNextChild(tree->GetRootItem(), c))
            if (tree->GetItemText(i) == "Materials") return i;
        return wxTreeItemId();
    }();
    ASSERT_TRUE(materials.IsOk());
    tree->Expand(materials);
    wxTreeItemIdValue m;
    tree->UnselectAll();
    doc.SelectNode(3);
    tree->SelectItem(tree->GetFirstChild(materials, m));
    Settle();
    EXPECT_EQ(w->GetPropertiesPane()->GetItem(), uint64_t(FETag(kFEMaterial, 0)));
    // All four flags are expected clear, node 3 included, though it was selected just before the
    // material was picked.
    EXPECT_EQ(SelectedNodes(), (std::vector<bool>(4, false)));

    // No call goes to the tree here: clearing the document alone must empty it.
    doc.Clear();
    EXPECT_EQ(tree->GetCount(), 0u);
}

TEST_F(FEConfigWindow, RubberBandSelectsNodesAndZoomWindowEnds)
{
    FEConfigFrame* w = ShowWithPlate();
    ASSERT_NE(w, nullptr);
    ui::DrawingSurface* canvas = w->GetCanvas();
    // A band around the corner at (100, 100).
    ui::drive::MousePress(canvas, Pixel(*w, 90, 110));
    ui::drive::MouseMove(canvas, Pixel(*w, 110, 90), ui::drive::LeftButton);
    ui::drive::MouseRelease(canvas, Pixel(*w, 110, 90));
    EXPECT_EQ(SelectedNodes(), (std::vector<bool>{false, false, true, false}));

    // Zoom window twice is off; on, a click without a band ends it and keeps the view.
    w->OnCommandId(CFEConfigWnd::ID_ZOOM_WINDOW);
    EXPECT_EQ(w->GetMenuCheck(CFEConfigWnd::ID_ZOOM_WINDOW), 1);
    w->OnCommandId(CFEConfigWnd::ID_ZOOM_WINDOW);
    EXPECT_EQ(w->View().m_nMouseMode, FEMouseMode::None);
    w->OnCommandId(CFEConfigWnd::ID_ZOOM_WINDOW);
    // A copy, because a reference would follow the view and make the comparison below meaningless.
    const Zeichna::fRect before = w->View().m_ViewRect;
    ui::drive::MousePress(canvas, wxPoint(20, 20));
    ui::drive::MouseRelease(canvas, wxPoint(20, 20));
    EXPECT_EQ(w->View().m_ViewRect, before);
    EXPECT_EQ(w->View().m_nMouseMode, FEMouseMode::None);
    EXPECT_EQ(w->GetMenuCheck(CFEConfigWnd::ID_ZOOM_WINDOW), 0);
    // The click without Shift outside the zoom mode cleared nothing here: the mode took it.
    EXPECT_EQ(SelectedNodes(), (std::vector<bool>{false, false, true, false}));

    // Measuring with Ctrl: the status pane shows millimetres.
    ui::drive::MousePress(canvas, Pixel(*w, 0, 0), ui::drive::LeftButton, wxMOD_CONTROL);
    ui::drive::MouseMove(canvas, Pixel(*w, 50, 0), ui::drive::LeftButton, wxMOD_CONTROL);
    EXPECT_NE(w->GetStatusBar()->GetStatusText(0).Find("[mm]"), wxNOT_FOUND);
    ui::drive::MouseRelease(canvas, Pixel(*w, 50, 0), ui::drive::LeftButton, wxMOD_CONTROL);
    EXPECT_FALSE(w->View().IsMeasuring());
}

TEST_F(FEConfigWindow, WheelZoomsAboutThePointer)
{
    FEConfigFrame* w = ShowWithPlate();
    ASSERT_NE(w, nullptr);
    const RECT client = w->CanvasRect();
    // Pixel (0, 0) must show the same model point before and after the wheel turn. The corner
    // tells a zoom about the pointer from one about the centre: with a width of 200 shrinking to
    // 190, the latter would move the corner by 5 units, far over the tolerance of 0.001.
    const Tensa::Vector2d before = w->View().ToWorld(POINT{0, 0}, client);
    const float width = w->View().m_ViewRect.Width();
    ui::drive::Wheel(w->GetCanvas(), 120);
    EXPECT_NEAR(w->View().m_ViewRect.Width(), width * 0.95, 1e-3);
    const Tensa::Vector2d after = w->View().ToWorld(POINT{0, 0}, client);
    EXPECT_NEAR(after.x, before.x, 1e-3);
    EXPECT_NEAR(after.y, before.y, 1e-3);
    EXPECT_GT(w->GetCanvas()->GetRedrawCount(), 0);
}

TEST_F(FEConfigWindow, MoveAsksForMetresAndMovesTheSelectedNodes)
{
    FEConfigFrame* w = ShowWithPlate();
    ASSERT_NE(w, nullptr);
    tool_test::RecordingDialogs dialogs;
    // The answer is in metres and the model in millimetres, so 0.1 moves node 1 from x = 100 to
    // 200.
    dialogs.moveAnswer = Tensa::Vector3f(0.1f, 0, 0);
    doc.SelectNode(1);
    w->OnCommandId(CFEConfigWnd::ID_MOVE);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_NEAR(doc.Model()->GetNodeList()[1].m_Pos.x, 200, 1e-4);
    EXPECT_DOUBLE_EQ(doc.Model()->GetNodeList()[0].m_Pos.x, 0);

    // Cancel moves nothing.
    dialogs.ok = false;
    w->OnCommandId(CFEConfigWnd::ID_MOVE);
    // The answer of 0.1 is still set, so 300 here would mean that a cancelled move was applied.
    EXPECT_NEAR(doc.Model()->GetNodeList()[1].m_Pos.x, 200, 1e-4);
}

TEST_F(FEConfigWindow, CustomiseHidesTheToolBarAndRestoresIt)
{
    FEConfigFrame* w = Window();
    ASSERT_NE(w, nullptr);
    ui::CommandBars& bars = *w->GetCommandBars();
    ASSERT_EQ(bars.Bars().size(), 2u);
    // The title is kept because the dialog's list is searched by label; its positions need not
    // match those of Bars().
    const std::wstring title = bars.Bars()[1].title;
    {
        // The callback acts for the user on the dialog that the command opens, and its return
        // value becomes the dialog's result. Count tells whether a dialog came up at all.
        ui::ScopedModalAnswer answer([&](wxDialog& dialog) {
            auto* list = dynamic_cast<CCustomizeBarsDlg&>(dialog).GetBarList();
            for (unsigned i = 0; i < list->GetCount(); ++i)
                if (list->GetString(i) == title) list->Check(i, false);
            return wxID_OK;
        });
        w->OnCommandId(CFEConfigWnd::ID_CUSTOMIZE);
        EXPECT_EQ(answer.Count(), 1);
    }
    EXPECT_FALSE(bars.Bars()[1].visible);
    {
        ui::ScopedModalAnswer answer([&](wxDialog& dialog) {
            wxCommandEvent reset(wxEVT_BUTTON, CCustomizeBarsDlg::IDC_RESTORE);
            dialog.FindWindow(CCustomizeBarsDlg::IDC_RESTORE)->GetEventHandler()->ProcessEvent(reset);
            return wxID_OK;
        });
        w->OnCommandId(CFEConfigWnd::ID_CUSTOMIZE);
    }
    // Restoring may rebuild the bars, so the size is checked again before index 1 is read.
    ASSERT_EQ(bars.Bars().size(), 2u);
    EXPECT_TRUE(bars.Bars()[1].visible);
}

TEST_F(FEConfigWindow, SaveAsWritesTheModelUnderItsNewName)
{
    FEConfigFrame* w = Window();
    ASSERT_NE(w, nullptr);
    // No model: the results file is off and saving asks nothing.
    EXPECT_FALSE(w->IsCommandEnabled(CFEConfigWnd::ID_RESULTS));
    {
        ui::ScopedModalAnswer answer([](wxDialog&) { return wxID_OK; });
        w->OnCommandId(CFEConfigWnd::ID_SAVE_AS);
        EXPECT_EQ(answer.Count(), 0);
    }
    ASSERT_NE(ShowWithPlate(), nullptr);
    EXPECT_TRUE(w->IsCommandEnabled(CFEConfigWnd::ID_RESULTS));
    const std::wstring target = folder.Wide("copy.in");
    {
        ui::ScopedModalAnswer answer([](wxDialog&) { return wxID_OK; });
        answer.Choose(target);
        w->OnCommandId(CFEConfigWnd::ID_SAVE_AS);
    }
    EXPECT_EQ(doc.GetModelFileName(), target);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "copy.in"));
}

TEST_F(FEConfigWindow, GmshImportKeepsItsFolderAndSelectsNothing)
{
    FEConfigFrame* w = Window();
    ASSERT_NE(w, nullptr);
    // Four corners of a unit square and two triangles, 1-2-3 and 1-3-4. In the element line "1 2 2
    // 0 1 1 2 3" the element's number is followed by its type, the count of tags, two tags and
    // three node numbers.
    folder.Write("mesh.msh", "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Nodes\n4\n1 0 0 0\n2 1 0 0\n3 1 1 0\n"
                             "4 0 1 0\n$EndNodes\n$Elements\n2\n1 2 2 0 1 1 2 3\n2 2 2 0 1 1 3 4\n$EndElements\n");
    {
        ui::ScopedModalAnswer answer([](wxDialog&) { return wxID_OK; });
        answer.Choose(folder.Wide("mesh.msh"));
        w->OnCommandId(CFEConfigWnd::ID_GMSH);
    }
    ASSERT_NE(doc.Model(), nullptr);
    EXPECT_EQ(doc.Model()->GetElementList().size(), 2u);
    EXPECT_EQ(SelectedNodes(), (std::vector<bool>(4, false)));
    const std::wstring kept = profile.GetString(L"DIRECTORIES", L"GMSHPATH", L"");
    // Dividing by "" adds a closing separator, and paths with and without one compare unequal, so
    // the stored folder must end in a separator.
    EXPECT_EQ(std::filesystem::path(fw::ToUtf8(kept)), folder.Path() / "");
    // The tree follows the imported model.
    EXPECT_GT(w->GetTree()->GetCount(), 0u);
}

TEST_F(FEConfigWindow, TheDialogsCommandsReachTheDocumentAndTheTree)
{
    FEConfigFrame* w = ShowWithPlate();
    ASSERT_NE(w, nullptr);
    const size_t materials = doc.Model()->GetMaterialList().size();
    const unsigned items = w->GetTree()->GetCount();
    {
        ui::ScopedModalAnswer answer([](wxDialog& d) -> int {
            auto& dlg = dynamic_cast<CFEAddConstrMatDlg&>(d);
            EXPECT_EQ(dlg.m_nKind, CFEAddConstrMatDlg::kMaterials);
            // The library path must be set before InitDialog fills the list. The callback calls
            // InitDialog itself, so that there is a row 0 to choose before OK is clicked.
            dlg.SetLibraryPath((test_support::SourceDir() / "resources/data/FELibrary.in").wstring());
            d.InitDialog();
            dlg.GetList()->SetCurSel(0);
            ui::drive::Click(ui::FindControl(&d, ui::IDOK));
            return d.GetReturnCode();
        });
        w->OnCommandId(7198);
        EXPECT_EQ(answer.Count(), 1);
    }
    EXPECT_EQ(doc.Model()->GetMaterialList().size(), materials + 1);
    EXPECT_EQ(w->GetTree()->GetCount(), items); // the roots alone, their children come when opened

    // Only the thickness the user changed goes to the selected element.
    doc.SelectElement(0);
    {
        ui::ScopedModalAnswer answer([](wxDialog& d) -> int {
            auto& dlg = dynamic_cast<CFEThicknessDlg&>(d);
            dlg.m_dThickness = 2.5;
            dlg.m_bThicknessChanged = true;
            // The friction is changed without its flag, so the element must keep 0.3 while the
            // flagged thickness arrives.
            dlg.m_dFriction = 0.9;
            return wxID_OK;
        });
        w->OnCommandId(CFEConfigWnd::ID_SEL_PROPERTIES);
    }
    EXPECT_DOUBLE_EQ(doc.Model()->GetElementList()[0].m_dThickness, 2.5);
    EXPECT_DOUBLE_EQ(doc.Model()->GetElementList()[0].m_dFriction, 0.3);

    // The display flags go to the profile; Cancel keeps them.
    {
        ui::ScopedModalAnswer answer([](wxDialog& d) -> int {
            auto& dlg = dynamic_cast<CFESettingsDlg&>(d);
            // All seven flags are on at first: 1 + 2 + 4 + 8 + 16 + 32 + 64 = 127.
            EXPECT_EQ(dlg.GetFlags(), 127);
            dlg.SetFlags(3);
            return wxID_OK;
        });
        w->OnCommandId(CFEConfigWnd::ID_SETTINGS);
    }
    EXPECT_EQ(w->View().GetDisplayFlags(), 3);
    EXPECT_EQ(profile.GetInt(L"SETTINGS", L"FECONFIGWND_DISPMODE", 0), 3);
    {
        ui::ScopedModalAnswer answer([](wxDialog& d) -> int {
            dynamic_cast<CFESettingsDlg&>(d).SetFlags(1);
            return wxID_CANCEL;
        });
        w->OnCommandId(CFEConfigWnd::ID_SETTINGS);
    }
    EXPECT_EQ(w->View().GetDisplayFlags(), 3);

    ui::ScopedModalAnswer batch([](wxDialog& d) -> int {
        EXPECT_NE(dynamic_cast<CFEBatchCtrlDlg*>(&d), nullptr);
        return wxID_CANCEL;
    });
    w->OnCommandId(CFEConfigWnd::ID_BATCH);
    EXPECT_EQ(batch.Count(), 1);
}

TEST_F(FEConfigWindow, ALanguageSwitchReloadsTheMenu)
{
    FEConfigFrame* w = Window();
    ASSERT_NE(w, nullptr);
    // Finds the menu bar afresh on each call, as reloading the texts may replace it. A missing or
    // empty bar gives an empty caption and so a failed comparison, not a crash.
    auto firstMenu = [w] {
        ui::CommandBar* bar = KZVLib::FindMenuBar(*w->GetCommandBars());
        return bar && !bar->controls.empty() ? bar->controls.front().caption : std::wstring();
    };
    EXPECT_EQ(firstMenu(), L"&File");
    ASSERT_EQ(KZVLib::KZVResourceHandler::GetSingleton().SetLangFile(L"ger64.dll"), 1);
    w->AsToolWindow()->ReloadTexts();
    EXPECT_EQ(firstMenu(), L"&Datei");
    // The resource handler is one object for the whole process, so English is put back for the
    // tests that follow. The caption check above is an EXPECT, which lets this line run even when
    // it fails.
    KZVLib::KZVResourceHandler::GetSingleton().SetLangFile(L"eng64.dll");
}

} // namespace
