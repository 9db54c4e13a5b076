/*
 * Pins how a 64-bit key gives an item kind and an index: the key's range chooses the kind and the
 * distance from the start of that range is the index, while None and ControlSet report 0.
 */
#include "program/windows/frame/FEItemKey.h"

#include <gtest/gtest.h>

namespace {

TEST(FEItemKey, DecodesKindAndIndexByRange)
{
    // 0x1000002A lies 0x2A above 0x10000000, which makes it node 42. Part keys are negative
    // numbers seen as unsigned, so -0x80000000 + 3 arrives as 0xFFFFFFFF80000003.
    const struct {
        uint64_t key;
        FEItemKind kind;
        int index;
    } cases[] = {
        {0, FEItemKind::None, 0},
        {0x0FFFFFFF, FEItemKind::None, 0},
        {0x10000000, FEItemKind::Node, 0},
        {0x1000002A, FEItemKind::Node, 42},
        {0x2FFFFFFF, FEItemKind::Element, 0x0FFFFFFF},
        {0x30000003, FEItemKind::Material, 3},
        {0x40000004, FEItemKind::Tracker, 4},
        {0x50000005, FEItemKind::Constraint, 5},
        {0x60000006, FEItemKind::Load, 6},
        {0x70000000, FEItemKind::ControlSet, 0},
        {0x70000009, FEItemKind::ControlSet, 0},
        {0xFFFFFFFFull, FEItemKind::ControlSet, 0},
        {0xFFFFFFFF7FFFFFFFull, FEItemKind::ControlSet, 0},
        // -0x80000000 + index, as a signed 64-bit number.
        {static_cast<uint64_t>(int64_t{-0x80000000LL} + 3), FEItemKind::Part, 3},
        {0xFFFFFFFF80000000ull, FEItemKind::Part, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const FEItem item = DecodeFEItemKey(c.key);
        EXPECT_EQ(item.kind, c.kind);
        EXPECT_EQ(item.index, c.index);
    }
}

} // namespace
