/*
 * Derives stiffness values from a crash test and integrates them over a measured crush profile to
 * get the deformation energy and, from that, the speeds. The stiffness steps build on each other:
 * mean crush, then b1, then A and B, then G. The record form of CalcRurov3Energy hands its fields
 * to the plain form and stores what comes back.
 */
#include "program/model/collision/Rurov3.h"
#include "platform/tensa/Units.h"

#include <algorithm>
#include <cmath>

void CalcRurov3Stiffness(CRurov3Test& t)
{
    // Trapezoidal mean over equally spaced points: the end points count half.
    const double* c = t.C;
    if (t.pointChoice == 0)
        t.Cavg = (c[0] + c[1]) * 0.5;
    else if (t.pointChoice == 1)
        t.Cavg = ((c[0] + c[3]) * 0.5 + c[1] + c[2]) / 3.0;
    else
        t.Cavg = ((c[0] + c[5]) * 0.5 + c[1] + c[2] + c[3] + c[4]) / 5.0;

    // With vt 48, b0 12 and Cavg 0.5, 36 km/h is 10 m/s and b1 becomes 20. Crush near zero gives 0
    // instead of a huge slope.
    t.b1 = std::fabs(t.Cavg) > 0.001 ? (t.vt - t.b0) / Tensa::kMsToKmh / t.Cavg : 0.0;
    if (std::fabs(t.Lt) > 0.001) {
        t.A = t.mt * (t.b0 / Tensa::kMsToKmh) * t.b1 / t.Lt;
        t.B = t.b1 * t.mt * t.b1 / t.Lt;
    } else {
        t.A = t.B = 0.0;
    }
    CalcRurov3G(t);
}

void CalcRurov3G(CRurov3Test& t)
{
    t.G = std::fabs(t.B) > 1e-6 ? t.A * t.A * 0.5 / t.B : 0.0;
}

namespace {

double LimitUnit(double k)
{
    if (k > 1.0) return 1.0;
    // Written as a negation so that NaN also ends up as 0.
    if (!(k > 0.0)) return 0.0;
    return k;
}

} // namespace

Rurov3EnergyResult CalcRurov3Energy(double A, double B, double G, const double* C, const double* L, int count,
                                    double direction, double mass, int splitMode, double k, double v)
{
    Rurov3EnergyResult r;
    count = std::min(count, CRurov3Data::kMaxPoints);
    double ed = 0.0;
    for (int i = 0; i + 1 < count; ++i) {
        const double c1 = C[i], c2 = C[i + 1];
        const double w = L[i + 1] - L[i];
        // Equal depths need their own formula, since the integral below divides by c2 - c1.
        if (std::fabs(c1 - c2) < 1e-5)
            ed += (B * c1 * c1 * 0.5 + A * c1 + G) * w;
        else // exact integral of A c + B c^2 / 2 + G for crush varying linearly
            ed += ((c2 * c2 * c2 - c1 * c1 * c1) * (B / 6.0) / (c2 - c1) + (c1 + c2) * (A * 0.5) + G) * w;
    }
    const double t = std::tan(direction * M_PI / 180.0);
    // At 45 degrees the tangent is 1 and the energy doubles.
    ed *= 1.0 + t * t;
    r.Ed = ed;
    r.EBS = std::fabs(mass) > 0.01 ? std::sqrt(2.0 * ed / mass) : 0.0;
    if (splitMode == 0) {
        r.k = LimitUnit(k);
        r.v = r.EBS * r.k;
    } else {
        // The floor of 0.1 avoids dividing by zero. EBS 10 and v 2 give k 0.2; v itself is kept
        // unlimited.
        r.k = LimitUnit(v / std::max(r.EBS, 0.1));
        r.v = v;
    }
    r.EES = std::sqrt(std::fabs(1.0 - r.k * r.k)) * r.EBS;
    return r;
}

void CalcRurov3Energy(CRurov3Data& d, double mass)
{
    const Rurov3EnergyResult r =
        CalcRurov3Energy(d.test.A, d.test.B, d.test.G, d.C, d.L, d.count, d.direction, mass, d.splitMode, d.k, d.v);
    d.Ed = r.Ed;
    d.EBS = r.EBS;
    d.EES = r.EES;
    d.k = r.k;
    d.v = r.v;
}
