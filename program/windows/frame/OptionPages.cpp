/*
 * Turns stored settings into list entries and chosen entries back into settings, mostly by pairs
 * of functions that have to be changed together. IndexIn and Clamp keep the computed entries
 * inside their lists. A stored value between two entries is shown as one of them, so reading that
 * entry back can give another value. Only ApplyVelocityUnit and ApplyDefaultFriction change state,
 * in the unit globals and in the vehicles passed in.
 */
#include "program/windows/frame/OptionPages.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/CodePage.h"
#include "platform/tensa/Units.h"
#include "program/core/AppHelpers.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

namespace OptionPages {

namespace {

// An index computed from a stored value, limited to a list of count entries;
// a value that is no number shows the fallback.
int IndexIn(double index, int count, int fallback)
{
    // Casting NaN or a double beyond int is undefined, so this test and both limits have to come
    // before the cast.
    if (!std::isfinite(index)) return fallback;
    if (index < 0) return 0;
    if (index > count - 1) return count - 1;
    return static_cast<int>(index);
}

int Clamp(int index, int count)
{
    // std::clamp needs a count of at least 1; the callers here pass fixed counts from 3 to 14.
    return std::clamp(index, 0, count - 1);
}

} // namespace

int TMaxToIndex(double tmax)
{
    if (std::isnan(tmax) || tmax <= 0) return 8;
    if (tmax <= 5) return IndexIn(std::trunc(tmax - 1), 5, 0);
    if (tmax > 100) return 7;
    // Steps of five: 10 gives 11 / 5 + 3 = 5, 15 gives 6, 20 gives 7, and 100 is cut from 23 to 7.
    return IndexIn(static_cast<int>(tmax + 1) / 5 + 3, 8, 7);
}

double IndexToTMax(int index)
{
    index = Clamp(index, 9);
    if (index == 8) return -1;
    if (index > 4) return index * 5 - 15;
    return index + 1;
}

int PenetrationToIndex(double depth)
{
    // Adding 0.5 rounds to the nearest step: 0.030 gives 2.5, cut to entry 2.
    return IndexIn(std::trunc(depth * 1000 / 15 + 0.5), 5, 0);
}

double IndexToPenetration(int index)
{
    return Clamp(index, 5) * 15 / 1000.0;
}

int IntegrStepToIndex(double step)
{
    // Taking 1 off keeps a multiple of 5 ms below the next entry: 10 ms gives 9 / 5 = 1.8, entry
    // 1.
    return IndexIn(std::trunc((step * 1000 - 1) / 5), 3, 0);
}

double IndexToIntegrStep(int index)
{
    return (Clamp(index, 3) + 1) * 5 / 1000.0;
}

int SaveInterToIndex(int32_t inter)
{
    if (inter == 1) return 0;
    if (inter == 20) return 2;
    return 1;
}

int32_t IndexToSaveInter(int index)
{
    switch (index) {
    case 0: return 1;
    case 2: return 20;
    default: return 4;
    }
}

SecondaryCollisionEnables SecondaryCollisionRules(bool automatic, bool asPrimary, bool useK)
{
    SecondaryCollisionEnables e;
    e.asPrimary = automatic;
    if (!automatic || asPrimary) return e;
    e.radios = true;
    e.restitution = useK;
    e.separation = !useK;
    return e;
}

int AutoSaveToIndex(int minutes)
{
    if (minutes == 10) return 6;
    // Entry 6 stands for 10 minutes, so 6 to 9 show it as well.
    return Clamp(minutes, 7);
}

int IndexToAutoSave(int index)
{
    index = Clamp(index, 7);
    return index == 6 ? 10 : index;
}

int UndoDepthToIndex(int steps)
{
    // 20 gives 2 + 8 = 10, while 11 to 19 give 9, the entry for 10 steps.
    if (steps > 10) return Clamp(steps / 10 + 8, 14);
    return Clamp(steps - 1, 14);
}

int IndexToUndoDepth(int index)
{
    index = Clamp(index, 14);
    return index > 8 ? index * 10 - 80 : index + 1;
}

VelocityUnit VelocityUnitFromIndex(int index)
{
    switch (index) {
    case 1: return {1, 2.236997452308457, 0.4470277777777778};
    case 2: return {2, 1, 1};
    case 3: return {3, 3.2894736842105265, 0.304};
    default: return {0, Tensa::kMsToKmh, Tensa::kKmhToMs};
    }
}

int VelocityUnitToIndex(int unit)
{
    return unit >= 0 && unit <= 3 ? unit : 0;
}

int AngVelUnitToIndex(int unit)
{
    return unit == 1 ? 0 : 1;
}

int16_t IndexToAngVelUnit(int index)
{
    return index != 0 ? 2 : 1;
}

double ParseCogHeight(const char* text)
{
    if (!text) return 0;
    const double v = KZVLib::LeadingDouble(std::string_view(text));
    return std::isfinite(v) ? v : 0;
}

int16_t ApplyVelocityUnit(int index)
{
    const VelocityUnit v = VelocityUnitFromIndex(index);
    g_Mps2Vel = v.mps2Vel;
    g_Vel2Mps = v.vel2Mps;
    return v.unit;
}

bool ToolWindowsMustClose(const std::wstring& languageBefore, const std::wstring& language, int unitBefore, int unit)
{
    if (unitBefore != unit) return true;
    // With both ends given, names of different length compare as unequal instead of being read
    // past the shorter one.
    return !std::equal(languageBefore.begin(), languageBefore.end(), language.begin(), language.end(),
                       [](wchar_t a, wchar_t b) { return std::towupper(a) == std::towupper(b); });
}

std::wstring FormatCogHeight(double metres, double m2In)
{
    const double shown = metres * m2In;
    return fw::FromUtf8(KZVLib::FormatC("%.3f", std::isfinite(shown) ? shown : 0.0));
}

bool ApplyDefaultFriction(CCar* cars, int carCount, double before, double mue)
{
    // The comparison is exact, so even a tiny change overwrites the wheels of all cars.
    if (!std::isfinite(mue) || mue == before) return false;
    for (int i = 0; i < carCount; ++i) {
        const int wheels = std::min(cars[i].WheelCount(), kMaxWheels);
        for (int w = 0; w < wheels; ++w) cars[i].m_Sim.mu[w] = mue;
    }
    return true;
}

int32_t MabaModeFromChecks(bool model, bool slopes, bool rail, bool noTrailerImpacts)
{
    // The bits do not follow the parameter order: rail is 0x2 and slopes 0x4, so model with slopes
    // gives 5.
    return (model ? 0x1 : 0) | (rail ? 0x2 : 0) | (slopes ? 0x4 : 0) | (noTrailerImpacts ? 0x8 : 0);
}

MabaEnables MabaRules(bool model, bool rail)
{
    return {model, model && rail};
}

int ColourSlotForVehicle(int current)
{
    return current >= 0 && current < kColourSlots ? current : 0;
}

int WheelAxles(int wheelCount)
{
    // An odd wheel is dropped: 5 wheels give 2 axles.
    return wheelCount > 0 ? std::min(wheelCount, kMaxWheels) / 2 : 0;
}

std::wstring EmptySlotLabel(int slot)
{
    return L"- " + std::to_wstring(slot + 1) + L" -";
}

} // namespace OptionPages
