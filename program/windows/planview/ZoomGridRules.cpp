/*
 * Converts between the dialog's control positions and the values and texts they stand for, without
 * keeping any state.
 */
#include "program/windows/planview/ZoomGridRules.h"

#include "platform/fw/NotifyCodes.h"
#include "zeichna/document/FileHelpers.h"

#include <algorithm>

namespace zoomgrid {

std::wstring TransparencyEntry(int32_t index)
{
    return std::to_wstring(index * 5) + L" %";
}

int32_t TransparencyIndex(double transparency)
{
    // The added 0.5 rounds to the nearest entry: 0.13 gives 2.6 + 0.5 = 3.1, so entry 3, which is
    // 15 %.
    const double index = transparency * 100.0 / 5.0 + 0.5;
    // A stored value outside 0 to 1 must still name an entry.
    if (!(index >= 0.0)) return 0;
    // The test above also catches a value that is not a number, before the cast.
    return std::min(static_cast<int32_t>(index), kTransparencyEntries - 1);
}

double TransparencyOf(int32_t index)
{
    return index * 5 / 100.0;
}

int32_t ScrollPosition(int code, int32_t current, int32_t thumb, int32_t min, int32_t max)
{
    int32_t position = current;
    switch (code) {
    case ui::SB_LINEUP: position = current - 1; break;
    case ui::SB_LINEDOWN: position = current + 1; break;
    case ui::SB_PAGEUP: position = current - 10; break;
    case ui::SB_PAGEDOWN: position = current + 10; break;
    case ui::SB_THUMBPOSITION:
    case ui::SB_THUMBTRACK: position = thumb; break;
    case SB_LEFT: position = min; break;
    case SB_RIGHT: position = max; break;
    default: break;
    }
    // A page down from 95 on a bar from 1 to 100 gives 105 and ends at 100. The range must not be
    // reversed.
    return std::clamp(position, min, max);
}

std::wstring PictureEntry(int32_t index, const std::wstring& path)
{
    return std::to_wstring(index + 1) + L" - " + DxfGetFNameExt(path);
}

} // namespace zoomgrid
