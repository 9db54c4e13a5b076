#pragma once
// The grid's copies of two-point lines: they keep length, XY length, angle
// and delta consistent with the end points while the user types; the entity
// is written only by Apply.
#include "platform/tensa/Vector3.h"
#include "zeichna/propui/PropertiesDlgModel.h"

namespace Zeichna {

class CDxfLine;

class PropertiesDlgModel::TempLineBase : public PropertiesDlgModel::TempObj {
public:
    explicit TempLineBase(CDxfLine* line);

    virtual const Tensa::Vector3f& GetStartPoint() const = 0;
    virtual Tensa::Vector3f& GetStartPoint() = 0;
    virtual const Tensa::Vector3f& GetEndPoint() const = 0;
    virtual Tensa::Vector3f& GetEndPoint() = 0;

    float GetArrowLength() const override { return m_fArrowLength; }
    void SetArrowLength(float length) override { m_fArrowLength = length; }

    // Delta, lengths and angle of the current segment, the two-dimensional
    // flag and the widths that clear it.
    bool IsEqual(const TempObj& other, int id, uint64_t data) const override;
    void GetValue(PropGridItem& item, const CDxfDraw* draw) const override;
    void SetValue(const PropGridItem& item, CDxfDraw* draw) override;
    bool Validate(PropGridItem& item) const override;
    int OnValueChanged(PropGridItem& item) override;

    // Delta, length, XY length and angle of the current segment.
    void UpdateSegment();

    Tensa::Vector3f m_delta{0, 0, 0};
    float m_fLength = 0.0f;
    float m_fLengthXY = 0.0f;
    float m_fAngle = 0.0f;
    float m_fArrowLength = 0.0f;
    bool m_bTwoDimensional = true;

protected:
    CDxfLine* Line() const;
    // The first calls of every line's Apply: style, form, widths, arrows.
    void ApplyCommon(CDxfLine& line) const;
    void KeepForm(CDxfLine& line) const;
};

class PropertiesDlgModel::TempLine : public PropertiesDlgModel::TempLineBase {
public:
    explicit TempLine(CDxfLine* line);

    int32_t GetProxyKind() const override { return PropKindLine; }
    bool IsEqual(const TempObj& other, int id, uint64_t data) const override;
    void GetValue(PropGridItem& item, const CDxfDraw* draw) const override;
    void SetValue(const PropGridItem& item, CDxfDraw* draw) override;
    bool Validate(PropGridItem& item) const override;
    int OnValueChanged(PropGridItem& item) override;
    void Apply() override;

    const Tensa::Vector3f& GetStartPoint() const override { return m_start; }
    Tensa::Vector3f& GetStartPoint() override { return m_start; }
    const Tensa::Vector3f& GetEndPoint() const override { return m_end; }
    Tensa::Vector3f& GetEndPoint() override { return m_end; }

    Tensa::Vector3f m_start{0, 0, 0};
    Tensa::Vector3f m_end{0, 0, 0};
};

class PropertiesDlgModel::TempPLine : public PropertiesDlgModel::TempLineBase {
public:
    explicit TempPLine(CDxfLine* line);

    int32_t GetProxyKind() const override { return PropKindPolyline; }
    void AddMarkerPoints(std::vector<Tensa::Vector3f>& points) const override;
    bool IsEqual(const TempObj& other, int id, uint64_t data) const override;
    void GetValue(PropGridItem& item, const CDxfDraw* draw) const override;
    void SetValue(const PropGridItem& item, CDxfDraw* draw) override;
    bool Validate(PropGridItem& item) const override;
    int OnValueChanged(PropGridItem& item) override;
    void Apply() override;

    const Tensa::Vector3f& GetStartPoint() const override;
    Tensa::Vector3f& GetStartPoint() override;
    const Tensa::Vector3f& GetEndPoint() const override;
    Tensa::Vector3f& GetEndPoint() override;
    // The current vertex starts a segment: not the last of an open polyline.
    bool HasSegment() const;

    int32_t m_nCurrent = 0;
    int32_t m_nCount = 0;
    std::vector<Tensa::Vector3f> m_vertices;
    std::vector<float> m_bulges;
    std::vector<float> m_radii;
    bool m_bClosed = false;

private:
    size_t Next() const;
    void RadiusFromBulge();
    void BulgeFromRadius();
    void MakePlanar(size_t through);
    Tensa::Vector3f m_none{0, 0, 0};
};

// Arc segments by the XY chord between their ends: the radius of a bulge
// (negative for a negative bulge) and the bulge of the minor arc of a radius;
// 0 where there is no arc.
float RadiusFromBulge(float bulge, float chord);
float BulgeFromRadius(float radius, float chord);

} // namespace Zeichna
