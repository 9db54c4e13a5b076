#pragma once
// What the road pages decide without a window: the defaults they read from
// the profile, the limits they hold values to and which controls they offer.
// The pages in ui/ only carry these out, so the rules are tested headless.
#include "zeichna/document/LibSettings.h"

#include <string>
#include <string_view>

namespace Zeichna {

// Limits of the road pages' edits, metres or degrees.
inline constexpr float kMinRoadProfileLength = 0.01f;
inline constexpr float kMaxRoadProfileLength = 10000.0f;
inline constexpr float kMinCrossDirStep = 3.0f;

// A length the profile holds as text, read as the C run time reads a number
// (no number reads 0), held to 0.01..10000.
float ParseRoadLength(std::wstring_view text);

// The page default of a length under RPARAS: the metric key, or in imperial
// units the key with suffix US, whose feet are turned into metres.
float ReadRoadLength(const CLibSettings& settings, std::wstring_view key, std::wstring_view def,
                     std::wstring_view defUS);

// Writes a length of the general page under RPARAS, in feet under the key
// with suffix US in imperial units.
void WriteRoadLength(CLibSettings& settings, std::wstring_view key, float metres);

// A colour as the profile keeps it: "R G B".
std::wstring FormatRoadColor(COLORREF color);

// A curved section is at most one full turn long, measured on its right
// edge. Returns the length to keep.
float ClampArcLength(bool straight, float length, float radius);

// Lanes page: the width of lane i+1 and the marking of line i (i = 1..5)
// are offered when the lane-count index (lanes - 1) is at least i.
bool LaneControlsEnabled(int laneIndex, int i);

// Crossing page: the controls of arm `arm` (1..6) are shown when the arm
// count reaches it; arms 1 and 2 always are.
bool CrossArmShown(int armCount, int arm);

// An arm direction brought into 0..360 degrees, as the periodic edit does.
float WrapCrossDir(float degrees);

// A direction is taken when it lies at least 3 degrees beyond the previous
// arm's.
bool CrossDirFollows(float previous, float direction);

} // namespace Zeichna
