/*
 * Prepares what the file dialogs need: filter strings, a start folder, a preview picture, a
 * vehicle number and a drawing count. LoadDialogFilter brings a language string into the form with
 * bars that NoCaseWildcard splits, widens and joins again. The drawing count comes from a callback
 * kept in this module, which has to be set before CarDrawingCount can give anything but 0.
 */
#include "program/windows/planview/FileDialogRules.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/StoredPath.h"
#include "program/core/AppHelpers.h"
#include "program/core/MessageBoxes.h"
#include "program/windows/planview/FilePreview.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

CarDrawingCountSource g_drawingCount;

// ASCII letters only; an accented letter in a pattern is left as it is.
bool IsLetter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

// Every mix of capitals and small letters of one pattern; past eight letters
// the pattern as given, in small letters and in capitals.
std::vector<std::wstring> CaseVariants(const std::wstring& pattern)
{
    std::vector<size_t> letters;
    for (size_t i = 0; i < pattern.size(); ++i)
        if (IsLetter(pattern[i])) letters.push_back(i);
    const auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c; };
    const auto upper = [](wchar_t c) { return c >= L'a' && c <= L'z' ? wchar_t(c - L'a' + L'A') : c; };
    std::vector<std::wstring> out{pattern};
    const auto add = [&out](const std::wstring& v) {
        for (const std::wstring& o : out)
            if (o == v) return;
        out.push_back(v);
    };
    // Eight letters already make 256 variants, and each further letter would double the list.
    if (letters.size() > 8) {
        std::wstring l = pattern, u = pattern;
        for (size_t i : letters) {
            l[i] = lower(l[i]);
            u[i] = upper(u[i]);
        }
        add(l);
        add(u);
        return out;
    }
    // Bit k of mask makes the k-th letter a capital. "*.dxf" has three letters and so eight masks;
    // mask 0 repeats the pattern already in the list, and add drops it.
    for (uint32_t mask = 0; mask < (1u << letters.size()); ++mask) {
        std::wstring v = pattern;
        for (size_t k = 0; k < letters.size(); ++k)
            v[letters[k]] = (mask >> k) & 1u ? upper(v[letters[k]]) : lower(v[letters[k]]);
        add(v);
    }
    return out;
}

// Empty parts are kept and an empty text gives one empty part, so the positions of texts and
// patterns in a filter never shift.
std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos) return parts;
        start = end + 1;
    }
}

bool IsFolder(const std::filesystem::path& p)
{
    // With an error code the test does not throw on a file system error; such a path counts as no
    // folder.
    std::error_code ignored;
    return std::filesystem::is_directory(p, ignored);
}

} // namespace

std::wstring LoadDialogFilter(uint32_t string, wchar_t separator)
{
    std::wstring text = LoadAppString(string);
    if (text.empty()) {
        ErrorBox(kStrFilterMissing);
        return {};
    }
    // Must be read before the replacement below. "Drawings#*.dxf#" takes '#' from its end and
    // becomes "Drawings|*.dxf" once the closing bar is trimmed.
    if (separator == 0) separator = text.back();
    for (wchar_t& c : text)
        if (c == separator) c = L'|';
    while (!text.empty() && text.back() == L'|') text.pop_back();
    return text;
}

std::wstring NoCaseWildcard(const std::wstring& filter)
{
    if (filter.empty()) return filter;
    std::vector<std::wstring> parts = Split(filter, L'|');
    // Odd parts are patterns, even parts the texts shown to the user, which stay untouched. One
    // pattern part may hold several patterns parted by semicolons, each widened by itself.
    for (size_t i = 1; i < parts.size(); i += 2) {
        std::wstring widened;
        for (const std::wstring& one : Split(parts[i], L';'))
            for (const std::wstring& v : CaseVariants(one)) {
                if (!widened.empty()) widened += L';';
                widened += v;
            }
        parts[i] = widened;
    }
    std::wstring out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += L'|';
        out += parts[i];
    }
    return out;
}

std::wstring ExistingStartFolder(const std::wstring& folder)
{
    // A drive letter names no folder here; "c:\" opens the home folder too.
    const bool drive = folder.size() >= 2 && folder[1] == L':' && IsLetter(folder[0]);
    if (!folder.empty() && !drive) {
        const std::filesystem::path local = fw::ToLocalPath(folder);
        // Gives back the local form of the path, not the stored text that came in.
        if (IsFolder(local)) return fw::FromUtf8(local.string());
    }
    // Without a usable HOME the root folder is the last resort, so the result is never empty.
    const char* home = std::getenv("HOME");
    if (home && *home && IsFolder(home)) return fw::FromUtf8(home);
    return L"/";
}

std::wstring DxfDialogPreviewPicture(const std::wstring& path, const std::wstring& folder)
{
    const size_t slash = path.find_last_of(L"/\\");
    const size_t dot = path.find_last_of(L'.');
    // Only a point in the file's own name starts its extension.
    if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash)) {
        const std::wstring dir = slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
        const std::wstring name = path.substr(slash == std::wstring::npos ? 0 : slash + 1);
        // Turns dot from an index in path into one in name; the 1 keeps the point. For
        // "a/plan.dxf" dot is 6 and the folder part 2 long, so five characters remain: "plan." and
        // then "jpg".
        const std::wstring same = FindFileNoCase(dir, name.substr(0, dot - (path.size() - name.size()) + 1) + L"jpg");
        if (!same.empty()) return same;
    }
    return folder.empty() ? std::wstring() : FindFileNoCase(folder, L"QVL.jpg");
}

int ClampVehicleNumber(int number, int count)
{
    // The lower bound comes last, so the result is at least 1 even for a negative count. With
    // count 3, 7 becomes 4 and 0 becomes 1.
    if (number > count + 1) number = count + 1;
    if (number < 1) number = 1;
    return number;
}

void SetCarDrawingCountSource(CarDrawingCountSource source)
{
    g_drawingCount = std::move(source);
}

int CarDrawingCount(int vehicle)
{
    // A negative answer from the source counts as none.
    const int n = g_drawingCount ? g_drawingCount(vehicle) : 0;
    return n > 0 ? n : 0;
}
