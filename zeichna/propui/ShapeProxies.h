#pragma once
// The grid's copies of points, solids and traces: position and size, the
// four corners with width, height and texture; the entity is written only
// by Apply, except for the values a setter of the entity takes at once.
#include "platform/tensa/Vector2.h"
#include "platform/tensa/Vector3.h"
#include "platform/util/RefBase.h"
#include "zeichna/propui/PropertiesDlgModel.h"

namespace Zeichna {

class CDxfPoint;
class CDxfSolid;
class CDxfTrace;
class CTextureEntry;

class PropertiesDlgModel::TempPoint : public PropertiesDlgModel::TempObj {
public:
    explicit TempPoint(CDxfPoint* point);

    int32_t GetProxyKind() const override { return PropKindPoint; }
    bool IsEqual(const TempObj& other, int id, uint64_t data) const override;
    void GetValue(PropGridItem& item, const CDxfDraw* draw) const override;
    void SetValue(const PropGridItem& item, CDxfDraw* draw) override;
    bool Validate(PropGridItem& item) const override;
    void Apply() override;

    Tensa::Vector3f m_position{0, 0, 0};
    float m_fSize = 0.0f;

protected:
    CDxfPoint* Point() const;
};

class PropertiesDlgModel::TempSolid : public PropertiesDlgModel::TempObj {
public:
    explicit TempSolid(CDxfSolid* solid);

    int32_t GetProxyKind() const override { return PropKindSolid; }
    void AddMarkerPoints(std::vector<Tensa::Vector3f>& points) const override;
    bool IsEqual(const TempObj& other, int id, uint64_t data) const override;
    void GetValue(PropGridItem& item, const CDxfDraw* draw) const override;
    void SetValue(const PropGridItem& item, CDxfDraw* draw) override;
    bool Validate(PropGridItem& item) const override;
    int OnValueChanged(PropGridItem& item) override;
    void Apply() override;

    // Width and height from the corners, or corners from a new width or height.
    void UpdateSize();
    void SetWidth(float width);
    void SetHeight(float height);

    int32_t m_nCurrent = 0;
    Tensa::Vector3f m_corners[4];
    Tensa::Vector2f m_texCoords[4];
    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;
    util::ref_ptr<CTextureEntry> m_texture;

protected:
    ~TempSolid() override;
    CDxfSolid* Solid() const;
};

class PropertiesDlgModel::TempTrace : public PropertiesDlgModel::TempObj {
public:
    explicit TempTrace(CDxfTrace* trace);

    int32_t GetProxyKind() const override { return PropKindTrace; }
    void AddMarkerPoints(std::vector<Tensa::Vector3f>& points) const override;
    bool IsEqual(const TempObj& other, int id, uint64_t data) const override;
    void GetValue(PropGridItem& item, const CDxfDraw* draw) const override;
    void SetValue(const PropGridItem& item, CDxfDraw* draw) override;
    int OnValueChanged(PropGridItem& item) override;
    void Apply() override;

    int32_t m_nCurrent = 0;
    Tensa::Vector3f m_corners[4];
};

} // namespace Zeichna
