/*
 * Edits points, solids and traces through copies taken in each proxy's constructor. Grid values
 * pass through GetValue and SetValue, which multiply and divide lengths by the same factor, and
 * Apply writes the copies back to the entity. Solids and traces show one corner at a time, chosen
 * by m_nCurrent, which reading, writing, comparing and the marker share. Point style and texture
 * tiling go straight to the entity in SetValue, so dropping the proxy does not undo them. Item ids
 * a proxy does not know fall to TempObj.
 */
#include "zeichna/propui/ShapeProxies.h"

#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/GeometryHelpers.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/TextureEntry.h"
#include "zeichna/entities/DxfPoint.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/entities/DxfTrace.h"

#include <algorithm>
#include <cmath>

namespace Zeichna {

namespace {

// Shown length = stored length * factor. It is asked for at each call rather than kept in a proxy,
// so both directions follow the current setting.
double LengthFactor()
{
    return g_LibSettings.GetLengthFactor();
}

// The item's data picks the axis: 0 is x, 1 is y, and any other number falls to z. The reference
// lets SetValue write one coordinate in place.
float& Component(Tensa::Vector3f& v, uint64_t c)
{
    return c == 0 ? v.x : c == 1 ? v.y : v.z;
}
float Component(const Tensa::Vector3f& v, uint64_t c)
{
    return c == 0 ? v.x : c == 1 ? v.y : v.z;
}
// With two axes, everything but 0 means y.
float& Component(Tensa::Vector2f& v, uint64_t c)
{
    return c == 0 ? v.x : v.y;
}
float Component(const Tensa::Vector2f& v, uint64_t c)
{
    return c == 0 ? v.x : v.y;
}

// Keeps an index inside the four-element corner arrays: -1 becomes 0 and 7 becomes 3.
int32_t CornerIndex(int index)
{
    return std::clamp(index, 0, 3);
}

// z is ignored: from (0, 0, 5) to (3, 4, 9) the result is 5.
float DistanceXY(const Tensa::Vector3f& a, const Tensa::Vector3f& b)
{
    return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
}

Tensa::Vector2f XY(const Tensa::Vector3f& v)
{
    return {v.x, v.y};
}

} // namespace

// --- points ---

PropertiesDlgModel::TempPoint::TempPoint(CDxfPoint* point) : TempObj(point)
{
    m_position = point->GetPosition();
    m_fSize = point->GetPointSize();
}

CDxfPoint* PropertiesDlgModel::TempPoint::Point() const
{
    return static_cast<CDxfPoint*>(m_pEntity);
}

bool PropertiesDlgModel::TempPoint::IsEqual(const TempObj& other, int id, uint64_t data) const
{
    // The static_cast below holds only for a proxy of the same kind, so others must leave here.
    if (other.GetProxyKind() != PropKindPoint) return TempObj::IsEqual(other, id, data);
    const auto& point = static_cast<const TempPoint&>(other);
    switch (id) {
    case CDxfPoint::PropPosition: return Component(m_position, data) == Component(point.m_position, data);
    // The style has no copy in the proxy, so both entities are asked.
    case CDxfPoint::PropPointStyle: return Point()->GetPointStyle() == point.Point()->GetPointStyle();
    case CDxfPoint::PropPointSize: return m_fSize == point.m_fSize;
    case CDxfPoint::PropPointSizeMode: return m_nArrowLengthMode == point.m_nArrowLengthMode;
    default: return TempObj::IsEqual(other, id, data);
    }
}

void PropertiesDlgModel::TempPoint::GetValue(PropGridItem& item, const CDxfDraw* draw) const
{
    const double factor = LengthFactor();
    switch (item.GetID()) {
    case CDxfPoint::PropPosition: item.SetDouble(double(Component(m_position, item.GetItemData())) * factor); break;
    case CDxfPoint::PropPointStyle: item.SetIndex(Point()->GetPointStyle()); break;
    case CDxfPoint::PropPointSize:
        // The same stored number, as a length or as a share of the view.
        if (m_nArrowLengthMode == 1) {
            item.SetFormat(g_LibSettings.m_strLinearFormat);
            item.SetDouble(double(m_fSize) * factor);
        } else {
            // A share is stored as a fraction: 0.05 shows as 5 %. Each branch sets the format too,
            // because one item serves both modes.
            item.SetFormat(L"%g %%");
            item.SetDouble(double(m_fSize) * 100.0);
        }
        break;
    case CDxfPoint::PropPointSizeMode: item.SetIndex(m_nArrowLengthMode); break;
    default: TempObj::GetValue(item, draw);
    }
}

void PropertiesDlgModel::TempPoint::SetValue(const PropGridItem& item, CDxfDraw* draw)
{
    switch (item.GetID()) {
    case CDxfPoint::PropPosition:
        Component(m_position, item.GetItemData()) = float(item.GetDouble() / LengthFactor());
        break;
    case CDxfPoint::PropPointStyle:
        // Reaches the entity at once, without waiting for Apply; the clamp limits the cast to 0 to
        // 5.
        Point()->SetPointStyle(CDxfPoint::PointStyle(std::clamp(item.GetIndex(), 0, 5)));
        break;
    case CDxfPoint::PropPointSize:
        // Reverses GetValue under the mode held at this moment, so a new mode must be set before a
        // new size: a typed 5 becomes 0.05 as a share but 5 / factor as a length.
        m_fSize = float(item.GetDouble() / (m_nArrowLengthMode == 1 ? LengthFactor() : 100.0));
        break;
    // m_fSize is not converted, so the same number is read anew: 0.05 turns from 5 % into a length
    // of 0.05 * factor.
    case CDxfPoint::PropPointSizeMode: m_nArrowLengthMode = item.GetIndex() == 1 ? 1 : 0; break;
    default: TempObj::SetValue(item, draw);
    }
}

bool PropertiesDlgModel::TempPoint::Validate(PropGridItem& item) const
{
    // The bounds apply to the stored number, after the division; as a share, anything up to 100000
    // % passes.
    if (item.GetID() == CDxfPoint::PropPointSize)
        return CheckDoubleRange(item, m_nArrowLengthMode == 1 ? LengthFactor() : 100.0, 0.0, 1000.0);
    return TempObj::Validate(item);
}

void PropertiesDlgModel::TempPoint::Apply()
{
    CDxfPoint* point = Point();
    point->SetPosition(m_position);
    point->SetPointSizeMode(m_nArrowLengthMode);
    point->SetPointSize(m_fSize);
}

// --- solids ---

PropertiesDlgModel::TempSolid::TempSolid(CDxfSolid* solid) : TempObj(solid)
{
    for (int i = 0; i < 4; ++i) {
        m_corners[i] = solid->GetPoint(i);
        m_texCoords[i] = solid->GetTextureCoord(i);
    }
    m_texture = solid->GetTextureEntry();
    // Must follow the loop, since both sizes are derived from the corners.
    UpdateSize();
}

// Defined here because the header only forward-declares CTextureEntry, and releasing m_texture
// needs the full type.
PropertiesDlgModel::TempSolid::~TempSolid() = default;

CDxfSolid* PropertiesDlgModel::TempSolid::Solid() const
{
    return static_cast<CDxfSolid*>(m_pEntity);
}

// Width is the edge from corner 0 to 1, height the edge from 0 to 3. Corners (0,0), (4,0), (4,3),
// (0,3) give 4 and 3. The opposite edges are not measured and may differ in a skewed solid.
void PropertiesDlgModel::TempSolid::UpdateSize()
{
    m_fWidth = DistanceXY(m_corners[0], m_corners[1]);
    m_fHeight = DistanceXY(m_corners[0], m_corners[3]);
}

// Corners 0 and 3 stay, and the same offset d leads from them to 1 and 2, so edges 0-1 and 3-2 end
// up parallel and equally long even if they were not before. With d = (6, 0), corners (0,0),
// (4,0), (4,3), (0,3) become (0,0), (6,0), (6,3), (0,3). The height holds because neither of its
// corners moves; z is left alone.
void PropertiesDlgModel::TempSolid::SetWidth(float width)
{
    const Tensa::Vector2f d = Direction2D(XY(m_corners[0]), XY(m_corners[1]), width);
    m_corners[1].x = m_corners[0].x + d.x;
    m_corners[1].y = m_corners[0].y + d.y;
    m_corners[2].x = m_corners[3].x + d.x;
    m_corners[2].y = m_corners[3].y + d.y;
    m_fWidth = std::fabs(width);
}

// Here corners 0 and 1 stay, so the width holds. The direction comes from edge 1-2 while
// UpdateSize measures edge 0-3; both receive the same offset, so they agree afterwards.
void PropertiesDlgModel::TempSolid::SetHeight(float height)
{
    const Tensa::Vector2f d = Direction2D(XY(m_corners[1]), XY(m_corners[2]), height);
    m_corners[2].x = m_corners[1].x + d.x;
    m_corners[2].y = m_corners[1].y + d.y;
    m_corners[3].x = m_corners[0].x + d.x;
    m_corners[3].y = m_corners[0].y + d.y;
    m_fHeight = std::fabs(height);
}

// Taken from the copy, so the marker shows an edited corner before Apply.
void PropertiesDlgModel::TempSolid::AddMarkerPoints(std::vector<Tensa::Vector3f>& points) const
{
    points.push_back(m_corners[CornerIndex(m_nCurrent)]);
}

bool PropertiesDlgModel::TempSolid::IsEqual(const TempObj& other, int id, uint64_t data) const
{
    if (other.GetProxyKind() != PropKindSolid) return TempObj::IsEqual(other, id, data);
    const auto& solid = static_cast<const TempSolid&>(other);
    switch (id) {
    // Each side uses its own chosen corner, so two solids can be compared at different corners.
    case CDxfSolid::PropPoints:
        return Component(m_corners[CornerIndex(m_nCurrent)], data) ==
               Component(solid.m_corners[CornerIndex(solid.m_nCurrent)], data);
    case 2502:
        return Component(m_texCoords[CornerIndex(m_nCurrent)], data) ==
               Component(solid.m_texCoords[CornerIndex(solid.m_nCurrent)], data);
    // Textures match by file name, not by entry; two solids without a texture count as different.
    case 2503: return m_texture && solid.m_texture && m_texture->GetFName() == solid.m_texture->GetFName();
    case CDxfSolid::PropTextureTiling: return Solid()->IsTextureTiling() == solid.Solid()->IsTextureTiling();
    case CDxfSolid::PropTextureTileX: return Solid()->GetTextureTileX() == solid.Solid()->GetTextureTileX();
    case CDxfSolid::PropTextureTileY: return Solid()->GetTextureTileY() == solid.Solid()->GetTextureTileY();
    case 2507: return m_fWidth == solid.m_fWidth;
    case 2508: return m_fHeight == solid.m_fHeight;
    case kVertexIndexItem: return true;
    default: return TempObj::IsEqual(other, id, data);
    }
}

void PropertiesDlgModel::TempSolid::GetValue(PropGridItem& item, const CDxfDraw* draw) const
{
    const double factor = LengthFactor();
    const uint64_t c = item.GetItemData();
    switch (item.GetID()) {
    case CDxfSolid::PropPoints:
        item.SetDouble(double(Component(m_corners[CornerIndex(m_nCurrent)], c)) * factor);
        break;
    // Texture coordinates are not lengths, so the factor is left out here and in SetValue.
    case 2502: item.SetDouble(double(Component(m_texCoords[CornerIndex(m_nCurrent)], c))); break;
    case 2503: item.SetText(m_texture ? m_texture->GetFName() : std::wstring()); break;
    case CDxfSolid::PropTextureTiling: item.SetBool(Solid()->IsTextureTiling()); break;
    case CDxfSolid::PropTextureTileX: item.SetDouble(double(Solid()->GetTextureTileX()) * factor); break;
    case CDxfSolid::PropTextureTileY: item.SetDouble(double(Solid()->GetTextureTileY()) * factor); break;
    case 2507: item.SetDouble(double(m_fWidth) * factor); break;
    case 2508: item.SetDouble(double(m_fHeight) * factor); break;
    case kVertexIndexItem: item.SetIndex(m_nCurrent); break;
    default: TempObj::GetValue(item, draw);
    }
}

void PropertiesDlgModel::TempSolid::SetValue(const PropGridItem& item, CDxfDraw* draw)
{
    const float value = float(item.GetDouble() / LengthFactor());
    const uint64_t c = item.GetItemData();
    switch (item.GetID()) {
    case CDxfSolid::PropPoints:
        Component(m_corners[CornerIndex(m_nCurrent)], c) = value;
        UpdateSize();
        break;
    case 2502: Component(m_texCoords[CornerIndex(m_nCurrent)], c) = float(item.GetDouble()); break;
    case 2503: {
        // The entry at the manager's index, none where the index is outside
        // its list.
        CTextureEntry* entry = nullptr;
        // Without a drawing, or with a negative index, entry stays null and the proxy drops its
        // texture.
        if (draw) {
            const int index = draw->GetTextures().AddBitmap(item.GetText(), true);
            if (index >= 0) entry = draw->GetTextures().GetTextureEntry(uint64_t(index));
        }
        m_texture = entry;
        break;
    }
    case CDxfSolid::PropTextureTiling: Solid()->SetTextureTiling(item.GetBool()); break;
    case CDxfSolid::PropTextureTileX: Solid()->SetTextureTileX(value); break;
    case CDxfSolid::PropTextureTileY: Solid()->SetTextureTileY(value); break;
    // Stores the number only. The corners, which are what Apply writes, move through
    // OnValueChanged.
    case 2507: m_fWidth = value; break;
    case 2508: m_fHeight = value; break;
    // OnValueChanged takes the index; the empty case keeps it from falling through to TempObj.
    case kVertexIndexItem: break;
    default: TempObj::SetValue(item, draw);
    }
}

bool PropertiesDlgModel::TempSolid::Validate(PropGridItem& item) const
{
    // The bounds apply to the stored size: with a factor of 1000, typed values from 1 to 1000000
    // pass.
    switch (item.GetID()) {
    case CDxfSolid::PropTextureTileX:
    case CDxfSolid::PropTextureTileY: return CheckDoubleRange(item, LengthFactor(), 0.001, 1000.0);
    default: return TempObj::Validate(item);
    }
}

// Returns 1 where other items depend on the change: a corner coordinate alters the sizes, a size
// moves corners, and a new index shows another corner. SetValue can take a null drawing here
// because neither of these two cases uses it.
int PropertiesDlgModel::TempSolid::OnValueChanged(PropGridItem& item)
{
    switch (item.GetID()) {
    case CDxfSolid::PropPoints:
    case 2502: SetValue(item, nullptr); return 1;
    case 2507: SetWidth(float(item.GetDouble() / LengthFactor())); return 1;
    case 2508: SetHeight(float(item.GetDouble() / LengthFactor())); return 1;
    case kVertexIndexItem: m_nCurrent = CornerIndex(item.GetIndex()); return 1;
    default: return TempObj::OnValueChanged(item);
    }
}

void PropertiesDlgModel::TempSolid::Apply()
{
    CDxfSolid* solid = Solid();
    for (int i = 0; i < 4; ++i) {
        solid->SetPoint(i, m_corners[i]);
        solid->SetTextureCoord(i, m_texCoords[i]);
    }
    solid->SetTextureEntry(m_texture.get());
    // A texture turns filling on; without one, no fill value is written here.
    if (m_texture) solid->SetFilled(1);
    TempObj::Apply();
}

// --- traces ---

PropertiesDlgModel::TempTrace::TempTrace(CDxfTrace* trace) : TempObj(trace)
{
    for (int i = 0; i < 4; ++i) m_corners[i] = trace->GetPoint(i);
}

void PropertiesDlgModel::TempTrace::AddMarkerPoints(std::vector<Tensa::Vector3f>& points) const
{
    points.push_back(m_corners[CornerIndex(m_nCurrent)]);
}

bool PropertiesDlgModel::TempTrace::IsEqual(const TempObj& other, int id, uint64_t data) const
{
    if (other.GetProxyKind() != PropKindTrace) return TempObj::IsEqual(other, id, data);
    const auto& trace = static_cast<const TempTrace&>(other);
    switch (id) {
    case 2600:
        return Component(m_corners[CornerIndex(m_nCurrent)], data) ==
               Component(trace.m_corners[CornerIndex(trace.m_nCurrent)], data);
    // The chosen corner never counts as a difference, even when the two proxies stand on different
    // ones.
    case kVertexIndexItem: return true;
    default: return TempObj::IsEqual(other, id, data);
    }
}

void PropertiesDlgModel::TempTrace::GetValue(PropGridItem& item, const CDxfDraw* draw) const
{
    switch (item.GetID()) {
    case 2600:
        item.SetDouble(double(Component(m_corners[CornerIndex(m_nCurrent)], item.GetItemData())) * LengthFactor());
        break;
    case kVertexIndexItem: item.SetIndex(m_nCurrent); break;
    default: TempObj::GetValue(item, draw);
    }
}

void PropertiesDlgModel::TempTrace::SetValue(const PropGridItem& item, CDxfDraw* draw)
{
    switch (item.GetID()) {
    case 2600:
        Component(m_corners[CornerIndex(m_nCurrent)], item.GetItemData()) = float(item.GetDouble() / LengthFactor());
        break;
    case kVertexIndexItem: break;
    default: TempObj::SetValue(item, draw);
    }
}

// A coordinate is stored in the current corner as soon as it changes, and a new index only moves
// m_nCurrent, so edits to several corners are kept until Apply.
int PropertiesDlgModel::TempTrace::OnValueChanged(PropGridItem& item)
{
    switch (item.GetID()) {
    case 2600: SetValue(item, nullptr); return 1;
    case kVertexIndexItem: m_nCurrent = CornerIndex(item.GetIndex()); return 1;
    default: return TempObj::OnValueChanged(item);
    }
}

void PropertiesDlgModel::TempTrace::Apply()
{
    auto* trace = static_cast<CDxfTrace*>(m_pEntity);
    // Untouched corners are written too, with the values read at construction.
    for (int i = 0; i < 4; ++i) trace->SetPoint(i, m_corners[i]);
    TempObj::Apply();
}

} // namespace Zeichna
