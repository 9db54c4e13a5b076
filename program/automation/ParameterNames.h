#pragma once
// The published names of the parameter numbers: the enumerations
// "ParameterDouble" (100-645) and "GetImpactParameterIndex" (100-144).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace automation {

using EnumValues = std::vector<std::pair<std::string, int32_t>>;

const EnumValues& ParameterDoubleNames();
const EnumValues& ImpactParameterNames();

} // namespace automation
