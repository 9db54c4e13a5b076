// The plan view's model switches, dialogs and outside programs.
#include "program/windows/planview/ColvexView.h"

#include "platform/fw/Profile.h"
#include "program/app/ColvexApp.h"
#include "program/core/MessageBoxes.h"
#include "program/app/PrintFrame.h"
#include "program/core/ProgramState.h"
#include "program/core/SceneDrawing.h"
#include "program/app/FrameGlobals.h"
#include "program/model/multibody/MBSystem.h"
#include "program/windows/planview/ModelCommandHooks.h"
#include "program/windows/planview/OutsidePrograms.h"
#include "program/windows/planview/ViewWindowLinks.h"
#include "program/project/FileIO.h"
#include "program/project/UndoRedo.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarContactMesh.h"
#include "program/model/vehicledata/TireContactParams.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/FileHelpers.h"

namespace {

// Supplies the plan view's commands for collision models, diagrams, undo, dialogs, news and
// outside programs. ModelCommandRows ties each command id to a function that runs it and, where
// needed, to one that sets the menu entry's enabled and checked state. Both sides work on the same
// global flags, so a rule about models that exclude each other must agree in the Switch...
// functions and in the rows. Sheets and dialogs from elsewhere are called through the functions in
// TheModelCommandHooks, which may be empty and are tested before the call.
void Toggle(int32_t& flag)
{
    flag = flag ? 0 : 1;
}

bool HasCars(int count = 1)
{
    return g_nCars >= count;
}

void RefreshValues()
{
    if (CColvexApp* app = AppIfAny()) app->UpdateValuesWnd();
}

// The three collision models exclude each other; the trailer option belongs
// to the two that detect contacts between outlines.
void SwitchCollisionDetection()
{
    // The other two models need not be cleared here, because the row of this command is disabled
    // while either of them is on.
    Toggle(g_bCollisionDetection);
    if (!g_bCollisionDetection) g_bRurovDetectTrailer = 0;
}

void SwitchRolloverContact()
{
    Toggle(g_bRolloverContact);
    // Switching on also resets the trailer option; its own command stays enabled with this model
    // and can set it again.
    if (g_bRolloverContact) g_bCollisionDetection = g_bRurovDetectTrailer = g_bMeshContact = 0;
}

void SwitchMeshContact()
{
    Toggle(g_bMeshContact);
    // The trailer option goes as well, since its command is enabled only with one of the other two
    // models.
    if (g_bMeshContact) g_bCollisionDetection = g_bRurovDetectTrailer = g_bRolloverContact = 0;
}

// Also decides the check mark of the diagram command, so the mark and the next toggle follow the
// same test. Windows that are not open do not count.
bool AnyDiagramVisible()
{
    for (ToolWindow* window : ToolWindows().All(ToolSlot::DiagramWnd))
        if (window->IsOpen() && window->IsVisible()) return true;
    return false;
}

// Visible diagrams all go; otherwise every diagram is rebuilt and shown.
void ToggleDiagrams()
{
    // Decided once before the loop, because Show changes the very state that is tested. With three
    // open diagrams of which one is visible, all three are hidden; with none visible, all three
    // are shown.
    const bool hide = AnyDiagramVisible();
    for (ToolWindow* window : ToolWindows().All(ToolSlot::DiagramWnd)) {
        if (!window->IsOpen()) continue;
        // Rebuilt before it is shown, so that the window does not come up with old values.
        if (!hide) window->Update();
        window->Show(hide ? kShowHide : kShow);
    }
}

void DeleteProjectDrawing()
{
    // The undo step must be saved while the drawing still exists; after ClearAll there would be
    // nothing left to bring back.
    g_UndoRedo.SaveUndoStep(0, 12);
    // Picks are reset before the entities go, so that no pick state outlives what it was made on.
    ResetPickStates();
    g_DxfDraw.ClearAll();
    if (CColvexApp* app = AppIfAny()) app->RedrawAll();
}

void SwapViews(CColvexView& view)
{
    view.Params().SwapWithPrevious();
    view.GetViewport().Redraw(true);
}

// Calling an empty std::function throws, so a hook that nobody has set is passed over without a
// message.
void RunHook(const std::function<void()>& hook)
{
    if (hook) hook();
}

void OpenVehicleSheet()
{
    RunHook(TheModelCommandHooks().vehicleSheet);
    // The car list box is refilled once the sheet's hook has returned, and only when both the
    // application and its main frame exist.
    if (CColvexApp* app = AppIfAny(); app && g_pMainFrame) app->FillCarCombo();
}

// An open dialog goes; otherwise a new one is made over the view and shown.
void ToggleWindow(CColvexView& view, ViewWindowKind kind)
{
    ViewWindowLink& window = GetViewWindow(kind);
    if (window.Exists()) {
        window.Destroy();
        return;
    }
    // A window that could not be created is not shown.
    if (window.Create(view)) window.Show(true);
}

// Does not toggle: repeating the command goes through Create again and never closes the window.
void OpenPrintComment(CColvexView& view)
{
    ViewWindowLink& window = GetViewWindow(ViewWindowKind::PrintComment);
    if (window.Create(view)) window.Show(true);
}

// Does nothing without a news dialog. A missing or unusable host is not caught here: NewsFeedFor
// puts the reason into its result, and the dialog receives it.
void OpenNews()
{
    const ModelCommandHooks& hooks = TheModelCommandHooks();
    if (!hooks.newsDialog) return;
    const CColvexApp* app = AppIfAny();
    const std::wstring host = fw::AppProfile().GetString(L"PROGRAMS", L"NEWSHOST", L"");
    hooks.newsDialog(NewsFeedFor(host, app ? app->GetLangFile() : std::wstring()));
}

// Makes a table row for a single id, so first and last are equal. The given functions are wrapped
// to fit the row's wider signatures, and arguments they do not need are dropped.
ViewCommandRow Row(int32_t id, std::function<void(CColvexView&)> run, std::function<void(ViewCmdUI&)> update = nullptr)
{
    ViewCommandRow row;
    row.first = row.last = id;
    // Tested before the move, so an empty function leaves the row's member empty instead of
    // wrapping something that throws when called.
    if (run) row.run = [run = std::move(run)](CColvexView& view, int32_t) { run(view); };
    if (update) row.update = [update = std::move(update)](CColvexView&, int32_t, ViewCmdUI& ui) { update(ui); };
    return row;
}

std::function<void(ViewCmdUI&)> EnabledWithCars(int count)
{
    // The count is captured by value, because the row keeps this function long after
    // EnabledWithCars has returned.
    return [count](ViewCmdUI& ui) { ui.enabled = HasCars(count); };
}

} // namespace

// One set of hooks for the whole program, made on first use. Callers get a reference, so whatever
// they assign is seen by the commands here.
ModelCommandHooks& TheModelCommandHooks()
{
    static ModelCommandHooks hooks;
    return hooks;
}

// Chooses the feed by the name of the language library, in upper or lower case: "ger64.dll" gives
// the German feed, as do the three others listed. The whole name must match, so a name with a
// folder in front falls to the general feed.
std::wstring NewsFeedPath(const std::wstring& languageLibrary)
{
    const std::wstring lib = Zeichna::AsciiUpper(languageLibrary);
    for (const wchar_t* german : {L"GER64.DLL", L"SLO64.DLL", L"CZE64.DLL", L"HUN64.DLL"})
        if (lib == german) return L"/rss/news_d.xml";
    return L"/rss/news.xml";
}

// Returns either an address and no error text, or no address and the reason. For the part after
// the scheme, "srv:8443/" loses its slash and passes, while "srv/a" and "me@srv" are refused.
NewsFeed NewsFeedFor(const std::wstring& host, const std::wstring& languageLibrary)
{
    static constexpr std::wstring_view kScheme = L"https://";
    if (host.empty()) return {{}, L"PROGRAMS/NEWSHOST is not set"};
    std::wstring name;
    // The scheme is compared in upper case, so its spelling in the profile does not matter. A
    // shorter or different beginning leaves the name empty, and an empty name is refused below.
    if (Zeichna::AsciiUpper(host.substr(0, kScheme.size())) == L"HTTPS://") name = host.substr(kScheme.size());
    // Only one closing slash is dropped; a second one would fail the character test. The test for
    // empty must come first, as back() needs at least one character.
    if (!name.empty() && name.back() == L'/') name.pop_back();
    // A host name or address and a port; no user, path, query or space.
    bool plain = !name.empty();
    for (const wchar_t c : name) {
        const bool ok = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'.' ||
                        c == L'-' || c == L':' || c == L'[' || c == L']';
        // One wrong character is enough: once false, the flag stays false for the rest of the
        // loop.
        plain = plain && ok;
    }
    if (!plain) return {{}, L"PROGRAMS/NEWSHOST is no https address: " + host};
    // The scheme is written anew rather than taken from the profile, so the address begins in
    // lower case however it was entered.
    return {L"https://" + name + NewsFeedPath(languageLibrary), {}};
}

// Hands out a pointer to the global print frame drawing, not a copy, so changes made through it
// reach the program's own frame.
PrintCommentSetup CurrentPrintCommentSetup()
{
    return {&g_PrintFrameDraw, fw::AppProfile().GetString(L"PARAMETERS", L"PRINTFRAME", L"")};
}

void CColvexView::OnSelectScanner()
{
    m_ScannerFrontEnd.Select();
}

// Builds the rows anew at each call. Within a row the first function runs the command and the
// second refreshes its menu entry.
ViewCommandRows ModelCommandRows()
{
    const auto hook = [](std::function<void()> ModelCommandHooks::*member) {
        // Keeps only which member to use and looks the hook up when the command runs, so a hook
        // set after the table was built still works.
        return [member](CColvexView&) { RunHook(TheModelCommandHooks().*member); };
    };
    return {
        Row(
            256, [](CColvexView&) { SwitchCollisionDetection(); },
            [](ViewCmdUI& ui) {
                // Keeps this model from being switched on beside one of the others; they have to
                // be switched off first.
                ui.enabled = !g_bRolloverContact && !g_bMeshContact;
                ui.checked = g_bCollisionDetection != 0;
            }),
        Row(
            7006, [](CColvexView&) { Toggle(g_bRurovDetectTrailer); },
            [](ViewCmdUI& ui) {
                ui.enabled = g_bCollisionDetection || g_bRolloverContact;
                ui.checked = g_bRurovDetectTrailer != 0;
            }),
        Row(
            7070, [](CColvexView&) { SwitchRolloverContact(); },
            [](ViewCmdUI& ui) {
                ui.checked = g_bRolloverContact != 0;
                // The menu update enforces the exclusion too, for flags that were set in some
                // other way than through SwitchRolloverContact.
                if (g_bRolloverContact) g_bCollisionDetection = 0;
            }),
        Row(
            7091, [](CColvexView&) { SwitchMeshContact(); }, [](ViewCmdUI& ui) { ui.checked = g_bMeshContact != 0; }),
        Row(
            7033, [](CColvexView&) { Toggle(g_bShowEllipsoids); },
            [](ViewCmdUI& ui) {
                // Ellipsoids do not go together with mesh contact: each update clears the flag
                // while that model is on, so a click on the command does not last.
                if (g_bMeshContact) g_bShowEllipsoids = 0;
                ui.checked = g_bShowEllipsoids != 0;
            }),
        Row(
            300, [](CColvexView&) { ToggleDiagrams(); }, [](ViewCmdUI& ui) { ui.checked = AnyDiagramVisible(); }),

        Row(133,
            [](CColvexView&) {
                // The values window is refreshed after the new project is in place; in the other
                // order it would still show the old one.
                NewProject();
                RefreshValues();
            }),
        Row(32805, [](CColvexView&) { RefreshValues(); }),
        Row(
            131, [](CColvexView&) { DeleteProjectDrawing(); },
            [](ViewCmdUI& ui) { ui.enabled = g_DxfDraw.GetNumEntities() > 0; }),
        Row(
            7007, [](CColvexView&) { g_UndoRedo.Undo(); },
            [](ViewCmdUI& ui) { ui.enabled = g_UndoRedo.CanUndo() != 0; }),
        Row(
            7008, [](CColvexView&) { g_UndoRedo.Redo(); },
            [](ViewCmdUI& ui) { ui.enabled = g_UndoRedo.CanRedo() != 0; }),
        Row(6902, SwapViews),

        Row(
            122,
            [](CColvexView&) {
                // Saved before the sheet opens, so that undo leads back to the state before any
                // edit made in it.
                g_UndoRedo.SaveUndoStep(1, 47);
                RunHook(TheModelCommandHooks().driveTrainSheet);
            },
            EnabledWithCars(1)),
        Row(
            7009, [](CColvexView&) { OpenVehicleSheet(); }, EnabledWithCars(1)),
        Row(7017, hook(&ModelCommandHooks::occupantCouplingSheet), EnabledWithCars(1)),
        Row(7031, hook(&ModelCommandHooks::multibodySheet),
            [](ViewCmdUI& ui) { ui.enabled = g_pMBSystem && !g_pMBSystem->m_Bodies.empty(); }),
        Row(
            7115, [](CColvexView& view) { ToggleWindow(view, ViewWindowKind::KinPathBackwards); },
            [](ViewCmdUI& ui) {
                ui.enabled = HasCars(1);
                ui.checked = GetViewWindow(ViewWindowKind::KinPathBackwards).Exists();
            }),
        Row(
            7117, [](CColvexView& view) { ToggleWindow(view, ViewWindowKind::BackwardImpact); },
            [](ViewCmdUI& ui) {
                // Needs two cars, unlike the other entries that depend on cars and need just one.
                ui.enabled = HasCars(2);
                ui.checked = GetViewWindow(ViewWindowKind::BackwardImpact).Exists();
            }),
        Row(
            7044,
            [](CColvexView&) {
                // The dialog gets the global tire contact parameters themselves as its argument.
                if (const auto& dialog = TheModelCommandHooks().tireContact) dialog(g_TireContactParams);
            },
            [](ViewCmdUI& ui) { ui.enabled = true; }),
        Row(
            7112,
            [](CColvexView&) {
                // Both table commands share one hook and differ only in the argument, 1 here and 0
                // in the next row.
                if (const auto& open = TheModelCommandHooks().openTableWindow) open(1);
            },
            EnabledWithCars(1)),
        Row(
            7111,
            [](CColvexView&) {
                if (const auto& open = TheModelCommandHooks().openTableWindow) open(0);
            },
            EnabledWithCars(1)),
        Row(32815, OpenPrintComment),
        Row(7084, [](CColvexView&) { OpenNews(); }),

        Row(374, [](CColvexView&) { StartConfiguredProgram(kCalculatorProgram); }),
        Row(
            394, [](CColvexView&) { StartConfiguredProgram(kRectificationProgram); },
            [](ViewCmdUI& ui) { ui.enabled = ProgramFileExists(kRectificationProgram); }),
        Row(
            32827, [](CColvexView& view) { view.OnSelectScanner(); },
            [](ViewCmdUI& ui) { ui.enabled = ProgramFileExists(kScannerProgram); }),
    };
}
