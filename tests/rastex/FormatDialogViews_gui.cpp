/*
 * Drives the GIF, PCX and JPEG conversion dialogs through their real controls. Each test first
 * queues a job and then calls the conversion, which blocks in a modal dialog; that dialog's event
 * loop runs the job, which checks controls, sends events and ends with Ok or Cancel. Only then
 * does the conversion return, and the test looks at its result, the caption, the output file and
 * the stored settings. A running wxWidgets application is required.
 */
#include "platform/fw/MessageService.h"
#include "rastex/Gif.h"
#include "rastex/Jpeg.h"
#include "rastex/Pcx.h"
#include "rastex/ui/AboutDialog.h"
#include "rastex/ui/FormatDialogViews.h"
#include "tests/rastex/DibBuilders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/scrolbar.h>
#include <wx/stattext.h>

#include <filesystem>

using namespace rastex_test;

namespace {

// The list of top-level windows also holds frames and modeless dialogs, hence the cast and the
// modal test. The result is null if no modal dialog is open.
wxDialog* ModalDialog()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal()) return d;
    return nullptr;
}

// Hands the event straight to the control's handler, and as a command event it can travel on to
// the dialog. It does not click the control, so any change of state has to come from the dialog's
// own handling.
void Send(wxWindow* control, wxEventType type)
{
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(event);
}

class FormatDialogViews : public ::testing::Test {
protected:
    FormatDialogViews() { rastex::InstallAboutBoxWindow(); }
    ~FormatDialogViews() override { rastex::RemoveAboutBoxWindow(); }
    // Works the dialog once it runs modally.
    void WhenShown(std::function<void(wxDialog&)> work)
    {
        // The queued job runs when an event loop next takes pending work, so it must be queued
        // before the blocking conversion call. It holds its own copy of work, because the
        // parameter is gone by then. The work has to close the dialog, or the conversion never
        // returns.
        wxTheApp->CallAfter([this, work] {
            wxDialog* dialog = ModalDialog();
            if (!dialog) {
                ADD_FAILURE() << "no modal dialog";
                return;
            }
            // The title is read before the work, which may end the dialog.
            caption = dialog->GetTitle().utf8_string();
            work(*dialog);
        });
    }
    test_support::TempFolder folder;
    fw::ScopedRecordingMessages messages;
    // An 8-bit picture, so options that concern 24-bit pictures do not apply to it.
    Dib dib{RandomDib(9, 5, 8, 1)};
    std::string caption;
};

TEST_F(FormatDialogViews, GifDialogControlsAndOk)
{
    WhenShown([](wxDialog& d) {
        // The expected labels keep the ampersand that marks the shortcut key, since GetLabel
        // returns it as well.
        const std::pair<int, const char*> controls[] = {{802, "87A"},
                                                        {803, "89A"},
                                                        {804, "Global colortable"},
                                                        {805, "Picturerows interlaced"},
                                                        {806, "24-Bit-Picture converted to grayscale"},
                                                        {1, "&Ok"},
                                                        {2, "&Cancel"}};
        for (const auto& [id, label] : controls) {
            wxWindow* w = d.FindWindow(id);
            // A failed ASSERT leaves only this lambda, not the test around it.
            ASSERT_NE(w, nullptr) << id;
            EXPECT_EQ(w->GetLabel().utf8_string(), label) << id;
        }
        EXPECT_TRUE(dynamic_cast<wxRadioButton*>(d.FindWindow(802))->GetValue());
        EXPECT_TRUE(dynamic_cast<wxCheckBox*>(d.FindWindow(804))->GetValue());
        // Grayscale conversion is offered for 24-bit pictures, and the fixture's has 8 bits.
        EXPECT_FALSE(d.FindWindow(806)->IsEnabled());
        // 87A is preselected, so the GIF89a signature checked below proves that this event reached
        // the conversion.
        Send(d.FindWindow(803), wxEVT_RADIOBUTTON);
        Send(d.FindWindow(805), wxEVT_CHECKBOX);
        Send(d.FindWindow(1), wxEVT_BUTTON);
    });
    EXPECT_EQ(ConvertDIBtoGIF(folder.Wide("a.gif").c_str(), dib.get(), 1), 1);
    EXPECT_EQ(caption, "GIF-Conversion");
    EXPECT_EQ(folder.Read("a.gif").substr(0, 6), "GIF89a");
    // The choice is still in the shared record after the dialog has closed.
    EXPECT_EQ(rastex::GifRecord().interlaced, 1);
}

TEST_F(FormatDialogViews, PcxDialogControlsAndCancel)
{
    WhenShown([](wxDialog& d) {
        const std::pair<int, const char*> controls[] = {{402, "8"},   {113, "PCX-Version 5.0"}, {108, "Compression:"},
                                                        {403, "RLE"}, {404, "not-compressed"},  {1, "Ok"},
                                                        {2, "Cancel"}};
        for (const auto& [id, label] : controls) {
            wxWindow* w = d.FindWindow(id);
            ASSERT_NE(w, nullptr) << id;
            EXPECT_EQ(w->GetLabel().utf8_string(), label) << id;
        }
        EXPECT_TRUE(dynamic_cast<wxRadioButton*>(d.FindWindow(403))->GetValue());
        Send(d.FindWindow(2), wxEVT_BUTTON);
    });
    // Cancel must give 0 and create no file at all.
    EXPECT_EQ(ConvertDIBtoPCX(folder.Wide("a.pcx").c_str(), dib.get(), 0), 0);
    EXPECT_EQ(caption, "PCX-Conversion");
    EXPECT_FALSE(std::filesystem::exists(folder / "a.pcx"));
}

TEST_F(FormatDialogViews, JpgDialogScrollChangesTheQuality)
{
    std::string shown;
    // Capturing by reference works because the job runs inside the conversion call below, while
    // the string still exists.
    WhenShown([&shown](wxDialog& d) {
        auto* bar = dynamic_cast<wxScrollBar*>(d.FindWindow(609));
        ASSERT_NE(bar, nullptr);
        auto* value = dynamic_cast<wxStaticText*>(d.FindWindow(608));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->GetLabel(), "100");
        // The event carries the old thumb position and moves nothing itself; the dialog's handler
        // has to set the bar and the number.
        wxScrollEvent page(wxEVT_SCROLL_PAGEUP, 609, bar->GetThumbPosition(), wxHORIZONTAL);
        page.SetEventObject(bar);
        bar->GetEventHandler()->ProcessEvent(page);
        wxScrollEvent line(wxEVT_SCROLL_LINEUP, 609, bar->GetThumbPosition(), wxHORIZONTAL);
        line.SetEventObject(bar);
        bar->GetEventHandler()->ProcessEvent(line);
        // The label is read before Ok is sent, while the dialog is still open.
        shown = value->GetLabel().utf8_string();
        // The bar counts from 0 and the quality from 1, so position 88 belongs to 89. One page and
        // one line together take 11 off the initial 100.
        EXPECT_EQ(bar->GetThumbPosition(), 88);
        Send(d.FindWindow(1), wxEVT_BUTTON);
    });
    EXPECT_EQ(ConvertDIBtoJPG(folder.Wide("a.jpg").c_str(), dib.get(), 1), 1);
    EXPECT_EQ(caption, "JPEG-Conversion");
    EXPECT_EQ(shown, "89");
    EXPECT_EQ(rastex::JpgRecord().quality, 89);

    WhenShown([](wxDialog& d) { Send(d.FindWindow(2), wxEVT_BUTTON); });
    EXPECT_EQ(ConvertDIBtoJPG(folder.Wide("b.jpg").c_str(), dib.get(), 1), 0);
    // After a cancelled second dialog the record holds 100 again, not the 89 chosen before.
    EXPECT_EQ(rastex::JpgRecord().quality, 100);
    EXPECT_FALSE(std::filesystem::exists(folder / "b.jpg"));
}

} // namespace
