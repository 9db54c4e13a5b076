/*
 * Runs whole video exports through WriteVideo on an EGL device and reads the results back from
 * disk, so that renderer, writer and file layout are checked together. The fixture builds the
 * device and the scene managers, TestScene stands in for the 3D window and paints each frame's
 * time as a grey, and Dialog records what the export reports and when. ReadAvi then takes the
 * finished AVI apart, and the tests compare its headers and frame bytes with the recorded times.
 * Compression settings and the abort flag are globals, so the fixture sets them anew for each
 * test.
 */
#include "kzvlib/AviFile.h"
#include "platform/d3d/GLDevice.h"
#include "platform/fw/EventPump.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "program/windows/frame/OpenGLOptions.h"
#include "program/project/ImageFiles.h"
#include "program/project/RastexImageLibrary.h"
#include "program/scene/AdapterList.h"
#include "program/scene/Camera.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/HardwareBuffer.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/RenderQueue.h"
#include "program/scene/RenderSystem.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/SceneManager.h"
#include "program/scene/SceneNode.h"
#include "program/scene/TextureManager.h"
#include "program/scene/Viewport.h"
#include "program/windows/view3d/VideoExport.h"
#include "program/windows/view3d/VideoSettings.h"
#include "rastex/BmpFile.h"
#include "tests/support/ImageBytes.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The 3D window's part in an export: its scene is empty, and each frame
// clears to a grey whose level is the frame's time × 100, so every frame
// tells which time it shows.
class TestScene : public VideoExportScene, public dx::RenderTargetListener {
public:
    dx::SceneManager* GetSceneManager() override { return &manager; }
    dx::RenderTargetListener* GetRenderTargetListener() override { return this; }
    COpenGLOptions& GetOptions() override { return options; }
    bool IsStatusTextShown() const override { return statusShown; }
    void SetAnimTime(double t) override { tAnim = t; }
    void BeginAnimTime() override { ++begun; }
    void EndAnimTime() override { ++ended; }
    D3DFORMAT GetDisplayFormat() const override { return D3DFMT_X8R8G8B8; }
    D3DFORMAT GetDepthStencilFormat() const override { return D3DFMT_D24S8; }
    D3DMULTISAMPLE_TYPE GetMultisampleType() const override { return D3DMULTISAMPLE_NONE; }
    DWORD GetMultisampleQuality() const override { return 0; }

    // Each call stands for one rendered frame, so times.size() doubles as the frame count that
    // Dialog and the abort test read. The dim option is sampled here too because the export
    // changes it only for the time it runs.
    void OnPreViewportUpdate(dx::Viewport* viewport) override
    {
        times.push_back(tAnim);
        dimDuringFrame.push_back(options.m_bDrawAnimDim);
        // Rounded rather than truncated: a time a hair under 0.6 would otherwise give 59 instead
        // of 60. The mask keeps the level in one byte, so levels repeat from 2.56 s on.
        const uint32_t level = uint32_t(std::lround(tAnim * 100)) & 0xFF;
        // The same level goes into all three channels, which makes the check independent of
        // channel and row order; 0.2 s gives 20, the background 0x141414.
        viewport->m_nBackground = level << 16 | level << 8 | level;
    }

    dx::SceneManager manager;
    COpenGLOptions options;
    bool statusShown = true;
    double tAnim = 0;
    int begun = 0, ended = 0;
    std::vector<double> times;
    // Runs parallel to times: entry i is the option's value while frame i was drawn.
    std::vector<int32_t> dimDuringFrame;
};

// The export dialog: what it was told, with the number of frames rendered
// when each status text came.
class Dialog : public VideoExportProgress {
public:
    explicit Dialog(const TestScene& scene) : m_scene(scene) {}
    void SetStatusText(const std::wstring& text) override { texts.push_back({text, m_scene.times.size()}); }
    void SetProgress(int percent) override { percents.push_back(percent); }
    bool IsPreviewOn() override { return preview; }
    // Only a frame that is not null counts, as the comparison adds 0 or 1.
    void ShowPreview(HDIB frame) override { previews += frame != nullptr; }
    void Close() override { ++closed; }

    struct Text {
        std::wstring text;
        // Fixes the order of status texts against rendering, which the text alone would not show.
        size_t framesRendered;
    };
    std::vector<Text> texts;
    std::vector<int> percents;
    bool preview = true;
    int previews = 0, closed = 0;

private:
    // Belongs to the fixture and outlives the dialog, which is a local of the test body.
    const TestScene& m_scene;
};

// The chunks of an AVI file that the checks need.
struct AviFacts {
    // False also when the file is missing, empty or of the wrong length; the other fields then
    // keep their defaults.
    bool riff = false;
    std::string streamType;
    // The frame rate is rate / scale, so 5000 / 1000 means 5 frames per second.
    uint32_t scale = 0, rate = 0, length = 0;
    int32_t width = 0, height = 0;
    uint16_t bitCount = 0;
    uint32_t keyFrames = 0, indexEntries = 0;
    std::vector<std::string> frames; // the movi chunks' data
};

// Answers 0 for a read past the end, so the callers need no bounds check per field. The copy
// avoids an unaligned read and takes the bytes in the host's order, which matches AVI's on a
// little-endian machine.
uint32_t U32(const std::string& b, size_t at)
{
    if (at + 4 > b.size()) return 0;
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Walks the chunks between at and end, each an eight-byte header of id and size followed by its
// data. Chunks with other ids are stepped over; one whose data runs past the file ends the walk at
// this level and leaves the facts found so far.
void ReadChunks(const std::string& b, size_t at, size_t end, AviFacts& facts)
{
    while (at + 8 <= end && at + 8 <= b.size()) {
        const std::string id = b.substr(at, 4);
        const size_t size = U32(b, at + 4), data = at + 8;
        if (data + size > b.size()) return;
        if (id == "LIST") {
            // The stream headers and the frames lie inside lists, so the walk has to descend. The
            // first four data bytes are the list's type, not a chunk, hence data + 4.
            ReadChunks(b, data + 4, data + size, facts);
        } else if (id == "strh") {
            facts.streamType = b.substr(data, 4);
            facts.scale = U32(b, data + 20);
            facts.rate = U32(b, data + 24);
            facts.length = U32(b, data + 32);
        } else if (id == "strf") {
            facts.width = int32_t(U32(b, data + 4));
            facts.height = int32_t(U32(b, data + 8));
            // The bit count is a 16-bit field; the cast drops the two bytes of the next field that
            // U32 reads along with it.
            facts.bitCount = uint16_t(U32(b, data + 14));
        } else if (id == "00db" || id == "00dc") {
            // Both ids mean stream 0: db marks an uncompressed frame, dc a compressed one.
            facts.frames.push_back(b.substr(data, size));
        } else if (id == "idx1") {
            // An index entry is 16 bytes: id, flags, offset and size. Flag 0x10 marks a key frame,
            // and an incomplete entry at the end is not counted.
            for (size_t e = data; e + 16 <= data + size; e += 16) {
                ++facts.indexEntries;
                facts.keyFrames += (U32(b, e + 4) & 0x10) != 0;
            }
        }
        // Chunks start at even offsets and the pad byte is not part of the size: data of 5 bytes
        // moves the walk on by 8 + 6.
        at = data + size + (size & 1);
    }
}

AviFacts ReadAvi(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    AviFacts facts;
    // The RIFF size counts what follows the first eight bytes. Demanding an exact match with the
    // file's length shows that the writer filled the size in when it finished, not merely that a
    // header was begun.
    facts.riff =
        b.size() >= 12 && b.compare(0, 4, "RIFF") == 0 && b.compare(8, 4, "AVI ") == 0 && U32(b, 4) + 8 == b.size();
    // The chunks begin at 12, after the RIFF id, the size and the form type.
    if (facts.riff) ReadChunks(b, 12, b.size(), facts);
    return facts;
}

// What ffprobe makes of the file ("rate,frames"), empty where it is not installed.
std::string Probe(const std::filesystem::path& path)
{
    if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) return {};
    // With -count_frames ffprobe decodes the stream, so the number is of frames it could read, not
    // one copied from the header.
    const std::string command = "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                "stream=r_frame_rate,nb_read_frames -of csv=p=0 '" +
                                path.string() + "'";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, p)) out += line;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    // Keeps an installed ffprobe that printed nothing apart from a missing one: the caller skips
    // its check only for an empty string, so this text makes the check fail.
    return out.empty() ? "(no answer)" : out;
}

// The EGL device with what the scene engine needs around it.
class VideoExportOnOpenGL : public ::testing::Test {
protected:
    // Only stores whether the device came up, because ASSERT macros cannot be used in a
    // constructor; each test therefore begins with ASSERT_TRUE(ok).
    VideoExportOnOpenGL()
    {
        fw::SetAppProfile(&profile);
        ok = dx::InitDirect3D(list, nullptr, 0, D3DDEVTYPE_HAL);
        dx::g_pHardwareBuffers = &registry;
        rs = std::make_unique<dx::RenderSystem>();
        queue = std::make_unique<dx::RenderQueue>();
        groups = std::make_unique<dx::ResourceGroupManager>();
        materials = std::make_unique<dx::MaterialManager>();
        textures = std::make_unique<dx::TextureManager>();
        scene = std::make_unique<TestScene>();
        saved = g_VideoCompressOptions;
        g_VideoCompressOptions = VideoCompressOptions{};
        // This handler selects uncompressed frames, so a test can compare pixel bytes directly.
        // Tests that want JPEG frames set their own.
        g_VideoCompressOptions.fccHandler = KZVLib::CAviFile::MakeFourCC('D', 'I', 'B', ' ');
        // The abort test leaves the flag set, which would cut short an export that follows it.
        g_bVideoAbort = 0;
    }
    // Takes things down in the reverse of their construction. Pending passes are processed while
    // the render system still exists, and the global registry pointer is cleared before the member
    // it points to goes away.
    ~VideoExportOnOpenGL() override
    {
        scene.reset();
        textures.reset();
        materials.reset();
        groups.reset();
        queue.reset();
        dx::ProcessPendingPasses();
        rs.reset();
        dx::g_pHardwareBuffers = nullptr;
        dx::ReleaseDirect3D(list);
        g_VideoCompressOptions = saved;
        fw::SetAppProfile(nullptr);
    }

    // A null dialog exports without progress reports. n is the number of extra frames per step, so
    // 3 divides the step by 4, and a sequence takes the place of the rendered scene.
    void Export(Dialog* dialog, const std::wstring& file, int w, int h, double t0, double t1, int fps, int n = 0,
                const FrameSequence* sequence = nullptr)
    {
        WriteVideo(*scene, dialog, file, fps, w, h, t0, t1, n, sequence, true);
    }

    fw::Profile profile;
    // As a member it is in place before the constructor body calls InitDirect3D, and it goes only
    // after the destructor body has released the device.
    const d3d::ScopedGLDirect3D gl;
    fw::ScopedRecordingMessages messages;
    dx::AdapterList list;
    bool ok = false;
    dx::HardwareBufferManager registry;
    std::unique_ptr<dx::RenderSystem> rs;
    std::unique_ptr<dx::RenderQueue> queue;
    std::unique_ptr<dx::ResourceGroupManager> groups;
    std::unique_ptr<dx::MaterialManager> materials;
    std::unique_ptr<dx::TextureManager> textures;
    std::unique_ptr<TestScene> scene;
    VideoCompressOptions saved;
    test_support::TempFolder folder;
};

// The range includes both ends: 1 s at 5 frames per second is five steps and thus six frames. The
// odd size 321 × 201 is asked for so that the rounding to 320 × 200 shows.
TEST_F(VideoExportOnOpenGL, AnAviHoldsEveryFrameOfTheRangeAsAKeyFrameOfTheRoundedSize)
{
    ASSERT_TRUE(ok) << "no EGL device";
    Dialog dialog(*scene);
    scene->options.m_bDrawAnimDim = 1;
    Export(&dialog, folder.Wide("clip.avi"), 321, 201, 0, 1, 5);

    const double expected[] = {0, 0.2, 0.4, 0.6, 0.8, 1.0};
    ASSERT_EQ(scene->times.size(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(scene->times[i], expected[i], 1e-12) << i;
    EXPECT_EQ(scene->dimDuringFrame, std::vector<int32_t>(6, 0)) << "the dimmed drawing is off in every frame";
    EXPECT_EQ(scene->options.m_bDrawAnimDim, 1) << "and back on afterwards";
    EXPECT_EQ(scene->begun, 1);
    EXPECT_EQ(scene->ended, 1);
    Zeichna::WVT fitted;
    // Computed by the same function from the rounded size, so the members can be compared exactly.
    FitWVTToRect(g_FilmRect, 320, 200, fitted);
    EXPECT_EQ(g_FilmWVT.sx, fitted.sx) << "the film fitted to the frame, not the asked size";
    EXPECT_EQ(g_FilmWVT.ox, fitted.ox);

    // The status after the frame at 0.2 s shows the time already advanced.
    bool found = false;
    for (const Dialog::Text& t : dialog.texts)
        if (t.text == L"t = 0.400 s") {
            found = true;
            EXPECT_EQ(t.framesRendered, 2u);
        }
    EXPECT_TRUE(found);
    // Five steps lie between the six frames, hence five reports of 20 percent each and as many
    // previews.
    EXPECT_EQ(dialog.percents, (std::vector<int>{20, 40, 60, 80, 100}));
    EXPECT_EQ(dialog.previews, 5);
    EXPECT_EQ(dialog.closed, 1);

    const AviFacts avi = ReadAvi(folder / "clip.avi");
    ASSERT_TRUE(avi.riff);
    EXPECT_EQ(avi.streamType, "vids");
    EXPECT_EQ(avi.scale, 1000u);
    EXPECT_EQ(avi.rate, 5000u);
    EXPECT_EQ(avi.length, 6u);
    EXPECT_EQ(avi.width, 320);
    EXPECT_EQ(avi.height, 200);
    EXPECT_EQ(avi.indexEntries, 6u);
    EXPECT_EQ(avi.keyFrames, 6u);
    ASSERT_EQ(avi.frames.size(), 6u);
    // Uncompressed frames: the grey of each frame's time, blue, green, red.
    for (size_t i = 0; i < 6; ++i) {
        const std::string& f = avi.frames[i];
        // A row is 320 × 3 = 960 bytes, already a multiple of four, so the frame holds no row
        // padding.
        ASSERT_EQ(f.size(), 320u * 200u * 3u);
        const auto level = uint8_t(std::lround(expected[i] * 100));
        // The first, middle and last pixel. Half the size is 96000, which is divisible by three
        // and so falls on the start of a pixel.
        for (size_t at : {size_t(0), f.size() / 2, f.size() - 3})
            for (int c = 0; c < 3; ++c) EXPECT_EQ(uint8_t(f[at + c]), level) << "frame " << i << " at " << at;
    }
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(VideoExportOnOpenGL, MjpegAndMpgNamesGiveAnAviStreamThatAPlayerReads)
{
    ASSERT_TRUE(ok) << "no EGL device";
    g_VideoCompressOptions.fccHandler = 0x4356534D; // the stored default the writer lacks
    g_VideoCompressOptions.dwQuality = 7500;
    Export(nullptr, folder.Wide("clip.MPG"), 320, 200, 0, 1, 5);
    // The upper-case extension must still count as a video; otherwise numbered files would appear,
    // as in the test for other extensions.
    EXPECT_FALSE(std::filesystem::exists(folder / "clip 0000.MPG"));
    const AviFacts avi = ReadAvi(folder / "clip.MPG");
    ASSERT_TRUE(avi.riff);
    EXPECT_EQ(avi.frames.size(), 6u);
    ASSERT_FALSE(avi.frames.empty());
    // FF D8 is the marker that opens a JPEG image.
    EXPECT_EQ(avi.frames[0].compare(0, 2, "\xFF\xD8"), 0) << "JPEG frames";
    const std::string probe = Probe(folder / "clip.MPG");
    if (!probe.empty()) {
        // Five over one frames per second, and six frames decoded.
        EXPECT_EQ(probe, "5/1,6");
    }
}

TEST_F(VideoExportOnOpenGL, OtherExtensionsWriteNumberedPicturesBesideTheName)
{
    ASSERT_TRUE(ok) << "no EGL device";
    SetImageConversionLibrary(&ApplicationImageLibrary());
    // 101 and 103 both become 100. That 103 does not stop at 102 shows that sizes go down to a
    // multiple of four, not of two. The range 0 to 0.4 s at 5 per second gives three pictures.
    Export(nullptr, folder.Wide("clip.bmp"), 101, 103, 0, 0.4, 5);
    SetImageConversionLibrary(nullptr);
    for (int i = 0; i < 3; ++i) {
        const std::filesystem::path frame = folder / ("clip 000" + std::to_string(i) + ".bmp");
        ASSERT_TRUE(std::filesystem::exists(frame)) << frame;
        HDIB dib = ReadDIB(frame.wstring().c_str());
        ASSERT_NE(dib, nullptr);
        EXPECT_EQ(GetDIBWidth(dib), 100);
        EXPECT_EQ(GetDIBHeight(dib), 100);
        fw::GlobalFree(dib);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "clip 0003.bmp"));
    EXPECT_FALSE(std::filesystem::exists(folder / "clip.bmp"));
}

TEST_F(VideoExportOnOpenGL, AbortEndsAfterTheCurrentFrameAndLeavesAReadableFile)
{
    ASSERT_TRUE(ok) << "no EGL device";
    fw::ScopedEventPump pump;
    // The dialog's Cancel arrives while the second frame is written.
    pump.pump.queue.push_back({fw::PendingEvent::MouseDown, 1});
    // The event waits in the queue before the export starts, so the flag can only be set once the
    // export itself pumps events.
    pump.pump.onDispatch = [](const fw::PendingEvent&) { g_bVideoAbort = 1; };
    Dialog dialog(*scene);
    Export(&dialog, folder.Wide("cut.avi"), 320, 200, 0, 1, 5);
    EXPECT_EQ(scene->times.size(), 2u);
    EXPECT_EQ(dialog.closed, 0) << "an aborted export leaves its dialog open";
    const AviFacts avi = ReadAvi(folder / "cut.avi");
    ASSERT_TRUE(avi.riff);
    EXPECT_EQ(avi.frames.size(), 2u);
    // The index comes at the end of an AVI, so finding its entries shows that an aborted export
    // still finishes its file.
    EXPECT_EQ(avi.keyFrames, 2u);
}

TEST_F(VideoExportOnOpenGL, AFileThatCannotBeMadeIsReportedAndForgotten)
{
    ASSERT_TRUE(ok) << "no EGL device";
    // Given a value beforehand so that the clearing after the failure can be seen.
    g_VideoFileName = L"last.avi";
    Export(nullptr, folder.Wide("no/such/folder/clip.avi"), 320, 200, 0, 1, 5);
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].caption, L"WriteAVI Error");
    EXPECT_TRUE(g_VideoFileName.empty());
    EXPECT_EQ(scene->times.size(), 1u) << "no frame after the failed start";
    // The animation time is ended on the failure path as well.
    EXPECT_EQ(scene->ended, 1);
}

TEST_F(VideoExportOnOpenGL, SlowMotionDividesTheStep)
{
    ASSERT_TRUE(ok) << "no EGL device";
    // Ratio 4:1 at 5 frames per second: 0.05 s of scene time per frame.
    Export(nullptr, folder.Wide("slow.avi"), 100, 100, 0, 0.1, 5, 3);
    // Two steps of 0.05 s fill the range, which makes three frames; an undivided step of 0.2 s
    // would already overshoot it.
    ASSERT_EQ(scene->times.size(), 3u);
    EXPECT_NEAR(scene->times[1], 0.05, 1e-12);
    EXPECT_NEAR(scene->times[2], 0.1, 1e-12);
}

TEST_F(VideoExportOnOpenGL, ASequenceRepeatsFramesItCannotReadAndSurvivesShortOnes)
{
    ASSERT_TRUE(ok) << "no EGL device";
    // Raw sensor frames: frame 0 whole, frame 1 missing, frame 2 cut short,
    // frame 3 named with "T0" after its third character.
    const std::string whole(512 * 384, '\x80');
    folder.Write("seq/F00000.bay", whole);
    // 1000 bytes cover the first row of 512 and 488 bytes of the second.
    folder.Write("seq/F00002.bay", whole.substr(0, 1000));
    // F00003.bay with T0 set in after F0. Its darker bytes, 0x20 against 0x80, tell it from frame
    // 0.
    folder.Write("seq/F0T00003.bay", std::string(512 * 384, '\x20'));
    FrameSequence sequence;
    sequence.m_nFirstFrame = 0;
    sequence.m_nLastFrame = 3;
    sequence.m_strFolder = folder.Wide("seq") + L"/";
    sequence.m_strPattern = L"%s%n"; // refused: the default pattern is read
    Dialog dialog(*scene);
    // The time range is empty, so the four frames come from the sequence's first and last numbers
    // alone.
    Export(&dialog, folder.Wide("seq.avi"), 512, 384, 0, 0, 25, 0, &sequence);

    EXPECT_TRUE(scene->times.empty()) << "a sequence renders no scene";
    const AviFacts avi = ReadAvi(folder / "seq.avi");
    ASSERT_TRUE(avi.riff);
    EXPECT_EQ(avi.width, 512);
    EXPECT_EQ(avi.height, 384);
    ASSERT_EQ(avi.frames.size(), 4u);
    EXPECT_EQ(avi.frames[1], avi.frames[0]) << "the missing frame repeats the previous";
    EXPECT_NE(avi.frames[2], avi.frames[1]) << "the short frame is read, its rest dark";
    EXPECT_NE(avi.frames[3], avi.frames[0]) << "the T0 name is found";
    bool frameText = false;
    for (const Dialog::Text& t : dialog.texts) frameText |= t.text == L"frame 2    ";
    EXPECT_TRUE(frameText);
}

TEST_F(VideoExportOnOpenGL, JpegFramesTakeTheStoredWhiteReference)
{
    ASSERT_TRUE(ok) << "no EGL device";
    const std::string grey = test_support::Jpeg(64, 48, [](uint32_t, uint32_t) { return 0xFF646464u; });
    folder.Write("jpg/img000.jpg", grey);
    folder.Write("jpg/img001.jpg", grey);
    FrameSequence sequence;
    sequence.m_nLastFrame = 1;
    sequence.m_strFolder = folder.Wide("jpg") + L"/";
    sequence.m_strPattern = L"img%03d.jpg";
    struct Case {
        int reference; // each of red, green and blue
        int level;     // what grey 100 becomes
    } cases[] = {{255, 100}, {200, 100 * 255 / 200}};
    // Grey 100 is scaled by 255 / reference: 255 leaves it at 100, and 200 gives 127 in integer
    // arithmetic. The profile is written before each export, and each case has its own file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        for (const wchar_t* key : {L"R_VALUE", L"G_VALUE", L"B_VALUE"}) profile.WriteInt(L"JPGVIDEO", key, c.reference);
        const std::wstring name = folder.Wide("jpg" + std::to_string(c.reference) + ".avi");
        Export(nullptr, name, 64, 48, 0, 0, 25, 0, &sequence);
        const AviFacts avi = ReadAvi(std::filesystem::path(name));
        ASSERT_EQ(avi.frames.size(), 2u);
        ASSERT_EQ(avi.width, 64);
        // Row 24, column 32 is the middle of the 64 × 48 picture, away from its edges; the
        // tolerance of 3 allows for JPEG loss.
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(uint8_t(avi.frames[1][size_t(24 * 64 + 32) * 3 + channel]), c.level, 3);
    }
}

TEST_F(VideoExportOnOpenGL, TheRendererFollowsTheWindowsOptions)
{
    ASSERT_TRUE(ok) << "no EGL device";
    scene->options.m_bWireFrame = 1;
    scene->options.m_bGouraud = 0;
    scene->statusShown = false;
    // The options are set before this line because the camera and viewport are checked without a
    // further call in between.
    VideoFrameRenderer renderer(*scene, 64, 48, D3DFMT_X8R8G8B8, D3DFMT_D24S8);
    EXPECT_EQ(renderer.GetCamera()->GetPolygonMode(), 2);
    EXPECT_EQ(renderer.GetCamera()->GetShadingMode(), 1);
    EXPECT_FALSE(renderer.GetViewport()->m_bShowOverlays);
    // Changed after construction, so the recorded 0.5 shows that Capture uses the time at the
    // moment of the call and sets none of its own.
    scene->tAnim = 0.5;
    renderer.Capture();
    ASSERT_EQ(scene->times.size(), 1u);
    EXPECT_EQ(scene->times[0], 0.5) << "the time the window shows";
    EXPECT_EQ(GetDIBWidth(renderer.GetDIB()), 64);
    EXPECT_EQ(GetDIBHeight(renderer.GetDIB()), 48);
}

TEST_F(VideoExportOnOpenGL, ASurfaceTheDeviceRefusesLeavesTheSceneAsItWas)
{
    ASSERT_TRUE(ok) << "no EGL device";
    dx::SceneNode* root = scene->manager.GetRootNode();
    // 1 << 20 asks for a surface 1048576 pixels wide. When a constructor throws, the object's
    // destructor does not run, so the camera has to be taken out of the scene while the
    // constructor unwinds.
    EXPECT_ANY_THROW(VideoFrameRenderer(*scene, 1 << 20, 8, D3DFMT_X8R8G8B8, D3DFMT_D24S8));
    EXPECT_EQ(root->GetFirstObject(), nullptr) << "the renderer's camera left the scene";
}

} // namespace
