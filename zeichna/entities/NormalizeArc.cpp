#include "zeichna/entities/NormalizeArc.h"

#include <cmath>
#include <numbers>

namespace Zeichna {

float NormalizeArc(float angle, int signedRange)
{
    // The mixed float and double steps are kept: callers compare the results
    // of both ranges with stored angles.
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    const float half = angle * 0.5f;
    // Truncated in double rather than through an integer, so that huge or
    // non-finite angles stay defined.
    const double turns = std::trunc(static_cast<double>(half) / std::numbers::pi);
    float result = angle - static_cast<float>(turns * kTwoPi);
    if (result < 0.0f) result += static_cast<float>(kTwoPi);
    if (signedRange != 0 && static_cast<double>(result) >= std::numbers::pi) result -= static_cast<float>(kTwoPi);
    return result;
}

} // namespace Zeichna
