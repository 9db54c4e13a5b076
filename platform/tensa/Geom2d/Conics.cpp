/*
 * Each focus lies sqrt(a² - b²) from the centre along the placement's X direction, so radii 5 and
 * 3 put the foci 4 away.
 */
#include "platform/tensa/Geom2d/Ellipse.h"

#include <cmath>

namespace Geom2d {

gp::Pnt2d Ellipse::Focus1() const
{
    const double c = std::sqrt(MajorRadius() * MajorRadius() - MinorRadius() * MinorRadius());
    return gp::Pnt2d(Location().XY() + Position().XDirection().XY() * c);
}

gp::Pnt2d Ellipse::Focus2() const
{
    const double c = std::sqrt(MajorRadius() * MajorRadius() - MinorRadius() * MinorRadius());
    return gp::Pnt2d(Location().XY() - Position().XDirection().XY() * c);
}

} // namespace Geom2d
