/*
 * Holds an arc, or an elliptical arc when m_pEllipse is set, and keeps what is derived from it in
 * step. A setter stores a changed value and calls PropertyChanged, which drops m_pSegment and the
 * bounds if the shape is affected and then informs the base class. The two ellipse setters drop
 * them directly and send no report. DxfOut picks the kind of output object by whether an ellipse
 * is present.
 */
#include "zeichna/entities/DxfArc.h"

#include "platform/tensa/Angle.h"
#include "zeichna/entities/DxfOutCurveObjects.h"
#include "zeichna/entities/PlaneOfNormal.h"

#include <cmath>
#include <new>

namespace Zeichna {

FW_IMPLEMENT_SERIAL(CDxfArc, CDxfObject, fw::VERSIONABLE_SCHEMA | 0)

namespace {

using V3f = Tensa::Vector3f;

constexpr double kTwoPi = 6.283185307179586;

// Exact comparison without a tolerance, so even the smallest move counts as a change.
bool Same(const V3f& a, const V3f& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

} // namespace

CDxfArc::CDxfArc() = default;

// Angles are in radians and stored as given, without the AdjustAngle step of the setters; the
// normal is brought to unit length.
CDxfArc::CDxfArc(const V3f& centre, float radius, double start, double end, const V3f& normal, float thickness)
    : m_center(centre), m_fRadius(radius), m_dStartAngle(start), m_dEndAngle(end), m_normal(normal),
      m_fThickness(thickness)
{
    m_normal.Normalize();
}

// The ellipse is copied into an object of its own. The segment is left out, since it can be
// derived again from the copied values.
CDxfArc::CDxfArc(const CDxfArc& other)
    : CDxfObject(other), m_center(other.m_center), m_fRadius(other.m_fRadius), m_dStartAngle(other.m_dStartAngle),
      m_dEndAngle(other.m_dEndAngle), m_normal(other.m_normal), m_fThickness(other.m_fThickness),
      m_fLeftWidth(other.m_fLeftWidth), m_fRightWidth(other.m_fRightWidth), m_fDimTextHeight(other.m_fDimTextHeight),
      m_fDimArrowLength(other.m_fDimArrowLength),
      m_pEllipse(other.m_pEllipse ? new Tensa::Ellipse2f(*other.m_pEllipse) : nullptr)
{}

CDxfArc& CDxfArc::operator=(const CDxfArc& other)
{
    if (this == &other) return *this;
    CDxfObject::operator=(other);
    m_center = other.m_center;
    m_fRadius = other.m_fRadius;
    m_dStartAngle = other.m_dStartAngle;
    m_dEndAngle = other.m_dEndAngle;
    m_normal = other.m_normal;
    m_fThickness = other.m_fThickness;
    m_fLeftWidth = other.m_fLeftWidth;
    m_fRightWidth = other.m_fRightWidth;
    m_fDimTextHeight = other.m_fDimTextHeight;
    m_fDimArrowLength = other.m_fDimArrowLength;
    // The ellipse follows the source in all cases: removed, overwritten in place, or newly made.
    if (!other.m_pEllipse)
        m_pEllipse.reset();
    else if (m_pEllipse)
        *m_pEllipse = *other.m_pEllipse;
    else
        m_pEllipse = std::make_unique<Tensa::Ellipse2f>(*other.m_pEllipse);
    // Belonged to the geometry just overwritten.
    m_pSegment.reset();
    return *this;
}

CDxfArc::~CDxfArc() = default;

double CDxfArc::GetTotalAngle() const
{
    double w = m_dEndAngle - m_dStartAngle;
    // An arc may run through angle zero: from 5.5 to 0.5 the difference is -5, and a full turn
    // makes it about 1.283. Only one turn is added, so the angles must lie less than a turn apart
    // when the end is the smaller. Equal angles give 0, not a full circle.
    if (w < 0.0) w += kTwoPi;
    return w;
}

bool CDxfArc::HasNormal() const
{
    return IsOwnNormal(m_normal);
}

void CDxfArc::SetThickness(float t)
{
    // An unchanged value returns early, here and in the setters below, so the segment and bounds
    // survive and no report goes out.
    if (t == m_fThickness) return;
    m_fThickness = t;
    PropertyChanged(PropThickness, 0);
}

void CDxfArc::SetCenter(const V3f& c)
{
    if (Same(c, m_center)) return;
    m_center = c;
    PropertyChanged(PropCenter, 0);
}

void CDxfArc::SetRadius(float r)
{
    if (r == m_fRadius) return;
    m_fRadius = r;
    PropertyChanged(PropRadius, 0);
}

void CDxfArc::SetStartAngle(double a)
{
    // Adjusted before the comparison, so that the value compared is the one that would be stored.
    a = Tensa::AdjustAngle(a);
    if (a == m_dStartAngle) return;
    m_dStartAngle = a;
    PropertyChanged(PropStartAngle, 0);
}

void CDxfArc::SetEndAngle(double a)
{
    a = Tensa::AdjustAngle(a);
    if (a == m_dEndAngle) return;
    m_dEndAngle = a;
    PropertyChanged(PropEndAngle, 0);
}

void CDxfArc::SetLeftWidth(float w)
{
    if (w == m_fLeftWidth) return;
    m_fLeftWidth = w;
    PropertyChanged(PropLeftWidth, 0);
}

void CDxfArc::SetRightWidth(float w)
{
    if (w == m_fRightWidth) return;
    m_fRightWidth = w;
    PropertyChanged(PropRightWidth, 0);
}

void CDxfArc::SetDimTextHeight(float h)
{
    if (h == m_fDimTextHeight) return;
    m_fDimTextHeight = h;
    PropertyChanged(PropDimTextHeight, 0);
}

void CDxfArc::SetDimArrowLength(float l)
{
    if (l == m_fDimArrowLength) return;
    m_fDimArrowLength = l;
    PropertyChanged(PropDimArrowLength, 0);
}

// Copies the ellipse, so the caller keeps its own. Null turns the entity back into a circular arc
// with the centre and radius it has at that moment.
void CDxfArc::SetEllipse(const Tensa::Ellipse2f* ellipse)
{
    // Nothing is reported, but the band and the extent follow the new shape.
    m_pSegment.reset();
    BoundsChanged();
    if (!ellipse) {
        m_pEllipse.reset();
        return;
    }
    if (m_pEllipse)
        *m_pEllipse = *ellipse;
    else
        m_pEllipse = std::make_unique<Tensa::Ellipse2f>(*ellipse);
    // The ellipse is flat, so the centre's z stays; the arc's radius takes the first of the two
    // radii.
    m_center.x = ellipse->center.x;
    m_center.y = ellipse->center.y;
    m_fRadius = ellipse->radius[0];
}

void CDxfArc::SetEllipseRadius(float a, float b)
{
    m_pSegment.reset();
    BoundsChanged();
    // A new ellipse starts at the arc's centre with its axes along x and y; one already there
    // keeps its centre and axes, and only its radii change.
    if (!m_pEllipse)
        m_pEllipse =
            std::make_unique<Tensa::Ellipse2f>(Tensa::Vector2f(m_center.x, m_center.y), Tensa::Vector2f(1.0f, 0.0f),
                                               Tensa::Vector2f(0.0f, 1.0f), 0.0f, 0.0f);
    m_pEllipse->radius[0] = a;
    m_pEllipse->radius[1] = b;
}

void CDxfArc::PropertyChanged(int id, uint64_t index)
{
    switch (id) {
    case PropCenter:
        // The ellipse holds its own copy of the centre and would stay behind if the arc moved. The
        // fall-through then drops the segment and bounds as for the other shape properties.
        if (m_pEllipse) m_pEllipse->center = Tensa::Vector2f(m_center.x, m_center.y);
        [[fallthrough]];
    case PropLeftWidth:
    case PropRightWidth:
    case PropNormal:
    case PropThickness:
    case PropRadius:
    case PropStartAngle:
    case PropEndAngle:
        m_pSegment.reset();
        BoundsChanged();
        break;
    // Dimension text height and arrow length end here: they are reported but leave segment and
    // bounds alone.
    default: break;
    }
    // Comes last, so the base class hears of the change when the stale segment is already gone.
    CDxfObject::PropertyChanged(id, index);
}

dxfout::EntityObject* CDxfArc::DxfOut() const
{
    // With std::nothrow a failed allocation gives null, which the caller has to expect.
    if (m_pEllipse) return new (std::nothrow) dxfout::EllipseObject(*this);
    return new (std::nothrow) dxfout::ArcObject(*this);
}

} // namespace Zeichna
