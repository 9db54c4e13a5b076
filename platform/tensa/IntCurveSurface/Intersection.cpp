/*
 * Finds the points where a straight line crosses a B-spline surface. Initialize cuts the surface
 * into Bézier patches, one for each pair of non-empty knot spans, and Perform can then run for one
 * line after another on the same patches. A search drops pieces that the line misses, quarters the
 * others until they are nearly flat, and starts Newton's method on the surface itself from the
 * middle of each. The hits stay in m_points, ordered along the line, until the next Perform,
 * Initialize or Reset. Distance tolerances are fractions of m_scale, the extent of the control
 * points.
 */
#include "platform/tensa/IntCurveSurface/Intersection.h"

#include "platform/tensa/GeomCore/BSplineBasis.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace IntCurveSurface {

// One polynomial piece of the surface over a knot span, as a Bézier patch:
// (p + 1) × (q + 1) control points, row by row along u. The piece lies in
// the convex hull of its control points, which is what the search prunes by.
struct Intersection::Patch {
    int p = 0;
    int q = 0;
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    std::vector<gp::XYZ> ctrl;
    gp::XYZ boxMin, boxMax;

    // The stride is q + 1, so with q = 3 the point (2, 1) sits at index 9. Split and Initialize
    // write ctrl with the same formula.
    const gp::XYZ& At(int i, int j) const { return ctrl[size_t(i) * size_t(q + 1) + size_t(j)]; }
    // Must run again after ctrl changes, since the pruning and the size test in Perform read the
    // stored box. The huge starting limits give way to the first control point.
    void MakeBox()
    {
        double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
        for (const gp::XYZ& c : ctrl)
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], c.Coord(k + 1));
                hi[k] = std::max(hi[k], c.Coord(k + 1));
            }
        boxMin.SetCoord(lo[0], lo[1], lo[2]);
        boxMax.SetCoord(hi[0], hi[1], hi[2]);
    }
};

namespace {

using Patch = Intersection::Patch;

// The inverse of the matrix of the Bernstein polynomials of degree n at the
// parameters k/n, which turns n + 1 values of a polynomial into its Bézier
// coefficients.
std::vector<double> BernsteinInverse(int n)
{
    const int m = n + 1;
    std::vector<double> a(size_t(m * m)), inv(size_t(m * m), 0.0);
    for (int k = 0; k < m; ++k) {
        const double t = double(k) / n;
        double binom = 1;
        for (int j = 0; j < m; ++j) {
            // Row k holds the polynomials at k/n. At t = 0 the power pow(0, 0) is 1, so the first
            // row comes out as 1, 0, …, 0.
            a[size_t(k * m + j)] = binom * std::pow(t, j) * std::pow(1 - t, n - j);
            // Steps from one binomial coefficient to the next without factorials: for n = 3 the
            // values run 1, 3, 3, 1.
            binom = binom * (n - j) / (j + 1);
        }
        inv[size_t(k * m + k)] = 1;
    }
    // Gauss-Jordan elimination: every row operation on a is repeated on inv, which started as the
    // identity and ends as the inverse. For n = 2 its middle row is −1/2, 2, −1/2, so the middle
    // coefficient is twice the middle value less half of each end value.
    for (int col = 0; col < m; ++col) {
        int pivot = col;
        // Taking the largest entry of the column as pivot keeps the division below from magnifying
        // rounding errors.
        for (int r = col + 1; r < m; ++r)
            if (std::fabs(a[size_t(r * m + col)]) > std::fabs(a[size_t(pivot * m + col)])) pivot = r;
        for (int j = 0; j < m; ++j) {
            std::swap(a[size_t(col * m + j)], a[size_t(pivot * m + j)]);
            std::swap(inv[size_t(col * m + j)], inv[size_t(pivot * m + j)]);
        }
        const double d = a[size_t(col * m + col)];
        for (int j = 0; j < m; ++j) {
            a[size_t(col * m + j)] /= d;
            inv[size_t(col * m + j)] /= d;
        }
        for (int r = 0; r < m; ++r) {
            if (r == col) continue;
            const double f = a[size_t(r * m + col)];
            if (f == 0) continue;
            for (int j = 0; j < m; ++j) {
                a[size_t(r * m + j)] -= f * a[size_t(col * m + j)];
                inv[size_t(r * m + j)] -= f * inv[size_t(col * m + j)];
            }
        }
    }
    return inv;
}

// Splits a patch at the middle of u (along = true) or of v by de Casteljau.
void Split(const Patch& in, bool alongU, Patch& a, Patch& b)
{
    // Copying the whole input gives both halves their degrees, the range of the other parameter
    // and a ctrl of the right size, so only the halved range and the points need overwriting.
    a = b = in;
    const int p = in.p, q = in.q;
    if (alongU) {
        const double m = 0.5 * (in.u0 + in.u1);
        a.u1 = b.u0 = m;
        for (int j = 0; j <= q; ++j) {
            std::vector<gp::XYZ> col(size_t(p + 1));
            for (int i = 0; i <= p; ++i) col[size_t(i)] = in.At(i, j);
            // After r rounds of averaging, col[0] is point r of the lower half and col[p − r] is
            // point p − r of the upper half. For p = 2 and values 0, 2, 0 the halves become 0, 1,
            // 1 and 1, 1, 0, sharing the value at the cut.
            for (int r = 0; r <= p; ++r) {
                a.ctrl[size_t(r) * size_t(q + 1) + size_t(j)] = col[0];
                b.ctrl[size_t(p - r) * size_t(q + 1) + size_t(j)] = col[size_t(p - r)];
                for (int i = 0; i < p - r; ++i) col[size_t(i)] = (col[size_t(i)] + col[size_t(i) + 1]) * 0.5;
            }
        }
    } else {
        const double m = 0.5 * (in.v0 + in.v1);
        a.v1 = b.v0 = m;
        for (int i = 0; i <= p; ++i) {
            std::vector<gp::XYZ> row(size_t(q + 1));
            for (int j = 0; j <= q; ++j) row[size_t(j)] = in.At(i, j);
            for (int r = 0; r <= q; ++r) {
                a.ctrl[size_t(i) * size_t(q + 1) + size_t(r)] = row[0];
                b.ctrl[size_t(i) * size_t(q + 1) + size_t(q - r)] = row[size_t(q - r)];
                for (int j = 0; j < q - r; ++j) row[size_t(j)] = (row[size_t(j)] + row[size_t(j) + 1]) * 0.5;
            }
        }
    }
    a.MakeBox();
    b.MakeBox();
}

// Axes along and across the line. Seen along dir the line shrinks to the origin of the e1, e2
// plane, which turns the hull test into a comparison with zero.
struct LineFrame {
    gp::XYZ origin, dir, e1, e2;
    explicit LineFrame(const gp::Lin& line) : origin(line.Location().XYZ()), dir(line.Direction().XYZ())
    {
        // The helper axis must not be nearly parallel to the line, or the cross product would
        // vanish. Below 0.6 the product with X has length at least 0.8; otherwise |Y| is at most
        // 0.8 and the length is at least 0.6.
        const gp::XYZ helper = std::fabs(dir.X()) < 0.6 ? gp::XYZ(1, 0, 0) : gp::XYZ(0, 1, 0);
        e1 = dir.Crossed(helper);
        e1 = e1 * (1 / e1.Modulus());
        e2 = dir.Crossed(e1);
    }
};

// The slab test of the line against a box widened by eps.
bool HitsBox(const LineFrame& l, const gp::XYZ& lo, const gp::XYZ& hi, double eps)
{
    // The line has no ends, so the interval starts practically unbounded on both sides and
    // crossings at negative parameters count as well.
    double tmin = -1e300, tmax = 1e300;
    for (int k = 1; k <= 3; ++k) {
        const double o = l.origin.Coord(k), d = l.dir.Coord(k);
        const double a = lo.Coord(k) - eps, b = hi.Coord(k) + eps;
        // A line parallel to this pair of planes cannot be divided by d: it either stays between
        // them throughout or misses the box.
        if (std::fabs(d) < 1e-300) {
            if (o < a || o > b) return false;
            continue;
        }
        double t1 = (a - o) / d, t2 = (b - o) / d;
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    return true;
}

// Whether the control points lie all on one side of the line, seen along it.
bool MissesHull(const LineFrame& l, const Patch& patch, double eps)
{
    double lo1 = 1e300, hi1 = -1e300, lo2 = 1e300, hi2 = -1e300;
    for (const gp::XYZ& c : patch.ctrl) {
        const gp::XYZ r = c - l.origin;
        const double a = r.Dot(l.e1), b = r.Dot(l.e2);
        lo1 = std::min(lo1, a);
        hi1 = std::max(hi1, a);
        lo2 = std::min(lo2, b);
        hi2 = std::max(hi2, b);
    }
    // A range that excludes zero by more than eps proves a miss, because the piece lies inside the
    // hull of these points. The converse does not hold, so a piece that passes may still be missed
    // by the line.
    return lo1 > eps || hi1 < -eps || lo2 > eps || hi2 < -eps;
}

// How far the control points stray from the bilinear patch of the corners.
double Bend(const Patch& patch)
{
    const gp::XYZ& c00 = patch.At(0, 0);
    const gp::XYZ& c10 = patch.At(patch.p, 0);
    const gp::XYZ& c01 = patch.At(0, patch.q);
    const gp::XYZ& c11 = patch.At(patch.p, patch.q);
    double worst = 0;
    for (int i = 0; i <= patch.p; ++i)
        for (int j = 0; j <= patch.q; ++j) {
            // Control point (i, j) is compared with the corner blend at (i/p, j/q), where an
            // evenly spaced bilinear patch would have it. A patch of degree 1 by 1 therefore has
            // no bend beyond rounding.
            const double s = double(i) / patch.p, t = double(j) / patch.q;
            const gp::XYZ bil = c00 * ((1 - s) * (1 - t)) + c10 * (s * (1 - t)) + c01 * ((1 - s) * t) + c11 * (s * t);
            worst = std::max(worst, (patch.At(i, j) - bil).Modulus());
        }
    return worst;
}

} // namespace

// Constructor and destructor are defined here because handling m_patches needs the complete Patch
// type.
Intersection::Intersection() = default;
Intersection::~Intersection() = default;

void Intersection::Initialize(const util::ref_ptr<Geom::BSplineSurface>& surface)
{
    // Clearing first means that a null or empty surface leaves no old patches or hits behind, and
    // Perform then returns with m_done false.
    Reset();
    if (!surface || surface->NbUPoles() == 0) return;
    const Geom::BSplineSurface& s = *surface;
    const int p = s.UDegree(), q = s.VDegree();
    const std::vector<double>& uf = s.UFlatKnots();
    const std::vector<double>& vf = s.VFlatKnots();
    const std::vector<double> invU = BernsteinInverse(p);
    const std::vector<double> invV = BernsteinInverse(q);
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    std::vector<Patch> patches;
    for (int i = p; i < s.NbUPoles(); ++i) {
        // Repeated knots give spans of zero length, which carry no piece of the surface.
        if (!(uf[size_t(i)] < uf[size_t(i) + 1])) continue;
        for (int j = q; j < s.NbVPoles(); ++j) {
            if (!(vf[size_t(j)] < vf[size_t(j) + 1])) continue;
            Patch patch;
            patch.p = p;
            patch.q = q;
            patch.u0 = uf[size_t(i)];
            patch.u1 = uf[size_t(i) + 1];
            patch.v0 = vf[size_t(j)];
            patch.v1 = vf[size_t(j) + 1];
            // Values on a (p + 1) × (q + 1) grid of the span, then the
            // Bézier coefficients in both directions.
            std::vector<gp::XYZ> values(size_t((p + 1) * (q + 1)));
            for (int a = 0; a <= p; ++a)
                for (int b = 0; b <= q; ++b) {
                    const double u = patch.u0 + (patch.u1 - patch.u0) * a / p;
                    const double v = patch.v0 + (patch.v1 - patch.v0) * b / q;
                    values[size_t(a * (q + 1) + b)] = s.Value(u, v).XYZ();
                }
            std::vector<gp::XYZ> tmp(values.size());
            for (int a = 0; a <= p; ++a)
                for (int b = 0; b <= q; ++b) {
                    gp::XYZ sum;
                    for (int k = 0; k <= p; ++k)
                        sum = sum + values[size_t(k * (q + 1) + b)] * invU[size_t(a * (p + 1) + k)];
                    tmp[size_t(a * (q + 1) + b)] = sum;
                }
            patch.ctrl.resize(values.size());
            for (int a = 0; a <= p; ++a)
                for (int b = 0; b <= q; ++b) {
                    gp::XYZ sum;
                    for (int k = 0; k <= q; ++k)
                        sum = sum + tmp[size_t(a * (q + 1) + k)] * invV[size_t(b * (q + 1) + k)];
                    patch.ctrl[size_t(a * (q + 1) + b)] = sum;
                }
            patch.MakeBox();
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], patch.boxMin.Coord(k + 1));
                hi[k] = std::max(hi[k], patch.boxMax.Coord(k + 1));
            }
            patches.push_back(std::move(patch));
        }
    }
    // The lower limit keeps the tolerances above zero when all control points coincide.
    m_scale = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2], 1e-12});
    m_patches = std::move(patches);
    m_surface = surface;
}

void Intersection::Reset()
{
    m_surface = nullptr;
    m_patches.clear();
    m_points.clear();
    m_done = false;
}

void Intersection::Perform(const gp::Lin& line)
{
    m_points.clear();
    m_done = false;
    if (!m_surface) return;
    const Geom::BSplineSurface& s = *m_surface;
    const LineFrame frame(line);
    // For a surface 100 units across, eps is 1e-7.
    const double eps = 1e-9 * m_scale;
    double su0, su1, sv0, sv1;
    s.Bounds(su0, su1, sv0, sv1);

    // Newton's method on S(u, v) − (O + w·d) = 0 from the middle of a flat
    // piece; the point counts when it lies on that piece.
    auto solve = [&](const Patch& patch) {
        double u = 0.5 * (patch.u0 + patch.u1), v = 0.5 * (patch.v0 + patch.v1);
        // Starts w at the foot of the perpendicular from the starting point to the line, so the
        // first residual is only the sideways distance.
        double w = (s.Value(u, v).XYZ() - frame.origin).Dot(frame.dir);
        for (int it = 0; it < 50; ++it) {
            gp::Pnt pt;
            gp::Vec du, dv;
            s.D1(u, v, pt, du, dv);
            const gp::XYZ f = pt.XYZ() - frame.origin - frame.dir * w;
            // Solve [Su Sv −d]·(δu, δv, δw) = −f by Cramer's rule.
            const gp::XYZ c1 = du.XYZ(), c2 = dv.XYZ(), c3 = -frame.dir;
            const double det = c1.Dot(c2.Crossed(c3));
            // The determinant vanishes when the line runs parallel to the tangent plane or when Su
            // and Sv give no normal. Scaling by their lengths makes the test independent of the
            // parametrisation, and leaving here adds no point for this piece.
            if (std::fabs(det) <= 1e-14 * c1.Modulus() * c2.Modulus()) return;
            const gp::XYZ rhs = -f;
            const double dU = rhs.Dot(c2.Crossed(c3)) / det;
            const double dV = c1.Dot(rhs.Crossed(c3)) / det;
            const double dW = c1.Dot(c2.Crossed(rhs)) / det;
            // Clamping keeps each evaluation inside the surface's domain, though a step may still
            // leave the piece.
            u = std::clamp(u + dU, su0, su1);
            v = std::clamp(v + dV, sv0, sv1);
            w += dW;
            // Stops only when both the residual and the parameter steps are negligible; otherwise
            // the loop ends after 50 rounds and the checks below decide.
            if (f.Modulus() <= 1e-12 * m_scale && std::fabs(dU) <= 1e-14 * (su1 - su0) + 1e-300 &&
                std::fabs(dV) <= 1e-14 * (sv1 - sv0) + 1e-300)
                break;
        }
        const gp::Pnt hit = s.Value(u, v);
        const gp::XYZ miss = hit.XYZ() - frame.origin - frame.dir * w;
        if (miss.Modulus() > 1e-9 * m_scale) return;
        const double tu = 1e-9 * (patch.u1 - patch.u0), tv = 1e-9 * (patch.v1 - patch.v0);
        // A root that wandered to another piece is dropped here. The small margin keeps roots on a
        // shared edge from being lost to rounding on both sides.
        if (u < patch.u0 - tu || u > patch.u1 + tu || v < patch.v0 - tv || v > patch.v1 + tv) return;
        // Neighbouring pieces can both report a crossing on their common edge. The comparison is
        // by position in space, and the first one found stays.
        for (const IntersectionPoint& known : m_points)
            if (known.Pnt().Distance(hit) <= 1e-8 * m_scale) return;
        m_points.emplace_back(hit, u, v, w);
    };

    std::vector<std::pair<Patch, int>> stack;
    for (const Patch& patch : m_patches) {
        if (!HitsBox(frame, patch.boxMin, patch.boxMax, eps)) continue;
        stack.emplace_back(patch, 0);
        while (!stack.empty()) {
            // The entry is moved out before pop_back destroys it.
            auto [piece, depth] = std::move(stack.back());
            stack.pop_back();
            if (MissesHull(frame, piece, eps)) continue;
            const double size = (piece.boxMax - piece.boxMin).Modulus();
            // A piece with a box diagonal of 10 counts as flat once its bend is at most 0.01. The
            // depth and size limits end the subdivision where that ratio is not reached, for
            // instance on a piece shrunk almost to a point.
            if (depth >= 24 || Bend(piece) <= 1e-3 * size || size <= 1e-7 * m_scale) {
                solve(piece);
                continue;
            }
            Patch a, b, c, d;
            // One cut in u and one in v of each half give four quarters, so every level halves
            // both parameter ranges.
            Split(piece, true, a, b);
            Patch ab[2] = {a, b};
            for (Patch& half : ab) {
                Split(half, false, c, d);
                stack.emplace_back(c, depth + 1);
                stack.emplace_back(d, depth + 1);
            }
        }
    }
    // Hits arrive in the order the pieces were searched, so sorting by w puts them in order along
    // the line's direction.
    std::sort(m_points.begin(), m_points.end(),
              [](const IntersectionPoint& a, const IntersectionPoint& b) { return a.W() < b.W(); });
    m_done = true;
}

const IntersectionPoint& Intersection::Point(int index) const
{
    // Indices start at 0. The returned reference is valid only until m_points is next cleared.
    if (index < 0 || index >= NbPoints()) throw std::out_of_range("IntCurveSurface::Intersection::Point");
    return m_points[size_t(index)];
}

} // namespace IntCurveSurface
