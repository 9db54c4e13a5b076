/*
 * Drives the 3D window's background photograph through loading, placing, moving, turning and
 * removing, and through video frames that replace it. The file dialog is swapped for one with a
 * fixed answer, and small pictures are written to a temporary folder. A test loads either by the
 * load command, which asks that dialog, or by putting a path in the window's record and calling
 * LoadTexture. The results are read from the photo and film rectangles, the record, the angle edit
 * and the command bars. The 3D view record outlives a test, so the fixture resets it at both ends.
 */
#include "kzvlib/KZVResourceHandler.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/D3DCanvas.h"
#include "platform/ui/Driving.h"
#include "platform/ui/UiApp.h"
#include "program/app/ProgramLinks.h"
#include "program/core/FileDialog.h"
#include "program/core/RefreshParams.h"
#include "program/core/SceneDrawing.h"
#include "program/windows/frame/ui/MainFrame.h"
#include "program/windows/planview/ui/ColvexViewWnd.h"
#include "program/model/render3d/RenderDevice.h"
#include "program/windows/view3d/VideoSettings.h"
#include "program/windows/view3d/ui/3DWindow.h"
#include "program/windows/view3d/ui/3DWindowPhoto.h"
#include "tests/program/app/AppTestSupport.h"
#include "tests/program/windows/view3d/ui/View3DWindowSupport.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"
#include "tests/program/windows/planview/ToolTestSupport.h"
#include "tests/support/ImageBytes.h"
#include "tests/support/TempFolder.h"
#include "tavlin/Throwable.h"
#include "zeichna/document/FileHelpers.h"

#include <wx/textctrl.h>
#include <wx/utils.h>

#include <cmath>
#include <functional>

namespace {

using namespace view3d_test;

// Answers the open dialog with one path, or cancels with an empty one.
struct OneFileDialog : FileDialogService {
    bool Show(void*, const FileDialogSetup& setup, std::wstring& chosen) override
    {
        // Kept even when the answer is a cancel, so a test can check the setup of a call that
        // chose nothing.
        seen = setup;
        chosen = answer;
        return !answer.empty();
    }
    std::wstring answer;
    FileDialogSetup seen;
};

class View3DPhoto : public View3DWindowTest {
protected:
    // The reset goes to the base as a function because this constructor's body runs only after the
    // base is complete.
    View3DPhoto() : View3DWindowTest([] { The3DViewRecord() = CView3DRecord(); })
    {
        SetFileDialogService(&dialog);
        Settle();
        dir.Write("wide.png", test_support::Png(32, 18, false, [](uint32_t, uint32_t) { return 0xFF808080u; }));
        dir.Write("four3.png", test_support::Png(40, 30, false, [](uint32_t, uint32_t) { return 0xFF208020u; }));
        dir.Write("broken.png", "not a picture");
    }
    ~View3DPhoto() override
    {
        // The order matters. Destroy only queues a top-level window for deletion, so the pending
        // events are run to finish it. The record is reset last, so that nothing the closing
        // window writes there reaches the next test.
        SetFileDialogService(nullptr);
        if (frame) frame->Destroy();
        frame = nullptr;
        ui::RunPendingEvents();
        The3DViewRecord() = CView3DRecord();
    }

    OneFileDialog dialog;
    test_support::TempFolder dir;
};

// The film's shape lies between those of the two pictures, so each is limited by another side: the
// 4:3 picture takes the full height, the 32 by 18 one the full width. On a film of 36 by 24, for
// example, they would become 32 by 24 and 36 by 20.25.
TEST_F(View3DPhoto, LoadFitsThePictureOnTheFilmAndRemoveEmptiesEverything)
{
    C3DWindow* window = Window();
    ASSERT_NE(window, nullptr);
    wxTextCtrl* edit = window->GetPhotoAngleEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(edit->IsEnabled()) << "no photograph yet";
    EXPECT_EQ(edit->GetValue(), "");

    // Cancelling changes nothing.
    window->OnCommand(C3DWindow::ID_PHOTO_LOAD);
    EXPECT_EQ(window->GetPhoto(), nullptr);
    EXPECT_EQ(dialog.seen.flags, 0x800006u);
    EXPECT_EQ(dialog.seen.defaultExtension, L"bmp");

    const Zeichna::fRect film = window->m_FilmRect;
    const double fw = film.right - film.left, fh = film.top - film.bottom;
    dialog.answer = dir.Wide("four3.png");
    window->OnCommand(C3DWindow::ID_PHOTO_LOAD);
    ASSERT_NE(window->GetPhoto(), nullptr);
    EXPECT_EQ(window->Record().m_strPhotoFile, dialog.answer);
    EXPECT_TRUE(m_refresh.m_RefreshMode & 0x20) << "raster pictures shown";
    EXPECT_EQ(profile.GetString(L"DIRECTORIES", L"BMPPATH", L""), DxfGetDrivePath(dialog.answer));
    EXPECT_NEAR(window->m_PhotoRect.right - window->m_PhotoRect.left, fh * 4 / 3, 1e-6);
    EXPECT_NEAR(window->m_PhotoRect.top - window->m_PhotoRect.bottom, fh, 1e-6);
    EXPECT_TRUE(edit->IsEnabled());
    EXPECT_TRUE(edit->IsEditable());
    EXPECT_EQ(edit->GetValue(), L"0.0 \u00b0");

    dialog.answer = dir.Wide("wide.png");
    window->OnCommand(C3DWindow::ID_PHOTO_LOAD);
    EXPECT_NEAR(window->m_PhotoRect.right - window->m_PhotoRect.left, fw, 1e-6);
    EXPECT_NEAR(window->m_PhotoRect.top - window->m_PhotoRect.bottom, fw * 9 / 16, 1e-6);
    // The middle is half of top plus bottom, so equal sums mean that the picture is centred on the
    // film, with equal bands above and below.
    EXPECT_NEAR(window->m_PhotoRect.top + window->m_PhotoRect.bottom, film.top + film.bottom, 1e-6);

    window->OnCommand(C3DWindow::ID_PHOTO_REMOVE);
    EXPECT_EQ(window->GetPhoto(), nullptr);
    EXPECT_EQ(window->Record().m_strPhotoFile, L"");
    EXPECT_FALSE(edit->IsEnabled());
    EXPECT_EQ(edit->GetValue(), "");
}

// Without a photograph its commands are disabled in the bars and do nothing,
// also when they come from an accelerator; loading one enables them.
TEST_F(View3DPhoto, ThePhotoCommandsNeedAPhotograph)
{
    C3DWindow* window = Window();
    ASSERT_NE(window, nullptr);
    ui::CommandBars* bars = window->GetCommandBars();
    ASSERT_NE(bars, nullptr);
    const auto expectEnabled = [&](bool enabled) {
        const int ids[] = {C3DWindow::ID_PHOTO_PLACE,  C3DWindow::ID_PHOTO_MOVE,   C3DWindow::ID_PHOTO_ZOOM,
                           C3DWindow::ID_PHOTO_REMOVE, C3DWindow::ID_PHOTO_COLORS, C3DWindow::ID_PHOTO_CONTRAST};
        for (const int id : ids) {
            SCOPED_TRACE(id);
            EXPECT_EQ(window->IsPhotoCommandEnabled(id), enabled);
            // A command need not be in the bars, so a missing control or button is passed over.
            // The place button asserted below keeps these checks from all being skipped.
            if (const ui::CommandBarControl* c = bars->FindControl(id)) {
                EXPECT_EQ(c->enabled, enabled);
            }
            if (const wxWindow* button = bars->GetControlWindow(id)) {
                EXPECT_EQ(button->IsEnabled(), enabled);
            }
        }
        const ui::CommandBarControl* place = bars->FindControl(C3DWindow::ID_PHOTO_PLACE);
        ASSERT_NE(place, nullptr) << "the tool bar's place button";
        EXPECT_TRUE(window->IsPhotoCommandEnabled(C3DWindow::ID_PHOTO_LOAD));
    };
    expectEnabled(false);
    window->OnCommand(C3DWindow::ID_PHOTO_PLACE);
    EXPECT_FALSE(window->IsPhotoMode()) << "a disabled command does nothing";

    window->Record().m_strPhotoFile = dir.Wide("wide.png");
    window->LoadTexture();
    ASSERT_NE(window->GetPhoto(), nullptr);
    expectEnabled(true);
    window->OnCommand(C3DWindow::ID_PHOTO_PLACE);
    EXPECT_TRUE(window->IsPhotoMode());
    window->OnCommand(C3DWindow::ID_PHOTO_PLACE);

    window->OnCommand(C3DWindow::ID_PHOTO_REMOVE);
    expectEnabled(false);
}

// The text is taken over when the focus leaves the edit. The window keeps the angle in radians and
// the record in degrees, so 12,5 becomes about 0.218 and 12.5, and the edit is rewritten with a
// point and the degree sign.
TEST_F(View3DPhoto, TheAngleEditTakesADecimalCommaOnFocusLoss)
{
    C3DWindow* window = Window();
    ASSERT_NE(window, nullptr);
    window->Record().m_strPhotoFile = dir.Wide("wide.png");
    window->LoadTexture();
    wxTextCtrl* edit = window->GetPhotoAngleEdit();
    edit->Clear();
    ui::drive::Type(edit, "12,5");
    ui::drive::Leave(edit);
    Settle();
    EXPECT_NEAR(window->m_fPhotoAngle, 12.5 * M_PI / 180, 1e-6);
    EXPECT_NEAR(window->Record().m_fTextureAngle, 12.5, 1e-4);
    EXPECT_EQ(edit->GetValue(), L"12.5 \u00b0");

    // A step of the spin turns by one degree.
    window->OnPhotoAngleSpin(-1);
    EXPECT_EQ(edit->GetValue(), L"11.5 \u00b0");
}

// A failed LoadTexture throws and also drops the photo loaded before. Here broken.png meets the
// loaded wide.png, while missing.png is tried when that photo is already gone. LoadProjectPhoto
// turns the same failure into a single message and does not throw.
TEST_F(View3DPhoto, APictureThatCannotBeReadLeavesNoPhotograph)
{
    C3DWindow* window = Window();
    ASSERT_NE(window, nullptr);
    window->Record().m_strPhotoFile = dir.Wide("wide.png");
    window->LoadTexture();
    ASSERT_NE(window->GetPhoto(), nullptr);
    for (const char* name : {"broken.png", "missing.png"}) {
        SCOPED_TRACE(name);
        window->Record().m_strPhotoFile = dir.Wide(name);
        EXPECT_THROW(window->LoadTexture(), Tavlin::Throwable);
        EXPECT_EQ(window->GetPhoto(), nullptr);
        EXPECT_FALSE(window->GetPhotoAngleEdit()->IsEnabled());
    }

    // From the project the failure is reported and the open goes on.
    messages.service.shown.clear();
    LoadProjectPhoto(dir.Wide("missing.png"));
    EXPECT_EQ(window->GetPhoto(), nullptr);
    EXPECT_EQ(messages.service.shown.size(), 1u);
    LoadProjectPhoto(dir.Wide("four3.png"));
    EXPECT_NE(window->GetPhoto(), nullptr);
    EXPECT_EQ(window->Record().m_strPhotoFile, dir.Wide("four3.png"));

    // The program reset leaves no photograph.
    ProgramLinks().ReleaseDeviceTextures3D();
    ProgramLinks().ResetView3D();
    EXPECT_EQ(window->GetPhoto(), nullptr);
    EXPECT_EQ(window->Record().m_strPhotoFile, L"");
}

TEST_F(View3DPhoto, PlacingDragsEitherWayGiveOneRectangleAndMovingShiftsIt)
{
    C3DWindow* window = Window();
    ASSERT_NE(window, nullptr);
    ToolWindows().Get(ToolSlot::View3DWnd)->Show(kShow);
    Settle();
    window->Record().m_strPhotoFile = dir.Wide("wide.png");
    window->LoadTexture();
    wxWindow* canvas = window->GetCanvas();
    const wxSize size = canvas->GetClientSize();
    // The expected positions below are worked out with g_FilmWVT, so it must fit the film to the
    // canvas's present size before the drags.
    FitWVTToRect(window->m_FilmRect, size.x, size.y, g_FilmWVT);
    const wxPoint a(size.x / 4, size.y / 4), b(size.x / 2, size.y / 2);
    const C3DCameraParams& camera = window->Record().m_Camera;
    // A copy is needed: camera refers to the live record and would show a change on both sides of
    // the comparison.
    const auto eye = camera.m_Eye;

    Zeichna::fRect placed[2];
    // The first pass drags from the lower right to the upper left, the second the other way. On an
    // 800 by 600 canvas that is (400, 300) to (200, 150), then the reverse. The place command is
    // sent in each pass because the release ends the mode.
    for (int k = 0; k < 2; ++k) {
        window->OnCommand(C3DWindow::ID_PHOTO_PLACE);
        ASSERT_TRUE(window->IsPhotoMode());
        const wxPoint from = k == 0 ? b : a, to = k == 0 ? a : b;
        ui::drive::MousePress(canvas, from);
        ui::drive::MouseMove(canvas, to, ui::drive::LeftButton);
        ui::drive::MouseRelease(canvas, to);
        EXPECT_FALSE(window->IsPhotoMode()) << "the release ends the mode";
        placed[k] = window->m_PhotoRect;
    }
    EXPECT_FLOAT_EQ(placed[0].left, placed[1].left);
    EXPECT_FLOAT_EQ(placed[0].top, placed[1].top);
    EXPECT_FLOAT_EQ(placed[0].right, placed[1].right);
    EXPECT_FLOAT_EQ(placed[0].bottom, placed[1].bottom);
    EXPECT_LT(placed[0].left, placed[0].right);
    EXPECT_GT(placed[0].top, placed[0].bottom);
    EXPECT_NEAR(placed[0].left, g_FilmWVT.DevToLogX(float(a.x)), 1e-6);
    EXPECT_NEAR(placed[0].top, g_FilmWVT.DevToLogY(float(a.y)), 1e-6);

    window->OnCommand(C3DWindow::ID_PHOTO_MOVE);
    ui::drive::MousePress(canvas, a);
    ui::drive::MouseMove(canvas, a + wxPoint(10, 20), ui::drive::LeftButton);
    ui::drive::MouseRelease(canvas, a + wxPoint(10, 20));
    EXPECT_FALSE(window->IsPhotoMode());
    // A drag is a distance, so DevToLogDX and DevToLogDY convert it, not the position functions
    // used above. Twenty pixels down come out negative on the film.
    EXPECT_NEAR(window->m_PhotoRect.left - placed[0].left, g_FilmWVT.DevToLogDX(10), 1e-6);
    EXPECT_NEAR(window->m_PhotoRect.bottom - placed[0].bottom, g_FilmWVT.DevToLogDY(20), 1e-6);
    EXPECT_LT(window->m_PhotoRect.bottom, placed[0].bottom) << "y points up on the film";
    EXPECT_EQ(camera.m_Eye.x, eye.x) << "the photograph's drags leave the camera alone";
    EXPECT_EQ(camera.m_Eye.y, eye.y);
    EXPECT_EQ(camera.m_Eye.z, eye.z);
}

// DrawPhoto derives a frame number from m_tAnim, fills it into the pattern and loads that file; if
// this fails, the present photo stays. The cases share one window and their order counts: the
// first loads frame 51 and the later ones must leave it in place.
TEST_F(View3DPhoto, TheBackgroundVideoFollowsTheAnimationTime)
{
    C3DWindow* window = Window();
    ASSERT_NE(window, nullptr);
    refact::RenderDevice device([] { return std::wstring(); });
    // The only frame in the folder. It is 40 pixels wide and the starting photo 32, so the width
    // tells which one is loaded.
    dir.Write("frames/f0051.png", test_support::Png(40, 30, false, [](uint32_t, uint32_t) { return 0xFF0000FFu; }));
    profile.WriteInt(L"3DANIMAT", L"LOADVIDEO", 1);
    window->Record().m_strPhotoFile = dir.Wide("wide.png");
    window->LoadTexture();
    window->m_bAnimTime = true;

    // The last pattern would still spell f0051.png, since %n prints nothing, so its expected false
    // rests on the pattern being refused and not on a missing file.
    struct Case {
        const char* pattern;
        double t;
        bool replaced;
    } cases[] = {
        {"frames/f%04d.png", 2.03, true},   // frame 51
        {"frames/f%04d.png", 2.0, false},   // frame 50 is missing
        {"frames/%s%04d.png", 2.03, false}, // not one integer conversion
        {"frames/f%04d%n.png", 2.03, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        profile.WriteString(L"3DANIMAT", L"VIDEOFILE", dir.Wide(c.pattern));
        // The counted reference keeps the old entry alive, so a new one cannot get the same
        // address and the pointer comparison below is reliable.
        const util::ref_ptr<Zeichna::CTextureEntry> before = window->m_pPhoto;
        // Differs from the film, so the checks below see the reset even where no frame is loaded.
        window->m_PhotoRect = {-0.001f, 0.001f, 0.001f, -0.001f};
        window->m_tAnim = c.t;
        window->DrawPhoto();
        EXPECT_EQ(window->GetPhoto() != before.get(), c.replaced);
        ASSERT_NE(window->GetPhoto(), nullptr) << "a frame that cannot be read keeps the photo";
        EXPECT_FLOAT_EQ(window->m_PhotoRect.left, window->m_FilmRect.left) << "every frame resets to the film";
        EXPECT_FLOAT_EQ(window->m_PhotoRect.top, window->m_FilmRect.top);
        EXPECT_EQ(window->GetPhoto()->GetDibWidth(), 40) << "frame 51, read first, stays";
    }
    window->m_bAnimTime = false;
    // Removed while the local render device still exists; it is gone before the fixture's
    // destructor runs.
    window->OnCommand(C3DWindow::ID_PHOTO_REMOVE);
}

} // namespace
