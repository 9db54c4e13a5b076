/*
 * Plays the user in the diagram dialogs and checks what reaches the program's data. Answer wraps a
 * test's steps in a ScopedModalAnswer, which must exist before the dialog is run, since it shows
 * the dialog, performs the steps and hands back the return code. Press and TypeOver run the
 * pending events after their step, so that the next line sees the dialog's reaction. The options
 * dialog hands its values over in a DiaOptions on OK, while the offset dialog changes g_Cars when
 * it is still open.
 */
#include "program/windows/diagrams/DiaExpFileDlg.h"
#include "program/windows/diagrams/DiaOffsetDlg.h"
#include "program/windows/diagrams/DiaOptionsDlg.h"

#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/windows/app/FzCombo.h"
#include "program/core/RefreshParams.h"
#include "program/project/diagrams/DiaWindow.h"
#include "tests/program/app/AppTestSupport.h"

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <functional>

namespace {

class DiaDialogsTest : public AppTest {
protected:
    DiaDialogsTest() : frame(new wxFrame(nullptr, wxID_ANY, "main"))
    {
        g_m2Ft = g_Ft2m = 1.0;
        g_nCars = 2;
        for (int c = 0; c < 2; ++c) g_Cars[c].SetBoxName(c == 0 ? L"Car A" : L"Car B");
    }
    // The unit factors and the grid flag are global and would carry over into the next test.
    ~DiaDialogsTest() override
    {
        g_m2Ft = g_Ft2m = 1.0;
        DiaGridFlag() = 0;
        frame->Destroy();
        ui::RunPendingEvents();
    }

    // Runs the user's steps on the shown dialog; the dialog's own OK or Cancel ends it.
    template <class Dlg>
    static ui::ScopedModalAnswer* Answer(std::function<void(Dlg&)> user)
    {
        // The caller owns the returned object and must keep it until the dialog has run. The steps
        // are copied into it, but what they capture by reference has to live as long.
        return new ui::ScopedModalAnswer([user](wxDialog& d) -> int {
            auto* dialog = dynamic_cast<Dlg*>(&d);
            // A dialog of another type is cancelled without running the steps.
            if (!dialog) return wxID_CANCEL;
            d.Show();
            ui::RunPendingEvents();
            user(*dialog);
            // Still 0 if the steps ended the dialog with neither OK nor Cancel; that counts as
            // Cancel.
            const int result = d.GetReturnCode();
            d.Hide();
            return result ? result : wxID_CANCEL;
        });
    }
    static void Press(wxWindow* dlg, int id)
    {
        ui::drive::Click(ui::FindControl(dlg, id));
        ui::RunPendingEvents();
    }
    static void TypeOver(wxWindow* dlg, int id, const wxString& text)
    {
        ui::drive::TypeOver(ui::FindControl(dlg, id), text);
        ui::RunPendingEvents();
    }
    static bool Checked(wxWindow* dlg, int id) { return ui::FindControlAs<wxCheckBox>(dlg, id)->GetValue(); }
    static uint32_t Rgb(const wxColour& c)
    {
        // Red goes into the low byte: the colour (10, 20, 30) becomes 0x1E140A.
        return static_cast<uint32_t>(c.Red()) | static_cast<uint32_t>(c.Green()) << 8 |
               static_cast<uint32_t>(c.Blue()) << 16;
    }

    static DiaOptions Options(int curves)
    {
        DiaOptions o;
        o.xAxis = 0;
        o.nCurves = curves;
        o.curves.resize(static_cast<size_t>(curves));
        for (int i = 0; i < curves; ++i) o.curves[static_cast<size_t>(i)].m_strName = L"c" + std::to_wstring(i);
        o.autoX = o.autoY = 1;
        o.range = Zeichna::fRect(0, 10, 20, -10);
        return o;
    }

    // Not passed to any dialog, yet the options dialog shows and changes the curve colours held
    // here, so the tests look here for the result.
    CRefreshParams refresh;
    wxFrame* frame;
};

TEST_F(DiaDialogsTest, OptionsEditTheColourOfTheCurveModuloTwoHundred)
{
    // The slots get greys that tell neighbours apart: curve 230 uses slot 30 and must show
    // 0x1E1E1E.
    for (uint32_t i = 0; i < 200; ++i) refresh.m_CurveColors[i] = 0x010101u * (i % 100);
    DiaOptions o = Options(250);
    std::unique_ptr<ui::ScopedModalAnswer> answer(Answer<CDiaOptionsDlg>([](CDiaOptionsDlg& dlg) {
        auto* list = ui::FindControlAs<wxCheckListBox>(&dlg, CDiaOptionsDlg::IDC_CURVES);
        ASSERT_EQ(list->GetCount(), 250u);
        EXPECT_EQ(list->GetString(230), " c230");
        ui::drive::Select(list, 230);
        ui::RunPendingEvents();
        auto* picker = ui::FindControlAs<wxColourPickerCtrl>(&dlg, CDiaOptionsDlg::IDC_COLOR);
        EXPECT_EQ(Rgb(picker->GetColour()), 0x010101u * 30);
        picker->SetColour(wxColour(10, 20, 30));
        // SetColour sends no event by itself, so the one that a user's pick would raise is sent by
        // hand.
        wxColourPickerEvent chosen(picker, picker->GetId(), picker->GetColour());
        picker->GetEventHandler()->ProcessEvent(chosen);
        // The curve was visible, so this tick hides it.
        ui::drive::Tick(list, 3);
        Press(&dlg, wxID_OK);
    }));
    ASSERT_TRUE(RunDiaOptionsDlg(frame, o));
    EXPECT_EQ(refresh.m_CurveColors[30], 10u | 20u << 8 | 30u << 16);
    // Slot 31, next to the changed one, must keep its grey.
    EXPECT_EQ(refresh.m_CurveColors[230 - 200 + 1], 0x010101u * 31);
    EXPECT_EQ(o.curves[3].m_bVisible, 0);
    EXPECT_EQ(o.curves[4].m_bVisible, 1);
    EXPECT_EQ(o.range.left, 0.0f);
    EXPECT_EQ(o.range.bottom, -10.0f);
}

TEST_F(DiaDialogsTest, OptionsTakeTheVehiclesFrontColours)
{
    g_nCars = 3;
    for (int i = 0; i < kCarTableSize; ++i) g_Cars[i].m_Colors[0] = 500u + static_cast<uint32_t>(i);
    DiaOptions o = Options(2);
    std::unique_ptr<ui::ScopedModalAnswer> answer(Answer<CDiaOptionsDlg>([](CDiaOptionsDlg& dlg) {
        Press(&dlg, CDiaOptionsDlg::IDC_VEHICLE_COLORS);
        Press(&dlg, wxID_OK);
    }));
    ASSERT_TRUE(RunDiaOptionsDlg(frame, o));
    // Slots 3 and 31 are filled although g_nCars is 3: the colours come from the vehicle table and
    // not just from the vehicles in use. Slot 32 starts over with the first.
    for (int j : {0, 1, 2, 3, 31}) EXPECT_EQ(refresh.m_CurveColors[j], 500u + static_cast<uint32_t>(j)) << j;
    EXPECT_EQ(refresh.m_CurveColors[32], refresh.m_CurveColors[0]);
}

TEST_F(DiaDialogsTest, OptionsAxisFilterRangesAndGrid)
{
    struct Case {
        const char* name;
        int imported;
        int xAxis;
        int chooseAxis; // -1 leaves the combo
        int expectedAxis;
    };
    // In a plain window entry 0 of the list sets xAxis to 1 and entry 1 sets it to 0. An imported
    // window shows entry 1 in a disabled list and keeps its xAxis of 1.
    const Case cases[] = {
        {"imported window keeps the distance axis", 1, 1, -1, 1},
        {"plain window takes distance", 0, 0, 0, 1},
        {"plain window takes time", 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiaOptions o = Options(2);
        o.imported = c.imported;
        o.xAxis = c.xAxis;
        o.cfcClass = 60;
        std::unique_ptr<ui::ScopedModalAnswer> answer(Answer<CDiaOptionsDlg>([&](CDiaOptionsDlg& dlg) {
            auto* axis = ui::FindControlAs<wxChoice>(&dlg, CDiaOptionsDlg::IDC_XAXIS);
            EXPECT_EQ(axis->IsEnabled(), !c.imported);
            if (c.imported) {
                EXPECT_EQ(axis->GetSelection(), 1);
            }
            if (c.chooseAxis >= 0) ui::drive::Select(axis, c.chooseAxis);
            auto* filter = ui::FindControlAs<wxChoice>(&dlg, CDiaOptionsDlg::IDC_FILTER);
            EXPECT_EQ(filter->GetStringSelection(), "60");
            ui::drive::Select(filter, 7);
            // Automatic ranges keep the limits disabled until switched off.
            EXPECT_FALSE(ui::FindControl(&dlg, CDiaOptionsDlg::IDC_XMIN)->IsEnabled());
            // Switching off the automatic X range frees the X limits only; the Y limits stay
            // locked.
            Press(&dlg, CDiaOptionsDlg::IDC_AUTOX);
            EXPECT_TRUE(ui::FindControl(&dlg, CDiaOptionsDlg::IDC_XMIN)->IsEnabled());
            EXPECT_FALSE(ui::FindControl(&dlg, CDiaOptionsDlg::IDC_YMIN)->IsEnabled());
            TypeOver(&dlg, CDiaOptionsDlg::IDC_XMIN, "-2.5");
            Press(&dlg, CDiaOptionsDlg::IDC_GRID);
            Press(&dlg, wxID_OK);
        }));
        ASSERT_TRUE(RunDiaOptionsDlg(frame, o));
        EXPECT_EQ(o.xAxis, c.expectedAxis);
        EXPECT_EQ(o.cfcClass, 180);
        EXPECT_EQ(o.autoX, 0);
        EXPECT_EQ(o.autoY, 1);
        EXPECT_EQ(o.range.left, -2.5f);
        EXPECT_EQ(DiaGridFlag(), 1);
        // Pressing the grid box toggles it, so a flag left at 1 would be switched off by the next
        // case.
        DiaGridFlag() = 0;
    }
}

TEST_F(DiaDialogsTest, OptionsRefuseAStepOutOfRangeAndCancelChangesNothing)
{
    DiaOptions o = Options(2);
    bool stayed = false;
    std::unique_ptr<ui::ScopedModalAnswer> answer(Answer<CDiaOptionsDlg>([&](CDiaOptionsDlg& dlg) {
        TypeOver(&dlg, CDiaOptionsDlg::IDC_STEP, "100001");
        Press(&dlg, wxID_OK);
        // A dialog still shown with the return code 0 has refused the OK.
        stayed = dlg.IsShown() && dlg.GetReturnCode() == 0;
        TypeOver(&dlg, CDiaOptionsDlg::IDC_STEP, "2");
        Press(&dlg, wxID_OK);
    }));
    ASSERT_TRUE(RunDiaOptionsDlg(frame, o));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(o.stepWidth, 2.0);

    answer.reset(); // the answers nest: the old one goes first
    answer.reset(Answer<CDiaOptionsDlg>([](CDiaOptionsDlg& dlg) {
        ui::drive::Tick(ui::FindControlAs<wxCheckListBox>(&dlg, CDiaOptionsDlg::IDC_CURVES), 0);
        // The tick and CheckAll may change only what the dialog shows; Cancel must leave the
        // curves in o visible.
        dlg.CheckAll(false);
        Press(&dlg, wxID_CANCEL);
    }));
    EXPECT_FALSE(RunDiaOptionsDlg(frame, o));
    EXPECT_EQ(o.curves[0].m_bVisible, 1);
    EXPECT_EQ(o.stepWidth, 2.0);
}

TEST_F(DiaDialogsTest, OffsetsGoIntoTheVehicleAtOnce)
{
    g_Cars[0].m_dDiaMirror[0] = -0.5;
    g_Cars[1].m_dWayOffset = 7;
    std::unique_ptr<ui::ScopedModalAnswer> answer(Answer<CDiaOffsetDlg>([](CDiaOffsetDlg& dlg) {
        // Only -1 counts as mirrored, so the -0.5 set above shows as not ticked.
        EXPECT_FALSE(Checked(&dlg, CDiaOffsetDlg::IDC_WAY_MIRROR));
        // The next change writes every value: the stray mirror becomes 1.
        Press(&dlg, CDiaOffsetDlg::IDC_TIME_MIRROR);
        EXPECT_EQ(g_Cars[0].m_dDiaMirror[0], 1.0);
        EXPECT_EQ(g_Cars[0].m_dDiaMirror[1], -1.0);
        // An offset typed and left for the vehicle combo is stored before the other vehicle loads.
        TypeOver(&dlg, CDiaOffsetDlg::IDC_WAY_WAY, "2.5");
        auto* combo = ui::FindControlAs<CFzCombo>(&dlg, CDiaOffsetDlg::IDC_VEHICLE);
        ui::drive::Leave(ui::FindControl(&dlg, CDiaOffsetDlg::IDC_WAY_WAY));
        ui::drive::Select(combo, combo->FindCarItem(1));
        ui::RunPendingEvents();
        EXPECT_EQ(g_Cars[0].m_dWayOffset, 2.5);
        EXPECT_EQ(dlg.m_nVehicle, 1);
        EXPECT_EQ(ui::FindControlAs<wxTextCtrl>(&dlg, CDiaOffsetDlg::IDC_WAY_WAY)->GetValue(), "7");
        Press(&dlg, wxID_OK);
    }));
    RunDiaOffsetDlg(frame);
    // Loading the second vehicle into the fields must not write the first one's 2.5 over its own
    // offset.
    EXPECT_EQ(g_Cars[1].m_dWayOffset, 7.0);
}

TEST_F(DiaDialogsTest, OffsetsInFeetAndADialogWithoutOwnerWritesNothing)
{
    g_m2Ft = 1.0 / 0.3048;
    g_Ft2m = 0.3048;
    std::unique_ptr<ui::ScopedModalAnswer> answer(Answer<CDiaOffsetDlg>([](CDiaOffsetDlg& dlg) {
        TypeOver(&dlg, CDiaOffsetDlg::IDC_SPEED_WAY, "3.048");
        ui::drive::Leave(ui::FindControl(&dlg, CDiaOffsetDlg::IDC_SPEED_WAY));
        Press(&dlg, CDiaOffsetDlg::IDC_SPEED_MIRROR);
        Press(&dlg, wxID_OK);
    }));
    RunDiaOffsetDlg(frame);
    // Offsets are stored in metres: 3.048 ft times 0.3048 is 0.9290304 m.
    EXPECT_NEAR(g_Cars[0].m_dDiaOffset2, 0.9290304, 1e-12);
    EXPECT_EQ(g_Cars[0].m_dDiaMirror[2], -1.0);

    g_Cars[0].m_dDiaOffset2 = 0;
    // Built directly and not through RunDiaOffsetDlg. Typing and pressing here must leave the
    // vehicle alone: the offset stays 0 and the mirror keeps the -1 from the first part.
    CDiaOffsetDlg bare;
    bare.Show();
    ui::RunPendingEvents();
    TypeOver(&bare, CDiaOffsetDlg::IDC_SPEED_WAY, "5");
    ui::drive::Leave(ui::FindControl(&bare, CDiaOffsetDlg::IDC_SPEED_WAY));
    Press(&bare, CDiaOffsetDlg::IDC_SPEED_MIRROR);
    EXPECT_EQ(g_Cars[0].m_dDiaOffset2, 0.0);
    EXPECT_EQ(g_Cars[0].m_dDiaMirror[2], -1.0);
    bare.Hide();
}

TEST_F(DiaDialogsTest, ExportStepShowsTheUnitAndRefusesOutOfRange)
{
    g_m2Ft = 1.0 / 0.3048;
    CDiaExpFileDlg dlg(0, L".dia", L"out.dia", KZVLib::OFN_OVERWRITEPROMPT, L"Diagram (*.dia)|*.dia||", frame);
    dlg.m_bTime = 0;
    dlg.m_dStepWidth = 0.5;
    dlg.m_strUnit = L"[ft]";
    // With m_bTime at 0 the step is a distance, so 0.5 m is shown as 1.64 ft.
    EXPECT_EQ(dlg.StepText(), L"1.64");
    // Too small, too large and not a number: each gives one message and keeps the step of 0.5.
    EXPECT_FALSE(dlg.TakeStepText(L"0.00009"));
    EXPECT_FALSE(dlg.TakeStepText(L"1000.5"));
    EXPECT_FALSE(dlg.TakeStepText(L"x"));
    EXPECT_EQ(messages.service.shown.size(), 3u);
    EXPECT_EQ(dlg.m_dStepWidth, 0.5);
    // A comma is taken as the decimal point, and 3.28084 ft is stored as 1 m.
    EXPECT_TRUE(dlg.TakeStepText(L"3,28084"));
    EXPECT_NEAR(dlg.m_dStepWidth, 1.0, 1e-6);

    // Through the chooser: a refused step shows it again.
    std::vector<wxString> shown;
    int round = 0;
    ui::ScopedModalAnswer answer([&](wxDialog& d) {
        auto& file = dynamic_cast<CDiaExpFileDlg&>(d);
        auto* edit = file.GetExtraControl() ? ui::FindControlAs<wxTextCtrl>(file.GetExtraControl(), 1202) : nullptr;
        // If the step field is missing the chooser is cancelled, which fails the check of DoModal
        // below instead of using a null pointer.
        if (!edit) return wxID_CANCEL;
        shown.push_back(edit->GetValue());
        // ChangeValue sends no text event, so the step has to be read from the field after OK.
        // Round 1 enters 0.00009, which is refused; round 2 enters 0.25, which is taken.
        edit->ChangeValue(++round == 1 ? "0.00009" : "0.25");
        return wxID_OK;
    });
    dlg.m_bTime = 1;
    dlg.m_dStepWidth = 0.05;
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    // Both rounds start from 0.05, as the refused text is not carried over.
    EXPECT_EQ(shown, (std::vector<wxString>{"0.05", "0.05"}));
    EXPECT_EQ(dlg.m_dStepWidth, 0.25);
    ASSERT_NE(dlg.GetExtraControl(), nullptr);
    // The label shows m_strUnit as it was set, even with m_bTime at 1.
    EXPECT_EQ(ui::FindControl(dlg.GetExtraControl(), 300)->GetLabel(), "[ft]");
}

} // namespace
