#pragma once
// The per-user private temporary folder (undo snapshots, the recovery file)
// and replacing a file through a new one renamed over the old, so that a
// crash or a full disc never leaves half a file behind.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace fw {

// The folder, created with mode 0700 when missing; an existing entry is
// used only when it is a real folder (not a link) of this user with no
// access for group or others, else nothing is returned and error says why.
std::optional<std::filesystem::path> PrivateFolder(const std::filesystem::path& dir, std::string* error = nullptr);

// "colvex-<uid>" below base, created with mode 0700 when missing. An existing
// entry is used only when it is a real folder (not a link) of this user with
// no access for group or others; otherwise nothing is returned and error
// says why.
std::optional<std::filesystem::path> PrivateTempDirIn(const std::filesystem::path& base, std::string* error = nullptr);

// The same below $TMPDIR, or /tmp when that is unset or not absolute.
std::optional<std::filesystem::path> PrivateTempDir(std::string* error = nullptr);

// Writes a file beside its target and renames it over the target on Commit.
// A replacer that is not committed removes what it wrote. The new file keeps
// the permission bits of the file it replaces. While it writes, the new file
// is locked and noted in the private temporary folder, so that a copy left by
// a killed program can be told from one still being written.
class FileReplacer {
public:
    explicit FileReplacer(std::filesystem::path target);
    ~FileReplacer();
    FileReplacer(const FileReplacer&) = delete;
    FileReplacer& operator=(const FileReplacer&) = delete;

    // False when the new file could not be created.
    bool IsOpen() const { return m_fd >= 0; }
    // The path of the new file, for writers that open it by name themselves.
    const std::filesystem::path& TempPath() const { return m_temp; }
    // Appends bytes; false (and the replacer spoiled) when the write fails.
    bool Write(std::string_view bytes);
    // Flushes the new file to disc and renames it over the target.
    bool Commit();
    void Abandon();

private:
    std::filesystem::path m_target;
    std::filesystem::path m_temp;
    std::filesystem::path m_note;
    int m_fd = -1;
    bool m_failed = false;
};

// Removes the new files that replacers of a killed program left behind: only
// files a replacer of this user noted and that no running program holds
// locked. Called at start-up, and by every replacer for its own folder.
void RemoveLeftoverReplacements();
void RemoveLeftoverReplacementsIn(const std::filesystem::path& folder);

// Replaces target with the given bytes in one step.
bool ReplaceFileContents(const std::filesystem::path& target, std::string_view bytes);

} // namespace fw
