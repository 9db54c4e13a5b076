/*
 * Answers which polygon lies under a ground point, and builds such polygons from planes, points,
 * road triangles or a DXF import. Polygons share the drawing with other entities, so lookups
 * filter by exact class and an index counts matches rather than entities. Adding a polygon clears
 * the bounds flag, and the next point query recomputes the common rectangle before it tests single
 * outlines. The last part keeps a chain of TerrainLists objects, the newest of which supplies the
 * two lists in use.
 */
#include "program/model/terrain/SlopePolygonList.h"

#include "program/core/ProgramState.h"
#include "program/model/terrain/RoadParams.h"
#include "zeichna/document/Block.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/entities/DxfTrace.h"
#include "zeichna/interchange/DxfReader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using Tensa::Vector3d;
using Tensa::Vector3f;

namespace {

// An object of a derived class does not match and null gives false; a true result is what permits
// the static_cast that follows it.
bool IsExactly(const Zeichna::Entity* e, const fw::CRuntimeClass* cls)
{
    return e && e->GetRuntimeClass() == cls;
}

SlopePolygon* AsPolygon(Zeichna::Entity* e)
{
    return IsExactly(e, SlopePolygon::GetThisClass()) ? static_cast<SlopePolygon*>(e) : nullptr;
}

// Traces mark the roads' start lines in the slope-polygon drawing.
constexpr uint32_t kTraceColor = 255;

} // namespace

SlopePolygonList::SlopePolygonList()
{
    constexpr double kMax = std::numeric_limits<double>::max();
    m_dBounds[0] = m_dBounds[1] = kMax;
    m_dBounds[2] = m_dBounds[3] = -kMax;
}

SlopePolygonList::~SlopePolygonList() = default;

void SlopePolygonList::RemoveAll()
{
    RemoveAllEntities();
    RemoveAllRoadProps();
    m_bBoundsValid = false;
}

void SlopePolygonList::UpdateBounds()
{
    constexpr double kMax = std::numeric_limits<double>::max();
    // The box starts inside out, minimum above maximum, so the first vertex replaces all four
    // values and a drawing without polygon vertices contains no point.
    m_dBounds[0] = m_dBounds[1] = kMax;
    m_dBounds[2] = m_dBounds[3] = -kMax;
    for (const auto& e : GetEntities()) {
        const SlopePolygon* polygon = AsPolygon(e.get());
        if (!polygon) continue;
        for (const Tensa::Vector2d& v : polygon->GetOutline()) {
            m_dBounds[0] = std::min(m_dBounds[0], v.x);
            m_dBounds[1] = std::min(m_dBounds[1], v.y);
            m_dBounds[2] = std::max(m_dBounds[2], v.x);
            m_dBounds[3] = std::max(m_dBounds[3], v.y);
        }
    }
    m_bBoundsValid = true;
}

SlopePolygon* SlopePolygonList::FindPolygonAt(double x, double y)
{
    if (!m_bBoundsValid) UpdateBounds();
    // Written as a negated conjunction so that a NaN coordinate, which fails every comparison,
    // also returns null.
    if (!(x >= m_dBounds[0] && x <= m_dBounds[2] && y >= m_dBounds[1] && y <= m_dBounds[3])) return nullptr;
    for (const auto& e : GetEntities())
        if (SlopePolygon* polygon = AsPolygon(e.get()); polygon && polygon->IsPointInside(x, y)) return polygon;
    return nullptr;
}

int SlopePolygonList::GetPolygonCount(bool selectedOnly) const
{
    int n = 0;
    for (const auto& e : GetEntities())
        if (AsPolygon(e.get()) && (!selectedOnly || e->IsSelected())) ++n;
    return n;
}

// Only matching polygons use up the index. In a drawing of trace, polygon, polygon, index 1 passes
// over the trace, drops to 0 at the first polygon and returns the second.
SlopePolygon* SlopePolygonList::GetPolygon(int index, bool selectedOnly) const
{
    if (index < 0) return nullptr;
    for (const auto& e : GetEntities()) {
        SlopePolygon* polygon = AsPolygon(e.get());
        if (!polygon || (selectedOnly && !e->IsSelected())) continue;
        if (index-- == 0) return polygon;
    }
    return nullptr;
}

void SlopePolygonList::Append(SlopePolygon* polygon)
{
    polygon->SetLinetype(GetDefaultLinetype());
    AddEntityImpl(polygon, false);
    m_bBoundsValid = false;
}

// The returned pointer is borrowed: the local reference ends here and the drawing's entity list
// keeps the polygon.
SlopePolygon* SlopePolygonList::AddPolygon(double mu, double angleX, double angleY, const Vector3d& normal, double d)
{
    util::ref_ptr<SlopePolygon> polygon(new SlopePolygon(this, nullptr, 0));
    polygon->m_dMue = mu;
    polygon->SetPlane(angleX, angleY, normal, d);
    Append(polygon.get());
    return polygon.get();
}

SlopePolygon* SlopePolygonList::AddPolygonFromPoints(double mu, const Vector3d* points, int count, uint16_t group)
{
    util::ref_ptr<SlopePolygon> polygon(new SlopePolygon(this, nullptr, 0));
    polygon->m_dMue = mu;
    polygon->SetPoints3D(points, count);
    polygon->SetGroupNrDirect(group);
    Append(polygon.get());
    return polygon.get();
}

SlopePolygon* SlopePolygonList::AddRoadTriangle(const Vector3d corners[3], uint16_t group, CRoadParams* road)
{
    SlopePolygon* polygon = AddPolygonFromPoints(g_dDefMue, corners, 3, group);
    polygon->SetRoad(road);
    return polygon;
}

void SlopePolygonList::ImportSolidsAndClosedLines(size_t first)
{
    // DeleteSelectedObjects below acts on the whole selection, so entities selected earlier must
    // be released first or they would go with the sources.
    SelectNone();
    const uint16_t group = static_cast<uint16_t>(GetNextGroupNr() + kHighGroup);
    // The end is fixed before polygons are added behind the sources. With first 3 and two entities
    // read, m is 5: the loop visits 3 and 4, while the new polygons start at 5.
    const size_t m = static_cast<size_t>(GetNumEntities());
    for (size_t i = first; i < m; ++i) {
        Zeichna::Entity* e = GetEntity(i);
        std::vector<Vector3d> points;
        uint32_t fill = 0;
        const Zeichna::CDxfObject* source = nullptr;
        if (IsExactly(e, Zeichna::CDxfSolid::GetThisClass())) {
            const auto* solid = static_cast<const Zeichna::CDxfSolid*>(e);
            for (int k = 0; k < 4; ++k) points.emplace_back(solid->GetPoint(k));
            fill = solid->GetColor();
            source = solid;
        } else if (IsExactly(e, Zeichna::CDxfLine::GetThisClass())) {
            const auto* line = static_cast<const Zeichna::CDxfLine*>(e);
            // An open line yields no polygon, yet it lies in the range selected below and is
            // deleted with the sources.
            if (!line->IsClosed()) continue;
            util::PodVector<Vector3f> world;
            line->GetWorldPoints(world);
            for (const Vector3f& p : world) points.emplace_back(p);
            fill = line->GetFillColor();
            source = line;
        } else {
            continue;
        }
        SlopePolygon* polygon = AddPolygonFromPoints(g_dDefMue, points.data(), static_cast<int>(points.size()), group);
        polygon->SetColor(source->GetColor());
        polygon->SetFillStyle(source->GetFillStyle());
        polygon->SetFillColor(fill);
    }
    // Only what the file brought goes: the terrain and the roads built
    // before stay, with every polygon that still refers to a road.
    for (size_t i = first; i < m; ++i) Select(GetEntity(i), 0);
    DeleteSelectedObjects();
    // Going downwards, a removal shifts only entities already visited. The condition compares
    // before it decrements, so with first 0 the loop ends without using a wrapped index.
    for (size_t i = static_cast<size_t>(GetNumEntities()); i-- > first;)
        if (IsExactly(GetEntity(i), Zeichna::CDxfSolid::GetThisClass())) RemoveEntity(i);
    Update();
    m_bBoundsValid = false;
}

void SlopePolygonList::ImportDxfFile(const wchar_t* path)
{
    // Must be taken before the read, as it separates the entities already present from those the
    // reader appends.
    const size_t first = static_cast<size_t>(GetNumEntities());
    Zeichna::DxfReader reader;
    reader.Read(path, this, 0);
    ImportSolidsAndClosedLines(first);
}

// The target must be a different list, because appending to this one would change the container
// being iterated. A polygon stays whole only if both angles and the plane offset are below 0.001;
// a level one with offset 0.5 is still split.
void SlopePolygonList::SplitOffSlopes(SlopePolygonList& target)
{
    for (const auto& e : GetEntities()) {
        SlopePolygon* polygon = AsPolygon(e.get());
        if (!polygon) continue;
        if (std::fabs(polygon->GetSlopeAngleX()) < 0.001 && std::fabs(polygon->GetSlopeAngleY()) < 0.001 &&
            std::fabs(polygon->GetPlaneD()) < 0.001)
            continue;
        // The copy has to precede SetSlope, which levels the original; its friction is zeroed
        // because it only carries the plane.
        util::ref_ptr<SlopePolygon> copy(new SlopePolygon(*polygon));
        copy->m_dMue = 0.0;
        target.Append(copy.get());
        polygon->SetSlope(0.0, 0.0);
    }
}

void SlopePolygonList::AddTrace(const Vector3f corners[4], uint16_t group)
{
    util::ref_ptr<Zeichna::CDxfTrace> trace(new Zeichna::CDxfTrace(corners, Vector3f(0, 0, 1), 0.0f));
    trace->SetColor(kTraceColor);
    trace->SetGroupNr(group);
    // The bounds flag can stay as it is, since UpdateBounds ignores traces.
    AddEntityImpl(trace.get(), false);
}

bool SlopePolygonList::GetTrace(int index, Vector3f corners[4], uint16_t& group) const
{
    if (index < 0) return false;
    for (const auto& e : GetEntities()) {
        // The class test short-circuits, so the index falls only at traces. For trace, polygon,
        // trace, index 1 ends at the third entity; without a match the outputs stay untouched.
        if (!IsExactly(e.get(), Zeichna::CDxfTrace::GetThisClass()) || index-- != 0) continue;
        const auto* trace = static_cast<const Zeichna::CDxfTrace*>(e.get());
        for (int k = 0; k < 4; ++k) corners[k] = trace->GetPoint(k);
        group = trace->GetGroupNr();
        return true;
    }
    return false;
}

void SlopePolygonList::AttachRoad(CRoadParams* road)
{
    if (!road) return;
    const int id = road->m_nRoadId;
    for (const auto& e : GetEntities()) {
        SlopePolygon* polygon = AsPolygon(e.get());
        if (!polygon) continue;
        const int g = polygon->GetGroupNr();
        // A road's surfaces use three consecutive group numbers: id 10 claims polygons of groups
        // 10, 11 and 12.
        if (g >= id && g <= id + 2) polygon->SetRoad(road);
    }
}

// --- The application's lists ---

namespace {
TerrainLists* g_pCurrentTerrain = nullptr;
}

// Each new set remembers the one it displaces, which forms a stack. Sets must therefore be
// destroyed newest first, or a younger one would later reinstate a pointer to a dead one.
TerrainLists::TerrainLists() : m_pPrevious(g_pCurrentTerrain)
{
    g_pCurrentTerrain = this;
}

TerrainLists::~TerrainLists()
{
    if (g_pCurrentTerrain == this) g_pCurrentTerrain = m_pPrevious;
}

TerrainLists& TerrainLists::Current()
{
    // Constructing the fallback also registers it as current, so later calls return here and a
    // later owner hands back to it. It is never deleted, so code running during program shutdown
    // can still use it.
    if (g_pCurrentTerrain) return *g_pCurrentTerrain;
    // Code that runs before any owner exists still finds two empty lists.
    static TerrainLists* fallback = new TerrainLists;
    return *fallback;
}

void TerrainLists::RemoveAll()
{
    m_FrictionPolygons.RemoveAll();
    m_SlopePolygons.RemoveAll();
}
