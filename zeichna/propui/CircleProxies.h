#pragma once
// The grid's copies of circles and circular arcs: radius, diameter,
// circumference, angles and arc length kept consistent while the user types;
// the entity is written only by Apply.
#include "platform/tensa/Ellipse2.h"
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

// The ellipse part of elliptic circles and arcs: semi-axes and ratio, and the
// axis vectors in world coordinates.
class PropertiesDlgModel::TempEllipse {
public:
    TempEllipse(const Tensa::Ellipse2f* ellipse, const Tensa::Vector3f* normal);

    // The ratio from the semi-axes, or the minor semi-axis from the ratio.
    void UpdateEllipse(bool ratioFromAxes);
    bool IsEllipseEqual(const TempEllipse& other, int id, uint64_t data) const;
    void GetEllipseValue(PropGridItem& item) const;
    void SetEllipseValue(const PropGridItem& item);
    bool ValidateEllipse(PropGridItem& item) const;
    int OnEllipseChanged(PropGridItem& item);
    // The semi-axes in the entity's own order of radii.
    void ApplyRadii(float& first, float& second) const;
    static bool IsEllipseId(int id) { return id >= 100018 && id <= 100022; }

    const Tensa::Ellipse2f* m_pEllipse;
    const Tensa::Vector3f* m_pNormal;
    float m_fMajor = 0.0f;
    float m_fMinor = 0.0f;
    float m_fRatio = 0.0f;
    Tensa::Vector3f m_majorAxis{0, 0, 0};
    Tensa::Vector3f m_minorAxis{0, 0, 0};

protected:
    ~TempEllipse() = default;
};

class PropertiesDlgModel::TempECircle : public PropertiesDlgModel::TempCircle, public PropertiesDlgModel::TempEllipse {
public:
    explicit TempECircle(CDxfCircle* circle);

    int32_t GetProxyKind() const override { return PropKindEllipse; }
    bool IsEqual(const TempObj& other, int id, uint64_t data) const override;
    void GetValue(PropGridItem& item, const CDxfDraw* draw) const override;
    void SetValue(const PropGridItem& item, CDxfDraw* draw) override;
    bool Validate(PropGridItem& item) const override;
    int OnValueChanged(PropGridItem& item) override;
    void Apply() override;
};

class PropertiesDlgModel::TempEArc : public PropertiesDlgModel::TempArc, public PropertiesDlgModel::TempEllipse {
public:
    explicit TempEArc(CDxfArc* arc);

    int32_t GetProxyKind() const override { return PropKindEllipticArc; }
    bool IsEqual(const TempObj& other, int id, uint64_t data) const override;
    void GetValue(PropGridItem& item, const CDxfDraw* draw) const override;
    void SetValue(const PropGridItem& item, CDxfDraw* draw) override;
    bool Validate(PropGridItem& item) const override;
    int OnValueChanged(PropGridItem& item) override;
    void Apply() override;
};

} // namespace Zeichna
