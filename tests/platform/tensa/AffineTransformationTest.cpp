/*
 * Checks affine transformations, which map a point p to M·p + t, in three and two dimensions. Much
 * of it is about order: an operation such as RotateZ acts after what the transformation already
 * does, its Local form acts before. The expected values are worked out by hand and compared
 * exactly where the arithmetic is exact, within a small tolerance where sines, cosines or roots
 * take part. Inversion and the mapping of bounding boxes are covered too, including singular
 * matrices, empty boxes and calls that write onto their own input.
 */
#include "platform/tensa/AffineTransformation2.h"
#include "platform/tensa/AffineTransformation3.h"
#include "platform/tensa/AxisAlignedBox3.h"
#include "platform/tensa/Line3.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace Tensa;
constexpr double kPi = std::numbers::pi;

namespace {

// The tolerance is absolute and applies to each coordinate. For values between 4 and 8
// neighbouring doubles lie about 8.9e-16 apart, so the default leaves room for a single rounding
// step there.
void ExpectNear(const Vector3d& a, const Vector3d& b, double eps = 1e-15)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A quarter turn about z, taking (x, y, z) to (−y, x, z). Its entries are whole numbers rather
// than cosines, so results can be compared exactly.
const Matrix3d kQuarterZ(0, -1, 0, 1, 0, 0, 0, 0, 1);

} // namespace

TEST(TensaAffine3, InvertOrthonormalGivesTransposeAndMinusTransposeTimesT)
{
    const AffineTransformation3d a(kQuarterZ, {1, 2, 3});
    // Mᵀ = (0 1 0 / -1 0 0 / 0 0 1); −Mᵀ·t = −(2, −1, 3).
    AffineTransformation3d inv;
    inv.InvertOrthonormal(a);
    EXPECT_EQ(inv.matrix, Matrix3d(0, 1, 0, -1, 0, 0, 0, 0, 1));
    EXPECT_EQ(inv.translation, Vector3d(-2, 1, -3));
    AffineTransformation3d inPlace = a;
    // The in-place form overwrites the matrix and translation it still reads from, so it is held
    // against the two-object form.
    inPlace.InvertOrthonormal();
    EXPECT_EQ(inPlace.matrix, inv.matrix);
    EXPECT_EQ(inPlace.translation, inv.translation);
    EXPECT_TRUE((inv * a).IsIdentity());

    AffineTransformation3f f(Matrix3f(kQuarterZ), {1, 2, 3});
    f.InvertOrthonormal();
    EXPECT_EQ(f.translation, Vector3f(-2, 1, -3));
}

TEST(TensaAffine3, ScalingAndMirroring)
{
    AffineTransformation3d s;
    s.SetScaling(2, 3, 4, {1, 1, 1});
    // About the centre: c + S·(p − c).
    EXPECT_EQ(s.Transform({2, 2, 2}), Vector3d(3, 4, 5));
    EXPECT_EQ(s.Transform({1, 1, 1}), Vector3d(1, 1, 1));

    AffineTransformation3d m;
    // The line y = 1 along x: y and z turn over about it.
    m.SetMirroring(Line3d({0, 1, 0}, {1, 0, 0}));
    // y goes to 2·1 − 3 = −1 and z to −5, while x, which runs along the line, stays.
    ExpectNear(m.Transform({2, 3, 5}), {2, -1, -5});
    // Mirroring about a line in space is a half turn, which negates z as well and keeps the
    // determinant positive.
    EXPECT_EQ(m.matrix.m[2][2], -1.0);
    // A diagonal line through the origin swaps x and y.
    m.SetMirroring(Line3d({0, 0, 0}, {1, 1, 0}));
    ExpectNear(m.Transform({1, 0, 0}), {0, 1, 0});
    // The plan mirror callers make of it by setting the third diagonal to 1.
    m.matrix.m[2][2] = 1;
    // With z left alone the matrix only swaps x and y, a true reflection, hence the negative
    // determinant.
    EXPECT_LT(m.matrix.Determinant(), 0);
    // A line without direction defines no mirror. The result is the identity, not the mirror m
    // held before.
    m.SetMirroring(Line3d({5, 5, 5}, {0, 0, 0}));
    EXPECT_TRUE(m.IsIdentity());
}

TEST(TensaAffine3, LocalOperationsActBeforeAndOthersAfter)
{
    AffineTransformation3d t;
    t.SetTranslation({1, 0, 0});
    AffineTransformation3d after = t;
    after.RotateZ(kPi / 2);
    // The origin first moves to (1, 0, 0) and is then turned onto (0, 1, 0).
    ExpectNear(after.Transform({0, 0, 0}), {0, 1, 0});
    AffineTransformation3d before = t;
    before.RotateZLocal(kPi / 2);
    ExpectNear(before.Transform({0, 0, 0}), {1, 0, 0});
    // Here the turn comes first: (1, 0, 0) becomes (0, 1, 0), and the translation then adds 1 to
    // x.
    ExpectNear(before.Transform({1, 0, 0}), {1, 1, 0});

    AffineTransformation3d moved = after;
    moved.TranslateLocal({1, 0, 0});
    // A local shift moves the input point, so the origin now lands where (1, 0, 0) used to.
    ExpectNear(moved.Transform({0, 0, 0}), after.Transform({1, 0, 0}));
    moved = after;
    moved.Translate({0, 0, 2});
    ExpectNear(moved.Transform({0, 0, 0}), {0, 1, 2});

    AffineTransformation3d sc;
    sc.SetTranslation({1, 2, 3});
    sc.Scale(2, 3, 4);
    // Scaling afterwards also scales the translation: (1, 2, 3) becomes (2, 6, 12).
    EXPECT_EQ(sc.Transform({0, 0, 0}), Vector3d(2, 6, 12));
    EXPECT_EQ(sc.Transform({1, 1, 1}), Vector3d(4, 9, 16));

    AffineTransformation3f xs(Matrix3f(kQuarterZ), {});
    xs.ScaleXLocal(2);
    xs.ScaleYLocal(3);
    // The scales act before the turn: (1, 1, 0) becomes (2, 3, 0), which the quarter turn takes to
    // (−3, 2, 0).
    EXPECT_EQ(xs.Transform({1, 1, 0}), Vector3f(-3, 2, 0));

    // W.MulLeft(T) applies T after W.
    AffineTransformation3d w;
    w.SetTranslation({1, 0, 0});
    w.MulLeft(AffineTransformation3d(kQuarterZ, {}));
    ExpectNear(w.Transform({0, 0, 0}), {0, 1, 0});
}

TEST(TensaAffine3, RotationsInSequenceMatchRotZYX)
{
    // Each call acts after the ones before it, so the product is Rz·Ry·Rx, although RotZYX takes
    // its angles in the order x, y, z.
    AffineTransformation3d a;
    a.RotateX(0.3);
    a.RotateY(-0.7);
    a.RotateZ(2.1);
    Matrix3d r;
    r.RotZYX(0.3, -0.7, 2.1);
    EXPECT_TRUE(a.matrix.EpsilonEquals(r, 1e-15));
}

TEST(TensaAffine3, GeneralInverse)
{
    AffineTransformation3d a;
    a.SetScaling(2, 4, 0.5, {1, 2, 3});
    a.RotateZ(0.4);
    a.Translate({5, -1, 2});
    AffineTransformation3d inv = a;
    ASSERT_TRUE(inv.Invert());
    ExpectNear(inv.Transform(a.Transform({0.5, -3, 7})), {0.5, -3, 7}, 1e-14);
    AffineTransformation3d flat;
    // A zero scale on y flattens space onto a plane, which cannot be undone. Invert reports false
    // and leaves the translation as it was.
    flat.SetScaling(1, 0, 1, {0, 0, 0});
    flat.Translate({1, 2, 3});
    EXPECT_FALSE(flat.Invert());
    EXPECT_EQ(flat.translation, Vector3d(1, 2, 3));
}

TEST(TensaAffine3, TransformBoxGivesTheBoxOfTheImage)
{
    const AffineTransformation3d a(kQuarterZ, {10, 0, 0});
    // x' = 10 − y, y' = x.
    AxisAlignedBox3d box({0, 0, 0}, {2, 1, 3}), out;
    a.Transform(box, out);
    EXPECT_EQ(out.minimum, Vector3d(9, 0, 0));
    EXPECT_EQ(out.maximum, Vector3d(10, 2, 3));
    // A float box through a double transform, in place.
    AxisAlignedBox3f fbox({0, 0, 0}, {2, 1, 3});
    // Source and target are the same box, so its corners have to be read before the result is
    // stored.
    a.Transform(fbox, fbox);
    EXPECT_EQ(fbox.minimum, Vector3f(9, 0, 0));
    EXPECT_EQ(fbox.maximum, Vector3f(10, 2, 3));
    // A unit square turned by 45°: x' = (x − y)/√2, y' = (x + y)/√2.
    AffineTransformation3d r;
    r.RotateZ(kPi / 4);
    r.Transform(AxisAlignedBox3d({0, 0, 0}, {1, 1, 1}), out);
    // The smallest x' comes from corner (0, 1) and the largest from (1, 0); y' runs from (0, 0) to
    // (1, 1).
    ExpectNear(out.minimum, {-std::sqrt(0.5), 0, 0});
    ExpectNear(out.maximum, {std::sqrt(0.5), std::sqrt(2.0), 1}, 1e-15);
    // Empty stays empty.
    AxisAlignedBox3f empty, emptyOut({0, 0, 0}, {1, 1, 1});
    // The target starts as a real box, which shows that an empty source overwrites it. Its limits
    // stay at the largest float and are not shifted by the translation of 10.
    a.Transform(empty, emptyOut);
    EXPECT_TRUE(emptyOut.IsEmpty());
    EXPECT_EQ(emptyOut.minimum.x, 3.4028235e38f);
}

TEST(TensaAffine2, ComposesLikeTheThreeDimensionalOne)
{
    AffineTransformation2d t;
    t.SetTranslation({1, 0});
    t.Rotate(kPi / 2);
    const Vector2d p = t.Transform({0, 0});
    EXPECT_NEAR(p.x, 0, 1e-15);
    EXPECT_NEAR(p.y, 1, 1e-15);
    AffineTransformation2d l;
    l.SetTranslation({1, 0});
    l.RotateLocal(kPi / 2);
    l.ScaleLocal(1, 2);
    // Local calls act in reverse order of writing: scaling gives (0, 2), the turn (−2, 0), the
    // translation (−1, 0).
    const Vector2d q = l.Transform({0, 1});
    EXPECT_NEAR(q.x, -1, 1e-15);
    EXPECT_NEAR(q.y, 0, 1e-15);
    AffineTransformation2d inv = l;
    ASSERT_TRUE(inv.Invert());
    const Vector2d back = inv.Transform(q);
    EXPECT_NEAR(back.x, 0, 1e-15);
    EXPECT_NEAR(back.y, 1, 1e-15);
}
