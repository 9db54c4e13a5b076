/*
 * Checks the splitting of a 4 x 4 affine matrix into translation, rotation, stretch, stretch axes
 * and sign, and the conversion of a matrix to a quaternion. Matrices act on column vectors, so the
 * translation stands in the last column. Since q and -q are the same rotation and the stretch axes
 * may come in another order, the tests compare up to those freedoms. Singular and NaN input must
 * still give usable parts.
 */
#include "program/scene/AffineDecomposition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using dx::AffineDecomposition;

// The wrapper lets matrices be returned, copied and listed, while its member passes as the plain
// array the functions take.
struct Matrix {
    double m[4][4];
};

Matrix Diagonal(double x, double y, double z)
{
    return {{{x, 0, 0, 0}, {0, y, 0, 0}, {0, 0, z, 0}, {0, 0, 0, 1}}};
}

double Length(const dx::QuaternionD& q)
{
    return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
}

TEST(DecomposeAffine, SplitsTheTableOfMatrices)
{
    Matrix translation = Diagonal(1, 1, 1);
    // Index 3 is the column, so these are the x, y and z of the translation.
    translation.m[0][3] = 1, translation.m[1][3] = 2, translation.m[2][3] = 3;
    const struct {
        const char* label;
        Matrix m;
        double t[3];
        double scale[3];
        double sign;
        double rotation[4]; // x, y, z, w; compared up to the sign of the quaternion
    } cases[] = {
        {"identity", Diagonal(1, 1, 1), {0, 0, 0}, {1, 1, 1}, 1, {0, 0, 0, 1}},
        {"translation", translation, {1, 2, 3}, {1, 1, 1}, 1, {0, 0, 0, 1}},
        {"uniform scale", Diagonal(2, 2, 2), {0, 0, 0}, {2, 2, 2}, 1, {0, 0, 0, 1}},
        {"mirror", Diagonal(-1, 1, 1), {0, 0, 0}, {1, 1, 1}, -1, {1, 0, 0, 0}},
        // A quarter turn about z: x to y.
        {"turn",
         {{{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
         {0, 0, 0},
         {1, 1, 1},
         1,
         {0, 0, std::sqrt(0.5), std::sqrt(0.5)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        AffineDecomposition d;
        dx::DecomposeAffine(c.m.m, d);
        EXPECT_DOUBLE_EQ(d.translation.x, c.t[0]);
        EXPECT_DOUBLE_EQ(d.translation.y, c.t[1]);
        EXPECT_DOUBLE_EQ(d.translation.z, c.t[2]);
        EXPECT_EQ(d.translation.w, 0);
        EXPECT_NEAR(d.scale.x, c.scale[0], 1e-9);
        EXPECT_NEAR(d.scale.y, c.scale[1], 1e-9);
        EXPECT_NEAR(d.scale.z, c.scale[2], 1e-9);
        EXPECT_EQ(d.scale.w, 1);
        EXPECT_EQ(d.sign, c.sign);
        // A negative dot product means that the result is the other of the two quaternions for
        // this rotation, so the expected one is flipped before comparing.
        const double s = (d.rotation.x * c.rotation[0] + d.rotation.y * c.rotation[1] + d.rotation.z * c.rotation[2] +
                          d.rotation.w * c.rotation[3]) < 0
                             ? -1
                             : 1;
        EXPECT_NEAR(d.rotation.x, s * c.rotation[0], 1e-9);
        EXPECT_NEAR(d.rotation.y, s * c.rotation[1], 1e-9);
        EXPECT_NEAR(d.rotation.z, s * c.rotation[2], 1e-9);
        EXPECT_NEAR(d.rotation.w, s * c.rotation[3], 1e-9);
        // In a unit quaternion a w of 1 or -1 leaves nothing for x, y and z.
        EXPECT_NEAR(std::fabs(d.stretchRotation.w), 1, 1e-9) << "no stretch turn";
    }
}

TEST(DecomposeAffine, SingularAndNonFiniteMatricesStillGiveARotation)
{
    // One scale factor 0 ends the iteration in the rank fall-backs.
    for (const Matrix& m : {Diagonal(1, 1, 0), Diagonal(0, 0, 3), Diagonal(0, 0, 0)}) {
        AffineDecomposition d;
        dx::DecomposeAffine(m.m, d);
        EXPECT_NEAR(Length(d.rotation), 1, 1e-9);
        // A NaN in one term makes the sum NaN, so a single check covers all of them.
        EXPECT_FALSE(std::isnan(d.scale.x + d.scale.y + d.scale.z));
        EXPECT_FALSE(std::isnan(d.stretchRotation.x + d.stretchRotation.y + d.stretchRotation.z + d.stretchRotation.w));
    }
    AffineDecomposition flat;
    dx::DecomposeAffine(Diagonal(1, 1, 0).m, flat);
    const double k[3] = {flat.scale.x, flat.scale.y, flat.scale.z};
    // Which axis holds the zero is left open; there must be exactly one.
    EXPECT_EQ(std::count_if(k, k + 3, [](double v) { return std::fabs(v) < 1e-12; }), 1);

    // A NaN element ends at once with the neutral parts and the translation given.
    Matrix bad = Diagonal(2, 2, 2);
    bad.m[1][2] = std::numeric_limits<double>::quiet_NaN();
    bad.m[0][3] = 4;
    AffineDecomposition d;
    dx::DecomposeAffine(bad.m, d);
    EXPECT_EQ(d.translation.x, 4);
    EXPECT_EQ(d.rotation.w, 1);
    EXPECT_EQ(d.stretchRotation.w, 1);
    // The scale is the neutral 1, not the 2 of the diagonal: nothing but the translation is taken
    // from such a matrix.
    EXPECT_EQ(d.scale.x, 1);
    EXPECT_EQ(d.scale.w, 1);
    EXPECT_EQ(d.sign, 1);
}

TEST(DecomposeAffine, RebuildsAStretchedTurn)
{
    // Scale (1, 2, 3) then a quarter turn about z: R K with R x to y.
    const Matrix m{{{0, -2, 0, 5}, {1, 0, 0, 6}, {0, 0, 3, 7}, {0, 0, 0, 1}}};
    AffineDecomposition d;
    dx::DecomposeAffine(m.m, d);
    EXPECT_EQ(d.sign, 1);
    EXPECT_NEAR(std::fabs(d.rotation.z), std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(std::fabs(d.rotation.w), std::sqrt(0.5), 1e-9);
    // The stretch factors may belong to any order of axes, so they are sorted before comparing
    // with 1, 2 and 3.
    double sorted[3] = {d.scale.x, d.scale.y, d.scale.z};
    std::sort(sorted, sorted + 3);
    EXPECT_NEAR(sorted[0], 1, 1e-9);
    EXPECT_NEAR(sorted[1], 2, 1e-9);
    EXPECT_NEAR(sorted[2], 3, 1e-9);
}

TEST(QuaternionFromMatrix, PicksTheLargestComponent)
{
    // Half turns about y and z: the trace is negative.
    const Matrix aboutY = Diagonal(-1, 1, -1), aboutZ = Diagonal(-1, -1, 1);
    const dx::QuaternionD y = dx::QuaternionFromMatrix(aboutY.m), z = dx::QuaternionFromMatrix(aboutZ.m);
    EXPECT_NEAR(y.y, 1, 1e-12);
    EXPECT_NEAR(y.w, 0, 1e-12);
    EXPECT_NEAR(z.z, 1, 1e-12);
    Matrix scaled = Diagonal(1, 1, 1);
    scaled.m[3][3] = 4;
    // The corner element counts: the trace is 1 + 1 + 1 + 4 = 7, w is half its root, and dividing
    // by the root of 4 gives about 0.661.
    EXPECT_NEAR(dx::QuaternionFromMatrix(scaled.m).w, std::sqrt(7.0) / 2 / 2, 1e-12);
}

} // namespace
