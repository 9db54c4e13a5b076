/*
 * Provides folders only their owner can enter, and replaces files by renaming a finished new file
 * over the old. A FileReplacer sweeps its target's folder, creates and locks the new file, then
 * notes its path in the private folder. Write appends, Commit flushes and renames, and both Commit
 * and the destructor end in Abandon, which clears up the rest. A sweep learns from the notes where
 * to look and from the lock whether a file is still being written.
 */
#include "platform/fw/TempFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace fw {

namespace {

void SetError(std::string* error, std::string text)
{
    if (error) *error = std::move(text);
}

// New files and notes draw from the same counter, so a note's number differs from that of its
// file; only the pid ties the two together.
std::atomic<unsigned> g_tempCounter{0};

// The folder of the notes: one file per replacer at work, named after its
// process and counter, holding the absolute path of its new file.
std::optional<std::filesystem::path> NotesFolder()
{
    const std::optional<std::filesystem::path> temp = PrivateTempDir();
    if (!temp) return std::nullopt;
    return PrivateFolder(*temp / "replacing");
}

bool AllDigits(std::string_view s)
{
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// "<pid>-<counter>"; the pid, or empty when the name is of no note.
std::string NotePid(const std::string& name)
{
    const size_t dash = name.find('-');
    if (dash == std::string::npos) return {};
    const std::string pid = name.substr(0, dash);
    // "12-7" gives "12"; "12-", "a-7" and "12-7-1" give an empty string.
    return AllDigits(pid) && AllDigits(std::string_view(name).substr(dash + 1)) ? pid : std::string();
}

// A replacer's new file is named "<target>.new-<pid>-<counter>".
bool IsNewFileOf(const std::filesystem::path& file, const std::string& pid)
{
    const std::string name = file.filename().string();
    const std::string mark = ".new-" + pid + "-";
    // The last mark counts, since the target's own name may contain one. With pid 12,
    // "car.dxf.new-12-5" passes, while ".new-12-5" has no target name before the mark and fails.
    const size_t at = name.rfind(mark);
    return at != std::string::npos && at > 0 && AllDigits(std::string_view(name).substr(at + mark.size()));
}

// True when the file is gone: removed here, or never there.
bool RemoveWhenUnheld(const std::filesystem::path& file)
{
    // O_NOFOLLOW refuses a link as the last component, and O_NONBLOCK keeps the open from waiting
    // when the path names a FIFO.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    // Any error but a missing file returns false, so the note stays for a later sweep.
    if (fd < 0) return errno == ENOENT;
    bool gone = false;
    // held describes the opened file, named what the path leads to once the lock is taken. If
    // device or inode differ, the name has come to mean another file since the open, and it is
    // left alone.
    struct stat held {
    }, named{};
    // The lock is taken first: a writer locks its file before noting it.
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(file.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino)
        gone = ::unlink(file.c_str()) == 0;
    ::close(fd);
    return gone;
}

void RemoveLeftovers(const std::filesystem::path* folder)
{
    const std::optional<std::filesystem::path> notes = NotesFolder();
    if (!notes) return;
    std::error_code ec;
    std::filesystem::path wanted;
    if (folder) wanted = std::filesystem::absolute(*folder, ec).lexically_normal();
    for (const auto& entry : std::filesystem::directory_iterator(*notes, ec)) {
        const std::string pid = NotePid(entry.path().filename().string());
        if (pid.empty() || !entry.is_regular_file(ec)) continue;
        std::string text;
        {
            std::ifstream in(entry.path(), std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), {});
        }
        const std::filesystem::path file(text);
        if (folder && file.parent_path().lexically_normal() != wanted) continue;
        // A note that names no file of its replacer is dropped, never followed.
        if (!file.is_absolute() || !IsNewFileOf(file, pid) || RemoveWhenUnheld(file)) ::unlink(entry.path().c_str());
    }
}

void NoteReplacement(const std::filesystem::path& temp, std::filesystem::path& note)
{
    const std::optional<std::filesystem::path> notes = NotesFolder();
    // Noting is best effort: on failure the replacement goes on, and the empty note gives Abandon
    // nothing to remove.
    if (!notes) return;
    std::error_code ec;
    // Stored as an absolute path, because the sweep that reads it may run in another working
    // directory.
    const std::string text = std::filesystem::absolute(temp, ec).lexically_normal().string();
    if (ec) return;
    const std::filesystem::path path =
        *notes / (std::to_string(::getpid()) + "-" + std::to_string(g_tempCounter.fetch_add(1)));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    // A note cut short would name a wrong path, so it is removed rather than kept.
    if (written)
        note = path;
    else
        ::unlink(path.c_str());
}

} // namespace

std::optional<std::filesystem::path> PrivateFolder(const std::filesystem::path& dir, std::string* error)
{
    const uid_t uid = ::geteuid();
    // Creating comes first and examining after, so a new folder and an existing one pass the same
    // tests. EEXIST is also what a file or a link of that name gives; lstat below tells them
    // apart.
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
    // Mode 0750 leaves 050 here and is refused, not repaired; 0500 leaves 0 and passes on to the
    // chmod.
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

std::optional<std::filesystem::path> PrivateTempDirIn(const std::filesystem::path& base, std::string* error)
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
    RemoveLeftoverReplacementsIn(m_target.parent_path().empty() ? "." : m_target.parent_path());
    const std::string stem = m_target.filename().string();
    // Only a name already taken is worth another number; an error such as a missing folder would
    // come back each time, so it ends the loop.
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_temp = m_target.parent_path() /
                 (stem + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(g_tempCounter.fetch_add(1)));
        // A target that does not exist yet ends up with 0666 less the umask; the mode of an
        // existing regular file is copied below.
        m_fd = ::open(m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST) break;
    }
    if (m_fd < 0) {
        m_temp.clear();
        return;
    }
    ::flock(m_fd, LOCK_EX | LOCK_NB);
    NoteReplacement(m_temp, m_note);
    struct stat st {};
    // stat follows a link, so the mode comes from the file it leads to, although the rename in
    // Commit replaces the link itself.
    if (::stat(m_target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(m_fd, st.st_mode & 07777);
}

FileReplacer::~FileReplacer()
{
    Abandon();
}

bool FileReplacer::Write(std::string_view bytes)
{
    // After one failed write the content has a gap, so later writes are refused, and Commit
    // refuses as well.
    if (m_fd < 0 || m_failed) return false;
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            m_failed = true;
            return false;
        }
        // A write may take only part: of 10 bytes with 4 taken, the next round offers the other 6.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool FileReplacer::Commit()
{
    if (m_fd < 0) return false;
    // Renamed while still locked, so that no sweep takes it on the way.
    bool ok = !m_failed && ::fsync(m_fd) == 0;
    // The rename happens only after a successful fsync, so the target's name does not pass to
    // content that failed to reach the disc.
    ok = ok && ::rename(m_temp.c_str(), m_target.c_str()) == 0;
    // The new file now bears the target's name, so Abandon is left with only the lock and the note
    // to release.
    if (ok) m_temp.clear();
    Abandon();
    return ok;
}

// Each part resets its member, so a second call does nothing. The name goes before the lock is
// released, and the note goes last: if the program dies in between, a later sweep still finds the
// note.
void FileReplacer::Abandon()
{
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_note.empty()) {
        ::unlink(m_note.c_str());
        m_note.clear();
    }
}

void RemoveLeftoverReplacements()
{
    RemoveLeftovers(nullptr);
}

void RemoveLeftoverReplacementsIn(const std::filesystem::path& folder)
{
    RemoveLeftovers(&folder);
}

bool ReplaceFileContents(const std::filesystem::path& target, std::string_view bytes)
{
    FileReplacer r(target);
    return r.IsOpen() && r.Write(bytes) && r.Commit();
}

} // namespace fw
