#pragma once
// The points where a line meets a B-spline surface.
#include "platform/tensa/Geom/BSplineSurface.h"
#include "platform/tensa/gp/Lin.h"

#include <vector>

namespace IntCurveSurface {

class IntersectionPoint {
public:
    IntersectionPoint() = default;
    IntersectionPoint(const gp::Pnt& p, double u, double v, double w) : m_p(p), m_u(u), m_v(v), m_w(w) {}
    const gp::Pnt& Pnt() const { return m_p; }
    // The surface parameters of the point.
    double U() const { return m_u; }
    double V() const { return m_v; }
    // The line parameter: the point is the line's location plus W times its direction.
    double W() const { return m_w; }

private:
    gp::Pnt m_p;
    double m_u = 0;
    double m_v = 0;
    double m_w = 0;
};

class Intersection {
public:
    Intersection();
    ~Intersection();
    Intersection(const Intersection&) = delete;
    Intersection& operator=(const Intersection&) = delete;

    // Takes a reference on the surface and prepares its pieces. A surface
    // changed afterwards (Transform) needs Initialize again.
    void Initialize(const util::ref_ptr<Geom::BSplineSurface>& surface);
    // Lets the surface go; Perform then fails.
    void Reset();
    // The points of the whole line (both directions from its location),
    // ordered by increasing W. A line along the surface gives none.
    void Perform(const gp::Lin& line);

    bool IsDone() const { return m_done; }
    int NbPoints() const { return static_cast<int>(m_points.size()); }
    // Point index, from 0 (the first point is the one of least W).
    const IntersectionPoint& Point(int index) const;

    struct Patch;

private:
    util::ref_ptr<Geom::BSplineSurface> m_surface;
    std::vector<Patch> m_patches;
    double m_scale = 0;
    bool m_done = false;
    std::vector<IntersectionPoint> m_points;
};

} // namespace IntCurveSurface
