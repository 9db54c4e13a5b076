#pragma once
// The roads of the scene in the order they were made, and the ground query
// every wheel asks: the newest road's surfaces first, then the slope
// polygons, then the plane z = 0. The list neither owns nor counts its roads:
// a road joins it in its constructor and leaves it in its destructor.
#include "platform/tensa/Vector3.h"
#include "platform/util/RefBase.h"

#include <cstdint>
#include <vector>

class CRoadParams;
namespace fw {
class CArchive;
}
namespace Zeichna {
class CBinInputFile;
class CBinOutputFile;
} // namespace Zeichna

class RoadList {
public:
    static constexpr int kFirstRoadId = 32000;

    // Installs itself as g_pRoadList.
    RoadList();
    ~RoadList();
    RoadList(const RoadList&) = delete;
    RoadList& operator=(const RoadList&) = delete;

    void AddRoad(CRoadParams* road);
    int RemoveRoad(CRoadParams* road);
    int NewRoadId() const;

    uint64_t GetCount() const { return m_nCount; }
    CRoadParams* GetHead() const { return m_pHead; }
    CRoadParams* GetTail() const { return m_pTail; }

    // Only position.x and .y are read. True when a road or a slope polygon
    // lies under the position, false for the flat ground.
    bool GetGroundHeight(const Tensa::Vector3d& position, Tensa::Vector3d* point, Tensa::Vector3d* normal) const;
    // The first road surface the line meets; outputs are written only on a hit.
    bool IntersectGround(const Tensa::Vector3d& origin, const Tensa::Vector3d& direction, double* parameter,
                         Tensa::Vector3d* point, Tensa::Vector3d* normal) const;

    // The roads of the project stream: their count, then each road's record,
    // oldest first.
    void WriteRecords(Zeichna::CBinOutputFile& file, int32_t version) const;
    // Makes a road for each stored record and gives the slope polygons of its
    // groups a reference on it. Files up to 0x13131344 hold no roads here.
    // A damaged count or record keeps none of the roads: false.
    bool ReadRecords(Zeichna::CBinInputFile& file, int32_t version);
    // The roads chunk: every road's extra record, oldest first. Loading fills
    // the roads of the last stream read in their order (else the roads of
    // the list) and then lets go of those that no polygon holds.
    void SerializeExtra(fw::CArchive& ar);
    // Lets go of the roads of the last stream read (an open that failed).
    void ForgetStreamRoads();

private:
    uint64_t m_nCount = 0;
    CRoadParams* m_pHead = nullptr; // oldest
    CRoadParams* m_pTail = nullptr; // newest
    // The roads of the last stream read, each kept until the roads chunk has
    // filled it, so that its records meet the roads they were written from.
    std::vector<util::ref_ptr<CRoadParams>> m_streamRoads;
};

extern RoadList* g_pRoadList;
