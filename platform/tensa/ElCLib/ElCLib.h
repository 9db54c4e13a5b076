#pragma once
// Parameters of points on the elementary curves of the plane: the inverse
// of their Value for a point on the curve.
#include "platform/tensa/gp/Ax.h"

namespace ElCLib {

// The angle of p in the circle's frame, in [0, 2π).
double CircleParameter(const gp::Ax22d& pos, const gp::Pnt2d& p);
// The ellipse parameter t of p (p = C + a·cos t·X + b·sin t·Y on the curve),
// in [0, 2π); for other points that of the ray from the centre once the
// frame is scaled to a unit circle.
double EllipseParameter(const gp::Ax22d& pos, double majorRadius, double minorRadius, const gp::Pnt2d& p);

} // namespace ElCLib
