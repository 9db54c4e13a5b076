#pragma once
// The roads of the scene in the order they were made, and the ground query
// every wheel asks: the newest road's surfaces first, then the slope
// polygons, then the plane z = 0. The list neither owns nor counts its roads:
// a road joins it in its constructor and leaves it in its destructor.
#include "platform/tensa/Vector3.h"

#include <cstdint>

class CRoadParams;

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

private:
    uint64_t m_nCount = 0;
    CRoadParams* m_pHead = nullptr;  // oldest
    CRoadParams* m_pTail = nullptr;  // newest
};

extern RoadList* g_pRoadList;
