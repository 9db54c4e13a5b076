/*
 * Pins down the arithmetic of boxes and plane sets used for visibility tests. Boxes are
 * transformed, scaled and built from points, then tested against a cube of six inward planes.
 * Beside its yes or no, a test leaves a result mask whose set bits name the planes the volume is
 * not wholly inside. A stack of masks selects the planes to be tested, so pushes and pops must
 * balance before a set is used with all its planes again.
 */
#include "program/scene/AxisAlignedBox.h"
#include "program/scene/PlaneSet.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using dx::AxisAlignedBox;
using dx::PlaneSet;

void ExpectVector(const D3DXVECTOR3& v, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

// The cube from -1 to 1, planes facing inwards.
PlaneSet UnitCube()
{
    // A point is inside where ax + by + cz + d is not negative, so {-1, 0, 0, 1} means x <= 1. The
    // order matters: the plane added at index i has bit i in the masks.
    PlaneSet set;
    set.AddPlane({1, 0, 0, 1});
    set.AddPlane({-1, 0, 0, 1});
    set.AddPlane({0, 1, 0, 1});
    set.AddPlane({0, -1, 0, 1});
    set.AddPlane({0, 0, 1, 1});
    set.AddPlane({0, 0, -1, 1});
    return set;
}

TEST(AxisAlignedBox, TransformsByTheCornersOfItsExtent)
{
    AxisAlignedBox box({0, 0, 0}, {1, 2, 3});
    // 90 degrees about z, rows as the row-vector convention has them: x becomes y, y becomes -x.
    const D3DXMATRIX turn(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    AxisAlignedBox turned;
    // x from 0 to 1 becomes y from 0 to 1, and y from 0 to 2 becomes x from -2 to 0. The source
    // box must stay as it was.
    box.TransformTo(turn, turned);
    ExpectVector(turned.GetMinimum(), -2, 0, 0);
    ExpectVector(turned.GetMaximum(), 0, 1, 3);
    ExpectVector(box.GetMaximum(), 1, 2, 3);

    D3DXMATRIX moved;
    D3DXMatrixTranslation(&moved, 10, 0, 0);
    box.Transform(moved);
    ExpectVector(box.GetMinimum(), 10, 0, 0);
    // Scaling is about the box's centre: x from 10 to 11 has its centre at 10.5, and doubling the
    // half width of 0.5 gives 9.5 to 11.5.
    box.Scale(2);
    ExpectVector(box.GetMinimum(), 9.5f, -1, -1.5f);
    ExpectVector(box.GetMaximum(), 11.5f, 3, 4.5f);

    float corners[24];
    AxisAlignedBox({0, 0, 0}, {1, 2, 3}).GetCorners(corners);
    ExpectVector({corners[15], corners[16], corners[17]}, 1, 0, 3); // corner 5: bits x and z

    AxisAlignedBox infinite;
    infinite.SetInfinite();
    infinite.Transform(moved);
    infinite.Scale(3);
    EXPECT_TRUE(infinite.IsInfinite());

    const D3DXVECTOR3 points[3] = {{1, 5, 0}, {-1, 0, 2}, {0, -3, 1}};
    AxisAlignedBox fromPoints;
    fromPoints.SetFromPoints(points, 3, sizeof(D3DXVECTOR3));
    ExpectVector(fromPoints.GetMinimum(), -1, -3, 0);
    ExpectVector(fromPoints.GetMaximum(), 1, 5, 2);
    // No points give a null box; the extent from the call before must not remain.
    fromPoints.SetFromPoints(points, 0, sizeof(D3DXVECTOR3));
    EXPECT_TRUE(fromPoints.IsNull());
    PlaneSet none;
    // Without planes other boxes pass, so the refusal comes from the null box itself.
    EXPECT_FALSE(none.ContainsBox(fromPoints)) << "a null box is never visible";
}

TEST(PlaneSet, TellsVisibilityAndRemembersThePlanesAVolumeLiesInside)
{
    PlaneSet cube = UnitCube();
    EXPECT_EQ(cube.GetFullMask(), 0x3Fu);
    // These are corner numbers with bit 0 for maximum x, bit 1 for y and bit 2 for z. The normal
    // (-1, 0, 0) points to minimum x, and its zero parts take the maximum, giving 2 + 4 = 6; the
    // opposite corner is 7 - 6 = 1.
    EXPECT_EQ(cube.GetPlane(1).positive, 6u);
    EXPECT_EQ(cube.GetPlane(1).negative, 1u);

    EXPECT_TRUE(cube.ContainsBox(AxisAlignedBox({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f})));
    EXPECT_EQ(cube.GetResultMask(), 0u) << "wholly inside every plane";
    EXPECT_TRUE(cube.ContainsBox(AxisAlignedBox({0.5f, -0.5f, -0.5f}, {3, 0.5f, 0.5f})));
    EXPECT_EQ(cube.GetResultMask(), 2u) << "only the plane x <= 1 is crossed";
    EXPECT_FALSE(cube.ContainsBox(AxisAlignedBox({2, 0, 0}, {3, 1, 1})));
    AxisAlignedBox everything;
    everything.SetInfinite();
    EXPECT_TRUE(cube.ContainsBox(everything));

    // A sphere whose centre lies exactly its radius inside keeps the plane's bit (strict test).
    EXPECT_TRUE(cube.ContainsSphere({0.5f, 0, 0}, 0.5f));
    EXPECT_TRUE(cube.GetResultMask() & 2u);
    EXPECT_FALSE(cube.ContainsSphere({3, 0, 0}, 1));

    const D3DXVECTOR3 outside[2] = {{5, 0, 0}, {0, 5, 0}};
    const D3DXVECTOR3 mixed[2] = {{5, 0, 0}, {0, 0, 0}};
    // Each point lies behind a different plane and no plane has both behind it, yet the answer is
    // no: points are judged one by one, and one must pass all planes.
    EXPECT_FALSE(cube.ContainsPoints(outside, 2));
    EXPECT_TRUE(cube.ContainsPoints(mixed, 2));
    EXPECT_FALSE(cube.ContainsPoints(mixed, 0));

    // Planes pushed away are not tested: a box outside them still passes.
    cube.PushMask(0);
    // The same box was refused above with the full mask.
    EXPECT_TRUE(cube.ContainsBox(AxisAlignedBox({2, 0, 0}, {3, 1, 1})));
    cube.PopMask();

    PlaneSet empty;
    EXPECT_EQ(empty.GetFullMask(), 0u);
    const float big = std::numeric_limits<float>::max();
    EXPECT_TRUE(empty.ContainsBox(AxisAlignedBox({-big, -big, -big}, {big, big, big})));

    PlaneSet full;
    for (int i = 0; i < 31; ++i) full.AddPlane({1, 0, 0, float(i)});
    // 31 planes fill bits 0 to 30, and one more is refused.
    EXPECT_EQ(full.GetFullMask(), 0x7FFFFFFFu);
    EXPECT_THROW(full.AddPlane({1, 0, 0, 0}), std::length_error);

    PlaneSet copy(cube);
    EXPECT_EQ(copy.GetPlaneCount(), 6u);
    EXPECT_EQ(copy.GetMaskDepth(), 1u);
    EXPECT_EQ(copy.GetTopMask(), 0x3Fu);
}

TEST(PlaneSet, AMaskStackDeeperThanTheRecordKeepsEveryEntry)
{
    PlaneSet set = UnitCube();
    // Multiples of 3 differ from entry to entry, so a shifted or lost one shows. With the full
    // mask at the bottom, 25 pushes make a depth of 26.
    for (uint32_t i = 1; i <= 25; ++i) set.PushMask(i * 3);
    EXPECT_EQ(set.GetMaskDepth(), 26u);
    for (uint32_t i = 25; i >= 1; --i) {
        EXPECT_EQ(set.GetTopMask(), i * 3) << i;
        set.PopMask();
    }
    EXPECT_EQ(set.GetTopMask(), 0x3Fu);
    // Deeper again after the heap part grew: its entries are written anew.
    for (uint32_t i = 1; i <= 45; ++i) set.PushMask(i);
    // The values are now i instead of i * 3, so an entry left from the first round would be
    // noticed.
    for (uint32_t i = 45; i >= 1; --i) {
        EXPECT_EQ(set.GetTopMask(), i);
        set.PopMask();
    }
}

} // namespace
