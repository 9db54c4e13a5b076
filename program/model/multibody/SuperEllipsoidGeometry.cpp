/*
 * Searches for the closest surface points with opposite normals on two super-ellipsoid bodies. Two
 * angles fix a point on A and its normal, and B's partner point follows from the reversed normal,
 * so the search has two unknowns only. MinimizeSuperEllipsoidDistance starts from the angles
 * already in the pair and has SuperEllipsoidPairDistance evaluate its candidates. World directions
 * are turned into body axes and scaled by the semi-axes before SuperEllipsoidAngles inverts them.
 */
#include "program/model/multibody/SuperEllipsoidGeometry.h"

#include "zeichna/document/GeometryHelpers.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr double kPi = std::numbers::pi;

Tensa::Vector3d Scaled(const Tensa::Vector3d& v, const CEllipsoidBase& body)
{
    return {v.x * body.m_dA, v.y * body.m_dB, v.z * body.m_dC};
}

Tensa::Vector3d Divided(const Tensa::Vector3d& v, const CEllipsoidBase& body)
{
    return {v.x / body.m_dA, v.y / body.m_dB, v.z / body.m_dC};
}

// Surface point and outward unit normal of the body at the angles, world
// axes, relative to its centre.
void SurfaceAt(const CEllipsoidBase& body, double omega, double eta, Tensa::Vector3d& point, Tensa::Vector3d& normal)
{
    CalcEllPoint(omega, eta, body.m_dN, point);
    point = Scaled(point, body);
    body.LocalToWorld(point);
    CalcEllNormal(omega, eta, body.m_dN, normal);
    // A point stretches with the semi-axes, a normal with their reciprocals. The semi-axes must
    // therefore not be zero, and the length has to be restored afterwards.
    normal = Divided(normal, body);
    normal.Normalize();
    body.LocalToWorld(normal);
}

// Angles on the body of the point whose outward normal is the world
// direction u.
void AnglesTowards(const CEllipsoidBase& body, const Tensa::Vector3d& u, double& omega, double& eta)
{
    Tensa::Vector3d v;
    body.WorldToLocal(u, v);
    v = Scaled(v, body);
    v.Normalize();
    SuperEllipsoidAngles(body.m_dN, v, eta, omega);
}

} // namespace

double SuperEllipsoidAngles(double n, const Tensa::Vector3d& d, double& eta, double& omega)
{
    // The normal's powers invert with n / (2 (n - 1)); the floor keeps n = 1
    // from dividing by zero.
    const double m = n - 1 > 0.1 ? n - 1 : 0.1;
    // For n = 2 this gives e = 1, the plain ellipsoid; for n = 1 the floor gives m = 0.1 and e =
    // 5.
    const double e = n / (2 * m);
    if (std::fabs(d.x) > 1e-6) {
        // The arctangent of absolute values lies in the first quadrant and the signs then move it:
        // d = (-1, -1, 0) with n = 2 gives pi/4 - pi = -3 pi/4.
        omega = std::atan(MyPow(std::fabs(d.y / d.x), e));
        if (d.x < 0)
            omega = d.y < 0 ? omega - kPi : kPi - omega;
        else if (d.y < 0)
            omega = -omega;
        eta = std::atan(MyPow(std::fabs(d.z / d.x), e) * std::fabs(std::cos(omega)));
    } else {
        // With x near zero the ratio d.y / d.x is useless, so eta is measured against y. If y is
        // near zero too, the normal runs along z and eta is a quarter turn.
        omega = d.y >= 0 ? kPi / 2 : -kPi / 2;
        eta = std::fabs(d.y) > 1e-6 ? std::atan(MyPow(std::fabs(d.z / d.y), e) * std::fabs(std::sin(omega))) : kPi / 2;
    }
    if (d.z < 0) eta = -eta;
    return eta;
}

Tensa::Vector3d SuperEllipsoidDeepestPoint(const CEllipsoidBase& body, const Tensa::Vector3d& u)
{
    double omega = 0, eta = 0;
    AnglesTowards(body, u, omega, eta);
    Tensa::Vector3d point;
    CalcEllPoint(omega, eta, body.m_dN, point);
    point = Scaled(point, body);
    body.LocalToWorld(point);
    return point;
}

int PtIsInsidePolygon3d(const Tensa::Vector3d* points, int count, const Tensa::Vector3d& normal,
                        const Tensa::Vector3d& p)
{
    if (count <= 0) return 0;
    int edges = 0, side = 0;
    for (int i = 0; i < count; ++i) {
        const Tensa::Vector3d& from = points[i == 0 ? count - 1 : i - 1];
        const Tensa::Vector3d c = normal.Cross(points[i] - from);
        if (c.SquaredLength() <= 1e-6) continue;
        ++edges;
        // An inner point of a convex polygon has the same sign at every counted edge: four edges
        // give 4 or -4, while 3 against 1 gives 2 and means outside.
        side += (p - points[i]).Dot(c) > 0 ? 1 : -1;
    }
    return edges > 2 && edges == std::abs(side) ? 1 : 0;
}

double SuperEllipsoidPairDistance(const CEllipsoidBase& a, const CEllipsoidBase& b, SuperEllipsoidPair& pair)
{
    SurfaceAt(a, pair.omega, pair.eta, pair.PA, pair.NA);
    double omegaB = 0, etaB = 0;
    AnglesTowards(b, -pair.NA, omegaB, etaB);
    SurfaceAt(b, omegaB, etaB, pair.PB, pair.NB);
    pair.D = (b.m_Pos + pair.PB) - (a.m_Pos + pair.PA);
    pair.distance = pair.D.Length();
    return pair.distance;
}

void MinimizeSuperEllipsoidDistance(const CEllipsoidBase& a, const CEllipsoidBase& b, SuperEllipsoidPair& pair)
{
    SuperEllipsoidPair v[3] = {pair, pair, pair};
    v[1].omega += kPi / 4;
    v[2].eta += kPi / 4;
    for (SuperEllipsoidPair& p : v) SuperEllipsoidPairDistance(a, b, p);

    for (int i = 0;; ++i) {
        for (;;) {
            const bool first = v[0].distance > v[1].distance;
            if (first) std::swap(v[0], v[1]);
            if (v[1].distance > v[2].distance) {
                std::swap(v[1], v[2]);
                continue;
            }
            if (!first) break;
        }
        if (std::fabs(v[2].distance - v[0].distance) < 1e-4 || i >= 100) break;

        // Reflect the worst vertex across the edge of the other two.
        double mOmega = -(v[1].eta - v[0].eta);
        double mEta = v[1].omega - v[0].omega;
        const double len = std::hypot(mOmega, mEta);
        // Two vertices in one place span no edge: the simplex has collapsed.
        if (!(len > 0)) break;
        mOmega /= len;
        mEta /= len;
        const SuperEllipsoidPair old = v[2];
        // Twice the signed distance from the worst vertex to the line through the other two, so
        // one full move mirrors it.
        const double w = 2 * (mOmega * (v[0].omega - v[2].omega) + mEta * (v[0].eta - v[2].eta));
        const auto move = [&](double f) {
            v[2].omega += f * w * mOmega;
            v[2].eta += f * w * mEta;
            SuperEllipsoidPairDistance(a, b, v[2]);
        };
        move(1.0);
        if (v[0].distance > v[2].distance) {
            // In total 1.5 w, which is twice as far beyond the line as the vertex began before it.
            move(0.5);
        } else if (v[2].distance > v[1].distance) {
            // Back to 0.25 w in total, halfway between the old place and the line. If that is no
            // better, the two worse vertices move halfway towards the best, which itself stays
            // put.
            move(-0.75);
            if (v[2].distance > v[1].distance) {
                v[1].omega = v[0].omega + 0.5 * (v[1].omega - v[0].omega);
                v[1].eta = v[0].eta + 0.5 * (v[1].eta - v[0].eta);
                v[2].omega = v[0].omega + 0.5 * (old.omega - v[0].omega);
                v[2].eta = v[0].eta + 0.5 * (old.eta - v[0].eta);
                SuperEllipsoidPairDistance(a, b, v[1]);
                SuperEllipsoidPairDistance(a, b, v[2]);
            }
        }
    }
    pair = v[0];
}
