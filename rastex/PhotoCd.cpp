/*
 * Decodes the 768 x 512 Base image of a PhotoCD pack into a new 24-bit DIB. ConvertPCDtoDIB checks
 * the signature, the orientation byte and the length of the stored data before it allocates.
 * PcdDecodeBase then walks the image in pairs of rows that share one set of chroma samples,
 * Upsample stretches the chroma to full size, and PcdYccToBgr turns each pixel into blue, green
 * and red. The two writing functions only show a message and return 0.
 */
#include "rastex/PhotoCd.h"

#include "platform/fw/CodePage.h"
#include "rastex/DibAccess.h"
#include "rastex/PictureGuard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

using rastex::Warn;

namespace {

constexpr off_t kSignatureAt = 2048;
constexpr off_t kOrientationAt = 194635;
constexpr off_t kBaseAt = 196608;
// A pair holds two luma rows and then one row each of C1 and C2: 2 x 768 + 2 x 384 = 2304 bytes.
// The 256 pairs make 589824 bytes.
constexpr size_t kLumaRow = 768, kChromaRow = 384, kPairBytes = 2304, kPairs = 256;

// Owns the descriptor and closes it once, hence no copying. Reads name their own offset, so their
// order does not matter.
class File {
public:
    explicit File(const wchar_t* path) : m_fd(path ? ::open(fw::ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC) : -1) {}
    ~File()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    bool IsOpen() const { return m_fd >= 0; }

    // True when all n bytes at offset were read.
    bool ReadAt(off_t offset, void* buffer, size_t n) const
    {
        auto* at = static_cast<uint8_t*>(buffer);
        while (n > 0) {
            const ssize_t got = ::pread(m_fd, at, n, offset);
            // A signal can interrupt a read before any byte arrives; that is retried. Zero bytes
            // mean the end of the file and count as failure.
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            at += got;
            offset += got;
            n -= size_t(got);
        }
        return true;
    }

    // The bytes from the offset to the file's end.
    uint64_t BytesFrom(off_t offset) const
    {
        struct stat st {};
        // A failed fstat and a file that ends before the offset both give 0, which the length
        // check then refuses.
        if (::fstat(m_fd, &st) != 0 || st.st_size < offset) return 0;
        return uint64_t(st.st_size - offset);
    }

private:
    int m_fd;
};

// Chroma of one row pair: C1 and C2, each with a repeated last sample.
struct Chroma {
    // The extra sample lets Upsample read i + 1 at the last column without a special case.
    uint8_t c[2][kChromaRow + 1];
};

// The chroma of each column of the pair's two rows, for one component:
// the first row from this pair alone, the second also from the next.
void Upsample(const uint8_t* own, const uint8_t* next, int* first, int* second)
{
    // Even columns take a sample, odd ones the mean with its right neighbour; the second row also
    // averages with the next pair. Own samples 100, 110 and next samples 120, 130 give 100, 105 in
    // the first row and 110, 115 in the second.
    for (size_t x = 0; x < kLumaRow; x += 2) {
        const size_t i = x / 2;
        first[x] = own[i];
        first[x + 1] = (own[i] + own[i + 1]) / 2;
        second[x] = (own[i] + next[i]) / 2;
        second[x + 1] = (own[i] + own[i + 1] + next[i] + next[i + 1]) / 4;
    }
}

// Decodes the 256 row pairs into the picture's rows; false after a short read.
bool PcdDecodeBase(const File& file, uint8_t* pixels, bool portrait)
{
    const uint64_t stride = rastex::Stride(portrait ? 512 : 768, 24);
    uint8_t pair[kPairBytes];
    Chroma own, next;
    int c1[2][kLumaRow], c2[2][kLumaRow];
    for (size_t k = 0; k < kPairs; ++k) {
        const off_t at = kBaseAt + off_t(kPairBytes * k);
        // The last pair has no successor and uses its own chroma again, so its second row comes
        // out equal to averaging the pair with itself.
        const off_t nextChroma = (k + 1 < kPairs ? at + off_t(kPairBytes) : at) + off_t(2 * kLumaRow);
        uint8_t chroma[2 * kChromaRow];
        if (!file.ReadAt(at, pair, sizeof pair) || !file.ReadAt(nextChroma, chroma, sizeof chroma)) {
            Warn(L"Fehler beim Lesen der PCD-Datei!");
            return false;
        }
        for (int n = 0; n < 2; ++n) {
            // C1 follows the two luma rows and C2 follows C1. The look-ahead buffer starts at C1,
            // so there the luma offset is absent.
            std::memcpy(own.c[n], pair + 2 * kLumaRow + kChromaRow * size_t(n), kChromaRow);
            std::memcpy(next.c[n], chroma + kChromaRow * size_t(n), kChromaRow);
            own.c[n][kChromaRow] = own.c[n][kChromaRow - 1];
            next.c[n][kChromaRow] = next.c[n][kChromaRow - 1];
        }
        Upsample(own.c[0], next.c[0], c1[0], c1[1]);
        Upsample(own.c[1], next.c[1], c2[0], c2[1]);
        const size_t y = 2 * k;
        for (size_t r = 0; r < 2; ++r) {
            const uint8_t* luma = pair + kLumaRow * r;
            for (size_t x = 0; x < kLumaRow; ++x) {
                // Portrait: stored column x becomes picture row x from the
                // bottom, a quarter turn anticlockwise.
                uint8_t* out = portrait ? pixels + stride * x + 3 * (y + r) : pixels + stride * (511 - y - r) + 3 * x;
                // Row r of the pair picks both its luma and its chroma. Stored pixel 0 of row 0
                // lands at the top left in landscape and at the bottom left in portrait.
                rastex::PcdYccToBgr(luma[x], c1[r][x], c2[r][x], out);
            }
        }
    }
    return true;
}

} // namespace

namespace rastex {

// Chroma 156 and 137 are neutral: with them luma 100 gives 135.84, cut to 135 in all three
// channels. Luma 200 gives 271.68, which is held at 255; clamping comes before the narrowing to a
// byte, or such values would wrap.
void PcdYccToBgr(int luma, int c1, int c2, uint8_t bgr[3])
{
    const double y = 1.3584 * luma, d1 = c1 - 156, d2 = c2 - 137;
    const auto level = [](double v) { return uint8_t(std::clamp(int64_t(v), int64_t{0}, int64_t{255})); };
    bgr[0] = level(y + 2.2179 * d1);
    bgr[1] = level(y - 0.9271435 * d2 - 0.4302726 * d1);
    bgr[2] = level(y + 1.8215 * d2);
}

} // namespace rastex

int ConvertIsPCDFile(const wchar_t* path)
{
    const File file(path);
    char signature[7];
    return file.IsOpen() && file.ReadAt(kSignatureAt, signature, sizeof signature) &&
                   std::memcmp(signature, "PCD_IPI", sizeof signature) == 0
               ? 1
               : 0;
}

HDIB ConvertPCDtoDIB(const wchar_t* path)
{
    const rastex::OneReportPerFile once;
    // A path that cannot be opened fails here as well, so it is reported as an invalid file. The
    // check closes its own descriptor, and the file is opened afresh below.
    if (ConvertIsPCDFile(path) != 1) {
        Warn(L"Keine gültige PCD-Datei!");
        return nullptr;
    }
    const File file(path);
    if (!file.IsOpen()) {
        Warn(L"PCD-Datei nicht lesbar!");
        return nullptr;
    }
    uint8_t orientation = 0;
    if (!file.ReadAt(kOrientationAt, &orientation, 1)) {
        Warn(L"Fehler beim Lesen der PCD-Datei!");
        return nullptr;
    }
    // The Base image is stored whole: a file that ends inside it is refused
    // before the picture is allocated.
    if (!rastex::DataCanGive(kPairs * kPairBytes, file.BytesFrom(kBaseAt), rastex::kRatioRaw)) {
        Warn(L"Fehler beim Lesen der PCD-Datei!");
        Warn(L"Fehler beim Dekodieren der PCD-Datei!");
        return nullptr;
    }
    const bool portrait = (orientation & 3) != 0;
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = portrait ? 512 : 768;
    h.biHeight = portrait ? 768 : 512;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biSizeImage = uint32_t(rastex::Stride(uint64_t(h.biWidth), 24) * uint64_t(h.biHeight));
    h.biXPelsPerMeter = h.biYPelsPerMeter = rastex::kDefaultPelsPerMeter;
    rastex::OwnedDib dib(rastex::NewDib(h, 0));
    if (!dib) {
        Warn(L"Zu wenig Speicher für DIB vorhanden!");
        return nullptr;
    }
    bool decoded = false;
    {
        // The inner scope unlocks the block before dib is freed or handed out. Pixels start at
        // byte 40, since a 24-bit DIB made with 0 colours has no table after its header.
        fw::GlobalLockScope lock(dib.get());
        decoded = PcdDecodeBase(file, lock.bytes() + 40, portrait);
    }
    if (!decoded) {
        Warn(L"Fehler beim Dekodieren der PCD-Datei!");
        return nullptr;
    }
    return dib.release();
}

int ConvertDIBtoPCDEx(const wchar_t*, HDIB, PcdOptions*)
{
    Warn(L"Schreiben einer PCD-Datei wird nicht unterstützt!");
    return 0;
}

int ConvertDIBtoPCD(const wchar_t* path, HDIB dib)
{
    static PcdOptions options;
    options = PcdOptions{};
    return ConvertDIBtoPCDEx(path, dib, &options);
}
