#pragma once
// The engine's 2D widgets: rectangles laid out against their parent by
// fractions and pixel offsets, with a border, a gradient background and a
// foreground colour, each of which a widget may leave to its ancestors. Each
// frame they lay themselves out, cut themselves to their parent and queue
// themselves for the 2D draw context.
#include "platform/util/RefBase.h"
#include "program/scene/ColorSetting.h"
#include "program/scene/DrawContext.h"

#include <cstdint>

namespace dx {
class Font;
class Material;
class Overlay;
class RenderQueue;
} // namespace dx

namespace dx::ui {

class Border;
class Container;

struct Insets {
    float left = 0, top = 0, right = 0, bottom = 0;
};

// Anchor and alignment codes.
enum Anchor : int32_t { ANCHOR_CENTRE = 0, ANCHOR_LEFT = 1, ANCHOR_TOP = 2, ANCHOR_RIGHT = 3, ANCHOR_BOTTOM = 4 };

class Component : public Drawable {
public:
    Component();
    ~Component() override;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Technique* GetTechnique() override;
    void GetRenderOperation(RenderOperation&) override {}
    float GetSquaredViewDepth(Camera&) override { return m_fViewDepth; }
    void Draw(DrawContext& context) override;

    virtual bool IsContainer() const { return false; }
    virtual void SetContext(Overlay* overlay);
    virtual Insets GetInsets() const;
    virtual void AttachToParentContext();
    virtual void DetachContext() { SetContext(nullptr); }
    virtual void OnFontChanged(Font*) {}
    virtual void Prepare() {}
    virtual void Update(int32_t group, float depth, float range);
    virtual void Layout();
    virtual void InvalidateLayout();
    virtual void OnMoved() {}
    virtual void OnResized() {}
    virtual void OnParentMoved();
    virtual void OnParentResized();
    virtual void QueueRenderables(RenderQueue& queue, int32_t group, float depth, float range);

    void SetBounds(RelativeValue x, RelativeValue y, RelativeValue width, RelativeValue height);
    void SetX(RelativeValue v) { Change(m_X, v); }
    void SetY(RelativeValue v) { Change(m_Y, v); }
    void SetWidth(RelativeValue v) { Change(m_Width, v); }
    void SetHeight(RelativeValue v) { Change(m_Height, v); }
    void SetMinimumSize(RelativeValue width, RelativeValue height);
    void SetMaximumSize(RelativeValue width, RelativeValue height);
    void SetHorizontalAnchor(int32_t code) { Change(m_nHorizontalAnchor, code); }
    void SetVerticalAnchor(int32_t code) { Change(m_nVerticalAnchor, code); }
    void SetBorder(Border* border);
    void SetFont(Font* font);
    void SetMaterial(Material* material);
    // The nearest font up the tree, else the overlay's, else the engine's default font.
    Font* GetFont() const;
    // The nearest complete background or foreground up the tree; none gives null.
    GradientFill* FindBackground();
    ColorSetting* FindForeground();
    void RemoveFromParent();

    Container* GetParent() const { return m_pParent; }
    Component* GetNextSibling() const { return m_pNext; }
    Overlay* GetOverlay() const { return m_pOverlay; }
    Border* GetBorder() const { return m_pBorder.get(); }
    bool IsLaidOut() const { return m_bLaidOut; }
    float GetViewDepth() const { return m_fViewDepth; }
    const Rect& GetOuter() const { return m_Outer; }
    const Rect& GetInner() const { return m_Inner; }
    const Rect& GetVisibleOuter() const { return m_VisibleOuter; }
    const Rect& GetVisibleInner() const { return m_VisibleInner; }

    bool m_bVisible = true;
    bool m_bEnabled = true;
    bool m_bOnTop = false;       // queued with priority 600 instead of 500
    bool m_bTransparent = false; // no background fill
    bool m_bBorderShown = true;
    bool m_bBoundedByParent = true;
    GradientFill m_Background;
    ColorSetting m_Foreground;

protected:
    friend class Container;
    // The size against the parent (or the overlay), minimum and maximum applied.
    void ComputeSize();
    // The top-left corner against the parent, recursively.
    void ComputePosition(float& x, float& y);
    void ReferenceSize(float& width, float& height);
    void QueueSelf(RenderQueue& queue, int32_t group);

    Container* m_pParent = nullptr;
    Component* m_pNext = nullptr;
    Component* m_pPrev = nullptr;
    Overlay* m_pOverlay = nullptr;
    util::ref_ptr<Material> m_pMaterial;
    util::ref_ptr<Font> m_pFont;
    util::ref_ptr<Border> m_pBorder;
    int32_t m_nVerticalAnchor = ANCHOR_TOP;
    int32_t m_nHorizontalAnchor = ANCHOR_LEFT;
    RelativeValue m_X, m_Y, m_Width{1, 0}, m_Height{1, 0};
    RelativeValue m_MinWidth, m_MinHeight, m_MaxWidth{1, 0}, m_MaxHeight{1, 0};
    float m_fComputedWidth = 0, m_fComputedHeight = 0;
    bool m_bSizeValid = false;
    bool m_bLaidOut = false;
    Rect m_Outer, m_Inner, m_VisibleOuter, m_VisibleInner;
    float m_fViewDepth = 0;

private:
    template <class T>
    void Change(T& field, const T& value);
};

class Container : public Component {
public:
    Container() = default;
    ~Container() override;

    bool IsContainer() const override { return true; }
    void SetContext(Overlay* overlay) override;
    void InvalidateLayout() override;
    void OnMoved() override;
    void OnResized() override;
    void OnFontChanged(Font* font) override;
    void Prepare() override;
    void QueueRenderables(RenderQueue& queue, int32_t group, float depth, float range) override;

    // Takes the child; one whose attachment fails is deleted and the failure passes on.
    void AddChild(Component* child);
    Component* GetFirstChild() const { return m_pFirstChild; }
    uint32_t GetChildCount() const { return m_nChildCount; }

protected:
    // The children with their shares of the range.
    void QueueChildren(int32_t group, float depth, float range);

private:
    friend class Component;
    void Unlink(Component* child);

    Component* m_pFirstChild = nullptr;
    Component* m_pLastChild = nullptr;
    uint32_t m_nChildCount = 0;
};

class Panel : public Container {
public:
    explicit Panel(Border* border);
    void QueueRenderables(RenderQueue& queue, int32_t group, float depth, float range) override;
};

inline bool operator==(const RelativeValue& a, const RelativeValue& b)
{
    return a.m_fFraction == b.m_fFraction && a.m_fOffset == b.m_fOffset;
}

} // namespace dx::ui
