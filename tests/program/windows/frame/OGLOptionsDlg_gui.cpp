/*
 * Drives the graphics options dialog of a 3D window the way a user would and checks what it leaves
 * behind. The fixture sets up three named vehicles, a window record and fake links for the film
 * and the device, then hands them to RunOGLOptions through Run. Run answers the modal dialog with
 * a callback that edits the property grid and presses a button; the test afterwards reads the
 * window record, the profile and the program's globals. Those globals are shared with other tests,
 * so the destructor puts back the vehicle count and sets the length units to metric.
 */
#include "program/windows/frame/ui/OGLOptionsDlg.h"

#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/windows/frame/ui/OptionGrid.h"
#include "program/model/vehicle/Car.h"
#include "tests/program/app/AppTestSupport.h"

#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <functional>

namespace {

struct FakeFilm : CameraFilmLink {
    double HalfHeight() const override { return h; }
    void SetHalfHeight(double value) override { h = value, ++set; }
    double h = 0.012;
    int set = 0;
};

// The camera-relative dialog: OK puts the window's camera on vehicle 2.
struct FakeCameraRelative : CameraRelativeDialogLink {
    explicit FakeCameraRelative(View3DWindowValues& w) : window(w) {}
    bool Run(void*) override
    {
        window.cameraVehicle = 2;
        return true;
    }
    // A reference to the caller's record, so the choice made in Run lands where the open dialog
    // reads it.
    View3DWindowValues& window;
};

struct FakeDevice : DeviceSettingsDialogLink {
    bool Run(void*) override { return ++runs, true; }
    int runs = 0;
};

class OGLOptionsTest : public AppTest {
protected:
    OGLOptionsTest() : frame(new wxFrame(nullptr, wxID_ANY, "3D")), keptCars(g_nCars)
    {
        // The next line already goes through g_pRefreshParams, so this relies on the constructor
        // of CRefreshParams registering the new object there.
        if (!g_pRefreshParams) params = std::make_unique<CRefreshParams>();
        // Starts from zero so that a test can compare the whole mode and not just one bit.
        g_pRefreshParams->m_RefreshMode = 0;
        g_nCars = 3;
        for (int i = 0; i < 3; ++i) g_Cars[i].SetBoxName(std::to_wstring(i + 1) + L" Car");
        window.options.Load();
        window.speedFactor = 0.25;
        links.film = &film;
        links.device = &device;
    }
    ~OGLOptionsTest() override
    {
        SetLengthUnitFactors(false);
        app.m_nUnitWay = 0;
        // The three vehicles were only named for the dialog: a later program must not find them.
        g_nCars = keptCars;
        // Destroy only schedules a top-level window for deletion; the yield lets that happen
        // before the next test starts.
        frame->Destroy();
        wxYield();
    }
    // Opens the dialog, lets the callback act as the user and returns the result of RunOGLOptions.
    // The dialog is shown without a modal loop of its own, so the callback runs straight through.
    // If the callback presses nothing that ends the dialog, the code stays 0 and counts as Cancel.
    int Run(const std::function<void(COGLOptionsDlg&)>& user)
    {
        ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
            auto* dialog = dynamic_cast<COGLOptionsDlg*>(&d);
            if (!dialog) return wxID_CANCEL;
            // Clears the code first: a value other than 0 after the callback then means that a
            // button ended the dialog.
            d.SetReturnCode(0);
            d.Show();
            ui::RunPendingEvents();
            user(*dialog);
            // A window hidden before the display mapped it may still read as shown: the code tells.
            const int code = d.GetReturnCode() != 0 ? d.GetReturnCode() : wxID_CANCEL;
            d.Hide();
            return code;
        });
        return RunOGLOptions(frame, window, links);
    }
    // Finds a grid row by its visible label; the first match wins, and null comes back when no row
    // has it.
    static wxPGProperty* Item(OptionGrid& grid, const wxString& label)
    {
        for (auto it = grid.Grid()->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
            if ((*it)->GetLabel() == label) return *it;
        return nullptr;
    }
    static void Ok(wxDialog& d) { ui::drive::Click(ui::FindControl(&d, ui::IDOK)); }

    // Stays empty when the program already had refresh parameters.
    std::unique_ptr<CRefreshParams> params;
    View3DWindowValues window;
    FakeFilm film;
    FakeDevice device;
    OGLDialogLinks links;
    wxFrame* frame;
    // Taken in the initializer list, before the constructor body sets the count to 3.
    int keptCars;
};

TEST_F(OGLOptionsTest, OkCopiesTheRecordBackAndCancelChangesNothing)
{
    // 0.013 matches no film entry, so the format list opens without a selection.
    film.h = 0.013;
    EXPECT_EQ(Run([](COGLOptionsDlg& d) {
                  // The window's speed 0.25 opens as ratio 4.
                  wxPGProperty* ratio = Item(d.Grid(), LoadAppString(40436));
                  ASSERT_NE(ratio, nullptr);
                  EXPECT_EQ(ratio->GetValueAsString(), "4:1");
                  EXPECT_EQ(ui::FindControlAs<wxChoice>(&d, COGLOptionsDlg::IDC_FORMAT)->GetSelection(), wxNOT_FOUND);
                  // Ratio 20 stands for 20:1, which OK turns into the speed 1 / 20 = 0.05.
                  d.Grid().Grid()->ChangePropertyValue(ratio, wxVariant(20L));
                  d.Grid().Grid()->ChangePropertyValue(Item(d.Grid(), LoadAppString(6234)), wxVariant(false));
                  ui::drive::TypeOver(ui::FindControl(&d, COGLOptionsDlg::IDC_SKY), "sky.dds");
                  Ok(d);
              }),
              ui::IDOK);
    EXPECT_EQ(window.speedFactor, 0.05);
    EXPECT_EQ(window.options.m_bSky, 0);
    EXPECT_EQ(window.skyPath, L"sky.dds");
    // The default of 1 tells a stored 0 from a key that was not written.
    EXPECT_EQ(profile.GetInt(L"OPENGL", L"OGLSKY", 1), 0);
    // No film entry was chosen: OK sets 0.012.
    EXPECT_EQ(film.h, 0.012);

    // Cancel is tried from values that differ from the edits: the sky is off after the first run
    // and gets switched on here.
    window.speedFactor = 1;
    Run([](COGLOptionsDlg& d) {
        d.Grid().Grid()->ChangePropertyValue(Item(d.Grid(), LoadAppString(6234)), wxVariant(true));
        ui::drive::Click(ui::FindControl(&d, ui::IDCANCEL));
    });
    EXPECT_EQ(window.options.m_bSky, 0);
    EXPECT_EQ(window.speedFactor, 1);
}

TEST_F(OGLOptionsTest, CameraListFilmEntryAndFrameSize)
{
    film.h = 0.0135;
    FakeCameraRelative cameraRelative(window);
    links.cameraRelative = &cameraRelative;
    Run([](COGLOptionsDlg& d) {
        wxPGProperty* camera = Item(d.Grid(), LoadAppString(40887));
        ASSERT_NE(camera, nullptr);
        const wxPGChoices& choices = camera->GetChoices();
        // Three vehicles give five entries: entry 0, the vehicles at 1 to 3, and the multibody
        // entry last at 4.
        ASSERT_EQ(choices.GetCount(), 5u);
        EXPECT_EQ(choices.GetLabel(4), "Multibody");
        EXPECT_EQ(choices.GetValue(4), 4);
        EXPECT_EQ(choices.GetLabel(1), LoadAppString(6105) + "1 Car");
        auto* format = ui::FindControlAs<wxChoice>(&d, COGLOptionsDlg::IDC_FORMAT);
        EXPECT_EQ(format->GetSelection(), 1);
        // Entry 1 is selected already, yet choosing it again has to set the frame size checked
        // below.
        ui::drive::Select(format, 1);
        // The camera-relative dialog's choice shows in the list.
        d.OnCameraButton();
        EXPECT_EQ(Item(d.Grid(), LoadAppString(40887))->GetValue().GetLong(), 2);
        ui::drive::Click(ui::FindControl(&d, COGLOptionsDlg::IDC_DIRECTX));
        EXPECT_TRUE(d.m_bDeviceChanged);
        ui::drive::Click(ui::FindControl(&d, ui::IDCANCEL));
    });
    // The frame size acted at once.
    EXPECT_EQ(g_AnimWidth, 720);
    EXPECT_EQ(g_AnimHeight, 540);
    // The size is in the profile too, although the dialog was cancelled.
    EXPECT_EQ(profile.GetInt(L"3DANIMAT", L"CXANIM", 0), 720);
    EXPECT_EQ(device.runs, 1);
}

TEST_F(OGLOptionsTest, FogDistanceInFeetEllipsoidBitAndARefusedDistance)
{
    app.m_nUnitWay = 1;
    SetLengthUnitFactors(true);
    window.options.m_fFogDist = 100;
    Run([](COGLOptionsDlg& d) {
        wxPGProperty* fog = Item(d.Grid(), LoadAppString(40514));
        ASSERT_NE(fog, nullptr);
        // 100 m / 0.3048 = 328.08 ft, shown with one decimal; the unit after the space is cut off.
        EXPECT_EQ(fog->GetValueAsString().BeforeFirst(' '), "328.1");
        d.Grid().Grid()->ChangePropertyValue(Item(d.Grid(), LoadAppString(6265)), wxVariant(true));
        Ok(d);
    });
    // The shown 328.1 ft would convert back to 100.005 m and miss this tolerance, so the unrounded
    // distance has to come back.
    EXPECT_NEAR(window.options.m_fFogDist, 100.0f, 1e-4);
    EXPECT_EQ(g_pRefreshParams->m_RefreshMode, 0x20000u);

    // A distance that is no number keeps the dialog open.
    window.options.m_fFogDist = 100;
    Run([](COGLOptionsDlg& d) {
        // Set in the member directly, past the grid, so that OK itself has to refuse it.
        d.m_dFogDist = std::nan("");
        Ok(d);
        // Still the 0 that Run put there, so OK did not end the dialog.
        EXPECT_EQ(d.GetReturnCode(), 0);
        ui::drive::Click(ui::FindControl(&d, ui::IDCANCEL));
    });
    EXPECT_EQ(window.options.m_fFogDist, 100.0f);
}

} // namespace
