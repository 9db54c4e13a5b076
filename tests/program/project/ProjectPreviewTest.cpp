#include "program/project/ProjectPreview.h"

#include "platform/fw/CodePage.h"
#include "program/core/ProgramState.h"
#include "rastex/Geometry.h"
#include "rastex/Dib.h"
#include "tests/program/project/ProjectFileSupport.h"
#include "tests/support/Bytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using test_support::Le16;
using test_support::Le32;

// The size word counts the 12 bytes of id, version and size as well as the body: a body of 5 bytes
// is stored with size 17.
std::string Chunk(int32_t id, int32_t version, const std::string& body)
{
    return Le32(static_cast<uint32_t>(id)) + Le32(static_cast<uint32_t>(version)) +
           Le32(static_cast<uint32_t>(12 + body.size())) + body;
}

std::string Str(const std::string& s)
{
    return Le32(static_cast<uint32_t>(s.size())) + s;
}

// A header of the given version whose chunks start right behind it.
std::string Header(uint32_t version, uint32_t firstChunk = 48)
{
    // Four words and 32 zero bytes make 16 + 32 = 48 bytes, hence the default chunk position;
    // another value of firstChunk moves the pointer but not the data.
    return Le32(48) + Le32(version) + Le32(1) + Le32(firstChunk) + std::string(32, '\0');
}

// Seven strings in fixed order; the project comments are the last, so a reader has to get past the
// six before it to reach the text.
std::string Comments(const std::string& text)
{
    return Chunk(2, 1, Str("t") + Str("1") + Str("3") + Str("4") + Str("2") + Str("d") + Str(text));
}

// A main frame of a given size, captured as a grey picture.
class FrameOfSize : public MainFrameCapture {
public:
    fw::HGLOBAL CaptureMainFrame() override
    {
        if (width <= 0 || height <= 0) return nullptr;
        const std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3, 128);
        return CreateDib24(width, height, rgb.data());
    }
    // Read at each capture, so a test may change the size after the frame was registered.
    int32_t width = 1280, height = 1024;
};

class ProjectPreviewTest : public ProjectFileTest {
protected:
    ProjectPreviewTest() { SetMainFrameCapture(&frame); }
    // Unregisters in the destructor body, which runs before the member frame is destroyed, so no
    // pointer to a dead object stays registered.
    ~ProjectPreviewTest() override { SetMainFrameCapture(nullptr); }

    // The preview of a file; the picture's size, or 0 x 0 for none.
    std::pair<int32_t, int32_t> Preview(const std::wstring& path, std::wstring& description)
    {
        fw::HGLOBAL picture = ReadProjectPreview(path, description);
        if (!picture) return {0, 0};
        const std::pair<int32_t, int32_t> size{GetDIBWidth(picture), GetDIBHeight(picture)};
        // The handle belongs to the caller, so it is freed here, after both dimensions were read
        // from it.
        fw::GlobalFree(picture);
        return size;
    }

    FrameOfSize frame;
};

TEST(ProjectPreviewSize, WidthIs320AndHeightFollowsWithin100To320)
{
    struct Case {
        int32_t w, h, previewHeight;
    };
    // 200 / 1000 * 320 = 64 -> 100; 800 / 400 * 320 = 640 -> 320; 480 / 640 * 320 = 240;
    // 333 / 1000 * 320 = 106.56 -> 106; a width of 0 counts as 1.
    for (const Case c :
         {Case{1000, 200, 100}, Case{400, 800, 320}, Case{640, 480, 240}, Case{1000, 333, 106}, Case{0, 1, 320}}) {
        int32_t w = 0, h = 0;
        PreviewSize(c.w, c.h, w, h);
        EXPECT_EQ(w, 320) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.previewHeight) << c.w << "x" << c.h;
    }
}

TEST(ProjectVersionName, ReleaseNamesAndVersionsWithout)
{
    EXPECT_EQ(GetProjectVersionName(0x13131411), L"Version: 13131411 - V83b:\n");
    EXPECT_EQ(GetProjectVersionName(0x13131440), L"Version: 13131440 - V92a:\n");
    // A version without a release name keeps the separators, with nothing between the dash and the
    // colon.
    EXPECT_EQ(GetProjectVersionName(0x13131442), L"Version: 13131442 - :\n");
    EXPECT_EQ(GetProjectVersionName(0x13131441), L"Version: 13131441 - :\n");
}

// Save and save as capture the main frame; a copy has comments but no picture.
TEST_F(ProjectPreviewTest, SavedProjectsShowTheirCommentsAndPicture)
{
    BuildProject(1, 2, 1);
    g_strProjectComments = L"abc";
    // 200 / 1000 * 320 = 64 is raised to the minimum of 100, which gives the 320 x 100 expected
    // below.
    frame.width = 1000;
    frame.height = 200;
    struct Case {
        int op;
        int32_t version;
        std::pair<int32_t, int32_t> picture;
        std::wstring description;
    };
    const Case cases[] = {
        {kProOpSave, kProVersionCurrent, {320, 100}, L"Version: 13131442 - :\nabc"},
        {kProOpSaveAs, kProVersionCurrent, {320, 100}, L"Version: 13131442 - :\nabc"},
        {kProOpSaveCopy, kProVersionCurrent, {0, 0}, L"Version: 13131442 - :\nabc"},
        {kProOpSnapshot, kProVersionCurrent, {0, 0}, L"Version: 13131442 - :\nabc"},
        // Below the release whose file dialog shows previews: the name alone.
        {kProOpSave, 0x13131411, {0, 0}, L"Version: 13131411 - V83b:\n"},
        {kProOpSave, 0x13131412, {320, 100}, L"Version: 13131412 - V83c:\nabc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        SCOPED_TRACE(c.version);
        ASSERT_EQ(SaveProject(Path("p.pro"), c.op, 0, c.version), 0);
        // Filled beforehand, so that text left over from the caller would show up in the
        // comparison.
        std::wstring description = L"old";
        EXPECT_EQ(Preview(Path("p.pro"), description), c.picture);
        EXPECT_EQ(description, c.description);
    }
    // Without a main frame nothing is captured.
    SetMainFrameCapture(nullptr);
    // Replaces the file of the last case, which did hold a picture, so the 0 x 0 below shows that
    // the new save left none behind.
    ASSERT_EQ(SaveProject(Path("p.pro"), kProOpSave, 0), 0);
    std::wstring description;
    EXPECT_EQ(Preview(Path("p.pro"), description), (std::pair<int32_t, int32_t>{0, 0}));
    EXPECT_EQ(description, L"Version: 13131442 - :\nabc");
    // The saved project opens with the preview chunk passed over.
    ResetProject();
    ASSERT_EQ(OpenProject(Path("p.pro")), 0);
    EXPECT_EQ(g_strProjectComments, L"abc");
}

// Any file the file dialog shows: no crash, no picture from damaged bytes.
TEST_F(ProjectPreviewTest, DamagedFilesGiveNoPicture)
{
    // A file that can't be opened leaves the description as it was, whereas one shorter than the
    // header empties it, as the first case below expects.
    std::wstring description = L"untouched";
    EXPECT_EQ(ReadProjectPreview(Path("missing.pro"), description), nullptr);
    EXPECT_EQ(description, L"untouched");

    const uint32_t v = 0x13131442;
    const std::string name = "Version: 13131442 - :\n";
    // A bitmap file header and information header that claim 30000 x 30000 pixels.
    const std::string hugeBitmap = "BM" + Le32(0) + Le32(0) + Le32(54) + Le32(40) + Le32(30000) + Le32(30000) +
                                   Le16(1) + Le16(24) + std::string(24, '\0');
    struct Case {
        const char* what;
        std::string bytes;
        std::string description;
    };
    // Damage ends the reading but keeps what was already gathered: the version line survives once
    // the header is whole, and "c" survives the bad picture behind it. Intact comments after a
    // broken chunk, "x" or "late", must not appear. Size 0x7FFFFFFF added to position 48 exceeds a
    // signed 32-bit integer, so the bounds check has to cope with that. The bitmap claims 30000 *
    // 3 * 30000 = 2,700,000,000 pixel bytes, also beyond that range, in a chunk body of 54 bytes.
    const Case cases[] = {
        {"shorter than the header", Header(v).substr(0, 40), ""},
        {"chunks past the end", Header(v, 5000) + Comments("x"), name},
        {"chunk position inside the header", Header(v, 8), name},
        {"chunk size past the end", Header(v) + Le32(2) + Le32(1) + Le32(0x7FFFFFFF) + "abc", name},
        {"chunk size below its header", Header(v) + Le32(2) + Le32(1) + Le32(4) + Comments("x"), name},
        {"comments past their chunk", Header(v) + Chunk(2, 1, Str("t") + Le32(1000)) + Comments("late"), name},
        {"picture larger than its chunk", Header(v) + Comments("c") + Chunk(19, 0, hugeBitmap), name + "c"},
        {"no chunk position", Header(v, 0) + Comments("x"), name},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("bad.pro", c.bytes);
        std::wstring text = L"old";
        EXPECT_EQ(Preview(Path("bad.pro"), text), (std::pair<int32_t, int32_t>{0, 0}));
        EXPECT_EQ(fw::ToUtf8(text), c.description);
    }
}

} // namespace
