/*
 * Reads, limits and writes the values behind the road pages with free functions that keep no state
 * of their own. Lengths are metres in memory and text in the profile, where the settings' length
 * factor decides both the key and the unit. The other functions are plain calculations on their
 * arguments.
 */
#include "zeichna/survey/RoadPageRules.h"

#include "kzvlib/CLocaleText.h"

#include <cmath>
#include <cstdio>

namespace Zeichna {

namespace {
constexpr const wchar_t* kSection = L"RPARAS";
} // namespace

float ParseRoadLength(std::wstring_view text)
{
    const double v = KZVLib::LeadingDouble(text);
    if (v >= kMaxRoadProfileLength) return kMaxRoadProfileLength;
    // The negated test also sends NaN to the minimum.
    if (!(v > kMinRoadProfileLength)) return kMinRoadProfileLength;
    return static_cast<float>(v);
}

float ReadRoadLength(const CLibSettings& settings, std::wstring_view key, std::wstring_view def,
                     std::wstring_view defUS)
{
    const double factor = settings.GetLengthFactor();
    if (factor == 1.0) return ParseRoadLength(settings.GetProfileString(kSection, key, def));
    const std::wstring keyUS = std::wstring(key) + L"US";
    // The limits apply to the feet, before the division: at a factor of 3.28 the largest result is
    // about 3049 metres.
    return static_cast<float>(ParseRoadLength(settings.GetProfileString(kSection, keyUS, defUS)) / factor);
}

void WriteRoadLength(CLibSettings& settings, std::wstring_view key, float metres)
{
    const double factor = settings.GetLengthFactor();
    const std::string text = KZVLib::FormatC("%f", static_cast<double>(metres) * factor);
    const std::wstring wide(text.begin(), text.end());
    if (factor == 1.0)
        settings.WriteProfileString(kSection, key, wide);
    else
        settings.WriteProfileString(kSection, std::wstring(key) + L"US", wide);
}

std::wstring FormatRoadColor(COLORREF color)
{
    const std::string text =
        KZVLib::FormatC("%d %d %d", static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                        static_cast<int>((color >> 16) & 0xFF));
    return std::wstring(text.begin(), text.end());
}

float ClampArcLength(bool straight, float length, float radius)
{
    if (straight) return length;
    const float full = 6.2831855f * radius;
    return length > full ? full : length;
}

bool LaneControlsEnabled(int laneIndex, int i)
{
    return laneIndex >= i;
}

bool CrossArmShown(int armCount, int arm)
{
    return arm <= 2 || armCount >= arm;
}

float WrapCrossDir(float degrees)
{
    // The remainder of an infinite value would be NaN, so such input reads as 0.
    if (!std::isfinite(degrees)) return 0.0f;
    float d = std::fmod(degrees, 360.0f);
    // The remainder keeps the sign of its input: -450 leaves -90, which becomes 270.
    if (d < 0.0f) d += 360.0f;
    return d;
}

bool CrossDirFollows(float previous, float direction)
{
    // After an arm at 90, a direction of 93 is taken and 92 is not.
    return !(direction < previous + kMinCrossDirStep);
}

} // namespace Zeichna
