/*
 * Exercises the document's video recording, video frame extraction and reduced picture copies,
 * mostly through the automation table as an outside caller would. A request goes from Call through
 * the table to the document, which asks the registered FrameHost for each plan view frame; the
 * tests then read the written files back with OpenCV or from the raw AVI header. A recording must
 * be opened before frames are saved, and its frame count can be relied on only once it has been
 * closed or replaced by another one.
 */
#include "platform/gdi/MemDC.h"
#include "platform/gdi/RasterDevice.h"
#include "program/core/AutomationLinks.h"
#include "program/app/ColvexDoc.h"
#include "program/app/DocDispatch.h"
#include "program/model/vehicle/UserDynamics.h"
#include "tests/program/app/AutomationTestSupport.h"
#include "tests/support/SourcePaths.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using automation::Json;

// Stands in for the plan view: a frame of a fixed size, filled with the next
// colour of a list at each call.
struct FrameHost : DdeHost {
    bool DrawPlanViewFrame(const std::function<void(Zeichna::CMemDC& frame)>& use) override
    {
        // View and frame share one size and live only for this call, so the callback must finish
        // with the frame before it returns.
        CDC view(std::make_unique<gdi::RasterDevice>(width, height));
        const RECT whole{0, 0, width, height};
        Zeichna::CMemDC frame(&view, &whole);
        // The index wraps round: with the default list the frames are blue, green, blue and so on.
        // The list must not be empty, as the remainder would then divide by zero.
        frame.FillSolidRect(whole, colours[drawn % colours.size()]);
        // Picks the next colour and also tells the tests how many frames the document has asked
        // for.
        ++drawn;
        use(frame);
        return true;
    }
    int32_t width = 64, height = 48;
    std::vector<gdi::COLORREF> colours{gdi::RGB(0, 0, 255), gdi::RGB(0, 255, 0)};
    size_t drawn = 0;
};

class DocAnimation : public AutomationTest {
protected:
    // The application belongs to the base class and so exists before doc is bound to its new
    // document. The table fetches the document through the callback.
    DocAnimation() : doc(*app.Documents().OnFileNew()), table(automation::BuildDocumentTable([this] { return &doc; }))
    {
        SetDdeHost(&frames);
    }
    ~DocAnimation() override
    {
        // Runs before the members are destroyed, so an open recording is finished while its folder
        // and the frame host still exist. The user library is global and would otherwise stay
        // loaded for the next test.
        doc.Close2DAnimFile();
        g_DynLib.Free();
    }

    // Returns the whole reply, so that callers can look at either "result" or "error". Without
    // params an empty array is sent.
    Json Call(const char* method, Json params = Json::array())
    {
        return table.Dispatch({{"id", 3}, {"method", method}, {"params", std::move(params)}});
    }
    static std::string Utf8(const fs::path& p) { return p.string(); }

    FrameHost frames;
    CColvexDoc& doc;
    automation::AutoTable table;
    test_support::TempFolder folder;
};

// The frame count of the main header (avih), which the writer fills in when
// the file is finished; -1 when there is none.
int64_t HeaderFrameCount(const fs::path& avi)
{
    std::ifstream in(avi, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = bytes.find("avih");
    // Tag, size, then microseconds per frame, bytes per second, padding, flags, total frames.
    if (at == std::string::npos || at + 8 + 20 > bytes.size()) return -1;
    uint32_t frames = 0;
    // The payload starts 8 bytes after the tag, and four fields of 4 bytes come before the total:
    // 8 + 16 = 24. The check above makes sure that bytes 24 to 27 exist. Copying avoids an
    // unaligned read.
    std::memcpy(&frames, bytes.data() + at + 8 + 16, 4);
    return frames;
}

// The frames a complete reading counts with ffprobe; -1 without ffprobe.
int64_t ProbedFrameCount(const fs::path& avi)
{
    // Lets callers skip the comparison on machines without the tool, instead of failing there.
    if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) return -1;
    // The quotes keep a path with blanks together as one argument; the path itself must not
    // contain a single quote.
    const std::string command = "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                "stream=nb_read_frames -of csv=p=0 '" +
                                avi.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char line[64] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    // No output gives -2 and not -1, so a file the tool cannot read fails the caller's comparison
    // instead of being skipped.
    return read ? std::atoll(line) : -2;
}

cv::Vec3b Pixel(const cv::Mat& picture, int x, int y)
{
    // OpenCV wants row before column, hence y first. The picture must have three channels of 8
    // bits, as the element type is not converted.
    return picture.at<cv::Vec3b>(y, x);
}

// Blue-green-red within the losses of JPEG.
void ExpectColour(const cv::Vec3b& p, int b, int g, int r)
{
    EXPECT_NEAR(p[0], b, 40);
    EXPECT_NEAR(p[1], g, 40);
    EXPECT_NEAR(p[2], r, 40);
}

TEST(ReducedCopyName, PutsKBeforeTheExtensionOfTheFileNameOnly)
{
    // A dot in a folder name does not count as an extension, so "/a.d/pic" gets its k at the very
    // end. With two extensions only the last one is split off.
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b.jpg", "/a/bk.jpg"},       {"/a.d/pic", "/a.d/pick"},           {"b.png", "bk.png"},
        {"/a/b.tar.gz", "/a/b.tark.gz"}, {"/a/Straße.bmp", "/a/Straßek.bmp"},
    };
    for (const auto& [path, copy] : cases) EXPECT_EQ(CColvexDoc::ReducedCopyName(path), copy) << path;
}

TEST_F(DocAnimation, SmallPictureKeepsTheProportionsBesideTheSource)
{
    struct Case {
        const char* name;
        int cols, rows, width, wantCols, wantRows;
    };
    // The width is given and the height follows: 10 * 4 / 1 = 40 and 100 * 50 / 200 = 25. For the
    // strip 1 * 4 / 400 would come to no row at all, so the height is held at 1. The first case
    // also shows that a small source is enlarged.
    const Case cases[] = {
        {"one pixel wide", 1, 10, 4, 4, 40},
        {"twice as wide as high", 200, 100, 50, 50, 25},
        {"a strip keeps one row", 400, 1, 4, 4, 1},
    };
    // The folder name outside ASCII checks that the path survives the JSON call and the naming of
    // the copy.
    const fs::path dir = folder / "Straße";
    fs::create_directories(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path source = dir / (std::string(c.name) + ".png");
        ASSERT_TRUE(cv::imwrite(source.string(), cv::Mat(c.rows, c.cols, CV_8UC3, cv::Scalar(10, 200, 30))));
        const Json reply = Call("MakeSmallPict", {Utf8(source), c.width});
        EXPECT_FALSE(reply.contains("error")) << reply.dump();
        const cv::Mat copy = cv::imread(CColvexDoc::ReducedCopyName(source.string()), cv::IMREAD_UNCHANGED);
        ASSERT_FALSE(copy.empty());
        EXPECT_EQ(copy.cols, c.wantCols);
        EXPECT_EQ(copy.rows, c.wantRows);
        ExpectColour(Pixel(copy, 0, 0), 10, 200, 30);
    }
}

TEST_F(DocAnimation, SmallPictureOfNothingDoesNothingAndAnUnwritableCopyIsAnError)
{
    const size_t before = std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator());
    EXPECT_FALSE(Call("MakeSmallPict", {Utf8(folder / "missing.png"), 10}).contains("error"));
    folder.Write("broken.png", "not a picture");
    EXPECT_FALSE(Call("MakeSmallPict", {Utf8(folder / "broken.png"), 10}).contains("error"));
    EXPECT_FALSE(fs::exists(folder / "missingk.png"));
    EXPECT_FALSE(fs::exists(folder / "brokenk.png"));
    // The one additional entry is broken.png, written by the test itself; neither call may add a
    // file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), long(before) + 1);

    const cv::Mat grey(8, 8, CV_8UC3, cv::Scalar(128, 128, 128));
    // The picture has to be written under a name with an extension, because imwrite picks the
    // format by it. Reading goes by the content, so the renamed file is still a good source and
    // only the writing of its copy "pick" can fail.
    ASSERT_TRUE(cv::imwrite((folder / "grey.png").string(), grey));
    // A name without extension selects no format for the copy.
    fs::rename(folder / "grey.png", folder / "pic");
    struct Case {
        const char* name;
        Json params;
    };
    const Case cases[] = {
        {"no format for the copy", {Utf8(folder / "pic"), 4}},
        {"width 0", {Utf8(folder / "pic.png"), 0}},
        {"negative width", {Utf8(folder / "pic.png"), -5}},
    };
    // Must be there before the loop: a missing source is no error, as shown above, so the two
    // width cases would get no error reply without it.
    fs::copy_file(folder / "pic", folder / "pic.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json reply = Call("MakeSmallPict", c.params);
        ASSERT_TRUE(reply.contains("error")) << reply.dump();
        EXPECT_EQ(reply["error"]["code"], automation::kErrFailed);
    }
    EXPECT_FALSE(fs::exists(folder / "pick"));
    EXPECT_FALSE(fs::exists(folder / "pick.png"));
}

TEST_F(DocAnimation, VideoFrameIsTheMiddleOneWithAReducedCopy)
{
    // BGR colours of the frames, each frame 64 x 32.
    const std::vector<cv::Scalar> five{{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}, {0, 0, 0}};
    struct Case {
        const char* name;
        std::vector<cv::Scalar> colours;
        cv::Scalar expected;
    };
    // The middle of five frames is index 2, blue, which differs from both neighbours, so being off
    // by one would be noticed.
    const Case cases[] = {
        {"one frame gives frame 0", {five[0]}, five[0]},
        {"five frames give frame 2", five, five[2]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path video = folder / (std::string(c.name) + ".avi");
        {
            // OpenCV's own MJPEG writer: the probing of other back ends leaks.
            cv::VideoWriter writer(video.string(), cv::CAP_OPENCV_MJPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'),
                                   5.0, cv::Size(64, 32));
            ASSERT_TRUE(writer.isOpened());
            // The writer is destroyed at the end of this block, which completes the file before
            // the document reads it.
            for (const cv::Scalar& colour : c.colours) writer.write(cv::Mat(32, 64, CV_8UC3, colour));
        }
        const fs::path image = folder / (std::string(c.name) + ".png");
        const Json reply = Call("SaveVideoFrame", {Utf8(video), Utf8(image)});
        EXPECT_FALSE(reply.contains("error")) << reply.dump();
        const cv::Mat whole = cv::imread(image.string());
        const cv::Mat copy = cv::imread(CColvexDoc::ReducedCopyName(image.string()));
        ASSERT_FALSE(whole.empty());
        ASSERT_FALSE(copy.empty());
        EXPECT_EQ(whole.size(), cv::Size(64, 32));
        // The copy is 300 wide whatever the source, here an enlargement: 32 * 300 / 64 = 150 rows.
        EXPECT_EQ(copy.size(), cv::Size(300, 150));
        for (const cv::Mat* m : {&whole, &copy})
            ExpectColour(Pixel(*m, m->cols / 2, m->rows / 2), int(c.expected[0]), int(c.expected[1]),
                         int(c.expected[2]));
    }

    // Nothing to read: no file, a folder, a name other readers would take as a source.
    fs::create_directories(folder / "folder.avi");
    for (const std::string& video : {Utf8(folder / "none.avi"), Utf8(folder / "folder.avi"), std::string("/dev/video0"),
                                     std::string("videotestsrc ! appsink")}) {
        SCOPED_TRACE(video);
        // An unreadable source is reported neither as an error nor by an empty image; the caller
        // can tell only by the missing file.
        EXPECT_FALSE(Call("SaveVideoFrame", {video, Utf8(folder / "none.png")}).contains("error"));
        EXPECT_FALSE(fs::exists(folder / "none.png"));
    }
}

TEST_F(DocAnimation, FramesGoOnlyIntoAnOpenRecording)
{
    // Without a recording the call succeeds, but the host is not even asked for a frame. Closing
    // with nothing open is allowed as well.
    EXPECT_FALSE(Call("Save2DAnimFrame").contains("error"));
    EXPECT_EQ(frames.drawn, 0u);
    Call("Close2DAnimFile");

    const fs::path first = folder / "first.avi", second = folder / "second.avi";
    EXPECT_EQ(Call("Open2DAnimFile", {Utf8(first), 10})["result"], true);
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(Call("Save2DAnimFrame").contains("error"));
    EXPECT_EQ(frames.drawn, 2u);
    // The second recording finishes the first.
    EXPECT_EQ(Call("Open2DAnimFile", {Utf8(second), 10})["result"], true);
    // Read while the second recording is open: the total in the header shows that opening it
    // completed the first file.
    EXPECT_EQ(HeaderFrameCount(first), 2);
    const int64_t probed = ProbedFrameCount(first);
    if (probed != -1) {
        EXPECT_EQ(probed, 2);
    }
    cv::VideoCapture video(first.string());
    ASSERT_TRUE(video.isOpened());
    cv::Mat frame;
    ASSERT_TRUE(video.read(frame));
    EXPECT_EQ(frame.size(), cv::Size(64, 48));
    // The host's first colour is blue and its second green, so these two reads also prove the
    // order of the frames.
    ExpectColour(Pixel(frame, 32, 24), 255, 0, 0);
    ASSERT_TRUE(video.read(frame));
    ExpectColour(Pixel(frame, 32, 24), 0, 255, 0);

    // After closing nothing is drawn and the second file holds its one frame.
    EXPECT_FALSE(Call("Save2DAnimFrame").contains("error"));
    Call("Close2DAnimFile");
    EXPECT_FALSE(Call("Save2DAnimFrame").contains("error"));
    // Two frames for the first file and one for the second; the call after closing added none.
    EXPECT_EQ(frames.drawn, 3u);
    EXPECT_EQ(HeaderFrameCount(second), 1);
}

TEST_F(DocAnimation, TheUsersLibraryDrawsOverTheFrame)
{
    // The library stays loaded until the fixture's destructor frees it.
    ASSERT_TRUE(g_DynLib.Load(test_support::UserDynamicsLibrary())) << g_DynLib.Library().Error();
    const fs::path avi = folder / "drawn.avi";
    ASSERT_TRUE(doc.Open2DAnimFile(avi.string(), 5));
    ASSERT_TRUE(doc.Save2DAnimFrame());
    doc.Close2DAnimFile();
    cv::VideoCapture video(avi.string());
    cv::Mat frame;
    ASSERT_TRUE(video.read(frame));
    // The library's square at (10, 10) to (40, 40) on the host's blue.
    ExpectColour(Pixel(frame, 25, 25), 0, 0, 255);
    // x = 55 lies to the right of the square, so the host's blue must have been left alone there.
    ExpectColour(Pixel(frame, 55, 40), 255, 0, 0);
}

TEST_F(DocAnimation, ARateBelowOneFailsAtTheFirstFrameAndWritesNothing)
{
    // All three rates fit into a short and so pass the parameter check; -32768 is the smallest.
    for (const int rate : {0, -3, -32768}) {
        SCOPED_TRACE(rate);
        const fs::path avi = folder / ("rate" + std::to_string(rate) + ".avi");
        // Opening reports success because the rate is not tested until the stream is created for
        // the first frame.
        EXPECT_EQ(Call("Open2DAnimFile", {Utf8(avi), rate})["result"], true);
        const Json reply = Call("Save2DAnimFrame");
        ASSERT_TRUE(reply.contains("error"));
        EXPECT_NE(reply["error"]["message"].get<std::string>().find("Unable to Create Video Stream in the Movie File"),
                  std::string::npos);
        EXPECT_FALSE(fs::exists(avi));
    }
}

TEST_F(DocAnimation, RowsAndTheirParameters)
{
    const Json d = table.Dispatch({{"id", 1}, {"method", "$describe"}})["result"];
    std::map<std::string, Json> rows;
    // Keyed by name, so the order in which the table lists its methods does not matter.
    for (const Json& row : d["methods"]) rows[row["name"]] = row;
    struct Case {
        const char* name;
        int dispid;
        std::vector<std::string> params;
    };
    const Case cases[] = {
        {"SaveVideoFrame", 66, {"VideoFName", "ImgFName"}},
        {"Open2DAnimFile", 100, {"FName", ""}},
        {"Close2DAnimFile", 101, {}},
        {"Save2DAnimFrame", 102, {}},
        {"MakeSmallPict", 106, {"FName", "sWidth"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Asserted first, because the lookups below would insert an empty row for an unknown name.
        ASSERT_TRUE(rows.count(c.name));
        EXPECT_EQ(rows[c.name]["dispid"], c.dispid);
        std::vector<std::string> names;
        for (const Json& p : rows[c.name]["params"]) names.push_back(p["name"]);
        EXPECT_EQ(names, c.params);
    }
    // A rate that is no short opens nothing.
    const fs::path avi = folder / "bad.avi";
    // 40000 is above 32767, the largest short, and "ten" is no number. The save that follows draws
    // nothing, which confirms that no recording was left open.
    EXPECT_TRUE(Call("Open2DAnimFile", {Utf8(avi), 40000}).contains("error"));
    EXPECT_TRUE(Call("Open2DAnimFile", {Utf8(avi), "ten"}).contains("error"));
    EXPECT_FALSE(Call("Save2DAnimFrame").contains("error"));
    EXPECT_EQ(frames.drawn, 0u);
}

} // namespace
