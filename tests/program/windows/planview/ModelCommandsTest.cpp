/*
 * Runs the plan view's model commands by number and checks what they do to the model switches, the
 * diagrams and dialogs, the drawing, the stored view and the outside programs. Run carries a
 * command out and Update asks for its menu state; both fail the test when the view does not handle
 * the number. Some updates also write the switches, so the order of the calls within a test
 * matters. Recorders stand behind the window links, the message boxes and the process launcher,
 * and the hooks start out empty, so no real dialog or program is started.
 */
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Process.h"
#include "program/core/MessageBoxes.h"
#include "program/core/SceneDrawing.h"
#include "program/app/ToolWindows.h"
#include "program/model/multibody/MBSystem.h"
#include "program/windows/planview/ModelCommandHooks.h"
#include "program/windows/planview/OutsidePrograms.h"
#include "program/windows/planview/ViewWindowLinks.h"
#include "program/project/UndoRedo.h"
#include "program/model/vehicle/CarContactMesh.h"
#include "program/model/vehicledata/TireContactParams.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "tests/support/TempFolder.h"
#include "zeichna/entities/DxfCircle.h"

#include <string>
#include <vector>

namespace {

// A snapshot of the five switches. The comparison covers all of them, so a command that changes
// one too many is caught. The test tables fill it by position, in the order declared here.
struct ModelSwitches {
    int32_t detection, trailer, rollover, mesh, ellipsoids;
    bool operator==(const ModelSwitches&) const = default;
};

ModelSwitches Switches()
{
    // The order must match the struct: all fields have the same type, and two swapped entries
    // would still compile.
    return {g_bCollisionDetection, g_bRurovDetectTrailer, g_bRolloverContact, g_bMeshContact, g_bShowEllipsoids};
}

// Writes the globals directly, past the rules the commands keep, so a test can also start from
// mixed states such as trailer and rollover without detection.
void SetSwitches(const ModelSwitches& s)
{
    g_bCollisionDetection = s.detection;
    g_bRurovDetectTrailer = s.trailer;
    g_bRolloverContact = s.rollover;
    g_bMeshContact = s.mesh;
    g_bShowEllipsoids = s.ellipsoids;
}

// A window behind one of the view's window links: what the commands asked of it.
class RecordingWindowLink : public ViewWindowLink {
public:
    bool Exists() override { return exists; }
    bool IsVisible() override { return visible; }
    // Creating does not make the window visible. A visible link therefore shows that the view
    // called Show as well.
    bool Create(CColvexView&) override
    {
        ++creates;
        exists = true;
        return true;
    }
    void Show(bool show) override { visible = show; }
    void Destroy() override
    {
        ++destroys;
        // A destroyed window is not visible either, so a later update cannot tick it by mistake.
        exists = visible = false;
    }

    bool exists = false, visible = false;
    int creates = 0, destroys = 0;
};

// Puts a link in place for one scope. The link is not owned and has to be declared before this
// object, so that it is still there when the slot is set back to null.
class ScopedWindowLink {
public:
    ScopedWindowLink(ViewWindowKind kind, ViewWindowLink* link) : m_kind(kind) { SetViewWindow(kind, link); }
    ~ScopedWindowLink() { SetViewWindow(m_kind, nullptr); }

private:
    ViewWindowKind m_kind;
};

// A diagram window: whether it is shown and how often it was rebuilt.
class FakeDiagram : public ToolWindow {
public:
    // Always open, so the visible flag alone makes the difference between a hidden and a shown
    // diagram.
    bool IsOpen() const override { return true; }
    bool IsVisible() const override { return visible; }
    // Any code but kShowHide shows the window. The result is the visibility from before the call.
    int32_t Show(int32_t code) override
    {
        const bool was = visible;
        visible = code != kShowHide;
        return was;
    }
    bool Enable(bool) override { return true; }
    void Close() override {}
    void Destroy() override {}
    void Update() override { ++updates; }

    bool visible = false;
    int updates = 0;
};

class ModelCommands : public CarTest, public ColvexViewFixture {
protected:
    // The switches and hooks are copied in the initialiser list, before the body clears the
    // originals.
    ModelCommands() : m_saved(Switches()), m_savedHooks(TheModelCommandHooks())
    {
        // Undo steps mark the project changed; no snapshots are written.
        m_undoOn = g_bUndoOn;
        g_bUndoOn = 0;
        SetSwitches({0, 0, 0, 0, 0});
        TheModelCommandHooks() = ModelCommandHooks();
    }
    // The view belongs to a base class and would otherwise be destroyed after the members of this
    // class, the process recorder among them. That is why it goes first, by hand.
    ~ModelCommands() override
    {
        view.reset(); // the scanner front-end is stopped while the launcher records
        SetSwitches(m_saved);
        TheModelCommandHooks() = m_savedHooks;
        g_bUndoOn = m_undoOn;
        // The drawing is global, so entities left by a test would make the delete command
        // available in the next one.
        g_DxfDraw.ClearAll();
    }

    // Returns the state the view filled in. This is more than a query: the updates for 7033 and
    // 7070 may clear a switch.
    ViewCmdUI Update(int32_t id)
    {
        ViewCmdUI ui;
        EXPECT_TRUE(view->OnUpdateCommand(id, ui)) << id;
        return ui;
    }
    void Run(int32_t id) { EXPECT_TRUE(view->OnCommand(id)) << id; }
    // Sets the number of vehicles rather than adding to it: the cars are built from index 0 on,
    // and AddCars(0) leaves none.
    void AddCars(int n)
    {
        for (int i = 0; i < n; ++i) MakeCar(g_Cars[i]);
        g_nCars = static_cast<int16_t>(n);
    }

    fw::ScopedRecordingMessages messages;
    fw::ScopedRecordingProcesses processes;
    test_support::TempFolder folder;

private:
    ModelSwitches m_saved;
    ModelCommandHooks m_savedHooks;
    int32_t m_undoOn = 1;
};

TEST_F(ModelCommands, CollisionModelsExcludeEachOther)
{
    // Each row gives all five switches before and after. Command 7091 turns {1, 1, 1, 0, 1} into
    // {0, 0, 0, 1, 1}: mesh on, the three rival settings off, the ellipsoids kept.
    struct Case {
        const char* name;
        ModelSwitches before;
        int32_t command;
        ModelSwitches after;
    } cases[] = {
        {"detection off also drops the trailer option", {1, 1, 0, 0, 1}, 256, {0, 0, 0, 0, 1}},
        {"detection on keeps the trailer option off", {0, 0, 0, 0, 0}, 256, {1, 0, 0, 0, 0}},
        {"trailer option", {1, 0, 0, 0, 0}, 7006, {1, 1, 0, 0, 0}},
        {"rollover on clears the rest", {1, 1, 0, 1, 1}, 7070, {0, 0, 1, 0, 1}},
        {"rollover off touches nothing else", {0, 1, 1, 0, 0}, 7070, {0, 1, 0, 0, 0}},
        {"mesh on clears the rest", {1, 1, 1, 0, 1}, 7091, {0, 0, 0, 1, 1}},
        {"mesh off", {0, 0, 0, 1, 0}, 7091, {0, 0, 0, 0, 0}},
        {"ellipsoids", {0, 0, 0, 0, 0}, 7033, {0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetSwitches(c.before);
        Run(c.command);
        EXPECT_EQ(Switches(), c.after);
    }
}

TEST_F(ModelCommands, UpdateRulesOfTheModelSwitches)
{
    // Mesh switched on over detection and trailer: only the mesh stays, and
    // the next update takes the ellipsoids away.
    SetSwitches({1, 1, 0, 0, 1});
    Run(7091);
    EXPECT_TRUE(Update(7091).checked);
    // While the mesh is on, neither detection nor the trailer option can be chosen.
    EXPECT_FALSE(Update(256).enabled);
    EXPECT_FALSE(Update(7006).enabled);
    // The command itself leaves the ellipsoids on; the update in the next line clears them. The
    // two checks around it must stay in this order.
    EXPECT_EQ(g_bShowEllipsoids, 1);
    EXPECT_FALSE(Update(7033).checked);
    EXPECT_EQ(g_bShowEllipsoids, 0);

    // Rollover on: detection disabled, the trailer option still enabled; the
    // rollover update clears a detection flag set behind its back.
    SetSwitches({0, 1, 1, 0, 1});
    ViewCmdUI detection = Update(256);
    EXPECT_FALSE(detection.enabled);
    EXPECT_FALSE(detection.checked);
    ViewCmdUI trailer = Update(7006);
    EXPECT_TRUE(trailer.enabled);
    EXPECT_TRUE(trailer.checked);
    // Under rollover contact the ellipsoids stay available, unlike under the mesh.
    EXPECT_TRUE(Update(7033).checked);
    g_bCollisionDetection = 1;
    EXPECT_TRUE(Update(7070).checked);
    EXPECT_EQ(g_bCollisionDetection, 0);

    // Plain detection.
    SetSwitches({1, 0, 0, 0, 0});
    detection = Update(256);
    EXPECT_TRUE(detection.enabled);
    EXPECT_TRUE(detection.checked);
    trailer = Update(7006);
    EXPECT_TRUE(trailer.enabled);
    EXPECT_FALSE(trailer.checked);
    SetSwitches({0, 0, 0, 0, 0});
    // With both detection and rollover off there is nothing for the trailer option to act on, so
    // it is disabled.
    EXPECT_FALSE(Update(7006).enabled);
}

TEST_F(ModelCommands, DiagramsAreAllHiddenOrAllRebuiltAndShown)
{
    FakeDiagram a, b;
    // Both diagrams share one slot, so the command has to reach every window registered there and
    // not just the first.
    ToolWindowRegistration ra(ToolSlot::DiagramWnd, &a), rb(ToolSlot::DiagramWnd, &b);
    EXPECT_FALSE(Update(300).checked);
    // One visible diagram is enough for the tick, and the next run then hides instead of showing
    // the other one.
    b.visible = true;
    EXPECT_TRUE(Update(300).checked);
    Run(300);
    EXPECT_FALSE(a.visible);
    EXPECT_FALSE(b.visible);
    // Hiding rebuilds nothing; the rebuild comes once for each diagram when they are shown again.
    EXPECT_EQ(a.updates + b.updates, 0);
    Run(300);
    EXPECT_TRUE(a.visible);
    EXPECT_TRUE(b.visible);
    EXPECT_EQ(a.updates, 1);
    EXPECT_EQ(b.updates, 1);
}

TEST_F(ModelCommands, DeletingTheDrawingEndsPicksAndIsOnlyOfferedForOne)
{
    EXPECT_FALSE(Update(131).enabled);
    g_DxfDraw.AddEntityImpl(new Zeichna::CDxfCircle(Tensa::Vector3f(3, 4, 0), 2.5f, Tensa::Vector3f(0, 0, 1), 0),
                            false);
    EXPECT_TRUE(Update(131).enabled);
    // A pick under way, which must end together with the drawing it picks from.
    g_nMBPickState = 4;
    Run(131);
    EXPECT_EQ(g_DxfDraw.GetNumEntities(), 0u);
    EXPECT_EQ(g_nMBPickState, 0);
    EXPECT_EQ(g_bModified, 1); // the undo step
    EXPECT_FALSE(Update(131).enabled);
}

TEST_F(ModelCommands, NothingToUndoOrRedoOnAFreshStore)
{
    // The store is shared between tests, so it is emptied first.
    g_UndoRedo.Reset();
    EXPECT_FALSE(Update(7007).enabled);
    EXPECT_FALSE(Update(7008).enabled);
}

TEST_F(ModelCommands, SwapViewExchangesCurrentAndPrevious)
{
    g_ViewParams.centre = {1.0f, 2.0f};
    g_ViewParams.zoom = 3.0;
    g_ViewParams.prevCentre = {-4.0f, 5.0f};
    g_ViewParams.prevZoom = 0.5;
    Run(6902);
    EXPECT_EQ(g_ViewParams.centre.x, -4.0f);
    EXPECT_EQ(g_ViewParams.centre.y, 5.0f);
    EXPECT_EQ(g_ViewParams.zoom, 0.5);
    // The old zoom of 3.0 moved to the previous slot instead of being lost, which is what lets the
    // second run lead back to the start.
    EXPECT_EQ(g_ViewParams.prevZoom, 3.0);
    Run(6902);
    EXPECT_EQ(g_ViewParams.centre.x, 1.0f);
    EXPECT_EQ(g_ViewParams.zoom, 3.0);
}

TEST_F(ModelCommands, SheetsAndDialogsNeedTheirVehicles)
{
    struct Case {
        int32_t id;
        int carsNeeded;
    } cases[] = {{122, 1}, {7009, 1}, {7017, 1}, {7111, 1}, {7112, 1}, {7115, 1}, {7117, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // AddCars sets the count anew on each round, so every command is checked below and at its
        // limit: 7117 is disabled with one car and enabled with two.
        for (int cars = 0; cars <= 2; ++cars) {
            AddCars(cars);
            EXPECT_EQ(Update(c.id).enabled, cars >= c.carsNeeded) << cars;
        }
    }
    EXPECT_TRUE(Update(7044).enabled);

    CMBSystem system;
    // The system lives on the stack, so the global pointer has to be put back before the test
    // returns.
    CMBSystem* const saved = g_pMBSystem;
    g_pMBSystem = &system;
    // An empty system is not enough; the sheet is offered from the first body on.
    EXPECT_FALSE(Update(7031).enabled);
    system.AddBody();
    EXPECT_TRUE(Update(7031).enabled);
    g_pMBSystem = saved;
}

TEST_F(ModelCommands, SheetsRunThroughTheirHooks)
{
    ModelCommandHooks& hooks = TheModelCommandHooks();
    // Without hooks the dialogs count as cancelled.
    for (int32_t id : {122, 7009, 7017, 7031, 7044, 7111, 7112, 7084}) Run(id);

    std::vector<std::string> opened;
    // Holds the modified flag as the sheet sees it at the moment it opens. It stays at -1 if the
    // sheet never opens.
    int32_t modifiedAtSheet = -1;
    hooks.driveTrainSheet = [&] {
        opened.push_back("drive train");
        modifiedAtSheet = g_bModified;
    };
    hooks.vehicleSheet = [&] { opened.push_back("vehicle"); };
    hooks.occupantCouplingSheet = [&] { opened.push_back("occupant"); };
    hooks.multibodySheet = [&] { opened.push_back("multibody"); };
    hooks.tireContact = [&](TireContactParams& p) {
        // The dialog gets the global parameters themselves and not a copy, so its changes take
        // effect at once.
        EXPECT_EQ(&p, &g_TireContactParams);
        opened.push_back("tyre contact");
    };
    hooks.openTableWindow = [&](int32_t mode) { opened.push_back("table " + std::to_string(mode)); };
    // The round without hooks may have set the flag already. Cleared here, a 1 seen inside the
    // sheet can only come from the second round.
    g_bModified = 0;
    for (int32_t id : {122, 7009, 7017, 7031, 7044, 7111, 7112}) Run(id);
    // Commands 7111 and 7112 open the same table window and differ only in the mode, 0 and 1.
    EXPECT_EQ(opened, (std::vector<std::string>{"drive train", "vehicle", "occupant", "multibody", "tyre contact",
                                                "table 0", "table 1"}));
    EXPECT_EQ(modifiedAtSheet, 1); // the undo step comes before the sheet
}

TEST_F(ModelCommands, BackwardDialogsToggleAndTickWhileOpen)
{
    // The links are declared before their scopes, so they are still alive when the slots are
    // cleared.
    RecordingWindowLink path, impact;
    ScopedWindowLink p(ViewWindowKind::KinPathBackwards, &path), i(ViewWindowKind::BackwardImpact, &impact);
    // Two vehicles, because 7117 is disabled with fewer.
    AddCars(2);
    Run(7115);
    EXPECT_EQ(path.creates, 1);
    EXPECT_TRUE(path.visible);
    EXPECT_TRUE(Update(7115).checked);
    EXPECT_FALSE(Update(7117).checked);
    Run(7115);
    EXPECT_EQ(path.destroys, 1);
    // The second run closed the window and did not create another.
    EXPECT_EQ(path.creates, 1);
    EXPECT_FALSE(Update(7115).checked);

    Run(7117);
    EXPECT_TRUE(impact.visible);
    EXPECT_TRUE(Update(7117).checked);
    Run(7117);
    EXPECT_FALSE(impact.exists);
    // Still the one creation and one removal from above: the impact dialog does not touch the path
    // dialog.
    EXPECT_EQ(path.creates + path.destroys, 2);
}

TEST_F(ModelCommands, PrintCommentWindowStartsFromThePrintFrame)
{
    RecordingWindowLink comment;
    ScopedWindowLink c(ViewWindowKind::PrintComment, &comment);
    // Without the profile entry the setup names no frame file.
    EXPECT_EQ(CurrentPrintCommentSetup().frameFile, L"");
    profile->WriteString(L"PARAMETERS", L"PRINTFRAME", L"/frames/a4.dxf");
    const PrintCommentSetup setup = CurrentPrintCommentSetup();
    EXPECT_EQ(setup.frameFile, L"/frames/a4.dxf");
    EXPECT_NE(setup.frame, nullptr);
    Run(32815);
    EXPECT_EQ(comment.creates, 1);
    EXPECT_TRUE(comment.visible);
}

TEST_F(ModelCommands, NewsFeedAddressFollowsLanguageAndTakesOnlyHttpsHosts)
{
    struct Case {
        const wchar_t* host;
        const wchar_t* library;
        const wchar_t* address; // empty: refused
    } cases[] = {
        {L"https://news.example.org", L"eng64.dll", L"https://news.example.org/rss/news.xml"},
        {L"https://news.example.org/", L"GER64.DLL", L"https://news.example.org/rss/news_d.xml"},
        {L"HTTPS://news.example.org:8443", L"Slo64.dll", L"https://news.example.org:8443/rss/news_d.xml"},
        {L"https://news.example.org", L"cze64.dll", L"https://news.example.org/rss/news_d.xml"},
        {L"https://news.example.org", L"hun64.dll", L"https://news.example.org/rss/news_d.xml"},
        {L"https://news.example.org", L"fre64.dll", L"https://news.example.org/rss/news.xml"},
        {L"https://news.example.org", L"", L"https://news.example.org/rss/news.xml"},
        {L"", L"eng64.dll", L""},
        {L"http://news.example.org", L"eng64.dll", L""},
        {L"news.example.org", L"eng64.dll", L""},
        {L"https://", L"eng64.dll", L""},
        {L"https://news.example.org/feed", L"eng64.dll", L""},
        {L"https://user@news.example.org", L"eng64.dll", L""},
        {L"https://news.example.org?x=", L"eng64.dll", L""},
        {L"https://news example.org", L"eng64.dll", L""},
        {L"file:///etc/passwd", L"eng64.dll", L""},
        {L"/etc/passwd", L"eng64.dll", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << fw::ToUtf8(c.host) << " " << fw::ToUtf8(c.library));
        // Names beginning with ger, slo, cze or hun lead to news_d.xml whatever their case; the
        // others, and an empty name, lead to news.xml. One trailing slash of the host is absorbed,
        // a port is kept and the scheme comes out in lower case. A path, user name, query or space
        // in the host refuses the whole address.
        const NewsFeed feed = NewsFeedFor(c.host, c.library);
        EXPECT_EQ(feed.address, c.address);
        // Exactly one of the two is filled: either an address or the reason why there is none.
        EXPECT_EQ(feed.error.empty(), !feed.address.empty());
    }

    // The command hands the dialog the feed of the profile's host.
    std::vector<NewsFeed> shown;
    TheModelCommandHooks().newsDialog = [&](const NewsFeed& feed) { shown.push_back(feed); };
    // No host is set yet. The dialog is opened all the same and is handed the error, which names
    // the profile entry to fill in.
    Run(7084);
    profile->WriteString(L"PROGRAMS", L"NEWSHOST", L"https://news.example.org");
    Run(7084);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0].address.empty());
    EXPECT_NE(shown[0].error.find(L"PROGRAMS/NEWSHOST"), std::wstring::npos);
    EXPECT_EQ(shown[1].address, L"https://news.example.org/rss/news.xml");
}

TEST_F(ModelCommands, RectificationProgramNeedsARegularReadableFile)
{
    // The default, the root folder of drive C, names no file.
    EXPECT_FALSE(Update(394).enabled);
    profile->WriteString(L"DIRECTORIES", L"LUMAVO", folder.Wide());
    // A folder exists and can be read, but it is no regular file, so the command stays disabled.
    EXPECT_FALSE(Update(394).enabled);
    // A shell would split this name at the space and the semicolon. Only a start that passes the
    // text on whole finds the file.
    folder.Write("run me;x", "#!/bin/sh\n");
    const std::wstring program = folder.Wide("run me;x");
    profile->WriteString(L"DIRECTORIES", L"LUMAVO", program);
    EXPECT_TRUE(Update(394).enabled);

    // The whole text is the program: no shell, no arguments.
    Run(394);
    ASSERT_EQ(processes.launcher.started.size(), 1u);
    EXPECT_EQ(processes.launcher.started[0].program, folder / "run me;x");
    EXPECT_TRUE(processes.launcher.started[0].arguments.empty());
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(ModelCommands, UnsetOrFailingProgramsAreReportedWithKeyAndPath)
{
    Run(374);
    EXPECT_TRUE(processes.launcher.started.empty());
    // Nothing was started, and the one message names the section and key that are missing.
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_NE(messages.service.shown[0].text.find(L"PROGRAMS/CALCULATOR"), std::wstring::npos);

    profile->WriteString(L"PROGRAMS", L"CALCULATOR", L"/opt/calc/bin/calc");
    fw::StartResult missing;
    missing.status = fw::StartStatus::NotFound;
    // Queued for the next start, which the launcher then reports as not found.
    processes.launcher.results.push_back(missing);
    Run(374);
    // The failed attempt is recorded too, so the path that was tried can be checked.
    ASSERT_EQ(processes.launcher.started.size(), 1u);
    EXPECT_EQ(processes.launcher.started[0].program, "/opt/calc/bin/calc");
    ASSERT_EQ(messages.service.shown.size(), 2u);
    const std::wstring& text = messages.service.shown[1].text;
    EXPECT_NE(text.find(L"PROGRAMS/CALCULATOR"), std::wstring::npos);
    EXPECT_NE(text.find(L"/opt/calc/bin/calc"), std::wstring::npos);

    // A name without a folder is the file of that name here, never one found in PATH.
    profile->WriteString(L"PROGRAMS", L"CALCULATOR", L"calc");
    Run(374);
    ASSERT_EQ(processes.launcher.started.size(), 2u);
    // The bare name was turned into a full path before the start, which keeps the launcher from
    // searching for it.
    EXPECT_TRUE(processes.launcher.started[1].program.is_absolute());
    EXPECT_EQ(processes.launcher.started[1].program.filename(), "calc");
}

TEST_F(ModelCommands, ScannerFrontEndRunsOnceAndStopsWithTheView)
{
    // No scanner program is set in the profile yet.
    EXPECT_FALSE(Update(32827).enabled);
    folder.Write("scanner", "#!/bin/sh\n");
    profile->WriteString(L"PROGRAMS", L"SCANNER", folder.Wide("scanner"));
    EXPECT_TRUE(Update(32827).enabled);

    Run(32827);
    Run(32827);
    // The second command found the first process still running and started no other.
    ASSERT_EQ(processes.launcher.started.size(), 1u);
    // The child is kept, so the view can later ask whether it still runs and end it.
    EXPECT_TRUE(processes.launcher.started[0].options.keepChild);
    EXPECT_TRUE(processes.launcher.started[0].arguments.empty());
    // Once it has ended, the next command starts it again.
    processes.launcher.running.clear();
    Run(32827);
    ASSERT_EQ(processes.launcher.started.size(), 2u);
    ASSERT_EQ(processes.launcher.running.size(), 1u);
    // Just one process is running, so the first entry is the one from the second start.
    const int32_t pid = *processes.launcher.running.begin();

    view.reset();
    // Only the running process is ended. The first one had already left the list and must not be
    // terminated afterwards.
    EXPECT_EQ(processes.launcher.terminated, std::vector<int32_t>{pid});
}

TEST_F(ModelCommands, WordProcessorCommandsAreNeverSent)
{
    // The result is false in every case here, with or without a program set, because the command
    // text itself is not delivered.
    EXPECT_FALSE(SendWordProcessorCommand(L"[FileOpen]"));
    EXPECT_TRUE(processes.launcher.started.empty());
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_NE(messages.service.shown[0].text.find(L"PROGRAMS/WORDPROCESSOR"), std::wstring::npos);

    profile->WriteString(L"PROGRAMS", L"WORDPROCESSOR", L"/usr/bin/wordproc");
    EXPECT_FALSE(SendWordProcessorCommand(L"[FileOpen]"));
    EXPECT_FALSE(SendWordProcessorCommand(L"[FileOpen]"));
    // Two calls but one start: the second finds the word processor already running.
    ASSERT_EQ(processes.launcher.started.size(), 1u);
    EXPECT_EQ(processes.launcher.started[0].program, "/usr/bin/wordproc");
    processes.launcher.running.clear();
    EXPECT_FALSE(SendWordProcessorCommand(L"[FileOpen]"));
    // Once the process has gone, the next call starts the program again, and still returns false.
    EXPECT_EQ(processes.launcher.started.size(), 2u);
}

} // namespace
