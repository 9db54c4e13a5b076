/*
 * Follows the byte count and its peak through allocating, growing, shrinking and freeing. The
 * figures are shared by the whole process, so they are taken relative to the count at the start.
 */
#include "platform/fw/GlobalMemory.h"

#include <gtest/gtest.h>

namespace {

TEST(GlobalMemory, CountsWhatBlocksHoldAndTheirPeak)
{
    const size_t before = fw::GlobalBytesInUse();
    fw::ResetGlobalBytesPeak();
    EXPECT_EQ(fw::GlobalBytesPeak(), before);

    fw::HGLOBAL a = fw::GlobalAlloc(fw::GHND, 1000);
    fw::HGLOBAL b = fw::GlobalAlloc(fw::GMEM_MOVEABLE, 300);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(fw::GlobalBytesInUse() - before, 1300u);
    // Growing holds the old and the new bytes for a moment.
    a = fw::GlobalReAlloc(a, 5000, fw::GMEM_MOVEABLE | fw::GMEM_ZEROINIT);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(fw::GlobalBytesInUse() - before, 5300u);
    // 1000 old + 5000 new + 300 in b; once the old block is gone, 5300 remain.
    EXPECT_EQ(fw::GlobalBytesPeak() - before, 6300u);
    a = fw::GlobalReAlloc(a, 10, fw::GMEM_MOVEABLE);
    EXPECT_EQ(fw::GlobalBytesInUse() - before, 310u);

    fw::GlobalFree(a);
    fw::GlobalFree(b);
    EXPECT_EQ(fw::GlobalBytesInUse(), before);
    EXPECT_EQ(fw::GlobalBytesPeak() - before, 6300u);
    fw::ResetGlobalBytesPeak();
    // A reset brings the peak down to the present use, not to 0.
    EXPECT_EQ(fw::GlobalBytesPeak(), before);
}

} // namespace
