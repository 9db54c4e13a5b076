/*
 * Sorting is checked at two levels: the radix sorter on bare keys, and the render queue that files
 * renderables by group, priority and collection. Items with fixed distances go into the queue,
 * their technique's passes decide which collection they land in, and Trace turns a visit into a
 * string that can be compared whole. The fixture owns the materials, because the queue and the
 * items work with plain pointers. Tests that reuse the queue clear it between rounds.
 */
#include "program/scene/Camera.h"
#include "program/scene/Material.h"
#include "program/scene/RadixSorter.h"
#include "program/scene/RenderQueue.h"
#include "program/scene/Renderable.h"
#include "program/scene/Technique.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using util::ref_ptr;

// A renderable with a technique of its own and a fixed distance from any camera.
struct Item : dx::Renderable {
    Item(dx::Technique* t, float depth, std::string n) : technique(t), depth(depth), name(std::move(n)) {}
    dx::Technique* GetTechnique() override { return technique; }
    void GetRenderOperation(dx::RenderOperation&) override {}
    // The camera is ignored, so the sort order depends on the test's numbers alone.
    float GetSquaredViewDepth(dx::Camera&) override { return depth; }
    dx::Technique* technique;
    float depth;
    std::string name;
};

// Writes what it is shown as a line of words.
struct Trace : dx::QueuedRenderableVisitor {
    bool VisitPass(dx::Pass* p) override
    {
        log += "pass" + std::to_string(p->GetIndex()) + " ";
        return true;
    }
    void VisitRenderable(dx::Renderable* r) override
    {
        // The cast holds because these tests queue nothing but Items.
        log += static_cast<Item*>(r)->name + " ";
        // The name is logged before the throw, so the log shows which renderable was reached.
        if (throwAt == static_cast<Item*>(r)->name) throw std::runtime_error("draw");
    }
    void EndPass() override { log += "end "; }
    std::string log;
    std::string throwAt;
};

struct RenderQueueTest : ::testing::Test {
    ~RenderQueueTest() override
    {
        // The order matters: the queue lets go of the passes first, then the materials are
        // released, and passes waiting for deletion are processed last.
        queue.Clear(0);
        materials.clear();
        dx::ProcessPendingPasses();
    }
    dx::Technique* NewTechnique(int passes = 1)
    {
        // The vector's reference keeps the material, and with it the returned plain pointer,
        // alive. Its size numbers the names m0, m1 and so on.
        materials.push_back(new dx::Material(dx::NameKey("m" + std::to_string(materials.size()))));
        dx::Technique* t = materials.back()->CreateTechnique();
        for (int i = 0; i < passes; ++i) t->CreatePass();
        return t;
    }
    std::vector<ref_ptr<dx::Material>> materials;
    dx::RenderQueue queue;
    dx::Camera camera;
};

TEST(RadixSorterTest, RanksFollowTheKeyKind)
{
    // Float keys are handed over as their bit patterns, since the sorter takes 32-bit words.
    auto bits = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    };
    // A rank is the index of the key that belongs at that place. For -1, 2, -3, 0.5 the order is
    // -3, -1, 0.5, 2, so the ranks are 2, 0, 3, 1. Bit patterns of negative floats grow as the
    // value falls, so they need reversing, yet equal ones must stay in order.
    struct Case {
        const char* name;
        std::vector<uint32_t> keys;
        dx::RadixSorter::KeyKind kind;
        std::vector<uint32_t> ranks;
    } cases[] = {
        {"floats", {bits(-1.0f), bits(2.0f), bits(-3.0f), bits(0.5f)}, dx::RadixSorter::KEYS_FLOAT, {2, 0, 3, 1}},
        {"signed", {uint32_t(-1), 5, uint32_t(-7), 0}, dx::RadixSorter::KEYS_SIGNED, {2, 0, 3, 1}},
        {"unsigned", {uint32_t(-1), 5, uint32_t(-7), 0}, dx::RadixSorter::KEYS_UNSIGNED, {3, 1, 2, 0}},
        {"all negative floats", {bits(-1.0f), bits(-4.0f), bits(-2.0f)}, dx::RadixSorter::KEYS_FLOAT, {1, 2, 0}},
        {"equal negative floats keep their order",
         {bits(-2.0f), bits(-1.0f), bits(-2.0f)},
         dx::RadixSorter::KEYS_FLOAT,
         {0, 2, 1}},
        {"sorted", {1, 2, 2, 9}, dx::RadixSorter::KEYS_UNSIGNED, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new sorter for each case, because a sorter starts from the ranks of its previous sort.
        dx::RadixSorter sorter;
        sorter.Sort(c.keys.data(), uint32_t(c.keys.size()), c.kind);
        EXPECT_EQ(std::vector<uint32_t>(sorter.GetRanks(), sorter.GetRanks() + c.keys.size()), c.ranks);
    }
}

TEST(RadixSorterTest, KeepsThePreviousOrderAmongEqualKeysAndIgnoresEmptyInput)
{
    dx::RadixSorter sorter;
    // Null keys count as no input even with a size of 4.
    sorter.Sort(nullptr, 4, dx::RadixSorter::KEYS_UNSIGNED);
    EXPECT_EQ(sorter.GetSize(), 0u);
    const uint32_t first[] = {3, 1, 2, 0};
    sorter.Sort(first, 4, dx::RadixSorter::KEYS_UNSIGNED);
    EXPECT_TRUE(sorter.AreRanksValid());
    // Equal second keys keep the ranks of the first sort: 3, 1 then 2, 0.
    const uint32_t second[] = {5, 5, 7, 5};
    // Read in the old order 3, 1, 2, 0 the keys are 5, 5, 7, 5, so just index 2 moves to the end.
    sorter.Sort(second, 4, dx::RadixSorter::KEYS_UNSIGNED);
    EXPECT_EQ(std::vector<uint32_t>(sorter.GetRanks(), sorter.GetRanks() + 4), (std::vector<uint32_t>{3, 1, 0, 2}));
    // Already in rank order: the ranks stay as they are.
    const uint32_t third[] = {1, 1, 2, 0};
    // Read in the order 3, 1, 0, 2 these keys are 0, 1, 1, 2, which already ascend.
    sorter.Sort(third, 4, dx::RadixSorter::KEYS_UNSIGNED);
    EXPECT_EQ(std::vector<uint32_t>(sorter.GetRanks(), sorter.GetRanks() + 4), (std::vector<uint32_t>{3, 1, 0, 2}));
}

TEST_F(RenderQueueTest, FirstPassDecidesTransparency)
{
    // Blend values are D3DBLEND numbers. In these cases a pass counts as transparent when its
    // blend uses what is already in the target and at least one of the three depth and colour
    // flags is off. The plain copy, one and zero, ignores the target, so it stays opaque even
    // without depth write.
    struct Case {
        const char* name;
        int32_t source, dest;
        bool depthWrite, depthCheck, colourWrite;
        bool transparent;
    } cases[] = {
        {"alpha blend without depth write", 5, 6, false, true, true, true},
        {"alpha blend writing everything", 5, 6, true, true, true, false},
        {"dest colour onto zero", 9, 1, false, true, true, true},
        {"plain copy", 2, 1, false, true, true, false},
        {"inverse dest alpha onto zero, no colour", 8, 1, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dx::Technique* t = NewTechnique(2);
        // Just the first pass is set up; the second keeps its defaults and still has to follow it
        // into the same collection.
        dx::Pass* p = t->GetFirstPass();
        p->m_nSourceBlend = c.source;
        p->m_nDestBlend = c.dest;
        p->m_bDepthWrite = c.depthWrite;
        p->m_bDepthCheck = c.depthCheck;
        p->m_bColorWrite = c.colourWrite;
        Item item(t, 1, "x");
        // Emptied in each round, so the counts belong to this case alone.
        queue.Clear(0);
        queue.AddRenderable(&item);
        // Without further arguments a renderable lands in group 0 at priority 500.
        dx::QueuePriorityGroup& pg = *queue.GetGroup(0)->GetPriorityGroups().at(500);
        EXPECT_EQ(pg.GetCollection(dx::QueuePriorityGroup::TRANSPARENT).GetSortedList().size(),
                  c.transparent ? 2u : 0u);
        EXPECT_EQ(pg.GetCollection(dx::QueuePriorityGroup::BASIC).GetPassEntryCount(), c.transparent ? 0u : 2u);
    }
}

TEST_F(RenderQueueTest, OpaqueRenderablesAreVisitedOncePerPassAndPassesEndOnAThrow)
{
    dx::Technique* t = NewTechnique(2);
    Item a(t, 1, "A"), b(t, 2, "B");
    queue.AddRenderable(&a);
    queue.AddRenderable(&b);
    auto& basic = queue.GetGroup(0)->GetPriorityGroups().at(500)->GetCollection(dx::QueuePriorityGroup::BASIC);
    Trace trace;
    // Mode 1 goes pass by pass: both items share a technique, so each pass is set once and draws A
    // and B.
    basic.Accept(trace, 1);
    EXPECT_EQ(trace.log, "pass0 A B end pass1 A B end ");

    Trace throwing;
    throwing.throwAt = "A";
    EXPECT_THROW(basic.Accept(throwing, 1), std::runtime_error);
    // The open pass is ended even though drawing threw, and the second pass is never begun.
    EXPECT_EQ(throwing.log, "pass0 A end ");
    Trace none;
    // Mode 3 finds nothing to visit in this collection.
    basic.Accept(none, 3);
    EXPECT_EQ(none.log, "");
}

TEST_F(RenderQueueTest, GroupsAndPrioritiesAscendAndShadowsDependOnTheGroupId)
{
    dx::Technique* t = NewTechnique();
    Item a(t, 1, "A");
    // Priorities are unsigned. As a signed number 0x80000000 would be negative and come before
    // 600.
    queue.AddRenderable(&a, 950, 0x80000000u);
    queue.AddRenderable(&a, 950, 600);
    queue.AddRenderable(&a, -900, 500);
    std::vector<int32_t> ids;
    for (auto& [id, g] : queue.GetGroups()) ids.push_back(id);
    // Group 0 is there although nothing was added to it.
    EXPECT_EQ(ids, (std::vector<int32_t>{-900, 0, 950}));
    std::vector<uint32_t> priorities;
    for (auto& [p, g] : queue.GetGroup(950)->GetPriorityGroups()) priorities.push_back(p);
    EXPECT_EQ(priorities, (std::vector<uint32_t>{600, 0x80000000u}));
    EXPECT_FALSE(queue.GetGroup(-900)->m_bShadowsEnabled);
    // Groups 900, 899 and -899 were not filled above; asking for them yields a group all the same.
    // The ids were collected earlier, so these do not disturb that check. Shadows are off at 900
    // on either side of zero and on one step inside.
    EXPECT_FALSE(queue.GetGroup(900)->m_bShadowsEnabled);
    EXPECT_TRUE(queue.GetGroup(899)->m_bShadowsEnabled);
    EXPECT_TRUE(queue.GetGroup(-899)->m_bShadowsEnabled);
}

TEST_F(RenderQueueTest, SplitFlagsRouteOpaquePassesWhileShadowsAreOn)
{
    dx::Technique* t = NewTechnique();
    t->GetMaterial()->m_bSeparateCollection = false; // receives no shadows
    Item a(t, 1, "A");
    // Set before the renderables are added, since adding one already files its passes.
    queue.SetSplitFlags(dx::RenderQueue::SPLIT_NON_RECEIVERS);
    queue.AddRenderable(&a, 0, 500);
    queue.AddRenderable(&a, 950, 500);
    auto& shadowed = *queue.GetGroup(0)->GetPriorityGroups().at(500);
    auto& overlay = *queue.GetGroup(950)->GetPriorityGroups().at(500);
    EXPECT_EQ(shadowed.GetCollection(dx::QueuePriorityGroup::NON_RECEIVERS).GetPassEntryCount(), 1u);
    EXPECT_EQ(shadowed.GetCollection(dx::QueuePriorityGroup::BASIC).GetPassEntryCount(), 0u);
    EXPECT_EQ(overlay.GetCollection(dx::QueuePriorityGroup::BASIC).GetPassEntryCount(), 1u) << "no shadows in 950";
}

TEST_F(RenderQueueTest, ClearingKeepsStructureAboveLevelZeroAndDropsDeadPasses)
{
    dx::Technique* t = NewTechnique(2);
    Item a(t, 1, "A");
    queue.AddRenderable(&a, 200, 500);
    auto& basic = queue.GetGroup(200)->GetPriorityGroups().at(500)->GetCollection(dx::QueuePriorityGroup::BASIC);
    // Level 3 empties the pass entries but keeps them, so the reference to the collection stays
    // valid. After the level 0 clear below it must not be used again.
    queue.Clear(3);
    ASSERT_EQ(basic.GetPassEntryCount(), 2u) << "entries stay, empty";
    Trace trace;
    basic.Accept(trace, 1);
    EXPECT_EQ(trace.log, "") << "empty entries are skipped";

    // The next clear has to drop this pass's entry and also leave the list of deleted passes
    // empty.
    t->GetPass(1)->Destroy();
    queue.Clear(3);
    EXPECT_EQ(basic.GetPassEntryCount(), 1u) << "the dead pass's entry left before the pass was freed";
    EXPECT_EQ(g_pDeletedPasses, nullptr);

    queue.Clear(0);
    // A full clear leaves group 0 behind, without priority groups.
    EXPECT_EQ(queue.GetGroups().size(), 1u);
    EXPECT_EQ(queue.GetGroups().begin()->first, 0);
    EXPECT_TRUE(queue.GetGroup(0)->GetPriorityGroups().empty());
}

TEST_F(RenderQueueTest, TransparentRenderablesComeFarthestFirst)
{
    for (size_t n : {size_t(3), size_t(12), size_t(26)}) {
        SCOPED_TRACE(n);
        queue.Clear(0);
        std::vector<Item> items;
        // The queue is given pointers into this vector, so it must not reallocate; the items are
        // queued after the last one is in place.
        items.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            dx::Technique* t = NewTechnique(2);
            // Destination blend 6 without depth write makes the technique transparent.
            t->GetFirstPass()->m_nDestBlend = 6;
            t->GetFirstPass()->m_bDepthWrite = false;
            // Distances shuffled; the last two share one.
            const float depth = i + 2 == n ? float((n - 1) * 7 % n) : float(i * 7 % n);
            // 7 shares no factor with 3, 12 or 26, so i * 7 % n gives each i its own distance.
            // With n = 12, items 10 and 11 both get 77 % 12 = 5.
            items.emplace_back(t, depth, std::to_string(i));
        }
        for (auto& item : items) queue.AddRenderable(&item);
        auto& pg = *queue.GetGroup(0)->GetPriorityGroups().at(500);
        pg.Sort(camera);
        const auto& list = pg.GetCollection(dx::QueuePriorityGroup::TRANSPARENT).GetSortedList();
        // Transparent lists hold one entry for each renderable and pass, hence 2 * n.
        ASSERT_EQ(list.size(), 2 * n);
        for (size_t i = 1; i < list.size(); ++i) {
            const float before = list[i - 1].first->GetSquaredViewDepth(camera);
            const float after = list[i].first->GetSquaredViewDepth(camera);
            ASSERT_GE(before, after) << i;
            // Where neighbours belong to the same renderable, the distance ties and the pass hash
            // decides.
            if (list[i - 1].first == list[i].first) {
                EXPECT_LT(list[i - 1].second->GetHash(), list[i].second->GetHash()) << "passes of one renderable";
            }
        }
    }
}

TEST_F(RenderQueueTest, EqualDistanceAndPassKeepsInsertionOrder)
{
    dx::Technique* t = NewTechnique();
    t->GetFirstPass()->m_nDestBlend = 6;
    t->GetFirstPass()->m_bDepthWrite = false;
    // One technique and one distance make all sort keys equal, so nothing but a stable sort keeps
    // A, B, C.
    Item a(t, 4, "A"), b(t, 4, "B"), c(t, 4, "C");
    for (Item* i : {&a, &b, &c}) queue.AddRenderable(i);
    auto& pg = *queue.GetGroup(0)->GetPriorityGroups().at(500);
    pg.Sort(camera);
    Trace trace;
    // Mode 2 walks the sorted list forwards and mode 4 backwards. Each entry opens and ends its
    // own pass, although the pass is the same one.
    pg.GetCollection(dx::QueuePriorityGroup::TRANSPARENT).Accept(trace, 2);
    EXPECT_EQ(trace.log, "pass0 A end pass0 B end pass0 C end ");
    Trace backwards;
    pg.GetCollection(dx::QueuePriorityGroup::TRANSPARENT).Accept(backwards, 4);
    EXPECT_EQ(backwards.log, "pass0 C end pass0 B end pass0 A end ");
}

} // namespace
