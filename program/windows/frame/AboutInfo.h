#pragma once
// What the about box reads out: the version line, the memory and the free
// space of the current folder's file system, in texts of the language file
// whose conversions are checked before they are used.
#include <cstdint>
#include <optional>
#include <string>

// The version text, then "a - ", the build date, " - 64 Bit", " R", " Intel".
std::wstring AboutVersionLine(const std::wstring& versionText, const std::wstring& buildDate);

// Text 135: the total memory in KB; an "%lu" (or "%llu") and nothing else.
std::wstring AboutMemoryText(const std::wstring& languageText, uint64_t kilobytes);
// Text 40961: the free space in KB and the mount point, "%lu" then "%s"; text
// 144 when the free space is unknown. A language text with other
// conversions is not used: the English one takes its place.
std::wstring AboutFreeSpaceText(const std::wstring& languageTextFree, const std::wstring& languageText144,
                                std::optional<uint64_t> kilobytes, const std::wstring& mountPoint);

struct FreeSpace {
    uint64_t kilobytes = 0;
    std::wstring mountPoint;
};
// The space an unprivileged user may still fill on the file system of the
// folder, and the folder it is mounted on; none when the query fails.
std::optional<FreeSpace> FreeSpaceOf(const std::wstring& folder);
// The machine's physical memory in KB.
uint64_t PhysicalMemoryKB();
