/*
 * Finds the points where two plane curves meet. Perform pairs each curve with its range and
 * untrimmed basis, then picks a closed form for lines and circles, or subdivision for other pairs.
 * Subdivision lays both curves out as polylines under box trees, descends the two trees together
 * and refines close pairs of chords by Newton steps. Either way, parameter pairs go to one
 * Collector, which drops repeated points and marks where on each curve a point lies. The helpers
 * hold ranges, polygons and the result list by reference, so these must outlive them.
 */
#include "platform/tensa/Geom2dInt/Intersection.h"

#include "platform/tensa/ElCLib/ElCLib.h"
#include "platform/tensa/Geom2d/BSplineCurve.h"
#include "platform/tensa/Geom2d/Circle.h"
#include "platform/tensa/Geom2d/Line.h"
#include "platform/tensa/Geom2d/TrimmedCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace Geom2dInt {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

const Geom2d::Curve& Basis(const Geom2d::Curve& c)
{
    if (auto* t = dynamic_cast<const Geom2d::TrimmedCurve*>(&c)) return *t->BasisCurve();
    return c;
}

// A curve with the range searched on it.
struct Range {
    // The curve is what gets evaluated, while the basis picks the algorithm and supplies the exact
    // line or circle. Both are references, so the curves must outlive the range.
    const Geom2d::Curve& curve;
    const Geom2d::Curve& basis;
    double first;
    double last;
    bool periodic;
};

Range MakeRange(const Geom2d::Curve& c)
{
    return Range{c, Basis(c), c.FirstParameter(), c.LastParameter(), c.IsPeriodic()};
}

// Brings an angle of a periodic basis into the range (within eps), if it
// can be; the answer may still lie outside.
double WrapAngle(double u, const Range& r, double eps)
{
    // On a range from 5 to 7 the angle 0.2 becomes 6.483. On a range from 5 to 6 it also ends at
    // 6.483, since stepping back would fall below 5, and Inside then rejects it.
    if (!std::isfinite(r.first)) return u;
    while (u < r.first - eps) u += kTwoPi;
    while (u > r.last + eps && u - kTwoPi >= r.first - eps) u -= kTwoPi;
    return u;
}

bool Inside(double u, const Range& r, double eps)
{
    return u >= r.first - eps && u <= r.last + eps;
}

class Collector {
public:
    Collector(const Range& r1, const Range& r2, double tol, std::vector<IntersectionPoint>& out)
        : m_r1(r1), m_r2(r2), m_tol(tol), m_out(out)
    {}

    // The two evaluations differ by whatever error is left, so their midpoint stands for the
    // meeting and is what later points are compared with.
    void Add(double u1, double u2)
    {
        const gp::Pnt2d p1 = m_r1.curve.Value(u1);
        const gp::Pnt2d p2 = m_r2.curve.Value(u2);
        const gp::Pnt2d p((p1.X() + p2.X()) / 2, (p1.Y() + p2.Y()) / 2);
        // The first hit at a place wins and later parameters there are dropped. This merges a
        // meeting that several neighbouring chord pairs report.
        for (const IntersectionPoint& q : m_out)
            if (q.point.Distance(p) <= m_tol) return;
        IntersectionPoint ip;
        ip.point = p;
        ip.param1 = u1;
        ip.param2 = u2;
        // Classify takes the parameter by reference and may snap it to an end, so both parameters
        // must be stored before these calls.
        ip.position1 = Classify(m_r1, ip.param1, p);
        ip.position2 = Classify(m_r2, ip.param2, p);
        m_out.push_back(ip);
    }

private:
    Position Classify(const Range& r, double& u, const gp::Pnt2d& p) const
    {
        if (r.periodic) return PositionMiddle;
        // The start is tested before the end, so on a piece whose ends coincide the point counts
        // as its head. The finiteness checks keep an unbounded line from being evaluated at
        // infinity.
        if (std::isfinite(r.first) && p.Distance(r.curve.Value(r.first)) <= m_tol) {
            u = r.first;
            return PositionHead;
        }
        if (std::isfinite(r.last) && p.Distance(r.curve.Value(r.last)) <= m_tol) {
            u = r.last;
            return PositionEnd;
        }
        return PositionMiddle;
    }

    const Range& m_r1;
    const Range& m_r2;
    double m_tol;
    std::vector<IntersectionPoint>& m_out;
};

// --- Closed forms ---

void LineLine(const Range& r1, const Range& r2, double tol, Collector& out)
{
    // These casts are unchecked and rely on Perform having confirmed both basis classes.
    const auto& l1 = static_cast<const Geom2d::Line&>(r1.basis);
    const auto& l2 = static_cast<const Geom2d::Line&>(r2.basis);
    const gp::XY d1 = l1.Direction().XY();
    const gp::XY d2 = l2.Direction().XY();
    const double cross = d1.Crossed(d2);
    // Parallel and overlapping lines have no single point.
    if (std::fabs(cross) < 1e-12) return;
    // Crossing P1 + u·d1 = P2 + v·d2 with d2 and with d1 isolates u and v. For P1 = (0, 0), d1 =
    // (1, 0), P2 = (3, -2), d2 = (0, 1) the cross is 1, u is 3 and v is 2, which is the point (3,
    // 0).
    const gp::XY w = l2.Location().XY() - l1.Location().XY();
    const double u = w.Crossed(d2) / cross;
    const double v = w.Crossed(d1) / cross;
    // A parameter up to tol outside its range is accepted and then clamped, so the one handed on
    // lies in the range.
    if (Inside(u, r1, tol) && Inside(v, r2, tol))
        out.Add(std::clamp(u, r1.first, r1.last), std::clamp(v, r2.first, r2.last));
}

// Line r1, circle r2; swap tells the collector's order.
void LineCircle(const Range& rl, const Range& rc, double tolInter, double tol, bool swap, Collector& out)
{
    const auto& line = static_cast<const Geom2d::Line&>(rl.basis);
    const auto& circle = static_cast<const Geom2d::Circle&>(rc.basis);
    const double r = circle.Radius();
    const gp::XY d = line.Direction().XY();
    const gp::XY w = line.Location().XY() - circle.Location().XY();
    // The direction has unit length, so this cross product is the distance from the centre to the
    // line, and foot below is the parameter of the line's nearest point to the centre.
    const double h = std::fabs(w.Crossed(d));
    if (h > r + tol) return;
    const double foot = -w.Dot(d);
    double roots[2] = {foot, foot};
    int n = 1;
    // Radius 5 at distance 3 gives s = 4 and hits at foot - 4 and foot + 4. From r - tolInter up
    // to r + tol the line counts as tangent and only the foot is used.
    if (h < r - tolInter) {
        const double s = std::sqrt(std::max(0.0, r * r - h * h));
        roots[0] = foot - s;
        roots[1] = foot + s;
        n = 2;
    }
    // An arc of length tol spans tol / r radians, so the angle gets the same slack as a distance.
    const double angleEps = r > 0 ? tol / r : tol;
    for (int i = 0; i < n; ++i) {
        const double u = roots[i];
        if (!Inside(u, rl, tol)) continue;
        const gp::Pnt2d p(line.Location().XY() + d * u);
        const double a = WrapAngle(ElCLib::CircleParameter(circle.Position(), p), rc, angleEps);
        if (!Inside(a, rc, angleEps)) continue;
        const double ul = std::clamp(u, rl.first, rl.last);
        const double ac = std::clamp(a, rc.first, rc.last);
        if (swap)
            out.Add(ac, ul);
        else
            out.Add(ul, ac);
    }
}

void CircleCircle(const Range& r1, const Range& r2, double tolInter, double tol, Collector& out)
{
    const auto& c1 = static_cast<const Geom2d::Circle&>(r1.basis);
    const auto& c2 = static_cast<const Geom2d::Circle&>(r2.basis);
    const double a1 = c1.Radius();
    const double a2 = c2.Radius();
    const gp::XY v = c2.Location().XY() - c1.Location().XY();
    const double d = v.Modulus();
    // Concentric circles either miss each other or coincide, so there is no single point, and the
    // division by d below needs it non-zero.
    if (d < 1e-12) return;
    if (d > a1 + a2 + tol || d < std::fabs(a1 - a2) - tol) return;
    const gp::XY e = v * (1.0 / d);
    const gp::XY perp(-e.Y(), e.X());
    // The common chord crosses the line of centres at this distance from the first centre. Two
    // radii of 5 with centres 6 apart give along = 36 / 12 = 3 and h = sqrt(25 - 9) = 4.
    const double along = (d * d + a1 * a1 - a2 * a2) / (2 * d);
    const double h = std::sqrt(std::max(0.0, a1 * a1 - along * along));
    const gp::XY mid = c1.Location().XY() + e * along;
    gp::XY pts[2] = {mid + perp * h, mid - perp * h};
    // When h is this small the two candidates nearly coincide, so the circles count as touching
    // and one is enough.
    const int n = h <= tolInter ? 1 : 2;
    const double eps1 = a1 > 0 ? tol / a1 : tol;
    const double eps2 = a2 > 0 ? tol / a2 : tol;
    for (int i = 0; i < n; ++i) {
        const gp::Pnt2d p(pts[i]);
        const double u1 = WrapAngle(ElCLib::CircleParameter(c1.Position(), p), r1, eps1);
        const double u2 = WrapAngle(ElCLib::CircleParameter(c2.Position(), p), r2, eps2);
        if (Inside(u1, r1, eps1) && Inside(u2, r2, eps2))
            out.Add(std::clamp(u1, r1.first, r1.last), std::clamp(u2, r2.first, r2.last));
    }
}

// --- Subdivision ---

struct Box {
    // The empty box is inside out, so the first Add sets all four sides.
    double x0 = std::numeric_limits<double>::max();
    double y0 = std::numeric_limits<double>::max();
    double x1 = -std::numeric_limits<double>::max();
    double y1 = -std::numeric_limits<double>::max();
    void Add(const gp::XY& p)
    {
        x0 = std::min(x0, p.X());
        y0 = std::min(y0, p.Y());
        x1 = std::max(x1, p.X());
        y1 = std::max(y1, p.Y());
    }
    void Add(const Box& b)
    {
        x0 = std::min(x0, b.x0);
        y0 = std::min(y0, b.y0);
        x1 = std::max(x1, b.x1);
        y1 = std::max(y1, b.y1);
    }
    void Grow(double m)
    {
        x0 -= m;
        y0 -= m;
        x1 += m;
        y1 += m;
    }
    // Boxes that share just a border still meet, so the descent keeps such pairs.
    bool Meets(const Box& b) const { return x0 <= b.x1 && b.x0 <= x1 && y0 <= b.y1 && b.y0 <= y1; }
};

// A curve laid out as a polyline of samples, each chord with a bound on how
// far the curve strays from it, and a tree of boxes over the chords.
class Polygon {
public:
    // The order matters: deviations need the samples, and Build grows each leaf box by its chord's
    // deviation. The limits are passed apart from the range because an unbounded line is laid out
    // over a finite stretch.
    Polygon(const Range& r, double first, double last, double tol) : m_curve(r.curve)
    {
        Sample(r, first, last);
        // Sample stores at least the start and the end, so there is at least one chord and the
        // tree has a root.
        const size_t m = m_u.size() - 1;
        m_dev.resize(m);
        for (size_t i = 0; i < m; ++i) {
            const gp::XY mid = m_curve.Value((m_u[i] + m_u[i + 1]) / 2).XY();
            const gp::XY a = m_p[i];
            const gp::XY b = m_p[i + 1];
            const gp::XY ab = b - a;
            const double len = ab.Modulus();
            // Distance of the curve's middle sample from the chord's line, or from the shared end
            // point when the chord has no length.
            const double off = len > 0 ? std::fabs((mid - a).Crossed(ab)) / len : (mid - a).Modulus();
            // The middle sample underestimates the bulge of a cubic piece.
            m_dev[i] = 2 * off + tol;
        }
        // A binary tree over m leaves has 2m - 1 nodes.
        m_nodes.reserve(2 * m);
        Build(0, m);
    }

    struct Node {
        size_t lo, hi; // chords lo .. hi-1
        Box box;
        // Both stay -1 in a leaf; inner nodes have both set, so Visit tests left alone.
        int left = -1, right = -1;
    };

    const std::vector<Node>& Nodes() const { return m_nodes; }
    const gp::XY& P(size_t i) const { return m_p[i]; }
    double U(size_t i) const { return m_u[i]; }
    double Dev(size_t i) const { return m_dev[i]; }
    Box Bounds() const { return m_nodes.empty() ? Box{} : m_nodes[0].box; }

private:
    void Sample(const Range& r, double a, double b)
    {
        std::vector<double> cuts{a};
        const Geom2d::Curve& basis = r.basis;
        int per = 1;
        if (auto* bs = dynamic_cast<const Geom2d::BSplineCurve*>(&basis)) {
            // Inner knots become cuts so that no chord spans one; between neighbouring knots the
            // curve is a single polynomial.
            for (int i = 1; i <= bs->NbKnots(); ++i)
                if (bs->Knot(i) > a && bs->Knot(i) < b) cuts.push_back(bs->Knot(i));
            per = 2;
        } else if (basis.GetType() == GeomAbs_Line) {
            per = 1;
        } else if (basis.GetType() == GeomAbs_Circle || basis.GetType() == GeomAbs_Ellipse) {
            // Steps of at most π/8 give a full circle 16 chords; the 1e-9 keeps rounding in the
            // quotient from adding one more.
            const int n = std::max(1, static_cast<int>(std::ceil((b - a) / (std::numbers::pi / 8) - 1e-9)));
            for (int i = 1; i < n; ++i) cuts.push_back(a + (b - a) * i / n);
        } else {
            per = 32;
        }
        cuts.push_back(b);
        for (size_t k = 0; k + 1 < cuts.size(); ++k)
            for (int j = 0; j < per; ++j) m_u.push_back(cuts[k] + (cuts[k + 1] - cuts[k]) * j / per);
        // The loops store the start of each step, so the final parameter has to be added here.
        m_u.push_back(b);
        m_p.reserve(m_u.size());
        for (double u : m_u) m_p.push_back(m_curve.Value(u).XY());
    }

    int Build(size_t lo, size_t hi)
    {
        // A node is stored before its children, which puts the root at index 0, where Bounds and
        // Run expect it. Nodes are reached by index because push_back may move them.
        const int at = static_cast<int>(m_nodes.size());
        m_nodes.push_back(Node{lo, hi, {}, -1, -1});
        if (hi - lo == 1) {
            Box b;
            b.Add(m_p[lo]);
            b.Add(m_p[lo + 1]);
            b.Grow(m_dev[lo]);
            m_nodes[size_t(at)].box = b;
            return at;
        }
        const size_t mid = (lo + hi) / 2;
        const int l = Build(lo, mid);
        const int r = Build(mid, hi);
        Box b = m_nodes[size_t(l)].box;
        b.Add(m_nodes[size_t(r)].box);
        m_nodes[size_t(at)].box = b;
        m_nodes[size_t(at)].left = l;
        m_nodes[size_t(at)].right = r;
        return at;
    }

    const Geom2d::Curve& m_curve;
    std::vector<double> m_u;
    std::vector<gp::XY> m_p;
    std::vector<double> m_dev;
    std::vector<Node> m_nodes;
};

// Parameters of the closest points of two chords, from 0 to 1 on each.
void ClosestOnChords(const gp::XY& a0, const gp::XY& a1, const gp::XY& b0, const gp::XY& b1, double& s, double& t,
                     double& dist)
{
    const gp::XY d1 = a1 - a0;
    const gp::XY d2 = b1 - b0;
    const gp::XY r = a0 - b0;
    const double a = d1.Dot(d1);
    const double e = d2.Dot(d2);
    const double f = d2.Dot(r);
    // Chords without length are treated as points first, since the general formulas divide by a
    // and e.
    if (a <= 1e-300 && e <= 1e-300) {
        s = t = 0;
    } else if (a <= 1e-300) {
        s = 0;
        t = std::clamp(f / e, 0.0, 1.0);
    } else {
        const double c = d1.Dot(r);
        if (e <= 1e-300) {
            t = 0;
            s = std::clamp(-c / a, 0.0, 1.0);
        } else {
            const double b = d1.Dot(d2);
            const double denom = a * e - b * b;
            // Parallel chords make denom vanish; s then starts at 0 and the steps below fit t to
            // it.
            s = denom > 1e-300 ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
            t = (b * s + f) / e;
            // When t leaves its chord it is pinned to that end and s is solved again for it. For
            // chords (0, 0)-(4, 0) and (1, 1)-(1, 3), s is 0.25 and t is -0.5, so t becomes 0, s
            // stays 0.25 and the distance is 1.
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0, 1.0);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0, 1.0);
            }
        }
    }
    dist = ((a0 + d1 * s) - (b0 + d2 * t)).Modulus();
}

class Subdivision {
public:
    Subdivision(const Range& r1, const Polygon& p1, const Range& r2, const Polygon& p2, double tolInter, double tol,
                Collector& out)
        : m_r1(r1), m_p1(p1), m_r2(r2), m_p2(p2), m_tolInter(tolInter), m_tol(tol), m_out(out)
    {}

    void Run()
    {
        if (!m_p1.Nodes().empty() && !m_p2.Nodes().empty()) Visit(0, 0);
    }

private:
    // Walks both trees at once and drops a pair of subtrees as soon as their boxes are apart.
    // Pairs of single chords go to Leaf.
    void Visit(int i, int j)
    {
        const auto& a = m_p1.Nodes()[size_t(i)];
        const auto& b = m_p2.Nodes()[size_t(j)];
        if (!a.box.Meets(b.box)) return;
        if (a.left < 0 && b.left < 0) {
            Leaf(a.lo, b.lo);
            return;
        }
        // The node with more chords is split, and a leaf leaves the split to the other side. With
        // 8 chords against 2, the first is halved down to 1 before the second is split.
        const bool splitA = b.left < 0 || (a.left >= 0 && a.hi - a.lo >= b.hi - b.lo);
        if (splitA) {
            Visit(a.left, j);
            Visit(a.right, j);
        } else {
            Visit(i, b.left);
            Visit(i, b.right);
        }
    }

    void Leaf(size_t i, size_t j)
    {
        double s = 0, t = 0, dist = 0;
        ClosestOnChords(m_p1.P(i), m_p1.P(i + 1), m_p2.P(j), m_p2.P(j + 1), s, t, dist);
        // Chords further apart than their two deviations together are taken not to meet.
        if (dist > m_p1.Dev(i) + m_p2.Dev(j)) return;
        // The position along a chord maps linearly to a parameter, which is just a starting guess
        // for Refine.
        double u1 = m_p1.U(i) + s * (m_p1.U(i + 1) - m_p1.U(i));
        double u2 = m_p2.U(j) + t * (m_p2.U(j + 1) - m_p2.U(j));
        if (Refine(u1, u2)) m_out.Add(u1, u2);
    }

    // Damped Newton on C1(u1) - C2(u2) = 0; tangential meetings converge too.
    bool Refine(double& u1, double& u2) const
    {
        gp::Pnt2d p1, p2;
        gp::Vec2d v1, v2;
        for (int iter = 0; iter < 60; ++iter) {
            m_r1.curve.D1(u1, p1, v1);
            m_r2.curve.D1(u2, p2, v2);
            const gp::XY f = p1.XY() - p2.XY();
            // J = [v1, -v2]; solve (JᵀJ + λ) δ = -Jᵀf.
            const double a = v1.Dot(v1);
            const double b = -v1.Dot(v2);
            const double c = v2.Dot(v2);
            const double g1 = v1.XY().Dot(f);
            const double g2 = -v2.XY().Dot(f);
            // Parallel tangents make a·c equal b², and the damping lifts det off zero: for unit
            // tangents it is about 4e-14.
            const double lambda = 1e-14 * (a + c) + 1e-300;
            const double det = (a + lambda) * (c + lambda) - b * b;
            // The negated test also stops on NaN. Two zero tangents end here as well, because the
            // product of two lambdas of 1e-300 underflows to zero.
            if (!(std::fabs(det) > 0)) break;
            const double d1 = (-(c + lambda) * g1 + b * g2) / det;
            const double d2 = (b * g1 - (a + lambda) * g2) / det;
            u1 = Keep(u1 + d1, m_r1);
            u2 = Keep(u2 + d2, m_r2);
            if (std::fabs(d1) <= m_tolInter && std::fabs(d2) <= m_tolInter) break;
        }
        // The loop may stop without converging, so the distance between the two curve points
        // decides, not the last step.
        const gp::Pnt2d q1 = m_r1.curve.Value(u1);
        const gp::Pnt2d q2 = m_r2.curve.Value(u2);
        if (q1.Distance(q2) > m_tol) return false;
        return Accept(u1, m_r1, q1) && Accept(u2, m_r2, q2);
    }

    // Keeps Newton near the range: a step may leave it a little.
    static double Keep(double u, const Range& r)
    {
        // A range from 2 to 6 lets u run from 0 to 8. An unbounded line has an infinite span and
        // so no limit.
        const double span = r.last - r.first;
        return std::clamp(u, r.first - 0.5 * span, r.last + 0.5 * span);
    }

    bool Accept(double& u, const Range& r, const gp::Pnt2d& p) const
    {
        // The length of a periodic curve's range serves as its period, and u is wrapped to first
        // <= u < last.
        if (r.periodic) {
            const double period = r.last - r.first;
            while (u < r.first) u += period;
            while (u >= r.last) u -= period;
            return true;
        }
        // Outside the range, a point is kept only within tol of the end it passed, and the
        // parameter snaps to that end.
        if (u < r.first) {
            if (p.Distance(r.curve.Value(r.first)) > m_tol) return false;
            u = r.first;
        } else if (u > r.last) {
            if (p.Distance(r.curve.Value(r.last)) > m_tol) return false;
            u = r.last;
        }
        return true;
    }

    const Range& m_r1;
    const Polygon& m_p1;
    const Range& m_r2;
    const Polygon& m_p2;
    double m_tolInter;
    double m_tol;
    Collector& m_out;
};

// The stretch of an unbounded line that can meet a curve inside box b.
void LineSpan(const Range& line, const Box& b, double& first, double& last)
{
    const auto& l = static_cast<const Geom2d::Line&>(line.basis);
    const gp::XY o = l.Location().XY();
    const gp::XY d = l.Direction().XY();
    first = std::numeric_limits<double>::max();
    last = -first;
    // A projection onto a direction is linear, so its extremes over a box are found at the
    // corners.
    const gp::XY corners[4] = {{b.x0, b.y0}, {b.x1, b.y0}, {b.x0, b.y1}, {b.x1, b.y1}};
    for (const gp::XY& c : corners) {
        const double u = (c - o).Dot(d);
        first = std::min(first, u);
        last = std::max(last, u);
    }
    // The margin of 1 keeps the stretch non-empty even if the box projects to one value. A box
    // from x = 0 to 10 and a line along X from the origin give -1 to 11.
    first = std::max(first - 1, line.first);
    last = std::min(last + 1, line.last);
}

void General(const Range& r1, const Range& r2, double tolInter, double tol, Collector& out)
{
    const bool open1 = !std::isfinite(r1.first) || !std::isfinite(r1.last);
    const bool open2 = !std::isfinite(r2.first) || !std::isfinite(r2.last);
    // Only lines run without end; two lines have their closed form.
    if (open1 && open2) return;
    if (open1 || open2) {
        const Range& bounded = open1 ? r2 : r1;
        const Range& open = open1 ? r1 : r2;
        if (open.basis.GetType() != GeomAbs_Line) return;
        const Polygon pb(bounded, bounded.first, bounded.last, tol);
        double a = 0, b = 0;
        LineSpan(open, pb.Bounds(), a, b);
        // A half-bounded line that starts at 20 and runs away from a box ending at 10 gets the
        // stretch 20 to 11, so nothing can meet.
        if (!(a < b)) return;
        const Polygon po(open, a, b, tol);
        // The polygon covers the stretch alone, while the range passed along stays the line's own.
        // The curves keep their order, so param1 belongs to the first.
        if (open1)
            Subdivision(r1, po, r2, pb, tolInter, tol, out).Run();
        else
            Subdivision(r1, pb, r2, po, tolInter, tol, out).Run();
        return;
    }
    const Polygon p1(r1, r1.first, r1.last, tol);
    const Polygon p2(r2, r2.first, r2.last, tol);
    Subdivision(r1, p1, r2, p2, tolInter, tol, out).Run();
}

} // namespace

void Intersection::Perform(const Geom2d::Curve& c1, const Geom2d::Curve& c2, double tolInter, double tol)
{
    // Points of an earlier call go first, and done stays false until the end is reached. An empty
    // range thus leaves it false, while finding no meeting still sets it.
    m_points.clear();
    m_done = false;
    // Zero, negative and NaN tolerances fall back to these defaults.
    tolInter = tolInter > 0 ? tolInter : 1e-9;
    tol = tol > 0 ? tol : 1e-7;
    const Range r1 = MakeRange(c1);
    const Range r2 = MakeRange(c2);
    // Written as a negation so that a NaN bound also counts as an empty range.
    if (!(r1.first <= r1.last) || !(r2.first <= r2.last)) return;
    Collector out(r1, r2, tol, m_points);
    const GeomAbs_CurveType t1 = r1.basis.GetType();
    const GeomAbs_CurveType t2 = r2.basis.GetType();
    // The closed forms cast without checking, so the type tag is confirmed by the class. A curve
    // that reports a line or circle but is of another class goes to General.
    const bool line1 = t1 == GeomAbs_Line && dynamic_cast<const Geom2d::Line*>(&r1.basis);
    const bool line2 = t2 == GeomAbs_Line && dynamic_cast<const Geom2d::Line*>(&r2.basis);
    const bool circle1 = t1 == GeomAbs_Circle && dynamic_cast<const Geom2d::Circle*>(&r1.basis);
    const bool circle2 = t2 == GeomAbs_Circle && dynamic_cast<const Geom2d::Circle*>(&r2.basis);
    if (line1 && line2)
        LineLine(r1, r2, tol, out);
    else if (line1 && circle2)
        LineCircle(r1, r2, tolInter, tol, false, out);
    else if (circle1 && line2)
        LineCircle(r2, r1, tolInter, tol, true, out);
    else if (circle1 && circle2)
        CircleCircle(r1, r2, tolInter, tol, out);
    else
        General(r1, r2, tolInter, tol, out);
    m_done = true;
}

const IntersectionPoint& Intersection::Point(int n) const
{
    if (n < 1 || n > NbPoints()) throw std::out_of_range("Geom2dInt::Intersection::Point");
    return m_points[size_t(n - 1)];
}

} // namespace Geom2dInt
