/*
 * Checks the program's message boxes, its remembered answers and the pop-up messages around them,
 * with each way out replaced by a recorder. Boxes land in the recording message service, pop-ups
 * in the fixture's Output, beeps in a counter and task dialogs in ScriptedTaskDialog. Settings,
 * vehicles and handlers are global state, so the fixture clears what it installs and the
 * remembered answers on both sides of a test.
 */
#include "program/core/MessageBoxes.h"

#include "AppTestSupport.h"
#include "program/core/ProgramSettings.h"
#include "program/core/ProgramState.h"
#include "program/model/vehicle/CarList.h"

#include <vector>

namespace {

class MessageBoxes : public AppTest {
protected:
    MessageBoxes()
    {
        // The counter is static because the beep handler captures nothing; it outlives the fixture
        // object and so needs a reset for each test.
        g_beeps = 0;
        SetBeepHandler([] { ++g_beeps; });
        SetAppMessageOutput(&output);
        GetProgramSettings()->m_RememberedAnswers = 0;
    }
    ~MessageBoxes() override
    {
        SetBeepHandler(nullptr);
        // Output is a member of this fixture, so it has to be unregistered before the members are
        // destroyed.
        SetAppMessageOutput(nullptr);
        SetTaskDialogService(nullptr);
        GetProgramSettings()->m_RememberedAnswers = 0;
        g_hwndView = nullptr;
    }

    struct Output : AppMessageOutput {
        // False means the status bar did not take the text, which sends the message on to
        // ShowPopup, where the tests can see it.
        bool SetStatusText(const std::wstring&) override { return false; }
        void ShowPopup(const std::wstring& text) override { popups.push_back(text); }
        std::vector<std::wstring> popups;
    } output;

    static inline int g_beeps = 0;
};

TEST_F(MessageBoxes, BoxesTakeTheirTextsCaptionsAndOwners)
{
    // Only the addresses count: they stand in for two different windows.
    int view = 0, owner = 0;
    g_hwndView = &view;
    InfoBox(nullptr, 1204);
    InfoBox(&owner, 1205);
    // Answers are used up in order: the first goes to QuestionBox, the second to
    // QuestionBoxCancel.
    messages.service.answers = {fw::IDNO, fw::IDCANCEL};
    EXPECT_EQ(QuestionBox(1204), fw::IDNO);
    EXPECT_EQ(QuestionBoxCancel(1204), fw::IDCANCEL);

    const auto& shown = messages.service.shown;
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].text, L"Open file");
    EXPECT_EQ(shown[0].caption, L"Info");
    EXPECT_EQ(shown[0].type, fw::MB_OK | fw::MB_ICONEXCLAMATION);
    // Without an owner the box falls back to the view window; a given owner is kept.
    EXPECT_EQ(shown[0].owner, &view);
    EXPECT_EQ(shown[1].owner, &owner);
    EXPECT_EQ(shown[2].type, fw::MB_YESNO | fw::MB_ICONQUESTION);
    EXPECT_EQ(shown[3].type, fw::MB_YESNOCANCEL | fw::MB_ICONQUESTION);
    EXPECT_EQ(g_beeps, 0);
}

TEST_F(MessageBoxes, ErrorBoxAppendsTheDetail)
{
    ErrorBox(1204);
    // The detail is text in a single-byte code page, where 0xE9 has to arrive as U+00E9. The
    // letter s and the point are no hex digits and so end the escapes.
    ErrorBox(1204, "r\xE9sum\xE9.pro");
    ErrorBoxText(1205, L"/tmp/x");
    ErrorBox(99999); // a missing text still shows a box
    const auto& shown = messages.service.shown;
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].text, L"Open file");
    EXPECT_EQ(shown[1].text, L"Open file - (r\u00E9sum\u00E9.pro)");
    // ErrorBoxText joins the detail to the text without the dash and brackets that ErrorBox puts
    // around it.
    EXPECT_EQ(shown[2].text, L"Save file as /tmp/x");
    EXPECT_EQ(shown[3].text, L"");
    EXPECT_EQ(shown[0].type, fw::MB_OK);
    // Each of the four error boxes beeps once, the one without a text included.
    EXPECT_EQ(g_beeps, 4);
}

TEST_F(MessageBoxes, DrawingWriteErrorStoresTheVehicleStatesFirst)
{
    g_nCars = 2;
    ErrorBox(1204);
    // Any other error text leaves the vehicle states alone; the next call differs only in its text
    // number.
    EXPECT_EQ(g_Cars[0].m_nSets, 0);
    ErrorBox(kStrDrawingWriteFailed);
    EXPECT_EQ(g_Cars[0].m_nSets, 1);
    EXPECT_EQ(g_Cars[1].m_nSets, 1);
    EXPECT_EQ(g_Cars[2].m_nSets, 0); // not in use
    ShowErrorMessage(kStrDrawingWriteFailed);
    EXPECT_EQ(g_Cars[1].m_nSets, 1); // the state is replaced, not added
    EXPECT_EQ(output.popups, std::vector<std::wstring>{Str(kStrDrawingWriteFailed)});
    EXPECT_EQ(messages.service.shown.size(), 2u); // the pop-up is no box
    // Two boxes and one pop-up, with one beep each.
    EXPECT_EQ(g_beeps, 3);
}

class ScriptedTaskDialog : public TaskDialogService {
public:
    int Show(const TaskDialogRequest& request, bool& verified) override
    {
        requests.push_back(request);
        // The flag goes both ways: the incoming value is the box's starting state and has to be
        // noted before the scripted one replaces it.
        startedChecked.push_back(verified);
        verified = checkBox;
        return answer;
    }
    int answer = fw::IDYES;
    bool checkBox = true;
    std::vector<TaskDialogRequest> requests;
    std::vector<bool> startedChecked;
};

TEST_F(MessageBoxes, ConfirmTaskDialogRemembersYesWithTheBoxChecked)
{
    ScriptedTaskDialog dialog;
    SetTaskDialogService(&dialog);
    CProgramSettings& settings = *GetProgramSettings();

    // A set flag stands for a remembered yes, so the call must return without showing the dialog.
    settings.SetFlag(3, true);
    EXPECT_EQ(ConfirmTaskDialog(nullptr, L"Go?", fw::MB_YESNO, 3), fw::IDYES);
    EXPECT_TRUE(dialog.requests.empty());

    dialog.answer = fw::IDNO;
    EXPECT_EQ(ConfirmTaskDialog(nullptr, L"Go?", fw::MB_YESNO, 5), fw::IDNO);
    // The box was checked, yet a no is not stored: otherwise the next call would answer yes
    // without asking.
    EXPECT_EQ(settings.GetFlag(5), 0);
    ASSERT_EQ(dialog.requests.size(), 1u);
    EXPECT_EQ(dialog.requests[0].title, L"Colvex");
    EXPECT_EQ(dialog.requests[0].question, L"Go?");
    EXPECT_EQ(dialog.requests[0].verification, Str(kStrDoNotAskAgain));
    EXPECT_TRUE(dialog.startedChecked[0]);

    dialog.answer = fw::IDYES;
    EXPECT_EQ(ConfirmTaskDialog(nullptr, L"Go?", fw::MB_YESNO, 5), fw::IDYES);
    // Yes together with the checked box sets the bit, and the following call is answered from it.
    EXPECT_EQ(settings.GetFlag(5), 1);
    EXPECT_EQ(ConfirmTaskDialog(nullptr, L"Go?", fw::MB_YESNO, 5), fw::IDYES);
    EXPECT_EQ(dialog.requests.size(), 2u); // not asked again

    dialog.checkBox = false;
    EXPECT_EQ(ConfirmTaskDialog(nullptr, L"Go?", fw::MB_YESNO, 3 + 32), fw::IDYES); // no bit beyond 31
    // Clearing and setting bit 3 must leave its neighbours as they are; the final comparison
    // covers this.
    settings.SetFlag(3, false);
    settings.SetFlag(3, true);
    EXPECT_EQ(ConfirmTaskDialog(nullptr, L"Go?", fw::MB_YESNO, 6), fw::IDYES);
    // A yes with the box unchecked counts for this one time only.
    EXPECT_EQ(settings.GetFlag(6), 0);
    // Bits 3 and 5 give 8 + 32 = 40; a bit set by any of the other calls would change the sum.
    EXPECT_EQ(settings.m_RememberedAnswers, (1u << 3) | (1u << 5));
}

TEST_F(MessageBoxes, ConfirmTaskDialogWithoutWindowLayerAsksThroughTheMessageService)
{
    messages.service.answers = {fw::IDYES};
    // No task dialog service is installed, so the question goes to the message service, which has
    // no check box to change the starting value.
    EXPECT_EQ(ConfirmTaskDialog(nullptr, L"Go?", fw::MB_YESNO, 2), fw::IDYES);
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].caption, L"Colvex");
    EXPECT_EQ(GetProgramSettings()->GetFlag(2), 1); // the box starts checked
}

TEST_F(MessageBoxes, UncoupleAllTrailersAnnouncesEachLink)
{
    g_nCars = 3;
    // No link is -1, since 0 is a valid vehicle slot.
    EXPECT_EQ(g_Cars[0].m_nTowingVehicle, -1);
    UncoupleAllTrailers();
    EXPECT_TRUE(output.popups.empty());
    EXPECT_EQ(g_beeps, 0);

    // Slot 0 tows the car in slot 2; the trailer in slot 1 hangs on slot 0 too.
    g_Cars[0].m_strBoxName = L"1 Car";
    // A link is held at both ends: the towing vehicle names the towed slot, and the towed one
    // names the slot that pulls it. Both ends have to be cleared.
    g_Cars[0].m_nTowedTrailer = 2;
    g_Cars[1].m_nType = 5;
    g_Cars[1].m_nTowingVehicle = 0;
    g_Cars[1].m_strBoxName = L"2 Trailer";
    g_Cars[2].m_nTowingVehicle = 0;
    g_Cars[2].m_strBoxName = L"3 Car";
    UncoupleAllTrailers();
    EXPECT_EQ(g_Cars[0].m_nTowedTrailer, -1);
    EXPECT_EQ(g_Cars[2].m_nTowingVehicle, -1);
    EXPECT_EQ(g_Cars[1].m_nTowingVehicle, 0); // trailers are not walked
    const std::wstring prefix = Str(kStrTrailerUncoupled);
    // The one link that is undone gives two messages, the towed vehicle first and then the towing
    // one.
    EXPECT_EQ(output.popups, (std::vector<std::wstring>{prefix + L"3 Car", prefix + L"1 Car"}));
    EXPECT_EQ(g_beeps, 2);
}

TEST_F(MessageBoxes, ResetPickStatesEndsEditModes)
{
    g_bEditFollowPath = g_bFrictionPolyMode = g_bSlopePolyMode = 1;
    g_nMBPickState = 4;
    ResetPickStates();
    // The states add up to 1 + 1 + 1 + 4 = 7 before the call, so a single one left standing shows
    // in the sum.
    EXPECT_EQ(g_bEditFollowPath + g_bFrictionPolyMode + g_bSlopePolyMode + g_nMBPickState, 0);
}

} // namespace
