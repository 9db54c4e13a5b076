/*
 * Turns uncompressed BMP data into a packed bitmap: header, palette and pixel rows in one global
 * memory block. Files and memory images share ReadBmp, which sees only a source it can read at an
 * offset, and which checks the header completely before it allocates. ReadPictureFile decides by
 * the first two bytes whether a file goes this way or to LoadPictureDib. Refused headers and
 * failed reads give null.
 */
#include "zeichna/document/BmpFile.h"

#include "platform/fw/BitmapInfo.h"
#include "zeichna/document/PictureDib.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

namespace Zeichna {

namespace {

// unique_ptr calls this only for a non-null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

uint32_t U32(const unsigned char* p)
{
    // Lowest byte first, whatever the alignment: 36 04 00 00 gives 0x436, or 1078. The top byte is
    // widened to unsigned before the shift, as a value from 0x80 on would run into the sign bit of
    // an int.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t U16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

bool ReadAt(std::FILE* f, uint64_t offset, void* into, size_t bytes)
{
    if (std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0) return false;
    return std::fread(into, 1, bytes, f) == bytes;
}

bool IsRegularFile(const std::filesystem::path& file, uint64_t& size)
{
    // With an error code, a missing or unreadable path gives false instead of an exception. The
    // size is valid only when true is returned.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return false;
    size = std::filesystem::file_size(file, error);
    return !error;
}

} // namespace

namespace {

// Where the BMP bytes come from: a file, or a whole file image in memory.
class BmpSource {
public:
    virtual ~BmpSource() = default;
    virtual bool ReadAt(uint64_t offset, void* into, size_t bytes) = 0;
};

// Only borrows the file; the caller keeps it open while reading and closes it.
class FileSource : public BmpSource {
public:
    explicit FileSource(std::FILE* f) : m_f(f) {}
    bool ReadAt(uint64_t offset, void* into, size_t bytes) override
    {
        return Zeichna::ReadAt(m_f, offset, into, bytes);
    }

private:
    std::FILE* m_f;
};

class MemorySource : public BmpSource {
public:
    MemorySource(const unsigned char* data, size_t size) : m_data(data), m_size(size) {}
    bool ReadAt(uint64_t offset, void* into, size_t bytes) override
    {
        // Written as a subtraction so that a large offset plus bytes cannot wrap around and pass.
        if (offset > m_size || bytes > m_size - offset) return false;
        std::memcpy(into, m_data + offset, bytes);
        return true;
    }

private:
    const unsigned char* m_data;
    size_t m_size;
};

HDIB ReadBmp(BmpSource& source, uint64_t fileSize)
{
    if (fileSize < 14 + 40) return nullptr;
    unsigned char head[14 + 40];
    if (!source.ReadAt(0, head, sizeof head) || head[0] != 'B' || head[1] != 'M') return nullptr;
    const uint64_t dataOffset = U32(head + 10);
    const uint32_t headerSize = U32(head + 14);
    const int32_t width = static_cast<int32_t>(U32(head + 18));
    const int32_t height = static_cast<int32_t>(U32(head + 22));
    const uint16_t planes = U16(head + 26);
    const uint16_t bits = U16(head + 28);
    const uint32_t compression = U32(head + 30);
    const uint32_t used = U32(head + 46);
    // Longer headers are accepted, but only the fields of the first 40 bytes are used.
    if (headerSize < 40 || headerSize > 124 || planes != 1 || compression != BI_RGB) return nullptr;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return nullptr;
    // A negative height means rows stored from the top down. It is kept in the result, and only
    // the row count is made positive.
    if (width <= 0 || height == 0 || height == INT32_MIN) return nullptr;
    const uint64_t rows = static_cast<uint64_t>(height < 0 ? -static_cast<int64_t>(height) : height);
    uint64_t colors = used;
    if (bits <= 8) {
        const uint64_t most = uint64_t{1} << bits;
        // A count of 0 stands for the full palette, 256 colours at 8 bits.
        if (colors == 0) colors = most;
        if (colors > most) return nullptr;
    } else
        colors = 0; // a palette hint of true-colour files is not needed
    const uint64_t paletteOffset = 14 + uint64_t{headerSize};
    if (paletteOffset + colors * 4 > dataOffset) return nullptr;
    // Rows are padded to whole 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4, so
    // 16 bytes. A stride stays below 2^33 and the rows below 2^31, so their product fits 64 bits.
    const uint64_t stride = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
    const uint64_t imageBytes = stride * rows;
    if (dataOffset > fileSize || imageBytes > fileSize - dataOffset) return nullptr;

    const int outBits = bits == 32 ? 24 : bits;
    const uint64_t outStride = (static_cast<uint64_t>(width) * outBits + 31) / 32 * 4;
    const uint64_t total = sizeof(BITMAPINFOHEADER) + colors * 4 + outStride * rows;
    HDIB dib = fw::GlobalAlloc(fw::GMEM_MOVEABLE, static_cast<size_t>(total));
    if (!dib) return nullptr;
    bool ok = true;
    {
        // This scope ends the lock before the memory is freed or handed out.
        fw::GlobalLockScope lock(dib);
        unsigned char* out = lock.bytes();
        ok = out != nullptr;
        if (ok) {
            BITMAPINFOHEADER info{};
            info.biSize = sizeof info;
            info.biWidth = width;
            info.biHeight = height;
            info.biPlanes = 1;
            info.biBitCount = static_cast<uint16_t>(outBits);
            info.biCompression = BI_RGB;
            info.biSizeImage = static_cast<uint32_t>(outStride * rows);
            info.biClrUsed = static_cast<uint32_t>(colors);
            std::memcpy(out, &info, sizeof info);
            unsigned char* palette = out + sizeof info;
            // The palette follows the file's own header, which may be longer than the 40 bytes
            // written here.
            if (colors) ok = source.ReadAt(paletteOffset, palette, static_cast<size_t>(colors * 4));
            unsigned char* pixels = palette + colors * 4;
            if (ok && bits != 32)
                ok = source.ReadAt(dataOffset, pixels, static_cast<size_t>(imageBytes));
            else if (ok) {
                // The fourth byte of each pixel is dropped: pixel 2 moves from bytes 8 to 10 of
                // the source row to bytes 6 to 8. Row by row, because the two strides differ.
                std::vector<unsigned char> row(static_cast<size_t>(stride));
                for (uint64_t y = 0; ok && y < rows; ++y) {
                    ok = source.ReadAt(dataOffset + y * stride, row.data(), row.size());
                    unsigned char* dst = pixels + y * outStride;
                    for (int32_t x = 0; ok && x < width; ++x) std::memcpy(dst + x * 3, row.data() + x * 4, 3);
                }
            }
        }
    }
    if (!ok) return fw::GlobalFree(dib);
    return dib;
}

} // namespace

HDIB ReadBmpFile(const std::filesystem::path& file)
{
    uint64_t fileSize = 0;
    if (!IsRegularFile(file, fileSize)) return nullptr;
    FilePtr f(std::fopen(file.c_str(), "rb"));
    if (!f) return nullptr;
    FileSource source(f.get());
    return ReadBmp(source, fileSize);
}

HDIB ReadBmpImage(const unsigned char* data, size_t size)
{
    if (!data) return nullptr;
    MemorySource source(data, size);
    return ReadBmp(source, size);
}

HDIB ReadPictureFile(const std::filesystem::path& file)
{
    uint64_t size = 0;
    if (!IsRegularFile(file, size) || size < 2) return nullptr;
    unsigned char magic[2] = {};
    {
        // The inner scope closes the file before it is opened again by the reader chosen below.
        FilePtr f(std::fopen(file.c_str(), "rb"));
        if (!f || std::fread(magic, 1, 2, f.get()) != 2) return nullptr;
    }
    if (magic[0] == 'B' && magic[1] == 'M') return ReadBmpFile(file);
    return LoadPictureDib(file);
}

} // namespace Zeichna
