// The image conversion library on a 4096 x 4096 picture: BMP writing and
// reading through the page cache, copies, grey levels, inversion, the
// widening converters and the error-diffusing reductions, each beside a plain
// loop or an OpenCV call over the same bytes; and the adaptive reduction of a
// 2048 x 2048 photograph by median cut with error diffusion; hue and
// lightness in place and the 3 x 3 filter beside OpenCV's colour conversion
// and convolution; halving by area means beside OpenCV's area resize, and a
// full-HD picture stretched 1:1 onto the software device in bands beside one
// call of the device. TIFF writing and reading in each compression and EPS
// writing (Level 2, LZW) and hexadecimal reading, beside fwrite, fread and a
// plain hexadecimal loop over the same bytes. The GIF coder on the
// photograph's green bytes as 8-bit indices, PCX writing and reading beside
// fwrite and fread, and JPEG at quality 90 beside Debian's cjpeg and djpeg on
// the same picture; TIFF reading beside libtiff and PCX reading beside
// netpbm's pcxtoppm on the same files. On an 8000 x 8000 picture, the work
// a user waits for: BMP writing and reading, PNG writing, GIF reading and EPS
// writing.
#include "platform/fw/Cursor.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/ProgressService.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/RasterDevice.h"
#include "rastex/BayerFrame.h"
#include "rastex/BmpFile.h"
#include "rastex/ColorReduction.h"
#include "rastex/DepthConversion.h"
#include "rastex/Display.h"
#include "rastex/Filters.h"
#include "rastex/Geometry.h"
#include "rastex/EpsFile.h"
#include "rastex/TifFile.h"
#include "rastex/Gif.h"
#include "rastex/GifLzw.h"
#include "rastex/Jpeg.h"
#include "rastex/Pcx.h"
#include "rastex/PixelEdits.h"
#include "rastex/ToneColour.h"
#include "rastex/Turning.h"
#include "rastex/WholeBitmap.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// A multiple of 32, so rows need no padding at any depth used here: 24 bits take 4096 * 3 = 12288
// bytes. Indices and JpegFiles step by kSide * 3 and depend on this.
constexpr int kSide = 4096;
constexpr int kPhotoSide = 2048;

// A bitmap in one global memory block: header, colour table, pixels. The destructor frees the
// block and nothing counts its users, so hand a Picture on by reference.
struct Picture {
    HDIB dib = nullptr;
    uint64_t pixelBytes = 0;
    // Distance from the start of the block to the first pixel byte, past the header and the colour
    // table.
    uint64_t offset = 0;
    ~Picture() { fw::GlobalFree(dib); }
    // Takes a lock and leaves its release to the caller: Indices and BM_PlainHexWrite pair it with
    // GlobalUnlock.
    uint8_t* Pixels() const { return static_cast<uint8_t*>(fw::GlobalLock(dib)) + offset; }
};

// A photograph-like picture: smooth shading, edges and a little noise.
void Paint(uint8_t* pixels, int side, uint64_t stride)
{
    // A fixed seed gives the same picture in every run, so timings of different runs compare like
    // with like.
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> noise(-6, 6);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            uint8_t* p = pixels + stride * uint64_t(y) + 3 * uint64_t(x);
            const double u = double(x) / side, v = double(y) / side;
            // A chequerboard of 256-pixel squares: at x = 300, y = 0 the sum is 1, odd, and edge
            // is 40. It is added to blue and taken from green, which makes hard colour edges.
            const int edge = (x / 256 + y / 256) % 2 ? 40 : 0;
            // Blue can reach 120 + 100 + 40 + 6 = 266. Without the clamp the cast to a byte would
            // wrap that round to 10 and leave dark specks in bright areas.
            p[0] = uint8_t(std::clamp(int(120 + 100 * std::sin(6 * u) + edge + noise(rng)), 0, 255));
            // Green can fall to 128 - 90 - 40 - 6 = -8, so here it is the lower limit of the clamp
            // that is needed.
            p[1] = uint8_t(std::clamp(int(128 + 90 * std::cos(5 * v) - edge + noise(rng)), 0, 255));
            p[2] = uint8_t(std::clamp(int(100 + 120 * u * v + noise(rng)), 0, 255));
        }
}

// A new bitmap of the depth with a grey table, its pixels made from the 24-bit picture's bytes.
Picture Make(int side, unsigned bits)
{
    // 32 bits carry one colour entry by the colour-table rule.
    const uint64_t colors = bits <= 8 ? 1u << bits : (bits == 32 ? 1 : 0);
    // Rows are padded to whole 32-bit words. A side of 5 at 24 bits needs 15 bytes and gets (120 +
    // 31) / 32 * 4 = 16.
    const uint64_t stride = (uint64_t(side) * bits + 31) / 32 * 4;
    Picture p;
    // 40 header bytes and 4 for each colour entry: 1064 at 8 bits, 40 at 24 bits, 44 at 32 bits.
    p.offset = 40 + 4 * colors;
    p.pixelBytes = stride * uint64_t(side);
    p.dib = fw::GlobalAlloc(fw::GHND, size_t(p.offset + p.pixelBytes));
    auto* data = static_cast<uint8_t*>(fw::GlobalLock(p.dib));
    // The positive height means that rows are stored bottom-up. At 32 bits the header's colour
    // count stays 0, although the block has room for one entry.
    BITMAPINFOHEADER h{
        40, side, side, 1, uint16_t(bits), 0, uint32_t(p.pixelBytes), 2953, 2953, bits == 32 ? 0 : uint32_t(colors), 0};
    std::memcpy(data, &h, sizeof h);
    for (uint64_t i = 0; i < colors; ++i) {
        // An even ramp from black to white: at 4 bits entry 5 becomes 5 * 255 / 15 = 85, at 1 bit
        // the two entries are 0 and 255. The test keeps the single entry at 32 bits from dividing
        // by zero.
        const uint8_t g = colors > 1 ? uint8_t(i * 255 / (colors - 1)) : 0;
        const uint8_t e[4] = {g, g, g, 0};
        std::memcpy(data + 40 + 4 * i, e, 4);
    }
    // Only 24 bits get the painted picture. The other depths are filled with random bytes from a
    // fixed seed, which compress badly and use every table entry.
    if (bits == 24) {
        Paint(data + p.offset, side, stride);
    } else {
        std::mt19937 rng(5);
        for (uint64_t i = 0; i < p.pixelBytes; ++i) data[p.offset + i] = uint8_t(rng());
    }
    fw::GlobalUnlock(p.dib);
    return p;
}

// Made on the first call and shared by all benchmarks until the program ends, so none may change
// it. BM_SetHLSValues works on a copy for that reason.
const Picture& Picture24()
{
    static const Picture p = Make(kSide, 24);
    return p;
}

// The process id keeps two runs at the same time apart. Within one run the name is always the
// same, so benchmarks that use it remove their file at the end.
std::string TempFile()
{
    return (std::filesystem::temp_directory_path() / ("colvex-rastex-bench-" + std::to_string(getpid()) + ".bmp"))
        .string();
}

// Turns the bytes of one pass into a throughput for the whole run. Call it after the loop, when
// the iteration count is final.
void Done(benchmark::State& state, uint64_t bytes)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_WriteDIB(benchmark::State& state)
{
    fw::ScopedRecordingMessages quiet;
    Picture24(); // painted before the clock runs
    const std::string path = TempFile();
    // Widens the path one char at a time, which fits a temporary path in plain ASCII.
    const std::wstring wide(path.begin(), path.end());
    for (auto _ : state) benchmark::DoNotOptimize(WriteDIB(wide.c_str(), Picture24().dib));
    // Counts the whole memory block, header included, because that is what goes to the file.
    Done(state, fw::GlobalSize(Picture24().dib));
    std::remove(path.c_str());
}

void BM_WritePlainFwrite(benchmark::State& state)
{
    const std::string path = TempFile();
    // Locked once around the whole loop, so that the passes time nothing but opening, writing and
    // closing.
    const void* bytes = fw::GlobalLock(Picture24().dib);
    const size_t size = fw::GlobalSize(Picture24().dib);
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        benchmark::DoNotOptimize(std::fwrite(bytes, 1, size, f));
        std::fclose(f);
    }
    fw::GlobalUnlock(Picture24().dib);
    Done(state, size);
    std::remove(path.c_str());
}

void BM_ReadDIB(benchmark::State& state)
{
    fw::ScopedRecordingMessages quiet;
    const std::string path = TempFile();
    const std::wstring wide(path.begin(), path.end());
    // The file is written just before the loop, so the reads normally come from the page cache and
    // not from the disk.
    WriteDIB(wide.c_str(), Picture24().dib);
    // Each read returns a new block, which has to be freed in the same pass or the run would pile
    // up a picture for each iteration.
    for (auto _ : state) fw::GlobalFree(ReadDIB(wide.c_str()));
    Done(state, fw::GlobalSize(Picture24().dib));
    std::remove(path.c_str());
}

void BM_ReadPlainFread(benchmark::State& state)
{
    fw::ScopedRecordingMessages quiet;
    const std::string path = TempFile();
    const std::wstring wide(path.begin(), path.end());
    WriteDIB(wide.c_str(), Picture24().dib);
    // A BMP file puts a 14-byte file header before the bitmap block. The 14 is taken off again for
    // the throughput, so both readers are rated on the same byte count.
    const size_t size = fw::GlobalSize(Picture24().dib) + 14;
    for (auto _ : state) {
        // Allocated inside the loop, because ReadDIB also has to hand out new memory for each
        // picture.
        std::vector<uint8_t> bytes(size);
        std::FILE* f = std::fopen(path.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(bytes.data(), 1, size, f));
        std::fclose(f);
    }
    Done(state, size - 14);
    std::remove(path.c_str());
}

// One library call on a picture of the depth, counted in source pixel bytes.
template <HDIB (*Convert)(HDIB)>
void Library(benchmark::State& state, unsigned bits)
{
    fw::ScopedRecordingMessages quiet;
    fw::ScopedRecordingProgress progress;
    // At 24 bits the shared picture serves and source stays empty. Any other depth is built here
    // and freed when the function returns.
    const Picture source = bits == 24 ? Picture() : Make(kSide, bits);
    // A reference and not a copy: a copy's destructor would free the block that the shared picture
    // still uses.
    const Picture& p = bits == 24 ? Picture24() : source;
    for (auto _ : state) {
        // The conversion leaves its source alone and returns a new bitmap, so the same picture can
        // serve every pass. The allocation and the free below are part of the time.
        HDIB out = Convert(p.dib);
        if (!out) state.SkipWithError("no result");
        fw::GlobalFree(out);
    }
    // Source bytes, not result bytes: a 1-bit picture counts 512 * 4096 = 2 MiB however large the
    // converted one is. Compare throughputs only between benchmarks with the same source depth.
    Done(state, p.pixelBytes);
}

// Library takes a function with a single handle parameter as its template argument. To24, From16
// and From32 fix the second argument of converters that have two.
HDIB To24(HDIB d)
{
    return DIB8To24(d, 0);
}
HDIB From16(HDIB d)
{
    return DIB16To24(d, 0);
}
HDIB From32(HDIB d)
{
    return DIB32To24(d, 0);
}

// The functions from here to BM_MirrorDIB tie one library call to the depth of its source and give
// the pair a name that BENCHMARK can register.
void BM_CopyDIB(benchmark::State& s)
{
    Library<CopyDIB>(s, 24);
}
void BM_GrayDIB(benchmark::State& s)
{
    Library<GrayDIB>(s, 24);
}
void BM_InvertDIB(benchmark::State& s)
{
    Library<InvertDIB>(s, 24);
}
// The number must be the depth that the converter reads, here 1, since Library builds the source
// picture from it.
void BM_DIB1To4(benchmark::State& s)
{
    Library<DIB1To4>(s, 1);
}
void BM_DIB4To8(benchmark::State& s)
{
    Library<DIB4To8>(s, 4);
}
void BM_DIB8To24(benchmark::State& s)
{
    Library<To24>(s, 8);
}
void BM_DIB16To24(benchmark::State& s)
{
    Library<From16>(s, 16);
}
void BM_DIB32To24(benchmark::State& s)
{
    Library<From32>(s, 32);
}
void BM_DIB24To1(benchmark::State& s)
{
    Library<DIB24To1>(s, 24);
}
void BM_DIB24To4(benchmark::State& s)
{
    Library<DIB24To4>(s, 24);
}
void BM_RotateFastDIBplus90(benchmark::State& s)
{
    Library<RotateFastDIBplus90>(s, 24);
}
void BM_FlipDIB(benchmark::State& s)
{
    Library<FlipDIB>(s, 24);
}
void BM_MirrorDIB(benchmark::State& s)
{
    Library<MirrorDIB>(s, 24);
}

// The same bytes through OpenCV or a plain loop, for comparison.
cv::Mat MatOf(const Picture& p, int type, int channels)
{
    // Divides by kSide, so this fits only pictures of that side. BM_OpenCvWarp30 builds its own
    // matrix for the smaller photograph.
    const uint64_t stride = p.pixelBytes / kSide;
    (void)channels;
    // The matrix only points at the picture's pixels and neither copies nor owns them, so the
    // picture must outlive it.
    return cv::Mat(kSide, kSide, type, p.Pixels(), stride);
}

void BM_PlainMemcpy(benchmark::State& state)
{
    const Picture& p = Picture24();
    // Allocated once, outside the loop, so this is the bare copy without the new block that
    // CopyDIB returns each time.
    std::vector<uint8_t> out(p.pixelBytes);
    const uint8_t* in = p.Pixels();
    for (auto _ : state) {
        std::memcpy(out.data(), in, p.pixelBytes);
        // Makes the compiler treat memory as read and written here, so that it can't drop or merge
        // copies whose result nobody uses.
        benchmark::ClobberMemory();
    }
    Done(state, p.pixelBytes);
}

void BM_OpenCvGrey(benchmark::State& state)
{
    // Holds OpenCV to one thread, so the figure is for a single core. The setting lasts for the
    // whole process; each OpenCV benchmark makes it itself and so can also be run alone.
    cv::setNumThreads(1);
    const cv::Mat in = MatOf(Picture24(), CV_8UC3, 3);
    // Outside the loop: OpenCV allocates the result in the first pass and reuses it in later ones,
    // whose size and type are the same.
    cv::Mat out;
    for (auto _ : state) cv::cvtColor(in, out, cv::COLOR_BGR2GRAY);
    Done(state, Picture24().pixelBytes);
}

void BM_OpenCvInvert(benchmark::State& state)
{
    cv::setNumThreads(1);
    const cv::Mat in = MatOf(Picture24(), CV_8UC3, 3);
    cv::Mat out;
    // Flipping all bits of a byte is the same as 255 minus its value, the usual inversion of a
    // channel.
    for (auto _ : state) cv::bitwise_not(in, out);
    Done(state, Picture24().pixelBytes);
}

void BM_OpenCvLookup8To24(benchmark::State& state)
{
    cv::setNumThreads(1);
    const Picture p = Make(kSide, 8);
    const cv::Mat in = MatOf(p, CV_8UC1, 1);
    // The table has three channels and OpenCV then wants an input with three as well, so the grey
    // bytes are first tripled into three.
    cv::Mat table(1, 256, CV_8UC3), three, out;
    // Entry i is the grey i, the same table that Make writes at 8 bits, where i * 255 / 255 is i.
    for (int i = 0; i < 256; ++i) table.at<cv::Vec3b>(i) = cv::Vec3b(uint8_t(i), uint8_t(i), uint8_t(i));
    for (auto _ : state) {
        cv::cvtColor(in, three, cv::COLOR_GRAY2BGR);
        cv::LUT(three, table, out);
    }
    Done(state, p.pixelBytes);
}

void BM_OpenCvDrop32To24(benchmark::State& state)
{
    cv::setNumThreads(1);
    const Picture p = Make(kSide, 32);
    const cv::Mat in = MatOf(p, CV_8UC4, 4);
    cv::Mat out;
    for (auto _ : state) cv::cvtColor(in, out, cv::COLOR_BGRA2BGR);
    Done(state, p.pixelBytes);
}

void BM_OpenCv555To24(benchmark::State& state)
{
    cv::setNumThreads(1);
    const Picture p = Make(kSide, 16);
    // OpenCV takes a packed 5-5-5 pixel as two 8-bit channels, hence CV_8UC2 for a 16-bit picture.
    const cv::Mat in = MatOf(p, CV_8UC2, 2);
    cv::Mat out;
    for (auto _ : state) cv::cvtColor(in, out, cv::COLOR_BGR5552BGR);
    Done(state, p.pixelBytes);
}

// Widening nibbles to bytes in a plain loop.
void BM_PlainNibbles(benchmark::State& state)
{
    const Picture p = Make(kSide, 4);
    std::vector<uint8_t> out(p.pixelBytes * 2);
    const uint8_t* in = p.Pixels();
    for (auto _ : state) {
        for (uint64_t i = 0; i < p.pixelBytes; ++i) {
            // The high nibble is the left pixel: 0xA3 becomes 10 and then 3.
            out[2 * i] = in[i] >> 4;
            out[2 * i + 1] = in[i] & 15;
        }
        benchmark::ClobberMemory();
    }
    Done(state, p.pixelBytes);
}

// Thresholding without diffusion in a plain loop: the floor under DIB24To1.
void BM_PlainThreshold(benchmark::State& state)
{
    const Picture& p = Picture24();
    const uint64_t stride = p.pixelBytes / kSide;
    // One bit a pixel: 4096 / 8 = 512 bytes a row.
    std::vector<uint8_t> out(uint64_t(kSide) / 8 * kSide);
    const uint8_t* in = p.Pixels();
    for (auto _ : state) {
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const uint8_t* q = in + stride * uint64_t(y) + 3 * uint64_t(x);
                // The weights add up to 256, so the shift by 8 brings the sum back to 0..255, with
                // white at exactly 255. A set bit marks a pixel from 128 up; pixel 10 goes to byte
                // 1 with mask 0x80 >> 2 = 0x20.
                if ((77 * q[2] + 151 * q[1] + 28 * q[0]) >> 8 > 127)
                    out[uint64_t(y) * kSide / 8 + x / 8] |= uint8_t(0x80 >> (x % 8));
            }
        benchmark::ClobberMemory();
    }
    Done(state, p.pixelBytes);
}

// The same painting at half the side. The shading is scaled to the side and keeps its full range,
// while the 256-pixel squares now form an 8 x 8 board instead of 16 x 16.
const Picture& Photo()
{
    static const Picture p = Make(kPhotoSide, 24);
    return p;
}

void BM_OpenCvRotate90(benchmark::State& state)
{
    cv::setNumThreads(1);
    const cv::Mat in = MatOf(Picture24(), CV_8UC3, 3);
    cv::Mat out;
    for (auto _ : state) cv::rotate(in, out, cv::ROTATE_90_COUNTERCLOCKWISE);
    Done(state, Picture24().pixelBytes);
}

// Axis 0 reverses the order of the rows, axis 1 the pixels within each row; BM_OpenCvFlip and
// BM_OpenCvMirror choose between them.
void OpenCvFlip(benchmark::State& state, int axis)
{
    cv::setNumThreads(1);
    const cv::Mat in = MatOf(Picture24(), CV_8UC3, 3);
    cv::Mat out;
    for (auto _ : state) cv::flip(in, out, axis);
    Done(state, Picture24().pixelBytes);
}
void BM_OpenCvFlip(benchmark::State& s)
{
    OpenCvFlip(s, 0);
}
void BM_OpenCvMirror(benchmark::State& s)
{
    OpenCvFlip(s, 1);
}

// One raw camera frame in a file of its own, its settings in a folder of their own.
std::string BayerFrameFile()
{
    const auto dir = std::filesystem::temp_directory_path() / ("colvex-rastex-bench-" + std::to_string(getpid()));
    // The folder belongs to this process. Callers delete it whole through the parent path of the
    // returned file, so nothing else should be kept in it.
    std::filesystem::create_directories(dir);
    // Has to be set before the library looks for its settings. It replaces an existing value and
    // stays set for the rest of the process.
    setenv("COLVEX_CONFIG_DIR", dir.c_str(), 1);
    const std::string path = (dir / "frame.bay").string();
    // 512 * 384 bytes, one for each sensor cell. BM_OpenCvBayer reads the same count into a matrix
    // of 384 rows and 512 columns.
    std::vector<uint8_t> bytes(196608);
    std::mt19937 rng(7);
    // Values from 64 to 191, away from both ends of the byte range.
    for (uint8_t& b : bytes) b = uint8_t(64 + rng() % 128);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

void ReadBayer(benchmark::State& state, int sharpen)
{
    fw::ScopedRecordingMessages quiet;
    const std::string path = BayerFrameFile();
    const std::wstring wide(path.begin(), path.end());
    for (auto _ : state) fw::GlobalFree(ReadBAY(wide.c_str(), 1.0f, sharpen, 0));
    // Deletes the frame together with its folder and whatever settings were written there.
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
void BM_ReadBAY(benchmark::State& s)
{
    ReadBayer(s, 0);
}
void BM_ReadBAYSharpened(benchmark::State& s)
{
    ReadBayer(s, 1);
}

// The same file read whole and demosaiced by OpenCV, then sharpened by its 2D filter.
void BM_OpenCvBayer(benchmark::State& state)
{
    cv::setNumThreads(1);
    const std::string path = BayerFrameFile();
    // The weights sum to 1: four times -0.1, four times -0.14 and 1.96 in the middle. Even areas
    // keep their brightness and only differences between neighbours grow.
    const cv::Mat kernel = (cv::Mat_<float>(3, 3) << -0.1f, -0.14f, -0.1f, -0.14f, 1.96f, -0.14f, -0.1f, -0.14f, -0.1f);
    for (auto _ : state) {
        // Declared inside the loop, so every pass pays for new buffers, as a reader that returns a
        // new picture does.
        cv::Mat raw(384, 512, CV_8UC1), colour, sharp;
        std::FILE* f = std::fopen(path.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(raw.data, 1, 196608, f));
        std::fclose(f);
        cv::cvtColor(raw, colour, cv::COLOR_BayerGR2BGR);
        // A depth of -1 keeps 8 bits a channel, and OpenCV clamps results that leave 0..255.
        cv::filter2D(colour, sharp, -1, kernel);
    }
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

void BM_RotateDIBBmp30(benchmark::State& state)
{
    fw::ScopedRecordingMessages quiet;
    fw::ScopedRecordingProgress progress;
    Photo();
    for (auto _ : state) {
        // Set anew for each pass, because the call gets the point's address and could write to it.
        POINT p{10, 10};
        fw::GlobalFree(RotateDIBBmp(Photo().dib, 30 * 3.14159265358979 / 180, &p));
    }
    Done(state, Photo().pixelBytes);
}

// The same turn by OpenCV's nearest-neighbour warp into the same result size.
void BM_OpenCvWarp30(benchmark::State& state)
{
    cv::setNumThreads(1);
    const Picture& p = Photo();
    const cv::Mat in(kPhotoSide, kPhotoSide, CV_8UC3, p.Pixels(), p.pixelBytes / kPhotoSide);
    const double a = 30 * CV_PI / 180;
    // Side of the square that holds the turned picture: 2048 * (0.866 + 0.5) + 1, cut to 2798.
    const int side = int(kPhotoSide * (std::cos(a) + std::sin(a)) + 1);
    cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(kPhotoSide / 2.f, kPhotoSide / 2.f), 30, 1.0);
    // The matrix turns about the centre of the source. Adding half the growth, (2798 - 2048) / 2 =
    // 375, on both axes moves that centre to the middle of the larger result; without it the
    // turned picture would sit off centre and lose corners.
    turn.at<double>(0, 2) += (side - kPhotoSide) / 2.0;
    turn.at<double>(1, 2) += (side - kPhotoSide) / 2.0;
    cv::Mat out;
    for (auto _ : state)
        cv::warpAffine(in, out, turn, cv::Size(side, side), cv::INTER_NEAREST, cv::BORDER_CONSTANT,
                       cv::Scalar(255, 255, 255));
    Done(state, p.pixelBytes);
}

void BM_ReduceMedianCutDiffused(benchmark::State& state)
{
    fw::ScopedRecordingMessages quiet;
    // Called for its side effect alone: the photograph is painted here and not in the first timed
    // pass.
    Photo();
    for (auto _ : state)
        fw::GlobalFree(ReduceColors(Photo().dib, 8, kReduceDiffuse | kReduceMedianCut | kReduceNoProgress));
    Done(state, Photo().pixelBytes);
}

// OpenCV's k-means is too slow for a whole photograph: a plain 32 x 32 x 32
// table lookup is the floor the reduction's last step cannot go under.
void BM_PlainCellLookup(benchmark::State& state)
{
    const Picture& p = Photo();
    const uint64_t stride = p.pixelBytes / kPhotoSide;
    std::vector<uint8_t> table(32768), out(uint64_t(kPhotoSide) * kPhotoSide);
    // The entries are arbitrary. Only the cost of the lookups is measured, not the colours they
    // give.
    for (size_t i = 0; i < table.size(); ++i) table[i] = uint8_t(i * 7);
    const uint8_t* in = p.Pixels();
    for (auto _ : state) {
        for (int y = 0; y < kPhotoSide; ++y)
            for (int x = 0; x < kPhotoSide; ++x) {
                const uint8_t* q = in + stride * uint64_t(y) + 3 * uint64_t(x);
                // The top five bits of each channel form a 15-bit index. Blue 16, green 32 and red
                // 248 give 31 << 10 | 4 << 5 | 2 = 31874, inside the table's 32768 entries.
                out[uint64_t(y) * kPhotoSide + x] = table[(q[2] >> 3) << 10 | (q[1] >> 3) << 5 | q[0] >> 3];
            }
        benchmark::ClobberMemory();
    }
    Done(state, p.pixelBytes);
}

// In place on a copy; 100 % each keeps the picture as it is, with every
// pixel still taken through the colour model and back.
void BM_SetHLSValues(benchmark::State& state)
{
    fw::ScopedRecordingProgress progress;
    // One copy serves all passes, and each works on the result of the one before.
    HDIB work = CopyDIB(Picture24().dib);
    for (auto _ : state) benchmark::DoNotOptimize(SetHLSValues(work, 100, 100, 100));
    fw::GlobalFree(work);
    Done(state, Picture24().pixelBytes);
}

void BM_OpenCvHsvRoundTrip(benchmark::State& state)
{
    cv::setNumThreads(1);
    const cv::Mat in = MatOf(Picture24(), CV_8UC3, 3);
    cv::Mat hsv, out;
    for (auto _ : state) {
        // The FULL variants spread the hue over 0..255 instead of 0..179, so less of it is lost on
        // the way back.
        cv::cvtColor(in, hsv, cv::COLOR_BGR2HSV_FULL);
        cv::cvtColor(hsv, out, cv::COLOR_HSV2BGR_FULL);
    }
    Done(state, Picture24().pixelBytes);
}

void BM_ApplyFilter3x3(benchmark::State& state)
{
    fw::ScopedRecordingCursors cursors;
    // The kernel is always a 5 x 5 array. A 3 x 3 filter fills rows and columns 1 to 3, that is
    // elements 6 to 8, 11 to 13 and 16 to 18, and leaves the rim at zero.
    float kernel[25] = {};
    for (int r = 1; r < 4; ++r)
        for (int c = 1; c < 4; ++c) kernel[5 * r + c] = 1;
    // The 9 equals the sum of the nine ones in the kernel; BM_OpenCvFilter3x3 divides its kernel
    // by the same 9.
    for (auto _ : state) fw::GlobalFree(ApplyFilter(Picture24().dib, 9, kernel, 0));
    Done(state, Picture24().pixelBytes);
}

void BM_OpenCvFilter3x3(benchmark::State& state)
{
    cv::setNumThreads(1);
    const cv::Mat in = MatOf(Picture24(), CV_8UC3, 3);
    // Divided by 9 beforehand, so the result is the mean of the neighbourhood and stays within the
    // byte range.
    const cv::Mat kernel = cv::Mat::ones(3, 3, CV_32F) / 9.0f;
    cv::Mat out;
    for (auto _ : state) cv::filter2D(in, out, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_CONSTANT);
    Done(state, Picture24().pixelBytes);
}

std::wstring WideTemp(const char* extension)
{
    // The extension comes on top of the one TempFile already gives, so ".tif" makes a name ending
    // in ".bmp.tif". Each format thus gets a file of its own.
    const std::string path = TempFile() + extension;
    return std::wstring(path.begin(), path.end());
}

void WriteTif(benchmark::State& state, int32_t compression)
{
    fw::ScopedRecordingMessages quiet;
    Picture24();
    const std::wstring path = WideTemp(".tif");
    for (auto _ : state) {
        // Built again for each pass, since the writer gets a pointer it may write through.
        TifOptions o{256, 24, compression, 10};
        benchmark::DoNotOptimize(ConvertDIBtoTIFEx(path.c_str(), Picture24().dib, &o));
    }
    Done(state, Picture24().pixelBytes);
    std::filesystem::remove(std::filesystem::path(path));
}
void BM_WriteTIFNone(benchmark::State& state)
{
    WriteTif(state, kTifNoCompression);
}
void BM_WriteTIFLzw(benchmark::State& state)
{
    WriteTif(state, kTifLzw);
}
void BM_WriteTIFPackBits(benchmark::State& state)
{
    WriteTif(state, kTifPackBits);
}

void ReadTif(benchmark::State& state, int32_t compression)
{
    fw::ScopedRecordingMessages quiet;
    const std::wstring path = WideTemp(".tif");
    TifOptions o{256, 24, compression, 10};
    // The same options as in WriteTif, written once off the clock, so the loop reads a file that
    // the library made itself.
    ConvertDIBtoTIFEx(path.c_str(), Picture24().dib, &o);
    for (auto _ : state) fw::GlobalFree(ConvertTIFtoDIB(path.c_str()));
    Done(state, Picture24().pixelBytes);
    std::filesystem::remove(std::filesystem::path(path));
}
void BM_ReadTIFNone(benchmark::State& state)
{
    ReadTif(state, kTifNoCompression);
}
void BM_ReadTIFLzw(benchmark::State& state)
{
    ReadTif(state, kTifLzw);
}
void BM_ReadTIFPackBits(benchmark::State& state)
{
    ReadTif(state, kTifPackBits);
}

// libtiff on the same file: every strip decoded into a new picture buffer,
// as the reader fills a new bitmap.
void LibtiffRead(benchmark::State& state, int32_t compression)
{
    fw::ScopedRecordingMessages quiet;
    const std::wstring wide = WideTemp(".tif");
    TifOptions o{256, 24, compression, 10};
    ConvertDIBtoTIFEx(wide.c_str(), Picture24().dib, &o);
    const std::string path = std::filesystem::path(wide).string();
    // Turns off libtiff's warnings on the console. The handler is global and stays off for the
    // rest of the process.
    TIFFSetWarningHandler(nullptr);
    for (auto _ : state) {
        TIFF* tif = TIFFOpen(path.c_str(), "r");
        if (!tif) {
            state.SkipWithError("libtiff cannot open the file");
            // Leaves only the loop, so the file is still removed below.
            break;
        }
        const tmsize_t stripSize = TIFFStripSize(tif);
        const uint32_t strips = TIFFNumberOfStrips(tif);
        // Room for every strip at full size. The last one may be shorter, so the buffer can be
        // larger than the picture but never too small. Plain new[] leaves the bytes unset, where a
        // vector would first fill them with zeros.
        std::unique_ptr<uint8_t[]> pixels(new uint8_t[size_t(stripSize) * strips]);
        // Strip s is decoded to s * stripSize. Every strip but the last is full, so the rows join
        // up without gaps.
        for (uint32_t s = 0; s < strips; ++s)
            TIFFReadEncodedStrip(tif, s, pixels.get() + size_t(stripSize) * s, stripSize);
        benchmark::DoNotOptimize(pixels.get());
        TIFFClose(tif);
    }
    Done(state, Picture24().pixelBytes);
    std::filesystem::remove(std::filesystem::path(wide));
}
void BM_LibtiffReadNone(benchmark::State& state)
{
    LibtiffRead(state, kTifNoCompression);
}
void BM_LibtiffReadLzw(benchmark::State& state)
{
    LibtiffRead(state, kTifLzw);
}
void BM_LibtiffReadPackBits(benchmark::State& state)
{
    LibtiffRead(state, kTifPackBits);
}

void BM_WriteEPSLevel2Lzw(benchmark::State& state)
{
    fw::ScopedRecordingMessages quiet;
    // Paints the shared picture before the loop, so the first pass isn't charged for it.
    Picture24();
    const std::wstring path = WideTemp(".eps");
    const EpsOptions o{256, 2, 0, 1, 0, 2, 0};
    for (auto _ : state) benchmark::DoNotOptimize(ConvertDIBtoEPSEx(path.c_str(), Picture24().dib, &o));
    Done(state, Picture24().pixelBytes);
    std::filesystem::remove(std::filesystem::path(path));
}

void BM_ReadEPSHex(benchmark::State& state)
{
    fw::ScopedRecordingMessages quiet;
    const std::wstring path = WideTemp(".eps");
    // Differs from the options in BM_WriteEPSLevel2Lzw only in the second and sixth values, 1
    // instead of 2. BM_LargeWriteEPS switches the same two together.
    const EpsOptions o{256, 1, 0, 1, 0, 1, 0};
    ConvertDIBtoEPSEx(path.c_str(), Picture24().dib, &o);
    for (auto _ : state) fw::GlobalFree(ConvertEPStoDIB(path.c_str()));
    Done(state, Picture24().pixelBytes);
    std::filesystem::remove(std::filesystem::path(path));
}

// The plain counterpart of the hexadecimal text: a table loop, then fwrite.
void BM_PlainHexWrite(benchmark::State& state)
{
    const std::string path = TempFile() + ".hex";
    const uint8_t* bytes = Picture24().Pixels();
    const size_t size = Picture24().pixelBytes;
    static const char digits[] = "0123456789ABCDEF";
    // Two digits a byte, allocated once, so the loop times the conversion and the write but not
    // the memory.
    std::string text(2 * size, '\0');
    for (auto _ : state) {
        for (size_t i = 0; i < size; ++i) {
            // High nibble first: 0x3F becomes "3" and then "F".
            text[2 * i] = digits[bytes[i] >> 4];
            text[2 * i + 1] = digits[bytes[i] & 15];
        }
        std::FILE* f = std::fopen(path.c_str(), "wb");
        benchmark::DoNotOptimize(std::fwrite(text.data(), 1, text.size(), f));
        std::fclose(f);
    }
    // Releases the lock that Pixels() took above.
    fw::GlobalUnlock(Picture24().dib);
    Done(state, size);
    std::remove(path.c_str());
}

// The photograph's green bytes as 8-bit indices, one byte a pixel.
const std::vector<uint8_t>& Indices()
{
    // Filled once by the lambda on the first call. Encoder, decoder and plain copy all work on
    // these same indices.
    static const std::vector<uint8_t> indices = [] {
        std::vector<uint8_t> v(size_t(kSide) * kSide);
        const uint8_t* pixels = Picture24().Pixels();
        // Without padding, because 4096 * 3 is already a multiple of 4.
        const uint64_t stride = uint64_t(kSide) * 3;
        // Pixels are stored as blue, green, red, so the + 1 picks green. Rows keep the bitmap's
        // order, which has no effect on the coder's work.
        for (size_t y = 0; y < size_t(kSide); ++y)
            for (size_t x = 0; x < size_t(kSide); ++x) v[y * kSide + x] = pixels[stride * y + 3 * x + 1];
        fw::GlobalUnlock(Picture24().dib);
        return v;
    }();
    return indices;
}

void BM_GifLzwEncode(benchmark::State& state)
{
    const std::vector<uint8_t>& in = Indices();
    // Everything written here is thrown away by the system, so the figure is the coder's work and
    // not the disk's.
    std::FILE* sink = std::fopen("/dev/null", "wb");
    for (auto _ : state) benchmark::DoNotOptimize(rastex::GifLzwEncode(sink, in.data(), kSide, kSide, 8));
    std::fclose(sink);
    Done(state, in.size());
}

void BM_GifLzwDecode(benchmark::State& state)
{
    fw::ScopedRecordingMessages quiet;
    const std::vector<uint8_t>& in = Indices();
    std::FILE* coded = std::tmpfile();
    // In a GIF the minimum code size comes as one byte before the coded data. It is put there by
    // hand, with the same 8 that the encoder gets, so that the decoder finds it at the start of
    // the file.
    std::fputc(8, coded);
    rastex::GifLzwEncode(coded, in.data(), kSide, kSide, 8);
    std::vector<uint8_t> out(in.size() + 256);
    for (auto _ : state) {
        // Every pass has to start again at the code size byte; without the rewind the second would
        // begin where the first stopped reading.
        std::rewind(coded);
        benchmark::DoNotOptimize(rastex::GifLzwDecodeImage(coded, out.data(), kSide, kSide));
    }
    std::fclose(coded);
    // Checks the round trip after the loop, off the clock. Only the indices are compared, not the
    // 256 spare bytes behind them.
    if (std::memcmp(out.data(), in.data(), in.size()) != 0) state.SkipWithError("decoded indices differ");
    Done(state, in.size());
}

// The same bytes copied in a plain loop, for scale.
void BM_PlainIndexCopy(benchmark::State& state)
{
    const std::vector<uint8_t>& in = Indices();
    std::vector<uint8_t> out(in.size());
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::ClobberMemory();
    }
    Done(state, in.size());
}

// Work on a picture of 8000 x 8000 pixels, whose user waits: BMP writing
// and reading, PNG writing from a device bitmap, GIF reading at 8 bits, EPS
// writing in hexadecimal and in LZW.
constexpr int kLargeSide = 8000;

// The first call builds both pictures, whichever depth is asked for, and they stay until the end:
// 192,000,000 pixel bytes at 24 bits and 64,000,000 at 8. Any value other than 24 returns the
// 8-bit one.
const Picture& Large(unsigned bits)
{
    static const Picture p24 = Make(kLargeSide, 24), p8 = Make(kLargeSide, 8);
    return bits == 24 ? p24 : p8;
}

void BM_LargeWriteDIB(benchmark::State& state)
{
    fw::ScopedRecordingMessages quiet;
    const std::wstring path = WideTemp(".bmp");
    for (auto _ : state) benchmark::DoNotOptimize(WriteDIB(path.c_str(), Large(24).dib));
    Done(state, Large(24).pixelBytes);
    std::filesystem::remove(std::filesystem::path(path));
}

void BM_LargeReadDIB(benchmark::State& state)
{
    fw::ScopedRecordingMessages quiet;
    const std::wstring path = WideTemp(".bmp");
    // Written once before the loop, which also builds the large pictures off the clock.
    WriteDIB(path.c_str(), Large(24).dib);
    for (auto _ : state) fw::GlobalFree(ReadDIB(path.c_str()));
    Done(state, Large(24).pixelBytes);
    std::filesystem::remove(std::filesystem::path(path));
}

void BM_LargeWritePNG(benchmark::State& state)
{
    const std::wstring wide = WideTemp(".png");
    const std::string path(wide.begin(), wide.end());
    const auto* block = static_cast<const uint8_t*>(fw::GlobalLock(Large(24).dib));
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(block);
    // At 24 bits there is no colour table, so the pixels start right behind the 40-byte header.
    gdi::HBITMAP bitmap = gdi::BitmapFromDib(header, nullptr, 0, block + 40, Large(24).pixelBytes);
    fw::GlobalUnlock(Large(24).dib);
    // 1: cairo's own writer over the same pixels, for scale.
    for (auto _ : state)
        benchmark::DoNotOptimize(state.range(0) ? cairo_surface_write_to_png(bitmap->Surface(), path.c_str()) == 0
                                                : bitmap->WritePng(path));
    // The device bitmap is separate from the picture it was made from and must be deleted here,
    // after the last pass.
    gdi::DeleteObject(bitmap);
    Done(state, Large(24).pixelBytes);
    std::remove(path.c_str());
}

void BM_LargeReadGIF(benchmark::State& state)
{
    fw::ScopedRecordingMessages quiet;
    fw::ScopedRecordingProgress hidden;
    const std::wstring path = WideTemp(".gif");
    GifOptions o;
    // The 8-bit picture holds random bytes, which LZW can hardly shorten, so the reader gets close
    // to the longest code stream for this size.
    ConvertDIBtoGIFEx(path.c_str(), Large(8).dib, &o);
    for (auto _ : state) fw::GlobalFree(ConvertGIFtoDIB(path.c_str()));
    Done(state, Large(8).pixelBytes);
    std::filesystem::remove(std::filesystem::path(path));
}

void BM_LargeWriteEPS(benchmark::State& state)
{
    fw::ScopedRecordingMessages quiet;
    const std::wstring path = WideTemp(".eps");
    // The benchmark's argument goes into both values that select the kind of output, so the two
    // cannot get out of step.
    const EpsOptions o{256, int32_t(state.range(0)), 0, 1, 0, int32_t(state.range(0)), 0};
    for (auto _ : state) benchmark::DoNotOptimize(ConvertDIBtoEPSEx(path.c_str(), Large(24).dib, &o));
    Done(state, Large(24).pixelBytes);
    std::filesystem::remove(std::filesystem::path(path));
}

void BM_WritePCX(benchmark::State& state)
{
    fw::ScopedRecordingMessages quiet;
    const std::string path = TempFile() + ".pcx";
    const std::wstring wide(path.begin(), path.end());
    // Default options, the same as in BM_ReadPCX and BM_Pcxtoppm, so all three deal with the same
    // kind of file.
    PcxOptions options;
    for (auto _ : state) benchmark::DoNotOptimize(ConvertDIBtoPCXEx(wide.c_str(), Picture24().dib, &options));
    Done(state, Picture24().pixelBytes);
    std::remove(path.c_str());
}

void BM_ReadPCX(benchmark::State& state)
{
    fw::ScopedRecordingMessages quiet;
    const std::string path = TempFile() + ".pcx";
    const std::wstring wide(path.begin(), path.end());
    PcxOptions options;
    // Written before the loop from the shared picture, so only the reading is timed.
    ConvertDIBtoPCXEx(wide.c_str(), Picture24().dib, &options);
    for (auto _ : state) fw::GlobalFree(ConvertPCXtoDIB(wide.c_str()));
    Done(state, Picture24().pixelBytes);
    std::remove(path.c_str());
}

// The picture as a PPM and as a JPEG of quality 90, for Debian's tools.
struct JpegFiles {
    std::string ppm = TempFile() + ".ppm", jpg = TempFile() + ".jpg";
    JpegFiles()
    {
        fw::ScopedRecordingMessages quiet;
        std::FILE* f = std::fopen(ppm.c_str(), "wb");
        // Binary PPM header: width, height and the largest channel value, followed directly by the
        // pixels.
        std::fprintf(f, "P6\n%d %d\n255\n", kSide, kSide);
        const uint8_t* pixels = Picture24().Pixels();
        std::vector<uint8_t> row(size_t(kSide) * 3);
        // The bitmap stores its bottom row first and PPM wants the top row first, so the rows are
        // written from 4095 down to 0.
        for (int y = kSide - 1; y >= 0; --y) {
            const uint8_t* src = pixels + uint64_t(y) * kSide * 3;
            for (size_t x = 0; x < size_t(kSide); ++x) {
                // Swaps the bitmap's blue, green, red into the red, green, blue of PPM.
                row[3 * x] = src[3 * x + 2];
                row[3 * x + 1] = src[3 * x + 1];
                row[3 * x + 2] = src[3 * x];
            }
            std::fwrite(row.data(), 1, row.size(), f);
        }
        std::fclose(f);
        fw::GlobalUnlock(Picture24().dib);
        JpgOptions options;
        // The same quality that BM_CjpegQuality90 passes to cjpeg, so both coders aim at the same
        // result.
        options.quality = 90;
        const std::wstring wide(jpg.begin(), jpg.end());
        ConvertDIBtoJPGEx(wide.c_str(), Picture24().dib, &options);
    }
    // The only instance is the static one in Jpegs(), so both files are removed when the program
    // ends.
    ~JpegFiles()
    {
        std::remove(ppm.c_str());
        std::remove(jpg.c_str());
    }
};

// Both files are written on the first call. The benchmarks that need them call this before their
// loop, which keeps the writing off the clock.
const JpegFiles& Jpegs()
{
    static const JpegFiles files;
    return files;
}

void BM_WriteJPGQuality90(benchmark::State& state)
{
    fw::ScopedRecordingMessages quiet;
    // Not the name that JpegFiles uses: BM_ReadJPG and BM_Djpeg read that file, and this benchmark
    // overwrites and then deletes its own.
    const std::string path = TempFile() + ".out.jpg";
    const std::wstring wide(path.begin(), path.end());
    JpgOptions options;
    options.quality = 90;
    for (auto _ : state) benchmark::DoNotOptimize(ConvertDIBtoJPGEx(wide.c_str(), Picture24().dib, &options));
    Done(state, Picture24().pixelBytes);
    std::remove(path.c_str());
}

void BM_ReadJPG(benchmark::State& state)
{
    const std::wstring wide(Jpegs().jpg.begin(), Jpegs().jpg.end());
    for (auto _ : state) fw::GlobalFree(ConvertJPGtoDIB(wide.c_str(), 0, nullptr));
    Done(state, Picture24().pixelBytes);
}

// Debian's tools on the same picture, process start included.
void Tool(benchmark::State& state, const std::string& command)
{
    // A tool that isn't installed makes the shell return a nonzero status too, so the run is
    // reported as an error and not as a very fast result.
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError(command.c_str());
    Done(state, Picture24().pixelBytes);
}

void BM_CjpegQuality90(benchmark::State& state)
{
    // The single quotes keep a temporary path with spaces in one piece. The output is discarded,
    // so no disk write is counted.
    Tool(state, "cjpeg -quality 90 '" + Jpegs().ppm + "' > /dev/null");
}

void BM_Djpeg(benchmark::State& state)
{
    Tool(state, "djpeg -ppm '" + Jpegs().jpg + "' > /dev/null");
}

// netpbm's reader on the PCX file the program writes.
void BM_Pcxtoppm(benchmark::State& state)
{
    fw::ScopedRecordingMessages quiet;
    const std::string path = TempFile() + ".pcx";
    const std::wstring wide(path.begin(), path.end());
    PcxOptions options;
    ConvertDIBtoPCXEx(wide.c_str(), Picture24().dib, &options);
    // Drops the tool's messages along with its picture, which keeps them out of the benchmark's
    // table.
    Tool(state, "pcxtoppm '" + path + "' > /dev/null 2>&1");
    std::remove(path.c_str());
}

} // namespace

void BM_ResizeDIBHalf(benchmark::State& state)
{
    fw::ScopedRecordingMessages quiet;
    const Picture& p = Picture24();
    // Both sides are halved exactly, 4096 to 2048, so each result pixel covers a whole block of 2
    // x 2 source pixels.
    for (auto _ : state) fw::GlobalFree(ResizeDIB(p.dib, kSide / 2, kSide / 2, 0));
    Done(state, p.pixelBytes);
}

void BM_OpenCvResizeAreaHalf(benchmark::State& state)
{
    cv::setNumThreads(1);
    const cv::Mat in = MatOf(Picture24(), CV_8UC3, 3);
    cv::Mat out;
    // With an exact factor of 2, area interpolation is the plain mean of each 2 x 2 block.
    for (auto _ : state) cv::resize(in, out, cv::Size(kSide / 2, kSide / 2), 0, 0, cv::INTER_AREA);
    Done(state, Picture24().pixelBytes);
}

// A full-HD picture of 24 bits: above 1 MiB, so drawn in one-row bands.
struct FullHd {
    static constexpr int kWidth = 1920, kHeight = 1080;
    std::vector<uint8_t> block;
    // 1920 * 3 = 5760 is a multiple of 4, so the rows need no padding, and the pixels take
    // 6,220,800 bytes after the 40 of the header.
    FullHd() : block(40 + size_t(kWidth) * 3 * kHeight)
    {
        const BITMAPINFOHEADER h{40, kWidth, kHeight, 1, 24, 0, uint32_t(block.size() - 40), 2953, 2953, 0, 0};
        std::memcpy(block.data(), &h, sizeof h);
        // Random bytes with a fixed seed: the same picture for both stretch benchmarks.
        std::mt19937 rng(7);
        for (size_t i = 40; i < block.size(); ++i) block[i] = uint8_t(rng());
    }
    const BITMAPINFOHEADER* Header() const { return reinterpret_cast<const BITMAPINFOHEADER*>(block.data()); }
    const uint8_t* Bits() const { return block.data() + 40; }
};

void BM_NewStretchDIBits1080(benchmark::State& state)
{
    const FullHd picture;
    // The device has the size of the picture, so the stretch is 1:1 and nothing is clipped.
    gdi::RasterDevice dc(FullHd::kWidth, FullHd::kHeight);
    for (auto _ : state)
        benchmark::DoNotOptimize(NewStretchDIBits(&dc, 0, 0, FullHd::kWidth, FullHd::kHeight, 0, 0, FullHd::kWidth,
                                                  FullHd::kHeight, picture.Bits(), picture.Header(), 0, gdi::SRCCOPY));
    Done(state, picture.block.size() - 40);
}

void BM_DeviceStretchDIBitsOneCall1080(benchmark::State& state)
{
    const FullHd picture;
    gdi::RasterDevice dc(FullHd::kWidth, FullHd::kHeight);
    // The same picture, device size and raster operation as in BM_NewStretchDIBits1080, handed
    // over in a single call; the difference between the two is the cost of drawing in bands.
    for (auto _ : state)
        benchmark::DoNotOptimize(dc.StretchDIBits(0, 0, FullHd::kWidth, FullHd::kHeight, 0, 0, FullHd::kWidth,
                                                  FullHd::kHeight, picture.Header(), nullptr, 0, picture.Bits(),
                                                  picture.block.size() - 40, gdi::SRCCOPY));
    Done(state, picture.block.size() - 40);
}

// UseRealTime rates file work by the wall clock, since CPU time would leave out the waiting for
// the system. Benchmarks run in the order of registration, so each library call is printed next to
// its counterparts.
BENCHMARK(BM_WriteDIB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WritePlainFwrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadDIB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadPlainFread)->Unit(benchmark::kMillisecond)->UseRealTime();
// Work in memory only, so the default CPU time is the right measure.
BENCHMARK(BM_CopyDIB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrayDIB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCvGrey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvertDIB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCvInvert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DIB1To4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DIB4To8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainNibbles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DIB8To24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCvLookup8To24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DIB16To24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCv555To24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DIB32To24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCvDrop32To24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DIB24To1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DIB24To4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainThreshold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotateFastDIBplus90)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCvRotate90)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlipDIB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCvFlip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MirrorDIB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCvMirror)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotateDIBBmp30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCvWarp30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBAY)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadBAYSharpened)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCvBayer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReduceMedianCutDiffused)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCellLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetHLSValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCvHsvRoundTrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyFilter3x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCvFilter3x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizeDIBHalf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCvResizeAreaHalf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewStretchDIBits1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeviceStretchDIBitsOneCall1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteTIFNone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteTIFPackBits)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteTIFLzw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadTIFNone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadTIFPackBits)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadTIFLzw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibtiffReadNone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibtiffReadPackBits)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibtiffReadLzw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteEPSLevel2Lzw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadEPSHex)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainHexWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GifLzwEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifLzwDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainIndexCopy)->Unit(benchmark::kMillisecond);
// A fixed small count keeps the 8000 x 8000 benchmarks from being repeated until the library's
// minimum time is filled.
BENCHMARK(BM_LargeWriteDIB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_LargeReadDIB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
// Argument 0 measures the bitmap's own PNG writer, 1 the one in cairo.
BENCHMARK(BM_LargeWritePNG)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_LargeReadGIF)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
// 1: Level 1, hexadecimal; 2: Level 2, LZW.
BENCHMARK(BM_LargeWriteEPS)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_WritePCX)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadPCX)->Unit(benchmark::kMillisecond)->UseRealTime();
// For the outside tools the wall clock is essential: their work is done in child processes, whose
// CPU time isn't counted as this one's.
BENCHMARK(BM_Pcxtoppm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteJPGQuality90)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CjpegQuality90)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadJPG)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Djpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
