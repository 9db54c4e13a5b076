#pragma once
// Axis-aligned rectangle: minimum x, y, then maximum x, y; empty as the 3D box.
#include "platform/tensa/Vector2.h"

#include <limits>

namespace Tensa {

template <class T>
class AxisAlignedBox2 {
public:
    Vector2<T> minimum{std::numeric_limits<T>::max(), std::numeric_limits<T>::max()};
    Vector2<T> maximum{-std::numeric_limits<T>::max(), -std::numeric_limits<T>::max()};

    constexpr AxisAlignedBox2() = default;
    constexpr AxisAlignedBox2(const Vector2<T>& lo, const Vector2<T>& hi) : minimum(lo), maximum(hi) {}

    void SetEmpty() { *this = AxisAlignedBox2(); }
    bool IsEmpty() const { return minimum.x > maximum.x || minimum.y > maximum.y; }

    // The box of count points that lie stride bytes apart. No points give the empty box.
    void Set(const Vector2<T>* points, int count, int stride = sizeof(Vector2<T>));
    void Extend(const Vector2<T>& p)
    {
        if (p.x < minimum.x) minimum.x = p.x;
        if (p.y < minimum.y) minimum.y = p.y;
        if (p.x > maximum.x) maximum.x = p.x;
        if (p.y > maximum.y) maximum.y = p.y;
    }
    void Merge(const AxisAlignedBox2& b)
    {
        if (b.IsEmpty()) return;
        Extend(b.minimum);
        Extend(b.maximum);
    }

    // Corner k takes the maximum x when bit 0 of k is set, y for bit 1.
    void GetCorners(Vector2<T> corners[4]) const
    {
        for (int k = 0; k < 4; ++k)
            corners[k] = Vector2<T>((k & 1) ? maximum.x : minimum.x, (k & 2) ? maximum.y : minimum.y);
    }
    Vector2<T> GetCenter() const { return (minimum + maximum) * static_cast<T>(0.5); }
};

extern template class AxisAlignedBox2<float>;
extern template class AxisAlignedBox2<double>;

} // namespace Tensa
