#include "platform/fw/TempFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace fw {

namespace {

void SetError(std::string* error, std::string text)
{
    if (error) *error = std::move(text);
}

std::atomic<unsigned> g_tempCounter{0};

} // namespace

std::optional<std::filesystem::path> PrivateFolder(const std::filesystem::path& dir, std::string* error)
{
    const uid_t uid = ::geteuid();
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        SetError(error, "cannot create " + dir.string() + ": " + std::strerror(errno));
        return std::nullopt;
    }
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) {
        SetError(error, "cannot examine " + dir.string() + ": " + std::strerror(errno));
        return std::nullopt;
    }
    if (!S_ISDIR(st.st_mode)) {
        SetError(error, dir.string() + " is not a folder");
        return std::nullopt;
    }
    if (st.st_uid != uid) {
        SetError(error, dir.string() + " belongs to another user");
        return std::nullopt;
    }
    if ((st.st_mode & 077) != 0) {
        SetError(error, dir.string() + " is open to other users");
        return std::nullopt;
    }
    // Our own folder with too few rights for us (0500 ...) is safe to repair.
    if ((st.st_mode & 0700) != 0700 && ::chmod(dir.c_str(), 0700) != 0) {
        SetError(error, "cannot set the mode of " + dir.string() + ": " + std::strerror(errno));
        return std::nullopt;
    }
    return dir;
}

std::optional<std::filesystem::path> PrivateTempDirIn(const std::filesystem::path& base,
                                                      std::string* error)
{
    return PrivateFolder(base / ("colvex-" + std::to_string(::geteuid())), error);
}

std::optional<std::filesystem::path> PrivateTempDir(std::string* error)
{
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path base = (tmp && *tmp == '/') ? tmp : "/tmp";
    return PrivateTempDirIn(base, error);
}

FileReplacer::FileReplacer(std::filesystem::path target) : m_target(std::move(target))
{
    const std::string stem = m_target.filename().string();
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_temp = m_target.parent_path() /
                 (stem + ".new-" + std::to_string(::getpid()) + "-" +
                  std::to_string(g_tempCounter.fetch_add(1)));
        m_fd = ::open(m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST) break;
    }
    if (m_fd < 0) {
        m_temp.clear();
        return;
    }
    struct stat st {};
    if (::stat(m_target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(m_fd, st.st_mode & 07777);
}

FileReplacer::~FileReplacer() { Abandon(); }

bool FileReplacer::Write(std::string_view bytes)
{
    if (m_fd < 0 || m_failed) return false;
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            m_failed = true;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool FileReplacer::Commit()
{
    if (m_fd < 0) return false;
    bool ok = !m_failed && ::fsync(m_fd) == 0;
    ok = (::close(m_fd) == 0) && ok;
    m_fd = -1;
    if (ok && ::rename(m_temp.c_str(), m_target.c_str()) == 0) {
        m_temp.clear();
        return true;
    }
    ::unlink(m_temp.c_str());
    m_temp.clear();
    return false;
}

void FileReplacer::Abandon()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
}

bool ReplaceFileContents(const std::filesystem::path& target, std::string_view bytes)
{
    FileReplacer r(target);
    return r.IsOpen() && r.Write(bytes) && r.Commit();
}

} // namespace fw
