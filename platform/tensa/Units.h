#pragma once
// Unit conversion factors shared by every layer; each one is defined here only.

#include <numbers>

namespace Tensa {

inline constexpr double kRadToDeg = 57.29577951308232;    // [deg/rad], 180/pi
inline constexpr double kDegToRad = 0.017453292519943295; // [rad/deg], pi/180
inline constexpr double kMsToKmh = 3.6;                   // [km/h per m/s]
inline constexpr double kKmhToMs = 1 / 3.6;               // [m/s per km/h]

// Single precision, for float geometry.
inline constexpr float kRadToDegF = 57.29578f;
inline constexpr float kDegToRadF = 0.017453292f;

// The decimals stand for the same doubles as the quotients other places wrote.
static_assert(kRadToDeg == 180.0 / std::numbers::pi && kDegToRad == std::numbers::pi / 180.0);
static_assert(kKmhToMs == 0.2777777777777778 && kDegToRadF == std::numbers::pi_v<float> / 180.0f);

} // namespace Tensa
