#pragma once
// A rational B-spline surface: two degrees, a grid of homogeneous control
// points (point (i, j) at i * nV + j) and two knot vectors, with evaluation,
// iso-curves and its tagged archive record. A plain value.
#include "zeichna/entities/KnotVector.h"
#include "zeichna/entities/NurbCurve.h"
#include "zeichna/entities/NurbPoints.h"
#include "platform/util/PodVector.h"

#include <cstdint>

namespace fw {
class CArchive;
}

namespace Zeichna {

class NurbSurface {
public:
    using PointVector = util::PodVector<H3POINT>;

    NurbSurface() = default;
    NurbSurface(int nU, int nV, int p, int q);
    NurbSurface(const E3POINT* points, int nU, int nV, unsigned rowStride, unsigned pointStride, const double* knotsU,
                const double* knotsV, int p, int q);
    NurbSurface(const R3POINT* points, int nU, int nV, unsigned rowStride, unsigned pointStride, const double* knotsU,
                const double* knotsV, int p, int q);
    NurbSurface(const H3POINT* points, int nU, int nV, unsigned rowStride, unsigned pointStride, const double* knotsU,
                const double* knotsV, int p, int q);
    NurbSurface(const NurbSurface&) = default;
    NurbSurface(NurbSurface&&) noexcept = default;
    NurbSurface& operator=(const NurbSurface&) = default;
    NurbSurface& operator=(NurbSurface&&) noexcept = default;

    // Degrees 0 and empty arrays; the counts stay until Resize or Read.
    void Reset();
    void Resize(int nU, int nV, int p, int q);

    int GetDegreeU() const { return m_nDegreeU; }
    int GetDegreeV() const { return m_nDegreeV; }
    int GetNumControlPointsU() const { return m_nNumU; }
    int GetNumControlPointsV() const { return m_nNumV; }
    int GetNumKnotsU() const { return m_nNumU + m_nDegreeU + 1; }
    int GetNumKnotsV() const { return m_nNumV + m_nDegreeV + 1; }
    const PointVector& GetControlPoints() const { return m_ControlPoints; }
    PointVector& ControlPoints() { return m_ControlPoints; }
    const H3POINT& GetControlPoint(int i, int j) const { return m_ControlPoints[Index(i, j)]; }
    H3POINT& ControlPoint(int i, int j) { return m_ControlPoints[Index(i, j)]; }
    void SetControlPoint(int i, int j, const E3POINT& p) { m_ControlPoints[Index(i, j)] = ToH3(p); }
    void SetControlPoint(int i, int j, const R3POINT& p) { m_ControlPoints[Index(i, j)] = ToH3(p); }
    void GetControlPoint(int i, int j, E3POINT& p) const { FromH3(m_ControlPoints[Index(i, j)], p); }
    void GetControlPoint(int i, int j, R3POINT& p) const { FromH3(m_ControlPoints[Index(i, j)], p); }

    double GetKnotU(int k) const { return m_KnotsU[k]; }
    double& KnotU(int k) { return m_KnotsU[k]; }
    double GetKnotV(int k) const { return m_KnotsV[k]; }
    double& KnotV(int k) { return m_KnotsV[k]; }
    const KnotVector& GetKnotsU() const { return m_KnotsU; }
    KnotVector& KnotsU() { return m_KnotsU; }
    const KnotVector& GetKnotsV() const { return m_KnotsV; }
    KnotVector& KnotsV() { return m_KnotsV; }

    int FindSpanU(const double& u) const { return m_KnotsU.FindSpan(m_nDegreeU, u); }
    int FindSpanV(const double& v) const { return m_KnotsV.FindSpan(m_nDegreeV, v); }
    int BasisFunsU(const double& u, double* N) const { return m_KnotsU.BasisFuns(m_nDegreeU, u, N); }
    int BasisFunsV(const double& v, double* N) const { return m_KnotsV.BasisFuns(m_nDegreeV, v, N); }
    int DersBasisFunsU(const double& u, int d, double* ders) const
    {
        return m_KnotsU.DersBasisFuns(m_nDegreeU, u, d, ders);
    }
    int DersBasisFunsV(const double& v, int d, double* ders) const
    {
        return m_KnotsV.DersBasisFuns(m_nDegreeV, v, d, ders);
    }

    // Evaluation throws fw::InvalidArgException when the arrays do not match
    // the degrees and counts, or d is out of range. Derivative output is a
    // (d + 1) x (d + 1) square, entry (k, l) at k * (d + 1) + l; only entries
    // with k + l <= d are written.
    void HPoint(const double& u, const double& v, H3POINT& out) const;
    void Point(const double& u, const double& v, E3POINT& out) const;
    void RPoint(const double& u, const double& v, E3POINT& out) const;
    void HDerivs(const double& u, const double& v, int d, H3POINT* out) const;
    void Derivs(const double& u, const double& v, int d, E3POINT* out) const;
    // d <= 25.
    void RDerivs(const double& u, const double& v, int d, E3POINT* out) const;
    // The curve along v at parameter u, and the curve along u at parameter v.
    void IsoCurveU(const double& u, NurbCurve& curve) const;
    void IsoCurveV(const double& v, NurbCurve& curve) const;

    void Write(fw::CArchive& ar) const;
    // Takes the record only when it is complete and sound; otherwise throws
    // the archive exception and leaves the surface as it was.
    void Read(fw::CArchive& ar);

private:
    size_t Index(int i, int j) const { return static_cast<size_t>(i) * m_nNumV + j; }
    template <class P>
    void Assign(const P* points, int nU, int nV, unsigned rowStride, unsigned pointStride, const double* knotsU,
                const double* knotsV, int p, int q);
    void CheckLayout() const;
    template <class P>
    void PlainDerivs(const double& u, const double& v, int d, P* out) const;

    int32_t m_nDegreeU = 0;
    int32_t m_nDegreeV = 0;
    int32_t m_nNumU = 0;
    int32_t m_nNumV = 0;
    PointVector m_ControlPoints;
    KnotVector m_KnotsU;
    KnotVector m_KnotsV;
};

} // namespace Zeichna
