/*
 * Holds a 2x2 matrix that starts as the identity, with element-wise conversion, rotation,
 * inversion and products. The setters and products return the matrix for chaining, whereas Invert
 * returns whether it succeeded.
 */
#pragma once
// 2x2 matrix, row by row; a vector v maps to M·v.
#include "platform/tensa/Vector2.h"

namespace Tensa {

template <class T>
class Matrix2 {
public:
    T m[2][2];

    constexpr Matrix2() : m{{1, 0}, {0, 1}} {}
    constexpr Matrix2(T m00, T m01, T m10, T m11) : m{{m00, m01}, {m10, m11}} {}
    template <class U>
    explicit Matrix2(const Matrix2<U>& o)
    {
        Set(o);
    }

    T& operator()(int r, int c) { return m[r][c]; }
    T operator()(int r, int c) const { return m[r][c]; }

    Matrix2& SetIdentity()
    {
        *this = Matrix2();
        return *this;
    }
    template <class U>
    Matrix2& Set(const Matrix2<U>& o)
    {
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c) m[r][c] = static_cast<T>(o.m[r][c]);
        return *this;
    }

    // Counter-clockwise rotation by the angle (radians).
    Matrix2& Rot(T angle)
    {
        // For pi/2, c is about 0 and s is 1, so (1, 0) maps to (0, 1).
        const T c = std::cos(angle);
        const T s = std::sin(angle);
        m[0][0] = c;
        m[0][1] = -s;
        m[1][0] = s;
        m[1][1] = c;
        return *this;
    }

    T Determinant() const { return m[0][0] * m[1][1] - m[0][1] * m[1][0]; }
    // Exact comparison: a rotation by 2·pi can fail it through rounding.
    bool IsIdentity() const { return m[0][0] == 1 && m[0][1] == 0 && m[1][0] == 0 && m[1][1] == 1; }

    // False, leaving the matrix unchanged, when it is singular.
    bool Invert()
    {
        const T det = Determinant();
        // An infinite or NaN determinant also counts as singular. For the diagonal matrix 2, 4 the
        // determinant is 8 and the inverse diagonal 4/8, 2/8.
        if (det == 0 || !std::isfinite(det)) return false;
        *this = Matrix2(m[1][1] / det, -m[0][1] / det, -m[1][0] / det, m[0][0] / det);
        return true;
    }

    // The product is built in a temporary first, so a or b may be this matrix itself.
    Matrix2& Mul(const Matrix2& a, const Matrix2& b)
    {
        *this = a * b;
        return *this;
    }
    // With column vectors, a acts after the mapping held so far.
    Matrix2& MulLeft(const Matrix2& a)
    {
        *this = a * *this;
        return *this;
    }
    // Here b acts before the mapping held so far.
    Matrix2& MulRight(const Matrix2& b)
    {
        *this = *this * b;
        return *this;
    }

    friend Matrix2 operator*(const Matrix2& a, const Matrix2& b)
    {
        return {a.m[0][0] * b.m[0][0] + a.m[0][1] * b.m[1][0], a.m[0][0] * b.m[0][1] + a.m[0][1] * b.m[1][1],
                a.m[1][0] * b.m[0][0] + a.m[1][1] * b.m[1][0], a.m[1][0] * b.m[0][1] + a.m[1][1] * b.m[1][1]};
    }
    friend Vector2<T> operator*(const Matrix2& a, const Vector2<T>& v)
    {
        return {a.m[0][0] * v.x + a.m[0][1] * v.y, a.m[1][0] * v.x + a.m[1][1] * v.y};
    }
};

} // namespace Tensa
