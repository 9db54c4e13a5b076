#include "platform/fw/HugePages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kTwoMB = size_t{2} << 20;

bool AllZero(const unsigned char* p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (p[i]) return false;
    return true;
}

// A block given back is taken again for the next of its size; asked for as
// zero it is cleared, since it still holds what was written into it.
TEST(HugePages, BlocksAreAlignedZeroAndTakenAgainCleared)
{
    const size_t bytes = 3 * kTwoMB + 123;
    auto* a = static_cast<unsigned char*>(fw::MapHugeBlock(bytes));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % kTwoMB, 0u);
    EXPECT_TRUE(AllZero(a, bytes));
    std::memset(a, 0xAB, bytes);
    fw::UnmapHugeBlock(a, bytes);

    auto* b = static_cast<unsigned char*>(fw::MapHugeBlock(bytes - 100, fw::BlockContent::Any));
    EXPECT_EQ(b, a) << "the same whole 2 MB pieces";
    EXPECT_EQ(b[bytes - 101], 0xAB);
    fw::UnmapHugeBlock(b, bytes - 100);
    auto* c = static_cast<unsigned char*>(fw::MapHugeBlock(bytes));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(AllZero(c, bytes));
    fw::UnmapHugeBlock(c, bytes);

    EXPECT_EQ(fw::MapHugeBlock(0), nullptr);
    EXPECT_EQ(fw::MapHugeBlock(SIZE_MAX), nullptr);
}

TEST(HugePages, AVectorKeepsItsElementsAcrossTheHeapAndHugeBlocks)
{
    std::vector<uint64_t, fw::HugeBlockAllocator<uint64_t>> v;
    const size_t n = 3 * fw::kHugeBlockMinimum / sizeof(uint64_t);
    for (size_t i = 0; i < n; ++i) v.push_back(i * 7);
    for (size_t i = 0; i < n; ++i)
        if (v[i] != i * 7) FAIL() << i;
    v.resize(10);
    v.shrink_to_fit();
    EXPECT_EQ(v[9], 63u);
}

// A global made before the first block, as the multibody system is, is
// destroyed after the store: giving its block back at exit must still work.
TEST(HugePages, ABlockGivenBackWhileTheProgramExitsIsReleased)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            struct LastOut {
                void* data = nullptr;
                ~LastOut() { fw::UnmapHugeBlock(data, kTwoMB); }
            };
            static LastOut last;
            last.data = fw::MapHugeBlock(kTwoMB);
            // One kept already, so the store holds memory of its own.
            fw::UnmapHugeBlock(fw::MapHugeBlock(2 * kTwoMB), 2 * kTwoMB);
            std::exit(last.data ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
