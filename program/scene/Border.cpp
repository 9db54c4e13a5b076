/*
 * Draws widget borders as rings of one-pixel lines nested inwards from the outer rectangle. The
 * insets tell the component's layout how much room the border takes, so the lines drawn have to
 * stay within them. A line border peels off one ring per unit of thickness, while a bevel chooses
 * four colours and draws two rings. Bevel colours that are not fully set are worked out at each
 * draw from the background, so they follow its changes.
 */
#include "program/scene/Border.h"

#include <algorithm>

namespace dx::ui {

// A side that is not drawn takes no room: thickness 3 with LEFT and TOP gives insets of 3, 3, 0,
// 0.
Insets LineBorder::GetInsets() const
{
    const float t = float(m_nThickness);
    return {(m_nSides & LEFT) ? t : 0, (m_nSides & TOP) ? t : 0, (m_nSides & RIGHT) ? t : 0,
            (m_nSides & BOTTOM) ? t : 0};
}

void LineBorder::Draw(Component&, DrawContext& context, float x, float y, float w, float h)
{
    context.SetColour(m_Colour);
    const bool left = m_nSides & LEFT, top = m_nSides & TOP, right = m_nSides & RIGHT, bottom = m_nSides & BOTTOM;
    for (int32_t ring = 0; ring < m_nThickness; ++ring) {
        const float x1 = x + w - 1, y1 = y + h - 1;
        // Each line leaves one of its corners to its neighbour, so with four sides no two lines
        // share an end point. Where the neighbour is missing, the line runs to the full edge.
        if (left) context.DrawVLine(x, top ? y + 1 : y, y1);
        if (top) context.DrawHLine(y, x, right ? x1 - 1 : x1);
        if (right) context.DrawVLine(x1, y, bottom ? y1 - 1 : y1);
        if (bottom) context.DrawHLine(y1, left ? x + 1 : x, x1);
        // The width shrinks together with the step in x so that the right edge stays put: x 10 and
        // w 20 end at 29, and so do 11 and 19.
        if (left) {
            x += 1;
            w -= 1;
        }
        if (top) {
            y += 1;
            h -= 1;
        }
        if (right) w -= 1;
        if (bottom) h -= 1;
    }
}

namespace {

// A partly set colour is ignored as a whole. Brightening stops at 1, so 0.8 times 1.44 gives 1,
// and alpha is kept. With no background the result is fully transparent.
ColorSetting Derived(Component& component, const ColorSetting& own, float factor)
{
    if (own.IsComplete()) return own;
    const GradientFill* background = component.FindBackground();
    const ColorSetting base = background ? background->m_Corners[GradientFill::TOP_LEFT] : ColorSetting(0, 0, 0, 0);
    return ColorSetting(std::min(1.0f, base.m_fRed * factor), std::min(1.0f, base.m_fGreen * factor),
                        std::min(1.0f, base.m_fBlue * factor), base.m_fAlpha);
}

} // namespace

// The outer factors are the squares of the inner ones: 1.2 squared is 1.44 and 0.833 squared is
// 0.693889.
ColorSetting BevelBorder::GetHighlightOuter(Component& c)
{
    return Derived(c, m_HighlightOuter, 1.44f);
}
ColorSetting BevelBorder::GetHighlightInner(Component& c)
{
    return Derived(c, m_HighlightInner, 1.2f);
}
ColorSetting BevelBorder::GetShadowInner(Component& c)
{
    return Derived(c, m_ShadowInner, 0.833f);
}
ColorSetting BevelBorder::GetShadowOuter(Component& c)
{
    return Derived(c, m_ShadowOuter, 0.693889f);
}

void BevelBorder::Draw(Component& component, DrawContext& context, float x, float y, float w, float h)
{
    if (m_nType == RAISED)
        DrawRaised(component, context, x, y, w, h);
    else
        DrawLowered(component, context, x, y, w, h);
}

void BevelBorder::DrawRaised(Component& c, DrawContext& context, float x, float y, float w, float h)
{
    DrawLines(context, x, y, w, h, GetHighlightOuter(c), GetHighlightInner(c), GetShadowOuter(c), GetShadowInner(c));
}

// Swapping shadows and highlights makes the light seem to fall into the widget. The inner shadow
// goes on the outermost ring here.
void BevelBorder::DrawLowered(Component& c, DrawContext& context, float x, float y, float w, float h)
{
    DrawLines(context, x, y, w, h, GetShadowInner(c), GetShadowOuter(c), GetHighlightOuter(c), GetHighlightInner(c));
}

void BevelBorder::DrawLines(DrawContext& context, float x, float y, float w, float h, const ColorSetting& ho,
                            const ColorSetting& hi, const ColorSetting& so, const ColorSetting& si)
{
    context.SetColour(ho);
    context.DrawVLine(x, y, y + h - 1);
    context.DrawHLine(y, x + 1, x + w - 1);
    context.SetColour(hi);
    context.DrawVLine(x + 1, y + 1, y + h - 2);
    context.DrawHLine(y + 1, x + 2, x + w - 2);
    // Drawn after the highlights because the outer rings share the bottom-left and top-right
    // corner points, which thus end in the shadow colour.
    context.SetColour(so);
    context.DrawHLine(y + h - 1, x, x + w - 1);
    context.DrawVLine(x + w - 1, y + h - 1, y);
    context.SetColour(si);
    context.DrawHLine(y + h - 2, x + 1, x + w - 1);
    context.DrawVLine(x + w - 2, y + 1, y + h - 2);
}

} // namespace dx::ui
