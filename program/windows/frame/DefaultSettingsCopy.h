#pragma once
// The default-settings dialog's own copy of the program's lasting settings:
// loaded from the profile and the running program, put into the program by
// Apply, and written to the profile by Save.
#include <array>
#include <bitset>
#include <cstdint>
#include <string>

struct DefaultSettingsCopy {
    // The folder and file rows, in the order of kDirectoryKeys.
    static constexpr int kDirectories = 18;
    static const wchar_t* const kDirectoryKeys[kDirectories];
    enum Directory : int {
        kProjPath,
        kTemplates,
        kTesker,
        kDbPreview,
        kDbPreview2,
        kCarDataPath,
        kDxfCarPath,
        kDxfSymPath,
        kSideViewDxf,
        kSideViewBmp,
        kCarBmpPath,
        k3DCarPath,
        kW61CarPath,
        kAnimPath,
        kBmpPath,
        kDxfDrawPath,
        kLumavo,
        kExplorerPath,
    };
    std::array<std::wstring, kDirectories> dirs;
    // AUTOUPDATE_PROJPATH, _ANIMPATH, _BMPPATH, _DXFPATH.
    std::array<int32_t, 4> autoUpdate{};

    static constexpr int kColours = 32;
    std::array<uint32_t, kColours> colours{}; // front colours, red in the low byte

    uint32_t refreshMode = 0; // the display bits as the rows show them
    uint32_t when2Save = 0;   // only the row of bit 0x8 is edited
    int markMode = 0;         // carried through without a row
    int16_t bodyStyle = 0;

    double impFactor = 10, thresholdTime = 0.2, cogHeight = 0, defMue = 0.8, reactTime = 1;

    int32_t refreshOnMouseMove = 0, drawTimeLabels = 0, drawWheelCross = 0, drawSensorPos = 0, rightHand = 0,
            showImpactPoints = 0, drawImpactOutlines = 0;
    int32_t autoCheckForUpdates = 1, backwardsSim = 1, autGenOutline = 1, abs = 0, saveBmpInPro = 0, saveDxObjects = 0,
            useDblClick = 0, explodeBlocks = 0;
    // The rows show the negation of their keys.
    int32_t readUnrefRow = 1, writeUnrefRow = 1;
    uint32_t gridMain = 15655383, gridSub = 16249067;
    int32_t useDirectX = 0; // the view's switch; the opener takes it over

    // Steps 1 - 6 of loading.
    void Load();
    // Puts the copy into the program; colour rows only where changed (slot = row).
    void Apply(const std::bitset<kColours>& changedColours);
    // Apply, then every key to the profile.
    void Save(const std::bitset<kColours>& changedColours);
};
