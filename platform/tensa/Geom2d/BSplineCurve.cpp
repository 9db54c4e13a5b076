/*
 * Wraps shared B-spline data as a plane curve with 1-based access to poles, knots and
 * multiplicities. Evaluation, continuity breaks and reversal are left to that data object. Both
 * constructors end in MakeSequence, which copies the flat knots into a 1-based array, so the copy
 * has to be renewed if the data ever changes.
 */
#include "platform/tensa/Geom2d/BSplineCurve.h"

#include <stdexcept>

namespace Geom2d {

BSplineCurve::BSplineCurve(const math::Array1<gp::Pnt2d>& poles, const math::Array1<double>& knots,
                           const math::Array1<int>& multiplicities, int degree, bool periodic)
{
    if (periodic) throw std::invalid_argument("periodic B-spline curves are not supported");
    std::vector<gp::XY> p;
    p.reserve(size_t(poles.Length()));
    for (const gp::Pnt2d& pole : poles.Data()) p.push_back(pole.XY());
    // Must precede MakeSequence, which reads the flat knots held in the data.
    m_data.Set(std::move(p), knots.Data(), multiplicities.Data(), degree);
    MakeSequence();
}

BSplineCurve::BSplineCurve(Tensa::BSplineCurveData<gp::XY> data) : m_data(std::move(data)) { MakeSequence(); }

void BSplineCurve::MakeSequence()
{
    m_sequence.Resize(1, static_cast<int>(m_data.flat.size()));
    for (size_t i = 0; i < m_data.flat.size(); ++i) m_sequence(int(i) + 1) = m_data.flat[i];
}

gp::Pnt2d BSplineCurve::Pole(int i) const
{
    if (i < 1 || i > NbPoles()) throw std::out_of_range("Geom2d::BSplineCurve::Pole");
    // Callers count from 1 and the vector from 0, so Pole(1) is element 0.
    return gp::Pnt2d(m_data.poles[size_t(i - 1)]);
}

void BSplineCurve::Poles(math::Array1<gp::Pnt2d>& out) const
{
    out.Resize(1, NbPoles());
    for (int i = 1; i <= NbPoles(); ++i) out(i) = Pole(i);
}

double BSplineCurve::Knot(int i) const
{
    if (i < 1 || i > NbKnots()) throw std::out_of_range("Geom2d::BSplineCurve::Knot");
    return m_data.knots[size_t(i - 1)];
}

int BSplineCurve::Multiplicity(int i) const
{
    if (i < 1 || i > NbKnots()) throw std::out_of_range("Geom2d::BSplineCurve::Multiplicity");
    return m_data.mults[size_t(i - 1)];
}

void BSplineCurve::Knots(math::Array1<double>& out) const
{
    // The output is resized first, so the caller may pass an array of any size.
    out.Resize(1, NbKnots());
    for (int i = 1; i <= NbKnots(); ++i) out(i) = Knot(i);
}

void BSplineCurve::Multiplicities(math::Array1<int>& out) const
{
    out.Resize(1, NbKnots());
    for (int i = 1; i <= NbKnots(); ++i) out(i) = Multiplicity(i);
}

int BSplineCurve::NbIntervals(GeomAbs_Shape shape) const
{
    // Breaks include both ends of the range: breaks at 0, 1 and 3 bound two intervals.
    return static_cast<int>(m_data.Breaks(shape).size()) - 1;
}

void BSplineCurve::Intervals(math::Array1<double>& out, GeomAbs_Shape shape) const
{
    const std::vector<double> breaks = m_data.Breaks(shape);
    // The array receives one more value than NbIntervals returns for the same shape.
    out.Resize(1, static_cast<int>(breaks.size()));
    for (size_t i = 0; i < breaks.size(); ++i) out(int(i) + 1) = breaks[i];
}

void BSplineCurve::D0(double u, gp::Pnt2d& p) const
{
    // Eval fills the point and then the derivatives up to the order asked, so the array needs
    // order + 1 places; D1 and D2 follow the same rule.
    gp::XY d[1];
    m_data.Eval(u, 0, d);
    p = gp::Pnt2d(d[0]);
}

void BSplineCurve::D1(double u, gp::Pnt2d& p, gp::Vec2d& v1) const
{
    gp::XY d[2];
    m_data.Eval(u, 1, d);
    p = gp::Pnt2d(d[0]);
    v1 = gp::Vec2d(d[1]);
}

void BSplineCurve::D2(double u, gp::Pnt2d& p, gp::Vec2d& v1, gp::Vec2d& v2) const
{
    gp::XY d[3];
    m_data.Eval(u, 2, d);
    p = gp::Pnt2d(d[0]);
    v1 = gp::Vec2d(d[1]);
    v2 = gp::Vec2d(d[2]);
}

util::ref_ptr<Curve> BSplineCurve::Reversed() const
{
    // Goes through the data constructor, so the new curve gets a knot sequence of its own.
    return new BSplineCurve(m_data.Reversed());
}

} // namespace Geom2d
