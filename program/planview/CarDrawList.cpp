/*
 * Gathers the car poses of one picture in a doubly linked list and then draws them from head to
 * tail. Add appends a pose, while AddWithDepth can place it by its mapped depth; both refuse a
 * pose that is already listed. Nodes come from small blocks and return to a free list on Clear, so
 * refilling the list reuses their memory. The blocks own the nodes, and the list and free links
 * merely point into them.
 */
#include "program/planview/CarDrawList.h"

#include "program/core/RefreshParams.h"
#include "program/planview/CarDrawing.h"
#include "program/vehicle/Car.h"
#include "zeichna/render/DrawContext.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr size_t kBlockNodes = 4;
// Compared with a squared length, so the limit is a distance of 0.1 mm: 0.0001 m squared is 1e-8.
constexpr double kSamePlaceSquared = 1e-8;  // [m²]
constexpr double kSameAngle = 0.01;         // [rad]

// Maps a list index to its row in g_Cars: kImpactOutlineIndex + 2 gives 2, and a plain 2 stays 2.
// A negative index stays negative, so callers must check the range before they use the result.
int VehicleOf(int index)
{
    return index < kImpactOutlineIndex ? index : index - kImpactOutlineIndex;
}

} // namespace

CarDrawList::~CarDrawList()
{
    Clear();
}

size_t CarDrawList::GetCount() const
{
    size_t n = 0;
    for (const Node* node = m_pHead; node; node = node->next) ++n;
    return n;
}

// Compares the full index, not the vehicle behind it, so a car and its impact outline may share
// one pose and both stay listed.
bool CarDrawList::IsDuplicate(const Tensa::Vector3d& pos, const Tensa::Vector3d& phi, int index) const
{
    for (const Node* node = m_pHead; node; node = node->next) {
        if (node->index != index) continue;
        if ((node->pos - pos).SquaredLength() < kSamePlaceSquared && std::fabs(node->phi.x - phi.x) <= kSameAngle &&
            std::fabs(node->phi.y - phi.y) <= kSameAngle && std::fabs(node->phi.z - phi.z) <= kSameAngle)
            return true;
    }
    return false;
}

CarDrawList::Node* CarDrawList::Take(const Tensa::Vector3d& pos, const Tensa::Vector3d& phi,
                                     const Tensa::Vector3d& dir, const double* steer, int index, double time,
                                     const CarWheelState* wheelStates, const Tensa::Vector3d* wheelPoints)
{
    if (!m_pFree) {
        m_Blocks.push_back(std::make_unique<Node[]>(kBlockNodes));
        Node* block = m_Blocks.back().get();
        // Chains the new block as 0, 1, 2, 3 and ends it with null, so the next block is made only
        // when all four nodes are taken.
        for (size_t k = 0; k < kBlockNodes; ++k) block[k].next = k + 1 < kBlockNodes ? &block[k + 1] : nullptr;
        m_pFree = block;
    }
    Node* node = m_pFree;
    // The free list must move on before the node is reset, because the reset wipes the link to the
    // next free node.
    m_pFree = node->next;
    *node = Node();
    node->index = index;
    node->time = time;
    node->pos = pos;
    node->phi = phi;
    node->dir = dir;
    // Stored as given, unlike steer and wheelPoints, whose values are copied; the wheel states
    // must therefore stay valid until the list has been drawn or cleared.
    node->wheelStates = wheelStates;
    const int v = VehicleOf(index);
    // Limits the copies to what both the car and the node's arrays hold; entries beyond that keep
    // the node's defaults.
    const int wheels = v >= 0 && v < kCarTableSize ? std::min<int>(g_Cars[v].m_nWheels, kCarPoseWheels) : 0;
    if (steer) std::copy(steer, steer + wheels, node->steer);
    if (wheelPoints) std::copy(wheelPoints, wheelPoints + wheels, node->wheelPoints);
    return node;
}

// A null before means append. In an empty list both neighbours are null, so the node becomes head
// and tail at once.
void CarDrawList::InsertBefore(Node* node, Node* before)
{
    node->next = before;
    node->prev = before ? before->prev : m_pTail;
    (node->prev ? node->prev->next : m_pHead) = node;
    (before ? before->prev : m_pTail) = node;
}

// Returns 0 only for a duplicate. An index outside the car table or a hidden inactive car also
// gives 1, though nothing is added.
int CarDrawList::Add(const Tensa::Vector3d& pos, const Tensa::Vector3d& phi, const Tensa::Vector3d& dir,
                     const double* steer, uint16_t kind, int index, double time, uint16_t status,
                     const CarWheelState* wheelStates, const Tensa::Vector3d* wheelPoints, int secondary)
{
    const int v = VehicleOf(index);
    if (v < 0 || v >= kCarTableSize) return 1;
    // Without refresh parameters inactive cars are shown.
    const bool showInactive = !g_pRefreshParams || g_pRefreshParams->m_bShowInactiveCars;
    if (!showInactive && !g_Cars[v].IsActive()) return 1;
    if (IsDuplicate(pos, phi, index)) return 0;
    Node* node = Take(pos, phi, dir, steer, index, time, wheelStates, wheelPoints);
    node->secondary = secondary;
    node->status = status;
    node->kind = kind;
    InsertBefore(node, nullptr);
    return 1;
}

// Unlike Add, it does not look at whether the car is active, and it leaves kind, status and
// secondary at the node's defaults.
int CarDrawList::AddWithDepth(Zeichna::DrawContext& dc, const Tensa::Vector3d& pos, const Tensa::Vector3d& phi,
                              const Tensa::Vector3d& dir, const double* steer, int index, double time,
                              const CarWheelState* wheelStates, const Tensa::Vector3d* wheelPoints, bool sorted)
{
    const int v = VehicleOf(index);
    if (v < 0 || v >= kCarTableSize) return 1;
    if (IsDuplicate(pos, phi, index)) return 0;
    Node* node = Take(pos, phi, dir, steer, index, time, wheelStates, wheelPoints);
    Tensa::Vector3f mapped;
    dc.MapPointWithDepth(pos, mapped);
    node->depth = mapped.z;
    Node* before = nullptr;
    // Stops at the first greater depth, so equal depths keep their order of arrival: a new 2 in 1,
    // 2, 3 lands just before the 3. Unsorted poses go to the end.
    if (sorted)
        for (before = m_pHead; before && before->depth <= node->depth; before = before->next) {
        }
    InsertBefore(node, before);
    return 1;
}

void CarDrawList::DrawAll(Zeichna::DrawContext& dc, Zeichna::DxfWriter* writer) const
{
    for (const Node* n = m_pHead; n; n = n->next)
        DrawCarAtPosition(dc, writer, n->pos, n->phi, n->dir, n->steer, n->kind, n->index, n->time, n->status,
                          n->wheelStates, n->wheelPoints, n->secondary);
}

// Moves each node to the free list and frees no memory; pointers to nodes must not be used
// afterwards, since Take hands the same nodes out again.
void CarDrawList::Clear()
{
    while (m_pHead) {
        Node* node = m_pHead;
        m_pHead = node->next;
        node->next = m_pFree;
        m_pFree = node;
    }
    m_pTail = nullptr;
}
