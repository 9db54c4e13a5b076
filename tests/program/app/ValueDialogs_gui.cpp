/*
 * Drives the value dialogs through real wx controls and checks what reaches the phase, the picture
 * and the global flags. The phase tests hang one CNewSeq50 into g_SeqHelper by pointer and show
 * its dialog, so a number accepted on leaving or closing appears directly in the phase. The
 * picture tests scroll and ask for previews, which end in FakePictures, whose byte changes tell a
 * preview, a restored picture and a kept one apart. The fixture registers its own members in
 * globals and has to take them out again before they are destroyed.
 */
#include "program/windows/app/ValueDialogs.h"

#include "AppTestSupport.h"
#include "platform/fw/GlobalMemory.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "program/core/PictureFunctions.h"
#include "program/core/ProgramState.h"
#include "program/model/manoeuvres/NewSeq50.h"
#include "program/model/vehicle/ForwardRun.h"
#include "zeichna/document/TextureEntry.h"

#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/scrolbar.h>
#include <wx/textctrl.h>

#include <cstring>
#include <string>

namespace {

// Copies the whole block, header included, so comparing two results also notices a changed size or
// header. The string owns its bytes and outlives the lock, which ends on return.
std::string Bytes(HDIB dib)
{
    fw::GlobalLockScope lock(dib);
    return std::string(static_cast<const char*>(lock.get()), fw::GlobalSize(dib));
}

// Picture functions that add the percentages to every pixel byte, so that
// each preview leaves a trace; they record what they were given.
class FakePictures : public PictureFunctions {
public:
    HDIB CopyDIB(HDIB picture) override
    {
        // Reading the source into a string first ends its lock before the copy is allocated and
        // locked. The new handle passes to the caller; nothing here frees it.
        const std::string bytes = Bytes(picture);
        HDIB copy = fw::GlobalAlloc(fw::GMEM_MOVEABLE, bytes.size());
        fw::GlobalLockScope lock(copy);
        std::memcpy(lock.get(), bytes.data(), bytes.size());
        ++copies;
        return copy;
    }
    void SetHLSValues(HDIB picture, double h, double l, double s) override
    {
        Add(picture, h + l + s);
        hls = {h, l, s};
    }
    void SetContrastAndBrithness(HDIB picture, double c, double b) override { Add(picture, c + b); }
    void SetAdaptivBrithness(HDIB picture, double strength, uint8_t r, uint8_t g, uint8_t b) override
    {
        Add(picture, strength);
        reference = {r, g, b};
    }
    // Only the pixels change: the header stays readable.
    static void Add(HDIB picture, double amount)
    {
        // Byte 40 is the first one after a BITMAPINFOHEADER. The amount is cut to its low byte and
        // the addition wraps: 299 adds 43. A multiple of 256 would leave no trace, so a test that
        // expects a change needs another sum.
        fw::GlobalLockScope lock(picture);
        for (size_t i = 40; i < fw::GlobalSize(picture); ++i)
            lock.bytes()[i] += static_cast<uint8_t>(static_cast<int>(amount) & 0xFF);
    }

    int copies = 0;
    std::array<double, 3> hls{};
    std::array<int, 3> reference{};
};

class ValueDialogsTest : public AppTest {
protected:
    ValueDialogsTest() : editor(new wxFrame(nullptr, wxID_ANY, "sequence editor"))
    {
        // Velocities are shown in km/h and lengths stay in metres. The flags start at 0 because
        // the tests check whether a dialog raises them or leaves them alone.
        g_Mps2Vel = 3.6;
        g_Vel2Mps = 1 / 3.6;
        g_m2Ft = g_Ft2m = 1.0;
        g_bDataModified = 0;
        g_bBitmapsChanged = 0;
        SetPictureFunctions(&pictures);
    }
    // The body runs before the members are destroyed, so the globals let go of pictures and phase
    // while both still exist. The loop takes each pointer by reference; a copy would leave the
    // table unchanged.
    ~ValueDialogsTest() override
    {
        SetPictureFunctions(nullptr);
        for (CNewSeq50*& p : g_SeqHelper.phase) p = nullptr;
        editor->Destroy(); // the phase editors go with their owner
        // wxWidgets defers deleting a top-level window, so the pending work is run here and not
        // during a later test.
        wxYield();
    }

    wxTextCtrl* Edit(wxWindow* dlg, int id) { return ui::FindControlAs<wxTextCtrl>(dlg, id); }
    std::wstring Text(wxWindow* dlg, int id) { return Edit(dlg, id)->GetValue().ToStdWstring(); }

    // A scroll request as the bar reports it.
    static void Scroll(wxWindow* dlg, int id, wxEventType type, int pos = 0)
    {
        auto* bar = ui::FindControlAs<wxScrollBar>(dlg, id);
        ASSERT_NE(bar, nullptr);
        wxScrollEvent event(type, bar->GetId(), pos, wxHORIZONTAL);
        event.SetEventObject(bar);
        bar->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* editor;
    CNewSeq50 phase;
    FakePictures pictures;
};

TEST_F(ValueDialogsTest, TheSynchronisationFieldRefusesAValueOutsideItsRange)
{
    phase.type = SeqType::Synchronisation;
    phase.values[0] = 5.0;
    g_SeqHelper.phase[kSeqDlgSynchronisation] = &phase;
    CSyncDlg* dlg = ShowSyncDlg(editor);
    ASSERT_EQ(dlg, g_hwndSyncDlg);
    EXPECT_EQ(Text(dlg, IDC_SYNC_EDIT), L"5.00");

    ui::drive::TypeOver(Edit(dlg, IDC_SYNC_EDIT), "120");
    ui::drive::Leave(Edit(dlg, IDC_SYNC_EDIT));
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, L"Please enter a value between -100.00 and 100.00.");
    EXPECT_EQ(phase.values[0], 5.0);
    EXPECT_EQ(Text(dlg, IDC_SYNC_EDIT), L"5.00");

    // A comma reads as the decimal point; leaving the field stores it.
    ui::drive::TypeOver(Edit(dlg, IDC_SYNC_EDIT), "-1,5");
    ui::drive::Leave(Edit(dlg, IDC_SYNC_EDIT));
    EXPECT_EQ(phase.values[0], -1.5);

    // Closing checks the field once more and hides the dialog.
    ui::drive::TypeOver(Edit(dlg, IDC_SYNC_EDIT), "7.25");
    EXPECT_TRUE(dlg->Close());
    EXPECT_FALSE(dlg->IsShown());
    EXPECT_EQ(phase.values[0], 7.25);
    // Closing hides the dialog without destroying it: the global keeps the same window, which is
    // why dlg is used again after the next ShowSyncDlg.
    EXPECT_EQ(g_hwndSyncDlg, dlg);

    // A rejected entry keeps it open and the phase as it was.
    ShowSyncDlg(editor);
    ui::drive::TypeOver(Edit(dlg, IDC_SYNC_EDIT), "-100.5");
    dlg->Close();
    EXPECT_TRUE(dlg->IsShown());
    EXPECT_EQ(g_bDlgInputValid, 0);
    EXPECT_EQ(phase.values[0], 7.25);
}

TEST_F(ValueDialogsTest, TheVelocityChangeIsCheckedInTheDisplayUnit)
{
    phase.type = SeqType::DeltaV;
    phase.values[0] = -18.0; // km/h
    g_SeqHelper.phase[kSeqDlgDeltaV] = &phase;
    CDeltaVDlg* dlg = ShowDeltaVDlg(editor);
    EXPECT_EQ(Text(dlg, IDC_DELTAV_EDIT), L"-18.00");
    EXPECT_EQ(ui::FindControl(dlg, IDC_DELTAV_UNIT)->GetLabel(), "[km/h]");

    // 50 m/s at most: 180 km/h.
    ui::drive::TypeOver(Edit(dlg, IDC_DELTAV_EDIT), "180.5");
    ui::drive::Leave(Edit(dlg, IDC_DELTAV_EDIT));
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, L"Please enter a value between -180.00 and 180.00.");
    EXPECT_EQ(phase.values[0], -18.0);
    // The limit itself is accepted. The phase keeps the display unit, so 180.0 is stored and not
    // 50.
    ui::drive::TypeOver(Edit(dlg, IDC_DELTAV_EDIT), "180");
    ui::drive::Leave(Edit(dlg, IDC_DELTAV_EDIT));
    EXPECT_DOUBLE_EQ(phase.values[0], 180.0);
}

TEST_F(ValueDialogsTest, AReactionTimeIsStoredNegatedWithTheTimeButtonSet)
{
    // One signed number carries both kinds of entry: a distance is stored as it is, 12.5, and a
    // time is negated, so 2 becomes -2.0. The field shows the time without its sign.
    phase.type = SeqType::Reaction;
    phase.values[0] = 12.5; // a distance [m]
    g_SeqHelper.phase[kSeqDlgReaction] = &phase;
    CReactDlg* dlg = ShowReactDlg(editor, L"Reaction");
    EXPECT_EQ(dlg->GetTitle(), "Reaction ()");
    EXPECT_TRUE(ui::FindControlAs<wxRadioButton>(dlg, IDC_REACT_WAY)->GetValue());
    EXPECT_EQ(Text(dlg, IDC_REACT_EDIT), L"12.50");

    ui::drive::Click(ui::FindControl(dlg, IDC_REACT_TIME));
    EXPECT_EQ(g_bDataModified, 1);
    ui::drive::TypeOver(Edit(dlg, IDC_REACT_EDIT), "2");
    dlg->Close();
    EXPECT_FALSE(dlg->IsShown());
    EXPECT_EQ(phase.values[0], -2.0);

    // Opened again: the time as a positive number, the time button set.
    ShowReactDlg(editor, L"Reaction");
    EXPECT_TRUE(ui::FindControlAs<wxRadioButton>(dlg, IDC_REACT_TIME)->GetValue());
    EXPECT_FALSE(ui::FindControlAs<wxRadioButton>(dlg, IDC_REACT_WAY)->GetValue());
    EXPECT_EQ(Text(dlg, IDC_REACT_EDIT), L"2.00");

    // The field takes 0 to 100 while typing; the close accepts up to 3000.
    ui::drive::TypeOver(Edit(dlg, IDC_REACT_EDIT), "150");
    ui::drive::Leave(Edit(dlg, IDC_REACT_EDIT));
    EXPECT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(phase.values[0], -2.0);
    // The same 150 that was refused on leaving the field is within the wider limit of the close,
    // so it is stored as -150.0.
    ui::drive::TypeOver(Edit(dlg, IDC_REACT_EDIT), "150");
    dlg->Close();
    EXPECT_EQ(phase.values[0], -150.0);
}

TEST_F(ValueDialogsTest, CancelInTheHueDialogRestoresThePictureAfterTwoPreviews)
{
    const uint8_t pixels[6] = {10, 20, 30, 40, 50, 60};
    util::ref_ptr<Zeichna::CTextureEntry> entry(new Zeichna::CTextureEntry(CreateDib24(2, 1, pixels)));
    const std::string before = Bytes(entry->GetHDib());

    // The dialog is not run modally, so InitDialog is called by hand to set up its controls.
    CHlsColorDlg dlg(editor, entry.get());
    dlg.InitDialog();
    EXPECT_EQ(ui::FindControl(&dlg, IDC_HLS_HUE_TEXT)->GetLabel(), "100");

    // The hue slider at 7, then a page up: 7 - 5 = 2 is still above the minimum 1.
    Scroll(&dlg, IDC_HLS_HUE, wxEVT_SCROLL_THUMBTRACK, 7);
    Scroll(&dlg, IDC_HLS_HUE, wxEVT_SCROLL_PAGEUP);
    EXPECT_EQ(dlg.GetSliderValue(0), 2);
    EXPECT_EQ(ui::FindControlAs<wxScrollBar>(&dlg, IDC_HLS_HUE)->GetThumbPosition(), 2);
    EXPECT_EQ(ui::FindControl(&dlg, IDC_HLS_HUE_TEXT)->GetLabel(), "2");
    // 2 - 5 = -3 lies below the minimum, so the request is dropped and the position stays at 2
    // instead of stopping at 1.
    Scroll(&dlg, IDC_HLS_HUE, wxEVT_SCROLL_PAGEUP);
    EXPECT_EQ(dlg.GetSliderValue(0), 2);

    // The same label with a factor of 100 shows the value, two decimals, six wide.
    WxValueDialog items(&dlg);
    int pos = 249;
    double value = 0;
    OnValueScroll(&items, ui::SB_LINEDOWN, nullptr, &pos, 1, 1000, IDC_HLS_HUE_TEXT, &value, 100);
    EXPECT_EQ(ui::FindControl(&dlg, IDC_HLS_HUE_TEXT)->GetLabel(), "2.50  ");

    ui::drive::Click(ui::FindControl(&dlg, IDC_PICTURE_PREVIEW));
    Scroll(&dlg, IDC_HLS_SATURATION, wxEVT_SCROLL_LINEDOWN);
    ui::drive::Click(ui::FindControl(&dlg, IDC_PICTURE_PREVIEW));
    // A second backup would save the already changed picture, and Cancel could no longer bring
    // back the first one. Saturation moved from 100 to 101 between the clicks, so hls proves that
    // the second preview ran.
    EXPECT_EQ(pictures.copies, 1);
    EXPECT_EQ(pictures.hls, (std::array<double, 3>{2, 100, 101}));
    EXPECT_NE(Bytes(entry->GetHDib()), before);
    EXPECT_EQ(Bytes(dlg.GetBackup()), before);

    // Cancel gives up the backup as well, and the change flag stays at 0 because the picture ends
    // as it began.
    dlg.OnCancel();
    EXPECT_EQ(Bytes(entry->GetHDib()), before);
    EXPECT_EQ(dlg.GetBackup(), nullptr);
    EXPECT_EQ(g_bBitmapsChanged, 0);
}

TEST_F(ValueDialogsTest, OkInTheHueDialogKeepsTheChangedPicture)
{
    const uint8_t pixels[3] = {1, 2, 3};
    util::ref_ptr<Zeichna::CTextureEntry> entry(new Zeichna::CTextureEntry(CreateDib24(1, 1, pixels)));
    const std::string before = Bytes(entry->GetHDib());
    CHlsColorDlg dlg(editor, entry.get());
    dlg.InitDialog();
    // The end of a scroll asks for a preview once the scroll is handled.
    Scroll(&dlg, IDC_HLS_LIGHTNESS, wxEVT_SCROLL_LINEUP);
    Scroll(&dlg, IDC_HLS_LIGHTNESS, wxEVT_SCROLL_CHANGED);
    wxYield();
    // Line up took the lightness from 100 to 99. The sum 299 has the low byte 43, so one preview
    // is certain to alter the pixels.
    EXPECT_EQ(pictures.hls, (std::array<double, 3>{100, 99, 100}));
    const std::string changed = Bytes(entry->GetHDib());
    EXPECT_NE(changed, before);
    dlg.OnOK();
    EXPECT_EQ(Bytes(entry->GetHDib()), changed);
    EXPECT_EQ(g_bBitmapsChanged, 1);
}

TEST_F(ValueDialogsTest, TheContrastDialogTakesItsReferenceColourOnOk)
{
    const uint8_t pixels[3] = {1, 2, 3};
    util::ref_ptr<Zeichna::CTextureEntry> entry(new Zeichna::CTextureEntry(CreateDib24(1, 1, pixels)));
    const std::string before = Bytes(entry->GetHDib());
    ConBriColorDlgProc* dlg = ShowConBriColorDlg(editor, entry.get());
    ASSERT_EQ(dlg, g_hwndConBriColorDlg);
    EXPECT_EQ(ShowConBriColorDlg(editor, entry.get()), dlg);
    EXPECT_EQ(Text(dlg, IDC_COLOR_GREEN), L"64");
    EXPECT_EQ(ui::FindControl(dlg, IDC_CONBRI_ADAPTIVE_TEXT)->GetLabel(), "100");

    // A component outside 0 to 255 keeps the dialog open and gets the value
    // it had when it got the focus back.
    dlg->OnCommand(ui::EN_SETFOCUS, IDC_COLOR_GREEN, Edit(dlg, IDC_COLOR_GREEN));
    ui::drive::TypeOver(Edit(dlg, IDC_COLOR_GREEN), "300");
    dlg->OnOK();
    EXPECT_EQ(g_hwndConBriColorDlg, dlg);
    EXPECT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(Text(dlg, IDC_COLOR_GREEN), L"64");

    // A changed component runs a preview with it before the dialog goes.
    ui::drive::TypeOver(Edit(dlg, IDC_COLOR_BLUE), "200");
    // This OK ends the dialog and clears the global, so dlg is not used from here on.
    // SetAdaptivBrithness alone fills reference, so 64, 64, 200 shows that it ran with the new
    // blue.
    dlg->OnOK();
    EXPECT_EQ(g_hwndConBriColorDlg, nullptr);
    EXPECT_EQ(pictures.reference, (std::array<int, 3>{64, 64, 200}));
    EXPECT_NE(Bytes(entry->GetHDib()), before);
}

} // namespace
