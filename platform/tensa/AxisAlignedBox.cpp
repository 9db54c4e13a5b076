/*
 * Builds 2D and 3D boxes from raw point arrays through one shared helper, which grows a box point
 * by point. The two Set members only forward to it, and the explicit instantiations supply the
 * float and double code that the headers declare extern.
 */
#include "platform/tensa/AxisAlignedBox2.h"
#include "platform/tensa/AxisAlignedBox3.h"

#include <cstring>

namespace Tensa {

namespace {

// Points are copied out byte-wise: a stride may place them off their natural alignment.
template <class Box, class V>
void SetFromPoints(Box& box, const V* points, int count, int stride)
{
    // Emptied before the check, so a null pointer or a count of zero leaves the empty box, not the
    // former contents.
    box.SetEmpty();
    if (!points || count <= 0) return;
    const auto* p = reinterpret_cast<const unsigned char*>(points);
    // A stride of zero or less means tightly packed points.
    const std::size_t step = stride > 0 ? static_cast<std::size_t>(stride) : sizeof(V);
    for (int i = 0; i < count; ++i) {
        V v;
        std::memcpy(&v, p + static_cast<std::size_t>(i) * step, sizeof v);
        box.Extend(v);
    }
}

} // namespace

template <class T>
void AxisAlignedBox3<T>::Set(const Vector3<T>* points, int count, int stride)
{
    SetFromPoints(*this, points, count, stride);
}

template <class T>
void AxisAlignedBox2<T>::Set(const Vector2<T>* points, int count, int stride)
{
    SetFromPoints(*this, points, count, stride);
}

template class AxisAlignedBox2<float>;
template class AxisAlignedBox2<double>;
template class AxisAlignedBox3<float>;
template class AxisAlignedBox3<double>;

static_assert(sizeof(AxisAlignedBox3<float>) == 24);
static_assert(sizeof(AxisAlignedBox2<double>) == 32);

} // namespace Tensa
