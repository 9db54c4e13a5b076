/*
 * Declares three proxies that let the property grid edit survey entities through the common
 * TempObj interface. GetProxyKind identifies the concrete class, and IsEqual relies on it before
 * casting another proxy, so a kind must not be shared between classes. Members are filled from the
 * entity on construction and changed by the grid's calls. Whatever a class holds back this way
 * needs an Apply override that writes it to the entity; the point cloud proxy holds nothing and
 * has none.
 */
#pragma once
// The grid's copies of tyre-mark targets, traffic lights and point clouds.
// Direction, size and the target's weights go straight to the entity when the
// dialog applies the item; positions, the lamps and the plan wait for Apply.
#include "platform/tensa/Vector3.h"
#include "zeichna/propui/PropertiesDlgModel.h"

namespace Zeichna {

class CDxfTrafficLight;
class COptTireMarkInfo;
class PointCloud;

class PropertiesDlgModel::TempOptTireMarkInfo : public PropertiesDlgModel::TempObj {
public:
    explicit TempOptTireMarkInfo(COptTireMarkInfo* target);

    int32_t GetProxyKind() const override { return PropKindTireMark; }
    bool IsEqual(const TempObj& other, int id, uint64_t data) const override;
    void GetValue(PropGridItem& item, const CDxfDraw* draw) const override;
    void SetValue(const PropGridItem& item, CDxfDraw* draw) override;
    int OnValueChanged(PropGridItem& item) override;
    void Apply() override;

    // In stored units, not scaled by the length factor; GetValue and SetValue convert.
    Tensa::Vector3f m_position{0, 0, 0};

protected:
    COptTireMarkInfo* Target() const;
};

class PropertiesDlgModel::TempTrafficLight : public PropertiesDlgModel::TempObj {
public:
    explicit TempTrafficLight(CDxfTrafficLight* light);

    int32_t GetProxyKind() const override { return PropKindTrafficLight; }
    bool IsEqual(const TempObj& other, int id, uint64_t data) const override;
    void GetValue(PropGridItem& item, const CDxfDraw* draw) const override;
    void SetValue(const PropGridItem& item, CDxfDraw* draw) override;
    bool Validate(PropGridItem& item) const override;
    int OnValueChanged(PropGridItem& item) override;
    void Apply() override;

    Tensa::Vector3f m_position{0, 0, 0};
    float m_fTimeOffset = 0.0f;
    // Read on construction and written back by Apply; the item ids this class handles itself don't
    // change it.
    int32_t m_nPlan = 0;
    // The lamp flags hold 0 or 1, and the constructor replaces these defaults with the light's
    // draw mode.
    int32_t m_nRed = 1;
    int32_t m_nYellow = 1;
    int32_t m_nGreen = 1;

protected:
    CDxfTrafficLight* Light() const;
};

class PropertiesDlgModel::TempPCloud : public PropertiesDlgModel::TempObj {
public:
    explicit TempPCloud(PointCloud* cloud);

    int32_t GetProxyKind() const override { return PropKindPointCloud; }
    bool IsEqual(const TempObj& other, int id, uint64_t data) const override;
    void GetValue(PropGridItem& item, const CDxfDraw* draw) const override;
    void SetValue(const PropGridItem& item, CDxfDraw* draw) override;
    bool Validate(PropGridItem& item) const override;
};

} // namespace Zeichna
