#include "program/scene/PlaneSet.h"

#include <algorithm>
#include <stdexcept>

namespace dx {

PlaneSet::PlaneSet()
{
    ResetMask();
}

PlaneSet::PlaneSet(const PlaneSet& other) : m_planes(other.m_planes)
{
    ResetMask();
}

PlaneSet& PlaneSet::operator=(const PlaneSet& other)
{
    if (this != &other) {
        m_planes = other.m_planes;
        ResetMask();
    }
    return *this;
}

PlaneSet::~PlaneSet() = default;

BoundingPlane PlaneSet::MakePlane(const D3DXPLANE& plane)
{
    BoundingPlane p;
    p.plane = plane;
    p.positive = (plane.a >= 0 ? 1u : 0u) | (plane.b >= 0 ? 2u : 0u) | (plane.c >= 0 ? 4u : 0u);
    p.negative = ~p.positive & 7u;
    return p;
}

void PlaneSet::AddPlane(const D3DXPLANE& plane)
{
    if (m_planes.size() >= kMaxPlanes) throw std::length_error("a plane set holds at most 31 planes");
    m_planes.push_back(MakePlane(plane));
    ResetMask();
}

void PlaneSet::SetPlane(size_t index, const D3DXPLANE& plane)
{
    m_planes.at(index) = MakePlane(plane);
    ResetMask();
}

void PlaneSet::ClearPlanes()
{
    m_planes.clear();
    ResetMask();
}

uint32_t PlaneSet::GetFullMask() const
{
    return uint32_t((uint64_t(1) << m_planes.size()) - 1);
}

uint32_t* PlaneSet::Slot(size_t index)
{
    if (index < kInlineMasks) return &m_inline[index];
    const size_t heapIndex = index - kInlineMasks;
    if (heapIndex >= m_heapSize) {
        const size_t size = std::max<size_t>(kInlineMasks, 2 * heapIndex);
        auto grown = std::make_unique<uint32_t[]>(size);
        std::copy_n(m_heap.get(), m_heapSize, grown.get());
        m_heap = std::move(grown);
        m_heapSize = size;
    }
    return &m_heap[heapIndex];
}

void PlaneSet::ResetMask()
{
    m_resultMask = GetFullMask();
    m_depth = 0;
    PushMask(m_resultMask);
}

uint32_t& PlaneSet::PushMask()
{
    m_top = Slot(m_depth);
    ++m_depth;
    return *m_top;
}

void PlaneSet::PopMask()
{
    // The first entry stays: the tests always have a top.
    if (m_depth <= 1) return;
    --m_depth;
    m_top = Slot(m_depth - 1);
}

int PlaneSet::ClassifyBox(const BoundingPlane& p, const AxisAlignedBox& box)
{
    const D3DXVECTOR3& lo = box.GetMinimum();
    const D3DXVECTOR3& hi = box.GetMaximum();
    auto distance = [&](uint32_t selector) {
        const float x = (selector & 1) ? hi.x : lo.x;
        const float y = (selector & 2) ? hi.y : lo.y;
        const float z = (selector & 4) ? hi.z : lo.z;
        return p.plane.a * x + p.plane.b * y + p.plane.c * z + p.plane.d;
    };
    if (distance(p.negative) > 0) return 1;
    if (distance(p.positive) < 0) return -1;
    return 0;
}

bool PlaneSet::ContainsBox(const AxisAlignedBox& box)
{
    if (box.IsNull()) return false;
    if (box.IsInfinite()) return true;
    m_resultMask = *m_top;
    for (size_t i = 0; i < m_planes.size() && m_resultMask; ++i) {
        const uint32_t bit = 1u << i;
        if (!(m_resultMask & bit)) continue;
        const int side = ClassifyBox(m_planes[i], box);
        if (side < 0) return false;
        if (side > 0) m_resultMask &= ~bit;
    }
    return true;
}

bool PlaneSet::ContainsSphere(const D3DXVECTOR3& c, float radius)
{
    m_resultMask = *m_top;
    for (size_t i = 0; i < m_planes.size() && m_resultMask; ++i) {
        const uint32_t bit = 1u << i;
        if (!(m_resultMask & bit)) continue;
        const D3DXPLANE& p = m_planes[i].plane;
        const float e = p.a * c.x + p.b * c.y + p.c * c.z + p.d;
        if (radius < e)
            m_resultMask &= ~bit;
        else if (e < -radius)
            return false;
    }
    return true;
}

bool PlaneSet::ContainsPoints(const D3DXVECTOR3* points, size_t count)
{
    m_resultMask = *m_top;
    if (!m_resultMask) return true;
    if (count == 0) return false;
    for (size_t k = 0; k < count; ++k) {
        bool inside = true;
        for (size_t i = 0; i < m_planes.size() && inside; ++i) {
            if (!(m_resultMask & (1u << i))) continue;
            const D3DXPLANE& p = m_planes[i].plane;
            if (p.a * points[k].x + p.b * points[k].y + p.c * points[k].z + p.d < 0) inside = false;
        }
        if (inside) return true;
    }
    return false;
}

} // namespace dx
