/*
 * Keeps the four profile-backed settings and the refresh mode. Saving and loading use the same
 * sections and keys, so a key renamed in one must be renamed in the other. Constructors and
 * destructors maintain the global pointer.
 */
#include "program/core/RefreshParams.h"

#include "platform/fw/Profile.h"
#include "program/core/ProgramState.h"

CRefreshParams* g_pRefreshParams = nullptr;

namespace {
constexpr uint32_t kDefaultBodyBit = 0x40000000;
void (*g_bodyStyleChanged)() = nullptr;
} // namespace

void SetBodyStyleChanged(void (*rebuild)())
{
    g_bodyStyleChanged = rebuild;
}

CRefreshParams::CRefreshParams()
{
    if (!g_pRefreshParams) g_pRefreshParams = this;
}

CRefreshParams::~CRefreshParams()
{
    // Destroying a second instance leaves the published one in place.
    if (g_pRefreshParams == this) g_pRefreshParams = nullptr;
}

void CRefreshParams::Save()
{
    fw::Profile& p = fw::AppProfile();
    p.WriteInt(L"DIAGRAMS", L"XAXIS", m_DiaXAxis);
    p.WriteInt(L"DIAGRAMS", L"DRAWSEQLINES", m_bDrawSeqLines);
    p.WriteInt(L"DIAGRAMS", L"FONTSIZE", m_nDiaFontSize);
    p.WriteInt(L"OPTIONS", L"RIGHTHANDDRIVENCARS", m_bRightHandDrivenCars);
}

void CRefreshParams::Load()
{
    LoadRightHandDrive();
}

int32_t CRefreshParams::LoadRightHandDrive()
{
    const fw::Profile& p = fw::AppProfile();
    // The defaults apply to keys absent from the profile, and differ from the members' initial
    // zeros for the three diagram settings.
    m_DiaXAxis = p.GetInt(L"DIAGRAMS", L"XAXIS", 1);
    m_bDrawSeqLines = p.GetInt(L"DIAGRAMS", L"DRAWSEQLINES", 1);
    m_nDiaFontSize = p.GetInt(L"DIAGRAMS", L"FONTSIZE", 14);
    m_bRightHandDrivenCars = p.GetInt(L"OPTIONS", L"RIGHTHANDDRIVENCARS", 0);
    return m_bRightHandDrivenCars;
}

void CRefreshParams::SetRefreshMode(uint32_t mode)
{
    if (mode == m_RefreshMode) return;
    const uint32_t old = m_RefreshMode;
    m_RefreshMode = mode;
    // Only a flip of bit 30 gets here: 0 to 0x40000000 stores style 0, then calls the rebuild,
    // which can already read the new style and mode.
    if ((old ^ mode) & kDefaultBodyBit) {
        g_bDefaultBodyStyle = (mode & kDefaultBodyBit) ? 0 : 1;
        if (g_bodyStyleChanged) g_bodyStyleChanged();
    }
}
