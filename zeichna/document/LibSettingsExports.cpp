/*
 * Gives code outside the class plain functions for reading and changing single members of the one
 * global settings object. Most of them pass a value straight through, without a check and without
 * writing to the profile, so a change lasts until the member is loaded again or the process ends.
 * The unit switch and the default bits do a little more.
 */
#include "zeichna/document/LibSettings.h"

using Zeichna::g_LibSettings;

namespace Zeichna {

int GetLinearPrecision()
{
    return g_LibSettings.m_nLinearPrecision;
}
int GetAngularPrecision()
{
    return g_LibSettings.m_nAngularPrecision;
}
COLORREF GetUnselectedGripColor()
{
    return g_LibSettings.m_crUnselectedGripColor;
}
void SetUnselectedGripColor(COLORREF colour)
{
    g_LibSettings.m_crUnselectedGripColor = colour;
}
COLORREF GetSelectedGripColor()
{
    return g_LibSettings.m_crSelectedGripColor;
}
void SetSelectedGripColor(COLORREF colour)
{
    g_LibSettings.m_crSelectedGripColor = colour;
}
COLORREF GetHighlightColor()
{
    return g_LibSettings.m_crHighlightColor;
}
void SetHighlightColor(COLORREF colour)
{
    g_LibSettings.m_crHighlightColor = colour;
}
COLORREF GetObjectSnapMarkerColor()
{
    return g_LibSettings.m_crSnapMarkerColor;
}
void SetObjectSnapMarkerColor(COLORREF colour)
{
    g_LibSettings.m_crSnapMarkerColor = colour;
}

} // namespace Zeichna

float GetBoldWidth()
{
    return g_LibSettings.m_fBoldWidth;
}

void SetBoldWidth(float width)
{
    g_LibSettings.m_fBoldWidth = width;
}

void DXFSwitchToUnits(int units, int velocityUnit)
{
    // An unknown unit system counts as metric. The linear format contains the unit name and is
    // rebuilt when the system changes; the velocity unit is stored unchecked, as its readers take
    // an unknown one for km/h.
    if (units != 0 && units != 1) units = 0;
    if (units != g_LibSettings.m_nUnitSystem) {
        g_LibSettings.m_nUnitSystem = units;
        g_LibSettings.UpdateLinearFormat();
    }
    g_LibSettings.m_nVelocityUnit = velocityUnit;
}

void DXFSetProjectFilename(const std::wstring& file)
{
    g_LibSettings.m_strProjectFile = file;
}

void SetChangeSelMode(int32_t mode)
{
    g_LibSettings.m_nChangeSelMode = mode;
}

int32_t GetChangeSelMode()
{
    return g_LibSettings.m_nChangeSelMode;
}

int GetDXFDefaultSetting(int32_t bit)
{
    return g_LibSettings.GetDefaultFlag(bit);
}

void SetDXFDefaultSetting(int32_t bit, int on)
{
    // The bit number wraps as in GetDefaultFlag, so 32 means bit 0.
    const uint32_t mask = 1u << (static_cast<uint32_t>(bit) % 32);
    if (on)
        g_LibSettings.m_nDefaultSettings |= mask;
    else
        g_LibSettings.m_nDefaultSettings &= ~mask;
}

void DxfSetActTime(float seconds)
{
    g_LibSettings.m_fActTime = seconds;
}

Zeichna::COLORREF ZeichnaGetUnselectedGripColor()
{
    return Zeichna::GetUnselectedGripColor();
}
