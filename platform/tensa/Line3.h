#pragma once
// A line through an origin along a direction (the direction need not be of unit length).
#include "platform/tensa/Vector3.h"

namespace Tensa {

template <class T>
class Line3 {
public:
    Vector3<T> origin;
    Vector3<T> direction{0, 0, 1};

    constexpr Line3() = default;
    constexpr Line3(const Vector3<T>& o, const Vector3<T>& d) : origin(o), direction(d) {}
};

} // namespace Tensa
