/*
 * Holds the geometry of a circle that becomes an ellipse while it owns an ellipse record with its
 * own centre, axes and radii. Setters that report a change store the value first and then call
 * PropertyChanged, which carries a new centre over to the ellipse, drops the bounds and passes the
 * id to the base class; the others drop the bounds themselves. Points are computed in the object
 * coordinates of the normal and turned into world coordinates last, while world input goes back
 * through the transposed matrix.
 */
#include "zeichna/entities/DxfCircle.h"

#include "zeichna/entities/DxfOutCurveObjects.h"
#include "zeichna/entities/PlaneOfNormal.h"

#include <cmath>
#include <new>

namespace Zeichna {

FW_IMPLEMENT_SERIAL(CDxfCircle, CDxfObject, fw::VERSIONABLE_SCHEMA | 0)

namespace {

using V2f = Tensa::Vector2f;
using V3f = Tensa::Vector3f;

// Exact comparison, so even the smallest move through SetCenter is reported; SetWorldCenter uses a
// tolerance instead.
bool Same(const V3f& a, const V3f& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

} // namespace

CDxfCircle::CDxfCircle() = default;

CDxfCircle::CDxfCircle(const V3f& centre, float radius, const V3f& normal, float thickness)
    : m_center(centre), m_fRadius(radius), m_normal(normal), m_fThickness(thickness)
{
    m_normal.Normalize();
}

// The normal stays (0, 0, 1), and m_fRadius takes the first radius of the ellipse.
CDxfCircle::CDxfCircle(const Tensa::Ellipse2f& ellipse, float z)
    : m_center(ellipse.center.x, ellipse.center.y, z), m_fRadius(ellipse.radius[0]),
      m_pEllipse(std::make_unique<Tensa::Ellipse2f>(ellipse))
{}

// The ellipse is copied, not shared, since each circle owns its record and changes it in place.
CDxfCircle::CDxfCircle(const CDxfCircle& other)
    : CDxfObject(other), m_center(other.m_center), m_fRadius(other.m_fRadius), m_normal(other.m_normal),
      m_fThickness(other.m_fThickness), m_fLeftWidth(other.m_fLeftWidth), m_fRightWidth(other.m_fRightWidth),
      m_pEllipse(other.m_pEllipse ? new Tensa::Ellipse2f(*other.m_pEllipse) : nullptr)
{}

CDxfCircle& CDxfCircle::operator=(const CDxfCircle& other)
{
    if (this == &other) return *this;
    CDxfObject::operator=(other);
    m_center = other.m_center;
    m_fRadius = other.m_fRadius;
    m_normal = other.m_normal;
    m_fThickness = other.m_fThickness;
    m_fLeftWidth = other.m_fLeftWidth;
    m_fRightWidth = other.m_fRightWidth;
    if (!other.m_pEllipse)
        m_pEllipse.reset();
    else if (m_pEllipse)
        *m_pEllipse = *other.m_pEllipse;
    else
        m_pEllipse = std::make_unique<Tensa::Ellipse2f>(*other.m_pEllipse);
    BoundsChanged();
    return *this;
}

CDxfCircle::~CDxfCircle() = default;

bool CDxfCircle::HasNormal() const
{
    return IsOwnNormal(m_normal);
}

// Like the setters below, it returns early on an equal value, so setting the same number again
// neither drops the bounds nor reports a change.
void CDxfCircle::SetThickness(float t)
{
    if (t == m_fThickness) return;
    m_fThickness = t;
    PropertyChanged(PropThickness, 0);
}

void CDxfCircle::SetLeftWidth(float w)
{
    if (w == m_fLeftWidth) return;
    m_fLeftWidth = w;
    PropertyChanged(PropLeftWidth, 0);
}

void CDxfCircle::SetRightWidth(float w)
{
    if (w == m_fRightWidth) return;
    m_fRightWidth = w;
    PropertyChanged(PropRightWidth, 0);
}

// The member must be set before the call, because PropertyChanged copies m_center into the
// ellipse.
void CDxfCircle::SetCenter(const V3f& c)
{
    if (Same(c, m_center)) return;
    m_center = c;
    PropertyChanged(PropCenter, 0);
}

void CDxfCircle::SetRadius(float r)
{
    if (r == m_fRadius) return;
    m_fRadius = r;
    if (m_pEllipse) m_pEllipse->radius[0] = m_pEllipse->radius[1] = r;
    PropertyChanged(PropRadius, 0);
}

// Null keeps the centre and m_fRadius: after an ellipse with radii 3 and 2 it leaves a circle of
// radius 3. The elevation m_center.z is not touched in either case.
void CDxfCircle::SetEllipse(const Tensa::Ellipse2f* ellipse)
{
    // Nothing is reported, but the extent may change: the bounds go.
    BoundsChanged();
    if (!ellipse) {
        m_pEllipse.reset();
        return;
    }
    if (m_pEllipse)
        *m_pEllipse = *ellipse;
    else
        m_pEllipse = std::make_unique<Tensa::Ellipse2f>(*ellipse);
    m_center.x = ellipse->center.x;
    m_center.y = ellipse->center.y;
    m_fRadius = ellipse->radius[0];
}

void CDxfCircle::SetEllipseRadius(float r1, float r2)
{
    BoundsChanged();
    if (!m_pEllipse)
        m_pEllipse = std::make_unique<Tensa::Ellipse2f>(V2f(m_center.x, m_center.y), V2f(1.0f, 0.0f), V2f(0.0f, 1.0f),
                                                        0.0f, 0.0f);
    m_pEllipse->radius[0] = r1;
    m_pEllipse->radius[1] = r2;
}

// The ellipse's centre and the bounds are brought up to date before the base class hears of the
// change, so whatever it does finds matching data. Ids not listed go straight to the base class.
void CDxfCircle::PropertyChanged(int id, uint64_t index)
{
    switch (id) {
    case PropCenter:
        if (m_pEllipse) m_pEllipse->center = V2f(m_center.x, m_center.y);
        [[fallthrough]];
    case PropLeftWidth:
    case PropRightWidth:
    case PropNormal:
    case PropThickness:
    case PropRadius: BoundsChanged(); break;
    default: break;
    }
    CDxfObject::PropertyChanged(id, index);
}

Tensa::Matrix3f CDxfCircle::GetObjectToWorld() const
{
    return ObjectToWorld(m_normal);
}

V3f CDxfCircle::ToWorld(const V3f& p) const
{
    return HasNormal() ? GetObjectToWorld() * p : p;
}

// For an ellipse t is the curve parameter, not the angle seen from the centre. With centre (1, 1),
// radii 3 and 2 and axes along x and y, t = 0 gives (4, 1) and a quarter turn gives (1, 3). The
// sums run in double and are narrowed at the end.
V3f CDxfCircle::GetPoint(double t) const
{
    const double c = std::cos(t);
    const double s = std::sin(t);
    if (m_pEllipse) {
        const Tensa::Ellipse2f& e = *m_pEllipse;
        const double ca = c * e.radius[0];
        const double sb = s * e.radius[1];
        return V3f(static_cast<float>(m_center.x + ca * e.axis[0].x + sb * e.axis[1].x),
                   static_cast<float>(m_center.y + ca * e.axis[0].y + sb * e.axis[1].y), m_center.z);
    }
    return V3f(static_cast<float>(m_center.x + m_fRadius * c), static_cast<float>(m_center.y + m_fRadius * s),
               m_center.z);
}

V3f CDxfCircle::GetWorldPoint(double t) const
{
    return ToWorld(GetPoint(t));
}
V3f CDxfCircle::GetWorldCenter() const
{
    return ToWorld(m_center);
}

void CDxfCircle::SetWorldCenter(const V3f& p)
{
    // The transpose serves as the inverse, which needs a matrix with perpendicular axes of unit
    // length.
    const V3f c = HasNormal() ? GetObjectToWorld().TransposeTimes(p) : p;
    // Going through the matrix can leave rounding errors, so a shift of at most 1e-4 in each
    // coordinate counts as no move.
    if (std::fabs(c.x - m_center.x) > 1e-4f || std::fabs(c.y - m_center.y) > 1e-4f ||
        std::fabs(c.z - m_center.z) > 1e-4f) {
        m_center = c;
        PropertyChanged(PropCenter, 0);
    }
}

// The directions of the ellipse's axes are left out. Centre (5, 5) with radii 3 and 2 gives (2, 7)
// here and (8, 3) from GetP2.
V3f CDxfCircle::GetP1() const
{
    const float r1 = m_pEllipse ? m_pEllipse->radius[0] : m_fRadius;
    const float r2 = m_pEllipse ? m_pEllipse->radius[1] : m_fRadius;
    return ToWorld(V3f(m_center.x - r1, m_center.y + r2, m_center.z));
}

V3f CDxfCircle::GetP2() const
{
    const float r1 = m_pEllipse ? m_pEllipse->radius[0] : m_fRadius;
    const float r2 = m_pEllipse ? m_pEllipse->radius[1] : m_fRadius;
    return ToWorld(V3f(m_center.x + r1, m_center.y - r2, m_center.z));
}

// The corners may come in either order, as the radii use absolute differences. Without an own
// normal, (2, 7) and (8, 3) give centre (5, 5) and radii 3 and 2, hence an ellipse; (2, 8) and (8,
// 2) give 3 twice, hence a plain circle, and an old ellipse record is dropped.
void CDxfCircle::Set2P(const V3f& p1, const V3f& p2)
{
    V3f c((p1.x + p2.x) * 0.5f, (p1.y + p2.y) * 0.5f, (p1.z + p2.z) * 0.5f);
    if (HasNormal()) c = GetObjectToWorld().TransposeTimes(c);
    m_center = c;
    m_fRadius = std::fabs(p2.x - p1.x) * 0.5f;
    const float ry = std::fabs(p2.y - p1.y) * 0.5f;
    if (std::fabs(ry - m_fRadius) > 1e-5f) {
        const Tensa::Ellipse2f e(V2f(c.x, c.y), V2f::UNIT_X, V2f::UNIT_Y, m_fRadius, ry);
        if (m_pEllipse)
            *m_pEllipse = e;
        else
            m_pEllipse = std::make_unique<Tensa::Ellipse2f>(e);
    } else {
        m_pEllipse.reset();
    }
    // Nothing is reported; the bounds follow the new extent.
    BoundsChanged();
}

// Null comes back when there is no memory for the object, so the result needs a test before use.
dxfout::EntityObject* CDxfCircle::DxfOut() const
{
    if (m_pEllipse) return new (std::nothrow) dxfout::EllipseObject(*this);
    return new (std::nothrow) dxfout::CircleObject(*this);
}

} // namespace Zeichna
