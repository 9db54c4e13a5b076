#pragma once
// A non-rational B-spline curve of space from poles, distinct knots and their
// multiplicities (1-based arrays) and a degree; see Geom2d::BSplineCurve.
#include "platform/tensa/Geom/Curve.h"
#include "platform/tensa/geom/BSplineCurveData.h"
#include "platform/tensa/math/Array1.h"

namespace Geom {

class BSplineCurve : public BoundedCurve {
public:
    // Throws std::invalid_argument for inconsistent data and for a periodic curve.
    BSplineCurve(const math::Array1<gp::Pnt>& poles, const math::Array1<double>& knots,
                 const math::Array1<int>& multiplicities, int degree, bool periodic = false);
    BSplineCurve(const BSplineCurve&) = default;

    int Degree() const { return m_data.degree; }
    bool IsRational() const { return false; }
    int NbPoles() const { return static_cast<int>(m_data.poles.size()); }
    gp::Pnt Pole(int i) const;
    void Poles(math::Array1<gp::Pnt>& out) const;
    int NbKnots() const { return static_cast<int>(m_data.knots.size()); }
    double Knot(int i) const;
    int Multiplicity(int i) const;
    void Knots(math::Array1<double>& out) const;
    void Multiplicities(math::Array1<int>& out) const;
    const math::Array1<double>& KnotSequence() const { return m_sequence; }
    void KnotSequence(math::Array1<double>& out) const { out = m_sequence; }
    int NbIntervals(GeomAbs_Shape shape) const;
    void Intervals(math::Array1<double>& out, GeomAbs_Shape shape) const;

    double FirstParameter() const override { return m_data.First(); }
    double LastParameter() const override { return m_data.Last(); }
    GeomAbs_CurveType GetType() const override { return GeomAbs_BSplineCurve; }
    void D0(double u, gp::Pnt& p) const override;
    void D1(double u, gp::Pnt& p, gp::Vec& v1) const override;
    void D2(double u, gp::Pnt& p, gp::Vec& v1, gp::Vec& v2) const override;
    util::ref_ptr<Curve> Reversed() const override;
    double ReversedParameter(double u) const override { return FirstParameter() + LastParameter() - u; }
    util::ref_ptr<Curve> AffineImage(const Tensa::AffineTransformation3d& t, double& scale, double& shift) const override;
    util::ref_ptr<Geom2d::Curve> PlanImage(double& scale, double& shift) const override;

private:
    explicit BSplineCurve(Tensa::BSplineCurveData<gp::XYZ> data);
    void MakeSequence();

    Tensa::BSplineCurveData<gp::XYZ> m_data;
    math::Array1<double> m_sequence;
};

} // namespace Geom
