/*
 * Brings the windowed program up on wxWidgets and takes it down again, through the table of
 * functions that WindowedStartHooks fills for its caller. The toolkit has to run first;
 * CreateWindows then builds the frame, installs the window hooks, makes the view, and last
 * connects the application's links and commands. After that control goes to RunLoop, or to
 * DiscardWindows when the start ends early, and both take out the hooks, the router entries and
 * the application's links. The steps share the global main frame pointer, a few static link
 * objects and the finite-element document, which is created with the hooks and freed with them.
 */
#include "program/windows/app/AppWindowStart.h"

#include "kzvlib/KZVWinApp.h"
#include "kzvlib/ui/LanguageSel.h"
#include "tavlin/ui/DDXToolkitLink.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/app/ColvexApp.h"
#include "program/app/No3DDevice.h"
#include "program/model/coupling/FEData.h"
#include "program/windows/coupling/ui/FEPropertyGrid.h"
#include "program/windows/app/AppEventHooks.h"
#include "program/windows/app/AppKeyLink.h"
#include "program/windows/app/AppWindowServices.h"
#include "program/windows/app/AutomationSocket.h"
#include "program/windows/app/CarOnOff.h"
#include "program/windows/app/ValueDialogs.h"
#include "program/app/FrameGlobals.h"
#include "program/windows/collision/ImpactWindows.h"
#include "program/windows/diagrams/DiaOptionsDlg.h"
#include "program/windows/diagrams/TableDialog.h"
#include "program/windows/diagrams/UdsFileDlg.h"
#include "program/windows/frame/ui/AboutDlg.h"
#include "program/windows/frame/ui/MainFrame.h"
#include "program/windows/frame/ui/MainStatusBar.h"
#include "program/windows/frame/ui/SightLineDlg.h"
#include "program/windows/kinematics/AvoidanceKineticDlg.h"
#include "program/windows/kinematics/KinematicsFrame.h"
#include "program/windows/kinematics/KinSteeringDlg.h"
#include "program/windows/manoeuvres/ManoeuvreWindows.h"
#include "program/windows/planview/AppPictureLink.h"
#include "program/windows/planview/AppSceneLink.h"
#include "program/model/coupling/MadymoReplay.h"
#include "program/windows/coupling/ui/MadymoStatusWnd.h"
#include "program/windows/coupling/ui/FEConfigFrame.h"
#include "program/windows/planview/PlanViewHooks.h"
#include "program/windows/planview/SceneCommandHooks.h"
#include "program/windows/planview/SimCommands.h"
#include "program/windows/planview/ui/ColvexViewWnd.h"
#include "program/windows/planview/ui/PlanViewDropTarget.h"
#include "program/windows/planview/ui/DisplayDialogs.h"
#include "program/windows/planview/ui/PlanViewPrintout.h"
#include "program/windows/planview/ui/SideViewFrame.h"
#include "program/windows/view3d/ui/3DWindow.h"
#include "program/windows/view3d/ui/LightDlg.h"
#include "program/windows/view3d/ui/SunPositionDlg.h"
#include "program/windows/view3d/ui/3DWindowPhoto.h"
#include "program/model/vehicle/Car3DModel.h"
#include "kzvlib/ui/KZVDialog.h"
#include "program/windows/diagrams/DiaWindowFrame.h"
#include "program/windows/diagrams/UdsWnd.h"
#include "program/windows/diagrams/ValuesWindow.h"
#include "program/windows/frame/ui/PrintCommentDlg.h"
#include "program/windows/frame/ui/ProjectTemplatesDlg.h"
#include "program/windows/planview/ViewFileCommands.h"
#include "program/windows/planview/ui/DlgMaba.h"
#include "program/windows/planview/ui/DialogCommandOpeners.h"
#include "program/windows/planview/ui/HelpCommandWindows.h"
#include "program/windows/planview/ui/VideoExportWindows.h"
#include "program/windows/planview/ui/ModelCommandDialogs.h"
#include "program/windows/planview/ui/PlanViewToolDialogs.h"
#include "program/windows/planview/ui/SceneCommandDialogs.h"
#include "program/windows/terrain/TerrainWindows.h"
#include "program/windows/vehicledata/CustomVehPosDlg.h"
#include "program/windows/vehicledata/BaseValuesDlg.h"
#include "program/windows/vehicledata/LenkungDlg.h"
#include "program/windows/vehicledata/LoadSecVertDlg.h"
#include "program/windows/vehicledata/DBaseDlg.h"
#include "program/windows/vehicledata/MyPropAntrieb.h"
#include "program/windows/vehicledata/TireContactDlg.h"
#include "program/windows/vehicledata/VehiclePropertySheet.h"
#include "program/windows/vehicledata/VMinMaxDlg.h"
#include "zeichna/interchange/StatusProgress.h"
#include "zeichna/propui/ui/SmallDrawDialogs.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <filesystem>
#include <optional>
#include <memory>

namespace {

// The finite-element model document, from the first window to the last.
std::unique_ptr<CFEData> g_feData;

bool StartToolkit(int argc, char** argv)
{
    // The toolkit sees only the program's name: the command line is the
    // application's to read.
    if (!ui::StartApp(argc > 0 ? 1 : 0, argv)) return false;
    // Both steps below need a running toolkit: wxTheApp is dereferenced without a check, so they
    // must stay behind the early return.
    Tavlin::InstallDDXToolkitLink();
    // The name message boxes without a caption of their own bear.
    wxTheApp->SetAppDisplayName(L"Colvex");
    return true;
}

// Tells a modal dialog from any other owner, so that the caller knows whether the endDialog link
// may be used on it. A null owner, a plain window and a dialog shown modelessly all give Other.
ProjectOwnerKind OwnerKindOf(void* owner)
{
    // The void pointer must have been made from a wxWindow pointer, since the static_cast only
    // undoes that conversion; the dynamic_cast then checks the real type and needs a window that
    // is still alive.
    auto* dialog = dynamic_cast<wxDialog*>(static_cast<wxWindow*>(owner));
    return dialog && dialog->IsModal() ? ProjectOwnerKind::ModalDialog : ProjectOwnerKind::Other;
}

// Picture selection, and the colour probe into the modeless contrast dialog.
class WxPictureLink : public AppPictureLink {
public:
    // False both before the dialog has been created and while it exists but is hidden.
    bool IsColorDlgVisible() override { return g_hwndConBriColorDlg && g_hwndConBriColorDlg->IsShown(); }
    void SetColorEditItems(int red, int green, int blue) override
    {
        // A hidden dialog still takes the colour; without a dialog the values are dropped.
        if (g_hwndConBriColorDlg) g_hwndConBriColorDlg->SetColorEditItems(red, green, blue);
    }
};

// The link objects are static because their plain addresses are handed out and must stay valid.
// RemovePlanViewHooks compares the same addresses to tell its own links from those put in place by
// others.
AppSceneLink g_sceneLink;
// Shows the reading of a large occupant kinematics file.
CMadymoStatus g_kin3Status;
WxPictureLink g_pictureLink;
// The progress dialog of the drawing library's long imports.
Zeichna::CStatusDlg g_statusDlg;

// What the plan view asks of the windows while the program's windows live.
void InstallPlanViewHooks(CMainFrame* frame)
{
    // A link a test put in place first is kept.
    if (!SceneLink::Installed()) SceneLink::Set(&g_sceneLink);
    if (!PlanViewLinkSlot<PlanViewPictureLink>::Installed()) PlanViewLinkSlot<PlanViewPictureLink>::Set(&g_pictureLink);
    // A progress display set earlier wins here too, and the removal then leaves it alone because
    // its address differs from that of g_statusDlg.
    if (!Zeichna::GetDefaultStatusProgress()) Zeichna::SetDefaultStatusProgress(&g_statusDlg);
    InstallMadymoReplay();
    TheMadymoReplay().Kin3().SetStatus(&g_kin3Status);
    // The 3D window is looked up when a video is asked for, not now: it may be opened or closed at
    // any time after the hooks are installed.
    TheMadymoReplay().recordVideo = [](const std::wstring& path) {
        if (g_p3DWindow)
            g_p3DWindow->CreateVideo(true, path);
        else
            TellNoSceneDevice();
    };
    PlanViewHooks& hooks = ThePlanViewHooks();
    // The library name is written only after OK; on cancel the false result tells the caller that
    // nothing was chosen. The frame is captured as a raw pointer, so this hook must not be called
    // once the frame is gone.
    hooks.selectLanguage = [frame](std::wstring& library) {
        KZVLib::CLanguageSelDlg dialog(frame);
        if (ui::RunModal(dialog) != wxID_OK) return false;
        library = dialog.GetSelLanguage();
        return true;
    };
    // Reads the global frame pointer at each call instead of capturing the frame, so it follows
    // whatever the pointer holds at that moment.
    hooks.updateScalePanes = [] { UpdateScalePanes(g_pMainFrame); };
    TheSimCommandDialogs().simulationParameters = [frame](SimParameterValues& values) {
        return RunCarOnOffDialog(frame, values);
    };
    if (!hooks.fallbackToolWindow) hooks.fallbackToolWindow = MakeEmptyToolWindow;
    const int caption = wxSystemSettings::GetMetric(wxSYS_CAPTION_Y, frame);
    // wxWidgets answers -1 for a metric the platform does not know. Such a value becomes 0 here,
    // so that -1 gives 0 and 23 stays 23, and the height is never negative.
    hooks.captionHeight = caption > 0 ? caption : 0;
    // Only asks the main loop to end; the clean-up follows in RunLoop once the loop has returned.
    hooks.quit = [] {
        if (wxTheApp) wxTheApp->ExitMainLoop();
    };
    // A vehicle model that is nowhere to be found: ask, then let the user look for it.
    SetModelFileQuestions(
        {[](const std::wstring& question) {
             return fw::ShowMessage(question, fw::MB_YESNO | fw::MB_ICONQUESTION, L"Colvex", g_pMainFrame) == fw::IDYES;
         },
         [frame](std::wstring& path) {
             KZVLib::CKZVFileDialog dialog(1, std::wstring(), path, KZVLib::OFN_HIDEREADONLY, std::wstring(), frame);
             if (ui::RunModal(dialog) != wxID_OK) return false;
             const std::wstring chosen = ui::ChosenPath(dialog);
             // The path reported by ChosenPath comes first, and the dialog's own path is used only
             // when that one is empty. The caller's path is assigned after OK only.
             path = chosen.empty() ? dialog.GetPath().ToStdWstring() : chosen;
             return true;
         }});
    InstallModelCommandDialogs(frame);
    InstallDialogCommandOpeners(frame);
    InstallHelpCommandWindows(frame);
    InstallVideoExportWindows(frame);
    InstallSceneCommandDialogs(frame);
    InstallDisplayDialogs(frame);
    // These callbacks edit the caller's records through references and keep no copy here. They
    // hold the raw frame pointer, which is why RemovePlanViewHooks empties them.
    TheSceneCommandHooks().sightLines = [frame](CSightLineVector& lines) { return EditSightLinesDlg(frame, lines); };
    TheSceneCommandHooks().loadSecuring = [frame](CLoadSecuring& record) { return EditLoadSecuringDlg(frame, record); };
    TheSimCommandDialogs().customVehPositions = [frame] { return EditCustomVehPositionsDlg(frame); };
    TheSimCommandDialogs().kinSteering = [frame] { RunKinSteeringDlg(frame); };
    InstallKineticAvoidanceLink();
    InstallKinematicsWindow(frame);
    InstallPlanViewToolDialogs(frame);
    InstallManoeuvreWindows(frame);
    InstallSpeedLimitsDlg(frame);
    InstallTerrainWindows(frame);
    InstallImpactWindows(frame);
    InstallVehicleSheet(frame);
    InstallDriveTrainSheet(frame);
    InstallTireContactWindow(frame);
    InstallVehicleDatabaseDialog(frame);
    InstallSteeringDialog();
    InstallBaseValuesDlg();
    InstallSideViewWindows(frame);
    InstallView3DWindow(frame);
    InstallLightDialog();
    InstallSunPositionDialog(frame);
    InstallDiaWindows(frame);
    InstallUdsWindow(frame);
    InstallValuesWindow(frame);
    InstallPrintCommentWindow(frame);
    InstallPlanViewPrinting(frame);
    InstallPlanViewDropTarget();
    TheViewFileCommandHooks().templatesDialog = [frame](std::wstring& name) {
        CTemplatesDlg dialog(frame);
        if (ui::RunModal(dialog) != wxID_OK) return false;
        name = dialog.m_strTemplate;
        return true;
    };
    // The properties bar of 7004 is the frame's wizard pages.
    TheViewFileCommandHooks().propertiesBarOpen = [frame] { return frame->m_pWizardFrame != nullptr; };
    // Opening and closing are one toggle, so a caller that wants a definite state has to ask
    // propertiesBarOpen first.
    TheViewFileCommandHooks().togglePropertiesBar = [frame] { frame->ToggleWizardFrame(); };
    InstallRecorderFileDialog(frame);
    InstallTableDialog(frame);
    InstallDiagramDialogs(frame);
    InstallAppKeyLink();
    // The document is created and loaded once; installing the hooks again without a removal in
    // between keeps the loaded one. It is loaded before the links get it, so they start with a
    // filled document.
    if (!g_feData) {
        g_feData = std::make_unique<CFEData>();
        g_feData->Load();
        InstallFEDataLinks(*g_feData);
        InstallFEGridTransfer();
    }
    InstallFEConfigWindow(frame);
}

// Takes the window forms out again after the loop, after an early end of the start, or when the
// view cannot be made. It needs no frame argument and does not touch the frame itself.
void RemovePlanViewHooks()
{
    // Links a test put in place stay.
    if (SceneLink::Installed() == &g_sceneLink) SceneLink::Set(nullptr);
    if (PlanViewLinkSlot<PlanViewPictureLink>::Installed() == &g_pictureLink)
        PlanViewLinkSlot<PlanViewPictureLink>::Set(nullptr);
    // The dialog is taken down before the library loses its pointer to it. The object itself is
    // static and stays, so a later install can hand out the same address again.
    if (Zeichna::GetDefaultStatusProgress() == &g_statusDlg) {
        g_statusDlg.Destroy();
        Zeichna::SetDefaultStatusProgress(nullptr);
    }
    PlanViewHooks& hooks = ThePlanViewHooks();
    hooks.selectLanguage = nullptr;
    hooks.updateScalePanes = nullptr;
    hooks.quit = nullptr;
    TheSimCommandDialogs().simulationParameters = nullptr;
    RemoveModelCommandDialogs();
    RemoveDialogCommandOpeners();
    RemoveHelpCommandWindows();
    RemoveVideoExportWindows();
    RemoveSceneCommandDialogs();
    RemoveDisplayDialogs();
    TheSceneCommandHooks().sightLines = nullptr;
    TheSceneCommandHooks().loadSecuring = nullptr;
    RemoveSunPositionDialog();
    TheViewFileCommandHooks().templatesDialog = nullptr;
    TheViewFileCommandHooks().propertiesBarOpen = nullptr;
    TheViewFileCommandHooks().togglePropertiesBar = nullptr;
    RemoveRecorderFileDialog();
    hooks.registerDropTarget = nullptr;
    TheSimCommandDialogs().customVehPositions = nullptr;
    TheSimCommandDialogs().kinSteering = nullptr;
    RemoveKineticAvoidanceLink();
    RemoveKinematicsWindow();
    RemovePlanViewToolDialogs();
    RemoveSteeringDialog();
    RemoveBaseValuesDlg();
    RemoveManoeuvreWindows();
    RemoveTerrainWindows();
    RemoveImpactWindows();
    RemoveVehicleSheet();
    RemoveVehicleDatabaseDialog();
    RemoveSideViewWindows();
    RemoveView3DWindow();
    RemoveDiaWindows();
    RemoveUdsWindow();
    RemoveValuesWindow();
    RemovePrintCommentWindow();
    RemoveTableDialog();
    RemoveDiagramDialogs();
    RemoveAppKeyLink();
    RemoveFEConfigWindow();
    // The links were given the document by reference, so they must be removed before reset frees
    // it; the other order would leave them pointing at freed memory. A second removal finds no
    // document and skips this block.
    if (g_feData) {
        RemoveFEGridTransfer();
        RemoveFEDataLinks(*g_feData);
        g_feData.reset();
    }
}

// Builds the windows in order of dependence and returns false when the frame or the view fails.
// The links and router entries are set only after both have succeeded, so the failure paths have
// none of them to undo.
bool CreateWindows(CColvexApp& app)
{
    auto* frame = new CMainFrame();
    // A frame that was never created is simply deleted. Once Create has succeeded, the frame is a
    // live top-level window and has to go through Destroy instead, as in the failure path of the
    // view.
    if (!frame->Create(app.m_nCmdShow == kShowMinimized)) {
        delete frame;
        return false;
    }
    InstallPlanViewHooks(frame);
    // A view that cannot make its tool windows is no view: the program does not start.
    auto* view = CColvexViewWnd::Create(frame);
    // The hooks are already installed at this point and hold the frame pointer, so they are
    // removed before the frame is destroyed.
    if (!view) {
        RemovePlanViewHooks();
        frame->Destroy();
        return false;
    }
    // The frame gets a function instead of a number, so each call reads the view's current zoom.
    // It holds the raw view pointer and is valid only as long as the view lives.
    frame->SetView(view, [view] { return view->Params().zoom; });
    if (CMainStatusBar* bar = frame->GetMainStatusBar()) BindZoomSlider(bar->GetZoomSlider());
    SetDialogIcon(frame);

    app.m_WindowLinks.ownerKind = OwnerKindOf;
    // The cast is unchecked: the owner must be a dialog that is running modally, which is the case
    // OwnerKindOf reports as ModalDialog.
    app.m_WindowLinks.endDialog = [](void* owner, int result) {
        static_cast<wxDialog*>(static_cast<wxWindow*>(owner))->EndModal(result);
    };
    // The posted form wraps the command in a closure for ui::Post, while sendCommand below calls
    // RouteNow directly. The id is captured by value because the closure may run after the
    // caller's variable is gone.
    app.m_WindowLinks.postCommand = [](int32_t id) { ui::Post([id] { ui::CommandRouter::Instance().Route(id); }); };
    app.m_WindowLinks.sendCommand = [](int32_t id) { ui::CommandRouter::Instance().RouteNow(id); };
    app.m_WindowLinks.askLoadCount = [frame](int max, int& count) { return AskMabaLoadCount(frame, max, count); };
    app.m_WindowLinks.loadTexture3D = LoadProjectPhoto;
    // The plan view is looked up at each call, and without one the request does nothing.
    app.m_WindowLinks.invalidatePlanView = [] {
        if (CColvexView* v = ThePlanView()) v->Invalidate();
    };
    // The application's own commands come after the frame's and the view's; the frame
    // routes menu and tool commands itself.
    auto& router = ui::CommandRouter::Instance();
    // The last argument of each entry marks the application as its owner. RunLoop and
    // DiscardWindows pass that pointer to Remove, which matters because the handlers hold a
    // reference to the application and must not outlive it.
    router.Add(
        kCmdAppAbout, [&app](int) { app.OnAppAbout(); }, &app);
    router.Add(
        kCmdNewRoad, [&app](int) { app.OnNewRoad(); }, &app);
    // The road sheet comes with the roads' windows; until then there is no new road to edit.
    router.AddUpdate(
        kCmdNewRoad, kCmdNewRoad, [](int, ui::CommandState& s) { s.enabled = CColvexApp::HasRoadSheet(); }, &app);
    router.Add(
        kCmdFirstRecentFile, kCmdFirstRecentFile + kRecentFileCount - 1,
        [&app](int id) {
            // The position in the list is the distance from the first id: kCmdFirstRecentFile + 2
            // means index 2, the third file. With only two files in the list, 2 < 2 fails and the
            // command does nothing.
            const size_t i = size_t(id - kCmdFirstRecentFile);
            // A copy: opening the file reorders the list.
            if (i < app.RecentFiles().size()) app.OpenDocumentFile(std::wstring(app.RecentFiles()[i]));
        },
        &app);
    router.AddUpdate(
        kCmdFirstRecentFile, kCmdFirstRecentFile + kRecentFileCount - 1,
        [&app](int id, ui::CommandState& s) {
            // The same bound as in the handler, so an entry without a file behind it is disabled.
            s.enabled = size_t(id - kCmdFirstRecentFile) < app.RecentFiles().size();
        },
        &app);
    // Shown last, so that the window appears with its view, links and commands already connected.
    frame->Show();
    return true;
}

// A start that ends before the loop (a project on the command line that
// cannot be opened) takes its windows with it.
void DiscardWindows()
{
    if (g_pMainFrame) g_pMainFrame->Destroy();
    // wxWidgets puts off the deletion of a top-level window after Destroy, so pending events are
    // run here while the hooks are still in place.
    ui::RunPendingEvents();
    RemovePlanViewHooks();
    if (CColvexApp* app = AppIfAny()) {
        ui::CommandRouter::Instance().Remove(app);
        app->m_WindowLinks = {};
    }
}

// Runs the main loop, then undoes what CreateWindows connected and hands the loop's exit code
// back. Without an application object the loop still runs, only without the event hooks.
int RunLoop()
{
    // Idle work, the key filter and the error box live as long as the loop.
    std::optional<AppEventHooks> events;
    if (CColvexApp* app = AppIfAny()) events.emplace(*app);
    const int code = ui::RunMainLoop();
    // Ended by hand, because the optional would otherwise live until the function returns, past
    // the removal of the window hooks and links below.
    events.reset();
    RemovePlanViewHooks();
    // The application is asked for again instead of reusing the pointer from before the loop, so a
    // null answer at this point is handled.
    if (CColvexApp* app = AppIfAny()) {
        ui::CommandRouter::Instance().Remove(app);
        app->m_WindowLinks = {};
    }
    return code;
}

} // namespace

// Registers the about box with the class, not with an application object, so none is needed yet.
// The parent frame is read when the box opens, so this may be called before the frame exists.
void InstallAboutBox()
{
    CColvexApp::SetAboutBox([] { GUI::OnAppAbout(g_pMainFrame); });
}

// Only fills the table; nothing is started here. The caller must run startToolkit before
// createWindows, and then either runLoop or discardWindows, since each of these two does the whole
// clean-up of the hooks.
ColvexWindowHooks WindowedStartHooks()
{
    ColvexWindowHooks hooks;
    hooks.startToolkit = StartToolkit;
    hooks.install = InstallAppWindowServices;
    hooks.remove = RemoveAppWindowServices;
    hooks.createWindows = CreateWindows;
    hooks.discardWindows = DiscardWindows;
    hooks.runLoop = RunLoop;
    hooks.openAutomation = OpenAutomationSocket;
    hooks.closeAutomation = CloseAutomationSocket;
    return hooks;
}

// Gives a frame or dialog the program's icon. A null window, a child window or a missing
// application object is passed over in silence.
void SetDialogIcon(wxWindow* window)
{
    auto* top = dynamic_cast<wxTopLevelWindow*>(window);
    if (!AppIfAny() || !top) return;
    const std::filesystem::path file =
        std::filesystem::path(fw::ToUtf8(KZVLib::CKZVWinApp::GetModulePath())) / "icons" / "128.png";
    // The handler is registered only if no PNG handler is there yet, so repeated calls add no
    // duplicates. wxImage takes ownership of it, hence the new without a delete.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxIcon icon;
    // If the file is missing or unreadable, the window keeps the icon it had.
    if (icon.LoadFile(file.string(), wxBITMAP_TYPE_PNG)) top->SetIcon(icon);
}
