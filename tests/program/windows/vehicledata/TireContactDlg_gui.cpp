/*
 * Drives the tire contact window and its settings dialog by commands, typed text and mouse calls,
 * then reads the outcome from the CTireContactImage they edit. Each test owns a fresh record;
 * Open() builds the window on it, so values the window should open with go into the record first.
 * File choices go to a fake service and modal dialogs to a ScopedModalAnswer, so nothing waits for
 * a user. The unit factors and the file service are globals, which the fixture sets and puts back.
 */
#include "program/windows/vehicledata/TireContactDlg.h"

#include "kzvlib/ui/KZVNumEdit.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "platform/tensa/Units.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/DrawingSurface.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/core/AppHelpers.h"
#include "program/core/FileDialog.h"
#include "program/windows/planview/ui/ScaleBmpDlg.h"
#include "program/model/vehicledata/TireContactControl.h"
#include "tests/program/app/AppTestSupport.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "zeichna/entities/DxfLine.h"

#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/propgrid/propgrid.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

using Tensa::kKmhToMs;

// Answers the file dialog without showing one. An empty path means Cancel: Show() then returns
// false. The setup is copied to `last` so that a test can check what the window asked for.
class ChosenFile : public FileDialogService {
public:
    bool Show(void*, const FileDialogSetup& setup, std::wstring& chosen) override
    {
        last = setup;
        chosen = path;
        return !path.empty();
    }
    std::wstring path;
    FileDialogSetup last;
};

class TireContactWindowTest : public AppTest {
protected:
    TireContactWindowTest() : frame(new wxFrame(nullptr, wxID_ANY, "plan view"))
    {
        // Speeds are shown in km/h here, the stored m/s times 3.6. The destructor puts both
        // factors back to 1.0.
        g_Mps2Vel = 3.6;
        g_Vel2Mps = 1 / 3.6;
        record = std::make_unique<CTireContactImage>();
        SetFileDialogService(&files);
    }
    ~TireContactWindowTest() override
    {
        // `files` dies with the fixture, so the global pointer to it is cleared. The window must
        // be deleted before the frame: the frame is its parent and would delete it as a child, and
        // the unique_ptr would then delete it again.
        SetFileDialogService(nullptr);
        g_Mps2Vel = g_Vel2Mps = 1.0;
        window.reset();
        frame->Destroy();
        wxYield();
    }
    CTireContactDlg& Open()
    {
        window = std::make_unique<CTireContactDlg>(record.get(), frame);
        window->Show();
        window->InitDialog();
        ui::RunPendingEvents();
        return *window;
    }
    wxTextCtrl* Edit(int id) { return ui::FindControlAs<wxTextCtrl>(window.get(), id); }
    void Type(int id, const char* text)
    {
        ui::drive::TypeOver(Edit(id), text);
        ui::drive::Leave(Edit(id));
    }

    ChosenFile files;
    std::unique_ptr<CTireContactImage> record;
    std::unique_ptr<CTireContactDlg> window;
    wxFrame* frame;
};

TEST_F(TireContactWindowTest, SpeedRatioAndSpeedsFollowEachOther)
{
    CTireContactDlg& w = Open();
    EXPECT_EQ(Edit(CTireContactDlg::IDC_RATIO)->GetValue(), "0");
    EXPECT_EQ(Edit(CTireContactDlg::IDC_SPEED1)->GetValue(), "30.0");
    const struct {
        const char* z;
        double speed2Kmh;
    } cases[] = {{"2", 15}, {"-2", -15}, {"0", 0}};
    // The ratio is speed 1 over speed 2, and speed 1 stays at 30: a ratio of 2 gives 30 / 2 = 15
    // and -2 gives -15. Zero cannot divide, so it gives a speed 2 of 0, and further down a typed
    // speed of 0 shows the ratio 0.
    for (const auto& c : cases) {
        Type(CTireContactDlg::IDC_RATIO, c.z);
        EXPECT_NEAR(record->speed2 / kKmhToMs, c.speed2Kmh, 1e-9) << c.z;
    }
    Type(CTireContactDlg::IDC_SPEED2, "10");
    EXPECT_NEAR(w.GetSpeedRatio(), 3.0, 1e-12);
    Type(CTireContactDlg::IDC_SPEED2, "0");
    EXPECT_EQ(Edit(CTireContactDlg::IDC_RATIO)->GetValue(), "0");
}

TEST_F(TireContactWindowTest, ListsSwitchesAndLimits)
{
    CTireContactDlg& w = Open();
    ui::drive::Select(ui::FindControl(&w, CTireContactDlg::IDC_COUNT), 2);
    EXPECT_EQ(record->traceCount, 3);
    EXPECT_FALSE(w.IsCommandEnabled(CTireContactDlg::ID_SHOW_WHEEL2)) << "body marks only";
    ui::drive::Click(ui::FindControl(&w, CTireContactDlg::IDC_BODY_ONLY));
    EXPECT_EQ(record->bodyTracesOnly, 0);
    EXPECT_TRUE(w.IsCommandEnabled(CTireContactDlg::ID_SHOW_WHEEL2));
    w.OnCommandId(CTireContactDlg::ID_SHOW_WHEEL2);
    EXPECT_EQ(record->toolOptions[3], 0);
    // 0.001 is below the smallest grid width and is raised to 0.01.
    Type(CTireContactDlg::IDC_GRID, "0.001");
    EXPECT_FLOAT_EQ(record->gridWidth, 0.01f);
    ui::drive::Click(ui::FindControl(&w, CTireContactDlg::IDC_TANGENTIAL));
    EXPECT_EQ(record->traceDirection, 2);

    // Tools switch on and off; a right click ends any.
    w.OnCommandId(CTireContactDlg::ID_TOOL_MOVE_DRAWING);
    EXPECT_EQ(w.GetTool(), CTireContactDlg::kMoveDrawing);
    EXPECT_TRUE(w.IsCommandChecked(CTireContactDlg::ID_TOOL_MOVE_DRAWING));
    // The same command a second time switches the tool off again; 0 means no tool.
    w.OnCommandId(CTireContactDlg::ID_TOOL_MOVE_DRAWING);
    EXPECT_EQ(w.GetTool(), 0);
    w.OnCommandId(CTireContactDlg::ID_TOOL_ROTATE_PHOTO);
    EXPECT_EQ(w.ToolCursorName(), L"1063");
    w.OnRightDown();
    EXPECT_EQ(w.GetTool(), 0);
    EXPECT_EQ(w.ToolCursorName(), L"");
}

TEST_F(TireContactWindowTest, DamagedCountsOpenAndShowTheirLimits)
{
    // Both values are out of range before the window opens: 1000 traces must appear as 20 and a
    // grid width of 0 as 0.01, and the view must still draw.
    record->traceCount = 1000;
    record->gridWidth = 0;
    CTireContactDlg& w = Open();
    w.GetView()->Update();
    ui::RunPendingEvents();
    EXPECT_EQ(ui::FindControlAs<wxChoice>(&w, CTireContactDlg::IDC_COUNT)->GetStringSelection(), "20");
    EXPECT_EQ(Edit(CTireContactDlg::IDC_GRID)->GetValue(), "0.01");
    EXPECT_GE(w.GetView()->GetRedrawCount(), 1);
}

TEST_F(TireContactWindowTest, ZoomSliderWheelAndScrollBars)
{
    CTireContactDlg& w = Open();
    EXPECT_EQ(w.GetZoomSlider()->GetValue(), -80);
    // The figures fit a width of 0.075 for each slider step: -80 goes with the start width of 6,
    // and -40 gives 40 * 0.075 = 3.
    w.OnZoomRequest(ui::SB_THUMBTRACK, -40);
    EXPECT_NEAR(TireContact::ViewWidth(*record), 3.0, 1e-5);
    EXPECT_EQ(w.GetZoomSlider()->GetValue(), -40);
    // Far more wheel steps than needed, to show that zooming in stops at a width of 0.075.
    for (int i = 0; i < 400; ++i) w.OnWheel(120);
    EXPECT_NEAR(TireContact::ViewWidth(*record), 0.075, 1e-6);

    // Left and right edge are set to give a width of 6 again. A line step is 1% of it, so -3
    // becomes -2.94, and a page step 10%, so -2.94 becomes -3.54.
    record->values[0] = -3;
    record->values[2] = 3;
    w.OnScrollRequest(true, ui::SB_LINEDOWN, 0);
    EXPECT_FLOAT_EQ(record->values[0], -2.94f);
    w.OnScrollRequest(true, ui::SB_PAGEUP, 0);
    EXPECT_FLOAT_EQ(record->values[0], -3.54f);
    w.OnScrollRequest(true, ui::SB_THUMBTRACK, 50);
    EXPECT_FLOAT_EQ(record->values[0], -3.54f) << "tracking waits for the release";
    // World y points up, so scrolling down lowers the top edge.
    const float top = record->values[1];
    w.OnScrollRequest(false, ui::SB_LINEDOWN, 0);
    EXPECT_FLOAT_EQ(record->values[1], top - 0.06f);
}

TEST_F(TireContactWindowTest, DrawingAndPhotoCommands)
{
    const Tensa::Vector3f points[2] = {{1, 0.5f, 0}, {2, 0.5f, 0}};
    record->drawing.AddEntityImpl(new Zeichna::CDxfLine(points, 2, false), false);
    CTireContactDlg& w = Open();
    w.OnCommandId(CTireContactDlg::ID_MIRROR_DRAWING);
    // The pointer is kept for the move checks further down, so the tools have to change this
    // entity in place and not replace it.
    const auto* line = dynamic_cast<const Zeichna::CDxfLine*>(record->drawing.GetEntities()[0].get());
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(line->GetPoint(0).x, -1, 1e-6);
    EXPECT_NEAR(line->GetPoint(0).y, 0.5, 1e-6);

    test_support::TempFolder dir;
    test_support::WriteFile(dir.Path() / "side.bmp", test_support::Bmp24(300, 100));
    // With the automatic update off, the stored folder must still be /old/ after a photo from
    // another folder was loaded.
    profile.WriteInt(L"DIRECTORIES", L"AUTOUPDATE_BMPPATH", 0);
    profile.WriteString(L"DIRECTORIES", L"BMPPATH", L"/old/");
    record->toolOptions[0] = 0;
    files.path = fw::FromUtf8((dir.Path() / "side.bmp").string());
    w.OnCommandId(CTireContactDlg::ID_LOAD_PHOTO);
    EXPECT_EQ(files.last.dialogTemplate, 174);
    EXPECT_EQ(files.last.initialFolder, L"/old/");
    EXPECT_NEAR(record->photo.m_dScale, 2.0, 1e-6);
    EXPECT_DOUBLE_EQ(record->photo.m_X, -3.0);
    EXPECT_DOUBLE_EQ(record->photo.m_Y, 2.0);
    EXPECT_EQ(record->toolOptions[0], 1);
    EXPECT_EQ(record->imageName, files.path);
    EXPECT_EQ(profile.GetString(L"DIRECTORIES", L"BMPPATH", L""), L"/old/");

    w.OnCommandId(CTireContactDlg::ID_MIRROR_PHOTO);
    EXPECT_EQ(record->photo.m_bMirror, 1);
    w.GetView()->Update();
    ui::RunPendingEvents();

    // Tool 2: the dragged distance and the length entered give the scale.
    w.OnCommandId(CTireContactDlg::ID_TOOL_SCALE_PHOTO);
    double dragged = 0;
    // The answer has to be in place before the drag, which opens the dialog. The dialog arrives
    // with the dragged distance as its length; answering with twice that doubles the photo's scale
    // from 2 to 4.
    ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
        auto* scale = dynamic_cast<CScaleBmpDlg*>(&d);
        EXPECT_NE(scale, nullptr);
        if (!scale) return wxID_CANCEL;
        dragged = scale->m_dLength;
        scale->m_dLength = 2 * dragged;
        return wxID_OK;
    });
    w.OnLeftDown(wxPoint(100, 100));
    w.OnMouseMove(wxPoint(150, 100));
    w.OnLeftUp(wxPoint(200, 100));
    EXPECT_EQ(answer.Count(), 1);
    EXPECT_NEAR(dragged, w.ToWorld(wxPoint(200, 100)).x - w.ToWorld(wxPoint(100, 100)).x, 1e-9);
    EXPECT_NEAR(record->photo.m_dScale, 4.0, 1e-6);
    EXPECT_EQ(w.GetTool(), 0);

    // The move tools follow the mouse; the horizontal ones ignore its vertical part.
    const wxRealPoint a = w.ToWorld(wxPoint(100, 100)), b = w.ToWorld(wxPoint(140, 130));
    const struct {
        int command;
        double dx, dy;
    } moves[] = {{CTireContactDlg::ID_TOOL_MOVE_PHOTO, b.x - a.x, b.y - a.y},
                 {CTireContactDlg::ID_TOOL_MOVE_PHOTO_X, b.x - a.x, 0},
                 {CTireContactDlg::ID_TOOL_MOVE_DRAWING, b.x - a.x, b.y - a.y},
                 {CTireContactDlg::ID_TOOL_MOVE_DRAWING_X, b.x - a.x, 0}};
    for (const auto& m : moves) {
        SCOPED_TRACE(m.command);
        const double x0 = record->photo.m_X, y0 = record->photo.m_Y;
        const Tensa::Vector3f p0 = line->GetPoint(0);
        w.OnCommandId(m.command);
        w.OnLeftDown(wxPoint(100, 100));
        w.OnMouseMove(wxPoint(120, 110));
        w.OnLeftUp(wxPoint(140, 130));
        const bool photo =
            m.command == CTireContactDlg::ID_TOOL_MOVE_PHOTO || m.command == CTireContactDlg::ID_TOOL_MOVE_PHOTO_X;
        EXPECT_NEAR(record->photo.m_X - x0, photo ? m.dx : 0, 1e-5);
        EXPECT_NEAR(record->photo.m_Y - y0, photo ? m.dy : 0, 1e-5);
        // The drawing's points are floats, hence the wider tolerance.
        EXPECT_NEAR(line->GetPoint(0).x - p0.x, photo ? 0 : m.dx, 1e-4);
        EXPECT_NEAR(line->GetPoint(0).y - p0.y, photo ? 0 : m.dy, 1e-4);
        // Sending the command again ends the tool. Left on after the last case, it would take the
        // drag that is meant to move the view.
        w.OnCommandId(m.command);
    }

    // With no tool a drag moves the view with the mouse.
    const float left = record->values[0];
    w.OnLeftDown(wxPoint(100, 100));
    w.OnMouseMove(wxPoint(110, 100));
    w.OnLeftUp(wxPoint(110, 100));
    EXPECT_LT(record->values[0], left);

    w.OnCommandId(CTireContactDlg::ID_REMOVE_PHOTO);
    EXPECT_FALSE(record->photo.HasTexture());
    EXPECT_TRUE(record->imageName.empty());
}

TEST_F(TireContactWindowTest, SettingsSwitchAllAndHoldAtOnce)
{
    CTireContactSettingsDlg settings(record.get(), frame);
    settings.InitDialog();
    settings.OnCommandId(CTireContactSettingsDlg::ID_ALL_OFF);
    for (uint8_t o : record->toolOptions) EXPECT_EQ(o, 0);
    settings.OnCommandId(CTireContactSettingsDlg::ID_ALL_ON);
    for (uint8_t o : record->toolOptions) EXPECT_EQ(o, 1);
    // Off once more, from all on, so that Cancel has a change it could undo.
    settings.OnCommandId(CTireContactSettingsDlg::ID_ALL_OFF);
    ui::drive::Click(ui::FindControl(&settings, ui::IDCANCEL));
    for (uint8_t o : record->toolOptions) EXPECT_EQ(o, 0) << "Cancel undoes nothing";
    EXPECT_NE(settings.GetGrid()->GetPropertyByName("s0"), nullptr);
}

} // namespace

namespace {

// OK keeps the bar layout for the next opening, Cancel only closes; the
// record's changes stay either way.
TEST_F(TireContactWindowTest, OkKeepsTheBarLayoutAndEveryChangeStays)
{
    // Cancel has to come first: the second opening still shows bar 387, which proves that Cancel
    // did not keep the hidden layout. The third opening, after OK, finds it hidden.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
            auto* w = dynamic_cast<CTireContactDlg*>(&d);
            EXPECT_NE(w, nullptr);
            if (!w) return wxID_CANCEL;
            d.Show();
            ui::RunPendingEvents();
            EXPECT_TRUE(w->GetCommandBars()->FindBar(387)->visible);
            w->OnCommandId(CTireContactDlg::ID_CUSTOMIZE); // the tool bar hidden
            w->OnCommandId(CTireContactDlg::ID_ZOOM_IN);
            ui::drive::Click(ui::FindControl(w, ok ? int(CTireContactDlg::IDC_OK) : int(ui::IDCANCEL)));
            // A dialog still shown was not closed by the button, so it counts as cancelled.
            const int code = d.IsShown() ? wxID_CANCEL : d.GetReturnCode();
            d.Hide();
            return code;
        });
        RunTireContactDlg(frame, *record);
        EXPECT_EQ(answer.Count(), 1);
    }
    // Both passes work on the same record and each zooms in by 0.75: 6, then 4.5, then 3.375.
    EXPECT_NEAR(TireContact::ViewWidth(*record), 6 * 0.75 * 0.75, 1e-5);
    CTireContactDlg& w = Open();
    EXPECT_FALSE(w.GetCommandBars()->FindBar(387)->visible);
}

} // namespace

namespace {

// A spin step changes its value at once and the ratio with it.
TEST_F(TireContactWindowTest, SpinStepsReadEverythingAndRecomputeTheRatio)
{
    record->speed2 = 10 * kKmhToMs;
    CTireContactDlg& w = Open();
    auto* speed1 = dynamic_cast<KZVLib::CKZVNumEdit*>(ui::FindControl(&w, CTireContactDlg::IDC_SPEED1));
    ASSERT_NE(speed1, nullptr);
    ASSERT_NE(speed1->GetSpinCtrl(), nullptr);
    ui::drive::Spin(speed1->GetSpinCtrl(), 1);
    // One step is 0.1 km/h: 30.0 becomes 30.1, and with speed 2 at 10 the ratio becomes 30.1 / 10
    // = 3.01. A spin step needs no Leave().
    EXPECT_NEAR(record->speed1 / kKmhToMs, 30.1, 1e-9);
    EXPECT_NEAR(w.GetSpeedRatio(), 3.01, 1e-9);
    EXPECT_EQ(Edit(CTireContactDlg::IDC_RATIO)->GetValue(), "3.01");
}

} // namespace
