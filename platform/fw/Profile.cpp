/*
 * Keeps settings in memory as sections of keys and mirrors them in an INI file. Reload and
 * FromText fill the maps through Parse; Text turns them back into the same format, and Save puts
 * that in the file. WriteString and DeleteKey change the maps first, save, and go back to a copy
 * when saving fails, so memory and file stay in step. Names are trimmed on the way in and on
 * lookup, and NoCase orders both maps, so a name matches whatever its ASCII case. AppProfile hands
 * out one shared profile for the user's settings unless another was set.
 */
#include "platform/fw/Profile.h"

#include "platform/fw/CodePage.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwctype>
#include <fstream>
#include <sstream>

namespace fw {

namespace {

// Only a to z change, independent of the locale, so the order of the maps cannot shift with it.
// Accented letters that differ in case stay different names.
wchar_t AsciiUpper(wchar_t c)
{
    return (c >= L'a' && c <= L'z') ? c - L'a' + L'A' : c;
}

// Carriage returns count as blanks, so files with CRLF line ends read the same as those with LF.
std::wstring Trim(std::wstring_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == L' ' || s[b] == L'\t' || s[b] == L'\r')) ++b;
    while (e > b && (s[e - 1] == L' ' || s[e - 1] == L'\t' || s[e - 1] == L'\r')) --e;
    return std::wstring(s.substr(b, e - b));
}

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r';
}

// Values the plain "key=value" form cannot hold (line breaks, blanks at either
// end, a leading quote, which would read as the quoted form) are written in
// quotes, a backslash escaping line breaks and itself.
bool NeedsQuotes(std::wstring_view v)
{
    // An empty value is written as "key=" and reads back as empty, so it needs no quotes.
    if (v.empty()) return false;
    if (IsBlank(v.front()) || IsBlank(v.back()) || v.front() == L'"') return true;
    return v.find_first_of(L"\r\n") != std::wstring_view::npos;
}

// Quotes inside the value are not escaped: ReadValue looks only at the first and last character
// for them. A plain value such as C:\new stays as it is, but once quotes are needed each backslash
// is doubled.
std::wstring StoredValue(std::wstring_view v)
{
    if (!NeedsQuotes(v)) return std::wstring(v);
    std::wstring out = L"\"";
    for (const wchar_t c : v) {
        if (c == L'\\')
            out += L"\\\\";
        else if (c == L'\n')
            out += L"\\n";
        else if (c == L'\r')
            out += L"\\r";
        else
            out += c;
    }
    return out + L'"';
}

// The trimmed text after "="; quoted values are unescaped, others taken as
// they stand (paths keep their backslashes).
std::wstring ReadValue(const std::wstring& stored)
{
    if (stored.size() < 2 || stored.front() != L'"' || stored.back() != L'"') return stored;
    std::wstring out;
    for (size_t i = 1; i + 1 < stored.size(); ++i) {
        const wchar_t c = stored[i];
        // A backslash right before the closing quote has nothing to escape and stands for itself:
        // in the four characters "a\" it is at i = 2, and i + 2 reaches the size.
        if (c != L'\\' || i + 2 >= stored.size()) {
            out += c;
            continue;
        }
        const wchar_t next = stored[++i];
        if (next == L'n')
            out += L'\n';
        else if (next == L'r')
            out += L'\r';
        else if (next == L'\\')
            out += L'\\';
        else {
            // An unknown escape keeps both characters, so a hand-written "\t" stays a backslash
            // and a t.
            out += c;
            out += next;
        }
    }
    return out;
}

// Names the file can hold as a section header or a key line and read back as
// the same name; both already trimmed.
bool IsStorableSection(const std::wstring& name)
{
    // Parse ends the name at the first closing bracket, and a line break would split the header.
    return !name.empty() && name.find_first_of(L"]\r\n") == std::wstring::npos;
}

bool IsStorableKey(const std::wstring& name)
{
    // Parse would take a leading bracket for a header and a leading semicolon for a comment, and
    // it cuts the key at the first equals sign.
    return !name.empty() && name.front() != L'[' && name.front() != L';' &&
           name.find_first_of(L"=\r\n") == std::wstring::npos;
}

Profile* g_override = nullptr;

} // namespace

// Names that differ only in ASCII case are equal here, so "Size" and "SIZE" share one entry, which
// keeps the spelling it was first added with. When one name begins the other, the shorter comes
// first.
bool Profile::NoCase::operator()(const std::wstring& a, const std::wstring& b) const
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const wchar_t x = AsciiUpper(a[i]), y = AsciiUpper(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

Profile::Profile(std::filesystem::path file) : m_file(std::move(file))
{
    // The result is dropped: a file that cannot be opened, as before the first save, simply gives
    // an empty profile.
    Reload();
}

bool Profile::Reload()
{
    m_sections.clear();
    if (m_file.empty()) return true;
    std::ifstream in(m_file, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    Parse(ss.str());
    return true;
}

Profile Profile::FromText(std::string_view bytes)
{
    Profile copy;
    copy.Parse(bytes);
    return copy;
}

void Profile::Parse(std::string_view bytes)
{
    const std::wstring text = FromUtf8(std::string(bytes));
    // Points into m_sections, whose nodes stay put as more sections are added. While it is null,
    // before the first header or after one without a closing bracket, key lines are skipped.
    Section* current = nullptr;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find(L'\n', pos);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring line = Trim(std::wstring_view(text).substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == L';') continue;
        if (line.front() == L'[') {
            const size_t close = line.find(L']');
            if (close == std::wstring::npos) {
                current = nullptr;
                continue;
            }
            // A repeated header continues the section already there.
            current = &m_sections[Trim(std::wstring_view(line).substr(1, close - 1))];
            continue;
        }
        const size_t eq = line.find(L'=');
        if (!current || eq == std::wstring::npos) continue;
        const std::wstring key = Trim(std::wstring_view(line).substr(0, eq));
        if (key.empty()) continue;
        // emplace leaves an existing entry alone, so the first of two equal keys wins. A line "a =
        // 1 = 2" gives key "a" and value "1 = 2".
        current->emplace(key, ReadValue(Trim(std::wstring_view(line).substr(eq + 1))));
    }
}

// Writes sections and keys in map order. Comment lines and the order of a file edited by hand are
// not held in memory, so the next save drops them.
std::string Profile::Text() const
{
    std::wstring text;
    for (const auto& [name, keys] : m_sections) {
        text += L'[' + name + L"]\n";
        for (const auto& [key, value] : keys) text += key + L'=' + StoredValue(value) + L'\n';
        text += L'\n';
    }
    return ToUtf8(text);
}

bool Profile::Save() const
{
    if (m_file.empty()) return true;
    const std::string bytes = Text();

    std::error_code ec;
    std::filesystem::create_directories(m_file.parent_path(), ec);
    // Lies in the same folder as the target because a rename replaces a file in one step only
    // within one file system. The process id keeps two processes from writing the same temporary
    // file.
    const std::filesystem::path tmp = m_file.string() + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushed before the test, so that a full disk shows up here and not after the old file
        // has been replaced.
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::filesystem::rename(tmp, m_file, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

std::wstring Profile::GetString(std::wstring_view section, std::wstring_view key, std::wstring_view def) const
{
    const auto s = m_sections.find(Trim(section));
    if (s == m_sections.end()) return std::wstring(def);
    const auto k = s->second.find(Trim(key));
    if (k == s->second.end()) return std::wstring(def);
    return k->second;
}

bool Profile::HasKey(std::wstring_view section, std::wstring_view key) const
{
    const auto s = m_sections.find(Trim(section));
    return s != m_sections.end() && s->second.count(Trim(key)) != 0;
}

int32_t Profile::GetInt(std::wstring_view section, std::wstring_view key, int32_t def) const
{
    if (!HasKey(section, key)) return def;
    const std::wstring v = GetString(section, key, L"");
    size_t i = 0;
    while (i < v.size() && (v[i] == L' ' || v[i] == L'\t')) ++i;
    bool neg = false;
    if (i < v.size() && (v[i] == L'-' || v[i] == L'+')) neg = v[i++] == L'-';
    // A sign with no digit right after it, as in "-" or "- 5", also gives the default.
    if (i >= v.size() || v[i] < L'0' || v[i] > L'9') return def;
    int64_t n = 0;
    for (; i < v.size() && v[i] >= L'0' && v[i] <= L'9'; ++i) {
        n = n * 10 + (v[i] - L'0');
        // Held at 2147483648, so that long digit strings cannot overflow n. That is one more than
        // INT32_MAX because the negative range reaches one further: "-3000000000" becomes
        // -2147483648, while "3000000000" is cut to 2147483647 below.
        if (n > int64_t(INT32_MAX) + 1) n = int64_t(INT32_MAX) + 1;
    }
    if (neg) n = -n;
    if (n > INT32_MAX) n = INT32_MAX;
    if (n < INT32_MIN) n = INT32_MIN;
    return static_cast<int32_t>(n);
}

bool Profile::WriteString(std::wstring_view section, std::wstring_view key, std::wstring_view value)
{
    const std::wstring s = Trim(section);
    const std::wstring k = Trim(key);
    if (!IsStorableSection(s) || !IsStorableKey(k)) return false;
    // Some values are written back every frame: an unchanged one leaves the file alone.
    if (const auto sec = m_sections.find(s); sec != m_sections.end()) {
        const auto old = sec->second.find(k);
        if (old != sec->second.end() && old->second == value) return true;
    }
    // A failed save leaves the store as the file still has it.
    const Profile before = *this;
    m_sections[s][k] = std::wstring(value);
    if (Save()) return true;
    *this = before;
    return false;
}

bool Profile::WriteInt(std::wstring_view section, std::wstring_view key, int32_t value)
{
    return WriteString(section, key, std::to_wstring(value));
}

bool Profile::DeleteKey(std::wstring_view section, std::wstring_view key)
{
    const auto s = m_sections.find(Trim(section));
    // A key that is not there counts as deleted, and the file is not written.
    if (s == m_sections.end() || s->second.find(Trim(key)) == s->second.end()) return true;
    const Profile before = *this;
    s->second.erase(Trim(key));
    if (Save()) return true;
    *this = before;
    return false;
}

std::filesystem::path ConfigDir()
{
    std::filesystem::path dir;
    if (const char* c = std::getenv("COLVEX_CONFIG_DIR"); c && *c) {
        dir = c;
    } else if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) {
        dir = std::filesystem::path(x) / "colvex";
    } else {
        const char* home = std::getenv("HOME");
        dir = std::filesystem::path(home && *home ? home : "/tmp") / ".config" / "colvex";
    }
    std::error_code ec;
    // The mode is set only for a folder that was not there before; the permissions of an existing
    // one are left alone.
    if (!std::filesystem::exists(dir, ec)) {
        std::filesystem::create_directories(dir, ec);
        ::chmod(dir.c_str(), 0700);
    }
    return dir;
}

Profile& AppProfile()
{
    // Tested before the static is built, so with a replacement set first neither the settings
    // folder nor the default file is touched.
    if (g_override) return *g_override;
    static Profile profile(ConfigDir() / "KZV.ini");
    return profile;
}

// The profile is not owned and must stay alive until another one or null is set.
void SetAppProfile(Profile* profile)
{
    g_override = profile;
}

} // namespace fw
