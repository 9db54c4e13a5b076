/*
 * Builds the circle, ellipse and arc objects for output from the drawing's own entities, copying
 * the geometry so that it can be transformed without touching the source. Circles and arcs keep
 * their centre in the coordinates of their extrusion plane, so a transformation must go to world
 * and back into the new plane. Ellipses hold centre and major axis in world coordinates and are
 * transformed directly. An ellipse can also be broken into points for use as a polyline.
 */
#include "zeichna/entities/DxfOutCurveObjects.h"

#include "platform/tensa/Angle.h"
#include "platform/tensa/Matrix3.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfCircle.h"

#include <algorithm>
#include <cmath>

namespace Zeichna::dxfout {

namespace {

using V3d = Tensa::Vector3d;
using V3f = Tensa::Vector3f;

constexpr double kTwoPi = 6.283185307179586;
// The step of the drawing's own arc-to-polyline conversion [rad].
constexpr double kSampleStep = 0.09;

// Second radius over first, so radii 4 and 2 give 0.5. A first radius near zero yields a large
// fixed ratio instead of a division by zero.
double AxisRatio(const Tensa::Ellipse2f& e)
{
    return e.radius[0] < 1e-5f ? 100000.0 : static_cast<double>(e.radius[1]) / e.radius[0];
}

// Carries points of the plane of an extrusion through t into the plane of
// the extrusion's image: to world, through t, back into object coordinates.
class PlaneCarrier {
public:
    // The order matters: the source axes come from the old extrusion, which is then overwritten in
    // the caller with its image, from which the target axes are built. The transformation is held
    // by reference and must outlive the carrier.
    PlaneCarrier(const Tensa::AffineTransformation3d& t, V3f& extrusion) : m_t(t)
    {
        if (!IsDefaultExtrusion(extrusion)) m_from.ArbAxis(V3d(extrusion));
        extrusion = V3f(t.TransformVector(V3d(extrusion)));
        if (!IsDefaultExtrusion(extrusion)) m_to.ArbAxis(V3d(extrusion));
    }
    // The transpose serves as the inverse, as it does for a matrix of perpendicular unit axes.
    V3d Point(const V3d& p) const { return m_to.TransposeTimes(m_t.Transform(m_from * p)); }
    V3d Direction(const V3d& v) const { return m_to.TransposeTimes(m_t.TransformVector(m_from * v)); }

private:
    const Tensa::AffineTransformation3d& m_t;
    Tensa::Matrix3d m_from;
    Tensa::Matrix3d m_to;
};

} // namespace

CircleObject::CircleObject(const CDxfCircle& circle)
    : EntityObject(KindCircle, "CIRCLE", circle), m_center(circle.GetCenter()), m_fRadius(circle.GetRadius()),
      m_fThickness(circle.GetThickness()), m_extrusion(circle.GetNormal())
{}

// Moves the centre and extrusion only; radius and thickness keep their values.
void CircleObject::Transform(const Tensa::AffineTransformation3d& t)
{
    // In single precision, as the circle keeps its plane.
    Tensa::Matrix3f from, to;
    if (!IsDefaultExtrusion(m_extrusion)) from.ArbAxis(m_extrusion);
    const V3f p(t.Transform(V3d(from * m_center)));
    m_extrusion = V3f(t.TransformVector(V3d(m_extrusion)));
    if (!IsDefaultExtrusion(m_extrusion)) to.ArbAxis(m_extrusion);
    m_center = to.TransposeTimes(p);
}

EllipseObject::EllipseObject(const CDxfArc& arc)
    : EntityObject(KindEllipse, "ELLIPSE", arc), m_center(arc.GetWorldCenter()),
      m_majorAxis(arc.GetWorldAxisPoint() - arc.GetWorldCenter()),
      m_dRatio(arc.GetEllipse() ? AxisRatio(*arc.GetEllipse()) : 1.0), m_dStart(arc.GetStartAngle()),
      m_dEnd(arc.GetEndAngle()), m_fThickness(arc.GetThickness()), m_extrusion(arc.GetNormal())
{}

// A closed ellipse runs from 0 to a full turn, with the point at parameter 0 marking the end of
// the major axis.
EllipseObject::EllipseObject(const CDxfCircle& ellipse)
    : EntityObject(KindEllipse, "ELLIPSE", ellipse), m_center(ellipse.GetWorldCenter()),
      m_majorAxis(ellipse.GetWorldPoint(0.0) - ellipse.GetWorldCenter()),
      m_dRatio(ellipse.GetEllipse() ? AxisRatio(*ellipse.GetEllipse()) : 1.0), m_dStart(0.0), m_dEnd(kTwoPi),
      m_fThickness(ellipse.GetThickness()), m_extrusion(ellipse.GetNormal())
{}

// The axis and extrusion are directions, so they go through without the translation. The ratio and
// both angles stay as they are, being relative to the major axis.
void EllipseObject::Transform(const Tensa::AffineTransformation3d& t)
{
    m_center = V3f(t.Transform(V3d(m_center)));
    m_majorAxis = V3f(t.TransformVector(V3d(m_majorAxis)));
    m_extrusion = V3f(t.TransformVector(V3d(m_extrusion)));
}

std::vector<V3d> EllipseObject::SamplePoints() const
{
    // The minor axis lies across the major one in the plane of the extrusion.
    V3d normal(m_extrusion);
    // With a unit normal, the cross product below has the length of the major axis, so the ratio
    // alone sets the minor one.
    normal.Normalize();
    const V3d major(m_majorAxis);
    const V3d minor = normal.Cross(major) * m_dRatio;
    double sweep = m_dEnd - m_dStart;
    // An infinite or undefined sweep would make the conversion to a step count undefined, so no
    // points are returned.
    if (!std::isfinite(sweep)) return {};
    // An end at or before the start wraps round: from 5.5 to 0.5 the sweep is -5.0, which becomes
    // about 1.283. Equal angles give a full turn.
    if (sweep <= 0.0) sweep = std::fmod(sweep, kTwoPi) + kTwoPi;
    sweep = std::min(sweep, kTwoPi);
    // A full turn needs 6.283 / 0.09, rounded up to 70 steps and thus 71 points. Even the shortest
    // arc gets two steps.
    const int steps = std::max(2, static_cast<int>(std::ceil(sweep / kSampleStep)));
    std::vector<V3d> points;
    points.reserve(static_cast<size_t>(steps) + 1);
    const V3d centre(m_center);
    for (int i = 0; i <= steps; ++i) {
        // Each angle is worked out from the start, so rounding errors do not add up along the
        // curve.
        const double t = m_dStart + sweep * i / steps;
        points.push_back(centre + major * std::cos(t) + minor * std::sin(t));
    }
    return points;
}

ArcObject::ArcObject(const CDxfArc& arc)
    : EntityObject(KindArc, "ARC", arc), m_center(arc.GetCenter()), m_fRadius(arc.GetRadius()),
      m_dStart(arc.GetStartAngle()), m_dEnd(arc.GetEndAngle()), m_fThickness(arc.GetThickness()),
      m_extrusion(arc.GetNormal())
{}

void ArcObject::Transform(const Tensa::AffineTransformation3d& t)
{
    // Must come before the lines below, as building the carrier also replaces the extrusion.
    const PlaneCarrier carry(t, m_extrusion);
    m_center = V3f(carry.Point(V3d(m_center)));
    // The angles are carried as directions in the plane and measured again there: a quarter turn
    // about the default extrusion takes a start of 0 to (0, 1), which is pi/2.
    const V3d s = carry.Direction(V3d(std::cos(m_dStart), std::sin(m_dStart), 0.0));
    const V3d e = carry.Direction(V3d(std::cos(m_dEnd), std::sin(m_dEnd), 0.0));
    m_dStart = Tensa::AdjustAngle(std::atan2(s.y, s.x));
    m_dEnd = Tensa::AdjustAngle(std::atan2(e.y, e.x));
}

} // namespace Zeichna::dxfout
