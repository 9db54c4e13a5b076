/*
 * Pins the arithmetic and lookups behind the mesh sheets: how long a diagonal may be, which side a
 * sub-mesh shares, what the picture buttons attach, and when applying a page calls for a
 * recompute.
 */
#include "zeichna/survey/MeshSheetRules.h"

#include <gtest/gtest.h>

using namespace Zeichna;

TEST(MeshSheetRules, DiagonalLimitIsTheShorterPairWhicheverDiagonal)
{
    const double square[4] = {4, 4, 4, 4};
    EXPECT_DOUBLE_EQ(MeshDiagonalLimit(square), 8.0);
    const double kite[4] = {1, 2, 5, 6};
    // Sides 0 and 1 add up to 3 and sides 2 and 3 to 11, so 3 is the limit; the next case swaps
    // the pairs.
    EXPECT_DOUBLE_EQ(MeshDiagonalLimit(kite), 3.0);
    const double other[4] = {5, 6, 1, 2};
    EXPECT_DOUBLE_EQ(MeshDiagonalLimit(other), 3.0);
}

TEST(MeshSheetRules, SharedSideAndButtons)
{
    const int shared[] = {2, 3, 0, 1};
    for (int pos = 0; pos < 4; ++pos) EXPECT_EQ(MeshSharedSide(pos), shared[pos]) << pos;
    EXPECT_EQ(MeshSharedSide(-1), -1);
    EXPECT_EQ(MeshSharedSide(7), -1);

    const struct {
        int id;
        bool three, four;
        SubMeshButton b3, b4;
    } cases[] = {
        {1171, true, true, {0, 0}, {0, 0}}, {1172, true, true, {1, 1}, {1, 1}}, {1173, true, true, {2, 2}, {2, 2}},
        {1174, false, true, {}, {3, 3}},    {1811, true, false, {3, 0}, {}},    {1812, true, false, {4, 1}, {}},
        {1813, true, false, {5, 2}, {}},    {1170, false, false, {}, {}},
    };
    for (const auto& c : cases) {
        // Preset to -9 so that a true return that leaves the button unfilled shows up in the
        // comparison.
        SubMeshButton b{-9, -9};
        ASSERT_EQ(Mesh3SubMeshButton(c.id, &b), c.three) << c.id;
        if (c.three) {
            EXPECT_TRUE(b.insertionPos == c.b3.insertionPos && b.side == c.b3.side) << c.id;
        }
        ASSERT_EQ(Mesh4SubMeshButton(c.id, &b), c.four) << c.id;
        if (c.four) {
            EXPECT_TRUE(b.insertionPos == c.b4.insertionPos && b.side == c.b4.side) << c.id;
        }
    }
}

TEST(MeshSheetRules, RecomputeOnlyWhenTheLastChangedPageApplies)
{
    MeshSheetChanges changes;
    EXPECT_FALSE(changes.PageApplied(0)); // nothing changed: no recompute
    changes.PageChanged(0);
    changes.PageChanged(1);
    EXPECT_EQ(changes.Mask(), 3u);
    // Page 0 is still pending in mask 3, so applying page 1 leaves 1 and returns false; applying
    // page 0 then empties the mask and returns true.
    EXPECT_FALSE(changes.PageApplied(1));
    EXPECT_TRUE(changes.PageApplied(0));
    EXPECT_EQ(changes.Mask(), 0u);
    changes.PageChanged(40); // out of the mask's reach
    EXPECT_EQ(changes.Mask(), 0u);
}
