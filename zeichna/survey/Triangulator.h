#pragma once
// Collects points that lie apart by a minimum distance in the plan, and
// triangulates them (Delaunay, in x and y) or finds their convex hull. The
// drawing turns the triangles and the hull into polylines.
#include "platform/tensa/Vector3.h"

#include <vector>

namespace Zeichna {

class Triangulator {
public:
    struct Triangle {
        int a, b, c; // counter-clockwise in the plan
    };
    struct Edge {
        int start, end;
    };

    // Empties the point list and keeps the distance and its square.
    void Init(float minDistance);
    // Appends the point unless a stored one lies closer in x and y or it has
    // no finite place in the plan; 1 when appended.
    int FindNearest(const Tensa::Vector3f& point);
    // Nothing for fewer than three points.
    void Triangulate(int flags);
    // The hull's edges, counter-clockwise; nothing for fewer than three points.
    void ConvexHull(int flags);
    void Free();

    const std::vector<Tensa::Vector3f>& GetPoints() const { return m_points; }
    const std::vector<Triangle>& GetTriangles() const { return m_triangles; }
    const std::vector<Edge>& GetHullEdges() const { return m_hull; }

private:
    float m_fMinDist = 0.0f;
    float m_fMinDist2 = 0.0f;
    std::vector<Tensa::Vector3f> m_points;
    std::vector<Triangle> m_triangles;
    std::vector<Edge> m_hull;
};

} // namespace Zeichna
