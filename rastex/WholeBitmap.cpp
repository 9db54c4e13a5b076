/*
 * Builds new global memory blocks, each a 40-byte header, a colour table and pixel rows, from a
 * given block or from a size alone. Apart from the plain copy, the functions check what they were
 * given, work out stride and size, allocate, and then lock the blocks to copy or fill them.
 * Sources are read and never written. The caller gets the new handle, or null after a warning.
 * Run-length data goes through RunDecoder, whose read position, row and column carry the decoding
 * from one code to the next.
 */
#include "rastex/WholeBitmap.h"

#include "rastex/DibAccess.h"

#include <algorithm>
#include <cstring>

using rastex::Warn;

namespace {

// Writes the pixels of run-length data into rows of the target. Pixels past
// the end of a row are dropped; an end of line or a delta past the last row
// ends decoding, and nothing is read past the end of the data.
class RunDecoder {
public:
    // Keeps the pointers without copying or owning anything, so both blocks must stay locked until
    // Decode returns. The target needs stride times height bytes. A bits value of 8 means one byte
    // per pixel; the other case is treated as two pixels per byte.
    RunDecoder(const uint8_t* data, uint64_t size, uint8_t* rows, uint64_t stride, uint64_t width, uint64_t height,
               unsigned bits)
        : m_data(data), m_size(size), m_rows(rows), m_stride(stride), m_width(width), m_height(height), m_bits(bits)
    {}

    // Reads the data in byte pairs: a first byte above 0 is a run, a 0 makes the second byte an
    // escape code or a count of literal pixels. With 8 bits, 03 07 00 00 writes three pixels of 7
    // and goes to the start of the next row. Every pass uses up at least its pair, so the loop
    // ends on any input.
    void Decode()
    {
        while (m_row < m_height && m_at + 2 <= m_size) {
            const uint8_t count = m_data[m_at], value = m_data[m_at + 1];
            m_at += 2;
            if (count > 0) {
                Run(count, value);
                continue;
            }
            if (value == 0) {
                ++m_row;
                m_t = 0;
            } else if (value == 1) {
                return;
            } else if (value == 2) {
                if (m_at + 2 > m_size) return;
                // A delta moves the position without writing, so the pixels it skips keep what the
                // target held. The loop tests the new row before anything is written there.
                m_t += m_data[m_at];
                m_row += m_data[m_at + 1];
                m_at += 2;
            } else {
                Absolute(value);
            }
        }
    }

private:
    uint8_t* Row() const { return m_rows + m_stride * m_row; }
    // Tests the column only. The row is known to be inside, because Decode checks it before each
    // pair and neither Run nor Absolute changes it.
    bool Inside(uint64_t t) const { return t < m_width && (m_bits == 8 ? t : t / 2) < m_stride; }

    void PutNibble(uint64_t t, uint8_t p)
    {
        if (!Inside(t)) return;
        uint8_t& b = Row()[t / 2];
        // The left pixel of a byte clears the right one, so pixels must be written from left to
        // right. Putting 0xA at column 4 makes byte 2 0xA0, and 0x5 at column 5 then makes it
        // 0xA5.
        b = t % 2 == 0 ? uint8_t(p << 4) : uint8_t(b | (p & 0x0F));
    }

    void Run(unsigned count, uint8_t value)
    {
        for (unsigned i = 0; i < count; ++i, ++m_t) {
            if (m_bits == 8) {
                if (Inside(m_t)) Row()[m_t] = value;
            } else {
                // The two nibbles alternate from the start of the run, not by column: count 3 with
                // value 0x12 at column 5 writes 1, 2, 1.
                PutNibble(m_t, i % 2 == 0 ? value >> 4 : value & 0x0F);
            }
        }
    }

    void Absolute(unsigned pixels)
    {
        const uint64_t bytes = m_bits == 8 ? pixels : (pixels + 1) / 2;
        // Literal pixels fill an even number of bytes in the data. Five 4-bit pixels take 3 bytes
        // and one of padding, which must be skipped or the next pair would be read one byte off.
        const uint64_t padded = bytes + bytes % 2;
        const uint64_t available = std::min<uint64_t>(bytes, m_size - m_at);
        const uint8_t* src = m_data + m_at;
        if (m_bits == 8) {
            for (uint64_t i = 0; i < available; ++i, ++m_t)
                if (Inside(m_t)) Row()[m_t] = src[i];
        } else if (m_t % 2 == 0) {
            // From an even column the source nibbles line up with the target's, so whole bytes are
            // copied.
            for (uint64_t i = 0; i < available; ++i, m_t += 2)
                if (Inside(m_t)) Row()[m_t / 2] = src[i];
            // The last byte of an odd count holds one pixel but moved the column by two. Five
            // pixels from column 0 reach 6 and are set back to 5, where the next pixel replaces
            // the spare nibble.
            m_t -= (pixels % 2) && available == bytes ? 1 : 0;
        } else {
            // From an odd column each source byte straddles two target bytes, so the nibbles are
            // placed one at a time.
            for (uint64_t i = 0; i < pixels && i / 2 < available; ++i, ++m_t)
                PutNibble(m_t, i % 2 == 0 ? src[i / 2] >> 4 : src[i / 2] & 0x0F);
        }
        m_at = std::min<uint64_t>(m_at + padded, m_size);
    }

    const uint8_t* m_data;
    uint64_t m_size;
    uint8_t* m_rows;
    uint64_t m_stride, m_width, m_height;
    unsigned m_bits;
    uint64_t m_at = 0, m_row = 0, m_t = 0;
};

} // namespace

// Copies the block by its size without looking at the header, so run-length and OS/2 bitmaps are
// copied too.
HDIB CopyDIB(HDIB dib)
{
    if (!dib) {
        Warn(L"CopyDIB: Keine DIB vorhanden!");
        return nullptr;
    }
    const size_t size = fw::GlobalSize(dib);
    HDIB copy = fw::GlobalAlloc(fw::GHND, size);
    if (!copy) {
        Warn(L"CopyDIB: Out of memory!");
        return nullptr;
    }
    fw::GlobalLockScope from(dib), to(copy);
    if (from.get()) std::memcpy(to.get(), from.get(), size);
    return copy;
}

HDIB SmallSizeDIB(HDIB dib)
{
    BITMAPINFOHEADER h;
    if (!dib || !rastex::ReadHeader(dib, h)) {
        Warn(L"SmallSizeDIB: No DIB!");
        return nullptr;
    }
    if (h.biSize != 40) {
        Warn(L"SmallSizeDIB: Keine Unterstützung für OS/2-Bitmaps!");
        return nullptr;
    }
    if (rastex::IsCompressed(h)) {
        Warn(L"SmallSizeDIB: Es liegt eine RLE-DIB vor!");
        return nullptr;
    }
    const rastex::Layout src = rastex::LayoutOf(h);
    BITMAPINFOHEADER n{};
    n.biSize = 40;
    // Odd sizes are rounded down: 101 columns become 50.
    n.biWidth = int32_t(src.width / 2);
    n.biHeight = int32_t(src.rows / 2);
    n.biPlanes = 1;
    n.biBitCount = h.biBitCount;
    const uint64_t stride = rastex::Stride(uint64_t(n.biWidth), n.biBitCount);
    n.biSizeImage = uint32_t(stride * uint64_t(n.biHeight));
    n.biXPelsPerMeter = h.biXPelsPerMeter;
    n.biYPelsPerMeter = h.biYPelsPerMeter;
    n.biClrUsed = n.biClrImportant = uint32_t(src.colors);
    // A source block too short for its own layout gives no new bitmap, which keeps the row loop
    // from reading past it. It is reported with the same message as a failed allocation.
    HDIB out = rastex::BlockHolds(dib, src) ? rastex::NewDib(n, src.colors) : nullptr;
    if (!out) {
        Warn(L"SmallSizeDIB: Out of memory!");
        return nullptr;
    }
    fw::GlobalLockScope from(dib), to(out);
    if (h.biBitCount != 24) std::memcpy(to.bytes() + 40, from.bytes() + 40, 4 * src.colors);
    const uint8_t* s = from.bytes() + src.pixelOffset;
    uint8_t* d = to.bytes() + 40 + 4 * src.colors;
    const uint64_t w = uint64_t(n.biWidth);
    for (uint64_t i = 0; i < uint64_t(n.biHeight); ++i) {
        const uint8_t* srow = s + src.stride * (2 * i);
        uint8_t* drow = d + stride * i;
        switch (h.biBitCount) {
        case 1:
            for (uint64_t k = 0; k < w / 8; ++k) {
                const uint8_t a = srow[2 * k], b = srow[2 * k + 1];
                // Gathers bits 7, 5, 3 and 1 of two source bytes, which are pixels 0, 2, 4 and 6
                // of each, into one byte. With a = 0xAA and b = 0 the result is 0xF0.
                drow[k] = uint8_t((a & 0x80) | (a & 0x20) << 1 | (a & 0x08) << 2 | (a & 0x02) << 3 | (b & 0x80) >> 4 |
                                  (b & 0x20) >> 3 | (b & 0x08) >> 2 | (b & 0x02) >> 1);
            }
            break;
        case 4:
            // The high nibble is the even pixel of a byte, so 0x12 and 0x34 give 0x13.
            for (uint64_t k = 0; k < w / 2; ++k) drow[k] = uint8_t((srow[2 * k] & 0xF0) | srow[2 * k + 1] >> 4);
            break;
        case 8:
            for (uint64_t j = 0; j < w; ++j) drow[j] = srow[2 * j];
            break;
        case 24:
            for (uint64_t j = 0; j < w; ++j) std::memcpy(drow + 3 * j, srow + 6 * j, 3);
            break;
        default: break; // 16 and 32 bits stay 0
        }
    }
    return out;
}

HDIB CreateEmptyDIB(HDIB model, unsigned width, unsigned height)
{
    BITMAPINFOHEADER m;
    if (!model || !rastex::ReadHeader(model, m)) {
        Warn(L"Empty: Keine DIB vorhanden!");
        return nullptr;
    }
    if (m.biSize != 40) {
        Warn(L"Empty: OS/2-Bitmaps not supported!");
        return nullptr;
    }
    if (rastex::IsCompressed(m)) {
        Warn(L"Empty: RLE-Bitmaps not supported!");
        return nullptr;
    }
    const uint64_t colors = GetColorsInPalette(&m);
    BITMAPINFOHEADER h = m;
    h.biWidth = int32_t(width);
    h.biHeight = int32_t(height);
    h.biCompression = BI_RGB;
    const uint64_t pixels = rastex::Stride(width, m.biBitCount) * height;
    h.biSizeImage = uint32_t(pixels);
    h.biClrUsed = uint32_t(colors);
    // The header holds signed 32-bit sizes, and the model's block must really contain the table
    // that is copied below.
    const bool fits = width <= INT32_MAX && height <= INT32_MAX && fw::GlobalSize(model) >= 40 + 4 * colors;
    HDIB out = fits ? rastex::NewDib(h, colors) : nullptr;
    if (!out) {
        Warn(L"Out of memory!");
        return nullptr;
    }
    fw::GlobalLockScope from(model), to(out);
    std::memcpy(to.bytes() + 40, from.bytes() + 40, 4 * colors);
    // At 24 bits this is white; with a colour table it selects the highest index, such as 15 at 4
    // bits, whatever colour stands there.
    std::memset(to.bytes() + 40 + 4 * colors, 0xFF, pixels);
    return out;
}

HDIB CreateEmptyDIB_RGB(unsigned width, unsigned height)
{
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = int32_t(width);
    h.biHeight = int32_t(height);
    h.biPlanes = 1;
    h.biBitCount = 24;
    const uint64_t pixels = rastex::Stride(width, 24) * height;
    h.biSizeImage = uint32_t(pixels);
    h.biXPelsPerMeter = h.biYPelsPerMeter = rastex::kDefaultPelsPerMeter;
    HDIB out = width <= INT32_MAX && height <= INT32_MAX ? rastex::NewDib(h, 0) : nullptr;
    if (!out) {
        Warn(L"Out of memory!");
        return nullptr;
    }
    fw::GlobalLockScope to(out);
    std::memset(to.bytes() + 40, 0xFF, pixels);
    return out;
}

HDIB RLEtoDIB(HDIB dib)
{
    BITMAPINFOHEADER h;
    if (!dib || !rastex::ReadHeader(dib, h)) {
        Warn(L"RLEtoDIB: No DIB!");
        return nullptr;
    }
    if (h.biSize != 40) {
        Warn(L"RLEtoDIB: OS/2-Bitmaps not supported!");
        return nullptr;
    }
    if (!rastex::IsCompressed(h)) {
        Warn(L"RLEtoDIB: No RLE-Bitmap!");
        return nullptr;
    }
    const rastex::Layout src = rastex::LayoutOf(h);
    BITMAPINFOHEADER n{};
    n.biSize = 40;
    n.biWidth = h.biWidth;
    n.biHeight = h.biHeight;
    n.biPlanes = 1;
    n.biBitCount = h.biBitCount;
    const uint64_t stride = rastex::Stride(src.width, h.biBitCount);
    n.biSizeImage = uint32_t(stride * src.rows);
    n.biXPelsPerMeter = n.biYPelsPerMeter = rastex::kDefaultPelsPerMeter;
    n.biClrUsed = uint32_t(src.colors);
    // Room for the whole table of the depth, as the library always made it.
    const uint64_t tableRoom = std::max<uint64_t>(src.colors, h.biBitCount <= 8 ? 1u << h.biBitCount : 0);
    const uint64_t blockSize = fw::GlobalSize(dib);
    HDIB out = nullptr;
    // The second test also keeps the subtraction for the data size below from wrapping around.
    if (rastex::FitsImageSize(stride * src.rows) && src.pixelOffset <= blockSize) {
        out = rastex::NewDib(n, tableRoom);
    }
    if (!out) {
        Warn(L"RLEtoDIB: Out of memory!");
        return nullptr;
    }
    fw::GlobalLockScope from(dib), to(out);
    std::memcpy(to.bytes() + 40, from.bytes() + 40, 4 * src.colors);
    const uint64_t dataSize = std::min<uint64_t>(h.biSizeImage, blockSize - src.pixelOffset);
    // The pixels start right behind the table entries in use, in keeping with biClrUsed, and not
    // behind the larger room reserved for a full table.
    RunDecoder decoder(from.bytes() + src.pixelOffset, dataSize, to.bytes() + 40 + 4 * src.colors, stride, src.width,
                       src.rows, h.biBitCount == 8 ? 8 : 4);
    decoder.Decode();
    return out;
}
