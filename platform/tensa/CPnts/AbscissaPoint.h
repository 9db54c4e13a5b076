#pragma once
// Arc lengths of space curves and the parameter at a given arc length.
#include "platform/tensa/Geom/Curve.h"

namespace CPnts {

class AbscissaPoint {
public:
    AbscissaPoint() = default;
    // Init and Perform in one.
    AbscissaPoint(const Geom::Curve& c, double abscissa, double u0, double resolution);

    // The length of the curve, or of its part from u1 to u2 (negative when
    // u2 < u1), to within tol. Infinite for an unbounded curve.
    static double Length(const Geom::Curve& c, double tol = 1e-7);
    static double Length(const Geom::Curve& c, double u1, double u2, double tol = 1e-7);

    // Takes the curve (which must outlive this object) and measures its length.
    void Init(const Geom::Curve& c, double tol = 1e-7);
    void Init(const Geom::Curve& c, double u1, double u2, double tol = 1e-7);
    // The length measured by Init.
    double Length() const { return m_length; }

    // The parameter u with Length(c, u0, u) = abscissa (backwards for a
    // negative abscissa). Fails beyond the ends of a curve that is not periodic.
    void Perform(double abscissa, double u0, double resolution);

    bool IsDone() const { return m_done; }
    double Parameter() const { return m_param; }

private:
    const Geom::Curve* m_curve = nullptr;
    double m_tol = 1e-7;
    double m_length = 0;
    bool m_done = false;
    double m_param = 0;
};

} // namespace CPnts
