#pragma once
// The bounds of scene nodes, movable objects and meshes.
#include "platform/d3d/D3DXMath.h"

#include <cstddef>
#include <cstdint>

namespace dx {

class AxisAlignedBox {
public:
    enum Extent : int32_t { EXTENT_NULL = 0, EXTENT_FINITE = 1, EXTENT_INFINITE = 2 };

    AxisAlignedBox() = default;
    AxisAlignedBox(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { SetExtents(a, b); }

    void SetNull() { m_extent = EXTENT_NULL; }
    void SetInfinite() { m_extent = EXTENT_INFINITE; }
    void SetToPoint(const D3DXVECTOR3& p);
    void SetExtents(const D3DXVECTOR3& a, const D3DXVECTOR3& b);
    // Points at a byte stride (at least 12).
    void SetFromPoints(const void* points, size_t count, size_t stride);
    void MergePoints(const void* points, size_t count, size_t stride);

    // 24 floats: corner i takes the maximum on x when bit 0 is set, on y for bit 1, on z for bit 2.
    void GetCorners(float corners[24]) const;
    // Row-vector affine matrix, translation in the fourth row (Arvo's method).
    void Transform(const D3DXMATRIX& m);
    void TransformTo(const D3DXMATRIX& m, AxisAlignedBox& target) const;
    D3DXVECTOR3 GetCenter() const;
    D3DXVECTOR3 GetHalfSize() const;
    // About the centre.
    void Scale(float factor);

    Extent GetExtent() const { return m_extent; }
    bool IsNull() const { return m_extent == EXTENT_NULL; }
    bool IsFinite() const { return m_extent == EXTENT_FINITE; }
    bool IsInfinite() const { return m_extent == EXTENT_INFINITE; }
    const D3DXVECTOR3& GetMinimum() const { return m_min; }
    const D3DXVECTOR3& GetMaximum() const { return m_max; }

private:
    D3DXVECTOR3 m_min;
    D3DXVECTOR3 m_max;
    Extent m_extent = EXTENT_NULL;
};

} // namespace dx
