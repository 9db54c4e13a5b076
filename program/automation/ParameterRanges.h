#pragma once
// The parameters by number that a window keeps in a range, with that range:
// the automation accessors refuse a value outside it and change nothing.
#include "program/core/ValueRanges.h"

#include <string>
#include <string_view>

namespace automation {

// The range of ParameterDouble number `number`, of SetParameterDouble or
// (indexed) of SetParameterDouble_2; null when no window limits it.
const ValueRange* ParameterRange(int number, bool indexed = false);
// The same by the parameter's published name (the DDE keywords use them).
const ValueRange* ParameterRangeByName(std::string_view name);
// Empty when `value` may be set; else the error text, naming the parameter and its range.
std::string RefusedParameterValue(int number, double value, bool indexed = false);

} // namespace automation
