/*
 * Builds and applies 4x4 matrices, vectors, quaternions and planes under one convention: vectors
 * are rows multiplied from the left, so translation sits in the fourth row and in a product a x b
 * the matrix a acts first. Functions write their result through out and return that same pointer,
 * which lets calls be nested; D3DXMatrixInverse alone can return null. Results are finished in a
 * temporary or from saved inputs before out is written, so out may be one of the inputs of the
 * same type. Angles are in radians.
 */
#include "platform/d3d/D3DXMath.h"

#include <cmath>
#include <cstring>

namespace {

D3DXMATRIX Identity()
{
    return D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

// The 3x3 determinant of m without row r and column c, in double.
double Minor(const D3DXMATRIX& m, int r, int c)
{
    // ii and jj count only the kept rows and columns, closing the gap: with r = 1, rows 0, 2 and 3
    // of m land in rows 0, 1 and 2 of a.
    double a[3][3];
    for (int i = 0, ii = 0; i < 4; ++i) {
        if (i == r) continue;
        for (int j = 0, jj = 0; j < 4; ++j) {
            if (j == c) continue;
            a[ii][jj++] = m.m[i][j];
        }
        ++ii;
    }
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

// The view matrix of an orthonormal camera frame at eye.
D3DXMATRIX* ViewFromAxes(D3DXMATRIX* out, const D3DXVECTOR3& x, const D3DXVECTOR3& y, const D3DXVECTOR3& z,
                         const D3DXVECTOR3& eye)
{
    *out = D3DXMATRIX(x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -D3DXVec3Dot(&x, &eye),
                      -D3DXVec3Dot(&y, &eye), -D3DXVec3Dot(&z, &eye), 1);
    return out;
}

// z is the direction passed in, x is perpendicular to up and z, and y completes the frame. y needs
// no normalizing because z and x are already perpendicular unit vectors. up need not be
// perpendicular to forward, but must not be parallel to it: the cross product would be zero and
// leave no side axis.
D3DXMATRIX* LookAt(D3DXMATRIX* out, const D3DXVECTOR3& eye, const D3DXVECTOR3& forward, const D3DXVECTOR3& up)
{
    D3DXVECTOR3 z, x, y;
    D3DXVec3Normalize(&z, &forward);
    D3DXVec3Cross(&x, &up, &z);
    D3DXVec3Normalize(&x, &x);
    D3DXVec3Cross(&y, &z, &x);
    return ViewFromAxes(out, x, y, z, eye);
}

} // namespace

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& b) const
{
    D3DXMATRIX r;
    D3DXMatrixMultiply(&r, this, &b);
    return r;
}

bool D3DXMATRIX::operator==(const D3DXMATRIX& b) const
{
    // Compares bytes, not numbers: 0.0 and -0.0 count as different, and there is no tolerance for
    // rounding.
    return std::memcmp(m, b.m, sizeof m) == 0;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out)
{
    *out = Identity();
    return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b)
{
    // Every element of the result needs a full row of a and column of b, so writing straight to
    // out would spoil the inputs when out is a or b.
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] =
                a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] + a->m[i][3] * b->m[3][j];
    *out = r;
    return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m)
{
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = m->m[j][i];
    *out = r;
    return out;
}

// Divides the transposed cofactors by the determinant. For a scaling by 2 on three axes the
// determinant is 8 and the first cofactor 2 x 2 x 1 = 4, giving 4 / 8 = 0.5.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m)
{
    double cof[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) cof[i][j] = ((i + j) % 2 ? -1.0 : 1.0) * Minor(*m, i, j);
    double det = 0;
    for (int j = 0; j < 4; ++j) det += double(m->m[0][j]) * cof[0][j];
    if (determinant) *determinant = static_cast<float>(det);
    // Only an exact zero is refused. out is then left untouched, though the determinant has been
    // reported, so callers must test for null before using out.
    if (det == 0.0) return nullptr;

    D3DXMATRIX r;
    // The swapped indices cof[j][i] do the transposing.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = static_cast<float>(cof[j][i] / det);
    *out = r;
    return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z)
{
    *out = Identity();
    out->_41 = x;
    out->_42 = y;
    out->_43 = z;
    return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz)
{
    *out = Identity();
    out->_11 = sx;
    out->_22 = sy;
    out->_33 = sz;
    return out;
}

// A positive angle turns +Y towards +Z: row two, the image of the Y axis, is (0, c, s).
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    *out = D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
    return out;
}

// The signs are mirrored against the X and Z versions because a positive angle turns +Z towards
// +X.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    *out = D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    *out = D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return out;
}

// Expects a unit quaternion; any other length brings in scaling and skew. With z = w = 0.7071 the
// first row comes to (0, 1, 0), the same as D3DXMatrixRotationZ at a quarter turn.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q)
{
    const float x = q->x, y = q->y, z = q->z, w = q->w;
    *out = D3DXMATRIX(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0, 2 * (x * y - z * w),
                      1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0, 2 * (x * z + y * w), 2 * (y * z - x * w),
                      1 - 2 * (x * x + y * y), 0, 0, 0, 0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up)
{
    return LookAt(out, *eye, *at - *eye, *up);
}

// The reversed difference makes the z axis point from the target back to the eye, so what lies
// ahead has negative z in view space.
D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up)
{
    return LookAt(out, *eye, *eye - *at, *up);
}

// Depth maps zn to 0 and zf to 1 after the division by w, which is the view z. With zn = 1 and zf
// = 101 the factors are 1.01 and -1.01: z = 1 gives 0, and z = 101 gives 101 / 101 = 1. zn and zf
// must differ, and aspect is width over height.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf)
{
    const float ys = 1.0f / std::tan(fovy / 2), xs = ys / aspect;
    *out = D3DXMATRIX(xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, -zn * zf / (zf - zn), 0);
    return out;
}

// Here w is -z, so points ahead, at negative z, still get a positive w and the same 0 to 1 depth.
D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf)
{
    const float ys = 1.0f / std::tan(fovy / 2), xs = ys / aspect;
    *out = D3DXMATRIX(xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, zf / (zn - zf), -1, 0, 0, zn * zf / (zn - zf), 0);
    return out;
}

// w and h are the extents of the view volume centred on the axis: with w = 800, x = 400 maps to 1.
// The last column leaves w at 1, so depth is linear.
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float w, float h, float zn, float zf)
{
    *out = D3DXMATRIX(2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1 / (zf - zn), 0, 0, 0, zn / (zn - zf), 1);
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoRH(D3DXMATRIX* out, float w, float h, float zn, float zf)
{
    *out = D3DXMATRIX(2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1 / (zn - zf), 0, 0, 0, zn / (zn - zf), 1);
    return out;
}

// Swapping b and t flips the picture. With l = 0, r = 800, t = 0 and b = 600, the point (0, 0)
// maps to (-1, 1) and (800, 600) to (1, -1), which puts the origin at the top left.
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float l, float r, float b, float t, float zn, float zf)
{
    *out = D3DXMATRIX(2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, 1 / (zf - zn), 0, (l + r) / (l - r),
                      (t + b) / (b - t), zn / (zn - zf), 1);
    return out;
}

// Differs from the left-handed form only in the sign of the z factor: z = -zn gives 0 and z = -zf
// gives 1.
D3DXMATRIX* D3DXMatrixOrthoOffCenterRH(D3DXMATRIX* out, float l, float r, float b, float t, float zn, float zf)
{
    *out = D3DXMATRIX(2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, 1 / (zn - zf), 0, (l + r) / (l - r),
                      (t + b) / (b - t), zn / (zn - zf), 1);
    return out;
}

float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

float D3DXVec3Length(const D3DXVECTOR3* v)
{
    return std::sqrt(D3DXVec3Dot(v, v));
}

D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b)
{
    *out = D3DXVECTOR3(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
    return out;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v)
{
    // The exact zero test avoids dividing by zero; a very short vector is still scaled up to unit
    // length.
    const float len = D3DXVec3Length(v);
    *out = len == 0 ? D3DXVECTOR3() : D3DXVECTOR3(v->x / len, v->y / len, v->z / len);
    return out;
}

// Treats v as a point with w = 1, so the fourth row is added in; the resulting w is returned
// undivided.
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    const float x = v->x, y = v->y, z = v->z;
    *out = D3DXVECTOR4(x * m->_11 + y * m->_21 + z * m->_31 + m->_41, x * m->_12 + y * m->_22 + z * m->_32 + m->_42,
                       x * m->_13 + y * m->_23 + z * m->_33 + m->_43, x * m->_14 + y * m->_24 + z * m->_34 + m->_44);
    return out;
}

// Divides by w to undo a projection. With a fourth column of 0, 0, 0, 1 the divisor is 1; a point
// whose w comes out 0 has no finite result.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    D3DXVECTOR4 r;
    D3DXVec3Transform(&r, v, m);
    *out = D3DXVECTOR3(r.x / r.w, r.y / r.w, r.z / r.w);
    return out;
}

// Treats v as a direction, so translation has no effect. The length is not restored, and surface
// normals under uneven scaling need the inverse transpose passed as m.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    const float x = v->x, y = v->y, z = v->z;
    *out = D3DXVECTOR3(x * m->_11 + y * m->_21 + z * m->_31, x * m->_12 + y * m->_22 + z * m->_32,
                       x * m->_13 + y * m->_23 + z * m->_33);
    return out;
}

D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b)
{
    // The product b a of the usual notation: a acts first.
    *out = D3DXQUATERNION(
        b->w * a->x + b->x * a->w + b->y * a->z - b->z * a->y, b->w * a->y - b->x * a->z + b->y * a->w + b->z * a->x,
        b->w * a->z + b->x * a->y - b->y * a->x + b->z * a->w, b->w * a->w - b->x * a->x - b->y * a->y - b->z * a->z);
    return out;
}

D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b, float t)
{
    float dot = a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
    float sign = 1;
    // q and -q are the same rotation, so a negative dot means the other sign of b is nearer;
    // flipping it takes the shorter way round.
    if (dot < 0) {
        sign = -1;
        dot = -dot;
    }
    float wa = 1 - t, wb = t;
    // Nearly equal rotations interpolate linearly: sin(theta) would vanish.
    if (1 - dot > 0.001f) {
        // theta is the angle between the two quaternions. At dot = 0 and t = 0.5 both weights are
        // sin(45°) / 1 = 0.7071, which keeps unit length. The test above also keeps a dot rounded
        // past 1 away from acos.
        const float theta = std::acos(dot), s = std::sin(theta);
        wa = std::sin(theta * (1 - t)) / s;
        wb = std::sin(theta * t) / s;
    }
    wb *= sign;
    *out = D3DXQUATERNION(wa * a->x + wb * b->x, wa * a->y + wb * b->y, wa * a->z + wb * b->z, wa * a->w + wb * b->w);
    return out;
}

D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* p)
{
    // d is left out of the length but divided by it, so the plane stays where it is: (0, 0, 2, -6)
    // becomes (0, 0, 1, -3), still z = 3.
    const float len = std::sqrt(p->a * p->a + p->b * p->b + p->c * p->c);
    *out = len == 0 ? D3DXPLANE() : D3DXPLANE(p->a / len, p->b / len, p->c / len, p->d / len);
    return out;
}
