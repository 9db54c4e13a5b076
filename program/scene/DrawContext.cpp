/*
 * Draws the overlay's widgets as batches of coloured, textured quads and lines. When an overlay
 * render group starts, the context puts its own visitor into the scene manager; that visitor
 * passes each pass to UsePass and lets each widget draw itself through the methods here. Fills,
 * glyphs and straight lines are cut to the current clip rectangle and end in DrawQuad or DrawLine.
 * Only one batch has pending geometry at a time, so that overlapping shapes keep their call order.
 * The end of the group flushes both and restores the former visitor.
 */
#include "program/scene/DrawContext.h"

#include "program/scene/Pass.h"
#include "program/scene/Texture.h"
#include "program/scene/TextureFont.h"
#include "program/scene/TextureUnitState.h"

#include <algorithm>
#include <cmath>

namespace dx::ui {

// Rectangles that don't meet give a negative width or height, not an empty one at zero: x from 0
// to 10 against 15 to 20 gives w = -5. Callers must test for that.
Rect IntersectRect(const Rect& a, const Rect& b)
{
    Rect r;
    r.x = std::max(a.x, b.x);
    r.y = std::max(a.y, b.y);
    r.w = std::min(a.x + a.w, b.x + b.w) - r.x;
    r.h = std::min(a.y + a.h, b.y + b.h) - r.y;
    return r;
}

void ResolvePoint(const RelativePoint& point, float width, float height, float& x, float& y)
{
    // Only the fraction's share is rounded to a whole pixel; the offset is added as it is. A
    // fraction of 0.5 of 101 plus an offset of 3 gives 51 + 3 = 54.
    x = float(int32_t(std::floor(point.x.m_fFraction * width + 0.5f))) + point.x.m_fOffset;
    y = float(int32_t(std::floor(point.y.m_fFraction * height + 0.5f))) + point.y.m_fOffset;
}

DrawContext::DrawContext() : m_Quads(1440, 180, kQuadFormat), m_Lines(1600, 200, kLineFormat), m_Visitor(*this) {}

bool DrawContext::OnRenderQueueStarted(const RenderQueueEvent& event)
{
    if (event.m_nGroupId < kFirstOverlayGroup) return true;
    m_Quads.Restart();
    m_Lines.Restart();
    m_pSceneManager = event.m_pSceneManager;
    // Starts and ends must come in pairs: a second start before the end would save this context's
    // own visitor as the one to restore.
    m_pSavedVisitor = m_pSceneManager->GetCurrentVisitor();
    m_pSceneManager->SetCurrentVisitor(&m_Visitor);
    return true;
}

bool DrawContext::OnRenderQueueEnded(const RenderQueueEvent& event)
{
    if (event.m_nGroupId < kFirstOverlayGroup) return true;
    // Pending geometry has to go out before the scene manager gets its former visitor back. Flush
    // also forgets the pass, so the next group sets its pass afresh.
    Flush();
    if (m_pSceneManager) m_pSceneManager->SetCurrentVisitor(m_pSavedVisitor);
    m_pSavedVisitor = nullptr;
    m_pSceneManager = nullptr;
    return true;
}

bool DrawContext::MyQueuedRenderableVisitor::VisitPass(Pass* pass)
{
    m_pContext->UsePass(pass);
    return true;
}

void DrawContext::MyQueuedRenderableVisitor::VisitRenderable(Renderable* renderable)
{
    // Only widgets draw themselves here; anything else queued above 949 is passed over.
    if (auto* drawable = dynamic_cast<Drawable*>(renderable)) drawable->Draw(*m_pContext);
}

void DrawContext::UsePass(Pass* pass)
{
    if (pass == m_pPass) return;
    // What is pending belongs to the old pass and must be drawn before SetPass changes the device
    // state.
    m_Lines.Finish();
    m_Quads.Finish();
    m_pPass = pass;
    // Glyph coordinates are in texels of the texture the pass's first unit shows.
    m_fTextureWidth = m_fTextureHeight = 0;
    const TextureUnitState* unit = pass ? pass->GetFirstTextureUnit() : nullptr;
    if (unit && !unit->GetFrames().empty()) {
        // Clamps the frame into the list: with 4 frames, -1 becomes 0 and 7 becomes 3.
        const size_t frame = std::min(size_t(std::max(unit->m_nCurrentFrame, 0)), unit->GetFrames().size() - 1);
        if (const auto* texture = dynamic_cast<const Texture2D*>(unit->GetFrames()[frame].m_pTexture.get())) {
            m_fTextureWidth = float(texture->GetWidth());
            m_fTextureHeight = float(texture->GetHeight());
        }
    }
    if (pass && m_pSceneManager) m_pSceneManager->SetPass(*pass);
}

void DrawContext::Flush()
{
    m_Quads.Finish();
    m_Lines.Finish();
    m_pPass = nullptr;
    m_fTextureWidth = m_fTextureHeight = 0;
}

// Right and bottom are edges, not sizes. The clip applies to later calls only; geometry already
// batched was cut when it was added.
void DrawContext::SetClip(float left, float top, float right, float bottom)
{
    m_fClipLeft = left;
    m_fClipTop = top;
    m_fClipRight = right;
    m_fClipBottom = bottom;
}

void DrawContext::DrawQuad(const float rect[4], const float texture[4], const D3DCOLOR colours[4])
{
    // Drawing order follows call order.
    if (m_Lines.HasPending()) m_Lines.Finish();
    // Direct3D 9 puts pixel centres at whole coordinates, so the half-pixel shift lines texels up
    // with pixels. The rect holds edges, so 10 to 20 becomes 9.5 to 19.5 and covers ten pixels.
    const float l = rect[0] - 0.5f, t = rect[1] - 0.5f, r = rect[2] - 0.5f, b = rect[3] - 0.5f;
    const QuadVertex tl{l, t, 0, 1, colours[0], texture[0], texture[1]};
    const QuadVertex tr{r, t, 0, 1, colours[1], texture[2], texture[1]};
    const QuadVertex bl{l, b, 0, 1, colours[2], texture[0], texture[3]};
    const QuadVertex br{r, b, 0, 1, colours[3], texture[2], texture[3]};
    // Two triangles sharing the diagonal from top left to bottom right, both wound clockwise on
    // screen. Reordering one could get it culled.
    const QuadVertex v[6] = {tl, br, bl, tr, br, tl};
    m_Quads.Add(v, 6);
}

void DrawContext::DrawLine(float x0, float y0, float x1, float y1, D3DCOLOR colour)
{
    if (m_Quads.HasPending()) m_Quads.Finish();
    const LineVertex v[2] = {{x0, y0, 0, 1, colour}, {x1, y1, 0, 1, colour}};
    m_Lines.Add(v, 2);
}

void DrawContext::DrawHLine(float y, float x0, float x1)
{
    if (y < m_fClipTop || y > m_fClipBottom) return;
    // Lines wholly outside are dropped first, because clamping alone would squash them into a
    // point on the clip edge. With a clip from 10 to 50, a line from 0 to 30 is drawn from 10 to
    // 30.
    if (std::max(x0, x1) < m_fClipLeft || std::min(x0, x1) > m_fClipRight) return;
    DrawLine(std::clamp(x0, m_fClipLeft, m_fClipRight), y, std::clamp(x1, m_fClipLeft, m_fClipRight), y,
             m_Colour.GetPacked());
}

void DrawContext::DrawVLine(float x, float y0, float y1)
{
    if (x < m_fClipLeft || x > m_fClipRight) return;
    if (std::max(y0, y1) < m_fClipTop || std::min(y0, y1) > m_fClipBottom) return;
    DrawLine(x, std::clamp(y0, m_fClipTop, m_fClipBottom), x, std::clamp(y1, m_fClipTop, m_fClipBottom),
             m_Colour.GetPacked());
}

void DrawContext::FillGradient(const Rect& rect, GradientFill& gradient)
{
    const float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.w, y1 = rect.y + rect.h;
    const float l = std::max(x0, m_fClipLeft), t = std::max(y0, m_fClipTop);
    const float r = std::min(x1, m_fClipRight), b = std::min(y1, m_fClipBottom);
    // Passing this test also means the rectangle has a positive width and height, so the divisions
    // below can't be by zero.
    if (r - l <= 0 || b - t <= 0) return;
    D3DCOLOR colours[4];
    if (l > x0 || t > y0 || r < x1 || b < y1) {
        // A cut rectangle must show the part of the gradient it would have shown whole, so the
        // colours are taken at the cut corners. If x runs from 0 to 100 and the clip starts at 25,
        // u0 is 0.25.
        const float u0 = l > x0 ? (l - x0) / (x1 - x0) : 0.0f;
        const float u1 = r < x1 ? (r - x0) / (x1 - x0) : 1.0f;
        const float v0 = t > y0 ? (t - y0) / (y1 - y0) : 0.0f;
        const float v1 = b < y1 ? (b - y0) / (y1 - y0) : 1.0f;
        const float at[4][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
        static constexpr float kCorner[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int k = 0; k < 4; ++k) {
            if (at[k][0] == kCorner[k][0] && at[k][1] == kCorner[k][1])
                colours[k] = gradient.m_Corners[k].GetPacked();
            else
                colours[k] = gradient.Interpolate(at[k][0], at[k][1]).GetPacked();
        }
    } else {
        // The corners are stored in DrawQuad's order: top left, top right, bottom left, bottom
        // right.
        for (int k = 0; k < 4; ++k) colours[k] = gradient.m_Corners[k].GetPacked();
    }
    const float quad[4] = {l, t, r, b};
    static constexpr float kWhole[4] = {0, 0, 1, 1};
    DrawQuad(quad, kWhole, colours);
}

void DrawContext::DrawGlyph(const Rect& screen, const Rect& texels)
{
    const float sx0 = screen.x, sy0 = screen.y, sx1 = screen.x + screen.w, sy1 = screen.y + screen.h;
    const float l = std::max(sx0, m_fClipLeft), t = std::max(sy0, m_fClipTop);
    const float r = std::min(sx1, m_fClipRight), b = std::min(sy1, m_fClipBottom);
    if (r - l <= 0 || b - t <= 0) return;
    // Without a known texture size, as when the pass shows no 2D texture, all coordinates stay
    // zero. UsePass must therefore come before any glyph.
    float uv[4] = {0, 0, 0, 0};
    if (m_fTextureWidth > 0 && m_fTextureHeight > 0) {
        const float tw = m_fTextureWidth, th = m_fTextureHeight;
        const float tx0 = texels.x, ty0 = texels.y, tx1 = texels.x + texels.w, ty1 = texels.y + texels.h;
        // Texels per screen pixel. A glyph 16 texels wide on 8 pixels gives 2, so cutting 3 pixels
        // from its left moves the left texel edge by 6.
        const float kx = (tx1 - tx0) == (sx1 - sx0) ? 1.0f : (tx1 - tx0) / (sx1 - sx0);
        const float ky = (ty1 - ty0) == (sy1 - sy0) ? 1.0f : (ty1 - ty0) / (sy1 - sy0);
        uv[0] = (l > sx0 ? tx0 + (l - sx0) * kx : tx0) / tw;
        uv[1] = (t > sy0 ? ty0 + (t - sy0) * ky : ty0) / th;
        // The right and bottom edges are measured back from the far side, so r - sx1 is negative
        // and an uncut edge keeps its exact texel.
        uv[2] = (r < sx1 ? tx1 + (r - sx1) * kx : tx1) / tw;
        uv[3] = (b < sy1 ? ty1 + (b - sy1) * ky : ty1) / th;
    }
    const float quad[4] = {l, t, r, b};
    const D3DCOLOR c = m_Colour.GetPacked();
    const D3DCOLOR colours[4] = {c, c, c, c};
    DrawQuad(quad, uv, colours);
}

void DrawContext::DrawText(TextureFont& font, float x, float y, const wchar_t* text, size_t length)
{
    // The y passed in is the top of the line, and glyph[1] is measured up from the baseline: with
    // y 100, ascent 12 and glyph[1] 9, the glyph's top lands at 103.
    const float ascent = float(font.GetTextMetrics().tmAscent);
    float pen = x;
    for (size_t i = 0; i < length; ++i) {
        float glyph[4], atlas[4];
        const float advance = font.GetGlyph(text[i], glyph, atlas);
        // A glyph without width draws nothing but still moves the pen.
        if (glyph[2] > 0) {
            const Rect screen{glyph[0] + pen, y + ascent - glyph[1], glyph[2], glyph[3]};
            DrawGlyph(screen, Rect{atlas[0], atlas[1], atlas[2], atlas[3]});
        }
        pen += advance;
    }
}

} // namespace dx::ui
