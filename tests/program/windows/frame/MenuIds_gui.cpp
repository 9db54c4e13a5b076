// The running program builds every menu it shows, the recent-file entries of
// a full list among them, with command numbers above the toolkit's 16-bit
// range, and the toolkit asserts nothing while it does, nor while the menus
// open with a vehicle whose name the vehicle menu takes up.
#include "tests/program/windows/app/WindowedProgram.h"
#include "tests/program/windows/app/MenuItems.h"

#include "platform/ui/CommandRouter.h"
#include "platform/ui/Notify.h"
#include "program/app/ColvexApp.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"

#include <gtest/gtest.h>

#include <wx/debug.h>
#include <wx/menu.h>

#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_assertions;

void RecordAssertion(const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg)
{
    g_assertions.push_back(file.ToStdString() + ":" + std::to_string(line) + " " + cond.ToStdString() + " " +
                           msg.ToStdString());
}

class ScopedAssertRecorder {
public:
    ScopedAssertRecorder() : m_saved(wxSetAssertHandler(&RecordAssertion)) { g_assertions.clear(); }
    ~ScopedAssertRecorder() { wxSetAssertHandler(m_saved); }

private:
    wxAssertHandler_t m_saved;
};

TEST(MenuIds, EveryMenuIsBuiltWithCommandsAboveTheToolkitRange)
{
    test_support::TempFolder config;
    fw::Profile profile(config / "KZV.ini");
    profile.WriteInt(L"PARAMETERS", L"AUTOCHECKFORUPDATES", 0);
    profile.WriteInt(L"PARAMETERS", L"DOLANGUAGESEL", 0);
    const std::vector<std::wstring> recent = {L"/tmp/a/one.pro", L"/tmp/a/two.pro", L"/tmp/a/three.pro",
                                              L"/tmp/a/four.pro"};
    for (size_t i = 0; i < recent.size(); ++i)
        profile.WriteString(L"Recent File List", L"File" + std::to_wstring(i + 1), recent[i]);

    ScopedAssertRecorder asserts;
    std::vector<std::wstring> recentLabels;
    std::vector<int> contextIds;
    bool simulationItems = false;
    bool sameMenuBar = false;
    std::wstring vehicleItem;
    const int code = RunWindowedProgram(profile, [&] {
        CMainFrame* frame = g_pMainFrame;
        wxMenuBar* menus = frame->GetMenuBar();
        ASSERT_NE(menus, nullptr);
        ASSERT_NE(g_pCarList, nullptr);
        // Each menu as it opens, twice: the second opening rebuilds the recent
        // entries, and finds a vehicle whose name the Edit menu's update rule
        // writes into the vehicle menu while the toolkit walks the Edit menu.
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) g_pCarList->AddCar(true)->SetBoxName(L"Alpha");
            for (size_t m = 0; m < menus->GetMenuCount(); ++m) {
                wxMenuEvent open(wxEVT_MENU_OPEN, 0, menus->GetMenu(m));
                frame->GetEventHandler()->ProcessEvent(open);
                frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
                ui::RunPendingEvents();
            }
        }
        sameMenuBar = frame->GetMenuBar() == menus;
        for (const wxMenuItem* item : menus->GetMenu(4)->GetMenuItems())
            if (item->IsSubMenu() && item->GetItemLabelText().StartsWith("Vehicle "))
                vehicleItem = item->GetItemLabelText().ToStdWstring();
        g_pCarList->RemoveAll();
        g_bModified = 0;
        for (int i = 0; i < 4; ++i)
            if (const wxMenuItem* item = menus->FindItem(ui::ToWindowId(57616 + i)))
                recentLabels.push_back(item->GetItemLabel().ToStdWstring());
        simulationItems = menus->FindItem(32788) && menus->FindItem(32849) && menus->FindItem(32848);

        frame->SetPopupMenuShow([&](wxMenu& menu) {
            for (const wxMenuItem* item : menu.GetMenuItems())
                if (!item->IsSeparator()) contextIds.push_back(ui::FromWindowId(item->GetId()));
        });
        wxWindow* view = frame->GetActiveView();
        ASSERT_NE(view, nullptr);
        frame->TrackContextMenu(
            view->ClientToScreen(wxPoint(view->GetClientSize().x / 2, view->GetClientSize().y / 2)));
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(g_assertions.empty()) << ::testing::PrintToString(g_assertions);
    EXPECT_EQ(recentLabels, (std::vector<std::wstring>{L"&1 one.pro", L"&2 two.pro", L"&3 three.pro", L"&4 four.pro"}));
    EXPECT_TRUE(simulationItems);
    EXPECT_TRUE(sameMenuBar) << "the shown menus are kept while they open";
    EXPECT_EQ(vehicleItem, L"Vehicle Alpha");
    EXPECT_FALSE(contextIds.empty());
}

// A switch that is on shows its tick in the menu: the item of every command
// whose rule gives a tick is a check item.
TEST(MenuIds, EveryCommandThatIsOnShowsItsTick)
{
    test_support::TempFolder config;
    fw::Profile profile(config / "KZV.ini");
    KeepStartQuiet(profile);
    std::set<std::string> untickable;
    size_t ticked = 0;
    const int code = RunWindowedProgram(profile, [&] {
        wxMenuBar* menus = g_pMainFrame->GetMenuBar();
        ASSERT_NE(menus, nullptr);
        const auto look = [&] {
            for (const wxMenuItem* item : CommandItems(menus)) {
                ui::CommandState state;
                if (!ui::CommandRouter::Instance().Update(ui::FromWindowId(item->GetId()), state)) continue;
                if (!state.checked) continue;
                ++ticked;
                if (!item->IsCheckable())
                    untickable.insert(std::to_string(ui::FromWindowId(item->GetId())) + " \"" +
                                      item->GetItemLabelText().ToStdString() + "\"");
            }
        };
        const int32_t collision = g_bCollisionDetection, trailers = g_bRurovDetectTrailer,
                      ellipsoids = g_bShowEllipsoids, model = g_nSimModel;
        // The switches as they start, then the other way round.
        look();
        g_bCollisionDetection = !collision;
        g_bRurovDetectTrailer = !trailers;
        g_bShowEllipsoids = !ellipsoids;
        g_nSimModel = model == 0 ? 1 : 0;
        if (g_pRefreshParams) g_pRefreshParams->m_bShowGrid = !g_pRefreshParams->m_bShowGrid;
        look();
        g_bCollisionDetection = collision;
        g_bRurovDetectTrailer = trailers;
        g_bShowEllipsoids = ellipsoids;
        g_nSimModel = model;
        if (g_pRefreshParams) g_pRefreshParams->m_bShowGrid = !g_pRefreshParams->m_bShowGrid;
        g_bModified = 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_GE(ticked, 4u);
    EXPECT_TRUE(untickable.empty()) << ::testing::PrintToString(untickable);
}

} // namespace
