#pragma once
// Small geometric helpers exported by the drawing library: point in convex
// polygon, segment intersection, guarded atan2 and pow, signs, angle
// normalisation, superellipsoid points and normals, directions, a fast
// polygon normal, conversions to and from D3D matrices and a uniform B-spline.
#include "platform/d3d/D3DXMath.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/tensa/AffineTransformation3.h"
#include "platform/tensa/Vector2.h"
#include "platform/tensa/Vector3.h"
#include "platform/util/PodVector.h"

#include <cstdint>

// 1 when p lies inside or on a convex polygon running counter-clockwise.
int PtIsInsideConvexPoly(const Tensa::Vector2f* points, int count, Tensa::Vector2f p);
int PtIsInsideConvexPoly(util::PodVector<Tensa::Vector2f>& points, Tensa::Vector2f p);
// 1 when the segments a-b and c-d meet (end points included); t gets the
// parameter on a-b whenever the lines are not parallel.
int IsSchnittPunkt(const Tensa::Vector2d& a, const Tensa::Vector2d& b, const Tensa::Vector2d& c,
                   const Tensa::Vector2d& d, double* t);
// 0 when both are 0.
double MyAtan2(double y, double x);
// 0 when |base| <= 1e-6.
double MyPow(double base, double exponent);
// -1 for negative values, else 1 (0 gives 1).
double Signum(double x);
float Signum(float x);
// Into [0, 2 pi), or with centred set into [-pi, pi).
double dNormalizeArc(double angle, int centred);
// Point and normal direction of the unit superellipsoid of exponent e.
void CalcEllPoint(double u, double v, double e, Tensa::Vector3d& out);
void CalcEllPoint(double u, double v, double e, Tensa::Vector3f& out);
void CalcEllNormal(double u, double v, double e, Tensa::Vector3d& out);
void CalcEllNormal(double u, double v, double e, Tensa::Vector3f& out);
// b - a scaled to length; zero when |b - a| <= 1e-10.
Tensa::Vector2f Direction2D(const Tensa::Vector2f& a, const Tensa::Vector2f& b, float length);
Tensa::Vector2d Direction2D(const Tensa::Vector2d& a, const Tensa::Vector2d& b, double length);
Tensa::Vector3f Direction3D(const Tensa::Vector3f& a, const Tensa::Vector3f& b, float length);
Tensa::Vector3d Direction3D(const Tensa::Vector3d& a, const Tensa::Vector3d& b, double length);
// Unit normal from the first non-parallel pair of consecutive edges; (0, 0, 1)
// and false when there is none.
bool CalcNormalFast(const Tensa::Vector3f* points, int n, Tensa::Vector3f& normal);
bool CalcNormalFast(const Tensa::Vector3d* points, int n, Tensa::Vector3d& normal);
POINT MakePOINT(int32_t x, int32_t y);

namespace Zeichna {

// D3D matrices multiply row vectors, so they hold the transpose of the
// affine matrix, the translation in the fourth row.
struct Convert {
    static void ToD3D(const Tensa::AffineTransformation3f& t, D3DXMATRIX& m);
    static void ToD3D(const Tensa::AffineTransformation3d& t, D3DXMATRIX& m);
    static void FromD3D(const D3DXMATRIX& m, Tensa::AffineTransformation3f& t);
    static void FromD3D(const D3DXMATRIX& m, Tensa::AffineTransformation3d& t);
};

// Uniform B-spline of order k over control points 0..m with an open knot vector.
class CSpline {
public:
    float Knot(int j) const;
    // Basis function N(i, k) at t, Cox-de Boor.
    float SpliN(int i, int k, float t) const;
    // Quadratic spline point; t runs from 0 to count - 2.
    Tensa::Vector2f GetSplinePoint(const Tensa::Vector2f* points, int count, float t);

    int m_k = 0;
    int m_m = 0;
};

} // namespace Zeichna
