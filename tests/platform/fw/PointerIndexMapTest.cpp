#include "platform/fw/PointerIndexMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Addresses as an archive meets them: objects of a heap one after the other,
// page-aligned blocks, one address in every 16 MiB, and scattered ones.
TEST(PointerIndexMap, NumbersEveryAddressInOrderThroughGrowth)
{
    struct Case {
        const char* name;
        uint64_t start;
        uint64_t stride;
        bool scattered;
    };
    const Case cases[] = {
        {"heap objects", 0x5555'0000'0010u, 448, false},
        {"pages", 0x7f00'0000'0000u, 4096, false},
        {"16 MiB apart", 0x1000'0000u, 16u << 20, false},
        {"scattered", 0x6000'0000'0000u, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<const void*> keys;
        uint64_t a = c.start, x = 88172645463325252u;
        for (int i = 0; i < 200000; ++i) {
            if (c.scattered) {
                x ^= x << 13, x ^= x >> 7, x ^= x << 17;
                a = c.start + ((x & 0xFFFF'FFFF'FFu) << 4);
            } else {
                a += c.stride;
            }
            keys.push_back(reinterpret_cast<const void*>(static_cast<uintptr_t>(a)));
        }
        fw::PointerIndexMap map;
        EXPECT_EQ(map.Find(keys[0]), 0u);
        size_t added = 0;
        for (const void* k : keys)
            if (!map.Find(k)) {
                ++added;
                ASSERT_EQ(map.Add(k), added);
            }
        EXPECT_EQ(map.Size(), added);
        // Numbers follow the order of the first appearance.
        size_t next = 1;
        for (const void* k : keys) {
            const uint32_t n = map.Find(k);
            ASSERT_GE(n, 1u);
            if (n == next) ++next;
            ASSERT_LT(n, next);
        }
        EXPECT_EQ(next - 1, added);
        // Neighbours of the stored addresses are not found.
        EXPECT_EQ(map.Find(reinterpret_cast<const char*>(keys[0]) + 8), 0u);
        EXPECT_EQ(map.Find(reinterpret_cast<const char*>(keys.back()) + 16), 0u);
    }
}

} // namespace
