/*
 * Working copies behind the property grid rows for circles, arcs and their elliptic forms. Each
 * constructor reads the entity into plain fields; GetValue and SetValue then convert between those
 * fields and a grid item, chosen by numeric row id, with the item data picking x, y or z.
 * OnValueChanged stores the typed value through SetValue and recomputes the fields that depend on
 * it, and Apply sends the result to the entity. Lengths are held in drawing units and multiplied
 * by the settings' length factor for display; angles are held in radians and shown in degrees. The
 * elliptic classes route ids 100018 to 100022 to TempEllipse and all others to their circle or arc
 * base.
 */
#include "zeichna/propui/CircleProxies.h"

#include "platform/tensa/Angle.h"
#include "platform/tensa/Matrix3.h"
#include "platform/tensa/Units.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfCircle.h"

#include <algorithm>
#include <cmath>

namespace Zeichna {

namespace {

constexpr double kPi = 3.141592653589793;
using Tensa::kRadToDeg;

// Displayed length per drawing unit: values are multiplied by it on the way to the grid and
// divided by it on the way back. It is fetched on each call, so no field here holds a scaled
// length.
double LengthFactor()
{
    return g_LibSettings.GetLengthFactor();
}

// Index 0 is x, 1 is y, and every other value gives z, so an unexpected item data cannot reach
// outside the vector.
float& Component(Tensa::Vector3f& v, uint64_t c)
{
    return c == 0 ? v.x : c == 1 ? v.y : v.z;
}
float Component(const Tensa::Vector3f& v, uint64_t c)
{
    return c == 0 ? v.x : c == 1 ? v.y : v.z;
}

// The tolerance is absolute and inclusive, whatever the size of the values. A NaN on either side
// compares as different.
bool Near(double a, double b, double tolerance)
{
    return std::fabs(a - b) <= tolerance;
}

} // namespace

// --- circles ---

PropertiesDlgModel::TempCircle::TempCircle(CDxfCircle* circle) : TempObj(circle)
{
    m_centre = circle->GetWorldCenter();
    m_fRadius = circle->GetRadius();
    m_fDiameter = 2.0f * m_fRadius;
    m_fCircumference = float(2.0 * double(m_fRadius) * kPi);
    m_fLeftWidth = circle->GetLeftWidth();
    m_fRightWidth = circle->GetRightWidth();
    m_fTotalWidth = m_fLeftWidth + m_fRightWidth;
}

CDxfCircle* PropertiesDlgModel::TempCircle::Circle() const
{
    // The cast holds because the constructor accepts nothing but a CDxfCircle.
    return static_cast<CDxfCircle*>(m_pEntity);
}

// Decides row by row whether two proxies agree. A proxy of another kind shares only the base rows,
// so those go to TempObj.
bool PropertiesDlgModel::TempCircle::IsEqual(const TempObj& other, int id, uint64_t data) const
{
    const auto* circle = dynamic_cast<const TempCircle*>(&other);
    if (!circle) return TempObj::IsEqual(other, id, data);
    switch (id) {
    case 2400:
        // The normal has no copy in the proxy; it is read from the entity here and in GetValue.
        return Near(Component(Circle()->GetNormal(), data), Component(circle->Circle()->GetNormal(), data), 1e-5);
    case 2402: return Near(Component(m_centre, data), Component(circle->m_centre, data), 1e-5);
    case 2403:
    case 2404:
    // Radius, diameter and circumference all follow from the radius, so one comparison answers for
    // the three rows, with the tolerance applied to the radius.
    case 2405: return Near(m_fRadius, circle->m_fRadius, 1e-5);
    default: return TempObj::IsEqual(other, id, data);
    }
}

void PropertiesDlgModel::TempCircle::GetValue(PropGridItem& item, const CDxfDraw* draw) const
{
    const double factor = LengthFactor();
    switch (item.GetID()) {
    // A normal is a direction, so it is shown without the length factor.
    case 2400: item.SetDouble(double(Component(Circle()->GetNormal(), item.GetItemData()))); break;
    case 2402: item.SetDouble(double(Component(m_centre, item.GetItemData())) * factor); break;
    case 2403: item.SetDouble(double(m_fRadius) * factor); break;
    case 2404: item.SetDouble(double(m_fDiameter) * factor); break;
    case 2405: item.SetDouble(double(m_fCircumference) * factor); break;
    default: TempObj::GetValue(item, draw);
    }
}

// Stores just the one field named by the id. Diameter and circumference edits reach the radius,
// which is what Apply writes, through OnValueChanged.
void PropertiesDlgModel::TempCircle::SetValue(const PropGridItem& item, CDxfDraw* draw)
{
    const float value = float(item.GetDouble() / LengthFactor());
    switch (item.GetID()) {
    // The normal is display only, so a value for it is dropped.
    case 2400: break;
    case 2402: Component(m_centre, item.GetItemData()) = value; break;
    case 2403: m_fRadius = value; break;
    case 2404: m_fDiameter = value; break;
    case 2405: m_fCircumference = value; break;
    default: TempObj::SetValue(item, draw);
    }
}

// The three ranges describe the same circles: a radius of 1e-4 to 1e4, doubled for the diameter
// and multiplied by 2 pi for the circumference. Change them together.
bool PropertiesDlgModel::TempCircle::Validate(PropGridItem& item) const
{
    const double factor = LengthFactor();
    switch (item.GetID()) {
    case 2403: return CheckDoubleRange(item, factor, 1e-4, 1e4);
    case 2404: return CheckDoubleRange(item, factor, 2e-4, 2e4);
    case 2405: return CheckDoubleRange(item, factor, 0.0006283185307179586, 62831.853071795864);
    default: return TempObj::Validate(item);
    }
}

int PropertiesDlgModel::TempCircle::OnValueChanged(PropGridItem& item)
{
    switch (item.GetID()) {
    case 2403:
        // SetValue does not touch the drawing for the three size rows, so a null pointer is enough
        // here.
        SetValue(item, nullptr);
        m_fDiameter = 2.0f * m_fRadius;
        m_fCircumference = float(2.0 * double(m_fRadius) * kPi);
        return 1;
    case 2404:
        SetValue(item, nullptr);
        m_fRadius = m_fDiameter / 2.0f;
        m_fCircumference = float(double(m_fDiameter) * kPi);
        return 1;
    // Works back from the circumference: 10 gives a diameter of about 3.1831 and a radius of about
    // 1.5915.
    case 2405:
        SetValue(item, nullptr);
        m_fDiameter = float(double(m_fCircumference) / kPi);
        m_fRadius = m_fDiameter / 2.0f;
        return 1;
    default: return TempObj::OnValueChanged(item);
    }
}

void PropertiesDlgModel::TempCircle::Apply()
{
    CDxfCircle* circle = Circle();
    circle->SetWorldCenter(m_centre);
    circle->SetRadius(m_fRadius);
    circle->SetLeftWidth(m_fLeftWidth);
    circle->SetRightWidth(m_fRightWidth);
}

// --- circular arcs ---

PropertiesDlgModel::TempArc::TempArc(CDxfArc* arc) : TempObj(arc)
{
    m_centre = arc->GetWorldCenter();
    m_start = arc->GetWorldStartPoint();
    m_end = arc->GetWorldEndPoint();
    m_fRadius = arc->GetRadius();
    m_dStartAngle = arc->GetStartAngle();
    m_dEndAngle = arc->GetEndAngle();
    m_fArrowLength = arc->GetDimArrowLength();
    m_fLeftWidth = arc->GetLeftWidth();
    m_fRightWidth = arc->GetRightWidth();
    m_fTotalWidth = m_fLeftWidth + m_fRightWidth;
    // Needs the radius and both angles, so it comes after they are read. The end points were taken
    // from the entity and are not recomputed until an edit.
    UpdateSweep();
}

CDxfArc* PropertiesDlgModel::TempArc::Arc() const
{
    return static_cast<CDxfArc*>(m_pEntity);
}

void PropertiesDlgModel::TempArc::UpdateSweep()
{
    m_dSweep = m_dEndAngle - m_dStartAngle;
    // An arc that passes through angle zero has an end below its start: 330 to 30 degrees gives
    // -300, and one added turn makes it 60. One turn is enough as long as the angles lie less than
    // a full turn apart. Equal angles give a sweep of 0, not a full circle.
    if (m_dSweep < 0.0) m_dSweep += 2.0 * kPi;
    m_fArcLength = float(double(m_fRadius) * m_dSweep);
}

// Recomputes both end points from centre, radius and angles, so those must be up to date before
// the call.
void PropertiesDlgModel::TempArc::UpdatePoints()
{
    const CDxfArc* arc = Arc();
    Tensa::Matrix3f m;
    const bool plane = arc->HasNormal();
    if (plane) m.ArbAxis(arc->GetNormal());
    // The angles are measured in the arc's own plane while m_centre is in world coordinates. The
    // transpose, which is the inverse of a rotation, takes the centre into that plane; the points
    // are built there and turned back into world coordinates below.
    const Tensa::Vector3f c = plane ? m.TransposeTimes(m_centre) : m_centre;
    const double r = m_fRadius;
    m_start = {float(c.x + r * std::cos(m_dStartAngle)), float(c.y + r * std::sin(m_dStartAngle)), c.z};
    m_end = {float(c.x + r * std::cos(m_dEndAngle)), float(c.y + r * std::sin(m_dEndAngle)), c.z};
    if (plane) {
        m_start = m * m_start;
        m_end = m * m_end;
    }
}

bool PropertiesDlgModel::TempArc::IsEqual(const TempObj& other, int id, uint64_t data) const
{
    const auto* arc = dynamic_cast<const TempArc*>(&other);
    if (!arc) return TempObj::IsEqual(other, id, data);
    switch (id) {
    case 2300: return Near(Component(Arc()->GetNormal(), data), Component(arc->Arc()->GetNormal(), data), 1e-5);
    case 2302: return Near(Component(m_centre, data), Component(arc->m_centre, data), 1e-5);
    case 2303: return m_fRadius == arc->m_fRadius;
    // Angles are compared in radians, so 1e-4 is about 0.006 degrees.
    case 2304: return Near(m_dStartAngle, arc->m_dStartAngle, 1e-4);
    case 2305: return Near(m_dEndAngle, arc->m_dEndAngle, 1e-4);
    case 2306: return Near(m_dSweep, arc->m_dSweep, 1e-4);
    case 2307: return Near(m_fArcLength, arc->m_fArcLength, 1e-5);
    case 2308: return Near(Component(m_start, data), Component(arc->m_start, data), 1e-5);
    case 2309: return Near(Component(m_end, data), Component(arc->m_end, data), 1e-5);
    default: return TempObj::IsEqual(other, id, data);
    }
}

void PropertiesDlgModel::TempArc::GetValue(PropGridItem& item, const CDxfDraw* draw) const
{
    const double factor = LengthFactor();
    const uint64_t c = item.GetItemData();
    switch (item.GetID()) {
    case 2300: item.SetDouble(double(Component(Arc()->GetNormal(), c))); break;
    case 2302: item.SetDouble(double(Component(m_centre, c)) * factor); break;
    case 2303: item.SetDouble(double(m_fRadius) * factor); break;
    case 2304: item.SetDouble(m_dStartAngle * kRadToDeg); break;
    case 2305: item.SetDouble(m_dEndAngle * kRadToDeg); break;
    case 2306: item.SetDouble(m_dSweep * kRadToDeg); break;
    case 2307: item.SetDouble(double(m_fArcLength) * factor); break;
    case 2308: item.SetDouble(double(Component(m_start, c)) * factor); break;
    case 2309: item.SetDouble(double(Component(m_end, c)) * factor); break;
    default: TempObj::GetValue(item, draw);
    }
}

void PropertiesDlgModel::TempArc::SetValue(const PropGridItem& item, CDxfDraw* draw)
{
    // Stores one field and leaves sweep, arc length and end points as they were; OnValueChanged
    // brings them up to date.
    const double factor = LengthFactor();
    switch (item.GetID()) {
    case 2302: Component(m_centre, item.GetItemData()) = float(item.GetDouble() / factor); break;
    case 2303: m_fRadius = float(item.GetDouble() / factor); break;
    // Typed degrees become radians before the angle is adjusted, since UpdateSweep and the sine
    // and cosine calls work in radians.
    case 2304: m_dStartAngle = Tensa::AdjustAngle(item.GetDouble() / kRadToDeg); break;
    case 2305: m_dEndAngle = Tensa::AdjustAngle(item.GetDouble() / kRadToDeg); break;
    // Shown only: they follow from the values above.
    case 2300:
    case 2306:
    case 2307:
    case 2308:
    case 2309: break;
    default: TempObj::SetValue(item, draw);
    }
}

bool PropertiesDlgModel::TempArc::Validate(PropGridItem& item) const
{
    if (item.GetID() == 2303) return CheckDoubleRange(item, LengthFactor(), 1e-4, 1e4);
    return TempObj::Validate(item);
}

int PropertiesDlgModel::TempArc::OnValueChanged(PropGridItem& item)
{
    switch (item.GetID()) {
    // Moving the centre changes neither sweep nor arc length, only the end points, which are
    // recomputed after the switch.
    case 2302: SetValue(item, nullptr); break;
    case 2303:
        SetValue(item, nullptr);
        // The angles are unchanged, so the stored sweep still holds and only the length scales:
        // radius 2 with a 60 degree sweep gives about 2.094.
        m_fArcLength = float(double(m_fRadius) * m_dSweep);
        break;
    case 2304:
    case 2305:
        SetValue(item, nullptr);
        UpdateSweep();
        break;
    default: return TempObj::OnValueChanged(item);
    }
    // Runs last because it reads the centre, radius and angles stored above. Rows left to the base
    // return earlier and skip it.
    UpdatePoints();
    return 1;
}

// Sweep, arc length and end points are not written, as they follow from the centre, radius and
// angles.
void PropertiesDlgModel::TempArc::Apply()
{
    CDxfArc* arc = Arc();
    arc->SetDimArrowLengthMode(m_nArrowLengthMode);
    arc->SetWorldCenter(m_centre);
    arc->SetStartAngle(m_dStartAngle);
    arc->SetEndAngle(m_dEndAngle);
    arc->SetRadius(m_fRadius);
    arc->SetLeftWidth(m_fLeftWidth);
    arc->SetRightWidth(m_fRightWidth);
    arc->SetDimArrowLength(m_fArrowLength);
}

// --- the ellipse part ---

PropertiesDlgModel::TempEllipse::TempEllipse(const Tensa::Ellipse2f* ellipse, const Tensa::Vector3f* normal)
    : m_pEllipse(ellipse), m_pNormal(normal)
{
    // Raises zero or tiny radii to 1e-5, so the division for the ratio never meets a zero major
    // semi-axis. Radii of 0 and 4 give a ratio of 0.0000025.
    const float r0 = std::max(ellipse->radius[0], 1e-5f);
    const float r1 = std::max(ellipse->radius[1], 1e-5f);
    m_fMajor = std::max(r0, r1);
    m_fMinor = std::min(r0, r1);
    UpdateEllipse(true);
}

void PropertiesDlgModel::TempEllipse::UpdateEllipse(bool ratioFromAxes)
{
    if (ratioFromAxes)
        m_fRatio = m_fMinor / m_fMajor;
    else
        m_fMinor = m_fMajor * m_fRatio;
    // The entity's own radii, not the edited ones, decide which axis is the major one, so an edit
    // cannot swap the directions. With equal radii the second axis counts as major. ApplyRadii
    // makes the same test, and the two must agree.
    const bool firstIsMajor = m_pEllipse->radius[0] > m_pEllipse->radius[1];
    const Tensa::Vector2f& a = m_pEllipse->axis[firstIsMajor ? 0 : 1];
    const Tensa::Vector2f& b = m_pEllipse->axis[firstIsMajor ? 1 : 0];
    m_majorAxis = {m_fMajor * a.x, m_fMajor * a.y, 0.0f};
    m_minorAxis = {m_fMinor * b.x, m_fMinor * b.y, 0.0f};
    const Tensa::Vector3f& n = *m_pNormal;
    // The axes are two-dimensional, in the entity's plane. For a normal along +z that plane
    // already matches world x and y, so the rotation is left out.
    if (std::fabs(n.x) > 1e-5f || std::fabs(n.y) > 1e-5f || std::fabs(n.z - 1.0f) > 1e-5f) {
        Tensa::Matrix3f m;
        m.ArbAxis(n);
        m_majorAxis = m * m_majorAxis;
        m_minorAxis = m * m_minorAxis;
    }
}

// Callers check IsEllipseId first, so the default case stands for 100022, the minor axis vector.
// The same holds in GetEllipseValue.
bool PropertiesDlgModel::TempEllipse::IsEllipseEqual(const TempEllipse& other, int id, uint64_t data) const
{
    switch (id) {
    case 100018: return Near(m_fMajor, other.m_fMajor, 1e-5);
    case 100019: return Near(m_fMinor, other.m_fMinor, 1e-5);
    case 100020: return Near(m_fRatio, other.m_fRatio, 1e-4);
    case 100021: return Near(Component(m_majorAxis, data), Component(other.m_majorAxis, data), 1e-5);
    default: return Near(Component(m_minorAxis, data), Component(other.m_minorAxis, data), 1e-5);
    }
}

void PropertiesDlgModel::TempEllipse::GetEllipseValue(PropGridItem& item) const
{
    const double factor = LengthFactor();
    switch (item.GetID()) {
    case 100018: item.SetDouble(double(m_fMajor) * factor); break;
    case 100019: item.SetDouble(double(m_fMinor) * factor); break;
    case 100020: item.SetDouble(double(m_fRatio)); break;
    case 100021: item.SetDouble(double(Component(m_majorAxis, item.GetItemData())) * factor); break;
    default: item.SetDouble(double(Component(m_minorAxis, item.GetItemData())) * factor); break;
    }
}

void PropertiesDlgModel::TempEllipse::SetEllipseValue(const PropGridItem& item)
{
    const float value = float(item.GetDouble() / LengthFactor());
    switch (item.GetID()) {
    // Neither semi-axis passes the other.
    case 100018: m_fMajor = std::max(std::max(value, 1e-4f), m_fMinor); break;
    // With a major semi-axis of 5, typing 7 stores 5. In the same way a major value below the
    // minor one is raised to it. Both are kept at 1e-4 or more.
    case 100019: m_fMinor = std::min(std::max(value, 1e-4f), m_fMajor); break;
    // The ratio has no unit, so it is taken from the item without the length factor. The lower
    // bound keeps the minor semi-axis at 0.001 or more: with a major of 2 the ratio cannot go
    // below 0.0005.
    case 100020: m_fRatio = std::max(float(item.GetDouble()), 0.001f / m_fMajor); break;
    default: break;
    }
}

bool PropertiesDlgModel::TempEllipse::ValidateEllipse(PropGridItem& item) const
{
    switch (item.GetID()) {
    case 100018:
    case 100019: return CheckDoubleRange(item, LengthFactor(), 1e-4, 1e4);
    case 100020: return CheckDoubleRange(item, 1.0, 0.0, 1000.0);
    // The axis vectors are display only: SetEllipseValue ignores them, so there is nothing to
    // check.
    default: return true;
    }
}

// Editing a semi-axis makes the ratio follow; editing the ratio keeps the major semi-axis and
// makes the minor follow. The axis vectors are rebuilt in both cases. Other rows change nothing
// and return 0.
int PropertiesDlgModel::TempEllipse::OnEllipseChanged(PropGridItem& item)
{
    switch (item.GetID()) {
    case 100018:
    case 100019:
        SetEllipseValue(item);
        UpdateEllipse(true);
        return 1;
    case 100020:
        SetEllipseValue(item);
        UpdateEllipse(false);
        return 1;
    default: return 0;
    }
}

// Puts the semi-axes back in the order the entity stores them. For entity radii of 2 and 5 with
// the major edited to 6, first is 2 and second is 6.
void PropertiesDlgModel::TempEllipse::ApplyRadii(float& first, float& second) const
{
    const bool firstIsMajor = m_pEllipse->radius[0] > m_pEllipse->radius[1];
    first = firstIsMajor ? m_fMajor : m_fMinor;
    second = firstIsMajor ? m_fMinor : m_fMajor;
}

// --- elliptic circles ---

PropertiesDlgModel::TempECircle::TempECircle(CDxfCircle* circle)
    : TempCircle(circle), TempEllipse(circle->GetEllipse(), &circle->GetNormal())
{}

bool PropertiesDlgModel::TempECircle::IsEqual(const TempObj& other, int id, uint64_t data) const
{
    // A cast across to the second base, so an elliptic arc matches as well as an elliptic circle,
    // and the two can be compared on the ellipse rows.
    const auto* ellipse = dynamic_cast<const TempEllipse*>(&other);
    if (IsEllipseId(id) && ellipse) return IsEllipseEqual(*ellipse, id, data);
    return TempCircle::IsEqual(other, id, data);
}

void PropertiesDlgModel::TempECircle::GetValue(PropGridItem& item, const CDxfDraw* draw) const
{
    if (IsEllipseId(item.GetID()))
        GetEllipseValue(item);
    else
        TempCircle::GetValue(item, draw);
}

void PropertiesDlgModel::TempECircle::SetValue(const PropGridItem& item, CDxfDraw* draw)
{
    if (IsEllipseId(item.GetID()))
        SetEllipseValue(item);
    else
        TempCircle::SetValue(item, draw);
}

bool PropertiesDlgModel::TempECircle::Validate(PropGridItem& item) const
{
    return IsEllipseId(item.GetID()) ? ValidateEllipse(item) : TempCircle::Validate(item);
}

int PropertiesDlgModel::TempECircle::OnValueChanged(PropGridItem& item)
{
    return IsEllipseId(item.GetID()) ? OnEllipseChanged(item) : TempCircle::OnValueChanged(item);
}

// Replaces TempCircle::Apply without calling it: the size goes to the entity as two ellipse radii,
// and m_fRadius is not written.
void PropertiesDlgModel::TempECircle::Apply()
{
    CDxfCircle* circle = Circle();
    circle->SetWorldCenter(m_centre);
    circle->SetLeftWidth(m_fLeftWidth);
    circle->SetRightWidth(m_fRightWidth);
    float first = 0.0f, second = 0.0f;
    ApplyRadii(first, second);
    circle->SetEllipseRadius(first, second);
}

// --- elliptic arcs ---

PropertiesDlgModel::TempEArc::TempEArc(CDxfArc* arc) : TempArc(arc), TempEllipse(arc->GetEllipse(), &arc->GetNormal())
{}

bool PropertiesDlgModel::TempEArc::IsEqual(const TempObj& other, int id, uint64_t data) const
{
    // As with elliptic circles, any proxy with an ellipse part will do; other rows or proxies fall
    // back to the arc comparison.
    const auto* ellipse = dynamic_cast<const TempEllipse*>(&other);
    if (IsEllipseId(id) && ellipse) return IsEllipseEqual(*ellipse, id, data);
    return TempArc::IsEqual(other, id, data);
}

void PropertiesDlgModel::TempEArc::GetValue(PropGridItem& item, const CDxfDraw* draw) const
{
    if (IsEllipseId(item.GetID()))
        GetEllipseValue(item);
    else
        TempArc::GetValue(item, draw);
}

void PropertiesDlgModel::TempEArc::SetValue(const PropGridItem& item, CDxfDraw* draw)
{
    if (IsEllipseId(item.GetID()))
        SetEllipseValue(item);
    else
        TempArc::SetValue(item, draw);
}

bool PropertiesDlgModel::TempEArc::Validate(PropGridItem& item) const
{
    return IsEllipseId(item.GetID()) ? ValidateEllipse(item) : TempArc::Validate(item);
}

int PropertiesDlgModel::TempEArc::OnValueChanged(PropGridItem& item)
{
    return IsEllipseId(item.GetID()) ? OnEllipseChanged(item) : TempArc::OnValueChanged(item);
}

// Writes the angles as a circular arc does, but gives the size as ellipse radii in place of
// m_fRadius.
void PropertiesDlgModel::TempEArc::Apply()
{
    CDxfArc* arc = Arc();
    arc->SetWorldCenter(m_centre);
    arc->SetStartAngle(m_dStartAngle);
    arc->SetEndAngle(m_dEndAngle);
    arc->SetLeftWidth(m_fLeftWidth);
    arc->SetRightWidth(m_fRightWidth);
    float first = 0.0f, second = 0.0f;
    ApplyRadii(first, second);
    arc->SetEllipseRadius(first, second);
}

} // namespace Zeichna
