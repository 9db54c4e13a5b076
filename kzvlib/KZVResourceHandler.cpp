/*
 * Loads texts by number from one language file, or from the built-in strings while no language
 * file is loaded, and swaps placeholder window texts for them. The LoadStringW form that fills a
 * std::wstring does the lookup; the other forms, ReplaceLanguage and SetupWindowTexts build on it.
 * SetLangFile searches the folder given to SetLangDir, so the folder is set first. The handler
 * built last is reachable through a static pointer, which the scope classes use to make its module
 * current until they put the previous one back.
 */
#include "kzvlib/KZVResourceHandler.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace KZVLib {

namespace {

constexpr size_t kWindowTextBuffer = 256;

wchar_t AsciiLower(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') ? c - L'A' + L'a' : c;
}

bool EqualNoCase(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

// Cuts the text to fit and terminates it. The capacity must be at least 1, since capacity - 1
// would wrap around at 0.
void CopyToBuffer(std::wstring_view text, wchar_t* buffer, size_t capacity)
{
    const size_t n = std::min(text.size(), capacity - 1);
    std::wmemmove(buffer, text.data(), n);
    buffer[n] = L'\0';
}

// The exact name first; on a miss, a file of the folder whose name differs only
// in ASCII case (language names come from Windows profiles).
std::filesystem::path FindInFolder(const std::filesystem::path& dir, const std::wstring& name)
{
    std::error_code ec;
    const std::filesystem::path exact = dir / fw::ToUtf8(name);
    if (std::filesystem::is_regular_file(exact, ec)) return exact;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (EqualNoCase(fw::FromUtf8(it->path().filename().string()), name) && it->is_regular_file(ec))
            return it->path();
    }
    return {};
}

} // namespace

KZVResourceHandler* KZVResourceHandler::pKZVResourceHandler = nullptr;

KZVResourceHandler::KZVResourceHandler()
{
    pKZVResourceHandler = this;
}

KZVResourceHandler::~KZVResourceHandler()
{
    // A newer handler may have taken the pointer over; only the current owner clears it.
    if (pKZVResourceHandler == this) pKZVResourceHandler = nullptr;
    // A scope that outlives the handler must not keep pointing at freed strings.
    if (m_hLangResource) {
        if (GetCurrentResourceModule() == m_hLangResource.get()) SetCurrentResourceModule(nullptr);
        if (GetToolkitResourceModule() == m_hLangResource.get()) SetToolkitResourceModule(nullptr);
    }
}

KZVResourceHandler& KZVResourceHandler::GetSingleton()
{
    return *pKZVResourceHandler;
}

std::wstring KZVResourceHandler::LanguageFileName(const std::wstring& libraryName)
{
    static constexpr std::wstring_view kLibrary = L".dll";
    // A bare ".dll" has no stem and is refused. "German.DLL" passes the caseless test below and
    // gives "German.lng".
    if (libraryName.size() <= kLibrary.size()) return {};
    if (libraryName.find_first_of(L"/\\") != std::wstring::npos) return {};
    if (libraryName.find(L"..") != std::wstring::npos) return {};
    if (std::any_of(libraryName.begin(), libraryName.end(), [](wchar_t c) { return c < 0x20; })) return {};
    const std::wstring_view name(libraryName);
    if (!EqualNoCase(name.substr(name.size() - kLibrary.size()), kLibrary)) return {};
    return std::wstring(name.substr(0, name.size() - kLibrary.size())) + L".lng";
}

int KZVResourceHandler::SetLangFile(const std::wstring& file)
{
    if (file == m_strLangFile) return 1;
    const std::wstring name = LanguageFileName(file);
    if (name.empty()) return 0;
    const std::filesystem::path path = FindInFolder(fw::ToUtf8(m_strLangDir), name);
    if (path.empty()) return 0;
    std::unique_ptr<LanguageModule> module = LanguageModule::Load(path);
    if (!module) return 0;

    // Both current-module pointers move to the new module while the old one still exists; the
    // assignment to m_hLangResource destroys it. A handle taken earlier from GetLangResourceHandle
    // dies with it.
    const ResourceHandle old = m_hLangResource.get();
    if (old && GetCurrentResourceModule() == old) SetCurrentResourceModule(module.get());
    if (old && GetToolkitResourceModule() == old) SetToolkitResourceModule(module.get());
    m_hLangResource = std::move(module);
    m_strLangFile = file;
    return 1;
}

int KZVResourceHandler::LoadStringW(uint32_t number, std::wstring& text) const
{
    // A loaded language file is the sole source: a number it lacks is a miss and does not fall
    // back to the built-in strings.
    const ResourceModule& module =
        m_hLangResource ? static_cast<const ResourceModule&>(*m_hLangResource) : BuiltinStrings();
    std::wstring found;
    if (!module.FindString(number, found)) return 0;
    text = std::move(found);
    return 1;
}

std::wstring KZVResourceHandler::LoadStringW(uint32_t number) const
{
    std::wstring text;
    LoadStringW(number, text);
    return text;
}

// Returns the characters written without the terminator: with size 5, "Cancel" becomes "Canc" and
// gives 4. A miss leaves the buffer as it was; 0 can also mean that an empty string was found.
int KZVResourceHandler::LoadStringW(uint32_t number, wchar_t* buffer, int size) const
{
    if (!buffer || size <= 0) return 0;
    std::wstring text;
    if (!LoadStringW(number, text)) return 0;
    CopyToBuffer(text, buffer, static_cast<size_t>(size));
    return static_cast<int>(std::min(text.size(), static_cast<size_t>(size) - 1));
}

int KZVResourceHandler::LoadStringA(uint32_t number, std::string& text) const
{
    std::wstring wide;
    if (!LoadStringW(number, wide)) return 0;
    text = fw::EncodeCodePage(wide, fw::GetAnsiCodePage());
    return 1;
}

int KZVResourceHandler::LoadStringA(uint32_t number, char* buffer, int size) const
{
    if (!buffer || size <= 0) return 0;
    std::string text;
    if (!LoadStringA(number, text)) return 0;
    const size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

// There are three outcomes. Text that is no placeholder gives 0 and leaves out alone; a string
// that is found gives 1; a placeholder without a string shows a message box, copies the
// placeholder to out and gives 0.
int KZVResourceHandler::ReplaceLanguage(void* owner, const wchar_t* text, std::wstring& out) const
{
    if (!text) return 0;
    const std::wstring placeholder(text);
    const std::optional<int64_t> number = PlaceholderStringNumber(placeholder);
    if (!number) return 0;
    std::wstring found;
    // The range is checked before the cast, as 4294967297 would otherwise wrap to string 1.
    if (*number >= 0 && *number <= int64_t(UINT32_MAX) && LoadStringW(static_cast<uint32_t>(*number), found)) {
        out = std::move(found);
        return 1;
    }
    fw::Messages().Show({placeholder, L"Error", fw::MB_OK, owner});
    out = placeholder;
    return 0;
}

int KZVResourceHandler::ReplaceLanguage(void* owner, const wchar_t* text, wchar_t* buffer) const
{
    if (!buffer || !text) return 0;
    std::wstring out;
    const std::wstring placeholder(text);
    const int replaced = ReplaceLanguage(owner, placeholder.c_str(), out);
    // Out stays empty when the text is no placeholder; then the buffer is left alone.
    if (replaced || !out.empty()) CopyToBuffer(out, buffer, kWindowTextBuffer);
    return replaced;
}

void KZVResourceHandler::SetupWindowTexts(TextWindow& window) const
{
    void* const owner = window.NativeHandle();
    auto setup = [&](TextWindow& w) {
        // Window texts pass through a buffer of 256 characters.
        std::wstring text = w.GetText();
        if (text.size() >= kWindowTextBuffer) text.resize(kWindowTextBuffer - 1);
        if (text.empty()) return;
        std::wstring replaced;
        // A placeholder without a string stays on the window, since SetText runs only on success.
        if (ReplaceLanguage(owner, text.c_str(), replaced)) {
            if (replaced.size() >= kWindowTextBuffer) replaced.resize(kWindowTextBuffer - 1);
            w.SetText(replaced);
        }
    };
    // The window comes first, then its direct children; setup does not descend, so deeper windows
    // need a call of their own.
    setup(window);
    window.ForEachChild(setup);
}

ResourceHandle ManageResourceHandle::CurrentLanguageHandle()
{
    const KZVResourceHandler* handler = KZVResourceHandler::pKZVResourceHandler;
    return handler ? handler->GetLangResourceHandle() : nullptr;
}

// The old module is read in the initialiser, before the body replaces it. Nested scopes must end
// in reverse order of their start, or an outer module comes back too early.
ManageResourceHandle::ManageResourceHandle(ResourceHandle module) : m_hOldResource(GetCurrentResourceModule())
{
    SetCurrentResourceModule(module);
}

ManageResourceHandle::~ManageResourceHandle()
{
    SetCurrentResourceModule(m_hOldResource);
}

ManageXTPResourceHandle::ManageXTPResourceHandle(ResourceHandle module)
    : m_resource(module), m_hOldXTPResource(GetToolkitResourceModule())
{
    SetToolkitResourceModule(module);
}

// The body puts the toolkit's module back first; m_resource then restores the framework's in its
// own destructor.
ManageXTPResourceHandle::~ManageXTPResourceHandle()
{
    SetToolkitResourceModule(m_hOldXTPResource);
}

} // namespace KZVLib
