#pragma once
// A rational B-spline curve: degree, homogeneous control points and knots,
// with evaluation, knot insertion, removal and refinement, and its tagged
// archive record. A plain value that owners embed.
#include "zeichna/entities/KnotVector.h"
#include "zeichna/entities/NurbPoints.h"
#include "platform/util/PodVector.h"

#include <cstdint>

namespace fw {
class CArchive;
}

namespace Zeichna {

class NurbCurve {
public:
    using PointVector = util::PodVector<H3POINT>;

    NurbCurve() = default;
    NurbCurve(int count, int degree);
    NurbCurve(const E2POINT* points, int count, unsigned stride, const double* knots, int degree);
    NurbCurve(const R2POINT* points, int count, unsigned stride, const double* knots, int degree);
    NurbCurve(const H2POINT* points, int count, unsigned stride, const double* knots, int degree);
    NurbCurve(const E3POINT* points, int count, unsigned stride, const double* knots, int degree);
    NurbCurve(const R3POINT* points, int count, unsigned stride, const double* knots, int degree);
    NurbCurve(const H3POINT* points, int count, unsigned stride, const double* knots, int degree);
    NurbCurve(const NurbCurve&) = default;
    NurbCurve(NurbCurve&&) noexcept = default;
    NurbCurve& operator=(const NurbCurve&) = default;
    NurbCurve& operator=(NurbCurve&&) noexcept = default;

    void Reset();
    // Keeps the first points; the knots are new and must be filled.
    void Resize(int count, int degree);

    int GetDegree() const { return m_nDegree; }
    int GetNumControlPoints() const { return static_cast<int>(m_ControlPoints.Size()); }
    const PointVector& GetControlPoints() const { return m_ControlPoints; }
    PointVector& ControlPoints() { return m_ControlPoints; }
    const H3POINT& GetControlPoint(int i) const { return m_ControlPoints[i]; }
    H3POINT& ControlPoint(int i) { return m_ControlPoints[i]; }
    void SetControlPoint(int i, const E2POINT& p) { m_ControlPoints[i] = ToH3(p); }
    void SetControlPoint(int i, const R2POINT& p) { m_ControlPoints[i] = ToH3(p); }
    void SetControlPoint(int i, const E3POINT& p) { m_ControlPoints[i] = ToH3(p); }
    void SetControlPoint(int i, const R3POINT& p) { m_ControlPoints[i] = ToH3(p); }
    void GetControlPoint(int i, E2POINT& p) const { FromH3(m_ControlPoints[i], p); }
    void GetControlPoint(int i, R2POINT& p) const { FromH3(m_ControlPoints[i], p); }
    void GetControlPoint(int i, E3POINT& p) const { FromH3(m_ControlPoints[i], p); }
    void GetControlPoint(int i, R3POINT& p) const { FromH3(m_ControlPoints[i], p); }

    int GetNumKnots() const { return m_Knots.GetCount(); }
    // One body: the read-only form is the writable knot itself.
    double& Knot(int i) { return m_Knots[i]; }
    const double& GetKnot(int i) const { return m_Knots[i]; }
    const KnotVector& GetKnots() const { return m_Knots; }
    KnotVector& Knots() { return m_Knots; }
    const double& GetFirstParameter() const { return m_Knots[m_nDegree]; }
    const double& GetLastParameter() const { return m_Knots[GetNumKnots() - m_nDegree - 1]; }

    int FindSpan(const double& u) const { return m_Knots.FindSpan(m_nDegree, u); }
    int BasisFuns(const double& u, double* N) const { return m_Knots.BasisFuns(m_nDegree, u, N); }
    int DerivsBasisFuns(const double& u, int d, double* ders) const
    {
        return m_Knots.DersBasisFuns(m_nDegree, u, d, ders);
    }

    // Evaluation throws fw::InvalidArgException when degree, points and knots
    // do not form a curve (see IsValidNurbLayout) or d is out of range.
    void HPoint(const double& u, H3POINT& out) const;
    // The first stored components only: exact when every weight is 1.
    void Point(const double& u, E2POINT& out) const;
    void Point(const double& u, E3POINT& out) const;
    void RPoint(const double& u, E2POINT& out) const;
    void RPoint(const double& u, E3POINT& out) const;
    // out[k] = k-th derivative, k = 0..d; orders above the degree are zero.
    void HDerivs(const double& u, int d, H3POINT* out) const;
    void Derivs(const double& u, int d, E2POINT* out) const;
    void Derivs(const double& u, int d, E3POINT* out) const;
    // Derivatives of the rational curve; d <= 25.
    void RDerivs(const double& u, int d, E2POINT* out) const;
    void RDerivs(const double& u, int d, E3POINT* out) const;

    // Inserts u up to r times; returns the insertions made. A parameter
    // outside U[p] <= u < U[c] inserts nothing.
    int KnotInsert(const double& u, int r);
    // Removes U[r] (multiplicity s) num times, whatever the change of shape.
    // Throws fw::InvalidArgException, changing nothing, when the indices do
    // not name an interior knot that can lose num copies.
    void RemoveKnot(int r, int s, int num);
    // Inserts every value of X (non-empty, non-decreasing, inside the
    // domain); other input throws fw::InvalidArgException and changes nothing.
    void RefineKnotVector(const util::PodVector<double>& X);

    void Write(fw::CArchive& ar) const;
    // Takes the record only when it is complete and sound; otherwise throws
    // the archive exception and leaves the curve as it was.
    void Read(fw::CArchive& ar);

private:
    template <class P>
    void Assign(const P* points, int count, unsigned stride, const double* knots, int degree);
    void CheckLayout() const;
    template <class P>
    void PlainPoint(const double& u, P& out) const;
    template <class P>
    void PlainDerivs(const double& u, int d, P* out) const;
    template <class P>
    void RationalDerivs(const double& u, int d, P* out) const;

    int32_t m_nDegree = 0;
    PointVector m_ControlPoints;
    KnotVector m_Knots;
};

} // namespace Zeichna
