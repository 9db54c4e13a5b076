// A frame of the scene manager on the counting recording device: 10,000
// objects in a 1,000-node tree, 2,000 of them in view, culled, queued, sorted
// and drawn, with 26 or 1,000 of the visible ones transparent; beside a plain
// loop that tests the same boxes, gathers the visible and sorts the
// transparent ones. And a line grid of 100 x 100 cells beside writing the same
// lines into an array, and 10,000 characters of texture-font text into the 2D
// quad batch beside writing the same quads into an array.
#include "platform/d3d/RecordingDevice.h"
#include "platform/fw/MessageService.h"
#include "program/scene/AdapterList.h"
#include "program/scene/Camera.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/DrawContext.h"
#include "program/scene/Grid.h"
#include "program/scene/HardwareBuffer.h"
#include "program/scene/Material.h"
#include "program/scene/MovableObject.h"
#include "program/scene/RenderQueue.h"
#include "program/scene/RenderSystem.h"
#include "program/scene/RenderTarget.h"
#include "program/scene/Renderable.h"
#include "program/scene/SceneManager.h"
#include "program/scene/SceneNode.h"
#include "program/scene/Technique.h"
#include "program/scene/TextureFont.h"
#include "program/scene/Viewport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using util::ref_ptr;

// Engine puts a recording device, render system, queue, camera and viewport in place, and Scene
// fills a scene manager with objects whose boxes, techniques and depths are worked out in advance.
// Item and Object merely hand these values over, so the frame time goes to the manager and its
// queue rather than to the objects. The plain loops work on the same or similar data without the
// engine's drawing path. Where an Engine is used, it has to be constructed first, because the code
// after it relies on the globals it sets.
constexpr int kNodes = 1000, kObjectsPerNode = 10, kVisibleNodes = 200, kMaterials = 20;

// Answers the queue from stored values. The technique and declaration are borrowed pointers, and
// the camera is ignored in favour of the depth that Scene computed.
struct Item : dx::Renderable {
    dx::Technique* GetTechnique() override { return technique; }
    void GetRenderOperation(dx::RenderOperation& op) override
    {
        op.m_nVertexCount = 36;
        op.m_pVertexDeclaration = declaration;
    }
    float GetSquaredViewDepth(dx::Camera&) override { return depth; }
    dx::Technique* technique = nullptr;
    dx::VertexDeclaration* declaration = nullptr;
    float depth = 0;
};

// The queue is given the address of the item inside the object, so the object has to stay alive
// while the queue refers to it. UpdateWorldBounds copies the fixed box and must set the valid flag
// itself.
struct Object : dx::MovableObject {
    void QueueRenderables(dx::RenderQueue& queue) override { queue.AddRenderable(&item, 0, 500); }
    void UpdateWorldBounds() override
    {
        m_WorldBounds = box;
        m_bWorldBoundsValid = true;
    }
    Item item;
    dx::AxisAlignedBox box;
};

// Has a size for the viewport but creates nothing on the device.
struct Target : dx::RenderTarget {
    Target(int32_t w, int32_t h) : dx::RenderTarget(1, w, h) {}
    void CreateDeviceObjects() override {}
    void ReleaseDeviceObjects() override {}
};

struct Engine {
    explicit Engine(int32_t width = 1000, int32_t height = 600) : target(width, height)
    {
        dx::InitDirect3D(list, nullptr, 0, D3DDEVTYPE_HAL);
        // The unchecked cast relies on scope, which is already in force when InitDirect3D creates
        // the device.
        static_cast<d3d::RecordingDevice*>(g_pD3DDevice)->SetCountOnly(true);
        dx::g_pHardwareBuffers = &registry;
        renderSystem = std::make_unique<dx::RenderSystem>();
        queue = std::make_unique<dx::RenderQueue>();
        viewport = new dx::Viewport(&camera);
        target.AddViewport(viewport);
        viewport->UpdateDimensions();
    }
    ~Engine()
    {
        // Both are reset by hand because members are otherwise destroyed after this body, when
        // ReleaseDirect3D has already run. The order is the reverse of the constructor's: queue,
        // render system, registry pointer, device.
        queue.reset();
        renderSystem.reset();
        dx::g_pHardwareBuffers = nullptr;
        dx::ReleaseDirect3D(list);
    }
    // The first member, so it is constructed before the others and destroyed after them;
    // InitDirect3D and ReleaseDirect3D both run within its lifetime.
    d3d::ScopedRecordingDirect3D scope;
    fw::ScopedRecordingMessages messages;
    dx::AdapterList list;
    dx::HardwareBufferManager registry;
    std::unique_ptr<dx::RenderSystem> renderSystem;
    std::unique_ptr<dx::RenderQueue> queue;
    dx::Camera camera;
    Target target;
    dx::Viewport* viewport = nullptr;
};

// The tree: 10 branches of 10 twigs of 10 leaves (1,110 nodes); the first 200 leaves lie
// ahead of the camera (which looks down -z), the others behind it.
struct Scene {
    // The argument says how many of the 2,000 objects ahead of the camera are transparent. With 26
    // these are all ten objects of leaves 0 and 1 and the first six of leaf 2.
    explicit Scene(int transparent)
    {
        for (int m = 0; m < kMaterials; ++m) {
            materials.push_back(new dx::Material(dx::NameKey("bench" + std::to_string(m))));
            dx::Pass* p = materials.back()->CreateTechnique()->CreatePass();
            // Material 0 alone blends and writes no depth, which makes it the transparent one; the
            // other 19 keep the defaults of their pass.
            if (m == 0) {
                p->m_nSourceBlend = 5;
                p->m_nDestBlend = 6;
                p->m_bDepthWrite = false;
            }
        }
        dx::SceneNode* root = manager.GetRootNode();
        int leaf = 0, visibleObject = 0;
        for (int b = 0; b < 10; ++b) {
            dx::SceneNode* branch = AddNode(root);
            for (int t = 0; t < 10; ++t) {
                dx::SceneNode* twig = AddNode(branch);
                for (int l = 0; l < 10; ++l, ++leaf) {
                    dx::SceneNode* node = AddNode(twig);
                    const bool ahead = leaf < kVisibleNodes;
                    // Leaves ahead lie at z = -50 to -99, the others at 50 to 99. The depths
                    // repeat every 50 leaves, so leaves 0, 50, 100 and 150 share one.
                    const float z = ahead ? -50.0f - float(leaf % 50) : 50.0f + float(leaf % 50);
                    for (int o = 0; o < kObjectsPerNode; ++o) {
                        ref_ptr<Object> obj = new Object();
                        // Ten boxes side by side, starting at x = -5 to 4 and each 0.5 wide.
                        const float x = float(o) - 5.0f;
                        obj->box = dx::AxisAlignedBox(D3DXVECTOR3(x, -1, z - 1), D3DXVECTOR3(x + 0.5f, 1, z));
                        // The && stops before the increment for leaves behind the camera, so only
                        // objects ahead are counted and use up the transparent share.
                        const bool clear = ahead && visibleObject++ < transparent;
                        // Opaque objects go round materials 1 to 19 and never get 0. Object 6 of
                        // leaf 2 has number 26, and 26 % 19 = 7 gives material 8. Neighbours
                        // differ in material, which leaves the sorting some work to do.
                        obj->item.technique = materials[clear ? 0 : 1 + (leaf * kObjectsPerNode + o) % (kMaterials - 1)]
                                                  ->GetFirstTechnique();
                        obj->item.declaration = &declaration;
                        // Squared distance from the origin in x and z; the height is left out.
                        obj->item.depth = z * z + x * x;
                        node->AttachObject(obj.get());
                        objects.push_back(obj);
                    }
                    // Has to enclose the boxes of all ten objects, which reach from x = -5 to 4.5;
                    // a smaller box could get the node culled with objects still in view.
                    dx::AxisAlignedBox box(D3DXVECTOR3(-5, -1, z - 1), D3DXVECTOR3(5, 1, z));
                    node->SetWorldBounds(box);
                }
            }
        }
    }
    ~Scene()
    {
        // The objects vector is destroyed before the nodes vector, so the nodes let go of their
        // objects first.
        for (auto& n : nodes) n->DetachAllObjects();
    }
    // The returned pointer stays valid through the reference kept in nodes. The manager's own root
    // does not pass through here, so the "nodes" counter shows 10 + 100 + 1000 = 1110.
    dx::SceneNode* AddNode(dx::SceneNode* parent)
    {
        nodes.push_back(new dx::SceneNode());
        parent->AddChild(nodes.back().get());
        return nodes.back().get();
    }
    dx::SceneManager manager;
    std::vector<ref_ptr<dx::Material>> materials;
    std::vector<ref_ptr<dx::SceneNode>> nodes;
    std::vector<ref_ptr<Object>> objects;
    dx::VertexDeclaration declaration{D3DFVF_XYZ};
};

void BM_SceneManagerFrame(benchmark::State& state)
{
    Engine engine;
    Scene scene(int(state.range(0)));
    for (auto _ : state) scene.manager.RenderScene(engine.camera, *engine.viewport);
    state.counters["nodes"] = double(scene.nodes.size());
    state.counters["objects"] = double(scene.objects.size());
    // The device counts over all iterations, so the division gives the draws of one frame.
    state.counters["draws"] =
        double(static_cast<d3d::RecordingDevice*>(g_pD3DDevice)->CountOf("DrawPrimitive")) / double(state.iterations());
}
BENCHMARK(BM_SceneManagerFrame)->Arg(26)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same boxes tested against the same frustum in a flat loop, the visible
// ones gathered, the transparent ones sorted far to near.
void BM_PlainCullAndSort(benchmark::State& state)
{
    Engine engine;
    Scene scene(int(state.range(0)));
    dx::PlaneSet& frustum = engine.camera.GetFrustum();
    std::vector<Item*> opaque, clear;
    for (auto _ : state) {
        // Clearing keeps the capacity, so later iterations hardly allocate.
        opaque.clear();
        clear.clear();
        for (auto& o : scene.objects) {
            // Each box is tested on its own, so nothing from the previous test may carry over in
            // the plane set.
            frustum.ResetMask();
            if (!frustum.ContainsBox(o->box)) continue;
            (o->item.technique == scene.materials[0]->GetFirstTechnique() ? clear : opaque).push_back(&o->item);
        }
        // Ordering by address brings equal techniques together; which group comes first does not
        // matter.
        std::sort(opaque.begin(), opaque.end(),
                  [](const Item* a, const Item* b) { return a->technique < b->technique; });
        std::sort(clear.begin(), clear.end(), [](const Item* a, const Item* b) { return a->depth > b->depth; });
        benchmark::DoNotOptimize(opaque.data());
        benchmark::DoNotOptimize(clear.data());
    }
    state.counters["visible"] = double(opaque.size() + clear.size());
}
BENCHMARK(BM_PlainCullAndSort)->Arg(26)->Arg(1000)->Unit(benchmark::kMillisecond);

// A square 1000-pixel viewport looking down with 1 m cells, the grid ending
// 120 m away: the visible box spans x and y from -49.7 to 49.7, 100 x 100 cells.
void BM_LineGrid(benchmark::State& state)
{
    Engine engine(1000, 1000);
    engine.camera.SetPosition(0, 0, 60);
    dx::Grid grid;
    grid.SetMode(dx::Grid::MODE_LINES);
    grid.m_fDistanceLimit = 120;
    for (auto _ : state) grid.Render(*engine.viewport);
    // Read from the grid after drawing, so the output shows whether it really covered the 100 x
    // 100 cells.
    state.counters["nx"] = double(grid.GetCells().nx);
    state.counters["ny"] = double(grid.GetCells().ny);
}
BENCHMARK(BM_LineGrid)->Unit(benchmark::kMicrosecond);

void BM_PlainGridLines(benchmark::State& state)
{
    // 100 cells need 101 lines in each direction: 202 lines of two vertices, 404 in all, which is
    // also where k ends.
    std::vector<dx::Grid::Vertex> lines(2 * 202);
    for (auto _ : state) {
        size_t k = 0;
        for (int i = 0; i <= 100; ++i) {
            lines[k++] = {float(i), 0, 0, 0};
            lines[k++] = {float(i), 100, 0, 0};
        }
        for (int j = 0; j <= 100; ++j) {
            lines[k++] = {0, float(j), 0, 0};
            lines[k++] = {100, float(j), 0, 0};
        }
        benchmark::DoNotOptimize(lines.data());
    }
}
BENCHMARK(BM_PlainGridLines)->Unit(benchmark::kMicrosecond);

// 125 lines of 80 characters of the default font, all inside the clip.
constexpr int kTextLines = 125, kLineLength = 80;

std::wstring BenchLine(int line)
{
    std::wstring text;
    for (int i = 0; i < kLineLength; ++i) text += wchar_t(33 + (line * 7 + i * 13) % 94);
    return text;
}

void BM_TextureFontText(benchmark::State& state)
{
    Engine engine;
    // Filled in before the font is created and loaded, so that code asking the device info finds
    // separate alpha blending and texture operations supported.
    g_pDeviceInfo->m_Caps.PrimitiveMiscCaps = D3DPMISCCAPS_SEPARATEALPHABLEND;
    g_pDeviceInfo->m_Caps.TextureOpCaps = 0x3FFFFFF;
    dx::FontParameters p;
    p.m_nHeight = 14;
    ref_ptr<dx::TextureFont> font = new dx::TextureFont(dx::NameKey("Default"), p);
    // The range covers the codes BenchLine produces, and loading here keeps the font's preparation
    // out of the timing.
    font->PrepareRange(32, 127);
    font->Load();
    dx::Pass* pass = font->GetMaterial()->GetFirstTechnique()->GetFirstPass();
    std::vector<std::wstring> lines;
    for (int l = 0; l < kTextLines; ++l) lines.push_back(BenchLine(l));
    dx::SceneManager manager;
    dx::ui::DrawContext& context = manager.GetDrawContext();
    const float lineHeight = float(font->GetLineHeight());
    for (auto _ : state) {
        // Called by hand because no RenderScene runs here. The drawing has to lie between this
        // call and OnRenderQueueEnded, which gets the same arguments.
        context.OnRenderQueueStarted({&manager, 950});
        context.UsePass(pass);
        // 125 lines fit into the height of 2000 as long as a line is at most 16 high.
        context.SetClip(0, 0, 1000, 2000);
        for (int l = 0; l < kTextLines; ++l)
            context.DrawText(*font, 0, float(l) * lineHeight, lines[size_t(l)].data(), lines[size_t(l)].size());
        context.OnRenderQueueEnded({&manager, 950});
    }
    state.counters["draws"] =
        double(static_cast<d3d::RecordingDevice*>(g_pD3DDevice)->CountOf("DrawPrimitive")) / double(state.iterations());
    state.counters["characters"] = double(kTextLines * kLineLength);
    // Done while the engine and its device still exist.
    font->Unload();
}
BENCHMARK(BM_TextureFontText)->Unit(benchmark::kMillisecond);

// The same quads from a table of glyph rectangles straight into an array.
void BM_PlainGlyphQuads(benchmark::State& state)
{
    struct Glyph {
        float x, y, w, h, u0, v0, u1, v1, advance;
    };
    // One entry per 7-bit code, with the texture divided into 16 columns and 8 rows. Code 65 is in
    // column 1, row 4: u from 1/16 to 2/16, v from 4/8 to 5/8.
    std::vector<Glyph> table(128);
    for (int c = 0; c < 128; ++c)
        table[size_t(c)] = {
            0, 10, 7, 10, float(c % 16) / 16, float(c / 16) / 8, float(c % 16 + 1) / 16, float(c / 16 + 1) / 8, 8};
    std::vector<std::wstring> lines;
    for (int l = 0; l < kTextLines; ++l) lines.push_back(BenchLine(l));
    // Six vertices per character, 60,000 in all, allocated before the timing.
    std::vector<dx::ui::DrawContext::QuadVertex> quads(size_t(6) * kTextLines * kLineLength);
    for (auto _ : state) {
        size_t k = 0;
        for (int l = 0; l < kTextLines; ++l) {
            float pen = 0;
            const float top = float(l) * 16;
            for (wchar_t ch : lines[size_t(l)]) {
                // The mask keeps the index inside the table; the codes from BenchLine pass
                // unchanged.
                const Glyph& g = table[size_t(ch) & 127];
                // The baseline is 12 below the top of the line and g.y counts upwards from it. The
                // half pixel lines texels up with Direct3D 9 pixel centres. The first quad runs
                // from (-0.5, 1.5) to (6.5, 11.5).
                const float x0 = pen + g.x - 0.5f, y0 = top + 12 - g.y - 0.5f, x1 = x0 + g.w, y1 = y0 + g.h;
                const dx::ui::DrawContext::QuadVertex tl{x0, y0, 0, 1, 0xFFFFFFFF, g.u0, g.v0},
                    tr{x1, y0, 0, 1, 0xFFFFFFFF, g.u1, g.v0}, bl{x0, y1, 0, 1, 0xFFFFFFFF, g.u0, g.v1},
                    br{x1, y1, 0, 1, 0xFFFFFFFF, g.u1, g.v1};
                // Two triangles share the diagonal from tl to br, both clockwise on the screen.
                quads[k++] = tl, quads[k++] = br, quads[k++] = bl, quads[k++] = tr, quads[k++] = br, quads[k++] = tl;
                pen += g.advance;
            }
        }
        benchmark::DoNotOptimize(quads.data());
    }
}
BENCHMARK(BM_PlainGlyphQuads)->Unit(benchmark::kMillisecond);

} // namespace
