/*
 * Checks how the global video compression options travel into the compressor dialog and back.
 * ChooseVideoCompressor opens the dialog modally and returns 1 for OK and 0 for Cancel; a
 * registered lambda plays the user, looks at the preset controls and returns the button.
 * Afterwards the tests read the options, the profile and the codec that WriterChoiceFor derives.
 */
#include "program/windows/view3d/ui/VideoCompressorDlg.h"

#include "kzvlib/AviFile.h"
#include "platform/fw/Profile.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "program/windows/view3d/VideoSettings.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/spinctrl.h>

namespace {

using Dlg = GUI::CVideoCompressorDlg;
using KZVLib::CAviFile;

class VideoCompressorDialog : public ::testing::Test {
protected:
    // The options are global and outlive the test, so they are copied here and put back in the
    // destructor.
    VideoCompressorDialog() : saved(g_VideoCompressOptions) { fw::SetAppProfile(&profile); }
    ~VideoCompressorDialog() override
    {
        g_VideoCompressOptions = saved;
        fw::SetAppProfile(nullptr);
    }
    template <class T>
    static T* Control(wxDialog& d, int id)
    {
        return ui::FindControlAs<T>(&d, id);
    }

    fw::Profile profile;
    VideoCompressOptions saved;
};

TEST_F(VideoCompressorDialog, ValidStoredOptionsPresetTheDialog)
{
    VideoCompressOptions& o = g_VideoCompressOptions;
    o = VideoCompressOptions{};
    o.fccType = 0x73646976;
    o.fccHandler = CAviFile::MakeFourCC('M', 'J', 'P', 'G');
    // The dialog shows other units than the options hold: 7500 / 100 = 75 for the quality, and
    // 307200 / 1024 = 300 for the data rate.
    o.dwQuality = 7500;
    o.dwKeyFrameEvery = 15;
    o.dwBytesPerSecond = 300 * 1024;
    o.dwFlags = 8 | 4 | 2;
    ui::ScopedModalAnswer answer([&](wxDialog& d) {
        EXPECT_EQ(Control<wxChoice>(d, Dlg::IDC_COMPRESSOR)->GetSelection(), int(Dlg::kMjpeg));
        EXPECT_EQ(Control<wxSpinCtrl>(d, Dlg::IDC_QUALITY)->GetValue(), 75);
        EXPECT_TRUE(Control<wxCheckBox>(d, Dlg::IDC_KEYFRAMES_ON)->GetValue());
        EXPECT_EQ(Control<wxSpinCtrl>(d, Dlg::IDC_KEYFRAMES)->GetValue(), 15);
        EXPECT_TRUE(Control<wxCheckBox>(d, Dlg::IDC_DATARATE_ON)->GetValue());
        EXPECT_EQ(Control<wxSpinCtrl>(d, Dlg::IDC_DATARATE)->GetValue(), 300);
        // The user turns compression and key frames off.
        ui::drive::Select(Control<wxChoice>(d, Dlg::IDC_COMPRESSOR), Dlg::kUncompressed);
        EXPECT_FALSE(Control<wxSpinCtrl>(d, Dlg::IDC_QUALITY)->IsEnabled());
        ui::drive::Click(Control<wxCheckBox>(d, Dlg::IDC_KEYFRAMES_ON));
        EXPECT_FALSE(Control<wxSpinCtrl>(d, Dlg::IDC_KEYFRAMES)->IsEnabled());
        return int(wxID_OK);
    });
    EXPECT_EQ(ChooseVideoCompressor(nullptr), 1);
    EXPECT_EQ(o.fccHandler, CAviFile::MakeFourCC('D', 'I', 'B', ' '));
    EXPECT_EQ(o.dwKeyFrameEvery, 0u);
    // Of 8 | 4 | 2 = 14 just the 4 goes away with the key frames, which leaves 10, the value also
    // found in the profile.
    EXPECT_EQ(o.dwFlags, 8u | 2u);
    EXPECT_EQ(profile.GetInt(L"AVICOMPOPT", L"DWFLAGS", 0), 10);
    EXPECT_EQ(WriterChoiceFor(o).codec, 0u) << "the writer writes uncompressed frames";
}

TEST_F(VideoCompressorDialog, WithoutValidOptionsTheDefaultShowsAsMjpegAndCancelKeepsAll)
{
    g_VideoCompressOptions = VideoCompressOptions{};
    // Only the handler is set, so the options do not count as valid and the dialog shows the
    // default instead.
    g_VideoCompressOptions.fccHandler = 0x1234;
    ui::ScopedModalAnswer answer([&](wxDialog& d) {
        EXPECT_EQ(Control<wxChoice>(d, Dlg::IDC_COMPRESSOR)->GetSelection(), int(Dlg::kMjpeg));
        EXPECT_EQ(Control<wxSpinCtrl>(d, Dlg::IDC_QUALITY)->GetValue(), 100);
        EXPECT_FALSE(Control<wxCheckBox>(d, Dlg::IDC_KEYFRAMES_ON)->GetValue());
        return int(wxID_CANCEL);
    });
    EXPECT_EQ(ChooseVideoCompressor(nullptr), 0);
    // The default was merely displayed: after Cancel the odd handler is still in place and nothing
    // has reached the profile.
    EXPECT_EQ(g_VideoCompressOptions.fccHandler, 0x1234u);
    EXPECT_EQ(g_VideoCompressOptions.dwFlags, 0u);
    EXPECT_FALSE(profile.HasKey(L"AVICOMPOPT", L"FCCHANDLER"));

    // OK on the preset: the stored default handler stays and is written as MJPEG.
    ui::ScopedModalAnswer ok([](wxDialog&) { return int(wxID_OK); });
    // The answer registered last is the one that replies, although the first is still in scope.
    EXPECT_EQ(ChooseVideoCompressor(nullptr), 1);
    EXPECT_EQ(g_VideoCompressOptions.fccHandler, 0x4356534Du);
    EXPECT_EQ(g_VideoCompressOptions.dwQuality, 10000u);
    EXPECT_EQ(g_VideoCompressOptions.dwFlags, 8u);
    EXPECT_EQ(WriterChoiceFor(g_VideoCompressOptions).codec, CAviFile::MakeFourCC('M', 'J', 'P', 'G'));
}

} // namespace
