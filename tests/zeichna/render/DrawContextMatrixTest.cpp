/*
 * Checks the matrices and mappings of the drawing context through a subclass that counts world
 * matrix changes. Matrices act on row vectors, so the translation stands in _41 to _43, world
 * operations multiply on the right and local ones on the left. The model-to-window and
 * world-to-model matrices depend on the world matrix and are read back after changes to it, to
 * show that no outdated result is returned. Expected values are mostly small whole numbers that
 * can be worked out by hand, and several are compared exactly.
 */
#include "zeichna/render/RecordingDrawContext.h"

#include "platform/fw/DeviceMetrics.h"
#include "zeichna/document/GeometryHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numbers>

using Zeichna::DrawContext;
using Zeichna::RecordingDrawContext;

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// Stricter than comparing values: 0 and -0 differ here. It suits matrices that must be reproduced
// or set exactly.
bool SameBytes(const D3DXMATRIX& a, const D3DXMATRIX& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Compares as numbers, so 0 and -0 are equal, for results where the sign of a zero does not
// matter.
bool SameValues(const D3DXMATRIX& a, const D3DXMATRIX& b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (a.m[r][c] != b.m[r][c]) return false;
    return true;
}

D3DXMATRIX Identity()
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

// Window point of a model point under the context's model-to-window matrix.
Tensa::Vector2f Window(const DrawContext& dc, float x, float y, float z = 0)
{
    const D3DXMATRIX& m = dc.GetModelToWindowMatrix();
    return {x * m._11 + y * m._21 + z * m._31 + m._41, x * m._12 + y * m._22 + z * m._32 + m._42};
}

} // namespace

TEST(DrawContextState, FreshContext)
{
    // Must come before the context, which takes its device sizes from the screen in force when it
    // is made.
    fw::ScopedDeviceMetrics screen(fw::DeviceCaps::FromPixels(1280, 1024));
    RecordingDrawContext dc;
    EXPECT_FALSE(dc.HasOrthoProjection());
    // A fresh context counts as perspective although its projection matrix is the identity.
    // Setting a mapping or an orthographic projection changes that, as the mapping tests show.
    EXPECT_TRUE(dc.HasPerspectiveProjection());
    EXPECT_FALSE(dc.IsSelectMode());
    EXPECT_EQ(dc.GetViewRes(), 100);
    EXPECT_EQ(dc.GetDC(), nullptr);
    EXPECT_TRUE(SameBytes(dc.GetWorldMatrix(), Identity()));
    EXPECT_TRUE(SameBytes(dc.GetViewMatrix(), Identity()));
    EXPECT_TRUE(SameBytes(dc.GetProjectionMatrix(), Identity()));
    // No clip rectangle yet: everything lands on the window origin.
    const Tensa::Vector2f w = Window(dc, 12, -7, 3);
    EXPECT_EQ(w.x, 0);
    EXPECT_EQ(w.y, 0);
    // Device sizes come from the screen the context was made on.
    EXPECT_EQ(dc.GetHorizontalResolution(), 1280);
    EXPECT_EQ(dc.GetVerticalResolution(), 1024);
    EXPECT_EQ(dc.GetHorizontalSize(), fw::DeviceCaps::FromPixels(1280, 1024).horzSize);
    // The NURBS settings the context gives its renderer; the rest are the renderer's.
    const Zeichna::NurbRenderer& nurb = dc.GetNurb();
    EXPECT_EQ(nurb.GetSamplingMethod(), Zeichna::NurbRenderer::ChordDeviation);
    EXPECT_EQ(nurb.GetErrorTolerance(), 0.5);
    EXPECT_EQ(nurb.GetUStep(), 50.0);
    EXPECT_TRUE(nurb.IsCulling());
    EXPECT_EQ(nurb.GetSamplingTolerance(), 50.0);
    EXPECT_EQ(nurb.GetVStep(), 100.0);
}

TEST(DrawContextState, TextColourKeepsTheTopByteSet)
{
    RecordingDrawContext dc;
    dc.SetTextColor(0x123456);
    // The text colour comes back with 0xff added as its top byte, while a pen colour is returned
    // as it was given. Code that compares the two has to allow for this.
    EXPECT_EQ(dc.GetTextColor(), 0xff123456u);
    dc.SetPen({0, 1, 0x0000ff});
    EXPECT_EQ(dc.GetPenColor(), 0x0000ffu);
}

TEST(DrawContextMatrices, QuarterTurnsAreExact)
{
    RecordingDrawContext dc;
    // As a float, Pi / 2 is not exactly a right angle, and its plain cosine is about -4.4e-8. The
    // byte comparison below therefore passes only if the rotation yields true zeros.
    dc.RotateZ(Pi / 2);
    const D3DXMATRIX& w = dc.GetWorldMatrix();
    EXPECT_TRUE(SameBytes(w, D3DXMATRIX(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)));
    dc.SetIdentity();
    dc.RotateZ(Pi);
    // Zeros compare by value: a sine of exactly 0 may leave -0.
    EXPECT_TRUE(SameValues(dc.GetWorldMatrix(), D3DXMATRIX(-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)));
    dc.SetIdentity();
    dc.RotateX(Pi / 2);
    EXPECT_TRUE(SameBytes(dc.GetWorldMatrix(), D3DXMATRIX(1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1)));
    dc.SetIdentity();
    dc.RotateY(Pi / 2);
    EXPECT_TRUE(SameBytes(dc.GetWorldMatrix(), D3DXMATRIX(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1)));
}

TEST(DrawContextMatrices, WorldAndLocalFrames)
{
    RecordingDrawContext world;
    world.TranslateX(5);
    world.RotateZ(Pi / 2);
    // A world rotation turns the translation as well: (5, 0) becomes (0, 5). The local rotation
    // below acts on the model before the move, so the translation stays at (5, 0).
    EXPECT_EQ(world.GetWorldMatrix()._41, 0);
    EXPECT_EQ(world.GetWorldMatrix()._42, 5);
    EXPECT_EQ(world.GetWorldMatrix()._43, 0);

    RecordingDrawContext local;
    local.TranslateX(5);
    local.RotateZLocal(Pi / 2);
    EXPECT_EQ(local.GetWorldMatrix()._41, 5);
    EXPECT_EQ(local.GetWorldMatrix()._42, 0);

    // A local translation moves along the rotated axes.
    local.TranslateXLocal(2);
    // After the quarter turn the local x axis points along world y, so a step of 2 changes _42 and
    // leaves _41 at 5.
    EXPECT_EQ(local.GetWorldMatrix()._41, 5);
    EXPECT_EQ(local.GetWorldMatrix()._42, 2);
    // Local scaling scales the model, not the translation.
    local.ScaleXLocal(3);
    EXPECT_EQ(local.GetWorldMatrix()._12, 3);
    EXPECT_EQ(local.GetWorldMatrix()._41, 5);
    // World scaling scales the translation too.
    local.ScaleY(2);
    EXPECT_EQ(local.GetWorldMatrix()._42, 4);
    // _12 held 3 from the local scaling. The world scaling doubles the whole y column, which gives
    // 6 here and turns the translation of 2 into 4.
    EXPECT_EQ(local.GetWorldMatrix()._12, 6);
}

TEST(DrawContextMatrices, ChangeWorldMatrixOnlyWhenNeeded)
{
    RecordingDrawContext dc;
    dc.PushMatrix();
    dc.PopMatrix();
    // The counter shows when the context announces a new world matrix. A push and pop with nothing
    // between them, or setting the matrix already in force, must not count, while a translation by
    // 0 does, since it is not compared first.
    EXPECT_EQ(dc.worldChanges, 0);
    dc.SetWorldMatrix(Identity());
    dc.SetIdentity();
    EXPECT_EQ(dc.worldChanges, 0);
    dc.TranslateX(0);
    EXPECT_EQ(dc.worldChanges, 1);

    // A copy and not a reference, because the context's own matrix changes in the steps that
    // follow.
    const D3DXMATRIX before = dc.GetWorldMatrix();
    dc.PushMatrix();
    dc.RotateZ(0.3f);
    dc.TranslateLocal(1, 2, 3);
    dc.ScaleLocal(2, 2, 2);
    dc.PushMatrix();
    dc.RotateXLocal(1);
    dc.PopMatrix();
    dc.PopMatrix();
    EXPECT_TRUE(SameBytes(dc.GetWorldMatrix(), before));
    EXPECT_EQ(dc.GetMatrixStackDepth(), 0u);
    dc.PopMatrix(); // more pops than pushes change nothing
    EXPECT_TRUE(SameBytes(dc.GetWorldMatrix(), before));
}

TEST(DrawContextMatrices, WorldChangesInvalidateTheDerivedMatrices)
{
    RecordingDrawContext dc;
    dc.SetMapping(Zeichna::fRect(0, 10, 20, 0), RECT{0, 0, 200, 50}, 0);
    EXPECT_FLOAT_EQ(Window(dc, 1, 0).x, 10);
    // Reading the matrix in the line before computed it and set this flag. The translation clears
    // the flags of what depends on the world matrix, and the next reading computes it again: (1 +
    // 2) x 10 = 30.
    EXPECT_EQ(dc.GetFlags() & DrawContext::ModelToWindowValid, DrawContext::ModelToWindowValid);
    dc.TranslateX(2);
    EXPECT_EQ(dc.GetFlags() & DrawContext::WorldChangeFlags, 0u);
    EXPECT_FLOAT_EQ(Window(dc, 1, 0).x, 30);
    const D3DXMATRIX inv = dc.GetWorldToModelMatrix();
    EXPECT_FLOAT_EQ(inv._41, -2);
    dc.ScaleX(0); // singular
    // A world matrix scaled by 0 has no inverse, so the identity is returned instead of an
    // undefined result.
    EXPECT_TRUE(SameBytes(dc.GetWorldToModelMatrix(), Identity()));
}

TEST(DrawContextMapping, TwoDimensionalViewFollowsTheWorldToViewTransform)
{
    RecordingDrawContext dc;
    dc.SetMapping(Zeichna::fRect(0, 10, 20, 0), RECT{0, 0, 200, 50}, 1);
    EXPECT_TRUE(dc.HasOrthoProjection());
    // With mode 1 both axes share the smaller scale: 200 / 20 = 10 and 50 / 10 = 5 give 5. The
    // picture keeps its proportions and is centred. Mode 0 further down keeps 10 and 5 and fills
    // the window. The y scale is negative because window y runs downwards.
    EXPECT_FLOAT_EQ(dc.GetWVT().sx, 5);
    EXPECT_FLOAT_EQ(dc.GetWVT().sy, -5);
    const Tensa::Vector2f centre = Window(dc, 10, 5);
    EXPECT_NEAR(centre.x, 100, 1e-4);
    EXPECT_NEAR(centre.y, 25, 1e-4);

    dc.SetMapping(Zeichna::fRect(0, 10, 20, 0), RECT{0, 0, 200, 50}, 0);
    EXPECT_FLOAT_EQ(dc.GetWVT().sx, 10);
    EXPECT_FLOAT_EQ(dc.GetWVT().sy, -5);
    for (const Tensa::Vector2f p : {Tensa::Vector2f(0, 10), Tensa::Vector2f(3.5f, -2), Tensa::Vector2f(20, 0)}) {
        const Tensa::Vector2f w = Window(dc, p.x, p.y);
        EXPECT_NEAR(w.x, dc.GetWVT().LogToDevX(p.x), 1e-4);
        EXPECT_NEAR(w.y, dc.GetWVT().LogToDevY(p.y), 1e-4);
    }
}

TEST(DrawContextMapping, EmptyWindowBecomesOnePixel)
{
    RecordingDrawContext dc;
    // The width is 0 and the height -2. Raising both to 1 keeps the scales from becoming zero or
    // changing sign; the world rectangle is left as given.
    dc.SetMapping(Zeichna::fRect(0, 10, 20, 0), RECT{5, 5, 5, 3}, 0);
    EXPECT_EQ(dc.GetClipRect(), (RECT{5, 5, 6, 6}));
    EXPECT_EQ(dc.GetClip(), Zeichna::fRect(5, 5, 6, 6));
    EXPECT_EQ(dc.GetWRect(), Zeichna::fRect(0, 10, 20, 0));
}

TEST(DrawContextMapping, ProjectionKind)
{
    RecordingDrawContext dc;
    D3DXMATRIX p;
    D3DXMatrixPerspectiveFovLH(&p, 1.0f, 1.0f, 1.0f, 100.0f);
    dc.SetProjectionMatrix(p);
    EXPECT_TRUE(dc.HasPerspectiveProjection());
    // A fresh context is already perspective, so it is this change to orthographic that shows the
    // kind being taken from the matrix.
    D3DXMatrixOrthoLH(&p, 10, 10, 1, 100);
    dc.SetProjectionMatrix(p);
    EXPECT_TRUE(dc.HasOrthoProjection());
}

TEST(DrawContextMatrices, MultMatrixLocalActsFirst)
{
    // A 2D affine transform (rotation by 90 degrees, then moved by (1, 2))
    // applied locally after a world translation by (10, 0).
    RecordingDrawContext dc;
    dc.TranslateX(10);
    // The matrix is written for column vectors: its first column (0, 1) is the image of the x
    // axis. The conversion has to transpose it for the row vectors of the world matrix.
    const Tensa::AffineTransformation2d t(Tensa::Matrix2d(0, -1, 1, 0), Tensa::Vector2d(1, 2));
    dc.MultMatrixLocal(t);
    // The model point (1, 0) goes to (0, 1) + (1, 2) = (1, 3), then to (11, 3).
    const D3DXMATRIX& w = dc.GetWorldMatrix();
    EXPECT_FLOAT_EQ(1 * w._11 + w._41, 11);
    EXPECT_FLOAT_EQ(1 * w._12 + w._42, 3);
    EXPECT_EQ(w._33, 1);

    // The 3D forms agree with the conversion of the transform.
    Tensa::AffineTransformation3f a;
    a.matrix.RotZYX(0.2f, -0.4f, 0.9f);
    a.translation = Tensa::Vector3f(1, 2, 3);
    RecordingDrawContext f, d;
    f.RotateY(0.5f);
    d.RotateY(0.5f);
    f.MultMatrixLocal(a);
    d.MultMatrixLocal(Tensa::AffineTransformation3d(a));
    D3DXMATRIX m;
    Zeichna::Convert::ToD3D(a, m);
    D3DXMATRIX expected;
    D3DXMatrixRotationY(&expected, 0.5f);
    // Builds the expected result by hand: for row vectors the factor on the left acts first, so
    // the local transform m stands before the rotation that was already there. The float and
    // double forms must both match it.
    D3DXMatrixMultiply(&expected, &m, &expected);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(f.GetWorldMatrix().m[r][c], expected.m[r][c], 1e-6);
            EXPECT_NEAR(d.GetWorldMatrix().m[r][c], expected.m[r][c], 1e-6);
        }
}

TEST(DrawContextMatrices, SetMatrixTransposesTheRotation)
{
    RecordingDrawContext dc;
    Tensa::Matrix3d r;
    r.RotZ(std::numbers::pi / 2);
    dc.SetMatrix(r, Tensa::Vector3d(1, 2, 3));
    const D3DXMATRIX& w = dc.GetWorldMatrix();
    // The model x axis turns into the world y axis.
    EXPECT_NEAR(w._11, 0, 1e-7);
    EXPECT_NEAR(w._12, 1, 1e-7);
    EXPECT_EQ(w._41, 1);
    EXPECT_EQ(w._43, 3);
    EXPECT_EQ(w._44, 1);
    const int changes = dc.worldChanges;
    dc.SetMatrix(r, Tensa::Vector3d(1, 2, 3));
    // Setting an equal matrix again must not be announced as a change, although it is converted
    // from double anew.
    EXPECT_EQ(dc.worldChanges, changes);
}

TEST(DrawContextMapping, FaceOnView)
{
    RecordingDrawContext dc;
    dc.SetMapping(Zeichna::fRect(0, 100, 100, 0), RECT{0, 0, 100, 100}, 0);
    // The second argument is a limit that gets stricter as it grows. A direction along the line of
    // sight passes even at 1000, while one lying in the view plane passes at 1.5 and fails at 1.6.
    EXPECT_TRUE(dc.FaceOnView({0, 0, 1}, 1000));
    EXPECT_TRUE(dc.FaceOnView({1, 0, 0}, 1.5));
    EXPECT_FALSE(dc.FaceOnView({1, 0, 0}, 1.6));
    EXPECT_FALSE(dc.FaceOnView({0, 1, 0}, 2));
}
