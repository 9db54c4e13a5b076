#pragma once
// A convex volume of inward-facing planes (the view frustum is one) that
// answers whether a box, a sphere or points can be seen, and remembers which
// planes a volume lies wholly inside, so that a traversal need not test a
// node's children against them again.
#include "platform/d3d/D3DXMath.h"
#include "program/scene/AxisAlignedBox.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace dx {

struct BoundingPlane {
    D3DXPLANE plane; // inside where a x + b y + c z + d >= 0
    // Bit 0, 1, 2 set where a, b, c is not negative; the negative selector is its complement.
    uint32_t positive = 0;
    uint32_t negative = 0;
};
static_assert(sizeof(BoundingPlane) == 24);

class PlaneSet {
public:
    static constexpr size_t kMaxPlanes = 31;
    static constexpr size_t kInlineMasks = 20;

    PlaneSet();
    PlaneSet(const PlaneSet& other);
    PlaneSet& operator=(const PlaneSet& other);
    ~PlaneSet();

    // The setters fill both corner selectors and reset the masks.
    void AddPlane(const D3DXPLANE& plane);
    void SetPlane(size_t index, const D3DXPLANE& plane);
    void ClearPlanes();
    size_t GetPlaneCount() const { return m_planes.size(); }
    const BoundingPlane& GetPlane(size_t index) const { return m_planes[index]; }

    // Bit i for each of the n planes.
    uint32_t GetFullMask() const;
    // The full mask becomes the result mask and the only stack entry.
    void ResetMask();
    // The slot of one more stack entry, made the top.
    uint32_t& PushMask();
    void PushMask(uint32_t mask) { PushMask() = mask; }
    void PopMask();
    uint32_t GetTopMask() const { return *m_top; }
    size_t GetMaskDepth() const { return m_depth; }
    uint32_t GetResultMask() const { return m_resultMask; }

    // +1 wholly inside, -1 wholly outside, 0 across (finite boxes).
    static int ClassifyBox(const BoundingPlane& plane, const AxisAlignedBox& box);
    bool ContainsBox(const AxisAlignedBox& box);
    bool ContainsSphere(const D3DXVECTOR3& centre, float radius);
    bool ContainsPoints(const D3DXVECTOR3* points, size_t count);

private:
    static BoundingPlane MakePlane(const D3DXPLANE& plane);
    uint32_t* Slot(size_t index);

    std::vector<BoundingPlane> m_planes;
    uint32_t m_inline[kInlineMasks] = {};
    std::unique_ptr<uint32_t[]> m_heap; // entries from index kInlineMasks on
    size_t m_heapSize = 0;
    size_t m_depth = 0;
    uint32_t* m_top = nullptr;
    uint32_t m_resultMask = 0;
};

} // namespace dx
