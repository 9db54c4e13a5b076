#pragma once
// The rules of the zoom-and-grid dialog that need no window: its value
// ranges, the transparency entries, the scroll bars' steps and the texts of
// the picture list.
#include <cstdint>
#include <string>

namespace zoomgrid {

// Accepted ranges of the scale number of "1:N" and the grid spacing [m].
constexpr double kMinScale = 0.001, kMaxScale = 1000000.0;
constexpr double kMinGrid = 0.001, kMaxGrid = 1000.0;
// Ranges of the scale bar 750 and the grid bar 752 (whole units of the
// user's length unit).
constexpr int32_t kScaleBarMin = 1, kScaleBarMax = 4000;
constexpr int32_t kGridBarMin = 1, kGridBarMax = 100;
// The transparency combo: 0 %, 5 %, ... 100 %.
constexpr int32_t kTransparencyEntries = 21;

// Scroll codes beyond the shared ones: the leftmost and rightmost positions.
enum : int { SB_LEFT = 6, SB_RIGHT = 7 };

// "50 %" for entry 10.
std::wstring TransparencyEntry(int32_t index);
// The entry that shows a transparency (0 to 1), and the transparency an entry stands for.
int32_t TransparencyIndex(double transparency);
double TransparencyOf(int32_t index);

// The bar's new position after a scroll request (a line is 1, a page 10),
// held to the range; a request the bar does not know leaves it where it is.
int32_t ScrollPosition(int code, int32_t current, int32_t thumb, int32_t min, int32_t max);

// "1 - site.jpg": the one-based number and the file name with its extension.
std::wstring PictureEntry(int32_t index, const std::wstring& path);

} // namespace zoomgrid
