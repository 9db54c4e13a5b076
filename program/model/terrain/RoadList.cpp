/*
 * Links the scene's roads into a chain from oldest to newest and answers ground queries by walking
 * it from the newest end. A road adds and removes itself through g_pRoadList, so a list has to
 * exist before a road can join. Loading takes two steps: ReadRecords makes the roads and keeps
 * references to them in m_streamRoads, then SerializeExtra fills those same roads and lets the
 * references go.
 */
#include "program/model/terrain/RoadList.h"

#include "platform/fw/Archive.h"
#include "program/model/terrain/RoadParams.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"

#include <algorithm>
#include <vector>

RoadList* g_pRoadList = nullptr;

RoadList::RoadList()
{
    g_pRoadList = this;
}

RoadList::~RoadList()
{
    // Roads that die here call RemoveRoad through g_pRoadList, so the pointer still has to lead to
    // this list.
    m_streamRoads.clear();
    if (g_pRoadList == this) g_pRoadList = nullptr;
}

// The road must not be linked yet: adding the tail a second time would make it its own
// predecessor.
void RoadList::AddRoad(CRoadParams* road)
{
    road->m_pPrevious = m_pTail;
    road->m_pNext = nullptr;
    if (m_pTail)
        m_pTail->m_pNext = road;
    else
        m_pHead = road;
    m_pTail = road;
    ++m_nCount;
}

int RoadList::RemoveRoad(CRoadParams* road)
{
    // A road of another list (or of none) is not unlinked from this one.
    bool member = false;
    for (CRoadParams* r = m_pHead; r && !member; r = r->m_pNext) member = r == road;
    if (!member) return 0;
    if (road->m_pPrevious)
        road->m_pPrevious->m_pNext = road->m_pNext;
    else
        m_pHead = road->m_pNext;
    if (road->m_pNext)
        road->m_pNext->m_pPrevious = road->m_pPrevious;
    else
        m_pTail = road->m_pPrevious;
    road->m_pNext = road->m_pPrevious = nullptr;
    --m_nCount;
    return 0;
}

int RoadList::NewRoadId() const
{
    // An empty list starts from 31997 and so hands out 32000. With 32000 and 32006 in use the next
    // id is 32009; the gap at 32003 stays open.
    int largest = kFirstRoadId - 3;
    for (const CRoadParams* r = m_pHead; r; r = r->m_pNext) largest = std::max(largest, static_cast<int>(r->m_nRoadId));
    return largest + 3;
}

bool RoadList::GetGroundHeight(const Tensa::Vector3d& position, Tensa::Vector3d* point, Tensa::Vector3d* normal) const
{
    const double x = position.x, y = position.y;
    const gp::Lin vertical(gp::Pnt(x, y, 0.0), gp::Dir(0.0, 0.0, 1.0));
    // The newest road wins where roads overlap, even if an older one lies higher.
    for (CRoadParams* r = m_pTail; r; r = r->m_pPrevious)
        if (r->IntersectLine(vertical, nullptr, point, normal)) return true;

    if (const SlopePolygon* polygon = g_SlopePolygons.FindPolygonAt(x, y);
        polygon && polygon->GetNormal().z > SlopePolygon::kMinNormalZ) {
        const Tensa::Vector3d& n = polygon->GetPlaneNormal();
        if (point) *point = Tensa::Vector3d(x, y, polygon->HeightAt(x, y));
        if (normal) *normal = n;
        return true;
    }
    // Flat ground fills the outputs too, so a caller gets a height and a normal whatever the
    // result.
    if (point) *point = Tensa::Vector3d(x, y, 0.0);
    if (normal) *normal = Tensa::Vector3d(0.0, 0.0, 1.0);
    return false;
}

bool RoadList::IntersectGround(const Tensa::Vector3d& origin, const Tensa::Vector3d& direction, double* parameter,
                               Tensa::Vector3d* point, Tensa::Vector3d* normal) const
{
    if (!m_pTail) return false;
    Tensa::Vector3d d = direction;
    // A line without a direction meets nothing.
    if (!d.Normalize()) return false;
    const gp::Lin line(gp::Pnt(origin.x, origin.y, origin.z), gp::Dir(d.x, d.y, d.z));
    // Roads are asked by age, not by distance: a hit on the newest road hides a nearer one on an
    // older road.
    for (CRoadParams* r = m_pTail; r; r = r->m_pPrevious)
        if (r->IntersectLine(line, parameter, point, normal)) return true;
    return false;
}

namespace {

// The first version word whose stream holds the road list.
constexpr int32_t kWithRoadList = 0x13131345;
// The fewest bytes a road record takes: the settings of the oldest form.
constexpr uint64_t kMinRecordBytes = 6 * 8 + 7 * 4;

} // namespace

void RoadList::WriteRecords(Zeichna::CBinOutputFile& file, int32_t version) const
{
    file.lWrite(static_cast<int32_t>(m_nCount));
    for (const CRoadParams* r = m_pHead; r; r = r->m_pNext) r->WriteRecord(file, version);
}

bool RoadList::ReadRecords(Zeichna::CBinInputFile& file, int32_t version)
{
    m_streamRoads.clear();
    if (version < kWithRoadList) return true;
    const uint64_t shortBefore = file.GetShortReads();
    const int32_t count = file.lRead();
    // A record takes at least 76 bytes, so with 760 bytes left a count above 10 is rejected before
    // any road is made.
    if (file.GetShortReads() != shortBefore || count < 0 ||
        static_cast<uint64_t>(count) > file.GetRemaining() / kMinRecordBytes)
        return false;
    // The polygons get their roads only when every record has been read.
    std::vector<util::ref_ptr<CRoadParams>> roads;
    for (int32_t i = 0; i < count; ++i) {
        util::ref_ptr<CRoadParams> road(new CRoadParams);
        if (!road->ReadRecord(file, version)) return false;
        roads.push_back(road);
    }
    for (const auto& road : roads) g_SlopePolygons.AttachRoad(road.get());
    m_streamRoads = std::move(roads);
    return true;
}

void RoadList::ForgetStreamRoads()
{
    m_streamRoads.clear();
}

void RoadList::SerializeExtra(fw::CArchive& ar)
{
    if (ar.IsStoring() || m_streamRoads.empty()) {
        for (CRoadParams* r = m_pHead; r; r = r->m_pNext) r->SerializeExtra(ar);
        return;
    }
    // Held by a local, the references end with this call, even if the archive throws. A road
    // without another holder is then destroyed and unlinks itself.
    const std::vector<util::ref_ptr<CRoadParams>> roads = std::move(m_streamRoads);
    m_streamRoads.clear();
    for (const auto& road : roads) road->SerializeExtra(ar);
}
