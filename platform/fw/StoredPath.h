#pragma once
// Paths read from project files, drawings and profiles were often written on
// Windows: either separator, a drive letter, and names whose case on disk may
// differ. These helpers find such a file below the folders a caller searches,
// and never let the stored text lead out of those folders.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

struct StoredPathParts {
    std::wstring root;                    // "C:", "\\server\share", "/" or empty
    bool absolute = false;                // starts at a root ("C:\x", "\x", "/x", UNC)
    std::vector<std::wstring> components; // without empty and "." parts
};

// Splits a stored path at '\' and '/'. ".." stays as a component, so that the
// callers below can refuse it.
StoredPathParts SplitStoredPath(std::wstring_view stored);

// The last component ("C:\a\b.dxf" -> "b.dxf"); empty when the path ends in a separator.
std::wstring StoredFileName(std::wstring_view stored);

// The stored text with '\' turned into '/', as a path on disk (UTF-8).
// For paths this program wrote itself; a caller that searches folders uses
// FindStoredFile instead.
std::filesystem::path ToLocalPath(std::wstring_view stored);

// Compares two names as the file system the paths came from did: without
// regard to the case of ASCII and Latin-1 letters.
bool SameNameNoCase(std::wstring_view a, std::wstring_view b);

// Finds a relative stored path below folder, component by component: the exact
// name when it exists, otherwise the entry whose name matches without regard to
// case (the first in name order when several do). Refuses an absolute path, a
// drive letter and any ".." component. The result exists and lies inside folder.
std::optional<std::filesystem::path> ResolveInFolder(const std::filesystem::path& folder, std::wstring_view relative);

// Looks for a stored file in each folder in turn: a relative stored path below
// the folder first, then the file name alone (so "C:\old\place\car.dxf" is
// found as "car.dxf" in a folder searched). Only regular files count.
std::optional<std::filesystem::path> FindStoredFile(std::wstring_view stored,
                                                    const std::vector<std::filesystem::path>& folders);

} // namespace fw
