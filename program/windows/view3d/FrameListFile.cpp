#include "program/windows/view3d/FrameListFile.h"

#include "zeichna/document/LibraryEntryPoints.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// A line as the list's reader gives it, without the CR of a Windows line end.
int ReadLine(FILE* file, std::wstring& line)
{
    const int more = FReadLine(file, line);
    while (!line.empty() && (line.back() == L'\r' || line.back() == L' ' || line.back() == L'\t')) line.pop_back();
    return more;
}

std::string Ascii(const std::wstring& text)
{
    std::string out;
    for (const wchar_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

// The leading decimal integer, clamped to 32 bits; 0 when there is none.
int32_t LeadingInt(const std::wstring& text)
{
    const std::string s = Ascii(text);
    const char* begin = s.data();
    const char* end = s.data() + s.size();
    if (begin != end && *begin == '+') ++begin;
    long long value = 0;
    const auto [stop, ec] = std::from_chars(begin, end, value);
    if (ec == std::errc::result_out_of_range)
        return begin != end && *begin == '-' ? std::numeric_limits<int32_t>::min()
                                             : std::numeric_limits<int32_t>::max();
    if (ec != std::errc()) return 0;
    return static_cast<int32_t>(
        std::clamp<long long>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

double LeadingDouble(const std::wstring& text)
{
    std::string s = Ascii(text);
    std::replace(s.begin(), s.end(), ',', '.');
    const char* begin = s.data() + (!s.empty() && s[0] == '+' ? 1 : 0);
    double value = 0;
    const auto [stop, ec] = std::from_chars(begin, s.data() + s.size(), value);
    return ec == std::errc() && std::isfinite(value) ? value : 0;
}

std::wstring Slashes(std::wstring path)
{
    std::replace(path.begin(), path.end(), L'\\', L'/');
    return path;
}

} // namespace

bool ReadFrameListEntry(FILE* file, FrameListEntry& entry)
{
    entry = FrameListEntry();
    std::wstring line;
    if (!file || std::feof(file)) return false;
    // The reader says "no more" also for a last line without a line feed,
    // which is read all the same.
    ReadLine(file, line);
    if (line.empty() && std::feof(file)) return false;
    entry.folder = Slashes(line);
    std::wstring lines[7];
    for (std::wstring& l : lines) ReadLine(file, l);
    entry.videoFile = Slashes(lines[0]);
    entry.comment1 = lines[1];
    entry.comment2 = lines[2];
    entry.firstFrame = LeadingInt(lines[3]);
    entry.lastFrame = LeadingInt(lines[4]);
    entry.pattern = lines[5];
    entry.number = LeadingDouble(lines[6]);
    return true;
}
