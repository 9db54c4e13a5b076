#pragma once
// A widget showing a text and an optional icon, aligned in its box; it
// prepares its glyphs and measures itself before the overlay lays it out.
#include "program/scene/Component.h"

#include <string>

namespace dx::ui {

class Icon : public util::RefBase {
public:
    util::RefBase* Clone(const util::CopyOp&) const override { return nullptr; }
    virtual Technique* GetTechnique() = 0;
    virtual float GetWidth() const = 0;
    virtual float GetHeight() const = 0;
    virtual void Draw(DrawContext& context, float x, float y) = 0;
};

class Label : public Component {
public:
    // What the label queues besides its background: its text and its icon.
    class Part : public Drawable {
    public:
        explicit Part(Label& label) : m_pLabel(&label) {}
        float GetSquaredViewDepth(Camera&) override { return m_fViewDepth; }
        void GetRenderOperation(RenderOperation&) override {}
        float m_fViewDepth = 0;
        float m_fX = 0, m_fY = 0;

    protected:
        Label* m_pLabel;
    };
    class DrawTextW : public Part {
    public:
        using Part::Part;
        Technique* GetTechnique() override;
        void Draw(DrawContext& context) override;
    };
    class DrawIcon : public Part {
    public:
        using Part::Part;
        Technique* GetTechnique() override;
        void Draw(DrawContext& context) override;
        util::ref_ptr<Icon> m_pIcon;
    };

    explicit Label(int32_t horizontalAlignment);

    void SetText(const std::wstring& text);
    const std::wstring& GetText() const { return m_strText; }
    void OnFontChanged(Font* font) override;
    void Prepare() override;
    void QueueRenderables(RenderQueue& queue, int32_t group, float depth, float range) override;

    float GetPreferredWidth() const { return m_fPreferredWidth; }
    float GetPreferredHeight() const { return m_fPreferredHeight; }
    const DrawTextW& GetTextPart() const { return m_Text; }

    int32_t m_nHorizontalAlignment;
    int32_t m_nVerticalAlignment = ANCHOR_CENTRE;
    int32_t m_nTextPositionH = ANCHOR_RIGHT; // of the text against the icon
    int32_t m_nTextPositionV = ANCHOR_CENTRE;
    int32_t m_nGap = 4; // between icon and text [pixels]
    util::ref_ptr<Icon> m_pIcon, m_pDisabledIcon;

private:
    void Measure();

    std::wstring m_strText;
    DrawTextW m_Text;
    DrawIcon m_Icon;
    float m_fPreferredWidth = 0, m_fPreferredHeight = 0;
    bool m_bTextPrepared = false;
    bool m_bSizeMeasured = false;
};

} // namespace dx::ui
