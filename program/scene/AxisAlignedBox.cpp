/*
 * Keeps bounds as a minimum and a maximum corner plus a state that tells whether the corners
 * count. Points and extents make the box finite, merging grows it, and an infinite box absorbs
 * whatever is merged. Transform and Scale leave null and infinite boxes as they are.
 */
#include "program/scene/AxisAlignedBox.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dx {

namespace {

D3DXVECTOR3 PointAt(const void* points, size_t i, size_t stride)
{
    // Copied bytewise, so the stride need not keep floats aligned; the position must be the first
    // 12 bytes of each element.
    D3DXVECTOR3 p;
    std::memcpy(&p, static_cast<const uint8_t*>(points) + i * stride, sizeof p);
    return p;
}

} // namespace

void AxisAlignedBox::SetToPoint(const D3DXVECTOR3& p)
{
    m_min = m_max = p;
    m_extent = EXTENT_FINITE;
}

void AxisAlignedBox::SetExtents(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    // Sorted per component, so any two opposite corners do: (3, 0, 5) and (1, 2, 4) give (1, 0, 4)
    // and (3, 2, 5).
    m_min = {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    m_max = {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
    m_extent = EXTENT_FINITE;
}

void AxisAlignedBox::SetFromPoints(const void* points, size_t count, size_t stride)
{
    if (count == 0) {
        m_extent = EXTENT_NULL;
        return;
    }
    if (count == 1) {
        SetToPoint(PointAt(points, 0, stride));
        return;
    }
    SetExtents(PointAt(points, 0, stride), PointAt(points, 1, stride));
    // The box is finite by now, so MergePoints does not call back into this method.
    if (count > 2) MergePoints(static_cast<const uint8_t*>(points) + 2 * stride, count - 2, stride);
}

void AxisAlignedBox::MergePoints(const void* points, size_t count, size_t stride)
{
    if (m_extent == EXTENT_INFINITE || count == 0) return;
    if (m_extent == EXTENT_NULL) {
        SetFromPoints(points, count, stride);
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        const D3DXVECTOR3 p = PointAt(points, i, stride);
        m_min = {std::min(m_min.x, p.x), std::min(m_min.y, p.y), std::min(m_min.z, p.z)};
        m_max = {std::max(m_max.x, p.x), std::max(m_max.y, p.y), std::max(m_max.z, p.z)};
    }
}

void AxisAlignedBox::GetCorners(float c[24]) const
{
    for (int i = 0; i < 8; ++i) {
        c[3 * i] = (i & 1) ? m_max.x : m_min.x;
        c[3 * i + 1] = (i & 2) ? m_max.y : m_min.y;
        c[3 * i + 2] = (i & 4) ? m_max.z : m_min.z;
    }
}

// The result encloses the transformed box, not its contents, so repeated rotations can make it
// grow.
void AxisAlignedBox::Transform(const D3DXMATRIX& m)
{
    if (m_extent != EXTENT_FINITE) return;
    const float lo[3] = {m_min.x, m_min.y, m_min.z};
    const float hi[3] = {m_max.x, m_max.y, m_max.z};
    float newMin[3], newMax[3];
    for (int j = 0; j < 3; ++j) {
        // Starts at the translation; each element then adds its smaller product to the minimum.
        // For -2 with bounds 1 and 3, the minimum gets -6 and the maximum -2.
        newMin[j] = newMax[j] = m.m[3][j];
        for (int i = 0; i < 3; ++i) {
            const float e = m.m[i][j];
            // The sign bit, so that -0 counts as negative.
            if (!std::signbit(e)) {
                newMin[j] += e * lo[i];
                newMax[j] += e * hi[i];
            } else {
                newMin[j] += e * hi[i];
                newMax[j] += e * lo[i];
            }
        }
    }
    m_min = {newMin[0], newMin[1], newMin[2]};
    m_max = {newMax[0], newMax[1], newMax[2]};
}

void AxisAlignedBox::TransformTo(const D3DXMATRIX& m, AxisAlignedBox& target) const
{
    target = *this;
    target.Transform(m);
}

D3DXVECTOR3 AxisAlignedBox::GetCenter() const
{
    // Does not look at the extent, so the result means something only for a finite box.
    return {(m_min.x + m_max.x) / 2, (m_min.y + m_max.y) / 2, (m_min.z + m_max.z) / 2};
}

D3DXVECTOR3 AxisAlignedBox::GetHalfSize() const
{
    return {(m_max.x - m_min.x) / 2, (m_max.y - m_min.y) / 2, (m_max.z - m_min.z) / 2};
}

void AxisAlignedBox::Scale(float factor)
{
    if (m_extent != EXTENT_FINITE) return;
    const D3DXVECTOR3 c = GetCenter();
    // Bounds 2 and 6 with factor 0.5 become 3 and 5. A negative factor would swap minimum and
    // maximum.
    const D3DXVECTOR3 h = GetHalfSize() * factor;
    m_min = c - h;
    m_max = c + h;
}

} // namespace dx
