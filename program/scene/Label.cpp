/*
 * Lays out an icon and a text inside the label's visible area and queues each as a renderable of
 * its own. Prepare comes first: it readies the glyphs and measures the preferred size, by which
 * QueueRenderables aligns the content. The two queued parts are members that hold a position and a
 * depth, and they read font, text and colour from the label when drawn. The label must therefore
 * outlive the queue's use of them.
 */
#include "program/scene/Label.h"

#include "program/scene/Border.h"
#include "program/scene/Material.h"
#include "program/scene/RenderQueue.h"
#include "program/scene/TextureFont.h"

#include <algorithm>
#include <cmath>

namespace dx::ui {

namespace {

// Rounds to a whole pixel, halves upwards: a size of 8 between 10 and 31 leaves 13, so it starts
// at 17.
float Centred(float from, float to, float size)
{
    return std::floor((to - from - size) * 0.5f + from + 0.5f);
}

} // namespace

Label::Label(int32_t horizontalAlignment) : m_nHorizontalAlignment(horizontalAlignment), m_Text(*this), m_Icon(*this)
{
    m_bTransparent = true;
}

void Label::SetText(const std::wstring& text)
{
    if (text == m_strText) return;
    m_strText = text;
    m_bTextPrepared = false;
    m_bSizeMeasured = false;
}

void Label::OnFontChanged(Font* font)
{
    if (font != GetFont()) return;
    m_bTextPrepared = false;
    m_bSizeMeasured = false;
}

void Label::Prepare()
{
    // A hidden label keeps its flags unset, so the work is done by the first call after it is
    // shown.
    if (!m_bVisible) return;
    if (!m_bTextPrepared) {
        if (Font* font = GetFont()) font->PrepareText(m_strText.data(), m_strText.size());
        m_bTextPrepared = true;
    }
    if (!m_bSizeMeasured) Measure();
}

void Label::Measure()
{
    Font* font = GetFont();
    const float tw = font ? float(font->GetTextWidth(m_strText.data(), m_strText.size())) : 0;
    const float th = font ? float(font->GetLineHeight()) : 0;
    const float iw = m_pIcon ? m_pIcon->GetWidth() : 0, ih = m_pIcon ? m_pIcon->GetHeight() : 0;
    const float gap = float(m_nGap);
    // Centred text shares the icon's space, so the larger one counts; otherwise the widths add up.
    // An icon of 16, a gap of 4 and a text of 50 need 70, or 50 when centred. The gap is dropped
    // without text.
    if (m_nTextPositionH == ANCHOR_CENTRE)
        m_fPreferredWidth = std::max(tw, iw);
    else if (iw > 0)
        m_fPreferredWidth = iw + (tw > 0 ? gap + tw : 0);
    else
        m_fPreferredWidth = tw;
    // The text's width decides whether there is text here too, because the line height does not
    // depend on the text.
    if (m_nTextPositionV == ANCHOR_CENTRE)
        m_fPreferredHeight = std::max(th, ih);
    else if (ih > 0)
        m_fPreferredHeight = ih + (tw > 0 ? gap + th : 0);
    else
        m_fPreferredHeight = th;
    m_bSizeMeasured = true;
}

void Label::QueueRenderables(RenderQueue& queue, int32_t group, float depth, float range)
{
    if (!m_bTransparent || GetBorder()) QueueSelf(queue, group);
    const float pw = m_fPreferredWidth, ph = m_fPreferredHeight;
    // Without content only the background or border, queued above, is drawn.
    if (pw <= 0 || ph <= 0) return;
    float l = m_VisibleInner.x, t = m_VisibleInner.y;
    float r = l + m_VisibleInner.w, b = t + m_VisibleInner.h;
    // Narrows lo and hi to the content's size at the chosen end, or in the middle for other codes:
    // 40 within 0 to 100 gives 30 to 70. Content larger than the space gets the whole range, as
    // the max and min keep both ends inside.
    auto align = [](int32_t code, int32_t first, int32_t last, float& lo, float& hi, float size) {
        if (code == first) {
            hi = std::min(hi, lo + size);
        } else if (code == last) {
            lo = std::max(lo, hi - size);
        } else {
            const float offset = float(int32_t(std::floor((hi - lo - size) * 0.5f + 0.5f)));
            lo = std::max(lo, lo + offset);
            hi = std::min(hi, lo + size);
        }
    };
    align(m_nHorizontalAlignment, ANCHOR_LEFT, ANCHOR_RIGHT, l, r, pw);
    align(m_nVerticalAlignment, ANCHOR_TOP, ANCHOR_BOTTOM, t, b, ph);
    const float partDepth = depth - range / 2;

    Icon* icon = !m_bEnabled && m_pDisabledIcon ? m_pDisabledIcon.get() : m_pIcon.get();
    if (icon) {
        const float iw = icon->GetWidth(), ih = icon->GetHeight(), gap = float(m_nGap);
        // The anchor names the side of the icon on which the text stands, so the icon takes the
        // opposite edge and the text's range shrinks. From 0 to 70 with an icon of 16 and a gap of
        // 4, text on the left puts the icon at 54 and leaves 0 to 50.
        if (m_nTextPositionH == ANCHOR_LEFT) {
            m_Icon.m_fX = r - iw;
            r = r - iw - gap;
        } else if (m_nTextPositionH == ANCHOR_RIGHT) {
            m_Icon.m_fX = l;
            l = l + iw + gap;
        } else {
            m_Icon.m_fX = Centred(l, r, iw);
        }
        if (m_nTextPositionV == ANCHOR_TOP) {
            m_Icon.m_fY = b - ih;
            b = b - ih - gap;
        } else if (m_nTextPositionV == ANCHOR_BOTTOM) {
            m_Icon.m_fY = t;
            t = t + ih + gap;
        } else {
            m_Icon.m_fY = Centred(t, b, ih);
        }
        m_Icon.m_pIcon = icon;
        m_Icon.m_fViewDepth = partDepth;
        queue.AddRenderable(&m_Icon, group, queue.m_nDefaultPriority);
    }
    // The icon and gap may have used up all the room, in which case the text is left out.
    if (!m_strText.empty() && r - l > 0 && b - t > 0) {
        m_Text.m_fX = l;
        m_Text.m_fY = t;
        m_Text.m_fViewDepth = partDepth;
        queue.AddRenderable(&m_Text, group, queue.m_nDefaultPriority);
    }
}

Technique* Label::DrawTextW::GetTechnique()
{
    // A font of another kind, or none, gives no technique, and Draw makes the same test before
    // using it.
    auto* font = dynamic_cast<TextureFont*>(m_pLabel->GetFont());
    if (!font) return nullptr;
    // The atlas is made again here after glyphs were added.
    font->CreateAtlas();
    return font->GetMaterial() ? font->GetMaterial()->GetBestTechnique() : nullptr;
}

void Label::DrawTextW::Draw(DrawContext& context)
{
    auto* font = dynamic_cast<TextureFont*>(m_pLabel->GetFont());
    if (!font) return;
    // The text is passed whole even when it is wider than its space, so the clip has to cut it off
    // at the label's inner area.
    context.SetClip(m_pLabel->GetVisibleInner());
    const ColorSetting* foreground = m_pLabel->FindForeground();
    context.SetColour(foreground ? *foreground : ColorSetting(0, 0, 0, 1));
    const std::wstring& text = m_pLabel->GetText();
    context.DrawText(*font, m_fX, m_fY, text.data(), text.size());
}

Technique* Label::DrawIcon::GetTechnique()
{
    return m_pIcon ? m_pIcon->GetTechnique() : nullptr;
}

void Label::DrawIcon::Draw(DrawContext& context)
{
    if (!m_pIcon) return;
    context.SetClip(m_pLabel->GetVisibleInner());
    m_pIcon->Draw(context, m_fX, m_fY);
}

} // namespace dx::ui
