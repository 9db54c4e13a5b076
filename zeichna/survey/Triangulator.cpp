/*
 * Thins out points by a minimum distance in x and y and builds Delaunay triangles or the convex
 * hull from those kept. Init sets the distance and empties the lists; points then come in through
 * FindNearest, which tests them at once, or as raw points, which PrepareRawPoints thins out when
 * Triangulate or ConvexHull starts. Triangles and hull edges hold indexes into m_points, so they
 * are only valid for the list they were built from, and Free clears them together with it.
 */
#include "zeichna/survey/Triangulator.h"

#include "platform/tensa/Triangulator.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Zeichna {

namespace {

struct P {
    double x, y;
};

// Twice the signed area of the triangle o, a, b: positive for a left turn, zero when the points
// lie on a line. For (0,0), (1,0), (0,1) it gives 1.
double Cross(const P& o, const P& a, const P& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

} // namespace

void Triangulator::Init(float minDistance)
{
    Free();
    m_nMode = 0;
    m_fMinDist = minDistance;
    m_fMinDist2 = minDistance * minDistance;
    // A little wider than the distance, so that rounding cannot put a point
    // closer than the distance two cells away.
    const double d = std::fabs(double(minDistance));
    // A distance of 2 gives cells of 2.0002; a zero or infinite distance gives 0, and the cells
    // stay unused.
    m_dCellSize = d > 0 && std::isfinite(d) ? d * (1.0 + 1e-4) : 0.0;
}

// With cells of 2.0002, floor puts -0.5 in cell -1 and 0.5 in cell 0. The clamp keeps the
// conversion to int64_t defined for huge quotients and leaves room for the neighbours one cell
// further.
int64_t Triangulator::CellIndex(float v) const
{
    const double c = std::floor(double(v) / m_dCellSize);
    constexpr double kLimit = 4.0e18;
    return int64_t(std::clamp(c, -kLimit, kLimit));
}

Triangulator::CellKey Triangulator::CellOf(float x, float y) const
{
    return Key(CellIndex(x), CellIndex(y));
}

int Triangulator::FindNearest(const Tensa::Vector3f& point)
{
    // A point without a place in the plan would break the hull's ordering
    // and every circle test.
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return 0;
    // The negated test lets a NaN distance count as no distance too.
    if (!(m_fMinDist2 > 0)) {
        // No distance to keep: no stored point can be closer.
        m_points.push_back(point);
        return 1;
    }
    // Reached with an infinite distance, which has no cell size, so the stored points are compared
    // one by one.
    if (m_dCellSize <= 0) {
        for (const auto& p : m_points) {
            const float dx = p.x - point.x, dy = p.y - point.y;
            if (dx * dx + dy * dy < m_fMinDist2) return 0;
        }
        m_points.push_back(point);
        return 1;
    }
    const int64_t cx = CellIndex(point.x), cy = CellIndex(point.y);
    for (int64_t i = -1; i <= 1; ++i)
        for (int64_t j = -1; j <= 1; ++j) {
            const auto it = m_cells.find(Key(cx + i, cy + j));
            if (it == m_cells.end()) continue;
            // Key keeps 32 bits of either index, so far-apart cells may share a list; the distance
            // test below decides, not the cell.
            for (const int k : it->second) {
                const Tensa::Vector3f& p = m_points[static_cast<size_t>(k)];
                const float dx = p.x - point.x, dy = p.y - point.y;
                if (dx * dx + dy * dy < m_fMinDist2) return 0;
            }
        }
    // The size before the append is the index the new point is about to get.
    m_cells[Key(cx, cy)].push_back(static_cast<int>(m_points.size()));
    m_points.push_back(point);
    return 1;
}

void Triangulator::PrepareRawPoints()
{
    if (m_raw.empty() || !m_points.empty()) return;
    std::sort(m_raw.begin(), m_raw.end(), [](const Tensa::Vector3f& a, const Tensa::Vector3f& b) { return a.x < b.x; });
    m_points.reserve(m_raw.size());
    for (const Tensa::Vector3f& p : m_raw) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        float best = 1e30f;
        // The kept points ascend in x, so the walk back can stop at the first one further away in
        // x than the distance. With distance 1 and points at x = 0, 0.5 and 1.2 on one y, 0.5 is
        // dropped (0.25 < 1) and 1.2 is kept.
        for (size_t k = m_points.size(); k-- > 0;) {
            const Tensa::Vector3f& q = m_points[k];
            if (!(std::fabs(q.x - p.x) <= m_fMinDist)) break;
            const float dx = q.x - p.x, dy = q.y - p.y;
            best = std::min(best, dx * dx + dy * dy);
        }
        if (!(best < m_fMinDist2)) m_points.push_back(p);
    }
    // The swap gives the memory back, which clear alone would not do.
    std::vector<Tensa::Vector3f>().swap(m_raw);
}

void Triangulator::Triangulate(int mode)
{
    // The old results go first, so that a return for too few points leaves none behind.
    m_triangles.clear();
    m_hull.clear();
    m_bCancelled = false;
    PrepareRawPoints();
    const size_t n = m_points.size();
    if (n < 3) return;
    m_nMode = mode;
    std::vector<double> xy(2 * n);
    for (size_t i = 0; i < n; ++i) {
        xy[2 * i] = m_points[i].x;
        xy[2 * i + 1] = m_points[i].y;
    }
    std::vector<int32_t> triangles;
    if (mode == 0) {
        m_bCancelled = !Tensa::DelaunayTriangles(xy.data(), n, triangles, m_cancel);
    } else {
        // The outside triangulator's record: the point list is shared by
        // input and output and released once.
        Tensa::triangulateio in, out;
        in.pointlist = new double[2 * n];
        std::copy(xy.begin(), xy.end(), in.pointlist);
        in.numberofpoints = static_cast<int>(n);
        Tensa::Triangulator outside;
        outside.SetCancel(m_cancel);
        outside.Triangulate(&in, &out, false);
        m_bCancelled = outside.WasCancelled();
        if (out.trianglelist) triangles.assign(out.trianglelist, out.trianglelist + 3 * size_t(out.numberoftriangles));
        delete[] out.trianglelist;
        delete[] in.pointlist;
    }
    m_triangles.reserve(triangles.size() / 3);
    for (size_t k = 0; k + 2 < triangles.size(); k += 3) {
        const Triangle t{triangles[k], triangles[k + 1], triangles[k + 2]};
        const P a{m_points[size_t(t.a)].x, m_points[size_t(t.a)].y},
            b{m_points[size_t(t.b)].x, m_points[size_t(t.b)].y}, c{m_points[size_t(t.c)].x, m_points[size_t(t.c)].y};
        // Keeps counter-clockwise triangles only; flat ones with a cross product of 0 are dropped
        // here as well.
        if (Cross(a, b, c) > 0) m_triangles.push_back(t);
    }
}

void Triangulator::AddTrianglesToDrawing(CDxfDraw* drawing) const
{
    constexpr uint32_t kTriangleColor = 255; // red
    if (!drawing || m_bCancelled) return;
    drawing->SelectNone();
    // Taken once before the loop, so that the triangles share one group.
    const uint16_t group = static_cast<uint16_t>(drawing->GetNextGroupNr() + CDxfDraw::kHighGroup);
    for (const Triangle& t : m_triangles) {
        const Tensa::Vector3f corners[3] = {m_points[static_cast<size_t>(t.a)], m_points[static_cast<size_t>(t.b)],
                                            m_points[static_cast<size_t>(t.c)]};
        const util::ref_ptr<CDxfLine> triangle(new CDxfLine(corners, 3, true));
        triangle->SetColor(kTriangleColor);
        triangle->SetGroupNr(group);
        drawing->AddEntityImpl(triangle.get(), true);
    }
}

void Triangulator::ConvexHull(int)
{
    m_hull.clear();
    PrepareRawPoints();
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
    // Starts at the last point but one, since the last already ends the lower hull; the bound in
    // lower stops the upper hull from removing points of the lower one.
    for (size_t i = n - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && Cross(at(hull[k - 2]), at(hull[k - 1]), at(order[i])) <= 0) --k;
        hull[k++] = order[i];
    }
    // The first point is repeated at the end: a triangle gives k = 4 and three edges, while points
    // on a line run there and back and give k = 3.
    if (k < 4) return; // all points on one line
    for (size_t i = 0; i + 1 < k; ++i) m_hull.push_back({hull[i], hull[i + 1]});
}

void Triangulator::Free()
{
    m_points.clear();
    m_raw.clear();
    m_cells.clear();
    m_triangles.clear();
    m_hull.clear();
}

} // namespace Zeichna
