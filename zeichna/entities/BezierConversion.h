#pragma once
// Conversion of B-spline control points into independent Bézier segments
// (curves) or patches (surfaces), one per non-empty knot span, by knot
// insertion. The renderer holds one record per parameter direction.
#include "zeichna/entities/NurbPoints.h"
#include "platform/util/PodVector.h"

#include <cstdint>

namespace Zeichna {

struct NurbBreakpoint {
    double value;
    int32_t multiplicity;
    // order - multiplicity: insertions that make the breakpoint a full split.
    int32_t insertions;
};

// Knots closer than this count as one breakpoint.
constexpr double kBreakpointMerge = 1e-5;

class NurbBezierConversion {
public:
    // Finds the breakpoints of knots [first, last) for the given order and the
    // insertion factors. Returns the leading points (those of the first
    // segment's conversion before the domain start). inputStride is in bytes
    // between consecutive input points of this direction.
    int Setup(const double* first, const double* last, unsigned inputStride, int order, NurbBezierConversion* next);
    // Copies the input points from the first used one onwards (dimension
    // values, plus the weight when coordinates > dimension) and converts
    // every direction in turn. The work array grows as needed.
    void Convert(const H3POINT* points, int dimension, int coordinates, util::PodVector<double>& work);

    int GetOrder() const { return m_nOrder; }
    int GetSpanCount() const { return m_breakpoints.Size() > 1 ? int(m_breakpoints.Size()) - 1 : 0; }
    const NurbBreakpoint* GetBreakpoints() const { return m_breakpoints.Data(); }
    // Values between consecutive points of this direction in the work array.
    size_t GetWorkStride() const { return m_nWorkStride; }
    int GetLeadingPoints() const { return m_nLeading; }
    int GetFirstInputPoint() const { return m_nFirstInput; }
    // Offset in the work array of span i's first point along this direction.
    size_t SpanOffset(int i) const { return (static_cast<size_t>(m_nLeading) + size_t(i) * m_nOrder) * m_nWorkStride; }

private:
    // Input points used and points after conversion along this direction.
    int InputCount() const { return m_nInputCount; }
    int ConvertedCount() const;
    void ConvertLine(double* line, size_t stride, int coordinates);

    int m_nOrder = 0;
    util::PodVector<NurbBreakpoint> m_breakpoints;
    // One less than each breakpoint's first knot index in the knot scratch.
    util::PodVector<int32_t> m_runBefore;
    util::PodVector<double> m_factors;
    util::PodVector<double> m_knots;
    util::PodVector<double> m_line;
    unsigned m_nInputStride = 32;
    size_t m_nWorkStride = 0;
    int m_nFirstInput = 0;
    int m_nInputCount = 0;
    int m_nLeading = 0;
    NurbBezierConversion* m_pNext = nullptr;
    int m_nCoordinates = 0;
    int m_nDimension = 0;
};

} // namespace Zeichna
