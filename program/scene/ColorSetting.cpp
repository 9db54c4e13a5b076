/*
 * Packs a widget colour on demand and blends a gradient's four corner colours.
 */
#include "program/scene/ColorSetting.h"

#include "program/scene/Material.h"

namespace dx::ui {

uint32_t ColorSetting::GetPacked()
{
    if (!(m_nFlags & PACKED)) {
        m_nPacked = ColorToARGB(D3DCOLORVALUE{m_fRed, m_fGreen, m_fBlue, m_fAlpha});
        m_nFlags |= PACKED;
    }
    return m_nPacked;
}

void GradientFill::SetBottomAlpha(float alpha)
{
    m_Corners[BOTTOM_LEFT].SetAlpha(alpha);
    m_Corners[BOTTOM_RIGHT].SetAlpha(alpha);
}

ColorSetting GradientFill::Interpolate(float u, float v) const
{
    // The weights follow the corner order and add up to 1; at (0.5, 0) both top corners count one
    // half.
    const float w[4] = {(1 - u) * (1 - v), u * (1 - v), (1 - u) * v, u * v};
    // Starts complete and unpacked, so adding to the channels directly leaves no stale packed
    // value.
    ColorSetting c(0, 0, 0, 0);
    for (int k = 0; k < 4; ++k) {
        c.m_fRed += w[k] * m_Corners[k].m_fRed;
        c.m_fGreen += w[k] * m_Corners[k].m_fGreen;
        c.m_fBlue += w[k] * m_Corners[k].m_fBlue;
        c.m_fAlpha += w[k] * m_Corners[k].m_fAlpha;
    }
    return c;
}

} // namespace dx::ui
