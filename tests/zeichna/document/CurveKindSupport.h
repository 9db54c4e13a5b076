#pragma once
// Stand-ins for arcs and circles: points that carry an arc's or a circle's
// numbers, and a scope that lets the drawing read them as arcs and circles.
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfPoint.h"

namespace test_support {

class FakeArc : public Zeichna::CDxfPoint {
    FW_DECLARE_DYNAMIC(FakeArc)

public:
    FakeArc(const Tensa::Vector3f& centre, float radius, double start, double end)
        : CDxfPoint(centre, 0.1f, StyleCross), radius(radius), start(start), end(end)
    {
    }
    float radius;
    double start;
    double end;
};

class FakeCircle : public Zeichna::CDxfPoint {
    FW_DECLARE_DYNAMIC(FakeCircle)

public:
    FakeCircle(const Tensa::Vector3f& p1, const Tensa::Vector3f& p2)
        : CDxfPoint((p1 + p2) * 0.5f, 0.1f, StyleCross), p1(p1), p2(p2)
    {
    }
    Tensa::Vector3f p1;
    Tensa::Vector3f p2;
};

// Installs the stand-ins' access for its lifetime.
class CurveScope {
public:
    CurveScope();
    ~CurveScope();
    CurveScope(const CurveScope&) = delete;
    CurveScope& operator=(const CurveScope&) = delete;

private:
    Zeichna::CDxfDraw::CurveAccess m_previous;
};

} // namespace test_support
