#include "platform/gdi/GdiPatterns.h"

namespace gdi {

namespace {

const DashPattern kDashes[] = {
    {0, {}},                 // solid
    {2, {18, 6}},            // dash
    {2, {3, 3}},             // dot
    {4, {9, 6, 3, 6}},       // dash dot
    {6, {9, 3, 3, 3, 3, 3}}, // dash dot dot
    {0, {}},                 // null
    {0, {}},                 // inside frame
};

const uint8_t kHatches[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF}, // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}, // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, // forward diagonal, falling to the right
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // backward diagonal, rising to the right
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0xFF}, // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // diagonal cross
};

} // namespace

const DashPattern& GetDashPattern(int32_t penStyle)
{
    if (penStyle < 0 || penStyle > 6) return kDashes[0];
    return kDashes[penStyle];
}

const uint8_t* GetHatchPattern(int32_t hatch)
{
    if (hatch < 0 || hatch > 5) hatch = 0;
    return kHatches[hatch];
}

} // namespace gdi
