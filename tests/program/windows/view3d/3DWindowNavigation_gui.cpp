/*
 * Drives the 3D window's camera through mouse, commands, the plan view's link, the camera dialog
 * and the dialog that ties it to a vehicle. The camera itself lives in the shared view record, so
 * the tests act on the window or a dialog and then read the result from that record.
 * View3DNavigation shows the window and waits for a clean frame; the two fixtures derived from it
 * add an open dialog or one vehicle. The sign rules matter throughout: a positive PhiX turns right
 * and a positive PhiY looks down, while the camera dialog shows both negated.
 */
#include "kzvlib/KZVResourceHandler.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/D3DCanvas.h"
#include "platform/ui/Driving.h"
#include "platform/ui/UiApp.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/windows/frame/ui/MainFrame.h"
#include "program/windows/planview/PlanViewLinks.h"
#include "program/windows/planview/SceneRendering.h"
#include "program/windows/planview/ui/ColvexViewWnd.h"
#include "program/windows/view3d/CameraNavigation.h"
#include "program/windows/view3d/ui/3DWindow.h"
#include "program/windows/view3d/ui/CamRelDlg.h"
#include "program/windows/view3d/ui/KameraDlg.h"
#include "program/windows/view3d/ui/3DWindowPhoto.h"
#include "program/app/ColvexApp.h"
#include "zeichna/tools/DrawHandler.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/DataSet.h"
#include "program/core/AppHelpers.h"
#include "platform/ui/Modal.h"
#include "tests/program/app/AppTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"
#include "tests/program/windows/view3d/ui/View3DWindowSupport.h"
#include "zeichna/render/fRect.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <vector>

namespace {

using namespace view3d_test;

// The main frame and plan view with the 3D window shown and rendered once.
class View3DNavigation : public View3DWindowTest {
protected:
    View3DNavigation()
        : View3DWindowTest([] {
              // The view record is shared state, so options and camera are put back to their
              // defaults; otherwise a tie or angle set by one test would still be there for the
              // next.
              The3DViewRecord().m_Options = COpenGLOptions();
              The3DViewRecord().m_Camera.Reset();
          })
    {
        // If there is no tool window or it is of another class, window stays null. The tests that
        // use it therefore begin with an ASSERT.
        ToolWindow* tool = ToolWindows().Get(ToolSlot::View3DWnd);
        if (tool) {
            window = dynamic_cast<C3DWindow*>(static_cast<wxWindow*>(tool->NativeWindow()));
            tool->Show(kShow);
        }
        if (window) WaitFor([&] { return window->IsShownOnScreen() && !window->IsSuspended(); });
        Rendered();
    }

    // The pending frame is rendered: the render window is clean again.
    bool Rendered()
    {
        // This also holds at once when nothing was pending, so on its own it does not prove that a
        // frame was drawn. Where that matters, compare GetFramesRendered as well.
        return WaitFor([&] { return window && !window->GetRenderWindow().IsDirty(); });
    }
    C3DCameraParams& Camera() { return The3DViewRecord().m_Camera; }
    void Place(float x, float y, float z, float phiX, float phiY, float f = 0.05f)
    {
        C3DCameraValues v;
        v.m_EyeX = x, v.m_EyeY = y, v.m_EyeZ = z, v.m_PhiX = phiX, v.m_PhiY = phiY, v.m_FocalLength = f;
        // The values go through the window and not straight into the record, so the dialog, the
        // plan view's marker and the redraw take part as they do for a user.
        window->SetCamera(v);
    }

    C3DWindow* window = nullptr;
};

TEST_F(View3DNavigation, DragsPanTurnAndMoveAlongTheViewFromThePress)
{
    ASSERT_NE(window, nullptr);
    wxWindow* canvas = window->GetCanvas();
    Place(0, 0, 2, 0, 0);

    // Plain drag 50 px right: 1 m to the left, i.e. +y when looking along +x.
    ui::drive::MousePress(canvas, {100, 100});
    EXPECT_TRUE(window->IsDragging());
    // Two moves, at 30 and 50 px from the press, must add up to 50 px and 1 m, or 0.02 m per
    // pixel. If the second were counted in full on top of the first, it would be 80 px and 1.6 m.
    ui::drive::MouseMove(canvas, {130, 100}, ui::drive::LeftButton);
    ui::drive::MouseMove(canvas, {150, 100}, ui::drive::LeftButton);
    ui::drive::MouseRelease(canvas, {150, 100});
    EXPECT_FALSE(window->IsDragging());
    EXPECT_NEAR(Camera().m_Eye.x, 0, 1e-5);
    EXPECT_NEAR(Camera().m_Eye.y, 1, 1e-5);
    EXPECT_TRUE(Rendered()) << "the change is drawn";

    // Motion without a press does nothing.
    ui::drive::MouseMove(canvas, {10, 10});
    EXPECT_NEAR(Camera().m_Eye.y, 1, 1e-5);

    // Shift with a 50 mm lens: 50 px turn the view by 3 degrees.
    ui::drive::MousePress(canvas, {100, 100}, ui::drive::LeftButton, wxMOD_SHIFT);
    ui::drive::MouseMove(canvas, {50, 100}, ui::drive::LeftButton);
    ui::drive::MouseRelease(canvas, {50, 100});
    // Dragging 50 px to the left turns the view to the right, at 0.06 degrees per pixel. The eye
    // must stay where the first drag put it.
    EXPECT_NEAR(Camera().m_fPhiX, 3, 1e-3);
    EXPECT_NEAR(Camera().m_Eye.y, 1, 1e-5);

    // Ctrl: 0.1 m per pixel along the view.
    Place(0, 0, 2, 0, 0);
    ui::drive::MousePress(canvas, {100, 100}, ui::drive::LeftButton, wxMOD_CONTROL);
    ui::drive::MouseMove(canvas, {100, 120}, ui::drive::LeftButton);
    ui::drive::MouseRelease(canvas, {100, 120});
    // 20 px down move the eye 2 m forward, along +x at heading 0.
    EXPECT_NEAR(Camera().m_Eye.x, 2, 1e-5);
}

TEST_F(View3DNavigation, ShiftDragWrapsAndWheelMovesAgainstTheView)
{
    ASSERT_NE(window, nullptr);
    wxWindow* canvas = window->GetCanvas();
    Place(0, 0, 2, 0, 179);
    ui::drive::MousePress(canvas, {100, 100}, ui::drive::LeftButton, wxMOD_SHIFT);
    ui::drive::MouseMove(canvas, {100, 50}, ui::drive::LeftButton);
    ui::drive::MouseRelease(canvas, {100, 50});
    // 50 px upwards add 3 degrees: 179 + 3 = 182, which becomes 182 - 360 = -178.
    EXPECT_NEAR(Camera().m_fPhiY, -178, 1e-3) << "past 180 wraps to -180";

    Place(0, 0, 2, 0, 0);
    // One wheel step of -120 moves the eye 1 m back against the view.
    ui::drive::Wheel(canvas, -120);
    EXPECT_NEAR(Camera().m_Eye.x, -1, 1e-5);
    EXPECT_TRUE(Rendered());
}

TEST_F(View3DNavigation, SettersRedrawOnlyOnAChange)
{
    ASSERT_NE(window, nullptr);
    Place(1, 2, 3, 10, 20);
    ASSERT_TRUE(Rendered());
    const int frames = window->GetFramesRendered();

    C3DCameraValues same;
    Camera().GetValues(same);
    window->SetCamera(same);
    // These are the values Place has just stored, so each setter must notice that nothing differs.
    // The dirty flag is read straight after the calls, with no wait in between in which a frame
    // could clear it.
    window->SetEyePosition(1, 2, 3);
    window->SetPhiX(10);
    window->SetFocalLength(0.05f);
    EXPECT_FALSE(window->GetRenderWindow().IsDirty()) << "own values change nothing";
    // "None" and the multibody system have no driver's place.
    window->SetCameraRelativeTo(0, true);
    window->SetCameraRelativeTo(g_nCars + 1, true);
    EXPECT_FALSE(window->GetRenderWindow().IsDirty());
    EXPECT_EQ(Camera().m_Eye, Tensa::Vector3f(1, 2, 3));
    // Takes the tie to the multibody system off again, so the camera is free for the checks that
    // follow.
    window->SetCameraRelativeTo(0, true);

    window->SetEyePosition(1, 2, 7);
    EXPECT_FLOAT_EQ(Camera().m_Eye.z, 7);
    EXPECT_TRUE(Rendered());
    // A clean window alone could mean that nothing was drawn, so the frame counter has to have
    // grown too.
    EXPECT_GT(window->GetFramesRendered(), frames);

    C3DCameraValues nan = same;
    nan.m_PhiY = std::numeric_limits<float>::quiet_NaN();
    window->SetCamera(nan);
    EXPECT_TRUE(std::isnan(Camera().m_fPhiY)) << "a NaN counts as a change";
}

TEST_F(View3DNavigation, ViewCommandsAndThePlanViewsLink)
{
    ASSERT_NE(window, nullptr);
    // A focal length other than the default of 0.05 shows that the view commands keep the current
    // one and change only eye and angles.
    Place(0, 0, 2, 0, 0, 0.035f);
    for (int command = 7052; command <= 7056; ++command) {
        window->OnCommand(command);
        C3DCameraValues expected, now;
        // The expected view is worked out from the same scene extents and focal length, and each
        // of the five commands must leave exactly these values in the record.
        ASSERT_TRUE(StandardView(command, SceneExtents(), 0.035f, expected));
        Camera().GetValues(now);
        EXPECT_EQ(now.m_EyeX, expected.m_EyeX) << command;
        EXPECT_EQ(now.m_EyeY, expected.m_EyeY) << command;
        EXPECT_EQ(now.m_EyeZ, expected.m_EyeZ) << command;
        EXPECT_EQ(now.m_PhiX, expected.m_PhiX) << command;
        EXPECT_EQ(now.m_PhiY, expected.m_PhiY) << command;
        EXPECT_EQ(now.m_FocalLength, 0.035f) << command;
    }

    PlanViewCameraLink& link = PlanViewLinkSlot<PlanViewCameraLink>::Get();
    ASSERT_TRUE(link.HasCamera());
    Place(0, 0, 2, 90, 0);
    // The link gives the heading counter-clockwise from +x, the opposite sense of PhiX, so 90
    // becomes -90.
    EXPECT_DOUBLE_EQ(link.GetHeading(), -90);
    link.MoveCameraSideways(2); // looking along -y, right is -x
    EXPECT_NEAR(Camera().m_Eye.x, -2, 1e-5);
    link.SetEyePosition(5, 6, 2);
    EXPECT_EQ(Camera().m_Eye, Tensa::Vector3f(5, 6, 2));
    EXPECT_EQ(link.GetEyePosition().y, 6);
}

std::vector<uint32_t> PlanViewPixels(CColvexViewWnd& wnd)
{
    std::vector<uint32_t> out;
    // Without a pixel buffer the result is empty. Two empty pictures would compare equal, which is
    // why the marker test first asserts that its reference has content.
    if (const gdi::Bitmap* b = wnd.Buffer().GetPixels())
        for (int32_t y = 0; y < b->Height(); ++y)
            for (int32_t x = 0; x < b->Width(); ++x) out.push_back(b->Pixel(x, y));
    return out;
}

// While the camera is placed in the plan view every camera change erases the
// marker at the old camera and draws it at the new one: drawing it once more
// at the new camera must give back the unmarked plan view.
TEST_F(View3DNavigation, CameraChangesMoveThePlanViewsMarker)
{
    ASSERT_NE(window, nullptr);
    ASSERT_NE(wnd, nullptr);
    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"eye", [&] { window->SetEyePosition(3, -2, 2); }},
        {"heading", [&] { window->SetPhiX(75); }},
        {"focal length", [&] { window->SetFocalLength(0.02f); }},
        {"camera", [&] { Place(-4, 1, 3, -30, 10, 0.05f); }},
        {"reset", [&] { window->ResetCamera(); }},
        {"wheel", [&] { ui::drive::Wheel(window->GetCanvas(), 240); }},
        {"drag",
         [&] {
             ui::drive::MousePress(window->GetCanvas(), {100, 100});
             ui::drive::MouseMove(window->GetCanvas(), {160, 120}, ui::drive::LeftButton);
             ui::drive::MouseRelease(window->GetCanvas(), {160, 120});
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        g_DrawHandler.SetCurrDrawAction(0);
        Place(0, 0, 2, 0, 0);
        // Repaints caused by Place must be finished before the reference picture is taken, or they
        // would later look like a difference made by the marker.
        ui::RunPendingEvents();
        const std::vector<uint32_t> plain = PlanViewPixels(*wnd);
        ASSERT_FALSE(plain.empty());

        g_DrawHandler.SetCurrDrawAction(26);
        // The first drawing of the marker is done by hand; from here on the change under test has
        // to move it. A marker erased at the wrong place would leave pixels behind, and the last
        // comparison in the loop would fail.
        PlanViewLinkSlot<PlanViewCameraLink>::Get().DrawCameraMarker();
        EXPECT_NE(PlanViewPixels(*wnd), plain) << "the marker is shown";
        change.apply();
        EXPECT_NE(PlanViewPixels(*wnd), plain) << "the marker stays shown";
        UpdateCameraMarker();
        EXPECT_EQ(PlanViewPixels(*wnd), plain) << "the marker is at the new camera";
    }
    g_DrawHandler.SetCurrDrawAction(0);

    // Without the camera tool the plan view is left alone.
    const std::vector<uint32_t> plain = PlanViewPixels(*wnd);
    window->SetEyePosition(7, 7, 2);
    EXPECT_EQ(PlanViewPixels(*wnd), plain);
}

// The camera dialog open over the shown 3D window.
class CameraDialog : public View3DNavigation {
protected:
    CKameraDlg* Open()
    {
        if (!window) return nullptr;
        // The command is a toggle, so calling Open while the dialog is already shown would close
        // it.
        window->OnCommand(C3DWindow::ID_CAMERA);
        WaitFor([] { return g_pKameraDlg && g_pKameraDlg->IsShownOnScreen(); });
        return g_pKameraDlg;
    }
    static wxTextCtrl* Edit(int id) { return dynamic_cast<wxTextCtrl*>(ui::FindControl(g_pKameraDlg, id)); }
    static wxString Shown(int id) { return Edit(id)->GetValue().Strip(wxString::both); }
    static double Number(int id)
    {
        double v = 0;
        // Reads the number with a decimal point whatever the user's locale is.
        Shown(id).ToCDouble(&v);
        return v;
    }
    static void Enter(int id, const wxString& text)
    {
        ui::drive::TypeOver(Edit(id), text);
        // An entry takes effect when its field loses the focus, so typing alone is not enough to
        // reach the camera.
        ui::drive::Leave(Edit(id));
    }
    // The unit factor is global. It goes back to 1, which means metres, so that the imperial test
    // does not affect others.
    ~CameraDialog() override { g_m2Ft = 1.0; }
};

TEST_F(CameraDialog, CommandOpensAndClosesItAndItFollowsTheCamera)
{
    ASSERT_NE(window, nullptr);
    Place(1, 2, 3, 30, -10);
    ASSERT_NE(Open(), nullptr);
    EXPECT_NE(ToolWindows().Get(ToolSlot::CameraDlg), nullptr);
    EXPECT_EQ(Shown(CKameraDlg::IDC_EYE_X), "1.00");
    EXPECT_EQ(Shown(CKameraDlg::IDC_HORIZONTAL), "-30.0") << "the azimuth is -PHI_X";
    EXPECT_EQ(Shown(CKameraDlg::IDC_VERTICAL), "10.0");
    EXPECT_EQ(Shown(CKameraDlg::IDC_FOCAL), "50");

    // A drag in the window shows at once in the dialog.
    ui::drive::MousePress(window->GetCanvas(), {100, 100});
    ui::drive::MouseMove(window->GetCanvas(), {150, 100}, ui::drive::LeftButton);
    ui::drive::MouseRelease(window->GetCanvas(), {150, 100});
    // The fields show two decimals, so the text can be off by up to 0.005; the tolerance is just
    // above that.
    EXPECT_NEAR(Number(CKameraDlg::IDC_EYE_X), Camera().m_Eye.x, 0.006);
    EXPECT_NEAR(Number(CKameraDlg::IDC_EYE_Y), Camera().m_Eye.y, 0.006);
    // At a heading of 30 degrees a sideways drag also moves the eye along x. This shows that it
    // did move, so the two comparisons above are not met by an unchanged camera.
    EXPECT_NE(Number(CKameraDlg::IDC_EYE_X), 1.0);

    window->OnCommand(C3DWindow::ID_CAMERA);
    EXPECT_EQ(g_pKameraDlg, nullptr);
    // The dialog pointer is null straight away, but the entry in the tool window table is waited
    // for.
    EXPECT_TRUE(WaitFor([] { return ToolWindows().Get(ToolSlot::CameraDlg) == nullptr; }));
    ASSERT_NE(Open(), nullptr) << "and opens again";
}

TEST_F(CameraDialog, EntriesWrapClampAndReachTheCamera)
{
    ASSERT_NE(window, nullptr);
    Place(0, 0, 2, 0, 0);
    ASSERT_NE(Open(), nullptr);
    // Angles to the side wrap, so 200 becomes 200 - 360 = -160, and the camera gets the negated
    // 160. Vertical angles are clamped instead: 95 becomes 89 and is stored as -89.
    Enter(CKameraDlg::IDC_HORIZONTAL, "200");
    EXPECT_EQ(Shown(CKameraDlg::IDC_HORIZONTAL), "-160.0");
    EXPECT_FLOAT_EQ(Camera().m_fPhiX, 160);
    Enter(CKameraDlg::IDC_VERTICAL, "95");
    EXPECT_EQ(Shown(CKameraDlg::IDC_VERTICAL), "89.0");
    EXPECT_FLOAT_EQ(Camera().m_fPhiY, -89);
    // The field is in millimetres and the record in metres, so 35 is stored as 0.035.
    Enter(CKameraDlg::IDC_FOCAL, "35");
    EXPECT_FLOAT_EQ(Camera().m_fFocalLength, 0.035f);
    Enter(CKameraDlg::IDC_EYE_Z, "4.5");
    EXPECT_EQ(Camera().m_Eye, Tensa::Vector3f(0, 0, 4.5f));
    EXPECT_TRUE(Rendered());

    // Apply takes all six at once.
    ui::drive::TypeOver(Edit(CKameraDlg::IDC_EYE_X), "7");
    ui::drive::Click(ui::FindControl(g_pKameraDlg, CKameraDlg::IDC_APPLY));
    EXPECT_FLOAT_EQ(Camera().m_Eye.x, 7);
    EXPECT_FLOAT_EQ(Camera().m_fPhiX, 160);
}

TEST_F(CameraDialog, SpinStepsAndImperialUnits)
{
    ASSERT_NE(window, nullptr);
    // Set before the dialog opens, so its fields are filled in feet from the start: 1 m is shown
    // as 3.28.
    g_m2Ft = 3.2808399;
    Place(1, 0, 2, 0, 0);
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Shown(CKameraDlg::IDC_EYE_X), "3.28");
    Enter(CKameraDlg::IDC_EYE_Y, "10");
    EXPECT_NEAR(Camera().m_Eye.y, 3.048, 1e-5) << "the record holds metres";

    struct Case {
        int edit, spin;
        double step; // display units
    } cases[] = {
        {CKameraDlg::IDC_HORIZONTAL, CKameraDlg::IDC_HORIZONTAL_SPIN, 0.5},
        {CKameraDlg::IDC_VERTICAL, CKameraDlg::IDC_VERTICAL_SPIN, 0.1},
        {CKameraDlg::IDC_EYE_X, CKameraDlg::IDC_EYE_X_SPIN, 0.01},
        {CKameraDlg::IDC_FOCAL, CKameraDlg::IDC_FOCAL_SPIN, 1},
    };
    for (const Case& c : cases) {
        const double before = Number(c.edit);
        ui::drive::Spin(dynamic_cast<wxSpinButton*>(ui::FindControl(g_pKameraDlg, c.spin)), +1);
        // Only the size of the step is compared, so the direction in which the value moves is left
        // open.
        EXPECT_NEAR(std::abs(Number(c.edit) - before), c.step, 1e-6) << c.edit;
    }
    EXPECT_NEAR(Camera().m_fFocalLength, 0.051, 1e-6) << "a spin step reaches the camera";
    // The step is 0.01 ft, so the camera moves by 0.01 / 3.2808399, about 0.003 m.
    EXPECT_NEAR(Camera().m_Eye.x, 1 + 0.01 / 3.2808399, 1e-5);
}

TEST_F(CameraDialog, CameraFilesReachTheViewOnlyThroughApply)
{
    ASSERT_NE(window, nullptr);
    test_support::TempFolder folder;
    Place(1, 2, 3, 40, -5, 0.07f);
    ASSERT_NE(Open(), nullptr);
    {
        // Stands in for the user at the file dialog: it answers OK and supplies the chosen path.
        // Without it the modal dialog would wait for input.
        ui::ScopedModalAnswer answer([](wxDialog&) { return wxID_OK; });
        answer.Choose(folder.Wide("view.xml"));
        EXPECT_TRUE(g_pKameraDlg->OnSysCommand(CKameraDlg::ID_SAVE_CAMERA));
        EXPECT_EQ(answer.Count(), 1);
    }
    ASSERT_TRUE(std::filesystem::exists(folder / "view.xml"));

    // Moves the camera away from the saved values, so that what the dialog shows after loading can
    // come only from the file.
    Place(0, 0, 2, 0, 0);
    {
        ui::ScopedModalAnswer answer([](wxDialog&) { return wxID_OK; });
        answer.Choose(folder.Wide("missing.xml"));
        g_pKameraDlg->OnSysCommand(CKameraDlg::ID_LOAD_CAMERA);
        EXPECT_EQ(Shown(CKameraDlg::IDC_EYE_X), "0.00") << "an unreadable file changes nothing";
        answer.Choose(folder.Wide("view.xml"));
        g_pKameraDlg->OnSysCommand(CKameraDlg::ID_LOAD_CAMERA);
    }
    // Loading fills the fields alone, with PhiX 40 shown as -40. The view still stands at (0, 0,
    // 2) until Apply is clicked.
    EXPECT_EQ(Shown(CKameraDlg::IDC_EYE_X), "1.00");
    EXPECT_EQ(Shown(CKameraDlg::IDC_HORIZONTAL), "-40.0");
    EXPECT_EQ(Camera().m_Eye, Tensa::Vector3f(0, 0, 2)) << "loading alone leaves the view";
    ui::drive::Click(ui::FindControl(g_pKameraDlg, CKameraDlg::IDC_APPLY));
    EXPECT_EQ(Camera().m_Eye, Tensa::Vector3f(1, 2, 3));
    EXPECT_FLOAT_EQ(Camera().m_fPhiX, 40);
    EXPECT_FLOAT_EQ(Camera().m_fFocalLength, 0.07f);
    EXPECT_FALSE(g_pKameraDlg->OnSysCommand(0xF060)) << "other window commands go to the default";
}

// One vehicle 1.8 m wide standing at (10, 5, 0), heading 0.
class CameraRelative : public View3DNavigation {
protected:
    CameraRelative()
    {
        // The base fixture has already opened the window at this point, so the vehicle is added
        // while the window is shown.
        ResetCars();
        g_nCars = 1;
        CCar& car = g_Cars[0];
        car.m_dWidth = 1.8;
        car.m_Colors[0] = 0x0000FF; // red
        CDataSet* set = car.CreateDataSet();
        set->pos = Tensa::Vector3d(10, 5, 0);
        car.AddDataSetAtEnd(set);
    }
    ~CameraRelative() override { ResetCars(); }
    static void ResetCars()
    {
        // Each vehicle is destroyed and built again in its place in the global array, which brings
        // back its default state with an empty history. This is done before and after the test, so
        // vehicles do not pass from one test to another.
        for (CCar& car : g_Cars) {
            car.~CCar();
            new (&car) CCar();
        }
        g_nCars = 0;
    }
    // The dialog filled as the user would, then OK.
    void Choose(int relative, bool driversView, int target = 0)
    {
        GUI::CCamRelDlg dialog(window);
        // Called by hand because the dialog is not shown modally here; the controls are then
        // filled before anything is selected in them.
        dialog.InitDialog();
        ui::drive::Select(dialog.GetDlgItem(GUI::CCamRelDlg::IDC_RELATIVE), relative);
        ui::drive::Select(dialog.GetDlgItem(GUI::CCamRelDlg::IDC_TARGET), target);
        if (driversView) ui::drive::Click(dialog.GetDlgItem(GUI::CCamRelDlg::IDC_DRIVERS_VIEW));
        // A click flips the box, so the outcome depends on the state the dialog gave it. The test
        // reads the pitch and roll flag after its first Choose alone.
        ui::drive::Click(dialog.GetDlgItem(GUI::CCamRelDlg::IDC_PITCH_ROLL));
        if (relative == 1) {
            EXPECT_EQ(dialog.GetDlgItem(GUI::CCamRelDlg::IDC_RELATIVE)->GetForegroundColour(), wxColour(255, 0, 0))
                << "the list in the vehicle's colour";
        }
        dialog.OnOK();
    }
};

TEST_F(CameraRelative, DriversViewPlacesTheEyeOnlyForAVehicle)
{
    ASSERT_NE(window, nullptr);
    Place(0, 0, 2, 30, 0);
    {
        GUI::CCamRelDlg dialog(window);
        dialog.InitDialog();
        auto* relative = dynamic_cast<wxChoice*>(dialog.GetDlgItem(GUI::CCamRelDlg::IDC_RELATIVE));
        // With one vehicle the entries are none, the vehicle and the multibody system. The target
        // list has one fewer, as the multibody system is not offered there.
        ASSERT_EQ(relative->GetCount(), 3u);
        EXPECT_EQ(relative->GetString(2), "Multibody");
        EXPECT_EQ(dynamic_cast<wxChoice*>(dialog.GetDlgItem(GUI::CCamRelDlg::IDC_TARGET))->GetCount(), 2u);
    }

    // "Multibody" stores n + 1 and does not move the camera; nor does "none".
    Choose(2, true);
    EXPECT_EQ(Camera().m_nRelMode, 2);
    EXPECT_TRUE(Camera().m_bPitchRoll);
    EXPECT_EQ(Camera().m_Eye, Tensa::Vector3f(0, 0, 2));
    Choose(0, true);
    EXPECT_EQ(Camera().m_nRelMode, 0);
    EXPECT_EQ(Camera().m_Eye, Tensa::Vector3f(0, 0, 2));

    // Without the driver's view only the tie is stored.
    Choose(1, false, 1);
    EXPECT_EQ(Camera().m_nRelMode, 1);
    EXPECT_EQ(Camera().m_nTargetMode, 1);
    EXPECT_EQ(Camera().m_Eye, Tensa::Vector3f(0, 0, 2));

    // The driver's view takes its tilt from this profile entry, so an unusual 7 shows up as PhiY
    // below.
    profile.WriteInt(L"3DANIMAT", L"INCLREL", 7);
    Choose(1, true);
    // The vehicle stands at (10, 5, 0) with heading 0, so the eye is 0.3 m behind its origin, 0.45
    // m to the left, a quarter of the 1.8 m width, and 1.2 m up. The heading of 30 set by Place is
    // replaced by 0.
    EXPECT_NEAR(Camera().m_Eye.x, 9.7, 1e-5);
    EXPECT_NEAR(Camera().m_Eye.y, 5.45, 1e-5);
    EXPECT_NEAR(Camera().m_Eye.z, 1.2, 1e-5);
    EXPECT_EQ(Camera().m_fPhiX, 0);
    EXPECT_EQ(Camera().m_fPhiY, 7);
    EXPECT_FLOAT_EQ(Camera().m_fFocalLength, 0.035f);
    EXPECT_TRUE(Rendered());

    // The second argument chooses between looking forwards and backwards; false turns PhiX to 180.
    window->SetCameraRelativeTo(1, false);
    EXPECT_EQ(Camera().m_fPhiX, 180) << "looking backwards";
}

} // namespace
