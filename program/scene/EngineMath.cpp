/*
 * Turns, scales, moves and inverts row-vector matrices, and builds rotations from vectors and
 * quaternions. The angle overloads go through CosSin to the overload taking cosine and sine, so
 * callers with a ready pair skip the trigonometry. Of the three inversions the affine one falls
 * back on the general one, and the rigid one just transposes.
 */
#include "program/scene/EngineMath.h"

#include <cmath>
#include <utility>

namespace dx {

namespace {

// Quarter turns come out with exact zeros.
void CosSin(float angle, float& c, float& s)
{
    c = std::cos(angle);
    s = std::sin(angle);
    // In float, cos(π/2) is about -4e-8 while the sine rounds to 1, so the stray cosine is
    // cleared. Likewise an angle of 0.0001, whose cosine rounds to 1, loses its sine.
    if (std::fabs(c) == 1.0f) s = 0.0f;
    if (std::fabs(s) == 1.0f) c = 0.0f;
}

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

} // namespace

// Mixes columns 1 and 2 in all four rows, so the translation turns about the outer X axis too.
// With c = 0 and s = 1 a row (0, 1, 0) becomes (0, 0, 1).
void MatrixRotateX(D3DXMATRIX& m, float c, float s)
{
    for (auto& r : m.m) {
        const float a = r[1], b = r[2];
        r[1] = a * c - b * s;
        r[2] = a * s + b * c;
    }
}

void MatrixRotateY(D3DXMATRIX& m, float c, float s)
{
    for (auto& r : m.m) {
        const float a = r[0], b = r[2];
        r[0] = a * c + b * s;
        r[2] = b * c - a * s;
    }
}

void MatrixRotateZ(D3DXMATRIX& m, float c, float s)
{
    for (auto& r : m.m) {
        const float a = r[0], b = r[1];
        r[0] = a * c - b * s;
        r[1] = a * s + b * c;
    }
}

void MatrixRotateX(D3DXMATRIX& m, float angle)
{
    float c, s;
    CosSin(angle, c, s);
    MatrixRotateX(m, c, s);
}

void MatrixRotateY(D3DXMATRIX& m, float angle)
{
    float c, s;
    CosSin(angle, c, s);
    MatrixRotateY(m, c, s);
}

void MatrixRotateZ(D3DXMATRIX& m, float angle)
{
    float c, s;
    CosSin(angle, c, s);
    MatrixRotateZ(m, c, s);
}

// Mixes rows 1 and 2 and leaves row 3 alone, so the object turns in place: with c = 0 and s = 1
// row 1 takes old row 2, and row 2 takes old row 1 negated.
void MatrixPreRotateX(D3DXMATRIX& m, float c, float s)
{
    for (int j = 0; j < 3; ++j) {
        const float a = m.m[1][j], b = m.m[2][j];
        m.m[1][j] = c * a + s * b;
        m.m[2][j] = c * b - s * a;
    }
}

void MatrixPreRotateY(D3DXMATRIX& m, float c, float s)
{
    for (int j = 0; j < 3; ++j) {
        const float a = m.m[0][j], b = m.m[2][j];
        m.m[0][j] = c * a - s * b;
        m.m[2][j] = s * a + c * b;
    }
}

void MatrixPreRotateZ(D3DXMATRIX& m, float c, float s)
{
    for (int j = 0; j < 3; ++j) {
        const float a = m.m[0][j], b = m.m[1][j];
        m.m[0][j] = c * a + s * b;
        m.m[1][j] = c * b - s * a;
    }
}

void MatrixPreRotateY(D3DXMATRIX& m, float angle)
{
    float c, s;
    CosSin(angle, c, s);
    MatrixPreRotateY(m, c, s);
}

void MatrixPreRotateZ(D3DXMATRIX& m, float angle)
{
    float c, s;
    CosSin(angle, c, s);
    MatrixPreRotateZ(m, c, s);
}

void MatrixScale(D3DXMATRIX& m, float sx, float sy, float sz)
{
    for (auto& r : m.m) {
        r[0] *= sx;
        r[1] *= sy;
        r[2] *= sz;
    }
}

// Scales rows 0 to 2, the local axes, and keeps the translation, which MatrixScale multiplies too.
void MatrixPreScale(D3DXMATRIX& m, float sx, float sy, float sz)
{
    const float f[3] = {sx, sy, sz};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.m[i][j] *= f[i];
}

// The offset is measured along the local axes: with row 0 at (2, 0, 0), x = 3 moves the
// translation by 6.
void MatrixPreTranslate(D3DXMATRIX& m, float x, float y, float z)
{
    for (int j = 0; j < 3; ++j) m.m[3][j] += x * m.m[0][j] + y * m.m[1][j] + z * m.m[2][j];
}

// Gauss-Jordan elimination in doubles on the matrix with the identity to its right. Writing out
// only after the last pivot has passed allows aliasing and leaves it untouched on failure.
bool MatrixInvert(D3DXMATRIX& out, const D3DXMATRIX& m)
{
    constexpr double kPivot = 1e-10;
    double a[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            a[i][j] = m.m[i][j];
            a[i][4 + j] = i == j ? 1.0 : 0.0;
        }
    // Row exchanges swap these indices, not the data; the final copy reads through them.
    int row[4] = {0, 1, 2, 3};
    for (int k = 0; k < 4; ++k) {
        // Largest magnitude from the last row upwards; a lower row wins only when strictly larger.
        for (int i = 3; i > k; --i)
            if (std::fabs(a[row[i]][k]) > std::fabs(a[row[i - 1]][k])) std::swap(row[i], row[i - 1]);
        const double* p = a[row[k]];
        // The limit is absolute, so a uniform scale of 1e-11 counts as singular.
        if (std::fabs(p[k]) < kPivot) return false;
        for (int i = k + 1; i < 4; ++i) {
            double* r = a[row[i]];
            const double f = r[k] / p[k];
            for (int j = k + 1; j < 4; ++j) r[j] -= f * p[j];
            // Exact zeros of the right half cost nothing and change nothing.
            for (int j = 4; j < 8; ++j)
                if (p[j] != 0.0) r[j] -= f * p[j];
            r[k] = 0.0;
        }
    }
    for (int k = 3; k >= 0; --k) {
        double* p = a[row[k]];
        const double d = p[k];
        for (int j = 4; j < 8; ++j) p[j] /= d;
        p[k] = 1.0;
        for (int i = k - 1; i >= 0; --i) {
            double* r = a[row[i]];
            const double f = r[k];
            for (int j = 4; j < 8; ++j)
                if (p[j] != 0.0) r[j] -= f * p[j];
            r[k] = 0.0;
        }
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out.m[i][j] = static_cast<float>(a[row[i]][4 + j]);
    return true;
}

bool MatrixInvertAffine(D3DXMATRIX& out, const D3DXMATRIX& source)
{
    const D3DXMATRIX m = source;
    const double a = m.m[0][0], b = m.m[0][1], c = m.m[0][2];
    const double d = m.m[1][0], e = m.m[1][1], f = m.m[1][2];
    const double g = m.m[2][0], h = m.m[2][1], k = m.m[2][2];
    // Positive and negative triple products apart, added at the end.
    const double positive = a * e * k + b * f * g + c * d * h;
    const double negative = -(c * e * g) - (a * f * h) - (b * d * k);
    const double det = positive + negative;
    // A uniform scale of 0.002 has a determinant of 8e-9 and goes this way, where it still
    // inverts; false can come only from here.
    if (std::fabs(det) < 1e-8) return MatrixInvert(out, m);
    const double inv[3][3] = {
        {(e * k - f * h) / det, (c * h - b * k) / det, (b * f - c * e) / det},
        {(f * g - d * k) / det, (a * k - c * g) / det, (c * d - a * f) / det},
        {(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det},
    };
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) out.m[i][j] = static_cast<float>(inv[i][j]);
        out.m[i][3] = 0.0f;
    }
    // The translation is carried back through the inverse: scale 2 with translation 6 gives -6 ×
    // 0.5 = -3.
    for (int j = 0; j < 3; ++j)
        out.m[3][j] = static_cast<float>(-(m.m[3][0] * inv[0][j] + m.m[3][1] * inv[1][j] + m.m[3][2] * inv[2][j]));
    out.m[3][3] = 1.0f;
    return true;
}

// The transpose inverts only an orthonormal 3 x 3 part; a scale of 2 would come out as 2, not 0.5.
void MatrixInvertRigid(D3DXMATRIX& out, const D3DXMATRIX& source)
{
    const D3DXMATRIX m = source;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) out.m[i][j] = m.m[j][i];
        out.m[i][3] = 0.0f;
    }
    // -t x Rᵀ: component j is -(t . row j of R).
    for (int j = 0; j < 3; ++j) out.m[3][j] = -(m.m[3][0] * m.m[j][0] + m.m[3][1] * m.m[j][1] + m.m[3][2] * m.m[j][2]);
    out.m[3][3] = 1.0f;
}

// Computes v + 2(w(a × v) + a × (a × v)) for a unit q with vector part a. A quarter turn about Z
// takes (1, 0, 0) to (0, 1, 0).
D3DXVECTOR3 QuaternionRotateVector(const D3DXVECTOR3& v, const D3DXQUATERNION& q)
{
    const D3DXVECTOR3 axis(q.x, q.y, q.z);
    const D3DXVECTOR3 t = Cross(axis, v);
    const D3DXVECTOR3 u = Cross(axis, t);
    return {v.x + 2 * (q.w * t.x + u.x), v.y + 2 * (q.w * t.y + u.y), v.z + 2 * (q.w * t.z + u.z)};
}

D3DXQUATERNION QuaternionFromTo(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    if (a == b) return {0, 0, 0, 1};
    // h lies halfway between a and b, so its dot and cross products with a give the cosine and
    // sine of half the angle, as a quaternion stores them; from X to Y, w is 0.707.
    D3DXVECTOR3 h = a + b;
    D3DXVec3Normalize(&h, &h);
    const float w = D3DXVec3Dot(&a, &h);
    if (w != 0.0f) {
        const D3DXVECTOR3 x = Cross(a, h);
        return {x.x, x.y, x.z, w};
    }
    // Opposite: a half turn about any axis perpendicular to a.
    if (std::fabs(a.x) >= std::fabs(a.y)) {
        const float len = std::sqrt(a.x * a.x + a.z * a.z);
        return {-a.z / len, 0.0f, a.x / len, 0.0f};
    }
    const float len = std::sqrt(a.y * a.y + a.z * a.z);
    return {0.0f, a.z / len, -a.y / len, 0.0f};
}

void ArbitraryAxes(const D3DXVECTOR3& n, D3DXVECTOR3& u, D3DXVECTOR3& v)
{
    constexpr float kLimit = 1.0f / 64.0f;
    const float x = n.x, y = n.y, z = n.z;
    // Close to the Z axis a cross product with Z would nearly vanish, so Y × n is taken instead; n
    // = (0, 0, 1) gives u = X and v = Y.
    if (std::fabs(x) < kLimit && std::fabs(y) < kLimit) {
        u = D3DXVECTOR3(z, 0.0f, -x);
        v = D3DXVECTOR3(-x * y, z * z + x * x, -z * y);
    } else {
        u = D3DXVECTOR3(-y, x, 0.0f);
        v = D3DXVECTOR3(-z * x, -z * y, y * y + x * x);
    }
    D3DXVec3Normalize(&u, &u);
    D3DXVec3Normalize(&v, &v);
}

void MatrixFromNormal(D3DXMATRIX& out, const D3DXVECTOR3& n)
{
    D3DXVECTOR3 u, v;
    ArbitraryAxes(n, u, v);
    out = D3DXMATRIX(u.x, u.y, u.z, 0, v.x, v.y, v.z, 0, n.x, n.y, n.z, 0, 0, 0, 0, 1);
}

} // namespace dx
