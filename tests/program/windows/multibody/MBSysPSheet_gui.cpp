/*
 * Drives the multibody sheet and its bodies page through typing, clicks and selections, and checks
 * how edits pass from the sheet's working copy to the program's system. Open runs the sheet's
 * command, plays the test's script in place of the modal loop, and answers a colour dialog the
 * script brings up; inertia questions go to a scripted service that counts them. Page edits change
 * the copy, OK and Apply commit it when something was edited, and Cancel drops what was not
 * committed. The fixture redirects the program's globals before a sheet opens and puts them back
 * afterwards.
 */
#include "program/windows/multibody/MBSysPSheet.h"

#include "kzvlib/KZVHelp.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DrawingSurface.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/app/ColvexApp.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramSettings.h"
#include "program/windows/multibody/PMBSysBodies.h"
#include "program/windows/planview/ModelCommandHooks.h"
#include "tests/program/model/multibody/MBTestSupport.h"
#include "tests/support/SourcePaths.h"

#include <gtest/gtest.h>

#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/colordlg.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Bodies = CPMBSysBodies;

// Runs events until the condition holds, since paints arrive some time after the call that caused
// them. It gives up and returns false after 300 rounds with 10 ms of sleep, about three seconds.
bool WaitFor(const std::function<bool()>& arrived)
{
    for (int tries = 0; tries < 300; ++tries) {
        ui::RunPendingEvents();
        if (arrived()) return true;
        wxMilliSleep(10);
    }
    return false;
}

// Pixels of the preview inside its one-pixel margin that are not white
// (or, with black, that are black).
int MarkedPixels(const ui::DrawingSurface& preview, bool black = false)
{
    const gdi::Bitmap* pixels = preview.Buffer().GetPixels();
    // -1 keeps a missing picture apart from a white one, so a test that expects 0 marked pixels
    // does not pass without a bitmap.
    if (!pixels) return -1;
    int n = 0;
    // Both loops leave out the outermost pixels: in a picture 5 wide and 4 high, x runs from 1 to
    // 3 and y from 1 to 2. With fewer than three pixels either way nothing is counted.
    for (int32_t y = 1; y + 1 < pixels->Height(); ++y)
        for (int32_t x = 1; x + 1 < pixels->Width(); ++x) {
            const uint32_t rgb = pixels->Pixel(x, y) & 0xffffff;
            // The conditional picks one of the two comparisons, and its result adds 0 or 1.
            n += black ? rgb == 0 : rgb != 0xffffff;
        }
    return n;
}

// Answers the inertia question and counts it.
class ScriptedQuestions : public TaskDialogService {
public:
    // Returns at once without a window. `verified` is handed back from `store`, beside the answer
    // itself.
    int Show(const TaskDialogRequest& request, bool& verified) override
    {
        questions.push_back(request.question);
        verified = store;
        return answer;
    }
    std::vector<std::wstring> questions;
    // No by default, so an inertia matrix stays as it was unless a test switches the answer to
    // Yes.
    int answer = fw::IDNO;
    bool store = false;
};

// Gives the sheet surroundings of its own: profile, language file, message recorder, question
// service and a system that the global pointer leads to.
class MBSheetWindowTest : public MBTest {
protected:
    MBSheetWindowTest() : saved(g_pMBSystem)
    {
        fw::SetAppProfile(&profile);
        app.GetResourceHandler().SetLangDir(fw::FromUtf8(test_support::LangDirUtf8()));
        loaded = app.GetResourceHandler().SetLangFile(L"eng64.dll") == 1;
        g_pMBSystem = &system;
        // The service is a member, so the destructor has to unset it before the fixture goes.
        SetTaskDialogService(&questions);
        // The program settings are reached through a global, so a flag left set by another test
        // would silence the inertia questions here. The destructor clears it again for the same
        // reason.
        GetProgramSettings()->SetFlag(Bodies::kRecalcInertiaAnswer, false);
        InstallMultibodySheet();
    }
    // Undoes the constructor: first the hook that opens the sheet, then the flag, the question
    // service and the system pointer. Pending events run while the profile is still set, which is
    // unset last.
    ~MBSheetWindowTest() override
    {
        RemoveMultibodySheet();
        GetProgramSettings()->SetFlag(Bodies::kRecalcInertiaAnswer, false);
        SetTaskDialogService(nullptr);
        g_pMBSystem = saved;
        ui::RunPendingEvents();
        fw::SetAppProfile(nullptr);
    }
    void SetUp() override { ASSERT_TRUE(loaded) << "eng64.lng did not load"; }

    // Two bodies of subsystem 30000 and one of 40000, the first two joined.
    void MakeModel()
    {
        const wchar_t* names[3] = {L"head", L"neck", L"box"};
        for (int i = 0; i < 3; ++i) {
            CMultiBodyElement& b = Add({2.0 * i, 0, 1});
            b.m_strName = names[i];
            b.System = i < 2 ? 30000 : 40000;
        }
        // The joint points meet: head at 0 plus 1 and neck at 2 minus 1 both give x 1. The
        // spring-damper then ties neck to box, across the two subsystems.
        Join(0, 1, {1, 0, 0}, {-1, 0, 0});
        Spring(1, 2);
    }

    // Opens the sheet through command 7031's hook; user acts on it.
    void Open(const std::function<void(CMBSysPSheet&, Bodies&)>& user)
    {
        ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
            // The colour dialog comes up while the sheet's script is still running, so this lambda
            // is entered a second time for it and has to tell the two dialogs apart.
            if (auto* colours = dynamic_cast<wxColourDialog*>(&d)) {
                colours->GetColourData().SetColour(chosenColour);
                return wxID_OK;
            }
            auto* sheet = dynamic_cast<CMBSysPSheet*>(&d);
            EXPECT_NE(sheet, nullptr);
            if (!sheet) return wxID_CANCEL;
            EXPECT_EQ(sheet->GetParent(), nullptr);
            d.Show();
            ui::RunPendingEvents();
            // No page is activated first, unlike in a test that starts on another page; the script
            // gets the bodies page straight from the sheet.
            user(*sheet, *sheet->m_pBodies);
            commits = sheet->WorkingCopy().CommitCount();
            // A sheet the script left open counts as cancelled; otherwise the code comes from the
            // button that closed it.
            const int code = d.IsShown() ? wxID_CANCEL : d.GetReturnCode();
            d.Hide();
            return code;
        });
        // Without an installed hook there is nothing to call, so the test stops here with a plain
        // failure.
        ASSERT_TRUE(TheModelCommandHooks().multibodySheet);
        TheModelCommandHooks().multibodySheet();
    }

    static wxTextCtrl* Edit(wxWindow* page, int id) { return ui::FindControlAs<wxTextCtrl>(page, id); }
    static wxString Text(wxWindow* page, int id) { return Edit(page, id)->GetValue(); }
    // Leaving the field makes the page store the value and, for a shape or mass field, ask about
    // the inertia. TypeOver alone does neither at that moment.
    static void Enter(wxWindow* page, int id, const char* text)
    {
        ui::drive::TypeOver(Edit(page, id), text);
        ui::drive::Leave(Edit(page, id));
    }
    static void Press(wxWindow* window, int id) { ui::drive::Click(ui::FindControl(window, id)); }
    static wxChoice* Combo(wxWindow* page, int id) { return ui::FindControlAs<wxChoice>(page, id); }
    static std::vector<wxString> Entries(wxWindow* page, int id)
    {
        std::vector<wxString> entries;
        for (unsigned i = 0; i < Combo(page, id)->GetCount(); ++i) entries.push_back(Combo(page, id)->GetString(i));
        return entries;
    }

    CMBSystem* const saved;
    fw::Profile profile;
    fw::ScopedRecordingMessages messages;
    CColvexApp app;
    ScriptedQuestions questions;
    bool loaded = false;
    // -1 until a script has run through, so 0 means that a sheet was open and committed nothing.
    int commits = -1;
    // What the colour dialog answers; the components 10, 20 and 30 differ, so swapped channels
    // would show.
    wxColour chosenColour{10, 20, 30};
};

TEST_F(MBSheetWindowTest, CancelAndOkWithoutAnEditCommitNothing)
{
    MakeModel();
    // The second round opens a new sheet over the same system, so it also shows that the first
    // left nothing behind.
    for (const int button : {ui::IDCANCEL, ui::IDOK}) {
        SCOPED_TRACE(button);
        Open([&](CMBSysPSheet& sheet, Bodies& bodies) {
            EXPECT_EQ(sheet.GetTitle(), "Multibody system");
            auto* book = dynamic_cast<wxBookCtrlBase*>(sheet.GetBookCtrl());
            ASSERT_TRUE(book);
            EXPECT_EQ(book->GetPageText(CMBSysPSheet::kPageBodies), "Bodies");
            EXPECT_NE(sheet.GetWorkingCopy(), &system);
            EXPECT_EQ(bodies.GetSystem(), sheet.GetWorkingCopy());
            // The pages edit the copy only.
            sheet.GetWorkingCopy()->Body(0).m_strName = L"changed";
            Press(&sheet, button);
            EXPECT_FALSE(sheet.IsShown());
        });
        EXPECT_EQ(commits, 0);
        EXPECT_EQ(g_pMBSystem, &system);
        ASSERT_EQ(system.BodyCount(), 3u);
        EXPECT_EQ(system.Body(0).m_strName, L"head");
        EXPECT_EQ(system.m_Joints.size(), 1u);
        // The flag stays false without a commit; the test with an edit and OK expects it to be
        // true.
        EXPECT_FALSE(system.m_bReinit);
    }
}

TEST_F(MBSheetWindowTest, TheBodiesPageShowsTheFirstBodyAndTheSubsystemsByKind)
{
    MakeModel();
    system.Body(2).m_dStiffness = 5000;
    system.Body(2).m_dHysteresis = 0.25;
    Open([&](CMBSysPSheet&, Bodies& bodies) {
        // The texts come from the subsystem numbers: 30000 gives "Pedestrian 1" and 40000 "Model
        // 1", listed after the entry for no filter.
        EXPECT_EQ(Entries(&bodies, Bodies::IDC_SUBSYSTEM),
                  (std::vector<wxString>{"All bodies", "Pedestrian 1", "Model 1"}));
        EXPECT_EQ(Entries(&bodies, Bodies::IDC_BODY), (std::vector<wxString>{"1 - head", "2 - neck", "3 - box"}));
        EXPECT_EQ(bodies.GetSelected(), 0);
        EXPECT_EQ(Text(&bodies, Bodies::IDC_NAME), "head");
        EXPECT_EQ(Text(&bodies, Bodies::IDC_A), "1.000");
        EXPECT_EQ(Text(&bodies, Bodies::IDC_SYSTEM), "30000");

        // The other model's entry lists its body alone.
        ui::drive::Select(Combo(&bodies, Bodies::IDC_SUBSYSTEM), 2);
        EXPECT_EQ(bodies.GetFilter(), 40000);
        // The number in an entry is the body's place in the whole system, not in the filtered
        // list, so box stays 3. GetSelected likewise gives 2, the index in the system counted from
        // 0.
        EXPECT_EQ(Entries(&bodies, Bodies::IDC_BODY), (std::vector<wxString>{"3 - box"}));
        EXPECT_EQ(bodies.GetSelected(), 2);
        EXPECT_EQ(Text(&bodies, Bodies::IDC_NAME), "box");
        EXPECT_EQ(Text(&bodies, Bodies::IDC_STIFFNESS), "5000");
        EXPECT_EQ(Text(&bodies, Bodies::IDC_HYSTERESIS), "0.25");
    });
}

TEST_F(MBSheetWindowTest, AnEditThenOkCommitsOnceIntoTheSameSystem)
{
    MakeModel();
    Open([&](CMBSysPSheet& sheet, Bodies& bodies) {
        // The text is typed without leaving the field; pressing OK still has to store it before
        // the commit.
        ui::drive::TypeOver(Edit(&bodies, Bodies::IDC_NAME), "skull");
        EXPECT_TRUE(bodies.IsModified());
        Press(&sheet, ui::IDOK);
        EXPECT_FALSE(sheet.IsShown());
    });
    EXPECT_EQ(commits, 1);
    // The commit changes the contents of the existing system and not the global pointer, so
    // pointers to the system held elsewhere stay valid.
    EXPECT_EQ(g_pMBSystem, &system);
    EXPECT_EQ(system.Body(0).m_strName, L"skull");
    EXPECT_TRUE(system.m_bReinit);
}

TEST_F(MBSheetWindowTest, ApplyKeepsWhatItCommittedAndLaterEditsGoToTheNewCopy)
{
    MakeModel();
    Open([&](CMBSysPSheet& sheet, Bodies& bodies) {
        ui::drive::TypeOver(Edit(&bodies, Bodies::IDC_NAME), "skull");
        Press(&sheet, ui::PropertySheet::kApplyId);
        EXPECT_TRUE(sheet.IsShown());
        EXPECT_EQ(sheet.WorkingCopy().CommitCount(), 1);
        EXPECT_EQ(system.Body(0).m_strName, L"skull");
        // After Apply the page must work on the sheet's current copy; if it pointed at `system`,
        // later edits would change the program directly.
        EXPECT_EQ(bodies.GetSystem(), sheet.GetWorkingCopy());
        EXPECT_NE(bodies.GetSystem(), &system);
        // With nothing left to commit Apply is greyed out again.
        EXPECT_FALSE(ui::FindControl(&sheet, ui::PropertySheet::kApplyId)->IsEnabled());

        // Deleting now changes the new copy, not the committed system.
        Press(&bodies, Bodies::IDC_DELETE);
        EXPECT_EQ(sheet.GetWorkingCopy()->BodyCount(), 2u);
        EXPECT_EQ(system.BodyCount(), 3u);
        ui::drive::TypeOver(Edit(&bodies, Bodies::IDC_NAME), "lost");
        Press(&sheet, ui::IDCANCEL);
    });
    // Just the Apply counts. Cancel drops the later deletion and the name "lost", but does not
    // take back what Apply stored.
    EXPECT_EQ(commits, 1);
    ASSERT_EQ(system.BodyCount(), 3u);
    EXPECT_EQ(system.Body(0).m_strName, L"skull");
    EXPECT_EQ(system.Body(1).m_strName, L"neck");
}

TEST_F(MBSheetWindowTest, ASystemWithoutBodiesShowsEmptyLists)
{
    Open([&](CMBSysPSheet& sheet, Bodies& bodies) {
        EXPECT_EQ(Entries(&bodies, Bodies::IDC_SUBSYSTEM), (std::vector<wxString>{"All bodies"}));
        EXPECT_TRUE(Entries(&bodies, Bodies::IDC_BODY).empty());
        EXPECT_EQ(bodies.GetSelected(), -1);
        EXPECT_EQ(Text(&bodies, Bodies::IDC_NAME), "");
        // Name and Add stay open with an empty system, so a first body can be named and added,
        // while fields that need a selected body are off.
        EXPECT_TRUE(Edit(&bodies, Bodies::IDC_NAME)->IsEnabled());
        for (const int id :
             std::initializer_list<int>{Bodies::IDC_A, Bodies::IDC_MASS, Bodies::IDC_BODY, Bodies::IDC_DELETE,
                                        Bodies::IDC_DELETE_ALL, Bodies::kInertiaIds[1][1]})
            EXPECT_FALSE(ui::FindControl(&bodies, id)->IsEnabled()) << id;
        EXPECT_TRUE(ui::FindControl(&bodies, Bodies::IDC_ADD)->IsEnabled());
        ASSERT_TRUE(WaitFor([&] { return bodies.Preview()->GetRedrawCount() > 0; }));
        // Exactly 0 means the preview was painted and is white inside its margin; -1 would mean
        // that there was no picture.
        EXPECT_EQ(MarkedPixels(*bodies.Preview()), 0);
        Press(&sheet, ui::IDOK);
    });
    EXPECT_EQ(commits, 0);
}

TEST_F(MBSheetWindowTest, AddTakesTheShownValuesAndItsSubsystem)
{
    MakeModel();
    // Shape and mass of the shown body are set away from 1, 1, 2 and 1, the values expected of the
    // new one. So the checks show that Add takes name and subsystem from the fields but not the
    // shown body's shape or mass.
    system.Body(0).SetShape(0.3, 0.2, 0.1, 3);
    system.Body(0).m_dMass = 4;
    Open([&](CMBSysPSheet& sheet, Bodies& bodies) {
        ui::drive::TypeOver(Edit(&bodies, Bodies::IDC_NAME), "arm");
        ui::drive::TypeOver(Edit(&bodies, Bodies::IDC_SYSTEM), "40001");
        Press(&bodies, Bodies::IDC_ADD);
        CMBSystem& copy = *sheet.GetWorkingCopy();
        ASSERT_EQ(copy.BodyCount(), 4u);
        const CMultiBodyElement& added = copy.Body(3);
        EXPECT_EQ(added.m_strName, L"arm");
        EXPECT_EQ(added.System, 40001);
        EXPECT_EQ(added.m_dA, 1.0);
        EXPECT_EQ(added.m_dC, 1.0);
        EXPECT_EQ(added.m_dN, 2.0);
        EXPECT_EQ(added.m_dMass, 1.0);
        EXPECT_EQ(bodies.GetSelected(), 3);
        // The filter follows the new body to 40001, or the body would be selected without being in
        // the list.
        EXPECT_EQ(bodies.GetFilter(), 40001);
        EXPECT_EQ(Combo(&bodies, Bodies::IDC_SUBSYSTEM)->GetStringSelection(), "Model 2");
        EXPECT_EQ(Entries(&bodies, Bodies::IDC_BODY), (std::vector<wxString>{"4 - arm"}));
        EXPECT_EQ(Text(&bodies, Bodies::IDC_A), "1.000");
        EXPECT_EQ(Text(&bodies, Bodies::IDC_MASS), "1");
        // The body shown before kept its own values.
        EXPECT_EQ(copy.Body(0).m_strName, L"head");
        EXPECT_TRUE(bodies.IsModified());

        // A value out of range refuses the new body and keeps the selection.
        Enter(&bodies, Bodies::IDC_HYSTERESIS, "0");
        // Counted after the field was left, so that a message from that step is not mistaken for
        // the one Add has to bring.
        const size_t shown = messages.service.shown.size();
        Press(&bodies, Bodies::IDC_ADD);
        EXPECT_EQ(copy.BodyCount(), 4u);
        EXPECT_EQ(bodies.GetSelected(), 3);
        EXPECT_EQ(messages.service.shown.size(), shown + 1);
        Press(&sheet, ui::IDCANCEL);
    });
}

TEST_F(MBSheetWindowTest, AGeometryChangeAsksAboutTheInertia)
{
    MakeModel();
    Open([&](CMBSysPSheet& sheet, Bodies& bodies) {
        CMBSystem& copy = *sheet.GetWorkingCopy();
        // Kept to show that answering No leaves the matrix alone while the new semi-axis is stored
        // anyway.
        const double before = copy.Body(0).m_Inertia(0, 0);
        ASSERT_TRUE(WaitFor([&] { return bodies.Preview()->GetRedrawCount() > 0; }));
        // Taken before the edit, so a higher count proves a paint caused by it.
        const int redraws = bodies.Preview()->GetRedrawCount();
        Enter(&bodies, Bodies::IDC_A, "2");
        EXPECT_EQ(copy.Body(0).m_dA, 2.0);
        EXPECT_TRUE(WaitFor([&] { return bodies.Preview()->GetRedrawCount() > redraws; }));
        ASSERT_EQ(questions.questions.size(), 1u);
        EXPECT_EQ(copy.Body(0).m_Inertia(0, 0), before); // answered No

        // Yes reloads every field: a name typed but not stored goes back.
        questions.answer = fw::IDYES;
        // Typed but not left, so the body is still named "head"; the reload after Yes then brings
        // that name back into the field.
        ui::drive::TypeOver(Edit(&bodies, Bodies::IDC_NAME), "typed");
        Enter(&bodies, Bodies::IDC_MASS, "2");
        EXPECT_EQ(questions.questions.size(), 2u);
        const CMultiBodyElement& b = copy.Body(0);
        // The inertia of a solid ellipsoid of mass 2 and semi-axes 2, 1, 1 about x.
        EXPECT_NEAR(b.m_Inertia(0, 0), 0.2 * 2 * (1 + 1), 1e-9);
        EXPECT_EQ(Text(&bodies, Bodies::IDC_NAME), "head");
        EXPECT_NE(Text(&bodies, Bodies::kInertiaIds[0][0]), "");

        // A mass typed and the page left without leaving the field asks then.
        ui::drive::TypeOver(Edit(&bodies, Bodies::IDC_MASS), "3");
        // Typing alone asks nothing yet. Apply takes the pending mass first, which brings the
        // third question, and then commits the 3.
        EXPECT_EQ(questions.questions.size(), 2u);
        Press(&sheet, ui::PropertySheet::kApplyId);
        EXPECT_EQ(questions.questions.size(), 3u);
        EXPECT_EQ(g_pMBSystem->Body(0).m_dMass, 3.0);
        Press(&sheet, ui::IDCANCEL);
    });
}

TEST_F(MBSheetWindowTest, AStoredAnswerCountsAsYesWithoutAsking)
{
    MakeModel();
    // Setting the flag stands for an answer stored earlier. The script's own answer is still No,
    // so a recalculated matrix can come from the flag alone.
    GetProgramSettings()->SetFlag(Bodies::kRecalcInertiaAnswer, true);
    Open([&](CMBSysPSheet& sheet, Bodies& bodies) {
        Enter(&bodies, Bodies::IDC_C, "3");
        EXPECT_TRUE(questions.questions.empty());
        const CMultiBodyElement& b = sheet.GetWorkingCopy()->Body(0);
        // For mass 1 and semi-axes 1, 1 and 3 the moment about z is 0.4, which C does not change,
        // and the one about x is 2.0.
        EXPECT_NEAR(b.m_Inertia(2, 2), 1.0 / 5 * (1 + 1), 1e-9);
        EXPECT_NEAR(b.m_Inertia(0, 0), 1.0 / 5 * (1 + 9), 1e-9);
        Press(&sheet, ui::IDCANCEL);
    });
}

TEST_F(MBSheetWindowTest, DeletingFallsBackToAllBodiesAndDeleteAllEmptiesTheSystem)
{
    MakeModel();
    Open([&](CMBSysPSheet& sheet, Bodies& bodies) {
        CMBSystem& copy = *sheet.GetWorkingCopy();
        ui::drive::Select(Combo(&bodies, Bodies::IDC_SUBSYSTEM), 2);
        Press(&bodies, Bodies::IDC_DELETE);
        EXPECT_EQ(copy.BodyCount(), 2u);
        // Box was the last body of 40000, so its entry disappears and the filter goes back to -1,
        // which stands for all bodies.
        EXPECT_EQ(bodies.GetFilter(), -1);
        EXPECT_EQ(Entries(&bodies, Bodies::IDC_SUBSYSTEM), (std::vector<wxString>{"All bodies", "Pedestrian 1"}));
        EXPECT_EQ(bodies.GetSelected(), 0);

        // The second of the listed bodies: the one behind it moves into its place.
        ui::drive::Select(Combo(&bodies, Bodies::IDC_BODY), 0);
        Press(&bodies, Bodies::IDC_DELETE);
        // The index is again 0 but now means neck, which moved up when head was deleted.
        EXPECT_EQ(bodies.GetSelected(), 0);
        EXPECT_EQ(Text(&bodies, Bodies::IDC_NAME), "neck");
        // The joint tied head to neck, so it goes together with head and does not keep an index to
        // a body that is gone.
        EXPECT_TRUE(copy.m_Joints.empty());

        Press(&bodies, Bodies::IDC_DELETE_ALL);
        EXPECT_EQ(copy.BodyCount(), 0u);
        EXPECT_TRUE(copy.m_SpringDampers.empty());
        EXPECT_EQ(bodies.GetSelected(), -1);
        EXPECT_FALSE(ui::FindControl(&bodies, Bodies::IDC_DELETE)->IsEnabled());
        Press(&sheet, ui::IDOK);
    });
    // Deletions alone mark the sheet as changed: no field was typed in, yet OK commits, once for
    // the whole series.
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(system.BodyCount(), 0u);
    EXPECT_TRUE(system.m_Joints.empty());
    EXPECT_TRUE(system.m_SpringDampers.empty());
}

TEST_F(MBSheetWindowTest, AChosenColourGoesToTheSelectedBody)
{
    MakeModel();
    Open([&](CMBSysPSheet& sheet, Bodies& bodies) {
        // The press brings up the colour dialog, which Open's lambda answers with `chosenColour`
        // before this call returns. The colour must then be in the body and on the page alike.
        ui::drive::MousePress(ui::FindControl(&bodies, Bodies::IDC_COLOUR2), wxPoint(3, 3));
        EXPECT_EQ(sheet.GetWorkingCopy()->Body(0).m_Colour2, MBRgb(10, 20, 30));
        EXPECT_EQ(bodies.GetColour(2), MBRgb(10, 20, 30));
        EXPECT_TRUE(bodies.IsModified());
        Press(&sheet, ui::IDCANCEL);
    });
}

TEST_F(MBSheetWindowTest, WhileCalculatingTheSheetCanBeNeitherAppliedNorClosed)
{
    MakeModel();
    Open([&](CMBSysPSheet& sheet, Bodies& bodies) {
        wxWindow* ok = ui::FindControl(&sheet, ui::IDOK);
        wxWindow* cancel = ui::FindControl(&sheet, ui::IDCANCEL);
        wxWindow* apply = ui::FindControl(&sheet, ui::PropertySheet::kApplyId);
        // Stands for a running calculation, during which a commit would change the system under
        // it.
        sheet.SetCalculating(true);
        EXPECT_FALSE(ok->IsEnabled());
        EXPECT_FALSE(cancel->IsEnabled());
        // Edits go on into the copy; Apply stays off.
        ui::drive::TypeOver(Edit(&bodies, Bodies::IDC_NAME), "skull");
        EXPECT_TRUE(bodies.IsModified());
        EXPECT_FALSE(apply->IsEnabled());
        // Tries the other ways out as well: closing the window, Escape in a field, and clicks on
        // the disabled buttons. The sheet has to stay open with no commit.
        EXPECT_FALSE(sheet.Close());
        ui::drive::PressKey(Edit(&bodies, Bodies::IDC_NAME), WXK_ESCAPE);
        Press(&sheet, ui::IDOK);
        Press(&sheet, ui::PropertySheet::kApplyId);
        EXPECT_TRUE(sheet.IsShown());
        EXPECT_EQ(sheet.WorkingCopy().CommitCount(), 0);
        sheet.SetCalculating(false);
        EXPECT_TRUE(ok->IsEnabled());
        EXPECT_TRUE(cancel->IsEnabled());
        // Apply comes back enabled because the name typed meanwhile still waits in the page; the
        // ApplySheet call below then commits it.
        EXPECT_TRUE(apply->IsEnabled());
        EXPECT_TRUE(sheet.ApplySheet());
        EXPECT_EQ(system.Body(0).m_strName, L"skull");
        Press(&sheet, ui::IDCANCEL);
    });
    EXPECT_EQ(commits, 1);
}

TEST_F(MBSheetWindowTest, ThePreviewDrawsTheSubsystemAndClicksStepThroughOverlappingBodies)
{
    // Both bodies get the same position, so one click point hits the two of them.
    for (const wchar_t* name : {L"lower", L"upper"}) {
        CMultiBodyElement& b = Add({0, 0, 1});
        b.m_strName = name;
        b.System = 30000;
    }
    Open([&](CMBSysPSheet& sheet, Bodies& bodies) {
        ui::DrawingSurface* preview = bodies.Preview();
        ASSERT_TRUE(WaitFor([&] { return preview->GetRedrawCount() > 0; }));
        EXPECT_GT(MarkedPixels(*preview), 0);
        // The selected body's box in black.
        EXPECT_GT(MarkedPixels(*preview, true), 0);
        EXPECT_EQ(bodies.GetSelected(), 0);
        const wxSize size = preview->GetClientSize();
        const wxPoint centre(size.x / 2, size.y / 2);
        // Clicks on one spot step through the bodies under it and wrap round: from 0 to 1, back to
        // 0, then to 1 again. List and name field must follow along.
        for (const int expected : {1, 0, 1}) {
            ui::drive::MousePress(preview, centre);
            ui::drive::MouseRelease(preview, centre);
            EXPECT_EQ(bodies.GetSelected(), expected);
            EXPECT_EQ(Combo(&bodies, Bodies::IDC_BODY)->GetSelection(), expected);
            EXPECT_EQ(Text(&bodies, Bodies::IDC_NAME), expected == 0 ? "lower" : "upper");
        }
        // A click beside the bodies picks nothing.
        ui::drive::MousePress(preview, wxPoint(3, 3));
        EXPECT_EQ(bodies.GetSelected(), 1);

        // The count is taken before the button is pressed; otherwise an earlier paint could pass
        // for the one of the new view.
        const int redraws = preview->GetRedrawCount();
        Press(&bodies, Bodies::IDC_VIEW_FRONT);
        EXPECT_EQ(bodies.GetViewDirection(), Bodies::kViewFront);
        EXPECT_TRUE(WaitFor([&] { return preview->GetRedrawCount() > redraws; }));
        EXPECT_GT(MarkedPixels(*preview), 0);
        Press(&sheet, ui::IDCANCEL);
    });
}

TEST_F(MBSheetWindowTest, F1OnAFieldPopsUpItsHelp)
{
    MakeModel();
    std::vector<std::pair<uint32_t, uint32_t>> help;
    // The handler writes into a local vector by reference, so it has to be removed before the test
    // returns.
    KZVLib::SetAppHelpHandler([&](uint32_t data, uint32_t command) { help.emplace_back(data, command); });
    Open([&](CMBSysPSheet& sheet, Bodies& bodies) {
        wxTextCtrl* mass = Edit(&bodies, Bodies::IDC_MASS);
        // The focus moves to the mass field and events run first, so that F1 reaches the page with
        // that field in focus.
        mass->SetFocus();
        ui::RunPendingEvents();
        ui::drive::PressKey(mass, WXK_F1);
        Press(&sheet, ui::IDCANCEL);
    });
    KZVLib::SetAppHelpHandler(nullptr);
    // One entry means that the key was handled once and not again by the page or the sheet around
    // the field. The help data is the field's own control id.
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0], std::make_pair(uint32_t(Bodies::IDC_MASS), uint32_t(KZVLib::HELP_CONTEXTPOPUP)));
}

} // namespace
