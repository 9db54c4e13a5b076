#pragma once
// The 2D drawing of the overlay groups (ids above 949): while such a group is
// drawn the context takes over the scene manager's visitor, sets each pass
// itself and lets every widget draw into two batches of pre-transformed
// vertices, quads and lines, cut to the widget's rectangle. Coordinates are
// pixels of the viewport, origin top left.
#include "program/scene/BatchRenderer.h"
#include "program/scene/ColorSetting.h"
#include "program/scene/RenderQueue.h"
#include "program/scene/Renderable.h"
#include "program/scene/SceneManager.h"

#include <cstddef>

namespace dx {
class TextureFont;
}

namespace dx::ui {

class DrawContext;

// x, y, width, height [pixels]
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
};

// Overlaps may come out with a negative width or height.
Rect IntersectRect(const Rect& a, const Rect& b);

// One coordinate as a fraction of the parent's size and a pixel offset.
struct RelativeValue {
    float m_fFraction = 0;
    float m_fOffset = 0;
};

struct RelativePoint {
    RelativeValue x, y;
};

// floor(fraction × size + 0.5) + offset on each axis.
void ResolvePoint(const RelativePoint& point, float width, float height, float& x, float& y);

// What the overlay groups may hold: renderables that draw themselves on the context.
class Drawable : public Renderable {
public:
    virtual void Draw(DrawContext& context) = 0;
};

class DrawContext : public RenderQueueListener {
public:
    struct QuadVertex {
        float x, y, z, rhw;
        D3DCOLOR colour;
        float u, v;
    };
    struct LineVertex {
        float x, y, z, rhw;
        D3DCOLOR colour;
    };
    static_assert(sizeof(QuadVertex) == 28 && sizeof(LineVertex) == 20);
    static constexpr DWORD kQuadFormat = 0x144; // XYZRHW | DIFFUSE | TEX1
    static constexpr DWORD kLineFormat = 0x44;  // XYZRHW | DIFFUSE
    static constexpr int32_t kFirstOverlayGroup = 950;

    class MyQueuedRenderableVisitor : public QueuedRenderableVisitor {
    public:
        explicit MyQueuedRenderableVisitor(DrawContext& context) : m_pContext(&context) {}
        bool VisitPass(Pass* pass) override;
        void VisitRenderable(Renderable* renderable) override;
        void EndPass() override {}

    private:
        DrawContext* m_pContext;
    };

    DrawContext();
    DrawContext(const DrawContext&) = delete;
    DrawContext& operator=(const DrawContext&) = delete;

    bool OnRenderQueueStarted(const RenderQueueEvent& event) override;
    bool OnRenderQueueEnded(const RenderQueueEvent& event) override;

    // Draws what is pending and forgets the pass.
    void Flush();
    // rect and texture: left, top, right, bottom; colours: top left, top
    // right, bottom left, bottom right.
    void DrawQuad(const float rect[4], const float texture[4], const D3DCOLOR colours[4]);
    void DrawLine(float x0, float y0, float x1, float y1, D3DCOLOR colour);
    // In the current colour, cut to the clip rectangle.
    void DrawHLine(float y, float x0, float x1);
    void DrawVLine(float x, float y0, float y1);
    void FillGradient(const Rect& rect, GradientFill& gradient);
    // screen: where the glyph goes; texels: where it lies in the current pass's texture.
    void DrawGlyph(const Rect& screen, const Rect& texels);
    // y is the top of the text line.
    void DrawText(TextureFont& font, float x, float y, const wchar_t* text, size_t length);

    void SetClip(float left, float top, float right, float bottom);
    void SetClip(const Rect& r) { SetClip(r.x, r.y, r.x + r.w, r.y + r.h); }
    void SetColour(const ColorSetting& colour) { m_Colour = colour; }
    ColorSetting& GetColour() { return m_Colour; }
    // Sets the pass as the visitor does; the widgets' own passes come through it.
    void UsePass(Pass* pass);

    SceneManager* GetSceneManager() const { return m_pSceneManager; }
    LineRenderer<LineVertex>& GetLineBatch() { return m_Lines; }

private:
    SceneManager* m_pSceneManager = nullptr;
    Pass* m_pPass = nullptr;
    float m_fClipLeft = 0, m_fClipTop = 0, m_fClipRight = 0, m_fClipBottom = 0;
    float m_fTextureWidth = 0, m_fTextureHeight = 0; // of the current pass [texels]
    ColorSetting m_Colour;
    TriangleRenderer<QuadVertex> m_Quads;
    LineRenderer<LineVertex> m_Lines;
    MyQueuedRenderableVisitor m_Visitor;
    QueuedRenderableVisitor* m_pSavedVisitor = nullptr;
};

} // namespace dx::ui
