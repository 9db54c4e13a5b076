#pragma once
// The ranges the windows keep settings and vehicle values in. The automation
// accessors refuse a value outside the same range, so the window and the
// automation path cannot drift apart. Values in the units stored (SI).
#include <algorithm>
#include <numbers>

struct ValueRange {
    double lo = 0.0;
    double hi = 0.0;
    // False for a value that is no number.
    constexpr bool Holds(double v) const { return v >= lo && v <= hi; }
    constexpr double Clamp(double v) const { return std::clamp(v, lo, hi); }
};

namespace value_ranges {

// The current impact (impact window).
inline constexpr ValueRange kImpactRestitution{-1.0, 1.0};
inline constexpr ValueRange kImpactFriction{0.0, 150.0};

// Simulation settings (simulation dialog, options pages).
inline constexpr ValueRange kTimeStep{1e-5, 0.01};            // integration step [s]
inline constexpr ValueRange kPenetrationDepth{0.0, 0.075};    // impact detection [m]
inline constexpr ValueRange kSecondaryRestitution{-1.0, 1.0}; // secondary collisions
inline constexpr ValueRange kDefaultFriction{0.01, 5.0};      // road friction coefficient

// The vehicle (vehicle data pages).
inline constexpr ValueRange kBodyDimension{0.01, 100.0}; // lengths, widths, axle distances, track widths [m]
inline constexpr ValueRange kEmptyMass{0.01, 1e6};       // [kg]
inline constexpr ValueRange kLoadMass{0.0, 1e5};         // occupants and cargo [kg]
inline constexpr ValueRange kCogHeight{-100.0, 100.0};   // [m]
inline constexpr ValueRange kInertia{1e-5, 1e12};        // [kg m2]
inline constexpr ValueRange kAbsCycleTime{0.01, 5.0};    // [s]
inline constexpr ValueRange kSpringStiffness{0.1, 1e10}; // suspension and roll stiffness [N/m]
inline constexpr ValueRange kDamping{0.1, 1e9};          // suspension damping

// The vehicle's impact presets and body contact (impact page).
inline constexpr ValueRange kPresetRestitution{-1.0, 1.0};
inline constexpr ValueRange kPresetFriction{0.0, 100.0};
inline constexpr ValueRange kPresetSlopeAngle{-std::numbers::pi / 2, std::numbers::pi / 2}; // [rad]
inline constexpr ValueRange kPresetPoiHeight{0.0, 100.0};                                   // [m]
inline constexpr ValueRange kBodyFriction{0.01, 20.0};
inline constexpr ValueRange kBodyRestitution{0.0, 1.0};

// Slope polygons (slope and friction polygon dialog).
inline constexpr double kMaxSlopeAngleDegrees = 89.0;
inline constexpr ValueRange kSlopeAngle{-kMaxSlopeAngleDegrees * std::numbers::pi / 180.0,
                                        kMaxSlopeAngleDegrees* std::numbers::pi / 180.0}; // [rad]
inline constexpr ValueRange kSlopeRefHeight{-10000.0, 10000.0};                           // [m]
inline constexpr ValueRange kSoilParameter{-1e10, 1e10};                                  // soft soil k, n, z0
inline constexpr ValueRange kSoilFriction{0.0, 1e10}; // soft soil friction limits and length

} // namespace value_ranges
