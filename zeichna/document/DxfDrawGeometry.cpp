/*
 * Derives new geometry from what is already drawn: a convex hull around the selection and a
 * triangle mesh over lines, points and solids. It also removes axis-parallel lines that touch the
 * edge of the drawing's bounds. Hull and mesh share one path: a local Triangulator gets its
 * minimum distance through Init, collects points through FindNearest, computes, and the result
 * goes back into the drawing.
 */
#include "zeichna/document/DxfDraw.h"

#include "platform/fw/MessageService.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfPoint.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/entities/Entity.h"
#include "zeichna/survey/Triangulator.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Zeichna {

namespace {

constexpr float kHullMinDistance = 0.01f;
constexpr int kHullCirclePoints = 18;
constexpr unsigned kTooFewHullPoints = 441;
constexpr float kAxisDirection = 0.9999f;
constexpr float kEdgeTolerance = 0.01f;
const wchar_t* const kHullLayer = L"255";

bool IsLine(const Entity* entity)
{
    return entity->IsKindOf(CDxfLine::GetThisClass());
}

// The vertices of a line in world coordinates, its closing copy left out.
void AddVertices(Triangulator& points, const CDxfLine& line)
{
    // FindNearest is called for its effect on the point set, which GetPoints() returns later.
    for (int i = 0; i < line.GetNumPoints(); ++i) points.FindNearest(line.GetWorldPoint(static_cast<size_t>(i)));
}

uint16_t NewHighGroup(const CDxfDraw& draw)
{
    return static_cast<uint16_t>(draw.GetNextGroupNr() + CDxfDraw::kHighGroup);
}

} // namespace

void CDxfDraw::CalcConvHullSelected(float yMin, float yMax, uint32_t color)
{
    // Flattens a point to z = 0 and limits its y, so with yMin 0 and yMax 10 a y of 12 becomes 10.
    // std::clamp requires yMin <= yMax. The finished hull's points pass through it again.
    const auto clampY = [&](Tensa::Vector3f p) {
        p.y = std::clamp(p.y, yMin, yMax);
        p.z = 0.0f;
        return p;
    };
    const CurveAccess& curves = GetCurveAccess();
    Triangulator points;
    points.Init(kHullMinDistance);
    for (Entity* e = m_pFirstSelected; e; e = e->GetNextSelected()) {
        if (IsLine(e)) {
            const auto* line = static_cast<const CDxfLine*>(e);
            for (int i = 0; i < line->GetNumPoints(); ++i)
                points.FindNearest(clampY(line->GetWorldPoint(static_cast<size_t>(i))));
        } else if (e->IsKindOf(CDxfSolid::GetThisClass())) {
            for (int i = 0; i < 4; ++i) {
                Tensa::Vector3f p = static_cast<const CDxfSolid*>(e)->GetPoint(i);
                p.z = 0.0f;
                points.FindNearest(p);
            }
        } else if (curves.circleClass && curves.getCircleWorldPoint && e->IsKindOf(curves.circleClass)) {
            // Samples the circle every 20 degrees, from 0 to 340, so the starting point is not
            // sent twice.
            for (int i = 0; i < kHullCirclePoints; ++i) {
                Tensa::Vector3f p = curves.getCircleWorldPoint(*e, i / double(kHullCirclePoints) * 2.0 * M_PI);
                p.z = 0.0f;
                points.FindNearest(p);
            }
        }
    }
    if (points.GetPoints().size() < 3)
        fw::ShowMessage(g_LibSettings.GetString(kTooFewHullPoints), fw::MB_OK | fw::MB_ICONWARNING);

    // An earlier hull is replaced by emptying its layer, which removes everything else on that
    // layer too. This has to follow the collecting loop, since selected entities may lie on the
    // layer themselves. Creating the layer when it is absent lets the GetLayer call below find it.
    if (Layer* old = GetLayer(std::wstring(kHullLayer))) {
        DeleteAllObjectsOnLayer(old);
    } else {
        const util::ref_ptr<Layer> layer(new Layer(kHullLayer));
        AddLayer(layer.get());
    }
    points.ConvexHull(0);

    SelectNone();
    const util::ref_ptr<CDxfLine> hull(new CDxfLine);
    hull->SetColor(color);
    hull->SetGroupNr(NewHighGroup(*this));
    hull->SetLayer(GetLayer(std::wstring(kHullLayer)));
    // Each edge gives only its start point, and SetClosed supplies the last side: edges a-b, b-c
    // and c-a become the vertices a, b, c. This relies on the edges coming in order around the
    // hull.
    for (const Triangulator::Edge& edge : points.GetHullEdges())
        hull->AddPoint(clampY(points.GetPoints()[static_cast<size_t>(edge.start)]), 0.0f);
    hull->SetClosed(true);
    AddEntityImpl(hull.get(), true);
}

void CDxfDraw::AddTriangles(Triangulator& points)
{
    points.Triangulate(0);
    points.AddTrianglesToDrawing(this);
}

void CDxfDraw::Triangulate()
{
    Triangulator points;
    points.Init(g_LibSettings.m_fMinTriangDist);
    // All points are collected before any triangle is added, so the loop never walks a list that
    // its own output is changing. With fewer than three points the drawing stays unchanged.
    for (const auto& e : GetEntities())
        if (IsLine(e.get())) AddVertices(points, *static_cast<const CDxfLine*>(e.get()));
    if (points.GetPoints().size() > 2) AddTriangles(points);
}

void CDxfDraw::TriangulateSelected()
{
    Triangulator points;
    points.Init(g_LibSettings.m_fMinTriangDist);
    // Takes point entities and the four corners of solids as well, which Triangulate leaves out.
    for (Entity* e = m_pFirstSelected; e; e = e->GetNextSelected()) {
        if (IsLine(e))
            AddVertices(points, *static_cast<const CDxfLine*>(e));
        else if (e->IsKindOf(CDxfPoint::GetThisClass()))
            points.FindNearest(static_cast<const CDxfPoint*>(e)->GetPosition());
        else if (e->IsKindOf(CDxfSolid::GetThisClass()))
            for (int i = 0; i < 4; ++i) points.FindNearest(static_cast<const CDxfSolid*>(e)->GetPoint(i));
    }
    AddTriangles(points);
}

// Bit 0x2 of flags removes horizontal lines with an end at the left or right bound, bit 0x1
// vertical lines with an end at the lower or upper bound. With x bounds 0 to 100, a line from (0,
// 5) to (20, 5) has direction (1, 0) and starts at minX, so 0x2 removes it.
void CDxfDraw::RemoveSymLines(int flags)
{
    const Tensa::AxisAlignedBox3f& box = GetBounds();
    float minX = -1.0f, maxX = 1.0f, minY = -1.0f, maxY = 1.0f;
    // An empty box has its minimum above its maximum and fails this test, which leaves the limits
    // at -1 and 1. Copying the limits also keeps them fixed while lines are being removed.
    if (box.minimum.x <= box.maximum.x && box.minimum.y <= box.maximum.y && box.minimum.z <= box.maximum.z) {
        minX = box.minimum.x;
        maxX = box.maximum.x;
        minY = box.minimum.y;
        maxY = box.maximum.y;
    }
    const auto near = [](float v, float edge) { return std::fabs(v - edge) < kEdgeTolerance; };
    Block* main = GetMainBlock();
    for (size_t i = main->GetNumEntities(); i-- > 0;) {
        Entity* e = main->GetEntity(i);
        if (!IsExactClass(e, "CDxfLine")) continue;
        const auto* line = static_cast<const CDxfLine*>(e);
        if (line->GetNumPoints() != 2) continue;
        const Tensa::Vector3f a = line->GetWorldPoint(0), b = line->GetWorldPoint(1);
        Tensa::Vector2f d(b.x - a.x, b.y - a.y);
        // At unit length the components are cosines, so the 0.9999 threshold accepts lines within
        // about 0.8 degrees of an axis, whatever their length.
        d.Normalize();
        const bool horizontal = (flags & 0x2) && std::fabs(d.x) > kAxisDirection &&
                                (near(a.x, minX) || near(a.x, maxX) || near(b.x, minX) || near(b.x, maxX));
        const bool vertical = (flags & 0x1) && std::fabs(d.y) > kAxisDirection &&
                              (near(a.y, minY) || near(a.y, maxY) || near(b.y, minY) || near(b.y, maxY));
        if (horizontal || vertical) RemoveEntity(i);
    }
}

} // namespace Zeichna
