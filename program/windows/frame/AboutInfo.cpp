/*
 * Builds the about box's texts and asks the system for the figures in them. The text functions
 * pass a language text through Fill, which puts in values already converted to strings, so a
 * translated text never serves as a printf format; one with the wrong conversions gives way to the
 * English constant. FreeSpaceOf and PhysicalMemoryKB get the numbers from POSIX calls. Nothing
 * here keeps state.
 */
#include "program/windows/frame/AboutInfo.h"

#include "platform/fw/CodePage.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <string_view>
#include <vector>

namespace {

const wchar_t* const kMemory = L"%lu KB";
const wchar_t* const kFreeSpace = L"%lu KB free on %s";
const wchar_t* const kUnavailable = L"Unavailable";

// The texts with their conversions filled in, when the text holds exactly
// the conversions wanted ('u' an unsigned number, 's' a text) in that order.
std::optional<std::wstring> FillChecked(std::wstring_view text, std::wstring_view wanted,
                                        const std::vector<std::wstring>& values)
{
    std::wstring out;
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'%') {
            out += text[i];
            continue;
        }
        // A doubled percent sign is literal text and uses up no value.
        if (i + 1 < text.size() && text[i + 1] == L'%') {
            out += L'%';
            ++i;
            continue;
        }
        wchar_t kind = 0;
        for (const std::wstring_view form : {L"llu", L"lu", L"s"}) {
            if (text.substr(i + 1, form.size()) == form) {
                kind = form.back();
                // This leaves i on the conversion's last character; the loop's own step then moves
                // past it.
                i += form.size();
                break;
            }
        }
        if (kind == 0 || next >= wanted.size() || wanted[next] != kind) return std::nullopt;
        out += values[next++];
    }
    // Too few conversions fail just as too many or the wrong kind do.
    if (next != wanted.size()) return std::nullopt;
    return out;
}

std::wstring Fill(const std::wstring& languageText, const wchar_t* english, std::wstring_view wanted,
                  const std::vector<std::wstring>& values)
{
    if (auto filled = FillChecked(languageText, wanted, values)) return *filled;
    // Dereferenced unchecked, so each English constant must hold exactly the conversions its
    // caller lists.
    return *FillChecked(english, wanted, values);
}

} // namespace

std::wstring AboutVersionLine(const std::wstring& versionText, const std::wstring& buildDate)
{
    return versionText + L"a - " + buildDate + L" - 64 Bit" + L" R" + L" Intel";
}

std::wstring AboutMemoryText(const std::wstring& languageText, uint64_t kilobytes)
{
    return Fill(languageText, kMemory, L"u", {std::to_wstring(kilobytes)});
}

std::wstring AboutFreeSpaceText(const std::wstring& languageTextFree, const std::wstring& languageText144,
                                std::optional<uint64_t> kilobytes, const std::wstring& mountPoint)
{
    if (!kilobytes) return languageText144.empty() ? kUnavailable : languageText144;
    return Fill(languageTextFree, kFreeSpace, L"us", {std::to_wstring(*kilobytes), mountPoint});
}

std::optional<FreeSpace> FreeSpaceOf(const std::wstring& folder)
{
    const std::string path = fw::ToUtf8(folder);
    struct statvfs fs {};
    if (statvfs(path.c_str(), &fs) != 0) return std::nullopt;
    FreeSpace result;
    // Block size times blocks may pass 64 bits only in theory; 128 bits are exact.
    const unsigned __int128 bytes = static_cast<unsigned __int128>(fs.f_bavail) * fs.f_frsize;
    result.kilobytes = static_cast<uint64_t>(bytes / 1024);

    // The mount point: the last folder upwards on the same device.
    std::error_code ec;
    // Resolving symbolic links first makes the parent steps follow the real folders; if that
    // fails, the size is returned with an empty mount point.
    std::filesystem::path here = std::filesystem::canonical(path, ec);
    if (ec) return result;
    struct stat st {};
    if (stat(here.c_str(), &st) != 0) return result;
    while (here.has_parent_path() && here.parent_path() != here) {
        struct stat up {};
        if (stat(here.parent_path().c_str(), &up) != 0 || up.st_dev != st.st_dev) break;
        here = here.parent_path();
    }
    result.mountPoint = fw::FromUtf8(here.string());
    return result;
}

uint64_t PhysicalMemoryKB()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    // Splitting the page count keeps the product small: 2050 pages of 4096 bytes give 2 * 4096 + 2
    // * 4096 / 1024 = 8200 KB.
    return static_cast<uint64_t>(pages) / 1024 * static_cast<uint64_t>(pageSize) +
           static_cast<uint64_t>(pages) % 1024 * static_cast<uint64_t>(pageSize) / 1024;
}
