/*
 * Fills the values window's text store and converts the window's report switches to and from a bit
 * mask. SetText empties the store, then goes through AppendToText, which turns tab positions into
 * whole twips before handing the group over. SetTextFont takes face, character set and size from a
 * GDI font. The three flag methods walk one table, so a bit stands for the same switch in both
 * directions.
 */
#include "program/project/diagrams/ValuesWnd.h"

#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <limits>

namespace {

constexpr double kTwipsPerTabUnitPosition = 283.46456692913387;

// Cuts toward zero and clamps to the int32_t range: 11 gives 3118 from 3118.11.
int32_t ToTwips(double position)
{
    const double twips = std::trunc(position * kTwipsPerTabUnitPosition);
    // NaN differs from itself. Both range checks below would let it through to a cast that is
    // undefined for it.
    if (!(twips == twips)) return 0;
    if (twips >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (twips <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(twips);
}

struct FlagBit {
    int32_t bit;
    int CValuesWnd::*sw;
};

constexpr FlagBit kFlagBits[] = {
    {0x0001, &CValuesWnd::m_bManoeuvreReport}, {0x0002, &CValuesWnd::m_bCollisionReport},
    {0x0004, &CValuesWnd::m_bPhaseReport},     {0x0008, &CValuesWnd::m_bTrajectoryReport},
    {0x0010, &CValuesWnd::m_bSectionReport},   {0x0020, &CValuesWnd::m_bTimeRows},
    {0x0040, &CValuesWnd::m_bWheelRowsA},      {0x0080, &CValuesWnd::m_bWheelRowsB},
    {0x0100, &CValuesWnd::m_bWheelRowsC},      {0x0200, &CValuesWnd::m_bEnergyRows},
    {0x0400, &CValuesWnd::m_bFrictionRows},    {0x0800, &CValuesWnd::m_bSpeedRows},
    {0x1000, &CValuesWnd::m_bAccelRows},       {0x2000, &CValuesWnd::m_bTemplateReport},
};

} // namespace

void CValuesWnd::AppendToText(const std::vector<double>& stops, const std::wstring& text, bool bold)
{
    std::vector<int32_t> tabs;
    // Stops beyond kMaxTabs are dropped without notice.
    for (size_t i = 0; i < stops.size() && i < RichTextDocument::kMaxTabs; ++i) tabs.push_back(ToTwips(stops[i]));
    m_Text.AppendGroup(tabs, text, bold);
}

void CValuesWnd::SetText(const std::wstring& text)
{
    m_Text.Clear();
    const double u = TabUnit();
    AppendToText({11 * u, 14 * u, 17 * u}, text, false);
}

void CValuesWnd::SetTextFont(gdi::HFONT font)
{
    gdi::LOGFONTW lf;
    if (!gdi::GetObject(font, &lf)) return;
    // The size is worked out in single precision, as the control's owner always did.
    const float size = static_cast<float>(std::abs(lf.lfHeight)) * 20.0f / 1.375f;
    // The length search stops at the array's size, so a face name that fills it without a
    // terminator is still read correctly.
    const std::wstring face(lf.lfFaceName, wcsnlen(lf.lfFaceName, std::size(lf.lfFaceName)));
    // A height of -11 gives 11 * 20 / 1.375 = 160; m_nFontHeight keeps the sign.
    m_Text.SetFont(face, lf.lfCharSet, static_cast<int32_t>(size));
    m_nFontHeight = lf.lfHeight;
}

int32_t CValuesWnd::GetReportFlags() const
{
    int32_t flags = 0;
    for (const FlagBit& f : kFlagBits)
        if (this->*f.sw) flags |= f.bit;
    return flags;
}

// Turns switches on and leaves the others: with 0x0004 set, 0x0003 leads to 0x0007, where
// ResetReportFlags would leave 0x0003.
void CValuesWnd::SetReportFlags(int32_t flags)
{
    for (const FlagBit& f : kFlagBits)
        if (flags & f.bit) this->*f.sw = 1;
}

void CValuesWnd::ResetReportFlags(int32_t flags)
{
    for (const FlagBit& f : kFlagBits) this->*f.sw = (flags & f.bit) ? 1 : 0;
}
