// File > Open a sample in the running program: the main menu offers the
// sample projects shipped beside the program, and the crossing collision
// opens from it with its two vehicles, its crossing and its targets. Run
// again, it comes to rest where its stored rest positions say. The
// pedestrian multibody model shipped with them opens from the explorer bar,
// which lists it at the first start, and from File > Open, and then the
// multibody sheet can be opened and shows its bodies.
#include "tests/program/windows/app/WindowedProgram.h"
#include "tests/program/windows/app/ErrorOutputCapture.h"

#include "platform/fw/MessageService.h"
#include "platform/ui/Notify.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Modal.h"
#include "program/windows/frame/ExplorerFolder.h"
#include "program/windows/frame/ui/ExplorerBar.h"
#include "program/model/multibody/MBSystem.h"
#include "program/windows/multibody/MBSysPSheet.h"
#include "program/windows/multibody/PMBSysBodies.h"
#include "program/windows/collision/RurovForwardsWnd.h"
#include "program/core/ProgramState.h"
#include "program/windows/planview/ColvexView.h"
#include "tests/support/Files.h"
#include "program/core/SceneDrawing.h"
#include "program/model/vehicle/Car.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/OptTireMarkInfo.h"

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/event.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/stattext.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

enum : int {
    kCmdSampleBrakingRun = 32990,
    kCmdSampleCrossingCollision = 32991,
    kCmdNew = 133,
    kCmdRunToEnd = 32790,
    kCmdFirstStoredTime = 32793,
    kCmdLastStoredTime = 32794,
    kCmdOpenProject = 32853,
    kCmdMultibodySheet = 7031,
};

const wchar_t* const kPedestrianModel = L"Pedestrian model.mbdef";

// The label of the item under File and its parent's label; empty when the
// File menu does not hold it.
std::string FileMenuPath(int id)
{
    wxMenuBar* bar = g_pMainFrame->GetMenuBar();
    if (!bar || bar->GetMenuCount() == 0) return {};
    const wxMenu* file = bar->GetMenu(0);
    for (const wxMenuItem* item : file->GetMenuItems()) {
        const wxMenu* sub = item->GetSubMenu();
        if (!sub) continue;
        for (const wxMenuItem* inner : sub->GetMenuItems())
            if (ui::FromWindowId(inner->GetId()) == id)
                return item->GetItemLabelText().ToStdString() + " > " + inner->GetItemLabelText().ToStdString();
    }
    return {};
}

size_t TyreMarkCount()
{
    size_t n = 0;
    for (size_t i = 0; i < g_DxfDraw.GetNumEntities(); ++i)
        n += dynamic_cast<Zeichna::COptTireMarkInfo*>(g_DxfDraw.GetEntity(i)) != nullptr;
    return n;
}

TEST(OpenSample, TheCrossingCollisionOpensFromTheFileMenuAndRunsToItsRestPositions)
{
    test_support::TempFolder config;
    fw::Profile profile(config / "KZV.ini");
    KeepStartQuiet(profile);

    bool ran = false;
    std::string brakingItem, collisionItem;
    int vehicles = -1, messages = -1;
    std::string said;
    std::vector<std::wstring> names;
    size_t marks = 0, entities = 0;
    std::wstring path;
    std::vector<double> rest, reached;
    const int code = RunWindowedProgram(profile, [&] {
        ran = true;
        fw::ScopedRecordingMessages shown;
        brakingItem = FileMenuPath(kCmdSampleBrakingRun);
        collisionItem = FileMenuPath(kCmdSampleCrossingCollision);
        ChooseMainMenu(kCmdSampleCrossingCollision);
        vehicles = g_nCars;
        for (int i = 0; i < g_nCars; ++i) names.push_back(g_Cars[i].m_strName);
        marks = TyreMarkCount();
        entities = g_DxfDraw.GetNumEntities();
        path = g_strDocPath;
        for (int i = 0; i < g_nCars; ++i) {
            Tensa::Vector3d pos, phi;
            if (!g_Cars[i].GetTargetPos(pos, phi, kTargetRest, 0)) continue;
            rest.insert(rest.end(), {pos.x, pos.y, phi.z});
        }
        // The run made anew from the start, with collision detection on as
        // the sample was made, ends where the sample says.
        const int32_t detection = g_bCollisionDetection;
        g_bCollisionDetection = 1;
        ChooseMainMenu(kCmdFirstStoredTime);
        ChooseMainMenu(kCmdRunToEnd);
        g_bCollisionDetection = detection;
        ChooseMainMenu(kCmdLastStoredTime);
        for (int i = 0; i < g_nCars; ++i)
            reached.insert(reached.end(), {g_Cars[i].GetCOGPos().x, g_Cars[i].GetCOGPos().y, g_Cars[i].GetOrient().z});
        messages = static_cast<int>(shown.service.shown.size());
        for (const fw::MessageRecord& m : shown.service.shown) said += fw::ToUtf8(m.text) + "\n";
        // A new project leaves nothing of the sample to the tests after this one.
        g_bModified = 0;
        ChooseMainMenu(kCmdNew);
    });

    EXPECT_EQ(code, 0);
    ASSERT_TRUE(ran);
    EXPECT_EQ(brakingItem, "Open a sample > Braking run");
    EXPECT_EQ(collisionItem, "Open a sample > Crossing collision");
    EXPECT_EQ(messages, 0) << said;
    ASSERT_EQ(vehicles, 2);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Compact car", L"Estate car"}));
    EXPECT_EQ(marks, 8u);
    EXPECT_GT(entities, marks);
    // The shipped file stays as it is: saving asks for a name.
    EXPECT_TRUE(path.empty());
    ASSERT_EQ(rest.size(), 6u);
    ASSERT_EQ(reached.size(), 6u);
    for (size_t i = 0; i < rest.size(); ++i) EXPECT_NEAR(reached[i], rest[i], 0.05) << i;
}

// The crossing collision was saved with its forward impact open, which opens
// with it: beside the plan view, where it covers neither vehicle, and showing
// the two vehicles of the impact.
TEST(OpenSample, TheForwardImpactOfTheCrossingCollisionLeavesTheVehiclesInSightAndShowsBoth)
{
    test_support::TempFolder config;
    fw::Profile profile(config / "KZV.ini");
    KeepStartQuiet(profile);

    bool ran = false, opened = false;
    std::vector<std::string> pair;
    std::vector<std::wstring> boxNames;
    int inView = 0, covered = 0;
    std::vector<std::string> cutTexts;
    const int code = RunWindowedProgram(profile, [&] {
        ran = true;
        fw::ScopedRecordingMessages shown;
        ChooseMainMenu(kCmdSampleCrossingCollision);
        RurovForwardsWnd* impact = GetRurovForwardsWnd();
        CColvexView* view = ThePlanView();
        opened = impact && impact->IsShown() && view && g_hwndView;
        if (opened) {
            for (int id : {RurovForwardsWnd::IDC_CAR1, RurovForwardsWnd::IDC_CAR2})
                if (auto* combo = ui::FindControlAs<wxComboBox>(impact, id))
                    pair.push_back(combo->GetValue().ToStdString());
            // Its texts, the results among them, are whole.
            for (wxWindow* child : impact->GetChildren())
                if (auto* text = dynamic_cast<wxStaticText*>(child); text && text->IsShown()) {
                    const wxSize size = text->GetSize(), best = text->GetBestSize();
                    if (size.x < best.x || size.y < best.y) cutTexts.push_back(text->GetLabel().ToStdString());
                }
            for (int i = 0; i < g_nCars; ++i) boxNames.push_back(g_Cars[i].GetBoxName());
            // The window's rectangle and the view's in the world of the plan view.
            auto* viewWindow = static_cast<wxWindow*>(g_hwndView);
            auto world = [&](const wxRect& screen, Tensa::Vector2d& low, Tensa::Vector2d& high) {
                const wxPoint a = viewWindow->ScreenToClient(screen.GetTopLeft());
                const wxPoint b = viewWindow->ScreenToClient(screen.GetBottomRight());
                const Tensa::Vector2d p = view->DevToWorld(POINT{a.x, a.y}), q = view->DevToWorld(POINT{b.x, b.y});
                low = {std::min(p.x, q.x), std::min(p.y, q.y)};
                high = {std::max(p.x, q.x), std::max(p.y, q.y)};
            };
            Tensa::Vector2d windowLow, windowHigh, viewLow, viewHigh;
            world(impact->GetScreenRect(), windowLow, windowHigh);
            world(wxRect(viewWindow->ClientToScreen(wxPoint(0, 0)), viewWindow->GetClientSize()), viewLow, viewHigh);
            auto inside = [](const Tensa::Vector2f& p, const Tensa::Vector2d& low, const Tensa::Vector2d& high) {
                return p.x >= low.x && p.x <= high.x && p.y >= low.y && p.y <= high.y;
            };
            for (int i = 0; i < g_nCars; ++i) {
                util::PodVector<Tensa::Vector2f> outline;
                g_Cars[i].MyCalcCarBody(outline);
                for (size_t k = 0; k < outline.Size(); ++k) {
                    inView += inside(outline[k], viewLow, viewHigh);
                    covered += inside(outline[k], windowLow, windowHigh);
                }
            }
        }
        g_bModified = 0;
        ChooseMainMenu(kCmdNew);
    });

    EXPECT_EQ(code, 0);
    ASSERT_TRUE(ran);
    ASSERT_TRUE(opened);
    ASSERT_EQ(boxNames.size(), 2u);
    EXPECT_EQ(pair, (std::vector<std::string>{fw::ToUtf8(boxNames[0]), fw::ToUtf8(boxNames[1])}));
    EXPECT_GE(inView, 8);
    EXPECT_EQ(covered, 0);
    EXPECT_EQ(cutTexts, std::vector<std::string>{});
}

// As the toolkit asks before it shows a menu: false when the rule greys it.
bool MenuEnabled(int id)
{
    wxUpdateUIEvent update(ui::ToWindowId(id));
    update.SetEventObject(g_pMainFrame);
    g_pMainFrame->ProcessWindowEvent(update);
    return !update.GetSetEnabled() || update.GetEnabled();
}

// What the multibody sheet, opened from the menu, lists on its bodies page.
struct SheetSeen {
    bool opened = false;
    int bodies = -1;
    std::vector<std::string> subsystems;
    std::string firstBody;
    // The toolkit's warnings while the sheet came up.
    std::string warnings;
};

SheetSeen OpenMultibodySheet()
{
    SheetSeen seen;
    test_support::TempFolder folder;
    ErrorOutputCapture capture(folder / "errors.txt");
    ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
        auto* sheet = dynamic_cast<CMBSysPSheet*>(&d);
        if (!sheet) return wxID_CANCEL;
        seen.opened = true;
        d.Show();
        ui::RunPendingEvents();
        if (auto* combo = ui::FindControlAs<wxChoice>(sheet->m_pBodies, CPMBSysBodies::IDC_SUBSYSTEM))
            for (unsigned i = 0; i < combo->GetCount(); ++i)
                seen.subsystems.push_back(combo->GetString(i).ToStdString());
        if (auto* combo = ui::FindControlAs<wxChoice>(sheet->m_pBodies, CPMBSysBodies::IDC_BODY)) {
            seen.bodies = static_cast<int>(combo->GetCount());
            seen.firstBody = combo->GetStringSelection().ToStdString();
        }
        d.Hide();
        return wxID_CANCEL;
    });
    ChooseMainMenu(kCmdMultibodySheet);
    std::istringstream errors(capture.Restore());
    for (std::string line; std::getline(errors, line);)
        for (const char* mark : ToolkitWarningMarks())
            if (line.find(mark) != std::string::npos) seen.warnings += line + "\n";
    return seen;
}

TEST(OpenSample, ThePedestrianModelOpensFromTheExplorerAndFromFileOpenAndTheMultibodySheetShowsIt)
{
    // A first start: no profile, no data folders yet.
    test_support::TempFolder config, data;
    test_support::ScopedEnv home("XDG_DATA_HOME", data.Path().string().c_str());
    fw::Profile profile(config / "KZV.ini");
    KeepStartQuiet(profile);

    bool ran = false;
    bool enabledAtStart = true, enabledAfterExplorer = false;
    bool listed = false;
    size_t fromExplorer = 0, fromFileOpen = 0;
    std::wstring filter;
    SheetSeen sheet;
    std::string said, refusal;
    size_t afterDamaged = 0;
    const int code = RunWindowedProgram(profile, [&] {
        ran = true;
        fw::ScopedRecordingMessages shown;
        enabledAtStart = MenuEnabled(kCmdMultibodySheet);

        // The explorer bar's vehicle page lists the model; a double click opens it.
        auto* bar = dynamic_cast<COutlookBar*>(g_pMainFrame->m_wndExplorerBar);
        ASSERT_NE(bar, nullptr);
        CMyXTShellTreeCtrl* tree = bar->GetTree(0);
        tree->EnsureFilled();
        const std::wstring folder = ExplorerFolderSetting(L"CARDATAPATH");
        const std::wstring model = folder + (folder.back() == L'/' ? L"" : L"/") + kPedestrianModel;
        const wxTreeItemId item = tree->FindPath(model);
        listed = item.IsOk();
        ASSERT_TRUE(listed) << fw::ToUtf8(model);
        wxTreeEvent activate(wxEVT_TREE_ITEM_ACTIVATED, tree, item);
        tree->ProcessWindowEvent(activate);
        ui::RunPendingEvents();
        fromExplorer = g_pMBSystem ? g_pMBSystem->BodyCount() : 0;
        enabledAfterExplorer = MenuEnabled(kCmdMultibodySheet);
        sheet = OpenMultibodySheet();

        // File > Open lists the kind and opens the model chosen in a new project.
        g_bModified = 0;
        ChooseMainMenu(kCmdNew);
        {
            ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
                if (auto* files = dynamic_cast<wxFileDialog*>(&d)) filter = files->GetWildcard().ToStdWstring();
                answer.Choose(model);
                return wxID_OK;
            });
            ChooseMainMenu(kCmdOpenProject);
        }
        fromFileOpen = g_pMBSystem ? g_pMBSystem->BodyCount() : 0;
        for (const fw::MessageRecord& m : shown.service.shown) said += fw::ToUtf8(m.text) + "\n";

        // A damaged model chosen there is refused with a message and adds nothing.
        shown.service.shown.clear();
        test_support::WriteFile(config / "damaged.mbdef", "MULTIBODY_DEFINITION_FILE\n999\n");
        {
            ui::ScopedModalAnswer answer([&](wxDialog&) -> int {
                answer.Choose((config / "damaged.mbdef").wstring());
                return wxID_OK;
            });
            ChooseMainMenu(kCmdOpenProject);
        }
        afterDamaged = g_pMBSystem ? g_pMBSystem->BodyCount() : 0;
        for (const fw::MessageRecord& m : shown.service.shown) refusal += fw::ToUtf8(m.text) + "\n";
        g_bModified = 0;
        ChooseMainMenu(kCmdNew);
    });

    EXPECT_EQ(code, 0);
    ASSERT_TRUE(ran);
    EXPECT_FALSE(enabledAtStart);
    EXPECT_TRUE(listed);
    EXPECT_EQ(fromExplorer, 14u);
    EXPECT_TRUE(enabledAfterExplorer);
    EXPECT_TRUE(sheet.opened);
    EXPECT_EQ(sheet.bodies, 14);
    EXPECT_EQ(sheet.firstBody, "1 - head");
    EXPECT_EQ(sheet.warnings, "");
    EXPECT_EQ(sheet.subsystems, (std::vector<std::string>{"All bodies", "Pedestrian 1"}));
    EXPECT_NE(filter.find(L"*.mbdef"), std::wstring::npos) << fw::ToUtf8(filter);
    EXPECT_EQ(fromFileOpen, 14u);
    EXPECT_EQ(said, "");
    EXPECT_EQ(afterDamaged, 14u);
    EXPECT_NE(refusal.find("cannot read"), std::string::npos) << refusal;
}

} // namespace
