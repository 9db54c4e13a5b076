/*
 * Exercises the Direct3D 9 drawing context against a recording device and checks what reaches it:
 * locks, draw calls, vertex bytes and state. The fixture owns the managers, a camera and one
 * context, and clears the device's record once drawing has begun, so each test sees its own calls.
 * Drawing calls write vertices into a locked buffer and append to a command list; a flush, a
 * change of state or format, or the end of drawing turns that list into device draws. The tests
 * therefore look first at the command list and then at the recorded draws, usually clearing the
 * record just before the flush. The text tests add a font manager and a text factory, which have
 * to be let go in a fixed order.
 */
#include "tests/program/scene/DeviceFixture.h"

#include "program/scene/Camera.h"
#include "program/scene/DxError.h"
#include "program/scene/EngineTextFactory.h"
#include "program/scene/FontManager.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/OutlineFont.h"
#include "program/scene/Pass.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/SceneManager.h"
#include "program/scene/Tessellator.h"
#include "program/scene/Texture.h"
#include "program/scene/PixelBuffer.h"
#include "program/scene/SurfaceLock.h"
#include "program/scene/TextureFont.h"
#include "program/scene/TextureUnitState.h"
#include "program/windows/view3d/DrawContextDX.h"
#include "program/model/render3d/Texture.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/render/DrawStyles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

namespace {

using Tensa::Vector2f;
using Tensa::Vector3f;

// Watches what the sort solids hand on, and sets the device size.
struct WatchedContext : DrawContextDX {
    void SetDeviceSize(int w, int h) { m_nHorzRes = w, m_nVertRes = h; }
    using DrawContextDX::DrawPolyline;
    using DrawContextDX::DrawTriangles;
    // Overriding one overload hides the base's others of that name, so the using-declarations
    // above keep them callable. Both overrides note the call and pass it on unchanged, so the
    // device still gets its draws.
    void DrawPolyline(size_t n, const Tensa::Vector3f* p, bool closed, int cull) override
    {
        // For a polyline the field named third holds the first point; the third is taken for
        // triangles alone. An open polyline may have just two points, so p[2] could not be read
        // here.
        drawn.push_back({"polyline", n, p[0], GetPenColor(), closed});
        DrawContextDX::DrawPolyline(n, p, closed, cull);
    }
    void DrawTriangles(size_t n, const Tensa::Vector3f* p, size_t stride, const Tensa::Vector3f* normals,
                       size_t normalStride, int cull) override
    {
        // The index p[2] takes the points as closely packed and pays no heed to stride, so the
        // noted point is meaningful for packed input. The count n is in triangles, not vertices.
        drawn.push_back({"triangles", n, p[2], GetBrushColor(), false});
        DrawContextDX::DrawTriangles(n, p, stride, normals, normalStride, cull);
    }

    struct Drawn {
        std::string what;
        size_t count;
        Tensa::Vector3f third;
        uint32_t color;
        bool closed;
    };
    // Filled in call order, and not emptied between draws, so expected sizes are running totals
    // for the whole test.
    std::vector<Drawn> drawn;
};

// Mirrors the 16-byte vertex of format 1: position, then colour at offset 12. The other formats
// seen here are 20 bytes (2, window position and colour), 24 (3, with texture coordinates), 28 (4,
// window position, colour and coordinates) and 32 (5, with a normal).
struct Vertex16 {
    float x, y, z;
    D3DCOLOR c;
};

struct DrawContextDXTest : test_scene::DeviceFixture {
    DrawContextDXTest()
    {
        camera->SetSceneManager(&manager);
        Use(std::make_unique<DrawContextDX>());
    }
    // Takes ownership of the context and makes it ready to draw. Camera and mapping are set before
    // BeginDraw, and the record is cleared last, so that locks and draws counted by a test start
    // from zero.
    void Use(std::unique_ptr<DrawContextDX> c)
    {
        context = std::move(c);
        context->SetCamera(camera.get());
        // One world unit to one pixel, y up as in the plan.
        context->SetMapping(Zeichna::fRect(0, 100, 200, 0), RECT{0, 0, 200, 100}, Zeichna::WVT::ScaleMode(0));
        context->BeginDraw(nullptr);
        Device()->ClearCalls();
    }
    WatchedContext& Watch()
    {
        // The old context is destroyed before the new one is built, so two never exist side by
        // side. The returned reference stays valid for as long as the fixture keeps this context.
        context.reset();
        auto watched = std::make_unique<WatchedContext>();
        WatchedContext& w = *watched;
        Use(std::move(watched));
        return w;
    }
    ~DrawContextDXTest() override
    {
        // The context goes first, then the camera, and the pending passes are processed last. All
        // of this runs in the destructor's body, while the managers, which are members, still
        // exist.
        context.reset();
        camera = nullptr;
        dx::ProcessPendingPasses();
    }

    // Gives the byte offset and the flags of each vertex buffer lock since the record was last
    // cleared, in call order. The offset shows whether writing went on behind older data or
    // started over at zero.
    std::vector<std::pair<double, double>> Locks() const
    {
        std::vector<std::pair<double, double>> out;
        for (const auto& c : Device()->Calls())
            if (c.method == "IDirect3DVertexBuffer9::Lock") out.emplace_back(c.args[1], c.args[3]);
        return out;
    }
    // Returns the draws since the record was last cleared, not just those of this flush: a draw
    // forced earlier by a format change is in the result too.
    std::vector<std::pair<int, UINT>> Flushed()
    {
        context->Flush();
        std::vector<std::pair<int, UINT>> out;
        for (const auto& d : Device()->Draws()) out.emplace_back(int(d.primitive), d.primitiveCount);
        return out;
    }
    // Reads the bytes as 16-byte vertices, which holds for format 1 alone. Tests of other formats
    // copy floats at their own offsets instead.
    static std::vector<Vertex16> Vertices(const d3d::DrawSnapshot& d)
    {
        std::vector<Vertex16> v(d.vertices.size() / 16);
        std::memcpy(v.data(), d.vertices.data(), v.size() * 16);
        return v;
    }
    void Line(float x0, float y0, float x1, float y1) { context->DrawLine(Vector2f(x0, y0), Vector2f(x1, y1), 0.0f); }

    dx::ResourceGroupManager groups;
    dx::MaterialManager materials;
    dx::Tessellator tessellator;
    dx::SceneManager manager;
    // A counted reference, which the destructor sets to null after the context has gone and before
    // the passes are processed.
    util::ref_ptr<dx::Camera> camera = new dx::Camera;
    std::unique_ptr<DrawContextDX> context;
};

TEST_F(DrawContextDXTest, ListsInOneStateMergeIntoOneCommandAndOneDraw)
{
    Line(0, 0, 10, 0);
    Line(0, 5, 10, 5);
    Line(0, 9, 10, 9);
    // The list begins with 0, followed by pairs of primitive code and vertex count. The codes
    // match the D3DPRIMITIVETYPE values, so 2 is a line list, and three lines of two vertices give
    // 6.
    EXPECT_EQ(context->GetCommands(), (std::vector<int32_t>{0, 2, 6}));
    ASSERT_EQ(Locks().size(), 1u);
    EXPECT_EQ(Locks()[0], (std::pair<double, double>{0, double(D3DLOCK_DISCARD)})) << "first lock starts afresh";
    EXPECT_EQ(Flushed(), (std::vector<std::pair<int, UINT>>{{D3DPT_LINELIST, 3}}));
    EXPECT_EQ(context->GetCommands(), (std::vector<int32_t>{0})) << "emptied by the flush";
    EXPECT_FALSE(context->IsLocked());

    // Strips and fans never merge.
    const float strip[6] = {0, 0, 10, 0, 0, 10};
    context->SetBrush({0, 0, 0x0000FF});
    // The arguments are the primitive code, the vertex count, the points and the step between them
    // in bytes: 8 for two packed floats.
    context->DrawPrimitive2f(5, 3, strip, 8, 0);
    context->DrawPrimitive2f(5, 3, strip, 8, 0);
    // Joining two strips would add triangles between them, so each keeps its own pair of code 5
    // and count 3.
    EXPECT_EQ(context->GetCommands(), (std::vector<int32_t>{0, 5, 3, 5, 3}));
}

TEST_F(DrawContextDXTest, AFlushHandsItsPrimitivesToTheDeviceInOrderAsOneBatch)
{
    Line(0, 0, 10, 0);
    const float strip[8] = {0, 0, 10, 0, 0, 10, 10, 10};
    context->SetBrush({0, 0, 0x0000FF});
    context->DrawPrimitive2f(5, 4, strip, 8, 0);
    Line(0, 5, 10, 5);
    // The two lines are in the same state but stay separate entries, because the strip lies
    // between them. Merging across it would change the drawing order.
    EXPECT_EQ(context->GetCommands(), (std::vector<int32_t>{0, 2, 2, 5, 4, 2, 2}));
    renderSystem->m_nBatches = 0;
    // Four strip vertices make two triangles, since n vertices of a strip give n - 2; two list
    // vertices make one line.
    EXPECT_EQ(Flushed(),
              (std::vector<std::pair<int, UINT>>{{D3DPT_LINELIST, 1}, {D3DPT_TRIANGLESTRIP, 2}, {D3DPT_LINELIST, 1}}));
    EXPECT_EQ(renderSystem->m_nBatches, 1u);
    EXPECT_EQ(Vertices(Device()->Draws()[2])[0].y, 5.0f) << "the last line from its own vertices";
}

TEST_F(DrawContextDXTest, LineToExtendsTheLastLineIntoAStrip)
{
    Line(0, 0, 10, 0);
    context->LineTo3f(10, 10, 0);
    // The two vertices already written serve as the start of the strip and one vertex is added, so
    // {2, 2} turns into {3, 3} with no point stored twice.
    EXPECT_EQ(context->GetCommands(), (std::vector<int32_t>{0, 3, 3})) << "a single line becomes a strip";
    context->LineTo3f(10, 10, 0);
    EXPECT_EQ(context->GetCommands(), (std::vector<int32_t>{0, 3, 3})) << "to the pen: nothing";

    context->Flush();
    Line(0, 0, 1, 0);
    Line(0, 1, 1, 1);
    Line(0, 2, 1, 2);
    context->LineTo3f(5, 5, 0);
    // Three lines were one list of 6 vertices. Extending the last one takes its two vertices away
    // from the list, leaving 4, and starts a strip with them: (0, 2), (1, 2) and the new (5, 5).
    EXPECT_EQ(context->GetCommands(), (std::vector<int32_t>{0, 2, 4, 3, 3}));
    // Clearing here drops the draw left by the earlier flush, so the next one should record
    // exactly the list and the strip.
    Device()->ClearCalls();
    context->Flush();
    const auto& draws = Device()->Draws();
    ASSERT_EQ(draws.size(), 2u);
    const auto strip = Vertices(draws[1]);
    ASSERT_EQ(strip.size(), 3u);
    EXPECT_EQ(strip[0].y, 2.0f);
    EXPECT_EQ(strip[2].x, 5.0f);
    EXPECT_EQ(strip[2].y, 5.0f);
}

TEST_F(DrawContextDXTest, PenPositionAfterALineInTheXYPlane)
{
    context->DrawLine(Vector2f(0, 0), Vector2f(1, 2), 5.0f);
    EXPECT_EQ(context->GetPenPosition()[0], 1.0f);
    EXPECT_EQ(context->GetPenPosition()[1], 2.0f);
    // The line lies at height 5, and its vertices carry that height, but a line given by plane
    // points leaves the pen at z 0. A following LineTo would start from there.
    EXPECT_EQ(context->GetPenPosition()[2], 0.0f);
    Device()->ClearCalls();
    context->Flush();
    const auto v = Vertices(Device()->Draws().at(0));
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].z, 5.0f);
    EXPECT_EQ(v[1].z, 5.0f);
}

TEST_F(DrawContextDXTest, AnotherFormatFlushesAndLocksOnAfterTheOldRange)
{
    Line(0, 0, 10, 0);
    ASSERT_EQ(Device()->Draws().size(), 0u);
    context->SetBrush({2, 10, 0x00FF00}); // hatched: window vertices of 28 bytes
    const float tri[6] = {0, 0, 10, 0, 0, 10};
    context->DrawPrimitive2f(4, 3, tri, 8, 0);
    // No flush was asked for: the draw comes from the change to the 28-byte format, since one
    // command list is drawn with a single vertex format.
    EXPECT_EQ(Device()->Draws().size(), 1u) << "the lines were drawn before the format changed";
    EXPECT_EQ(context->GetVertexFormat(), 4);
    const auto locks = Locks();
    ASSERT_EQ(locks.size(), 2u);
    // The first lock took 6,720 bytes although the line filled just 32, and the next one starts
    // behind the whole range. That offset is a whole number of vertices in both formats: 420 of 16
    // bytes and 240 of 28. With NOOVERWRITE the application promises not to touch data the device
    // may still be reading.
    EXPECT_EQ(locks[1], (std::pair<double, double>{6720, double(D3DLOCK_NOOVERWRITE)}));
    EXPECT_EQ(context->GetCommands(), (std::vector<int32_t>{0, 4, 3}));
}

TEST_F(DrawContextDXTest, SettersFlushOnlyOnARealChange)
{
    Line(0, 0, 10, 0);
    // Each setter is given the value the pass already has. A flush would unlock the buffer, so a
    // lock still held shows that pending lines went on collecting.
    context->SetDepthBias(0, 0);
    context->SetDepthCheck(context->GetDrawingPass()->m_bDepthCheck);
    context->SetPointSize(1.0f, false);
    context->SetAmbientColor(dx::ColorToARGB(context->GetDrawingPass()->m_Material.m_Material.Ambient));
    EXPECT_TRUE(context->IsLocked()) << "no setter changed anything";

    context->SetDepthBias(0.5f, 0);
    // The line was recorded under the old depth bias, so it has to be drawn before the pass takes
    // the new one; otherwise it would be drawn with a bias set after it.
    EXPECT_FALSE(context->IsLocked());
    EXPECT_EQ(context->GetDrawingPass()->m_fDepthBias, 0.5f);
    EXPECT_EQ(Device()->Draws().size(), 1u);

    Line(0, 0, 10, 0);
    context->SetDepthBias(0.5f, 0);
    EXPECT_TRUE(context->IsLocked());
}

TEST_F(DrawContextDXTest, ColoursSwapRedAndBlueAndChooseBlending)
{
    // Colours come in with red in the lowest byte and leave with blue there; the top byte stays in
    // place. So 0x80123456 becomes 0x80563412: 12 and 56 change places, 34 and 80 stay.
    EXPECT_EQ(DrawContextDX::ToARGB(0x000000FF), 0x00FF0000u);
    EXPECT_EQ(DrawContextDX::ToARGB(0x80123456), 0x80563412u);
    struct Case {
        // The blend numbers are D3DBLEND values: 2 and 1 are ONE and ZERO, 5 and 6 are SRCALPHA
        // and INVSRCALPHA. A top byte of zero means an opaque colour without blending; 0x80 and
        // 0xFF both switch blending on.
        uint32_t color;
        int source, dest;
    } cases[] = {{0x000000FF, 2, 1}, {0x800000FF, 5, 6}, {0xFF0000FF, 5, 6}};
    for (const Case& c : cases) {
        context->SetPen({0, 0, c.color});
        Line(0, 0, 10, 0);
        EXPECT_EQ(context->GetDrawingPass()->m_nSourceBlend, c.source) << std::hex << c.color;
        EXPECT_EQ(context->GetDrawingPass()->m_nDestBlend, c.dest) << std::hex << c.color;
        EXPECT_EQ(context->GetVertexColor(), DrawContextDX::ToARGB(c.color));
    }
}

TEST_F(DrawContextDXTest, HatchTexturesAreNamedByIndexAndOutOfRangeFillsPlainly)
{
    dx::Texture* t = context->GetPatternTexture(10);
    ASSERT_NE(t, nullptr);
    // The name ends in the index as two hexadecimal digits, so 10 becomes 0a.
    EXPECT_EQ(t->GetName(), "$Pat0a");
    EXPECT_EQ(context->GetPatternTexture(10), t) << "made once";
    EXPECT_EQ(context->GetPatternTexture(58), nullptr);

    context->SetBrush({2, 58, 0x0000FF});
    // A brush whose hatch index has no pattern keeps -1 as its hatch, and the fill then uses the
    // plain 16-byte format instead of window vertices.
    EXPECT_EQ(context->GetHatch(), -1);
    EXPECT_EQ(context->GetCurrentPatternTexture(), nullptr);
    const float tri[6] = {0, 0, 10, 0, 0, 10};
    context->DrawPrimitive2f(4, 3, tri, 8, 0);
    EXPECT_EQ(context->GetVertexFormat(), 1) << "a plain fill";
}

TEST_F(DrawContextDXTest, HatchedFillsAreInWindowSpaceWithPatternCoordinates)
{
    context->SetBrush({2, 3, 0x0000FF});
    const float tri[6] = {0, 0, 64, 0, 0, 32};
    context->DrawPrimitive2f(4, 3, tri, 8, 0);
    Device()->ClearCalls();
    context->Flush();
    const auto& d = Device()->Draws().at(0);
    // Hatched fills are converted to window positions before they are stored, so the pattern keeps
    // its size on the screen. The layout is x, y, z, w, colour, u, v, and offset 28 is the second
    // corner.
    ASSERT_EQ(d.vertices.size(), 3u * 28);
    float v[7];
    std::memcpy(v, d.vertices.data() + 28, sizeof v);
    // (64, 0) in the world is window pixel (64, 100): y runs down.
    EXPECT_FLOAT_EQ(v[0], 63.5f);
    EXPECT_FLOAT_EQ(v[1], 99.5f);
    EXPECT_FLOAT_EQ(v[3], 1.0f);
    // The coordinates repeat the 32-pixel pattern and are taken from the position before the
    // half-pixel shift: 64 / 32 = 2 and 100 / 32 = 3.125.
    EXPECT_FLOAT_EQ(v[5], 2.0f);
    EXPECT_FLOAT_EQ(v[6], 100.0f / 32);
}

TEST_F(DrawContextDXTest, ARequestLargerThanTheBufferRaisesAndDrawsNothing)
{
    std::vector<float> pts(2 * 300000, 1.0f);
    // 300,000 vertices of 16 bytes need 4,800,000 bytes, while the buffer has 3,440,640. A strip
    // is not split, so the call throws, and it leaves neither a command nor a lock behind.
    EXPECT_THROW(context->DrawPrimitive2f(5, 300000, pts.data(), 8, 0), dx::DxError);
    EXPECT_EQ(context->GetCommands(), (std::vector<int32_t>{0}));
    EXPECT_FALSE(context->IsLocked());
    // The largest that fits goes in one lock of the whole buffer.
    context->DrawPrimitive2f(5, 215040, pts.data(), 8, 0);
    // The record was not cleared after the throw, so a count of one also shows that the refused
    // request never locked the buffer.
    ASSERT_EQ(Locks().size(), 1u);
    // 215,040 vertices of 16 bytes are the whole 3,440,640 bytes, which is 512 times the smallest
    // lock of 6,720. As a strip they give 215,040 - 2 triangles.
    EXPECT_EQ(Flushed(), (std::vector<std::pair<int, UINT>>{{D3DPT_TRIANGLESTRIP, 215038}}));
}

TEST_F(DrawContextDXTest, LocksDoubleAndWrapWithDiscard)
{
    // 16,000 bytes: 6,720 doubles to 26,880, and once more for room to 53,760.
    std::vector<float> pts(2 * 1000, 0.0f);
    context->DrawPrimitive2f(2, 1000, pts.data(), 8, 0);
    context->Flush();
    context->DrawPrimitive2f(2, 1000, pts.data(), 8, 0);
    auto locks = Locks();
    ASSERT_EQ(locks.size(), 2u);
    // The second lock begins where the first one's range ended, not where its 16,000 written bytes
    // did.
    EXPECT_EQ(locks[1], (std::pair<double, double>{53760, double(D3DLOCK_NOOVERWRITE)}));
    // Fill up to the end: the next lock starts over with discard.
    std::vector<float> big(2 * 200000, 0.0f);
    context->Flush();
    // These 3,200,000 bytes exceed 1,720,320, so doubling arrives at the full 3,440,640. That does
    // not fit behind the ranges already used, and DISCARD at offset zero gives fresh memory
    // without waiting for the device.
    context->DrawPrimitive2f(2, 200000, big.data(), 8, 0);
    locks = Locks();
    EXPECT_EQ(locks.back(), (std::pair<double, double>{0, double(D3DLOCK_DISCARD)}));
}

TEST_F(DrawContextDXTest, IndexedGroupsDrawOverTheirOwnVerticesAndAdvance)
{
    // The group calls used below are a lower level than the drawing calls, so the test chooses the
    // format and applies the pass itself before adding anything.
    context->SetVertexFormat(1);
    context->ApplyPass(*context->GetDrawingPass(), false);
    const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
    for (int g = 0; g < 2; ++g) {
        // Begin reserves room for 4 vertices and 6 indices, Add supplies the primitive and its
        // indices, and End closes the group. The indices count from the group's own first vertex,
        // which is why both groups can pass the same array.
        context->BeginIndexedGroup(4, 6);
        context->AddIndexedCommand(4, 0, 4, 6, quad);
        context->EndIndexedGroup();
    }
    // A group reads 7, vertices, indices, then the command, then 8 as its end. The command's code
    // is the primitive plus 8, so triangles (4) give 12, followed by 6 indices, first vertex 0 and
    // 4 vertices.
    EXPECT_EQ(context->GetCommands(), (std::vector<int32_t>{0, 7, 4, 6, 12, 6, 0, 4, 8, 7, 4, 6, 12, 6, 0, 4, 8}));
    Device()->ClearCalls();
    context->Flush();
    const auto& draws = Device()->Draws();
    ASSERT_EQ(draws.size(), 2u);
    for (const auto& d : draws) {
        EXPECT_EQ(d.primitive, D3DPT_TRIANGLELIST);
        EXPECT_EQ(d.primitiveCount, 2u);
    }
    const auto calls = Device()->Calls();
    std::vector<double> bases;
    // Argument 1 is the base vertex that the device adds to each index. It is 4 for the second
    // group, so its indices 0 to 3 reach vertices 4 to 7.
    for (const auto& c : calls)
        if (c.method == "DrawIndexedPrimitive") bases.push_back(c.args[1]);
    EXPECT_EQ(bases, (std::vector<double>{0, 4})) << "the second group starts after the first";
    EXPECT_EQ(Device()->CountOf("SetVertexDeclaration"), 1u) << "set once per execution";
}

TEST_F(DrawContextDXTest, LightingTurnsNormalsToTheLight)
{
    context->SetTwoSidedLighting(true);
    context->UpdateModelLight();
    const float point[3] = {0, 0, 0};
    float away[3] = {0, 0, -1}, facing[3] = {1, 0, 1};
    // The normal is changed in place. (0, 0, -1) points away from the light and is negated; (1, 0,
    // 1) already faces it and keeps its values, so this step does not normalise either.
    context->FaceNormalToLight(point, away);
    context->FaceNormalToLight(point, facing);
    EXPECT_EQ(away[2], 1.0f);
    EXPECT_EQ(facing[0], 1.0f);
    EXPECT_EQ(facing[2], 1.0f);
}

TEST_F(DrawContextDXTest, BatchedLinesBypassTheCommandList)
{
    // Between the two batch calls, lines collect in a store of their own and the command list
    // stays at its single 0. EndBatchLines draws them without a flush from the test.
    context->BeginBatchLines();
    Line(0, 0, 10, 0);
    context->MoveTo2f(0, 0);
    context->LineTo2f(0, 10);
    EXPECT_EQ(context->GetCommands(), (std::vector<int32_t>{0}));
    context->EndBatchLines();
    const auto& draws = Device()->Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].primitive, D3DPT_LINELIST);
    // The line and the MoveTo and LineTo pair become two separate segments of one list, although
    // the pair was given as a path.
    EXPECT_EQ(draws[0].primitiveCount, 2u);
}

TEST_F(DrawContextDXTest, EndDrawDrawsWhatIsPendingAndEmptiesTheGroup)
{
    Line(0, 0, 10, 0);
    context->EndDraw();
    EXPECT_EQ(Device()->Draws().size(), 1u);
    // Ending the drawing empties the resource group, yet a pattern can still be asked for
    // afterwards, because the context keeps its own hold on those textures.
    EXPECT_EQ(context->GetResourceGroup()->GetCount(), 0u);
    EXPECT_NE(context->GetPatternTexture(0), nullptr) << "the context still holds its patterns";
}

} // namespace

namespace {

TEST_F(DrawContextDXTest, ATextureIsBoundToTheOwnUnitAndDroppedByAFormatWithoutCoordinates)
{
    refact::Texture texture;
    // The texture gets the address of the local object, so it must not outlive this scope. Size
    // and mip count are set before Load, which creates the Direct3D texture from them.
    texture.m_pTexture = new dx::Texture2D(dx::NameKey("manual"), &texture);
    texture.m_pTexture->m_nRequestedWidth = texture.m_pTexture->m_nRequestedHeight = 4;
    texture.m_pTexture->m_nMipLevels = 1;
    texture.m_pTexture->Load();
    ASSERT_NE(texture.GetD3DTexture(), nullptr);

    Line(0, 0, 10, 0);
    context->SetTexture(&texture);
    EXPECT_FALSE(context->IsLocked()) << "a new texture flushes";
    context->SetTexture(&texture);
    EXPECT_EQ(context->GetTexture(), &texture);

    context->SetVertexFormat(3);
    // Choosing the format does not touch the pass's units. ApplyPass attaches the unit for a
    // format with coordinates and detaches it for one without, so it is called after each change
    // of format.
    context->ApplyPass(*context->GetDrawingPass(), false);
    const dx::TextureUnitState* unit = context->GetDrawingPass()->GetFirstTextureUnit();
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetCurrentD3DTexture(), texture.GetD3DTexture());
    EXPECT_EQ(unit->m_nColorOp, DWORD(D3DTOP_MODULATE));

    context->SetVertexFormat(1);
    // Format 1 has no texture coordinates, so choosing it drops the context's texture at once; the
    // pass loses its unit when it is next applied.
    EXPECT_EQ(context->GetTexture(), nullptr);
    context->ApplyPass(*context->GetDrawingPass(), false);
    EXPECT_EQ(context->GetDrawingPass()->GetFirstTextureUnit(), nullptr) << "detached again";
    // Ending the drawing comes before the texture is released, so what is pending goes out and the
    // group is emptied while the texture still exists.
    context->EndDraw();
    texture.m_pTexture = nullptr;
}

} // namespace

namespace {

TEST_F(DrawContextDXTest, TessellatedPrimitivesAndCombinedVertices)
{
    using R = DrawContextDX::TessRecord;
    // A record holds x, y, z and then u, v. These are the corners of a square of side 10, with
    // coordinates running from 0 to 1.
    R quad[4] = {{0, 0, 0, 0, 0}, {10, 0, 0, 1, 0}, {10, 10, 0, 1, 1}, {0, 10, 0, 0, 1}};
    context->SetBrush({0, 0, 0x0000FF});
    // The calls follow a tessellator's callbacks: the polygon is begun, then each primitive is
    // begun with its code, fed with records and ended. TessEnd decides the vertex format, here
    // format 1 for a plain colour.
    context->BeginTessPolygon();
    context->TessBegin(6);
    for (R& r : quad) context->TessVertex(&r);
    context->TessEnd(DrawContextDX::TessColour, nullptr);
    EXPECT_EQ(context->GetCommands(), (std::vector<int32_t>{0, 6, 4}));
    EXPECT_EQ(context->GetVertexFormat(), 1);

    // A crossing: position taken, u and v weighted; absent neighbours count nothing.
    const double at[3] = {5, 5, 0};
    R* const around[4] = {&quad[0], &quad[2], nullptr, nullptr};
    const float weights[4] = {0.5f, 0.5f, 0.7f, 0.7f};
    // With half of corner (0, 0) and half of (1, 1), u and v both come to 0.5. The two null
    // neighbours carry weights of 0.7, which would show in the result if they were counted.
    R* made = context->TessCombine(at, around, weights);
    EXPECT_EQ(made->x, 5.0);
    EXPECT_FLOAT_EQ(made->u, 0.5f);
    EXPECT_FLOAT_EQ(made->v, 0.5f);
    // Eight to a block; the next polygon reuses them.
    std::vector<R*> more;
    // With the record made above these are nine, one more than a block holds, so a second block is
    // needed.
    for (int i = 0; i < 8; ++i) more.push_back(context->TessCombine(at, around, weights));
    more.push_back(made);
    context->BeginTessPolygon();
    std::vector<R*> again;
    // Sixteen requests use up both blocks, so all nine earlier addresses must turn up again. A
    // pointer from TessCombine is therefore good only until the next BeginTessPolygon.
    for (int i = 0; i < 16; ++i) again.push_back(context->TessCombine(at, around, weights));
    for (R* r : more) EXPECT_NE(std::find(again.begin(), again.end(), r), again.end()) << "the two blocks are reused";
}

TEST_F(DrawContextDXTest, LitTessellatedFacesGetANormalTurnedToTheLightAndNormalised)
{
    using R = DrawContextDX::TessRecord;
    R tri[3] = {{0, 0, 0, 0, 0}, {10, 0, 0, 0, 0}, {0, 10, 0, 0, 0}};
    context->SetTwoSidedLighting(true);
    context->SetBrush({0, 0, 0x0000FF});
    context->TessBegin(4);
    for (R& r : tri) context->TessVertex(&r);
    const float away[3] = {0, 0, -2};
    // The face normal (0, 0, -2) is first turned to (0, 0, 2) and then brought to length one. The
    // caller may pass a normal of any length other than zero, pointing either way.
    context->TessEnd(DrawContextDX::TessLit, away);
    EXPECT_EQ(context->GetVertexFormat(), 5);
    EXPECT_TRUE(context->GetDrawingPass()->m_bLighting);
    Device()->ClearCalls();
    context->Flush();
    const auto& d = Device()->Draws().at(0);
    ASSERT_EQ(d.vertices.size(), 3u * 32);
    float n[3];
    // Skips one 32-byte vertex and the 12 bytes of position, so this is the normal of the second
    // corner; the face's one normal is written to its vertices.
    std::memcpy(n, d.vertices.data() + 32 + 12, sizeof n);
    EXPECT_EQ(n[0], 0.0f);
    EXPECT_EQ(n[1], 0.0f);
    EXPECT_EQ(n[2], 1.0f);
}

TEST_F(DrawContextDXTest, MarkerOutlinesInWindowPixels)
{
    struct Case {
        // The three methods share one signature, so a pointer to member lets one loop check them.
        // Each writes four 20-byte vertices and returns the address behind them, so calls can be
        // chained through a buffer.
        uint8_t* (DrawContextDX::*add)(uint8_t*, int, int, int) const;
        float expected[8];
    } cases[] = {
        {&DrawContextDX::AddPlusMarkerVertices, {10, 17, 10, 24, 7, 20, 14, 20}},
        {&DrawContextDX::AddDiamondMarkerVertices, {7, 20, 10, 17, 13, 20, 10, 23}},
        {&DrawContextDX::AddCrossMarkerVertices, {7, 17, 13, 23, 13, 17, 7, 23}},
    };
    for (const Case& c : cases) {
        uint8_t bytes[80];
        EXPECT_EQ(((*context).*c.add)(bytes, 10, 20, 3), bytes + 80);
        for (int i = 0; i < 4; ++i) {
            float v[4];
            std::memcpy(v, bytes + 20 * i, sizeof v);
            EXPECT_EQ(v[0], c.expected[2 * i]) << i;
            EXPECT_EQ(v[1], c.expected[2 * i + 1]) << i;
            EXPECT_EQ(v[3], 1.0f);
        }
    }
}

TEST_F(DrawContextDXTest, SortSolidsAreDrawnInTheOrderAddedWithTheDepthTestRestored)
{
    WatchedContext& watched = Watch();
    context->SetDepthCheck(false);
    // With no solids added nothing is handed on, and the depth test set just before is left as it
    // was.
    context->DrawSortSolids(0, nullptr);
    EXPECT_TRUE(watched.drawn.empty());
    EXPECT_FALSE(context->GetDrawingPass()->m_bDepthCheck);

    const Tensa::Vector3f a[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const Tensa::Vector3f b[4] = {{0, 0, 5}, {2, 0, 5}, {2, 2, 5}, {0, 2, 5}};
    Zeichna::CDxfSolid first(a, nullptr, false), second(b, nullptr, false);
    // The fill colour tells the two solids apart in the record, as the watched context notes the
    // brush colour in use at each call.
    first.SetFillColor(0x11);
    second.SetFillColor(0x22);
    context->AddSortSolid(&first);
    context->AddSortSolid(&second);
    context->DrawSortSolids(0, nullptr);
    ASSERT_EQ(watched.drawn.size(), 2u);
    EXPECT_EQ(watched.drawn[0].color, 0x11u);
    EXPECT_EQ(watched.drawn[1].color, 0x22u);
    EXPECT_EQ(watched.drawn[1].count, 2u) << "two triangles";
    // The third point of triangle (0, 1, 2) is (2, 2, 5). Had the other half of the quadrilateral
    // come first, beginning at corner 2 or 3, the x noted here could differ.
    EXPECT_EQ(watched.drawn[1].third.x, 2.0f) << "triangle (0, 1, 2) first";
    EXPECT_FALSE(context->GetDrawingPass()->m_bDepthCheck) << "restored";
    context->DrawSortSolids(1, nullptr);
    EXPECT_EQ(watched.drawn.size(), 2u) << "the list was emptied";
}

} // namespace

namespace {

TEST_F(DrawContextDXTest, HatchTexturesCarryTheirPatternMostSignificantBitLeft)
{
    dx::Texture* t = context->GetPatternTexture(7);
    ASSERT_NE(t, nullptr);
    std::unique_ptr<dx::SurfaceLock> lock = t->GetBuffer(0)->Lock(D3DLOCK_READONLY);
    const auto* bits = static_cast<const uint8_t*>(lock->GetBits());
    const uint8_t* pattern = Zeichna::BrushStyle::s_patterns[7];
    int set = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            uint32_t texel;
            // Rows are stepped by the pitch of the lock, which may be larger than the 128 bytes
            // that 32 texels take.
            std::memcpy(&texel, bits + y * lock->GetPitch() + 4 * x, 4);
            // A pattern row is 4 bytes and the highest bit is the leftmost pixel. For x = 9, y = 2
            // that is byte 9 with mask 0x40.
            const bool on = pattern[y * 4 + x / 8] & (0x80 >> (x % 8));
            set += on;
            ASSERT_EQ(texel, on ? 0xFFFFFFFFu : 0u) << x << ", " << y;
        }
    // An empty pattern would pass the comparison above against an empty texture, so at least one
    // set bit is asked for.
    EXPECT_GT(set, 0) << "a pattern with something in it";
}

TEST_F(DrawContextDXTest, TheWorldMatrixIsHandedOncePerChange)
{
    // Counts the world matrices handed over since the record was cleared. Nothing clears it in
    // this test, so the expected numbers are running totals, as are the draws.
    const auto worldSets = [&] {
        size_t n = 0;
        for (const auto& c : Device()->Calls())
            if (c.method == "SetTransform" && c.args[0] == double(D3DTS_WORLD)) ++n;
        return n;
    };
    Line(0, 0, 10, 0);
    context->Flush();
    EXPECT_EQ(worldSets(), 1u);
    Line(0, 0, 10, 0);
    context->Flush();
    EXPECT_EQ(worldSets(), 1u) << "unchanged: not handed again";
    Line(0, 0, 10, 0);
    context->Translate(5, 0, 0);
    EXPECT_EQ(Device()->Draws().size(), 3u) << "the change flushed what was drawn before it";
    Line(0, 0, 10, 0);
    context->Flush();
    EXPECT_EQ(worldSets(), 2u);
    // Direct3D multiplies row vectors, so the shift in x stands in the fourth row, at _41.
    EXPECT_EQ(Device()->Draws().back().transforms.at(D3DTS_WORLD)._41, 5.0f);
}

TEST_F(DrawContextDXTest, LitFillColoursFollowTheMaterialSources)
{
    context->SetTwoSidedLighting(true);
    context->SetBrush({0, 0, 0x80112233});
    // The sources are chosen before SetFillColors, which uses them to decide where the brush
    // colour goes: here the diffuse part into the vertices and the ambient part into the material.
    context->SetDiffuseMaterialSource(D3DMCS_COLOR1);
    context->SetAmbientMaterialSource(D3DMCS_MATERIAL);
    context->SetSpecularMaterialSource(D3DMCS_MATERIAL);
    context->SetSpecularPower(2.0f);
    context->SetFillColors(true);
    const auto& m = context->GetDrawingPass()->m_Material.m_Material;
    // The brush colour 0x80112233 with red and blue exchanged is 0x80332211. The specular colour
    // is white with the brush's own top byte, 0x80.
    EXPECT_EQ(dx::ColorToARGB(m.Ambient), 0x80332211u);
    EXPECT_EQ(dx::ColorToARGB(m.Specular), 0x80FFFFFFu);
    EXPECT_EQ(context->GetVertexColor(), 0x80332211u);
    // The lit diffuse colour went into the vertices.
    const float up[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    const float pts[9] = {0, 0, 0, 10, 0, 0, 0, 10, 0};
    context->DrawPrimitiveN3f(4, 3, pts, 12, up, 12);
    Device()->ClearCalls();
    context->Flush();
    const auto& d = Device()->Draws().at(0);
    D3DCOLOR diffuse;
    // Position and normal take 12 bytes each in the 32-byte format, so the diffuse colour starts
    // at offset 24.
    std::memcpy(&diffuse, d.vertices.data() + 24, 4);
    EXPECT_EQ(diffuse, 0x80332211u);
}

TEST_F(DrawContextDXTest, AHatchedBrushInAPerspectiveViewFillsPlainly)
{
    D3DXMATRIX p = D3DXMATRIX();
    p._44 = 0;
    p._11 = p._22 = 1;
    p._33 = 1;
    p._34 = 1; // w from z: a perspective projection
    context->SetProjectionMatrix(p);
    ASSERT_TRUE(context->HasPerspectiveProjection());
    context->SetBrush({2, 3, 0x0000FF});
    const float tri[6] = {0, 0, 10, 0, 0, 10};
    context->DrawPrimitive2f(4, 3, tri, 8, 1);
    // Hatching needs window vertices, which are made for a plane view. Under a perspective
    // projection the same brush gives format 1 in the brush's colour, with red in the ARGB place.
    EXPECT_EQ(context->GetVertexFormat(), 1);
    EXPECT_EQ(context->GetVertexColor(), 0x00FF0000u);
}

} // namespace

namespace {

TEST_F(DrawContextDXTest, FontHeightsScalesAndAngles)
{
    // A font is made with a height between 7 and 72 and the scale supplies the rest: -100 gives
    // -72 at 100/72, 5 gives 7 at 5/7. The sign is kept, and 0 stands for a height of 14.
    struct Case {
        int32_t height;
        int32_t fontHeight;
        float scale;
    } plane[] = {{-100, -72, 100 * (1.0f / 72)}, {5, 7, 5 * (1.0f / 7)}, {0, 14, 1.0f}, {-20, -20, 1.0f}};
    for (const Case& c : plane) {
        Zeichna::FontStyle style;
        style.height = c.height;
        context->SetFont(style);
        EXPECT_EQ(context->GetFontStyle().height, c.fontHeight) << c.height;
        EXPECT_EQ(context->GetTextScale(), c.scale) << c.height;
    }
    // The last height tried was -20, which lies within the range and so needs no scaling. Scale,
    // angle and view must all fit for the texture font.
    EXPECT_TRUE(context->UsesTextureFont()) << "scale 1.0, no angle, plane view";

    Zeichna::FontStyle turned;
    turned.height = 20;
    turned.escapement = 900;
    turned.orientation = 900;
    context->SetFont(turned);
    // The escapement is in tenths of a degree, so 900 is a quarter turn. It moves into the
    // context's text angle and is set to zero in the style, so one upright font serves all
    // directions.
    EXPECT_FLOAT_EQ(context->GetTextAngle(), float(M_PI / 2));
    EXPECT_EQ(context->GetFontStyle().escapement, 0);
    EXPECT_EQ(context->GetFontStyle().orientation, 0);
    EXPECT_EQ(context->GetTextScale(), 1.0f);
    EXPECT_FALSE(context->UsesTextureFont()) << "turned text takes the outlines";

    Zeichna::FontStyle big;
    big.height = 144;
    context->SetFont(big);
    EXPECT_FALSE(context->UsesTextureFont()) << "scale 2.0";

    D3DXMATRIX p = D3DXMATRIX();
    p._11 = p._22 = p._33 = p._34 = 1;
    context->SetProjectionMatrix(p);
    Zeichna::FontStyle far;
    far.height = 2500;
    context->SetFont(far);
    EXPECT_EQ(context->GetFontStyle().height, 72);
    // In a perspective view the height counts in thousandths of a world unit: 2500 is 2.5 units,
    // and 72 times 2500/72000 is again 2.5.
    EXPECT_EQ(context->GetTextScale(), 2500 * (1.0f / 72000));
    EXPECT_FALSE(context->UsesTextureFont());
}

TEST_F(DrawContextDXTest, FontStylesCompareWithoutTheirHash)
{
    Zeichna::FontStyle a;
    a.height = 12;
    a.SetFaceName(L"Arial");
    Zeichna::FontStyle b = a;
    b.hashCode = 1234;
    // The hash is left out of the comparison, so a style whose hash has not been computed still
    // equals one that has it.
    EXPECT_TRUE(EqualFontStyles(a, b));
    // The new name begins with the old one, so a comparison that stopped at the shorter length
    // would take them for equal.
    b.SetFaceName(L"Arial Black");
    EXPECT_FALSE(EqualFontStyles(a, b));
    b = a;
    b.weight = 700;
    EXPECT_FALSE(EqualFontStyles(a, b));
    // The call returns the alignment that was set before, as the GDI function of that name does,
    // so a caller can restore it.
    EXPECT_EQ(context->SetTextAlign(6), 0);
    EXPECT_EQ(context->SetTextAlign(0), 6);
}

TEST_F(DrawContextDXTest, GlyphsBeyondTheGuardBandAreGivenBack)
{
    // The clip rectangle widened by the device's guard band.
    const float right = context->GetGuardBand()[2];
    EXPECT_GE(right, 200.0f);
    context->SetVertexFormat(4);
    context->ApplyPass(*context->GetPatternPass(), false);
    // Room for the six vertices of a quad is taken first and AddGlyphQuad then fills it or gives
    // it back. Each quad needs its own AddVertices before it.
    context->AddVertices(4, 6);
    context->AddGlyphQuad(10, 10, 8, 12, 0, 0, 8, 12);
    context->AddVertices(4, 6);
    // The left edge at right - 7 plus a width of 8 ends at right + 1. Without giving its room
    // back, the list would count 18 vertices, with six unwritten ones among them.
    context->AddGlyphQuad(right - 7, 10, 8, 12, 8, 0, 8, 12); // one pixel beyond
    context->AddVertices(4, 6);
    context->AddGlyphQuad(30, 10, 8, 12, 16, 0, 8, 12);
    EXPECT_EQ(context->GetCommands(), (std::vector<int32_t>{0, 4, 12}));
    Device()->ClearCalls();
    context->Flush();
    const auto& d = Device()->Draws().at(0);
    ASSERT_EQ(d.vertices.size(), 12u * 28);
    float v[7];
    std::memcpy(v, d.vertices.data() + 6 * 28, sizeof v);
    EXPECT_EQ(v[0], 30.0f) << "the third glyph follows the first directly";
    EXPECT_EQ(v[1], 10.0f);
    std::memcpy(v, d.vertices.data() + 28, sizeof v);
    EXPECT_EQ(v[0], 18.0f) << "the second vertex is the far corner";
    EXPECT_EQ(v[1], 22.0f);
}

} // namespace

namespace {

TEST_F(DrawContextDXTest, FontsAreNamedByStyleAndMeasureScaled)
{
    // Installs the text factory and removes it again at scope end, also when an assertion returns
    // early. It is declared before the font manager, so the manager is destroyed while the factory
    // is still set.
    struct EngineText {
        EngineText() { dx::SetSceneTextFactory(&dx::TheEngineTextFactory()); }
        ~EngineText() { dx::SetSceneTextFactory(nullptr); }
    } engineText;
    dx::FontManager fonts;
    Zeichna::FontStyle style;
    style.height = 144; // scale 2 on a glyph of 72
    style.SetFaceName(L"Arial");
    context->SetFont(style);
    dx::Font* outline = context->PrepareFont(L"A", 1);
    ASSERT_NE(outline, nullptr);
    char name[16];
    // The name is built from the hash of the context's own style, whose height was brought down to
    // 72, and not from the requested 144. Sizes that share a made font thus differ in scale alone.
    std::snprintf(name, sizeof name, "$Ofnt%08x", unsigned(context->GetFontStyle().GetHashCode()));
    EXPECT_EQ(outline->GetName(), name);
    const Tensa::Vector2f none = context->GetStrSize(nullptr, 0);
    EXPECT_EQ(none.x, 0.0f);
    // An empty text has no width but still the height of one line, scaled like any other, so line
    // spacing can be measured without characters.
    EXPECT_EQ(none.y, 2.0f * float(outline->GetLineHeight()));
    const Tensa::Vector2f size = context->GetStrSize(L"AA", 2);
    EXPECT_EQ(size.x, 2.0f * float(outline->GetTextWidth(L"AA", 2)));
    EXPECT_GT(size.x, 0.0f);

    context->SetFont(style);
    // Setting an equal style must not build the font again: the same pointer comes back, and no
    // text is needed to get it.
    EXPECT_EQ(context->PrepareFont(nullptr, 0), outline) << "the same style keeps its font";
    style.height = 20;
    context->SetFont(style);
    dx::Font* texture = context->PrepareFont(L"A", 1);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetName().substr(0, 5), "$Tfnt");
    // The local font manager is destroyed before the fixture's context, so the drawing is ended
    // while the fonts are still there.
    context->EndDraw();
}

} // namespace

namespace {

TEST_F(DrawContextDXTest, ClosedPolylinesInEveryOverload)
{
    const float xs[4] = {1, 4, 4, 1}, ys[4] = {2, 2, 6, 6};
    Tensa::Vector3d p3d[4];
    Tensa::Vector3f p3f[4];
    Tensa::Vector2d p2d[4];
    Tensa::Vector2f p2f[4];
    for (int i = 0; i < 4; ++i) {
        p3d[i] = Tensa::Vector3d(xs[i], ys[i], 3);
        p3f[i] = Tensa::Vector3f(xs[i], ys[i], 3);
        p2d[i] = Tensa::Vector2d(xs[i], ys[i]);
        p2f[i] = Tensa::Vector2f(xs[i], ys[i]);
    }
    struct Case {
        const char* name;
        std::function<void()> draw;
    } cases[] = {
        {"Vector3d", [&] { context->DrawPolyline(4, p3d, true, 1); }},
        {"Vector3f", [&] { context->DrawPolyline(4, p3f, true, -1); }},
        {"Vector2d", [&] { context->DrawPolyline(4, p2d, 3.0, true); }},
        {"Vector2f", [&] { context->DrawPolyline(4, p2f, 3.0f, true); }},
    };
    for (const Case& c : cases) {
        // The pen is put elsewhere before each case, so a position left by the case before cannot
        // satisfy the checks.
        context->MoveTo3f(9, 9, 9);
        c.draw();
        // Four points closed give a strip of five vertices, the first point being written again at
        // the end; the pen comes to rest on that same point.
        EXPECT_EQ(context->GetCommands(), (std::vector<int32_t>{0, 3, 5})) << c.name;
        EXPECT_EQ(context->GetPenPosition()[0], 1.0f) << c.name;
        EXPECT_EQ(context->GetPenPosition()[1], 2.0f) << c.name;
        Device()->ClearCalls();
        context->Flush();
        const auto v = Vertices(Device()->Draws().at(0));
        ASSERT_EQ(v.size(), 5u) << c.name;
        EXPECT_EQ(v[4].x, v[0].x) << c.name;
        EXPECT_EQ(v[4].y, v[0].y) << c.name;
        EXPECT_EQ(v[2].z, 3.0f) << c.name;
    }
}

TEST_F(DrawContextDXTest, TwoPointPolylinesMergeOpenAndGoThereAndBackClosed)
{
    const Tensa::Vector2f two[2] = {{0, 0}, {5, 0}};
    Line(0, 1, 5, 1);
    context->DrawPolyline(2, two, 0.0f, false);
    // An open polyline of two points is a single segment, so it joins the list already there: 2 +
    // 2 vertices.
    EXPECT_EQ(context->GetCommands(), (std::vector<int32_t>{0, 2, 4}));
    context->DrawPolyline(2, two, 0.0f, true);
    // Closed, the same two points make the strip 0, 1, 0, which a list of single segments does not
    // take in. This is why the closed form starts a new entry.
    EXPECT_EQ(context->GetCommands(), (std::vector<int32_t>{0, 2, 4, 3, 3}));
    context->DrawPolyline(1, two, 0.0f, true);
    EXPECT_EQ(context->GetCommands().size(), 5u) << "one point: nothing";
}

TEST_F(DrawContextDXTest, WindowLinesLandOnPixelCentres)
{
    context->MoveTo3f(7, 7, 0);
    context->DrawLineT(10, 20, 30, 20);
    const POINT one[1] = {{1, 1}}, two[2] = {{1, 1}, {5, 1}};
    // One point makes no segment, so this call leaves no entry; the strip in the list comes from
    // the two-point call after it.
    context->DrawPolylineT(1, one, false);
    context->DrawPolylineT(2, two, false);
    EXPECT_EQ(context->GetCommands(), (std::vector<int32_t>{0, 2, 2, 3, 2})) << "a window polyline never merges";
    EXPECT_EQ(context->GetPenPosition()[0], 7.0f) << "window lines leave the pen";
    Device()->ClearCalls();
    context->Flush();
    const auto& d = Device()->Draws().at(0);
    ASSERT_EQ(d.vertices.size(), 2u * 20);
    float a[4], b[4];
    std::memcpy(a, d.vertices.data(), 16);
    std::memcpy(b, d.vertices.data() + 20, 16);
    // Whole window coordinates are moved by half a pixel, as for the hatched fills: 10 becomes 9.5
    // and 20 becomes 19.5. The fourth float is the w of a position already transformed.
    EXPECT_EQ(a[0], 9.5f);
    EXPECT_EQ(a[1], 19.5f);
    EXPECT_EQ(b[0], 29.5f);
    EXPECT_EQ(b[1], 19.5f);
    EXPECT_EQ(a[3], 1.0f);
}

TEST_F(DrawContextDXTest, WhileBatchingOnlySingleLinesAndPolylinesBypassTheList)
{
    context->SetPen({5, 0, 0x0000FF}); // a null pen still draws, in its colour
    context->BeginBatchLines();
    Line(0, 0, 10, 0);
    const Tensa::Vector2f poly[3] = {{0, 0}, {1, 0}, {1, 1}};
    context->DrawPolyline(3, poly, 0.0f, true);
    EXPECT_EQ(context->GetCommands(), (std::vector<int32_t>{0}));
    EXPECT_EQ(context->GetPenPosition()[0], 0.0f) << "closed: back at the first point";
    // DrawLines goes into the command list even while batching. It uses the 16-byte format, so the
    // window line after it forces the first draw.
    context->DrawLines(1, poly, 0.0f);
    context->DrawLineT(0, 0, 5, 5);
    const POINT two[2] = {{1, 1}, {5, 1}};
    context->DrawPolylineT(2, two, false);
    // The window formats flushed the segment list before them.
    EXPECT_EQ(context->GetCommands(), (std::vector<int32_t>{0, 2, 2, 3, 2}));
    ASSERT_EQ(Device()->Draws().size(), 1u);
    EXPECT_EQ(Device()->Draws()[0].primitiveCount, 1u);
    // This draws the batch, while the window line and polyline wait in the command list, which is
    // why two draws are recorded and not more.
    context->EndBatchLines();
    const auto& draws = Device()->Draws();
    ASSERT_EQ(draws.size(), 2u);
    // One segment from the line and three from the closed triangle, whose last edge leads back to
    // its first point.
    EXPECT_EQ(draws[1].primitiveCount, 4u) << "one line and a closed triangle";
    EXPECT_EQ(Vertices(draws[1])[0].c, 0x00FF0000u);
}

TEST_F(DrawContextDXTest, SegmentListsLargerThanTheBufferAreDrawnInParts)
{
    const size_t segments = 150000; // 300,000 vertices: more than the 215,040 that fit
    std::vector<Tensa::Vector2f> pts(2 * segments);
    // The x of each vertex is its own index, so gaps, repeats and changes of order show up. Floats
    // hold whole numbers exactly far beyond 300,000.
    for (size_t i = 0; i < pts.size(); ++i) pts[i] = Tensa::Vector2f(float(i), float(i % 7));
    context->DrawLines(segments, pts.data(), 0.0f);
    context->Flush();
    UINT lines = 0;
    float lastX = -1;
    for (const auto& d : Device()->Draws()) {
        ASSERT_EQ(d.primitive, D3DPT_LINELIST);
        lines += d.primitiveCount;
        const auto v = Vertices(d);
        // An odd count would split a segment between two draws and lose it, because a line list is
        // read in pairs within a single draw.
        ASSERT_EQ(v.size() % 2, 0u) << "whole segments per part";
        ASSERT_EQ(v.front().x, lastX + 1) << "every vertex once, in order";
        lastX = v.back().x;
    }
    EXPECT_EQ(lines, segments);
    EXPECT_GT(Device()->Draws().size(), 1u);

    context->DrawLines(0, static_cast<const Tensa::Vector2f*>(nullptr), 0.0f);
    // The empty call still leaves an entry with count 0, so code reading the list must accept a
    // line list without vertices.
    EXPECT_EQ(context->GetCommands(), (std::vector<int32_t>{0, 2, 0})) << "no segments: an empty list";
}

} // namespace

namespace {

TEST_F(DrawContextDXTest, TriangleListsMergeInPartsWhileStripsAndFansMustFit)
{
    context->SetBrush({0, 0, 0x00FF00});
    const Tensa::Vector2f tri[6] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 1}, {1, 2}};
    context->DrawTriangles(1, tri, 0.0f, 0);
    // A step of 0 means closely packed points, the same as giving their size, so the two calls
    // merge into one list of 6 vertices. The strip and the fan of two triangles take 4 vertices
    // each.
    context->DrawTriangles(1, tri + 3, 0.0f, sizeof(Tensa::Vector2f));
    context->DrawTriangleStrip(2, tri, 0.0f, 0);
    context->DrawTriangleFan(2, tri, 0.0f, 0);
    EXPECT_EQ(context->GetCommands(), (std::vector<int32_t>{0, 4, 6, 5, 4, 6, 4}));
    context->Flush();

    // 100,000 triangles: more vertices than fit; whole triangles per part.
    std::vector<Tensa::Vector3f> many(300000);
    for (size_t i = 0; i < many.size(); ++i) many[i] = Tensa::Vector3f(float(i), 0, 0);
    Device()->ClearCalls();
    context->DrawTriangles(100000, many.data(), 0, nullptr, 0, 0);
    context->Flush();
    UINT faces = 0;
    for (const auto& d : Device()->Draws()) {
        // Each part must hold a multiple of 48 bytes, three 16-byte vertices, or a triangle would
        // be cut between two draws.
        ASSERT_EQ(d.vertices.size() % (3 * 16), 0u);
        faces += d.primitiveCount;
    }
    EXPECT_EQ(faces, 100000u);

    // 299,998 triangles need 300,000 strip vertices. Cutting a strip would need repeated vertices
    // and care for the winding, so it must fit whole or the call throws.
    EXPECT_THROW(context->DrawTriangleStrip(299998, many.data(), 0, nullptr, 0, 0), dx::DxError);
    EXPECT_EQ(context->GetCommands(), (std::vector<int32_t>{0})) << "nothing drawn";
}

} // namespace

namespace {

TEST_F(DrawContextDXTest, PolygonsAreTessellatedAndOutlined)
{
    context->SetBrush({0, 0, 0x0000FF});
    context->SetPen({0, 0, 0x00FF00});
    const Tensa::Vector2f quad[4] = {{0, 0}, {10, 0}, {12, 8}, {0, 10}};
    context->DrawPolygon(4, quad, 0.0f);
    const auto& c = context->GetCommands();
    ASSERT_GE(c.size(), 5u);
    EXPECT_EQ(std::vector<int32_t>(c.end() - 2, c.end()), (std::vector<int32_t>{3, 5})) << "the closed outline";
    int filled = 0;
    // Walks the pairs behind the leading 0 and stops before the last one, the outline. A list
    // holds count / 3 triangles, a strip or fan count - 2, so the check does not depend on how the
    // tessellator divides the shape.
    for (size_t i = 1; i + 2 < c.size(); i += 2) {
        ASSERT_GE(c[i], 4);
        filled += c[i] == 4 ? c[i + 1] / 3 : c[i + 1] - 2;
    }
    EXPECT_EQ(filled, 2) << "two triangles fill a convex quadrilateral";

    // A bow-tie: both lobes, meeting at a vertex the tessellator adds.
    context->Flush();
    // Pen style 5 is the null pen, which leaves out the outline, so the draws counted below are
    // fill alone.
    context->SetPen({5, 0, 0});
    const Tensa::Vector2f bow[4] = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    context->DrawPolygon(4, bow, 2.0f);
    Device()->ClearCalls();
    context->Flush();
    int triangles = 0;
    bool crossing = false;
    for (const auto& d : Device()->Draws()) {
        triangles += int(d.primitiveCount);
        for (const auto& v : Vertices(d)) {
            // The diagonals cross at (5, 5), which is none of the four points given. It must have
            // come through the combining step, and its z has to be the polygon's 2 as well.
            crossing |= v.x == 5.0f && v.y == 5.0f;
            EXPECT_EQ(v.z, 2.0f);
        }
    }
    EXPECT_EQ(triangles, 2);
    EXPECT_TRUE(crossing);

    const Tensa::Vector2f two[2] = {{0, 0}, {1, 1}};
    context->DrawPolygon(2, two, 0.0f);
    EXPECT_EQ(context->GetCommands(), (std::vector<int32_t>{0})) << "below three points: nothing";
}

TEST_F(DrawContextDXTest, WindowPolygonsAreHatchedInAnyProjection)
{
    context->SetPen({5, 0, 0});
    context->SetBrush({2, 4, 0x0000FF});
    const POINT tri[3] = {{0, 0}, {64, 0}, {0, 32}};
    context->DrawPolygonT(3, tri);
    EXPECT_EQ(context->GetVertexFormat(), 4);
    EXPECT_EQ(context->GetCommands(), (std::vector<int32_t>{0, 4, 3}));
    Device()->ClearCalls();
    context->Flush();
    const auto& d = Device()->Draws().at(0);
    float v[7];
    // The second corner (64, 0) is already in window pixels, so there is no change of y direction.
    // It moves to 63.5, and u is 64 / 32 = 2.
    std::memcpy(v, d.vertices.data() + 28, sizeof v);
    EXPECT_EQ(v[0], 63.5f);
    EXPECT_EQ(v[5], 2.0f);
    const POINT square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // Three points can go straight in as a triangle, while four pass through the tessellator; both
    // ways must end in the hatched window format.
    context->DrawPolygonT(4, square);
    EXPECT_EQ(context->GetVertexFormat(), 4) << "tessellated, still hatched";
}

} // namespace

namespace {

TEST_F(DrawContextDXTest, SolidRepeatFactors)
{
    struct Case {
        float w, h, lu, lv, ru, rv;
    } cases[] = {{5, 3, 2, 1, 2, 3}, {500, 1, 1, 1, 100, 1}, {5, 3, 0, 1, 1, 1}, {0.5f, 0.5f, 1, 1, 1, 1}};
    for (const Case& c : cases) {
        const Tensa::Vector3f q[4] = {{0, 0, 0}, {c.w, 0, 0}, {c.w, c.h, 0}, {0, c.h, 0}};
        float ru, rv;
        DrawContextDX::RepeatFactors(q, c.lu, c.lv, ru, rv);
        EXPECT_EQ(ru, c.ru) << c.w << " / " << c.lu;
        EXPECT_EQ(rv, c.rv) << c.h << " / " << c.lv;
    }
}

TEST_F(DrawContextDXTest, AnUntexturedSolidIsTwoTrianglesAndItsOutline)
{
    context->SetBrush({0, 0, 0x0000FF});
    const Tensa::Vector3f q[4] = {{0, 0, 1}, {4, 0, 1}, {4, 3, 1}, {0, 3, 1}};
    context->DrawSolid(q, nullptr, nullptr, nullptr, 1, 1, false, 0);
    Device()->ClearCalls();
    context->Flush();
    const auto& draws = Device()->Draws();
    ASSERT_EQ(draws.size(), 2u) << "triangles, then the outline in the pen's state";
    const auto v = Vertices(draws[0]);
    ASSERT_EQ(v.size(), 6u);
    // The quadrilateral is split into corners (0, 1, 2) and (3, 0, 2), which share the diagonal
    // from 0 to 2 and run in the same direction.
    const float order[6][2] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}, {4, 3}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(v[i].x, order[i][0]) << i;
        EXPECT_EQ(v[i].y, order[i][1]) << i;
        EXPECT_EQ(v[i].c, 0x00FF0000u);
    }
    EXPECT_EQ(draws[1].primitive, D3DPT_LINESTRIP);
}

} // namespace

namespace {

TEST_F(DrawContextDXTest, PointsTakeTheirOwnColoursOnlyWithAStride)
{
    const Tensa::Vector3f pts[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    const uint32_t colors[3] = {0x000000FF, 0x0000FF00, 0xFF0000FF};
    struct Case {
        size_t stride;
        // The step is in bytes. With 0 the first colour is read for all points, and the top byte
        // is dropped, so 0xFF0000FF arrives as 0x00FF0000.
        D3DCOLOR expected[3];
    } cases[] = {{4, {0x00FF0000, 0x0000FF00, 0x00FF0000}}, {0, {0x00FF0000, 0x00FF0000, 0x00FF0000}}};
    for (const Case& c : cases) {
        context->DrawPoints(3, pts, 0, colors, c.stride);
        Device()->ClearCalls();
        context->Flush();
        const auto v = Vertices(Device()->Draws().at(0));
        ASSERT_EQ(v.size(), 3u);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(v[i].c, c.expected[i]) << "stride " << c.stride << ", point " << i;
    }
}

TEST_F(DrawContextDXTest, PointCloudsLargerThanTheBufferArriveWholeInParts)
{
    std::vector<Tensa::Vector2f> pts(300000);
    for (size_t i = 0; i < pts.size(); ++i) pts[i] = Tensa::Vector2f(float(i), 0);
    context->DrawPoints(pts.size(), pts.data(), 0.0f, 0, nullptr, 0);
    context->Flush();
    size_t seen = 0;
    for (const auto& d : Device()->Draws()) {
        ASSERT_EQ(d.primitive, D3DPT_POINTLIST);
        // The counter advances inside the assertion, which evaluates its arguments once. It runs
        // on across the draws, so the parts must join without a gap.
        for (const auto& v : Vertices(d)) ASSERT_EQ(v.x, float(seen++));
    }
    EXPECT_EQ(seen, pts.size());
}

TEST_F(DrawContextDXTest, GridPointsStartAtTheFirstMultiples)
{
    // The first multiples of 1 from -1.5 and 0.2 upwards are -1 and 1. Four columns from -1 to 2
    // with rows at 1 and 2 make 8 points, written column by column.
    context->DrawGrid(-1.5f, 0.2f, 3, 1, 1, 1, 0x80FFFFFF);
    EXPECT_EQ(context->GetCommands(), (std::vector<int32_t>{0, 1, 8})) << "four columns of two, one list";
    Device()->ClearCalls();
    context->Flush();
    const auto v = Vertices(Device()->Draws().at(0));
    const float xs[4] = {-1, 0, 1, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[2 * i].x, xs[i]);
        EXPECT_EQ(v[2 * i].y, 1.0f);
        EXPECT_EQ(v[2 * i + 1].y, 2.0f);
    }
    // The top byte 0x80 of the given colour is cleared, which in this context stands for a colour
    // without blending.
    EXPECT_EQ(v[0].c, 0x00FFFFFFu) << "opaque";
}

} // namespace

namespace {

TEST_F(DrawContextDXTest, IndexedCallsWithIndicesOutsideTheirVerticesDrawNothing)
{
    const Tensa::Vector2f v[3] = {{0, 0}, {1, 0}, {0, 1}};
    const short good[3] = {0, 1, 2}, negative[3] = {0, -1, 2}, past[3] = {0, 1, 3};
    context->DrawIndexedTriangles(1, negative, 3, v, 0.0f);
    context->DrawIndexedTriangles(1, past, 3, v, 0.0f);
    // Starting one further on gives the line the indices 1 and 3, and with three vertices the
    // highest allowed is 2. A bad index drops the whole call, before anything reaches the command
    // list.
    context->DrawIndexedLines(1, past + 1, 3, v, 0.0f);
    EXPECT_EQ(context->GetCommands(), (std::vector<int32_t>{0}));
    context->DrawIndexedTriangles(1, good, 3, v, 0.0f);
    // One group of 3 vertices and 3 indices; its command is 12, the triangle list 4 plus 8, with 3
    // indices from vertex 0 over 3 vertices.
    EXPECT_EQ(context->GetCommands(), (std::vector<int32_t>{0, 7, 3, 3, 12, 3, 0, 3, 8}));
}

TEST_F(DrawContextDXTest, LitIndexedMeshesAreExpandedInChunksOfTenThousand)
{
    context->SetTwoSidedLighting(true);
    context->SetBrush({0, 0, 0x0000FF});
    const Tensa::Vector3f v[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const Tensa::Vector3f n[1] = {{0, 0, -1}};
    std::vector<short> indices(3 * 25000), normalIndices(3 * 25000, 0);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = short(i % 3);
    // Positions and normals have separate indices, which one index buffer cannot express, so the
    // triangles are written out with three vertices each: 10,000 triangles to a chunk make 30,000
    // vertices of 32 bytes.
    context->DrawIndexedTriangles(25000, indices.data(), 3, v, normalIndices.data(), n, false);
    context->Flush();
    std::vector<size_t> chunks;
    for (const auto& d : Device()->Draws()) chunks.push_back(d.vertices.size() / 32);
    // Chunks of 30,000 vertices merge while a lock holds them: 30,000, then 30,000 + 15,000.
    EXPECT_EQ(chunks, (std::vector<size_t>{30000, 45000}));
    float normal[3];
    std::memcpy(normal, Device()->Draws().at(0).vertices.data() + 12, sizeof normal);
    // The one shared normal was given as (0, 0, -1), so each use of it has to be turned.
    EXPECT_EQ(normal[2], 1.0f) << "turned to the light above";
}

} // namespace

namespace {

TEST_F(DrawContextDXTest, PicturesTakeTheirTexturesScales)
{
    refact::Texture texture;
    texture.m_pTexture = new dx::Texture2D(dx::NameKey("picture"), &texture);
    texture.m_pTexture->m_nRequestedWidth = texture.m_pTexture->m_nRequestedHeight = 4;
    texture.m_pTexture->m_nMipLevels = 1;
    texture.m_pTexture->Load();
    texture.m_fScaleU = 0.5f;
    texture.m_fScaleV = 0.25f;

    // Null points and coordinates are passed on purpose: the count is checked before anything is
    // read through them.
    context->DrawTexturedPolygon(2, nullptr, nullptr, &texture);
    EXPECT_EQ(context->GetCommands(), (std::vector<int32_t>{0})) << "two points: nothing";

    context->SetBrush({0, 0, 0x800000FF});
    const POINT pts[3] = {{0, 0}, {10, 0}, {0, 10}};
    const Tensa::Vector2f uv[3] = {{0, 0}, {1, 0}, {0, 1}};
    context->DrawTexturedPrimitiveT(4, 3, pts, uv, &texture);
    EXPECT_EQ(context->GetPatternPass()->GetFirstTextureUnit()->m_nAlphaOp, DWORD(D3DTOP_SELECTARG2))
        << "a brush that is not fully opaque sets the picture's transparency";
    Device()->ClearCalls();
    context->Flush();
    const auto& d = Device()->Draws().at(0);
    float v[7];
    std::memcpy(v, d.vertices.data() + 28, sizeof v);
    EXPECT_EQ(v[0], 9.5f);
    // Coordinates are multiplied by the texture's scales: u of the second corner is 1 * 0.5, and v
    // of the third, at offset 56, is 1 * 0.25.
    EXPECT_EQ(v[5], 0.5f);
    std::memcpy(v, d.vertices.data() + 56, sizeof v);
    EXPECT_EQ(v[6], 0.25f);

    const Tensa::Vector3d square[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const Tensa::Vector2f corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    context->DrawTexturedPolygon(4, square, corners, &texture);
    EXPECT_EQ(context->GetVertexFormat(), 3);
    Device()->ClearCalls();
    context->Flush();
    for (const auto& draw : Device()->Draws())
        for (size_t at = 0; at < draw.vertices.size(); at += 24) {
            float t[2];
            std::memcpy(t, draw.vertices.data() + at + 16, sizeof t);
            EXPECT_LE(t[0], 0.5f);
            EXPECT_LE(t[1], 0.25f);
        }
    context->EndDraw();
    texture.m_pTexture = nullptr;
}

} // namespace

namespace {

TEST_F(DrawContextDXTest, SquareMarkersSnapToPixelsInIndexedGroupsOfTwoThousand)
{
    // World (10.4, 79.4) is window pixel (10.4, 20.6) in this view.
    const Tensa::Vector2f one[1] = {{10.4f, 79.4f}};
    context->DrawMarkers(1, one, 0.0f, 0, 3, Zeichna::DrawContext::MarkerSquare);
    Device()->ClearCalls();
    context->Flush();
    const auto& d = Device()->Draws().at(0);
    ASSERT_EQ(d.vertices.size(), 4u * 20);
    // The centre (10.4, 20.6) is rounded to (10, 21) before the size of 3 is added or taken away,
    // giving 7 and 13 across, 18 and 24 down.
    const float corners[4][2] = {{7, 18}, {13, 18}, {13, 24}, {7, 24}};
    for (int i = 0; i < 4; ++i) {
        float v[2];
        std::memcpy(v, d.vertices.data() + 20 * i, sizeof v);
        EXPECT_EQ(v[0], corners[i][0]) << i;
        EXPECT_EQ(v[1], corners[i][1]) << i;
    }

    Device()->ClearCalls();
    std::vector<Tensa::Vector2f> many(2500, Tensa::Vector2f(5, 5));
    context->DrawMarkers(
        many.size(), many.data(), 0.0f, 0, 2,
        Zeichna::DrawContext::MarkerStyle(Zeichna::DrawContext::MarkerSquare | Zeichna::DrawContext::MarkerFilled));
    context->Flush();
    std::vector<int32_t> groups;
    for (const auto& draw : Device()->Draws()) groups.push_back(int32_t(draw.indices.size() / 2));
    // A filled square takes 4 vertices and 6 indices of two bytes. The 2,500 markers split into
    // 2,000 and 500, so 12,000 and 3,000 indices, and the vertex numbers stay well inside 16 bits.
    EXPECT_EQ(groups, (std::vector<int32_t>{12000, 3000}));
}

} // namespace

namespace {

TEST_F(DrawContextDXTest, WindowMarkersSkipPointsMarkedOutside)
{
    const POINT pts[3] = {{10, 10}, {Zeichna::DrawContext::OutsidePoint, 0}, {20, 20}};
    context->DrawMarkersT(3, pts, 0, 2, Zeichna::DrawContext::MarkerDiamond);
    // A diamond is four segments, so 4 vertices and 8 indices. The marked point is left out before
    // room is taken: 8 vertices and 16 indices, with 10 being the line list 2 plus 8.
    EXPECT_EQ(context->GetCommands(), (std::vector<int32_t>{0, 7, 8, 16, 10, 16, 0, 8, 8})) << "two markers' room";
    Device()->ClearCalls();
    context->Flush();
    const auto& d = Device()->Draws().at(0);
    float v[2];
    std::memcpy(v, d.vertices.data() + 4 * 20, sizeof v);
    EXPECT_EQ(v[0], 18.0f) << "the third point took the second's place";
    EXPECT_EQ(v[1], 20.0f);
    context->DrawMarkersT(3, pts, 0, 2, Zeichna::DrawContext::MarkerCircle);
    EXPECT_EQ(context->GetCommands(), (std::vector<int32_t>{0})) << "no circles in window space";
}

} // namespace

namespace {

TEST_F(DrawContextDXTest, ArrowheadsScaleWithTheDeviceAndKeepAMinimum)
{
    // Device of 1000 x 800 pixels; a segment of 200 pixels from (0, 50) to (200, 50) on screen.
    struct Case {
        // The head is the size times 800, the smaller device dimension: 0.01 gives 8 pixels. The
        // second size would give 0.8 and is raised to the least length of 5.
        float size, head;
    } cases[] = {{0.01f, 8.0f}, {0.001f, 5.0f}};
    WatchedContext& watched = Watch();
    for (const Case& c : cases) {
        watched.SetDeviceSize(1000, 800);
        context->DrawArrows(Tensa::Vector2f(0, 50), Tensa::Vector2f(200, 50), c.size, Zeichna::DrawContext::ArrowAtEnd);
        Device()->ClearCalls();
        context->Flush();
        ASSERT_FALSE(Device()->Draws().empty());
        const auto& d = Device()->Draws().back();
        ASSERT_EQ(d.primitive, D3DPT_TRIANGLELIST);
        float tip[2], back[2];
        std::memcpy(tip, d.vertices.data(), sizeof tip);
        // The first vertex of the head's triangle is the tip and the next one, 20 bytes on, lies
        // at its back. The segment is horizontal, so the difference in x is the full length.
        std::memcpy(back, d.vertices.data() + 20, sizeof back);
        EXPECT_FLOAT_EQ(tip[0] - back[0], c.head) << c.size;
    }
}

} // namespace

namespace {

// Text needs the engine's fonts; the context lets go of its fonts before they go.
struct DrawContextDXTextTest : DrawContextDXTest {
    DrawContextDXTextTest()
    {
        dx::SetSceneTextFactory(&dx::TheEngineTextFactory());
        // Caps that take the texture font's pass.
        g_pDeviceInfo->m_Caps.PrimitiveMiscCaps |= D3DPMISCCAPS_SEPARATEALPHABLEND;
        g_pDeviceInfo->m_Caps.TextureOpCaps = 0x3FFFFFF;
    }
    ~DrawContextDXTextTest() override
    {
        // The font manager is a member of this struct and is destroyed before the base's
        // destructor runs. The context has to be ended and released here, or it would outlive its
        // fonts; the base then finds an empty pointer, which is harmless.
        context->EndDraw();
        context.reset();
        dx::SetSceneTextFactory(nullptr);
    }
    void Font(int32_t height, int32_t escapement = 0)
    {
        Zeichna::FontStyle style;
        style.height = height;
        style.escapement = escapement;
        style.SetFaceName(L"Arial");
        context->SetFont(style);
    }
    // Every vertex drawn since the last look, as floats of the given vertex
    // size; drawing since `since` too when the calls were cleared before it.
    std::vector<std::vector<float>> Drawn(size_t vertexBytes, bool since = false)
    {
        if (!since) Device()->ClearCalls();
        context->Flush();
        // One inner vector per vertex. Colours are carried along as the bits of a float, so they
        // have to be copied out as bytes rather than converted.
        std::vector<std::vector<float>> out;
        for (const auto& d : Device()->Draws())
            for (size_t at = 0; at + vertexBytes <= d.vertices.size(); at += vertexBytes) {
                std::vector<float> v(vertexBytes / 4);
                std::memcpy(v.data(), d.vertices.data() + at, vertexBytes);
                out.push_back(std::move(v));
            }
        return out;
    }

    dx::FontManager fonts;
};

TEST_F(DrawContextDXTextTest, PlainTextIsTwoTrianglesPerGlyphOnTheDescentLine)
{
    Font(20);
    context->SetTextColor(0x000000FF);
    auto* font = dynamic_cast<dx::TextureFont*>(context->PrepareFont(L"A ", 2));
    ASSERT_NE(font, nullptr) << "unscaled plane text takes the texture font";
    float glyph[4], atlas[4], space[4], spaceAtlas[4];
    // A glyph's box is left offset, top offset, width and height; the atlas box is in texels. The
    // return value is how far the pen moves on.
    const float advance = font->GetGlyph(L'A', glyph, atlas);
    const float spaceAdvance = font->GetGlyph(L' ', space, spaceAtlas);
    ASSERT_EQ(space[2], 0.0f);
    const float descent = float(font->GetTextMetrics().tmDescent);

    // The alignment is kept but does not move the text.
    std::vector<std::vector<float>> first;
    std::vector<uint8_t> bytes;
    for (int align : {8, 14}) {
        context->SetTextAlign(align);
        context->DrawTextW(Vector3f(20, 30, 0), L"A A", 3);
        EXPECT_EQ(context->GetCommands(), (std::vector<int32_t>{0, 4, 12})) << "the space has no quad";
        EXPECT_EQ(context->GetVertexFormat(), 4);
        const auto v = Drawn(28);
        ASSERT_EQ(v.size(), 12u);
        // The second alignment must give the same bytes as the first, so the comparison covers
        // positions, colours and coordinates at once.
        if (first.empty())
            first = v, bytes = Device()->Draws().at(0).vertices;
        else
            EXPECT_EQ(Device()->Draws().at(0).vertices, bytes) << "alignment " << align;
    }
    ASSERT_EQ(Device()->Draws().size(), 1u);
    EXPECT_NE(Device()->Draws()[0].textures.at(0), 0u) << "the atlas is bound";

    // (20, 30) is the window pixel (20, 70); the cell's lowest line lies on it.
    const float left = 20 + glyph[0], top = 70 - descent - glyph[1];
    ASSERT_NE(font->GetTexture(), nullptr);
    // The atlas position is asked for again, because the glyph gets its place when it is first
    // drawn and the earlier answer may be out of date.
    font->GetGlyph(L'A', glyph, atlas); // placed in the atlas by the drawing
    const float su = font->GetTexture()->GetTexelWidth(), sv = font->GetTexture()->GetTexelHeight();
    const std::vector<float> corner1 = {left, top, 0, 1};
    EXPECT_EQ(std::vector<float>(first[0].begin(), first[0].begin() + 4), corner1);
    EXPECT_EQ(first[0][5], atlas[0] * su);
    EXPECT_EQ(first[0][6], atlas[1] * sv);
    EXPECT_EQ(first[1][0], left + glyph[2]) << "then the far corner";
    EXPECT_EQ(first[1][1], top + glyph[3]);
    EXPECT_EQ(first[1][5], (atlas[0] + atlas[2]) * su);
    EXPECT_EQ(first[1][6], (atlas[1] + atlas[3]) * sv);
    uint32_t color;
    std::memcpy(&color, &first[0][4], 4);
    // Text colours are made opaque: the top byte 0 becomes 0xFF, unlike the fill colours, which
    // keep it.
    EXPECT_EQ(color, 0xFFFF0000u) << "the text colour, red and blue exchanged";
    // Vertex 6 opens the second quad. The space has no quad of its own but its advance still
    // counts.
    EXPECT_EQ(first[6][0], 20 + advance + spaceAdvance + glyph[0]) << "the pen moves on by the advances";
    EXPECT_EQ(first[6][1], top);
}

TEST_F(DrawContextDXTextTest, PlainGlyphsBeyondTheGuardBandAreDroppedWhole)
{
    Font(20);
    auto* font = dynamic_cast<dx::TextureFont*>(context->PrepareFont(L"A", 1));
    ASSERT_NE(font, nullptr);
    float glyph[4], atlas[4];
    const float advance = font->GetGlyph(L'A', glyph, atlas);
    // With an advance of at least 2, the second glyph's left edge lies at least one pixel inside
    // the band, so exactly one of the two is dropped.
    ASSERT_GE(advance, 2.0f);
    // The first glyph's left edge a pixel beyond the band's left edge.
    const float x = context->GetGuardBand()[0] - 1 - glyph[0];
    context->DrawTextW(Vector3f(x, 30, 0), L"AA", 2);
    EXPECT_EQ(context->GetCommands(), (std::vector<int32_t>{0, 4, 6}));
    const auto v = Drawn(28);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0][0], x + advance + glyph[0]) << "the second glyph is drawn where it belongs";
}

TEST_F(DrawContextDXTextTest, ScaledAndTurnedTextIsDrawnFromOutlinesInTheWindow)
{
    Font(144); // scale 2
    context->DrawTextW(Vector3f(50, 30, 0), L"A", 1);
    EXPECT_EQ(context->GetVertexFormat(), 2) << "the window sink";
    const auto upright = Drawn(20);
    ASSERT_GE(upright.size(), 3u);
    const float tx = 50, ty = 70;
    float lowest = -1e9f, highest = 1e9f;
    // Window y runs down, so the lowest point is the one with the greatest y and the two limits
    // start at opposite extremes.
    for (const auto& v : upright) lowest = std::max(lowest, v[1]), highest = std::min(highest, v[1]);
    EXPECT_LE(lowest, ty) << "above the descent line";
    EXPECT_LT(highest, ty - 72) << "twice the made height";

    // Escapement 900 turns the text to read upwards on the screen.
    Font(144, 900);
    context->DrawTextW(Vector3f(50, 30, 0), L"A", 1);
    const auto turned = Drawn(20);
    ASSERT_EQ(turned.size(), upright.size());
    for (size_t i = 0; i < turned.size(); ++i) {
        // A quarter turn about the text's position (50, 70) takes an offset (dx, dy) to (dy, -dx).
        // What lay to the right of the position therefore goes up the screen, to smaller y.
        EXPECT_NEAR(turned[i][0] - tx, upright[i][1] - ty, 1e-3) << i;
        EXPECT_NEAR(turned[i][1] - ty, -(upright[i][0] - tx), 1e-3) << i;
    }
}

TEST_F(DrawContextDXTextTest, OutlinePrimitivesBeyondTheGuardBandAreGivenBack)
{
    Font(20);
    // An empty text writes no vertices but sets the text transform that the sink uses. World (0,
    // 100) is window pixel (0, 0) here, so nothing is added to the points.
    context->DrawTextW(Vector3f(0, 100, 0), L"", 0); // the transform: window pixels as they are
    const float right = context->GetGuardBand()[2];
    const float inside[9] = {10, 10, 0, 20, 10, 0, 10, 20, 0};
    const float beyond[9] = {10, 10, 0, right + 1, 10, 0, 10, 20, 0};
    DrawContextDX::AddGlyphTrianglesWindow(context.get(), D3DPT_TRIANGLELIST, 3, inside);
    EXPECT_EQ(context->GetCommands(), (std::vector<int32_t>{0, 4, 3}));
    // One corner beyond the band drops the whole primitive. The count falls back to 3, so the list
    // has no hole and the next triangle starts at vertex 3.
    DrawContextDX::AddGlyphTrianglesWindow(context.get(), D3DPT_TRIANGLELIST, 3, beyond);
    EXPECT_EQ(context->GetCommands(), (std::vector<int32_t>{0, 4, 3})) << "as before it";
    DrawContextDX::AddGlyphTrianglesWindow(context.get(), D3DPT_TRIANGLELIST, 3, inside);
    const auto v = Drawn(20);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[3][0], 10.0f) << "the next primitive follows directly";
    EXPECT_EQ(v[4][0], 20.0f);
}

// Strips and fans of the outline glyphs go into one list with the triangles
// the device would have made of them, in their winding.
TEST_F(DrawContextDXTextTest, GlyphStripsAndFansMergeIntoOneTriangleList)
{
    Font(20);
    context->DrawTextW(Vector3f(0, 100, 0), L"", 0); // the transform: window pixels as they are
    const float strip[15] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 2, 0};
    const float fan[12] = {10, 10, 0, 11, 10, 0, 11, 11, 0, 10, 11, 0};
    DrawContextDX::AddGlyphTrianglesWindow(context.get(), D3DPT_TRIANGLESTRIP, 5, strip);
    DrawContextDX::AddGlyphTrianglesWindow(context.get(), D3DPT_TRIANGLEFAN, 4, fan);
    // Five strip vertices give 3 triangles and four fan vertices give 2, together 5 * 3 = 15 list
    // vertices. As a list they can merge, which strips and fans cannot.
    EXPECT_EQ(context->GetCommands(), (std::vector<int32_t>{0, D3DPT_TRIANGLELIST, 15}));
    const auto v = Drawn(20);
    ASSERT_EQ(v.size(), 15u);
    // Strip 0 1 2 3 4: triangles (0 1 2), (2 1 3), (2 3 4); fan: (0 1 2), (0 2 3).
    const float expected[15][2] = {{0, 0}, {1, 0},   {0, 1},   {0, 1},   {1, 0},   {1, 1},   {0, 1},  {1, 1},
                                   {0, 2}, {10, 10}, {11, 10}, {11, 11}, {10, 10}, {11, 11}, {10, 11}};
    for (size_t i = 0; i < 15; ++i) {
        EXPECT_EQ(v[i][0], expected[i][0]) << i;
        EXPECT_EQ(v[i][1], expected[i][1]) << i;
    }
}

// A whole text written from the glyphs' kept triangle lists is, to the bit,
// what their strips and fans give primitive by primitive: inside the guard
// band, and over its edge where primitives beyond it are dropped.
TEST_F(DrawContextDXTextTest, KeptGlyphListsGiveTheTrianglesOfTheirPrimitives)
{
    // 57 tenths of a degree are about 0.0995 rad. A slight turn gives coordinates that are not
    // whole, so any difference in the order of arithmetic would show in the bits.
    Font(144, 57);                           // scale 2, turned about 0.1 rad: the outlines
    const wchar_t* text = L"Mark 1a\u2603a"; // a repeated glyph, a space, one the face may lack
    const auto n = uint32_t(std::wcslen(text));
    const float right = context->GetGuardBand()[2];
    for (const float x : {50.0f, right - 60.0f}) {
        SCOPED_TRACE(x);
        const bool inside = x == 50.0f;
        // Long texts fill several locks: every draw since the text began counts.
        Device()->ClearCalls();
        context->DrawTextW(Vector3f(x, 30, 0), text, int(n));
        const auto drawn = Drawn(20, true);
        auto* font = dynamic_cast<dx::OutlineFont*>(context->PrepareFont(text, int(n)));
        ASSERT_NE(font, nullptr);
        context->DrawTextW(Vector3f(x, 30, 0), L"", 0); // the same transform, nothing drawn
        Device()->ClearCalls();
        // The result tells whether the kept lists were used. Near the edge the method declines
        // before writing, and the caller has to go through the primitives, which are tested one by
        // one.
        EXPECT_EQ(context->AddGlyphListsWindow(*font, text, n), inside);
        const auto listed = Drawn(20, true);
        Device()->ClearCalls();
        // The font is driven directly here, so the sink is set by hand; the context is passed as
        // the data handed back to it.
        font->SetPrimitiveSink(&DrawContextDX::AddGlyphTrianglesWindow);
        font->DrawText(context.get(), text, n, dx::OutlineFont::MODE_FILL);
        const auto primitives = Drawn(20, true);
        ASSERT_GE(primitives.size(), 3u * 8);
        EXPECT_EQ(drawn, primitives);
        if (inside) {
            EXPECT_EQ(listed, primitives);
        } else {
            EXPECT_TRUE(listed.empty()) << "declined, nothing written";
            size_t whole = 0;
            for (uint32_t i = 0; i < n; ++i) {
                const dx::OutlineGlyph* g = font->FindGlyph(text[i]);
                // A character the face lacks counts with the default glyph, as it is drawn with
                // it. The sum is the vertex count if nothing were dropped.
                whole += (g ? *g : font->GetDefaultGlyph()).m_nListCount;
            }
            EXPECT_LT(primitives.size(), whole) << "some beyond the band";
        }
    }
}

TEST_F(DrawContextDXTextTest, PerspectiveTextLiesUprightInTheGroundPlane)
{
    D3DXMATRIX p = D3DXMATRIX();
    p._11 = p._22 = p._33 = p._34 = 1;
    context->SetProjectionMatrix(p);
    Font(2500); // 2.5 units high
    context->DrawTextW(Vector3f(100, 50, 3), L"A", 1);
    EXPECT_EQ(context->GetVertexFormat(), 1) << "model vertices";
    const auto v = Drawn(16);
    ASSERT_GE(v.size(), 3u);
    float low = 1e9f, high = -1e9f;
    for (const auto& q : v) {
        EXPECT_EQ(q[2], 3.0f);
        EXPECT_GE(q[0], 100.0f - 1e-4f);
        low = std::min(low, q[1]), high = std::max(high, q[1]);
    }
    EXPECT_GE(low, 50.0f - 1e-4f) << "the glyph stands on the position";
    EXPECT_GT(high, 51.0f) << "and reaches up in y";
    // 2500 thousandths make the text 2.5 units high, so the top of the letter must lie between 51
    // and 53, with 52.5 for the full height.
    EXPECT_LT(high, 53.0f);
}

} // namespace
