/*
 * Turns a raw Bayer frame of fixed size into a 24 bit DIB. ReadBAY loads the file's 2x2 blocks
 * into g_BayerGrid, fills in the two colours each cell lacks, and writes the cells out through a
 * gamma table and the white values from the profile, sharpened on request. The raw view skips the
 * interpolation and shows each sample as gray, with samples beyond the limits marked. The grid is
 * global and overwritten by each read, so two reads must not overlap.
 */
#include "rastex/BayerFrame.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "rastex/DibAccess.h"
#include "rastex/Filters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using rastex::kBayerHeight;
using rastex::kBayerWidth;
using rastex::Warn;

BayerCell g_BayerGrid[kBayerHeight][kBayerWidth];

namespace rastex {

// The weights add up to 1 (1.96 - 4 * 0.1 - 4 * 0.14), so even areas keep their brightness and
// only differences grow.
const float kSharpenKernel[25] = {
    0, 0,      0,      0,      0, //
    0, -0.1f,  -0.14f, -0.1f,  0, //
    0, -0.14f, 1.96f,  -0.14f, 0, //
    0, -0.1f,  -0.14f, -0.1f,  0, //
    0, 0,      0,      0,      0,
};

// Only checks the descriptor and reads nothing from it, so the caller still finds the file at its
// start. The block returned holds the header alone; the caller owns it and must enlarge it for the
// pixels.
HDIB ReadBAYInfo(int fd)
{
    if (fd < 0) {
        Warn(L"ReadBAYInfo: No valid filehandle!");
        return nullptr;
    }
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = kBayerWidth;
    h.biHeight = kBayerHeight;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    h.biSizeImage = uint32_t(kBayerFrameBytes * 3);
    h.biXPelsPerMeter = h.biYPelsPerMeter = kDefaultPelsPerMeter;
    HDIB dib = fw::GlobalAlloc(fw::GHND, sizeof h);
    if (!dib) {
        Warn(L"ReadBAYInfo: Out of memory!");
        return nullptr;
    }
    fw::GlobalLockScope lock(dib);
    std::memcpy(lock.get(), &h, sizeof h);
    return dib;
}

} // namespace rastex

namespace {

// Closes the descriptor on every way out of ReadBAY. Copying is barred, as two owners would close
// it twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// A single read may deliver less than asked or be interrupted by a signal, so it loops until n
// bytes, the end of the file or an error. The result is the number of bytes that arrived.
uint64_t ReadFully(int fd, uint8_t* p, uint64_t n)
{
    uint64_t done = 0;
    while (done < n) {
        const ssize_t got = ::read(fd, p + done, n - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += uint64_t(got);
    }
    return done;
}

struct Settings {
    float red = 237, green = 166, blue = 100, upper = 230, lower = 15;
};

// Read with their defaults and written back, so the file always holds all five.
Settings ReadSettings()
{
    fw::Profile profile(fw::ConfigDir() / "rastex32.ini");
    Settings s;
    float* const values[] = {&s.red, &s.green, &s.blue, &s.upper, &s.lower};
    // Paired with values by index, so both lists must keep the same order.
    const wchar_t* const keys[] = {L"R_WHITE", L"G_WHITE", L"B_WHITE", L"UPPERLIMIT", L"LOWERLIMIT"};
    for (int i = 0; i < 5; ++i) {
        int32_t v = profile.GetInt(L"PARAMETERS", keys[i], int32_t(*values[i]));
        // The white values become divisors in Scale, so a 0 is raised to 1.
        if (v == 0) v = 1;
        // Rewriting a key that already holds the text would change nothing but cost a disk write.
        if (profile.GetString(L"PARAMETERS", keys[i], L"") != std::to_wstring(v))
            profile.WriteInt(L"PARAMETERS", keys[i], v);
        *values[i] = float(v);
    }
    return s;
}

BayerCell& At(int x, int y)
{
    return g_BayerGrid[y][x];
}
int32_t B(int x, int y)
{
    return g_BayerGrid[y][x].blue;
}
int32_t G(int x, int y)
{
    return g_BayerGrid[y][x].green;
}
int32_t R(int x, int y)
{
    return g_BayerGrid[y][x].red;
}

// The missing channels of every pixel, pass after pass; the edge passes use
// values the inner pass made.
void Interpolate()
{
    // The last column and row, not the sizes. The edge passes rely on both being odd, which holds
    // when the frame consists of whole 2x2 blocks.
    constexpr int W = kBayerWidth - 1, H = kBayerHeight - 1;
    for (int y = 1; y < H; ++y)
        for (int x = 1; x < W; ++x) {
            // Even x and y or odd x and y is a green site, odd x with even y red, even x with odd
            // y blue. Cell (1,1) takes blue from (0,1) and (2,1), red from (1,0) and (1,2). Only
            // measured values are read here, so the order of the cells does not matter.
            BayerCell& c = At(x, y);
            const bool oddX = x & 1, oddY = y & 1;
            if (oddX && oddY) {
                c.blue = (B(x - 1, y) + B(x + 1, y)) / 2;
                c.red = (R(x, y - 1) + R(x, y + 1)) / 2;
            } else if (!oddX && !oddY) {
                c.blue = (B(x, y - 1) + B(x, y + 1)) / 2;
                c.red = (R(x - 1, y) + R(x + 1, y)) / 2;
            } else if (oddX) { // red site
                c.green = (G(x - 1, y) + G(x + 1, y) + G(x, y - 1) + G(x, y + 1)) / 4;
                c.blue = (B(x - 1, y - 1) + B(x + 1, y - 1) + B(x - 1, y + 1) + B(x + 1, y + 1)) / 4;
            } else { // blue site
                c.green = (G(x - 1, y) + G(x + 1, y) + G(x, y - 1) + G(x, y + 1)) / 4;
                c.red = (R(x - 1, y - 1) + R(x + 1, y - 1) + R(x - 1, y + 1) + R(x + 1, y + 1)) / 4;
            }
        }
    for (int x = 1; x < W; ++x) {
        BayerCell& c = At(x, 0);
        if (x & 1)
            c.green = (G(x - 1, 0) + G(x + 1, 0)) / 2;
        else
            c.red = (R(x - 1, 0) + R(x + 1, 0)) / 2;
        // No blue was measured in row 0. At odd x the value below was made by the inner pass,
        // which therefore has to run first.
        c.blue = B(x, 1);
    }
    for (int x = 1; x < W; ++x) {
        BayerCell& c = At(x, H);
        if (x & 1)
            c.blue = (B(x - 1, H) + B(x + 1, H)) / 2;
        else
            c.green = (G(x - 1, H) + G(x + 1, H)) / 2;
        c.red = R(x, H - 1);
    }
    for (int y = 1; y < H; ++y) {
        BayerCell& c = At(0, y);
        if (y & 1)
            c.green = (G(0, y - 1) + G(0, y + 1)) / 2;
        else
            c.blue = (B(0, y - 1) + B(0, y + 1)) / 2;
        c.red = R(1, y);
    }
    for (int y = 1; y < H; ++y) {
        BayerCell& c = At(W, y);
        if (y & 1)
            c.red = (R(W, y - 1) + R(W, y + 1)) / 2;
        else
            c.green = (G(W, y - 1) + G(W, y + 1)) / 2;
        c.blue = B(W - 1, y);
    }
    // Each corner copies its two missing colours from neighbours that measured them, so nothing
    // here depends on the passes above.
    At(0, 0).blue = B(0, 1);
    At(0, 0).red = R(1, 0);
    At(W, 0).green = G(W - 1, 0);
    At(W, 0).blue = B(W - 1, 1);
    At(0, H).green = G(0, H - 1);
    At(0, H).red = R(1, H - 1);
    At(W, H).red = R(W, H - 1);
    At(W, H).blue = B(W - 1, H);
}

// Each channel through the gamma table and its white value, held to 0..255.
uint8_t Scale(const float* table, int32_t v, float white)
{
    // With white 237 a table value of 200 becomes 215, while 240 would give 258 and is held at
    // 255. The negated test below sends NaN to 0 as well.
    const float t = table[std::clamp(v, 0, 255)] * 255.0f / white;
    if (!(t > 0)) return 0;
    return t < 255 ? uint8_t(t) : 255;
}

} // namespace

HDIB ReadBAY(const wchar_t* path, float gamma, int sharpen, int rawView)
{
    Settings s = ReadSettings();
    // A white of 255 cancels out in Scale, so the raw view shows the samples with gamma alone.
    if (rawView) s.red = s.green = s.blue = 255;
    if (!path) {
        Warn(L"ReadBAY: No filename!");
        return nullptr;
    }
    const FileDescriptor file(::open(fw::ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        Warn(L"ReadDIB: Error in opening of file!");
        return nullptr;
    }
    rastex::OwnedDib dib(rastex::ReadBAYInfo(file.get()));
    if (!dib) {
        Warn(L"ReadBAY: Error in reading bmpfile!");
        return nullptr;
    }
    const uint64_t rowBytes = uint64_t(kBayerWidth) * 3;
    HDIB grown = fw::GlobalReAlloc(dib.get(), size_t(40 + rowBytes * kBayerHeight), fw::GHND);
    if (!grown) {
        Warn(L"ReadBAY: Out of memory!");
        return nullptr;
    }
    // The reallocation has consumed the old handle, so it is let go without being freed. Had it
    // failed, dib would still own the old block and free it.
    dib.release();
    dib.reset(grown);

    // A short file leaves the cells it does not reach at 0, in both views.
    std::vector<uint8_t> raw(rastex::kBayerFrameBytes);
    // Counts whole blocks only; up to three bytes left over at the end are ignored.
    const uint64_t blocks = ReadFully(file.get(), raw.data(), raw.size()) / 4;
    std::memset(g_BayerGrid, 0, sizeof g_BayerGrid);
    for (uint64_t k = 0; k < blocks; ++k) {
        // Blocks run left to right, then down: block 1 starts at (2,0), and block kBayerWidth / 2
        // is the first of the next pair of rows, at (0,2).
        const int x = int(k % (kBayerWidth / 2)) * 2, y = int(k / (kBayerWidth / 2)) * 2;
        const uint8_t* b = raw.data() + 4 * k;
        At(x, y).green = b[0];
        At(x + 1, y).red = b[1];
        At(x, y + 1).blue = b[2];
        At(x + 1, y + 1).green = b[3];
        if (!rawView) continue;
        const int px[4] = {x, x + 1, x, x + 1}, py[4] = {y, y, y + 1, y + 1};
        for (int i = 0; i < 4; ++i) {
            BayerCell& c = At(px[i], py[i]);
            const int32_t v = b[i];
            // All three channels get the sample, so the cell is complete and needs no
            // interpolation. The limit tests then replace it by a marker colour; should both
            // apply, the lower limit wins.
            c = {v, v, v};
            if (float(v) > s.upper) c = {0, 0, 255};
            if (float(v) < s.lower) c = {255, 0, 0};
        }
    }
    if (!rawView) Interpolate();

    // Keeps 1 / gamma finite. Written as a negation so that NaN is replaced too.
    if (!(std::fabs(gamma) >= 0.01f)) gamma = 0.01f;
    float table[256];
    // Gamma 1 changes nothing; larger values brighten the middle tones: with gamma 2 entry 64
    // becomes about 128.
    for (int i = 0; i < 256; ++i) table[i] = std::pow(float(i) / 255.0f, 1.0f / gamma) * 255.0f;
    {
        fw::GlobalLockScope lock(dib.get());
        uint8_t* out = lock.bytes() + 40;
        // A DIB of positive height stores its bottom row first, and each pixel as blue, green,
        // red.
        for (int y = kBayerHeight - 1; y >= 0; --y, out += rowBytes)
            for (int x = 0; x < kBayerWidth; ++x) {
                const BayerCell& c = g_BayerGrid[y][x];
                out[3 * x] = Scale(table, c.blue, s.blue);
                out[3 * x + 1] = Scale(table, c.green, s.green);
                out[3 * x + 2] = Scale(table, c.red, s.red);
            }
    }
    if (sharpen) {
        // Returning the sharpened DIB lets dib free the plain one; if the filter yields nothing,
        // the plain one is handed out below.
        if (HDIB sharp = ApplyFilter(dib.get(), 1.0f, rastex::kSharpenKernel, 0)) return sharp;
    }
    return dib.release();
}
