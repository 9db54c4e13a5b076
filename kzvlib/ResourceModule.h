#pragma once
// Resource modules: where strings and menus (and later templates, bitmaps)
// are taken from. A language file is one; the module current for the
// framework and the one current for the toolkit are process-wide values that
// the resource scopes switch.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KZVLib {

// One entry of a menu: a command, a sub-menu with entries of its own, or a
// dividing line.
struct MenuEntry {
    enum class Kind { Command, Popup, Separator };
    Kind kind = Kind::Command;
    uint32_t command = 0;
    std::wstring text;
    std::vector<MenuEntry> entries;
};

class ResourceModule {
public:
    virtual ~ResourceModule() = default;
    // True and the text when the module holds string `number`.
    virtual bool FindString(uint32_t number, std::wstring& text) const = 0;
    // True and the top-level entries when the module holds menu `number`.
    virtual bool FindMenu(uint32_t, std::vector<MenuEntry>&) const { return false; }
};

using ResourceHandle = const ResourceModule*;

// A language file: UTF-8 lines "number<TAB>text", the text with the escapes
// \n, \t and \\; empty lines and lines starting with '#' are skipped.
//
// The file also holds the menus of its language, one block per menu (fields
// separated by a tab, blanks and tabs before a keyword allowed):
//   menu<TAB>102                  opens menu 102 (1 to 65535, once per file)
//   popup<TAB>&File               opens a sub-menu
//   item<TAB>57600<TAB>&New       a command (1 to 65535) and its text
//   separator                     a dividing line
//   end                           closes the innermost sub-menu, then the menu
// Texts take the same escapes; a text "ID_n" (the placeholder rule) stands for
// string n + 40000, which the file must hold.
class LanguageModule : public ResourceModule {
public:
    // The whole file or nothing: null and the reason in `error` when any line
    // is malformed.
    static std::unique_ptr<LanguageModule> Load(const std::filesystem::path& file, std::wstring* error = nullptr);
    static std::unique_ptr<LanguageModule> Parse(std::string_view bytes, std::wstring* error = nullptr);

    bool FindString(uint32_t number, std::wstring& text) const override;
    // The menu with its placeholders replaced by their strings.
    bool FindMenu(uint32_t number, std::vector<MenuEntry>& entries) const override;
    size_t Size() const { return m_strings.size(); }
    size_t MenuCount() const { return m_menus.size(); }

private:
    std::map<uint32_t, std::wstring> m_strings;
    std::map<uint32_t, std::vector<MenuEntry>> m_menus;
};

// The string number a placeholder text stands for ("ID_12" -> 40012),
// computed wide so that a number clamped to 32 bits never wraps onto a real
// string; nothing when the text is no placeholder.
std::optional<int64_t> PlaceholderStringNumber(std::wstring_view text);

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
