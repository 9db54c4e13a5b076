/*
 * Replaces a polyline vertex by two points, one towards each neighbour. Both distances live in the
 * handler and not in the tool, so what StoreDistance writes is there for ChamferVertex and for the
 * proposals of a later tool.
 */
#include "zeichna/tools/ChamferPointAction.h"

#include "zeichna/document/GeometryHelpers.h"
#include "zeichna/entities/DxfLine.h"

namespace Zeichna {

namespace {

[[maybe_unused]] const bool s_row = [] {
    DrawHandler::SetVertexToolFactory(DrawHandler::ToolChamferPoint, &ChamferPointAction::Create);
    return true;
}();

} // namespace

ChamferPointAction::ChamferPointAction(DrawHandler* handler, CDxfLine* line, int vertex)
    : VertexCornerAction(handler, line, vertex)
{}

ChamferPointAction::~ChamferPointAction() = default;

DrawAction* ChamferPointAction::Create(DrawHandler& handler, CDxfLine* line, int vertex)
{
    return new ChamferPointAction(&handler, line, vertex);
}

float ChamferPointAction::ProposedDistance(int) const
{
    // The second distance proposes the first.
    return m_pHandler->GetChamferDist1();
}

void ChamferPointAction::StoreDistance(int k, float value)
{
    if (k == 0)
        m_pHandler->SetChamferDist1(value);
    else
        m_pHandler->SetChamferDist2(value);
}

// One distance above 0 is enough: with 0 and 5 the vertex stays put and a point is inserted 5
// towards the next one.
bool ChamferPointAction::CanChange() const
{
    return m_pHandler->GetChamferDist1() > 0.0f || m_pHandler->GetChamferDist2() > 0.0f;
}

bool ChamferPointAction::ChamferVertex(size_t i)
{
    CDxfLine* line = GetLine();
    if (!line) return false;
    const size_t n = size_t(line->GetNumPoints());
    // The last vertex passes only if the point array holds more entries than GetNumPoints reports;
    // next then wraps round to point 0.
    if (i >= n || i + 1 >= line->GetPoints().Size()) return false;
    const Tensa::Vector3f v = line->GetPoint(i);
    const Tensa::Vector3f p = line->GetPoint(i > 0 ? i - 1 : n - 1);
    const Tensa::Vector3f next = line->GetPoint(i + 1 == n ? 0 : i + 1);
    // With v (10,0), previous (0,0), next (10,10) and distances 2 and 3, moved is (8,0) and
    // inserted is (10,3).
    const Tensa::Vector3f moved = v + Direction3D(v, p, m_pHandler->GetChamferDist1());
    const Tensa::Vector3f inserted = v + Direction3D(v, next, m_pHandler->GetChamferDist2());
    line->SetPoint(i, moved);
    // Vertex i now leads to the inserted point, and bulge 0 makes that chamfer edge straight.
    line->SetBulge(i, 0.0f);
    line->InsertPoint(int(i) + 1, inserted, 0.0f);
    return true;
}

} // namespace Zeichna
