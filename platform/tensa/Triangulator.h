#pragma once
// Delaunay triangulation of points in the plane, in n log n: points are added
// in order of their distance from a seed triangle, each joined to the hull
// edges it sees, and edges whose opposite corner lies in the other
// triangle's circumcircle are flipped.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace Tensa {

// The exchange record of Triangulator::Triangulate. Arrays are new[]
// allocations the caller frees; an output may share the input's point list.
struct triangulateio {
    double* pointlist = nullptr; // x, y of each point
    int numberofpoints = 0;
    int* trianglelist = nullptr; // three point indices per triangle, counter-clockwise
    int numberoftriangles = 0;
};

// Triangles (three indices each, counter-clockwise with y up) of the Delaunay
// triangulation of n points given as x, y pairs. Points equal to one already
// taken and points that are not finite are left out; collinear input gives
// no triangle. False when the cancel test asked to stop (then no triangle).
bool DelaunayTriangles(const double* xy, size_t n, std::vector<int32_t>& triangles,
                       const std::function<bool()>& cancel = {});

class Triangulator {
public:
    // Asked between blocks of points; true stops the triangulation.
    void SetCancel(std::function<bool()> cancel) { m_cancel = std::move(cancel); }
    bool WasCancelled() const { return m_bCancelled; }

    // Reads in's points; out gets the point list of in and a new triangle
    // list. The third argument (verbose output) is not used.
    void Triangulate(triangulateio* in, triangulateio* out, bool verbose);

private:
    std::function<bool()> m_cancel;
    bool m_bCancelled = false;
};

} // namespace Tensa
