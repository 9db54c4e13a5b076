#pragma once
// Poles, knots and degree of a non-periodic non-rational B-spline curve, the
// part the plane and space curve classes share. V is gp::XY or gp::XYZ.
#include "platform/tensa/GeomCore/BSplineBasis.h"
#include "platform/tensa/GeomCore/GeomAbs.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace Tensa {

template <class V>
class BSplineCurveData {
public:
    std::vector<V> poles;
    std::vector<double> knots;
    std::vector<int> mults;
    std::vector<double> flat;
    int degree = 0;

    // Throws std::invalid_argument when the data make no B-spline.
    void Set(std::vector<V> p, std::vector<double> k, std::vector<int> m, int deg)
    {
        const std::string error = BSplineBasis::KnotError(k, m, deg, static_cast<int>(p.size()));
        if (!error.empty()) throw std::invalid_argument("B-spline curve: " + error);
        poles = std::move(p);
        knots = std::move(k);
        mults = std::move(m);
        degree = deg;
        flat = BSplineBasis::FlatKnots(knots, mults);
    }

    double First() const { return flat[size_t(degree)]; }
    double Last() const { return flat[poles.size()]; }

    void Eval(double u, int nDer, V* out) const { BSplineBasis::CurveDerivs(poles, flat, degree, u, nDer, out); }

    // The same curve run backwards: u becomes First() + Last() − u.
    BSplineCurveData Reversed() const
    {
        BSplineCurveData r = *this;
        std::reverse(r.poles.begin(), r.poles.end());
        std::reverse(r.mults.begin(), r.mults.end());
        const double sum = First() + Last();
        for (size_t i = 0; i < knots.size(); ++i) r.knots[i] = sum - knots[knots.size() - 1 - i];
        r.flat = BSplineBasis::FlatKnots(r.knots, r.mults);
        return r;
    }

    // The interior knots (within the domain) where the curve is less smooth
    // than asked, with the domain's ends: continuity at a knot of
    // multiplicity m is degree − m.
    std::vector<double> Breaks(GeomAbs_Shape shape) const
    {
        const int order = shape == GeomAbs_CN ? degree + 1 : static_cast<int>(shape);
        std::vector<double> out{First()};
        for (size_t i = 0; i < knots.size(); ++i)
            if (knots[i] > First() && knots[i] < Last() && degree - mults[i] < order) out.push_back(knots[i]);
        out.push_back(Last());
        return out;
    }
};

} // namespace Tensa
