/*
 * Builds, composes, applies and inverts affine maps of the plane. The product a * b applies b
 * first and then a; MulLeft, MulRight, Rotate and Scale go through it, while the Local operations
 * update just the part they affect. Most of the modifying methods return the object for chaining,
 * and the order of the chain matters: translating and then scaling also scales the shift.
 */
#pragma once
// A 2x2 matrix followed by a translation: a point p maps to M·p + t.
// "...Local" operations act before the transform, the others after it.
#include "platform/tensa/Matrix2.h"

namespace Tensa {

template <class T>
class AffineTransformation2 {
public:
    Matrix2<T> matrix;
    Vector2<T> translation;

    constexpr AffineTransformation2() = default;
    constexpr AffineTransformation2(const Matrix2<T>& m, const Vector2<T>& t) : matrix(m), translation(t) {}

    AffineTransformation2& SetIdentity()
    {
        *this = AffineTransformation2();
        return *this;
    }
    AffineTransformation2& Set(const Matrix2<T>& m, const Vector2<T>& t)
    {
        matrix = m;
        translation = t;
        return *this;
    }
    template <class U>
    AffineTransformation2& Set(const AffineTransformation2<U>& o)
    {
        matrix.Set(o.matrix);
        translation = Vector2<T>(o.translation);
        return *this;
    }
    bool IsIdentity() const { return matrix.IsIdentity() && translation == Vector2<T>::ZERO; }

    AffineTransformation2& SetTranslation(const Vector2<T>& t)
    {
        matrix.SetIdentity();
        translation = t;
        return *this;
    }
    AffineTransformation2& Translate(const Vector2<T>& v)
    {
        translation += v;
        return *this;
    }
    AffineTransformation2& TranslateLocal(const Vector2<T>& v)
    {
        // The shift passes through the matrix: under a scaling by 2, v = (1, 0) moves the
        // translation by (2, 0).
        translation += matrix * v;
        return *this;
    }
    // Counter-clockwise rotation, after or before the transform.
    AffineTransformation2& Rotate(T angle) { return MulLeft(AffineTransformation2(Matrix2<T>().Rot(angle), {})); }
    AffineTransformation2& RotateLocal(T angle)
    {
        // The translation stays as it is, since M·(R·p) + t = (M·R)·p + t.
        matrix.MulRight(Matrix2<T>().Rot(angle));
        return *this;
    }
    // The translation is scaled too: t = (1, 2) becomes (3, 2) after Scale(3, 1).
    AffineTransformation2& Scale(T sx, T sy) { return MulLeft(AffineTransformation2(Matrix2<T>(sx, 0, 0, sy), {})); }
    AffineTransformation2& ScaleLocal(T sx, T sy)
    {
        matrix.MulRight(Matrix2<T>(sx, 0, 0, sy));
        return *this;
    }

    AffineTransformation2& MulLeft(const AffineTransformation2& a)
    {
        *this = a * *this;
        return *this;
    }
    AffineTransformation2& MulRight(const AffineTransformation2& b)
    {
        *this = *this * b;
        return *this;
    }
    AffineTransformation2& Mul(const AffineTransformation2& a, const AffineTransformation2& b)
    {
        *this = a * b;
        return *this;
    }
    // False, leaving the transform unchanged, when the matrix is singular.
    bool Invert()
    {
        Matrix2<T> inv = matrix;
        if (!inv.Invert()) return false;
        matrix = inv;
        // Solving q = M·p + t for p gives M⁻¹·q − M⁻¹·t; a scaling by 2 with t = (4, 0) gets the
        // translation (−2, 0).
        translation = -(inv * translation);
        return true;
    }

    Vector2<T> Transform(const Vector2<T>& p) const { return matrix * p + translation; }
    // For directions and differences between points, which a translation does not change.
    Vector2<T> TransformVector(const Vector2<T>& v) const { return matrix * v; }

    friend Vector2<T> operator*(const AffineTransformation2& a, const Vector2<T>& p) { return a.Transform(p); }
    friend AffineTransformation2 operator*(const AffineTransformation2& a, const AffineTransformation2& b)
    {
        // From A·(B·p + tb) + ta = (A·B)·p + (A·tb + ta). The result is a new value, so MulLeft
        // and MulRight may be given the object itself.
        return {a.matrix * b.matrix, a.matrix * b.translation + a.translation};
    }
};

} // namespace Tensa
