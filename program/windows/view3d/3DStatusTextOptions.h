#pragma once
// The user's settings of the 3D window's status panel: where it stands, its
// margin, font size, which values it shows and its two colours (profile
// sections 3DSTATUS and 3DCOLORS; the title travels with the project).
#include "program/core/RegistryIO.h"

#include <cstdint>
#include <string>

// The scene engine's corner colour: components 0 .. 1, a value word and flag bits.
struct StatusColour {
    float r = 0, g = 0, b = 0, a = 1;
    uint32_t value = 0;
    uint8_t flags = 15;
};

class C3DStatusTextOptions : public CRegistryIO {
public:
    void Save() override;
    // The profile's defaults differ from the constructor's: position 0 and
    // the colours "0 0 0" and "192 192 192", read with alpha 0.
    void Load() override;

    // Positions: 0 top left, 1 bottom left, 2 top right, 3 bottom right, 4 none.
    bool IsShown() const { return m_nTextPos != 4; }

    int32_t m_nTextPos = 4;
    int32_t m_nTextBorder = 0; // [pixels]
    StatusColour m_TextColor{0, 0, 0, 1.0f};
    std::wstring m_strText;   // the title line, kept with the project
    int32_t m_nTextSize = 14; // [pixels]
    int32_t m_bDispVel = 1;
    int32_t m_bDispDist = 0;
    int32_t m_bDispAcc = 0;
    StatusColour m_BackColor{0.8f, 0.8f, 0.8f, 0.8f};
};
