#pragma once
// Resource modules: where strings (and later menus, templates, bitmaps) are
// taken from. A language file is one; the module current for the framework and
// the one current for the toolkit are process-wide values that the resource
// scopes switch.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace KZVLib {

class ResourceModule {
public:
    virtual ~ResourceModule() = default;
    // True and the text when the module holds string `number`.
    virtual bool FindString(uint32_t number, std::wstring& text) const = 0;
};

using ResourceHandle = const ResourceModule*;

// A language file: UTF-8 lines "number<TAB>text", the text with the escapes
// \n, \t and \\; empty lines and lines starting with '#' are skipped.
class LanguageModule : public ResourceModule {
public:
    // The whole file or nothing: null and the reason in `error` when any line
    // is malformed.
    static std::unique_ptr<LanguageModule> Load(const std::filesystem::path& file,
                                                std::wstring* error = nullptr);
    static std::unique_ptr<LanguageModule> Parse(std::string_view bytes,
                                                 std::wstring* error = nullptr);

    bool FindString(uint32_t number, std::wstring& text) const override;
    size_t Size() const { return m_strings.size(); }

private:
    std::map<uint32_t, std::wstring> m_strings;
};

// The English strings compiled into the program, looked up while no language
// file is loaded.
const ResourceModule& BuiltinStrings();

// The framework's and the toolkit's current resource modules (null: the
// program's own resources).
ResourceHandle GetCurrentResourceModule();
void SetCurrentResourceModule(ResourceHandle module);
ResourceHandle GetToolkitResourceModule();
void SetToolkitResourceModule(ResourceHandle module);

// The toolkit's translation file, as the language switch selects it.
const std::wstring& GetToolkitResourceFile();
void SetToolkitResourceFile(std::wstring file);

} // namespace KZVLib
