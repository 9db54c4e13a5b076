/*
 * Checks the plan view's video export, from the frame times and sizes up to the finished AVI
 * files. The fixture replaces the export's hooks for file choice, abort, progress and playback by
 * recorders, so that no dialog or player is needed, and puts the old ones back afterwards. The
 * written files are judged by their main header, the run by the recorded progress positions and
 * played paths.
 */
#include "platform/fw/CodePage.h"
#include "program/core/RasterImages.h"
#include "program/windows/planview/PlanViewVideo.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(VideoFrames, TimesAreSummedAndStopAtTheLastResult)
{
    // Fifty steps of 0.04 summed in double precision pass 2.0: no frame for 2 s itself.
    double sum = 0;
    // Adds the step in the same way as the frame times do, to show that the rounding error really
    // carries the sum past the end.
    for (int i = 0; i < 50; ++i) sum += 1.0 / 25;
    ASSERT_GT(sum, 2.0);
    const std::vector<double> times = AnimationFrameTimes(0, 2, 25);
    ASSERT_EQ(times.size(), 50u);
    EXPECT_EQ(times[0], 0.0);
    EXPECT_EQ(times[1], 0.04);
    EXPECT_LT(times.back(), 2.0);
    // A start after the end gives no frame; an equal start and end still give one.
    EXPECT_TRUE(AnimationFrameTimes(2, 1, 25).empty());
    EXPECT_EQ(AnimationFrameTimes(1, 1, 25).size(), 1u);
}

TEST(VideoFrames, SizesAndCrossFadeSteps)
{
    // Sizes are only ever cut down here: the animation takes 1003 × 601 to 1000 × 600, the
    // cross-fade merely drops the odd pixel and gives 1002 × 600. Both functions change their
    // arguments in place, hence the fresh values before the second call.
    int32_t cx = 1003, cy = 601;
    AnimationFrameSize(cx, cy);
    EXPECT_EQ(cx, 1000);
    EXPECT_EQ(cy, 600);
    cx = 1003, cy = 601;
    CrossFadeFrameSize(cx, cy);
    EXPECT_EQ(cx, 1002);
    EXPECT_EQ(cy, 600);

    // Up from 0 to 1 in 51 steps and down again in 50. The peak of 1 occurs twice, at 50 and 51,
    // and the last value is 0.02, not 0.
    const std::vector<double> t = CrossFadeTransparencies();
    ASSERT_EQ(t.size(), 101u);
    for (int i = 0; i <= 50; ++i) EXPECT_EQ(t[i], i / 50.0) << i;
    for (int i = 0; i < 50; ++i) EXPECT_EQ(t[51 + i], (50 - i) / 50.0) << i;
}

// What the AVI's main header says.
struct AviHeader {
    uint32_t frames = 0, width = 0, height = 0, microSecondsPerFrame = 0;
};

AviHeader ReadAviHeader(const fs::path& file)
{
    const std::string bytes = test_support::ReadFile(file);
    AviHeader h;
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 4), "AVI ");
    const size_t at = bytes.find("avih");
    // The chunk's name and size take 8 bytes, and ten fields of 4 bytes must follow, since the
    // highest one read is number 9. If they are missing, the failure is recorded and a header of
    // zeros returned.
    if (at == std::string::npos || bytes.size() < at + 8 + 40) {
        ADD_FAILURE() << "no main header";
        return h;
    }
    auto word = [&](size_t field) {
        uint32_t v = 0;
        std::memcpy(&v, bytes.data() + at + 8 + 4 * field, 4);
        return v;
    };
    h.microSecondsPerFrame = word(0);
    h.frames = word(4);
    h.width = word(8);
    h.height = word(9);
    return h;
}

class RecordingProgress : public VideoProgress {
public:
    // Writes into a list owned by the test, because the export owns the progress object and the
    // positions must remain readable after it is gone.
    explicit RecordingProgress(std::vector<int32_t>& positions) : m_positions(positions) {}
    void SetPos(int32_t position) override { m_positions.push_back(position); }

private:
    std::vector<int32_t>& m_positions;
};

class VideoExport : public CarTest, public ColvexViewFixture {
protected:
    // The current hooks are copied before the body overwrites them.
    VideoExport() : m_saved(TheVideoExportHooks())
    {
        Create();
        // An odd size, so that the cut made for the video shows in the file's header.
        window.Resize(1003, 601);
        view->OnSize(0, 1003, 601);
        VideoExportHooks& hooks = TheVideoExportHooks();
        hooks = VideoExportHooks();
        // The suggested path is noted even when the choice is then cancelled; in that case the
        // path stays as it was.
        hooks.selectFile = [this](std::wstring& path) {
            offered = path;
            if (cancel) return false;
            path = fw::FromUtf8((folder / "out.avi").string());
            return true;
        };
        // The answer turns true one poll after the limit: with 10, ten polls pass and the eleventh
        // aborts.
        hooks.userAbort = [this] { return ++polls > abortAfter; };
        hooks.progress = [this](uint32_t title, uint32_t text, bool) -> std::unique_ptr<VideoProgress> {
            texts = {title, text};
            return std::make_unique<RecordingProgress>(positions);
        };
        hooks.play = [this](const std::wstring& path) { played.push_back(path); };
    }
    ~VideoExport() override
    {
        // The installed hooks capture this fixture and must not outlive it.
        TheVideoExportHooks() = m_saved;
        g_pRasterImages->RemoveAll();
        for (int i = 0; i < g_nCars; ++i) g_Cars[i].FreeAllDataSets();
        g_strDocPath.clear();
    }

    // One vehicle with results from 0 to 2 s.
    void AddResults()
    {
        MakeCar(g_Cars[0]);
        g_nCars = 1;
        // Two results, one at each end, are enough to set the time range; the frames in between
        // need no stored results of their own.
        for (const double t : {0.0, 2.0}) {
            CDataSet* set = g_Cars[0].CreateDataSet();
            set->time = t;
            g_Cars[0].AddDataSetAtEnd(set);
        }
    }

    test_support::TempFolder folder;
    std::wstring offered;
    bool cancel = false;
    int polls = 0, abortAfter = 1 << 30;
    std::vector<uint32_t> texts;
    std::vector<int32_t> positions;
    std::vector<std::wstring> played;

private:
    VideoExportHooks m_saved;
};

TEST_F(VideoExport, AnimationWritesAFrameEveryTwentyFifthOfASecond)
{
    AddResults();
    g_strDocPath = fw::FromUtf8((folder / "crash.pro").string());
    view->m_bDirectX = 1;
    EXPECT_TRUE(view->OnCommand(7128));
    // The suggestion is the document's name with its extension exchanged and without its folder.
    EXPECT_EQ(offered, L"crash.avi");
    EXPECT_EQ(texts, (std::vector<uint32_t>{368, 40370}));
    const AviHeader h = ReadAviHeader(folder / "out.avi");
    EXPECT_EQ(h.frames, 50u);
    EXPECT_EQ(h.width, 1000u);
    EXPECT_EQ(h.height, 600u);
    // One second divided by 25 frames.
    EXPECT_EQ(h.microSecondsPerFrame, 40000u);
    // The setting has to be back, or still be, at 1 when the export ends.
    EXPECT_EQ(view->m_bDirectX, 1);
    ASSERT_EQ(positions.size(), 51u); // 0 before the first frame
    EXPECT_EQ(positions[1], 0);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    // 1.96 of 2 s is 98 %; 97 is accepted because summed times may fall just short and be rounded
    // down.
    EXPECT_GE(positions.back(), 97); // the frame at 1.96 s
    EXPECT_EQ(played, std::vector<std::wstring>{fw::FromUtf8((folder / "out.avi").string())});
}

TEST_F(VideoExport, AbortKeepsTheFramesWrittenAndPlaysThem)
{
    AddResults();
    abortAfter = 10;
    // The result is the number of frames written, whereas a cancelled choice gives -1.
    EXPECT_EQ(ExportAnimationVideo(*view), 10);
    EXPECT_EQ(offered, L".avi"); // untitled
    EXPECT_EQ(ReadAviHeader(folder / "out.avi").frames, 10u);
    EXPECT_EQ(played.size(), 1u);
}

TEST_F(VideoExport, CancelledFileChoiceWritesNothing)
{
    AddResults();
    cancel = true;
    EXPECT_EQ(ExportAnimationVideo(*view), -1);
    EXPECT_FALSE(fs::exists(folder / "out.avi"));
    EXPECT_TRUE(played.empty());
    // The progress display is not even opened, since the file is chosen first.
    EXPECT_TRUE(texts.empty());
}

TEST_F(VideoExport, CrossFadeNeedsTwoPicturesAndPutsTheTransparencyBack)
{
    ViewCmdUI ui;
    // The command is handled in either case; only its enabled state depends on the pictures.
    ASSERT_TRUE(view->OnUpdateCommand(7118, ui));
    EXPECT_FALSE(ui.enabled);
    EXPECT_EQ(ExportCrossFadeVideo(*view), -1);
    g_pRasterImages->Append(std::make_unique<RasterImage>());
    RasterImage* second = g_pRasterImages->Append(std::make_unique<RasterImage>());
    // The fade ends at 0.02, so finding 0.3 afterwards proves that the value was put back.
    second->SetTransparency(0.3);
    ASSERT_TRUE(view->OnUpdateCommand(7118, ui));
    EXPECT_TRUE(ui.enabled);

    std::vector<double> seen;
    TheVideoExportHooks().progress = [&](uint32_t title, uint32_t text, bool) -> std::unique_ptr<VideoProgress> {
        texts = {title, text};
        struct Watch : VideoProgress {
            Watch(RasterImage* p, std::vector<double>& s, std::vector<int32_t>& pos)
                : picture(p), seen(s), positions(pos)
            {}
            void SetPos(int32_t position) override
            {
                // Read at the moment of the progress call, which shows the transparency that each
                // frame is drawn with.
                seen.push_back(picture->m_dTransparency);
                positions.push_back(position);
            }
            RasterImage* picture;
            std::vector<double>& seen;
            std::vector<int32_t>& positions;
        };
        return std::make_unique<Watch>(second, seen, positions);
    };
    EXPECT_TRUE(view->OnCommand(7118));
    EXPECT_EQ(texts, (std::vector<uint32_t>{368, 369}));
    const AviHeader h = ReadAviHeader(folder / "out.avi");
    EXPECT_EQ(h.frames, 101u);
    EXPECT_EQ(h.width, 1002u);
    EXPECT_EQ(h.height, 600u);
    EXPECT_EQ(seen, CrossFadeTransparencies());
    // One call per frame, without the leading 0 of the animation. Both frames at the peak report
    // 50, so the last one reports 99.
    ASSERT_EQ(positions.size(), 101u);
    EXPECT_EQ(positions[50], 50);
    EXPECT_EQ(positions[51], 50);
    EXPECT_EQ(positions[100], 99);
    EXPECT_EQ(second->m_dTransparency, 0.3);
    EXPECT_EQ(played.size(), 1u);
}

} // namespace
