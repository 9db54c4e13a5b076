/*
 * Intersects two lines or segments, each given by an origin, a direction and optionally an
 * interval of its parameter. Find does the work and has to run before the kind, quantity, point
 * and parameters are read. Only a single crossing within both intervals counts as found; parallel,
 * collinear and out-of-interval pairs are told apart by the kind.
 */
#include "platform/tensa/IntrLinComp2LinComp2.h"

#include <gtest/gtest.h>

using namespace Tensa;
using Kind = IntrLinComp2LinComp2f::Kind;

TEST(TensaIntrLinComp2, UnboundedLinesMeetOnce)
{
    // The largest float stands for no limit on either side.
    const float big = 3.4028235e38f;
    LinComp2f a({0, 0}, {1, 0});
    a.SetInterval(-big, big);
    LinComp2f b({3, -1}, {0, 1});
    b.SetInterval(-big, big);
    IntrLinComp2LinComp2f i(a, b);
    ASSERT_TRUE(i.Find());
    EXPECT_EQ(i.GetKind(), Kind::Point);
    EXPECT_EQ(i.GetQuantity(), 1);
    EXPECT_EQ(i.GetPoint(), Vector2f(3, 0));
    // The parameters measure along each direction: (0, 0) + 3·(1, 0) and (3, −1) + 1·(0, 1) are
    // the same point (3, 0).
    EXPECT_EQ(i.GetParameter0(), 3.0f);
    EXPECT_EQ(i.GetParameter1(), 1.0f);
}

TEST(TensaIntrLinComp2, ParallelCollinearAndOutOfInterval)
{
    const struct {
        LinComp2d a, b;
        bool found;
        IntrLinComp2LinComp2d::Kind kind;
    } cases[] = {
        {{{0, 0}, {1, 0}}, {{0, 1}, {-1, 0}}, false, IntrLinComp2LinComp2d::Kind::Parallel},
        {{{0, 0}, {1, 0}}, {{5, 0}, {1, 0}}, false, IntrLinComp2LinComp2d::Kind::Collinear},
        {{{0, 0}, {1, 0}, 0, 1}, {{3, -1}, {0, 1}}, false, IntrLinComp2LinComp2d::Kind::Empty},
        {{{0, 0}, {1, 0}, 0, 4}, {{3, -1}, {0, 1}, 0, 2}, true, IntrLinComp2LinComp2d::Kind::Point},
    };
    for (const auto& c : cases) {
        IntrLinComp2LinComp2d i(c.a, c.b);
        // In the last two cases the lines cross at parameter 3 of the first, which lies outside 0
        // to 1 but inside 0 to 4. The collinear pair shares endless points and still reports not
        // found with quantity 0.
        EXPECT_EQ(i.Find(), c.found);
        EXPECT_EQ(i.GetKind(), c.kind);
        EXPECT_EQ(i.GetQuantity(), c.found ? 1 : 0);
    }
}
