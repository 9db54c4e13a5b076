#pragma once
// The default steering rules of the fuzzy driver model, inputs "alpha" (heading
// error, degrees) and "dist" (lateral distance to the path, metres), output
// "lenk" (steering angle, degrees), and the driver-model settings that every
// vehicle slot takes from the profile section "DRIVERMODEL".
#include <cstdint>

class ExpertSystem;
namespace fw {
class Profile;
}

// Gains of one PID controller in the order P, I, D.
struct PIDGains {
    double p = 0, i = 0, d = 0;
};

struct DriverModelSettings {
    int32_t driverModel = 0; // 0 the fuzzy driver, 2 the PID driver
    PIDGains heading;        // the vehicle's first controller (heading angle)
    PIDGains distance;       // the second one, which the PID driver steps
};

// Sets the seventeen default terms to their points and appends the ten default
// rules. Never clears the base: called again, the terms are set back and the
// rules are appended once more (duplicates do not change the inference).
void AddDefaultDriverRules(ExpertSystem& rules);

// The values that every one of the 32 vehicle slots gets.
DriverModelSettings ReadDriverModelSettings(const fw::Profile& profile);
// Every one of the 32 vehicle slots takes the driver model and PID gains.
void SetDriverModelSettings(const DriverModelSettings& settings);

// The application's driver rule base, which the fuzzy driver of the dynamic
// model asks; null while there is none (tests install their own).
extern ExpertSystem* g_pDriverRuleBase;

// Vehicle slots that take the driver-model settings (not the exchange slot).
constexpr int kDriverModelSlots = 32;
