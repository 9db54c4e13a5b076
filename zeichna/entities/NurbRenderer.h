#pragma once
// Tessellator of rational B-spline curves and surfaces given as raw arrays
// (homogeneous control points and knots). It converts them into Bézier
// segments or patches and samples each one either with a fixed number of
// steps per parameter unit or adaptively, from bounds on the first or second
// derivative of the segment as seen in the window, splitting it in the
// middle until one uniform step fits. Segments whose control points all lie
// beyond one plane of the view are culled. Results are drawn through a
// drawing context, tested against its pick region, or returned as points.
#include "platform/d3d/D3DXMath.h"
#include "zeichna/entities/BezierConversion.h"
#include "zeichna/entities/NurbEvaluator.h"
#include "zeichna/entities/NurbPoints.h"
#include "platform/util/PodVector.h"

#include <cstdint>

namespace Zeichna {

class DrawContext;

class NurbRenderer {
public:
    enum SamplingMethod : int32_t {
        StepsPerUnit = 0,
        SegmentLength = 1,
        ChordDeviation = 2,
    };

    using Breakpoint = NurbBreakpoint;
    using BezierConversion = NurbBezierConversion;

    // The parameter window of one segment or patch.
    struct Span {
        double uStart, uEnd, uRange, uStepSize, uMinStep;
        double vStart, vEnd, vRange, vStepSize, vMinStep;
    };

    NurbRenderer();
    // Its buffers and matrices belong to one drawing pass: never copied.
    NurbRenderer(const NurbRenderer&) = delete;
    NurbRenderer& operator=(const NurbRenderer&) = delete;

    bool IsCulling() const { return m_bCulling; }
    void SetCulling(bool on) { m_bCulling = on; }
    SamplingMethod GetSamplingMethod() const { return m_nSamplingMethod; }
    void SetSamplingMethod(SamplingMethod method) { m_nSamplingMethod = method; }
    double GetSamplingTolerance() const { return m_dSamplingTolerance; }
    void SetSamplingTolerance(double t) { m_dSamplingTolerance = t; }
    double GetErrorTolerance() const { return m_dErrorTolerance; }
    void SetErrorTolerance(double t) { m_dErrorTolerance = t; }
    double GetUStep() const { return m_dUStep; }
    void SetUStep(double s) { m_dUStep = s; }
    double GetVStep() const { return m_dVStep; }
    void SetVStep(double s) { m_dVStep = s; }

    // count control points and count + degree + 1 knots; each point gives its
    // first `dimension` coordinates (2 or 3) and, when rational, its weight.
    // Input that cannot form a curve (degree outside 0..kMaxNurbDegree, too
    // few points, knots not finite or decreasing) draws nothing.
    void DrawCurve(DrawContext& dc, const H3POINT* points, int count, const double* knots, int degree, int dimension,
                   bool rational);
    // True when the curve reaches the context's clip region (the pick region
    // in select mode).
    bool ClipCurve(DrawContext& dc, const H3POINT* points, int count, const double* knots, int degree, int dimension,
                   bool rational);
    // Appends sampled points. Without a context the tolerances are model
    // units in x and y.
    void EvalCurve(util::PodVector<NurbEvaluator::CurvePoint>& out, DrawContext* dc, const H3POINT* points, int count,
                   const double* knots, int degree, int dimension, bool rational);

    // nU x nV control points, u index major. Drawn as a wire mesh, or as lit
    // triangle strips when shaded.
    void DrawSurface(DrawContext& dc, bool shaded, const H3POINT* points, int nU, const double* knotsU, int degreeU,
                     int nV, const double* knotsV, int degreeV, bool rational);
    bool ClipSurface(DrawContext& dc, bool shaded, const H3POINT* points, int nU, const double* knotsU, int degreeU,
                     int nV, const double* knotsV, int degreeV, bool rational);
    // Samples nothing: surfaces are only drawn and picked.
    void EvalSurface(util::PodVector<NurbEvaluator::SurfacePoint>& out, DrawContext* dc, const H3POINT* points, int nU,
                     const double* knotsU, int degreeU, int nV, const double* knotsV, int degreeV, bool rational);

    // A subdivision deeper than this samples the piece as it is.
    static constexpr int kMaxDepth = 12;
    // The most grid steps one piece is cut into.
    static constexpr int kMaxGridSteps = 65536;

protected:
    enum Mode { Draw, Clip, Eval };

    bool LoadCurve(const H3POINT* points, int count, const double* knots, int degree, int dimension, bool rational);
    bool LoadSurface(const H3POINT* points, int nU, const double* knotsU, int degreeU, int nV, const double* knotsV,
                     int degreeV, bool rational);
    void LoadMatrices(DrawContext& dc);
    void DrawCurves(DrawContext& dc);
    bool ClipCurves(DrawContext& dc);
    void EvalCurves(util::PodVector<NurbEvaluator::CurvePoint>& out, DrawContext* dc);
    void DrawSurfaces(DrawContext& dc, bool shaded);
    bool ClipSurfaces(DrawContext& dc, bool shaded);
    bool SamplingSplitDraw(DrawContext& dc, Span& span, float* pts, float* cullPts, unsigned cull, int depth);
    bool SamplingSplitClip(DrawContext& dc, Span& span, float* pts, float* cullPts, unsigned cull, int depth);
    bool SamplingSplitEval(util::PodVector<NurbEvaluator::CurvePoint>& out, Span& span, float* pts, float* cullPts,
                           unsigned cull, int depth);
    bool SamplingSplitDraw(DrawContext& dc, bool shaded, Span& span, float* pts, float* cullPts, int lastSplit,
                           unsigned cull, int depth);
    bool SamplingSplitClip(DrawContext& dc, bool shaded, Span& span, float* pts, float* cullPts, int lastSplit,
                           unsigned cull, int depth);
    bool GetStepsize(Span& span, const float* pts) const;
    bool GetStepsize(Span& span, const float* pts, int orderU, int orderV) const;

    static double CalcVelocity(const float* pts2, int k, int n, double L);
    static double CalcPartialVelocity(const float* net2, int ku, int kv, int s, int t, double Lu, double Lv);
    static void Subdivide(float* src, float* dst, float t, int stride, int count);
    static void Subdivide(float* src, float* dst, float t, int lines, int lineStride, int pointStride, int count);
    static void XformMat(const D3DXMATRIX& m, const double* work, int count, size_t stride, int dimension,
                         bool rational, float* out);
    static void XformMat(const D3DXMATRIX& m, const double* work, int countU, size_t strideU, int countV,
                         size_t strideV, bool rational, float* out);
    bool Project(const float* pts4, int count, float* out2) const;
    unsigned CullCheck(const float* pts4, int count) const;
    unsigned ClipH(const float* p) const;
    unsigned ClipOrthoH(const float* p) const;
    unsigned ClipOrtho(const float* p) const;

private:
    template <Mode M>
    bool CurveRecursion(DrawContext* dc, util::PodVector<NurbEvaluator::CurvePoint>* out, Span& span, float* pts,
                        float* cullPts, unsigned cull, int depth);
    template <Mode M>
    bool CurveLeaf(DrawContext* dc, util::PodVector<NurbEvaluator::CurvePoint>* out, const Span& span);
    template <Mode M>
    bool CurveSpans(DrawContext* dc, util::PodVector<NurbEvaluator::CurvePoint>* out);
    template <Mode M>
    bool SurfaceSpans(DrawContext& dc, bool shaded);
    template <Mode M>
    bool SurfaceRecursion(DrawContext& dc, bool shaded, Span& span, float* pts, float* cullPts, int lastSplit,
                          unsigned cull, int depth);
    template <Mode M>
    bool SurfaceGrid(DrawContext& dc, bool shaded, int nu, int nv);

    SamplingMethod m_nSamplingMethod = SegmentLength;
    double m_dSamplingTolerance = 50.0;
    double m_dErrorTolerance = 0.5;
    double m_dUStep = 100.0;
    double m_dVStep = 100.0;
    bool m_bCulling = false;

    int m_nDimension = 2;
    int m_nCoords = 2;
    bool m_bRational = false;
    bool m_bOrtho = true;
    float m_clip[4] = {0, 0, 0, 0};
    D3DXMATRIX m_cullMatrix;
    D3DXMATRIX m_sampleMatrix;
    BezierConversion m_convU;
    BezierConversion m_convV;
    util::PodVector<double> m_work;
    NurbEvaluator m_eval;
    // Subdivided patch nets, one level after the other, sized once per call.
    util::PodVector<float> m_netStack;
    int m_nOrderU = 0;
    int m_nOrderV = 0;
};

} // namespace Zeichna
