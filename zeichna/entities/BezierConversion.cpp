#include "zeichna/entities/BezierConversion.h"

#include <algorithm>
#include <cstring>

namespace Zeichna {

namespace {

bool SameKnot(double a, double b)
{
    return b - a < kBreakpointMerge && a - b < kBreakpointMerge;
}

} // namespace

int NurbBezierConversion::Setup(const double* first, const double* last, unsigned inputStride, int order,
                                NurbBezierConversion* next)
{
    m_nOrder = order;
    m_nInputStride = inputStride;
    m_pNext = next;
    m_breakpoints.Clear();
    m_runBefore.Clear();
    m_factors.Clear();
    m_knots.Clear();
    m_nFirstInput = 0;
    m_nInputCount = 0;
    m_nLeading = 0;

    const int m = static_cast<int>(last - first);
    const int k = order;
    const double* U = first;
    if (k < 1 || m < 2 * k) return 0;

    const double a = U[k - 1];
    const double b = U[m - k];
    // A domain shorter than the merge distance has no spans.
    if (!(b - a >= kBreakpointMerge)) return 0;
    int r = k;
    while (r < m && !(U[r] - a >= kBreakpointMerge)) ++r;
    int q = m - k + 1;
    while (q < m && SameKnot(U[m - k], U[q])) ++q;

    int runStart = k - 1;
    while (runStart > 0 && SameKnot(a, U[runStart - 1])) --runStart;
    m_breakpoints.PushBack({a, r - runStart, 0});
    m_runBefore.PushBack(runStart - 1);
    for (int j = r; j < q; ++j) {
        NurbBreakpoint& bp = m_breakpoints.Back();
        // Knots after the domain end belong to its run even when a chain of
        // near-equal values drifts away from the breakpoint's own value.
        if (j > m - k || SameKnot(bp.value, U[j])) {
            ++bp.multiplicity;
        } else {
            m_breakpoints.PushBack({U[j], 1, 0});
            m_runBefore.PushBack(j - 1);
        }
    }
    for (NurbBreakpoint& bp : m_breakpoints) bp.insertions = std::max(0, k - bp.multiplicity);

    // Knot scratch from the first knot that touches the domain; run indices
    // become relative to it.
    m_nFirstInput = r - k;
    m_nInputCount = (m - k) - m_nFirstInput;
    m_knots.Assign(U + m_nFirstInput, U + m);
    for (int32_t& d : m_runBefore) d -= m_nFirstInput;

    // Boehm insertion factors, from the last breakpoint to the first. Writing
    // the breakpoint into the scratch at the window top stands for the knot
    // vector after each insertion, so later factors see the updated knots.
    double* K = m_knots.Data();
    for (size_t bi = m_breakpoints.Size(); bi-- > 0;) {
        const NurbBreakpoint& bp = m_breakpoints[bi];
        const int s = bp.insertions;
        if (s < 2) continue;
        const int d = m_runBefore[bi];
        const double e = bp.value;
        int top = d + k - 1;
        for (int pass = 0; pass <= s - 2; ++pass) {
            for (int f = top; f > d + k - s; --f) {
                const double lo = K[f - k + 1 + pass];
                m_factors.PushBack(static_cast<double>(static_cast<float>((e - lo) / (K[f] - lo))));
            }
            K[top] = e;
            --top;
        }
    }
    m_nLeading = std::max(m_breakpoints[0].insertions - 1, 0);
    return m_nLeading;
}

int NurbBezierConversion::ConvertedCount() const
{
    int count = m_nInputCount;
    const size_t n = m_breakpoints.Size();
    for (size_t i = 0; i < n; ++i) {
        const int s = m_breakpoints[i].insertions;
        if (s < 1) continue;
        // The first and the last breakpoint need no split copy: nothing of
        // the curve lies beyond them.
        count += s - 1 + ((i == 0 || i + 1 == n) ? 0 : 1);
    }
    return count;
}

void NurbBezierConversion::ConvertLine(double* line, size_t stride, int kc)
{
    util::PodVector<double>& scratch = m_line;
    const int total = ConvertedCount();
    scratch.Resize(static_cast<size_t>(total) * kc);
    double* P = scratch.Data();
    for (int i = 0; i < m_nInputCount; ++i) std::memcpy(P + size_t(i) * kc, line + i * stride, sizeof(double) * kc);
    int count = m_nInputCount;
    const double* alpha = m_factors.Data();
    const int k = m_nOrder;
    const size_t n = m_breakpoints.Size();
    // Opens a copy of point d at d + 1, moving the rest up.
    auto open = [&](int d) {
        std::memmove(P + size_t(d + 1) * kc, P + size_t(d) * kc, sizeof(double) * kc * size_t(count - d));
        ++count;
    };
    for (size_t bi = n; bi-- > 0;) {
        const int s = m_breakpoints[bi].insertions;
        if (s < 1) continue;
        const int d = m_runBefore[bi];
        for (int pass = 0; pass <= s - 2; ++pass) {
            open(d);
            for (int f = d + k - 1 - pass; f > d + k - s; --f) {
                const int i = f - (k - 1) + pass;
                const double a = *alpha++;
                double* cur = P + size_t(i) * kc;
                const double* prev = cur - kc;
                for (int c = 0; c < kc; ++c) cur[c] = (1.0 - a) * prev[c] + a * cur[c];
            }
        }
        if (bi != 0 && bi + 1 != n) open(d);
    }
    for (int i = 0; i < total; ++i) std::memcpy(line + i * stride, P + size_t(i) * kc, sizeof(double) * kc);
}

void NurbBezierConversion::Convert(const H3POINT* points, int dimension, int coordinates, util::PodVector<double>& work)
{
    m_nDimension = dimension;
    m_nCoordinates = coordinates;
    const int kc = coordinates;
    const bool rational = coordinates > dimension;
    NurbBezierConversion* v = m_pNext;
    const int inU = m_nInputCount;
    const int inV = v ? v->m_nInputCount : 1;
    const int totU = ConvertedCount();
    const int totV = v ? v->ConvertedCount() : 1;
    if (inU <= 0 || inV <= 0 || GetSpanCount() == 0 || (v && v->GetSpanCount() == 0)) {
        work.Clear();
        return;
    }
    m_nWorkStride = static_cast<size_t>(totV) * kc;
    if (v) {
        v->m_nWorkStride = kc;
        v->m_nDimension = dimension;
        v->m_nCoordinates = coordinates;
    }
    // Rounded up to a multiple of 16 values, kept between calls.
    const size_t need = (static_cast<size_t>(totU) * totV * kc + 15) / 16 * 16;
    if (work.Capacity() < need) {
        work.Free();
        work.Reserve(need);
    }
    work.Resize(need);

    const auto* base = reinterpret_cast<const unsigned char*>(points);
    const unsigned strideV = v ? v->m_nInputStride : 0;
    const int firstV = v ? v->m_nFirstInput : 0;
    for (int i = 0; i < inU; ++i) {
        for (int j = 0; j < inV; ++j) {
            H3POINT h;
            std::memcpy(&h, base + size_t(m_nFirstInput + i) * m_nInputStride + size_t(firstV + j) * strideV, sizeof h);
            double* out = work.Data() + size_t(i) * m_nWorkStride + size_t(j) * kc;
            out[0] = h.x;
            out[1] = h.y;
            if (dimension > 2) out[2] = h.z;
            if (rational) out[dimension] = h.w;
        }
    }
    for (int j = 0; j < inV; ++j) ConvertLine(work.Data() + size_t(j) * kc, m_nWorkStride, kc);
    if (v)
        for (int i = 0; i < totU; ++i) v->ConvertLine(work.Data() + size_t(i) * m_nWorkStride, kc, kc);
}

} // namespace Zeichna
