#pragma once
// Colours of the 2D widgets: each channel may be left unset, and a colour
// that is not complete is taken from the nearest ancestor whose colour is.
// The packed value is made again only after a change.
#include "platform/d3d/D3D9Types.h"

#include <cstdint>

namespace dx::ui {

struct ColorSetting {
    enum Flags : uint8_t { RED = 0x01, GREEN = 0x02, BLUE = 0x04, ALPHA = 0x08, COMPLETE = 0x0F, PACKED = 0x10 };

    ColorSetting() = default;
    ColorSetting(float red, float green, float blue, float alpha)
        : m_fRed(red), m_fGreen(green), m_fBlue(blue), m_fAlpha(alpha), m_nFlags(COMPLETE)
    {}

    bool IsComplete() const { return (m_nFlags & COMPLETE) == COMPLETE; }
    void SetRed(float v) { Set(m_fRed, v, RED); }
    void SetGreen(float v) { Set(m_fGreen, v, GREEN); }
    void SetBlue(float v) { Set(m_fBlue, v, BLUE); }
    void SetAlpha(float v) { Set(m_fAlpha, v, ALPHA); }
    // A8R8G8B8, made on first use after a change.
    uint32_t GetPacked();

    float m_fRed = 0, m_fGreen = 0, m_fBlue = 0, m_fAlpha = 0;
    uint32_t m_nPacked = 0;
    uint8_t m_nFlags = 0;

private:
    void Set(float& channel, float v, uint8_t flag)
    {
        channel = v;
        m_nFlags = uint8_t((m_nFlags | flag) & ~PACKED);
    }
};

// Four corner colours: top left, top right, bottom left, bottom right.
class GradientFill {
public:
    enum Corner { TOP_LEFT = 0, TOP_RIGHT = 1, BOTTOM_LEFT = 2, BOTTOM_RIGHT = 3 };
    GradientFill() = default;
    explicit GradientFill(const ColorSetting& all) : m_Corners{all, all, all, all} {}
    GradientFill(const ColorSetting& topLeft, const ColorSetting& topRight, const ColorSetting& bottomLeft,
                 const ColorSetting& bottomRight)
        : m_Corners{topLeft, topRight, bottomLeft, bottomRight}
    {}
    bool IsComplete() const
    {
        return m_Corners[0].IsComplete() && m_Corners[1].IsComplete() && m_Corners[2].IsComplete() &&
               m_Corners[3].IsComplete();
    }
    void SetBottomAlpha(float alpha);
    // The bilinear colour at (u, v), u from the left, v from the top.
    ColorSetting Interpolate(float u, float v) const;

    ColorSetting m_Corners[4];
};

} // namespace dx::ui
