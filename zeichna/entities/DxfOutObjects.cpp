/*
 * Holds what the DXF records share: matching an entity colour to the DXF palette, filling in
 * layer, linetype and scale, and testing for the default extrusion. The record constructors for
 * entities pass through here before they add their own geometry.
 */
#include "zeichna/entities/DxfOutObjects.h"

#include "zeichna/document/LibSettings.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/entities/DxfObject.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace Zeichna {

int GetNearestDxfColorIndex(int32_t colour)
{
    // The two markers must be caught before the cast: as an unsigned value, -1 has 255 in each
    // colour byte and would be matched like a colour.
    if (colour == -2) return 256;
    if (colour == -1) return 0;
    const auto c = static_cast<uint32_t>(colour);
    int best = INT_MAX;
    int result = 0;
    for (int i = 1; i <= 255; ++i) {
        const uint32_t e = g_LibSettings.m_aColors[i];
        // The distance is the sum of the three byte differences, so 10, 0 and 5 give 15; the top
        // byte is ignored.
        const int d = std::abs(int(c & 0xFF) - int(e & 0xFF)) + std::abs(int((c >> 8) & 0xFF) - int((e >> 8) & 0xFF)) +
                      std::abs(int((c >> 16) & 0xFF) - int((e >> 16) & 0xFF));
        // On a tie the lower index wins. The distance is at most 765, so entry 1 is always
        // accepted at first and the result is never 0.
        if (d < best) {
            result = i;
            best = d;
        }
    }
    return result;
}

namespace dxfout {

EntityObject::EntityObject(Kind kind, const char* type)
    : DxfObject(type), m_strLayer(Layer::GetDefaultName()), m_strLinetype(Linetype::GetByLayerName()), m_nKind(kind)
{}

EntityObject::EntityObject(Kind kind, const char* type, const CDxfObject& from)
    : DxfObject(type), m_nColor(GetNearestDxfColorIndex(static_cast<int32_t>(from.GetColor()))),
      m_dLinetypeScale(from.GetLinetypeScale()), m_nKind(kind)
{
    // Without a layer or linetype the name stays empty; the defaults of the other constructor are
    // not filled in.
    if (from.GetLayer()) m_strLayer = from.GetLayer()->GetName();
    if (from.GetLinetype()) m_strLinetype = from.GetLinetype()->GetName();
}

bool IsDefaultExtrusion(const Tensa::Vector3f& e)
{
    return std::fabs(e.x) <= 1e-5f && std::fabs(e.y) <= 1e-5f && std::fabs(e.z - 1.0f) <= 1e-5f;
}

bool IsDefaultExtrusion(const Tensa::Vector3d& e)
{
    return std::fabs(e.x) <= 1e-5 && std::fabs(e.y) <= 1e-5 && std::fabs(e.z - 1.0) <= 1e-5;
}

PointObject::PointObject(const CDxfObject& from, const Tensa::Vector3f& position)
    : EntityObject(KindPoint, "POINT", from), m_position(position)
{}

void PointObject::Transform(const Tensa::AffineTransformation3d& t)
{
    m_position = Tensa::Vector3f(t.Transform(Tensa::Vector3d(m_position)));
}

} // namespace dxfout
} // namespace Zeichna
