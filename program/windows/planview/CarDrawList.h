#pragma once
// The queue of vehicle poses that a paint of the plan view (or the side view)
// draws: the current states, stored steps, optimiser targets, user positions
// and impact positions, each queued once and drawn in queueing order (the
// side view sorts by depth). Nodes are pooled and reused for the list's life.
#include "platform/tensa/Vector3.h"
#include "program/model/vehicle/CarWheelState.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Zeichna {
class DrawContext;
class DxfWriter;
} // namespace Zeichna

// Kinds of a queued pose.
enum : uint16_t {
    kCarPoseIntermediate = 0x40, // an optimiser intermediate position
    kCarPoseRest = 0x80,         // an optimiser rest position
};
// An index of a queued pose from this on marks the impact outline of vehicle index - 32.
constexpr int kImpactOutlineIndex = 32;
constexpr int kCarPoseWheels = 40;

class CarDrawList {
public:
    struct Node {
        Node* next = nullptr;
        Node* prev = nullptr;
        int32_t secondary = 0; // not the current state
        uint16_t status = 0;   // the step's status bits (lamps)
        uint16_t kind = 0;
        int32_t index = 0;                           // vehicle, or vehicle + 32 for an impact outline
        const CarWheelState* wheelStates = nullptr;  // not owned
        Tensa::Vector3d pos;                         // [m]
        Tensa::Vector3d phi;                         // roll, pitch, yaw [rad]
        Tensa::Vector3d dir;                         // velocity, or heading of an optimiser target
        double steer[kCarPoseWheels] = {};           // [rad]
        double time = 0;                             // [s]
        float depth = 0;                             // side view only
        Tensa::Vector3d wheelPoints[kCarPoseWheels]; // vehicle-frame offsets
    };

    CarDrawList() = default;
    ~CarDrawList();
    CarDrawList(const CarDrawList&) = delete;
    CarDrawList& operator=(const CarDrawList&) = delete;

    // 1 when queued or skipped (a deactivated vehicle while those are not
    // shown), 0 for a duplicate of a queued pose of the same index.
    int Add(const Tensa::Vector3d& pos, const Tensa::Vector3d& phi, const Tensa::Vector3d& dir, const double* steer,
            uint16_t kind, int index, double time, uint16_t status, const CarWheelState* wheelStates,
            const Tensa::Vector3d* wheelPoints, int secondary);
    // The side view's form: queues deactivated vehicles too and keeps the
    // depth of the mapped position; sorted inserts before the first deeper node.
    int AddWithDepth(Zeichna::DrawContext& dc, const Tensa::Vector3d& pos, const Tensa::Vector3d& phi,
                     const Tensa::Vector3d& dir, const double* steer, int index, double time,
                     const CarWheelState* wheelStates, const Tensa::Vector3d* wheelPoints, bool sorted);
    void DrawAll(Zeichna::DrawContext& dc, Zeichna::DxfWriter* writer) const;
    // Every node back to the pool.
    void Clear();

    const Node* GetHead() const { return m_pHead; }
    size_t GetCount() const;
    size_t GetBlockCount() const { return m_Blocks.size(); }

private:
    bool IsDuplicate(const Tensa::Vector3d& pos, const Tensa::Vector3d& phi, int index) const;
    // The queued nodes by vehicle and a strip of x, so that a duplicate is
    // found without walking the whole list.
    void Remember(const Node* node);
    Node* Take(const Tensa::Vector3d& pos, const Tensa::Vector3d& phi, const Tensa::Vector3d& dir, const double* steer,
               int index, double time, const CarWheelState* wheelStates, const Tensa::Vector3d* wheelPoints);
    void InsertBefore(Node* node, Node* before);

    Node* m_pHead = nullptr;
    Node* m_pTail = nullptr;
    Node* m_pFree = nullptr;
    std::vector<std::unique_ptr<Node[]>> m_Blocks;
    std::unordered_multimap<uint64_t, const Node*> m_Places;
};
