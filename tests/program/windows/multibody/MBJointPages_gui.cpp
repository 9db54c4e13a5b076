/*
 * Drives the joint and spring-damper pages of the multibody sheet as a user would, by typing,
 * choosing and clicking, and checks what the pages show against what reaches the program's system.
 * A test fills `system` with bodies, joints and spring-dampers, then calls Open, which runs the
 * sheet's command and plays the test's script in place of the modal loop. The script's edits land
 * in the sheet's working copy; OK or Apply carries them over to `system`. The model has to stand
 * before Open, and `commits` and the final state of `system` are read after it.
 */
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DrawingSurface.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/app/ColvexApp.h"
#include "program/windows/multibody/MBSysPSheet.h"
#include "program/windows/multibody/PMBSysJoints.h"
#include "program/windows/multibody/PMBSysSDampers.h"
#include "program/windows/planview/ModelCommandHooks.h"
#include "tests/program/model/multibody/MBTestSupport.h"
#include "tests/support/SourcePaths.h"

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/textctrl.h>

#include <functional>
#include <initializer_list>
#include <vector>

namespace {

using Joints = CPMBSysJoints;
using Springs = CPMBSysSDampers;

// Paints come from the display server later; false when none came.
bool WaitFor(const std::function<bool()>& arrived)
{
    // Events run before the check, so a paint already queued is seen in the first round without
    // sleeping. 300 rounds of 10 ms give up after about three seconds.
    for (int tries = 0; tries < 300; ++tries) {
        ui::RunPendingEvents();
        if (arrived()) return true;
        wxMilliSleep(10);
    }
    return false;
}

// The sheet through command 7031 over a model of three bodies: A and B of
// System 30000, C of 40000.
class MBJointPagesTest : public MBTest {
protected:
    // Keeps the global system pointer before pointing it at the fixture's own `system`, so that a
    // commit lands where the tests can read it. The language file has to be loaded before a sheet
    // opens, since the tests compare visible texts.
    MBJointPagesTest() : saved(g_pMBSystem)
    {
        fw::SetAppProfile(&profile);
        app.GetResourceHandler().SetLangDir(fw::FromUtf8(test_support::LangDirUtf8()));
        loaded = app.GetResourceHandler().SetLangFile(L"eng64.dll") == 1;
        g_pMBSystem = &system;
        InstallMultibodySheet();
    }
    // The sheet's hook goes first, then the old system pointer comes back. Events still pending
    // run while the profile is set, and the profile is unset last because it is a member that dies
    // right after this body.
    ~MBJointPagesTest() override
    {
        RemoveMultibodySheet();
        g_pMBSystem = saved;
        ui::RunPendingEvents();
        fw::SetAppProfile(nullptr);
    }
    // A fatal assertion cannot be used in a constructor, so the load result is kept in `loaded`
    // and checked here, before the test body runs.
    void SetUp() override { ASSERT_TRUE(loaded) << "eng64.lng did not load"; }

    // Places the bodies along x at 0, 3 and 6, a distance the tests count on for preview positions
    // and joint points. `count` may be at most 3, the length of the name table.
    void MakeBodies(int count = 3)
    {
        const wchar_t* names[3] = {L"A", L"B", L"C"};
        for (int i = 0; i < count; ++i) {
            CMultiBodyElement& b = Add({3.0 * i, 0, 1});
            b.m_strName = names[i];
            b.System = i < 2 ? 30000 : 40000;
        }
    }

    // Opens the sheet on a page; user acts on it.
    void Open(int page, const std::function<void(CMBSysPSheet&, wxWindow&)>& user)
    {
        // Stands in for the modal loop: the lambda gets the dialog, plays the script and returns
        // the code that the caller of the modal dialog receives. A dialog of another type fails
        // the test and is cancelled.
        ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
            auto* sheet = dynamic_cast<CMBSysPSheet*>(&d);
            EXPECT_NE(sheet, nullptr);
            if (!sheet) return wxID_CANCEL;
            d.Show();
            ui::RunPendingEvents();
            EXPECT_TRUE(sheet->SetActivePage(page));
            // Lets the page change settle before the script looks at its controls.
            ui::RunPendingEvents();
            user(*sheet, *sheet->GetPage(page));
            // Read while the sheet still exists; after the command returns, the tests have just
            // this number.
            commits = sheet->WorkingCopy().CommitCount();
            // A script that leaves the sheet open counts as Cancel. That also covers a failed
            // ASSERT in the script, which returns from the script alone and not from the test.
            const int code = d.IsShown() ? wxID_CANCEL : d.GetReturnCode();
            d.Hide();
            return code;
        });
        TheModelCommandHooks().multibodySheet();
    }

    static wxTextCtrl* Edit(wxWindow& page, int id) { return ui::FindControlAs<wxTextCtrl>(&page, id); }
    static wxString Text(wxWindow& page, int id) { return Edit(page, id)->GetValue(); }
    // Types and then leaves the field, which makes the page take the value over. Tests that call
    // TypeOver alone want the text to stay in the field, not yet stored in the element.
    static void Enter(wxWindow& page, int id, const char* text)
    {
        ui::drive::TypeOver(Edit(page, id), text);
        ui::drive::Leave(Edit(page, id));
    }
    static void Press(wxWindow& window, int id) { ui::drive::Click(ui::FindControl(&window, id)); }
    static wxChoice* Combo(wxWindow& page, int id) { return ui::FindControlAs<wxChoice>(&page, id); }
    static std::vector<wxString> Entries(wxWindow& page, int id)
    {
        std::vector<wxString> entries;
        for (unsigned i = 0; i < Combo(page, id)->GetCount(); ++i) entries.push_back(Combo(page, id)->GetString(i));
        return entries;
    }
    static bool Enabled(wxWindow& page, int id) { return ui::FindControl(&page, id)->IsEnabled(); }

    CMBSystem* const saved;
    // SetAppProfile gets a pointer to this member, so the destructor has to unset it before the
    // member goes.
    fw::Profile profile;
    // Collects the messages a refused value brings up, so a test can count them in
    // `messages.service.shown`.
    fw::ScopedRecordingMessages messages;
    CColvexApp app;
    bool loaded = false;
    // Stays -1 until Open has played its script, so an expected 0 also proves that the sheet did
    // come up.
    int commits = -1;
};

// A joint ties two bodies, so one body is not enough for the joint page, while a spring-damper can
// be added with a single body in the model.
TEST_F(MBJointPagesTest, WithOneBodyOnlyTheSpringDamperPageAdds)
{
    MakeBodies(1);
    Open(CMBSysPSheet::kPageJoints, [&](CMBSysPSheet& sheet, wxWindow& joints) {
        for (int id :
             std::initializer_list<int>{Joints::IDC_BODY1, Joints::IDC_BODY2, Joints::IDC_TYPE, Joints::IDC_ADD})
            EXPECT_FALSE(Enabled(joints, id)) << id;
        // No joint: nothing to choose, delete or place.
        for (int id : std::initializer_list<int>{Joints::IDC_ELEMENT, Joints::IDC_DELETE, Joints::kPointIds[0],
                                                 Joints::kPointIds[5]})
            EXPECT_FALSE(Enabled(joints, id)) << id;
        // The name field stays open without a joint, unlike the controls checked above.
        EXPECT_TRUE(Enabled(joints, Joints::IDC_NAME));

        ASSERT_TRUE(sheet.SetActivePage(CMBSysPSheet::kPageSpringDampers));
        wxWindow& springs = *sheet.GetPage(CMBSysPSheet::kPageSpringDampers);
        for (int id : std::initializer_list<int>{Springs::IDC_BODY1, Springs::IDC_BODY2, Springs::IDC_ADD})
            EXPECT_TRUE(Enabled(springs, id)) << id;
        EXPECT_FALSE(Enabled(springs, Springs::IDC_DELETE));
        // With no element the page offers the defaults of a new one.
        EXPECT_EQ(Text(springs, Springs::IDC_STIFFNESS), "1000");
        EXPECT_EQ(Text(springs, Springs::IDC_DAMPING), "100");
        EXPECT_EQ(Text(springs, Springs::IDC_MAX_FORCE), "1e+09");
        Press(springs, Springs::IDC_ADD);
        // The new element is in the working copy alone; after Cancel the program's list is still
        // empty, as checked below.
        EXPECT_EQ(sheet.GetWorkingCopy()->m_SpringDampers.size(), 1u);
        EXPECT_TRUE(Enabled(springs, Springs::IDC_DELETE));
        Press(sheet, ui::IDCANCEL);
    });
    EXPECT_EQ(commits, 0);
    EXPECT_TRUE(system.m_SpringDampers.empty());
}

// Gives one joint values that differ from zero in friction, stiffness and limits, so that the copy
// made by Add can be told from a fresh joint.
TEST_F(MBJointPagesTest, AddCopiesTheShownJointButNotItsPoints)
{
    MakeBodies();
    CMBJoint& hip = Join(0, 1, {1, 0, 0}, {-1, 0, 0}, CMBJointType::HINGE_Y);
    hip.m_strName = L"hip";
    hip.m_dFriction = 5;
    hip.m_dStiffness = 100;
    hip.m_dLoLimit = -0.5;
    hip.m_dHiLimit = 0.25;
    Open(CMBSysPSheet::kPageJoints, [&](CMBSysPSheet& sheet, wxWindow& joints) {
        // An entry is made of the joint's number, counted from 1, and the names of its two bodies;
        // the joint's own name "hip" is not part of it.
        EXPECT_EQ(Entries(joints, Joints::IDC_ELEMENT), (std::vector<wxString>{"1 - (A - B)"}));
        EXPECT_EQ(Text(joints, Joints::IDC_NAME), "hip");
        EXPECT_EQ(Combo(joints, Joints::IDC_TYPE)->GetStringSelection(), "Hinge about y");
        EXPECT_EQ(Text(joints, Joints::kPointIds[0]), "1.000");
        const CMBSystem& copy = *sheet.GetWorkingCopy();
        // A value out of range is refused and adds nothing.
        ui::drive::TypeOver(Edit(joints, Joints::IDC_FRICTION), "-5");
        Press(joints, Joints::IDC_ADD);
        EXPECT_EQ(messages.service.shown.size(), 1u);
        EXPECT_EQ(copy.m_Joints.size(), 1u);
        // GetSelected counts from 0, so 0 here is the joint listed as "1 - (A - B)".
        EXPECT_EQ(static_cast<CMBPageBase&>(joints).GetSelected(), 0);
        // Puts a valid friction back, or the next Add would be refused as well.
        ui::drive::TypeOver(Edit(joints, Joints::IDC_FRICTION), "5");
        // A name typed but not stored goes into the new joint only.
        ui::drive::TypeOver(Edit(joints, Joints::IDC_NAME), "knee");
        Press(joints, Joints::IDC_ADD);
        ASSERT_EQ(copy.m_Joints.size(), 2u);
        const CMBJoint& knee = *copy.m_Joints[1];
        EXPECT_EQ(knee.m_strName, L"knee");
        EXPECT_EQ(knee.m_nBody1, 0);
        // The pointer has to lead to the body inside the working copy, matching the index, and not
        // to the one in `system`.
        EXPECT_EQ(knee.m_pBody2, &copy.Body(1));
        EXPECT_EQ(knee.m_nType, CMBJointType::HINGE_Y);
        EXPECT_EQ(knee.m_dFriction, 5);
        EXPECT_EQ(knee.m_dStiffness, 100);
        EXPECT_EQ(knee.m_dLoLimit, -0.5);
        EXPECT_EQ(knee.m_dHiLimit, 0.25);
        // The points start at zero although the shown joint had 1 and -1 there.
        EXPECT_EQ(knee.JointPos1.x, 0);
        EXPECT_EQ(knee.JointPos2.x, 0);
        // "knee" was typed while joint 0 was shown, yet that joint keeps its name. The new joint
        // is then the one selected, with its own zero points in the fields.
        EXPECT_EQ(copy.m_Joints[0]->m_strName, L"hip");
        EXPECT_EQ(Combo(joints, Joints::IDC_ELEMENT)->GetStringSelection(), "2 - (A - B)");
        EXPECT_EQ(Text(joints, Joints::kPointIds[0]), "0.000");
        Press(sheet, ui::IDCANCEL);
    });
    EXPECT_EQ(system.m_Joints.size(), 1u);
}

TEST_F(MBJointPagesTest, DeleteShowsTheNeighbourWithTheListClosedUp)
{
    MakeBodies();
    const wchar_t* names[3] = {L"hip", L"neck", L"knee"};
    // Body indices of the three joints: hip ties A and B, neck A and C, knee B and A. The pairs
    // differ, so the list texts tell which joint is left.
    const int ends[3][2] = {{0, 1}, {0, 2}, {1, 0}};
    for (int i = 0; i < 3; ++i) Join(ends[i][0], ends[i][1], {}, {}).m_strName = names[i];
    Open(CMBSysPSheet::kPageJoints, [&](CMBSysPSheet& sheet, wxWindow& joints) {
        auto& page = static_cast<CMBPageBase&>(joints);
        Press(joints, Joints::IDC_DELETE);
        EXPECT_EQ(Entries(joints, Joints::IDC_ELEMENT), (std::vector<wxString>{"1 - (A - C)", "2 - (B - A)"}));
        // The index stays 0, but it now means "neck", which moved up from 1 when "hip" was
        // removed.
        EXPECT_EQ(page.GetSelected(), 0);
        EXPECT_EQ(Text(joints, Joints::IDC_NAME), "neck");
        // The last entry goes: the one before it is shown.
        ui::drive::Select(Combo(joints, Joints::IDC_ELEMENT), 1);
        Press(joints, Joints::IDC_DELETE);
        EXPECT_EQ(Combo(joints, Joints::IDC_ELEMENT)->GetStringSelection(), "1 - (A - C)");
        EXPECT_EQ(page.GetSelected(), 0);
        Press(joints, Joints::IDC_DELETE);
        // With the last joint gone nothing is selected, which reads as -1, and the name field is
        // emptied.
        EXPECT_EQ(page.GetSelected(), -1);
        EXPECT_FALSE(Enabled(joints, Joints::IDC_DELETE));
        EXPECT_EQ(Text(joints, Joints::IDC_NAME), "");
        EXPECT_TRUE(sheet.GetWorkingCopy()->m_Joints.empty());
        Press(sheet, ui::IDCANCEL);
    });
    EXPECT_EQ(system.m_Joints.size(), 3u);
}

// Joint and spring-damper 0 lie off the preview's centre, 1 through it; a
// click there picks 1, and the page shows it.
TEST_F(MBJointPagesTest, AClickInThePreviewPicksTheElementUnderIt)
{
    // B stands at x 3, the middle of the span from -1 to 7, and joint 1 is tied to it.
    // Spring-damper 1 runs from A at 0 to C at 6, with its middle at 3 too.
    MakeBodies();
    Join(0, 2, {0, 1, 0}, {0, 1, 0});
    Join(1, 2, {1.5, 0, 0}, {});
    Spring(0, 2, {0, 1, 0}, {0, 1, 0});
    Spring(0, 2);
    for (int page : {int(CMBSysPSheet::kPageJoints), int(CMBSysPSheet::kPageSpringDampers)}) {
        SCOPED_TRACE(page);
        Open(page, [&](CMBSysPSheet& sheet, wxWindow& shown) {
            auto& base = static_cast<CMBPageBase&>(shown);
            ui::DrawingSurface* preview = base.Preview();
            // The first paint may come later than the sheet itself, so the clicks wait for it.
            ASSERT_TRUE(WaitFor([&] { return preview->GetRedrawCount() > 0; }));
            EXPECT_EQ(base.GetSelected(), 0);
            const wxSize size = preview->GetClientSize();
            ui::drive::MousePress(preview, wxPoint(size.x / 2, size.y / 2));
            ui::drive::MouseRelease(preview, wxPoint(size.x / 2, size.y / 2));
            EXPECT_EQ(base.GetSelected(), 1);
            // The joint page's id is used on both pages, so the element lists of the two must keep
            // the same control id.
            EXPECT_EQ(Combo(shown, Joints::IDC_ELEMENT)->GetSelection(), 1);
            // A corner holds nothing: the selection stays.
            ui::drive::MousePress(preview, wxPoint(3, 3));
            EXPECT_EQ(base.GetSelected(), 1);
            Press(sheet, ui::IDCANCEL);
        });
    }
}

// The bodies span x -1 to 7 and y -1 to 1, so world (3, 0) is the preview's
// centre: joint 0 has its point there, joint 1 half a metre above.
TEST_F(MBJointPagesTest, ThePreviewMarksTheJointPoint)
{
    MakeBodies();
    Join(1, 2, {}, {});
    // The line from A's point at (0, 1) to C at (6, 0) passes x 3 at y 1 - 3/6 = 0.5, which keeps
    // it off the centre pixel.
    Join(0, 2, {0, 1, 0}, {});
    Open(CMBSysPSheet::kPageJoints, [&](CMBSysPSheet& sheet, wxWindow& joints) {
        ui::DrawingSurface* preview = static_cast<CMBPageBase&>(joints).Preview();
        ASSERT_TRUE(WaitFor([&] { return preview->GetRedrawCount() > 0; }));
        const wxSize size = preview->GetClientSize();
        // The mask drops the top byte and leaves the 24 colour bits, so 0 is black and 0xffffff is
        // white.
        auto centre = [&] { return preview->Buffer().GetPixels()->Pixel(size.x / 2, size.y / 2) & 0xffffff; };
        EXPECT_EQ(centre(), 0u);
        // A white pixel near the upper edge shows that the picture was painted and that the black
        // centre is not just an empty buffer.
        EXPECT_EQ(preview->Buffer().GetPixels()->Pixel(size.x / 2, 3) & 0xffffff, 0xffffffu);
        // The count is taken before the selection changes; waiting for a higher one keeps the test
        // from reading the old picture.
        const int painted = preview->GetRedrawCount();
        ui::drive::Select(Combo(joints, Joints::IDC_ELEMENT), 1);
        ASSERT_TRUE(WaitFor([&] { return preview->GetRedrawCount() > painted; }));
        EXPECT_NE(centre(), 0u);
        Press(sheet, ui::IDCANCEL);
    });
}

TEST_F(MBJointPagesTest, AnotherSecondBodyReachesTheProgramWithOk)
{
    MakeBodies();
    Join(0, 1, {}, {});
    Open(CMBSysPSheet::kPageJoints, [&](CMBSysPSheet& sheet, wxWindow& joints) {
        EXPECT_EQ(Entries(joints, Joints::IDC_BODY2), (std::vector<wxString>{"1 - A", "2 - B", "3 - C"}));
        // Entry 2 is "3 - C", so the stored body index is 2.
        ui::drive::Select(Combo(joints, Joints::IDC_BODY2), 2);
        Press(sheet, ui::IDOK);
        EXPECT_FALSE(sheet.IsShown());
    });
    EXPECT_EQ(commits, 1);
    ASSERT_EQ(system.m_Joints.size(), 1u);
    EXPECT_EQ(system.m_Joints[0]->m_nBody2, 2);
    // The commit has to leave the pointer on the program's own body, not on the one in the working
    // copy, which goes away with the sheet.
    EXPECT_EQ(system.m_Joints[0]->m_pBody2, &system.Body(2));
}

// The first body stays put: A is at x 0 with its point at 1. For B's point at -0.5 to meet it, B
// has to stand at 1 - (-0.5) = 1.5 instead of 3.
TEST_F(MBJointPagesTest, AnEnteredPointTwoMovesTheSecondBodyUntilThePointsMeet)
{
    MakeBodies();
    Join(0, 1, {1, 0, 0}, {-1, 0, 0});
    Open(CMBSysPSheet::kPageJoints, [&](CMBSysPSheet& sheet, wxWindow& joints) {
        auto* preview = static_cast<CMBPageBase&>(joints).Preview();
        ASSERT_TRUE(WaitFor([&] { return preview->GetRedrawCount() > 0; }));
        const int painted = preview->GetRedrawCount();
        // Index 3 is the x of the second point, after the three coordinates of the first.
        Enter(joints, Joints::kPointIds[3], "-0.5");
        EXPECT_NEAR(sheet.GetWorkingCopy()->Body(1).m_InitPos.x, 1.5, 1e-12);
        EXPECT_NEAR(sheet.GetWorkingCopy()->Body(1).m_InitPos.y, 0.0, 1e-12);
        EXPECT_TRUE(WaitFor([&] { return preview->GetRedrawCount() > painted; }));
        Press(sheet, ui::IDOK);
    });
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(system.m_Joints[0]->JointPos2.x, -0.5);
    EXPECT_NEAR(system.Body(1).m_InitPos.x, 1.5, 1e-12);
}

TEST_F(MBJointPagesTest, JointStiffnessIsShownPerDegreeAndStoredPerRadian)
{
    MakeBodies();
    // 180/π per radian is 1 per degree, the text expected below.
    Join(0, 1, {}, {}).m_dStiffness = 180.0 / M_PI;
    Open(CMBSysPSheet::kPageJoints, [&](CMBSysPSheet& sheet, wxWindow& joints) {
        EXPECT_EQ(Text(joints, Joints::IDC_STIFFNESS), "1");
        // The range holds for the value shown, not for the one stored.
        ui::drive::TypeOver(Edit(joints, Joints::IDC_STIFFNESS), "100000");
        Press(sheet, ui::PropertySheet::kApplyId);
        EXPECT_NEAR(system.m_Joints[0]->m_dStiffness, 100000 * 180 / M_PI, 1e-6);
        EXPECT_TRUE(messages.service.shown.empty());
        ui::drive::TypeOver(Edit(joints, Joints::IDC_STIFFNESS), "2000000");
        Press(sheet, ui::IDOK);
        // A refused value keeps the sheet open with one message and no commit. The count of 2 at
        // the end comes from the Apply before and the OK after.
        EXPECT_TRUE(sheet.IsShown());
        EXPECT_EQ(messages.service.shown.size(), 1u);
        ui::drive::TypeOver(Edit(joints, Joints::IDC_STIFFNESS), "10");
        Press(sheet, ui::IDOK);
        EXPECT_FALSE(sheet.IsShown());
    });
    EXPECT_EQ(commits, 2);
    EXPECT_NEAR(system.m_Joints[0]->m_dStiffness, 572.957795, 1e-6);
}

// Joint 0 runs from A to C, joint 1 from A to B; after the commit just the second is left,
// recognised by its body index 1.
TEST_F(MBJointPagesTest, AJointThatLostItsSecondBodyIsNotCommitted)
{
    MakeBodies();
    Join(0, 2, {}, {});
    Join(0, 1, {}, {});
    Open(CMBSysPSheet::kPageJoints, [&](CMBSysPSheet& sheet, wxWindow& joints) {
        // System 30000 lists A and B: the first joint's C has no entry.
        ui::drive::Select(Combo(joints, Joints::IDC_SUBSYSTEM), 1);
        EXPECT_EQ(Entries(joints, Joints::IDC_BODY2), (std::vector<wxString>{"1 - A", "2 - B"}));
        EXPECT_EQ(Combo(joints, Joints::IDC_ELEMENT)->GetStringSelection(), "1 - (A - C)");
        EXPECT_EQ(Combo(joints, Joints::IDC_BODY2)->GetSelection(), wxNOT_FOUND);
        // Without an edit OK would commit nothing, so a typed name marks the page as changed.
        ui::drive::TypeOver(Edit(joints, Joints::IDC_NAME), "loose");
        Press(sheet, ui::IDOK);
    });
    EXPECT_EQ(commits, 1);
    ASSERT_EQ(system.m_Joints.size(), 1u);
    EXPECT_EQ(system.m_Joints[0]->m_nBody2, 1);
}

TEST_F(MBJointPagesTest, ASpringDamperToTheSecondVehicleStoresMinusTwo)
{
    MakeBodies();
    // With two cars the body list gets two more entries behind the three bodies, so "Vehicle 2" is
    // entry 4.
    g_nCars = 2;
    Spring(0, 1);
    Open(CMBSysPSheet::kPageSpringDampers, [&](CMBSysPSheet& sheet, wxWindow& springs) {
        EXPECT_EQ(Entries(springs, Springs::IDC_BODY2),
                  (std::vector<wxString>{"1 - A", "2 - B", "3 - C", "Vehicle 1", "Vehicle 2"}));
        ui::drive::Select(Combo(springs, Springs::IDC_BODY2), 4);
        Press(sheet, ui::PropertySheet::kApplyId);
        // A vehicle end is stored as a negative number and has no body, so the pointer is null.
        EXPECT_EQ(system.m_SpringDampers[0]->m_nBody2, -2);
        EXPECT_EQ(system.m_SpringDampers[0]->m_pBody2, nullptr);
        // Coming back, the page lists the element with its vehicle end.
        ASSERT_TRUE(sheet.SetActivePage(CMBSysPSheet::kPageBodies));
        ASSERT_TRUE(sheet.SetActivePage(CMBSysPSheet::kPageSpringDampers));
        EXPECT_EQ(Entries(springs, Springs::IDC_ELEMENT), (std::vector<wxString>{"1 - (A - Vehicle)"}));
        EXPECT_EQ(Combo(springs, Springs::IDC_BODY2)->GetStringSelection(), "Vehicle 2");
        Press(sheet, ui::IDCANCEL);
    });
    EXPECT_EQ(commits, 1);
}

// The page has one stiffness and one damping, taken from the first values. Saving writes them over
// the second ones too: 9000 becomes 500, 7 becomes 40 and the rotational 9 becomes 3, although
// just the name was edited.
TEST_F(MBJointPagesTest, ASavedSpringDamperIsLinear)
{
    MakeBodies();
    CMBSpringDamper& s = Spring(0, 1);
    s.m_dC1 = 500;
    s.m_dC2 = 9000;
    s.m_dD1 = 40;
    s.m_dD2 = 7;
    s.m_RotC1 = {1, 2, 3};
    s.m_RotC2 = {9, 9, 9};
    Open(CMBSysPSheet::kPageSpringDampers, [&](CMBSysPSheet& sheet, wxWindow& springs) {
        EXPECT_EQ(Text(springs, Springs::IDC_STIFFNESS), "500");
        ui::drive::TypeOver(Edit(springs, Springs::IDC_NAME), "belt");
        Press(sheet, ui::IDOK);
    });
    EXPECT_EQ(commits, 1);
    const CMBSpringDamper& stored = *system.m_SpringDampers[0];
    EXPECT_EQ(stored.m_strName, L"belt");
    EXPECT_EQ(stored.m_dC2, 500);
    EXPECT_EQ(stored.m_dD2, 40);
    EXPECT_NEAR(stored.m_RotC2.z, 3, 1e-12);
}

} // namespace
