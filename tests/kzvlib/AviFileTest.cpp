/*
 * Writes small AVI files through CAviFile into temporary folders and holds the results to what was
 * appended. Frames come from memory buffers or from bitmaps drawn on a memory device. The bytes
 * read back are walked by Parse into an AviLayout, and where the tools are present ffprobe and
 * ffmpeg give a second opinion on the same file. A file is complete once its writer has been
 * closed, destroyed or stopped by a refused frame, so the tests read it after one of these. The
 * failure tests also check that the writer stays failed and that a refused first frame leaves no
 * file.
 */
#include "kzvlib/AviFile.h"

#include "ToolRunner.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

using KZVLib::CAviFile;

namespace {

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::TempFolder;

// Reads four bytes as a little-endian number, as RIFF stores them. The caller must make sure that
// at + 4 lies within the string, as nothing is checked here.
uint32_t U32(const std::string& s, size_t at)
{
    uint32_t v = 0;
    // Runs from the highest byte down, so the bytes 2C 01 00 00 give 0x012C = 300. The cast to
    // uint8_t keeps a char above 0x7F from being sign-extended into the upper bits.
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
    return v;
}

// A frame of device-independent rows with a gradient, so frames differ.
std::vector<uint8_t> Frame(int w, int h, int bpp, int seed)
{
    // Rows are padded to a multiple of 4 bytes: 30 pixels at 24 bits are 720 bits, (720 + 31) / 32
    // = 23 words, so 92 bytes.
    const size_t stride = (static_cast<size_t>(w) * bpp + 31) / 32 * 4;
    std::vector<uint8_t> bits(stride * static_cast<size_t>(h), 0);
    // Three colour bytes are written per pixel, wrapping at 256. Row padding and the fourth byte
    // of 32-bit pixels keep the 0 from the allocation, so whole buffers can be compared with the
    // file.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                bits[y * stride + static_cast<size_t>(x) * (bpp / 8) + c] =
                    static_cast<uint8_t>(x * 4 + y * 2 + c * 50 + seed * 30);
    return bits;
}

// The parts of a written file the checks look at, found by walking its chunks.
struct AviLayout {
    // Set when both signatures are there and the RIFF size field agrees with the real file length.
    bool riffOk = false;
    uint32_t totalFrames = 0;
    uint32_t streamLength = 0;
    uint32_t handler = 0;
    uint32_t compression = 0;
    uint32_t width = 0, height = 0;
    // Position of the "movi" tag itself, not of its LIST header, because the index offsets are
    // counted from this tag.
    size_t moviFourCC = 0;
    // One 16-byte record of the idx1 chunk: a four-character chunk id followed by three 32-bit
    // numbers.
    struct Entry {
        std::string id;
        uint32_t flags, offset, size;
    };
    std::vector<Entry> index;
};

// Steps from chunk to chunk in one flat loop without recursion. Fields whose chunk is not found
// keep their defaults, so a damaged file shows up as failed expectations. With several streams the
// last strh and strf would win; the files here have one video stream.
AviLayout Parse(const std::string& s)
{
    AviLayout a;
    if (s.size() < 12 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 4, "AVI ") != 0) return a;
    // The size field does not count the "RIFF" tag and itself, hence the 8. An unpatched or
    // truncated file fails here.
    a.riffOk = U32(s, 4) + 8 == s.size();
    size_t p = 12;
    while (p + 8 <= s.size()) {
        const std::string id = s.substr(p, 4);
        const uint32_t size = U32(s, p + 4);
        if (id == "LIST") {
            const std::string kind = s.substr(p + 8, 4);
            if (kind == "movi") {
                a.moviFourCC = p + 8;
                // The frame data is jumped over whole, since the index describes it. Chunks start
                // at even positions, so an odd size is followed by one pad byte: size 101 moves p
                // by 8 + 101 + 1 = 110.
                p += 8 + size + (size & 1);
            } else {
                // Other lists are entered instead of skipped: only "LIST", the size and the kind
                // are passed, so the next round reads the first chunk inside. This is how avih,
                // strh and strf are reached.
                p += 12;
            }
            continue;
        }
        if (id == "avih") {
            // The 8 passes the chunk header; 16, 32 and 36 are the places of the frame count,
            // width and height in the main AVI header.
            a.totalFrames = U32(s, p + 8 + 16);
            a.width = U32(s, p + 8 + 32);
            a.height = U32(s, p + 8 + 36);
        } else if (id == "strh") {
            a.handler = U32(s, p + 8 + 4);
            a.streamLength = U32(s, p + 8 + 32);
        } else if (id == "strf") {
            // The format chunk of a video stream is a BITMAPINFOHEADER, whose compression field
            // lies at byte 16.
            a.compression = U32(s, p + 8 + 16);
        } else if (id == "idx1") {
            // A record is taken only if all its 16 bytes lie within the chunk's stated size, so a
            // partial one at the end is dropped.
            for (size_t e = 0; e + 16 <= size; e += 16)
                a.index.push_back(
                    {s.substr(p + 8 + e, 4), U32(s, p + 8 + e + 4), U32(s, p + 8 + e + 8), U32(s, p + 8 + e + 12)});
        }
        p += 8 + size + (size & 1);
    }
    return a;
}

// What ffprobe, a player's reader, makes of the file.
std::map<std::string, std::string> Probe(const fs::path& file)
{
    // With -count_frames ffprobe reads the stream through and reports nb_read_frames, instead of
    // relying on the count in the header. The chosen output format gives plain key=value lines.
    const colvex_test::ToolResult r = colvex_test::RunTool(
        {"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
         "stream=codec_name,width,height,nb_read_frames", "-of", "default=noprint_wrappers=1", file.string()});
    std::map<std::string, std::string> values;
    // On failure the map holds nothing but "error" with the tool's output, so the callers check
    // that key before the others.
    if (r.exitCode != 0) {
        values["error"] = r.output;
        return values;
    }
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t eq = line.find('=');
        // A line without "=" is no stream entry but a message, so it is gathered under "error"
        // even when the exit code is 0.
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
        else
            values["error"] += line;
    }
    return values;
}

TEST(AviFile, ThreeFramesGiveThreeIndexedSamples)
{
    TempFolder dir;
    const fs::path file = dir / "three.avi";
    {
        // The inner block matters: the writer's destructor finishes the file before it is read
        // below. The codec asked for is MSVC, yet the file must name MJPG as handler and
        // compression.
        CAviFile avi(file.wstring(), CAviFile::MakeFourCC('M', 'S', 'V', 'C'), 25);
        for (int i = 0; i < 3; ++i) {
            const auto bits = Frame(64, 48, 24, i);
            EXPECT_EQ(avi.AppendNewFrame(64, 48, bits.data(), 24), CAviFile::S_OK);
        }
        EXPECT_EQ(avi.GetLastErrorMessage(), L"Method Succeeded");
        EXPECT_EQ(avi.GetFrameRate(), 25u);
    }
    const std::string s = ReadFile(file);
    const AviLayout a = Parse(s);
    EXPECT_TRUE(a.riffOk);
    EXPECT_EQ(a.totalFrames, 3u);
    EXPECT_EQ(a.streamLength, 3u);
    EXPECT_EQ(a.width, 64u);
    EXPECT_EQ(a.height, 48u);
    EXPECT_EQ(a.handler, CAviFile::MakeFourCC('M', 'J', 'P', 'G'));
    EXPECT_EQ(a.compression, CAviFile::MakeFourCC('M', 'J', 'P', 'G'));
    ASSERT_EQ(a.index.size(), 3u);
    uint32_t previous = 0;
    for (const auto& e : a.index) {
        EXPECT_EQ(e.id, "00dc");
        // 0x10 is the key frame flag; a JPEG picture decodes without its neighbours, so every
        // entry carries it.
        EXPECT_EQ(e.flags, 0x10u);
        // Starting from 0 this also demands that the first offset lies past the "movi" tag, and
        // then that no two entries share a chunk.
        EXPECT_GT(e.offset, previous);
        previous = e.offset;
        // The index points at the chunk, relative to the "movi" tag; it holds a JPEG picture.
        const size_t chunk = a.moviFourCC + e.offset;
        // Has to be an ASSERT, because the reads below would run past the end of the string with a
        // bad offset or size.
        ASSERT_LE(chunk + 8 + e.size, s.size());
        EXPECT_EQ(s.substr(chunk, 4), "00dc");
        EXPECT_EQ(U32(s, chunk + 4), e.size);
        // FF D8 starts a JPEG picture and the next FF opens the following marker.
        EXPECT_EQ(s.substr(chunk + 8, 3), "\xFF\xD8\xFF");
    }

    // The skip comes after the byte checks, so these count even on a machine without the tool.
    if (!colvex_test::ToolNeeded("ffprobe")) GTEST_SKIP() << "ffprobe is not installed";
    const auto probe = Probe(file);
    // The streamed at("error") is evaluated only when the expectation fails, when the key exists;
    // on success it cannot throw.
    EXPECT_EQ(probe.count("error"), 0u) << probe.at("error");
    EXPECT_EQ(probe.at("codec_name"), "mjpeg");
    EXPECT_EQ(probe.at("width"), "64");
    EXPECT_EQ(probe.at("height"), "48");
    EXPECT_EQ(probe.at("nb_read_frames"), "3");
}

TEST(AviFile, UncompressedFramesAreStoredAsGiven)
{
    TempFolder dir;
    // Both ways of asking for uncompressed video, 0 and "DIB ", must end up as 0 in the file. The
    // number in the file name keeps the four outputs apart.
    for (const uint32_t codec : {0u, CAviFile::MakeFourCC('D', 'I', 'B', ' ')}) {
        for (const int bpp : {24, 32}) {
            const fs::path file = dir / ("raw" + std::to_string(codec) + "_" + std::to_string(bpp) + ".avi");
            // 30 pixels at 24 bits make rows of 90 bytes, padded to 92.
            const auto first = Frame(30, 20, bpp, 0);
            const auto second = Frame(30, 20, bpp, 1);
            {
                CAviFile avi(file.wstring(), codec, 10);
                EXPECT_EQ(avi.AppendNewFrame(30, 20, first.data(), bpp), CAviFile::S_OK);
                EXPECT_EQ(avi.AppendNewFrame(30, 20, second.data(), bpp), CAviFile::S_OK);
                // Closing twice, with the destructor after that, must leave the finished file as
                // it is.
                avi.Close();
                avi.Close();
            }
            const std::string s = ReadFile(file);
            const AviLayout a = Parse(s);
            EXPECT_TRUE(a.riffOk);
            ASSERT_EQ(a.index.size(), 2u);
            EXPECT_EQ(a.handler, 0u);
            EXPECT_EQ(a.compression, 0u);
            // "00db" marks uncompressed pictures of stream 0, where the compressed ones carry
            // "00dc".
            EXPECT_EQ(a.index[0].id, "00db");
            // The row padding is stored too: at 24 bits 92 * 20 = 1840 bytes, at 32 bits 120 * 20
            // = 2400.
            EXPECT_EQ(a.index[1].size, second.size());
            EXPECT_EQ(s.compare(a.moviFourCC + a.index[1].offset + 8, second.size(),
                                reinterpret_cast<const char*>(second.data()), second.size()),
                      0);
            if (colvex_test::ToolNeeded("ffprobe")) {
                const auto probe = Probe(file);
                EXPECT_EQ(probe.count("error"), 0u) << probe.at("error");
                EXPECT_EQ(probe.at("codec_name"), "rawvideo");
                EXPECT_EQ(probe.at("width"), "30");
                EXPECT_EQ(probe.at("nb_read_frames"), "2");
            }
        }
    }
}

// The first frame as a player decodes it, as RGB rows from the top.
std::string DecodeFirstFrame(const fs::path& file)
{
    // Writes the decoded picture to standard output as bare RGB bytes without row padding, so a w
    // by h frame must be w * h * 3 bytes long.
    const colvex_test::ToolResult r = colvex_test::RunTool(
        {"ffmpeg", "-v", "error", "-i", file.string(), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    // An empty string stands for failure and trips the callers' size check before they touch a
    // pixel.
    return r.exitCode == 0 ? r.output : std::string();
}

TEST(AviFile, PlayersSeeTheRightColoursTheRightWayUp)
{
    if (!colvex_test::ToolNeeded("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    TempFolder dir;
    const int w = 16, h = 16;
    // Device-independent rows run from the bottom: the first half is the lower
    // half of the picture (blue), the second the upper half (red).
    std::vector<uint8_t> bits(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Blue, green, red in memory. Rows of 16 * 3 = 48 bytes are already a multiple of 4,
            // so no padding has to be added.
            uint8_t* p = bits.data() + (static_cast<size_t>(y) * w + x) * 3;
            p[0] = y < h / 2 ? 255 : 0;
            p[1] = 0;
            p[2] = y < h / 2 ? 0 : 255;
        }
    for (const uint32_t codec : {0u, CAviFile::MakeFourCC('M', 'P', 'G', '4')}) {
        const fs::path file = dir / ("colour" + std::to_string(codec) + ".avi");
        {
            CAviFile avi(file.wstring(), codec, 5);
            ASSERT_EQ(avi.AppendNewFrame(w, h, bits.data(), 24), CAviFile::S_OK);
        }
        const std::string rgb = DecodeFirstFrame(file);
        ASSERT_EQ(rgb.size(), static_cast<size_t>(w) * h * 3) << codec;
        const auto pixel = [&](int x, int y) { return reinterpret_cast<const uint8_t*>(rgb.data()) + (y * w + x) * 3; };
        // Wide limits instead of exact values leave room for lossy compression and colour
        // conversion. A flipped picture or swapped red and blue would still miss them by far.
        EXPECT_GT(pixel(2, 2)[0], 200) << codec;
        EXPECT_LT(pixel(2, 2)[2], 60) << codec;
        EXPECT_LT(pixel(2, 13)[0], 60) << codec;
        EXPECT_GT(pixel(2, 13)[2], 200) << codec;
    }
}

// A bitmap drawn on a memory device: red above blue, split at row split.
class DrawnBitmap {
public:
    // The device lives only within the constructor; the bitmap outlives it and belongs to this
    // object until the destructor deletes it.
    DrawnBitmap(int w, int h, int split) : m_bitmap(gdi::CreateCompatibleBitmap(nullptr, w, h))
    {
        CDC mem;
        mem.CreateCompatibleDC(nullptr);
        mem.SelectObject(m_bitmap);
        mem.FillSolidRect({0, 0, w, split}, gdi::RGB(255, 0, 0));
        mem.FillSolidRect({0, split, w, h}, gdi::RGB(0, 0, 255));
    }
    ~DrawnBitmap() { gdi::DeleteObject(m_bitmap); }
    // Not copyable, as two copies would delete the same handle.
    DrawnBitmap(const DrawnBitmap&) = delete;
    DrawnBitmap& operator=(const DrawnBitmap&) = delete;
    gdi::HBITMAP Get() const { return m_bitmap; }

private:
    gdi::HBITMAP m_bitmap;
};

TEST(AviFile, BitmapFramesAsPlayersSeeThem)
{
    TempFolder dir;
    const int w = 16, h = 16;
    // The two pictures differ only in the row where red ends, 4 against 12, which tells the frames
    // apart after decoding.
    const DrawnBitmap upper(w, h, 4), lower(w, h, 12);
    for (const uint32_t codec : {0u, CAviFile::MakeFourCC('M', 'S', 'V', 'C')}) {
        const fs::path file = dir / ("bitmap" + std::to_string(codec) + ".avi");
        {
            CAviFile avi(file.wstring(), codec, 25);
            ASSERT_EQ(avi.AppendNewFrame(lower.Get()), CAviFile::S_OK);
            EXPECT_EQ(avi.AppendNewFrame(upper.Get()), CAviFile::S_OK);
            EXPECT_EQ(avi.AppendNewFrame(lower.Get()), CAviFile::S_OK);
            EXPECT_EQ(avi.GetLastErrorMessage(), L"Method Succeeded");
        }
        const std::string s = ReadFile(file);
        const AviLayout a = Parse(s);
        EXPECT_TRUE(a.riffOk);
        EXPECT_EQ(a.totalFrames, 3u);
        EXPECT_EQ(a.width, 16u);
        EXPECT_EQ(a.height, 16u);
        ASSERT_EQ(a.index.size(), 3u);
        if (codec == 0) {
            // 32-bit rows from the bottom: the first frame's bottom row is
            // blue, its top row (the last 64 bytes) red, each pixel B, G, R, 0.
            EXPECT_EQ(a.index[0].size, 16u * 16 * 4);
            const size_t bits = a.moviFourCC + a.index[0].offset + 8;
            // The length is passed because the expected pixel contains zero bytes, at which a
            // plain literal would end.
            EXPECT_EQ(s.substr(bits, 4), std::string("\xFF\0\0\0", 4));
            // Rows are 16 * 4 = 64 bytes, so the sixteenth and last one starts at 15 * 64 = 960.
            EXPECT_EQ(s.substr(bits + 15 * 64, 4), std::string("\0\0\xFF\0", 4));
        }

        // Goes on to the next codec instead of skipping the test, so its byte checks still run.
        if (!colvex_test::ToolNeeded("ffprobe") || !colvex_test::ToolNeeded("ffmpeg")) continue;
        const auto probe = Probe(file);
        EXPECT_EQ(probe.count("error"), 0u) << probe.at("error");
        EXPECT_EQ(probe.at("nb_read_frames"), "3");
        EXPECT_EQ(probe.at("width"), "16");
        // Frame one: red rows 0 to 11 from the top, blue from row 12.
        const std::string rgb = DecodeFirstFrame(file);
        ASSERT_EQ(rgb.size(), static_cast<size_t>(w) * h * 3) << codec;
        const auto pixel = [&](int x, int y) { return reinterpret_cast<const uint8_t*>(rgb.data()) + (y * w + x) * 3; };
        EXPECT_GT(pixel(5, 2)[0], 200) << codec;
        EXPECT_LT(pixel(5, 2)[2], 60) << codec;
        // Row 9 is red in the first frame but blue in the second, so this catches a wrong frame
        // order; row 2 would be blue if the picture were upside down.
        EXPECT_GT(pixel(5, 9)[0], 200) << codec;
        EXPECT_LT(pixel(5, 14)[0], 60) << codec;
        EXPECT_GT(pixel(5, 14)[2], 200) << codec;
    }
}

TEST(AviFile, BitmapsThatDoNotFitAreRefused)
{
    TempFolder dir;
    const DrawnBitmap first(16, 8, 4), wider(24, 8, 4);
    // Same size as the first bitmap but one bit per pixel, so where it follows that bitmap the
    // format alone is the reason for refusal.
    gdi::HBITMAP mono = gdi::CreateBitmap(16, 8, 1, 1, nullptr);
    ASSERT_NE(mono, nullptr);

    // A first frame the writer cannot take leaves no file behind.
    const struct {
        const char* name;
        gdi::HBITMAP bitmap;
    } firsts[] = {{"null.avi", nullptr}, {"mono.avi", mono}};
    for (const auto& c : firsts) {
        CAviFile avi((dir / c.name).wstring(), 0, 5);
        EXPECT_EQ(avi.AppendNewFrame(c.bitmap), CAviFile::E_FAIL) << c.name;
        EXPECT_EQ(avi.GetLastErrorMessage(), L"Unable to Set Video Stream Format") << c.name;
        // A good bitmap after the failure is refused too: the writer does not start over.
        EXPECT_EQ(avi.AppendNewFrame(first.Get()), CAviFile::E_FAIL) << c.name;
        EXPECT_FALSE(fs::exists(dir / c.name)) << c.name;
    }

    // Later frames of another size or format end the file after the frames so far.
    const struct {
        const char* name;
        gdi::HBITMAP bitmap;
    } laters[] = {{"wider.avi", wider.Get()}, {"mono2.avi", mono}, {"null2.avi", nullptr}};
    for (const auto& c : laters) {
        CAviFile avi((dir / c.name).wstring(), 0, 5);
        ASSERT_EQ(avi.AppendNewFrame(first.Get()), CAviFile::S_OK);
        EXPECT_EQ(avi.AppendNewFrame(c.bitmap), CAviFile::E_FAIL) << c.name;
        EXPECT_EQ(avi.GetLastErrorMessage(), L"Unable to Write Video Stream to the output Movie File") << c.name;
        EXPECT_EQ(avi.AppendNewFrame(first.Get()), CAviFile::E_FAIL) << c.name;
        // Closing after the failure must not harm the file, which still holds its one good frame.
        avi.Close();
        const AviLayout a = Parse(ReadFile(dir / c.name));
        EXPECT_TRUE(a.riffOk) << c.name;
        EXPECT_EQ(a.index.size(), 1u) << c.name;
    }

    // A 24-bit first frame: the 32-bit bitmap frames that would follow it are refused.
    CAviFile avi((dir / "mixed.avi").wstring(), 0, 5);
    const auto bits = Frame(16, 8, 24, 0);
    ASSERT_EQ(avi.AppendNewFrame(16, 8, bits.data(), 24), CAviFile::S_OK);
    EXPECT_EQ(avi.AppendNewFrame(first.Get()), CAviFile::E_FAIL);
    // The handle is used by both tables above, so it is released at the very end.
    gdi::DeleteObject(mono);
}

TEST(AviFile, UnknownCodecFailsAndLaterAppendsFailQuietly)
{
    TempFolder dir;
    const fs::path file = dir / "codec.avi";
    CAviFile avi(file.wstring(), CAviFile::MakeFourCC('X', 'V', 'I', 'D'), 25);
    const auto bits = Frame(16, 16, 24, 0);
    // The constructor takes any codec; an unsupported one is reported by the first append.
    EXPECT_EQ(avi.AppendNewFrame(16, 16, bits.data(), 24), CAviFile::E_FAIL);
    EXPECT_EQ(avi.GetLastErrorMessage(), L"Unable to Create Compressed Stream: Check your CODEC options");
    EXPECT_EQ(avi.AppendNewFrame(16, 16, bits.data(), 24), CAviFile::E_FAIL);
    // The second failure leaves the first message in place, so the cause can still be read later.
    EXPECT_EQ(avi.GetLastErrorMessage(), L"Unable to Create Compressed Stream: Check your CODEC options");
    EXPECT_FALSE(fs::exists(file));
}

TEST(AviFile, FirstFrameFailures)
{
    TempFolder dir;
    // 16 * 16 * 4 bytes, enough for every case in the table and for the valid frame appended
    // afterwards.
    const auto bits = Frame(16, 16, 32, 0);
    const struct {
        fs::path file;
        uint32_t rate;
        int w, h, bpp;
        const wchar_t* message;
    } cases[] = {
        {dir / "bpp.avi", 5, 16, 16, 16, L"Unable to Set Video Stream Format"},
        {dir / "size.avi", 5, 0, 16, 32, L"Unable to Set Video Stream Format"},
        {dir / "neg.avi", 5, 16, -16, 32, L"Unable to Set Video Stream Format"},
        {dir / "rate.avi", 0, 16, 16, 32, L"Unable to Create Video Stream in the Movie File"},
        {dir / "no" / "such" / "dir.avi", 5, 16, 16, 32, L"Unable to Create the Movie File"},
    };
    for (const auto& c : cases) {
        CAviFile avi(c.file.wstring(), 0, c.rate);
        EXPECT_EQ(avi.AppendNewFrame(c.w, c.h, bits.data(), c.bpp), CAviFile::E_FAIL);
        EXPECT_EQ(avi.GetLastErrorMessage(), c.message);
        // This frame would be fine for a fresh writer; it is refused because the first one failed.
        EXPECT_EQ(avi.AppendNewFrame(16, 16, bits.data(), 32), CAviFile::E_FAIL);
        EXPECT_FALSE(fs::exists(c.file)) << c.file;
    }
}

TEST(AviFile, FrameOfAnotherSizeEndsTheFileCleanly)
{
    TempFolder dir;
    const fs::path file = dir / "sizes.avi";
    CAviFile avi(file.wstring());
    const auto small = Frame(32, 16, 24, 0);
    const auto big = Frame(48, 16, 24, 0);
    ASSERT_EQ(avi.AppendNewFrame(32, 16, small.data(), 24), CAviFile::S_OK);
    EXPECT_EQ(avi.AppendNewFrame(48, 16, big.data(), 24), CAviFile::E_FAIL);
    EXPECT_EQ(avi.GetLastErrorMessage(), L"Unable to Write Video Stream to the output Movie File");
    EXPECT_EQ(avi.AppendNewFrame(32, 16, small.data(), 24), CAviFile::E_FAIL);
    // After the failure even a null buffer just gives E_FAIL.
    EXPECT_EQ(avi.AppendNewFrame(32, 16, nullptr, 24), CAviFile::E_FAIL);

    // The frame before the failure is in a finished file.
    const AviLayout a = Parse(ReadFile(file));
    // The writer is still open here and Close was not called, so the failing append itself must
    // have completed the headers and the index.
    EXPECT_TRUE(a.riffOk);
    EXPECT_EQ(a.totalFrames, 1u);
    EXPECT_EQ(a.index.size(), 1u);
}

TEST(AviFile, DefaultsWriteOutputAviAtOneFramePerSecond)
{
    TempFolder dir;
    const fs::path previous = fs::current_path();
    // The default file name is relative, so the working directory is moved into the temporary
    // folder for the writer's lifetime and put back before that folder goes.
    fs::current_path(dir.Path());
    {
        CAviFile avi;
        EXPECT_EQ(avi.GetFrameRate(), 1u);
        const auto bits = Frame(8, 8, 24, 0);
        EXPECT_EQ(avi.AppendNewFrame(8, 8, bits.data(), 24), CAviFile::S_OK);
    }
    fs::current_path(previous);
    const std::string s = ReadFile(dir / "Output.avi");
    const AviLayout a = Parse(s);
    EXPECT_EQ(a.index.size(), 1u);
    EXPECT_EQ(a.handler, CAviFile::MakeFourCC('M', 'J', 'P', 'G'));
    // One frame a second: 1000000 microseconds per frame.
    EXPECT_EQ(U32(s, 32), 1000000u);
}

TEST(AviFile, RiffSizeLimit)
{
    // File so far, frame, frames so far: the RIFF size after the frame is
    // file - 8 + 8 + padded frame + 8 + 16 * (frames + 1).
    const struct {
        // 64 bits wide, so that sizes beyond the 32-bit RIFF field can be asked about.
        uint64_t file, frame;
        uint32_t frames;
        bool fits;
    } cases[] = {
        {246, 1000, 0, true},
        {0xFFFFFFFFull - 8 - 16 - 100, 100, 0, true},
        {0xFFFFFFFFull - 8 - 16 - 100, 101, 0, false},
        // An odd frame is padded to an even length.
        {0xFFFFFFFFull - 8 - 16 - 100, 99, 0, true},
        {0xFFFFFFFFull - 8 - 16 * 11 - 100, 100, 10, true},
        {0xFFFFFFFFull - 8 - 16 * 11 - 100, 100, 11, false},
        {0x100000000ull, 0, 0, false},
    };
    // The second case lands exactly on the limit: the file part plus 100 + 8 + 16 is 0xFFFFFFFF.
    // One byte more pads to 102 and passes it, while 99 pads to 100 and still fits. With 11 frames
    // instead of 10, the extra index record of 16 bytes tips it over.
    for (const auto& c : cases)
        EXPECT_EQ(CAviFile::FitsInRiff(c.file, c.frame, c.frames), c.fits) << c.file << " " << c.frame;
}

} // namespace

namespace {

TEST(AviFile, StreamRateAndQualityAreTheCallersWhenGiven)
{
    TempFolder dir;
    const auto bits = Frame(64, 48, 24, 1);
    // The writer is destroyed as the lambda returns, so the file can be read right after the call.
    // Rate and quality are set before the first append, which creates the stream.
    auto write = [&](const char* name, uint32_t scale, uint32_t rate, int quality) {
        CAviFile avi((dir / name).wstring(), CAviFile::MakeFourCC('M', 'J', 'P', 'G'), 25);
        avi.SetStreamRate(scale, rate);
        avi.SetJpegQuality(quality);
        return avi.AppendNewFrame(64, 48, bits.data(), 24);
    };
    ASSERT_EQ(write("ntsc.avi", 1000, 29970, 100), CAviFile::S_OK);
    ASSERT_EQ(write("low.avi", 1000, 29970, 10), CAviFile::S_OK);
    const std::string s = ReadFile(dir / "ntsc.avi");
    const AviLayout high = Parse(s), low = Parse(ReadFile(dir / "low.avi"));
    ASSERT_TRUE(high.riffOk);
    const size_t strh = s.find("strh");
    ASSERT_NE(strh, std::string::npos);
    // Scale and rate lie at bytes 20 and 24 of the stream header. 29970 / 1000 gives 29.97 frames
    // a second and replaces the 25 passed to the constructor.
    EXPECT_EQ(U32(s, strh + 8 + 20), 1000u) << "scale";
    EXPECT_EQ(U32(s, strh + 8 + 24), 29970u) << "rate";
    // 1000000 * 1000 still fits in 32 bits, and the division rounds down to 33366.
    EXPECT_EQ(U32(s, s.find("avih") + 8), 1000000u * 1000u / 29970u) << "microseconds per frame";
    EXPECT_EQ(high.handler, CAviFile::MakeFourCC('M', 'J', 'P', 'G'));
    ASSERT_EQ(high.index.size(), 1u);
    ASSERT_EQ(low.index.size(), 1u);
    EXPECT_LT(low.index[0].size, high.index[0].size) << "a lower quality makes smaller pictures";

    // The constructor's rate of 25 is no fallback for a scale of 0: the append fails and no file
    // appears.
    EXPECT_EQ(write("none.avi", 0, 25, 100), CAviFile::E_FAIL) << "a scale of 0 makes no stream";
    EXPECT_FALSE(fs::exists(dir / "none.avi"));
}

} // namespace
