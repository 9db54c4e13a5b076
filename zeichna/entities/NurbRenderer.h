#pragma once
// Tessellator of NURBS curves drawn and picked through a drawing context.
// Until the adaptive sampling is in place every non-empty knot span is cut
// into u step equal parameter steps (at least one).
#include "zeichna/entities/NurbPoints.h"

#include <cstdint>
#include <vector>

#include "platform/tensa/Vector3.h"

namespace Zeichna {

class DrawContext;

class NurbRenderer {
public:
    enum SamplingMethod : int32_t {
        StepsPerUnit = 0,
        SegmentLength = 1,
        ChordDeviation = 2,
    };

    NurbRenderer() = default;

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

    // count control points, count + degree + 1 knots; each point uses its
    // first `coordinates` fields (2 or 3) and, when rational, the next as the
    // weight. Input that cannot describe a curve draws nothing.
    void DrawCurve(DrawContext& context, const H3POINT* points, int count, const double* knots, int degree,
                   int coordinates, bool rational);
    // True when the tessellated curve reaches the context's clip rectangle
    // (the pick rectangle in select mode).
    bool ClipCurve(DrawContext& context, const H3POINT* points, int count, const double* knots, int degree,
                   int coordinates, bool rational);

private:
    bool Tessellate(const H3POINT* points, int count, const double* knots, int degree, int coordinates,
                    bool rational);

    SamplingMethod m_nSamplingMethod = SegmentLength;
    double m_dSamplingTolerance = 50.0;
    double m_dErrorTolerance = 0.5;
    double m_dUStep = 100.0;
    double m_dVStep = 100.0;
    bool m_bCulling = false;

    std::vector<Tensa::Vector3f> m_curve;
};

} // namespace Zeichna
