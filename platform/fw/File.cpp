/*
 * Implements file access over a POSIX descriptor and over a byte string in memory. The disc form
 * raises FileException when a system call fails, except in Open, which returns false and fills the
 * caller's exception object. Without an open descriptor, seeking, resizing and transfers raise
 * invalidFile, while position and length read as 0 and closing does nothing. The memory form does
 * not use the descriptor: it works without Open, IsOpen() stays false, and its data and position
 * survive Close.
 */
#include "platform/fw/File.h"

#include "platform/fw/CodePage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

CFile::~CFile()
{
    if (m_fd >= 0) ::close(m_fd);
}

void CFile::ThrowErrno(int err) const
{
    throw FileException(FileException::ErrnoToCause(err), err, m_strFileName);
}

uint64_t CFile::GetPosition() const
{
    if (m_fd < 0) return 0;
    const off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    if (pos < 0) ThrowErrno(errno);
    return static_cast<uint64_t>(pos);
}

void CFile::SetFilePath(const wchar_t* path)
{
    if (!path) throw InvalidArgException();
    m_strFileName = path;
}

bool CFile::Open(const std::wstring& path, unsigned flags, FileException* error)
{
    if (m_fd >= 0) Close();
    m_strFileName = path;
    // Keeps the descriptor from being inherited by programs started with exec.
    int oflags = O_CLOEXEC;
    // Only the two lowest bits choose the access; the share flags and typeBinary have no effect
    // here. modeCreate with modeWrite gives O_WRONLY, O_CREAT and O_TRUNC.
    switch (flags & 3) {
    case modeWrite: oflags |= O_WRONLY; break;
    case modeReadWrite: oflags |= O_RDWR; break;
    default: oflags |= O_RDONLY; break;
    }
    if (flags & modeCreate) {
        oflags |= O_CREAT;
        if (!(flags & modeNoTruncate)) oflags |= O_TRUNC;
    }
    const std::string native = ToUtf8(path);
    const int fd = ::open(native.c_str(), oflags, 0666);
    if (fd < 0) {
        // Saved at once, because later library calls may change errno.
        const int err = errno;
        if (error) *error = FileException(FileException::ErrnoToCause(err), err, path);
        return false;
    }
    struct stat st {};
    // The system lets a directory be opened for reading, so it has to be refused here.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        if (error) *error = FileException(FileException::accessDenied, EISDIR, path);
        return false;
    }
    m_fd = fd;
    return true;
}

uint64_t CFile::Seek(int64_t offset, unsigned from)
{
    if (m_fd < 0) throw FileException(FileException::invalidFile, -1, m_strFileName);
    // An unknown origin counts as begin here, while the memory file ignores such a seek.
    int whence = SEEK_SET;
    if (from == current)
        whence = SEEK_CUR;
    else if (from == end)
        whence = SEEK_END;
    const off_t pos = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    if (pos < 0) throw FileException(FileException::badSeek, -1, m_strFileName);
    return static_cast<uint64_t>(pos);
}

void CFile::SetLength(uint64_t length)
{
    if (m_fd < 0) throw FileException(FileException::invalidFile, -1, m_strFileName);
    if (::ftruncate(m_fd, static_cast<off_t>(length)) != 0) ThrowErrno(errno);
}

uint64_t CFile::GetLength() const
{
    if (m_fd < 0) return 0;
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) ThrowErrno(errno);
    return static_cast<uint64_t>(st.st_size);
}

uint32_t CFile::Read(void* data, uint32_t count)
{
    if (count == 0) return 0;
    if (m_fd < 0) throw FileException(FileException::invalidFile, -1, m_strFileName);
    auto* out = static_cast<char*>(data);
    uint32_t done = 0;
    // One read may deliver less than asked, so it repeats until the count is met or the file ends.
    // Signal interruptions are retried.
    while (done < count) {
        const ssize_t n = ::read(m_fd, out + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno(errno);
        }
        if (n == 0) break;
        done += static_cast<uint32_t>(n);
    }
    return done;
}

void CFile::Write(const void* data, uint32_t count)
{
    if (count == 0) return;
    if (m_fd < 0) throw FileException(FileException::invalidFile, -1, m_strFileName);
    const auto* in = static_cast<const char*>(data);
    uint32_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(m_fd, in + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno(errno);
        }
        // Without this, a write that takes no bytes would repeat forever.
        if (n == 0) throw FileException(FileException::diskFull, ENOSPC, m_strFileName);
        done += static_cast<uint32_t>(n);
    }
}

void CFile::Abort()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

void CFile::Flush()
{
    // EINVAL and EROFS mean that the descriptor does not support syncing, as with a pipe, so they
    // are not treated as errors.
    if (m_fd >= 0 && ::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS) ThrowErrno(errno);
}

void CFile::Close()
{
    if (m_fd < 0) return;
    const int fd = m_fd;
    // Cleared before the close, so that after an exception the destructor does not close the same
    // number again.
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR) ThrowErrno(errno);
}

uint32_t CFile::GetBufferPtr(unsigned, uint32_t, void**, void**)
{
    return 0;
}

bool CMemFile::Open(const std::wstring& path, unsigned, FileException*)
{
    m_strFileName = path;
    return true;
}

uint64_t CMemFile::Seek(int64_t offset, unsigned from)
{
    int64_t base = 0;
    if (from == current)
        base = static_cast<int64_t>(m_pos);
    else if (from == end)
        base = static_cast<int64_t>(m_data.size());
    else if (from != begin)
        return m_pos;
    // A target past the end is allowed and does not grow the data. With 10 bytes, an offset of -4
    // from the end gives 6.
    const int64_t target = base + offset;
    if (target < 0) throw FileException(FileException::badSeek, -1, m_strFileName);
    m_pos = static_cast<uint64_t>(target);
    return m_pos;
}

void CMemFile::SetLength(uint64_t length)
{
    m_data.resize(length);
    // Shrinking pulls the position back to the new end; growing leaves it alone.
    m_pos = std::min<uint64_t>(m_pos, length);
}

uint32_t CMemFile::Read(void* data, uint32_t count)
{
    // Also keeps the unsigned subtraction below from wrapping when the position lies past the end.
    if (m_pos >= m_data.size()) return 0;
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, m_data.size() - m_pos));
    std::memcpy(data, m_data.data() + m_pos, n);
    m_pos += n;
    return n;
}

void CMemFile::Write(const void* data, uint32_t count)
{
    if (count == 0) return;
    // Writing past the end fills the gap with zero bytes: with 4 bytes held and the position at
    // 10, writing 2 makes 12, and bytes 4 to 9 are zero.
    if (m_pos + count > m_data.size()) m_data.resize(m_pos + count);
    std::memcpy(m_data.data() + m_pos, data, count);
    m_pos += count;
}

} // namespace fw
