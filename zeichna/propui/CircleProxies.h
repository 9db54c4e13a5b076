#pragma once
// The grid's copies of circles and circular arcs: radius, diameter,
// circumference, angles and arc length kept consistent while the user types;
// the entity is written only by Apply.
#include "platform/tensa/Vector3.h"
#include "zeichna/propui/PropertiesDlgModel.h"

namespace Zeichna {

class CDxfArc;
class CDxfCircle;

class PropertiesDlgModel::TempCircle : public PropertiesDlgModel::TempObj {
public:
    explicit TempCircle(CDxfCircle* circle);

    int32_t GetProxyKind() const override { return PropKindCircle; }
    bool IsEqual(const TempObj& other, int id, uint64_t data) const override;
    void GetValue(PropGridItem& item, const CDxfDraw* draw) const override;
    void SetValue(const PropGridItem& item, CDxfDraw* draw) override;
    bool Validate(PropGridItem& item) const override;
    int OnValueChanged(PropGridItem& item) override;
    void Apply() override;

    Tensa::Vector3f m_centre{0, 0, 0};
    float m_fRadius = 0.0f;
    float m_fDiameter = 0.0f;
    float m_fCircumference = 0.0f;

protected:
    CDxfCircle* Circle() const;
};

class PropertiesDlgModel::TempArc : public PropertiesDlgModel::TempObj {
public:
    explicit TempArc(CDxfArc* arc);

    int32_t GetProxyKind() const override { return PropKindArc; }
    bool IsEqual(const TempObj& other, int id, uint64_t data) const override;
    void GetValue(PropGridItem& item, const CDxfDraw* draw) const override;
    void SetValue(const PropGridItem& item, CDxfDraw* draw) override;
    bool Validate(PropGridItem& item) const override;
    int OnValueChanged(PropGridItem& item) override;
    void Apply() override;
    float GetArrowLength() const override { return m_fArrowLength; }
    void SetArrowLength(float length) override { m_fArrowLength = length; }

    // Sweep and arc length from the angles; start and end from the centre.
    void UpdateSweep();
    void UpdatePoints();

    Tensa::Vector3f m_centre{0, 0, 0};
    Tensa::Vector3f m_start{0, 0, 0};
    Tensa::Vector3f m_end{0, 0, 0};
    float m_fRadius = 0.0f;
    double m_dStartAngle = 0.0;
    double m_dEndAngle = 0.0;
    double m_dSweep = 0.0;
    float m_fArcLength = 0.0f;
    float m_fArrowLength = 0.0f;

protected:
    CDxfArc* Arc() const;
};

} // namespace Zeichna
