/*
 * Drives the EPS and TIFF option dialogs in a running wxWidgets application and checks what the
 * choices made there lead to. A test first queues its clicks and checks with WhenModal, then makes
 * the blocking call that shows the dialog. The queued work finds that dialog, works its controls
 * and ends it with button 1 (accept) or 2 (cancel). Afterwards the test looks at the return value,
 * the written file and the current options, which are shared state that outlives a dialog.
 */
#include <wx/string.h>

#include "platform/fw/MessageService.h"
#include "rastex/EpsDialog.h"
#include "rastex/EpsFile.h"
#include "rastex/TifDialog.h"
#include "rastex/ui/AboutDialog.h"
#include "tests/rastex/DibBuilders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <functional>

namespace {

// Works the modal dialog of the id once it runs, as the user would.
void WhenModal(int id, std::function<void(wxDialog&)> work)
{
    // CallAfter only queues the work; the event loop of the dialog opened later runs it. So
    // WhenModal has to come before the call that blocks, and id and work are captured by copy
    // because this function has returned by then.
    wxTheApp->CallAfter([id, work] {
        wxDialog* dialog = nullptr;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal() && d->GetId() == id) dialog = d;
        // A failure here ends the queued work only, not the test that queued it.
        ASSERT_NE(dialog, nullptr);
        work(*dialog);
    });
}

template <class Control>
Control* Find(wxDialog& d, int id)
{
    auto* c = dynamic_cast<Control*>(d.FindWindow(id));
    EXPECT_NE(c, nullptr) << id;
    return c;
}

void Click(wxDialog& d, int id)
{
    wxWindow* w = d.FindWindow(id);
    ASSERT_NE(w, nullptr) << id;
    if (auto* radio = dynamic_cast<wxRadioButton*>(w)) {
        // SetValue changes the control without sending an event, so the event of a real click is
        // sent by hand; without it the dialog's handlers would not run.
        radio->SetValue(true);
        wxCommandEvent e(wxEVT_RADIOBUTTON, id);
        e.SetEventObject(radio);
        e.SetInt(1);
        radio->GetEventHandler()->ProcessEvent(e);
    } else if (auto* box = dynamic_cast<wxCheckBox*>(w)) {
        // A click toggles the box, so the outcome depends on its state before: kEpsFrame starts
        // checked and a single click clears it.
        box->SetValue(!box->GetValue());
        wxCommandEvent e(wxEVT_CHECKBOX, id);
        e.SetEventObject(box);
        e.SetInt(box->GetValue());
        box->GetEventHandler()->ProcessEvent(e);
    } else {
        wxCommandEvent e(wxEVT_BUTTON, id);
        e.SetEventObject(w);
        w->GetEventHandler()->ProcessEvent(e);
    }
}

bool Checked(wxDialog& d, int id)
{
    if (auto* r = dynamic_cast<wxRadioButton*>(d.FindWindow(id))) return r->GetValue();
    if (auto* c = dynamic_cast<wxCheckBox*>(d.FindWindow(id))) return c->GetValue();
    ADD_FAILURE() << id;
    return false;
}

bool Enabled(wxDialog& d, int id)
{
    // A control that does not exist gives false, just as a disabled one does.
    return d.FindWindow(id) && d.FindWindow(id)->IsEnabled();
}

TEST(OptionDialogs, EpsDialogFollowsItsRulesAndOkWrites)
{
    using namespace rastex;
    InstallAboutBoxWindow();
    test_support::ScopedTempDir temp;
    test_support::TempFolder dir;
    fw::ScopedRecordingMessages messages;
    rastex_test::Dib dib(rastex_test::Uniform24(16, 8, 200, 40, 90));

    WhenModal(kDlgEPS, [](wxDialog& d) {
        EXPECT_EQ(d.GetTitle(), "EPS-Conversion");
        EXPECT_EQ(Find<wxStaticText>(d, kEpsVersion)->GetLabel(), "1.0");
        EXPECT_TRUE(Checked(d, kEpsPrintable) && Checked(d, kEpsGrayscale) && Checked(d, kEpsLevel1));
        EXPECT_TRUE(Checked(d, kEpsPreviewBwQuarter) && Checked(d, kEpsFrame) && Checked(d, kEpsNoCompression));
        EXPECT_FALSE(Enabled(d, kEpsPreviewColorQuarter));
        Click(d, kEpsLzw);
        EXPECT_TRUE(Checked(d, kEpsLevel2));
        Click(d, kEpsSimple);
        // Relies on the preview ids being consecutive from kEpsPreviewBwQuarter to
        // kEpsPreviewColorFull.
        for (int id = kEpsPreviewBwQuarter; id <= kEpsPreviewColorFull; ++id) EXPECT_FALSE(Enabled(d, id)) << id;
        Click(d, kEpsPrintable);
        EXPECT_TRUE(Enabled(d, kEpsPreviewBwFull));
        EXPECT_FALSE(Enabled(d, kEpsPreviewColorFull));
        Click(d, kEpsColor);
        EXPECT_TRUE(Enabled(d, kEpsPreviewColorFull));
        Click(d, kEpsPreviewColorFull);
        // Going back to grey while a colour preview is chosen has to move the choice to the black
        // and white preview of the same size.
        Click(d, kEpsGrayscale);
        EXPECT_TRUE(Checked(d, kEpsPreviewBwFull));
        EXPECT_FALSE(Checked(d, kEpsPreviewColorFull));
        Click(d, kEpsFrame);
        EXPECT_FALSE(Checked(d, kEpsFrame));
        Click(d, 1);
    });
    EXPECT_EQ(ConvertDIBtoEPS(dir.Wide("ok.eps").c_str(), dib.get()), 1);
    const std::string file = dir.Read("ok.eps");
    EXPECT_NE(file.find("%%LanguageLevel: 2"), std::string::npos);
    EXPECT_NE(file.find("/LZWDecode filter"), std::string::npos);
    EXPECT_EQ(file.find("% Rahmen"), std::string::npos);
    // Kind 2 belongs to kEpsPreviewBwFull, the preview left checked when the dialog closed.
    EXPECT_EQ(CurrentEpsOptions().previewKind, 2);

    WhenModal(kDlgEPS, [](wxDialog& d) { Click(d, 2); });
    EXPECT_EQ(ConvertDIBtoEPS(dir.Wide("cancel.eps").c_str(), dib.get()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "cancel.eps"));
    EXPECT_TRUE(messages.service.shown.empty());
    RemoveAboutBoxWindow();
}

TEST(OptionDialogs, TifDialogStoresItsChoiceOnOk)
{
    using namespace rastex;
    InstallAboutBoxWindow();
    // The dialog starts from the current options, so they are set here to known values: 24 bits,
    // LZW and a strip size of 10, which the first round changes to 3.
    CurrentTifOptions() = TifOptions{256, 24, kTifLzw, 10};
    WhenModal(kDlgTIF, [](wxDialog& d) {
        EXPECT_EQ(d.GetTitle(), "TIFF-Conversion");
        EXPECT_EQ(Find<wxStaticText>(d, kTifBitsText)->GetLabel(), "24");
        EXPECT_EQ(Find<wxStaticText>(d, kTifClass)->GetLabel(), "R");
        EXPECT_TRUE(Checked(d, kTifLzwButton));
        EXPECT_FALSE(Enabled(d, kTifCcittButton));
        Click(d, kTifPackBitsButton);
        Find<wxTextCtrl>(d, kTifStripSize)->SetValue("3");
        Click(d, 1);
    });
    EXPECT_EQ(ShowTifDialog(), 1);
    EXPECT_EQ(CurrentTifOptions().compression, kTifPackBits);
    EXPECT_EQ(CurrentTifOptions().stripSize, 3);

    WhenModal(kDlgTIF, [](wxDialog& d) {
        // This choice is dropped by button 2, so PackBits from the first round has to remain.
        Click(d, kTifUncompressed);
        Click(d, 2);
    });
    EXPECT_EQ(ShowTifDialog(), 0);
    EXPECT_EQ(CurrentTifOptions().compression, kTifPackBits);
    RemoveAboutBoxWindow();
}

} // namespace
