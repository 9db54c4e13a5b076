#include "zeichna/survey/Triangulator.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Zeichna {

namespace {

struct P {
    double x, y;
};

double Cross(const P& o, const P& a, const P& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// True when d lies strictly inside the circle through the counter-clockwise a, b, c.
bool InCircle(const P& a, const P& b, const P& c, const P& d)
{
    const double ax = a.x - d.x, ay = a.y - d.y;
    const double bx = b.x - d.x, by = b.y - d.y;
    const double cx = c.x - d.x, cy = c.y - d.y;
    const double det = (ax * ax + ay * ay) * (bx * cy - cx * by) - (bx * bx + by * by) * (ax * cy - cx * ay) +
                       (cx * cx + cy * cy) * (ax * by - bx * ay);
    return det > 0;
}

} // namespace

void Triangulator::Init(float minDistance)
{
    Free();
    m_fMinDist = minDistance;
    m_fMinDist2 = minDistance * minDistance;
}

int Triangulator::FindNearest(const Tensa::Vector3f& point)
{
    // A point without a place in the plan would break the hull's ordering
    // and every circle test.
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return 0;
    for (const auto& p : m_points) {
        const float dx = p.x - point.x, dy = p.y - point.y;
        if (dx * dx + dy * dy < m_fMinDist2) return 0;
    }
    m_points.push_back(point);
    return 1;
}

void Triangulator::Triangulate(int)
{
    m_triangles.clear();
    const int n = static_cast<int>(m_points.size());
    if (n < 3) return;
    std::vector<P> pts(static_cast<size_t>(n));
    double minX = m_points[0].x, maxX = minX, minY = m_points[0].y, maxY = minY;
    for (int i = 0; i < n; ++i) {
        pts[static_cast<size_t>(i)] = {m_points[static_cast<size_t>(i)].x, m_points[static_cast<size_t>(i)].y};
        minX = std::min(minX, pts[static_cast<size_t>(i)].x);
        maxX = std::max(maxX, pts[static_cast<size_t>(i)].x);
        minY = std::min(minY, pts[static_cast<size_t>(i)].y);
        maxY = std::max(maxY, pts[static_cast<size_t>(i)].y);
    }
    // Bowyer-Watson with a triangle around everything (indices n, n+1, n+2).
    const double span = std::max({maxX - minX, maxY - minY, 1e-9}) * 100.0;
    const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    pts.push_back({cx - 2 * span, cy - span});
    pts.push_back({cx + 2 * span, cy - span});
    pts.push_back({cx, cy + 2 * span});
    std::vector<Triangle> tris{{n, n + 1, n + 2}};
    for (int i = 0; i < n; ++i) {
        const P& p = pts[static_cast<size_t>(i)];
        std::vector<Edge> boundary;
        std::vector<Triangle> kept;
        for (const Triangle& t : tris) {
            if (InCircle(pts[static_cast<size_t>(t.a)], pts[static_cast<size_t>(t.b)], pts[static_cast<size_t>(t.c)], p)) {
                for (const Edge e : {Edge{t.a, t.b}, Edge{t.b, t.c}, Edge{t.c, t.a}}) {
                    // An edge shared by two removed triangles is inside the hole.
                    auto twin = std::find_if(boundary.begin(), boundary.end(),
                                             [&](const Edge& o) { return o.start == e.end && o.end == e.start; });
                    if (twin != boundary.end())
                        boundary.erase(twin);
                    else
                        boundary.push_back(e);
                }
            } else {
                kept.push_back(t);
            }
        }
        for (const Edge& e : boundary) kept.push_back({e.start, e.end, i});
        tris.swap(kept);
    }
    for (const Triangle& t : tris) {
        if (t.a >= n || t.b >= n || t.c >= n) continue;
        if (std::fabs(Cross(pts[static_cast<size_t>(t.a)], pts[static_cast<size_t>(t.b)], pts[static_cast<size_t>(t.c)])) <= 0)
            continue;
        m_triangles.push_back(t);
    }
}

void Triangulator::ConvexHull(int)
{
    m_hull.clear();
    const size_t n = m_points.size();
    if (n < 3) return;
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    auto at = [&](int i) { return P{m_points[static_cast<size_t>(i)].x, m_points[static_cast<size_t>(i)].y}; };
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const P pa = at(a), pb = at(b);
        return pa.x != pb.x ? pa.x < pb.x : pa.y < pb.y;
    });
    // Monotone chain: lower hull, then upper hull, counter-clockwise.
    std::vector<int> hull(2 * n);
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) {
        while (k >= 2 && Cross(at(hull[k - 2]), at(hull[k - 1]), at(order[i])) <= 0) --k;
        hull[k++] = order[i];
    }
    for (size_t i = n - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && Cross(at(hull[k - 2]), at(hull[k - 1]), at(order[i])) <= 0) --k;
        hull[k++] = order[i];
    }
    if (k < 4) return; // all points on one line
    for (size_t i = 0; i + 1 < k; ++i) m_hull.push_back({hull[i], hull[i + 1]});
}

void Triangulator::Free()
{
    m_points.clear();
    m_triangles.clear();
    m_hull.clear();
}

} // namespace Zeichna
