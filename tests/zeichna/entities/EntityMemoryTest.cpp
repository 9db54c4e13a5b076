/*
 * Checks a pool that hands out memory by size class, and that entities are created from it and
 * deleted back into it. Freed objects wait in their class, and FreeCount tells how many; the tests
 * follow that count, the addresses handed out and the number of slabs. Most expectations derive
 * from the pool's own constants, so they move along when slab or granule sizes change.
 */
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/EntityMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

using Zeichna::SizeClassPool;

namespace {

TEST(SizeClassPool, ReusesFreedMemoryOfTheSameSizeOnly)
{
    SizeClassPool pool;
    // 353, 360 and 368 fall into one class and 384 into another, which is why the later request
    // for 360 gets the address freed as 368.
    void* a = pool.Allocate(368);
    void* b = pool.Allocate(368);
    EXPECT_NE(a, b);
    pool.Free(a, 368);
    EXPECT_EQ(pool.FreeCount(368), 1u);
    // Sizes rounded to the same granule share their memory; others do not.
    EXPECT_EQ(pool.FreeCount(353), 1u);
    EXPECT_EQ(pool.FreeCount(384), 0u);
    void* c = pool.Allocate(384);
    EXPECT_NE(c, a);
    EXPECT_EQ(pool.Allocate(360), a);
    EXPECT_EQ(pool.FreeCount(368), 0u);
    pool.Free(b, 368);
    // Freed under 360 though first allocated as 368: the size given to Free only has to name the
    // same class. With b that makes two, while c counts for its own class.
    pool.Free(a, 360);
    pool.Free(c, 384);
    EXPECT_EQ(pool.FreeCount(368), 2u);

    // Beyond the largest pooled size the global heap serves and takes back.
    void* big = pool.Allocate(SizeClassPool::kLargest + 1);
    std::memset(big, 0x5A, SizeClassPool::kLargest + 1);
    pool.Free(big, SizeClassPool::kLargest + 1);
    EXPECT_EQ(pool.FreeCount(SizeClassPool::kLargest + 1), 0u);
    // Freeing null is allowed and adds nothing to the count.
    pool.Free(nullptr, 368);
    EXPECT_EQ(pool.FreeCount(368), 2u);
}

TEST(SizeClassPool, ObjectsAreAlignedAndDisjointAcrossSlabs)
{
    SizeClassPool pool;
    // One size of each granule class, so that the free counts stay apart.
    for (size_t size : {size_t{1}, size_t{24}, size_t{368}, SizeClassPool::kLargest}) {
        // Enough objects to fill more than two slabs of this size.
        const size_t granules = (size + SizeClassPool::kGranule - 1) / SizeClassPool::kGranule;
        // Two slabs' worth of rounded objects and three more, so that a third slab has to be
        // started.
        const size_t n = 2 * SizeClassPool::kSlabBytes / (granules * SizeClassPool::kGranule) + 3;
        std::vector<std::pair<uintptr_t, size_t>> spans;
        for (size_t i = 0; i < n; ++i) {
            void* p = pool.Allocate(size);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u) << size;
            std::memset(p, static_cast<int>(i & 0xFF), size);
            spans.emplace_back(reinterpret_cast<uintptr_t>(p), size);
        }
        // Once sorted by address, comparing neighbours is enough to rule out any overlap.
        std::sort(spans.begin(), spans.end());
        for (size_t i = 1; i < spans.size(); ++i)
            ASSERT_GE(spans[i].first, spans[i - 1].first + spans[i - 1].second) << size;
        for (const auto& [at, bytes] : spans) pool.Free(reinterpret_cast<void*>(at), bytes);
        // Exactly the objects handed out are counted; the unused rest of the last slab is not.
        EXPECT_EQ(pool.FreeCount(size), n);
    }
    // Three slabs for each of four sizes would make 12; the check asks for 10 or more.
    EXPECT_GE(pool.SlabCount(), 10u);
}

TEST(SizeClassPool, ASizeInHeavyUseMovesToLargeSlabs)
{
    SizeClassPool pool;
    constexpr size_t size = 368;
    constexpr size_t stride = (size + SizeClassPool::kGranule - 1) / SizeClassPool::kGranule * SizeClassPool::kGranule;
    // Small slabs up to the threshold, then more than one large slab.
    const size_t small = SizeClassPool::kLargeAfter / SizeClassPool::kSlabBytes;
    // Fills the small slabs, then one large slab, then puts three objects into a second large one.
    // Hence the count of small + 2 below.
    const size_t n = small * (SizeClassPool::kSlabBytes / stride) + SizeClassPool::kLargeSlabBytes / stride + 3;
    std::vector<uintptr_t> at;
    for (size_t i = 0; i < n; ++i) {
        void* p = pool.Allocate(size);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u);
        std::memset(p, static_cast<int>(i & 0xFF), size);
        at.push_back(reinterpret_cast<uintptr_t>(p));
    }
    EXPECT_EQ(pool.SlabCount(), small + 2);
    std::sort(at.begin(), at.end());
    for (size_t i = 1; i < at.size(); ++i) ASSERT_GE(at[i], at[i - 1] + size);
    for (uintptr_t p : at) pool.Free(reinterpret_cast<void*>(p), size);
    EXPECT_EQ(pool.FreeCount(size), n);
}

TEST(SizeClassPool, ThreadsAllocatingAtOnceGetDistinctObjects)
{
    SizeClassPool pool;
    constexpr size_t kPerThread = 20000;
    std::vector<void*> got[2];
    // Each thread writes to a vector of its own, so the pool is the only thing they share. Every
    // third object is freed at once and taken off the list, as its address may rightly be handed
    // out again. Of 20000 objects 6667 go back and 13333 stay per thread.
    const auto run = [&](std::vector<void*>& mine) {
        for (size_t i = 0; i < kPerThread; ++i) {
            mine.push_back(pool.Allocate(48));
            if (i % 3 == 0) {
                pool.Free(mine.back(), 48);
                mine.pop_back();
            }
        }
    };
    std::thread first(run, std::ref(got[0]));
    std::thread second(run, std::ref(got[1]));
    first.join();
    second.join();
    std::vector<void*> all(got[0]);
    all.insert(all.end(), got[1].begin(), got[1].end());
    std::sort(all.begin(), all.end());
    // After sorting, an address given out twice would stand next to itself.
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    for (void* p : all) pool.Free(p, 48);
}

TEST(EntityMemory, ADeletedEntityGoesBackToThePool)
{
#if !ZEICHNA_ENTITY_POOL
    GTEST_SKIP() << "entities take the global heap under the address sanitizer";
#else
    // The entity pool is shared by the whole process and may already hold free objects, so the
    // checks go by the difference from this count.
    const size_t before = Zeichna::EntityPool().FreeCount(sizeof(Zeichna::CDxfLine));
    {
        const util::ref_ptr<Zeichna::CDxfLine> line(
            new Zeichna::CDxfLine(Tensa::Vector3f(0, 0, 0), Tensa::Vector3f(1, 2, 0), Tensa::Vector3f(0, 0, 1), 0.0f));
        // The last reference going deletes it through its reference base.
    }
    EXPECT_EQ(Zeichna::EntityPool().FreeCount(sizeof(Zeichna::CDxfLine)), before + 1);
    // The new line takes a waiting object, which brings the count back down, and a plain delete
    // returns it just as the last reference did.
    auto* again = new Zeichna::CDxfLine();
    EXPECT_EQ(Zeichna::EntityPool().FreeCount(sizeof(Zeichna::CDxfLine)), before);
    delete again;
    EXPECT_EQ(Zeichna::EntityPool().FreeCount(sizeof(Zeichna::CDxfLine)), before + 1);
#endif
}

} // namespace
