/*
 * Moves pictures between BMP files and packed bitmaps, single memory blocks of a 40-byte header, a
 * colour table and the pixels. ReadDIB has ReadDIBInfo check the headers, bring them to the
 * 40-byte form and build the front of the block; the descriptor then stands at the pixels, which
 * ReadDIB reads in chunks into the enlarged block. WriteDIB computes a file header and writes the
 * block as it lies in memory. Both clear g_bConversionCancelled before the pixels move and set it
 * when the user cancels.
 */
#include "rastex/BmpFile.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/ProgressReport.h"
#include "rastex/DibAccess.h"
#include "rastex/FormatFile.h"
#include "rastex/PictureGuard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

using rastex::Warn;

namespace {

constexpr uint16_t kBmpType = 0x4D42;
constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kV4HeaderSize = 108, kV5HeaderSize = 124;
const wchar_t* const kInfoBlockError = L"ReadDIBInfo: Error in reading of dibinformationblock!";

// Closes its descriptor on every way out; a negative one stands for none. Two owners would close
// the same number twice, so copying is deleted.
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
    // Leaves -1 behind, so the destructor does not close again what the caller closes. WriteDIB
    // needs this to see the result of close.
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// Reads up to n bytes, across short reads; what was read.
uint64_t ReadFully(int fd, void* buffer, uint64_t n)
{
    auto* p = static_cast<unsigned char*>(buffer);
    uint64_t done = 0;
    // An interrupted call is repeated; end of file and other errors end the loop with a partial
    // count, so callers compare the result with n. Requests are capped at 1 GiB, which fits
    // ssize_t.
    while (done < n) {
        const ssize_t got = ::read(fd, p + done, static_cast<size_t>(std::min<uint64_t>(n - done, 1u << 30)));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += uint64_t(got);
    }
    return done;
}

// Pixels go to and come from the file this many rows at a time (at least
// 64 KiB), the progress asked between them.
uint64_t ChunkOf(uint64_t stride)
{
    // A stride of 1536 gives 98304 bytes; one of 100 gives 6400, raised to 65536.
    return std::max<uint64_t>(64 * stride, 1 << 16);
}

// The caption of a file's progress window: its name.
std::wstring NameOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool WriteFully(int fd, const void* buffer, uint64_t n, uint64_t& written)
{
    const auto* p = static_cast<const unsigned char*>(buffer);
    written = 0;
    while (written < n) {
        const ssize_t put = ::write(fd, p + written, static_cast<size_t>(std::min<uint64_t>(n - written, 1u << 30)));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        written += uint64_t(put);
    }
    return true;
}

uint16_t U16(const unsigned char* p)
{
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t U32(const unsigned char* p)
{
    // The casts come before the shifts: a byte of 0x80 or more shifted by 24 as int would run into
    // the sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void Put16(unsigned char* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void Put32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

BITMAPINFOHEADER HeaderFromBytes(const unsigned char* p)
{
    BITMAPINFOHEADER h;
    h.biSize = U32(p);
    h.biWidth = int32_t(U32(p + 4));
    h.biHeight = int32_t(U32(p + 8));
    h.biPlanes = U16(p + 12);
    h.biBitCount = U16(p + 14);
    h.biCompression = U32(p + 16);
    h.biSizeImage = U32(p + 20);
    h.biXPelsPerMeter = int32_t(U32(p + 24));
    h.biYPelsPerMeter = int32_t(U32(p + 28));
    h.biClrUsed = U32(p + 32);
    h.biClrImportant = U32(p + 36);
    return h;
}

// The bytes from the offset (the file position when -1) to the file's end.
uint64_t BytesLeft(int fd, int64_t from = -1)
{
    struct stat st {};
    const off_t at = from >= 0 ? off_t(from) : ::lseek(fd, 0, SEEK_CUR);
    if (::fstat(fd, &st) != 0 || at < 0 || st.st_size < at) return 0;
    return uint64_t(st.st_size - at);
}

// Bit counts the library draws, each with the compressions made for it.
bool KnownLayout(const BITMAPINFOHEADER& h)
{
    switch (h.biCompression) {
    case BI_RGB:
        return h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 16 ||
               h.biBitCount == 24 || h.biBitCount == 32;
    case BI_RLE8: return h.biBitCount == 8;
    case BI_RLE4: return h.biBitCount == 4;
    case BI_BITFIELDS: return h.biBitCount == 16 || h.biBitCount == 32;
    default: return false;
    }
}

// The pixel bytes an uncompressed picture's block holds: bitfield pictures
// keep their stored size but hold every row.
uint64_t PixelArea(const BITMAPINFOHEADER& h)
{
    // A 100 x 10 picture of 16 bits needs 200 * 10 = 2000 bytes; a bitfield header that states
    // 1000 still gets 2000, so code walking the rows stays inside the block.
    const uint64_t rows = rastex::Stride(uint64_t(h.biWidth), h.biBitCount) * uint64_t(h.biHeight);
    return h.biCompression == BI_BITFIELDS && h.biSizeImage < rows ? rows : h.biSizeImage;
}

} // namespace

HDIB ReadDIBInfo(int fd)
{
    const rastex::OneReportPerFile once;
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        Warn(L"ReadDIBInfo: No valid filehandle!");
        return nullptr;
    }
    unsigned char fileHeader[kFileHeaderSize];
    if (ReadFully(fd, fileHeader, sizeof fileHeader) != sizeof fileHeader) {
        Warn(L"ReadDIBInfo: Error in reading bmpheader!");
        return nullptr;
    }
    if (U16(fileHeader) != kBmpType) {
        Warn(L"ReadDIBInfo: No valid bmpfile!");
        return nullptr;
    }
    const uint32_t offBits = U32(fileHeader + 10);
    unsigned char info[40];
    if (ReadFully(fd, info, sizeof info) != sizeof info) {
        Warn(kInfoBlockError);
        return nullptr;
    }
    BITMAPINFOHEADER h = HeaderFromBytes(info);
    const bool core = h.biSize == 12;
    // The 12-byte header holds 16-bit values at offsets 4 to 10 and nothing more. Of the 40 bytes
    // read, 28 belong to what follows; seeking back by them puts the position at the colour table.
    if (core) {
        h.biWidth = U16(info + 4);
        h.biHeight = U16(info + 6);
        h.biPlanes = U16(info + 8);
        h.biBitCount = U16(info + 10);
        h.biCompression = BI_RGB;
        h.biSizeImage = 0;
        h.biXPelsPerMeter = h.biYPelsPerMeter = rastex::kDefaultPelsPerMeter;
        h.biClrUsed = h.biClrImportant = 0;
        h.biSize = 40;
        ::lseek(fd, -28, SEEK_CUR);
    } else if (h.biSize == kV4HeaderSize || h.biSize == kV5HeaderSize) {
        // What image editors write: the first 40 bytes are the usual header,
        // the rest (colour masks, colour space) is not needed.
        const uint64_t rest = h.biSize - 40;
        // Tested first because lseek goes past the end of a file without an error. A 124-byte
        // header leaves 84 bytes to skip.
        if (BytesLeft(fd) < rest) {
            Warn(kInfoBlockError);
            return nullptr;
        }
        ::lseek(fd, off_t(rest), SEEK_CUR);
        h.biSize = 40;
    }
    // A top-down picture is kept bottom-up, so it reads upside down.
    h.biWidth = int32_t(rastex::Magnitude(h.biWidth) & 0x7FFFFFFF);
    // The mask keeps the value non-negative once it is back in int32_t.
    h.biHeight = int32_t(rastex::Magnitude(h.biHeight) & 0x7FFFFFFF);
    if (h.biSize != 40 || !KnownLayout(h)) {
        Warn(L"ReadDIBInfo: Unknown DIB-Format!");
        return nullptr;
    }
    const uint64_t s = rastex::Stride(uint64_t(h.biWidth), h.biBitCount) * uint64_t(h.biHeight);
    // Tested before s is narrowed to 32 bits or used for memory: 70000 x 70000 at 24 bits would
    // need 14,700,000,000 bytes.
    if (!rastex::PictureWithinLimits(uint64_t(h.biWidth), uint64_t(h.biHeight), h.biBitCount)) {
        Warn(kInfoBlockError);
        return nullptr;
    }
    // Ten 24-bit pixels take 30 bytes, padded to 32, so five rows make 160; an uncompressed header
    // that says 0 or 150 is set to that. Run-length and bitfield pictures keep a stored size other
    // than 0.
    if (h.biSizeImage == 0 || (h.biCompression == BI_RGB && h.biSizeImage != s)) h.biSizeImage = uint32_t(s);
    const uint64_t n = GetColorsInPalette(&h);
    if (h.biClrUsed == 0) h.biClrUsed = uint32_t(n);
    const uint64_t entrySize = core ? 3 : 4;
    const uint64_t left = BytesLeft(fd);
    if (n * entrySize > left) {
        Warn(kInfoBlockError);
        return nullptr;
    }
    // Uncompressed rows must all be in the file. Run-length data may end
    // the picture in two bytes: its block is never larger than the file.
    const uint64_t pixelsLeft = offBits != 0 ? BytesLeft(fd, offBits) : left - n * entrySize;
    if (!rastex::IsCompressed(h) && !rastex::DataCanGive(PixelArea(h), pixelsLeft, rastex::kRatioRaw)) {
        Warn(kInfoBlockError);
        return nullptr;
    }
    // Four bytes an entry even for core files, whose three-byte entries are widened below. ReadDIB
    // enlarges the block for the pixels later.
    HDIB dib = fw::GlobalAlloc(fw::GHND, static_cast<size_t>(sizeof h + 4 * n));
    if (!dib) {
        Warn(L"ReadDIBInfo: Out of memory!");
        return nullptr;
    }
    fw::GlobalLockScope lock(dib);
    std::memcpy(lock.get(), &h, sizeof h);
    unsigned char* table = lock.bytes() + sizeof h;
    if (n > 0) {
        ReadFully(fd, table, n * entrySize);
        if (core) {
            // Widened in place from the last entry, so no entry is overwritten before it is moved.
            for (uint64_t i = n; i-- > 0;) {
                // All three bytes are read before the first is written: entry 1 moves from bytes
                // 3-5 to 4-7, so storing blue at 4 would destroy the green still there.
                const unsigned char b = table[3 * i], g = table[3 * i + 1], r = table[3 * i + 2];
                table[4 * i] = b;
                table[4 * i + 1] = g;
                table[4 * i + 2] = r;
                table[4 * i + 3] = 0;
            }
        }
    }
    // There may be a gap between table and pixels. With an offset of 0 the position is already
    // right, just behind the table.
    if (offBits != 0) ::lseek(fd, off_t(offBits), SEEK_SET);
    return dib;
}

HDIB ReadDIB(const wchar_t* path)
{
    const rastex::OneReportPerFile once;
    if (!path) {
        Warn(L"ReadDIB: No filename!");
        return nullptr;
    }
    const FileDescriptor file(::open(fw::ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        const std::string reason = std::strerror(errno);
        fw::ShowMessage(fw::FromUtf8(reason), fw::MB_OK | fw::MB_ICONINFORMATION | fw::MB_APPLMODAL, L"ReadDIB");
        return nullptr;
    }
    HDIB dib = ReadDIBInfo(file.get());
    if (!dib) {
        Warn(L"ReadDIB: Error in reading bmpfile!");
        return nullptr;
    }
    BITMAPINFOHEADER h;
    rastex::ReadHeader(dib, h);
    const rastex::Layout l = rastex::LayoutOf(h);
    uint64_t area = PixelArea(h);
    // Run-length data is no longer than the file: its stored size stays in
    // the header, and the decoder stops at the block's end.
    if (rastex::IsCompressed(h)) area = std::min(area, BytesLeft(file.get()));
    // A failed enlargement leaves the old block valid, so it is freed here; after a successful one
    // the handle may differ and dib is no longer used. The added bytes are zero.
    HDIB grown =
        fw::GlobalReAlloc(dib, static_cast<size_t>(l.pixelOffset + area), fw::GMEM_MOVEABLE | fw::GMEM_ZEROINIT);
    if (!grown) {
        fw::GlobalFree(dib);
        Warn(L"ReadDIB: Out of memory!");
        return nullptr;
    }
    g_bConversionCancelled = 0;
    fw::ProgressReport progress(NameOf(path));
    {
        // The scope ends the lock before the block may be freed below.
        fw::GlobalLockScope lock(grown);
        unsigned char* pixels = lock.bytes() + l.pixelOffset;
        const uint64_t chunk = ChunkOf(l.stride);
        for (uint64_t done = 0; done < h.biSizeImage;) {
            if (progress.Step(done, h.biSizeImage)) break;
            const uint64_t n = std::min<uint64_t>(chunk, h.biSizeImage - done);
            // A short read ends the loop and the picture is kept, its remaining bytes zero.
            // Run-length data whose biSizeImage exceeds the file ends here too, after at most the
            // bytes area was cut to.
            if (ReadFully(file.get(), pixels + done, n) != n) break;
            done += n;
        }
    }
    if (progress.Cancelled()) {
        fw::GlobalFree(grown);
        g_bConversionCancelled = 1;
        return nullptr;
    }
    return grown;
}

// Looks at the type and the header size and no further. Bit count, compression and dimensions are
// left to ReadDIBInfo, which can still refuse a file that gets 1 here.
int IsBMPFile(const wchar_t* path)
{
    if (!path) {
        Warn(L"IsBMPFile: No Dateiname!");
        return 0;
    }
    const FileDescriptor file(::open(fw::ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        Warn(L"IsBMPFile: Fehler beim Öffnen der Datei!");
        return 0;
    }
    unsigned char fileHeader[kFileHeaderSize];
    if (ReadFully(file.get(), fileHeader, sizeof fileHeader) != sizeof fileHeader) {
        Warn(L"IsBMPFile: Error in reading od bmpheader!");
        return 0;
    }
    if (U16(fileHeader) != kBmpType) return 0;
    unsigned char info[40];
    if (ReadFully(file.get(), info, sizeof info) != sizeof info) {
        Warn(L"ReadDIBInfo: Error in reading of DIB-Informationblocks!");
        return 0;
    }
    const uint32_t size = U32(info);
    return size == 40 || size == 12 || size == kV4HeaderSize || size == kV5HeaderSize ? 1 : 0;
}

int WriteDIB(const wchar_t* path, HDIB dib)
{
    if (!dib) {
        Warn(L"WriteDIB: No DIB!");
        return 0;
    }
    if (!path) {
        Warn(L"WriteDIB: No filename!");
        return 0;
    }
    const std::wstring name(path);
    g_bConversionCancelled = 0;
    rastex::StagedPath staged(path);
    FileDescriptor file(::open(fw::ToUtf8(staged.c_str()).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (file.get() < 0) {
        staged.Discard();
        Warn((L"WriteDIB: Failed to created file (" + name + L")!").substr(0, 256));
        return 0;
    }
    BITMAPINFOHEADER h;
    rastex::ReadHeader(dib, h);
    // The whole block is written, so the file length in the header is this size plus 14.
    const uint64_t size = fw::GlobalSize(dib);
    unsigned char fileHeader[kFileHeaderSize] = {};
    Put16(fileHeader, kBmpType);
    Put32(fileHeader + 2, uint32_t(size + kFileHeaderSize));
    // Pixels start behind 14 + 40 bytes and the table: at 54 without a table, at 54 + 4 * 256 =
    // 1078 with 256 colours.
    Put32(fileHeader + 10, uint32_t(54 + 4 * uint64_t(GetColorsInPalette(&h))));
    uint64_t written = 0;
    bool ok = WriteFully(file.get(), fileHeader, sizeof fileHeader, written);
    fw::ProgressReport progress(NameOf(name));
    if (ok) {
        fw::GlobalLockScope lock(dib);
        ok = lock.get() != nullptr;
        const uint64_t chunk = ChunkOf(rastex::LayoutOf(h).stride);
        // The last chunk may be shorter: 100000 bytes in chunks of 65536 go out as 65536 and
        // 34464.
        for (uint64_t done = 0; ok && done < size; done += chunk) {
            if (progress.Step(done, size)) break;
            ok = WriteFully(file.get(), lock.bytes() + done, std::min(chunk, size - done), written);
        }
    }
    // Closed by hand before the file is placed or discarded, since close may report a write error
    // that write did not.
    const bool closed = ::close(file.release()) == 0;
    // Asked before ok is looked at, so a cancel gives no warning and leaves the target alone.
    if (progress.Cancelled()) {
        staged.Discard();
        g_bConversionCancelled = 1;
        return 0;
    }
    // A failed write stays in the target's place as far as it came.
    const bool placed = staged.Commit();
    if (!ok || !closed) {
        Warn((L"WriteDIB: Failed to write to file (" + name + L")!").substr(0, 256));
        return 0;
    }
    return placed ? 1 : 0;
}
