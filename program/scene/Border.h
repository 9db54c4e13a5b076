#pragma once
// Borders of the 2D widgets, drawn as lines of the draw context around the
// widget's outer rectangle.
#include "platform/util/RefBase.h"
#include "program/scene/Component.h"

#include <cstdint>

namespace dx::ui {

class Border : public util::RefBase {
public:
    util::RefBase* Clone(const util::CopyOp&) const override { return nullptr; }
    virtual bool IsOpaque() const { return true; }
    virtual Insets GetInsets() const = 0;
    virtual void Draw(Component& component, DrawContext& context, float x, float y, float width, float height) = 0;
};

class LineBorder : public Border {
public:
    enum Sides : uint8_t { LEFT = 0x01, TOP = 0x02, RIGHT = 0x04, BOTTOM = 0x08, ALL = 0x0F };
    LineBorder(const ColorSetting& colour, int32_t thickness, uint8_t sides = ALL)
        : m_Colour(colour), m_nThickness(thickness), m_nSides(sides)
    {}
    Insets GetInsets() const override;
    void Draw(Component& component, DrawContext& context, float x, float y, float width, float height) override;

    ColorSetting m_Colour;
    int32_t m_nThickness; // [pixels]
    uint8_t m_nSides;
};

class BevelBorder : public Border {
public:
    static constexpr int32_t RAISED = 2; // any other type is lowered
    explicit BevelBorder(int32_t type) : m_nType(type) {}
    Insets GetInsets() const override { return {2, 2, 2, 2}; }
    void Draw(Component& component, DrawContext& context, float x, float y, float width, float height) override;
    // Own colours when complete, else derived from the background's top-left corner.
    ColorSetting GetHighlightOuter(Component& component);
    ColorSetting GetHighlightInner(Component& component);
    ColorSetting GetShadowInner(Component& component);
    ColorSetting GetShadowOuter(Component& component);
    void DrawRaised(Component& component, DrawContext& context, float x, float y, float width, float height);
    void DrawLowered(Component& component, DrawContext& context, float x, float y, float width, float height);

    int32_t m_nType;
    ColorSetting m_HighlightOuter, m_HighlightInner, m_ShadowInner, m_ShadowOuter;

private:
    // The four line pairs of a raised bevel, in the colours given.
    static void DrawLines(DrawContext& context, float x, float y, float w, float h, const ColorSetting& highlightOuter,
                          const ColorSetting& highlightInner, const ColorSetting& shadowOuter,
                          const ColorSetting& shadowInner);
};

} // namespace dx::ui
