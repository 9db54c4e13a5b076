/*
 * Lays out a tree of 2D widgets, queues the visible ones and draws them. Changes only mark the
 * layout stale; Update then lays out a widget before it queues it and its children, and Draw uses
 * the rectangles found there. A non-null m_pOverlay means that the widget holds a load on its own
 * font and material, and the setters, SetContext and the destructor keep those loads balanced.
 * Fonts, materials and colours not set on a widget are looked up through its ancestors.
 */
#include "program/scene/Component.h"

#include "program/scene/Border.h"
#include "program/scene/FontManager.h"
#include "program/scene/Material.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/Overlay.h"
#include "program/scene/RenderQueue.h"

#include <algorithm>
#include <cmath>

namespace dx::ui {

namespace {

float Resolve(const RelativeValue& v, float size)
{
    // The fractional part is rounded to whole pixels and the offset added as it is: half of 101
    // plus 3 gives 51 + 3 = 54.
    return float(int32_t(std::floor(size * v.m_fFraction + 0.5f))) + v.m_fOffset;
}

} // namespace

Component::Component() = default;

Component::~Component()
{
    // The loads are given back while the members still hold the font and material.
    if (m_pOverlay) {
        if (m_pMaterial) m_pMaterial->Unload();
        if (m_pFont) m_pFont->Unload();
    }
    RemoveFromParent();
}

// Equal values cost nothing. Once the first change has made the layout stale, further ones skip
// the walk through the children.
template <class T>
void Component::Change(T& field, const T& value)
{
    if (field == value) return;
    field = value;
    if (m_bLaidOut) InvalidateLayout();
}

// The template's body is visible only here, so the types used elsewhere have to be instantiated
// here.
template void Component::Change<RelativeValue>(RelativeValue&, const RelativeValue&);
template void Component::Change<int32_t>(int32_t&, const int32_t&);

void Component::SetBounds(RelativeValue x, RelativeValue y, RelativeValue width, RelativeValue height)
{
    Change(m_X, x);
    Change(m_Y, y);
    Change(m_Width, width);
    Change(m_Height, height);
}

void Component::SetMinimumSize(RelativeValue width, RelativeValue height)
{
    Change(m_MinWidth, width);
    Change(m_MinHeight, height);
}

void Component::SetMaximumSize(RelativeValue width, RelativeValue height)
{
    Change(m_MaxWidth, width);
    Change(m_MaxHeight, height);
}

void Component::SetBorder(Border* border)
{
    if (m_pBorder.get() == border) return;
    m_pBorder = border;
    if (m_bLaidOut) InvalidateLayout();
}

void Component::SetFont(Font* font)
{
    if (m_pFont.get() == font) return;
    // Unloaded before the assignment, which may drop the last reference to the old font.
    if (m_pOverlay && m_pFont) m_pFont->Unload();
    m_pFont = font;
    OnFontChanged(font);
    if (m_pOverlay && font) font->Load();
}

void Component::SetMaterial(Material* material)
{
    if (m_pMaterial.get() == material) return;
    if (m_pOverlay && m_pMaterial) m_pMaterial->Unload();
    m_pMaterial = material;
    if (m_pOverlay && material) material->Load();
}

// Searches the widget, its ancestors, the overlay and then the manager's default. The result can
// be null.
Font* Component::GetFont() const
{
    for (const Component* c = this; c; c = c->m_pParent)
        if (c->m_pFont) return c->m_pFont.get();
    if (m_pOverlay && m_pOverlay->GetFont()) return m_pOverlay->GetFont();
    return g_pFontManager ? g_pFontManager->GetDefaultFont().get() : nullptr;
}

Technique* Component::GetTechnique()
{
    for (const Component* c = this; c; c = c->m_pParent)
        if (c->m_pMaterial) return c->m_pMaterial->GetBestTechnique();
    if (m_pOverlay && m_pOverlay->GetMaterial()) return m_pOverlay->GetMaterial()->GetBestTechnique();
    if (!g_pMaterialManager) return nullptr;
    Material* material = g_pMaterialManager->GetDefaultOverlayMaterial().get();
    return material ? material->GetBestTechnique() : nullptr;
}

// Returns the nearest complete fill itself, not a copy, so writing through the pointer changes the
// ancestor that owns it.
GradientFill* Component::FindBackground()
{
    for (Component* c = this; c; c = c->m_pParent)
        if (c->m_Background.IsComplete()) return &c->m_Background;
    return nullptr;
}

ColorSetting* Component::FindForeground()
{
    for (Component* c = this; c; c = c->m_pParent)
        if (c->m_Foreground.IsComplete()) return &c->m_Foreground;
    return nullptr;
}

// A move between overlays gives up the old loads before taking new ones. m_pOverlay is set last:
// if a load throws, it stays null and no load is left held.
void Component::SetContext(Overlay* overlay)
{
    if (overlay == m_pOverlay) return;
    if (m_pOverlay) {
        if (m_pMaterial) m_pMaterial->Unload();
        if (m_pFont) m_pFont->Unload();
        m_pOverlay = nullptr;
    }
    if (overlay) {
        if (m_pFont) m_pFont->Load();
        try {
            if (m_pMaterial) m_pMaterial->Load();
        } catch (...) {
            if (m_pFont) m_pFont->Unload();
            throw;
        }
    }
    m_pOverlay = overlay;
}

Insets Component::GetInsets() const
{
    return m_pBorder && m_bBorderShown ? m_pBorder->GetInsets() : Insets{};
}

// Without a parent this ends the context, which gives back the loads.
void Component::AttachToParentContext()
{
    SetContext(m_pParent ? m_pParent->m_pOverlay : nullptr);
}

void Component::InvalidateLayout()
{
    m_bLaidOut = false;
    m_bSizeValid = false;
}

void Component::OnParentMoved()
{
    // Positions are absolute sums over the ancestors, so a parent's move makes them stale whatever
    // the widget's own settings.
    if (m_bLaidOut) InvalidateLayout();
}

void Component::OnParentResized()
{
    if (m_bLaidOut && (m_Width.m_fFraction != 0 || m_Height.m_fFraction != 0)) InvalidateLayout();
}

void Component::RemoveFromParent()
{
    if (m_pParent) m_pParent->Unlink(this);
}

// Gives the size that fractions refer to: the parent's outer size, border included, or the
// overlay's for a root. A stale parent is computed first, which can climb up to the root.
void Component::ReferenceSize(float& width, float& height)
{
    if (m_pParent) {
        if (!m_pParent->m_bSizeValid) m_pParent->ComputeSize();
        width = m_pParent->m_fComputedWidth;
        height = m_pParent->m_fComputedHeight;
    } else if (m_pOverlay) {
        width = m_pOverlay->GetRect().w;
        height = m_pOverlay->GetRect().h;
    } else {
        width = height = 0;
    }
}

void Component::ComputeSize()
{
    float W = 0, H = 0;
    ReferenceSize(W, H);
    // A width of 50 with minimum 80 and maximum 60 comes out as 60.
    float w = Resolve(m_Width, W), h = Resolve(m_Height, H);
    // The maximum wins over the minimum.
    w = std::min(std::max(w, Resolve(m_MinWidth, W)), Resolve(m_MaxWidth, W));
    h = std::min(std::max(h, Resolve(m_MinHeight, H)), Resolve(m_MaxHeight, H));
    // Kept apart from m_Outer, which still holds the last layout for Layout to compare with.
    m_fComputedWidth = w;
    m_fComputedHeight = h;
    m_bSizeValid = true;
}

void Component::ComputePosition(float& x, float& y)
{
    float px = 0, py = 0;
    if (m_pParent) m_pParent->ComputePosition(px, py);
    if (!m_bSizeValid) ComputeSize();
    float W = 0, H = 0;
    ReferenceSize(W, H);
    x = px + Resolve(m_X, W);
    y = py + Resolve(m_Y, H);
    // The anchor adds the free space to the offset: a widget 50 wide in a parent 200 wide moves by
    // 150 when anchored right and by 75 when centred.
    if (m_nHorizontalAnchor == ANCHOR_RIGHT)
        x += W - m_fComputedWidth;
    else if (m_nHorizontalAnchor == ANCHOR_CENTRE)
        x += (W - m_fComputedWidth) * 0.5f;
    if (m_nVerticalAnchor == ANCHOR_BOTTOM)
        y += H - m_fComputedHeight;
    else if (m_nVerticalAnchor == ANCHOR_CENTRE)
        y += (H - m_fComputedHeight) * 0.5f;
}

void Component::Layout()
{
    if (!m_pOverlay) {
        m_bLaidOut = false;
        return;
    }
    if (!m_bSizeValid) ComputeSize();
    float x = 0, y = 0;
    ComputePosition(x, y);
    const float w = m_fComputedWidth, h = m_fComputedHeight;
    const bool moved = x != m_Outer.x || y != m_Outer.y;
    const bool resized = w != m_Outer.w || h != m_Outer.h;
    // After an invalidation the flag is false, so the inner rectangle is worked out again even if
    // only the border changed.
    if (m_bLaidOut && !moved && !resized) return;
    m_bLaidOut = true;
    m_Outer = {x, y, w, h};
    const Insets in = GetInsets();
    m_Inner = {x + in.left, y + in.top, std::max(0.0f, w - in.left - in.right), std::max(0.0f, h - in.top - in.bottom)};
    // Relies on the parent having been laid out already, which holds when Update comes down the
    // tree.
    const Rect area = m_bBoundedByParent && m_pParent ? m_pParent->m_VisibleInner : m_pOverlay->GetRect();
    m_VisibleOuter = IntersectRect(m_Outer, area);
    m_VisibleInner = IntersectRect(m_Inner, area);
    // The hooks come last, when the rectangles are complete. A container uses them to mark its
    // children stale; these are laid out in their own Update.
    if (moved) OnMoved();
    if (resized) OnResized();
}

void Component::Update(int32_t group, float depth, float range)
{
    if (!m_bVisible) return;
    if (!m_bLaidOut) Layout();
    // A widget that is clipped away completely is not queued, and neither are its children, even
    // those not bounded by the parent.
    if (m_VisibleOuter.w > 0 && m_VisibleOuter.h > 0 && g_pRenderQueue) {
        m_fViewDepth = depth;
        QueueRenderables(*g_pRenderQueue, group, depth, range);
    }
}

void Component::QueueSelf(RenderQueue& queue, int32_t group)
{
    queue.AddRenderable(this, group, m_bOnTop ? 600 : 500);
}

void Component::QueueRenderables(RenderQueue& queue, int32_t group, float, float)
{
    QueueSelf(queue, group);
}

void Component::Draw(DrawContext& context)
{
    if (m_pBorder && m_bBorderShown) {
        context.SetClip(m_VisibleOuter);
        m_pBorder->Draw(*this, context, m_Outer.x, m_Outer.y, m_Outer.w, m_Outer.h);
    }
    // Set before the transparency test, so the inner clip is in force on return either way.
    context.SetClip(m_VisibleInner);
    if (m_bTransparent) return;
    if (GradientFill* background = FindBackground()) {
        context.FillGradient(m_Inner, *background);
    } else {
        GradientFill none(ColorSetting(0, 0, 0, 0));
        context.FillGradient(m_Inner, none);
    }
}

// Children are owned and must come from new. Each child's destructor unlinks it and so advances
// m_pFirstChild, which ends the loop.
Container::~Container()
{
    while (m_pFirstChild) delete m_pFirstChild;
}

// The child must be in this list. It is neither deleted nor taken out of its context.
void Container::Unlink(Component* child)
{
    if (child->m_pPrev)
        child->m_pPrev->m_pNext = child->m_pNext;
    else
        m_pFirstChild = child->m_pNext;
    if (child->m_pNext)
        child->m_pNext->m_pPrev = child->m_pPrev;
    else
        m_pLastChild = child->m_pPrev;
    child->m_pNext = child->m_pPrev = nullptr;
    child->m_pParent = nullptr;
    --m_nChildCount;
}

// Takes ownership at once, and the child must not be linked to another parent. If its loads fail,
// it is deleted, which also unlinks it, and the exception goes on; the caller must not touch it
// again.
void Container::AddChild(Component* child)
{
    child->m_pPrev = m_pLastChild;
    child->m_pNext = nullptr;
    if (m_pLastChild)
        m_pLastChild->m_pNext = child;
    else
        m_pFirstChild = child;
    m_pLastChild = child;
    ++m_nChildCount;
    child->m_pParent = this;
    try {
        child->AttachToParentContext();
    } catch (...) {
        delete child;
        throw;
    }
}

void Container::SetContext(Overlay* overlay)
{
    if (overlay == m_pOverlay) return;
    for (Component* c = m_pFirstChild; c; c = c->m_pNext) c->SetContext(nullptr);
    Component::SetContext(nullptr);
    if (!overlay) return;
    Component::SetContext(overlay);
    Component* c = m_pFirstChild;
    try {
        for (; c; c = c->m_pNext) c->SetContext(overlay);
    } catch (...) {
        // The child that threw has already cleaned up after itself, so only the siblings before it
        // are undone, then the container.
        for (Component* back = c->m_pPrev; back; back = back->m_pPrev) back->SetContext(nullptr);
        Component::SetContext(nullptr);
        throw;
    }
}

void Container::InvalidateLayout()
{
    Component::InvalidateLayout();
    for (Component* c = m_pFirstChild; c; c = c->m_pNext)
        if (c->m_bLaidOut) c->InvalidateLayout();
}

void Container::OnMoved()
{
    for (Component* c = m_pFirstChild; c; c = c->m_pNext) c->OnParentMoved();
}

void Container::OnResized()
{
    for (Component* c = m_pFirstChild; c; c = c->m_pNext) c->OnParentResized();
}

void Container::OnFontChanged(Font* font)
{
    // Passed on to children that have their own font as well.
    for (Component* c = m_pFirstChild; c; c = c->m_pNext) c->OnFontChanged(font);
}

void Container::Prepare()
{
    if (!m_bVisible) return;
    for (Component* c = m_pFirstChild; c; c = c->m_pNext) c->Prepare();
}

void Container::QueueChildren(int32_t group, float depth, float range)
{
    // Splits the depth range so that subtrees do not overlap: depth 1, range 0.3 and two children
    // give 0.9 and 0.8, each with 0.1 for its own children. The extra 1 keeps the last child off
    // the end of the range and avoids dividing by zero.
    const float step = range / float(m_nChildCount + 1);
    uint32_t k = 0;
    for (Component* c = m_pFirstChild; c; c = c->m_pNext, ++k) c->Update(group, depth - float(k + 1) * step, step);
}

// A plain container has no drawing of its own and queues just its children.
void Container::QueueRenderables(RenderQueue&, int32_t group, float depth, float range)
{
    QueueChildren(group, depth, range);
}

Panel::Panel(Border* border)
{
    m_pBorder = border;
}

void Panel::QueueRenderables(RenderQueue& queue, int32_t group, float depth, float range)
{
    // The panel goes in ahead of its children, whose view depths are smaller than its own.
    QueueSelf(queue, group);
    QueueChildren(group, depth, range);
}

} // namespace dx::ui
