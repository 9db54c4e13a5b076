#include "tests/zeichna/document/CurveKindSupport.h"

#include <cmath>

namespace test_support {

FW_IMPLEMENT_DYNAMIC(FakeArc, Zeichna::CDxfPoint)
FW_IMPLEMENT_DYNAMIC(FakeCircle, Zeichna::CDxfPoint)

namespace {

void GetArc(const Zeichna::Entity& e, Tensa::Vector3f& centre, float& radius, double& start, double& end)
{
    // The cast is unchecked, so it holds only for entities of the class installed as arcClass.
    const auto& arc = static_cast<const FakeArc&>(e);
    centre = arc.GetPosition();
    radius = arc.radius;
    start = arc.start;
    end = arc.end;
}

void GetCircleCorners(const Zeichna::Entity& e, Tensa::Vector3f& p1, Tensa::Vector3f& p2)
{
    const auto& circle = static_cast<const FakeCircle&>(e);
    p1 = circle.p1;
    p2 = circle.p2;
}

Tensa::Vector3f GetCircleWorldPoint(const Zeichna::Entity& e, double angle)
{
    const auto& circle = static_cast<const FakeCircle&>(e);
    const Tensa::Vector3f c = circle.GetPosition();
    // Absolute differences allow the corners in either order: (8, 1) and (12, -1) give rx 2 and ry
    // 1, so angle 0 lies at (12, 0).
    const double rx = std::fabs(circle.p1.x - circle.p2.x) / 2, ry = std::fabs(circle.p1.y - circle.p2.y) / 2;
    return Tensa::Vector3f(static_cast<float>(c.x + rx * std::cos(angle)),
                           static_cast<float>(c.y + ry * std::sin(angle)), c.z);
}

} // namespace

CurveScope::CurveScope() : m_previous(Zeichna::CDxfDraw::GetCurveAccess())
{
    Zeichna::CDxfDraw::CurveAccess access;
    access.arcClass = FakeArc::GetThisClass();
    access.circleClass = FakeCircle::GetThisClass();
    access.getArc = GetArc;
    access.getCircleCorners = GetCircleCorners;
    access.getCircleWorldPoint = GetCircleWorldPoint;
    Zeichna::CDxfDraw::SetCurveAccess(access);
}

CurveScope::~CurveScope() { Zeichna::CDxfDraw::SetCurveAccess(m_previous); }

} // namespace test_support
