#pragma once
// Contact detection between vehicle outlines during a run: a pair is reported
// once its overlap has kept growing for the penetration time, and reported
// pairs wait in a first-in, first-out list for the run loop.
#include "program/model/vehicle/PolygonClip.h"

#include <cstdint>
#include <memory>
#include <vector>

// A pair's state in the table and a node of the pending list.
struct CollisionPair {
    int32_t car1 = 0;       // list nodes only
    int32_t car2 = 0;       // list nodes only
    float overlapArea = 0;  // last measured overlap [m²]
    double contactTime = 0; // start of the growing overlap [s]; 10000 or more: free
    CollisionPair* next = nullptr;
};

class CCollDetector {
public:
    static constexpr int kTableSize = 32;
    static constexpr double kFree = 10001.0;
    static constexpr double kFreeLimit = 10000.0;

    CCollDetector();
    virtual ~CCollDetector();
    CCollDetector(const CCollDetector&) = delete;
    CCollDetector& operator=(const CCollDetector&) = delete;

    // Frees every pair and deletes every pending contact.
    void Reset();
    // The per-step test at simulation time time, or with queryOnly the
    // question whether any eligible pair overlaps now. 1 when contacts are
    // pending (or, querying, a pair overlaps). car1, car2: the last eligible
    // overlapping pair, (0, 0) when none; overlap: that of the last pair examined.
    int Detect(int& car1, int& car2, PointVector2f& overlap, double time, int queryOnly);
    // Appends a pending contact for (a, b) from the table entry; 0 without one.
    int AddPair(int a, int b);
    // Drops every pending contact (a, b); one stored as (b, a) stays.
    void RemovePair(int a, int b);
    // Copies the oldest pending contact into out and drops it; 0 when none.
    int PopContact(CollisionPair* out);

    // The table entry [a][b]; null for indices outside the table.
    CollisionPair* GetPair(int a, int b);
    const CollisionPair* GetPair(int a, int b) const;
    // Makes the pair free to be detected again from scratch.
    void FreePair(int a, int b);
    int PendingCount() const;

private:
    CollisionPair* NewNode();
    void ReleaseNode(CollisionPair* node);

    CollisionPair* m_pHead = nullptr;
    CollisionPair* m_pTail = nullptr;
    CollisionPair m_Pairs[kTableSize][kTableSize];
    // Node storage: popped and removed nodes are reused, so a run's reports
    // allocate only while the list is longer than ever before.
    std::vector<std::unique_ptr<CollisionPair>> m_NodeStore;
    CollisionPair* m_pFreeNodes = nullptr;
    // Outlines of the vehicles, kept between steps, and their bounding boxes.
    struct Box {
        float minX, minY, maxX, maxY;
    };
    PointVector2f m_Outlines[kTableSize];
    Box m_Boxes[kTableSize] = {};
};

// The one detector of the application.
extern CCollDetector g_CollDetector;

// 1 when both vehicles have the same train root (the end of the walk along
// the towing-vehicle indices), else 0.
int IsSameVehicleTrain(int a, int b);

// Keeps (car1, car2) and gives 1 when that pair's outlines overlap (in either
// order); else writes the last overlapping pair in scan order, (0, 0) when
// none, and gives 0. Trains and simulation status are not considered.
int FindOverlappingPair(int& car1, int& car2);
