#pragma once
// The drawing library's process-wide settings: units, the DXF colour table,
// grip and marker colours, precisions and print formats, default bits for new
// objects and the scratch buffer the drawing code reuses. GUI thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Zeichna {

using COLORREF = uint32_t; // red in the low byte, then green, then blue

class CLibSettings {
public:
    CLibSettings();
    ~CLibSettings();
    CLibSettings(const CLibSettings&) = delete;
    CLibSettings& operator=(const CLibSettings&) = delete;

    // Where the profile lives. A framework application (the main program)
    // declares itself when its application object comes to life and withdraws
    // when it goes; while declared, the library reads and writes the
    // application's profile (fw::AppProfile). Any other host leaves it unset,
    // and the library keeps its own "zeichna32.ini" in the user's settings
    // folder. Declare before Init, which reads the profile.
    static void SetHostApplication(bool running);
    static bool HasHostApplication();

    std::wstring GetProfileString(std::wstring_view section, std::wstring_view key, std::wstring_view def) const;
    bool WriteProfileString(std::wstring_view section, std::wstring_view key, std::wstring_view text);
    int GetProfileInt(std::wstring_view section, std::wstring_view key, int def) const;
    bool WriteProfileInt(std::wstring_view section, std::wstring_view key, int value);

    double GetLengthFactor() const;
    double GetCmToInFactor() const;
    double GetAccelFactor() const;
    double GetVelocityFactor() const;
    const wchar_t* GetLengthUnitName() const;
    const wchar_t* GetAccelUnitName() const;
    const wchar_t* GetVelocityUnitName() const;

    // In-place unit texts on a buffer of `capacity` characters (terminator
    // included); the grown text is cut to fit.
    void GetUnitText(wchar_t* buffer, size_t capacity, int type) const;
    void GetUnitText2(wchar_t* buffer, size_t capacity, int type) const;
    // The same on a string of up to 255 characters; null does nothing.
    void GetUnitTextString(std::wstring* text, int type) const;
    void GetUnitTextString2(std::wstring* text, int type) const;

    void UpdateLinearFormat();
    void SetLinearPrecision(int n);
    void SetAngularPrecision(int n);

    int LoadStringId(unsigned id, std::wstring* text) const;
    std::wstring GetString(unsigned id) const;
    std::wstring GetLibraryFolder() const;
    void ShowHelp(void* window, uintptr_t data, unsigned command) const;
    // The help file name ShowHelp opens, with its folder.
    std::wstring GetHelpFilePath(unsigned command) const;

    void LoadColorTable();
    COLORREF GetColor(int type);

    int GetDefaultFlag(int32_t bit) const;

    float* GetScratchPoints(size_t n, bool reset);
    float* GetScratchPoints8(size_t n, bool reset);
    float* GetScratchUsed8(size_t* count) const;

    int Init();
    // The profile's weighting of neighbouring face normals, held to 0.01 to 2.
    float ReadNVWeight() const;
    void LoadDefaults();
    void SaveDefaults();

    int32_t m_nChangeSelMode = 0;
    float m_fNVWeight = 0.0f;
    int m_nUnitSystem = 0;
    int m_nVelocityUnit = 0;
    int m_bInvertNVectors = 0;
    COLORREF m_aColors[256] = {};
    float m_fBoldWidth = 0.0f;
    float m_fActTime = 0.0f;
    float m_fMinTriangDist = 0.0f;
    uint32_t m_nDefaultSettings = 1;
    COLORREF m_crBkColor = 0;
    COLORREF m_crUnselectedGripColor = 0;
    COLORREF m_crSelectedGripColor = 0;
    COLORREF m_crHighlightColor = 0;
    COLORREF m_crSnapMarkerColor = 0;

    struct ScratchBuffer {
        std::unique_ptr<std::byte[]> block;
        size_t used = 0;
        size_t size = 0;
    };
    ScratchBuffer m_scratch;

    std::wstring m_strProjectFile;
    int m_nLinearPrecision = 0;
    int m_nAngularPrecision = 0;
    std::wstring m_strLinearFormat;
    std::wstring m_strAngularFormat;
    // Base address of the library's own shared object.
    const void* m_hInstance = nullptr;

private:
    float* Scratch(size_t n, size_t elementSize, bool reset);
    void BuildAngularFormat();
};

extern CLibSettings g_LibSettings;

// One colour-table text ("red green blue" in percent) as a colour.
COLORREF ParsePercentColor(std::string_view text);

// The opener of help files; the windowing layer installs one. Without it a
// help request does nothing, as a missing help viewer would.
using HelpHandler = std::function<void(void* window, const std::wstring& path, unsigned command, uintptr_t data)>;
void SetHelpHandler(HelpHandler handler);

int GetLinearPrecision();
int GetAngularPrecision();
COLORREF GetUnselectedGripColor();
void SetUnselectedGripColor(COLORREF colour);
COLORREF GetSelectedGripColor();
void SetSelectedGripColor(COLORREF colour);
COLORREF GetHighlightColor();
void SetHighlightColor(COLORREF colour);
COLORREF GetObjectSnapMarkerColor();
void SetObjectSnapMarkerColor(COLORREF colour);

} // namespace Zeichna

float GetBoldWidth();
void SetBoldWidth(float width);
void DXFSwitchToUnits(int units, int velocityUnit);
void DXFSetProjectFilename(const std::wstring& file);
void SetChangeSelMode(int32_t mode);
int32_t GetChangeSelMode();
int GetDXFDefaultSetting(int32_t bit);
void SetDXFDefaultSetting(int32_t bit, int on);
void DxfSetActTime(float seconds);
Zeichna::COLORREF ZeichnaGetUnselectedGripColor();
