/*
 * Counts, removes, recolours and transforms the drawing's entities in bulk, and turns an object's
 * old line style and layer number into linetype and layer objects. The counters and removers for
 * single classes only pass a class name to one shared loop.
 */
#include "zeichna/document/DxfDraw.h"

#include "zeichna/document/Block.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/entities/DxfObject.h"
#include "zeichna/entities/Entity.h"

namespace Zeichna {

int CDxfDraw::CountOfClass(const char* className, bool selectedOnly) const
{
    int n = 0;
    for (const auto& e : GetEntities())
        if (IsExactClass(e.get(), className) && (!selectedOnly || e->IsSelected())) ++n;
    return n;
}

int CDxfDraw::GetLineCount(bool selectedOnly) const
{
    return CountOfClass("CDxfLine", selectedOnly);
}

int CDxfDraw::GetTraceCount(bool selectedOnly) const
{
    return CountOfClass("CDxfTrace", selectedOnly);
}

int CDxfDraw::GetSolidCount(bool selectedOnly) const
{
    return CountOfClass("CDxfSolid", selectedOnly);
}

int CDxfDraw::GetTextCount(bool selectedOnly) const
{
    return CountOfClass("CDxfText", selectedOnly);
}

void CDxfDraw::RemoveAllOfClass(const char* className)
{
    Block* main = GetMainBlock();
    // Counting down keeps the indices still to be visited valid after RemoveEntity(i). Testing
    // before the decrement also ends the unsigned loop correctly for an empty block.
    for (size_t i = main->GetNumEntities(); i-- > 0;)
        if (IsExactClass(main->GetEntity(i), className)) RemoveEntity(i);
}

void CDxfDraw::RemoveAllArcs()
{
    RemoveAllOfClass("CDxfArc");
}

void CDxfDraw::RemoveAllSolids()
{
    RemoveAllOfClass("CDxfSolid");
}

void CDxfDraw::RemoveAllTexts()
{
    RemoveAllOfClass("CDxfText");
}

void CDxfDraw::ReplaceLineStyleWithLinetype(CDxfObject* object)
{
    if (!object) return;
    const uint16_t style = object->GetStyle() & CDxfObject::StyleLineMask;
    // Only line styles 1 and 2 map to a linetype. For other styles, or when the drawing has no
    // linetype of that name, the object stays as it is.
    const wchar_t* name = style == 1 ? L"Dot" : style == 2 ? L"DashDot" : nullptr;
    if (!name) return;
    if (Linetype* linetype = GetLinetype(std::wstring(name))) object->SetLinetype(linetype);
}

void CDxfDraw::ReplaceLayerNrWithLayer(CDxfObject* object)
{
    if (object) object->SetLayer(GetOrCreateLayer(object->GetLayerNr()));
}

void CDxfDraw::SetColor(uint32_t color, uint16_t group, int filled)
{
    for (const auto& e : GetEntities()) {
        auto* object = dynamic_cast<CDxfObject*>(e.get());
        const uint16_t own = object ? object->GetGroupNr() : 0;
        // Group 0 selects every entity. One that is not a CDxfObject counts as group 0, so a
        // non-zero group skips it.
        if (group != 0 && own != group) continue;
        e->SetColor(color);
        if (!object) continue;
        object->SetFilled(filled);
        if (filled) object->SetFillColor(color);
    }
}

void CDxfDraw::SetSolidFill(uint16_t group, int filled)
{
    for (const auto& e : GetEntities()) {
        if (!IsExactClass(e.get(), "CDxfSolid")) continue;
        auto* object = static_cast<CDxfObject*>(e.get());
        // Group 0 is no wildcard here, unlike in SetColor: it matches just the solids whose own
        // group is 0.
        if (object->GetGroupNr() == group) object->SetFilled(filled);
    }
}

void CDxfDraw::ShiftDXFDrawing(float x1, float y1, float x2, float y2, float z1, float z2)
{
    // The z pair comes last in the parameter list. Going from (1, 2) to (4, 6) with equal z values
    // shifts by (3, 4, 0).
    const Tensa::Vector3f offset(x2 - x1, y2 - y1, z2 - z1);
    for (const auto& e : GetEntities()) e->Translate(offset);
}

void CDxfDraw::RotateDxfGraphic(double ax, double ay, double az)
{
    for (const auto& e : GetEntities()) e->Rotate3D_(ax, ay, az, Tensa::Vector3f::ZERO);
}

void CDxfDraw::ZoomDrawing(float factor)
{
    if (factor == 1.0f) return;
    // Scaling about the origin also moves entities: with factor 2, a point at x = 10 lands at x =
    // 20.
    for (const auto& e : GetEntities()) e->Scale3D_(factor, factor, factor, Tensa::Vector3f::ZERO);
}

} // namespace Zeichna
