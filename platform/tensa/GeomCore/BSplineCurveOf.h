#pragma once
// The non-rational B-spline curve of either family from poles, distinct
// knots and their multiplicities (1-based arrays) and a degree. Its domain
// runs from the flat knot degree + 1 to the flat knot NbPoles + 1 (1-based),
// so a clamped curve starts and ends at its end poles. Self is the family's
// BSplineCurve, Bounded its BoundedCurve.
#include "platform/tensa/GeomCore/BSplineCurveData.h"
#include "platform/tensa/GeomCore/CurveOf.h"
#include "platform/tensa/math/Array1.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace Tensa {

template <class Self, class Bounded>
class BSplineCurveOf : public Bounded {
public:
    using Curve = typename Bounded::CurveType;
    using Pnt = typename Bounded::Pnt;
    using Vec = typename Bounded::Vec;
    using Coord = typename Bounded::Curves::Coord;
    using Data = BSplineCurveData<Coord>;

    // Throws std::invalid_argument for inconsistent data and for a periodic
    // curve, which the library does not build.
    BSplineCurveOf(const math::Array1<Pnt>& poles, const math::Array1<double>& knots,
                   const math::Array1<int>& multiplicities, int degree, bool periodic = false)
    {
        if (periodic) throw std::invalid_argument("periodic B-spline curves are not supported");
        std::vector<Coord> p;
        p.reserve(size_t(poles.Length()));
        for (const Pnt& pole : poles.Data()) p.push_back(Coords(pole));
        m_data.Set(std::move(p), knots.Data(), multiplicities.Data(), degree);
        MakeSequence();
    }

    int Degree() const { return m_data.degree; }
    bool IsRational() const { return false; }
    int NbPoles() const { return static_cast<int>(m_data.poles.size()); }
    Pnt Pole(int i) const
    {
        if (i < 1 || i > NbPoles()) throw std::out_of_range(Where("Pole"));
        return Pnt(m_data.poles[size_t(i - 1)]);
    }
    void Poles(math::Array1<Pnt>& out) const
    {
        out.Resize(1, NbPoles());
        for (int i = 1; i <= NbPoles(); ++i) out(i) = Pole(i);
    }
    int NbKnots() const { return static_cast<int>(m_data.knots.size()); }
    double Knot(int i) const
    {
        if (i < 1 || i > NbKnots()) throw std::out_of_range(Where("Knot"));
        return m_data.knots[size_t(i - 1)];
    }
    int Multiplicity(int i) const
    {
        if (i < 1 || i > NbKnots()) throw std::out_of_range(Where("Multiplicity"));
        return m_data.mults[size_t(i - 1)];
    }
    void Knots(math::Array1<double>& out) const
    {
        out.Resize(1, NbKnots());
        for (int i = 1; i <= NbKnots(); ++i) out(i) = Knot(i);
    }
    void Multiplicities(math::Array1<int>& out) const
    {
        out.Resize(1, NbKnots());
        for (int i = 1; i <= NbKnots(); ++i) out(i) = Multiplicity(i);
    }
    // The knots repeated by their multiplicities, from 1.
    const math::Array1<double>& KnotSequence() const { return m_sequence; }
    void KnotSequence(math::Array1<double>& out) const { out = m_sequence; }

    // The intervals on which the curve has the continuity asked:
    // Intervals fills NbIntervals + 1 increasing parameters from index 1.
    int NbIntervals(GeomAbs_Shape shape) const { return static_cast<int>(m_data.Breaks(shape).size()) - 1; }
    void Intervals(math::Array1<double>& out, GeomAbs_Shape shape) const
    {
        const std::vector<double> breaks = m_data.Breaks(shape);
        out.Resize(1, static_cast<int>(breaks.size()));
        for (size_t i = 0; i < breaks.size(); ++i) out(int(i) + 1) = breaks[i];
    }

    double FirstParameter() const override { return m_data.First(); }
    double LastParameter() const override { return m_data.Last(); }
    GeomAbs_CurveType GetType() const override { return GeomAbs_BSplineCurve; }
    void D0(double u, Pnt& p) const override
    {
        Coord d[1];
        m_data.Eval(u, 0, d);
        p = Pnt(d[0]);
    }
    void D1(double u, Pnt& p, Vec& v1) const override
    {
        Coord d[2];
        m_data.Eval(u, 1, d);
        p = Pnt(d[0]);
        v1 = Vec(d[1]);
    }
    void D2(double u, Pnt& p, Vec& v1, Vec& v2) const override
    {
        Coord d[3];
        m_data.Eval(u, 2, d);
        p = Pnt(d[0]);
        v1 = Vec(d[1]);
        v2 = Vec(d[2]);
    }
    util::ref_ptr<Curve> Reversed() const override { return new Self(m_data.Reversed()); }
    double ReversedParameter(double u) const override { return FirstParameter() + LastParameter() - u; }

protected:
    explicit BSplineCurveOf(Data data) : m_data(std::move(data)) { MakeSequence(); }

    Data m_data;

private:
    static std::string Where(const char* what)
    {
        return std::string(Bounded::Curves::kNamespace) + "::BSplineCurve::" + what;
    }
    void MakeSequence()
    {
        m_sequence.Resize(1, static_cast<int>(m_data.flat.size()));
        for (size_t i = 0; i < m_data.flat.size(); ++i) m_sequence(int(i) + 1) = m_data.flat[i];
    }

    math::Array1<double> m_sequence;
};

} // namespace Tensa
