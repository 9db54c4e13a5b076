#include "program/model/vehicledata/RenumberFiles.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/StoredPath.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

namespace {

namespace fs = std::filesystem;

bool Fail(std::string* error, const std::string& why)
{
    if (error) *error = why;
    return false;
}

// Renames without ever replacing: the new name must be free. 0 or the errno.
int RenameNoReplace(const fs::path& from, const fs::path& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // File systems without the flag: a second link, which fails on a taken
    // name, then the old name removed.
    if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) != 0) return errno;
    if (unlink(from.c_str()) != 0) {
        const int e = errno;
        unlink(to.c_str());
        return e;
    }
    return 0;
}

bool Exists(const fs::path& path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

bool HoldsSeparator(const std::string& text)
{
    return text.find('/') != std::string::npos || text.find('\0') != std::string::npos;
}

// The extension matched as the wildcard of the files' first system did:
// without regard to letter case.
bool EndsWithNoCase(const std::string& name, const std::string& tail)
{
    if (name.size() < tail.size()) return false;
    return fw::SameNameNoCase(fw::FromUtf8(name.substr(name.size() - tail.size())), fw::FromUtf8(tail));
}

// Moves every pair back (second to first), last first; the names that could
// not go back are added to the message.
void MoveBack(const std::vector<std::pair<fs::path, fs::path>>& done, std::string& message)
{
    for (auto it = done.rbegin(); it != done.rend(); ++it)
        if (RenameNoReplace(it->second, it->first) != 0)
            message += "; " + it->second.filename().string() + " could not be renamed back to " +
                       it->first.filename().string();
}

} // namespace

bool RenumberFiles(const std::string& folder, const std::string& extension, std::string* error)
{
    if (HoldsSeparator(extension)) return Fail(error, "the extension holds a path separator");
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder), ec);
    if (ec) return Fail(error, "cannot read the folder " + folder + ": " + ec.message());
    std::vector<std::string> names;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!EndsWithNoCase(name, extension)) continue;
        std::error_code kind;
        if (fs::is_directory(it->symlink_status(kind))) continue;
        names.push_back(name);
    }
    if (ec) return Fail(error, "cannot read the folder " + folder + ": " + ec.message());
    // Name order, whatever order the folder lists them in: the same folder
    // always gets the same numbers.
    std::sort(names.begin(), names.end());
    return RenumberListedFiles(folder, names, extension, error);
}

bool RenumberListedFiles(const std::string& folder, const std::vector<std::string>& names, const std::string& extension,
                         std::string* error)
{
    if (HoldsSeparator(extension)) return Fail(error, "the extension holds a path separator");
    const fs::path dir(folder);
    const std::set<std::string> renamed(names.begin(), names.end());
    std::vector<fs::path> targets;
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i].empty() || HoldsSeparator(names[i])) return Fail(error, "not a name in the folder: " + names[i]);
        char number[24];
        std::snprintf(number, sizeof number, "%02zu", i + 1);
        const std::string target = number + extension;
        // A name held by one of the files is free once that file has moved.
        if (!renamed.count(target) && Exists(dir / target))
            return Fail(error, target + " exists already; nothing was renamed");
        targets.push_back(dir / target);
    }

    // Every file first to a name of its own, so that new names may be old
    // ones of other files in any listing order.
    std::vector<std::pair<fs::path, fs::path>> parked;
    for (size_t i = 0; i < names.size(); ++i) {
        const fs::path from = dir / names[i];
        int result = EEXIST;
        fs::path temp;
        for (int attempt = 0; result == EEXIST && attempt < 100; ++attempt) {
            temp = dir /
                   (".renumber-" + std::to_string(getpid()) + "-" + std::to_string(i) + "-" + std::to_string(attempt));
            result = RenameNoReplace(from, temp);
        }
        if (result != 0) {
            std::string message = "cannot rename " + names[i] + ": " + std::strerror(result);
            MoveBack(parked, message);
            return Fail(error, message);
        }
        parked.emplace_back(from, temp);
    }

    std::vector<std::pair<fs::path, fs::path>> numbered;
    for (size_t i = 0; i < parked.size(); ++i) {
        const int result = RenameNoReplace(parked[i].second, targets[i]);
        if (result != 0) {
            std::string message =
                "cannot rename " + names[i] + " to " + targets[i].filename().string() + ": " + std::strerror(result);
            MoveBack(numbered, message);
            MoveBack(parked, message);
            return Fail(error, message);
        }
        numbered.emplace_back(parked[i].second, targets[i]);
    }
    return true;
}
