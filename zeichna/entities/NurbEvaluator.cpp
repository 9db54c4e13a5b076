/*
 * Evaluates one Bézier curve segment or surface patch in Bernstein form on a parameter grid, and
 * draws the result or tests it through the draw context. InitCurve or InitSurface must come first,
 * as they copy the control points and set the parameter range; SetCurveGrid or SetSurfaceGrid must
 * then precede the calls that take grid indices. The evaluators share basis arrays that are
 * recomputed when the local parameter changes. Surface output goes through Mesh for wires and
 * ShadedRows for triangle strips, both of which walk the grid row by row.
 */
#include "zeichna/entities/NurbEvaluator.h"

#include "platform/tensa/Vector3.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/render/DrawContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace Zeichna {

// Fills b[0..k - 1] for order k, that is degree k - 1, by raising the degree one step at a time in
// place. For k = 3 and t = 0.25, b goes from 0.75, 0.25 to 0.5625, 0.375, 0.0625, which sums to 1.
void NurbEvaluator::BernsteinBasis(int k, double t, double* b)
{
    if (k <= 1) {
        b[0] = 1.0;
        return;
    }
    const double s = 1.0 - t;
    b[0] = s;
    b[1] = t;
    for (int n = 2; n < k; ++n) {
        b[n] = b[n - 1] * t;
        // Runs downwards because b[j - 1] must still hold the value of the lower degree.
        for (int j = n - 1; j >= 1; --j) b[j] = b[j - 1] * t + b[j] * s;
        b[0] = b[0] * s;
    }
}

// Gives the basis in b and its derivatives by t in d, the latter without their common factor k -
// 1. For k = 3 and t = 0.25, d is -0.75, 0.5, 0.25, half the true values; the surface normal needs
// just the direction.
void NurbEvaluator::BernsteinBasisDerivs(int k, double t, double* b, double* d)
{
    if (k <= 1) {
        b[0] = 1.0;
        d[0] = 0.0;
        return;
    }
    if (k == 2) {
        b[0] = 1.0 - t;
        b[1] = t;
        d[0] = -1.0;
        d[1] = 1.0;
        return;
    }
    // The derivatives are differences of the basis one degree lower, so d is taken from b before
    // the lines below raise b to the full degree.
    BernsteinBasis(k - 1, t, b);
    d[0] = -b[0];
    for (int j = 1; j < k - 1; ++j) d[j] = b[j - 1] - b[j];
    d[k - 1] = b[k - 2];
    const double s = 1.0 - t;
    b[k - 1] = b[k - 2] * t;
    for (int j = k - 2; j >= 1; --j) b[j] = b[j - 1] * t + b[j] * s;
    b[0] = b[0] * s;
}

// Lays out one block as the U basis and derivatives, the V basis and derivatives, then the points.
// Orders 4 and 4 with k = 4 need 16 + 64 = 80 doubles. The pointers are set again even without a
// reallocation, since the offsets depend on the orders.
void NurbEvaluator::Reserve(int orderU, int orderV, int k)
{
    const size_t basis = 2 * static_cast<size_t>(orderU) + 2 * static_cast<size_t>(orderV);
    const size_t need = basis + static_cast<size_t>(orderU) * orderV * k;
    if (m_storage.Size() < need) {
        // Freed first because nothing in the old block is needed; callers fill in the points
        // afterwards.
        m_storage.Free();
        m_storage.Resize(need);
    }
    double* p = m_storage.Data();
    m_bu = p;
    m_du = p + orderU;
    m_bv = p + 2 * orderU;
    m_dv = m_bv + orderV;
    m_points = p + basis;
}

void NurbEvaluator::InitCurve(const NurbBreakpoint& start, const NurbBreakpoint& end, size_t workStride, int order,
                              const double* segment, int dimension, bool rational)
{
    m_nDimension = dimension;
    m_nCoords = dimension + (rational ? 1 : 0);
    m_nOrderU = order;
    m_nOrderV = 1;
    Reserve(order, 1, m_nCoords);
    // Packs the points without gaps. workStride counts doubles, not bytes, and the weight of a
    // rational segment follows its coordinates.
    for (int i = 0; i < order; ++i)
        std::memcpy(m_points + size_t(i) * m_nCoords, segment + i * workStride, sizeof(double) * m_nCoords);
    m_u.Set(start.value, end.value);
    // -1 lies outside the local range 0..1, so the first evaluation within the segment recomputes
    // the basis instead of using values from an earlier segment.
    m_tU = m_tV = -1;
    m_bDerivsHeld = false;
}

void NurbEvaluator::SetCurveGrid(int n, double start, double end)
{
    // n counts steps, not points, and must not be zero: a range from 0 to 1 with n = 4 gives a
    // step of 0.25 and 5 points.
    m_nU = n;
    m_gridU[0] = start;
    m_gridU[1] = end;
    m_stepU = (end - start) / n;
}

void NurbEvaluator::CurvePointAt(double u, double out[3])
{
    const double t = (u - m_u.start) * m_u.inv;
    // Only the basis is refreshed here, so any derivatives held for the previous parameter no
    // longer match it.
    if (t != m_tU) {
        BernsteinBasis(m_nOrderU, t, m_bu);
        m_tU = t;
        m_bDerivsHeld = false;
    }
    double c[4] = {0, 0, 0, 0};
    const int k = m_nCoords;
    for (int i = 0; i < m_nOrderU; ++i) {
        const double* p = m_points + size_t(i) * k;
        for (int j = 0; j < k; ++j) c[j] += m_bu[i] * p[j];
    }
    if (k > m_nDimension) {
        // The weight sits right after the coordinates, at index m_nDimension.
        const double r = 1.0 / c[m_nDimension];
        for (int j = 0; j < m_nDimension; ++j) c[j] *= r;
    }
    out[0] = c[0];
    out[1] = c[1];
    // For a rational curve in the plane c[2] is the weight, so z must be set to 0 explicitly.
    out[2] = m_nDimension > 2 ? c[2] : 0.0;
}

void NurbEvaluator::CurveGridPoint(int i, float out[3])
{
    double p[3];
    CurvePointAt(GridU(i), p);
    out[0] = static_cast<float>(p[0]);
    out[1] = static_cast<float>(p[1]);
    out[2] = static_cast<float>(p[2]);
}

// Both ends are included: first = 2 and last = 5 send 4 points.
void NurbEvaluator::DrawCurveGrid(DrawContext& dc, int first, int last)
{
    if (last < first) return;
    const size_t count = static_cast<size_t>(last - first) + 1;
    float* buf = g_LibSettings.GetScratchPoints(count, true);
    for (size_t i = 0; i < count; ++i) CurveGridPoint(first + int(i), buf + 3 * i);
    dc.DrawPolyline(count, reinterpret_cast<const Tensa::Vector3f*>(buf), false, 0);
}

// n counts segments, unlike the last index DrawCurveGrid takes: first = 2 and n = 3 test 2-3, 3-4
// and 4-5. It stops at the first hit and reuses each end point as the next start.
bool NurbEvaluator::ClipCurveGrid(DrawContext& dc, int first, int n)
{
    Tensa::Vector3f a, b;
    CurveGridPoint(first, &a.x);
    for (int i = 1; i <= n; ++i) {
        CurveGridPoint(first + i, &b.x);
        if (dc.ClipLine(a, b)) return true;
        a = b;
    }
    return false;
}

void NurbEvaluator::GetCurveGridPoint(int i, CurvePoint& out)
{
    double p[3];
    const double u = GridU(i);
    CurvePointAt(u, p);
    // Stays in double precision and carries the parameter along with the point.
    out = {p[0], p[1], p[2], u};
}

void NurbEvaluator::InitSurface(const NurbBreakpoint& u0, const NurbBreakpoint& u1, const NurbBreakpoint& v0,
                                const NurbBreakpoint& v1, size_t strideU, int orderU, size_t strideV, int orderV,
                                const double* patch, bool rational)
{
    m_nDimension = 3;
    m_nCoords = rational ? 4 : 3;
    m_nOrderU = orderU;
    m_nOrderV = orderV;
    Reserve(orderU, orderV, m_nCoords);
    // Stored with the V index running fastest, the order both surface evaluators read. The strides
    // count doubles.
    for (int i = 0; i < orderU; ++i)
        for (int j = 0; j < orderV; ++j)
            std::memcpy(m_points + (size_t(i) * orderV + j) * m_nCoords, patch + i * strideU + j * strideV,
                        sizeof(double) * m_nCoords);
    m_u.Set(u0.value, u1.value);
    m_v.Set(v0.value, v1.value);
    m_tU = m_tV = -1;
    m_bDerivsHeld = false;
}

void NurbEvaluator::SetSurfaceGrid(int nu, double u0, double u1, int nv, double v0, double v1)
{
    m_nU = nu;
    m_gridU[0] = u0;
    m_gridU[1] = u1;
    m_stepU = (u1 - u0) / nu;
    m_nV = nv;
    m_gridV[0] = v0;
    m_gridV[1] = v1;
    m_stepV = (v1 - v0) / nv;
}

void NurbEvaluator::SurfacePointAt(double u, double v, float out[3])
{
    const double tu = (u - m_u.start) * m_u.inv;
    const double tv = (v - m_v.start) * m_v.inv;
    // Each direction is cached on its own, so a walk along one row recomputes the basis of a
    // single direction per point.
    if (tu != m_tU) {
        BernsteinBasis(m_nOrderU, tu, m_bu);
        m_tU = tu;
        m_bDerivsHeld = false;
    }
    if (tv != m_tV) {
        BernsteinBasis(m_nOrderV, tv, m_bv);
        m_tV = tv;
        m_bDerivsHeld = false;
    }
    const int k = m_nCoords;
    double s[4] = {0, 0, 0, 0};
    // Sums along V first and then blends the row results along U, with the weight treated as a
    // fourth coordinate until the end.
    for (int i = 0; i < m_nOrderU; ++i) {
        double row[4] = {0, 0, 0, 0};
        for (int j = 0; j < m_nOrderV; ++j) {
            const double* p = m_points + (size_t(i) * m_nOrderV + j) * k;
            for (int c = 0; c < k; ++c) row[c] += m_bv[j] * p[c];
        }
        for (int c = 0; c < k; ++c) s[c] += m_bu[i] * row[c];
    }
    if (k == 4) {
        const double r = 1.0 / s[3];
        s[0] *= r;
        s[1] *= r;
        s[2] *= r;
    }
    out[0] = static_cast<float>(s[0]);
    out[1] = static_cast<float>(s[1]);
    out[2] = static_cast<float>(s[2]);
}

void NurbEvaluator::SurfacePointNormalAt(double u, double v, float out[6])
{
    const double tu = (u - m_u.start) * m_u.inv;
    const double tv = (v - m_v.start) * m_v.inv;
    // Both directions are recomputed together here, so the cache holds
    // derivatives only while both parameters stay.
    if (tu != m_tU || !m_bDerivsHeld) {
        BernsteinBasisDerivs(m_nOrderU, tu, m_bu, m_du);
        m_tU = tu;
    }
    if (tv != m_tV || !m_bDerivsHeld) {
        BernsteinBasisDerivs(m_nOrderV, tv, m_bv, m_dv);
        m_tV = tv;
    }
    // Set after both directions are done; clearing it in the point-only evaluators forces both
    // derivative arrays to be rebuilt here.
    m_bDerivsHeld = true;
    const int k = m_nCoords;
    double S[4] = {0, 0, 0, 0}, Su[4] = {0, 0, 0, 0}, Sv[4] = {0, 0, 0, 0};
    for (int i = 0; i < m_nOrderU; ++i) {
        double row[4] = {0, 0, 0, 0}, rowV[4] = {0, 0, 0, 0};
        for (int j = 0; j < m_nOrderV; ++j) {
            const double* p = m_points + (size_t(i) * m_nOrderV + j) * k;
            for (int c = 0; c < k; ++c) {
                row[c] += m_bv[j] * p[c];
                rowV[c] += m_dv[j] * p[c];
            }
        }
        for (int c = 0; c < k; ++c) {
            S[c] += m_bu[i] * row[c];
            Su[c] += m_du[i] * row[c];
            Sv[c] += m_bu[i] * rowV[c];
        }
    }
    double tanU[3], tanV[3], pos[3];
    if (k == 4) {
        const double w = S[3];
        // The quotient rule without its division by w * w, which changes the length of the
        // tangents but not their direction.
        for (int c = 0; c < 3; ++c) {
            pos[c] = S[c] / w;
            tanU[c] = w * Su[c] - S[c] * Su[3];
            tanV[c] = w * Sv[c] - S[c] * Sv[3];
        }
    } else {
        for (int c = 0; c < 3; ++c) {
            pos[c] = S[c];
            tanU[c] = Su[c];
            tanV[c] = Sv[c];
        }
    }
    double n[3] = {tanU[1] * tanV[2] - tanU[2] * tanV[1], tanU[2] * tanV[0] - tanU[0] * tanV[2],
                   tanU[0] * tanV[1] - tanU[1] * tanV[0]};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Parallel or vanishing tangents, as where a patch edge shrinks to a point, give no usable
    // direction, so the normal falls back to +z.
    if (len < 1e-5) {
        n[0] = 0;
        n[1] = 0;
        n[2] = 1;
    } else {
        for (double& c : n) c /= len;
    }
    for (int c = 0; c < 3; ++c) {
        out[c] = static_cast<float>(pos[c]);
        out[3 + c] = static_cast<float>(n[c]);
    }
}

// Writes 3 floats, or 6 with a normal. The row length comes from the stored grid, so the step
// counts given to Mesh or ShadedRows must match those set by SetSurfaceGrid.
void NurbEvaluator::MeshPoint(bool alongV, int row, int pos, float* out, bool normal)
{
    const int rowLen = (alongV ? m_nV : m_nU) + 1;
    // Position 0 is the highest grid index: with 4 steps, positions 0..4 map to 4..0.
    const int along = rowLen - 1 - pos;
    const double u = alongV ? GridU(row) : GridU(along);
    const double v = alongV ? GridV(along) : GridV(row);
    if (normal)
        SurfacePointNormalAt(u, v, out);
    else
        SurfacePointAt(u, v, out);
}

// Rows run along the direction with more grid points, each from its highest
// grid index down to 0; emit(kind, count, points) receives the first row
// (kind 0), the zigzag between each row and the next (1) and the last row (2).
template <class Emit>
bool NurbEvaluator::Mesh(int nu, int nv, Emit&& emit)
{
    const bool alongV = nv + 1 >= nu + 1;
    const int len = (alongV ? nv : nu) + 1;
    const int rows = (alongV ? nu : nv) + 1;
    // Room for two rows of len points and a zigzag of 2 * len, at 3 floats a point.
    float* buf = g_LibSettings.GetScratchPoints(4 * static_cast<size_t>(len), true);
    float* oldRow = buf;
    float* newRow = buf + 3 * len;
    float* zig = buf + 6 * len;
    for (int j = 0; j < len; ++j) MeshPoint(alongV, 0, j, oldRow + 3 * j, false);
    if (emit(0, len, oldRow)) return true;
    for (int r = 1; r < rows; ++r) {
        for (int j = 0; j < len; ++j) MeshPoint(alongV, r, j, newRow + 3 * j, false);
        // The zigzag runs new 0, old 0, old 1, new 1, new 2 and so on, so it draws every cross
        // line but alternate edges of each row. The next zigzag adds the other edges of a shared
        // row; the first and last rows have no second neighbour, which is why they are emitted
        // whole.
        for (int j = 0; j < len; ++j) {
            const float* first = (j % 2 == 0) ? newRow : oldRow;
            const float* second = (j % 2 == 0) ? oldRow : newRow;
            std::memcpy(zig + 6 * j, first + 3 * j, 12);
            std::memcpy(zig + 6 * j + 3, second + 3 * j, 12);
        }
        if (emit(1, 2 * len, zig)) return true;
        // Reuses the row just computed, and leaves the last row in oldRow for the final emit.
        std::swap(oldRow, newRow);
    }
    return emit(2, len, oldRow);
}

void NurbEvaluator::DrawSurfaceGridWire(DrawContext& dc, int, int nu, int, int nv)
{
    // Returning false keeps Mesh going through all pieces.
    Mesh(nu, nv, [&dc](int, int count, const float* pts) {
        dc.DrawPolyline(static_cast<size_t>(count), reinterpret_cast<const Tensa::Vector3f*>(pts), false, 0);
        return false;
    });
}

bool NurbEvaluator::ClipSurfaceGridWire(DrawContext& dc, int, int nu, int, int nv)
{
    // The first piece that reports a hit ends the walk, so later rows are not evaluated.
    return Mesh(nu, nv, [&dc](int, int count, const float* pts) {
        return dc.ClipPolyline(static_cast<size_t>(count), reinterpret_cast<const Tensa::Vector3f*>(pts), 12);
    });
}

namespace {

// Strips of position-and-normal records between consecutive rows; each strip
// goes to emit(triangles, first record).
template <class Eval, class Emit>
bool ShadedRows(int nu, int nv, Eval&& eval, Emit&& emit)
{
    const bool alongV = nv + 1 >= nu + 1;
    const int len = (alongV ? nv : nu) + 1;
    const int rows = (alongV ? nu : nv) + 1;
    // A record takes 6 floats, the space of two points: two rows of len records and a strip of 2 *
    // len make 8 * len points.
    float* buf = g_LibSettings.GetScratchPoints(8 * static_cast<size_t>(len), true);
    float* oldRow = buf;
    float* newRow = buf + 6 * len;
    float* strip = buf + 12 * len;
    for (int j = 0; j < len; ++j) eval(alongV, 0, j, oldRow + 6 * j);
    for (int r = 1; r < rows; ++r) {
        for (int j = 0; j < len; ++j) eval(alongV, r, j, newRow + 6 * j);
        // Alternates new and old row at each position; swapping the two would reverse the winding
        // of the triangles.
        for (int j = 0; j < len; ++j) {
            std::memcpy(strip + 12 * j, newRow + 6 * j, 24);
            std::memcpy(strip + 12 * j + 6, oldRow + 6 * j, 24);
        }
        // A strip of 2 * len vertices holds 2 * len - 2 triangles, so 5 positions give 8.
        if (emit(static_cast<size_t>(2 * len - 2), strip)) return true;
        std::swap(oldRow, newRow);
    }
    return false;
}

} // namespace

void NurbEvaluator::DrawSurfaceGridShaded(DrawContext& dc, int, int nu, int, int nv)
{
    ShadedRows(
        nu, nv, [this](bool alongV, int r, int j, float* out) { MeshPoint(alongV, r, j, out, true); },
        [&dc](size_t triangles, const float* strip) {
            const auto* v = reinterpret_cast<const Tensa::Vector3f*>(strip);
            // Positions start at v and normals one vector later, each 24 bytes from the next.
            dc.DrawTriangleStrip(triangles, v, 24, v + 1, 24, 0);
            return false;
        });
}

bool NurbEvaluator::ClipSurfaceGridShaded(DrawContext& dc, int, int nu, int, int nv)
{
    // Uses the same strips as the shaded drawing, so a hit is tested against the triangles that
    // are drawn.
    return ShadedRows(
        nu, nv, [this](bool alongV, int r, int j, float* out) { MeshPoint(alongV, r, j, out, true); },
        [&dc](size_t triangles, const float* strip) {
            return dc.ClipTriangleStrip(triangles, reinterpret_cast<const Tensa::Vector3f*>(strip), 24);
        });
}

} // namespace Zeichna
