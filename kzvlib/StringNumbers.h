#pragma once
// Numbers of language-file strings used by the library and the program's start.
#include <cstdint>

namespace KZVLib {

constexpr uint32_t kStrOleInitFailed = 100;
constexpr uint32_t kStrLengthUnitMetric = 5203;
constexpr uint32_t kStrLengthUnitImperial = 5204;
constexpr uint32_t kStrAngVelUnitDegBr = 5234;
constexpr uint32_t kStrAngVelUnitDeg = 5236;
constexpr uint32_t kStrLanguageResourcesMissing = 33001;
// "%1" stands for the file name; replaced as plain text, never as a format.
constexpr uint32_t kStrLanguageLoadFailed = 33002;
constexpr uint32_t kStrDirectXInitFailed = 33003;

// A placeholder "ID_n" stands for string n + this.
constexpr int64_t kPlaceholderBase = 40000;

} // namespace KZVLib
