/*
 * Drives the light source dialog through its real controls and compares what the fields show with
 * what reaches the eight light records. A test fills the fixture's lights, Open copies them into a
 * new dialog and loads its fields, and the helpers then type, click and spin like a user. Values
 * count as stored after OK has accepted them. The last test goes through RunLightDialog instead,
 * to see what the caller gets back.
 */
#include "program/windows/view3d/ui/LightDlg.h"

#include "platform/fw/MessageService.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Notify.h"
#include "platform/ui/UiApp.h"
#include "program/core/AppHelpers.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include <memory>

namespace {

using Dlg = CLightDlg;

class LightDialog : public ::testing::Test {
protected:
    // The frame is a raw pointer because a wx top-level window is ended with Destroy, which puts
    // off the deletion. The destructor therefore runs the pending events, so that the frame is
    // gone before the next test starts.
    LightDialog() : parent(new wxFrame(nullptr, wxID_ANY, "owner")) {}
    ~LightDialog() override
    {
        // The unit factors are globals, and the imperial test changes them. Setting both to 1
        // brings back metres for the tests that follow.
        g_m2Ft = g_Ft2m = 1;
        parent->Destroy();
        ui::RunPendingEvents();
    }
    std::unique_ptr<Dlg> Open(const LightSourceParams (&lights)[8])
    {
        auto d = std::make_unique<Dlg>(parent);
        // The records must be in place before InitDialog, which loads the fields from them.
        for (int i = 0; i < 8; ++i) d->m_Lights[i] = lights[i];
        d->InitDialog();
        return d;
    }
    static wxTextCtrl* Edit(Dlg& d, int id) { return ui::FindControlAs<wxTextCtrl>(&d, id); }
    // std::stod reads the leading number and throws if there is none, so this suits fields that
    // are known to hold a number.
    static double Shown(Dlg& d, int id) { return std::stod(Edit(d, id)->GetValue().utf8_string()); }
    static void Type(Dlg& d, int id, const char* text) { ui::drive::TypeOver(Edit(d, id), text); }
    static void Click(Dlg& d, int id) { ui::drive::Click(ui::FindControl(&d, id)); }

    wxFrame* parent;
    // Messages are recorded here instead of waiting for a user, and a test can count them.
    fw::ScopedRecordingMessages messages;
    LightSourceParams lights[8];
};

TEST_F(LightDialog, RangeAndLinearAttenuationFollowEachOther)
{
    auto d = Open(lights);
    EXPECT_EQ(Shown(*d, Dlg::IDC_RANGE), 10000.0);
    // Below 0.1 m the range counts as 0.1 m.
    Type(*d, Dlg::IDC_RANGE, "0.05");
    // The partner field is recalculated when the edited one loses focus, so the test has to leave
    // it. The two values are reciprocals: 1 / 0.1 gives 10, and below 1 / 4 gives 0.25.
    ui::drive::Leave(Edit(*d, Dlg::IDC_RANGE));
    EXPECT_EQ(Edit(*d, Dlg::IDC_LINEAR)->GetValue(), "10.0000");
    Type(*d, Dlg::IDC_LINEAR, "4");
    ui::drive::Leave(Edit(*d, Dlg::IDC_LINEAR));
    EXPECT_EQ(Shown(*d, Dlg::IDC_RANGE), 0.25);
    Click(*d, ui::IDOK);
    EXPECT_EQ(d->GetReturnCode(), wxID_OK);
    EXPECT_FLOAT_EQ(d->m_Lights[0].lightParams[0], 4.0f);
}

TEST_F(LightDialog, IntensityInPercentAndRefusedValuesKeepTheDialogOpen)
{
    // The light has to be on, because most of the value fields are disabled for a light that is
    // off.
    lights[0].enabled = 1;
    struct Case {
        int id;
        const char* typed;
    };
    for (const Case& c : {Case{Dlg::IDC_INTENSITY, "250"}, Case{Dlg::IDC_CONE, "180.5"}, Case{Dlg::IDC_DIR_X, "-101"},
                          Case{Dlg::IDC_QUADRATIC, "100.5"}, Case{Dlg::IDC_RANGE, "abc"}}) {
        SCOPED_TRACE(c.typed);
        // The recorder outlives the dialogs of this loop, so it is cleared to let the count of 1
        // apply to the current case.
        messages.service.shown.clear();
        auto d = Open(lights);
        Type(*d, c.id, c.typed);
        Click(*d, ui::IDOK);
        EXPECT_EQ(messages.service.shown.size(), 1u);
        // A return code of 0 means that OK did not close the dialog. The record must also keep its
        // former values, whichever field was refused.
        EXPECT_EQ(d->GetReturnCode(), 0);
        EXPECT_FLOAT_EQ(d->m_Lights[0].intensity, 1.0f);
        EXPECT_FLOAT_EQ(d->m_Lights[0].coneAngle, 180.0f);
    }
    auto d = Open(lights);
    // The record holds a fraction and the field shows percent: 1.0 appears as 100.0, and 150 is
    // stored as 1.5.
    EXPECT_EQ(Edit(*d, Dlg::IDC_INTENSITY)->GetValue(), "100.0");
    Type(*d, Dlg::IDC_INTENSITY, "150");
    Click(*d, ui::IDOK);
    EXPECT_EQ(d->GetReturnCode(), wxID_OK);
    EXPECT_FLOAT_EQ(d->m_Lights[0].intensity, 1.5f);
}

TEST_F(LightDialog, ImperialPositionsShowInFeetAndSpinByTenFeet)
{
    // Both factors are set before Open, since the position is converted when the fields are
    // filled: 30.48 m times 3.2808 is 100 ft. One spin step makes it 110 ft, which goes back as
    // 110 * 0.3048 = 33.528 m.
    g_m2Ft = 3.280839895013123;
    g_Ft2m = 0.3048;
    lights[0].enabled = 1;
    lights[0].position[0] = 30.48f;
    auto d = Open(lights);
    EXPECT_NEAR(Shown(*d, Dlg::IDC_POS_X), 100.0, 1e-9);
    ui::drive::Spin(ui::FindControlAs<wxSpinButton>(d.get(), Dlg::IDC_SPIN_POS_X), +1);
    EXPECT_NEAR(Shown(*d, Dlg::IDC_POS_X), 110.0, 1e-9);
    ui::drive::Spin(ui::FindControlAs<wxSpinButton>(d.get(), Dlg::IDC_SPIN_DIR_Z), +1);
    // A direction has no unit, so it steps by 0.1 and is stored as shown.
    EXPECT_EQ(Edit(*d, Dlg::IDC_DIR_Z)->GetValue(), "-0.90");
    Click(*d, ui::IDOK);
    EXPECT_NEAR(d->m_Lights[0].position[0], 33.528, 1e-4);
    EXPECT_NEAR(d->m_Lights[0].spotDirection[2], -0.9, 1e-6);
}

TEST_F(LightDialog, SwitchingOffDisablesTheValuesButNotRangeAndCamera)
{
    lights[0].enabled = 1;
    auto d = Open(lights);
    const int values[] = {Dlg::IDC_INTENSITY, Dlg::IDC_CONE,       Dlg::IDC_POS_X,  Dlg::IDC_SPIN_POS_Z,
                          Dlg::IDC_DIR_Y,     Dlg::IDC_SPIN_DIR_X, Dlg::IDC_LINEAR, Dlg::IDC_QUADRATIC};
    for (const int id : values) EXPECT_TRUE(ui::FindControl(d.get(), id)->IsEnabled()) << id;
    Click(*d, Dlg::IDC_ON);
    for (const int id : values) EXPECT_FALSE(ui::FindControl(d.get(), id)->IsEnabled()) << id;
    EXPECT_TRUE(ui::FindControl(d.get(), Dlg::IDC_RANGE)->IsEnabled());
    EXPECT_TRUE(ui::FindControl(d.get(), Dlg::IDC_CAMERA)->IsEnabled());
    Click(*d, ui::IDOK);
    EXPECT_EQ(d->m_Lights[0].enabled, 0);
}

TEST_F(LightDialog, AChangeOfLightKeepsItsEditsUntilCancel)
{
    lights[0].enabled = 1;
    lights[1].enabled = 1;
    lights[1].coneAngle = 30;
    for (const int button : {wxID_OK, wxID_CANCEL}) {
        SCOPED_TRACE(button);
        // Both passes start from a fresh copy, so the edits accepted with OK cannot leak into the
        // cancelled pass.
        LightSourceParams edited[8];
        for (int i = 0; i < 8; ++i) edited[i] = lights[i];
        // This callback takes the place of the modal loop: it loads the fields itself, and the
        // code it returns is what RunLightDialog sees as the user's answer.
        ui::ScopedModalAnswer answer([&](wxDialog& dialog) {
            auto& d = dynamic_cast<Dlg&>(dialog);
            d.InitDialog();
            Type(d, Dlg::IDC_CONE, "45");
            ui::drive::Select(ui::FindControl(&d, Dlg::IDC_LIGHT), 1);
            EXPECT_EQ(Edit(d, Dlg::IDC_CONE)->GetValue(), "30.00");
            Type(d, Dlg::IDC_CONE, "60");
            ui::drive::Select(ui::FindControl(&d, Dlg::IDC_LIGHT), 0);
            EXPECT_EQ(Edit(d, Dlg::IDC_CONE)->GetValue(), "45.00");
            // Cancel leaves with both edits still held by the dialog. The caller's array must then
            // show the old angles, 180 and 30.
            if (button == wxID_CANCEL) return button;
            Click(d, ui::IDOK);
            return d.GetReturnCode();
        });
        EXPECT_EQ(RunLightDialog(parent, edited), button == wxID_OK);
        EXPECT_EQ(answer.Count(), 1);
        EXPECT_FLOAT_EQ(edited[0].coneAngle, button == wxID_OK ? 45.0f : 180.0f);
        EXPECT_FLOAT_EQ(edited[1].coneAngle, button == wxID_OK ? 60.0f : 30.0f);
    }
}

} // namespace
