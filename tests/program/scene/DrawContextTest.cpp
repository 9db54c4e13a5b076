/*
 * Drives the 2D drawing context of a scene manager against a recording device and checks the
 * vertices, locks and draw calls that reach it. The fixture opens a render-queue group, sets a
 * clip and a colour and clears the recorded calls, so each test sees just its own work. Quads,
 * lines, gradients and glyphs gather in vertex buffers until a lock is full, the kind of primitive
 * changes or Flush is called; the tests then read the vertices back from the draw snapshots. The
 * layout helpers for points and rectangles are checked at the end without a device.
 */
#include "DeviceFixture.h"

#include "program/scene/AdapterList.h"
#include "program/scene/DrawContext.h"
#include "program/scene/Material.h"
#include "program/scene/Pass.h"
#include "program/scene/SceneManager.h"
#include "program/scene/Technique.h"
#include "program/scene/Texture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using util::ref_ptr;
using Context = dx::ui::DrawContext;

// The base class makes the device before the manager is built and releases it after the manager is
// gone.
struct DrawContextTest : test_scene::DeviceFixture {
    DrawContextTest()
    {
        context.OnRenderQueueStarted({&manager, 950});
        context.SetClip(0, 0, 100, 50);
        context.SetColour(dx::ui::ColorSetting(1, 0, 0, 1));
        // Calls made while setting up are dropped here, so lock and draw counts in the tests start
        // from zero.
        Device()->ClearCalls();
    }
    // Closes the group opened in the constructor with the same arguments, while the manager that
    // owns the context still exists.
    ~DrawContextTest() override { context.OnRenderQueueEnded({&manager, 950}); }

    // Each pair is the byte offset and the flags of one vertex buffer lock, in call order, as the
    // comparisons in the quad test show.
    std::vector<std::pair<double, double>> Locks() const
    {
        std::vector<std::pair<double, double>> out;
        for (const auto& c : Device()->Calls())
            if (c.method == "IDirect3DVertexBuffer9::Lock") out.emplace_back(c.args[1], c.args[3]);
        return out;
    }
    // V must match the vertex layout of the draw, since the snapshot's bytes are copied as they
    // are; a remainder smaller than one V is dropped.
    template <class V>
    std::vector<V> Vertices(const d3d::DrawSnapshot& draw) const
    {
        std::vector<V> v(draw.vertices.size() / sizeof(V));
        std::memcpy(v.data(), draw.vertices.data(), v.size() * sizeof(V));
        return v;
    }
    // The lines drawn by the next flush, as x0, y0, x1, y1.
    std::vector<std::vector<float>> FlushedLines()
    {
        // Clearing first leaves just the draws this flush makes, so a case that draws nothing
        // gives an empty list rather than the lines of the case before.
        Device()->ClearCalls();
        context.Flush();
        std::vector<std::vector<float>> out;
        for (const auto& d : Device()->Draws())
            if (d.primitive == D3DPT_LINELIST) {
                const auto v = Vertices<Context::LineVertex>(d);
                // A line list takes two vertices a line, hence the step of two.
                for (size_t i = 0; i + 1 < v.size(); i += 2) out.push_back({v[i].x, v[i].y, v[i + 1].x, v[i + 1].y});
            }
        return out;
    }

    dx::SceneManager manager;
    // Refers into the manager, so it has to be declared after it.
    Context& context = manager.GetDrawContext();
};

TEST_F(DrawContextTest, QuadsFillTheBufferInLocksAndStartAgainWithDiscard)
{
    const float rect[4] = {0, 0, 10, 10}, uv[4] = {0, 0, 1, 1};
    const D3DCOLOR c[4] = {1, 2, 3, 4};
    for (int i = 0; i < 240; ++i) context.DrawQuad(rect, uv, c);
    auto locks = Locks();
    // A quad is 6 vertices of 28 bytes, so a lock of 30 quads covers 180 vertices. The eighth lock
    // starts at vertex 7 * 180 = 1260, which is byte 35280.
    ASSERT_EQ(locks.size(), 8u) << "240 quads in locks of 30";
    EXPECT_EQ(locks.front(), (std::pair<double, double>{0, double(D3DLOCK_DISCARD)})) << "a group starts afresh";
    EXPECT_EQ(locks.back(), (std::pair<double, double>{1260 * 28, double(D3DLOCK_NOOVERWRITE)}));
    // The buffer is full after 240 quads, so this one goes back to offset 0. DISCARD gives fresh
    // memory there, where NOOVERWRITE would promise not to touch vertices the device may still be
    // reading.
    context.DrawQuad(rect, uv, c);
    EXPECT_EQ(Locks().back(), (std::pair<double, double>{0, double(D3DLOCK_DISCARD)}));
    EXPECT_EQ(Device()->CountOf("DrawPrimitive"), 8u) << "each full lock drawn once";

    // The corners: shifted to pixel centres, two triangles.
    Device()->ClearCalls();
    // The 241st quad is still waiting in its lock; the flush draws it alone, as 6 vertices.
    context.Flush();
    ASSERT_EQ(Device()->Draws().size(), 1u);
    const auto& draw = Device()->Draws()[0];
    ASSERT_FALSE(draw.declaration.empty());
    EXPECT_EQ(draw.declaration[0].Usage, D3DDECLUSAGE_POSITIONT) << "pre-transformed";
    const auto v = Vertices<Context::QuadVertex>(draw);
    ASSERT_EQ(v.size(), 6u);
    // Columns are x, y, colour, u and v. The colours 1 to 4 name the corners top left, top right,
    // bottom left and bottom right, so the table also fixes which corner each vertex comes from.
    const float expected[6][5] = {{-0.5f, -0.5f, 1, 0, 0}, {9.5f, 9.5f, 4, 1, 1}, {-0.5f, 9.5f, 3, 0, 1},
                                  {9.5f, -0.5f, 2, 1, 0},  {9.5f, 9.5f, 4, 1, 1}, {-0.5f, -0.5f, 1, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_EQ(v[i].colour, D3DCOLOR(expected[i][2])) << i;
        EXPECT_EQ(v[i].u, expected[i][3]) << i;
        EXPECT_EQ(v[i].v, expected[i][4]) << i;
        EXPECT_EQ(v[i].rhw, 1.0f);
    }
}

TEST_F(DrawContextTest, DrawingOrderFollowsCallOrder)
{
    const float rect[4] = {0, 0, 10, 10}, uv[4] = {0, 0, 1, 1};
    const D3DCOLOR c[4] = {};
    // Lines and quads are batched apart, so a change of kind must draw what is pending first. If
    // the two lines were merged into one batch, the second would land under the quad.
    context.DrawLine(0, 0, 5, 5, 0xFF);
    context.DrawQuad(rect, uv, c);
    context.DrawLine(1, 1, 2, 2, 0xFF);
    context.Flush();
    std::vector<D3DPRIMITIVETYPE> kinds;
    for (const auto& d : Device()->Draws()) kinds.push_back(d.primitive);
    EXPECT_EQ(kinds, (std::vector<D3DPRIMITIVETYPE>{D3DPT_LINELIST, D3DPT_TRIANGLELIST, D3DPT_LINELIST}));
}

TEST_F(DrawContextTest, LinesAreCutToTheClipRectangle)
{
    struct Case {
        const char* name;
        bool horizontal;
        float at, from, to;
        std::vector<std::vector<float>> drawn;
    };
    // The clip's edges count as inside: a line at y = 50 is drawn and one at 50.01 is not, and a
    // line that just touches x = 0 shrinks to a point instead of vanishing. Line coordinates come
    // out without the half-pixel shift that quads get.
    const std::vector<Case> cases = {
        {"at the clip bottom", true, 50, 10, 20, {{10, 50, 20, 50}}},
        {"just below it", true, 50.01f, 10, 20, {}},
        {"entirely left", true, 10, -30, -1, {}},
        {"touching the left edge", true, 10, -30, 0, {{0, 10, 0, 10}}},
        {"crossing, direction kept", true, 10, 150, -20, {{100, 10, 0, 10}}},
        {"vertical crossing", false, 30, -5, 70, {{30, 0, 30, 50}}},
        {"vertical right of the clip", false, 100.5f, 0, 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.horizontal)
            context.DrawHLine(c.at, c.from, c.to);
        else
            context.DrawVLine(c.at, c.from, c.to);
        EXPECT_EQ(FlushedLines(), c.drawn);
    }
}

TEST_F(DrawContextTest, ACutGradientTakesItsColoursAtTheNewEdges)
{
    // Red on the left, blue on the right; the clip ends at x = 100, halfway.
    dx::ui::ColorSetting red(1, 0, 0, 1), blue(0, 0, 1, 1);
    dx::ui::GradientFill fill(red, blue, red, blue);
    // The rectangle is x, y, width and height, so it runs from x = 50 to 150 and loses its right
    // half. The new right edge takes the colour halfway between red and blue, while u still runs
    // from 0 to 1.
    context.FillGradient({50, 10, 100, 20}, fill);
    context.Flush();
    ASSERT_EQ(Device()->Draws().size(), 1u);
    const auto v = Vertices<Context::QuadVertex>(Device()->Draws()[0]);
    ASSERT_EQ(v.size(), 6u);
    const D3DCOLOR mid = dx::ColorToARGB({0.5f, 0, 0.5f, 1});
    EXPECT_EQ(v[0].colour, 0xFFFF0000u) << "top left kept";
    EXPECT_EQ(v[1].colour, mid) << "bottom right";
    EXPECT_EQ(v[3].colour, mid) << "top right";
    EXPECT_EQ(v[1].x, 99.5f);
    EXPECT_EQ(v[0].u, 0.0f);
    EXPECT_EQ(v[1].u, 1.0f) << "a gradient's texture spans the quad";

    Device()->ClearCalls();
    context.FillGradient({150, 10, 10, 10}, fill);
    context.Flush();
    EXPECT_TRUE(Device()->Draws().empty()) << "nothing of it visible";
}

TEST_F(DrawContextTest, AGlyphCutOnTheLeftStartsHalfwayIntoItsTexels)
{
    ref_ptr<dx::Texture2D> texture = new dx::Texture2D(dx::NameKey("atlas"), nullptr);
    texture->m_nRequestedWidth = 64;
    texture->m_nRequestedHeight = 32;
    texture->m_nRequestedFormat = D3DFMT_A8R8G8B8;
    texture->m_nMipLevels = 1;
    // The requested size must be set before this call; the expected coordinates below are texels
    // divided by 64 and 32.
    texture->EnsureCreated();
    ref_ptr<dx::Material> material = new dx::Material(dx::NameKey("glyphs"));
    dx::Pass* pass = material->CreateTechnique()->CreatePass();
    pass->CreateTextureUnit(texture.get());

    // Without a texture the coordinates stay 0.
    context.SetClip(14, 0, 100, 50);
    context.DrawGlyph({10, 4, 8, 8}, {16, 0, 8, 8});
    context.UsePass(pass);
    context.DrawGlyph({10, 4, 8, 8}, {16, 0, 8, 8});
    context.DrawGlyph({20, 4, 4, 4}, {0, 8, 8, 8}); // drawn at half size
    context.DrawGlyph({0, 4, 8, 8}, {16, 0, 8, 8}); // wholly outside
    context.Flush();
    std::vector<Context::QuadVertex> v;
    // A change of pass can split the quads over several draws, so the vertices are joined: 0 to 5
    // are the untextured glyph, 6 to 11 the cut one and 12 to 17 the scaled one. The glyph outside
    // the clip adds none.
    for (const auto& d : Device()->Draws()) {
        auto part = Vertices<Context::QuadVertex>(d);
        v.insert(v.end(), part.begin(), part.end());
    }
    ASSERT_EQ(v.size(), 18u);
    EXPECT_EQ(v[0].u, 0.0f);
    EXPECT_EQ(v[1].v, 0.0f);
    // Top left and bottom right of the cut glyph.
    EXPECT_EQ(v[6].x, 13.5f);
    EXPECT_FLOAT_EQ(v[6].u, 20.0f / 64);
    EXPECT_FLOAT_EQ(v[6].v, 0.0f);
    EXPECT_FLOAT_EQ(v[7].u, 24.0f / 64);
    EXPECT_FLOAT_EQ(v[7].v, 8.0f / 32);
    EXPECT_EQ(v[6].colour, 0xFFFF0000u) << "the current colour";
    EXPECT_FLOAT_EQ(v[13].u, 8.0f / 64) << "a scaled glyph maps its whole texel rectangle";
    EXPECT_FLOAT_EQ(v[13].v, 16.0f / 32);
    // Letting the material go queues its pass for deletion, and the queue is emptied while the
    // device still exists.
    material = nullptr;
    dx::ProcessPendingPasses();
}

TEST(Layout2D, ResolvesPointsAndIntersectsRectangles)
{
    float x = 0, y = 0;
    // Each coordinate is a fraction of the extent, rounded to a whole pixel, plus an offset in
    // pixels. For y that is floor(25 + 0.5) + 3 = 28.
    dx::ui::ResolvePoint({{0.5f, -10}, {0.25f, 3}}, 201, 100, x, y);
    EXPECT_EQ(x, 91.0f) << "floor(100.5 + 0.5) - 10";
    EXPECT_EQ(y, 28.0f);
    const dx::ui::Rect r = dx::ui::IntersectRect({0, 0, 10, 10}, {5, 8, 10, 10});
    EXPECT_EQ(r.x, 5);
    EXPECT_EQ(r.y, 8);
    EXPECT_EQ(r.w, 5);
    EXPECT_EQ(r.h, 2);
    // The left edge would be 20 and the right edge 10, so callers can tell an empty result by its
    // negative width.
    EXPECT_LT(dx::ui::IntersectRect({0, 0, 10, 10}, {20, 0, 5, 5}).w, 0) << "apart: negative";
}

} // namespace
