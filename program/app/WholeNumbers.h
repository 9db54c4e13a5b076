#pragma once
// Whole-number values of the automation accessors: truncated toward zero into
// the field; a value the field cannot hold (or no number at all) leaves the
// field as it was, since converting it would be undefined.
#include <cmath>
#include <limits>

template <typename Int>
bool TruncateTo(double value, Int& out)
{
    const double t = std::trunc(value);
    if (!(t >= static_cast<double>(std::numeric_limits<Int>::min()) &&
          t <= static_cast<double>(std::numeric_limits<Int>::max())))
        return false;
    out = static_cast<Int>(t);
    return true;
}

template <typename Int>
void StoreWhole(double value, Int& field)
{
    Int v{};
    if (TruncateTo(value, v)) field = v;
}
