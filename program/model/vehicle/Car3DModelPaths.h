#pragma once
// Model and picture paths as projects store them (either separator).
#include "platform/fw/StoredPath.h"

#include <filesystem>
#include <string>
#include <system_error>

inline bool ModelFileExists(const std::wstring& path)
{
    std::error_code ignored;
    return std::filesystem::is_regular_file(fw::ToLocalPath(path), ignored);
}

// The extension with its dot; empty when the last name has none.
inline std::wstring ModelFileExtension(const std::wstring& path)
{
    const size_t dot = path.find_last_of(L'.');
    const size_t lastSep = path.find_last_of(L"\\/");
    if (dot == std::wstring::npos || (lastSep != std::wstring::npos && dot < lastSep)) return {};
    return path.substr(dot);
}
