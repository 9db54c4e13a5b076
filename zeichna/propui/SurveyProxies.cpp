/*
 * Connects property grid items to tyre-mark targets, traffic lights and point clouds. Each proxy
 * wraps one entity: GetValue converts a stored value to what the grid shows, SetValue converts it
 * back, and IsEqual compares two proxies item by item. Some values are written to the entity in
 * SetValue, while others stay in the proxy's members until Apply hands them over, so a new item
 * has to follow one path consistently in all these methods. Item ids a class doesn't handle go on
 * to TempObj.
 */
#include "zeichna/propui/SurveyProxies.h"

#include "platform/tensa/Angle.h"
#include "platform/tensa/Units.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/OptTireMarkInfo.h"
#include "zeichna/survey/DxfTrafficLight.h"
#include "zeichna/survey/PointCloud.h"

#include <algorithm>
#include <cmath>

namespace Zeichna {

namespace {

using Tensa::kRadToDeg;

// A shown length is the stored length times this factor, and writing divides by it. It is read
// from the settings on each call, so nothing here holds an outdated factor.
double LengthFactor()
{
    return g_LibSettings.GetLengthFactor();
}

// The item data serves as the axis number: 0 is x, 1 is y and any other value is z. The returned
// reference lets SetValue change one coordinate and leave the other two alone.
float& Component(Tensa::Vector3f& v, uint64_t c)
{
    return c == 0 ? v.x : c == 1 ? v.y : v.z;
}
float Component(const Tensa::Vector3f& v, uint64_t c)
{
    return c == 0 ? v.x : c == 1 ? v.y : v.z;
}

// The item shows the angle it was given, brought into one turn.
void ShowAdjusted(PropGridItem& item)
{
    // AdjustAngle works in radians and the item holds degrees, hence the conversion both ways.
    item.SetDouble(Tensa::AdjustAngle(item.GetDouble() / kRadToDeg) * kRadToDeg);
}

} // namespace

// --- tyre-mark targets ---

PropertiesDlgModel::TempOptTireMarkInfo::TempOptTireMarkInfo(COptTireMarkInfo* target) : TempObj(target)
{
    m_position = target->GetPosition();
}

COptTireMarkInfo* PropertiesDlgModel::TempOptTireMarkInfo::Target() const
{
    // The unchecked cast relies on the constructor, which accepts nothing but a COptTireMarkInfo.
    return static_cast<COptTireMarkInfo*>(m_pEntity);
}

bool PropertiesDlgModel::TempOptTireMarkInfo::IsEqual(const TempObj& other, int id, uint64_t data) const
{
    // This test must come before the cast below, which would otherwise treat another kind of proxy
    // as a tyre mark.
    if (other.GetProxyKind() != PropKindTireMark) return TempObj::IsEqual(other, id, data);
    const auto& mark = static_cast<const TempOptTireMarkInfo&>(other);
    const COptTireMarkInfo* a = Target();
    const COptTireMarkInfo* b = mark.Target();
    switch (id) {
    // Positions are compared in the proxies' copies, so edits not yet applied count; the cases
    // below read the two targets. `data` selects the coordinate.
    case 2900: return Component(m_position, data) == Component(mark.m_position, data);
    // The tolerance is in radians and absorbs rounding from the conversion to degrees and back.
    case 2901: return std::fabs(a->GetDirection() - b->GetDirection()) <= 1e-4;
    case 2902: return a->GetWeighting() == b->GetWeighting();
    case 2903: return a->GetThreshold() == b->GetThreshold();
    case 2904: return a->GetPenalty() == b->GetPenalty();
    case 2905: return a->GetVehicleIndex() == b->GetVehicleIndex();
    case 2906: return a->GetWheelIndex() == b->GetWheelIndex();
    default: return TempObj::IsEqual(other, id, data);
    }
}

void PropertiesDlgModel::TempOptTireMarkInfo::GetValue(PropGridItem& item, const CDxfDraw* draw) const
{
    const COptTireMarkInfo* target = Target();
    switch (item.GetID()) {
    case 2900: item.SetDouble(double(Component(m_position, item.GetItemData())) * LengthFactor()); break;
    case 2901: item.SetDouble(target->GetDirection() * kRadToDeg); break;
    // Weighting, threshold and penalty are stored as fractions and shown as percentages: 0.25
    // appears as 25, and SetValue divides by 100 again.
    case 2902: item.SetDouble(target->GetWeighting() * 100.0); break;
    case 2903: item.SetDouble(target->GetThreshold() * 100.0); break;
    case 2904: item.SetDouble(target->GetPenalty() * 100.0); break;
    case 2905: item.SetIndex(target->GetVehicleIndex()); break;
    case 2906: item.SetIndex(target->GetWheelIndex()); break;
    default: TempObj::GetValue(item, draw);
    }
}

void PropertiesDlgModel::TempOptTireMarkInfo::SetValue(const PropGridItem& item, CDxfDraw* draw)
{
    COptTireMarkInfo* target = Target();
    switch (item.GetID()) {
    case 2900: Component(m_position, item.GetItemData()) = float(item.GetDouble() / LengthFactor()); break;
    case 2901: target->SetDirection(item.GetDouble() / kRadToDeg); break;
    case 2902: target->SetWeighting(item.GetDouble() / 100.0); break;
    case 2903: target->SetThreshold(item.GetDouble() / 100.0); break;
    case 2904: target->SetPenalty(item.GetDouble() / 100.0); break;
    // An index of -1 becomes 0, so the target gets a vehicle from 0 to 31 and, below, a wheel from
    // 0 to 3.
    case 2905: target->SetVehicleIndex(std::clamp(item.GetIndex(), 0, 31)); break;
    case 2906: target->SetWheelIndex(std::clamp(item.GetIndex(), 0, 3)); break;
    default: TempObj::SetValue(item, draw);
    }
}

int PropertiesDlgModel::TempOptTireMarkInfo::OnValueChanged(PropGridItem& item)
{
    // SetValue stores the angle just as the item holds it, so bringing it into one turn has to
    // happen here. The target itself isn't touched.
    if (item.GetID() == 2901) {
        ShowAdjusted(item);
        return 0;
    }
    return TempObj::OnValueChanged(item);
}

void PropertiesDlgModel::TempOptTireMarkInfo::Apply()
{
    // The position is the one value this proxy holds back; the others reached the target in
    // SetValue.
    Target()->SetPosition(m_position);
    TempObj::Apply();
}

// --- traffic lights ---

PropertiesDlgModel::TempTrafficLight::TempTrafficLight(CDxfTrafficLight* light) : TempObj(light)
{
    m_position = light->GetPosition();
    // The offset comes from a static member of the class, so it isn't a property of this one
    // light.
    m_fTimeOffset = CDxfTrafficLight::m_fT0;
    m_nPlan = light->GetTLIndex();
    // The mode's lamp bits are split into three 0 or 1 flags, so the grid can switch each lamp on
    // its own; Apply joins them again.
    const uint8_t mode = light->GetDrawMode();
    m_nRed = (mode & CDxfTrafficLight::LampRed) ? 1 : 0;
    m_nYellow = (mode & CDxfTrafficLight::LampYellow) ? 1 : 0;
    m_nGreen = (mode & CDxfTrafficLight::LampGreen) ? 1 : 0;
}

CDxfTrafficLight* PropertiesDlgModel::TempTrafficLight::Light() const
{
    return static_cast<CDxfTrafficLight*>(m_pEntity);
}

bool PropertiesDlgModel::TempTrafficLight::IsEqual(const TempObj& other, int id, uint64_t data) const
{
    if (other.GetProxyKind() != PropKindTrafficLight) return TempObj::IsEqual(other, id, data);
    const auto& light = static_cast<const TempTrafficLight&>(other);
    switch (id) {
    case CDxfTrafficLight::PropPosition: return Component(m_position, data) == Component(light.m_position, data);
    case CDxfTrafficLight::PropDirection:
        // Direction and point size live in the lights themselves, while position, time offset and
        // lamps are compared in the proxies' copies.
        return std::fabs(Light()->GetDirection() - light.Light()->GetDirection()) <= 1e-4f;
    case CDxfTrafficLight::PropPointSize: return Light()->GetPointSize() == light.Light()->GetPointSize();
    case CDxfTrafficLight::PropTimeOffset: return m_fTimeOffset == light.m_fTimeOffset;
    case 3004: return m_nRed == light.m_nRed;
    case 3005: return m_nYellow == light.m_nYellow;
    case 3006: return m_nGreen == light.m_nGreen;
    default: return TempObj::IsEqual(other, id, data);
    }
}

void PropertiesDlgModel::TempTrafficLight::GetValue(PropGridItem& item, const CDxfDraw* draw) const
{
    const double factor = LengthFactor();
    switch (item.GetID()) {
    case CDxfTrafficLight::PropPosition:
        item.SetDouble(double(Component(m_position, item.GetItemData())) * factor);
        break;
    case CDxfTrafficLight::PropDirection: item.SetDouble(double(Light()->GetDirection()) * kRadToDeg); break;
    case CDxfTrafficLight::PropPointSize:
        // The stored size is multiplied by the class's own constant and then by the length factor;
        // SetValue has to divide by both.
        item.SetDouble(double(CDxfTrafficLight::kLengthFactor) * double(Light()->GetPointSize()) * factor);
        break;
    case CDxfTrafficLight::PropTimeOffset: item.SetDouble(double(m_fTimeOffset)); break;
    case 3004: item.SetBool(m_nRed != 0); break;
    case 3005: item.SetBool(m_nYellow != 0); break;
    case 3006: item.SetBool(m_nGreen != 0); break;
    default: TempObj::GetValue(item, draw);
    }
}

void PropertiesDlgModel::TempTrafficLight::SetValue(const PropGridItem& item, CDxfDraw* draw)
{
    switch (item.GetID()) {
    case CDxfTrafficLight::PropPosition:
        Component(m_position, item.GetItemData()) = float(item.GetDouble() / LengthFactor());
        break;
    case CDxfTrafficLight::PropDirection:
        // The angle is brought into one turn here as well, so the light gets an adjusted direction
        // even if OnValueChanged did not run for the item.
        Light()->SetDirection(Tensa::AdjustAngle(float(item.GetDouble() / kRadToDeg)));
        break;
    case CDxfTrafficLight::PropPointSize:
        Light()->SetPointSize(float(item.GetDouble() / LengthFactor() / double(CDxfTrafficLight::kLengthFactor)));
        break;
    case CDxfTrafficLight::PropTimeOffset: m_fTimeOffset = float(item.GetDouble()); break;
    case 3004: m_nRed = item.GetBool() ? 1 : 0; break;
    case 3005: m_nYellow = item.GetBool() ? 1 : 0; break;
    case 3006: m_nGreen = item.GetBool() ? 1 : 0; break;
    default: TempObj::SetValue(item, draw);
    }
}

bool PropertiesDlgModel::TempTrafficLight::Validate(PropGridItem& item) const
{
    // The item holds a length already scaled for display, so the length factor is passed along
    // with the limits.
    if (item.GetID() == CDxfTrafficLight::PropPointSize) return CheckDoubleRange(item, LengthFactor(), 0.01, 100.0);
    return TempObj::Validate(item);
}

int PropertiesDlgModel::TempTrafficLight::OnValueChanged(PropGridItem& item)
{
    switch (item.GetID()) {
    case CDxfTrafficLight::PropDirection: ShowAdjusted(item); return 0;
    // The offset goes into the proxy at once, but the light doesn't get it before Apply. That
    // branch of SetValue doesn't use the draw pointer, so null will do.
    case CDxfTrafficLight::PropTimeOffset: SetValue(item, nullptr); return 1;
    default: return TempObj::OnValueChanged(item);
    }
}

// Hands over the values held back, in a fixed order: UpdateTMinMax comes after the plan, the lamps
// and the offset so that it works with the new state. TempObj::Apply comes last.
void PropertiesDlgModel::TempTrafficLight::Apply()
{
    CDxfTrafficLight* light = Light();
    light->SetPosition(m_position);
    light->SetTimeOffset(m_fTimeOffset);
    // Plan and lamps without notification; the cycle follows below.
    light->SetTLIndex(m_nPlan);
    // The mode is built from the three flags alone: red and green on with yellow off gives LampRed
    // | LampGreen.
    light->SetDrawMode(uint8_t((m_nRed ? CDxfTrafficLight::LampRed : 0) |
                               (m_nYellow ? CDxfTrafficLight::LampYellow : 0) |
                               (m_nGreen ? CDxfTrafficLight::LampGreen : 0)));
    light->UpdateTMinMax();
    TempObj::Apply();
}

// --- point clouds ---

PropertiesDlgModel::TempPCloud::TempPCloud(PointCloud* cloud) : TempObj(cloud) {}

// The point size is read from both clouds directly. It is compared only if the other proxy is a
// point cloud too, which is what makes the second cast valid.
bool PropertiesDlgModel::TempPCloud::IsEqual(const TempObj& other, int id, uint64_t data) const
{
    if (other.GetProxyKind() == PropKindPointCloud && id == PointCloud::kPropPointSize)
        return static_cast<const PointCloud*>(m_pEntity)->GetPointSize() ==
               static_cast<const PointCloud*>(other.GetEntity())->GetPointSize();
    return TempObj::IsEqual(other, id, data);
}

void PropertiesDlgModel::TempPCloud::GetValue(PropGridItem& item, const CDxfDraw* draw) const
{
    if (item.GetID() == PointCloud::kPropPointSize) {
        item.SetDouble(double(static_cast<const PointCloud*>(m_pEntity)->GetPointSize()) * LengthFactor());
        return;
    }
    TempObj::GetValue(item, draw);
}

void PropertiesDlgModel::TempPCloud::SetValue(const PropGridItem& item, CDxfDraw* draw)
{
    if (item.GetID() == PointCloud::kPropPointSize) {
        // The size goes straight to the cloud, so this class has nothing to hold back and needs no
        // Apply of its own.
        static_cast<PointCloud*>(m_pEntity)->SetPointSize(float(item.GetDouble() / LengthFactor()));
        return;
    }
    TempObj::SetValue(item, draw);
}

bool PropertiesDlgModel::TempPCloud::Validate(PropGridItem& item) const
{
    // Zero is the lower limit here, unlike the 0.01 used for traffic lights.
    if (item.GetID() == PointCloud::kPropPointSize) return CheckDoubleRange(item, LengthFactor(), 0.0, 20.0);
    return TempObj::Validate(item);
}

} // namespace Zeichna
