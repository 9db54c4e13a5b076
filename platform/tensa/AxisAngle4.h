#pragma once
// A rotation by an angle (radians) about an axis: x, y, z of the axis, then the angle.
#include "platform/tensa/TensaFwd.h"

namespace Tensa {

template <class T>
class AxisAngle4 {
public:
    T x = 0;
    T y = 0;
    T z = 1;
    T angle = 0;

    constexpr AxisAngle4() = default;
    constexpr AxisAngle4(T x_, T y_, T z_, T angle_) : x(x_), y(y_), z(z_), angle(angle_) {}
};

} // namespace Tensa
