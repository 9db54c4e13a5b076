// The running program's whole menu bar and accelerator table, walked as a
// user would: every command that is enabled changes something one can see
// (a dialog, a message, the view, the drawing, the vehicles, a file), or is
// an exception named below with its reason; a disabled one does nothing even
// when its event comes. Then the census: every command a window of the
// program handles is sent by something a user can reach.
#include "tests/program/windows/app/WindowedProgram.h"

#include "tests/program/windows/app/ErrorOutputCapture.h"
#include "tests/program/windows/app/MenuItems.h"

#include "kzvlib/KZVResourceHandler.h"
#include "kzvlib/KZVWinApp.h"
#include "kzvlib/ResourceModule.h"
#include "kzvlib/ui/KZVXTPWindowBase.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Process.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Notify.h"
#include "program/app/ColvexApp.h"
#include "program/app/AppDocuments.h"
#include "program/app/ToolWindows.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/core/SceneDrawing.h"
#include "program/windows/collision/RurovForwardsWnd.h"
#include "program/windows/collision/WizardPage.h"
#include "program/windows/coupling/ui/FEConfigFrame.h"
#include "program/windows/diagrams/DiaWindowFrame.h"
#include "program/windows/diagrams/UdsWnd.h"
#include "program/windows/diagrams/ValuesWindow.h"
#include "program/windows/frame/ui/ExplorerBar.h"
#include "program/windows/frame/ui/FrameBarTable.h"
#include "program/windows/manoeuvres/SequenzDlg.h"
#include "program/windows/multibody/MBSysContacts.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/PlanViewPrinting.h"
#include "program/windows/planview/ui/SideViewFrame.h"
#include "program/windows/planview/ui/ZoomDlg.h"
#include "program/project/ProjectFileOp.h"
#include "program/project/ProjectSupport.h"
#include "program/project/UndoRedo.h"
#include "program/core/RasterImages.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarContactMesh.h"
#include "program/model/vehicle/ForwardRun.h"
#include "program/windows/vehicledata/DBaseDlg.h"
#include "program/windows/vehicledata/TireContactDlg.h"
#include "program/windows/view3d/ui/3DWindow.h"
#include "program/windows/view3d/ui/CarDxfDlg.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/FileHelpers.h"
#include "zeichna/document/TextureEntry.h"
#include "zeichna/propui/ui/TrafficLightPhasePlanDlg.h"
#include "zeichna/tools/DrawHandler.h"

#include <gtest/gtest.h>

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/clipbrd.h>
#include <wx/choice.h>
#include <wx/combo.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>
#include "tests/support/BmpBytes.h"
#include "tests/support/SourcePaths.h"

namespace {

namespace fs = std::filesystem;

// Commands that are enabled but not carried out in the walk, in every state.
const std::map<int, const char*> kExceptions = {
    {57665, "ends the program: carried out last, after the walk"},
    {57669, "the toolkit's what's-this mode waits for a click on a window"},
    {7089, "opens the manual's file, which a build does not hold"},
    {32826, "asks the machine's scanner back ends, which load and unload libraries of their own"},
};

// A state the walk starts from, with the commands that cannot be observed in it.
struct WalkState {
    const char* name;
    // The crossing collision sample, opened and run before the walk.
    bool collision;
    std::map<int, const char*> exceptions;
};

const WalkState kEmptyWorkbench = {
    "empty workbench",
    false,
    {
        {7241, "rotates the selection, which the walk's Delete has removed"},
    },
};

const WalkState kCrossingCollision = {
    "crossing collision",
    true,
    {
        {7241, "rotates the selection, which the walk's Delete has removed"},
    },
};

// Edits at the point picked in the drawing, and choices among the points of a
// selected point cloud: without a pick or a cloud they rightly do nothing.
const std::pair<int, int> kNeedAPick[] = {{7035, 7035}, {7038, 7038}, {7114, 7114}, {7311, 7312},
                                          {7315, 7316}, {7319, 7323}, {7329, 7333}, {7231, 7231}};

// Carried out after the rest: they replace the whole project (a new one, an
// opened one, a sample, the recent file, undo and redo).
const std::vector<int> kLast = {133, 32853, 32990, 32991, 57616, 7007, 7008};

// The explorer bar's page of the project folder.
constexpr int kProjectPage = 6;

// Print jobs and previews are counted, not run: the toolkit's print dialog
// has a modal loop of its own that nothing here could answer.
class CountingPrintRunner : public ViewPrintRunner {
public:
    void PostToView(int32_t id) override
    {
        wxTheApp->CallAfter([id] {
            if (CColvexView* view = ThePlanView()) view->OnCommand(id);
        });
    }
    bool Print(CColvexView&) override
    {
        ++jobs;
        return true;
    }
    bool Preview(CColvexView&) override
    {
        ++jobs;
        return true;
    }

    int jobs = 0;
};
CountingPrintRunner g_printRunner;

// The combo boxes and drop lists of a window that show less than their texts.
void NarrowCombos(wxWindow* window, const std::string& where, std::vector<std::string>& found)
{
    for (wxWindow* child : window->GetChildren()) {
        if (child->IsTopLevel()) continue;
        if (dynamic_cast<wxComboBox*>(child) || dynamic_cast<wxChoice*>(child) || dynamic_cast<wxComboCtrl*>(child)) {
            if (child->IsShownOnScreen() && child->GetSize().x < child->GetBestSize().x)
                found.push_back(where + ": combo " + std::to_string(ui::FromWindowId(child->GetId())) + " is " +
                                std::to_string(child->GetSize().x) + " wide for texts of " +
                                std::to_string(child->GetBestSize().x));
        } else {
            NarrowCombos(child, where, found);
        }
    }
}

// Answers every dialog: the file choosers with the next file, the others with
// Cancel once they are up, as the user sees them; the toolkit's own file and
// folder choosers are answered unseen. A dialog that runs its own modal loop
// is closed by the watchdog. What the user sees of each is looked at: its
// title and its combo boxes.
class DialogAnswers {
public:
    DialogAnswers()
        : m_answer([this](wxDialog& dialog) -> int {
              ++dialogs;
              const bool chooser = dynamic_cast<wxFileDialog*>(&dialog) || dynamic_cast<wxDirDialog*>(&dialog);
              if (chooser) Look(dialog);
              if (!next.empty()) {
                  m_answer.Choose(next);
                  next.clear();
                  return wxID_OK;
              }
              return chooser ? int(wxID_CANCEL) : dialog.ShowModal();
          })
    {
        m_watchdog.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            for (wxWindow* top : wxTopLevelWindows)
                if (auto* dialog = dynamic_cast<wxDialog*>(top); dialog && dialog->IsModal()) {
                    ++dialogs;
                    Look(*dialog);
                    dialog->EndModal(wxID_CANCEL);
                }
        });
        m_watchdog.Start(100);
    }
    ~DialogAnswers() { m_watchdog.Stop(); }

    int dialogs = 0;
    std::wstring next;
    // Dialogs without a title of their own, and combo boxes too narrow for their texts.
    std::vector<std::string> untitled, narrow;

private:
    void Look(wxDialog& dialog)
    {
        const std::string title = dialog.GetTitle().utf8_string();
        const std::string name = "\"" + title + "\" (" + typeid(dialog).name() + ")";
        if (title.empty() || title == "Dialog") untitled.push_back(name);
        NarrowCombos(&dialog, name, narrow);
    }

    ui::ScopedModalAnswer m_answer;
    wxTimer m_watchdog;
};

// The toolkit's warnings on the error output, each with the command after
// which it came.
class ToolkitWarnings {
public:
    explicit ToolkitWarnings(const fs::path& file) : m_file(file), m_capture(file) {}

    // The warnings written since the last look are laid to what.
    void LayTo(const std::string& what)
    {
        std::fflush(stderr);
        std::ifstream in(m_file, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(m_read));
        std::string line;
        while (std::getline(in, line) && !in.eof()) {
            m_read += line.size() + 1;
            for (const char* mark : ToolkitWarningMarks())
                if (line.find(mark) != std::string::npos) {
                    found.push_back(what + ": " + line);
                    break;
                }
        }
    }
    std::string Restore() { return m_capture.Restore(); }

    std::vector<std::string> found;

private:
    fs::path m_file;
    ErrorOutputCapture m_capture;
    size_t m_read = 0;
};

std::string FilesIn(const fs::path& folder)
{
    std::ostringstream out;
    for (const auto& entry : fs::directory_iterator(folder))
        out << entry.path().filename().string() << ":" << entry.file_size() << ":"
            << entry.last_write_time().time_since_epoch().count() << ";";
    return out.str();
}

bool ClipboardHoldsPicture()
{
    wxClipboardLocker lock;
    return !!lock && wxTheClipboard->IsSupported(wxDF_BITMAP);
}

// Everything a command of the menus may change, as one text per item.
std::map<std::string, std::string> Observe(const fs::path& folder, const DialogAnswers& answers,
                                           const fw::RecordingMessageService& messages,
                                           const fw::RecordingProcessLauncher& processes, int aboutShown)
{
    std::map<std::string, std::string> s;
    auto put = [&s](const char* key, auto value) {
        std::wostringstream text;
        text << value;
        s[key] = fw::ToUtf8(text.str());
    };
    put("vehicles", g_nCars);
    put("project", g_strDocPath);
    put("entities", g_DxfDraw.GetNumEntities());
    put("selection", g_DxfDraw.HasSelection());
    put("pictures", g_pRasterImages->GetCount());
    if (CColvexView* view = ThePlanView()) {
        put("zoom", view->Params().zoom);
        put("centre", view->Params().centre.x * 1000 + view->Params().centre.y);
        put("paints", view->m_nFullPaints);
    }
    if (g_pRefreshParams) {
        put("display", g_pRefreshParams->m_RefreshMode);
        put("grid", g_pRefreshParams->m_bShowGrid);
    }
    put("tool", g_DrawHandler.GetCurrDrawAction());
    put("modes", g_bFrictionPolyMode * 100 + g_bSlopePolyMode * 10 + g_bEditFollowPath);
    put("keep", g_bKeepBackwardResults * 10 + g_bKeepForwardResults);
    // The switches of the simulation and the display that have no window.
    std::wostringstream switches;
    switches << g_bCollisionDetection << g_bRurovDetectTrailer << g_bRolloverContact << g_bMeshContact
             << g_bShowEllipsoids << g_nSimModel << g_bDefaultBodyStyle << " " << g_nMBPickState;
    s["switches"] = fw::ToUtf8(switches.str());
    // Windows of their own: modeless dialogs and frames.
    put("windows", std::count_if(wxTopLevelWindows.begin(), wxTopLevelWindows.end(),
                                 [](const wxWindow* w) { return w->IsShown(); }));
    put("dialogs", answers.dialogs);
    put("messages", messages.shown.size());
    put("programs", processes.started.size());
    put("about", aboutShown);
    put("print jobs", g_printRunner.jobs);
    // Tool windows and modeless dialogs: which exist, which show.
    std::wstring tools;
    for (int slot = 0; slot < static_cast<int>(ToolSlot::Count); ++slot) {
        const ToolWindowTable& table = ToolWindows();
        tools += table.Has(ToolSlot(slot)) ? (table.IsShown(ToolSlot(slot)) ? L'S' : L'h') : L'-';
    }
    put("tool windows", tools);
    s["files"] = FilesIn(folder);
    put("clipboard", ClipboardHoldsPicture());
    double first = 0, last = 0;
    GetResultTimeRange(first, last);
    put("results", first * 1e6 + last);
    put("sets", g_nCars > 0 ? g_Cars[0].m_nSets : -1);
    put("frame", g_pMainFrame != nullptr);
    if (g_pMainFrame) {
        put("kinematics bar", g_pMainFrame->IsToolBarVisible(kKinematicsBarId));
        put("time", g_pMainFrame->m_dTime);
    }
    return s;
}

std::string Difference(const std::map<std::string, std::string>& before,
                       const std::map<std::string, std::string>& after)
{
    std::string changed;
    for (const auto& [key, value] : after) {
        const auto it = before.find(key);
        if (it == before.end() || it->second != value) changed += key + " ";
    }
    return changed;
}

void Settle()
{
    for (int i = 0; i < 3; ++i) ui::RunPendingEvents();
    // A resize of the view still settling holds its paint back until it ends.
    for (int i = 0; i < 500 && ThePlanView() && ThePlanView()->m_bInSizeMove; ++i) {
        wxMilliSleep(10);
        ui::RunPendingEvents();
    }
    // The paint the end of the resize asks for.
    for (int i = 0; i < 3; ++i) ui::RunPendingEvents();
}

// The switches of the simulation and the display that the walk turns, put
// back when it ends: the tests after it find them as they were.
class KeptSwitches {
public:
    KeptSwitches()
    {
        for (const int32_t* s : kSwitches) m_kept.push_back(*s);
    }
    ~KeptSwitches()
    {
        for (size_t i = 0; i < std::size(kSwitches); ++i) *kSwitches[i] = m_kept[i];
        g_bDefaultBodyStyle = m_bodyStyle;
    }

private:
    static constexpr int32_t* kSwitches[] = {&g_bCollisionDetection, &g_bRurovDetectTrailer,  &g_bRolloverContact,
                                             &g_bMeshContact,        &g_bShowEllipsoids,      &g_nSimModel,
                                             &g_nMBPickState,        &g_bFrictionPolyMode,    &g_bSlopePolyMode,
                                             &g_bEditFollowPath,     &g_bKeepBackwardResults, &g_bKeepForwardResults};
    std::vector<int32_t> m_kept;
    const int16_t m_bodyStyle = g_bDefaultBodyStyle;
};

// The project of the collision state: the sample's vehicles and the results
// of their run.
bool CollisionStands()
{
    double first = 0, last = 0;
    GetResultTimeRange(first, last);
    return g_nCars >= 2 && last > first;
}

// Walks every item of the main menu bar and every key of the frame once from
// the state given, as a user would: an enabled command changes something, a
// disabled one nothing. The program is left as it was found: no vehicles, no
// drawing, the switches put back.
void WalkMenusAndKeys(const WalkState& state)
{
    KeptSwitches switches;
    test_support::TempFolder config, work;
    fw::Profile profile(config / "KZV.ini");
    profile.WriteInt(L"PARAMETERS", L"AUTOCHECKFORUPDATES", 0);
    profile.WriteInt(L"PARAMETERS", L"DOLANGUAGESEL", 0);
    profile.WriteString(L"DIRECTORIES", L"PROJPATH", work.Wide());
    int aboutShown = 0;
    CColvexApp::SetAboutBox([&] { ++aboutShown; });

    const fs::path folder = work.Path();
    const std::wstring dxf = (test_support::TestDataDir() / "dxf" / "checks_r12.dxf").wstring();
    const std::wstring picture = (test_support::TestDataDir() / "planview" / "empty-project-grid.png").wstring();
    // A vehicle data file of the older text kind; an empty one gives a vehicle of defaults.
    {
        std::ofstream(folder / "Golf.dat");
    }
    // What the file commands are given, by command.
    const std::map<int, std::wstring> files = {
        {32853, fw::FromUtf8((folder / "start.pro").string())},
        {6969, fw::FromUtf8((folder / "saved.pro").string())},
        {7003, fw::FromUtf8((folder / "Golf.dat").string())},
        {328, dxf},
        {388, picture},
    };

    std::vector<std::string> failures;
    bool walked = false, exited = false;
    ToolkitWarnings warnings(config / "stderr.txt");
    const int code = RunWindowedProgram(profile, [&] {
        fw::ScopedRecordingMessages messages;
        fw::ScopedRecordingProcesses processes;
        DialogAnswers answers;
        SetViewPrintRunner(&g_printRunner);
        CMainFrame* frame = g_pMainFrame;
        wxMenuBar* menuBar = frame->GetMenuBar();
        ASSERT_NE(menuBar, nullptr);
        ASSERT_NE(ThePlanView(), nullptr);
        // An earlier walk in this process leaves its copied picture on the
        // clipboard, which the copy commands would find there already.
        if (wxTheClipboard->Open()) {
            wxTheClipboard->Clear();
            wxTheClipboard->Close();
        }
        ASSERT_FALSE(ClipboardHoldsPicture());

        // The project the open command opens, written by the program; then untitled again.
        TheFileOpeners().ProjectFileOp(nullptr, PROJ_SAVEAS, files.at(32853), 0, kProVersionCurrent);
        g_strDocPath.clear();
        Settle();

        auto observe = [&] { return Observe(folder, answers, messages.service, processes.launcher, aboutShown); };
        // As the toolkit does: the rule first, then the command when it is enabled.
        auto enabled = [&](int id) {
            wxUpdateUIEvent update(id);
            update.SetEventObject(frame);
            frame->ProcessWindowEvent(update);
            return !update.GetSetEnabled() || update.GetEnabled();
        };
        auto perform = [&](int id) {
            wxCommandEvent command(wxEVT_MENU, id);
            command.SetEventObject(frame);
            frame->ProcessWindowEvent(command);
            Settle();
        };
        // The crossing collision opened from the menu and run anew from its
        // first stored time, as the sample was made: with the collision
        // detection on.
        int opened = 0;
        auto reachCollision = [&] {
            g_bModified = 0;
            perform(32991);
            ++opened;
            const int32_t detection = g_bCollisionDetection;
            g_bCollisionDetection = 1;
            perform(32793);
            perform(32790);
            g_bCollisionDetection = detection;
        };
        // Commands found disabled, with their menu texts.
        std::map<int, std::string> disabled;
        auto walk = [&](const std::string& where, int id) {
            SCOPED_TRACE(where + " " + std::to_string(id));
            if (kExceptions.count(id) || state.exceptions.count(id)) return;
            for (const auto& [first, last] : kNeedAPick)
                if (first <= id && id <= last) return;
            // A command that took the sample's vehicles or results away leaves
            // the next one to find them again; the last ones replace the project.
            const bool last = std::find(kLast.begin(), kLast.end(), id) != kLast.end();
            if (state.collision && !last && !CollisionStands()) reachCollision();
            if (const auto f = files.find(id); f != files.end()) answers.next = f->second;
            // The first stored time is seen from the last one, a step and a
            // run from the first: at the end of a run the vehicles rest.
            if (id == 32793 || id == 32789 || id == 32790) {
                perform(id == 32793 ? 32794 : 32793);
                answers.next.clear();
            }
            const bool on = enabled(id);
            if (!on) {
                // Some commands build the menu bar anew.
                const wxMenuItem* item = frame->GetMenuBar()->FindItem(id);
                disabled[id] = item ? item->GetItemLabelText().ToStdString() : where;
            }
            const auto before = observe();
            perform(id);
            warnings.LayTo(where + " " + std::to_string(id));
            answers.next.clear();
            const auto after = observe();
            // The values window comes up inside the work area, below the menu and the bars.
            if (id == 342 && g_hwndValuesWnd && g_hwndValuesWnd->IsShown()) {
                const wxPoint work = g_hwndView ? static_cast<wxWindow*>(g_hwndView)->GetScreenPosition() : wxPoint();
                const wxPoint place = g_hwndValuesWnd->GetScreenPosition();
                if (place.y < work.y || place.x < work.x)
                    failures.push_back("the values window comes up at " + std::to_string(place.x) + "," +
                                       std::to_string(place.y) + ", outside the work area from " +
                                       std::to_string(work.x) + "," + std::to_string(work.y));
            }
            const std::string changed = Difference(before, after);
            if (!on && !changed.empty())
                failures.push_back(where + " " + std::to_string(id) + " disabled but changed " + changed);
            if (on && changed.empty())
                failures.push_back(where + " " + std::to_string(id) + " enabled and changed nothing");
        };

        // A double click on a project in the explorer bar opens it.
        auto* explorer = dynamic_cast<COutlookBar*>(frame->m_wndExplorerBar);
        ASSERT_NE(explorer, nullptr);
        explorer->SelectPage(kProjectPage);
        CMyXTShellTreeCtrl* tree = explorer->GetTree(kProjectPage);
        tree->PopulateTreeView();
        const wxTreeItemId project = tree->FindPath(files.at(32853));
        ASSERT_TRUE(project.IsOk());
        wxRect place;
        ASSERT_TRUE(tree->GetBoundingRect(project, place, true));
        ui::drive::DoubleClick(tree, place.GetPosition() + wxPoint(4, place.height / 2));
        Settle();
        EXPECT_EQ(g_strDocPath, files.at(32853));
        g_strDocPath.clear();

        // The combo boxes of the main window's bars show their texts whole.
        NarrowCombos(frame, "main window", failures);

        if (state.collision) {
            reachCollision();
            ASSERT_TRUE(CollisionStands());
        }
        warnings.LayTo("the start");

        std::vector<int> ids;
        for (const wxMenuItem* item : CommandItems(menuBar)) ids.push_back(item->GetId());
        EXPECT_EQ(ids.size(), 227u);
        for (int id : ids)
            if (std::find(kLast.begin(), kLast.end(), id) == kLast.end()) walk("menu", id);

        // The accelerators: the frame's table maps each key to its command,
        // which then goes the way of a menu command.
        const wxAcceleratorTable* table = frame->GetAcceleratorTable();
        ASSERT_NE(table, nullptr);
        for (const FrameAccelerator& a : FrameAccelerators()) {
            wxKeyEvent key(wxEVT_KEY_DOWN);
            key.m_keyCode = a.key >= kKeyF1 && a.key < kKeyF1 + 12 ? WXK_F1 + (a.key - kKeyF1)
                            : a.key == kKeyDelete                  ? WXK_DELETE
                                                                   : a.key;
            key.m_controlDown = (a.modifiers & FrameAccelerator::Ctrl) != 0;
            key.m_shiftDown = (a.modifiers & FrameAccelerator::Shift) != 0;
            EXPECT_EQ(table->GetCommand(key), a.command);
            if (std::find(ids.begin(), ids.end(), a.command) == ids.end()) walk("accelerator", a.command);
        }
        // The chosen folders are remembered for the next choice.
        EXPECT_EQ(profile.GetString(L"DIRECTORIES", L"DXFDRAWPATH", L""), DxfGetDrivePath(dxf));
        EXPECT_EQ(profile.GetString(L"DIRECTORIES", L"BMPPATH", L""), DxfGetDrivePath(picture));

        for (int id : kLast) walk("menu", id);
        walked = true;
        for (const std::string& d : answers.untitled) failures.push_back("no title of its own: " + d);
        for (const std::string& c : answers.narrow) failures.push_back(c);
        std::cout << "menu walk, " << state.name << ": the sample opened " << opened << " times; disabled:";
        for (const auto& [id, text] : disabled) std::cout << " " << id << " \"" << text << "\"";
        std::cout << "\n";

        // A new project and the end leave no vehicles and no drawing to the tests after this one.
        g_bModified = 0;
        perform(133);
        const auto before = observe();
        perform(57665);
        exited = g_pMainFrame == nullptr;
        EXPECT_NE(Difference(before, observe()).find("frame"), std::string::npos);
    });
    warnings.LayTo("the end");
    warnings.Restore();
    CColvexApp::SetAboutBox(nullptr);
    SetViewPrintRunner(nullptr);

    EXPECT_EQ(code, 0);
    EXPECT_TRUE(walked);
    for (const std::string& w : warnings.found) ADD_FAILURE() << "toolkit warning after " << w;
    EXPECT_TRUE(exited);
    EXPECT_EQ(g_nCars, 0);
    EXPECT_EQ(g_DxfDraw.GetNumEntities(), 0u);
    for (const std::string& f : failures) ADD_FAILURE() << f;
}

TEST(MenuWalk, EveryEnabledCommandChangesSomethingOnTheEmptyWorkbench)
{
    WalkMenusAndKeys(kEmptyWorkbench);
}

// The commands that need vehicles, results and impacts are enabled here and act.
TEST(MenuWalk, EveryEnabledCommandChangesSomethingInTheCrossingCollisionAfterARun)
{
    WalkMenusAndKeys(kCrossingCollision);
}

// --- the command census -------------------------------------------------------

// The windows that carry out the commands of the menus, bars and keys, by
// the owner under which their command tables are registered with the one
// router: the ids a window handles are the rows it registered.
struct HandlingWindow {
    std::string name;
    const void* owner;
};

std::vector<HandlingWindow> HandlingWindows()
{
    CColvexApp* app = AppIfAny();
    return {
        {"plan view", g_pMainFrame ? dynamic_cast<const void*>(g_pMainFrame->GetActiveView()) : nullptr},
        {"main frame", g_pMainFrame},
        {"application", app},
        {"application", static_cast<const KZVLib::CKZVWinApp*>(app)},
    };
}

// The part of a menu text after the tab, up to the status-bar text: the key.
std::wstring KeyOf(const std::wstring& text)
{
    const size_t tab = text.find(L'\t');
    return tab == std::wstring::npos ? std::wstring() : text.substr(tab + 1, text.find(L'\n') - tab - 1);
}

void CompareMenus(const std::vector<KZVLib::MenuEntry>& english, const std::vector<KZVLib::MenuEntry>& german,
                  const std::string& where)
{
    ASSERT_EQ(english.size(), german.size()) << where;
    for (size_t i = 0; i < english.size(); ++i) {
        const KZVLib::MenuEntry& e = english[i];
        const KZVLib::MenuEntry& g = german[i];
        const std::string name = where + " > " + fw::ToUtf8(e.text.substr(0, e.text.find(L'\n')));
        ASSERT_EQ(e.kind, g.kind) << name;
        EXPECT_EQ(e.command, g.command) << name;
        EXPECT_EQ(KeyOf(e.text), KeyOf(g.text)) << name;
        if (e.kind == KZVLib::MenuEntry::Kind::Command) {
            EXPECT_NE(e.text.find(L'\n'), std::wstring::npos) << name << ": no status-bar text";
            EXPECT_NE(g.text.find(L'\n'), std::wstring::npos) << name << ": no German status-bar text";
        }
        CompareMenus(e.entries, g.entries, name);
    }
}

// Both shipped language files, read once per test.
class MainMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path folder = test_support::SourceDir() / "resources" / "lang";
        std::wstring error;
        english = KZVLib::LanguageModule::Load(folder / "eng64.lng", &error);
        ASSERT_TRUE(english) << fw::ToUtf8(error);
        german = KZVLib::LanguageModule::Load(folder / "ger64.lng", &error);
        ASSERT_TRUE(german) << fw::ToUtf8(error);
    }
    std::unique_ptr<KZVLib::LanguageModule> english, german;
};

TEST_F(MainMenu, BothLanguagesHoldTheSameCommandsKeysAndPlaces)
{
    std::vector<KZVLib::MenuEntry> e, g;
    ASSERT_TRUE(english->FindMenu(102, e));
    ASSERT_TRUE(german->FindMenu(102, g));
    CompareMenus(e, g, "menu 102");
    ASSERT_EQ(e.size(), 11u);
    // The view's menu rule finds the vehicle menu by place: its third entry
    // is the current vehicle's pop-up, whose text the rule replaces.
    size_t shown = 0;
    const KZVLib::MenuEntry* vehicle = nullptr;
    for (const KZVLib::MenuEntry& entry : e[4].entries)
        if (entry.kind != KZVLib::MenuEntry::Kind::Separator && shown++ == 2) vehicle = &entry;
    ASSERT_NE(vehicle, nullptr);
    EXPECT_EQ(vehicle->kind, KZVLib::MenuEntry::Kind::Popup);
    std::wstring title;
    ASSERT_TRUE(english->FindString(5110, title));
    EXPECT_EQ(vehicle->text.substr(0, vehicle->text.find(L'\n')), title);
}

// The menus of the finite-element window show a status-bar text for every
// item, as the main menu does.
TEST_F(MainMenu, TheFiniteElementWindowsMenusHoldStatusTextsInBothLanguages)
{
    for (int menu : {15134, 15135}) {
        std::vector<KZVLib::MenuEntry> e, g;
        ASSERT_TRUE(english->FindMenu(menu, e)) << menu;
        ASSERT_TRUE(german->FindMenu(menu, g)) << menu;
        CompareMenus(e, g, "menu " + std::to_string(menu));
    }
}

// The text of the item of a menu that sends a command, without its key and
// status-bar text; empty where the menu has none.
std::wstring MenuText(const std::vector<KZVLib::MenuEntry>& entries, int command)
{
    for (const KZVLib::MenuEntry& entry : entries) {
        if (entry.kind == KZVLib::MenuEntry::Kind::Command && entry.command == static_cast<uint32_t>(command))
            return entry.text.substr(0, std::min(entry.text.find(L'\t'), entry.text.find(L'\n')));
        if (std::wstring text = MenuText(entry.entries, command); !text.empty()) return text;
    }
    return {};
}

// Menu items that name what their command does: the 3D view's picture items,
// and the key of the sequence editor's Copy, which its key table holds.
TEST_F(MainMenu, MenuItemsSayWhatTheirCommandsDo)
{
    struct Item {
        int menu, command;
        const wchar_t *english, *german;
    };
    const Item items[] = {
        {104, C3DWindow::ID_PHOTO_REMOVE, L"&Remove picture", L"Bild &entfernen"},
        {104, C3DWindow::ID_PHOTO_CONTRAST, L"&Contrast and brightness...", L"&Kontrast und Helligkeit..."},
        {104, C3DWindow::ID_PHOTO_COLORS, L"&Hue, lightness, saturation...", L"&Farbton, Helligkeit, Sättigung..."},
        {104, C3DWindow::ID_PHOTO_ZOOM, L"&Zoom picture...", L"Bild &zoomen..."},
    };
    for (const auto& [file, isGerman] : {std::pair{"eng64.lng", false}, std::pair{"ger64.lng", true}}) {
        const auto& language = isGerman ? german : english;
        for (const Item& item : items) {
            std::vector<KZVLib::MenuEntry> entries;
            ASSERT_TRUE(language->FindMenu(item.menu, entries)) << file << " " << item.menu;
            EXPECT_EQ(MenuText(entries, item.command), isGerman ? item.german : item.english)
                << file << " " << item.command;
        }
        // The sequence editor's Copy shows its key as Cut and Paste show theirs.
        std::vector<KZVLib::MenuEntry> sequence;
        ASSERT_TRUE(language->FindMenu(IDR_SEQ_MENU, sequence)) << file;
        bool copy = false;
        for (const KZVLib::MenuEntry& popup : sequence)
            for (const KZVLib::MenuEntry& entry : popup.entries)
                if (entry.kind == KZVLib::MenuEntry::Kind::Command && entry.command == ID_SEQ_COPY) {
                    EXPECT_EQ(KeyOf(entry.text), L"Ctrl+C") << file;
                    copy = true;
                }
        EXPECT_TRUE(copy) << file;
    }
}

// Who sends a command: the first place the census found it.
class Senders {
public:
    void Add(int id, const std::string& where) { m_by.emplace(ui::FromWindowId(id), where); }
    const std::string* Find(int id) const
    {
        const auto it = m_by.find(id);
        return it != m_by.end() ? &it->second : nullptr;
    }
    const std::map<int, std::string>& All() const { return m_by; }
    void AddMenu(const wxMenu& menu, const std::string& where)
    {
        for (const wxMenuItem* item : menu.GetMenuItems()) {
            if (item->IsSeparator()) continue;
            if (item->GetSubMenu())
                AddMenu(*item->GetSubMenu(), where);
            else
                Add(item->GetId(), where);
        }
    }
    // The menus and buttons of a window's command bars as it shows them: a
    // hidden control sends nothing.
    void AddBars(const ui::CommandBars& bars)
    {
        for (const ui::CommandBar& bar : bars.Bars())
            if (bar.visible) AddControls(bar.controls, "bar \"" + fw::ToUtf8(bar.title) + "\"");
    }
    // Every key of a table, found by asking it for each key a user may press.
    void AddKeys(const wxAcceleratorTable& table)
    {
        std::vector<int> codes = {
            '+',       '-',     WXK_DELETE, WXK_INSERT, WXK_RETURN,   WXK_ESCAPE,     WXK_BACK,
            WXK_SPACE, WXK_TAB, WXK_HOME,   WXK_END,    WXK_PAGEUP,   WXK_PAGEDOWN,   WXK_LEFT,
            WXK_RIGHT, WXK_UP,  WXK_DOWN,   WXK_ADD,    WXK_SUBTRACT, WXK_NUMPAD_ADD, WXK_NUMPAD_SUBTRACT};
        for (int c = 'A'; c <= 'Z'; ++c) codes.push_back(c);
        for (int c = '0'; c <= '9'; ++c) codes.push_back(c);
        for (int f = 0; f < 12; ++f) codes.push_back(WXK_F1 + f);
        for (int code : codes)
            for (int modifiers = 0; modifiers < 8; ++modifiers) {
                wxKeyEvent key(wxEVT_KEY_DOWN);
                key.m_keyCode = code;
                key.m_controlDown = (modifiers & 1) != 0;
                key.m_shiftDown = (modifiers & 2) != 0;
                key.m_altDown = (modifiers & 4) != 0;
                const int command = table.GetCommand(key);
                if (command != wxNOT_FOUND) Add(command, "key");
            }
    }

private:
    void AddControls(const std::vector<ui::CommandBarControl>& controls, const std::string& where)
    {
        for (const ui::CommandBarControl& c : controls) {
            if (!c.visible) continue;
            if (c.type == ui::BarControlType::Popup)
                AddControls(c.controls, where + " > " + fw::ToUtf8(c.caption));
            else if (c.type == ui::BarControlType::Button)
                Add(c.id, where);
        }
    }

    std::map<int, std::string> m_by;
};

// Handled commands that nothing of their window sends, with the reason.
struct CensusException {
    int first, last;
    const char* reason;
};

// One window's census: every command it handles (id, and who handles it) is
// sent by one of its senders or listed with its reason; every listed command
// is handled and sent by nothing; and, where the window alone takes what it
// sends, everything it sends is handled. Prints handled, reached and listed.
void CheckCensus(const std::string& window, const std::map<int, std::string>& handled, const Senders& senders,
                 const std::vector<CensusException>& unsent, bool takesAllItSends = true)
{
    if (takesAllItSends)
        for (const auto& [id, sender] : senders.All())
            if (!handled.count(id))
                ADD_FAILURE() << window << ": the " << sender << " sends " << id << ", which nothing handles";
    const auto listed = [&unsent](int id) -> const CensusException* {
        for (const CensusException& e : unsent)
            if (e.first <= id && id <= e.last) return &e;
        return nullptr;
    };
    std::set<int> reached;
    size_t elsewhere = 0;
    for (const auto& [id, handler] : handled) {
        const std::string* sender = senders.Find(id);
        const CensusException* exception = listed(id);
        if (sender) reached.insert(id);
        if (sender && exception)
            ADD_FAILURE() << window << ": " << id << " (" << handler << ") is sent by the " << *sender
                          << ": no longer an exception";
        else if (!sender && !exception)
            ADD_FAILURE() << window << ": " << id << " (" << handler << ") is handled, but nothing sends it";
        else if (exception)
            ++elsewhere;
    }
    // An exception is whole: every id of it handled and none sent.
    for (const CensusException& e : unsent)
        for (int id = e.first; id <= e.last; ++id)
            if (!handled.count(id)) ADD_FAILURE() << window << ": exception " << id << " is no handled command";
    std::cout << "command census, " << window << ": " << handled.size() << " handled, " << reached.size()
              << " reached, " << elsewhere << " listed; reached:";
    for (int id : reached) std::cout << " " << id;
    std::cout << "\n";
}

// What the main menu shows of an item: its key after the tab, as the frame's
// accelerator table has it, and a status-bar text; groups apart by lines.
void CheckMainMenu(const wxMenu& menu, const std::string& where)
{
    bool separated = false;
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator()) {
            separated = true;
            continue;
        }
        const std::string name = where + " > " + item->GetItemLabelText().ToStdString();
        if (item->GetSubMenu()) {
            CheckMainMenu(*item->GetSubMenu(), name);
            continue;
        }
        EXPECT_FALSE(item->GetHelp().empty()) << name << ": no status-bar text";
        const int command = ui::FromWindowId(item->GetId());
        const auto key = std::find_if(FrameAccelerators().begin(), FrameAccelerators().end(),
                                      [command](const FrameAccelerator& a) { return a.command == command; });
        const std::unique_ptr<wxAcceleratorEntry> shown(item->GetAccel());
        if (key == FrameAccelerators().end()) {
            EXPECT_FALSE(shown) << name << " shows a key the frame does not have";
            continue;
        }
        ASSERT_TRUE(shown) << name << " hides its key";
        const int code = key->key >= kKeyF1 && key->key < kKeyF1 + 12 ? WXK_F1 + (key->key - kKeyF1)
                         : key->key == kKeyDelete                     ? WXK_DELETE
                                                                      : key->key;
        int flags = wxACCEL_NORMAL;
        if (key->modifiers & FrameAccelerator::Ctrl) flags |= wxACCEL_CTRL;
        if (key->modifiers & FrameAccelerator::Shift) flags |= wxACCEL_SHIFT;
        EXPECT_EQ(shown->GetKeyCode(), code) << name;
        EXPECT_EQ(shown->GetFlags(), flags) << name;
    }
    if (menu.GetMenuItemCount() > 8) {
        EXPECT_TRUE(separated) << where << ": no group lines";
    }
}

// Handled commands that no menu, bar, key, context menu or wizard page of the
// main window sends, with the reason.
const std::vector<CensusException> kUnsent = {
    // Sent by another window.
    {26, 36, "the option buttons that the running drawing tool puts on the input bar"},
    {7041, 7042, "the side view's print preview and print"},
    {7215, 7216, "the axle-load and finite-element windows' print and print preview"},
    {32778, 32779, "the 3D window's print and print preview"},
    {32780, 32781, "the diagram windows' print and print preview"},
    {32782, 32783, "the values window's print and print preview"},
    {32784, 32785, "the recorder window's print and print preview"},
    {32805, 32805, "the forward impact window, to refresh the values after a calculation"},
    {57607, 57607, "the plan view's print commands, once they have chosen what is printed"},
    {57609, 57609, "the plan view's print preview commands, once they have chosen what is shown"},
    {57617, 57619, "the further recent files, put into the File menu as the list grows"},
    // By automation only.
    {32802, 32802, "automation and the optimiser: back to the first stored data sets"},
    // Commands that do nothing wherever they come from.
    {32776, 32776, "carries out nothing; only its update rule counts"},
    {32777, 32777, "taken by the frame without effect"},
};

TEST(CommandCensus, EveryHandledCommandIsSentByAMenuBarKeyContextMenuOrWizardPage)
{
    test_support::TempFolder config;
    fw::Profile profile(config / "KZV.ini");
    profile.WriteInt(L"PARAMETERS", L"AUTOCHECKFORUPDATES", 0);
    profile.WriteInt(L"PARAMETERS", L"DOLANGUAGESEL", 0);

    bool counted = false;
    const int code = RunWindowedProgram(profile, [&] {
        CMainFrame* frame = g_pMainFrame;
        ASSERT_NE(frame->GetMenuBar(), nullptr);
        ASSERT_NE(frame->GetActiveView(), nullptr);

        // What the running program sends: its menu bar, the buttons of its
        // bars, its keys, the context menu of the view and the wizard's pages.
        Senders senders;
        wxMenuBar* menuBar = frame->GetMenuBar();
        for (size_t m = 0; m < menuBar->GetMenuCount(); ++m)
            senders.AddMenu(*menuBar->GetMenu(m), "menu " + menuBar->GetMenuLabelText(m).ToStdString());
        for (wxWindow* child : frame->GetChildren())
            if (auto* bar = dynamic_cast<wxAuiToolBar*>(child))
                for (size_t i = 0; i < bar->GetToolCount(); ++i) {
                    const wxAuiToolBarItem* tool = bar->FindToolByIndex(static_cast<int>(i));
                    if (tool->GetKind() == wxITEM_NORMAL || tool->GetKind() == wxITEM_CHECK)
                        senders.Add(tool->GetId(), "bar " + std::to_string(bar->GetId()));
                }
        const wxAcceleratorTable* keys = frame->GetAcceleratorTable();
        ASSERT_NE(keys, nullptr);
        senders.AddKeys(*keys);
        // The view's context menu is menu 167, as the frame pops it up.
        wxMenu context;
        ASSERT_TRUE(KZVLib::KZVResourceHandler::GetSingleton().LoadMenuW(167, context));
        senders.AddMenu(context, "context menu");
        for (int id : kWizardViewCommands) senders.Add(id, "wizard page");

        const std::vector<HandlingWindow> windows = HandlingWindows();
        std::map<int, std::string> handled;
        for (const ui::CommandRouter::HandledRange& r : ui::CommandRouter::Instance().HandledRanges()) {
            const auto window = std::find_if(windows.begin(), windows.end(),
                                             [&r](const HandlingWindow& w) { return w.owner == r.owner; });
            // A window the census does not know yet is named here first.
            if (window == windows.end() || !r.owner) {
                ADD_FAILURE() << "commands " << r.first << "-" << r.last << " of a window the census does not know";
                continue;
            }
            ASSERT_LE(r.last - r.first, 100) << window->name << " " << r.first;
            for (int id = r.first; id <= r.last; ++id) handled.emplace(id, window->name);
        }
        // The frame's own event tables take the toolkit's commands; the menu walk
        // shows that each of them does something.
        CheckCensus("main window", handled, senders, kUnsent, false);
        // Every window and dialog family is on the menu itself, not only under a key.
        for (int id : {133, 7009, 150, 347, 342, 530, 300, 106, 7029, 7017, 7130, 386, 121})
            EXPECT_NE(menuBar->FindItem(ui::ToWindowId(id)), nullptr) << id;
        for (size_t m = 0; m < menuBar->GetMenuCount(); ++m)
            CheckMainMenu(*menuBar->GetMenu(m), menuBar->GetMenuLabelText(m).ToStdString());
        counted = true;
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(counted);
}

// The windows with commands of their own, each with the commands it handles
// that nothing of it sends.
const std::vector<CensusException> kDiagramUnsent = {};
const std::vector<CensusException> kValuesUnsent = {
    {219, 219, "taken without effect: no menu of the values window holds it"},
};
const std::vector<CensusException> k3DUnsent = {};
const std::vector<CensusException> kSideViewUnsent = {};
const std::vector<CensusException> kFiniteElementUnsent = {};
const std::vector<CensusException> kRecorderUnsent = {
    {227, 227, "does nothing wherever it comes from: no menu of the recorder holds it"},
};
const std::vector<CensusException> kSequenceUnsent = {};
const std::vector<CensusException> kCarShapeUnsent = {};
const std::vector<CensusException> kMagnifierUnsent = {};
const std::vector<CensusException> kTyreContactUnsent = {};
const std::vector<CensusException> kVehicleDatabaseUnsent = {};
const std::vector<CensusException> kContactsPageUnsent = {};
const std::vector<CensusException> kForwardImpactUnsent = {
    {1120, 1120, "sent by the run loops when they find a further contact: the next collision"},
};
const std::vector<CensusException> kPhasePlanUnsent = {};

// The shown top-level window of a kind that passes the test.
template <class Window>
Window* ShownWindow(const std::function<bool(const Window&)>& test = nullptr)
{
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* window = dynamic_cast<Window*>(top); window && window->IsShown() && (!test || test(*window)))
            return window;
    return nullptr;
}

// The first pop-up of a menu, the part that a window pops up.
void AddFirstPopup(int menu, Senders& senders)
{
    wxMenu loaded;
    ASSERT_TRUE(KZVLib::KZVResourceHandler::GetSingleton().LoadMenuW(menu, loaded)) << menu;
    ASSERT_GT(loaded.GetMenuItemCount(), 0u) << menu;
    const wxMenu* popup = loaded.FindItemByPosition(0)->GetSubMenu();
    ASSERT_NE(popup, nullptr) << menu;
    senders.AddMenu(*popup, "context menu");
}

// A window with commands of its own: how the main menu opens it, how it is
// found, what it handles, its context menus and its exceptions.
struct OwnCommandsWindow {
    std::string name;
    int open;
    std::function<KZVLib::CKZVXTPWindowBase*()> find;
    const std::vector<int>& handled;
    std::function<void(KZVLib::CKZVXTPWindowBase&, Senders&)> contextMenus;
    const std::vector<CensusException>& unsent;
};

// A window's senders: its bars as it shows them and its keys.
void AddBarsAndKeys(KZVLib::CKZVXTPWindowBase& window, Senders& senders)
{
    ASSERT_NE(window.GetCommandBars(), nullptr);
    senders.AddBars(*window.GetCommandBars());
    if (const wxAcceleratorTable* keys = window.GetAcceleratorTable(); keys && keys->IsOk()) senders.AddKeys(*keys);
}

TEST(CommandCensus, EveryCommandAWindowHandlesIsSentByItsMenusBarsKeysOrContextMenus)
{
    test_support::TempFolder config, work;
    fw::Profile profile(config / "KZV.ini");
    profile.WriteInt(L"PARAMETERS", L"AUTOCHECKFORUPDATES", 0);
    profile.WriteInt(L"PARAMETERS", L"DOLANGUAGESEL", 0);
    // A vehicle data file of the older text kind; an empty one gives a vehicle of defaults.
    {
        std::ofstream(work / "Golf.dat");
    }

    const auto none = [](KZVLib::CKZVXTPWindowBase&, Senders&) {};
    const std::vector<OwnCommandsWindow> windows = {
        // Its curves menu shows or hides curves itself: it sends no command.
        {"diagram window", 300, [] { return ShownWindow<DiaWindowFrame>(); }, DiaWindowFrame::HandledCommands(), none,
         kDiagramUnsent},
        {"values window", 342, [] { return ShownWindow<CValuesWindow>(); }, CValuesWindow::HandledCommands(),
         [](KZVLib::CKZVXTPWindowBase& w, Senders& senders) {
             const std::unique_ptr<wxMenu> menu = static_cast<CValuesWindow&>(w).BuildContextMenu();
             ASSERT_NE(menu, nullptr);
             senders.AddMenu(*menu, "context menu");
         },
         kValuesUnsent},
        {"3D view", 530, [] { return ShownWindow<C3DWindow>(); }, C3DWindow::HandledCommands(), none, k3DUnsent},
        {"side view", 7032,
         [] { return ShownWindow<SideViewFrame>([](const SideViewFrame& f) { return !f.IsAxleLoad(); }); },
         SideViewFrame::HandledCommands(), none, kSideViewUnsent},
        {"axle loads", 8111,
         [] { return ShownWindow<SideViewFrame>([](const SideViewFrame& f) { return f.IsAxleLoad(); }); },
         SideViewFrame::HandledCommands(), none, kSideViewUnsent},
        {"finite-element window", 7130, [] { return ShownWindow<FEConfigFrame>(); }, FEConfigFrame::HandledCommands(),
         [](KZVLib::CKZVXTPWindowBase&, Senders& senders) { AddFirstPopup(FEConfigFrame::IDR_CONTEXT_MENU, senders); },
         kFiniteElementUnsent},
        {"recorder", 386, [] { return ShownWindow<CUDSWnd>(); }, CUDSWnd::HandledCommands(), none, kRecorderUnsent},
        {"sequence editor", 347, [] { return ShownWindow<CSequenzDlg>(); }, CSequenzDlg::HandledCommands(),
         [](KZVLib::CKZVXTPWindowBase&, Senders& senders) { AddFirstPopup(IDR_SEQ_CONTEXT, senders); },
         kSequenceUnsent},
    };

    size_t counted = 0;
    const int code = RunWindowedProgram(profile, [&] {
        fw::ScopedRecordingMessages messages;
        DialogAnswers answers;
        CMainFrame* frame = g_pMainFrame;
        const auto perform = [frame](int id) {
            wxCommandEvent command(wxEVT_MENU, ui::ToWindowId(id));
            command.SetEventObject(frame);
            frame->ProcessWindowEvent(command);
            Settle();
        };
        // The sequence editor and the side views want a vehicle.
        answers.next = fw::FromUtf8((work / "Golf.dat").string());
        perform(7003);
        ASSERT_EQ(g_nCars, 1);

        for (const OwnCommandsWindow& w : windows) {
            SCOPED_TRACE(w.name);
            EXPECT_NE(frame->GetMenuBar()->FindItem(ui::ToWindowId(w.open)), nullptr) << "not on the main menu";
            perform(w.open);
            KZVLib::CKZVXTPWindowBase* window = w.find();
            if (!window) {
                ADD_FAILURE() << w.name << " does not show after command " << w.open;
                continue;
            }
            Senders senders;
            AddBarsAndKeys(*window, senders);
            w.contextMenus(*window, senders);
            std::map<int, std::string> handled;
            for (int id : w.handled) handled.emplace(id, w.name);
            CheckCensus(w.name, handled, senders, w.unsent);
            ++counted;
            perform(w.open);
        }
        const auto census = [&counted](const std::string& name, const std::vector<int>& ids, const Senders& senders,
                                       const std::vector<CensusException>& unsent) {
            std::map<int, std::string> handled;
            for (int id : ids) handled.emplace(id, name);
            CheckCensus(name, handled, senders, unsent);
            ++counted;
        };
        {
            // The vehicle-shape dialog sends its commands by the menu its file button pops up.
            SCOPED_TRACE("vehicle-shape dialog");
            EXPECT_NE(frame->GetMenuBar()->FindItem(ui::ToWindowId(383)), nullptr) << "not on the main menu";
            perform(383);
            CCarDxfDlg* dialog = ShownWindow<CCarDxfDlg>();
            EXPECT_NE(dialog, nullptr) << "vehicle-shape dialog does not show after command 383";
            if (dialog) {
                Senders senders;
                const std::unique_ptr<wxMenu> menu = dialog->BuildMenu();
                senders.AddMenu(*menu, "file button's menu");
                census("vehicle-shape dialog", CCarDxfDlg::HandledCommands(), senders, kCarShapeUnsent);
                dialog->Close();
                Settle();
            }
        }
        {
            // The magnifier is opened by the windows that show a picture.
            SCOPED_TRACE("magnifier");
            {
                std::ofstream(work / "picture.bmp", std::ios::binary) << test_support::Bmp24(40, 30);
            }
            auto* magnifier =
                new CZoomDlg(new Zeichna::CTextureEntry((work / "picture.bmp").wstring(), false), L"picture", frame);
            magnifier->Show();
            Settle();
            Senders senders;
            AddBarsAndKeys(*magnifier, senders);
            census("magnifier", CZoomDlg::HandledCommands(), senders, kMagnifierUnsent);
            magnifier->Destroy();
            Settle();
        }
        {
            // The tyre-contact window is modal: its census is taken while it runs.
            SCOPED_TRACE("tyre-contact window");
            EXPECT_NE(frame->GetMenuBar()->FindItem(ui::ToWindowId(7044)), nullptr) << "not on the main menu";
            ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
                auto* window = dynamic_cast<CTireContactDlg*>(&d);
                EXPECT_NE(window, nullptr);
                if (!window) return wxID_CANCEL;
                d.Show();
                ui::RunPendingEvents();
                Senders senders;
                AddBarsAndKeys(*window, senders);
                census("tyre-contact window", CTireContactDlg::HandledCommands(), senders, kTyreContactUnsent);
                d.Hide();
                return wxID_CANCEL;
            });
            perform(7044);
            EXPECT_EQ(answer.Count(), 1);
        }
        {
            // The vehicle database dialog's one command comes from the menu of Load's drop-down part.
            SCOPED_TRACE("vehicle database dialog");
            CDBaseDlg dialog(frame);
            Senders senders;
            senders.AddMenu(*dialog.BuildLoadMenu(), "Load's menu");
            census("vehicle database dialog", CDBaseDlg::HandledCommands(), senders, kVehicleDatabaseUnsent);
        }
        {
            // The multibody contacts page sends its commands by its context menu.
            SCOPED_TRACE("multibody contacts page");
            Senders senders;
            AddFirstPopup(CPMBSysContacts::kContextMenu, senders);
            census("multibody contacts page", CPMBSysContacts::HandledCommands(), senders, kContactsPageUnsent);
        }
        {
            // The forward impact window has no menu, bar or key table of its own.
            SCOPED_TRACE("forward impact window");
            Senders senders;
            census("forward impact window", RurovForwardsWnd::HandledCommands(), senders, kForwardImpactUnsent);
        }
        {
            // The drawing library's phase-plan editor: its menu bar's three pop-ups and its keys.
            SCOPED_TRACE("phase-plan editor");
            Zeichna::CTrafficLightPhasePlanDlg dialog(frame);
            Senders senders;
            for (int popup = 0; popup < 3; ++popup) {
                const std::unique_ptr<wxMenu> menu = dialog.BarMenu(popup);
                ASSERT_NE(menu, nullptr) << popup;
                senders.AddMenu(*menu, "menu " + std::to_string(popup));
            }
            ASSERT_NE(dialog.GetAcceleratorTable(), nullptr);
            senders.AddKeys(*dialog.GetAcceleratorTable());
            // The Track Control items it shows without a handler stay enabled and do nothing.
            const std::vector<int>& ids = Zeichna::CTrafficLightPhasePlanDlg::HandledCommands();
            std::set<int> unhandled;
            for (const auto& [id, sender] : senders.All())
                if (std::find(ids.begin(), ids.end(), id) == ids.end()) unhandled.insert(id);
            EXPECT_EQ(unhandled, (std::set<int>{134, 137, 142, 143, 144}));
            std::map<int, std::string> handled;
            for (int id : ids) handled.emplace(id, "phase-plan editor");
            CheckCensus("phase-plan editor", handled, senders, kPhasePlanUnsent, false);
            ++counted;
        }
        // Ended here, where its question about the changed project is answered: not saved.
        messages.service.answers = {fw::IDNO};
        perform(57665);
        EXPECT_EQ(g_pMainFrame, nullptr);
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(counted, windows.size() + 7);
}

} // namespace
