#pragma once
// All extrema of the distance from a point to a plane curve: the feet of the
// perpendiculars from the point within the curve's range (the range's ends
// count only where the distance has an extremum there).
#include "platform/tensa/Extrema/POnCurv2d.h"
#include "platform/tensa/Geom2d/Curve.h"

#include <vector>

namespace Extrema {

class ExtPC2d {
public:
    ExtPC2d() = default;

    // The curve must outlive the search. nbSamples sample intervals are laid
    // over every piece of the curve (a quarter turn of a conic, a knot span
    // of a B-spline); tol is the parameter tolerance of the extrema.
    void Initialize(const Geom2d::Curve& c, int nbSamples, double tol);
    void Initialize(const Geom2d::Curve& c, double uMin, double uSup, int nbSamples, double tol);
    void Perform(const gp::Pnt2d& p);

    // False before Perform, for an unbounded curve other than a line, and
    // where every curve point is an extremum (the centre of a circle).
    bool IsDone() const { return m_done; }
    int NbExt() const { return static_cast<int>(m_points.size()); }
    // Extremum n, from 1, in increasing parameter.
    double SquareDistance(int n) const;
    bool IsMin(int n) const;
    const POnCurv2d& Point(int n) const;

private:
    struct Ext {
        POnCurv2d point;
        double sqDist;
        bool isMin;
    };
    size_t Index(int n) const;

    const Geom2d::Curve* m_curve = nullptr;
    double m_uMin = 0;
    double m_uSup = 0;
    int m_samples = 10;
    double m_tol = 1e-9;
    bool m_done = false;
    std::vector<Ext> m_points;
};

} // namespace Extrema
