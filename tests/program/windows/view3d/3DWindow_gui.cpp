/*
 * Covers the 3D window as a whole: how it is made, placed, shown, resized, closed and told to
 * draw, and how dialogs, the status panel and the collision wizard reach it. Rendering follows a
 * dirty flag: changes set it, later events draw one frame, and the frame counter tells the tests
 * that this has happened. Most checks therefore read the counter, ask for a redraw and wait. The
 * last fixtures put the window on an OpenGL device with a good, a missing or a damaged sky picture
 * and compare pixels of the first frame.
 */
#include "kzvlib/KZVResourceHandler.h"
#include "platform/d3d/GLDevice.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/D3DCanvas.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/core/AxleLoads.h"
#include "program/core/ProgramState.h"
#include "program/core/SceneDrawing.h"
#include "program/core/RefreshParams.h"
#include "program/core/AppFrameLink.h"
#include "program/app/ProgramLinks.h"
#include "program/windows/collision/WizardPage.h"
#include "program/windows/frame/ui/MainFrame.h"
#include "program/windows/frame/ui/OGLOptionsDlg.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/ui/ColvexViewWnd.h"
#include "program/model/render3d/Mesh.h"
#include "program/scene/Camera.h"
#include "program/scene/Label.h"
#include "program/scene/RenderWindow.h"
#include "program/windows/view3d/ui/3DWindow.h"
#include "tests/program/app/AppTestSupport.h"
#include "tests/program/windows/view3d/ui/View3DWindowSupport.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"
#include "tests/program/windows/planview/ToolTestSupport.h"
#include "tests/support/ImageBytes.h"
#include "tests/support/TempFolder.h"

#include <wx/choice.h>
#include <wx/utils.h>

#include <functional>

namespace {

using namespace view3d_test;

class View3DWindow : public View3DWindowTest {
protected:
    View3DWindow() { Settle(); }
};

TEST_F(View3DWindow, IsMadeHiddenWithItsBarsAndCloseOnlyHides)
{
    ASSERT_NE(wnd, nullptr);
    C3DWindow* window = Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(g_p3DWindow, window);
    EXPECT_FALSE(window->IsShown());
    EXPECT_NE(window->GetSceneManager(), nullptr);
    EXPECT_NE(window->GetEngineCamera(), nullptr);
    EXPECT_NE(window->GetGround(), nullptr);
    EXPECT_NE(window->GetVehicleRoot(), nullptr);
    EXPECT_EQ(window->GetSceneManager()->m_nAmbient, 0x25252525u);
    EXPECT_EQ(refact::GetMeshSceneRoot(), window->GetSceneManager()->GetRootNode()) << "models hang below the scene";

    ui::CommandBars* bars = window->GetCommandBars();
    ASSERT_NE(bars, nullptr);
    EXPECT_NE(KZVLib::FindMenuBar(*bars), nullptr) << "menu 104 from the language file";
    EXPECT_NE(bars->FindControl(C3DWindow::ID_OPTIONS), nullptr);

    wxChoice* fe = window->GetFEResultCombo();
    ASSERT_NE(fe, nullptr);
    ASSERT_EQ(fe->GetCount(), 19u);
    EXPECT_EQ(fe->GetSelection(), C3DWindow::kFirstFEEntry);
    EXPECT_EQ(fe->GetStringSelection(), "Strains (I)");
    EXPECT_EQ(fe->GetString(18), "Parts");
    // The item data is not the same as the index: the entry at index 18 carries 19, so code that
    // acts on a choice must read the data.
    EXPECT_EQ(reinterpret_cast<intptr_t>(fe->GetClientData(18)), 19) << "Parts carries 19, not 18";

    ASSERT_NE(ShowWindow(), nullptr);
    EXPECT_TRUE(window->IsShown());
    window->Close();
    Settle();
    EXPECT_FALSE(window->IsShown());
    EXPECT_EQ(g_p3DWindow, window) << "closing only hides";
    // Closing stores the window's place. The default given here equals the empty place, so the
    // check fails both for a missing entry and for one that was not filled.
    EXPECT_NE(profile.GetString(L"PARAMETERS", L"3DWND", L"0 0 0 0"), L"0 0 0 0");
}

TEST_F(View3DWindow, FirstShowWithoutAStoredPlaceTakesTheLowerHalfOfTheView)
{
    ASSERT_NE(wnd, nullptr);
    // Four zeros stand for no stored place, which makes the window work out its own.
    profile.WriteString(L"PARAMETERS", L"3DWND", L"0 0 0 0");
    C3DWindow* window = ShowWindow();
    ASSERT_NE(window, nullptr);
    const wxPoint origin = wnd->ClientToScreen(wxPoint(0, 0));
    const wxSize view = wnd->GetClientSize();
    const wxRect placed = window->GetScreenRect();
    EXPECT_EQ(placed.width, view.x);
    // Half the view's height, taken as a screen row, down to the view's bottom.
    EXPECT_EQ(placed.y, view.y / 2);
    // With the view's origin at screen row 100 and a height of 600, the top is at row 300 and the
    // bottom at 700, so the window is 400 high, not 300.
    EXPECT_EQ(placed.y + placed.height, origin.y + view.y);
}

TEST_F(View3DWindow, CtrlShiftWTogglesWireframeAndWAloneDoesNothing)
{
    C3DWindow* window = ShowWindow();
    ASSERT_NE(window, nullptr);
    // A reference into the view's record, so the later checks see each change without fetching it
    // again.
    int32_t& wireframe = The3DViewRecord().m_Options.m_bWireFrame;
    ASSERT_EQ(wireframe, 0);
    ui::drive::PressKey(window->GetCanvas(), 'W');
    // The key alone and the key with just one of the two modifiers must both leave the option as
    // it is.
    ui::drive::PressKey(window->GetCanvas(), 'W', true, false);
    EXPECT_EQ(wireframe, 0);
    ui::drive::PressKey(window->GetCanvas(), 'W', true, true);
    EXPECT_EQ(wireframe, 1);
    Settle();
    // The key changes the option; the camera takes it over when the next frame is drawn, hence
    // Settle() first. Mode 2 is wireframe and 3 is filled.
    EXPECT_EQ(window->GetEngineCamera()->GetPolygonMode(), 2) << "the next frame draws wireframe";
    ui::drive::PressKey(window->GetCanvas(), 'W', true, true);
    EXPECT_EQ(wireframe, 0);
    Settle();
    EXPECT_EQ(window->GetEngineCamera()->GetPolygonMode(), 3);
}

TEST_F(View3DWindow, RendersOnlyWhenDirtyAndOnceForTwoRedraws)
{
    C3DWindow* window = ShowWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitFor([&] { return window->GetFramesRendered() > 0; })) << "the first show renders";
    Settle();
    const int frames = window->GetFramesRendered();
    // This causes a paint event but does not set the dirty flag, and without the flag no frame is
    // rendered.
    window->GetCanvas()->Refresh();
    Settle();
    EXPECT_EQ(window->GetFramesRendered(), frames) << "a paint of an unchanged view renders nothing";
    // Both calls come before any event runs and set the same flag, so they end in a single frame.
    window->Redraw();
    window->Redraw();
    Settle();
    EXPECT_EQ(window->GetFramesRendered(), frames + 1);
    EXPECT_FALSE(window->GetRenderWindow().IsDirty());
}

TEST_F(View3DWindow, PlaybackAdvancesByTheSpeedAndWraps)
{
    C3DWindow* window = ShowWindow();
    ASSERT_NE(window, nullptr);
    dx::RenderWindow& target = window->GetRenderWindow();
    window->StartAnimation();
    // The range is set by hand after the start. No events are run from here on, so the time moves
    // just by the direct calls below.
    window->m_tStart = 1.0;
    window->m_tEnd = 3.0;
    window->m_tAnim = 2.9;
    window->m_dSpeed = 1.0 / 10;
    target.SetDirty(false);
    dx::FrameEvent event;
    event.m_dTimeSinceLastFrame = 0.5;
    EXPECT_TRUE(window->OnFrameStarted(event));
    // 2.9 + 0.5 * 0.1 = 2.95, still inside the range. The later step of 1.0 s would give 3.05,
    // which is past 3.0 and goes back to the start.
    EXPECT_DOUBLE_EQ(window->m_tAnim, 2.95);
    // Each step asks for a new frame by setting the flag, and further steps are refused until it
    // is cleared. A slow display thus slows the playback instead of skipping ahead.
    EXPECT_TRUE(target.IsDirty());
    // A frame still waiting to be drawn takes no time step.
    EXPECT_TRUE(window->OnFrameStarted(event));
    EXPECT_DOUBLE_EQ(window->m_tAnim, 2.95);
    target.SetDirty(false);
    event.m_dTimeSinceLastFrame = 1.0;
    window->OnFrameStarted(event);
    EXPECT_DOUBLE_EQ(window->m_tAnim, 1.0) << "past the end it starts again";

    window->StopAnimation();
    target.SetDirty(false);
    window->OnFrameStarted(event);
    EXPECT_DOUBLE_EQ(window->m_tAnim, 1.0) << "not playing: the time stands";
    EXPECT_FALSE(target.IsDirty());
}

TEST_F(View3DWindow, EachFrameFillsTheStatusPanelAndTheFEComboReachesTheModel)
{
    struct Model : StatusFEModel {
        // -1 is not an item value used here, so it shows whether the model was called at all.
        intptr_t mode = -1;
        void SetDisplayMode(intptr_t m) override { mode = m; }
    } model;
    struct Frame : AppFrameLink {
        double GetTimeEdit(bool) override { return 1.25; }
    } timeEdit;
    // The link and the model are local objects, so both are taken out again before the test ends.
    SetFrameLink(&timeEdit);
    C3DWindow* window = ShowWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->StatusOverlay().GetStatusPanel(), nullptr) << "the window makes the panels";
    window->StatusOverlay().SetFEModel(&model);
    const int frames = window->GetFramesRendered();
    window->Redraw();
    ASSERT_TRUE(WaitFor([&] { return window->GetFramesRendered() > frames; }));
    EXPECT_EQ(window->StatusOverlay().GetStatusLabel(1)->GetText(), L"t=1.250 s");

    wxChoice* combo = window->GetFEResultCombo();
    ASSERT_NE(combo, nullptr);
    combo->SetSelection(int(combo->GetCount()) - 1);
    // Setting the selection from code sends no event in wxWidgets, so the handler is called
    // directly.
    window->OnFEResultSelected();
    EXPECT_EQ(model.mode, 19) << "\"Parts\" carries item data 19";
    window->StatusOverlay().SetFEModel(nullptr);
    SetFrameLink(nullptr);
}

TEST_F(View3DWindow, ResizeBurstSuspendsRenderingUntilItEnds)
{
    C3DWindow* window = ShowWindow();
    ASSERT_NE(window, nullptr);
    int frames = window->GetFramesRendered();
    // A burst of size events as a drag of the border gives them.
    for (int i = 1; i <= 3; ++i) {
        // The sizes differ, 310 x 205, 320 x 210 and 330 x 215, so each event is a real change.
        window->OnSizeEvent(300 + 10 * i, 200 + 5 * i);
        EXPECT_TRUE(window->IsSuspended());
        // Tries the ways a frame could start, a redraw, the timer, a paint and the queued events.
        // None may render while the window is suspended.
        window->Redraw();
        window->OnTimer();
        window->OnPaint();
        ui::RunPendingEvents();
    }
    EXPECT_EQ(window->GetFramesRendered(), frames) << "nothing renders during the burst";
    ASSERT_TRUE(WaitFor([&] { return !window->IsSuspended(); }));
    ASSERT_TRUE(WaitFor([&] { return window->GetFramesRendered() > frames; }));
    Settle();
    // The three redraws asked for during the burst are not lost; they are merged into this one
    // frame.
    EXPECT_EQ(window->GetFramesRendered(), frames + 1) << "one frame when the burst ended";

    // The real thing: the last frame has the canvas's final size.
    const wxSize size = window->GetClientSize() + wxSize(40, 30);
    // The window ends 20 pixels smaller than size in both directions, since the last round takes
    // off 10 * 2.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(ui::drive::ResizeClient(window, size - wxSize(10 * i, 10 * i)));
    frames = window->GetFramesRendered();
    // Both conditions are needed: the end of the burst allows drawing again, and the cleared flag
    // shows that the frame with the new size has been drawn.
    ASSERT_TRUE(WaitFor([&] { return !window->IsSuspended() && !window->GetRenderWindow().IsDirty(); }));
    const wxSize canvas = window->GetCanvas()->GetClientSize();
    // Compared with the canvas and not with the requested size, because the canvas is what the
    // frame has to fill.
    EXPECT_EQ(window->GetRenderWindow().GetWidth(), canvas.x);
    EXPECT_EQ(window->GetRenderWindow().GetHeight(), canvas.y);
}

TEST_F(View3DWindow, StatusBarShowsEachRefreshWhileIdleAndEverySixtiethWhilePlaying)
{
    C3DWindow* window = ShowWindow();
    ASSERT_NE(window, nullptr);
    StatusTexts status;
    window->TakeRefreshDuration(0.02);
    // 0.02 s is 20.0 ms, and 1 / 0.02 gives 50 frames a second.
    EXPECT_EQ(status.Last(), L"** 3D Refresh: 20.0 ms, 50.0 fps");
    window->StartAnimation();
    // Cleared after the start, so that the idle text above is not taken for one written while
    // playing. The 59 calls stay silent and the 60th writes.
    status.texts.clear();
    for (int i = 0; i < 59; ++i) window->TakeRefreshDuration(0.025);
    EXPECT_TRUE(status.texts.empty());
    window->TakeRefreshDuration(0.025);
    EXPECT_EQ(status.Last(), L"** 3D Refresh: 25.0 ms, 40.0 fps");
    window->StopAnimation();
}

TEST_F(View3DWindow, ChangesOfTheDrawingRepaintItOnlyWhileShown)
{
    C3DWindow* window = ShowWindow();
    ASSERT_NE(window, nullptr);
    Zeichna::Block* block = g_DxfDraw.GetMainBlock();
    ASSERT_NE(block, nullptr);
    const Tensa::AxisAlignedBox3f box(Tensa::Vector3f(0, 0, 0), Tensa::Vector3f(1, 1, 0));
    // The flag may still be set from the first show. Clearing it makes the next check depend on
    // the change of the block alone.
    window->GetRenderWindow().SetDirty(false);
    block->Redraw(box, nullptr, false);
    EXPECT_TRUE(window->GetRenderWindow().IsDirty());
    window->Hide();
    // The events of hiding are run before the flag is cleared, so anything they mark is not
    // mistaken for the block's change.
    Settle();
    window->GetRenderWindow().SetDirty(false);
    block->Redraw(box, nullptr, false);
    EXPECT_FALSE(window->GetRenderWindow().IsDirty());
}

TEST_F(View3DWindow, TheProgramResetReleasesItsDeviceObjectsAndTheNextFrameMakesThemAgain)
{
    C3DWindow* window = ShowWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitFor([&] { return window->GetFramesRendered() > 0; }));
    ASSERT_NE(window->GetRenderWindow().GetRenderSurface(), nullptr);
    ProgramLinks().ReleaseDeviceTextures3D();
    // The window itself stays; just its surface is released. The next frame has to notice the null
    // surface and make a new one before it draws.
    EXPECT_EQ(window->GetRenderWindow().GetRenderSurface(), nullptr);
    const int frames = window->GetFramesRendered();
    window->Redraw();
    ASSERT_TRUE(WaitFor([&] { return window->GetFramesRendered() > frames; }));
    EXPECT_NE(window->GetRenderWindow().GetRenderSurface(), nullptr);
}

TEST_F(View3DWindow, OptionsAndLightsWorkOnCopiesTakenBackOnOK)
{
    C3DWindow* window = Window();
    ASSERT_NE(window, nullptr);
    CView3DRecord& record = window->Record();
    // The dialog shows the speed as a ratio, so 0.1 has to survive the way to 10:1 and back. Both
    // answers must leave it unchanged.
    window->m_dSpeed = 1.0 / 10;
    record.m_Options.m_bSky = 0;
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        // Answers the dialog without user input for the rest of this round, and checks that it is
        // the options dialog that opens.
        ui::ScopedModalAnswer answer([ok](wxDialog& d) {
            EXPECT_NE(dynamic_cast<COGLOptionsDlg*>(&d), nullptr);
            return ok ? wxID_OK : wxID_CANCEL;
        });
        window->OnCommand(C3DWindow::ID_OPTIONS);
        EXPECT_DOUBLE_EQ(window->m_dSpeed, 0.1) << "the ratio 10:1 comes back as it went";
        EXPECT_EQ(record.m_Options.m_bSky, 0);
    }

    LightSourceParams before[8];
    // The lights are part of the view's record, so the originals are kept for comparison and put
    // back at the end.
    std::copy(std::begin(record.m_Lights), std::end(record.m_Lights), before);
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        SetLightDialog([ok](wxWindow*, LightSourceParams(&lights)[8]) {
            // The change is made in the array passed to the dialog. The result decides whether it
            // reaches the record: a light that was off stays off after a cancel and is on after
            // OK.
            lights[7].enabled = lights[7].enabled ? 0 : 1;
            return ok;
        });
        window->OnCommand(C3DWindow::ID_LIGHTS);
        EXPECT_EQ(record.m_Lights[7].enabled, ok ? 1 - before[7].enabled : before[7].enabled);
    }
    SetLightDialog(nullptr);
    // Run once more with no light dialog installed, a state the command has to cope with.
    window->OnCommand(C3DWindow::ID_LIGHTS);
    std::copy(std::begin(before), std::end(before), record.m_Lights);
}

TEST_F(View3DWindow, TheCollisionWizardReachesTheWindowsCamera)
{
    C3DWindow* window = Window();
    ASSERT_NE(window, nullptr);
    WizardView3D* wizard = GetWizardView3D();
    // The wizard reaches the window through this interface alone; the test then looks at the
    // window's record to see that both work on the same camera.
    ASSERT_NE(wizard, nullptr);
    C3DCameraParams& camera = window->Record().m_Camera;
    camera.m_nRelMode = 0;
    wizard->SetRelativeVehicle(2);
    EXPECT_EQ(camera.m_nRelMode, 2);
    // A new reference vehicle also marks the camera as changed, not just the stored number.
    EXPECT_TRUE(camera.m_bChanged);
    EXPECT_EQ(wizard->GetRelativeVehicle(), 2);
    wizard->SetConstantRotation(true);
    EXPECT_TRUE(camera.m_bConstRotation);
    wizard->Show(true);
    // Showing takes effect through events and is waited for, while hiding is visible as soon as
    // the call returns.
    EXPECT_TRUE(WaitFor([&] { return window->IsShown(); }));
    wizard->Show(false);
    EXPECT_FALSE(window->IsShown());
    // The camera belongs to the view's record, so the wizard's settings are undone here.
    camera.Reset();
}

} // namespace

namespace {

// The program's device on OpenGL, and a sky picture, before the window is made.
struct OpenGLWithSky {
    // With kMissing no file is written at all; with kDamaged the file exists but holds text, so
    // opening works and decoding fails.
    enum Sky { kPicture, kMissing, kDamaged };
    explicit OpenGLWithSky(Sky kind)
    {
        if (kind == kPicture)
            folder.Write("sky.png", test_support::Png(4, 4, false, [](uint32_t, uint32_t) { return kSky; }));
        if (kind == kDamaged) folder.Write("sky.png", "no picture at all");
        sky = folder.Wide(kind == kMissing ? "missing.png" : "sky.png");
        saved = g_pSkyTexturePath;
        // Points the program at a member of this object. The destructor restores the old pointer
        // before the string is destroyed.
        g_pSkyTexturePath = &sky;
    }
    ~OpenGLWithSky() { g_pSkyTexturePath = saved; }

    // All pixels of the picture have this colour, so the result does not depend on which part of
    // the sky the camera sees or on filtering.
    static constexpr uint32_t kSky = 0xFF3080C0;
    d3d::ScopedGLDirect3D gl;
    test_support::TempFolder folder;
    std::wstring sky;
    std::wstring* saved = nullptr;
};

// The device and the sky path come first in the list of bases, so they exist before the window
// that needs them is made and are destroyed after it.
class View3DOnOpenGL : public OpenGLWithSky, public View3DWindow {
protected:
    explicit View3DOnOpenGL(Sky kind = kPicture) : OpenGLWithSky(kind) {}

    // The colours (0xRRGGBB) of the canvas's top row and of a row near its bottom.
    bool ReadRows(C3DWindow& window, uint32_t& top, uint32_t& bottom)
    {
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        // ReadBack() can fail or give an empty size at first, so it is repeated until there is a
        // picture. The outputs are left untouched if that does not happen in time.
        if (!WaitFor([&] { return window.GetCanvas()->ReadBack(pixels, w, h) && w > 0 && h > 0; })) return false;
        top = pixels[size_t(w / 2)] & 0xFFFFFF;
        // The third row from the bottom, in the middle column. For a canvas of 320 x 200 that is
        // 197 * 320 + 160 = 63200.
        bottom = pixels[size_t(h - 3) * w + w / 2] & 0xFFFFFF;
        return true;
    }
};

class View3DWithoutSky : public View3DOnOpenGL {
protected:
    View3DWithoutSky() : View3DOnOpenGL(kMissing) {}
};

class View3DWithDamagedSky : public View3DOnOpenGL {
protected:
    View3DWithDamagedSky() : View3DOnOpenGL(kDamaged) {}
};

// Red and blue are both 49 (0x31), so the value reads the same in Windows and in pixel byte order.
constexpr uint32_t kGround = 0x31AA31; // RGB(49, 170, 49)

TEST_F(View3DOnOpenGL, TheFirstFrameShowsTheSkyAboveAndTheGroundBelowTheHorizon)
{
    C3DWindow* window = ShowWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitFor([&] { return window->GetFramesRendered() > 0; }));
    uint32_t top = 0, bottom = 0;
    ASSERT_TRUE(ReadRows(*window, top, bottom));
    // kSky has an opaque top byte that ReadRows() masks off, so it is masked here as well.
    EXPECT_EQ(top, OpenGLWithSky::kSky & 0xFFFFFF);
    EXPECT_EQ(bottom, kGround);
}

TEST_F(View3DWithoutSky, TheFirstFrameShowsTheBackgroundAboveTheHorizon)
{
    C3DWindow* window = ShowWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitFor([&] { return window->GetFramesRendered() > 0; }));
    uint32_t top = 0, bottom = 0;
    ASSERT_TRUE(ReadRows(*window, top, bottom));
    // A missing picture is no error for the drawing: the frame is still made, with the ground
    // unchanged and the plain background where the sky would be.
    EXPECT_EQ(top, 0xFFFFFFu) << "the background colour, white";
    EXPECT_EQ(bottom, kGround);
}

TEST_F(View3DWithDamagedSky, SaysSoOnceAndShowsTheBackground)
{
    C3DWindow* window = ShowWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitFor([&] { return window->GetFramesRendered() > 0; }));
    uint32_t top = 0, bottom = 0;
    ASSERT_TRUE(ReadRows(*window, top, bottom));
    EXPECT_EQ(top, 0xFFFFFFu);
    EXPECT_EQ(bottom, kGround);
    int said = 0;
    // Other messages may have been shown too, so just those that mention the sky are counted.
    for (const fw::MessageRecord& m : messages.service.shown)
        if (m.text.find(L"sky") != std::wstring::npos) {
            ++said;
            EXPECT_EQ(m.text, L"Could not load sky texture:\n" + sky + L".");
        }
    // The count is taken after at least one complete frame; the failed load must not be reported
    // again with further draws.
    EXPECT_EQ(said, 1);
}

} // namespace
