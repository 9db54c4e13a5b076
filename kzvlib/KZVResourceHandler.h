#pragma once
// The one holder of the language file: every part of the system loads its
// strings through it and replaces the "ID_n" placeholders of its windows.
#include "kzvlib/ResourceModule.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class wxMenu;

namespace ui {
class CommandBars;
struct CommandBar;
} // namespace ui

namespace KZVLib {

// The number of the bar that CreateMenuBar makes, in the control-bar range
// where the bars' own numbers are given out last.
constexpr int kMenuBarId = 0xE8FF;
// Sub-menus in a menu bar have no command; they are numbered from here on,
// above every command number.
constexpr int kFirstMenuPopupId = 0x10000;

// What the placeholder replacement needs of a window; the window layer
// implements it over its own windows.
class TextWindow {
public:
    virtual ~TextWindow() = default;
    virtual std::wstring GetText() const = 0;
    virtual void SetText(const std::wstring& text) = 0;
    // The direct children, first to last in the window's order.
    virtual void ForEachChild(const std::function<void(TextWindow&)>& visit) = 0;
    // The owner handed to message boxes.
    virtual void* NativeHandle() const = 0;
};

class KZVResourceHandler {
public:
    KZVResourceHandler();
    ~KZVResourceHandler();
    KZVResourceHandler(const KZVResourceHandler&) = delete;
    KZVResourceHandler& operator=(const KZVResourceHandler&) = delete;

    static KZVResourceHandler* pKZVResourceHandler;
    static KZVResourceHandler& GetSingleton();

    void SetLangDir(const std::wstring& dir) { m_strLangDir = dir; }
    const std::wstring& GetLangDir() const { return m_strLangDir; }
    // Loads "X.lng" from the language folder for the name "X.dll"; 1 on
    // success, 0 (the previous file still in use) otherwise.
    int SetLangFile(const std::wstring& file);
    const std::wstring& GetLangFile() const { return m_strLangFile; }
    ResourceHandle GetLangResourceHandle() const { return m_hLangResource.get(); }

    int LoadStringW(uint32_t number, std::wstring& text) const;
    std::wstring LoadStringW(uint32_t number) const;
    int LoadStringW(uint32_t number, wchar_t* buffer, int size) const;
    int LoadStringA(uint32_t number, std::string& text) const;
    int LoadStringA(uint32_t number, char* buffer, int size) const;

    // The buffer form writes at most 255 characters and a terminator; text and
    // buffer may be the same memory.
    int ReplaceLanguage(void* owner, const wchar_t* text, std::wstring& out) const;
    int ReplaceLanguage(void* owner, const wchar_t* text, wchar_t* buffer) const;
    void SetupWindowTexts(TextWindow& window) const;

    // Fills the menu with menu `number` of the language file in place of what
    // it held (commands carry their numbers as window ids); 0 and the menu
    // untouched when there is no such menu.
    int LoadMenuW(uint32_t number, wxMenu& menu) const;
    // Makes the menu bar of the bars, titled with string `title`, from menu
    // `menu` of the language file, in place of a menu bar they had; it goes
    // first and is shown. Dividing lines have no place in the bars' model
    // and are left out. Null, and the bars untouched, without bars or menu.
    // The bar is an element of bars->Bars(): valid until bars are added.
    ui::CommandBar* CreateMenuBar(ui::CommandBars* bars, uint32_t title, uint32_t menu) const;

    // The file that stands for a language library name, or empty when the
    // name is not a plain "X.dll" file name.
    static std::wstring LanguageFileName(const std::wstring& libraryName);

private:
    std::unique_ptr<LanguageModule> m_hLangResource;
    std::wstring m_strLangDir;
    std::wstring m_strLangFile;
};

// The menu bar that CreateMenuBar made; null when the bars have none.
ui::CommandBar* FindMenuBar(ui::CommandBars& bars);

// Makes a resource module the framework's current one for the life of a scope.
class ManageResourceHandle {
public:
    explicit ManageResourceHandle(ResourceHandle module = CurrentLanguageHandle());
    ~ManageResourceHandle();
    ManageResourceHandle(const ManageResourceHandle&) = delete;
    ManageResourceHandle& operator=(const ManageResourceHandle&) = delete;

    // The language file of the singleton, null when there is none.
    static ResourceHandle CurrentLanguageHandle();

private:
    ResourceHandle m_hOldResource;
};

// The same for both the framework and the toolkit.
class ManageXTPResourceHandle {
public:
    explicit ManageXTPResourceHandle(ResourceHandle module = ManageResourceHandle::CurrentLanguageHandle());
    ~ManageXTPResourceHandle();
    ManageXTPResourceHandle(const ManageXTPResourceHandle&) = delete;
    ManageXTPResourceHandle& operator=(const ManageXTPResourceHandle&) = delete;

private:
    ManageResourceHandle m_resource;
    ResourceHandle m_hOldXTPResource;
};

} // namespace KZVLib
