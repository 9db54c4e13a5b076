/*
 * Tests the tree that finds grips by their window position, through its traversals and its window
 * query. The set works with pointers to the caller's grips, so the vectors here are filled before
 * anything is added and are not resized afterwards. The order of adding shapes the tree: the first
 * grip becomes the root and later ones go into its quadrants. A small recorder serves as the
 * traversal callback and can stop the walk.
 */
#include "zeichna/tools/GripSet.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace Zeichna;

namespace {

using Position = std::pair<int32_t, int32_t>;

std::vector<Grip> GripsAt(const std::vector<Position>& positions)
{
    std::vector<Grip> grips(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        grips[i].x = positions[i].first;
        grips[i].y = positions[i].second;
        grips[i].index = int32_t(i);
    }
    return grips;
}

void AddAll(GripSet& set, std::vector<Grip>& grips)
{
    // By reference, since the set gets the address; a copy in the loop variable would be gone
    // after each round.
    for (Grip& g : grips) set.Add(&g);
}

// Collects the visited positions; its address travels through the traversal as the untyped data
// argument.
struct Walk {
    std::vector<Position> seen;
    size_t stopAt = 0; // 1-based; 0 never stops
    static int Record(const GripSet::Node* n, void* data)
    {
        auto* w = static_cast<Walk*>(data);
        w->seen.emplace_back(n->x, n->y);
        // A result other than 0 stops the walk and is handed back by the traversal; 7 is just a
        // recognisable value. The position is noted first, so the stopping node is included.
        return w->seen.size() == w->stopAt ? 7 : 0;
    }
};

} // namespace

TEST(GripSet, TraversalsVisitParentsAndChildrenInQuadrantOrder)
{
    // Window y grows downwards: (40,40) lies left of and above the root.
    std::vector<Grip> grips = GripsAt({{50, 50}, {40, 40}, {60, 40}, {40, 60}, {60, 60}});
    GripSet set;
    AddAll(set, grips);

    Walk pre;
    EXPECT_EQ(set.PreOrderTrav(&Walk::Record, &pre), 0);
    // Below right, below left, above right, above left, with the root first here and last in the
    // other order.
    EXPECT_EQ(pre.seen, (std::vector<Position>{{50, 50}, {60, 60}, {40, 60}, {60, 40}, {40, 40}}));
    Walk post;
    EXPECT_EQ(set.PostOrderTrav(&Walk::Record, &post), 0);
    EXPECT_EQ(post.seen, (std::vector<Position>{{60, 60}, {40, 60}, {60, 40}, {40, 40}, {50, 50}}));

    Walk stopped;
    stopped.stopAt = 3;
    EXPECT_EQ(set.PreOrderTrav(&Walk::Record, &stopped), 7);
    EXPECT_EQ(stopped.seen.size(), 3u);
    Walk stoppedPost;
    stoppedPost.stopAt = 3;
    EXPECT_EQ(set.PostOrderTrav(&Walk::Record, &stoppedPost), 7);
    EXPECT_EQ(stoppedPost.seen.back(), Position(60, 40));

    GripSet empty;
    Walk none;
    // Would stop at the first node, so a result of 0 shows that the callback was not called.
    none.stopAt = 1;
    EXPECT_EQ(empty.PreOrderTrav(&Walk::Record, &none), 0);
    EXPECT_EQ(empty.PostOrderTrav(&Walk::Record, &none), 0);
    EXPECT_TRUE(none.seen.empty());
}

TEST(GripSet, WindowQueryIsHalfOpen)
{
    std::vector<Grip> grips = GripsAt({{10, 10}, {14, 14}, {15, 10}, {10, 15}});
    GripSet set;
    AddAll(set, grips);
    const POINT rect[2] = {{10, 10}, {15, 15}};
    util::PtrVector<Grip> out;
    // The left and top edges belong to the window, the right and bottom ones do not, so x = 15 and
    // y = 15 both fall out.
    EXPECT_EQ(set.WindowQuery(rect, out), 2);
    // Children come before their node: (14,14) lies below-right of the root (10,10).
    ASSERT_EQ(out.Size(), 2u);
    EXPECT_EQ(out[0], &grips[1]);
    EXPECT_EQ(out[1], &grips[0]);

    // Appends to what the list already holds.
    const POINT corner[2] = {{15, 10}, {16, 11}};
    // Now 15 is the left edge and 10 the top one, so the grip left out before is found.
    EXPECT_EQ(set.WindowQuery(corner, out), 1);
    ASSERT_EQ(out.Size(), 3u);
    EXPECT_EQ(out[2], &grips[2]);

    const POINT nowhere[2] = {{100, 100}, {200, 200}};
    EXPECT_EQ(set.WindowQuery(nowhere, out), 0);
    GripSet empty;
    EXPECT_EQ(empty.WindowQuery(rect, out), 0);
    EXPECT_EQ(out.Size(), 3u);
}

TEST(GripSet, ManyGripsSpanSeveralBlocksAndResetEmptiesTheSet)
{
    // 130 grips on a diagonal: three blocks, and a tree that is one long chain.
    std::vector<Position> diagonal;
    for (int32_t i = 0; i < 130; ++i) diagonal.emplace_back(i, i);
    std::vector<Grip> grips = GripsAt(diagonal);
    GripSet set;
    AddAll(set, grips);
    Walk all;
    EXPECT_EQ(set.PostOrderTrav(&Walk::Record, &all), 0);
    EXPECT_EQ(all.seen.size(), 130u);

    // Every grip is found exactly where it lies; a query box around the
    // middle ones prunes nothing it should keep.
    const POINT middle[2] = {{60, 60}, {70, 70}};
    util::PtrVector<Grip> out;
    // 60 to 69 are ten grips; 70 lies on the excluded edge.
    EXPECT_EQ(set.WindowQuery(middle, out), 10);
    for (Grip* g : out) EXPECT_TRUE(g->x >= 60 && g->x < 70 && g->y == g->x);

    set.Reset();
    EXPECT_TRUE(set.IsEmpty());
    out.Clear();
    EXPECT_EQ(set.WindowQuery(middle, out), 0);
    // After a reset the set can be filled again, even with a grip it held before.
    set.Add(&grips[65]);
    EXPECT_EQ(set.WindowQuery(middle, out), 1);
}
