#pragma once
// Axis-aligned box: minimum x, y, z, then maximum x, y, z. The empty box has
// every minimum at the largest finite value and every maximum at its negative,
// so that the first point extended into it becomes the box.
#include "platform/tensa/Vector3.h"

#include <limits>

namespace Tensa {

template <class T>
class AxisAlignedBox3 {
public:
    Vector3<T> minimum{std::numeric_limits<T>::max(), std::numeric_limits<T>::max(), std::numeric_limits<T>::max()};
    Vector3<T> maximum{-std::numeric_limits<T>::max(), -std::numeric_limits<T>::max(), -std::numeric_limits<T>::max()};

    constexpr AxisAlignedBox3() = default;
    constexpr AxisAlignedBox3(const Vector3<T>& lo, const Vector3<T>& hi) : minimum(lo), maximum(hi) {}

    void SetEmpty() { *this = AxisAlignedBox3(); }
    // Empty when the minimum exceeds the maximum on any axis.
    bool IsEmpty() const { return minimum.x > maximum.x || minimum.y > maximum.y || minimum.z > maximum.z; }

    // The box of count points that lie stride bytes apart (a point may be the
    // first member of a larger record). No points give the empty box.
    void Set(const Vector3<T>* points, int count, int stride = sizeof(Vector3<T>));
    void Extend(const Vector3<T>& p)
    {
        if (p.x < minimum.x) minimum.x = p.x;
        if (p.y < minimum.y) minimum.y = p.y;
        if (p.z < minimum.z) minimum.z = p.z;
        if (p.x > maximum.x) maximum.x = p.x;
        if (p.y > maximum.y) maximum.y = p.y;
        if (p.z > maximum.z) maximum.z = p.z;
    }
    void Merge(const AxisAlignedBox3& b)
    {
        if (b.IsEmpty()) return;
        Extend(b.minimum);
        Extend(b.maximum);
    }

    // Corner k takes the maximum x when bit 0 of k is set, y for bit 1, z for bit 2.
    void GetCorners(Vector3<T> corners[8]) const
    {
        for (int k = 0; k < 8; ++k)
            corners[k] = Vector3<T>((k & 1) ? maximum.x : minimum.x, (k & 2) ? maximum.y : minimum.y,
                                    (k & 4) ? maximum.z : minimum.z);
    }
    Vector3<T> GetCenter() const { return (minimum + maximum) * static_cast<T>(0.5); }
};

extern template class AxisAlignedBox3<float>;
extern template class AxisAlignedBox3<double>;

} // namespace Tensa
