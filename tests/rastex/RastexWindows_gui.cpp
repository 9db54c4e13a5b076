/*
 * Drives the real wxWidgets windows of the converter: the progress dialogs, the About box and the
 * views for format options. Modal loops and running writers block the test, so the user's actions
 * are queued with CallAfter before the blocking call, or supplied by a scoped answer, and run from
 * inside it. Button presses are sent as events straight to the button's handler, without a mouse.
 * Flags set in those callbacks prove afterwards that they ran.
 */
#include <wx/string.h>

#include "platform/ui/GuiTestSupport.h"
#include "platform/ui/ProgressWindows.h"
#include "rastex/ColorReduction.h"
#include "rastex/Dib.h"
#include "rastex/Pcx.h"
#include "tests/rastex/DibBuilders.h"
#include "tests/support/TempFolder.h"
#include "rastex/ui/AboutDialog.h"
#include "rastex/ui/FormatDialogWindows.h"
#include "platform/fw/MessageService.h"
#include "platform/ui/Modal.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <filesystem>

namespace {

// Installs the window-based progress service for the length of a test. The destructor body runs
// before the members go, so the global pointer is cleared while the service still exists.
class ProgressWindows : public ::testing::Test {
protected:
    ProgressWindows() { fw::SetProgressService(&service); }
    ~ProgressWindows() override { fw::SetProgressService(nullptr); }
    ui::WxProgressService service;
};

TEST_F(ProgressWindows, TheGaugeFollowsThePosition)
{
    const fw::ProgressHandle handle = OpenConversionDialog(kDlgGIFConversion);
    wxDialog* window = service.Window(handle);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(window->GetTitle(), "GIF-Conversion");
    auto* gauge = dynamic_cast<wxGauge*>(window->FindWindow(kDlgGIFConversion.progressId));
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->GetRange(), 100);
    EXPECT_EQ(gauge->GetValue(), 0);
    // No Cancel button until the operation asks whether the user cancelled.
    EXPECT_EQ(window->FindWindow(wxID_CANCEL), nullptr);
    SetConversionProgress(handle, kDlgGIFConversion.progressId, 57);
    EXPECT_EQ(gauge->GetValue(), 57);
    SetConversionProgress(handle, 102, 80); // not this window's gauge
    EXPECT_EQ(gauge->GetValue(), 57);
    fw::Progress().SetCaption(handle, L"2/4 finding Colortable");
    EXPECT_EQ(window->GetTitle(), "2/4 finding Colortable");

    fw::Progress().Destroy(handle);
    EXPECT_FALSE(service.Exists(handle));
    // A late update with a handle already destroyed must be ignored, since a caller may still hold
    // it.
    SetConversionProgress(handle, kDlgGIFConversion.progressId, 90); // gone: nothing happens
    // Lets wxWidgets finish what it has put off, such as deleting closed top-level windows, before
    // the fixture goes.
    wxTheApp->ProcessPendingEvents();
}

// Needs the Cancel button to exist already, and it appears only once somebody has asked the
// service whether the user cancelled.
void PressCancel(wxDialog* window)
{
    auto* cancel = dynamic_cast<wxButton*>(window->FindWindow(wxID_CANCEL));
    ASSERT_NE(cancel, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
    click.SetEventObject(cancel);
    cancel->GetEventHandler()->ProcessEvent(click);
}

TEST_F(ProgressWindows, CancelAndClosingMarkTheWindowAndLeaveItOpen)
{
    for (const bool byClose : {false, true}) {
        SCOPED_TRACE(byClose ? "closed" : "Cancel");
        const fw::ProgressHandle handle = OpenConversionDialog(kDlgTIFConversion);
        wxDialog* window = service.Window(handle);
        ASSERT_NE(window, nullptr);
        // This question also brings up the Cancel button, so it has to come before PressCancel.
        EXPECT_FALSE(service.IsCancelled(handle));
        if (byClose)
            window->Close();
        else
            PressCancel(window);
        EXPECT_TRUE(service.IsCancelled(handle));
        // Cancelling only sets a mark. The operation that opened the window remains the one to
        // destroy it, so its handle must stay valid until then.
        EXPECT_TRUE(service.Exists(handle));
        EXPECT_TRUE(window->IsShown());
        fw::Progress().Destroy(handle);
        // A destroyed handle answers false, even though it was cancelled before.
        EXPECT_FALSE(service.IsCancelled(handle));
    }
    wxTheApp->ProcessPendingEvents();
}

// The user presses Cancel while the writer runs: it stops, the file that
// was there stays, and no part of the new one is left.
TEST_F(ProgressWindows, CancelInTheWindowStopsThePcxWriter)
{
    test_support::TempFolder dir;
    dir.Write("p.pcx", "the picture before");
    const rastex_test::Dib picture(rastex_test::RandomDib(400, 300, 24, 3));
    bool pressed = false;
    // Queued before the writer starts, so it runs when the writer lets events through while
    // showing its progress. The window is searched by title because the handle stays inside the
    // writer.
    wxTheApp->CallAfter([&] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<wxDialog*>(w); d && d->GetTitle() == "PCX-Conversion") {
                PressCancel(d);
                pressed = true;
            }
    });
    PcxOptions o;
    EXPECT_EQ(ConvertDIBtoPCXEx(dir.Wide("p.pcx").c_str(), picture.get(), &o), 0);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(g_bConversionCancelled, 1);
    EXPECT_EQ(dir.Read("p.pcx"), "the picture before");
    // Counts the entries of the folder: with p.pcx alone there, no temporary file of the writer
    // was left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
    // The queued callback refers to local variables. If the writer never let it run, it runs here
    // at the latest, while they are still alive.
    wxTheApp->ProcessPendingEvents();
}

TEST(AboutBox, OkEndsItWithZero)
{
    rastex::InstallAboutBoxWindow();
    bool seen = false;
    wxTheApp->CallAfter([&] {
        auto* dialog = dynamic_cast<wxDialog*>(wxGetActiveWindow());
        // There may be no active window, for instance without keyboard focus, so the modal dialog
        // among the top-level windows is taken instead.
        if (!dialog) {
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal()) dialog = d;
        }
        ASSERT_NE(dialog, nullptr);
        auto* version = dynamic_cast<wxStaticText*>(dialog->FindWindow(rastex::kIdcAboutVersion));
        ASSERT_NE(version, nullptr);
        seen = version->GetLabel().StartsWith("Version 1.02 - 10.11.1995 - 32 Bit - ");
        auto* ok = dynamic_cast<wxButton*>(dialog->FindWindow(rastex::kIdAboutOk));
        ASSERT_NE(ok, nullptr);
        wxCommandEvent click(wxEVT_BUTTON, rastex::kIdAboutOk);
        click.SetEventObject(ok);
        ok->GetEventHandler()->ProcessEvent(click);
    });
    // Blocks until the queued callback presses OK. The result is 0 although the box was confirmed.
    EXPECT_EQ(AboutConvert(), 0);
    EXPECT_TRUE(seen);
    rastex::RemoveAboutBoxWindow();
}

} // namespace

namespace {

struct GifModel : rastex::FormatDialogModel {
    int DialogId() const override { return rastex::kDlgGIF; }
    bool interlaced = false;
};

TEST(FormatDialogs, ViewsRunModallyForTheirDialogId)
{
    rastex::WxFormatDialogs windows;
    GifModel model;
    EXPECT_EQ(windows.Show(model), fw::IDCANCEL); // no view yet
    windows.Register(rastex::kDlgGIF, [](rastex::FormatDialogModel& m, wxWindow* owner) {
        auto dialog = std::make_unique<wxDialog>(owner, rastex::kDlgGIF, "GIF");
        // Setting the field shows that the view gets the caller's own model and not a copy. The
        // cast holds because the test shows nothing but a GifModel under this id.
        static_cast<GifModel&>(m).interlaced = true;
        return dialog;
    });
    int answered = 0;
    // Answers the modal dialog in the user's place; wxID_OK has to come back from Show as
    // fw::IDOK.
    ui::ScopedModalAnswer answer([&](wxDialog& d) {
        answered = d.GetId();
        return wxID_OK;
    });
    EXPECT_EQ(windows.Show(model), fw::IDOK);
    EXPECT_EQ(answered, rastex::kDlgGIF);
    EXPECT_TRUE(model.interlaced);

    rastex::RecordingFormatDialogs recording;
    EXPECT_EQ(recording.Show(model), fw::IDCANCEL);
    recording.answer = [](rastex::FormatDialogModel&) { return fw::IDOK; };
    EXPECT_EQ(recording.Show(model), fw::IDOK);
    // Both calls are recorded, also the first one, which had no answer set and counted as
    // cancelled.
    EXPECT_EQ(recording.shown, (std::vector<int>{800, 800}));
}

} // namespace
