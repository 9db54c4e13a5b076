#pragma once
#include "platform/tensa/Units.h"
// The arithmetic behind the options sheet's pages, without windows: the
// conversions between settings and combo indexes, the enable rules, and the
// parts of the apply steps that touch no control. Every conversion to an
// index lands inside its list; values from a damaged profile (no number,
// beyond the list) show the list's fallback entry.
#include <cstdint>
#include <string>

class CCar;

namespace OptionPages {

// Simulation page.
// Maximum computing time: -1 (no limit) is the ninth entry.
int TMaxToIndex(double tmax);
double IndexToTMax(int index);
// Penetration depth [m] in steps of 15 ms: "0 ms" .. "60 ms".
int PenetrationToIndex(double depth);
double IndexToPenetration(int index);
// Integration step [s]: 5, 10, 15 ms.
int IntegrStepToIndex(double step);
double IndexToIntegrStep(int index);
// Storage interval in integration steps: 1, 4, 20.
int SaveInterToIndex(int32_t inter);
int32_t IndexToSaveInter(int index);

// Which of the secondary-collision controls are enabled.
struct SecondaryCollisionEnables {
    bool asPrimary = false;   // 1171
    bool radios = false;      // 1172, 1173
    bool restitution = false; // 1174
    bool separation = false;  // 1175
};
SecondaryCollisionEnables SecondaryCollisionRules(bool automatic, bool asPrimary, bool useK);

// Save page.
// Auto-save interval [min]: entry 0 is off, then 1 .. 5 and 10.
int AutoSaveToIndex(int minutes);
int IndexToAutoSave(int index);
// Undo steps: "1" .. "10", "20", "30", "40", "50".
int UndoDepthToIndex(int steps);
int IndexToUndoDepth(int index);

// Defaults page.
struct VelocityUnit {
    int16_t unit = 0;
    double mps2Vel = Tensa::kMsToKmh, vel2Mps = Tensa::kKmhToMs;
};
// Velocity unit and its two factors; any index off the list is km/h.
VelocityUnit VelocityUnitFromIndex(int index);
// The combo's entry for a stored unit; other values show km/h.
int VelocityUnitToIndex(int unit);
int AngVelUnitToIndex(int unit);
int16_t IndexToAngVelUnit(int index);
// The default centre-of-gravity height as the profile holds it: a text in the
// C locale; no finite number reads as 0.
double ParseCogHeight(const char* text);

// Sets g_Mps2Vel and g_Vel2Mps for the chosen entry; the unit it stands for.
int16_t ApplyVelocityUnit(int index);
// The tool windows are rebuilt with new texts and units when the language
// file (whatever its letter case) or the velocity unit changed.
bool ToolWindowsMustClose(const std::wstring& languageBefore, const std::wstring& language, int unitBefore, int unit);
// The height field: metres × g_m2In to three decimals, C locale.
std::wstring FormatCogHeight(double metres, double m2In);

// The default friction reaches every wheel of every loaded vehicle, but only
// when it changed: an OK for another setting keeps per-wheel values set
// elsewhere. A value that is no number is refused. Returns whether it copied.
bool ApplyDefaultFriction(CCar* cars, int carCount, double before, double mue);

// MABA page: the mode built afresh from the four checks.
int32_t MabaModeFromChecks(bool model, bool slopes, bool rail, bool noTrailerImpacts);
struct MabaEnables {
    bool dependent = false;       // 1331, 1332, 1334, 1333
    bool maxDisplacement = false; // 1067
};
MabaEnables MabaRules(bool model, bool rail);

// Colour page.
constexpr int kColourSlots = 32;
// The slot shown for the current vehicle; none (-1) or one beyond the table shows slot 1.
int ColourSlotForVehicle(int current);
// The wheel categories of a vehicle: wheel count / 2 axles, never negative.
int WheelAxles(int wheelCount);
// A stored switch counts as on only for 1.
inline bool StoredSwitchOn(int32_t value)
{
    return value == 1;
}
// The combo's entry for a slot without a vehicle: "- n -", n counted from 1.
std::wstring EmptySlotLabel(int slot);

} // namespace OptionPages
