/*
 * Converts between a drawing's linetype table and the text of a linetype file. Export builds the
 * whole text in memory and writes it in one go. Import reads all bytes, decodes them, splits them
 * into lines and walks these once, remembering the last name line until a pattern line completes
 * the definition. Damaged and already present definitions are only counted on the way and reported
 * after the walk. The drawing's own export and import members just pass their table to these
 * functions.
 */
#include "zeichna/document/LinetypeFile.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LanguageStrings.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/document/SymbolTable.h"
#include "platform/util/PodVector.h"
#include "platform/util/RefBase.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace Zeichna {

namespace {

// Number of entries at the head of the table that export leaves out. Import passes the same number
// to the table's search, naming and adding calls, so all of them must agree on it.
constexpr size_t kFixedHead = 3;
constexpr unsigned kStrAlreadyPresent = 65082;
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::string PathBytes(const std::wstring& path)
{
    return fw::ToUtf8(path);
}

// Writes six significant digits, so 0.123456789 becomes 0.123457. std::to_chars ignores the
// locale; a decimal comma would split the number into two fields when read back.
void AppendNumber(std::string& out, double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    out.append(buf, r.ptr);
}

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f';
}

// A field that begins with a decimal number followed by nothing or blanks.
bool ParseField(std::wstring_view field, double& value)
{
    size_t i = 0;
    while (i < field.size() && IsBlank(field[i])) ++i;
    // The number is copied character by character into plain ASCII, so only the grammar accepted
    // here reaches std::from_chars, and words such as "inf" or "nan" fail for want of digits. For
    // example " +.5e1 " gives 5.
    std::string ascii;
    bool digits = false;
    if (i < field.size() && (field[i] == L'+' || field[i] == L'-')) ascii += static_cast<char>(field[i++]);
    auto takeDigits = [&] {
        while (i < field.size() && field[i] >= L'0' && field[i] <= L'9') {
            ascii += static_cast<char>(field[i++]);
            digits = true;
        }
    };
    takeDigits();
    if (i < field.size() && field[i] == L'.') {
        ascii += '.';
        ++i;
        takeDigits();
    }
    // One digit before or after the point is enough, so "5." and ".5" pass while "-" and "." do
    // not. From here on the ASCII copy is not empty.
    if (!digits) return false;
    if (i < field.size() && (field[i] == L'e' || field[i] == L'E')) {
        size_t j = i + 1;
        std::string exponent = "e";
        if (j < field.size() && (field[j] == L'+' || field[j] == L'-')) exponent += static_cast<char>(field[j++]);
        const size_t start = j;
        while (j < field.size() && field[j] >= L'0' && field[j] <= L'9') exponent += static_cast<char>(field[j++]);
        // The exponent is taken only when it has digits. For "1e" the position stays on the "e",
        // and the check for trailing characters then rejects the field.
        if (j > start) {
            ascii += exponent;
            i = j;
        }
    }
    for (size_t k = i; k < field.size(); ++k)
        if (!IsBlank(field[k])) return false;
    const char* first = ascii.data();
    // std::from_chars accepts a leading minus but no plus.
    if (*first == '+') ++first;
    double v = 0.0;
    const auto r = std::from_chars(first, ascii.data() + ascii.size(), v, std::chars_format::general);
    // A number out of range, such as "1e999", is refused here, and the caller's value stays
    // untouched.
    if (r.ec != std::errc() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

// Even count, at least two, dashes (0 or more) and gaps (negative) alternating.
bool IsValidPattern(const std::vector<double>& pattern)
{
    if (pattern.size() < 2 || pattern.size() % 2 != 0) return false;
    // Even positions must hold 0 or more and odd ones less than 0, so {0, -0.25} passes but a gap
    // of 0 does not.
    for (size_t i = 0; i < pattern.size(); ++i)
        if ((i % 2 == 0) != (pattern[i] >= 0.0)) return false;
    return true;
}

// Values must match exactly, without a tolerance: 0.5 and 0.500001 make two different patterns.
bool SamePattern(const util::PodVector<double>& a, const std::vector<double>& b)
{
    if (a.Size() != b.size()) return false;
    for (size_t i = 0; i < b.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Lines of any length: the exporter writes a whole pattern on one line.
std::vector<std::wstring_view> SplitLines(std::wstring_view text)
{
    // The views point into the caller's text, which must outlive them. Empty lines are kept so
    // that an index still gives the line number in the file, while a final line break adds no
    // extra line: "a\r\n\r\nb\n" gives "a", "" and "b".
    std::vector<std::wstring_view> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(L'\n', pos);
        if (end == std::wstring_view::npos) end = text.size();
        std::wstring_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
        lines.push_back(line);
        pos = end + 1;
    }
    return lines;
}

// Pattern lines that were not taken are told, so that an import that adds
// less than the file holds never passes unnoticed.
void ShowDamagedLines(int count, size_t firstLine)
{
    std::wstring text =
        L"%1 pattern line(s) of the linetype file could not be read and were skipped, the first in line %2.";
    text.replace(text.find(L"%1"), 2, std::to_wstring(count));
    text.replace(text.find(L"%2"), 2, std::to_wstring(firstLine));
    fw::ShowMessage(text, fw::MB_OK | fw::MB_ICONWARNING);
}

void ShowAlreadyPresent(int count)
{
    std::wstring text;
    // The text may come from the language strings, so it can be missing or lack the placeholder.
    // Hence the fallback here and the test before the replacement.
    if (!LoadLanguageString(kStrAlreadyPresent, text) || text.empty())
        text = L"%1 linetype(s) of the file are already present in the drawing.";
    const size_t at = text.find(L"%1");
    if (at != std::wstring::npos) text.replace(at, 2, std::to_wstring(count));
    fw::ShowMessage(text, fw::MB_OK | fw::MB_ICONINFORMATION);
}

} // namespace

bool WriteLinetypeFile(const SymbolTable& linetypes, const std::wstring& path)
{
    // Opening with trunc empties an existing file at once.
    std::ofstream file(PathBytes(path), std::ios::binary | std::ios::trunc);
    if (!file) return false;
    std::string out(kUtf8Mark);
    for (size_t i = kFixedHead; i < linetypes.GetNumItems(); ++i) {
        const auto* lt = static_cast<const Linetype*>(linetypes.GetItem(i));
        out += '*';
        out += fw::ToUtf8(lt->GetName());
        if (!lt->GetDescription().empty()) {
            out += ',';
            out += fw::ToUtf8(lt->GetDescription());
        }
        // The pattern line starts with "A" and each element brings its own comma, so {0.5, -0.25}
        // becomes "A,0.5,-0.25".
        out += "\nA";
        const auto& pattern = lt->GetPattern();
        for (size_t k = 0; k < pattern.Size(); ++k) {
            out += ',';
            AppendNumber(out, pattern[k]);
        }
        out += '\n';
    }
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    // Closing flushes the stream's buffer, so a write that fails only then still shows in the
    // state returned below.
    file.close();
    return static_cast<bool>(file);
}

int ReadLinetypeText(SymbolTable& linetypes, std::string_view bytes)
{
    // The file is written as UTF-8 with a mark; older files are 8-bit.
    const std::wstring text = bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark
                                  ? fw::FromUtf8(bytes.substr(kUtf8Mark.size()))
                                  : fw::DecodeCodePage(bytes, fw::kCodePage1252);
    // Name and description outlive a pass of the loop: a name line sets them, and each pattern
    // line up to the next name line uses them.
    std::wstring name;
    std::wstring description;
    int present = 0;
    int added = 0;
    int damaged = 0;
    size_t firstDamaged = 0;
    const std::vector<std::wstring_view> lines = SplitLines(text);
    for (size_t number = 1; number <= lines.size(); ++number) {
        const std::wstring_view line = lines[number - 1];
        if (line.empty() || line[0] == L';') continue;
        if (line[0] == L'*') {
            // Only the first comma separates, so "*Dash,long, thin" gives the name "Dash" and the
            // description "long, thin". A line without a comma clears the description left by the
            // definition before.
            const size_t comma = line.find(L',', 1);
            name = std::wstring(line.substr(1, comma == std::wstring_view::npos ? std::wstring_view::npos : comma - 1));
            description.clear();
            if (comma != std::wstring_view::npos) description = std::wstring(line.substr(comma + 1));
            continue;
        }
        // Lines of other kinds are passed over and not counted as damaged.
        if (line[0] != L'A') continue;
        std::vector<double> pattern;
        bool valid = line.size() >= 2 && line[1] == L',';
        std::wstring_view rest = valid ? line.substr(2) : std::wstring_view();
        while (valid) {
            const size_t comma = rest.find(L',');
            double v = 0.0;
            // The last field has no comma behind it and is parsed before the loop ends. A comma at
            // the end of the line therefore leaves an empty field, which makes the line damaged.
            if (!ParseField(rest.substr(0, comma), v))
                valid = false;
            else
                pattern.push_back(v);
            if (comma == std::wstring_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
        // A definition needs a name to be found by.
        if (!valid || !IsValidPattern(pattern) || name.empty()) {
            if (damaged++ == 0) firstDamaged = number;
            continue;
        }

        std::wstring newName = name;
        const int existing = linetypes.FindItemAll(name, kFixedHead);
        if (existing >= 0) {
            const auto* lt = static_cast<const Linetype*>(linetypes.GetItem(static_cast<size_t>(existing)));
            // Name and pattern both match, so importing the same definition again adds nothing. A
            // matching name with another pattern goes on to get a new name.
            if (SamePattern(lt->GetPattern(), pattern)) {
                ++present;
                continue;
            }
            newName = linetypes.GenerateUniqueName(name, kFixedHead);
        }
        // The linetype is filled before it joins the table, so the table never holds it half made.
        // The local reference covers the case that AddItem refuses it.
        util::ref_ptr<Linetype> lt(new Linetype(newName));
        lt->SetDescription(description);
        lt->SetPattern(pattern.data(), pattern.size());
        if (linetypes.AddItem(lt.get(), kFixedHead) >= 0) ++added;
    }
    if (damaged > 0) ShowDamagedLines(damaged, firstDamaged);
    if (present > 0) ShowAlreadyPresent(present);
    return added;
}

int ReadLinetypeFile(SymbolTable& linetypes, const std::wstring& path)
{
    std::error_code ec;
    // Directories are sorted out beforehand because on some platforms a stream opens them and
    // fails only on reading. The error code overload does not throw for a missing path; the failed
    // open below reports that.
    if (path.empty() || std::filesystem::is_directory(PathBytes(path), ec)) return -1;
    std::ifstream file(PathBytes(path), std::ios::binary);
    if (!file) return -1;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Reaching the end of the file does not set bad, only a real read error does, and then the
    // bytes read so far are dropped.
    if (file.bad()) return -1;
    return ReadLinetypeText(linetypes, bytes);
}

} // namespace Zeichna

namespace Zeichna {

void CDxfDraw::ExportLinetypes(const std::wstring& path) const
{
    WriteLinetypeFile(*m_linetypes, path);
}

void CDxfDraw::ImportLinetypes(const std::wstring& path)
{
    ReadLinetypeFile(*m_linetypes, path);
}

} // namespace Zeichna
