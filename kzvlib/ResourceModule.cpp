#include "kzvlib/ResourceModule.h"

#include "platform/fw/CodePage.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace KZVLib {

namespace {

// String numbers are 16-bit, as in the string tables the language files replace.
constexpr uint32_t kMaxStringNumber = 65535;
// Far above any real language file; keeps a wrong path from reading a huge file.
constexpr uintmax_t kMaxFileBytes = 16u << 20;

ResourceHandle g_current = nullptr;
ResourceHandle g_toolkit = nullptr;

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

} // namespace

std::unique_ptr<LanguageModule> LanguageModule::Parse(std::string_view bytes, std::wstring* error)
{
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    const std::wstring text = fw::FromUtf8(bytes);
    if (fw::ToUtf8(text) != bytes) {
        if (error) *error = L"the file is not valid UTF-8";
        return nullptr;
    }

    auto module = std::unique_ptr<LanguageModule>(new LanguageModule);
    size_t pos = 0, lineNo = 0;
    while (pos < text.size()) {
        size_t end = text.find(L'\n', pos);
        if (end == std::wstring::npos) end = text.size();
        std::wstring_view line(text.data() + pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
        if (line.empty() || line.front() == L'#') continue;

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
        for (size_t i = 0; i < tab; ++i) {
            if (line[i] < L'0' || line[i] > L'9') {
                Fail(error, lineNo, L"the string number must be decimal digits");
                return nullptr;
            }
            number = number * 10 + static_cast<uint32_t>(line[i] - L'0');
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
        if (!module->m_strings.emplace(number, std::move(value)).second) {
            Fail(error, lineNo, L"string " + std::to_wstring(number) + L" appears twice");
            return nullptr;
        }
    }
    return module;
}

std::unique_ptr<LanguageModule> LanguageModule::Load(const std::filesystem::path& file,
                                                     std::wstring* error)
{
    std::error_code ec;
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
    if (!in.good() && !in.eof()) {
        if (error) *error = L"the file cannot be read";
        return nullptr;
    }
    return Parse(bytes, error);
}

bool LanguageModule::FindString(uint32_t number, std::wstring& text) const
{
    const auto it = m_strings.find(number);
    if (it == m_strings.end()) return false;
    text = it->second;
    return true;
}

ResourceHandle GetCurrentResourceModule() { return g_current; }
void SetCurrentResourceModule(ResourceHandle module) { g_current = module; }
ResourceHandle GetToolkitResourceModule() { return g_toolkit; }
void SetToolkitResourceModule(ResourceHandle module) { g_toolkit = module; }

const std::wstring& GetToolkitResourceFile() { return ToolkitFile(); }
void SetToolkitResourceFile(std::wstring file) { ToolkitFile() = std::move(file); }

} // namespace KZVLib
