#include "platform/d3d/D3DXMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

void ExpectNear(const D3DXMATRIX& a, const D3DXMATRIX& b, float tol = 1e-6f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a(r, c), b(r, c), tol) << "_" << r + 1 << c + 1;
}

// Element by element, so that -0 and 0 count as equal.
void ExpectSame(const D3DXMATRIX& a, const D3DXMATRIX& b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(a(r, c), b(r, c)) << "_" << r + 1 << c + 1;
}

void ExpectNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float tol = 1e-6f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

D3DXMATRIX Counting()
{
    return D3DXMATRIX(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
}

TEST(D3DXMath, LayoutIsRowByRow)
{
    const D3DXMATRIX m = Counting();
    EXPECT_EQ(m._23, 7);
    EXPECT_EQ(m.m[1][2], 7);
    EXPECT_EQ(m(3, 0), 13);
    EXPECT_EQ(&m._41, &m.m[3][0]);
    D3DXMATRIX t;
    D3DXMatrixTranspose(&t, &m);
    EXPECT_EQ(t, D3DXMATRIX(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16));
    D3DXMatrixTranspose(&t, &t);
    EXPECT_EQ(t, m);
}

TEST(D3DXMath, MultiplyAppliesTheLeftMatrixFirst)
{
    // S swaps the first two columns when it stands on the right, the first two rows on the left.
    const D3DXMATRIX s(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    const D3DXMATRIX a = Counting();
    D3DXMATRIX r;
    D3DXMatrixMultiply(&r, &a, &s);
    EXPECT_EQ(r, D3DXMATRIX(2, 1, 3, 4, 6, 5, 7, 8, 10, 9, 11, 12, 14, 13, 15, 16));
    D3DXMatrixMultiply(&r, &s, &a);
    EXPECT_EQ(r, D3DXMATRIX(5, 6, 7, 8, 1, 2, 3, 4, 9, 10, 11, 12, 13, 14, 15, 16));

    // Translation (1,2,3) then scaling (2,3,4): the translation row is scaled too.
    D3DXMATRIX t, k;
    D3DXMatrixTranslation(&t, 1, 2, 3);
    D3DXMatrixScaling(&k, 2, 3, 4);
    EXPECT_EQ(t * k, D3DXMATRIX(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 2, 6, 12, 1));
    EXPECT_EQ(k * t, D3DXMATRIX(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1));

    // The result may be an operand: a * a of the counting matrix, row 1 by hand:
    // (1,2,3,4) * columns = (1+10+27+52, 2+12+30+56, 3+14+33+60, 4+16+36+64).
    D3DXMATRIX sq = a;
    D3DXMatrixMultiply(&sq, &sq, &sq);
    EXPECT_EQ(sq._11, 90);
    EXPECT_EQ(sq._12, 100);
    EXPECT_EQ(sq._13, 110);
    EXPECT_EQ(sq._14, 120);
}

TEST(D3DXMath, RotationsTurnRowVectorsCounterClockwise)
{
    D3DXMATRIX rx, ry, rz;
    D3DXMatrixRotationX(&rx, kPi / 2);
    D3DXMatrixRotationY(&ry, kPi / 2);
    D3DXMatrixRotationZ(&rz, kPi / 2);
    D3DXVECTOR3 v;
    const D3DXVECTOR3 ex(1, 0, 0), ey(0, 1, 0), ez(0, 0, 1);
    ExpectNear(*D3DXVec3TransformNormal(&v, &ey, &rx), ez); // y -> z
    ExpectNear(*D3DXVec3TransformNormal(&v, &ez, &ry), ex); // z -> x
    ExpectNear(*D3DXVec3TransformNormal(&v, &ex, &rz), ey); // x -> y

    // Translate by 5 along x, then turn a quarter about z: the translation moves to (0,5,0).
    D3DXMATRIX t;
    D3DXMatrixTranslation(&t, 5, 0, 0);
    const D3DXVECTOR3 origin;
    const D3DXMATRIX world = t * rz, local = rz * t;
    ExpectNear(*D3DXVec3TransformCoord(&v, &origin, &world), D3DXVECTOR3(0, 5, 0), 1e-5f);
    ExpectNear(*D3DXVec3TransformCoord(&v, &origin, &local), D3DXVECTOR3(5, 0, 0), 1e-5f);
}

TEST(D3DXMath, InverseUndoesTheMatrix)
{
    D3DXMATRIX m, inv;
    float det = 0;
    D3DXMatrixTranslation(&m, 1, 2, 3);
    ASSERT_EQ(D3DXMatrixInverse(&inv, &det, &m), &inv);
    EXPECT_EQ(det, 1);
    ExpectSame(inv, D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1));

    D3DXMatrixScaling(&m, 2, 4, 8);
    ASSERT_TRUE(D3DXMatrixInverse(&inv, &det, &m));
    EXPECT_EQ(det, 64);
    ExpectSame(inv, D3DXMATRIX(0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, 0, 0, 0, 1));

    // x' = 2x + 3 undone: x = 0.5 x' - 1.5. No determinant wanted.
    m = D3DXMATRIX(2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1);
    ASSERT_TRUE(D3DXMatrixInverse(&inv, nullptr, &m));
    EXPECT_EQ(inv._11, 0.5f);
    EXPECT_EQ(inv._41, -1.5f);

    // A full matrix: m * inverse is the identity.
    m = D3DXMATRIX(2, 1, 0, 0, 1, 3, 1, 0, 0, 1, 4, 1, 5, -2, 1, 1);
    ASSERT_TRUE(D3DXMatrixInverse(&inv, &det, &m));
    D3DXMATRIX id;
    D3DXMatrixIdentity(&id);
    ExpectNear(m * inv, id, 1e-5f);
    ExpectNear(inv * m, id, 1e-5f);
    // Expanded along the last column (only _34 and _44 are non-zero):
    // det = -1 * det[[2,1,0],[1,3,1],[5,-2,1]] + 1 * det[[2,1,0],[1,3,1],[0,1,4]]
    //     = -(2*5 - 1*(-4)) + (2*11 - 1*4) = -14 + 18 = 4.
    EXPECT_NEAR(det, 4, 1e-5f);
}

TEST(D3DXMath, ASingularMatrixHasNoInverseAndLeavesTheResultAlone)
{
    // Row 2 is twice row 1.
    const D3DXMATRIX m(1, 2, 3, 0, 2, 4, 6, 0, 0, 0, 1, 0, 7, 8, 9, 1);
    D3DXMATRIX out = Counting();
    float det = 99;
    EXPECT_EQ(D3DXMatrixInverse(&out, &det, &m), nullptr);
    EXPECT_EQ(det, 0);
    EXPECT_EQ(out, Counting());
    D3DXMATRIX zero;
    EXPECT_EQ(D3DXMatrixInverse(&out, nullptr, &zero), nullptr);
}

TEST(D3DXMath, LookAtBuildsTheCameraFrame)
{
    D3DXMATRIX v;
    const D3DXVECTOR3 origin, up(0, 1, 0);
    // Left-handed: a camera at z = -5 looking at the origin moves the world by +5 in z.
    const D3DXVECTOR3 back(0, 0, -5);
    D3DXMatrixLookAtLH(&v, &back, &origin, &up);
    ExpectNear(v, D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1));
    // Right-handed: the camera at z = +5, and what it sees lies at negative z.
    const D3DXVECTOR3 front(0, 0, 5);
    D3DXMatrixLookAtRH(&v, &front, &origin, &up);
    ExpectNear(v, D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1));

    // From (2,0,0) towards the origin with z up, by hand: z axis (-1,0,0),
    // x = up x z = (0,-1,0), y = z x x = (0,0,1); the fourth row is -(x.eye, y.eye, z.eye) = (0,0,2).
    const D3DXVECTOR3 eye(2, 0, 0), zUp(0, 0, 1);
    D3DXMatrixLookAtLH(&v, &eye, &origin, &zUp);
    ExpectNear(v, D3DXMATRIX(0, 0, -1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 1));
    D3DXVECTOR3 p;
    ExpectNear(*D3DXVec3TransformCoord(&p, &eye, &v), D3DXVECTOR3(0, 0, 0));
    ExpectNear(*D3DXVec3TransformCoord(&p, &zUp, &v), D3DXVECTOR3(0, 1, 2));
}

TEST(D3DXMath, PerspectiveMapsNearAndFarToZeroAndOne)
{
    // fov 90 degrees: y scale 1/tan(45) = 1, x scale 1/aspect = 0.5;
    // LH: _33 = 11/10, _43 = -1*11/10; RH: _33 = 11/(1-11), _43 = 11/(1-11).
    D3DXMATRIX lh, rh;
    D3DXMatrixPerspectiveFovLH(&lh, kPi / 2, 2, 1, 11);
    D3DXMatrixPerspectiveFovRH(&rh, kPi / 2, 2, 1, 11);
    ExpectNear(lh, D3DXMATRIX(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.1f, 1, 0, 0, -1.1f, 0));
    ExpectNear(rh, D3DXMATRIX(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1.1f, -1, 0, 0, -1.1f, 0));

    D3DXVECTOR3 p;
    const D3DXVECTOR3 nearL(0, 0, 1), farL(4, 2, 11), nearR(0, 0, -1), farR(0, 0, -11);
    EXPECT_NEAR(D3DXVec3TransformCoord(&p, &nearL, &lh)->z, 0, 1e-6f);
    D3DXVec3TransformCoord(&p, &farL, &lh);
    ExpectNear(p, D3DXVECTOR3(4 * 0.5f / 11, 2.0f / 11, 1), 1e-6f);
    EXPECT_NEAR(D3DXVec3TransformCoord(&p, &nearR, &rh)->z, 0, 1e-6f);
    EXPECT_NEAR(D3DXVec3TransformCoord(&p, &farR, &rh)->z, 1, 1e-6f);

    D3DXVECTOR4 w;
    D3DXVec3Transform(&w, &farL, &lh);
    EXPECT_EQ(w.w, 11); // the depth is kept in w for the divide
}

TEST(D3DXMath, OrthographicProjections)
{
    D3DXMATRIX m;
    D3DXMatrixOrthoLH(&m, 4, 2, 1, 3);
    ExpectSame(m, D3DXMATRIX(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 0, 0, 0, -0.5f, 1));
    D3DXMatrixOrthoRH(&m, 4, 2, 1, 3);
    ExpectSame(m, D3DXMATRIX(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -0.5f, 0, 0, 0, -0.5f, 1));

    // The window (0,0)-(200,50) onto -1..1: scale 2/200 and 2/50, offset -1.
    D3DXMatrixOrthoOffCenterLH(&m, 0, 200, 0, 50, 0, 1);
    ExpectSame(m, D3DXMATRIX(0.01f, 0, 0, 0, 0, 0.04f, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1));
    D3DXVECTOR3 p;
    const D3DXVECTOR3 corner(200, 50, 0.25f), centre(100, 25, 0);
    ExpectNear(*D3DXVec3TransformCoord(&p, &corner, &m), D3DXVECTOR3(1, 1, 0.25f));
    ExpectNear(*D3DXVec3TransformCoord(&p, &centre, &m), D3DXVECTOR3(0, 0, 0));
    // Off-centre with a near plane: l=-10, r=30, b=5, t=15, zn=2, zf=6 (right-handed):
    // _11 = 2/40, _22 = 2/10, _33 = 1/(2-6), _41 = 20/-40, _42 = 20/-10, _43 = 2/(2-6).
    D3DXMatrixOrthoOffCenterRH(&m, -10, 30, 5, 15, 2, 6);
    ExpectSame(m, D3DXMATRIX(0.05f, 0, 0, 0, 0, 0.2f, 0, 0, 0, 0, -0.25f, 0, -0.5f, -2, -0.5f, 1));
    D3DXMatrixOrthoOffCenterLH(&m, -10, 30, 5, 15, 2, 6);
    EXPECT_EQ(m._33, 0.25f);
    EXPECT_EQ(m._43, -0.5f);
}

TEST(D3DXMath, VectorTransformsAndHelpers)
{
    const D3DXMATRIX m(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 6, 8, 2);
    const D3DXVECTOR3 v(2, 4, 6);
    D3DXVECTOR3 out;
    ExpectNear(*D3DXVec3TransformNormal(&out, &v, &m), v);                   // no translation for directions
    ExpectNear(*D3DXVec3TransformCoord(&out, &v, &m), D3DXVECTOR3(3, 5, 7)); // (6,10,14) / w 2

    const D3DXVECTOR3 a(1, 0, 0), b(0, 1, 0), c(3, 4, 0), zero;
    ExpectNear(*D3DXVec3Cross(&out, &a, &b), D3DXVECTOR3(0, 0, 1));
    EXPECT_EQ(D3DXVec3Dot(&c, &c), 25);
    EXPECT_EQ(D3DXVec3Length(&c), 5);
    ExpectNear(*D3DXVec3Normalize(&out, &c), D3DXVECTOR3(0.6f, 0.8f, 0));
    EXPECT_EQ(*D3DXVec3Normalize(&out, &zero), zero);

    D3DXPLANE p(0, 0, 2, 4), n;
    EXPECT_EQ(*D3DXPlaneNormalize(&n, &p), D3DXPLANE(0, 0, 1, 2));
    const D3DXPLANE flat;
    EXPECT_EQ(*D3DXPlaneNormalize(&n, &flat), flat);
}

TEST(D3DXMath, QuaternionsAgreeWithTheRotationMatrices)
{
    const float h = std::sqrt(0.5f);
    const D3DXQUATERNION qz(0, 0, h, h), qx(h, 0, 0, h); // quarter turns about z and x
    D3DXMATRIX mq, rz, rx;
    D3DXMatrixRotationZ(&rz, kPi / 2);
    D3DXMatrixRotationX(&rx, kPi / 2);
    ExpectNear(*D3DXMatrixRotationQuaternion(&mq, &qz), rz);

    // The product turns about z first, then about x.
    D3DXQUATERNION q;
    D3DXQuaternionMultiply(&q, &qz, &qx);
    ExpectNear(*D3DXMatrixRotationQuaternion(&mq, &q), rz * rx);
    D3DXQuaternionMultiply(&q, &qx, &qz);
    ExpectNear(*D3DXMatrixRotationQuaternion(&mq, &q), rx * rz);

    // Halfway from the identity to a quarter turn about z is an eighth turn: (0,0,sin 22.5, cos 22.5).
    const D3DXQUATERNION id;
    const float s = std::sin(kPi / 8), co = std::cos(kPi / 8);
    D3DXQuaternionSlerp(&q, &id, &qz, 0.5f);
    EXPECT_NEAR(q.z, s, 1e-6f);
    EXPECT_NEAR(q.w, co, 1e-6f);
    // The negated quaternion is the same rotation: the shorter arc gives the same result.
    const D3DXQUATERNION minusQz(0, 0, -h, -h);
    D3DXQuaternionSlerp(&q, &id, &minusQz, 0.5f);
    EXPECT_NEAR(q.z, s, 1e-6f);
    EXPECT_NEAR(q.w, co, 1e-6f);
    EXPECT_EQ(*D3DXQuaternionSlerp(&q, &id, &qz, 0), id);
    D3DXQuaternionSlerp(&q, &id, &qz, 1);
    EXPECT_NEAR(q.z, h, 1e-6f);
    EXPECT_NEAR(q.w, h, 1e-6f);
}

} // namespace
