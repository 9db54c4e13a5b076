#pragma once
// The check every picture reader makes before it allocates a picture: one
// far larger than any photograph, or larger than the file's data could
// decode to, comes from a damaged file. A reader that finds one shows its
// own damaged-file message and allocates nothing.
#include <cstdint>

namespace rastex {

// Far above any real photograph, far below what a lying header can claim.
constexpr uint64_t kMaxPicturePixels = uint64_t(30000) * 30000;
constexpr uint64_t kMaxPictureBytes = uint64_t(2) << 30;

// The most bytes one stored byte of picture data can decode to.
// Rows stored as they are.
constexpr uint64_t kRatioRaw = 1;
// PCX runs: a count byte and a value give at most 63 bytes.
constexpr uint64_t kRatioPcxRuns = 32;
// PackBits: a header byte and a value give at most 128 bytes.
constexpr uint64_t kRatioPackBits = 64;
// LZW of GIF and TIFF: a code of at most 12 bits stands for at most 4096 bytes.
constexpr uint64_t kRatioLzw = 4096 * 8 / 12 + 1;
// JPEG: every 8 x 8 block costs at least one bit, so a byte gives at most
// 8 blocks of 64 pixels of 3 bytes; uneven sampling gets room to spare.
constexpr uint64_t kRatioJpeg = 4096;

// A picture of width x height pixels at bits per pixel: not empty, and
// within both limits as a packed bitmap.
bool PictureWithinLimits(uint64_t width, uint64_t height, unsigned bits);

// Whether decoded bytes can come from stored bytes of data that expand at
// most ratio times.
bool DataCanGive(uint64_t decoded, uint64_t stored, uint64_t ratio);

// Both checks: the picture the header claims may be allocated.
inline bool PlausiblePicture(uint64_t width, uint64_t height, unsigned bits, uint64_t decoded, uint64_t stored,
                             uint64_t ratio)
{
    return PictureWithinLimits(width, height, bits) && DataCanGive(decoded, stored, ratio);
}

// While a reader reads one file, only its first warning is shown: a file
// that repeats its fault (an animation of broken images) or whose fault a
// caller reports again reports once, and the reader goes on with what it
// could read. Scopes nest: the outermost one is the file.
class OneReportPerFile {
public:
    OneReportPerFile();
    ~OneReportPerFile();
    OneReportPerFile(const OneReportPerFile&) = delete;
    OneReportPerFile& operator=(const OneReportPerFile&) = delete;

    // False when this file has shown a warning already.
    static bool FirstTime();

private:
    bool m_shown = false;
    OneReportPerFile* m_previous;
};

} // namespace rastex
