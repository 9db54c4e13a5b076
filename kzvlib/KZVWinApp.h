#pragma once
// The base of the program's application object: the one resource handler,
// the unit settings every dialog converts and labels with, the library's own
// profile settings, string loading, language switching and the updater.
#include "kzvlib/KZVResourceHandler.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class wxWindow;

namespace KZVLib {

// The menu command that looks for updates.
constexpr int kCmdCheckForUpdates = 7078;

// The window side's command routing, which the application object gives its
// own commands to. The window library fills it when it loads; a program
// without windows routes no commands.
struct AppCommandRouting {
    std::function<void(int id, std::function<void(int)> handler, const void* owner)> add;
    std::function<void(const void* owner)> remove;
};
void SetAppCommandRouting(AppCommandRouting routing);

class CKZVWinApp {
public:
    // The name is not used.
    explicit CKZVWinApp(const wchar_t* appName = nullptr);
    virtual ~CKZVWinApp();
    CKZVWinApp(const CKZVWinApp&) = delete;
    CKZVWinApp& operator=(const CKZVWinApp&) = delete;

    virtual int InitInstance();
    virtual int ExitInstance();
    // 1 when the language file is in use afterwards, 0 when it could not be
    // loaded (the previous one stays).
    virtual int ChangeLanguage(const std::wstring& file, int silent);
    void ChangeLanguageCodeJock(std::wstring file);
    const std::wstring& GetLangFile() const { return m_ResourceHandler.GetLangFile(); }
    KZVResourceHandler& GetResourceHandler() { return m_ResourceHandler; }
    const KZVResourceHandler& GetResourceHandler() const { return m_ResourceHandler; }

    int AppMyLoadString(uint32_t number, std::wstring& text, int removeColon) const;
    std::wstring AppMyLoadString(uint32_t number, int removeColon) const;
    int AppMyLoadString(uint32_t number, wchar_t* buffer, int size) const;
    int AppMyLoadString(uint32_t number, char* buffer, int size) const;
    int AppMyLoadString_woDP(uint32_t number, std::wstring& text) const;
    static void ElimColon(std::wstring& text);
    static void ElimColon(wchar_t* text);

    static double GetProfileDouble(const std::wstring& section, const std::wstring& key, double def);
    int WriteProfileDouble(const std::wstring& section, const std::wstring& key, double value);

    // The folder of the running program, with a trailing separator.
    static std::wstring GetModulePath();
    static void CheckForUpdates(int silent);
    void CheckForUpdatesMenu();

    // The layout of the main window's command bars in an XML file. Nothing
    // happens when the main window is no toolkit frame or has no bars;
    // loading changes nothing unless the whole file could be read.
    void LoadMainCommandBars(std::wstring path);
    void SaveMainCommandBars(std::wstring path);
    // Dialogs keep the toolkit's fonts: nothing to do.
    void SetDlgFonts(wxWindow* window);

    double GetRadps2Gradps() const;
    double Getcm2In() const;
    double Getmm2In() const;
    double GetNm2Ftlb() const;
    double GetJ2Ftlb() const;
    double GetMpss2G() const;
    std::wstring GetDistUnitText() const;

    // The unit-text operations rewrite unit texts after the user's settings.
    // The string forms keep at most 255 characters; the buffer forms take the
    // buffer's capacity (terminator included) and never write past it.
    void ReplaceWUnitString(std::wstring& text, int kind) const;
    void ReplaceWUnitString(wchar_t* text, size_t capacity, int kind) const;
    void ReplaceWUnitStringBr(std::wstring& text, int kind) const;
    void ReplaceWUnitStringBr(wchar_t* text, size_t capacity, int kind) const;
    void ReplaceEnergyUnitStringJ(std::wstring& text, int keepWidth) const;
    void ReplaceEnergyUnitStringJ(wchar_t* text, size_t capacity, int keepWidth) const;
    void ReplaceEnergyUnitStringBrJ(std::wstring& text, int keepWidth) const;
    void ReplaceEnergyUnitStringBrJ(wchar_t* text, size_t capacity, int keepWidth) const;
    void ReplaceWayUnitStringMM(std::wstring& text, int unused) const;
    void ReplaceWayUnitStringMM(wchar_t* text, size_t capacity, int unused) const;
    void ReplaceAccelUnitString(std::wstring& text, int unused) const;
    void ReplaceAccelUnitString(wchar_t* text, size_t capacity, int unused) const;
    void ReplaceAccelUnitStringBr(std::wstring& text, int padLeft) const;
    void ReplaceAccelUnitStringBr(wchar_t* text, size_t capacity, int padLeft) const;
    void ReplaceAngVelUnitString(std::wstring& text) const;
    void ReplaceAngVelUnitStringBr(std::wstring& text) const;
    void ReplaceAngVelUnitStringBr(wchar_t* text, size_t capacity) const;

    // The default printer settings, held from InitInstance on.
    struct PrinterDefaults {
        int16_t orientation = 1;
        int16_t paperSize = 9;
    };
    std::optional<PrinterDefaults>& GetPrinterDefaults() { return m_printerDefaults; }

    int16_t m_nUnitV = 0;
    int16_t m_nUnitWay = 0;
    int32_t m_nAngVelUnit = 0;

private:
    static void StartUpdater(const std::wstring& program, int silent);
    void StopUpdaterThread();

    KZVResourceHandler m_ResourceHandler;
    std::optional<PrinterDefaults> m_printerDefaults;

    std::thread m_updaterThread;
    std::mutex m_updaterMutex;
    std::condition_variable m_updaterWake;
    bool m_updaterCancelled = false;
};

} // namespace KZVLib
