/*
 * Feeds keys, mouse events and cursor queries straight into the plan view's handlers and checks
 * where each one ends up: in the active drawing tool, the pointer, a posted click, a file dialog,
 * the frame or a shortcut's reader. Recording doubles take the place of the message output, the
 * file dialog, the frame and the key link. The fixture installs them as shared services before it
 * creates the view and takes them out only after the view is gone. The action code held by
 * g_DrawHandler, with or without a tool beside it, decides which handler gets an input, so the
 * tests set it before they send anything.
 */
#include "platform/fw/KeyState.h"
#include "platform/fw/Profile.h"
#include "program/core/AppFrameLink.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/core/AppHelpers.h"
#include "program/app/ColvexApp.h"
#include "program/core/FileDialog.h"
#include "program/core/ProgramState.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/CursorClip.h"
#include "program/windows/planview/GroundMotion.h"
#include "program/windows/planview/ViewKeyLink.h"
#include "program/project/UndoRedo.h"
#include "program/model/vehicle/CarList.h"
#include "tests/program/windows/planview/PlanViewTestSupport.h"
#include "tests/program/windows/planview/RecordingPlanViewWindow.h"
#include "tests/support/TempFolder.h"
#include "zeichna/tools/DrawAction.h"
#include "zeichna/tools/DrawHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A tool that records what reaches it and takes the keys when told to.
class RecordingTool : public Zeichna::DrawAction {
public:
    // The tests keep their tools on the stack, so the handler must not delete one when another
    // action replaces it.
    explicit RecordingTool(Zeichna::DrawHandler& handler) : DrawAction(&handler) { m_bAutoDelete = false; }

    // The return value tells the view whether the key is used up; with false the view goes on to
    // its own keys.
    bool KeyPressed(unsigned key, uint32_t modifiers) override
    {
        pressed.push_back(key);
        lastModifiers = modifiers;
        return consume;
    }
    bool KeyReleased(unsigned key, uint32_t) override
    {
        released.push_back(key);
        // The tool removes itself from the handler while its own callback is still running. The
        // object survives this because automatic deletion is off, so the return line can still
        // read its members.
        if (endOnRelease) m_pHandler->SetAction(nullptr, 0);
        // A release that ended the tool counts as taken even when consume is false.
        return consume || endOnRelease;
    }
    bool HandleChar(unsigned ch) override
    {
        chars.push_back(ch);
        return consume;
    }
    // An empty status means there is no text to show: the result is false and the caller's string
    // stays as it was.
    bool GetStatusText(std::wstring& text) const override
    {
        if (status.empty()) return false;
        text = status;
        return true;
    }
    // Sets the base class's stage directly, so a test can reach a later stage without feeding
    // points to the tool.
    void SetStage(int32_t stage) { m_nStage = stage; }
    void SetReadOnly(bool on) { m_bReadOnly = on; }

    bool consume = false;
    bool endOnRelease = false;
    std::wstring status;
    std::vector<unsigned> pressed, released, chars;
    uint32_t lastModifiers = 0;
};

// Keeps the status texts in order, so a test can check both what was shown and that a repeated
// event added nothing. Popups are dropped unrecorded.
class RecordingMessages : public AppMessageOutput {
public:
    bool SetStatusText(const std::wstring& text) override
    {
        texts.push_back(text);
        return true;
    }
    void ShowPopup(const std::wstring&) override {}
    std::vector<std::wstring> texts;
};

// Plays the user's answer to a file dialog. An empty answer is a cancel: Show returns false and
// leaves the chosen path untouched.
class RecordingDialog : public FileDialogService {
public:
    bool Show(void* owner, const FileDialogSetup& setup, std::wstring& chosen) override
    {
        // Owner and setup are noted before the answer is looked at, so a cancelled dialog can be
        // checked as well.
        owners.push_back(owner);
        setups.push_back(setup);
        if (answer.empty()) return false;
        chosen = answer;
        return true;
    }
    std::wstring answer;
    std::vector<void*> owners;
    std::vector<FileDialogSetup> setups;
};

// Plays the main frame. With hasFrame cleared it reports no frame and a null window, yet it would
// still record a picture, so an unwanted save shows up in images.
class RecordingFrame : public AppFrameLink {
public:
    bool HasMainFrame() override { return hasFrame; }
    // The object's own address serves as a window handle that is simply not null.
    void* Window() override { return hasFrame ? this : nullptr; }
    void SaveWindowImage(const std::wstring& path) override { images.push_back(path); }
    void CommandBarsReloaded() override { ++reloads; }
    bool hasFrame = true;
    std::vector<std::wstring> images;
    int reloads = 0;
};

// Writes each call into one list as a short tag, with the path behind it where there is one. A
// single comparison then checks which reader ran, in what order and with which file.
class RecordingKeyLink : public PlanViewKeyLink {
public:
    void RunFiniteElementsToEnd() override { calls.push_back(L"G"); }
    void OpenTableDialog(CColvexView&) override { calls.push_back(L"P"); }
    void ReadSimDataFile(const std::wstring& path) override { calls.push_back(L"R " + path); }
    bool ReadTrafficParticipants(const std::wstring& path) override
    {
        calls.push_back(L"V " + path);
        // This result decides about the repaint: the view redraws after reading traffic
        // participants only when it is true.
        return hasDocument;
    }
    void OpenHelp() override { calls.push_back(L"help"); }
    bool hasDocument = false;
    std::vector<std::wstring> calls;
};

// A view on a 1000 × 500 client at zoom 2 centred on the origin: 500 pixels
// show 30 m, so a metre is 50/3 pixels.
class InputRoutingTest : public PlanViewTest {
protected:
    // The link takes the address of m_keys, which is declared before it and is therefore built
    // earlier and destroyed later.
    InputRoutingTest() : m_keyLink(&m_keys)
    {
        // The services go in before the view is created, so whatever it asks for during OnCreate
        // and OnSize already reaches the doubles.
        fw::SetAppProfile(&m_profile);
        SetAppMessageOutput(&m_messages);
        SetFileDialogService(&m_dialog);
        SetFrameLink(&m_frame);
        // The copy must be taken before Reset, as the destructor writes it back for the tests that
        // follow.
        m_savedParams = g_ViewParams;
        g_ViewParams.Reset();
        m_view = std::make_unique<CColvexView>();
        EXPECT_EQ(m_view->OnCreate(&m_window), 0);
        // The pixel positions in the tests are worked out for this client size, with its centre at
        // (500, 250).
        m_view->OnSize(0, 1000, 500);
        m_view->SetupViewMapping();
        // The library's viewport acts only on a drawing.
        m_savedDxf = g_DrawHandler.SetDxfPointer(&m_draw);
        // Tests start in code 12 without a tool, the selection mode, unless they set another code.
        g_DrawHandler.SetAction(nullptr, 12);
    }
    ~InputRoutingTest() override
    {
        // Shared state is undone while the doubles still exist, since members are destroyed only
        // after this body has ended.
        ReleaseCursorClip();
        g_DrawHandler.SetAction(nullptr, 0);
        g_DrawHandler.SetDxfPointer(m_savedDxf);
        // Destroyed by hand, while the services are still installed. Left to the member
        // destructors, the view would go only after they had been set to null.
        m_view.reset();
        FreeGroundMotion();
        g_bEditFollowPath = 0;
        g_ViewParams = m_savedParams;
        SetFrameLink(nullptr);
        SetFileDialogService(nullptr);
        SetAppMessageOutput(nullptr);
        fw::SetAppProfile(nullptr);
    }

    CColvexView& View() { return *m_view; }
    // Without a tool this selects one of the view's own codes; with a tool it makes that tool the
    // active action.
    void Code(int32_t code, Zeichna::DrawAction* tool = nullptr) { g_DrawHandler.SetAction(tool, code); }
    // The keys stay down until a test releases them through m_held.
    void HoldCtrlShift()
    {
        m_held.keys.Press(fw::VK_LCONTROL);
        m_held.keys.Press(fw::VK_LSHIFT);
    }
    // A key pressed and released as the window hands them over.
    void Stroke(uint32_t key)
    {
        View().OnKeyDown(key, 1, 0);
        View().OnKeyUp(key, 1, 0);
    }

    fw::Profile m_profile;
    fw::ScopedKeyState m_held;
    RecordingMessages m_messages;
    RecordingDialog m_dialog;
    RecordingFrame m_frame;
    RecordingKeyLink m_keys;
    ScopedPlanViewLink<PlanViewKeyLink> m_keyLink;
    CViewParams m_savedParams;
    Zeichna::CDxfDraw m_draw;
    Zeichna::CDxfDraw* m_savedDxf = nullptr;
    // Declared before m_view, so the window outlives the view that was created on it.
    RecordingPlanViewWindow m_window{1000, 500};
    std::unique_ptr<CColvexView> m_view;
};

// Sends the same kinds of key twice, first with a tool that takes them and then with one that lets
// them pass, to show that the tool's answer alone opens the way to the view's own keys.
TEST_F(InputRoutingTest, TheToolTakesKeysFirstAndTabGoesOnToIt)
{
    RecordingTool tool(g_DrawHandler);
    Code(-1, &tool);
    tool.consume = true;
    m_window.m_cursor = POINT{10, 20};
    HoldCtrlShift();
    // Ctrl+Shift+T would replace this table, so an unchanged pointer shows that the shortcut did
    // not run.
    const double(*before)[3] = g_pGroundMotion;

    // Taken by the tool: no keyboard mouse, no shortcut, no further button.
    for (uint32_t key : {uint32_t(fw::VK_TAB), uint32_t(fw::VK_LEFT), uint32_t('T'), uint32_t(fw::VK_SPACE)})
        Stroke(key);
    EXPECT_EQ(tool.pressed, (std::vector<unsigned>{fw::VK_TAB, fw::VK_LEFT, 'T', fw::VK_SPACE}));
    EXPECT_EQ(tool.released, tool.pressed);
    EXPECT_EQ(tool.lastModifiers & 0x03u, 0x03u) << "left Ctrl and left Shift";
    EXPECT_TRUE(m_window.m_cursorMoves.empty());
    EXPECT_TRUE(m_window.m_posted.empty());
    EXPECT_TRUE(m_window.m_sent.empty());
    EXPECT_TRUE(m_dialog.setups.empty());
    EXPECT_EQ(g_pGroundMotion, before);
    EXPECT_TRUE(View().OnChar(L'a'));

    // Not taken: the keys go on.
    tool.consume = false;
    m_held.keys.ReleaseAll();
    Stroke(fw::VK_LEFT);
    // The one stroke leaves two recorded moves, but the pointer ends a single pixel to the left,
    // at 9 instead of 10.
    ASSERT_EQ(m_window.m_cursorMoves.size(), 2u);
    EXPECT_EQ(m_window.m_cursor.x, 9);
    EXPECT_FALSE(View().OnChar(L'b'));
    // Both characters reached the tool, the second although it was not taken. The 'c' that follows
    // has no tool to go to and comes back unhandled.
    EXPECT_EQ(tool.chars, (std::vector<unsigned>{'a', 'b'}));
    Code(0);
    EXPECT_FALSE(View().OnChar(L'c'));
}

TEST_F(InputRoutingTest, KeysMoveThePointerByOnePixelOrToTheCorners)
{
    struct Case {
        uint32_t key;
        POINT expected;
    };
    // Each row starts from (10, 20). End goes to (1000, 500), the client size itself and not the
    // last pixel inside it. The letter A is the control that must not move anything.
    const Case cases[] = {
        {fw::VK_LEFT, {9, 20}}, {fw::VK_RIGHT, {11, 20}},  {fw::VK_UP, {10, 19}}, {fw::VK_DOWN, {10, 21}},
        {fw::VK_HOME, {0, 0}},  {fw::VK_END, {1000, 500}}, {'A', {10, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        m_window.m_cursor = POINT{10, 20};
        View().OnKeyDown(c.key, 1, 0);
        EXPECT_EQ(m_window.m_cursor.x, c.expected.x);
        EXPECT_EQ(m_window.m_cursor.y, c.expected.y);
    }
    EXPECT_TRUE(m_window.m_posted.empty());
}

TEST_F(InputRoutingTest, SpaceClicksOnKeyDownAndHoldsTheButtonWhileMovingVehicles)
{
    m_window.m_cursor = POINT{300, 200};
    // Selection mode: a whole click is posted; its delivery presses and releases.
    View().OnKeyDown(fw::VK_SPACE, 1, 0);
    ASSERT_EQ(m_window.m_posted.size(), 1u);
    const auto posted = m_window.m_posted[0];
    EXPECT_EQ(posted.pt.x, 300);
    EXPECT_EQ(posted.pt.y, 200);
    // The window double only stores posted messages, so the test delivers the click itself, with
    // the flags and point it was posted with.
    View().OnLButtonDown(posted.flags, posted.pt);
    // One delivery did both the press and the release: the button is up again and no mouse capture
    // is left.
    EXPECT_EQ(View().m_bLButtonDown, 0);
    EXPECT_FALSE(m_window.Offscreen().HasCapture());
    // The key's release sends one more button-up at once.
    View().OnKeyUp(fw::VK_SPACE, 1, 0);
    ASSERT_EQ(m_window.m_sent.size(), 1u);
    EXPECT_EQ(m_window.m_sent[0].flags, CColvexView::kMkLButton);

    // Vehicle moving: the press stays down until the key comes up.
    Code(18);
    m_window.m_posted.clear();
    View().OnKeyDown(fw::VK_SPACE, 1, 0);
    // The list was emptied before the key went down, so entry 0 is the new press and not the
    // earlier click.
    ASSERT_EQ(m_window.m_posted.size(), 1u);
    EXPECT_EQ(m_window.m_posted[0].flags, CColvexView::kMkLButton);
    View().OnLButtonDown(m_window.m_posted[0].flags, m_window.m_posted[0].pt);
    EXPECT_EQ(View().m_bLButtonDown, 1);
    EXPECT_TRUE(m_window.Offscreen().HasCapture());
    View().OnKeyUp(fw::VK_SPACE, 1, 0);
    // This list was not emptied: one button-up comes from the first key release and one from this
    // one.
    EXPECT_EQ(m_window.m_sent.size(), 2u);
    // Stays 0 as long as the view never releases a capture it does not hold.
    EXPECT_EQ(m_window.Offscreen().m_unbalancedReleases, 0);
}

TEST_F(InputRoutingTest, ALibraryToolWithCodeNineSwitchesTheViewsKeysOff)
{
    RecordingTool tool(g_DrawHandler);
    Code(9, &tool);
    HoldCtrlShift();
    m_window.m_cursor = POINT{10, 20};
    // The tool leaves consume at false, so it is the code that blocks these keys and not the
    // tool's answer. Each key would otherwise leave its own trace: T a dialog, G a call, Left a
    // pointer move and Space a posted click.
    for (uint32_t key : {uint32_t('T'), uint32_t('G'), uint32_t(fw::VK_LEFT), uint32_t(fw::VK_SPACE)}) Stroke(key);
    EXPECT_TRUE(m_dialog.setups.empty());
    EXPECT_TRUE(m_keys.calls.empty());
    EXPECT_TRUE(m_window.m_cursorMoves.empty());
    EXPECT_TRUE(m_window.m_posted.empty());
    EXPECT_TRUE(m_window.m_sent.empty());
    // Code 9 without a tool is no library operation: the keys work.
    Code(9);
    // Ctrl and Shift are still held from above, so G counts as a shortcut again as soon as the
    // tool is gone.
    Stroke('G');
    EXPECT_EQ(m_keys.calls, (std::vector<std::wstring>{L"G"}));
}

TEST_F(InputRoutingTest, AKeyThatEndsAToolDropsItsUndoStepUnlessItWasReadOnly)
{
    const int32_t savedUndo = g_bUndoOn;
    // Undo has to be on here, because the dropped step is read from the counter.
    g_bUndoOn = 1;
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly);
        RecordingTool tool(g_DrawHandler);
        tool.SetReadOnly(readOnly);
        tool.endOnRelease = true;
        Code(40, &tool);
        g_UndoRedo.m_nCounter = 1005;
        // Only the release is sent, since that is where this tool ends itself.
        View().OnKeyUp(fw::VK_ESCAPE, 1, 0);
        EXPECT_EQ(g_DrawHandler.GetAction(), nullptr);
        // A tool that may have changed the drawing gives its step back, 1005 to 1004. A read-only
        // tool leaves the counter at 1005.
        EXPECT_EQ(g_UndoRedo.m_nCounter, readOnly ? 1005 : 1004);
    }
    // The counter is global, so the made-up 1005 must not stay behind for other tests.
    g_UndoRedo.m_nCounter = CUndoRedo::kFirstSnapshot;
    g_bUndoOn = savedUndo;
}

TEST_F(InputRoutingTest, AMoveToTheSamePointDoesNothingAndOthersShowTheStatusText)
{
    RecordingTool tool(g_DrawHandler);
    Code(-1, &tool);
    tool.status = L"next point";
    // Stage 0: the viewport's coordinates; world (6, 3) lies at (600, 200).
    View().OnMouseMove(0, POINT{600, 200});
    ASSERT_EQ(m_messages.texts.size(), 1u);
    // A pixel is 0.06 m: 100 pixels right of the centre make x = 6, and 50 pixels above it make y
    // = 3. Only the start of each number is compared, so the count of decimals does not matter.
    EXPECT_EQ(m_messages.texts[0].rfind(L"x = 6", 0), 0u) << m_messages.texts[0];
    EXPECT_NE(m_messages.texts[0].find(L"y = 3"), std::wstring::npos) << m_messages.texts[0];
    View().OnMouseMove(0, POINT{600, 200});
    EXPECT_EQ(m_messages.texts.size(), 1u);
    // From stage 1 on the tool's own text.
    tool.SetStage(1);
    // One pixel further on, because a move to the old point would be ignored and the new stage
    // would not show.
    View().OnMouseMove(0, POINT{601, 200});
    ASSERT_EQ(m_messages.texts.size(), 2u);
    EXPECT_EQ(m_messages.texts[1], L"next point");
    EXPECT_EQ(View().m_strStatus, L"next point");
    // The view's own codes leave the status bar alone.
    Code(18);
    View().OnMouseMove(0, POINT{602, 200});
    EXPECT_EQ(m_messages.texts.size(), 2u);
    // The status bar is left alone, but the last mouse point must still follow, as the cursor
    // choice reads it.
    EXPECT_EQ(View().m_LastMousePoint.x, 602);
}

TEST_F(InputRoutingTest, TheMiddleButtonPansFromItsPressAndRestoresTheTool)
{
    EXPECT_EQ(g_DrawHandler.GetCurrDrawAction(), 12);
    View().OnMButtonDown(0x10, POINT{500, 250});
    // Code 17 holds only for the time of the pan; the 12 from before the press has to come back
    // with the release.
    EXPECT_EQ(g_DrawHandler.GetCurrDrawAction(), 17);
    EXPECT_EQ(m_window.m_cursorId, 377);
    EXPECT_TRUE(m_window.Offscreen().HasCapture());
    // 100 pixels to the right carry the ground 6 m along: the centre goes 6 m left.
    View().OnMouseMove(0x10, POINT{600, 250});
    EXPECT_NEAR(g_ViewParams.centre.x, -6.0, 1e-4);
    EXPECT_NEAR(g_ViewParams.centre.y, 0.0, 1e-4);
    View().OnMButtonUp(0, POINT{600, 250});
    EXPECT_EQ(g_DrawHandler.GetCurrDrawAction(), 12);
    EXPECT_EQ(g_DrawHandler.GetAction(), nullptr);
    EXPECT_FALSE(m_window.Offscreen().HasCapture());
    EXPECT_EQ(m_window.Offscreen().m_unbalancedReleases, 0);
    // The release comes at the point of the last move and must not shift the centre a second time.
    EXPECT_NEAR(g_ViewParams.centre.x, -6.0, 1e-4);
}

TEST_F(InputRoutingTest, TheRightReleaseOfFollowPathEditingClearsSplineFitting)
{
    for (int32_t editing : {0, 1}) {
        SCOPED_TRACE(editing);
        g_bEditFollowPath = editing;
        g_DrawHandler.SetActStyle(0x0204);
        View().OnRButtonUp(0, POINT{10, 10});
        // With editing on, only bit 0x0200 is cleared and 0x0004 stays. With editing off the style
        // is left as it was.
        EXPECT_EQ(g_DrawHandler.GetActStyle(), editing ? 0x0004 : 0x0204);
    }
}

TEST_F(InputRoutingTest, APressOnAVehicleWithOnePathPointChoosesTheWheelForceVariant)
{
    CarList list;
    WorkedExample(0);
    struct Case {
        int points;
        int32_t model;
        int32_t expected;
    };
    // Only a path of exactly one point selects a variant: model 1 gives 0x8402 and model 0 gives
    // 0x8001. With two points or none the value set beforehand has to remain.
    const Case cases[] = {{1, 1, 0x8402}, {1, 0, 0x8001}, {2, 1, 0x77}, {0, 0, 0x77}};
    for (const Case& c : cases) {
        // Packs both inputs into one number for the failure text, so 11 means one point with model
        // 1.
        SCOPED_TRACE(c.points * 10 + c.model);
        g_Cars[0].RemoveAllTrackPoints();
        for (int k = 0; k < c.points; ++k) g_Cars[0].AddTrackPoint(Tensa::Vector2d(k, 0));
        g_nSimModel = c.model;
        // A mark written again on every pass, so that "left unchanged" can be told apart from a
        // result of the pass before.
        g_nWheelForceFlags = 0x77;
        list.SetCurrentCar(0);
        // The vehicle has been made current just before. The press itself lands at world (24, 12).
        View().OnLButtonDown(1, POINT{900, 50});
        View().OnLButtonUp(0, POINT{900, 50});
        EXPECT_EQ(g_nWheelForceFlags, c.expected);
    }
    g_nWheelForceFlags = 0;
}

TEST_F(InputRoutingTest, EachCodeShowsItsCursor)
{
    struct Case {
        int32_t code;
        std::wstring name;
        int32_t id;
        bool handled;
    };
    const Case cases[] = {
        {2, L"SHOWMARK", 0, true},  {24, L"SHOWMARK", 0, true}, {66, L"SHOWMARK", 0, true}, {22, L"SHOWMARK", 0, true},
        {25, L"SHOWMARK", 0, true}, {17, L"", 377, true},       {20, L"", 377, true},       {21, L"", 377, true},
        {13, L"", 399, true},       {0, L"", 0, true},          {12, L"", 0, true},         {35, L"?", -1, false},
        {1, L"?", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Code(c.code);
        // Marks that no cursor uses. Codes 35 and 1 must leave both in place and report false,
        // while codes 0 and 12 overwrite them with an empty name and id 0.
        m_window.m_cursorName = L"?";
        m_window.m_cursorId = -1;
        EXPECT_EQ(View().OnSetCursor(), c.handled);
        EXPECT_EQ(m_window.m_cursorName, c.name);
        EXPECT_EQ(m_window.m_cursorId, c.id);
    }
}

TEST_F(InputRoutingTest, MovingVehiclesShowsMoveNearTheCentreAndTurnNearACorner)
{
    WorkedExample(0);
    Code(18);
    struct Case {
        POINT pt;
        int32_t id;
    };
    // World (0.1, 0) beside the centre of gravity, (2.2, 0.9) at the front-left
    // corner (2.25, 0.9), (24, 0) beside no vehicle.
    const Case cases[] = {{{502, 250}, 408}, {{537, 235}, 409}, {{900, 250}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // OnSetCursor gets no position and works from the last mouse point, so the test sets that
        // point directly. Pixel (537, 235) is world (2.22, 0.9), 3 cm from the corner.
        View().m_LastMousePoint = c.pt;
        EXPECT_TRUE(View().OnSetCursor());
        EXPECT_EQ(m_window.m_cursorName, L"");
        EXPECT_EQ(m_window.m_cursorId, c.id);
    }
}

TEST_F(InputRoutingTest, CtrlShiftShortcutsAskTheirFilesAndReachTheirReaders)
{
    const test_support::TempFolder folder;
    HoldCtrlShift();
    struct Case {
        uint32_t key;
        bool open;
        std::wstring pattern;
        bool answered;
        std::vector<std::wstring> calls;
        int repaints;
    };
    // A cancelled R calls no reader and repaints nothing, while an answered one does both. V calls
    // its reader but does not repaint, because the link reports no document.
    const Case cases[] = {
        {'G', true, L"", false, {L"G"}, 0},
        {'P', true, L"", false, {L"P"}, 0},
        {'R', true, L"*.txt", false, {}, 0},
        {'R', true, L"*.txt", true, {L"R /data/file"}, 1},
        {'V', true, L"*.xml", true, {L"V /data/file"}, 0},
        {'X', true, L"*.x", false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<char>(c.key));
        m_keys.calls.clear();
        m_dialog.setups.clear();
        m_dialog.answer = c.answered ? L"/data/file" : L"";
        // The window's redraw counter runs on through the whole test, so only the difference over
        // one key press says anything.
        const int repaints = m_window.m_nRedraws;
        View().OnKeyDown(c.key, 1, 0);
        EXPECT_EQ(m_keys.calls, c.calls);
        EXPECT_EQ(m_window.m_nRedraws - repaints, c.repaints);
        // An empty pattern marks a shortcut that opens no file dialog; the checks below would have
        // no entry to read.
        if (c.pattern.empty()) {
            EXPECT_TRUE(m_dialog.setups.empty());
            continue;
        }
        ASSERT_EQ(m_dialog.setups.size(), 1u);
        EXPECT_EQ(m_dialog.setups[0].open, c.open);
        EXPECT_EQ(m_dialog.setups[0].flags, 0x800006u);
        ASSERT_EQ(m_dialog.setups[0].filters.size(), 1u);
        EXPECT_EQ(m_dialog.setups[0].filters[0].second, c.pattern);
    }
    // With a document the traffic participants repaint the view.
    m_keys.hasDocument = true;
    m_dialog.answer = L"/data/file";
    const int repaints = m_window.m_nRedraws;
    View().OnKeyDown('V', 1, 0);
    EXPECT_EQ(m_window.m_nRedraws - repaints, 1);
    // Without Ctrl and Shift both held a letter is no shortcut.
    m_held.keys.Release(fw::VK_LSHIFT);
    m_keys.calls.clear();
    View().OnKeyDown('G', 1, 0);
    // Left Ctrl is still down, so Ctrl alone is not enough.
    EXPECT_TRUE(m_keys.calls.empty());
}

TEST_F(InputRoutingTest, CommandBarsAreSavedAndLoadedThroughADialogWithoutOwner)
{
    HoldCtrlShift();
    // The cancelled round comes first and has to bring the same reload as the answered one.
    for (bool answered : {false, true}) {
        for (uint32_t key : {uint32_t('Y'), uint32_t('Z')}) {
            SCOPED_TRACE(static_cast<char>(key));
            m_dialog.setups.clear();
            m_dialog.owners.clear();
            m_dialog.answer = answered ? L"/data/none/bars.xml" : L"";
            const int reloads = m_frame.reloads;
            View().OnKeyDown(key, 1, 0);
            ASSERT_EQ(m_dialog.setups.size(), 1u);
            // Z opens a file to load the bars, and Y asks for one to save them to.
            EXPECT_EQ(m_dialog.setups[0].open, key == 'Z');
            EXPECT_EQ(m_dialog.setups[0].defaultExtension, L"xml");
            EXPECT_EQ(m_dialog.owners[0], nullptr);
            // The frame finds its time controls again, also after a cancel.
            EXPECT_EQ(m_frame.reloads, reloads + 1);
        }
    }
}

TEST_F(InputRoutingTest, AFramePictureGoesBesideTheProjectFile)
{
    // The project path is global and not covered by the fixture, so this test restores it itself.
    const std::wstring savedPath = g_strDocPath;
    HoldCtrlShift();
    g_strDocPath = L"/cases/2026/crossing.kzv";
    View().OnKeyDown('Q', 1, 0);
    // Folder and base name come from the project file; only the extension changes, from kzv to
    // png.
    EXPECT_EQ(m_frame.images, (std::vector<std::wstring>{L"/cases/2026/crossing.png"}));
    // Without a project file or without a frame nothing is saved.
    g_strDocPath.clear();
    View().OnKeyDown('Q', 1, 0);
    g_strDocPath = L"/cases/2026/crossing.kzv";
    m_frame.hasFrame = false;
    View().OnKeyDown('Q', 1, 0);
    // Still the one picture from the first stroke, after one try without a path and one without a
    // frame.
    EXPECT_EQ(m_frame.images.size(), 1u);
    g_strDocPath = savedPath;
}

TEST_F(InputRoutingTest, CtrlShiftTReplacesTheGroundMotionTable)
{
    const test_support::TempFolder folder;
    // A heading line and a single sample, t = 0 with the values 1, 2 and 3.
    folder.Write("pulse.txt", "t x y z\n0 1 2 3\n");
    HoldCtrlShift();
    m_dialog.answer = folder.Wide("pulse.txt");
    View().OnKeyDown('T', 1, 0);
    ASSERT_EQ(m_dialog.setups.size(), 1u);
    EXPECT_TRUE(m_dialog.setups[0].open);
    EXPECT_EQ(m_dialog.setups[0].defaultExtension, L"txt");
    EXPECT_EQ(m_dialog.setups[0].filters[0].first, L"Beschleunigungspuls (*.txt)");
    ASSERT_NE(g_pGroundMotion, nullptr);
    // The file has just one row, yet row 9999 holds its third value, 3: the last sample carries on
    // to there.
    EXPECT_EQ(g_pGroundMotion[9999][2], 3.0);
    // A cancelled dialog still drops the old table.
    m_dialog.answer.clear();
    View().OnKeyDown('T', 1, 0);
    EXPECT_EQ(g_pGroundMotion, nullptr);
}

TEST_F(InputRoutingTest, HelpIsAlwaysHandled)
{
    EXPECT_TRUE(View().OnHelp());
    EXPECT_EQ(m_keys.calls, (std::vector<std::wstring>{L"help"}));
}

} // namespace
