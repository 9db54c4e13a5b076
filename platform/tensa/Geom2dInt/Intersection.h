#pragma once
// Every point where two plane curves meet, with its parameter on each curve
// and where it lies on each: at the start, inside or at the end. Lines,
// circles and their pieces meet in closed form; ellipses, B-splines and
// mixed pairs by subdivision with Newton refinement. Trimmed curves keep
// their ranges; an unbounded line is searched over the other curve's extent.
#include "platform/tensa/Geom2d/Curve.h"

#include <vector>

namespace Geom2dInt {

// Where an intersection lies on one curve.
enum Position { PositionHead = 0, PositionMiddle = 1, PositionEnd = 2 };

struct IntersectionPoint {
    gp::Pnt2d point;
    double param1 = 0;
    double param2 = 0;
    Position position1 = PositionMiddle;
    Position position2 = PositionMiddle;
};

class Intersection {
public:
    Intersection() = default;
    Intersection(const Geom2d::Curve& c1, const Geom2d::Curve& c2, double tolInter, double tol)
    {
        Perform(c1, c2, tolInter, tol);
    }

    // tolInter bounds the refinement of parameters; tol is the distance at
    // which two points count as one (and a point as a curve's end).
    void Perform(const Geom2d::Curve& c1, const Geom2d::Curve& c2, double tolInter, double tol);

    bool IsDone() const { return m_done; }
    int NbPoints() const { return static_cast<int>(m_points.size()); }
    // Point n, from 1; throws std::out_of_range outside 1..NbPoints.
    const IntersectionPoint& Point(int n) const;

private:
    bool m_done = false;
    std::vector<IntersectionPoint> m_points;
};

} // namespace Geom2dInt
