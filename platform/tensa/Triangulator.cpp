/*
 * Builds a Delaunay triangulation of points in the plane by sweeping outwards from a seed
 * triangle. DelaunayTriangles drops non-finite points and hands the rest to a Sweep, which sorts
 * them by distance from the seed's circumcentre, joins each new point to the hull edges it can
 * see, and flips edges until the circle test holds. Triangles are stored as half-edges, and a hash
 * by direction finds the place on the hull quickly. Triangulator wraps this for the triangulateio
 * structures and records cancellation.
 */
#include "platform/tensa/Triangulator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace Tensa {

namespace {

constexpr size_t kCancelBlock = 65536;

struct Pt {
    double x, y;
};

// Twice the signed area of a, b, c: positive when counter-clockwise.
double Cross(const Pt& a, const Pt& b, const Pt& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// True when d lies strictly inside the circle through the counter-clockwise a, b, c.
bool InCircle(const Pt& a, const Pt& b, const Pt& c, const Pt& d)
{
    const double ax = a.x - d.x, ay = a.y - d.y;
    const double bx = b.x - d.x, by = b.y - d.y;
    const double cx = c.x - d.x, cy = c.y - d.y;
    const double det = (ax * ax + ay * ay) * (bx * cy - cx * by) - (bx * bx + by * by) * (ax * cy - cx * ay) +
                       (cx * cx + cy * cy) * (ax * by - bx * ay);
    // The strict comparison leaves points on the circle alone, so the two diagonals of a square do
    // not flip back and forth.
    return det > 0;
}

double CircumRadius2(const Pt& a, const Pt& b, const Pt& c)
{
    const double dx = b.x - a.x, dy = b.y - a.y, ex = c.x - a.x, ey = c.y - a.y;
    const double bl = dx * dx + dy * dy, cl = ex * ex + ey * ey;
    const double d = 0.5 / (dx * ey - dy * ex);
    const double x = (ey * bl - dy * cl) * d, y = (dx * cl - ex * bl) * d;
    const double r = x * x + y * y;
    // Points on one line make d infinite and r infinite or NaN; returning infinity means that such
    // a triple never wins the search for the smallest circle.
    return std::isfinite(r) ? r : std::numeric_limits<double>::infinity();
}

// Divides by the doubled area, so the corners must not be on one line; Run checks that before the
// call.
Pt CircumCentre(const Pt& a, const Pt& b, const Pt& c)
{
    const double dx = b.x - a.x, dy = b.y - a.y, ex = c.x - a.x, ey = c.y - a.y;
    const double bl = dx * dx + dy * dy, cl = ex * ex + ey * ey;
    const double d = 0.5 / (dx * ey - dy * ex);
    return {a.x + (ey * bl - dy * cl) * d, a.y + (dx * cl - ex * bl) * d};
}

using Index = uint32_t;

// Half-edges 3k, 3k + 1 and 3k + 2 belong to triangle k, and these two walk round it: Next(5) is 3
// and Prev(3) is 5.
Index Next(Index h)
{
    return h % 3 == 2 ? h - 2 : h + 1;
}
Index Prev(Index h)
{
    return h % 3 == 0 ? h + 2 : h - 1;
}

constexpr Index kNone = std::numeric_limits<Index>::max();

// Run reorders m_p, after which the caller's ids no longer match it, so an object serves for one
// Run.
class Sweep {
public:
    Sweep(std::vector<Pt> pts, const std::function<bool()>& cancel) : m_p(std::move(pts)), m_cancel(cancel) {}

    // False when cancelled.
    bool Run(std::vector<int32_t>& out, const std::vector<size_t>& ids);

private:
    // The half-edges t, t + 1 and t + 2 run a to b, b to c and c to a; ha, hb and hc are their
    // twins in that order, or kNone on the hull.
    Index AddTriangle(Index a, Index b, Index c, Index ha, Index hb, Index hc)
    {
        const Index t = m_tri.size();
        m_tri.insert(m_tri.end(), {a, b, c});
        m_twin.insert(m_twin.end(), {kNone, kNone, kNone});
        Link(t, ha);
        Link(t + 1, hb);
        Link(t + 2, hc);
        return t;
    }
    void Link(Index a, Index b)
    {
        m_twin[a] = b;
        if (b != kNone) m_twin[b] = a;
    }
    void Legalize(Index edge);
    size_t HashKey(const Pt& p) const
    {
        const double dx = p.x - m_centre.x, dy = p.y - m_centre.y;
        const double s = std::fabs(dx) + std::fabs(dy);
        const double q = s > 0 ? dx / s : 0;
        const double angle = (dy > 0 ? 3 - q : 1 + q) / 4; // in [0, 1]
        const double k = std::floor(angle * double(m_hashSize));
        // An angle of exactly 1 is the same direction as 0, so it wraps to slot 0.
        return k >= 0 && k < double(m_hashSize) ? size_t(k) : 0;
    }

    std::vector<Pt> m_p;
    // Held by reference: the function must outlive the sweep.
    const std::function<bool()>& m_cancel;
    std::vector<Index> m_tri;  // three corners per triangle, counter-clockwise
    std::vector<Index> m_twin; // the opposite half-edge, kNone on the hull
    // The hull, counter-clockwise: neighbours and the half-edge along the
    // hull edge that starts at each vertex.
    std::vector<Index> m_next, m_prev, m_hullEdge;
    std::vector<Index> m_hash;
    size_t m_hashSize = 1;
    Pt m_centre{0, 0};
    std::vector<Index> m_stack;
};

// Restores the Delaunay property after a point is added. Edges on the stack lie opposite the new
// point, which is p0 throughout; a flip replaces the shared edge by one from p0 to p1 and exposes
// two further edges opposite p0, which are pushed in turn. An explicit stack keeps long chains of
// flips from using up the call stack.
void Sweep::Legalize(Index edge)
{
    m_stack.clear();
    m_stack.push_back(edge);
    while (!m_stack.empty()) {
        const Index a = m_stack.back();
        m_stack.pop_back();
        const Index b = m_twin[a];
        if (b == kNone) continue;
        // Triangle A = (pr, pl, p0) along a = pr->pl; B = (pl, pr, p1) along b.
        const Index ar = Prev(a), bl = Prev(b), br = Next(b);
        const Index p0 = m_tri[ar], pr = m_tri[a], pl = m_tri[b], p1 = m_tri[bl];
        if (!InCircle(m_p[pr], m_p[pl], m_p[p0], m_p[p1])) continue;
        // Flip to A = (p1, pl, p0) and B = (p0, pr, p1).
        m_tri[a] = p1;
        m_tri[b] = p0;
        // Both outer twins must be read before the Link calls below overwrite them.
        const Index hbl = m_twin[bl], har = m_twin[ar];
        Link(a, hbl);
        Link(b, har);
        Link(ar, bl);
        // A hull edge that changed its half-edge.
        if (hbl == kNone) m_hullEdge[p1] = a;
        if (har == kNone) m_hullEdge[p0] = b;
        m_stack.push_back(br);
        m_stack.push_back(a);
    }
}

bool Sweep::Run(std::vector<int32_t>& out, const std::vector<size_t>& ids)
{
    const Index n = ids.size();
    double minX = std::numeric_limits<double>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
    for (Index i : ids) {
        minX = std::min(minX, m_p[i].x);
        maxX = std::max(maxX, m_p[i].x);
        minY = std::min(minY, m_p[i].y);
        maxY = std::max(maxY, m_p[i].y);
    }
    const Pt mid{(minX + maxX) / 2, (minY + maxY) / 2};
    auto dist2 = [](const Pt& a, const Pt& b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); };

    // The seed: the point nearest the middle, its nearest neighbour, and the
    // third point that gives the smallest circle.
    Index i0 = kNone, i1 = kNone, i2 = kNone;
    double best = std::numeric_limits<double>::infinity();
    for (Index i : ids)
        if (const double d = dist2(mid, m_p[i]); d < best) best = d, i0 = i;
    best = std::numeric_limits<double>::infinity();
    // Requiring d > 0 passes over duplicates of the first seed; if all points coincide, no second
    // seed is found and the result stays empty.
    for (Index i : ids)
        if (const double d = dist2(m_p[i0], m_p[i]); d > 0 && d < best) best = d, i1 = i;
    if (i1 == kNone) return true;
    best = std::numeric_limits<double>::infinity();
    for (Index i : ids) {
        if (i == i0 || i == i1) continue;
        if (const double r = CircumRadius2(m_p[i0], m_p[i1], m_p[i]); r < best) best = r, i2 = i;
    }
    if (i2 == kNone || Cross(m_p[i0], m_p[i1], m_p[i2]) == 0) return true; // all on one line
    // The hull and the triangles are counter-clockwise, and the visibility and circle tests depend
    // on that.
    if (Cross(m_p[i0], m_p[i1], m_p[i2]) < 0) std::swap(i1, i2);
    m_centre = CircumCentre(m_p[i0], m_p[i1], m_p[i2]);

    std::vector<std::pair<double, Index>> order;
    order.reserve(n);
    // Adding points by growing distance from this centre means that a new point is not inside the
    // hull built so far, so joining it to the hull is enough.
    for (Index i : ids) order.emplace_back(dist2(m_centre, m_p[i]), i);
    std::sort(order.begin(), order.end());
    // The points in the order they are added: the hull's neighbours lie
    // near each other in memory.
    std::vector<Index> original(n);
    {
        std::vector<Pt> sorted(n);
        const Index seeds[3] = {i0, i1, i2};
        for (Index k = 0; k < n; ++k) {
            const Index i = order[k].second;
            sorted[k] = m_p[i];
            original[k] = i;
            if (i == seeds[0])
                i0 = k;
            else if (i == seeds[1])
                i1 = k;
            else if (i == seeds[2])
                i2 = k;
            // From here on, indices refer to the sorted array; original leads back to the caller's
            // numbering.
            order[k].second = k;
        }
        m_p.swap(sorted);
    }

    const Index total = n;
    m_next.assign(total, kNone);
    m_prev.assign(total, kNone);
    m_hullEdge.assign(total, kNone);
    m_hashSize = std::max<Index>(1, Index(std::ceil(std::sqrt(double(n)))));
    m_hash.assign(m_hashSize, kNone);
    // A triangulation of n points has fewer than 2n triangles, thus fewer than 6n half-edges.
    m_tri.reserve(6 * n);
    m_twin.reserve(6 * n);

    m_next[i0] = m_prev[i2] = i1;
    m_next[i1] = m_prev[i0] = i2;
    m_next[i2] = m_prev[i1] = i0;
    const Index t0 = AddTriangle(i0, i1, i2, kNone, kNone, kNone);
    m_hullEdge[i0] = t0;
    m_hullEdge[i1] = t0 + 1;
    m_hullEdge[i2] = t0 + 2;
    m_hash[HashKey(m_p[i0])] = i0;
    m_hash[HashKey(m_p[i1])] = i1;
    m_hash[HashKey(m_p[i2])] = i2;

    // NaN compares unequal to everything, so the first point is not mistaken for a repeat.
    Pt last{std::numeric_limits<double>::quiet_NaN(), 0};
    for (Index k = 0; k < order.size(); ++k) {
        // The first poll comes at k = 65535, so smaller inputs run through without asking.
        if (k % kCancelBlock == kCancelBlock - 1 && m_cancel && m_cancel()) return false;
        const Index i = order[k].second;
        const Pt p = m_p[i];
        if (p.x == last.x && p.y == last.y) continue;
        last = p;
        if (i == i0 || i == i1 || i == i2) continue;

        // A hull vertex near p's direction from the centre, then the first
        // hull edge p sees.
        Index start = kNone;
        const Index key = HashKey(p);
        // Slots are not cleared when a vertex leaves the hull, so the probe passes over empty
        // slots and vertices whose next is themselves.
        for (Index j = 0; j < m_hashSize; ++j) {
            start = m_hash[(key + j) % m_hashSize];
            if (start != kNone && m_next[start] != start) break;
        }
        if (start == kNone) continue;
        // One step back, because the edge ending at the vertex found may be visible too.
        start = m_prev[start];
        Index e = start;
        for (;;) {
            const Index q = m_next[e];
            if (Cross(m_p[e], m_p[q], p) < 0) break;
            e = q;
            if (e == start) {
                e = kNone;
                break;
            }
        }
        if (e == kNone) continue; // on the hull already (a point equal to another)

        Index nxt = m_next[e];
        // With the hull (0,0), (1,0), (0,1) and p = (2,2), the edge (1,0) to (0,1) gives a cross
        // product of -3 and is visible, so the triangle (1,0), (2,2), (0,1) is added outside it.
        Index t = AddTriangle(e, i, nxt, kNone, kNone, m_hullEdge[e]);
        m_hullEdge[e] = t;
        m_hullEdge[i] = t + 1;
        Legalize(t + 2);
        // Goes on forwards while p sees the next hull edge; each triangle shares one side with the
        // previous one and covers one hull edge. The loop after it does the same backwards from e.
        for (Index q = m_next[nxt]; Cross(m_p[nxt], m_p[q], p) < 0; q = m_next[nxt]) {
            t = AddTriangle(nxt, i, q, m_hullEdge[i], kNone, m_hullEdge[nxt]);
            m_hullEdge[i] = t + 1;
            Legalize(t + 2);
            m_next[nxt] = nxt; // off the hull
            nxt = q;
        }
        for (Index q = m_prev[e]; Cross(m_p[q], m_p[e], p) < 0; q = m_prev[e]) {
            t = AddTriangle(q, i, e, kNone, m_hullEdge[e], m_hullEdge[q]);
            m_hullEdge[q] = t;
            Legalize(t + 2);
            m_next[e] = e;
            e = q;
        }
        // Splices p in between the two outermost vertices it sees; those passed over are already
        // marked as off the hull.
        m_prev[i] = e;
        m_next[e] = i;
        m_prev[nxt] = i;
        m_next[i] = nxt;
        m_hash[HashKey(p)] = i;
        m_hash[HashKey(m_p[e])] = e;
    }
    out.resize(m_tri.size());
    for (size_t k = 0; k < m_tri.size(); ++k) out[k] = int32_t(original[m_tri[k]]);
    return true;
}

} // namespace

// False means cancelled. Too few points, too many, or all on one line give true with an empty
// list. The indices are positions in xy, even when non-finite points were left out.
bool DelaunayTriangles(const double* xy, size_t n, std::vector<int32_t>& triangles, const std::function<bool()>& cancel)
{
    triangles.clear();
    // The upper limit also keeps 6·n within 32 bits: 6·715827882 = 4294967292, just below kNone.
    if (n < 3 || n > size_t(std::numeric_limits<int32_t>::max()) / 3) return true;
    std::vector<Pt> pts(n);
    std::vector<size_t> ids;
    ids.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        pts[i] = {xy[2 * i], xy[2 * i + 1]};
        if (std::isfinite(pts[i].x) && std::isfinite(pts[i].y)) ids.push_back(i);
    }
    if (ids.size() < 3) return true;
    Sweep sweep(std::move(pts), cancel);
    if (sweep.Run(triangles, ids)) return true;
    triangles.clear();
    return false;
}

void Triangulator::Triangulate(triangulateio* in, triangulateio* out, bool)
{
    m_bCancelled = false;
    if (!out) return;
    out->trianglelist = nullptr;
    out->numberoftriangles = 0;
    if (!in) return;
    // The output shares the input's point array rather than copying it, so the array must not be
    // released through both.
    out->pointlist = in->pointlist;
    out->numberofpoints = in->numberofpoints;
    if (!in->pointlist || in->numberofpoints < 3) return;
    std::vector<int32_t> triangles;
    m_bCancelled = !DelaunayTriangles(in->pointlist, size_t(in->numberofpoints), triangles, m_cancel);
    if (triangles.empty()) return;
    // Allocated with new[], so whoever releases the list must use delete[]; it stays null when
    // there are no triangles.
    out->trianglelist = new int[triangles.size()];
    std::copy(triangles.begin(), triangles.end(), out->trianglelist);
    out->numberoftriangles = int(triangles.size() / 3);
}

} // namespace Tensa
