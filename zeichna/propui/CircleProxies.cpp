#include "zeichna/propui/CircleProxies.h"

#include "platform/tensa/Angle.h"
#include "platform/tensa/Matrix3.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfCircle.h"

#include <cmath>

namespace Zeichna {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegrees = 180.0 / kPi;

double LengthFactor() { return g_LibSettings.GetLengthFactor(); }

float& Component(Tensa::Vector3f& v, uint64_t c) { return c == 0 ? v.x : c == 1 ? v.y : v.z; }
float Component(const Tensa::Vector3f& v, uint64_t c) { return c == 0 ? v.x : c == 1 ? v.y : v.z; }

bool Near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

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

CDxfCircle* PropertiesDlgModel::TempCircle::Circle() const { return static_cast<CDxfCircle*>(m_pEntity); }

bool PropertiesDlgModel::TempCircle::IsEqual(const TempObj& other, int id, uint64_t data) const
{
    const auto* circle = dynamic_cast<const TempCircle*>(&other);
    if (!circle) return TempObj::IsEqual(other, id, data);
    switch (id) {
    case 2400: return Near(Component(Circle()->GetNormal(), data), Component(circle->Circle()->GetNormal(), data), 1e-5);
    case 2402: return Near(Component(m_centre, data), Component(circle->m_centre, data), 1e-5);
    case 2403:
    case 2404:
    case 2405: return Near(m_fRadius, circle->m_fRadius, 1e-5);
    default: return TempObj::IsEqual(other, id, data);
    }
}

void PropertiesDlgModel::TempCircle::GetValue(PropGridItem& item, const CDxfDraw* draw) const
{
    const double factor = LengthFactor();
    switch (item.GetID()) {
    case 2400: item.SetDouble(double(Component(Circle()->GetNormal(), item.GetItemData()))); break;
    case 2402: item.SetDouble(double(Component(m_centre, item.GetItemData())) * factor); break;
    case 2403: item.SetDouble(double(m_fRadius) * factor); break;
    case 2404: item.SetDouble(double(m_fDiameter) * factor); break;
    case 2405: item.SetDouble(double(m_fCircumference) * factor); break;
    default: TempObj::GetValue(item, draw);
    }
}

void PropertiesDlgModel::TempCircle::SetValue(const PropGridItem& item, CDxfDraw* draw)
{
    const float value = float(item.GetDouble() / LengthFactor());
    switch (item.GetID()) {
    case 2400: break;
    case 2402: Component(m_centre, item.GetItemData()) = value; break;
    case 2403: m_fRadius = value; break;
    case 2404: m_fDiameter = value; break;
    case 2405: m_fCircumference = value; break;
    default: TempObj::SetValue(item, draw);
    }
}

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
        SetValue(item, nullptr);
        m_fDiameter = 2.0f * m_fRadius;
        m_fCircumference = float(2.0 * double(m_fRadius) * kPi);
        return 1;
    case 2404:
        SetValue(item, nullptr);
        m_fRadius = m_fDiameter / 2.0f;
        m_fCircumference = float(double(m_fDiameter) * kPi);
        return 1;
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
    UpdateSweep();
}

CDxfArc* PropertiesDlgModel::TempArc::Arc() const { return static_cast<CDxfArc*>(m_pEntity); }

void PropertiesDlgModel::TempArc::UpdateSweep()
{
    m_dSweep = m_dEndAngle - m_dStartAngle;
    if (m_dSweep < 0.0) m_dSweep += 2.0 * kPi;
    m_fArcLength = float(double(m_fRadius) * m_dSweep);
}

void PropertiesDlgModel::TempArc::UpdatePoints()
{
    const CDxfArc* arc = Arc();
    Tensa::Matrix3f m;
    const bool plane = arc->HasNormal();
    if (plane) m.ArbAxis(arc->GetNormal());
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
    case 2304: item.SetDouble(m_dStartAngle * kDegrees); break;
    case 2305: item.SetDouble(m_dEndAngle * kDegrees); break;
    case 2306: item.SetDouble(m_dSweep * kDegrees); break;
    case 2307: item.SetDouble(double(m_fArcLength) * factor); break;
    case 2308: item.SetDouble(double(Component(m_start, c)) * factor); break;
    case 2309: item.SetDouble(double(Component(m_end, c)) * factor); break;
    default: TempObj::GetValue(item, draw);
    }
}

void PropertiesDlgModel::TempArc::SetValue(const PropGridItem& item, CDxfDraw* draw)
{
    const double factor = LengthFactor();
    switch (item.GetID()) {
    case 2302: Component(m_centre, item.GetItemData()) = float(item.GetDouble() / factor); break;
    case 2303: m_fRadius = float(item.GetDouble() / factor); break;
    case 2304: m_dStartAngle = Tensa::AdjustAngle(item.GetDouble() / kDegrees); break;
    case 2305: m_dEndAngle = Tensa::AdjustAngle(item.GetDouble() / kDegrees); break;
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
    case 2302: SetValue(item, nullptr); break;
    case 2303:
        SetValue(item, nullptr);
        m_fArcLength = float(double(m_fRadius) * m_dSweep);
        break;
    case 2304:
    case 2305:
        SetValue(item, nullptr);
        UpdateSweep();
        break;
    default: return TempObj::OnValueChanged(item);
    }
    UpdatePoints();
    return 1;
}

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

} // namespace Zeichna
