#pragma once
// A non-rational B-spline curve of the plane from poles, distinct knots and
// their multiplicities (1-based arrays) and a degree. Its domain runs from
// the flat knot degree + 1 to the flat knot NbPoles + 1 (1-based), so a
// clamped curve starts and ends at its end poles.
#include "platform/tensa/Geom2d/Curve.h"
#include "platform/tensa/geom/BSplineCurveData.h"
#include "platform/tensa/math/Array1.h"

namespace Geom2d {

class BSplineCurve : public BoundedCurve {
public:
    // Throws std::invalid_argument for inconsistent data and for a periodic
    // curve, which the library does not build.
    BSplineCurve(const math::Array1<gp::Pnt2d>& poles, const math::Array1<double>& knots,
                 const math::Array1<int>& multiplicities, int degree, bool periodic = false);
    BSplineCurve(const BSplineCurve&) = default;

    int Degree() const { return m_data.degree; }
    bool IsRational() const { return false; }
    int NbPoles() const { return static_cast<int>(m_data.poles.size()); }
    gp::Pnt2d Pole(int i) const;
    void Poles(math::Array1<gp::Pnt2d>& out) const;
    int NbKnots() const { return static_cast<int>(m_data.knots.size()); }
    double Knot(int i) const;
    int Multiplicity(int i) const;
    void Knots(math::Array1<double>& out) const;
    void Multiplicities(math::Array1<int>& out) const;
    // The knots repeated by their multiplicities, from 1.
    const math::Array1<double>& KnotSequence() const { return m_sequence; }
    void KnotSequence(math::Array1<double>& out) const { out = m_sequence; }

    // The intervals on which the curve has the continuity asked:
    // Intervals fills NbIntervals + 1 increasing parameters from index 1.
    int NbIntervals(GeomAbs_Shape shape) const;
    void Intervals(math::Array1<double>& out, GeomAbs_Shape shape) const;

    double FirstParameter() const override { return m_data.First(); }
    double LastParameter() const override { return m_data.Last(); }
    GeomAbs_CurveType GetType() const override { return GeomAbs_BSplineCurve; }
    void D0(double u, gp::Pnt2d& p) const override;
    void D1(double u, gp::Pnt2d& p, gp::Vec2d& v1) const override;
    void D2(double u, gp::Pnt2d& p, gp::Vec2d& v1, gp::Vec2d& v2) const override;
    util::ref_ptr<Curve> Reversed() const override;
    double ReversedParameter(double u) const override { return FirstParameter() + LastParameter() - u; }

private:
    explicit BSplineCurve(Tensa::BSplineCurveData<gp::XY> data);
    void MakeSequence();

    Tensa::BSplineCurveData<gp::XY> m_data;
    math::Array1<double> m_sequence;
};

} // namespace Geom2d
