#pragma once
// Collects points that lie apart by a minimum distance in the plan, and
// triangulates them (Delaunay, in x and y) or finds their convex hull. The
// drawing turns the triangles and the hull into polylines.
#include "platform/tensa/Vector3.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace Zeichna {

class CDxfDraw;

class Triangulator {
public:
    struct Triangle {
        int a, b, c; // counter-clockwise in the plan
    };
    struct Edge {
        int start, end;
    };

    // Empties the point lists and keeps the distance and its square.
    void Init(float minDistance);
    // Appends the point unless a stored one lies closer in x and y or it has
    // no finite place in the plan; 1 when appended.
    int FindNearest(const Tensa::Vector3f& point);
    // Gathers a point without any test; PrepareRawPoints thins them out.
    void AddRawPoint(const Tensa::Vector3f& point) { m_raw.push_back(point); }
    // Moves the raw points into the point list, the first in x order of
    // those closer than the distance kept. Nothing while points are stored.
    void PrepareRawPoints();
    // Nothing for fewer than three points. Mode 0 triangulates the stored
    // points, any other mode first takes the raw points in and hands the
    // points to the outside triangulator; both give the Delaunay triangles.
    void Triangulate(int mode);
    int GetMode() const { return m_nMode; }
    // Each triangle of the last Triangulate as a red closed polyline of one
    // new group, selected; the drawing's selection is cleared first. Nothing
    // without a drawing or after a cancelled triangulation.
    void AddTrianglesToDrawing(CDxfDraw* drawing) const;
    // Asked between blocks of points while triangulating; true stops it and
    // leaves no triangle.
    void SetCancel(std::function<bool()> cancel) { m_cancel = std::move(cancel); }
    bool WasCancelled() const { return m_bCancelled; }
    // The hull's edges, counter-clockwise; nothing for fewer than three points.
    void ConvexHull(int flags);
    void Free();

    const std::vector<Tensa::Vector3f>& GetPoints() const { return m_points; }
    const std::vector<Triangle>& GetTriangles() const { return m_triangles; }
    const std::vector<Edge>& GetHullEdges() const { return m_hull; }
    const std::vector<Tensa::Vector3f>& GetRawPoints() const { return m_raw; }

private:
    using CellKey = uint64_t;
    CellKey CellOf(float x, float y) const;
    static CellKey Key(int64_t cx, int64_t cy) { return (uint64_t(cx) << 32) ^ (uint64_t(cy) & 0xFFFFFFFFu); }
    int64_t CellIndex(float v) const;

    int m_nMode = 0;
    float m_fMinDist = 0.0f;
    float m_fMinDist2 = 0.0f;
    std::vector<Tensa::Vector3f> m_points;
    std::vector<Triangle> m_triangles;
    std::vector<Edge> m_hull;
    std::vector<Tensa::Vector3f> m_raw;
    // Stored points by cells of the distance's size: a closer point lies in
    // the same or a neighbouring cell.
    double m_dCellSize = 0.0;
    std::unordered_map<CellKey, std::vector<int>> m_cells;
    std::function<bool()> m_cancel;
    bool m_bCancelled = false;
};

} // namespace Zeichna
