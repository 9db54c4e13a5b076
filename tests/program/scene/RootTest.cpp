/*
 * Tests the averaging of frame times and the frame loop built on it. A root publishes itself and
 * its managers through global pointers for as long as it lives, so the tests make one locally and
 * look at the globals inside and after its scope. A frame asks the listeners whether it may start,
 * updates the targets marked for it, then tells the listeners about the end. The fixture's manual
 * clock makes the measured intervals exact.
 */
#include "program/scene/Root.h"

#include "platform/fw/Clock.h"
#include "program/scene/RenderTarget.h"
#include "program/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(FrameTimeRingTest, AveragesTheIntervalsWithinTheWindow)
{
    struct Push {
        uint32_t stamp;
        double seconds;
    };
    struct Case {
        const char* name;
        uint32_t window;
        std::vector<Push> pushes;
        uint32_t count; // stamps kept at the end
    } cases[] = {
        {"window 0 keeps the last interval", 0, {{0, 0.0}, {10, 0.010}, {20, 0.010}, {35, 0.015}}, 2},
        {"uneven intervals are averaged", 50, {{0, 0.0}, {10, 0.010}, {40, 0.020}, {45, 0.015}}, 4},
        {"a pause, then frames again",
         50,
         {{0, 0}, {10, 0.01}, {20, 0.01}, {30, 0.01}, {40, 0.01}, {50, 0.01}, {60, 0.01}, {1060, 1.0}, {1070, 0.010}},
         2},
        {"stamps wrap around", 0, {{0xFFFFFFFAu, 0.0}, {4, 0.010}}, 2},
    };
    // Push returns the span between oldest and newest kept stamp, divided by the number of
    // intervals, in seconds. For 0, 10, 40, 45 that is 45 ms / 3 = 0.015. Old stamps leave when
    // they fall outside the window, but two remain even if their gap is longer: after the pause 60
    // and 1060 give 1.0. Across the wrap, 4 - 0xFFFFFFFA is 10 in unsigned arithmetic.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dx::FrameTimeRing ring;
        for (const Push& p : c.pushes) EXPECT_DOUBLE_EQ(ring.Push(p.stamp, c.window), p.seconds) << p.stamp;
        EXPECT_EQ(ring.GetCount(), c.count);
    }

    // Frames at i * i ms: after 150 of them the ring keeps the last 100 and averages 99 intervals.
    dx::FrameTimeRing ring;
    double last = 0;
    // The window is far longer than the last stamp, 149 * 149 = 22201, so only the capacity drops
    // stamps. Those of frames 50 to 149 remain: (22201 - 2500) / 99 is 199 ms.
    for (uint32_t i = 0; i < 150; ++i) last = ring.Push(i * i, 1000000);
    EXPECT_EQ(ring.GetCount(), 100u);
    EXPECT_DOUBLE_EQ(last, double(149 * 149 - 50 * 50) / (99 * 1000.0));
}

// Counts its calls; can veto the start or refuse the end.
struct Counting : dx::FrameListener {
    bool OnFrameStarted(const dx::FrameEvent& e) override
    {
        // Counted before the answer, so a listener that vetoes has still been started once.
        ++started;
        lastSinceFrame = e.m_dTimeSinceLastFrame;
        return !veto;
    }
    bool OnFrameEnded(const dx::FrameEvent&) override
    {
        ++ended;
        return !refuseEnd;
    }
    int started = 0, ended = 0;
    double lastSinceFrame = -1;
    bool veto = false, refuseEnd = false;
};

// The tests never hand it to the root: constructing it while a root lives is enough to have it
// updated with the frame. It draws nothing and so needs no device objects.
struct AutoTarget : dx::RenderTarget {
    AutoTarget() : dx::RenderTarget(1) { m_bAutoUpdate = true; }
    void Update(bool) override { ++updates; }
    void CreateDeviceObjects() override {}
    void ReleaseDeviceObjects() override {}
    int updates = 0;
};

// Time stands still for the whole test unless the test advances this clock.
struct RootTest : ::testing::Test {
    fw::ScopedManualClock clock;
};

TEST_F(RootTest, PublishesItsMembersAndClearsThemAgain)
{
    {
        dx::Root root;
        EXPECT_EQ(g_pRoot, &root);
        EXPECT_NE(g_pRenderQueue, nullptr);
        EXPECT_NE(g_pRenderSystem, nullptr);
        EXPECT_NE(dx::g_pHardwareBuffers, nullptr);
        EXPECT_NE(dx::g_pResourceGroupManager, nullptr);
        EXPECT_NE(g_pMaterialManager, nullptr);
        EXPECT_NE(g_pTextureManager, nullptr);
        EXPECT_NE(g_pFontManager, nullptr);
        EXPECT_NE(g_pMeshManager, nullptr);
        EXPECT_NE(g_pFrameTime, nullptr);
        EXPECT_NE(g_pOverlayManager, nullptr);
        {
            // Scene managers enter the root's list when constructed, newest first, and leave it
            // when destroyed.
            dx::SceneManager a, b;
            EXPECT_EQ(root.GetSceneManagerCount(), 2);
            EXPECT_EQ(root.GetFirstSceneManager(), &b);
            EXPECT_EQ(b.GetNextManager(), &a);
        }
        EXPECT_EQ(root.GetSceneManagerCount(), 0);
        EXPECT_EQ(root.GetFirstSceneManager(), nullptr);
    }
    // The pointers have different types, so they are cast to one common type to fit in a single
    // list.
    for (const void* p : {static_cast<const void*>(g_pRoot), static_cast<const void*>(g_pRenderQueue),
                          static_cast<const void*>(g_pRenderSystem), static_cast<const void*>(dx::g_pHardwareBuffers),
                          static_cast<const void*>(dx::g_pResourceGroupManager),
                          static_cast<const void*>(g_pMaterialManager), static_cast<const void*>(g_pTextureManager),
                          static_cast<const void*>(g_pFontManager), static_cast<const void*>(g_pMeshManager),
                          static_cast<const void*>(g_pFrameTime), static_cast<const void*>(g_pOverlayManager)})
        EXPECT_EQ(p, nullptr);
}

TEST_F(RootTest, FramesPassTheTimeBetweenThemAndScaleIt)
{
    dx::Root root;
    Counting listener;
    root.AddFrameListener(&listener);
    root.AddFrameListener(&listener);
    // The scale affects the shared frame time, not the listeners: after 10 ms they get 0.010,
    // while the frame time records 0.020.
    g_pFrameTime->m_dTimeScale = 2.0;
    EXPECT_TRUE(root.RenderOneFrame());
    EXPECT_EQ(listener.lastSinceFrame, 0.0) << "one stamp";
    clock.clock.Advance(10);
    EXPECT_TRUE(root.RenderOneFrame());
    EXPECT_DOUBLE_EQ(listener.lastSinceFrame, 0.010);
    EXPECT_EQ(listener.started, 2) << "registered once";
    EXPECT_DOUBLE_EQ(g_pFrameTime->m_dLastFrameTime, 0.020);
    EXPECT_DOUBLE_EQ(g_pFrameTime->m_dTotalTime, 0.020);
    EXPECT_EQ(root.GetFrameCount(), 2u);

    // Dropping the old stamps leaves the next frame with a single one, so the 500 ms pause does
    // not show up as an interval.
    root.ResetFrameStatistics();
    clock.clock.Advance(500);
    root.RenderOneFrame();
    EXPECT_EQ(listener.lastSinceFrame, 0.0) << "the rings start over";
    root.RemoveFrameListener(&listener);
    // Removing a listener that is no longer registered does nothing. The count ends at 3: two
    // frames before the reset and one after it.
    root.RemoveFrameListener(&listener);
    root.RenderOneFrame();
    EXPECT_EQ(listener.started, 3);
}

TEST_F(RootTest, AVetoStopsTheFrameAndEndsOnlyThoseStartedBefore)
{
    dx::Root root;
    AutoTarget* target = new AutoTarget();
    // The vector gets its full size before pointers to its elements are registered, because
    // growing it later would move them.
    std::vector<Counting> listeners(5);
    listeners[2].veto = true;
    for (auto& l : listeners) root.AddFrameListener(&l);
    EXPECT_FALSE(root.RenderOneFrame());
    EXPECT_EQ(target->updates, 0);
    EXPECT_EQ(listeners[2].ended, 0) << "the vetoing listener hears no end";
    int started = 0;
    for (auto& l : listeners) {
        // The check does not assume the order in which listeners are called: whoever was started
        // must have been ended equally often, except the one that vetoed.
        EXPECT_EQ(l.ended, &l == &listeners[2] ? 0 : l.started) << "ended exactly those started before";
        started += l.started;
    }
    EXPECT_GE(started, 1);

    listeners[2].veto = false;
    listeners[4].refuseEnd = true;
    for (auto& l : listeners) l.ended = 0;
    // A refused end makes the result false, but the target has been updated by then and the
    // remaining listeners are still told.
    EXPECT_FALSE(root.RenderOneFrame()) << "one refused end";
    EXPECT_EQ(target->updates, 1);
    for (auto& l : listeners) EXPECT_EQ(l.ended, 1) << "every listener hears the end";
    // The test owns the target and deletes it while the root still exists.
    delete target;
}

} // namespace

#include <GL/glu.h>

namespace {

// Counts the vertices the tessellator hands out as plain triangles.
struct TriangleCount {
    int vertices = 0;
    static void Edge(GLboolean) {}
    // The first pointer is the one given with the vertex, the second the one given to
    // gluTessBeginPolygon, which is how a static function reaches the counter.
    static void Vertex(void* data, void* polygon) { static_cast<TriangleCount*>(polygon)->vertices += data ? 1 : 0; }
};

TEST_F(RootTest, TheSharedTessellatorTriangulatesAPolygon)
{
    {
        dx::Root root;
        ASSERT_NE(g_pTessellator, nullptr);
        GLUtesselator* tess = g_pTessellator->Get();
        TriangleCount count;
        // An edge-flag callback makes GLU hand out separate triangles.
        gluTessCallback(tess, GLU_TESS_EDGE_FLAG, reinterpret_cast<void (*)()>(&TriangleCount::Edge));
        // The _DATA form of the callback is needed because the plain one does not pass the polygon
        // pointer.
        gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<void (*)()>(&TriangleCount::Vertex));
        GLdouble square[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        gluTessBeginPolygon(tess, &count);
        gluTessBeginContour(tess);
        // The same array serves as coordinates and as vertex data. GLU keeps these pointers until
        // gluTessEndPolygon, so the square must live that long.
        for (auto& p : square) gluTessVertex(tess, p, p);
        gluTessEndContour(tess);
        gluTessEndPolygon(tess);
        EXPECT_EQ(count.vertices, 6) << "a square is two triangles";
    }
    EXPECT_EQ(g_pTessellator, nullptr);
}

} // namespace
