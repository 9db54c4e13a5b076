/*
 * Turns B-spline curves and surfaces into grids that NurbEvaluator draws, hit-tests or, for
 * curves, samples. Each entry point loads first: the input is checked and converted to Bézier
 * segments or patches in m_work, and only then are the matrices and the clip rectangle read. A
 * loop over the spans sets up m_eval for each one. With StepsPerUnit the span becomes one grid at
 * once; otherwise its control points are transformed to window space and a recursion culls,
 * measures and halves them until a piece can take a regular grid. The recursion splits only the
 * window copies, since m_eval keeps the whole span and a piece just narrows the parameter range.
 */
#include "zeichna/entities/NurbRenderer.h"

#include "zeichna/entities/KnotVector.h"
#include "zeichna/render/DrawContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Zeichna {

namespace {

// Sizes the fixed point arrays below, so no order above it may reach them.
constexpr int kMaxOrder = kMaxNurbDegree + 1;

// Knots a tessellation can trust: finite and never decreasing.
bool SoundKnots(const double* knots, long long count)
{
    for (long long i = 0; i < count; ++i) {
        if (!std::isfinite(knots[i])) return false;
        // Equal neighbours pass, so repeated knots such as 0, 0, 0, 1, 1, 1 are accepted.
        if (i > 0 && knots[i] < knots[i - 1]) return false;
    }
    return true;
}

// max(1, floor(ratio + 0.5)), bounded; a ratio that is not a number gives 1.
int StepCount(double ratio)
{
    const double n = std::floor(ratio + 0.5);
    // Written as a negation so that NaN, which fails each comparison, also ends up here. A ratio
    // of 0.3 gives floor(0.8) = 0 and so 1 step; 2.5 gives 3.
    if (!(n >= 1.0)) return 1;
    // The bound is tested on the double, because casting an infinite or too large value to int is
    // undefined.
    return n > NurbRenderer::kMaxGridSteps ? NurbRenderer::kMaxGridSteps : static_cast<int>(n);
}

// A step the recursion may act on: positive and finite.
bool UsableStep(double step)
{
    return std::isfinite(step) && step > 0.0;
}

bool Negative(float v)
{
    // Reads the sign bit instead of comparing with zero: -0.0 counts as negative, while the
    // difference of two equal finite values is +0 and does not. A point exactly on a clip edge is
    // therefore inside.
    return std::signbit(v);
}

} // namespace

NurbRenderer::NurbRenderer()
{
    D3DXMatrixIdentity(&m_cullMatrix);
    D3DXMatrixIdentity(&m_sampleMatrix);
}

bool NurbRenderer::LoadCurve(const H3POINT* points, int count, const double* knots, int degree, int dimension,
                             bool rational)
{
    if (!points || !knots || (dimension != 2 && dimension != 3)) return false;
    // Summed as long long so that a count near the int limit cannot overflow. Four points of
    // degree 3 need 8 knots.
    const long long knotCount = static_cast<long long>(count) + degree + 1;
    // The order matters: the count and layout are checked before SoundKnots reads knotCount
    // values.
    if (count < 1 || !IsValidNurbLayout(degree, knotCount) || !SoundKnots(knots, knotCount)) return false;
    m_nDimension = dimension;
    m_bRational = rational;
    // A rational point carries its weight directly after its coordinates, so a plane one takes 3
    // values and XformMat finds the weight at index dimension.
    m_nCoords = dimension + (rational ? 1 : 0);
    m_nOrderU = degree + 1;
    m_nOrderV = 1;
    m_convU.Setup(knots, knots + knotCount, sizeof(H3POINT), degree + 1, nullptr);
    // Without a span there is nothing to convert; the caller then treats the curve like invalid
    // input.
    if (m_convU.GetSpanCount() == 0) return false;
    m_convU.Convert(points, dimension, m_nCoords, m_work);
    return true;
}

bool NurbRenderer::LoadSurface(const H3POINT* points, int nU, const double* knotsU, int degreeU, int nV,
                               const double* knotsV, int degreeV, bool rational)
{
    if (!points || !knotsU || !knotsV || nU < 1 || nV < 1) return false;
    const long long ku = static_cast<long long>(nU) + degreeU + 1;
    const long long kv = static_cast<long long>(nV) + degreeV + 1;
    if (!IsValidNurbLayout(degreeU, ku) || !IsValidNurbLayout(degreeV, kv) || !SoundKnots(knotsU, ku) ||
        !SoundKnots(knotsV, kv))
        return false;
    m_nDimension = 3;
    m_bRational = rational;
    m_nCoords = rational ? 4 : 3;
    m_nOrderU = degreeU + 1;
    m_nOrderV = degreeV + 1;
    // Points lie row by row with v running fastest, so neighbours in u are a whole row apart: with
    // nV = 4 and 32 bytes a point, 128 bytes.
    m_convU.Setup(knotsU, knotsU + ku, static_cast<unsigned>(sizeof(H3POINT)) * static_cast<unsigned>(nV), m_nOrderU,
                  &m_convV);
    m_convV.Setup(knotsV, knotsV + kv, sizeof(H3POINT), m_nOrderV, nullptr);
    if (m_convU.GetSpanCount() == 0 || m_convV.GetSpanCount() == 0) return false;
    // One conversion handles both directions, so it has to wait until m_convU and m_convV are both
    // set up and known to have spans.
    m_convU.Convert(points, 3, m_nCoords, m_work);
    return true;
}

void NurbRenderer::LoadMatrices(DrawContext& dc)
{
    // Fixed steps without culling never look at window coordinates, so the context need not be
    // asked.
    if (!m_bCulling && m_nSamplingMethod == StepsPerUnit) return;
    m_bOrtho = dc.HasOrthoProjection();
    const fRect& clip = dc.GetClip();
    // Indices 0 and 2 bound x, 1 and 3 bound y. The clip tests rely on this order.
    m_clip[0] = clip.left;
    m_clip[1] = clip.top;
    m_clip[2] = clip.right;
    m_clip[3] = clip.bottom;
    // Culling uses the current matrix, in select mode too, and so may differ from the sampling
    // matrix set next. This is why two sets of transformed points are kept.
    m_cullMatrix = dc.GetModelToWindowMatrix();
    // Sampling follows the visible resolution even while picking.
    m_sampleMatrix = dc.IsSelectMode() ? dc.GetModelToWindowMatrixForRender() : dc.GetModelToWindowMatrix();
}

void NurbRenderer::DrawCurve(DrawContext& dc, const H3POINT* points, int count, const double* knots, int degree,
                             int dimension, bool rational)
{
    if (!LoadCurve(points, count, knots, degree, dimension, rational)) return;
    LoadMatrices(dc);
    DrawCurves(dc);
}

// Invalid input returns false, which the caller cannot tell from a miss.
bool NurbRenderer::ClipCurve(DrawContext& dc, const H3POINT* points, int count, const double* knots, int degree,
                             int dimension, bool rational)
{
    if (!LoadCurve(points, count, knots, degree, dimension, rational)) return false;
    LoadMatrices(dc);
    return ClipCurves(dc);
}

// Appends to out and never clears it; invalid input leaves it untouched.
void NurbRenderer::EvalCurve(util::PodVector<NurbEvaluator::CurvePoint>& out, DrawContext* dc, const H3POINT* points,
                             int count, const double* knots, int degree, int dimension, bool rational)
{
    if (!LoadCurve(points, count, knots, degree, dimension, rational)) return;
    // Without a context there is no window, so the identity matrix makes the tolerances count in
    // model units.
    if (dc)
        LoadMatrices(*dc);
    else if (m_nSamplingMethod != StepsPerUnit)
        D3DXMatrixIdentity(&m_sampleMatrix);
    EvalCurves(out, dc);
}

void NurbRenderer::DrawSurface(DrawContext& dc, bool shaded, const H3POINT* points, int nU, const double* knotsU,
                               int degreeU, int nV, const double* knotsV, int degreeV, bool rational)
{
    if (!LoadSurface(points, nU, knotsU, degreeU, nV, knotsV, degreeV, rational)) return;
    LoadMatrices(dc);
    DrawSurfaces(dc, shaded);
}

bool NurbRenderer::ClipSurface(DrawContext& dc, bool shaded, const H3POINT* points, int nU, const double* knotsU,
                               int degreeU, int nV, const double* knotsV, int degreeV, bool rational)
{
    if (!LoadSurface(points, nU, knotsU, degreeU, nV, knotsV, degreeV, rational)) return false;
    LoadMatrices(dc);
    return ClipSurfaces(dc, shaded);
}

void NurbRenderer::EvalSurface(util::PodVector<NurbEvaluator::SurfacePoint>&, DrawContext*, const H3POINT*, int,
                               const double*, int, int, const double*, int, bool)
{}

// ---- Curves ----

void NurbRenderer::DrawCurves(DrawContext& dc)
{
    CurveSpans<Draw>(&dc, nullptr);
}
bool NurbRenderer::ClipCurves(DrawContext& dc)
{
    return CurveSpans<Clip>(&dc, nullptr);
}
void NurbRenderer::EvalCurves(util::PodVector<NurbEvaluator::CurvePoint>& out, DrawContext* dc)
{
    CurveSpans<Eval>(dc, &out);
}

// Shared loop of the three curve modes. Only Clip can return true, and it stops at the first hit.
template <NurbRenderer::Mode M>
bool NurbRenderer::CurveSpans(DrawContext* dc, util::PodVector<NurbEvaluator::CurvePoint>* out)
{
    const int k = m_nOrderU;
    const Breakpoint* bp = m_convU.GetBreakpoints();
    const int spans = m_convU.GetSpanCount();
    for (int s = 0; s < spans; ++s) {
        const double* seg = m_work.Data() + m_convU.SpanOffset(s);
        m_eval.InitCurve(bp[s], bp[s + 1], m_convU.GetWorkStride(), k, seg, m_nDimension, m_bRational);
        const double L = bp[s + 1].value - bp[s].value;
        // The step count depends on the parameter length alone: a span of length 2 with m_dUStep
        // 3.2 gives 6.4, so 6 steps. No points are transformed and no culling takes place.
        if (m_nSamplingMethod == StepsPerUnit) {
            const int n = StepCount(L * m_dUStep);
            m_eval.SetCurveGrid(n, bp[s].value, bp[s + 1].value);
            if constexpr (M == Draw) {
                m_eval.DrawCurveGrid(*dc, 0, n);
            } else if constexpr (M == Clip) {
                if (m_eval.ClipCurveGrid(*dc, 0, n)) return true;
            } else {
                // Index 0 of a later span is the end point of the span before, so only the first
                // span emits it.
                for (int i = s == 0 ? 0 : 1; i <= n; ++i)
                    m_eval.GetCurveGridPoint(i, *out->Grow(sizeof(NurbEvaluator::CurvePoint)));
            }
            continue;
        }
        // Four floats a point: homogeneous window coordinates, not yet divided by w.
        float pts[kMaxOrder * 4];
        float cullPts[kMaxOrder * 4];
        XformMat(m_sampleMatrix, seg, k, m_convU.GetWorkStride(), m_nDimension, m_bRational, pts);
        if (m_bCulling) XformMat(m_cullMatrix, seg, k, m_convU.GetWorkStride(), m_nDimension, m_bRational, cullPts);
        Span span{bp[s].value, bp[s + 1].value, L, 0, 0, 0, 0, 0, 0, 0};
        // The mask 63 has one bit for each of the six clip planes and means that nothing is known
        // yet; 0 turns the cull test off.
        if (CurveRecursion<M>(dc, out, span, pts, m_bCulling ? cullPts : nullptr, m_bCulling ? 63u : 0u, 0) &&
            M == Clip)
            return true;
    }
    return false;
}

// Handles a piece that needs no further split. m_eval still holds the whole segment, so setting
// the grid to the piece's parameter range is enough.
template <NurbRenderer::Mode M>
bool NurbRenderer::CurveLeaf(DrawContext* dc, util::PodVector<NurbEvaluator::CurvePoint>* out, const Span& span)
{
    const double ratio = span.uRange / span.uStepSize;
    if constexpr (M == Clip) {
        // One segment more than drawing takes: picking follows the curve a
        // little closer than the screen shows it.
        const int n = std::min(StepCount(ratio) + (std::floor(ratio + 0.5) >= 1.0 ? 1 : 0), kMaxGridSteps);
        // A ratio of 3.2 gives 3 segments when drawing and 4 here; below 0.5 both take 1.
        m_eval.SetCurveGrid(n, span.uStart, span.uEnd);
        return m_eval.ClipCurveGrid(*dc, 0, n);
    } else {
        const int n = StepCount(ratio);
        m_eval.SetCurveGrid(n, span.uStart, span.uEnd);
        if constexpr (M == Draw) {
            m_eval.DrawCurveGrid(*dc, 0, n);
        } else {
            // The start of a later piece repeats the end of the one before, so index 0 is emitted
            // only while out is empty.
            for (int i = out->Empty() ? 0 : 1; i <= n; ++i)
                m_eval.GetCurveGridPoint(i, *out->Grow(sizeof(NurbEvaluator::CurvePoint)));
        }
        return false;
    }
}

// Culls, measures and then halves the piece or hands it to CurveLeaf. Both span and the point
// arrays are working storage: after a split they describe the right half, so a caller must not use
// them afterwards.
template <NurbRenderer::Mode M>
bool NurbRenderer::CurveRecursion(DrawContext* dc, util::PodVector<NurbEvaluator::CurvePoint>* out, Span& span,
                                  float* pts, float* cullPts, unsigned cull, int depth)
{
    const int k = m_nOrderU;
    if (cull) {
        const unsigned codes = CullCheck(cullPts, k);
        // Bits 8 to 13 name planes that all control points lie outside of. The tests are linear in
        // the homogeneous coordinates and Bernstein weights are not negative, so the curve is
        // outside such a plane as well.
        if (codes & 0x3F00u) return false;
        // Becomes 0 once no control point is outside any plane. Both halves then stay inside too,
        // and the tests and the splitting of cullPts are dropped for the whole subtree.
        cull = codes & 0x3Fu;
    }
    const bool projected = GetStepsize(span, pts);
    // A split happens only if the wanted step is below the smallest allowed one, which shrinks
    // with the range. With range 1, m_dUStep 4 and a constant wanted step of 0.08, the limits are
    // 0.25, 0.125 and 0.0625: two splits, then a leaf of range 0.25 with 3 steps.
    if (!projected || !UsableStep(span.uStepSize) || !(span.uMinStep > span.uStepSize))
        return CurveLeaf<M>(dc, out, span);
    if (depth >= kMaxDepth) {
        // Out of depth: the piece takes the smallest step it may have.
        span.uStepSize = span.uMinStep;
        return CurveLeaf<M>(dc, out, span);
    }

    const double mid = (span.uStart + span.uEnd) / 2;
    // The left half gets its own record while span itself turns into the right half. Copy first,
    // since the lines below overwrite span.
    Span left = span;
    left.uEnd = mid;
    left.uRange = mid - span.uStart;
    left.uStepSize = left.uMinStep = 0;
    span.uStart = mid;
    span.uRange = span.uEnd - mid;
    span.uStepSize = span.uMinStep = 0;
    float leftPts[kMaxOrder * 4];
    float leftCull[kMaxOrder * 4];
    // Leaves the right half in pts and writes the left one to leftPts, so each level needs new
    // arrays for one half only.
    Subdivide(pts, leftPts, 0.5f, 4, k);
    if (cull) Subdivide(cullPts, leftCull, 0.5f, 4, k);
    // Left before right keeps the pieces in rising parameter order, which the shared end points in
    // CurveLeaf depend on.
    if (CurveRecursion<M>(dc, out, left, leftPts, cull ? leftCull : nullptr, cull, depth + 1) && M == Clip) return true;
    return CurveRecursion<M>(dc, out, span, pts, cullPts, cull, depth + 1);
}

bool NurbRenderer::SamplingSplitDraw(DrawContext& dc, Span& span, float* pts, float* cullPts, unsigned cull, int depth)
{
    return CurveRecursion<Draw>(&dc, nullptr, span, pts, cullPts, cull, depth);
}

bool NurbRenderer::SamplingSplitClip(DrawContext& dc, Span& span, float* pts, float* cullPts, unsigned cull, int depth)
{
    return CurveRecursion<Clip>(&dc, nullptr, span, pts, cullPts, cull, depth);
}

// The context may be null here because Eval never touches it.
bool NurbRenderer::SamplingSplitEval(util::PodVector<NurbEvaluator::CurvePoint>& out, Span& span, float* pts,
                                     float* cullPts, unsigned cull, int depth)
{
    return CurveRecursion<Eval>(nullptr, &out, span, pts, cullPts, cull, depth);
}

// Sets the step the tolerance asks for and the smallest step allowed. Returns false if the points
// cannot be projected; both steps are then equal, so the caller does not split.
bool NurbRenderer::GetStepsize(Span& span, const float* pts) const
{
    const double L = span.uRange;
    const int k = m_nOrderU;
    span.uMinStep = 0;
    // Spreads m_dUStep steps over the piece, or takes the piece as one step if that is below 1.
    const double fallback = m_dUStep >= 1 ? L / m_dUStep : L;
    if (m_nSamplingMethod == StepsPerUnit) {
        const float r = static_cast<float>(L * m_dUStep);
        span.uStepSize = r >= 1 ? L / r : L;
        span.uMinStep = span.uStepSize;
        return true;
    }
    float p2[kMaxOrder * 2];
    if (!Project(pts, k, p2)) {
        span.uStepSize = span.uMinStep = fallback;
        return false;
    }
    // Without a positive m_dUStep the limit stays 0, no step is below it, and the piece is never
    // split.
    if (m_dUStep > 0) span.uMinStep = L / m_dUStep;
    if (m_nSamplingMethod == SegmentLength) {
        // The speed bound is in window units per parameter unit, so tolerance / v keeps a segment
        // within the tolerance: 20 / 200 gives a step of 0.1.
        const double v = CalcVelocity(p2, k, 1, L);
        span.uStepSize = v > 0 ? m_dSamplingTolerance / v : L;
    } else if (m_nSamplingMethod == ChordDeviation) {
        // A chord over a step h strays from the curve by at most h * h * v / 8, with v bounding
        // the second derivative. Solved for h, an error of 0.5 and v = 400 give sqrt(4 / 400) =
        // 0.1.
        const double v = CalcVelocity(p2, k, 2, L);
        span.uStepSize = v > 0 ? std::sqrt(8 * m_dErrorTolerance / v) : L;
    } else {
        span.uStepSize = span.uMinStep = fallback;
    }
    return true;
}

// Bounds the n-th derivative by the longest n-th difference of the control points times the degree
// factors. Where points were divided by differing w, the projected points are treated as a plain
// Bézier polygon, so the result is an estimate.
double NurbRenderer::CalcVelocity(const float* pts2, int k, int n, double L)
{
    // A polynomial of order k has degree k - 1, so this derivative vanishes; a straight segment
    // with k = 2 has no second derivative.
    if (n >= k) return 0.0;
    double d[kMaxOrder * 2];
    for (int i = 0; i < 2 * k; ++i) d[i] = pts2[i];
    // Differences are formed in place. Going up in i reads each right neighbour before it is
    // overwritten.
    for (int level = 1; level <= n; ++level)
        for (int i = 0; i < k - level; ++i) {
            d[2 * i] = d[2 * i + 2] - d[2 * i];
            d[2 * i + 1] = d[2 * i + 3] - d[2 * i + 1];
        }
    double best = 0;
    for (int i = 0; i < k - n; ++i) best = std::max(best, d[2 * i] * d[2 * i] + d[2 * i + 1] * d[2 * i + 1]);
    // One factor for each derivative taken: k = 4, n = 2 and L = 0.5 give (3 / 0.5) * (2 / 0.5) =
    // 24.
    double f = 1;
    for (int j = 1; j <= n; ++j) f *= (k - j) / L;
    return std::sqrt(best) * f;
}

// The same bound for a patch, for the derivative taken s times in u and t times in v; s = t = 1
// measures the twist.
double NurbRenderer::CalcPartialVelocity(const float* net2, int ku, int kv, int s, int t, double Lu, double Lv)
{
    if (s >= ku || t >= kv) return 0.0;
    // One buffer per thread, overwritten by each call, so nothing in it outlasts the call.
    thread_local double d[kMaxOrder * kMaxOrder * 2];
    for (int i = 0; i < ku * kv * 2; ++i) d[i] = net2[i];
    auto at = [&](int i, int j) { return d + 2 * (i * kv + j); };
    for (int level = 1; level <= s; ++level)
        for (int i = 0; i < ku - level; ++i)
            for (int j = 0; j < kv; ++j) {
                at(i, j)[0] = at(i + 1, j)[0] - at(i, j)[0];
                at(i, j)[1] = at(i + 1, j)[1] - at(i, j)[1];
            }
    // The u differences have left only ku - s valid rows, so the v differences stop there.
    for (int level = 1; level <= t; ++level)
        for (int i = 0; i < ku - s; ++i)
            for (int j = 0; j < kv - level; ++j) {
                at(i, j)[0] = at(i, j + 1)[0] - at(i, j)[0];
                at(i, j)[1] = at(i, j + 1)[1] - at(i, j)[1];
            }
    double best = 0;
    for (int i = 0; i < ku - s; ++i)
        for (int j = 0; j < kv - t; ++j) best = std::max(best, at(i, j)[0] * at(i, j)[0] + at(i, j)[1] * at(i, j)[1]);
    double f = 1;
    for (int j = 1; j <= s; ++j) f *= (ku - j) / Lu;
    for (int j = 1; j <= t; ++j) f *= (kv - j) / Lv;
    return std::sqrt(best) * f;
}

// De Casteljau split at t. After each level the first point of src is the next control point of
// the left part, and src ends up holding the right part. For single values 0, 4, 0 and t = 0.5,
// dst becomes 0, 2, 2 and src 2, 2, 0; both share the split point exactly. The stride counts
// floats, and src and dst must not overlap.
void NurbRenderer::Subdivide(float* src, float* dst, float t, int stride, int count)
{
    const float s = 1.0f - t;
    std::memcpy(dst, src, 4 * sizeof(float));
    for (int level = 1; level < count; ++level) {
        for (int i = 0; i < count - level; ++i) {
            float* a = src + i * stride;
            const float* b = a + stride;
            for (int c = 0; c < 4; ++c) a[c] = s * a[c] + t * b[c];
        }
        std::memcpy(dst + level * stride, src, 4 * sizeof(float));
    }
}

// Splits a net line by line. The strides choose the direction: lineStride leads to the next line,
// pointStride to the next point within it.
void NurbRenderer::Subdivide(float* src, float* dst, float t, int lines, int lineStride, int pointStride, int count)
{
    for (int l = 0; l < lines; ++l) Subdivide(src + l * lineStride, dst + l * lineStride, t, pointStride, count);
}

// Multiplies row vectors by the matrix, so m[3] is the translation row and is scaled by the
// weight, as the coordinates already contain it. A missing z counts as 0, a missing weight as 1;
// stride counts doubles.
void NurbRenderer::XformMat(const D3DXMATRIX& m, const double* work, int count, size_t stride, int dimension,
                            bool rational, float* out)
{
    for (int i = 0; i < count; ++i) {
        const double* p = work + i * stride;
        const double x = p[0], y = p[1];
        const double z = dimension > 2 ? p[2] : 0.0;
        const double w = rational ? p[dimension] : 1.0;
        for (int c = 0; c < 4; ++c)
            out[4 * i + c] = static_cast<float>(x * m.m[0][c] + y * m.m[1][c] + z * m.m[2][c] + w * m.m[3][c]);
    }
}

// Writes the net densely, row by row: point (i, j) starts at 4 * (i * countV + j), the layout the
// surface code below expects.
void NurbRenderer::XformMat(const D3DXMATRIX& m, const double* work, int countU, size_t strideU, int countV,
                            size_t strideV, bool rational, float* out)
{
    for (int i = 0; i < countU; ++i)
        XformMat(m, work + i * strideU, countV, strideV, 3, rational, out + 4 * i * countV);
}

bool NurbRenderer::Project(const float* pts4, int count, float* out2) const
{
    // Here w is taken to be 1, so the division is left out.
    if (m_bOrtho && !m_bRational) {
        for (int i = 0; i < count; ++i) {
            out2[2 * i] = pts4[4 * i];
            out2[2 * i + 1] = pts4[4 * i + 1];
        }
        return true;
    }
    for (int i = 0; i < count; ++i) {
        const float w = pts4[4 * i + 3];
        // A w this close to zero has no usable projection. out2 is then only partly filled and
        // must not be read.
        if (std::fabs(w) < 1e-10f) return false;
        out2[2 * i] = pts4[4 * i] / w;
        out2[2 * i + 1] = pts4[4 * i + 1] / w;
    }
    return true;
}

unsigned NurbRenderer::ClipOrtho(const float* p) const
{
    unsigned c = 0;
    if (Negative(p[0] - m_clip[0])) c |= 0x01;
    if (Negative(m_clip[2] - p[0])) c |= 0x02;
    if (Negative(p[1] - m_clip[1])) c |= 0x04;
    if (Negative(m_clip[3] - p[1])) c |= 0x08;
    return c;
}

// Scales the bounds by w instead of dividing the point: for positive w, x / w < left is the same
// as x < left * w, and a w of zero needs no special case.
unsigned NurbRenderer::ClipOrthoH(const float* p) const
{
    const float w = p[3];
    unsigned c = 0;
    if (Negative(p[0] - m_clip[0] * w)) c |= 0x01;
    if (Negative(m_clip[2] * w - p[0])) c |= 0x02;
    if (Negative(p[1] - m_clip[1] * w)) c |= 0x04;
    if (Negative(m_clip[3] * w - p[1])) c |= 0x08;
    return c;
}

// Adds the depth planes, inside being 0 <= z <= w. Orthographic views skip them, so depth never
// culls there.
unsigned NurbRenderer::ClipH(const float* p) const
{
    unsigned c = ClipOrthoH(p);
    if (Negative(p[2])) c |= 0x10;
    if (Negative(p[3] - p[2])) c |= 0x20;
    return c;
}

// The low byte collects planes that some point is outside of, the high byte planes that all are
// outside of. Codes 0x01 and 0x05 give 0x0105, which can be dropped; 0x01 and 0x02 give 0x0003,
// which may cross the window and is kept.
unsigned NurbRenderer::CullCheck(const float* pts4, int count) const
{
    unsigned any = 0, all = 0xFF;
    for (int i = 0; i < count; ++i) {
        const float* p = pts4 + 4 * i;
        const unsigned c = m_bOrtho ? (m_bRational ? ClipOrthoH(p) : ClipOrtho(p)) : ClipH(p);
        any |= c;
        all &= c;
    }
    return any | (all << 8);
}

// ---- Surfaces ----

void NurbRenderer::DrawSurfaces(DrawContext& dc, bool shaded)
{
    SurfaceSpans<Draw>(dc, shaded);
}
bool NurbRenderer::ClipSurfaces(DrawContext& dc, bool shaded)
{
    return SurfaceSpans<Clip>(dc, shaded);
}

// Covers the whole grid, so SetSurfaceGrid must have been called with the same nu and nv. Drawing
// returns false to let the recursion go on.
template <NurbRenderer::Mode M>
bool NurbRenderer::SurfaceGrid(DrawContext& dc, bool shaded, int nu, int nv)
{
    if constexpr (M == Draw) {
        if (shaded)
            m_eval.DrawSurfaceGridShaded(dc, 0, nu, 0, nv);
        else
            m_eval.DrawSurfaceGridWire(dc, 0, nu, 0, nv);
        return false;
    } else {
        return shaded ? m_eval.ClipSurfaceGridShaded(dc, 0, nu, 0, nv) : m_eval.ClipSurfaceGridWire(dc, 0, nu, 0, nv);
    }
}

template <NurbRenderer::Mode M>
bool NurbRenderer::SurfaceSpans(DrawContext& dc, bool shaded)
{
    const int ku = m_nOrderU, kv = m_nOrderV;
    const Breakpoint* bu = m_convU.GetBreakpoints();
    const Breakpoint* bv = m_convV.GetBreakpoints();
    // Floats in one net: 64 for a bicubic patch. Each recursion level takes two nets, sampling
    // points first and cull points after them. The stack gets its full size before the loops
    // because the recursion keeps raw pointers into it, which a later resize could leave dangling.
    const size_t net = static_cast<size_t>(ku) * kv * 4;
    if (m_nSamplingMethod != StepsPerUnit) {
        // Every level keeps its lower half; room for the whole depth at once.
        m_netStack.Resize(net * 2 * (kMaxDepth + 2));
    }
    for (int i = 0; i < m_convU.GetSpanCount(); ++i) {
        for (int j = 0; j < m_convV.GetSpanCount(); ++j) {
            const double* patch = m_work.Data() + m_convU.SpanOffset(i) + m_convV.SpanOffset(j);
            m_eval.InitSurface(bu[i], bu[i + 1], bv[j], bv[j + 1], m_convU.GetWorkStride(), ku, m_convV.GetWorkStride(),
                               kv, patch, m_bRational);
            const double Lu = bu[i + 1].value - bu[i].value;
            const double Lv = bv[j + 1].value - bv[j].value;
            if (m_nSamplingMethod == StepsPerUnit) {
                const int nu = StepCount(Lu * m_dUStep), nv = StepCount(Lv * m_dVStep);
                m_eval.SetSurfaceGrid(nu, bu[i].value, bu[i + 1].value, nv, bv[j].value, bv[j + 1].value);
                if (SurfaceGrid<M>(dc, shaded, nu, nv)) return true;
                continue;
            }
            float* pts = m_netStack.Data();
            float* cullPts = pts + net;
            XformMat(m_sampleMatrix, patch, ku, m_convU.GetWorkStride(), kv, m_convV.GetWorkStride(), m_bRational, pts);
            if (m_bCulling)
                XformMat(m_cullMatrix, patch, ku, m_convU.GetWorkStride(), kv, m_convV.GetWorkStride(), m_bRational,
                         cullPts);
            // A lastSplit of -1 means no split yet, so the first one goes along u if both
            // directions need it.
            Span span{bu[i].value, bu[i + 1].value, Lu, 0, 0, bv[j].value, bv[j + 1].value, Lv, 0, 0};
            if (SurfaceRecursion<M>(dc, shaded, span, pts, m_bCulling ? cullPts : nullptr, -1, m_bCulling ? 63u : 0u,
                                    0) &&
                M == Clip)
                return true;
        }
    }
    return false;
}

// Surface counterpart of CurveRecursion, halving one direction at a time. It needs m_netStack
// sized by SurfaceSpans, and like the curve version it turns span, pts and cullPts into the upper
// half.
template <NurbRenderer::Mode M>
bool NurbRenderer::SurfaceRecursion(DrawContext& dc, bool shaded, Span& span, float* pts, float* cullPts, int lastSplit,
                                    unsigned cull, int depth)
{
    const int ku = m_nOrderU, kv = m_nOrderV;
    if (cull) {
        const unsigned codes = CullCheck(cullPts, ku * kv);
        if (codes & 0x3F00u) return false;
        cull = codes & 0x3Fu;
    }
    // The result can be ignored: after a failed projection each step equals its limit, so neither
    // direction asks for a split.
    GetStepsize(span, pts, ku, kv);
    const bool needU = UsableStep(span.uStepSize) && span.uStepSize < span.uMinStep;
    const bool needV = UsableStep(span.vStepSize) && span.vMinStep > span.vStepSize;
    if (depth >= kMaxDepth) {
        if (needU) span.uStepSize = span.uMinStep;
        if (needV) span.vStepSize = span.vMinStep;
    }
    if ((!needU && !needV) || depth >= kMaxDepth) {
        const int nu = StepCount(span.uRange / span.uStepSize);
        const int nv = StepCount(span.vRange / span.vStepSize);
        m_eval.SetSurfaceGrid(nu, span.uStart, span.uEnd, nv, span.vStart, span.vEnd);
        return SurfaceGrid<M>(dc, shaded, nu, nv);
    }
    int dir;
    // If both directions are too coarse they take turns, which keeps pieces from being cut into
    // strips along one direction.
    if (needU && needV)
        dir = lastSplit == 0 ? 1 : 0;
    else
        dir = needU ? 0 : 1;

    const size_t net = static_cast<size_t>(ku) * kv * 4;
    // A call at depth d puts its lower half on level d + 1, while its own points lie on level d or
    // below. The lower half's recursion therefore cannot overwrite pts, which the upper half still
    // needs.
    float* lowPts = m_netStack.Data() + net * 2 * (depth + 1);
    float* lowCull = lowPts + net;
    Span low = span;
    if (dir == 0) {
        const double mid = (span.uStart + span.uEnd) / 2;
        low.uEnd = mid;
        low.uRange = mid - span.uStart;
        span.uStart = mid;
        span.uRange = span.uEnd - mid;
        // Along u: every column of the net, points kv apart.
        Subdivide(pts, lowPts, 0.5f, kv, 4, 4 * kv, ku);
        if (cull) Subdivide(cullPts, lowCull, 0.5f, kv, 4, 4 * kv, ku);
    } else {
        const double mid = (span.vStart + span.vEnd) / 2;
        low.vEnd = mid;
        low.vRange = mid - span.vStart;
        span.vStart = mid;
        span.vRange = span.vEnd - mid;
        // Along v: each of the ku rows, with its points 4 floats apart.
        Subdivide(pts, lowPts, 0.5f, ku, 4 * kv, 4, kv);
        if (cull) Subdivide(cullPts, lowCull, 0.5f, ku, 4 * kv, 4, kv);
    }
    low.uStepSize = low.uMinStep = low.vStepSize = low.vMinStep = 0;
    span.uStepSize = span.uMinStep = span.vStepSize = span.vMinStep = 0;
    if (SurfaceRecursion<M>(dc, shaded, low, lowPts, cull ? lowCull : nullptr, dir, cull, depth + 1) && M == Clip)
        return true;
    return SurfaceRecursion<M>(dc, shaded, span, pts, cullPts, dir, cull, depth + 1);
}

bool NurbRenderer::SamplingSplitDraw(DrawContext& dc, bool shaded, Span& span, float* pts, float* cullPts,
                                     int lastSplit, unsigned cull, int depth)
{
    return SurfaceRecursion<Draw>(dc, shaded, span, pts, cullPts, lastSplit, cull, depth);
}

bool NurbRenderer::SamplingSplitClip(DrawContext& dc, bool shaded, Span& span, float* pts, float* cullPts,
                                     int lastSplit, unsigned cull, int depth)
{
    return SurfaceRecursion<Clip>(dc, shaded, span, pts, cullPts, lastSplit, cull, depth);
}

// Works like the curve version, but both directions share one tolerance. A direction that is not
// limited keeps its full range as the step.
bool NurbRenderer::GetStepsize(Span& span, const float* pts, int ku, int kv) const
{
    const double Lu = span.uRange, Lv = span.vRange;
    auto single = [](double v) { return static_cast<double>(static_cast<float>(v)); };
    span.uMinStep = span.vMinStep = 0;
    if (m_nSamplingMethod == StepsPerUnit) {
        const float ru = static_cast<float>(Lu * m_dUStep), rv = static_cast<float>(Lv * m_dVStep);
        span.uStepSize = span.uMinStep = single(ru >= 1 ? Lu / ru : Lu);
        span.vStepSize = span.vMinStep = single(rv >= 1 ? Lv / rv : Lv);
        return true;
    }
    thread_local float net2[kMaxOrder * kMaxOrder * 2];
    if (!Project(pts, ku * kv, net2)) {
        span.uStepSize = span.uMinStep = single(m_dUStep >= 1 ? Lu / m_dUStep : Lu);
        span.vStepSize = span.vMinStep = single(m_dVStep >= 1 ? Lv / m_dVStep : Lv);
        return false;
    }
    if (m_dUStep > 0) span.uMinStep = Lu / m_dUStep;
    if (m_dVStep > 0) span.vMinStep = Lv / m_dVStep;
    // Derivative bounds up to this size count as zero, so a nearly flat direction is not
    // subdivided on its own account and does not end up as a tiny divisor.
    const double threshold = 0.05f;
    double su = Lu, sv = Lv;
    if (m_nSamplingMethod == SegmentLength) {
        const double ts = m_dSamplingTolerance;
        const double vu = CalcPartialVelocity(net2, ku, kv, 1, 0, Lu, Lv);
        const double vv = CalcPartialVelocity(net2, ku, kv, 0, 1, Lu, Lv);
        // Each direction gets half the tolerance, so a move across a cell in both stays within it.
        // With ts = 20 and vu = 100 the u step is 0.1, against 0.2 if u alone moved.
        if (vu > threshold && vv > threshold) {
            su = std::min(Lu, ts / (2 * vu));
            sv = std::min(Lv, ts / (2 * vv));
        } else if (vu > threshold) {
            su = ts < Lu * vu ? ts / vu : Lu;
        } else if (vv > threshold) {
            sv = ts < Lv * vv ? ts / vv : Lv;
        }
    } else if (m_nSamplingMethod == ChordDeviation) {
        const double e = m_dErrorTolerance;
        const double suu = CalcPartialVelocity(net2, ku, kv, 2, 0, Lu, Lv);
        const double suv = CalcPartialVelocity(net2, ku, kv, 1, 1, Lu, Lv);
        const double svv = CalcPartialVelocity(net2, ku, kv, 0, 2, Lu, Lv);
        // Both directions curve. Without twist each formula reduces to sqrt(4 * e / s), half the
        // error budget each: e = 0.5 and suu = 200 give 0.1. A larger suv shortens both steps.
        if (suu > threshold && svv > threshold) {
            const double g = std::sqrt(suu), h = std::sqrt(svv);
            su = std::min(Lu, std::sqrt(4 * e * g / (h * suv + g * suu)));
            sv = std::min(Lv, std::sqrt(4 * e * h / (h * svv + g * suv)));
        } else if (suu > threshold) {
            // Only u curves, so v keeps its full range Lv. The step is the positive root of suu *
            // su * su + 2 * x * su = 8 * e; with no twist, x is 0 and the chord formula for curves
            // remains.
            const double x = suv * Lv;
            su = std::min(Lu, (std::sqrt(8 * e * suu + x * x) - x) / suu);
        } else if (svv > threshold) {
            const double x = suv * Lu;
            sv = std::min(Lv, (std::sqrt(8 * e * svv + x * x) - x) / svv);
        } else if (4 * e <= Lu * suv * Lv) {
            // Only the twist matters. The steps multiply to 4 * e / suv and keep the ratio Lu :
            // Lv: for Lu = 2, Lv = 1 and a product of 0.02 they are 0.2 and 0.1. Below this
            // branch's limit the whole patch stays one step each way.
            su = std::min(Lu, std::sqrt(Lu * (4 * e / suv) / Lv));
            sv = std::min(Lv, std::sqrt(Lv * (4 * e / suv) / Lu));
        }
    }
    span.uStepSize = single(su);
    span.vStepSize = single(sv);
    return true;
}

} // namespace Zeichna
