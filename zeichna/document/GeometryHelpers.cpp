/*
 * Computes 2D and 3D geometry on plain values; apart from the spline, nothing here keeps state
 * between calls. The float and double versions of the superellipsoid, direction, normal and matrix
 * functions share helpers in the unnamed namespace, so a change there reaches both. Parallel
 * lines, coincident points and a zero base get a fixed fallback result instead of a division by
 * zero or an infinity. CSpline keeps its order and last control index in members that Knot reads,
 * so GetSplinePoint sets them before it evaluates a basis function.
 */
#include "zeichna/document/GeometryHelpers.h"

#include "platform/tensa/Angle.h"

#include <cmath>
#include <numbers>
#include <type_traits>

int PtIsInsideConvexPoly(const Tensa::Vector2f* points, int count, Tensa::Vector2f p)
{
    if (!points || count <= 0) return 0;
    for (int i = 0; i < count; ++i) {
        const Tensa::Vector2f& a = points[i];
        // The modulo closes the polygon: the last point is joined to the first.
        const Tensa::Vector2f& b = points[(i + 1) % count];
        const float ex = b.x - a.x;
        const float ey = b.y - a.y;
        const float wx = p.x - a.x;
        const float wy = p.y - a.y;
        // The cross product is negative when p lies right of the edge. For the unit square and p =
        // (2, 0.5), the edge (1,0)-(1,1) gives 0 * 0.5 - 1 * 1 = -1, so p is outside. Zero passes,
        // which keeps the border inside.
        if (ex * wy - ey * wx < 0) return 0;
    }
    return 1;
}

int PtIsInsideConvexPoly(util::PodVector<Tensa::Vector2f>& points, Tensa::Vector2f p)
{
    if (points.Empty()) return 0;
    return PtIsInsideConvexPoly(points.Data(), static_cast<int>(points.Size()), p);
}

int IsSchnittPunkt(const Tensa::Vector2d& a, const Tensa::Vector2d& b, const Tensa::Vector2d& c,
                   const Tensa::Vector2d& d, double* t)
{
    const double den = (d.y - c.y) * (b.x - a.x) - (d.x - c.x) * (b.y - a.y);
    // Parallel lines, even overlapping ones, count as not meeting, and t stays untouched.
    if (den == 0) return 0;
    // Both parameters share the denominator. For (0,0)-(2,0) and (1,-1)-(1,1), den is 4 and ta and
    // u are both 2 / 4 = 0.5, the middle of each segment.
    const double ta = ((d.x - c.x) * (a.y - c.y) - (d.y - c.y) * (a.x - c.x)) / den;
    const double u = ((b.x - a.x) * (a.y - c.y) - (b.y - a.y) * (a.x - c.x)) / den;
    if (t) *t = ta;
    return ta >= 0 && ta <= 1 && u >= 0 && u <= 1 ? 1 : 0;
}

double MyAtan2(double y, double x)
{
    // Without this test signed zeros would matter: atan2(0, -0) is pi.
    if (y == 0 && x == 0) return 0;
    return std::atan2(y, x);
}

double MyPow(double base, double exponent)
{
    return std::fabs(base) > 1e-6 ? std::pow(base, exponent) : 0.0;
}

double Signum(double x)
{
    return x < 0 ? -1.0 : 1.0;
}

float Signum(float x)
{
    return x >= 0 ? 1.0f : -1.0f;
}

double dNormalizeArc(double angle, int centred)
{
    constexpr double twoPi = 2 * std::numbers::pi;
    if (centred == 0) return Tensa::AdjustPeriodic(angle, twoPi);
    // Shifting by pi before and after the wrap moves the range: 3 pi / 2 becomes 5 pi / 2, wraps
    // to pi / 2 and ends as -pi / 2. An angle of pi comes out as -pi.
    return Tensa::AdjustPeriodic(angle + std::numbers::pi, twoPi) - std::numbers::pi;
}

namespace {

double PowAbs(double x, double p)
{
    // The threshold also covers negative exponents, which EllNormal can pass: a cosine near zero
    // then gives 0 instead of a huge value.
    return std::fabs(x) > 1e-6 ? std::pow(std::fabs(x), p) : 0.0;
}

double Sg(double x)
{
    return x < 0 ? -1.0 : 1.0;
}

// Raises the magnitudes of the sines and cosines to p and puts the signs back separately, because
// pow of a negative base with a fractional exponent is not a number. u runs around the z axis, v
// is the elevation.
void Superellipsoid(double u, double v, double p, double out[3])
{
    const double cu = std::cos(u), su = std::sin(u), cv = std::cos(v), sv = std::sin(v);
    out[0] = Sg(cu) * Sg(cv) * PowAbs(cv, p) * PowAbs(cu, p);
    out[1] = Sg(su) * Sg(cv) * PowAbs(cv, p) * PowAbs(su, p);
    out[2] = Sg(sv) * PowAbs(sv, p);
}

void Sphere(double u, double v, double out[3])
{
    out[0] = std::cos(u) * std::cos(v);
    out[1] = std::sin(u) * std::cos(v);
    out[2] = std::sin(v);
}

void EllPoint(double u, double v, double e, double out[3])
{
    u = Tensa::AdjustAngle(u);
    v = Tensa::AdjustAngle(v);
    // Exponent 2 is the round case, where 2 / e is 1 and the powers can be skipped. A larger e
    // gives a smaller power and a boxier shape: e = 4 uses 0.5.
    if (e == 2.0)
        Sphere(u, v, out);
    else
        Superellipsoid(u, v, 2.0 / e, out);
}

void EllNormal(double u, double v, double e, double out[3])
{
    u = Tensa::AdjustAngle(u);
    v = Tensa::AdjustAngle(v);
    if (e == 2.0) {
        Sphere(u, v, out);
        return;
    }
    // The normal uses the same formula with the complementary power: e = 4 gives 2 - 0.5 = 1.5.
    // Apart from the sphere case the result is not scaled to unit length.
    double p = 2.0 - 2.0 / e;
    // Takes effect for e between 0 and 1/6: e = 0.1 would give -18 and is held at -10.
    if (p < -10.0) p = -10.0;
    Superellipsoid(u, v, p, out);
}

template <class V>
V Direction(const V& a, const V& b, typename std::remove_reference_t<decltype(a.x)> length)
{
    V d = b - a;
    const double len = d.Length();
    if (len <= 1e-10) return V();
    return d * static_cast<decltype(length)>(length / len);
}

template <class V>
bool NormalFast(const V* points, int n, V& normal)
{
    using T = decltype(normal.x);
    if (n > 2) {
        V e1 = points[1] - points[0];
        // Walks the corners in order and stops at the first that turns enough, so the sense of the
        // normal follows that corner. For (0,0,0), (1,0,0), (2,0,0), (2,1,0) the first cross
        // product is zero and the second gives (0,0,1). The closing edge is not tried.
        for (int k = 1; k + 1 < n; ++k) {
            const V e2 = points[k + 1] - points[k];
            const V c = e1.Cross(e2);
            const T sq = c.SquaredLength();
            // Compares the squared length, so the cross product itself must be at least about
            // 0.001 long; very small polygons therefore get the fallback.
            if (sq >= static_cast<T>(1e-6)) {
                normal = c / std::sqrt(sq);
                return true;
            }
            e1 = e2;
        }
    }
    normal = V(0, 0, 1);
    return false;
}

template <class T>
void AffineToD3D(const Tensa::AffineTransformation3<T>& t, D3DXMATRIX& m)
{
    const auto& a = t.matrix.m;
    for (int r = 0; r < 3; ++r) {
        // Rows and columns are swapped here and again in D3DToAffine; both must change together or
        // a round trip would no longer return the same matrix.
        for (int c = 0; c < 3; ++c) m.m[r][c] = static_cast<float>(a[c][r]);
        m.m[r][3] = 0;
    }
    m._41 = static_cast<float>(t.translation.x);
    m._42 = static_cast<float>(t.translation.y);
    m._43 = static_cast<float>(t.translation.z);
    m._44 = 1;
}

template <class T>
void D3DToAffine(const D3DXMATRIX& m, Tensa::AffineTransformation3<T>& t)
{
    // The fourth column is not read, so a projective part of the matrix is dropped.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) t.matrix.m[r][c] = static_cast<T>(m.m[c][r]);
    t.translation = Tensa::Vector3<T>(m._41, m._42, m._43);
}

} // namespace

void CalcEllPoint(double u, double v, double e, Tensa::Vector3d& out)
{
    double p[3];
    EllPoint(u, v, e, p);
    out.Set(p[0], p[1], p[2]);
}

void CalcEllPoint(double u, double v, double e, Tensa::Vector3f& out)
{
    double p[3];
    EllPoint(u, v, e, p);
    out.Set(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
}

void CalcEllNormal(double u, double v, double e, Tensa::Vector3d& out)
{
    double p[3];
    EllNormal(u, v, e, p);
    out.Set(p[0], p[1], p[2]);
}

void CalcEllNormal(double u, double v, double e, Tensa::Vector3f& out)
{
    double p[3];
    EllNormal(u, v, e, p);
    out.Set(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
}

Tensa::Vector2f Direction2D(const Tensa::Vector2f& a, const Tensa::Vector2f& b, float length)
{
    return Direction(a, b, length);
}

Tensa::Vector2d Direction2D(const Tensa::Vector2d& a, const Tensa::Vector2d& b, double length)
{
    return Direction(a, b, length);
}

Tensa::Vector3f Direction3D(const Tensa::Vector3f& a, const Tensa::Vector3f& b, float length)
{
    return Direction(a, b, length);
}

Tensa::Vector3d Direction3D(const Tensa::Vector3d& a, const Tensa::Vector3d& b, double length)
{
    return Direction(a, b, length);
}

bool CalcNormalFast(const Tensa::Vector3f* points, int n, Tensa::Vector3f& normal)
{
    return NormalFast(points, n, normal);
}

bool CalcNormalFast(const Tensa::Vector3d* points, int n, Tensa::Vector3d& normal)
{
    return NormalFast(points, n, normal);
}

POINT MakePOINT(int32_t x, int32_t y)
{
    return POINT{x, y};
}

namespace Zeichna {

void Convert::ToD3D(const Tensa::AffineTransformation3f& t, D3DXMATRIX& m)
{
    AffineToD3D(t, m);
}
void Convert::ToD3D(const Tensa::AffineTransformation3d& t, D3DXMATRIX& m)
{
    AffineToD3D(t, m);
}
void Convert::FromD3D(const D3DXMATRIX& m, Tensa::AffineTransformation3f& t)
{
    D3DToAffine(m, t);
}
void Convert::FromD3D(const D3DXMATRIX& m, Tensa::AffineTransformation3d& t)
{
    D3DToAffine(m, t);
}

float CSpline::Knot(int j) const
{
    // The first k knots are 0 and those past m share the end value, so the curve starts and ends
    // on its outer control points. With k = 3 and m = 4 the knots are 0, 0, 0, 1, 2, 3, 3, 3.
    if (j < m_k) return 0.0f;
    if (j > m_m) return static_cast<float>(m_m - m_k + 2);
    return static_cast<float>(j - m_k + 1);
}

float CSpline::SpliN(int i, int k, float t) const
{
    // The half-open span lets exactly one basis function of order 1 be active at an inner knot.
    if (k == 1) return Knot(i) <= t && t < Knot(i + 1) ? 1.0f : 0.0f;
    float sum = 0.0f;
    const float d1 = Knot(i + k - 1) - Knot(i);
    // Repeated knots make a span of zero width; its term counts as 0 and is skipped to avoid
    // dividing by zero.
    if (d1 != 0) sum += (t - Knot(i)) * SpliN(i, k - 1, t) / d1;
    const float d2 = Knot(i + k) - Knot(i + 1);
    if (d2 != 0) sum += (Knot(i + k) - t) * SpliN(i + 1, k - 1, t) / d2;
    return sum;
}

Tensa::Vector2f CSpline::GetSplinePoint(const Tensa::Vector2f* points, int count, float t)
{
    if (!points || count < 1) return {};
    if (t <= 0) return points[0];
    // At the end value every half-open span is empty and the sum would be zero, so the last point
    // is returned directly. With two points any t above 0 ends here.
    if (t >= static_cast<float>(count - 2)) return points[count - 1];
    m_k = 3;
    m_m = count - 1;
    Tensa::Vector2f p;
    // The weights add up to 1 inside the range: three points at t = 0.5 get 0.25, 0.5 and 0.25.
    for (int i = 0; i < count; ++i) p += points[i] * SpliN(i, 3, t);
    return p;
}

} // namespace Zeichna
