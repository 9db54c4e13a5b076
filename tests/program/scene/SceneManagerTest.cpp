/*
 * Drives a scene manager against a device that records its calls, and checks which renderables are
 * drawn, in what order and how often. Queueing objects hang on scene nodes and hand their Drawn
 * renderables to the render queue; a Drawn writes its name to the log as it is drawn, so the log
 * string gives the drawing order. Where nothing is logged, the tests look at the recorded device
 * calls or at the light lists. The renderables of a test share the fixture's one pass, so changing
 * that pass steers how they are drawn.
 */
#include "DeviceFixture.h"

#include "program/scene/Camera.h"
#include "program/scene/Light.h"
#include "program/scene/Material.h"
#include "program/scene/MovableObject.h"
#include "program/scene/RenderQueue.h"
#include "program/scene/Renderable.h"
#include "program/scene/SceneManager.h"
#include "program/scene/SceneNode.h"
#include "program/scene/Technique.h"
#include "program/scene/Viewport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using util::ref_ptr;

// A renderable that writes its name into a log whenever it is drawn.
struct Drawn : dx::Renderable {
    Drawn(dx::Technique* t, std::string n, std::string* log) : technique(t), name(std::move(n)), log(log)
    {
        m_nRenderFlags = 0;
    }
    dx::Technique* GetTechnique() override { return technique; }
    // The name is logged here because the operation is asked for when the renderable is about to
    // be drawn. The log may be null for a test that only counts device calls.
    void GetRenderOperation(dx::RenderOperation& op) override
    {
        if (log) *log += name + " ";
        op.m_nVertexCount = 3;
        op.m_pVertexDeclaration = &declaration;
    }
    float GetSquaredViewDepth(dx::Camera&) override { return 0; }
    const std::vector<dx::Light*>& GetLights() override { return lights; }
    dx::Technique* technique;
    std::string name;
    std::string* log;
    std::vector<dx::Light*> lights;
    dx::VertexDeclaration declaration{D3DFVF_XYZ};
};

// Queues its renderables in the groups and priorities given, wherever the camera looks.
struct Queueing : dx::MovableObject {
    // Leaves the camera out, so whether an object is queued depends on its visibility and on the
    // culling of its node.
    bool IsCulled(dx::Camera&) override { return !IsVisible(); }
    void QueueRenderables(dx::RenderQueue& queue) override
    {
        for (auto& e : entries) queue.AddRenderable(e.r, e.group, e.priority);
    }
    struct Entry {
        dx::Renderable* r;
        int32_t group;
        uint32_t priority;
    };
    std::vector<Entry> entries;
};

// Logs its calls; refuses the start of one group and the end of another, once.
struct Listener : dx::RenderQueueListener {
    Listener(std::string n, std::string* log) : name(std::move(n)), log(log) {}
    bool OnRenderQueueStarted(const dx::RenderQueueEvent& e) override
    {
        // Only group 200 is logged, which keeps the expected strings short; refusing works for
        // other groups as well.
        if (e.m_nGroupId == 200) *log += "start:" + name + " ";
        return e.m_nGroupId != refuseStart;
    }
    bool OnRenderQueueEnded(const dx::RenderQueueEvent& e) override
    {
        if (e.m_nGroupId == 200) *log += "end:" + name + " ";
        if (e.m_nGroupId == refuseEndOnce) {
            // Reset before refusing, because a refused end draws the group and asks again;
            // otherwise the group would repeat without end.
            refuseEndOnce = -1;
            return false;
        }
        return true;
    }
    std::string name;
    std::string* log;
    int32_t refuseStart = -1;
    int32_t refuseEndOnce = -1;
};

struct SceneManagerTest : test_scene::DeviceFixture {
    SceneManagerTest()
    {
        material = new dx::Material(dx::NameKey("plain"));
        technique = material->CreateTechnique();
        pass = technique->CreatePass();
        viewport = std::make_unique<dx::Viewport>(&camera);
    }
    // The order matters: the objects and the scene let go first, then the queue, and the material
    // last. technique and pass are plain pointers obtained from the material. The pending passes
    // are processed while the base fixture still exists.
    ~SceneManagerTest() override
    {
        objects.clear();
        manager.reset();
        queue.Clear(0);
        material = nullptr;
        dx::ProcessPendingPasses();
    }
    // The object is held by the test and by the root node. The returned reference stays valid when
    // the vector grows, since only the ref_ptrs move.
    Queueing& AddObject()
    {
        objects.push_back(new Queueing());
        manager->GetRootNode()->AttachObject(objects.back().get());
        return *objects.back();
    }
    void Render() { manager->RenderScene(camera, *viewport); }

    dx::RenderQueue queue;
    ref_ptr<dx::Material> material;
    dx::Technique* technique = nullptr;
    dx::Pass* pass = nullptr;
    std::unique_ptr<dx::SceneManager> manager = std::make_unique<dx::SceneManager>();
    std::vector<ref_ptr<Queueing>> objects;
    dx::Camera camera;
    std::unique_ptr<dx::Viewport> viewport;
    std::string log;
};

TEST_F(SceneManagerTest, GroupsDrawInOrderAndListenersSkipOrRepeatThem)
{
    Drawn sky(technique, "sky", &log), plain(technique, "plain", &log), special(technique, "special", &log),
        low(technique, "w500", &log), top(technique, "w600", &log);
    // The order of this list has no effect: groups are drawn by rising number, -900, 0, 200, 950,
    // and inside group 950 priority 500 comes before 600.
    AddObject().entries = {
        {&top, 950, 600}, {&special, 200, 500}, {&low, 950, 500}, {&plain, 0, 500}, {&sky, -900, 500}};

    Render();
    EXPECT_EQ(log, "sky plain special w500 w600 ") << "no listeners: each group once";

    Listener first("first", &log), refusing("refusing", &log), last("last", &log);
    // The refusal skips special and stops the asking, so last hears nothing. The end is told only
    // to listeners that accepted the start, here first.
    refusing.refuseStart = 200;
    for (Listener* l : {&first, &refusing, &last}) manager->AddRenderQueueListener(l);
    log.clear();
    Render();
    EXPECT_EQ(log, "sky plain start:first start:refusing end:first w500 w600 ");

    refusing.refuseStart = -1;
    // Refusing the end of group 0 once draws plain twice. In group 200 the ends come in the
    // reverse order of the starts.
    last.refuseEndOnce = 0;
    log.clear();
    Render();
    EXPECT_EQ(
        log, "sky plain plain start:first start:refusing start:last special end:last end:refusing end:first w500 w600 ")
        << "a listener refusing the end draws the group again";
    manager->RemoveRenderQueueListener(&refusing);
    manager->RemoveRenderQueueListener(&refusing);
}

TEST_F(SceneManagerTest, LightIterationDrawsOncePerBatchOfLights)
{
    std::vector<ref_ptr<dx::Light>> made;
    // made keeps the lights alive, since a Drawn holds only plain pointers to them.
    auto light = [&](D3DLIGHTTYPE type) {
        made.push_back(new dx::Light());
        made.back()->SetType(type);
        return made.back().get();
    };
    // The draws follow from the batches: five lights taken two at a time give 2, 2 and 1, so three
    // draws. With oneType only point lights fill a batch, and a batch that finds none draws
    // nothing. Without iteration two lights share a single draw, and none happens if first is 2.
    struct Case {
        const char* name;
        std::vector<D3DLIGHTTYPE> lights;
        bool iterate, oneType;
        uint16_t perIteration, first;
        uint64_t draws;
    } cases[] = {
        {"five lights, two at a time",
         {D3DLIGHT_POINT, D3DLIGHT_SPOT, D3DLIGHT_POINT, D3DLIGHT_DIRECTIONAL, D3DLIGHT_POINT},
         true,
         false,
         2,
         0,
         3},
        {"point lights only, one at a time",
         {D3DLIGHT_DIRECTIONAL, D3DLIGHT_POINT, D3DLIGHT_POINT},
         true,
         true,
         1,
         0,
         2},
        {"last batch finds no point light",
         {D3DLIGHT_POINT, D3DLIGHT_POINT, D3DLIGHT_DIRECTIONAL},
         true,
         true,
         2,
         0,
         1},
        {"no lights", {}, true, false, 1, 0, 0},
        {"first light beyond the list", {D3DLIGHT_POINT}, true, false, 1, 1, 0},
        {"no iteration, all lights", {D3DLIGHT_POINT, D3DLIGHT_POINT}, false, false, 1, 0, 1},
        {"no iteration, first light past the end", {D3DLIGHT_POINT, D3DLIGHT_POINT}, false, false, 1, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drawn r(technique, "r", nullptr);
        for (D3DLIGHTTYPE t : c.lights) r.lights.push_back(light(t));
        pass->m_bIteratePerLight = c.iterate;
        pass->m_bOnlyOneLightType = c.oneType;
        pass->m_nLightType = D3DLIGHT_POINT;
        pass->m_nLightsPerIteration = c.perIteration;
        pass->m_nFirstLight = c.first;
        const uint64_t before = Device()->CountOf("DrawPrimitive");
        manager->GetDefaultVisitor().m_bIterateLights = true;
        manager->RenderRenderable(r, *pass, true, nullptr);
        EXPECT_EQ(Device()->CountOf("DrawPrimitive") - before, c.draws);
    }
}

TEST_F(SceneManagerTest, LightsReachingASphereIncludeTheExactRangeAndComeNearestFirst)
{
    std::vector<ref_ptr<dx::Light>> lights;
    auto add = [&](D3DLIGHTTYPE type, float z, float range) {
        lights.push_back(new dx::Light());
        dx::Light* l = lights.back().get();
        l->SetType(type);
        l->SetPosition(0, 0, z);
        l->SetRange(range);
        l->SetSceneManager(manager.get());
        return l;
    };
    dx::Light* edge = add(D3DLIGHT_POINT, -100, 10);   // 15 from the centre: radius 5 + range 10
    dx::Light* beyond = add(D3DLIGHT_POINT, -130, 10); // 15 the other way, but range 9.99
    beyond->SetRange(9.99f);
    dx::Light* near = add(D3DLIGHT_POINT, -110, 1);
    dx::Light* sun = add(D3DLIGHT_DIRECTIONAL, 0, 0);
    // Rendering fills the list of visible lights. All four are in it, so it is the sphere test
    // that drops beyond: 5 + 9.99 is less than 15.
    Render();
    ASSERT_EQ(manager->GetVisibleLights().size(), 4u);

    std::vector<dx::Light*> found;
    manager->FindLightsAffecting(D3DXVECTOR3(0, 0, -115), 5, found);
    // sun is directional, so it has no distance to fail on, and it comes first. near follows at a
    // distance of 5 and edge at 15, exactly on the limit.
    EXPECT_EQ(found, (std::vector<dx::Light*>{sun, near, edge}));
    for (auto& l : lights) l->SetSceneManager(nullptr);
}

TEST_F(SceneManagerTest, VisibleLightsAreKeptUntilALightChanges)
{
    ref_ptr<dx::Light> light = new dx::Light();
    light->SetType(D3DLIGHT_POINT);
    light->SetPosition(0, 0, -100);
    light->SetRange(5);
    light->SetSceneManager(manager.get());
    Render();
    EXPECT_EQ(manager->GetVisibleLights().size(), 1u);
    camera.SetPosition(0, 0, -1000); // the light is now behind the camera
    Render();
    EXPECT_EQ(manager->GetVisibleLights().size(), 1u) << "no light changed";
    light->SetRange(6);
    Render();
    EXPECT_EQ(manager->GetVisibleLights().size(), 0u);
    light->SetSceneManager(nullptr);
}

TEST_F(SceneManagerTest, SortingLightsKeepsEqualDistancesStableInShortRuns)
{
    std::vector<ref_ptr<dx::Light>> made;
    std::vector<dx::Light*> lights;
    const float distances[] = {5, 1, 3, 1, 9, 0, 2, 8};
    for (float d : distances) {
        made.push_back(new dx::Light());
        made.back()->m_fSquaredDistance = d;
        lights.push_back(made.back().get());
    }
    std::vector<dx::Light*> scratch;
    // Only the first four, 5 1 3 1, are sorted: the two ones from indexes 1 and 3 come out in that
    // order.
    dx::SortLightsByDistance(lights.data(), 4, scratch);
    EXPECT_EQ(lights[0], made[1].get());
    EXPECT_EQ(lights[1], made[3].get()) << "equal values keep their order below seven";
    // Eight lights are past the length up to which equal values keep their order, so only the
    // rising order is checked.
    dx::SortLightsByDistance(lights.data(), lights.size(), scratch);
    for (size_t i = 1; i < lights.size(); ++i)
        EXPECT_LE(lights[i - 1]->m_fSquaredDistance, lights[i]->m_fSquaredDistance);
}

TEST_F(SceneManagerTest, BoundingBoxesGoThroughTheLineBatch)
{
    ref_ptr<dx::SceneNode> node = new dx::SceneNode();
    node->SetFlag(dx::Node::FLAG_AUTO_BOUNDS, false);
    dx::AxisAlignedBox box;
    box.SetExtents(D3DXVECTOR3(0, 0, -60), D3DXVECTOR3(1, 1, -50));
    node->SetWorldBounds(box);
    node->SetFlag(dx::Node::FLAG_SHOW_BOUNDS, true);
    manager->GetRootNode()->AddChild(node.get());
    manager->SetShowBoundingBoxes(true);

    // Gives each lock of a vertex buffer as a pair of byte offset and flags.
    auto locks = [&] {
        std::vector<std::pair<double, double>> out;
        for (const auto& c : Device()->Calls())
            if (c.method == "IDirect3DVertexBuffer9::Lock") out.emplace_back(c.args[1], c.args[3]);
        return out;
    };
    Device()->ClearCalls();
    Render();
    EXPECT_EQ(locks(), (std::vector<std::pair<double, double>>{{0, double(D3DLOCK_DISCARD)}}));
    const auto& draws = Device()->Draws();
    ASSERT_FALSE(draws.empty());
    // A box has 12 edges, one line each.
    EXPECT_EQ(draws.back().primitiveCount, 12u);

    // 800 lines fill the buffer; the 801st draws what was batched and starts over at 0.
    auto& batch = manager->GetLineBatch();
    batch.Restart();
    Device()->ClearCalls();
    const dx::SceneManager::LineVertex line[2] = {{0, 0, -50, 0xFF}, {1, 1, -50, 0xFF}};
    for (int i = 0; i < 800; ++i) batch.Add(line, 2);
    const auto filled = locks();
    // Eight locks for 1600 vertices make 200 vertices a lock, so the last starts at vertex 1400,
    // at 16 bytes each. The first lock discards the old contents; the last promises not to
    // overwrite what the device may still be reading.
    ASSERT_EQ(filled.size(), 8u);
    EXPECT_EQ(filled.front(), (std::pair<double, double>{0, double(D3DLOCK_DISCARD)}));
    EXPECT_EQ(filled.back(), (std::pair<double, double>{1400 * 16, double(D3DLOCK_NOOVERWRITE)}));
    const uint64_t drawsBefore = Device()->CountOf("DrawPrimitive");
    batch.Add(line, 2);
    EXPECT_EQ(Device()->CountOf("DrawPrimitive"), drawsBefore + 1) << "what was batched is drawn first";
    EXPECT_EQ(locks().back(), (std::pair<double, double>{0, double(D3DLOCK_DISCARD)}));
    manager->GetLineBatch().Finish();
    manager->GetRootNode()->RemoveChild(node.get());
}

TEST_F(SceneManagerTest, CullingSkipsHiddenSubtreesMasksAndUnflaggedObjects)
{
    // Boxes in front of the camera (it looks down -z from the origin) and behind it.
    const dx::AxisAlignedBox ahead(D3DXVECTOR3(-1, -1, -60), D3DXVECTOR3(1, 1, -50));
    const dx::AxisAlignedBox behind(D3DXVECTOR3(-1, -1, 50), D3DXVECTOR3(1, 1, 60));
    std::vector<ref_ptr<dx::SceneNode>> nodes;
    std::vector<std::unique_ptr<Drawn>> drawn;
    // Adds a node with a fixed box and one object whose single renderable logs name. The
    // renderables sit behind unique_ptr because the entries keep their addresses while the vector
    // grows.
    auto node = [&](dx::SceneNode* parent, const dx::AxisAlignedBox& box, const char* name) {
        nodes.push_back(new dx::SceneNode());
        dx::SceneNode* n = nodes.back().get();
        n->SetFlag(dx::Node::FLAG_AUTO_BOUNDS, false);
        n->SetWorldBounds(box);
        parent->AddChild(n);
        drawn.push_back(std::make_unique<Drawn>(technique, name, &log));
        objects.push_back(new Queueing());
        objects.back()->entries = {{drawn.back().get(), 0, 500}};
        n->AttachObject(objects.back().get());
        return n;
    };
    dx::SceneNode* root = manager->GetRootNode();
    dx::SceneNode* visible = node(root, ahead, "visible");
    visible->GetFirstObject()->SetRenderFlags(0x38); // casts no shadows
    // The child lies in view but its parent does not, and a culled node takes its whole subtree
    // with it. The inactive node below does the same.
    dx::SceneNode* hidden = node(root, behind, "hidden");
    node(hidden, ahead, "under-hidden");
    dx::SceneNode* inactive = node(visible, ahead, "inactive");
    inactive->SetFlag(dx::Node::FLAG_ACTIVE, false);
    node(inactive, ahead, "under-inactive");
    dx::SceneNode* sky = node(root, ahead, "masked");
    // This box is in view, so the mask alone keeps the object out.
    sky->SetNodeMask(0x40000000u);
    node(visible, ahead, "flagged")->GetFirstObject()->SetRenderFlags(0x04);

    Render();
    EXPECT_EQ(log, "visible flagged ");

    queue.Clear(3);
    // The object of visible is left out now: its flags 0x38 do not contain the bit 0x04 that
    // flagged has.
    manager->FindVisibleObjects(true);
    size_t queued = 0;
    for (auto& [id, g] : queue.GetGroups())
        for (auto& [p, pg] : g->GetPriorityGroups()) {
            struct Count : dx::QueuedRenderableVisitor {
                bool VisitPass(dx::Pass*) override { return true; }
                void VisitRenderable(dx::Renderable* r) override { names += static_cast<Drawn*>(r)->name; }
                void EndPass() override {}
                std::string names;
            } count;
            pg->GetCollection(dx::QueuePriorityGroup::BASIC).Accept(count, 1);
            EXPECT_EQ(count.names, "flagged") << "only objects that cast shadows";
            ++queued;
        }
    // Without this count the loops could pass by finding no group at all.
    EXPECT_EQ(queued, 1u);

    log.clear();
    camera.SetPosition(0, 0, -1000); // nothing lies ahead now
    Render();
    EXPECT_EQ(log, "");
    // The fixture's objects outlive drawn, to which their entries point, so they are taken off the
    // scene before the renderables go.
    for (auto& n : nodes) n->DetachAllObjects();
}

} // namespace
