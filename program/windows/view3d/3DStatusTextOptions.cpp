/*
 * Keeps the status panel's settings in the application profile, numbers in one section and colours
 * in another. Save and Load must use the same keys. Colours pass through text as three integers
 * from 0 to 255, so the alpha, value word and flags are not stored, and neither is the title line.
 */
#include "program/windows/view3d/3DStatusTextOptions.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

const wchar_t kStatus[] = L"3DSTATUS";
const wchar_t kColours[] = L"3DCOLORS";

int Byte(float component)
{
    // Clamping comes before scaling, so the result stays within 0 to 255; 0.8 gives 204, which
    // ReadColour turns back into 0.8.
    return static_cast<int>(std::lround(std::clamp(component, 0.0f, 1.0f) * 255.0f));
}

std::wstring ColourText(const StatusColour& c)
{
    return fw::FromUtf8(KZVLib::FormatC("%d %d %d", Byte(c.r), Byte(c.g), Byte(c.b)));
}

// Three integers red, green, blue; what is missing or no number counts as 0.
StatusColour ReadColour(const fw::Profile& p, const wchar_t* key, const wchar_t* def)
{
    const std::string text = fw::ToUtf8(p.GetString(kColours, key, def));
    int rgb[3] = {0, 0, 0};
    // Scanning stops at the first part that is no number, so "12 x 7" gives 12, 0, 0.
    std::sscanf(text.c_str(), "%d %d %d", &rgb[0], &rgb[1], &rgb[2]);
    StatusColour c;
    // Numbers outside the byte range are pulled to its ends: 300 reads as 1.0 and -5 as 0.
    c.r = static_cast<float>(std::clamp(rgb[0], 0, 255)) / 255.0f;
    c.g = static_cast<float>(std::clamp(rgb[1], 0, 255)) / 255.0f;
    c.b = static_cast<float>(std::clamp(rgb[2], 0, 255)) / 255.0f;
    c.a = 0;
    return c;
}

} // namespace

void C3DStatusTextOptions::Save()
{
    fw::Profile& p = fw::AppProfile();
    p.WriteInt(kStatus, L"TEXTBORDER", m_nTextBorder);
    p.WriteInt(kStatus, L"TEXTPOS", m_nTextPos);
    p.WriteInt(kStatus, L"TEXTSIZE", m_nTextSize);
    p.WriteString(kColours, L"STATUSTEXT", ColourText(m_TextColor));
    p.WriteString(kColours, L"STATUSTEXTBGND", ColourText(m_BackColor));
    p.WriteInt(kStatus, L"DISP_VEL", m_bDispVel);
    p.WriteInt(kStatus, L"DISP_DIST", m_bDispDist);
    p.WriteInt(kStatus, L"DISP_ACC", m_bDispAcc);
}

void C3DStatusTextOptions::Load()
{
    // Each value is replaced, by the default given here when its key is missing, so settings made
    // before the call do not survive it.
    const fw::Profile& p = fw::AppProfile();
    m_nTextBorder = p.GetInt(kStatus, L"TEXTBORDER", 0);
    m_nTextPos = p.GetInt(kStatus, L"TEXTPOS", 0);
    m_nTextSize = p.GetInt(kStatus, L"TEXTSIZE", 14);
    m_TextColor = ReadColour(p, L"STATUSTEXT", L"0 0 0");
    m_BackColor = ReadColour(p, L"STATUSTEXTBGND", L"192 192 192");
    m_bDispVel = p.GetInt(kStatus, L"DISP_VEL", 1);
    m_bDispDist = p.GetInt(kStatus, L"DISP_DIST", 0);
    m_bDispAcc = p.GetInt(kStatus, L"DISP_ACC", 0);
}
