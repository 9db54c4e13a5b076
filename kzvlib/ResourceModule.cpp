/*
 * Turns a language file into string and menu tables and keeps the process-wide choice of resource
 * modules. Load checks and reads the file and hands its bytes to Parse, which goes through them
 * line by line. While a menu block is open MenuReader gets the lines; outside one, a line starts a
 * menu or holds a string. Placeholders in menu texts are replaced in a second pass, when the
 * strings are known. The first error ends the parse with null, so a half-read module is never
 * returned.
 */
#include "kzvlib/ResourceModule.h"

#include "kzvlib/StringNumbers.h"
#include "platform/fw/CodePage.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>
#include <system_error>

namespace KZVLib {

namespace {

// String, menu and command numbers are 16-bit, as in the resources the
// language files replace.
constexpr uint32_t kMaxStringNumber = 65535;
// Far above any real language file; keeps a wrong path from reading a huge file.
constexpr uintmax_t kMaxFileBytes = 16u << 20;

// Borrowed pointers: nothing here deletes or checks them, so a module has to be taken out of use
// before it is destroyed.
ResourceHandle g_current = nullptr;
ResourceHandle g_toolkit = nullptr;

// The static inside the function is built on first use, so the path can be set or read even while
// other globals are still being initialised.
std::wstring& ToolkitFile()
{
    static std::wstring file;
    return file;
}

bool Fail(std::wstring* error, size_t line, const std::wstring& what)
{
    if (error) *error = L"line " + std::to_wstring(line) + L": " + what;
    return false;
}

// Counts the sub-menu levels below the menu itself. m_open also holds the menu's own list, so a
// popup is refused once 17 lists are open. This bounds the recursion in ResolvePlaceholders too.
constexpr size_t kMaxMenuDepth = 16;

// The white space of the C locale, spelled out so that the answer does not depend on the locale
// the program has set.
bool IsCSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

// A decimal number of 1 to 5 digits and nothing else.
bool ParseDigits(std::wstring_view text, uint32_t& number)
{
    // Five digits give at most 99999, so the sum below cannot overflow. The limit of 65535 is left
    // to the callers.
    if (text.empty() || text.size() > 5) return false;
    number = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
        number = number * 10 + static_cast<uint32_t>(c - L'0');
    }
    return true;
}

// False for an unknown escape or a lone backslash at the end; out then holds the part converted so
// far.
bool Unescape(std::wstring_view in, std::wstring& out)
{
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != L'\\') {
            out += in[i];
            continue;
        }
        if (++i == in.size()) return false;
        switch (in[i]) {
        case L'n': out += L'\n'; break;
        case L't': out += L'\t'; break;
        case L'\\': out += L'\\'; break;
        default: return false;
        }
    }
    return true;
}

// Reads the menu blocks of a language file, one line at a time.
class MenuReader {
public:
    // True from a successful Start to the "end" line that closes the menu itself.
    bool Open() const { return !m_open.empty(); }

    // "menu<TAB>n" outside a block; false when the line is no menu line.
    bool Begins(std::wstring_view line) const { return line.substr(0, 5) == L"menu\t"; }

    // Call it only when Begins was true for the line: substr(5) counts on the prefix being there.
    bool Start(std::wstring_view line, std::map<uint32_t, std::vector<MenuEntry>>& menus, std::wstring& error)
    {
        uint32_t number = 0;
        if (!ParseDigits(line.substr(5), number) || number == 0 || number > kMaxStringNumber) {
            error = L"the menu number must be 1 to 65535";
            return false;
        }
        // try_emplace leaves an existing menu untouched and reports it, which catches a repeated
        // number. Map elements do not move, so the address stored below stays good while more
        // menus are added.
        const auto [it, added] = menus.try_emplace(number);
        if (!added) {
            error = L"menu " + std::to_wstring(number) + L" appears twice";
            return false;
        }
        m_open.assign(1, &it->second);
        return true;
    }

    // Call it only while a block is open, since it takes the last list of m_open. "end" and
    // "separator" must stand without a tab, "popup" and "item" need one; "end" followed by a tab
    // is therefore an error.
    bool Line(std::wstring_view line, size_t lineNo, std::wstring& error)
    {
        while (!line.empty() && (line.front() == L' ' || line.front() == L'\t')) line.remove_prefix(1);
        if (line.empty() || line.front() == L'#') return true;
        // Without a tab, find gives npos and the whole line becomes the keyword.
        const size_t tab = line.find(L'\t');
        const std::wstring_view keyword = line.substr(0, tab);
        const std::wstring_view rest = tab == std::wstring_view::npos ? std::wstring_view() : line.substr(tab + 1);
        std::vector<MenuEntry>& entries = *m_open.back();

        if (keyword == L"end" && tab == std::wstring_view::npos) {
            // Removing the last list closes the menu, and Open turns false.
            m_open.pop_back();
            return true;
        }
        if (keyword == L"separator" && tab == std::wstring_view::npos) {
            entries.push_back({MenuEntry::Kind::Separator, 0, {}, {}});
            return true;
        }
        MenuEntry entry;
        std::wstring_view text = rest;
        if (keyword == L"popup" && tab != std::wstring_view::npos) {
            if (m_open.size() > kMaxMenuDepth) {
                error = L"sub-menus nested too deeply";
                return false;
            }
            entry.kind = MenuEntry::Kind::Popup;
        } else if (keyword == L"item" && tab != std::wstring_view::npos) {
            // In "item<TAB>57600<TAB>&New" rest is "57600<TAB>&New", so second is 5, the command
            // 57600 and the text "&New". Further tabs would stay in the text.
            const size_t second = rest.find(L'\t');
            if (second == std::wstring_view::npos || !ParseDigits(rest.substr(0, second), entry.command) ||
                entry.command == 0 || entry.command > kMaxStringNumber) {
                error = L"an item needs a command number of 1 to 65535, a tab and its text";
                return false;
            }
            text = rest.substr(second + 1);
        } else {
            error = L"expected popup, item, separator or end in a menu";
            return false;
        }
        if (!Unescape(text, entry.text)) {
            error = L"unknown escape (only \\n, \\t and \\\\ are allowed)";
            return false;
        }
        if (entry.text.empty()) {
            error = L"a menu text must not be empty";
            return false;
        }
        // Only noted here, with the line number that Parse needs for its message if the string
        // turns out to be missing.
        if (const auto number = PlaceholderStringNumber(entry.text)) m_placeholders.push_back({lineNo, *number});
        entries.push_back(std::move(entry));
        // The address is taken after the move, from the entry now in the vector; the local entry
        // is gone when this call returns.
        if (entries.back().kind == MenuEntry::Kind::Popup) m_open.push_back(&entries.back().entries);
        return true;
    }

    // The number stays 64 bits wide so that a negative or very large one reaches the range check
    // in Parse unchanged.
    struct Placeholder {
        size_t line;
        int64_t number;
    };
    const std::vector<Placeholder>& Placeholders() const { return m_placeholders; }

private:
    // The entry lists still open, the menu's own first. An entry is appended
    // only to the innermost list, so the pointers to the outer ones stay valid.
    std::vector<std::vector<MenuEntry>*> m_open;
    std::vector<Placeholder> m_placeholders;
};

// Goes down through the sub-menus. Parse must have checked the placeholders first, or at() would
// throw for a missing string. The inserted string is not examined again, even if it looks like a
// placeholder itself.
void ResolvePlaceholders(std::vector<MenuEntry>& entries, const std::map<uint32_t, std::wstring>& strings)
{
    for (MenuEntry& e : entries) {
        if (const auto number = PlaceholderStringNumber(e.text)) e.text = strings.at(static_cast<uint32_t>(*number));
        ResolvePlaceholders(e.entries, strings);
    }
}

} // namespace

std::optional<int64_t> PlaceholderStringNumber(std::wstring_view text)
{
    // At least two characters must follow "ID_": "ID_05" gives 40005, while "ID_5" counts as plain
    // text.
    if (text.size() < 5 || text.substr(0, 3) != L"ID_") return std::nullopt;
    // The run time's decimal conversion with a 32-bit long: white space and a
    // sign allowed, stops at the first other character, clamps instead of
    // overflowing.
    size_t i = 3;
    while (i < text.size() && IsCSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    int64_t n = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        n = n * 10 + (text[i] - L'0');
        // Stopping one above the 32-bit maximum leaves room for -2147483648 and keeps n from
        // overflowing, however many digits follow.
        if (n > int64_t(INT32_MAX) + 1) n = int64_t(INT32_MAX) + 1;
    }
    if (negative) n = -n;
    n = std::clamp<int64_t>(n, INT32_MIN, INT32_MAX);
    // Zero also results when no digits follow, as in "ID_abc", so such a text is no placeholder.
    if (n == 0) return std::nullopt;
    // "ID_9999999999" is clamped to 2147483647 and gives 2147523647, which Parse then refuses as
    // being above 65535.
    return n + kPlaceholderBase;
}

std::unique_ptr<LanguageModule> LanguageModule::Parse(std::string_view bytes, std::wstring* error)
{
    // The byte order mark would otherwise become part of the first line and spoil its number or
    // its '#'.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    const std::wstring text = fw::FromUtf8(bytes);
    // Decoding and encoding again must give back the same bytes; a sequence the decoder could not
    // keep shows up as a difference.
    if (fw::ToUtf8(text) != bytes) {
        if (error) *error = L"the file is not valid UTF-8";
        return nullptr;
    }

    auto module = std::unique_ptr<LanguageModule>(new LanguageModule);
    MenuReader menus;
    size_t pos = 0, lineNo = 0;
    while (pos < text.size()) {
        size_t end = text.find(L'\n', pos);
        // The last line may lack its line feed. pos then becomes size + 1, which ends the loop as
        // well.
        if (end == std::wstring::npos) end = text.size();
        std::wstring_view line(text.data() + pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // Lines ending in CR LF still carry the CR here, and it would end up in the text.
        if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);

        std::wstring menuError;
        // Comes before the other tests, so a string line inside an open block is reported as an
        // error and not stored.
        if (menus.Open()) {
            if (!menus.Line(line, lineNo, menuError)) {
                Fail(error, lineNo, menuError);
                return nullptr;
            }
            continue;
        }
        if (line.empty() || line.front() == L'#') continue;
        // Has to be tested before the string lines, where "menu" would be refused as a number that
        // is not digits.
        if (menus.Begins(line)) {
            if (!menus.Start(line, module->m_menus, menuError)) {
                Fail(error, lineNo, menuError);
                return nullptr;
            }
            continue;
        }

        const size_t tab = line.find(L'\t');
        if (tab == std::wstring_view::npos) {
            Fail(error, lineNo, L"no tab after the string number");
            return nullptr;
        }
        if (tab == 0 || tab > 5) {
            Fail(error, lineNo, L"the string number must have 1 to 5 digits");
            return nullptr;
        }
        uint32_t number = 0;
        if (!ParseDigits(line.substr(0, tab), number)) {
            Fail(error, lineNo, L"the string number must be decimal digits");
            return nullptr;
        }
        if (number > kMaxStringNumber) {
            Fail(error, lineNo, L"string number above 65535");
            return nullptr;
        }
        std::wstring value;
        if (!Unescape(line.substr(tab + 1), value)) {
            Fail(error, lineNo, L"unknown escape (only \\n, \\t and \\\\ are allowed)");
            return nullptr;
        }
        // emplace keeps the first string and reports the second, so a repeated number fails the
        // whole file.
        if (!module->m_strings.emplace(number, std::move(value)).second) {
            Fail(error, lineNo, L"string " + std::to_wstring(number) + L" appears twice");
            return nullptr;
        }
    }
    if (menus.Open()) {
        Fail(error, lineNo, L"a menu is not closed with end");
        return nullptr;
    }
    // Menu texts are checked once the whole file is read: their strings may
    // come after the menu.
    for (const auto& p : menus.Placeholders()) {
        // The range is tested before the cast, so a number such as -1, from "ID_-40001", cannot
        // wrap to an unsigned value.
        if (p.number < 0 || p.number > kMaxStringNumber || !module->m_strings.count(static_cast<uint32_t>(p.number))) {
            Fail(error, p.line,
                 L"the menu text stands for string " + std::to_wstring(p.number) + L", which the file does not hold");
            return nullptr;
        }
    }
    // Safe from a throwing lookup only because the loop above has found a string for each
    // placeholder.
    for (auto& [number, entries] : module->m_menus) ResolvePlaceholders(entries, module->m_strings);
    return module;
}

std::unique_ptr<LanguageModule> LanguageModule::Load(const std::filesystem::path& file, std::wstring* error)
{
    std::error_code ec;
    // The overloads taking ec do not throw; a folder or a failed query is reported as a missing
    // file.
    if (!std::filesystem::is_regular_file(file, ec)) {
        if (error) *error = L"no such file: " + fw::FromUtf8(file.string());
        return nullptr;
    }
    const uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxFileBytes) {
        if (error) *error = L"the file cannot be read or is too large";
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened leaves the stream failed without end of file. Without this
    // test its empty contents would parse as a module with no strings.
    if (!in.good() && !in.eof()) {
        if (error) *error = L"the file cannot be read";
        return nullptr;
    }
    return Parse(bytes, error);
}

// Changes text only when the string is found, so a caller's default survives a miss.
bool LanguageModule::FindString(uint32_t number, std::wstring& text) const
{
    const auto it = m_strings.find(number);
    if (it == m_strings.end()) return false;
    text = it->second;
    return true;
}

bool LanguageModule::FindMenu(uint32_t number, std::vector<MenuEntry>& entries) const
{
    const auto it = m_menus.find(number);
    if (it == m_menus.end()) return false;
    // Copies the entries with their sub-menus, so a caller can change its copy without touching
    // the module.
    entries = it->second;
    return true;
}

ResourceHandle GetCurrentResourceModule()
{
    return g_current;
}
// Replaces the pointer and does not hand back the former one; a caller that wants to restore it
// must read it first.
void SetCurrentResourceModule(ResourceHandle module)
{
    g_current = module;
}
ResourceHandle GetToolkitResourceModule()
{
    return g_toolkit;
}
void SetToolkitResourceModule(ResourceHandle module)
{
    g_toolkit = module;
}

const std::wstring& GetToolkitResourceFile()
{
    return ToolkitFile();
}
void SetToolkitResourceFile(std::wstring file)
{
    ToolkitFile() = std::move(file);
}

} // namespace KZVLib
