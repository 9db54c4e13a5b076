/*
 * Reads files whole or from the start, writes output through a buffer, and moves finished files
 * into place by renaming them. A writer opens an OutputFile on the name StagedPath::c_str gives,
 * writes, closes it and then calls Commit; closing first matters because the last bytes may still
 * be in the buffer. A failed write is remembered until the next Create, so a writer can check once
 * at the end.
 */
#include "rastex/FormatFile.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/HugePages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <new>
#include <stdexcept>

namespace rastex {

namespace {

// Writes go out in pieces of this size: few calls, little memory.
constexpr size_t kBufferSize = 1 << 16;

// Repeats until all bytes are out, because one write call may take only part of them; a call
// broken off by a signal is tried again.
bool WriteAll(int fd, const char* p, size_t n)
{
    while (n > 0) {
        const ssize_t put = ::write(fd, p, std::min<size_t>(n, 1u << 30));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        n -= size_t(put);
    }
    return true;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor()
    {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};

} // namespace

std::optional<std::string> ReadWholeFile(const wchar_t* path, ReadFailure& failure)
{
    // The failure is set ahead of each step, so the plain returns below already report the right
    // one.
    failure = ReadFailure::Open;
    if (!path) return std::nullopt;
    const Descriptor file(::open(fw::ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0) return std::nullopt;
    failure = ReadFailure::Read;
    struct stat st {};
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return std::nullopt;
    std::string bytes;
    try {
        // Reserving first gives PreferHugePages the final buffer before resize fills it; the
        // resize fits the reserved space and does not move it.
        bytes.reserve(size_t(st.st_size));
        fw::PreferHugePages(bytes.data(), size_t(st.st_size));
        bytes.resize(size_t(st.st_size));
    } catch (const std::bad_alloc&) {
        failure = ReadFailure::Memory;
        return std::nullopt;
    } catch (const std::length_error&) {
        failure = ReadFailure::Memory;
        return std::nullopt;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(file.fd, bytes.data() + done, std::min<size_t>(bytes.size() - done, 1u << 30));
        if (got < 0 && errno == EINTR) continue;
        // An end of file here means the file became shorter after fstat, which counts as a read
        // failure.
        if (got <= 0) return std::nullopt;
        done += size_t(got);
    }
    failure = ReadFailure::None;
    return bytes;
}

std::optional<std::string> ReadFileStart(const wchar_t* path, size_t n)
{
    if (!path) return std::nullopt;
    const Descriptor file(::open(fw::ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0) return std::nullopt;
    std::string bytes(n, '\0');
    size_t done = 0;
    while (done < n) {
        const ssize_t got = ::read(file.fd, bytes.data() + done, n - done);
        if (got < 0 && errno == EINTR) continue;
        // Both the end of the file and a read error keep what has arrived; the resize below drops
        // the unused zeros.
        if (got <= 0) break;
        done += size_t(got);
    }
    bytes.resize(done);
    return bytes;
}

// Keeps the caller's pointer, not a copy, so the string must outlive this object: Commit and the
// destructor read it again.
StagedPath::StagedPath(const wchar_t* target) : m_target(target)
{
    if (!target) return;
    const std::string path = fw::ToUtf8(target);
    struct stat st {};
    // lstat does not follow a link, so a link is seen as no regular file and is written directly
    // instead of being replaced by the rename.
    m_existed = ::lstat(path.c_str(), &st) == 0;
    if (!m_existed || S_ISREG(st.st_mode)) {
        const int fd = ::open((path + ".part~").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // The new file keeps the old one's permissions.
            if (m_existed) ::fchmod(fd, st.st_mode & 07777);
            ::close(fd);
            m_staged = std::wstring(target) + L".part~";
            return;
        }
    }
    m_direct = true;
    m_staged = target;
}

StagedPath::~StagedPath()
{
    if (!m_target || m_done) return;
    if (m_direct) {
        // m_existed was taken before anything was written, so a target that was already there is
        // not removed.
        if (m_discarded && !m_existed) ::unlink(fw::ToUtf8(m_staged).c_str());
        return;
    }
    const std::string staged = fw::ToUtf8(m_staged);
    if (m_discarded || ::rename(staged.c_str(), fw::ToUtf8(m_target).c_str()) != 0) ::unlink(staged.c_str());
}

bool StagedPath::Commit()
{
    if (!m_target || m_done || m_discarded) return false;
    // Set before the rename, so the destructor does not try again even when it fails.
    m_done = true;
    if (m_direct) return true;
    const std::string staged = fw::ToUtf8(m_staged);
    if (::rename(staged.c_str(), fw::ToUtf8(m_target).c_str()) == 0) return true;
    ::unlink(staged.c_str());
    return false;
}

OutputFile::~OutputFile()
{
    Close();
}

bool OutputFile::Create(const wchar_t* path)
{
    Close();
    m_failed = false;
    m_position = 0;
    if (!path) return false;
    m_fd = ::open(fw::ToUtf8(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return m_fd >= 0;
}

bool OutputFile::Flush()
{
    if (m_buffer.empty()) return !m_failed;
    if (!m_failed && !WriteAll(m_fd, m_buffer.data(), m_buffer.size())) m_failed = true;
    // The bytes are dropped after a failure too; m_failed then stops every later write.
    m_buffer.clear();
    return !m_failed;
}

bool OutputFile::Write(std::string_view bytes)
{
    if (m_fd < 0 || m_failed) {
        m_failed = true;
        return false;
    }
    // With 60,000 bytes waiting, 10,000 more pass the limit of 65,536: the buffer is written out
    // and the new bytes start it afresh. A piece as large as the buffer or larger skips it.
    if (m_buffer.size() + bytes.size() > kBufferSize) {
        if (!Flush()) return false;
        if (bytes.size() >= kBufferSize) {
            if (!WriteAll(m_fd, bytes.data(), bytes.size())) {
                m_failed = true;
                return false;
            }
            m_position += bytes.size();
            return true;
        }
    }
    m_buffer.append(bytes);
    m_position += bytes.size();
    return true;
}

bool OutputFile::WriteAt(uint64_t offset, std::string_view bytes)
{
    // The bytes to be replaced may still be in the buffer, so it goes out first. pwrite leaves the
    // file position alone, and later appends go on at the end.
    if (m_fd < 0 || !Flush()) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::pwrite(m_fd, bytes.data() + done, bytes.size() - done, off_t(offset + done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            m_failed = true;
            return false;
        }
        done += size_t(put);
    }
    return true;
}

void OutputFile::Close()
{
    if (m_fd < 0) return;
    // The last buffered bytes are written here, so Failed gives its final answer only after Close.
    Flush();
    if (::close(m_fd) != 0) m_failed = true;
    m_fd = -1;
}

} // namespace rastex
