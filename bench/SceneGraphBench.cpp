// The scene tree's world matrices brought up to date (after every node moved,
// and with nothing moved) on a tree of 10,000 nodes six levels deep, and
// by-name lookups in a resource manager of 10,000 resources; each beside a
// plain loop over the same data in the same run.
#include "program/scene/Resource.h"
#include "program/scene/ResourceManager.h"
#include "program/scene/SceneNode.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Node i hangs below node (i - 1) / kBranching, a rule that both the scene tree and the plain
// arrays follow, so going through the indices upwards meets parents first. The two tree benchmarks
// run the same UpdateAll and differ in whether MoveAll has shifted the nodes, untimed, before it.
// The two lookup benchmarks ask for the same names in the same scattered order, one in a
// ResourceManager, the other in an unordered_map.
constexpr int kNodes = 10000;
// Levels 0 to 5 hold 1 + 5 + 25 + 125 + 625 + 3125 = 3906 nodes; the other 6094 are on level 6.
constexpr int kBranching = 5; // levels 0 to 6

// Nodes 1 to 5 give 0 and node 6 gives 1. Node 0 also gives 0, since -1 / 5 truncates to 0, so
// callers must leave the root out.
int Parent(int i)
{
    return (i - 1) / kBranching;
}

// A turn about z, with the offset in the last row as D3DX expects. Node 8 with shift 0 sits at (1,
// 8, 0.5) from its parent.
D3DXMATRIX LocalMatrix(int i, float shift)
{
    D3DXMATRIX m;
    D3DXMatrixRotationZ(&m, 0.001f * float(i));
    m.m[3][0] = float(i % 7) + shift;
    m.m[3][1] = float(i % 11);
    m.m[3][2] = 0.5f;
    return m;
}

// Parents come before their children.
struct Tree {
    Tree()
    {
        nodes.reserve(kNodes);
        for (int i = 0; i < kNodes; ++i) {
            util::ref_ptr<dx::SceneNode> n = new dx::SceneNode;
            n->SetLocalMatrix(LocalMatrix(i, 0));
            if (i > 0) nodes[size_t(Parent(i))]->AddChild(n.get());
            nodes.push_back(n);
        }
    }
    void UpdateAll()
    {
        for (auto& n : nodes) benchmark::DoNotOptimize(&n->GetWorldMatrix());
    }
    // Uses the offsets of LocalMatrix, so shift 0 puts the nodes back where they were built.
    void MoveAll(float shift)
    {
        for (int i = 0; i < kNodes; ++i) nodes[size_t(i)]->SetPosition(float(i % 7) + shift, float(i % 11), 0.5f);
    }
    std::vector<util::ref_ptr<dx::SceneNode>> nodes;
};

void BM_WorldMatricesAfterEveryNodeMoved(benchmark::State& state)
{
    Tree tree;
    tree.UpdateAll();
    float shift = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Alternates between 1 and 0, so a pass never sets the positions the nodes already have.
        shift = shift == 0 ? 1.0f : 0.0f;
        tree.MoveAll(shift);
        state.ResumeTiming();
        tree.UpdateAll();
    }
}
BENCHMARK(BM_WorldMatricesAfterEveryNodeMoved)->Unit(benchmark::kMillisecond);

void BM_WorldMatricesNothingMoved(benchmark::State& state)
{
    Tree tree;
    // The first calculation happens here, outside the timing.
    tree.UpdateAll();
    for (auto _ : state) tree.UpdateAll();
}
BENCHMARK(BM_WorldMatricesNothingMoved)->Unit(benchmark::kMillisecond);

// The same products over plain arrays, parents first.
void BM_PlainLoopWorldMatrices(benchmark::State& state)
{
    std::vector<D3DXMATRIX> local(kNodes), world(kNodes);
    for (int i = 0; i < kNodes; ++i) local[size_t(i)] = LocalMatrix(i, 0);
    for (auto _ : state) {
        world[0] = local[0];
        // Starts at 1 because the root has no parent, and counts upwards so that the parent's
        // world matrix is ready.
        for (int i = 1; i < kNodes; ++i)
            D3DXMatrixMultiply(&world[size_t(i)], &local[size_t(i)], &world[size_t(Parent(i))]);
        benchmark::DoNotOptimize(world.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainLoopWorldMatrices)->Unit(benchmark::kMillisecond);

class BenchResource : public dx::Resource {
public:
    explicit BenchResource(const dx::NameKey& key) : dx::Resource(key, nullptr) {}

protected:
    void LoadImpl() override {}
    void UnloadImpl() override {}
};

constexpr int kResources = 10000;
// A million lookups per iteration make the reported milliseconds read as nanoseconds per lookup.
constexpr int kLookups = 1000000;

std::vector<std::string> Names()
{
    std::vector<std::string> names;
    for (int i = 0; i < kResources; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "texture%05d.png", i);
        names.push_back(name);
    }
    return names;
}

void BM_ResourceLookupsByName(benchmark::State& state)
{
    const std::vector<std::string> names = Names();
    dx::ResourceManager manager;
    // Declared after the manager, so these references are released before the manager is
    // destroyed.
    std::vector<util::ref_ptr<BenchResource>> held;
    for (const std::string& n : names)
        held.push_back(
            manager.GetOrCreate<BenchResource>(n, nullptr, [](const dx::NameKey& k) { return new BenchResource(k); }));
    for (auto _ : state) {
        size_t found = 0;
        // 7919 has no factor in common with 10,000, so 10,000 lookups in a row reach each name
        // once, in the order 0, 7919, 5838 and so on. The product passes the range of a 32-bit
        // int, hence size_t.
        for (int i = 0; i < kLookups; ++i) found += manager.Find(names[size_t(i) * 7919 % kResources]) != nullptr;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ResourceLookupsByName)->Unit(benchmark::kMillisecond);

void BM_PlainUnorderedMapLookups(benchmark::State& state)
{
    const std::vector<std::string> names = Names();
    std::unordered_map<std::string, int> map;
    for (int i = 0; i < kResources; ++i) map.emplace(names[size_t(i)], i);
    for (auto _ : state) {
        size_t found = 0;
        for (int i = 0; i < kLookups; ++i) found += map.find(names[size_t(i) * 7919 % kResources]) != map.end();
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_PlainUnorderedMapLookups)->Unit(benchmark::kMillisecond);

} // namespace
