/*
 * Writes a binary document file through a memory window that stands for the end of the file, while
 * everything before it is already on disc. Write fills the window, DumpToFile appends it to the
 * disc file and moves the window start on, and GrowFile makes reserved memory usable as it is
 * needed. A disc position below the window start means that a Seek went back into the disc part,
 * and the next Write overwrites there first. Data still in the window needs Flush or Close to
 * reach the disc.
 */
#include "zeichna/document/BinOutputFile.h"

#include "platform/fw/BitmapInfo.h"
#include "platform/fw/CodePage.h"
#include "rastex/Dib.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace Zeichna {

namespace {

uint64_t RoundUp(uint64_t v, uint64_t step)
{
    return (v + step - 1) / step * step;
}

template <class T>
void PutLE(unsigned char* out, T v)
{
    std::memcpy(out, &v, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) std::reverse(out, out + sizeof(T));
}

} // namespace

CBinOutputFile::CBinOutputFile() : CBinOutputFile(4096, 65536) {}

// Reserves address space that cannot be touched until GrowFile opens it. If the system refuses,
// half the size is tried, down to 65536 bytes. A buffer size of 100000 is first rounded up to
// 131072.
CBinOutputFile::CBinOutputFile(uint32_t growBytes, uint32_t bufferSize)
{
    m_nGrowBytes = RoundUp(growBytes, 4096);
    uint64_t reservation = RoundUp(bufferSize, 65536);
    while (reservation >= 65536) {
        void* p = ::mmap(nullptr, reservation, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p != MAP_FAILED) {
            m_lpBuffer = static_cast<unsigned char*>(p);
            m_nReserved = reservation;
            return;
        }
        reservation /= 2;
    }
    throw fw::MemoryException();
}

// Frees the memory without writing it out: bytes that were not dumped are lost here.
CBinOutputFile::~CBinOutputFile()
{
    Free();
}

void CBinOutputFile::Free()
{
    if (m_lpBuffer) ::munmap(m_lpBuffer, m_nReserved);
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nPosition = m_nFileSize = 0;
}

void CBinOutputFile::BadSeek() const
{
    throw fw::FileException(fw::FileException::badSeek, -1, m_strFileName);
}

// In the disc part the disc file's own position counts, otherwise the place in the window.
uint64_t CBinOutputFile::GetPosition() const
{
    return m_nDiscPos < m_nWindowStart ? m_nDiscPos : m_nWindowStart + m_nPosition;
}

uint64_t CBinOutputFile::GetLength() const
{
    return m_nWindowStart + m_nFileSize;
}

void CBinOutputFile::SetFilePath(const wchar_t* path)
{
    if (!path) throw fw::InvalidArgException();
    m_strFileName = path;
}

// Just keeps the name. The disc file is created when data first has to leave the window, so a bad
// path shows up there as an exception.
bool CBinOutputFile::Open(const std::wstring& path, unsigned, fw::FileException*)
{
    m_strFileName = path;
    return true;
}

uint32_t CBinOutputFile::Read(void*, uint32_t)
{
    return 0;
}

void CBinOutputFile::GrowFile(uint64_t needed)
{
    if (needed <= m_nBufferSize) return;
    if (m_nGrowBytes == 0 || !m_lpBuffer || needed > m_nReserved) throw fw::MemoryException();
    // Growth goes in whole steps: from 4096 to a need of 10000 with steps of 4096 takes 2 steps
    // and gives 12288.
    const uint64_t steps = (needed - m_nBufferSize + m_nGrowBytes - 1) / m_nGrowBytes;
    const uint64_t newSize = std::min(m_nBufferSize + steps * m_nGrowBytes, m_nReserved);
    const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
    // mprotect needs a page-aligned start, and pages may be larger than the growth step, so the
    // range is widened to whole pages. Pages already open just get the same access again.
    const uint64_t from = m_nBufferSize / page * page;
    const uint64_t to = std::min(RoundUp(newSize, page), m_nReserved);
    if (::mprotect(m_lpBuffer + from, to - from, PROT_READ | PROT_WRITE) != 0) throw fw::MemoryException();
    m_nBufferSize = newSize;
}

void CBinOutputFile::CopyToBuffer(const unsigned char* data, uint64_t count)
{
    GrowFile(m_nPosition + count);
    std::memcpy(m_lpBuffer + m_nPosition, data, count);
    m_nPosition += count;
    m_nFileSize = std::max(m_nFileSize, m_nPosition);
}

void CBinOutputFile::DumpToFile()
{
    // An empty window creates no disc file.
    if (m_nFileSize == 0) return;
    if (m_nWindowStart == 0 && !m_DiscFile.IsOpen()) {
        fw::FileException error;
        if (!m_DiscFile.Open(m_strFileName, fw::CFile::modeCreate | fw::CFile::modeWrite | fw::CFile::shareExclusive,
                             &error))
            throw error;
    }
    // After a seek back into the disc part the disc file stands elsewhere.
    if (m_nDiscPos != m_nWindowStart && m_DiscFile.Seek(static_cast<int64_t>(m_nWindowStart), begin) != m_nWindowStart)
        BadSeek();
    uint64_t done = 0;
    while (done < m_nFileSize) {
        // Write takes a 32-bit count, but a buffer size near the 32-bit limit rounds up to 4 GiB,
        // which would become 0. Hence the pieces of at most 1 GiB.
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(m_nFileSize - done, 0x40000000u));
        m_DiscFile.Write(m_lpBuffer + done, n);
        done += n;
    }
    m_nWindowStart += m_nFileSize;
    m_nDiscPos = m_nWindowStart;
    m_nPosition = m_nFileSize = 0;
}

// With 65536 bytes reserved and the position at 65000, 1000 bytes split into 536 that fill the
// window and 464 that start the next one after the dump. Of 5000 bytes, the remaining 4464 go
// directly to disc.
void CBinOutputFile::Write(const void* data, uint32_t count)
{
    if (count == 0) return;
    const auto* in = static_cast<const unsigned char*>(data);
    uint64_t left = count;
    // Overwrites the disc part up to the window start at most; the rest continues at the front of
    // the buffer, where Seek has put the position.
    if (m_nDiscPos < m_nWindowStart) {
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(m_nWindowStart - m_nDiscPos, left));
        m_DiscFile.Write(in, n);
        m_nDiscPos += n;
        in += n;
        left -= n;
    }
    if (left > 0 && m_nPosition < m_nReserved) {
        const uint64_t n = std::min(m_nReserved - m_nPosition, left);
        CopyToBuffer(in, n);
        in += n;
        left -= n;
    }
    if (left > 0) {
        // A seek may have left the position behind the data: the gap goes to disc too.
        m_nFileSize = std::max(m_nFileSize, m_nPosition);
        DumpToFile();
        if (left > std::min<uint64_t>(m_nReserved, 1024)) {
            if (!m_DiscFile.IsOpen()) {
                fw::FileException error;
                if (!m_DiscFile.Open(m_strFileName,
                                     fw::CFile::modeCreate | fw::CFile::modeWrite | fw::CFile::shareExclusive, &error))
                    throw error;
            }
            m_DiscFile.Write(in, static_cast<uint32_t>(left));
            m_nWindowStart += left;
            m_nDiscPos = m_nWindowStart;
        } else {
            CopyToBuffer(in, left);
        }
    }
}

uint64_t CBinOutputFile::Seek(int64_t offset, unsigned from)
{
    const uint64_t current = GetPosition();
    int64_t target;
    switch (from) {
    case begin: target = offset; break;
    case CFile::current: target = static_cast<int64_t>(current) + offset; break;
    case end: target = static_cast<int64_t>(m_nWindowStart + m_nFileSize) + offset; break;
    default: return current;
    }
    if (target < 0) BadSeek();
    const auto utarget = static_cast<uint64_t>(target);
    if (utarget < m_nWindowStart) {
        if (m_DiscFile.Seek(target, begin) != utarget) BadSeek();
        m_nDiscPos = utarget;
        m_nPosition = 0;
        return utarget;
    }
    if (m_nDiscPos < m_nWindowStart) {
        // The disc file has to stand at its end again before it is appended to. A different length
        // means that it no longer matches the window.
        if (m_DiscFile.Seek(0, end) != m_nWindowStart) BadSeek();
        m_nDiscPos = m_nWindowStart;
    }
    const uint64_t inBuffer = utarget - m_nWindowStart;
    // A gap has to fit into the reserved memory. It adds to the length once something is written
    // behind it.
    if (inBuffer > m_nReserved) BadSeek();
    if (inBuffer > m_nFileSize) {
        // The committed memory may hold bytes of an earlier window: a gap reads as zeros.
        GrowFile(inBuffer);
        std::memset(m_lpBuffer + m_nFileSize, 0, inBuffer - m_nFileSize);
    }
    m_nPosition = inBuffer;
    return utarget;
}

void CBinOutputFile::Flush()
{
    DumpToFile();
    if (m_DiscFile.IsOpen()) m_DiscFile.Flush();
}

// If the dump throws, the disc file stays open and the buffer stays allocated, so Abort can still
// clean up.
void CBinOutputFile::Close()
{
    DumpToFile();
    if (m_DiscFile.IsOpen()) m_DiscFile.Close();
    Free();
}

void CBinOutputFile::Abort()
{
    m_DiscFile.Abort();
    Free();
}

// Closes without dumping and keeps the window's bytes. With the start back at 0, the next dump
// creates the file anew and writes from its beginning.
void CBinOutputFile::CloseDiscFile()
{
    if (m_DiscFile.IsOpen()) m_DiscFile.Close();
    m_nWindowStart = m_nDiscPos = 0;
}

void CBinOutputFile::WriteColor(uint32_t color)
{
    const unsigned char b[3] = {static_cast<unsigned char>(color & 0xFF),
                                static_cast<unsigned char>((color >> 8) & 0xFF),
                                static_cast<unsigned char>((color >> 16) & 0xFF)};
    Write(b, 3);
}

void CBinOutputFile::WriteVector(const Tensa::Vector3d& v)
{
    dWrite(v.x);
    dWrite(v.y);
    dWrite(v.z);
}

void CBinOutputFile::WriteMatrix(const Tensa::Matrix3d& m)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) dWrite(m.m[r][c]);
}

void CBinOutputFile::WriteString(const std::string& s)
{
    // The count is a signed 32-bit value: a longer text cannot be stored.
    if (s.size() > static_cast<size_t>(INT32_MAX)) throw fw::InvalidArgException();
    lWrite(static_cast<int32_t>(s.size()));
    Write(s.data(), static_cast<uint32_t>(s.size()));
}

// Encoding comes first because the stored count is in bytes, which may differ from the number of
// wide characters.
void CBinOutputFile::WriteString(const std::wstring& s)
{
    WriteString(fw::EncodeCodePage(s, fw::GetAnsiCodePage()));
}

// A null pointer is stored like an empty text: a count of 0 and nothing behind it.
void CBinOutputFile::WriteString(const wchar_t* s)
{
    WriteString(s ? std::wstring(s) : std::wstring());
}

// Puts a 14-byte file header before the block, which is the form ReadDIB expects. A null handle
// writes nothing at all.
void CBinOutputFile::WriteDIB(fw::HGLOBAL dib)
{
    if (!dib) return;
    const uint64_t size = fw::GlobalSize(dib);
    if (size < sizeof(BITMAPINFOHEADER) || size + 14 > UINT32_MAX) throw fw::InvalidArgException();
    fw::GlobalLockScope lock(dib);
    BITMAPINFOHEADER header;
    std::memcpy(&header, lock.get(), sizeof header);
    const uint64_t entries = GetColorsInPalette(&header);
    unsigned char fileHeader[14];
    fileHeader[0] = 'B';
    fileHeader[1] = 'M';
    PutLE(fileHeader + 2, static_cast<uint32_t>(size + 14));
    PutLE(fileHeader + 6, uint16_t{0});
    PutLE(fileHeader + 8, uint16_t{0});
    // The pixels start after 14 + 40 bytes and the colour table: 256 entries give 54 + 1024 =
    // 1078.
    PutLE(fileHeader + 10, static_cast<uint32_t>(54 + 4 * entries));
    Write(fileHeader, 14);
    Write(lock.get(), static_cast<uint32_t>(size));
}

} // namespace Zeichna
