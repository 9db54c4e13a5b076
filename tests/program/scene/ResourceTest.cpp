/*
 * Checks the lifetime and loading of named resources, alone, in groups and under a manager. Two
 * counts are kept apart: references decide when an object is destroyed, while the use count
 * decides when it is loaded and unloaded. Groups hold references and give an order for loading,
 * and the manager finds a living resource by its name. The tests follow this through a log of load
 * calls and a static count of living objects, which is shared by the tests in the process.
 */
#include "program/scene/Resource.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/ResourceManager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Logs its loading and counts the living.
class TestResource : public dx::Resource {
public:
    TestResource(const dx::NameKey& key, int order, std::vector<std::string>* log = nullptr,
                 dx::ResourceLoader* loader = nullptr)
        : dx::Resource(key, loader), m_order(order), m_log(log)
    {
        ++alive;
    }
    ~TestResource() override { --alive; }
    int GetLoadingOrder() const override { return m_order; }

    // Carries over from one test to the next, so tests that need an exact count set it to 0 first
    // or rely on earlier ones having destroyed their resources.
    static inline int alive = 0;
    bool failLoad = false;

protected:
    void LoadImpl() override
    {
        // Throws before logging, so a failed load leaves no line in the log.
        if (failLoad) throw std::runtime_error("no file");
        if (m_log) m_log->push_back("load " + GetName());
    }
    void UnloadImpl() override
    {
        if (m_log) m_log->push_back("unload " + GetName());
    }

private:
    int m_order;
    std::vector<std::string>* m_log;
};

// Writes down the reload flag with the name, which shows whether a call came from a first load or
// from Reload.
class LoggingLoader : public dx::ResourceLoader {
public:
    void LoadResource(dx::Resource* resource, bool reload) override
    {
        log.push_back(resource->GetName() + (reload ? " reload" : " load"));
    }
    std::vector<std::string> log;
};

TEST(Resources, NameKeysOfTheEngine)
{
    EXPECT_EQ(dx::HashName("Default"), 0x3A00B605u);
    EXPECT_EQ(dx::HashName("Internal"), 0x627AC167u);
    // By hand: 0 * 17 + 65 - 32 = 33, which is 0x21; the upper 16 bits are zero, so the final fold
    // changes nothing.
    EXPECT_EQ(dx::HashName("A"), 0x21u);
    // Every length, bytes above 127 taken as negative, the name ending at a NUL:
    // against the rule byte by byte.
    auto rule = [](std::string_view name) {
        uint32_t h = 0;
        for (const char c : name) {
            if (c == 0) break;
            // The arithmetic wraps at 32 bits. The byte 0xE4 counts as -28, so as a first
            // character it gives -60, or 0xFFFFFFC4, which folds to 0xFFFF003B.
            h = h * 17u + uint32_t(int32_t(static_cast<signed char>(c))) - 32u;
        }
        return h ^ (h >> 16);
    };
    std::string name;
    for (int n = 0; n < 21; ++n) {
        // The name grows by one byte per pass, from 1 to 21 bytes, with 0xE4 at positions 0, 3, 6
        // and so on and letters between.
        name.push_back(char(n % 3 == 0 ? 0xE4 : 'a' + n));
        EXPECT_EQ(dx::HashName(name), rule(name)) << n;
    }
    // The explicit length, 8 + 1 + 4 = 13, keeps the NUL and the tail in the string. Without it
    // the constructor would stop at the NUL and the check would compare two equal names.
    const std::string withNul("wheel_lf\0tail", 13);
    EXPECT_EQ(dx::HashName(withNul), dx::HashName("wheel_lf"));
}

TEST(Resources, UseCountLoadsOnceAndUnloadsAtZero)
{
    std::vector<std::string> log;
    util::ref_ptr<TestResource> r = new TestResource(dx::NameKey("tex"), 75, &log);
    EXPECT_FALSE(r->IsManual());
    // Load and Unload return the new use count. Only the step from 0 to 1 runs LoadImpl, so the
    // second call adds a use but no log line.
    EXPECT_EQ(r->Load(), 1u);
    EXPECT_EQ(r->Load(), 2u);
    EXPECT_EQ(r->Unload(), 1u);
    EXPECT_EQ(log, (std::vector<std::string>{"load tex"}));
    // Reload unloads and loads once each while the use count stays at 1.
    r->Reload();
    EXPECT_EQ(r->GetUseCount(), 1u);
    EXPECT_EQ(r->Unload(), 0u);
    // At zero the count stays at zero instead of wrapping, and UnloadImpl does not run again.
    EXPECT_EQ(r->Unload(), 0u);
    r->Reload(); // not loaded: nothing
    EXPECT_EQ(log, (std::vector<std::string>{"load tex", "unload tex", "load tex", "unload tex"}));

    r->failLoad = true;
    EXPECT_THROW(r->Load(), std::runtime_error);
    // The exception must not leave a use behind, or the resource would pass for loaded.
    EXPECT_EQ(r->GetUseCount(), 0u);
}

TEST(Resources, ALoaderLoadsAndReloadsInPlaceOfTheResource)
{
    LoggingLoader loader;
    util::ref_ptr<TestResource> r = new TestResource(dx::NameKey("font"), 100, nullptr, &loader);
    EXPECT_TRUE(r->IsManual());
    r->Load();
    r->Load();
    // With a loader, a reload is a single call with the flag set, not an unload followed by a
    // load. The second Load above only raises the use count, hence two log lines.
    r->Reload();
    EXPECT_EQ(loader.log, (std::vector<std::string>{"font load", "font reload"}));
}

TEST(Resources, LiveListIsNewestFirst)
{
    util::ref_ptr<TestResource> a = new TestResource(dx::NameKey("a"), 100);
    util::ref_ptr<TestResource> b = new TestResource(dx::NameKey("b"), 100);
    {
        // A new resource goes to the front of the list and its destructor takes it out, so b is
        // first again after this scope.
        util::ref_ptr<TestResource> c = new TestResource(dx::NameKey("c"), 100);
        EXPECT_EQ(dx::Resource::GetFirstLive(), c.get());
        EXPECT_EQ(c->GetNextLive(), b.get());
    }
    EXPECT_EQ(dx::Resource::GetFirstLive(), b.get());
    EXPECT_EQ(b->GetNextLive(), a.get());
}

TEST(Resources, GroupsListByLoadingOrderAndLoadInThatOrder)
{
    std::vector<std::string> log;
    dx::ResourceGroupManager groups;
    dx::ResourceGroup* g = groups.GetGroup(dx::NameKey("car1"));
    // The group keeps the references to these bare pointers. Order 75 comes before 100, and the
    // two resources with 100 stay in the order they were added.
    g->Add(new TestResource(dx::NameKey("material"), 100, &log));
    g->Add(new TestResource(dx::NameKey("texture"), 75, &log));
    g->Add(new TestResource(dx::NameKey("mesh"), 100, &log));
    EXPECT_EQ(g->GetCount(), 3u);
    std::vector<std::string> names;
    for (dx::Resource* r = g->GetFirst(); r; r = dx::ResourceGroup::GetNext(r)) names.push_back(r->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"texture", "material", "mesh"}));
    g->LoadAll();
    EXPECT_EQ(log, (std::vector<std::string>{"load texture", "load material", "load mesh"}));

    // Remove lets go of the group's reference; null does nothing.
    dx::Resource* texture = g->GetFirst();
    g->Remove(nullptr);
    // The group held the sole reference, so this destroys the resource and the pointer must not be
    // used afterwards.
    texture->RemoveFromGroup();
    EXPECT_EQ(g->GetCount(), 2u);
    EXPECT_EQ(TestResource::alive, 2);
}

TEST(Resources, DestroyingGroups)
{
    TestResource::alive = 0;
    dx::ResourceGroupManager groups;
    EXPECT_EQ(dx::g_pResourceGroupManager, &groups);
    dx::ResourceGroup* def = groups.GetDefaultGroup();
    EXPECT_EQ(def->GetKey().GetName(), "Default");
    EXPECT_EQ(groups.GetDefaultGroup(), def);
    EXPECT_EQ(groups.GetInternalGroup()->GetKey().GetHash(), 0x627AC167u);
    def->Add(new TestResource(dx::NameKey("ground"), 100));
    util::ref_ptr<TestResource> held = new TestResource(dx::NameKey("overlay"), 100);
    // This resource now has two references, the group's and the test's, while "ground" has the
    // group's alone.
    def->Add(held.get());

    groups.DestroyGroup(dx::NameKey("no such group"));
    groups.DestroyGroup(dx::NameKey("Default"));
    // What nobody else held is gone; what is held lives on without a group.
    EXPECT_EQ(TestResource::alive, 1);
    EXPECT_EQ(held->GetGroup(), nullptr);
    dx::ResourceGroup* fresh = groups.GetDefaultGroup();
    EXPECT_EQ(fresh->GetCount(), 0u);
    // These are the internal group and the new default one; the unknown name above created none.
    EXPECT_EQ(groups.GetGroupCount(), 2u);

    struct Queue : dx::RenderQueueClearer {
        void Clear(int level) override { levels.push_back(level); }
        std::vector<int> levels;
    } queue;
    groups.SetRenderQueue(&queue);
    groups.DestroyAllGroups();
    EXPECT_EQ(groups.GetGroupCount(), 0u);
    EXPECT_EQ(queue.levels, std::vector<int>{0});
    EXPECT_NE(groups.GetInternalGroup(), nullptr);
    // The queue is declared after the manager and destroyed before it, so the manager must let go
    // of the pointer here.
    groups.SetRenderQueue(nullptr);
}

TEST(Resources, TheManagerDestructorClearsTheGlobal)
{
    {
        dx::ResourceGroupManager groups;
        groups.GetGroup(dx::NameKey("x"))->Add(new TestResource(dx::NameKey("r"), 100));
    }
    EXPECT_EQ(dx::g_pResourceGroupManager, nullptr);
}

TEST(Resources, ManagerGivesOneResourcePerName)
{
    TestResource::alive = 0;
    dx::ResourceGroupManager groups;
    dx::ResourceManager manager;
    int made = 0;
    // The order is captured by value because the parameter is gone once make returns; the counter
    // is captured by reference so that calls add up.
    auto make = [&](int order) {
        return [&made, order](const dx::NameKey& key) {
            ++made;
            return new TestResource(key, order);
        };
    };
    dx::ResourceGroup* first = groups.GetGroup(dx::NameKey("first"));
    util::ref_ptr<TestResource> a = manager.GetOrCreate<TestResource>("wall", first, make(75));
    // Another group and other arguments: the same object, untouched.
    util::ref_ptr<TestResource> b =
        manager.GetOrCreate<TestResource>("wall", groups.GetGroup(dx::NameKey("second")), make(100));
    EXPECT_EQ(a, b);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(a->GetGroup(), first);
    EXPECT_EQ(a->GetLoadingOrder(), 75);
    EXPECT_EQ(a->GetManager(), &manager);
    EXPECT_EQ(manager.Find("wall"), a.get());

    // Once destroyed, the name is free again.
    a = nullptr;
    b = nullptr;
    // The group's reference is the last one after a and b were cleared. Dropping it destroys the
    // resource, which also frees its name in the manager.
    first->Clear();
    EXPECT_EQ(TestResource::alive, 0);
    EXPECT_EQ(manager.Find("wall"), nullptr);
    util::ref_ptr<TestResource> c = manager.GetOrCreate<TestResource>("wall", nullptr, make(100));
    EXPECT_EQ(made, 2);
    EXPECT_EQ(c->GetLoadingOrder(), 100);
}

TEST(Resources, AResourceMayOutliveItsManager)
{
    util::ref_ptr<TestResource> kept;
    {
        dx::ResourceManager manager;
        kept = manager.GetOrCreate<TestResource>("sky", nullptr,
                                                 [](const dx::NameKey& key) { return new TestResource(key, 75); });
    }
    // The manager must clear this back pointer when it dies, or the resource would be left
    // pointing to a destroyed object.
    EXPECT_EQ(kept->GetManager(), nullptr);
}

TEST(Resources, AFailedCreationLeavesNoEntry)
{
    TestResource::alive = 0;
    dx::ResourceManager manager;
    auto make = [](const dx::NameKey& key) { return new TestResource(key, 100); };
    // The last argument runs on the resource just made. When it throws, the exception reaches the
    // caller, the new object is destroyed and its name is not kept.
    EXPECT_THROW(manager.GetOrCreate<TestResource>("broken", nullptr, make,
                                                   [](TestResource&) { throw std::runtime_error("bad"); }),
                 std::runtime_error);
    EXPECT_EQ(manager.GetCount(), 0u);
    EXPECT_EQ(TestResource::alive, 0);
    EXPECT_EQ(manager.Find("broken"), nullptr);
}

} // namespace
