/*
 * Checks axis-aligned boxes in two and three dimensions. An empty box is stored inside out, with
 * the largest float as minimum and its negative as maximum, so the first point or box taken in
 * replaces both limits without a special case. The tests fix that bit pattern, then build boxes
 * from arrays of points with varying strides, list corners and merge boxes.
 */
#include "platform/tensa/AxisAlignedBox2.h"
#include "platform/tensa/AxisAlignedBox3.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using namespace Tensa;

namespace {

// Copying the bytes exposes the exact bit pattern without breaking the aliasing rules.
uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

} // namespace

TEST(TensaBox, EmptyBoxHoldsTheLargestFloat)
{
    const AxisAlignedBox3f box;
    for (int i = 0; i < 3; ++i) {
        // This is the largest finite float, not infinity; the maximum has the same bits with the
        // sign set.
        EXPECT_EQ(Bits(box.minimum[i]), 0x7F7FFFFFu);
        EXPECT_EQ(Bits(box.maximum[i]), 0xFF7FFFFFu);
    }
    EXPECT_EQ(box.minimum.x, 3.4028235e38f);
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_TRUE(AxisAlignedBox2f().IsEmpty());
    // A box around a single point has no extent but still holds that point, so it is not empty.
    EXPECT_FALSE(AxisAlignedBox3f({1, 1, 1}, {1, 1, 1}).IsEmpty());
    // One inverted axis is enough: y runs from 2 to 1.
    EXPECT_TRUE(AxisAlignedBox3f({0, 2, 0}, {1, 1, 1}).IsEmpty());
}

TEST(TensaBox, SetWalksPointsByStride)
{
    // A point record of 16 bytes: the point, then a colour word.
    struct Record {
        Vector3f p;
        uint32_t colour;
    };
    static_assert(sizeof(Record) == 16);
    // With a packed stride of 12 the second point would start at the colour word of the first
    // record, so a stride that is ignored shows up in the limits.
    const Record recs[3] = {{{1, 5, -2}, 0xFFFFFFFF}, {{-3, 2, 4}, 0}, {{0, 7, 0}, 0x12345678}};
    AxisAlignedBox3f box;
    box.Set(&recs[0].p, 3, sizeof(Record));
    EXPECT_EQ(box.minimum, Vector3f(-3, 2, -2));
    EXPECT_EQ(box.maximum, Vector3f(1, 7, 4));
    // Only the first two points.
    box.Set(&recs[0].p, 2, 16);
    // The largest y drops from 7 to 5: Set starts afresh and does not grow the box it finds.
    EXPECT_EQ(box.maximum, Vector3f(1, 5, 4));
    // Packed points, the default stride.
    const Vector3f pts[2] = {{1, 2, 3}, {-1, 0, 9}};
    box.Set(pts, 2);
    EXPECT_EQ(box.minimum, Vector3f(-1, 0, 3));
    EXPECT_EQ(box.maximum, Vector3f(1, 2, 9));
    // No points: empty again.
    box.Set(pts, 0);
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_EQ(box.minimum.x, 3.4028235e38f);

    // Points packed 13 bytes apart from an odd offset, off their alignment.
    unsigned char bytes[1 + 13 * 2] = {};
    // The first point takes bytes 1 to 12 and the second bytes 14 to 25, so at least one of them
    // is off a float's four-byte boundary.
    std::memcpy(bytes + 1, &pts[0], sizeof(Vector3f));
    std::memcpy(bytes + 14, &pts[1], sizeof(Vector3f));
    box.Set(reinterpret_cast<const Vector3f*>(bytes + 1), 2, 13);
    EXPECT_EQ(box.minimum, Vector3f(-1, 0, 3));
    EXPECT_EQ(box.maximum, Vector3f(1, 2, 9));

    const Vector2f corners[4] = {{0, 0}, {4, 1}, {3, -2}, {-1, 2}};
    AxisAlignedBox2f b2;
    b2.Set(corners, 4, 8);
    EXPECT_EQ(b2.minimum, Vector2f(-1, -2));
    EXPECT_EQ(b2.maximum, Vector2f(4, 2));
}

TEST(TensaBox, CornerBitsPickTheMaximum)
{
    const AxisAlignedBox3f box({1, 2, 3}, {4, 5, 6});
    Vector3f c[8];
    box.GetCorners(c);
    // Bit 0 of the index picks the maximum in x, bit 1 in y and bit 2 in z. Corner 5, binary 101,
    // is therefore (4, 2, 6).
    const Vector3f expected[8] = {{1, 2, 3}, {4, 2, 3}, {1, 5, 3}, {4, 5, 3},
                                  {1, 2, 6}, {4, 2, 6}, {1, 5, 6}, {4, 5, 6}};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(c[k], expected[k]) << k;
    Vector2d c2[4];
    AxisAlignedBox2d({0, 1}, {2, 3}).GetCorners(c2);
    EXPECT_EQ(c2[1], Vector2d(2, 1));
    EXPECT_EQ(c2[2], Vector2d(0, 3));
}

TEST(TensaBox, MergeIgnoresEmptyBoxes)
{
    AxisAlignedBox3f a({0, 0, 0}, {1, 1, 1});
    // Were the inverted limits of an empty box treated as corners, the result would stretch over
    // the whole float range.
    a.Merge(AxisAlignedBox3f());
    EXPECT_EQ(a.maximum, Vector3f(1, 1, 1));
    // Limits merge per axis: y grows to 3, while the larger z of 1 is kept from the first box.
    a.Merge(AxisAlignedBox3f({-1, 0, 0}, {0, 3, 0}));
    EXPECT_EQ(a.minimum, Vector3f(-1, 0, 0));
    EXPECT_EQ(a.maximum, Vector3f(1, 3, 1));
}
