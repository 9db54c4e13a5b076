/*
 * Reads a binary document file through one buffer that mirrors a window of the disc file, and
 * loads Windows bitmaps out of a file object. Open sizes the buffer. Small reads are served from
 * it, Refill slides the window on, and large reads bypass it into the caller's memory. Window
 * start, buffer position and fill have to change together, because GetPosition and Seek are worked
 * out from them. The bitmap functions need just length, position, read and seek, so the reader can
 * pass itself to them.
 */
#include "zeichna/document/BinInputFile.h"

#include "platform/fw/BitmapInfo.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/HugePages.h"
#include "platform/fw/ProgressReport.h"
#include "rastex/Dib.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>

namespace Zeichna {

namespace {

template <class T>
T GetLE(const unsigned char* in)
{
    unsigned char b[sizeof(T)];
    std::memcpy(b, in, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) std::reverse(b, b + sizeof(T));
    T v;
    std::memcpy(&v, b, sizeof(T));
    return v;
}

} // namespace

std::wstring ReadCancelledException::GetErrorMessage() const
{
    return L"The reading was cancelled.";
}

// Runs before the disc read and before Refill moves anything, so a cancel leaves the window and
// the position in step.
void CBinInputFile::AskProgress()
{
    if (m_pProgress && m_pProgress->Step(m_nDiscPos, m_nFileLength)) throw ReadCancelledException();
}

void CBinInputFile::BadSeek() const
{
    throw fw::FileException(fw::FileException::badSeek, -1, m_strFileName);
}

void CBinInputFile::SetFilePath(const wchar_t* path)
{
    if (!path) throw fw::InvalidArgException();
    m_strFileName = path;
}

bool CBinInputFile::Open(const std::wstring& path, unsigned, fw::FileException* error)
{
    Close();
    m_strFileName = path;
    fw::FileException local;
    if (!m_DiscFile.Open(path, fw::CFile::modeRead | fw::CFile::shareDenyWrite, error ? error : &local)) return false;
    m_nFileLength = m_DiscFile.GetLength();
    // The buffer is no larger than the file: with the default size a 300-byte file gets 300 bytes,
    // and an empty file gets no buffer.
    SetLength(std::min(m_nRequested, m_nFileLength));
    return true;
}

void CBinInputFile::SetLength(uint64_t capacity)
{
    // The old block goes before the new one is requested, and the capacity is 0 meanwhile, so a
    // failed allocation leaves a null buffer with a matching capacity.
    m_lpBuffer.reset();
    m_nCapacity = 0;
    if (capacity) {
        try {
            m_lpBuffer = decltype(m_lpBuffer)(fw::HugeBlockAllocator<unsigned char>().allocate(capacity),
                                              fw::HugeBlockDeleter<unsigned char>{capacity});
        } catch (const std::bad_alloc&) {
            throw fw::MemoryException();
        }
    }
    m_nCapacity = capacity;
    m_nPosition = m_nFill = 0;
}

// The comparison keeps the unsigned subtraction from wrapping to a huge count.
uint64_t CBinInputFile::GetRemaining() const
{
    const uint64_t pos = GetPosition();
    return m_nFileLength > pos ? m_nFileLength - pos : 0;
}

void CBinInputFile::Refill()
{
    AskProgress();
    // The bytes not yet taken move to the front and the file is read on
    // behind them, so that no byte comes from the disc file twice.
    const uint64_t kept = m_nFill - m_nPosition;
    if (kept && m_nPosition) std::memmove(m_lpBuffer.get(), m_lpBuffer.get() + m_nPosition, kept);
    // The disc file stands behind the last byte fetched, so the window starts that many kept bytes
    // earlier. With 100 bytes filled, 90 taken and the disc at 100, 10 bytes move and the window
    // starts at 90.
    m_nWindowStart = m_nDiscPos - kept;
    const uint32_t n =
        m_nCapacity > kept ? m_DiscFile.Read(m_lpBuffer.get() + kept, static_cast<uint32_t>(m_nCapacity - kept)) : 0;
    m_nPosition = 0;
    m_nFill = kept + n;
    m_nDiscPos += n;
    m_nWindowEnd = m_nDiscPos;
}

// Takes what the buffer holds, then gets the rest by a direct read or by one Refill. A result
// below count means that the disc file gave no more.
uint32_t CBinInputFile::Read(void* data, uint32_t count)
{
    if (count == 0 || !m_DiscFile.IsOpen()) return 0;
    auto* out = static_cast<unsigned char*>(data);
    uint64_t done = std::min<uint64_t>(m_nFill - m_nPosition, count);
    if (done) std::memcpy(out, m_lpBuffer.get() + m_nPosition, done);
    m_nPosition += done;
    const uint64_t left = count - done;
    if (left == 0) return count;
    // A large rest goes straight to the caller, which saves a copy. Without a buffer the limit is
    // 0, so Refill is not used here.
    if (left > std::min<uint64_t>(m_nCapacity, 2048)) {
        AskProgress();
        const uint32_t n = m_DiscFile.Read(out + done, static_cast<uint32_t>(left));
        m_nDiscPos += n;
        // The bytes just read are not in the buffer, so the window becomes empty at the new disc
        // position; otherwise Seek would find stale bytes in it.
        m_nPosition = m_nFill = 0;
        m_nWindowStart = m_nWindowEnd = m_nDiscPos;
        return static_cast<uint32_t>(done + n);
    }
    Refill();
    const uint64_t n = std::min(left, m_nFill);
    if (n) std::memcpy(out + done, m_lpBuffer.get(), n);
    m_nPosition = n;
    return static_cast<uint32_t>(done + n);
}

void CBinInputFile::Write(const void*, uint32_t) {}

// An unknown origin moves nothing and returns the current position. A target equal to the file
// length is allowed.
uint64_t CBinInputFile::Seek(int64_t offset, unsigned from)
{
    const uint64_t current = GetPosition();
    int64_t target;
    switch (from) {
    case begin: target = offset; break;
    case CFile::current: target = static_cast<int64_t>(current) + offset; break;
    case end: target = static_cast<int64_t>(m_nFileLength) + offset; break;
    default: return current;
    }
    if (target < 0 || static_cast<uint64_t>(target) > m_nFileLength) BadSeek();
    const auto utarget = static_cast<uint64_t>(target);
    // The window end counts as inside: the position then equals the fill, and the next read
    // refills from the disc file, which already stands there.
    if (utarget >= m_nWindowStart && utarget <= m_nWindowEnd) {
        m_nPosition = utarget - m_nWindowStart;
        return utarget;
    }
    if (m_DiscFile.Seek(target, begin) != utarget) BadSeek();
    m_nWindowStart = m_nWindowEnd = m_nDiscPos = utarget;
    m_nPosition = m_nFill = 0;
    return utarget;
}

// Zeroes the window and the length, so position and length both report 0. The counts of short and
// non-finite reads are kept, as is the progress pointer.
void CBinInputFile::Close()
{
    if (m_DiscFile.IsOpen()) m_DiscFile.Close();
    m_nWindowStart = m_nWindowEnd = m_nDiscPos = m_nFileLength = 0;
    m_nPosition = m_nFill = m_nCapacity = 0;
    m_lpBuffer.reset();
}

void CBinInputFile::Abort()
{
    m_DiscFile.Abort();
    m_nWindowStart = m_nWindowEnd = m_nDiscPos = m_nFileLength = 0;
    m_nPosition = m_nFill = m_nCapacity = 0;
    m_lpBuffer.reset();
}

// Lends out buffer memory instead of copying and moves the position past it. The pointers hold
// until the next Refill, SetLength, Close or Abort. A count above the capacity gets fewer bytes,
// so the caller must use the returned number.
uint32_t CBinInputFile::GetBufferPtr(unsigned command, uint32_t count, void** start, void** end)
{
    if (command == bufferCheck) return 1;
    if (!start || !end) return 0;
    if (m_nFill - m_nPosition < count) Refill();
    const uint64_t n = std::min<uint64_t>(count, m_nFill - m_nPosition);
    *start = m_lpBuffer.get() + m_nPosition;
    *end = m_lpBuffer.get() + m_nPosition + n;
    m_nPosition += n;
    return static_cast<uint32_t>(n);
}

// The bytes that are missing keep the zeros Get put there. As the low bytes come first, a 4-byte
// value cut after 34 12 reads as 0x1234.
void CBinInputFile::ReadCut(unsigned char* bytes, uint32_t count)
{
    if (Read(bytes, count) < count) ++m_nShortReads;
}

// The first byte lands in the lowest bits: 10 20 30 gives 0x302010.
uint32_t CBinInputFile::ReadColor()
{
    unsigned char b[3] = {};
    Read(b, 3);
    return b[0] | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16);
}

Tensa::Vector3d CBinInputFile::ReadVector()
{
    Tensa::Vector3d v;
    v.x = dRead();
    v.y = dRead();
    v.z = dRead();
    return v;
}

Tensa::Matrix3d CBinInputFile::ReadMatrix()
{
    Tensa::Matrix3d m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m.m[r][c] = dRead();
    return m;
}

uint32_t CBinInputFile::ReadString(std::string& s)
{
    s.clear();
    unsigned char countBytes[4] = {};
    const uint32_t got = Read(countBytes, 4);
    const int32_t n = GetLE<int32_t>(countBytes);
    if (got < 4) ++m_nShortReads;
    if (got < 4 || n <= 0) return got;
    // A damaged count must not make us allocate what the file cannot hold.
    const uint64_t take = std::min<uint64_t>(static_cast<uint64_t>(n), GetRemaining());
    if (take < static_cast<uint64_t>(n)) ++m_nShortReads;
    std::string bytes(take, '\0');
    const uint32_t read = Read(bytes.data(), static_cast<uint32_t>(take));
    bytes.resize(read);
    // Going through c_str() ends the text at the first zero byte. A count of 5 with "ab", a zero
    // and "cd" gives "ab", while the result is still 9 bytes consumed.
    s.assign(bytes.c_str());
    return 4 + read;
}

uint32_t CBinInputFile::ReadString(std::wstring& s)
{
    std::string bytes;
    const uint32_t consumed = ReadString(bytes);
    s = fw::DecodeCodePage(bytes, fw::GetAnsiCodePage());
    return consumed;
}

namespace {

// Bytes from the file's position to its end.
uint64_t Remaining(fw::CFile& file)
{
    const uint64_t length = file.GetLength();
    const uint64_t pos = file.GetPosition();
    return length > pos ? length - pos : 0;
}

// The result of ReadInfo. A null block means the bitmap was refused, whatever the other fields
// hold; otherwise the receiver owns the block.
struct DibLayout {
    fw::HGLOBAL block = nullptr;
    uint64_t entries = 0;
    uint64_t imageSize = 0;
};

// Builds a block with a 40-byte header and 4-byte colour entries from either header form, and
// leaves the file at the pixel rows. Sizes are checked against the file before memory is requested
// for them.
DibLayout ReadInfo(fw::CFile& file)
{
    DibLayout out;
    const uint64_t p = file.GetPosition();
    unsigned char fileHeader[14];
    if (file.Read(fileHeader, 14) != 14 || fileHeader[0] != 'B' || fileHeader[1] != 'M') return out;
    const uint32_t pixelOffset = GetLE<uint32_t>(fileHeader + 10);

    unsigned char raw[40] = {};
    const uint32_t got = file.Read(raw, 40);
    if (got < 4) return out;
    BITMAPINFOHEADER h{};
    bool core = false;
    const uint32_t headerSize = GetLE<uint32_t>(raw);
    if (headerSize == 12) {
        if (got < 12) return out;
        core = true;
        h.biSize = 40;
        h.biWidth = GetLE<uint16_t>(raw + 4);
        h.biHeight = GetLE<uint16_t>(raw + 6);
        h.biPlanes = GetLE<uint16_t>(raw + 8);
        h.biBitCount = GetLE<uint16_t>(raw + 10);
        h.biCompression = BI_RGB;
        h.biXPelsPerMeter = h.biYPelsPerMeter = 2953;
        // The 40-byte read ran past the 12-byte header, so the file goes back to the colour table
        // at 14 + 12 = 26.
        file.Seek(static_cast<int64_t>(p + 26), fw::CFile::begin);
    } else {
        if (headerSize != 40 || got < 40) return out;
        h.biSize = headerSize;
        h.biWidth = GetLE<int32_t>(raw + 4);
        h.biHeight = GetLE<int32_t>(raw + 8);
        h.biPlanes = GetLE<uint16_t>(raw + 12);
        h.biBitCount = GetLE<uint16_t>(raw + 14);
        h.biCompression = GetLE<uint32_t>(raw + 16);
        h.biSizeImage = GetLE<uint32_t>(raw + 20);
        h.biXPelsPerMeter = GetLE<int32_t>(raw + 24);
        h.biYPelsPerMeter = GetLE<int32_t>(raw + 28);
        h.biClrUsed = GetLE<uint32_t>(raw + 32);
        h.biClrImportant = GetLE<uint32_t>(raw + 36);
    }
    // A bitmap without pixels is no picture; its users divide by its sides.
    if (h.biWidth <= 0 || h.biHeight == 0) return out;

    // 64-bit throughout: top-down bitmaps have a negative height. A compressed
    // bitmap keeps its stored size, which may be far below the rows' size.
    if (h.biSizeImage == 0 || h.biCompression == BI_RGB) {
        // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words,
        // hence 16 bytes.
        const uint64_t stride = (static_cast<uint64_t>(h.biBitCount) * static_cast<uint64_t>(h.biWidth) + 31) / 32 * 4;
        const uint64_t rows = static_cast<uint64_t>(h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight);
        const uint64_t limit = file.GetLength();
        // Dividing the limit instead of multiplying the sides keeps the product below from
        // overflowing.
        if (rows != 0 && stride > limit / rows) return out;
        const uint64_t computed = stride * rows;
        if (computed > UINT32_MAX) return out;
        h.biSizeImage = static_cast<uint32_t>(computed);
    }
    out.imageSize = h.biSizeImage;

    const uint64_t entries = GetColorsInPalette(&h);
    const uint64_t entryBytes = core ? 3 : 4;
    if (entries > Remaining(file) / entryBytes) return out;
    if (h.biClrUsed == 0) h.biClrUsed = static_cast<uint32_t>(entries);

    fw::HGLOBAL block = fw::GlobalAlloc(fw::GHND, 40 + 4 * entries);
    if (!block) return out;
    bool tableRead = true;
    {
        // The inner scope ends the lock before the block is freed or handed on.
        fw::GlobalLockScope lock(block);
        unsigned char* dst = lock.bytes();
        std::memcpy(dst, &h, 40);
        unsigned char* table = dst + 40;
        const uint64_t tableBytes = entries * entryBytes;
        tableRead = !tableBytes || file.Read(table, static_cast<uint32_t>(tableBytes)) == tableBytes;
        if (tableRead && core) {
            // Widens the 3-byte entries in place, from the last to the first, so that no unread
            // entry is overwritten. Entry 1 moves from bytes 3-5 to 4-7; these overlap, which is
            // why its colours are held in locals first.
            for (uint64_t i = entries; i-- > 0;) {
                const unsigned char b = table[3 * i], g = table[3 * i + 1], r = table[3 * i + 2];
                table[4 * i] = b;
                table[4 * i + 1] = g;
                table[4 * i + 2] = r;
                table[4 * i + 3] = 0;
            }
        }
    }
    if (!tableRead) {
        fw::GlobalFree(block);
        return out;
    }
    // The offset counts from the signature at p, so a bitmap may lie in the middle of a stream.
    // With an offset of 0 the pixels follow the colour table.
    if (pixelOffset != 0) {
        if (p + pixelOffset > file.GetLength()) {
            fw::GlobalFree(block);
            return out;
        }
        file.Seek(static_cast<int64_t>(p + pixelOffset), fw::CFile::begin);
    }
    if (out.imageSize > Remaining(file)) {
        fw::GlobalFree(block);
        return out;
    }
    out.block = block;
    out.entries = entries;
    return out;
}

} // namespace

fw::HGLOBAL ReadDIBInfo(fw::CFile* file)
{
    if (!file) return nullptr;
    return ReadInfo(*file).block;
}

fw::HGLOBAL ReadDIB(fw::CFile* file)
{
    if (!file) return nullptr;
    DibLayout info = ReadInfo(*file);
    if (!info.block) return nullptr;
    const uint64_t headerAndTable = 40 + 4 * info.entries;
    // A failed GlobalReAlloc leaves the old block allocated, so it has to be freed here.
    fw::HGLOBAL block = fw::GlobalReAlloc(info.block, headerAndTable + info.imageSize, fw::GHND);
    if (!block) {
        fw::GlobalFree(info.block);
        return nullptr;
    }
    bool complete = true;
    if (info.imageSize) {
        fw::GlobalLockScope lock(block);
        complete = file->Read(lock.bytes() + headerAndTable, static_cast<uint32_t>(info.imageSize)) == info.imageSize;
    }
    if (!complete) return fw::GlobalFree(block);
    return block;
}

fw::HGLOBAL CBinInputFile::ReadDIBInfo()
{
    // The qualified name picks the free function, as the member would hide it. Its virtual reads
    // and seeks come back through this buffer.
    return Zeichna::ReadDIBInfo(this);
}

fw::HGLOBAL CBinInputFile::ReadDIB()
{
    return Zeichna::ReadDIB(this);
}

} // namespace Zeichna
