/*
 * Tests the dialogs around video export and the commands that lead to them. VideoDialogs runs them
 * over a plain frame and looks at controls, options and profile, while VideoExportDialog runs real
 * exports over the 3D window and examines the files. A lambda registered before the dialog opens
 * plays the user: it initialises the dialog, types, clicks, and returns the dialog's code. Where
 * an export is started, pending work has to be drained before that return. Most exports use a .bmp
 * name, which gives one numbered file per frame to count and measure.
 */
#include "kzvlib/ui/KZVDialog.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/EventPump.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "platform/fw/StoredPath.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/app/RecoverFile.h"
#include "program/windows/app/AppWindowServices.h"
#include "program/core/AutomationLinks.h"
#include "program/core/ProgramState.h"
#include "program/project/ProjectFileOp.h"
#include "program/windows/view3d/VideoSettings.h"
#include "program/windows/view3d/ui/AnimStatusDlg.h"
#include "program/windows/view3d/ui/CamRelDlg.h"
#include "program/windows/view3d/ui/RoAnimDlg.h"
#include "program/windows/view3d/ui/VideoCompressorDlg.h"
#include "program/windows/view3d/ui/VideoPlayerWnd.h"
#include "tests/program/app/AppTestSupport.h"
#include "tests/program/windows/view3d/ui/View3DWindowSupport.h"
#include "tests/support/Files.h"
#include "tests/support/ImageBytes.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ui/Polling.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Status = GUI::CAnimStatusDlg;
using Sequence = CRoAnimDlg;
using test_support::TempFolder;

void Type(wxDialog& d, int id, const char* text)
{
    ui::drive::TypeOver(ui::FindControl(&d, id), text);
}
void Click(wxDialog& d, int id)
{
    ui::drive::Click(ui::FindControl(&d, id));
}

// Width and height of a BMP file's header; 0 x 0 for no such file.
std::pair<int32_t, int32_t> BmpSize(const std::filesystem::path& file)
{
    const std::string bytes = test_support::ReadFile(file);
    // Width and height are four bytes each at offsets 18 and 22, so 26 bytes are the least that
    // holds both.
    if (bytes.size() < 26 || bytes.compare(0, 2, "BM") != 0) return {0, 0};
    int32_t w = 0, h = 0;
    // Copied byte by byte because the header fields are not aligned for a direct int32_t read.
    std::memcpy(&w, bytes.data() + 18, 4);
    std::memcpy(&h, bytes.data() + 22, 4);
    return {w, h};
}

// The numbered pictures an export to base ("clip.bmp") wrote, counted from 0.
int FramesWritten(const TempFolder& folder, const std::string& stem)
{
    // Tries "clip 0000.bmp", "clip 0001.bmp" and so on, and stops at the first name that does not
    // exist, so files after a gap are not counted. The padding is worked out as 4 minus the number
    // of digits, which holds for numbers of up to four digits.
    int n = 0;
    while (std::filesystem::exists(
        folder / (stem + " " + std::string(4 - std::to_string(n).size(), '0') + std::to_string(n) + ".bmp")))
        ++n;
    return n;
}

// Builds the same name that FramesWritten looks for. The buffer leaves room for a stem of 54
// characters next to the space, the four digits, the extension and the closing zero.
std::filesystem::path Frame(const TempFolder& folder, const std::string& stem, int n)
{
    char name[64];
    std::snprintf(name, sizeof name, "%s %04d.bmp", stem.c_str(), n);
    return folder / name;
}

class VideoDialogs : public AppTest {
protected:
    VideoDialogs() : parent(new wxFrame(nullptr, wxID_ANY, "owner")) {}
    ~VideoDialogs() override
    {
        // Destroy just queues the frame; running the events deletes it before the next test
        // begins.
        parent->Destroy();
        ui::RunPendingEvents();
    }
    wxFrame* parent;
};

TEST_F(VideoDialogs, SlowMotionListOffersItsRatiosAndIgnoresOthers)
{
    // 12 lies between the entries 10:1 and 15:1 and is not moved to either of them; like 0 it
    // falls back to 1:1.
    struct Case {
        int32_t preset;
        const char* selected;
    } cases[] = {{1, "1:1"}, {12, "1:1"}, {15, "15:1"}, {1000, "1000:1"}, {0, "1:1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        Status dialog(parent);
        dialog.m_nSlowMotion = c.preset;
        ui::ScopedModalAnswer answer([&](wxDialog& d) {
            // The ratio was set on the object beforehand, so that the list can take its selection
            // from it here.
            d.InitDialog();
            auto* combo = ui::FindControlAs<wxChoice>(&d, Status::IDC_SLOWMOTION);
            EXPECT_EQ(combo->GetCount(), 19u);
            EXPECT_EQ(combo->GetString(9), "10:1");
            EXPECT_EQ(combo->GetString(10), "15:1");
            EXPECT_EQ(combo->GetStringSelection(), c.selected);
            return wxID_CANCEL;
        });
        dialog.DoModal();
        // If the lambda had not run, its checks would have been skipped without a failure.
        EXPECT_EQ(answer.Count(), 1);
    }
}

TEST_F(VideoDialogs, InvalidCompressionBecomesTheDefaultAndTheButtonsOpenTheirDialogs)
{
    // This fixture does not save the global options, so the test puts them back itself in its last
    // line.
    const VideoCompressOptions kept = g_VideoCompressOptions;
    g_VideoCompressOptions = VideoCompressOptions();
    g_VideoCompressOptions.fccHandler = 0x47504A4D;
    // A handler and a quality are given, but no type and no flags. The checks below expect the
    // whole set to be replaced, including these two values: the quality goes from 5 to 10000.
    g_VideoCompressOptions.dwQuality = 5;
    Status dialog(parent);
    std::vector<std::string> opened;
    ui::ScopedModalAnswer answer([&](wxDialog& d) {
        // The two clicks open further modal dialogs, which are answered by this same lambda while
        // its first call is still running; the type of the dialog tells the calls apart.
        if (dynamic_cast<Status*>(&d)) {
            d.InitDialog();
            Click(d, Status::IDC_COMPRESSION);
            Click(d, Status::IDC_CAMERA);
            return wxID_CANCEL;
        }
        opened.push_back(dynamic_cast<GUI::CVideoCompressorDlg*>(&d) ? "compressor"
                         : dynamic_cast<GUI::CCamRelDlg*>(&d)        ? "camera"
                                                                     : "other");
        // Cancelling leaves the options alone, so the defaults found afterwards come from the
        // status dialog and not from the compressor dialog.
        return wxID_CANCEL;
    });
    dialog.DoModal();
    EXPECT_EQ(opened, (std::vector<std::string>{"compressor", "camera"}));
    const VideoCompressOptions& o = g_VideoCompressOptions;
    EXPECT_EQ(o.fccType, 0x73646976u);
    EXPECT_EQ(o.fccHandler, 0x4356534Du);
    EXPECT_EQ(o.dwQuality, 10000u);
    EXPECT_EQ(o.dwKeyFrameEvery, 7u);
    EXPECT_EQ(o.dwBytesPerSecond, 614400u);
    EXPECT_EQ(o.dwFlags, 8u);
    g_VideoCompressOptions = kept;
}

TEST_F(VideoDialogs, FrameSequenceSettingsComeFromAndGoToTheProfile)
{
    profile.WriteString(L"RODLG", L"COMMENT1", L"Run 7");
    profile.WriteInt(L"RODLG", L"FPS", 2000);
    // The position is kept as the index in the list: 3 selects the entry checked below, and
    // choosing entry 1 writes 1 back.
    profile.WriteInt(L"RODLG", L"TEXTPOS", 3);
    profile.WriteString(L"RODLG", L"GAMMA", L"2.5");
    profile.WriteString(L"RODLG", L"BATCHFILE", L"runs.txt");
    Sequence dialog(parent);
    ui::ScopedModalAnswer answer([&](wxDialog& d) {
        d.InitDialog();
        EXPECT_EQ(ui::FindControlAs<wxTextCtrl>(&d, Sequence::IDC_COMMENT1)->GetValue(), "Run 7");
        // The profile has no frame range in this test, so 0 and 511 are the dialog's own defaults;
        // OK stores them too.
        EXPECT_EQ(ui::FindControlAs<wxTextCtrl>(&d, Sequence::IDC_FIRST_FRAME)->GetValue(), "0");
        EXPECT_EQ(ui::FindControlAs<wxTextCtrl>(&d, Sequence::IDC_LAST_FRAME)->GetValue(), "511");
        // Two decimals are shown but six are stored, so 2.5 appears as 2.50 and is saved as
        // 2.500000.
        EXPECT_EQ(ui::FindControlAs<wxTextCtrl>(&d, Sequence::IDC_GAMMA)->GetValue(), "2.50");
        auto* position = ui::FindControlAs<wxChoice>(&d, Sequence::IDC_TEXT_POSITION);
        EXPECT_EQ(position->GetStringSelection(), "rechts unten");
        Type(d, Sequence::IDC_FPS, "500");
        ui::drive::Select(position, 1);
        Click(d, ui::IDOK);
        return d.GetReturnCode();
    });
    EXPECT_EQ(ui::RunModal(dialog), wxID_OK);
    EXPECT_EQ(dialog.GetTitle(), "RO Video erstellen");
    for (const auto& [key, value] :
         {std::pair{L"COMMENT1", L"Run 7"}, std::pair{L"FPS", L"500"}, std::pair{L"STARTFRAME", L"0"},
          std::pair{L"ENDFRAME", L"511"}, std::pair{L"TEXTPOS", L"1"}, std::pair{L"BATCHFILE", L"runs.txt"},
          std::pair{L"GAMMA", L"2.500000"}}) {
        SCOPED_TRACE(fw::ToUtf8(key));
        EXPECT_EQ(profile.GetString(L"RODLG", key, L"none"), value);
    }
    // The second comment was not preset. Reading back "none" would mean a missing key, so this
    // shows that OK writes it as well.
    EXPECT_NE(profile.GetString(L"RODLG", L"COMMENT2", L"none"), L"none");
}

TEST_F(VideoDialogs, AutomationWithoutThe3DWindowMakesNothing)
{
    ASSERT_TRUE(InstallAppWindowServices());
    ASSERT_EQ(g_p3DWindow, nullptr);
    TempFolder folder;
    // A recognisable name is put in place so that the test can tell whether the command changed
    // it.
    const std::wstring saved = std::exchange(g_VideoFileName, L"kept.avi");
    ui::ScopedModalAnswer answer([](wxDialog&) { return wxID_CANCEL; });
    Dde().CreateVideo((folder / "none.avi").string(), 1, 1);
    // The lambda would cancel whatever dialog came up; the count shows that none did.
    EXPECT_EQ(answer.Count(), 0);
    EXPECT_TRUE(messages.service.shown.empty());
    EXPECT_EQ(g_VideoFileName, L"kept.avi");
    EXPECT_FALSE(std::filesystem::exists(folder / "none.avi"));
    RemoveAppWindowServices();
    g_VideoFileName = saved;
}

TEST_F(VideoDialogs, FrameSequenceRangesAreCheckedBeforeTheyAreStored)
{
    // The accepted pairs satisfy 0 <= first < last <= 2048. So 5..2048 passes, 0..2049 exceeds the
    // upper limit, and 2048..2048 fails because the last frame must come after the first.
    struct Case {
        const char* first;
        const char* last;
        bool accepted;
    } cases[] = {
        {"0", "1", true},    {"0", "0", false},    {"10", "10", false},     {"10", "9", false},
        {"5", "2048", true}, {"0", "2049", false}, {"2048", "2048", false}, {"-1", "5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + ".." + c.last);
        // An accepted case stores its last frame, so the key is removed before each round; a
        // refused range must then still read as "none".
        profile.DeleteKey(L"RODLG", L"ENDFRAME");
        messages.service.shown.clear();
        Sequence dialog(parent);
        ui::ScopedModalAnswer answer([&](wxDialog& d) {
            d.InitDialog();
            Type(d, Sequence::IDC_FIRST_FRAME, c.first);
            Type(d, Sequence::IDC_LAST_FRAME, c.last);
            Type(d, Sequence::IDC_GAMMA, "2.2");
            Click(d, ui::IDOK);
            // After a refused range the click has not ended the dialog with OK, so the code
            // returned here tells the two outcomes apart.
            return d.GetReturnCode();
        });
        const int result = ui::RunModal(dialog);
        EXPECT_EQ(result == wxID_OK, c.accepted);
        EXPECT_EQ(messages.service.shown.size(), c.accepted ? 0u : 1u);
        EXPECT_EQ(profile.GetString(L"RODLG", L"ENDFRAME", L"none"), c.accepted ? fw::FromUtf8(c.last) : L"none");
        if (c.accepted) {
            EXPECT_EQ(profile.GetString(L"RODLG", L"GAMMA", L""), L"2.200000");
        }
    }
}

// The export itself, driven from the dialog over the 3D window.
class VideoExportDialog : public view3d_test::View3DWindowTest {
protected:
    VideoExportDialog()
    {
        view3d_test::Settle();
        // The tests change the global file name, so it is kept here and restored in the
        // destructor.
        saved = g_VideoFileName;
        // The file dialogs and the automation host.
        services = InstallAppWindowServices();
    }
    ~VideoExportDialog() override
    {
        RemoveAppWindowServices();
        g_VideoFileName = saved;
    }

    // Runs the status dialog: the fields typed, then Start; the export closes it.
    void Export(const std::string& base, const char* start, const char* end, const char* fps, int ratioIndex,
                const char* width = "100", const char* height = "100")
    {
        // The export takes its target from this global and not from a field of the dialog.
        g_VideoFileName = folder.Wide(base);
        Status dialog(view3d_test::Window());
        ui::ScopedModalAnswer answer([&](wxDialog& d) {
            d.InitDialog();
            Type(d, Status::IDC_TSTART, start);
            Type(d, Status::IDC_TEND, end);
            Type(d, Status::IDC_FPS, fps);
            Type(d, Status::IDC_WIDTH, width);
            Type(d, Status::IDC_HEIGHT, height);
            ui::drive::Select(ui::FindControl(&d, Status::IDC_SLOWMOTION), ratioIndex);
            Click(d, Status::IDC_START);
            // The click only sets the export going. It runs while the pending work is drained, and
            // just then does the dialog get its final return code.
            test_support::Drain();
            return d.GetReturnCode();
        });
        dialog.DoModal();
    }

    TempFolder folder;
    std::wstring saved;
    bool services = false;
};

TEST_F(VideoExportDialog, TimesAndRatioSetTheFramesMade)
{
    ASSERT_NE(view3d_test::Window(), nullptr);
    // 1000:1 at 25 frames per second: a frame every 0.04 ms of simulated time.
    Export("slow.bmp", "0", "0.00021", "25", 18);
    // The frames lie at 0, 0.04, 0.08, 0.12, 0.16 and 0.20 ms; the next at 0.24 ms would be past
    // the end of 0.21 ms.
    EXPECT_EQ(FramesWritten(folder, "slow"), 6);
    EXPECT_EQ(BmpSize(Frame(folder, "slow", 0)), std::make_pair(100, 100));
    // Start keeps the frame rate in the global and in the profile, where later dialogs can find
    // it.
    EXPECT_EQ(g_AnimFps, 25);
    EXPECT_EQ(profile.GetInt(L"3DANIMAT", L"FPSANIM", 0), 25);

    Export("same.bmp", "0.5", "0.5", "5", 0);
    EXPECT_EQ(FramesWritten(folder, "same"), 1) << "equal times make one frame";

    // Cleared so that the count below covers just the refusal of this range.
    messages.service.shown.clear();
    Export("back.bmp", "1", "0.5", "5", 0);
    EXPECT_EQ(FramesWritten(folder, "back"), 0) << "an end before the start is refused";
    EXPECT_EQ(messages.service.shown.size(), 1u);
}

TEST_F(VideoExportDialog, CancelStopsTheExportAfterTheCurrentFrame)
{
    ASSERT_NE(view3d_test::Window(), nullptr);
    g_VideoFileName = folder.Wide("stop.bmp");
    Status dialog(view3d_test::Window());
    // The export dispatches one pending event per frame: the first is the click on Cancel.
    fw::ScopedEventPump events;
    events.pump.queue.push_back({fw::PendingEvent::Other, 0});
    // The handler refers to the dialog, which is declared before the pump and therefore outlives
    // it.
    events.pump.onDispatch = [&](const fw::PendingEvent&) { Click(dialog, ui::IDCANCEL); };
    ui::ScopedModalAnswer answer([&](wxDialog& d) {
        d.InitDialog();
        Type(d, Status::IDC_TSTART, "0");
        Type(d, Status::IDC_TEND, "1");
        // One second at 5 frames per second means steps of 0.2 s even at 1:1, so an export left
        // alone would make more than the two frames expected below.
        Type(d, Status::IDC_FPS, "5");
        Click(d, Status::IDC_START);
        // While the export runs it cannot be started a second time, but Cancel has to stay usable.
        EXPECT_FALSE(ui::FindControl(&d, Status::IDC_START)->IsEnabled());
        EXPECT_TRUE(ui::FindControl(&d, ui::IDCANCEL)->IsEnabled());
        test_support::Drain();
        return d.GetReturnCode();
    });
    EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
    EXPECT_EQ(events.pump.dispatched, 1);
    EXPECT_EQ(FramesWritten(folder, "stop"), 2) << "the first frame and the one in hand";
    // The abort flag is still set after the dialog has closed.
    EXPECT_NE(g_bVideoAbort, 0);
}

TEST_F(VideoExportDialog, FrameListMakesOneVideoPerUsableEntry)
{
    ASSERT_NE(view3d_test::Window(), nullptr);
    // Frame 1 of the JPEG run exists, 0 and 2 do not; no raw frame exists.
    folder.Write("frames/J001.jpg", test_support::Jpeg(16, 8, [](uint32_t, uint32_t) { return 0xFFFF0000u; }));
    const std::string frames = (folder / "frames/").string();
    // An entry is eight lines: picture folder, target file, two lines of text, first and last
    // frame, name pattern and a closing number. Entries follow each other without a separator, so
    // the number of lines matters; an empty pattern still takes up its line and keeps the next
    // entry in step.
    auto entry = [&](const std::string& video, const std::string& first, const std::string& last,
                     const std::string& pattern) {
        return frames + "\n" + (folder / video).string() + "\nline 1\nline 2\n" + first + "\n" + last + "\n" + pattern +
               "\n0.5\n";
    };
    // The two good patterns hold exactly one number conversion. The bad ones hold other
    // conversions, two numbers or none at all, and the last entry ends after its third line.
    folder.Write("list.txt", entry("raw.bmp", "0", "1", "F%05d.bay") + entry("jpg.bmp", "0", "2", "J%03d.jpg") +
                                 entry("bad1.bmp", "0", "1", "%s%n") + entry("bad2.bmp", "0", "1", "F%d%d") +
                                 entry("empty.bmp", "0", "1", "") + frames + "\n" + (folder / "short.bmp").string() +
                                 "\nonly three lines\n");
    // With a list each entry names its own target, so this name must not turn up among the files.
    g_VideoFileName = folder.Wide("unused.bmp");
    Status dialog(view3d_test::Window());
    ui::ScopedModalAnswer answer([&](wxDialog& d) {
        // The command sent to the status dialog below opens the sequence dialog, which enters this
        // lambda a second time; hence the count of 2.
        if (dynamic_cast<Sequence*>(&d)) {
            d.InitDialog();
            Type(d, Sequence::IDC_LIST_FILE, folder.Path("list.txt").string().c_str());
            Click(d, ui::IDOK);
            return d.GetReturnCode();
        }
        d.InitDialog();
        Type(d, Status::IDC_WIDTH, "203");
        Type(d, Status::IDC_HEIGHT, "101");
        dialog.OnSysCommand(Status::ID_SEQUENCE_VIDEO);
        test_support::Drain();
        return d.GetReturnCode();
    });
    dialog.DoModal();
    EXPECT_EQ(answer.Count(), 2);
    // Frames 0 and 1 are both written although neither raw file exists, and they have the raw size
    // of 512 x 384 whatever was typed in the dialog.
    EXPECT_EQ(FramesWritten(folder, "raw"), 2);
    EXPECT_EQ(BmpSize(Frame(folder, "raw", 0)), std::make_pair(512, 384)) << "raw camera frames";
    // Stops the test here if a file is missing, since the next checks open frames 0 to 2.
    ASSERT_EQ(FramesWritten(folder, "jpg"), 3);
    // Picture 0 is missing and has none before it to repeat, so the typed size counts: 203 x 101
    // goes down to 200 x 100. Frame 1 has the JPEG's own 16 x 8.
    EXPECT_EQ(BmpSize(Frame(folder, "jpg", 0)), std::make_pair(200, 100)) << "the dialog's size, rounded to 4";
    EXPECT_EQ(BmpSize(Frame(folder, "jpg", 1)), std::make_pair(16, 8));
    EXPECT_EQ(test_support::ReadFile(Frame(folder, "jpg", 2)), test_support::ReadFile(Frame(folder, "jpg", 1)))
        << "a missing frame repeats the one before";
    for (const char* skipped : {"bad1", "bad2", "empty", "short", "unused"}) {
        SCOPED_TRACE(skipped);
        EXPECT_EQ(FramesWritten(folder, skipped), 0);
    }
    EXPECT_FALSE(dialog.IsShown());
}

TEST_F(VideoExportDialog, WithoutAListTheProfilePatternIsCheckedAndWrittenBack)
{
    ASSERT_NE(view3d_test::Window(), nullptr);
    // The same pattern that makes a list entry unusable; here it is replaced by the default, which
    // also goes back into the profile.
    profile.WriteString(L"ROANIM", L"FILEFORMAT", L"%s%n");
    g_VideoFileName = folder.Wide("single.bmp");
    Status dialog(view3d_test::Window());
    ui::ScopedModalAnswer answer([&](wxDialog& d) {
        d.InitDialog();
        if (dynamic_cast<Sequence*>(&d)) {
            Type(d, Sequence::IDC_FIRST_FRAME, "3");
            Type(d, Sequence::IDC_LAST_FRAME, "5");
            // The list file does not exist, so the typed range is used and the result goes to the
            // global file name.
            Type(d, Sequence::IDC_LIST_FILE, folder.Path("no such list.txt").string().c_str());
            Click(d, ui::IDOK);
            return d.GetReturnCode();
        }
        dialog.OnSysCommand(Status::ID_SEQUENCE_VIDEO);
        test_support::Drain();
        return d.GetReturnCode();
    });
    dialog.DoModal();
    EXPECT_EQ(profile.GetString(L"ROANIM", L"FILEFORMAT", L""), L"F%05d.bay");
    // 5 - 3 + 1 = 3 pictures. The files are numbered from 0 all the same, not from the first
    // frame.
    EXPECT_EQ(FramesWritten(folder, "single"), 3) << "frames 3 to 5";
    EXPECT_EQ(BmpSize(Frame(folder, "single", 0)), std::make_pair(512, 384));
    EXPECT_FALSE(dialog.IsShown());
}

TEST_F(VideoExportDialog, TheVideoCommandAsksForTheFileFirst)
{
    C3DWindow* window = view3d_test::Window();
    ASSERT_NE(window, nullptr);
    const std::wstring savedDoc = g_strDocPath;
    // With the interval at 0 no timed save can create the recovery file, whose presence and
    // absence are checked below.
    const int16_t autosave = std::exchange(g_nAutoSaveInter, int16_t(0));
    g_strDocPath = folder.Wide("crash.pro");
    g_VideoFileName = L"before.avi";
    const std::filesystem::path recovery = fw::ToLocalPath(RecoveryFilePath());
    // Clears away a copy left by an earlier run; remove does not mind if there is none.
    std::filesystem::remove(recovery);
    int fileDialogs = 0, statusDialogs = 0;
    // Captured by reference, so the second command can get another answer from the same lambda.
    int fileAnswer = wxID_CANCEL;
    ui::ScopedModalAnswer answer([&](wxDialog& d) {
        if (auto* file = dynamic_cast<KZVLib::CKZVFileDialog*>(&d)) {
            ++fileDialogs;
            EXPECT_EQ(file->GetInitialPath(), L"crash.avi") << "the project's name is proposed";
            return fileAnswer;
        }
        ++statusDialogs;
        // The recovery copy is written between the choice of the file and the status dialog, which
        // is why the cancelled run below leaves none.
        EXPECT_TRUE(std::filesystem::exists(recovery));
        d.InitDialog();
        Type(d, Status::IDC_TEND, "0");
        Type(d, Status::IDC_WIDTH, "100");
        Type(d, Status::IDC_HEIGHT, "100");
        Click(d, Status::IDC_START);
        test_support::Drain();
        return d.GetReturnCode();
    });
    window->OnCommand(C3DWindow::ID_CREATE_VIDEO);
    EXPECT_EQ(fileDialogs, 1);
    EXPECT_EQ(statusDialogs, 0) << "a cancelled choice ends the command";
    EXPECT_EQ(g_VideoFileName, L"before.avi");
    EXPECT_FALSE(std::filesystem::exists(recovery));

    fileAnswer = wxID_OK;
    // Sets the path that the file dialog hands back once it is answered with OK.
    answer.Choose(folder.Wide("chosen.avi"));
    window->OnCommand(C3DWindow::ID_CREATE_VIDEO);
    EXPECT_EQ(statusDialogs, 1);
    EXPECT_TRUE(std::filesystem::exists(folder / "chosen.avi"));
    ASSERT_NE(g_pVideoPlayerWnd, nullptr) << "a video the user chose is played";
    EXPECT_EQ(g_pVideoPlayerWnd->GetPath(), folder.Wide("chosen.avi"));
    // The player stays open after the command has ended, so it is closed here and does not reach
    // the next test.
    CloseVideoPlayer();
    // The fixture restores just the video file name; the project path and the autosave interval
    // are put back by hand.
    g_strDocPath = savedDoc;
    g_nAutoSaveInter = autosave;
}

TEST_F(VideoExportDialog, AutomationWritesTheNamedFileAfterTheRecoveryCopy)
{
    C3DWindow* window = view3d_test::Window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(services);
    // The plan view's timed autosave writes the same file; it stays out of the count.
    const int16_t autosave = std::exchange(g_nAutoSaveInter, int16_t(0));
    const std::filesystem::path recovery = fw::ToLocalPath(RecoveryFilePath());
    std::filesystem::remove(recovery);

    window->Record().m_Options.m_bUse3DWndDimensions = 1;
    // A quarter of real speed corresponds to the ratio 1 / 0.25 = 4, the 4:1 entry expected in the
    // dialog.
    window->m_dSpeed = 0.25;
    // No stored results: the empty range is asked about, and No ends there.
    messages.service.answers = {fw::IDNO};
    int dialogs = 0;
    ui::ScopedModalAnswer answer([&](wxDialog& d) {
        ++dialogs;
        EXPECT_TRUE(std::filesystem::exists(recovery)) << "the copy is written before the export";
        // Removed as soon as it is seen, so that a second copy written later would be noticed by
        // the last check of the test.
        std::filesystem::remove(recovery);
        d.InitDialog();
        // The window's size and its playback speed preset the dialog.
        EXPECT_EQ(ui::FindControlAs<wxTextCtrl>(&d, Status::IDC_WIDTH)->GetValue(),
                  std::to_string(window->GetRenderWindow().GetWidth()));
        EXPECT_EQ(ui::FindControlAs<wxChoice>(&d, Status::IDC_SLOWMOTION)->GetStringSelection(), "4:1");
        Type(d, Status::IDC_TEND, "0.2");
        Type(d, Status::IDC_WIDTH, "100");
        Type(d, Status::IDC_HEIGHT, "100");
        Type(d, Status::IDC_FPS, "5");
        Click(d, Status::IDC_START);
        test_support::Drain();
        return d.GetReturnCode();
    });
    const std::string path = (folder / "auto.avi").string();
    // Driver's view of vehicle 2 ties the camera to it first.
    Dde().CreateVideo(path, 2, 1);
    // The camera is tied before the question is asked, so the mode is set even though the answer
    // No ends the command.
    EXPECT_EQ(window->Record().m_Camera.m_nRelMode, 2);
    // Set free again, so that the second call does not start from the camera of the first.
    window->Record().m_Camera.m_nRelMode = 0;
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, LoadAppString(268));
    EXPECT_EQ(dialogs, 0);
    // The answer No comes before the recovery copy as well as before the dialog, so neither has
    // appeared.
    EXPECT_FALSE(std::filesystem::exists(recovery));

    Dde().CreateVideo(path, 0, 0);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(std::filesystem::exists(folder / "auto.avi"));
    // Automation sets the global file name from its argument and asks for no file, unlike the menu
    // command.
    EXPECT_EQ(g_VideoFileName, folder.Wide("auto.avi"));
    EXPECT_EQ(g_pVideoPlayerWnd, nullptr) << "automation's video is not played";
    EXPECT_FALSE(std::filesystem::exists(recovery)) << "written once, before the dialog";
    g_nAutoSaveInter = autosave;
}

} // namespace
