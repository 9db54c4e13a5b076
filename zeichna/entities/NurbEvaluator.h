#pragma once
// Holds one Bézier segment or patch of a converted B-spline and evaluates it
// with Bernstein polynomials on a regular parameter grid, handing polylines,
// triangle strips, hit tests or sampled points to a drawing context or the
// caller.
#include "zeichna/entities/BezierConversion.h"
#include "platform/util/PodVector.h"

#include <cstddef>

namespace Zeichna {

class DrawContext;

class NurbEvaluator {
public:
    struct CurvePoint {
        double x, y, z; // z is 0 for plane curves
        double u;
    };
    // Sampled surface points are not produced; the record exists for the
    // surface sampling entry.
    struct SurfacePoint {
        double x, y, z;
        double u, v;
    };

    // Order k values (b) and, with derivatives, their unscaled derivative
    // values (d): the factor k - 1 is left out, as they only give directions.
    static void BernsteinBasis(int k, double t, double* b);
    static void BernsteinBasisDerivs(int k, double t, double* b, double* d);

    // Loads the segment whose first value is `segment`, points workStride
    // values apart, over the parameters of the two breakpoints.
    void InitCurve(const NurbBreakpoint& start, const NurbBreakpoint& end, size_t workStride, int order,
                   const double* segment, int dimension, bool rational);
    // n steps over [start, end]; index n is exactly end.
    void SetCurveGrid(int n, double start, double end);
    void DrawCurveGrid(DrawContext& dc, int first, int last);
    // Tests the n segments of the grid polyline from index first; true at the
    // first hit.
    bool ClipCurveGrid(DrawContext& dc, int first, int n);
    void GetCurveGridPoint(int i, CurvePoint& out);

    // Loads a patch (dimension 3): point (i, j) at i * strideU + j * strideV.
    void InitSurface(const NurbBreakpoint& u0, const NurbBreakpoint& u1, const NurbBreakpoint& v0,
                     const NurbBreakpoint& v1, size_t strideU, int orderU, size_t strideV, int orderV,
                     const double* patch, bool rational);
    void SetSurfaceGrid(int nu, double u0, double u1, int nv, double v0, double v1);
    void DrawSurfaceGridWire(DrawContext& dc, int u0, int nu, int v0, int nv);
    void DrawSurfaceGridShaded(DrawContext& dc, int u0, int nu, int v0, int nv);
    bool ClipSurfaceGridWire(DrawContext& dc, int u0, int nu, int v0, int nv);
    bool ClipSurfaceGridShaded(DrawContext& dc, int u0, int nu, int v0, int nv);

    // One curve point at parameter u: out gets x, y, z (z 0 for plane curves).
    void CurvePointAt(double u, double out[3]);
    // One surface point, and one with its unit normal.
    void SurfacePointAt(double u, double v, float out[3]);
    void SurfacePointNormalAt(double u, double v, float out[6]);

    double GridU(int i) const { return i >= m_nU ? m_gridU[1] : m_gridU[0] + i * m_stepU; }
    double GridV(int i) const { return i >= m_nV ? m_gridV[1] : m_gridV[0] + i * m_stepV; }

private:
    struct Interval {
        double start = 0, end = 1, inv = 1;
        void Set(double a, double b)
        {
            start = a;
            end = b;
            inv = 1.0 / (b - a);
        }
    };
    void Reserve(int orderU, int orderV, int k);
    void CurveGridPoint(int i, float out[3]);
    // Grid point of row r, position j in the row (see the mesh layout).
    void MeshPoint(bool alongV, int row, int pos, float* out, bool normal);
    template <class Emit>
    bool Mesh(int nu, int nv, Emit&& emit);

    int m_nDimension = 2;
    int m_nCoords = 2;
    int m_nOrderU = 0;
    int m_nOrderV = 0;
    Interval m_u, m_v;
    int m_nU = 1, m_nV = 1;
    double m_gridU[2] = {0, 1}, m_gridV[2] = {0, 1};
    double m_stepU = 1, m_stepV = 1;
    double m_tU = -1, m_tV = -1;
    bool m_bDerivsHeld = false;
    // Basis values and derivatives of u and v, then the control points.
    util::PodVector<double> m_storage;
    double* m_bu = nullptr;
    double* m_du = nullptr;
    double* m_bv = nullptr;
    double* m_dv = nullptr;
    double* m_points = nullptr;
};

} // namespace Zeichna
